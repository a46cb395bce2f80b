// The show export as tables: the combined text of all the show's tables, the
// generic firing table, and the show-director cue table as CSV or as an XLSX
// workbook. A table that can be written as asked goes straight to the given
// (or the show's own) path; otherwise the save dialog asks, its chosen
// filter naming the format, encoding and line ending. Every file is written
// beside its target and renamed over it only when whole, so a failed export
// leaves the previous file as it was.
#include <string>

#include "app/output/vey_file_outputs.h"
#include "app/output/vey_output_values.h"
#include "app/show/vey_show.h"
#include "k/files/k_file.h"
#include "k/files/k_file_dialogs.h"
#include "k/files/k_file_names.h"
#include "k/files/k_xlsx_writer.h"
#include "k/platform/k_pathname.h"
#include "k/platform/k_platform_api.h"
#include "k/text/k_translate.h"
#include "u/array/u_array.h"
#include "u/base/u_log.h"
#include "u/text/u_string.h"
#include "u/value/u_symbols.h"

namespace {

using Vey_outputValues::isText;
using Vey_outputValues::sym;
using Vey_outputValues::takeText;

// The two director kinds are built from the same cue table and differ in format, encoding and the
// filter set of the save dialog.
enum class Kind { Combined, GenericFiring, ShowDirectorCsv, ShowDirectorXlsx };

// What the arguments ask, over the remembered defaults.
struct Request {
  Kind kind = Kind::Combined;
  U_symbol* format = nullptr;
  U_symbol* encoding = nullptr;
  int lineEnding = 2;
  std::u16string path;
  bool dontAsk = false, chainsCountAsOneUnit = true, clearUnsaved = false, renameAsSaved = false;
  // These three flags are gathered in whatever order the arguments come and settled into one kind
  // after the loop.
  bool generic = false, directorCsv = false, directorXlsx = false;
};

// Starts from the remembered settings and lets the arguments replace them, a later argument
// beating an earlier one of the same sort. With null args the defaults stand, and a symbol that
// matches none of the tests is ignored.
Request readRequest(U_array* args, K_platformApi* platform, const Vey_textExportSettings& remembered) {
  Request r;
  r.format = remembered.format;
  r.encoding = remembered.encoding;
  // A remembered symbol that is no known line ending falls back to 2, so r.lineEnding holds a
  // usable kind before the arguments are read.
  if (K_file::lineEndingKind(remembered.lineEnding, &r.lineEnding) != Ok) r.lineEnding = 2;
  for (uint32_t i = 0; args && i < args->length(); ++i) {
    U_val v = args->valAtIndex(i);
    if (isText(v)) {
      r.path = takeText(K_pathname::newAppRelativePathname(*platform, v.getWcsPermissive()));
      continue;
    }
    // Values that are neither text nor symbol are passed over. The chains keyword reads the value
    // after it by looking ahead without advancing i, so that value also comes round here as an
    // argument of its own.
    if (!v.isSymbol()) continue;
    U_symbol* s = v.getSymbolZ();
    // A local receives the result, so a symbol that is no line ending cannot disturb r.lineEnding.
    int kind = 0;
    if (K_file::lineEndingKind(s, &kind) == Ok) r.lineEnding = kind;
    else if (s == S::kw_dontAskPathname.get()) r.dontAsk = true;
    else if (K_file::isKnownFileFormat(s)) r.format = s;
    else if (K_file::isWriteEncoding(s)) r.encoding = s;
    else if (s == S::kw_corvelGeneric.get()) r.generic = true;
    else if (s == S::kw_showDirectorXlsx.get()) r.directorXlsx = true;
    else if (s == S::kw_showDirectorCsv.get()) r.directorCsv = true;
    else if (s == S::kw_chainsCountAsOneUnit.get())
      r.chainsCountAsOneUnit = i + 1 < args->length() ? args->valAtIndex(i + 1).isTruthy() : true;
    else if (s == S::kw_clearUnsavedChanges.get()) r.clearUnsaved = true;
    else if (s == S::kw_renameAsSaved.get()) r.renameAsSaved = true;
  }
  // The first flag set wins, from workbook to firing table: with both the generic and the director
  // CSV keywords given, the result is ShowDirectorCsv. With no flag it is the combined text.
  r.kind = r.directorXlsx  ? Kind::ShowDirectorXlsx
           : r.directorCsv ? Kind::ShowDirectorCsv
           : r.generic     ? Kind::GenericFiring
                           : Kind::Combined;
  return r;
}

// The text bytes of the table (replacement "?"), or 1.
int tableBytes(std::basic_string<uint8_t>* out, U_array* table, U_symbol* format, int encodingKind, bool mark,
               int lineEnding) {
  uint8_t* bytes = nullptr;
  size_t length = 0;
  if (K_file::newCsvBytes(&bytes, &length, table, format, encodingKind, mark, lineEnding, false, u'?') != Ok) return 1;
  // The bytes are copied so that the raw buffer, which is this function's to free, ends here.
  out->assign(bytes, length);
  delete[] bytes;
  // writeBytes narrows the size to 32 bits, so a longer text is refused here instead of being
  // written cut short.
  return length <= UINT32_MAX ? Ok : 1;
}

int writeBytes(K_platformApi* platform, const std::basic_string<uint8_t>& bytes, const std::u16string& path) {
  return K_file::writeFileSafely(platform, bytes.data(), uint32_t(bytes.size()), path.c_str());
}

// The path with its known extension replaced by the format's name, or the
// name appended.
std::u16string formatPathname(K_platformApi* platform, const std::u16string& path, U_symbol* format) {
  return takeText(K_file::newPathnameFromParts(platform, path.c_str(), format));
}

// Both separators count: "C:\shows\a.csv" gives "C:\shows". A bare file name gives an empty text,
// and exportShow then opens no folder.
std::u16string parentFolder(const std::u16string& path) {
  const size_t slash = path.find_last_of(u"/\\");
  return slash == std::u16string::npos ? std::u16string() : path.substr(0, slash);
}

}  // namespace

// Answers the symbol ok, cancel or error. The table is built first, then one of two branches
// writes it and leaves the final path in written, which the closing steps share.
U_val Vey_fileOutputs::exportShow(U_array* args) {
  Vey_show* show = host_->activeShow();
  K_platformApi* platform = host_->platform();
  if (!show || !platform) return sym(S::error);
  U_map* translation = host_->translationTable();
  const char16_t* title = u"||Export show as";
  if (translation) title = K_translate::translate(title, translation);
  // This is a reference into the host, so assigning to it changes the defaults of the next export.
  // That happens only after a text file has been written.
  Vey_textExportSettings& remembered = host_->textExportSettings();
  Request r = readRequest(args, platform, remembered);

  U_val table;
  int filterSet = 3;
  // The combined text keeps the requested format and encoding. The other kinds replace both in the
  // switch, so format and encoding arguments have no effect on them, while a line ending still
  // does for text.
  U_symbol* format = r.format;
  U_symbol* encoding = r.encoding;
  int built = 1;
  switch (r.kind) {
    case Kind::ShowDirectorXlsx:
      built = show->cueTable(&table, r.chainsCountAsOneUnit);
      format = S::xlsx.get();
      encoding = S::utf8NoBom.get();
      filterSet = 5;
      break;
    case Kind::ShowDirectorCsv:
      built = show->cueTable(&table, r.chainsCountAsOneUnit);
      format = S::csv.get();
      encoding = S::ascii.get();
      filterSet = 2;
      break;
    case Kind::GenericFiring:
      built = show->firingTable(&table);
      format = S::csv.get();
      encoding = S::utf8NoBom.get();
      break;
    case Kind::Combined: built = show->tables().showTablesCsv(&table, false, false, nullptr); break;
  }
  if (built != Ok || !table.isArray()) {
    U_LOG(u"exportShow: the table could not be built");
    return sym(S::error);
  }
  U_array* rows = table.getArrayZ();

  U_val filePath = show->filePath();
  const std::u16string showPath = filePath.isDefined() ? filePath.stringOrArrayStringBuffer() : u"";
  const bool writable = K_file::csvWritableAs(rows, format, encoding, true);
  // A given path is target enough. The show's own path counts only with :dontAskPathname; without
  // it, that path merely becomes the dialog's suggestion.
  const bool haveTarget = !r.path.empty() || (r.dontAsk && !showPath.empty());
  std::u16string written;
  bool throughDialog = false;

  if (writable && haveTarget) {
    int kind = U_string::EncodingAscii;
    bool mark = false;
    K_file::encodingKindAndBom(encoding, &kind, &mark);
    std::basic_string<uint8_t> bytes;
    if (tableBytes(&bytes, rows, format, kind, mark, r.lineEnding) != Ok) return sym(S::error);
    // The given path goes before the show's own, and the extension follows the format: "show.txt"
    // exported as csv is written to "show.csv".
    written = formatPathname(platform, r.path.empty() ? showPath : r.path, format);
    if (written.empty() || writeBytes(platform, bytes, written) != Ok) {
      U_LOG(u"exportShow: ~s could not be written", U_val::newText(written.c_str()));
      return sym(S::error);
    }
    U_symbol* lineEnding = nullptr;
    // The settings actually used are stored, not the ones asked for. A generic firing export
    // therefore leaves csv and utf8NoBom as the defaults for the next combined text.
    remembered.format = format;
    remembered.encoding = encoding;
    if (K_file::lineEndingSymbol(r.lineEnding, &lineEnding) == Ok) remembered.lineEnding = lineEnding;
  } else {
    throughDialog = true;
    // The table does not fit the requested encoding, so the dialog opens with UTF-8 with a byte
    // order mark preselected.
    if (!writable && (format == S::txt.get() || format == S::csv.get())) encoding = S::utf8Bom.get();
    int kind = U_string::EncodingAscii;
    bool mark = false;
    K_file::encodingKindAndBom(encoding, &kind, &mark);
    const int preselected = K_file::saveFilterIndex(filterSet, format, kind, mark, r.lineEnding);
    // The suggestion: the given path, else the show's unless :dontAskPathname
    // found it missing, less its known extension.
    std::u16string suggested = !r.path.empty() ? r.path : showPath;
    // The extension pointer leads into suggested itself, so the length is worked out before the
    // cut. For "show.csv" it stands at offset 5, and 5 - 1 = 4 leaves "show" without the dot.
    if (const char16_t* known = K_fileNames::knownExtension(suggested.c_str()))
      suggested.resize(size_t(known - suggested.c_str()) - 1);
    char16_t* filter = K_file::newSaveFilterText(filterSet, translation);
    char16_t* answer = nullptr;
    // Starting from the preselected entry keeps the index decodable if the dialog does not set it.
    int chosenFilter = preselected;
    const int cancelled = K_fileDialogs::newFilenameToSave(*platform, &answer, filter, nullptr, title, format->name_,
                                                           suggested.empty() ? nullptr : suggested.c_str(), preselected,
                                                           &chosenFilter, host_->dialogOwner());
    delete[] filter;
    // Leaving here keeps the remembered settings, the unsaved marks and the show's path as they
    // were.
    if (cancelled != 0 || !answer) {
      delete[] answer;
      return sym(S::cancel);
    }
    const std::u16string chosen = takeText(answer);
    int lineEnding = r.lineEnding;
    // Set 5 is the workbook's and carries no text choices, so format stays xlsx. For the other
    // sets the chosen entry replaces the format, encoding, mark and line ending worked out above.
    if (filterSet != 5) {
      K_file::SaveChoice choice;
      if (K_file::decodeSaveFilterIndex(filterSet, chosenFilter, &choice) != Ok) return sym(S::error);
      format = choice.format;
      kind = choice.encodingKind;
      mark = choice.byteOrderMark;
      lineEnding = choice.lineEnding;
      // The type a typed name names wins over the entry the dialog answered.
      if (U_symbol* typed = Vey_outputValues::typedFormat(chosen, {S::csv.get(), S::txt.get()})) format = typed;
    }
    written = formatPathname(platform, chosen, format);
    if (written.empty()) return sym(S::error);
    // A workbook is written from the rows, not from text bytes, and leaves the remembered text
    // settings alone.
    if (format == S::xlsx.get()) {
      if (K_xlsx::writeXlsxFile(platform, written.c_str(), rows, nullptr) != Ok) {
        U_LOG(u"exportShow: the workbook ~s could not be written", U_val::newText(written.c_str()));
        return sym(S::error);
      }
    } else {
      std::basic_string<uint8_t> bytes;
      if (tableBytes(&bytes, rows, format, kind, mark, lineEnding) != Ok) return sym(S::error);
      if (writeBytes(platform, bytes, written) != Ok) {
        U_LOG(u"exportShow: ~s could not be written", U_val::newText(written.c_str()));
        return sym(S::error);
      }
      U_symbol* encodingSymbol = nullptr;
      U_symbol* lineEndingSymbol = nullptr;
      remembered.format = format;
      // The dialog answers an encoding kind and a mark, while the settings hold one symbol, so the
      // pair is turned back. If no symbol matches, the old setting stays.
      if (K_file::writeEncodingSymbol(kind, mark, &encodingSymbol) == Ok) remembered.encoding = encodingSymbol;
      if (K_file::lineEndingSymbol(lineEnding, &lineEndingSymbol) == Ok) remembered.lineEnding = lineEndingSymbol;
    }
  }

  // Reached only when the file is written, since each failure and the cancel have already
  // returned. Clearing the unsaved marks and renaming the show depend on that.
  host_->playUiSound(S::fileOperation.get());
  if (r.clearUnsaved) {
    show->tables().markSaved();
    show->tables().markTablesUnchanged();
  }
  // The show takes the path really written, with its extension already adjusted to the format.
  if (r.renameAsSaved) show->setFilePath(written.c_str());
  if (throughDialog) {
    const std::u16string folder = parentFolder(written);
    if (!folder.empty()) {
      U_val list = U_val::newArray({U_val::newText(folder.c_str(), int(folder.size()))});
      platform->openFolder(nullptr, list.getArrayZ());
    }
  }
  return sym(S::ok);
}
