// Effects files: the table text and the archive of a collection, its safe
// save, opening, the table export with its dialog, and the parts operation's
// keywords in the order they are tested.
#include "app/collections/vey_parts_files.h"

#include <string>
#include <vector>

#include "app/addressing/vey_import_readers.h"
#include "app/collections/vey_effect_collection.h"
#include "app/collections/vey_parts_registry.h"
#include "app/session/core/vey_session_core.h"
#include "app/session/core/vey_undo_step_scope.h"
#include "app/session/parts/vey_session_parts.h"
#include "app/session/vey_session_face.h"
#include "app/show/parts/vey_aux_parts.h"
#include "app/show/vey_app_api.h"
#include "app/show/vey_show.h"
#include "app/show/vey_table_templates.h"
#include "k/files/k_file.h"
#include "k/files/k_file_dialogs.h"
#include "k/files/k_file_names.h"
#include "k/files/k_safe_save.h"
#include "k/files/k_zip_image.h"
#include "k/platform/k_pathname.h"
#include "k/platform/k_platform_api.h"
#include "k/table/k_copy_api.h"
#include "k/table/k_row_store_api.h"
#include "k/table/k_table.h"
#include "k/text/k_translate.h"
#include "os/os_files.h"
#include "u/array/u_array.h"
#include "u/base/u_log.h"
#include "u/text/u_char.h"
#include "u/text/u_string.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// Symbols are the status values handed back to callers, so a result can be told apart from text or
// an array by its type.
U_val sym(const U_symbolConstant& s) { return U_val(s.get()); }
U_val okOrError(bool ok) { return ok ? sym(S::ok) : sym(S::error); }

// Takes ownership: the array is copied and then freed with delete[], so the argument must come
// from new[] and must not be used afterwards. Null becomes an empty string, which means callers
// that care about a missing result test for emptiness.
std::u16string takeText(char16_t* text) {
  std::u16string out = text ? text : u"";
  delete[] text;
  return out;
}

// Returns a borrowed pointer into the value, or null when the value is neither text nor an array
// that is a string. The value has to outlive every use of the pointer. Emptiness is not tested
// here, so a caller that needs characters also checks the first one.
const char16_t* textOf(const U_val& v) {
  return v.isWcs() || (v.isArray() && v.getArrayZ()->isString()) ? v.stringOrArrayStringBuffer() : nullptr;
}

// The index of the keyword in the arguments, or -1.
int keywordAt(U_array* args, U_symbol* keyword) {
  // The first match wins, and a null array runs no iteration and gives -1. The symbol test comes
  // first because arguments may hold numbers, text or arrays.
  for (uint32_t i = 0; args && i < args->length(); ++i)
    if (args->valAtIndex(i).isSymbol() && args->symbolAtIndexZ(i) == keyword) return int(i);
  return -1;
}

// Accepts the -1 of keywordAt, so the two can be chained without a check between them. With the
// keyword at 2 in an array of 3, offset 1 asks for index 3, which is past the end and gives an
// empty value.
U_val argumentAfter(U_array* args, int at, uint32_t offset = 1) {
  if (at < 0 || uint32_t(at) + offset >= args->length()) return U_val();
  return args->valAtIndex(uint32_t(at) + offset);
}

// A cell as the file holds it: trimmed, with no tab or line break inside.
U_val fileCell(const U_val& cell) {
  // Tabs and line breaks are dropped, not replaced by a space, so "a", tab, "b" becomes "ab". Left
  // in, they would split the cell when the table is written as text. A cell without text becomes
  // an empty one.
  const char16_t* text = cell.getWcsPermissive();
  std::u16string out;
  for (; text && *text; ++text)
    if (*text != u'\t' && *text != u'\n' && *text != u'\r') out.push_back(*text);
  // Trimming runs after the removal so that a space before a final line break goes too: "x",
  // space, line break is first "x " and then "x". Only spaces are trimmed, and a cell of nothing
  // but spaces ends with begin equal to end, that is, empty.
  size_t begin = 0, end = out.size();
  while (begin < end && (out[begin] == u' ')) ++begin;
  while (end > begin && (out[end - 1] == u' ')) --end;
  return U_val::newText(out.c_str() + begin, int(end - begin));
}

// A table without the column is left as it is, which is not treated as an error.
void removeFirstColumnNamed(U_array* csv, const char16_t* name) {
  uint32_t at = 0;
  if (K_file::columnIndexOfHeader(csv, name, &at) == Ok) K_file::removeCsvColumn(csv, at);
}

// The encoding kind each entry of an open dialog's filter stands for.
constexpr int kImportOrOpenEncodings[] = {0, 0, 0, 1, 2, 3, 4, 0, 0, 0};
// Indexed by the chosen filter entry: entry 3 gives kind 3, while entries 5 to 7 give 0. The order
// has to match the entries of the filter text that is passed along with this table.
constexpr int kImportEncodings[] = {0, 1, 2, 3, 4, 0, 0, 0};
constexpr int kQuotasEncodings[] = {0, 1, 2, 3, 4};

}  // namespace

// The pointers are stored unchecked and the methods use them without null tests, so all three must
// be valid for as long as methods are called.
Vey_partsFiles::Vey_partsFiles(Vey_appApi* app, Vey_partsRegistryHost* host, Vey_partsRegistry* registry)
    : app_(app), host_(host), registry_(registry) {}

// ---- The file ----------------------------------------------------------------------------

U_val Vey_partsFiles::partsFileTable(Vey_editSessionApi* session, K_platformApi* platform) {
  // Every failure in this method gives an empty value; callers recognise it with isArray() and
  // stop before writing anything.
  K_table* table = session ? session->table() : nullptr;
  if (!table || !table->copyApi()) return U_val();
  U_val options =
      U_val::newArray({sym(S::kw_noFilter), sym(S::kw_noEditGroupArray), sym(S::kw_noBox), sym(S::kw_noLocalize),
                       sym(S::kw_noClipboard), sym(S::kw_noReadOnly), sym(S::kw_all)});
  U_val copy;
  if (table->copyApi()->copy(&copy, platform, options.getArrayZ()) != Ok || !copy.isArray() ||
      copy.getArrayZ()->length() == 0)
    return U_val();
  // A fresh table is built from cleaned cells. One row that is not an array gives up the whole
  // table, so a partial one is never saved or exported.
  U_val out = U_val::newArray();
  U_array* rows = copy.getArrayZ();
  for (uint32_t r = 0; r < rows->length(); ++r) {
    U_array* cells = rows->valAtIndex(r).isArray() ? rows->arrayAtIndexZ(r) : nullptr;
    if (!cells) return U_val();
    U_val row = U_val::newArray();
    for (uint32_t c = 0; c < cells->length(); ++c) row.push(fileCell(cells->valAtIndex(c)));
    out.push(row);
  }
  // These columns are found by their header text, so the header row must already be in the new
  // table. Saving and exporting both come through here, and neither writes the two columns.
  removeFirstColumnNamed(out.getArrayZ(), S::insertButton.name());
  removeFirstColumnNamed(out.getArrayZ(), S::quota.name());
  if (K_file::sortCsvRows(out.getArrayZ()) != Ok) return U_val();
  return out;
}

// Returns Ok or 1. The extension given is replaced: "a.txt" has the stem "a" and is saved as
// "a.fdb". The collection's pathname and saved state change only after the archive has been
// written, so a failed save leaves the collection marked as it was.
int Vey_partsFiles::savePartsFile(Vey_auxParts* collection, const char16_t* pathname) {
  U_LOG(u"savePartsFile() pn ~p", U_val(pathname ? pathname : u""));
  auto* file = dynamic_cast<Vey_effectCollection*>(collection);
  K_platformApi* platform = app_->platform();
  // The cast gives null both for a null collection and for one of another type, so this single
  // test covers the two.
  if (!file || !pathname || !platform) return 1;
  char16_t* stemText = K_fileNames::newPathnameWithoutExtension(pathname);
  if (!stemText || !*stemText) {
    // takeText is not reached on this path, so the array is freed by hand; delete[] accepts null.
    delete[] stemText;
    U_LOG(u"Cannot create extp");
    U_LOG(u"pathStemString = NULL");
    return 1;
  }
  const std::u16string stem = takeText(stemText);
  const std::u16string target = stem + u".fdb";
  const std::u16string saveBackup = stem + u"_bkp~.fdb";

  // A save backup an older save left is the previous file when none stands
  // at the file's name: it goes back there; beside the file it is stale.
  {
    const std::string targetPath = K_safeSave::systemPathname(platform, target.c_str());
    const std::string backupPath = K_safeSave::systemPathname(platform, saveBackup.c_str());
    Os::FileInfo info;
    // A folder with the backup's name is left alone. The target is looked up again after the move:
    // if the move failed and there is still no target, the backup is the remaining copy and is not
    // removed.
    if (Os::lstat(backupPath, &info) == 0 && !info.isFolder) {
      if (!K_safeSave::exists(targetPath)) K_safeSave::moveNoReplace(backupPath, targetPath);
      if (K_safeSave::exists(targetPath)) Os::removeFile(backupPath);
    }
  }

  // The table and its bytes are complete before the archive is opened for writing, so a failure in
  // building them does not touch the target.
  U_val table = partsFileTable(file->editSession(), platform);
  if (!table.isArray()) return 1;
  uint8_t* bytes = nullptr;
  size_t length = 0;
  if (K_file::newCsvBytes(&bytes, &length, table.getArrayZ(), S::txt.get(), U_string::EncodingUtf8, false,
                          U_char::LineEndingsLf, false, u'?') != Ok) {
    U_LOG(u"newBinaryFromCsv failed. csv = ~p", table);
    return 1;
  }
  // The vector takes over the bytes so that later returns need no cleanup. It must stay in scope
  // until writeArchive returns, because the entry for parts.txt is given its data pointer.
  std::vector<uint8_t> text(bytes, bytes + length);
  delete[] bytes;
  // The closing zero is part of the stored entry: sizeof counts it, so version.txt is six bytes
  // long and not five.
  static const uint8_t kVersion[6] = {'1', '0', '1', '0', '0', 0};
  std::vector<K_zipImage::Entry> entries;
  entries.push_back({"version.txt", kVersion, sizeof kVersion, false});
  entries.push_back({"parts.txt", text.data(), text.size(), false});
  std::string failedStep;
  if (K_zipImage::writeArchive(platform, target.c_str(), entries, &failedStep) != Ok) {
    U_LOG(u"the effects file could not be written (~p bytes of parts.txt): ~p", U_val(int32_t(text.size())),
          U_val::newTextFromUtf8(failedStep.c_str()));
    return 1;
  }
  app_->playUiSound(S::fileOperation.get());
  file->markSaved();
  // The name kept is the one written, with its .fdb extension, so it can differ from the pathname
  // passed in.
  file->setPathname(target.c_str());
  app_->invalidateMenus();
  U_LOG(u"Successful completion of save attempt.");
  return Ok;
}

// The index is unsigned, so the upper bound is the whole range test. The registry keeps ownership
// of the collection; only a plain pointer is passed on.
int Vey_partsFiles::saveNthPartsFile(uint32_t index, const char16_t* pathname) {
  const auto& files = registry_->effectsFiles();
  if (index >= files.size()) return 1;
  return savePartsFile(files[index].get(), pathname);
}

int Vey_partsFiles::openPartsFile(const char16_t* pathname) {
  K_platformApi* platform = app_->platform();
  if (!platform || !pathname) return 1;
  // The file is read before a collection is made, so one that gives no rows leaves the registry
  // unchanged.
  U_val rows = Vey_functions::newPartsCsvFromEffectsFile(platform, pathname);
  if (!rows.isArray() || rows.getArrayZ()->length() == 0) return 1;
  int32_t id = 0;
  if (registry_->newPartsCollection(true, &id, false, false) != Ok) return 1;
  // The registry hands back an id, not an object, so the new collection is looked up by it and
  // cast to the type that can load rows.
  auto* file = dynamic_cast<Vey_effectCollection*>(registry_->partsCollectionById(id));
  if (!file) return 1;
  file->setPathname(pathname);
  // The rows are the file's: one change, nothing to undo, saved.
  file->loadRows(rows.getArrayZ());
  file->markSaved();
  // The new collection has no script basis yet, so this must come after it is registered: the
  // refresh walks the registry's collections.
  refreshCollectionScriptBases();
  return Ok;
}

// Gives each effect collection the script rows and own part numbers of the active show. It is
// called after collections are opened, created or imported into, and after quotas are applied, as
// each of these can leave a basis out of date.
int Vey_partsFiles::refreshCollectionScriptBases() {
  Vey_show* show = app_->activeShow();
  Vey_editSessionApi* script = show ? show->tables().session(Vey_tables::KindScript) : nullptr;
  U_array* scriptRows = script && script->table() ? script->table()->rowStore()->rows() : nullptr;
  U_map* ownParts = show ? show->tables().partNumbersMap() : nullptr;
  // With no show or no script, collections receive an empty array or map in place of null. This
  // also clears a basis set from an earlier show.
  U_val emptyRows = U_val::newArray();
  U_val emptyParts = U_val::newMap();
  for (Vey_auxParts* collection : registry_->allCollections())
    if (auto* c = dynamic_cast<Vey_effectCollection*>(collection))
      c->setScriptBasis(scriptRows ? scriptRows : emptyRows.getArrayZ(), ownParts ? ownParts : emptyParts.getMapZ());
  return Ok;
}

// ---- The export ------------------------------------------------------------------------------

int Vey_partsFiles::exportPartsTable(const char16_t* pathname, int lineEnding, U_symbol* encoding, U_symbol* format) {
  K_platformApi* platform = app_->platform();
  // Arguments are checked before any table is built. The format is compared by symbol identity, so
  // only the interned csv and txt symbols pass.
  if (!platform || !pathname || !*pathname || !K_file::isWriteEncoding(encoding)) return 1;
  if (format != S::csv.get() && format != S::txt.get()) return 1;
  // An active collection comes first; the show's own parts table is used only when there is none
  // and the per-show id is active. In other cases the session stays null, partsFileTable returns
  // an empty value and the export ends with 1.
  Vey_editSessionApi* session = nullptr;
  if (Vey_auxParts* active = host_->activeCollection()) session = active->editSession();
  else if (app_->activePartsCollectionId() == Vey_auxParts::kPerShowEffectsId && app_->activeShow())
    session = app_->activeShow()->tables().session(Vey_tables::KindParts);
  U_val table = partsFileTable(session, platform);
  // Asked with the same format and encoding as the write below, so a table that cannot be
  // represented is refused before a file is touched.
  if (!table.isArray() || !K_file::csvWritableAs(table.getArrayZ(), format, encoding, false)) return 1;
  // The one encoding symbol carries two facts, the kind and whether a byte order mark is written,
  // and newCsvBytes wants them separately.
  int kind = 0;
  bool bom = false;
  if (K_file::encodingKindAndBom(encoding, &kind, &bom) != Ok) return 1;
  uint8_t* bytes = nullptr;
  size_t length = 0;
  if (K_file::newCsvBytes(&bytes, &length, table.getArrayZ(), format, kind, bom, lineEnding, false, u'?') != Ok)
    return 1;
  const std::vector<uint8_t> data(bytes, bytes + length);
  delete[] bytes;
  const std::u16string resolved = takeText(K_pathname::newAppRelativePathname(*platform, pathname));
  const std::u16string target = takeText(K_file::newPathnameFromParts(platform, resolved.c_str(), format));
  // writeFileSafely takes a 32-bit length. Without the limit the cast would wrap, and 4294967296
  // bytes would be passed as 0.
  if (target.empty() || data.size() > UINT32_MAX) return 1;
  // Written beside the target and renamed over it: a failure keeps the
  // previous export.
  if (K_file::writeFileSafely(platform, data.data(), uint32_t(data.size()), target.c_str()) != Ok) return 1;
  // The choices are remembered only after a successful write, and they preselect the filter the
  // next time the export dialog opens. The symbol starts as null, which askPartsExportPathname
  // accepts by falling back to its default.
  U_symbol* lineEndingSymbol = nullptr;
  K_file::lineEndingSymbol(lineEnding, &lineEndingSymbol);
  host_->setLastTableExport(format, encoding, lineEndingSymbol);
  app_->playUiSound(S::fileOperation.get());
  return Ok;
}

// Cancelling is not a failure: it returns Ok with the flag set and leaves the output untouched. On
// success the output is an array of pathname, line ending, encoding and format, the order in which
// the export keyword of operation() reads it.
int Vey_partsFiles::askPartsExportPathname(U_val* out, bool* cancelled) {
  K_platformApi* platform = app_->platform();
  if (!out || !cancelled || !platform) return 1;
  *cancelled = false;
  Vey_auxParts* active = host_->activeCollection();
  Vey_show* show = app_->activeShow();
  std::u16string suggested;
  if (auto* file = dynamic_cast<Vey_effectCollection*>(active)) {
    U_val name = file->pathnameOrName();
    if (const char16_t* text = textOf(name)) suggested = text;
  } else if (!active && show && app_->activePartsCollectionId() == Vey_auxParts::kPerShowEffectsId) {
    // Kept in a local because the text pointer refers into it.
    U_val path = show->filePath();
    const char16_t* text = textOf(path);
    // A show with a file lends its stem to the suggestion; one without a pathname gets a fixed
    // translated name.
    if (text && *text)
      suggested = takeText(K_fileNames::newPathnameWithoutExtension(text)) +
                  K_translate::translate(u"||_parts", host_->currentTranslationTable());
    else suggested = K_translate::translate(u"||per_show_parts", host_->currentTranslationTable());
  } else {
    return 1;
  }
  // Only a known extension is cut, since the suggestion can be a plain name in which a dot is
  // ordinary text. The file type comes from the filter entry instead.
  if (K_fileNames::knownExtension(suggested.c_str()))
    suggested = takeText(K_fileNames::newPathnameWithoutExtension(suggested.c_str()));

  U_symbol *format = nullptr, *encoding = nullptr, *lineEnding = nullptr;
  host_->lastTableExport(&format, &encoding, &lineEnding);
  // These defaults apply when nothing was exported before or a remembered symbol is not
  // recognised. They are set again after a failed call, as it may already have written to its
  // outputs.
  int encodingKind = 3, lineEndingKind = 2;
  bool bom = false;
  if (!encoding || K_file::encodingKindAndBom(encoding, &encodingKind, &bom) != Ok) encodingKind = 3, bom = false;
  if (!lineEnding || K_file::lineEndingKind(lineEnding, &lineEndingKind) != Ok) lineEndingKind = 2;
  // The first argument, 3, must be the same here, in newSaveFilterText and in
  // decodeSaveFilterIndex. Otherwise the index would be turned into a choice other than the entry
  // the user saw.
  const int preselected = K_file::saveFilterIndex(3, format ? format : S::txt.get(), encodingKind, bom, lineEndingKind);
  const std::u16string filter = takeText(K_file::newSaveFilterText(3, host_->currentTranslationTable()));
  char16_t* answer = nullptr;
  int chosen = 0;
  if (K_fileDialogs::newFilenameToSave(*platform, &answer, filter.c_str(), nullptr, dialogTitle(), nullptr,
                                       suggested.empty() ? nullptr : suggested.c_str(), preselected, &chosen,
                                       app_->appWindow()) != Ok ||
      !answer) {
    // A failing dialog and a missing answer are both reported as cancelled. The array is freed
    // here because takeText is not reached.
    delete[] answer;
    *cancelled = true;
    return Ok;
  }
  const std::u16string pathname = takeText(answer);
  K_file::SaveChoice choice;
  // The index chosen in the dialog, not the extension typed, decides format, encoding and line
  // ending.
  if (K_file::decodeSaveFilterIndex(3, chosen, &choice) != Ok) return 1;
  U_symbol* encodingSymbol = nullptr;
  if (K_file::writeEncodingSymbol(choice.encodingKind, choice.byteOrderMark, &encodingSymbol) != Ok) return 1;
  *out = U_val::newArray({U_val::newText(pathname.c_str()), U_val(int32_t(choice.lineEnding)), U_val(encodingSymbol),
                          U_val(choice.format)});
  return Ok;
}

// ---- Dialogs ---------------------------------------------------------------------------------

const char16_t* Vey_partsFiles::dialogTitle() {
  // Looked up at each call, so the title follows the translation table in use at that moment.
  return K_translate::translate(u"||Select File (And File Type)", host_->currentTranslationTable());
}

// Null unless there is an active collection and the active id is that of an effects file. Per-show
// effects therefore do not count as a file to save or to ask about.
Vey_auxParts* Vey_partsFiles::activeEffectsFile() {
  Vey_auxParts* active = host_->activeCollection();
  return active && Vey_partsRegistry::isEffectsFileId(app_->activePartsCollectionId()) ? active : nullptr;
}

// Gives the chosen pathname as text, or the cancel or error symbol. Callers tell them apart with
// textOf, which is null for a symbol. Nothing is saved here.
U_val Vey_partsFiles::saveDialog(Vey_auxParts* collection) {
  auto* file = dynamic_cast<Vey_effectCollection*>(collection);
  K_platformApi* platform = app_->platform();
  if (!file || !platform) return sym(S::error);
  std::u16string suggested;
  // The text lives in the value: held for as long as the text is read.
  const U_val name = file->pathnameOrName();
  if (const char16_t* text = textOf(name)) {
    suggested = text;
    // A known extension is replaced by fdb, while a plain name without one is suggested unchanged.
    if (K_fileNames::knownExtension(text)) suggested = takeText(K_fileNames::newPathnameWithExtension(text, u"fdb"));
  }
  char16_t* answer = nullptr;
  int chosen = 0;
  if (K_fileDialogs::newFilenameToSave(*platform, &answer, u"Effects File\\*.fdb\\\\", nullptr, dialogTitle(), nullptr,
                                       suggested.empty() ? nullptr : suggested.c_str(), 0, &chosen,
                                       app_->appWindow()) != Ok ||
      !answer) {
    delete[] answer;
    U_LOG(u"Cancel get filename.");
    return sym(S::cancel);
  }
  return U_val::newText(takeText(answer).c_str());
}

// The shape of the result depends on the flags: plain text without withEncoding, otherwise an
// array of pathname and encoding kind, with a third truth value when withFdbFlag is set.
// Cancelling gives the error symbol here, unlike in saveDialog.
U_val Vey_partsFiles::openDialog(const U_val& filter, const int* encodingOfEntry, int entries, bool withFdbFlag,
                                 bool withEncoding) {
  K_platformApi* platform = app_->platform();
  const char16_t* filterText = textOf(filter);
  if (!platform || !filterText) return sym(S::error);
  char16_t* answer = nullptr;
  int chosen = 0;
  if (K_fileDialogs::newFilenameToOpen(*platform, &answer, filterText, nullptr, dialogTitle(), nullptr, 0, &chosen,
                                       app_->appWindow()) != Ok ||
      !answer) {
    delete[] answer;
    return sym(S::error);
  }
  const std::u16string pathname = takeText(answer);
  if (!withEncoding) return U_val::newText(pathname.c_str());
  // Entry 4 of kImportOrOpenEncodings gives 2, whereas entry 4 of kImportEncodings gives 4, so
  // table and filter must be passed as a pair. An index outside the table gives 0.
  const int32_t encoding = encodingOfEntry && chosen >= 0 && chosen < entries ? encodingOfEntry[chosen] : 0;
  U_val out = U_val::newArray({U_val::newText(pathname.c_str()), U_val(encoding)});
  if (withFdbFlag) {
    // Taken from the pathname and not from the chosen filter entry, so an .fdb file is recognised
    // whichever entry was selected.
    out.push(U_val(K_fileNames::hasExtension(pathname.c_str(), u"fdb")));
  }
  return out;
}

// ---- Rows in ---------------------------------------------------------------------------------

U_val Vey_partsFiles::importRows(U_array* args, const U_val& file) {
  // Arguments are counted from the import keyword: with it at 0, the rows are at 2 and the id of
  // the target collection at 3.
  const int at = keywordAt(args, S::kw_import.get());
  U_val rows = argumentAfter(args, at, 2);
  U_val idValue = argumentAfter(args, at, 3);
  K_platformApi* platform = app_->platform();
  if (!rows.isArray() || !platform) return sym(S::error);
  U_array* table = rows.getArrayZ();
  int32_t id = 0;
  // An existing collection is the target only when the id is an integer other than 0 that leads to
  // a session. A missing id, 0 or an unknown id all leave the target null, and the rows go into a
  // new collection.
  const bool given = idValue.intStrict(&id) == Ok;
  Vey_editSessionApi* target = given ? registry_->partsSessionById(id) : nullptr;
  if (given && id == 0) target = nullptr;
  if (auto* session = dynamic_cast<Vey_sessionCore*>(target)) {
    // Rows of the imported part numbers go, then every imported row comes:
    // one undo step, inside the collection's change batch.
    auto* collection = dynamic_cast<Vey_effectCollection*>(registry_->partsCollectionById(id));
    // Row 0 is the header, so a table of length 1 has nothing to import. The target then keeps its
    // rows but is still selected.
    if (table->length() > 1) {
      // Declared before the undo scope so that it is destroyed after it: the undo step closes
      // while the batch is still open. Per-show effects get the undo step but no batch.
      std::unique_ptr<Vey_effectCollection::ChangeBatch> batch;
      if (collection && id != Vey_auxParts::kPerShowEffectsId)
        batch = std::make_unique<Vey_effectCollection::ChangeBatch>(collection);
      Vey_undoStepScope step(session->table()->rowStore());
      // Without a part number column nothing is deleted and the imported rows are simply added.
      uint32_t column = 0;
      if (K_file::columnIndexOfHeader(table, S::partNumber.name(), &column) == Ok) {
        // Used as a set: a number on several rows is one key. Blank numbers are skipped, so
        // imported rows without a number do not cause deletions.
        U_val numbers = U_val::newMap();
        for (uint32_t r = 1; r < table->length(); ++r) {
          U_array* cells = table->valAtIndex(r).isArray() ? table->arrayAtIndexZ(r) : nullptr;
          const char16_t* text =
              cells && column < cells->length() ? cells->valAtIndex(column).getWcsPermissive() : nullptr;
          if (text && *text) numbers.getMapZ()->setAtKey(U::internSymbol(text), U_val(true));
        }
        // Deleting has to come before adding, because the imported rows carry the same numbers and
        // would be deleted as well.
        session->parts().deleteRowsWithValuesIn(S::partNumber.get(), numbers.getMapZ());
      }
      session->addRows(table, false);
    }
    registry_->selectParts(id);
  } else {
    // Without a usable target the rows get a collection of their own. A file value that is not an
    // array, or holds no text first, leaves its pathname unset.
    int32_t newId = 0;
    if (registry_->newPartsCollection(true, &newId, false, false) != Ok) return sym(S::error);
    auto* collection = dynamic_cast<Vey_effectCollection*>(registry_->partsCollectionById(newId));
    if (!collection) return sym(S::error);
    if (const char16_t* pathname = textOf(file.isArray() && file.length() > 0 ? file[0] : U_val()))
      collection->setPathname(takeText(K_pathname::newAppRelativePathname(*platform, pathname)).c_str());
    {
      // The inner block ends the batch before the collection is marked as modified.
      Vey_effectCollection::ChangeBatch batch(collection);
      if (table->length() > 1) collection->session()->addRows(table, false);
    }
    // Imported rows count as unsaved, in contrast to openPartsFile, which marks its collection as
    // saved.
    collection->markModified();
  }
  host_->bringPartsWindowForward();
  refreshCollectionScriptBases();
  return sym(S::ok);
}

// Returns how many were updated, as counted by the call that did the work. No active show gives 0,
// not an error.
U_val Vey_partsFiles::updatePerShowParts(bool fromActiveCollection) {
  Vey_show* show = app_->activeShow();
  if (!show) return U_val(0);
  int32_t count = 0;
  if (fromActiveCollection) {
    auto* own = dynamic_cast<Vey_sessionCore*>(show->tables().session(Vey_tables::KindParts));
    Vey_auxParts* active = host_->activeCollection();
    U_map* parts = active ? active->partNumberMap() : nullptr;
    // If the show's session or the collection's map is missing, the count stays 0.
    if (own && parts) own->parts().updatePartRowsFromMap(parts, &count, nullptr, nullptr, nullptr, false, false);
  } else {
    registry_->updatePerShowEffects(show, &count, false);
  }
  return U_val(count);
}

U_val Vey_partsFiles::importQuotas(const U_val& rows) {
  Vey_show* show = app_->activeShow();
  if (!show || !rows.isArray()) return sym(S::error);
  // The setting is passed on negated: when it is on, applyQuotasCsv gets false for that argument.
  const bool perShell = app_->perUserSettingValue(S::interpretChainQuantitiesAsPerShell.get()).isTruthy();
  const int status = show->parts().applyQuotasCsv(rows.getArrayZ(), false, !perShell, app_->activePartsCollectionId());
  // Runs before the status is looked at, so the bases are refreshed even when applying the quotas
  // failed.
  refreshCollectionScriptBases();
  return okOrError(status == Ok);
}

// ---- The operation ---------------------------------------------------------------------------

U_val Vey_partsFiles::operation(U_array* args) {
  // The order of the tests below decides, not the order of the arguments: if both the save and the
  // open keyword are present, open is carried out because it is tested first. A new keyword's
  // place in the chain therefore matters.
  if (!args) return sym(S::error);
  auto has = [args](const U_symbolConstant& keyword) { return keywordAt(args, keyword.get()) >= 0; };
  auto after = [args](const U_symbolConstant& keyword) { return argumentAfter(args, keywordAt(args, keyword.get())); };
  // Null for anything but an integer within the list: with three files, 0 to 2 are valid, and -1,
  // 3 or text are not.
  auto fileAt = [this](const U_val& index) -> Vey_auxParts* {
    int32_t n = -1;
    const auto& files = registry_->effectsFiles();
    if (index.intStrict(&n) != Ok || n < 0 || size_t(n) >= files.size()) return nullptr;
    return files[size_t(n)].get();
  };
  K_platformApi* platform = app_->platform();

  if (has(S::kw_activePartsHasUnsavedChanges)) {
    Vey_auxParts* file = activeEffectsFile();
    // With no effects file active the answer is false, not an error.
    return U_val(file && file->hasUnsavedChanges());
  }
  if (has(S::kw_activePartsId)) return U_val(int32_t(app_->activePartsCollectionId()));
  if (has(S::kw_isFilePartsId)) {
    int32_t id = 0;
    // A missing or non-integer argument also answers false.
    return U_val(after(S::kw_isFilePartsId).intStrict(&id) == Ok && Vey_partsRegistry::isEffectsFileId(id));
  }
  if (has(S::kw_updatePerShowParts)) return updatePerShowParts(after(S::kw_updatePerShowParts).isTruthy());
  if (has(S::kw_numPartsFiles)) return U_val(int32_t(registry_->effectsFiles().size()));
  if (has(S::kw_nthPartsFileHasUnsavedChanges)) {
    Vey_auxParts* file = fileAt(after(S::kw_nthPartsFileHasUnsavedChanges));
    return file ? U_val(file->hasUnsavedChanges()) : sym(S::error);
  }
  if (has(S::kw_nthPartsFileTitle)) {
    Vey_auxParts* file = fileAt(after(S::kw_nthPartsFileTitle));
    if (!file) return sym(S::error);
    char16_t buffer[1000];
    // Starts as an empty string, so the text is valid even if title() writes nothing. The length
    // passed must match the buffer.
    buffer[0] = 0;
    file->title(buffer, 1000, false);
    return U_val::newText(buffer);
  }

  // From here on the operation may change what plays: playback stops first.
  app_->pausePlayback();
  if (has(S::kw_close)) return okOrError(registry_->closeActiveEffectsFile() == Ok);
  if (has(S::kw_new)) {
    int32_t id = 0;
    if (registry_->newPartsCollection(true, &id, false, false) != Ok) return sym(S::error);
    refreshCollectionScriptBases();
    return sym(S::ok);
  }
  if (has(S::kw_getExportPathname)) {
    U_val out;
    bool cancelled = false;
    if (askPartsExportPathname(&out, &cancelled) != Ok) return sym(S::error);
    return cancelled ? sym(S::cancel) : out;
  }
  if (has(S::kw_getSaveAsPathname)) {
    Vey_auxParts* file = activeEffectsFile();
    return file ? saveDialog(file) : sym(S::error);
  }
  if (has(S::kw_saveNthPartsFile)) {
    const U_val index = after(S::kw_saveNthPartsFile);
    auto* file = dynamic_cast<Vey_effectCollection*>(fileAt(index));
    if (!file || !platform) return sym(S::error);
    U_val pathname = file->pathnameOrName();
    // A collection without a pathname or name asks for one first. If the dialog gives no text, its
    // cancel or error symbol becomes the result and nothing is saved.
    if (!textOf(pathname)) {
      pathname = saveDialog(file);
      if (!textOf(pathname)) return pathname;
    }
    const std::u16string resolved = takeText(K_pathname::newAppRelativePathname(*platform, textOf(pathname)));
    // fileAt has already accepted this index as an integer in range, so it can be read unchecked
    // and converted to unsigned.
    return okOrError(saveNthPartsFile(uint32_t(index.getIntZ()), resolved.c_str()) == Ok);
  }
  if (has(S::kw_getSavePathname)) {
    auto* file = dynamic_cast<Vey_effectCollection*>(activeEffectsFile());
    if (!file) return sym(S::error);
    U_val pathname = file->pathnameOrName();
    // Only answers with a pathname; the dialog appears just when the collection has none to offer.
    // Saving takes a separate call with the save keyword.
    return textOf(pathname) ? pathname : saveDialog(file);
  }
  if (has(S::kw_open)) {
    const char16_t* pathname = textOf(after(S::kw_open));
    return okOrError(pathname && openPartsFile(pathname) == Ok);
  }
  if (has(S::kw_save)) {
    const char16_t* pathname = textOf(after(S::kw_save));
    return okOrError(pathname && savePartsFile(host_->activeCollection(), pathname) == Ok);
  }
  if (has(S::kw_export)) {
    // Expects the four-element array that the getExportPathname keyword returns. The types are
    // checked before the symbols are read, since getSymbolZ is meant for values known to be
    // symbols.
    U_val request = after(S::kw_export);
    if (!request.isArray() || request.length() < 4) return sym(S::error);
    const char16_t* pathname = textOf(request[0]);
    int32_t lineEnding = 0;
    U_val encoding = request[2], format = request[3];
    if (!pathname || request[1].intStrict(&lineEnding) != Ok || !encoding.isSymbol() || !format.isSymbol())
      return sym(S::error);
    return okOrError(exportPartsTable(pathname, lineEnding, encoding.getSymbolZ(), format.getSymbolZ()) == Ok);
  }
  U_map* translations = host_->currentTranslationTable();
  if (has(S::kw_getImportOrOpenPathname))
    return openDialog(Vey_functions::partsImportOrOpenFileFilter(translations), kImportOrOpenEncodings,
                      int(std::size(kImportOrOpenEncodings)), true, true);
  if (has(S::kw_getImportPathname))
    return openDialog(Vey_functions::partsImportFileFilter(translations), kImportEncodings,
                      int(std::size(kImportEncodings)), false, true);
  if (has(S::kw_getQuotasPathname))
    return openDialog(Vey_functions::quotasImportFileFilter(translations), kQuotasEncodings,
                      int(std::size(kQuotasEncodings)), false, true);
  // No encoding is reported here, so there is no table to pass and the result is plain text.
  if (has(S::kw_getOpenPathname)) return openDialog(Vey_functions::effectsFileOpenFilter(), nullptr, 0, false, false);
  if (has(S::kw_importQuotas)) return importQuotas(after(S::kw_importQuotas));
  if (has(S::kw_import)) {
    // The value after the preflight keyword takes precedence as the source of the pathname;
    // without that keyword it is the first argument after import.
    U_val file = has(S::kw_preflightMessage) ? after(S::kw_preflightMessage) : after(S::kw_import);
    return importRows(args, file);
  }
  // No keyword matched. Playback has already been paused by then.
  return sym(S::error);
}
