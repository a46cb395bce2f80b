// The import and export operation: dialogs, show and table imports, and the
// re-encoding of damaged ASCII tables.
#include "app/showimport/vey_import_export_operation.h"

#include <string>
#include <string_view>

#include "app/addressing/vey_galaxis_import.h"
#include "app/addressing/vey_import_columns.h"
#include "app/addressing/vey_import_readers.h"
#include "app/partsimport/vey_import_units.h"
#include "app/partsimport/vey_parts_import_file.h"
#include "app/showimport/hbs/vey_hbs_rows.h"
#include "app/showimport/vey_show_import_rules.h"
#include "k/edit/k_table_edit_session.h"
#include "k/files/k_file.h"
#include "k/files/k_file_dialogs.h"
#include "k/files/k_file_names.h"
#include "k/platform/k_pathname.h"
#include "k/platform/k_platform_api.h"
#include "os/os_files.h"
#include "u/array/u_array.h"
#include "u/base/u_base.h"
#include "u/base/u_log.h"
#include "u/text/u_char.h"
#include "u/text/u_string.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"
#include "vdl/vdl_builder.h"

namespace Vey_showImport {

namespace {

// Serves one request per call, named by a keyword somewhere in the argument list: pick a file,
// re-encode a table, open a table for editing or load a show. importExportOperation tests the
// keywords in a fixed order and runs the first that is present. Both imports resolve the pathname
// and go through readTable; a show is then converted with the options that readImportSettings
// draws from the settings, unless its table is already in show form. Dialogs answer with an array
// of the shape the later requests take, the other requests with ok or error.
constexpr const char16_t* kFileDialogTitle = u"||Select File (And File Type)";
constexpr const char16_t* kAsciiOpenTitle = u"||Select ASCII text file to fix";
constexpr const char16_t* kAsciiOpenFilter = u"CSV/TXT (ASCII)\\*.TXT;*.CSV\\\\";
constexpr const char16_t* kAsciiSaveTitle = u"||Select filename to save as";
constexpr int kSaveFilterSetTables = 2;
constexpr int kEncodingAscii = 3;
constexpr int kLineEndingCrLf = 2;
// A damaged table is read whole before it is re-encoded; no table of a
// firing system comes near this.
constexpr size_t kMaxFixedFileBytes = size_t(256) << 20;

U_val error() { return U_val(S::error.get()); }
U_val ok() { return U_val(S::ok.get()); }

// Each position is tested, so a value that happens to be the same symbol counts as the keyword
// too. Null args hold no keyword.
bool hasKeyword(U_array* args, U_symbol* keyword) {
  for (uint32_t i = 0; args && i < args->length(); ++i)
    if (args->valAtIndex(i).isSymbol() && args->valAtIndex(i).getSymbolZ() == keyword) return true;
  return false;
}

// The bound i + 1 makes a keyword in last place give undefined, the same as an absent one; callers
// that must tell the two apart ask hasKeyword as well.
U_val valueAfter(U_array* args, U_symbol* keyword) {
  for (uint32_t i = 0; args && i + 1 < args->length(); ++i)
    if (args->valAtIndex(i).isSymbol() && args->valAtIndex(i).getSymbolZ() == keyword) return args->valAtIndex(i + 1);
  return U_val();
}

// The text of a value (a wide text or a text array), or null.
const char16_t* textOf(const U_val& v) {
  if (v.isWcs()) return v.getWcsPermissive();
  if (v.isArray() && v.getArrayZ()->isString()) return v.stringOrArrayStringBuffer();
  return nullptr;
}

// Takes over a text allocated with new[]: it is copied, then freed, and the caller must not use
// the pointer again. Null gives an empty text, which readPathnameArgument and
// fixCorruptedAsciiFile treat as a failure when it is a pathname.
std::u16string adopted(char16_t* text) {
  std::u16string s = text ? text : u"";
  delete[] text;
  return s;
}

// The result points into storage, so storage must outlive each use of the pointer and must not be
// changed meanwhile.
const char16_t* translated(Vey_importExportHost* host, const char16_t* text, std::u16string* storage) {
  *storage = host->localized(text);
  return storage->c_str();
}

// A [pathname encoding] argument: the pathname resolved against the
// application folder unless told otherwise; false when the array lacks its
// text or its encoding integer.
bool readPathnameArgument(Vey_importExportHost* host, const U_val& argument, bool resolve, std::u16string* pathname,
                          int32_t* encoding) {
  // Texts can be arrays too, so a plain text in this place has to be ruled out before the elements
  // are looked at.
  U_array* a = argument.isArray() && !argument.getArrayZ()->isString() ? argument.getArrayZ() : nullptr;
  if (!a || a->length() < 2 || !textOf(a->valAtIndex(0)) || !a->valAtIndex(1).isInt()) return false;
  const char16_t* text = textOf(a->valAtIndex(0));
  *pathname = resolve ? adopted(K_pathname::newAppRelativePathname(*host->platform(), text)) : text;
  *encoding = a->valAtIndex(1).getIntZ();
  return !pathname->empty();
}

// The open dialog: [pathname encoding], or error.
U_val chooseFileToOpen(Vey_importExportHost* host, const char16_t* filter, const char16_t* title, bool ascii) {
  std::u16string titleText;
  char16_t* answer = nullptr;
  int chosen = 0;
  if (K_fileDialogs::newFilenameToOpen(*host->platform(), &answer, filter, nullptr, translated(host, title, &titleText),
                                       nullptr, 0, &chosen, host->dialogOwner()) != Ok ||
      !answer) {
    delete[] answer;
    return error();
  }
  const std::u16string pathname = adopted(answer);
  const int encoding = ascii ? kEncodingAscii : K_file::isValidEncodingKind(chosen);
  return U_val::newArray({U_val::newText(pathname.c_str()), U_val(int32_t(encoding))});
}

// Returns [pathname lineEnding encoding format], the order in which fixCorruptedAsciiFile reads
// its target, or error when the dialog gives no name or the choice cannot be decoded.
U_val chooseExportPathnameAscii(Vey_importExportHost* host, const U_val& suggested) {
  const char16_t* name = textOf(suggested);
  U_symbol* format = nullptr;
  // A suggested name picks the preselected format by its extension, but only when that is a table
  // format; no name, no extension or another kind falls back to txt.
  if (!name || K_fileNames::extensionSymbol(name, &format) != Ok || !format || !K_file::isTableFileFormat(format))
    format = S::txt.get();
  char16_t* filter = K_file::newSaveFilterText(kSaveFilterSetTables, host->translationTable());
  if (!filter) return error();
  // The filter text, this index and the decoding below must use the same filter set, since a
  // chosen index has a meaning only within it.
  const int index = K_file::saveFilterIndex(kSaveFilterSetTables, format, kEncodingAscii, false, kLineEndingCrLf);
  std::u16string titleText;
  char16_t* answer = nullptr;
  int chosen = index;
  const int status = K_fileDialogs::newFilenameToSave(*host->platform(), &answer, filter, nullptr,
                                                      translated(host, kAsciiSaveTitle, &titleText), nullptr, name,
                                                      index, &chosen, host->dialogOwner());
  delete[] filter;
  if (status != Ok || !answer) {
    delete[] answer;
    return error();
  }
  const std::u16string pathname = adopted(answer);
  K_file::SaveChoice choice;
  U_symbol* encoding = nullptr;
  if (K_file::decodeSaveFilterIndex(kSaveFilterSetTables, chosen, &choice) != Ok ||
      K_file::writeEncodingSymbol(choice.encodingKind, choice.byteOrderMark, &encoding) != Ok || !encoding ||
      !choice.format)
    return error();
  return U_val::newArray(
      {U_val::newText(pathname.c_str()), U_val(int32_t(choice.lineEnding)), U_val(encoding), U_val(choice.format)});
}

// The source decoded (marks and zero bytes choose UTF-16 or UTF-8, else
// ASCII) and written again in the target's encoding and line ending.
U_val fixCorruptedAsciiFile(Vey_importExportHost* host, U_array* args) {
  const U_val sourceArg = valueAfter(args, S::kw_fixCorruptedAsciiFile.get());
  U_array* source = sourceArg.isArray() && !sourceArg.getArrayZ()->isString() ? sourceArg.getArrayZ() : nullptr;
  U_val targetArg;
  for (uint32_t i = 0; args && i + 2 < args->length(); ++i)
    if (args->valAtIndex(i).isSymbol() && args->valAtIndex(i).getSymbolZ() == S::kw_fixCorruptedAsciiFile.get())
      targetArg = args->valAtIndex(i + 2);
  U_array* target = targetArg.isArray() && !targetArg.getArrayZ()->isString() ? targetArg.getArrayZ() : nullptr;
  if (!source || !target || source->length() < 1 || target->length() < 4) return error();
  const char16_t* sourcePath = textOf(source->valAtIndex(0));
  const char16_t* targetName = textOf(target->valAtIndex(0));
  // A line ending that is no integer becomes CR LF; an integer outside the known range is refused
  // below.
  const int32_t lineEnding = target->valAtIndex(1).isInt() ? target->valAtIndex(1).getIntZ() : kLineEndingCrLf;
  U_symbol* encodingSymbol = target->symbolAtIndexZ(2);
  U_symbol* format = target->symbolAtIndexZ(3);
  if (!sourcePath || !targetName || !encodingSymbol || !format) return error();
  if (lineEnding < U_char::LineEndingsCr || lineEnding > U_char::LineEndingsLf) return error();
  int encoding = kEncodingAscii;
  bool bom = false;
  if (K_file::encodingKindAndBom(encodingSymbol, &encoding, &bom) != Ok) return error();

  std::string bytes;
  // The source is read in full before anything is written, so source and target may be the same
  // file.
  if (Os::readWholeFile(U_string::toUtf8String(sourcePath), &bytes, kMaxFixedFileBytes) != 0) return error();
  char16_t* decoded = U_string::newInternalWcsFromEncodedText(reinterpret_cast<const uint8_t*>(bytes.data()),
                                                              bytes.size(), kEncodingAscii, nullptr, nullptr, nullptr);
  if (!decoded) return error();
  const std::u16string text = adopted(decoded);
  uint8_t* encoded = nullptr;
  size_t length = 0;
  if (U_string::newEncodedTextFromInternalWchars(&encoded, &length, text.c_str(), text.size(), encoding, bom,
                                                 lineEnding, false, u'?') != Ok)
    return error();
  const std::u16string pathname = adopted(K_file::newPathnameFromParts(host->platform(), targetName, format));
  // Written beside the target and renamed over it: a failure halfway keeps
  // a previous file of that name.
  const int status = pathname.empty() || length > UINT32_MAX
                         ? 1
                         : K_file::writeFileSafely(host->platform(), encoded, uint32_t(length), pathname.c_str());
  // The status is kept so that the buffer is freed whether the write succeeded, failed or was not
  // tried. It is not tried for an empty pathname or a length that the uint32_t cast would cut
  // short.
  delete[] encoded;
  if (status != Ok) return error();
  host->playUiSound(S::fileOperation.get());
  return ok();
}

// The file read as a table (every failure logged); undefined when it cannot
// be read.
U_val readTable(Vey_importExportHost* host, const std::u16string& pathname, int32_t encoding, int kind) {
  K_platformApi* platform = host->platform();
  int32_t size = 0;
  // The size is checked before the reader is called, so an oversized file is turned away without
  // being parsed.
  if (!platform->fileExists(pathname.c_str()) || platform->fileSize(&size, pathname.c_str()) != Ok || size < 0 ||
      int64_t(size) > Vey_partsImport::kImportFileSizeLimit) {
    U_LOG(u"importExportOperation: cannot read ~p", U_val::newText(pathname.c_str()));
    return U_val();
  }
  // The reader gets these sources instead of the base class because their override turns an hbs
  // tree into script rows.
  Vey_hbsImportSources sources;
  Vey_functions::ImportResult read;
  // A reader that reports Ok but yields no rows counts as a failure as well, so callers may rely
  // on at least one row.
  if (Vey_functions::readImportFile(platform, sources, pathname.c_str(), encoding, kind, host->builtInParts(), false,
                                    &read) != Ok ||
      !read.rows.isArray() || read.rows.getArrayZ()->length() == 0) {
    U_LOG(u"importExportOperation: ~p does not read as a table ~p", U_val::newText(pathname.c_str()),
          U_val::newText(read.error.c_str()));
    return U_val();
  }
  if (Vey_partsImport::hasOverlongImportCell(read.rows.getArrayZ())) {
    U_LOG(u"importExportOperation: ~p has a cell too long to import", U_val::newText(pathname.c_str()));
    return U_val();
  }
  // Reached only by a table that passed the checks above, so a failed read does not change the
  // remembered format; that needs all three parts known.
  if (read.writeFileType && read.writeEncoding && read.writeLineEnding)
    host->rememberImportFormat(read.writeFileType, read.writeEncoding, read.writeLineEnding);
  return read.rows;
}

U_val importShow(Vey_importExportHost* host, U_array* args) {
  std::u16string pathname;
  int32_t encoding = 0;
  if (!readPathnameArgument(host, valueAfter(args, S::kw_importShow.get()), true, &pathname, &encoding)) return error();
  // Presence and value are kept apart: the keyword in last place is present with an undefined
  // value, and then the defaults apply as if it were missing.
  const bool withSettings = hasKeyword(args, S::kw_importSettings.get());
  const U_val settings = valueAfter(args, S::kw_importSettings.get());
  if (withSettings) U_LOG(u"import settings = ~p", settings);
  U_val table = readTable(host, pathname, encoding, Vey_functions::ImportShowRows);
  if (!table.isArray()) return error();
  // A table with a hash header row is already in show form: it skips the conversion, and the
  // settings given with it are neither applied nor stored.
  const bool fromShowText = Vey_functions::hasHashHeaderRow(table.getArrayZ());
  if (!fromShowText) {
    const int32_t fileKind = Vey_partsImport::importFileKind(pathname.c_str());
    ImportSettingsReading reading = readImportSettings(withSettings ? settings : U_val(), fileKind);
    // Stored before the conversion, so the choices are remembered even when this import fails
    // further on.
    for (const auto& [key, value] : reading.toStore) host->setPerUserSetting(key, value);
    Vdl_builder* builder = host->builder();
    if (!builder) return error();
    U_val converted = newShowTablesFromImportCsv(host->showImportHost(), *builder, table, reading.options);
    // Nothing to build a show from: the import fails before any show is
    // touched.
    if (!converted.isArray()) return error();
    table = converted;
  }
  const bool merge = hasKeyword(args, S::kw_merge.get());
  return host->loadShowFile(pathname.c_str(), table.getArrayZ(), fromShowText, merge) == Ok ? ok() : error();
}

U_val importTable(Vey_importExportHost* host, U_array* args) {
  std::u16string pathname;
  int32_t encoding = 0;
  if (!readPathnameArgument(host, valueAfter(args, S::kw_import.get()), true, &pathname, &encoding)) return error();
  // Settings are logged here but have no effect on a table import.
  if (hasKeyword(args, S::kw_importSettings.get()))
    U_LOG(u"import settings = ~p", valueAfter(args, S::kw_importSettings.get()));
  U_val table = readTable(host, pathname, encoding, Vey_functions::ImportParts);
  if (!table.isArray() || !host->evaluator()) return error();
  U_val openArgs = U_val::newArray({table});
  U_val session = K_tableEdit::openTableEditSession(host->platform(), host->evaluator(), openArgs.getArrayZ());
  // Only the error symbol means failure; any other session value counts as opened and is not
  // handed on.
  return session.isSymbol() && session.getSymbolZ() == S::error.get() ? error() : ok();
}

// ---- Settings ---------------------------------------------------------------------------

struct NamedCode {
  const char16_t* name;
  int32_t code;
};

bool nameIs(U_symbol* s, const char16_t* name) { return s && std::u16string_view(s->name_) == name; }

}  // namespace

// Defaults that depend on the file kind come first, then the pairs override them one by one.
// toStore collects what the caller is to save; nothing is saved here.
ImportSettingsReading readImportSettings(const U_val& pairs, int32_t fileKind) {
  ImportSettingsReading out;
  ShowImportOptions& o = out.options;
  o.fileKind = fileKind;
  o.fromHbs = isHbsFileKind(fileKind);
  o.angleConvention = defaultAngleConvention(fileKind);
  o.partTypePolicy = Vey_partsImport::PartTypeReadFromFile;
  // Without any settings the function ends here: nothing is stored, and ignorePan is not forced to
  // true as it is below.
  if (!pairs.isDefined()) return out;
  U_array* list = pairs.isArray() ? pairs.getArrayZ() : nullptr;
  auto valueOf = [&](const char16_t* key) {
    // The first pair with the key wins; entries that are no arrays or shorter than two are passed
    // over. When pairs is not an array, list is null and each lookup gives undefined.
    for (uint32_t i = 0; list && i < list->length(); ++i) {
      U_array* pair = list->arrayAtIndexZ(i);
      if (pair && pair->length() >= 2 && nameIs(pair->symbolAtIndexZ(0), key)) return pair->valAtIndex(1);
    }
    return U_val();
  };
  auto store = [&](const char16_t* key, const U_val& value) { out.toStore.emplace_back(U::internSymbol(key), value); };

  o.ignorePan = true;
  static const NamedCode kConventions[] = {
      {u"up90LeftMinus0Right0", 1},
      {u"up0Left90RightMinus90", 2},
      {u"up0LeftMinus90Right90", 3},
      {u"up90Left0Right180", 4},
  };
  const U_val convention = valueOf(u"angleConvention");
  U_symbol* c = convention.isSymbol() ? convention.getSymbolZ() : nullptr;
  for (const NamedCode& named : kConventions) {
    // Each convention has a second spelling with IgnorePan at the end. "up0Left90RightMinus90"
    // gives code 2 with ignorePan false, "up0Left90RightMinus90IgnorePan" code 2 with ignorePan
    // true; an unknown name leaves the file kind's default and ignorePan true.
    const std::u16string plain = named.name, ignoring = plain + u"IgnorePan";
    if (nameIs(c, plain.c_str()) || nameIs(c, ignoring.c_str())) {
      o.angleConvention = named.code;
      o.ignorePan = nameIs(c, ignoring.c_str());
      store(u"angleConvention", convention);
    }
  }
  const U_val prefire = valueOf(u"prefireUnits");
  int32_t code = 0;
  // Only a symbol the reader accepts changes the option and is stored, so a bad value does not
  // replace the saved one.
  if (prefire.isSymbol() && Vey_partsImport::readPrefireUnitsSymbol(&code, prefire.getSymbolZ()) == Ok) {
    o.prefireUnits = code;
    store(u"prefireUnits", prefire);
  }
  const U_val duration = valueOf(u"durationUnits");
  code = 0;
  if (duration.isSymbol() && Vey_partsImport::readDurationUnitsSymbol(&code, duration.getSymbolZ()) == Ok) {
    o.durationUnits = code;
    store(u"durationUnits", duration);
  }
  const U_val policy = valueOf(u"partTypePolicy");
  code = Vey_partsImport::PartTypeReadFromFile;
  if (policy.isSymbol() && Vey_partsImport::readPartTypePolicySymbol(&code, policy.getSymbolZ()) == Ok) {
    o.partTypePolicy = code;
    store(u"partTypePolicy", policy);
  }
  // From the second entry on, the code is one less than the number of devices in the name:
  // anyRowWithAtLeastThreeDevices gives 2.
  static const NamedCode kChainPolicies[] = {
      {u"anyRowWithEffectNameContainingTheWordChain", 0},
      {u"anyRowWithAtLeastTwoDevices", 1},
      {u"anyRowWithAtLeastThreeDevices", 2},
      {u"anyRowWithAtLeastFourDevices", 3},
  };
  const U_val chainPolicy = valueOf(u"impliedChainPolicy");
  if (chainPolicy.isSymbol()) {
    for (const NamedCode& named : kChainPolicies)
      if (nameIs(chainPolicy.getSymbolZ(), named.name)) o.impliedChainPolicy = named.code;
    store(u"impliedChainPolicy", chainPolicy);
  }
  const U_val meaning = valueOf(u"chainQuantityMeaning");
  if (meaning.isSymbol()) {
    // Just numberOfChains gives 1; any other symbol gives 0.
    o.chainQuantityMeaning = nameIs(meaning.getSymbolZ(), u"numberOfChains") ? 1 : 0;
    store(u"chainQuantityMeaning", meaning);
  }
  const U_val ignore = valueOf(u"ignoreEmptyCues");
  // A missing value or one that is no boolean counts as false, and unlike the other settings this
  // one is stored even then.
  o.ignoreEmptyCues = ignore.isBool() && ignore.getBoolZ();
  store(u"ignoreEmptyCues", U_val(o.ignoreEmptyCues));
  return out;
}

// A null host or platform gives error. When several keywords are present, the order of the tests
// decides: an argument list with both kw_import and kw_importShow runs the table import.
U_val importExportOperation(Vey_importExportHost* host, U_array* args) {
  if (!host || !host->platform()) return error();
  std::u16string filter;
  auto keyword = [&](const U_symbolConstant& k) { return hasKeyword(args, k.get()); };
  if (keyword(S::kw_getImportPathname)) {
    // f has to stay alive through the call, since the filter pointer leads into its buffer.
    U_val f = Vey_functions::importFileFilter(host->translationTable());
    return chooseFileToOpen(host, f.stringOrArrayStringBuffer(), kFileDialogTitle, false);
  }
  if (keyword(S::kw_getImportPathnameAscii)) return chooseFileToOpen(host, kAsciiOpenFilter, kAsciiOpenTitle, true);
  if (keyword(S::kw_getExportPathnameAscii))
    return chooseExportPathnameAscii(host, valueAfter(args, S::kw_getExportPathnameAscii.get()));
  if (keyword(S::kw_fixCorruptedAsciiFile)) return fixCorruptedAsciiFile(host, args);
  if (keyword(S::kw_getImportShowPathname)) {
    U_val f = Vey_functions::importShowFileFilter(host->translationTable());
    return chooseFileToOpen(host, f.stringOrArrayStringBuffer(), kFileDialogTitle, false);
  }
  if (keyword(S::kw_import)) return importTable(host, args);
  if (keyword(S::kw_importShow)) return importShow(host, args);
  return error();
}

}  // namespace Vey_showImport
