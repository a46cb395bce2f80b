// The exporters' self-test cases and their comparison.
#include "app/export/vey_exporter_self_test_support.h"

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/export/vey_export_catalogue_source.h"
#include "app/export/vey_export_stages.h"
#include "app/export/vey_exporter.h"
#include "k/files/k_file_names.h"
#include "k/platform/k_folders.h"
#include "k/platform/k_null_platform.h"
#include "os/os_files.h"
#include "u/array/u_array.h"
#include "u/base/u_log.h"
#include "u/text/u_reader.h"
#include "u/text/u_string.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace Vey_exporterSelfTests {

namespace {

// Expected scripts are a few megabytes at most (a Galaxis 2.6 file).
constexpr size_t kFileLimit = 64u << 20;

// The folder set by setDataFolder, empty while none is chosen. As a local static it is built on
// the first call, so it can be used whatever the order in which other files' statics are set up.
std::string& chosenFolder() {
  static std::string folder;
  return folder;
}

U_symbol* sym(const char16_t* name) { return U::internSymbol(name); }

U_val wideText(const std::string& utf8) {
  const std::u16string w = U_string::fromUtf8String(utf8);
  return U_val::newText(w.c_str(), int(w.size()));
}

// Logs the problem and gives 1, so a caller can either return it at once or add it to its count.
int fail(const std::string& caseName, const std::string& what) {
  U_LOG(u"exporter self-test ~p: ~p", wideText(caseName), wideText(what));
  return 1;
}

// An undefined value and one without a string buffer both give the empty string.
std::string utf8(const U_val& text) {
  const char16_t* buffer = text.isDefined() ? text.stringOrArrayStringBuffer() : nullptr;
  return buffer ? U_string::toUtf8String(buffer) : std::string();
}

// Anything but an array gives an empty list, so undefined problems count as no messages.
std::vector<std::string> utf8Texts(const U_val& array) {
  std::vector<std::string> out;
  for (uint32_t i = 0; array.isArray() && i < array.length(); ++i) out.push_back(utf8(array[U_val(int(i))]));
  return out;
}

// For the log only: the texts "a" and "b" give "[a | b]", an empty list gives "[]".
std::string joined(const std::vector<std::string>& texts) {
  std::string out;
  for (const std::string& t : texts) out += (out.empty() ? "" : " | ") + t;
  return "[" + out + "]";
}

// A quoted value of these keys names a symbol: the show holds symbols there.
void quotedAsSymbols(U_map* map, std::initializer_list<U_symbol*> keys) {
  for (U_symbol* key : keys) {
    const U_val value = map->valAtKey(key);
    if (const char16_t* name = value.isDefined() ? value.stringOrArrayStringBuffer() : nullptr)
      map->setAtKey(key, U_val(sym(name)));
  }
}

// The case's rows as the show holds them. Rows without a sid get increasing
// ones in row order, above the sids before them and clear of those the case
// gives: the exporters order rows of one time and position by sid, so the
// case's order is kept.
bool prepareRows(U_array* rows, U_map* parts) {
  // The first pass collects the given sids and refuses a row that is not a map; the second pass
  // relies on that and uses its rows unchecked.
  std::set<int32_t> given;
  for (uint32_t i = 0; i < rows->length(); ++i) {
    U_map* row = rows->mapAtIndexZ(i);
    if (!row) return false;
    if (row->containsKey(S::sid.get())) given.insert(row->valAtKey(S::sid.get()).getIntZ());
  }
  // Two rows, the first without a sid and the second with sid 1: 1 is taken, so the first row gets
  // 2. With sids none, 5, none the rows end as 1, 5 and 6.
  int32_t nextSid = 1;
  for (uint32_t i = 0; i < rows->length(); ++i) {
    U_map* row = rows->mapAtIndexZ(i);
    if (row->containsKey(S::sid.get())) {
      nextSid = std::max(nextSid, row->valAtKey(S::sid.get()).getIntZ() + 1);
    } else {
      while (given.count(nextSid)) ++nextSid;
      row->setAtKey(S::sid.get(), U_val(nextSid++));
    }
    quotedAsSymbols(row, {S::lockout.get(), S::track.get()});
    // A row whose part is not among the case's parts is let through. A part used by several rows
    // is simply handled again.
    if (U_map* part = parts->mapAtKey(row->valAtKey(S::partNumber.get())))
      quotedAsSymbols(part, {S::manufacturer.get(), S::category.get()});
  }
  return true;
}

// The file names (after the last '\' or '/') of the parts a multi-file text
// is split into; false when the text does not split.
bool splitNames(const std::vector<uint8_t>& bytes, const std::u16string& path, const std::u16string& extension,
                int kind, std::vector<std::string>* out) {
  char16_t* stem = K_fileNames::newPathnameWithoutExtension(path.c_str());
  U_val texts = U_val::newArray(), names = U_val::newArray();
  const int split = Vey_exporter::extractMultiPartFiles(texts.getArrayZ(), names.getArrayZ(), bytes.data(),
                                                        uint32_t(bytes.size()), stem, extension.c_str(), kind);
  // The stem is the caller's to free, and this is done before the early return so that both ways
  // out release it.
  delete[] stem;
  if (split != 0) return false;
  // A name without a separator stays whole, since npos + 1 is 0; "out/show_A.txt" gives
  // "show_A.txt".
  for (const std::string& name : utf8Texts(names)) out->push_back(name.substr(name.find_last_of("\\/") + 1));
  return true;
}

// One case from its file to its verdict. run reads the case, prepares its rows and fills an export
// run by hand; it calls the exporter directly, not through writeExport, so no script file is
// written. check then compares the run's result with what the case expects.
class CaseRun {
 public:
  explicit CaseRun(const std::string& name) : name_(name) {}

  int run() {
    std::string caseText;
    if (!readDataFile(name_ + ".case", &caseText)) return fail(name_, "the case file cannot be read");
    U_val spec = U::read(caseText.c_str());
    if (!spec.isMap()) return fail(name_, "the case file holds no map");
    U_map* map = spec.getMapZ();
    U_symbol* controller = map->symbolAtKey(sym(u"exporter"));
    const int index = controller ? Vey_exporter::indexOfController(controller) : 0;
    if (!index) return fail(name_, "the case names no known exporter");
    U_val rows = map->valAtKey(sym(u"rows"));
    U_val parts = map->valAtKey(sym(u"parts"));
    // The type tests must come first, as prepareRows works on the array and map themselves. It
    // changes them in place, so the run below sees the added sids and the symbols.
    if (!rows.isArray() || !parts.isMap() || !prepareRows(rows.getArrayZ(), parts.getMapZ()))
      return fail(name_, "the case's rows or parts are not readable");

    K_platformApi* platform = K_nullPlatform::create();
    if (!platform) return fail(name_, "no headless platform");
    int failures = 0;
    {
      // The manager only borrows the platform, so this inner block ends the lives of the manager
      // and the run before the platform is released.
      Vey_exporter manager(platform, std::make_unique<Vey_catalogueExportSource>());
      Vey_simpleExporterApi* exporter = manager.exporter(index);
      const U_val mode = map->valAtKey(sym(u"mode"));
      // Without a show the run has no settings and an empty part map; the lines below put in the
      // case's own values. Entries the case leaves out fall back: export mode, offset 0, an empty
      // path.
      Vey_exportRun run = manager.newRun(nullptr, mode.isInt() ? mode.getIntZ() : ExportModeExport);
      run.partNumbers = parts.getMapZ();
      run.groupRows = rows.getArrayZ();
      run.offsetMs = map->valAtKey(sym(u"offsetMs")).isInt() ? map->valAtKey(sym(u"offsetMs")).getIntZ() : 0;
      const U_val path = map->valAtKey(sym(u"path"));
      run.path = path.isDefined() && path.stringOrArrayStringBuffer() ? path.stringOrArrayStringBuffer() : u"";
      const U_val customTemplate = map->valAtKey(sym(u"customTemplate"));
      if (customTemplate.isDefined()) run.customModuleRailAddressTemplate = customTemplate.stringOrArrayStringBuffer();
      run.customModuleControllerType = map->symbolAtKey(sym(u"customController"));
      if (!exporter || exporter->exportUniverse(run) != 0) {
        failures = fail(name_, "the exporter did not run");
      } else {
        failures = check(map, run, Vey_exporter::encodingKindOfIndex(index), exporter->writesSeveralFiles());
      }
    }
    K_platformApi::releasePlatform(&platform);
    return failures;
  }

 private:
  // Gathers every mismatch it can instead of stopping at the first; only a missing text or an
  // unreadable expected file ends it early.
  int check(U_map* map, Vey_exportRun& run, int kind, bool severalFiles) {
    int failures = 0;
    const Vey_exportResult& result = run.result;
    if (result.endMarker != kExportEndMarker) failures += fail(name_, "the run did not reach its end");
    // A case that names no status expects 1, done.
    const int32_t status = map->valAtKey(sym(u"status")).isInt() ? map->valAtKey(sym(u"status")).getIntZ() : 1;
    if (result.status != status)
      failures += fail(name_, "status " + std::to_string(result.status) + ", expected " + std::to_string(status));
    const std::vector<std::string> messages = utf8Texts(result.problems);
    const U_val expectedMessages = map->valAtKey(sym(u"messages"));
    // Listed messages must match in number, order and wording, and an empty list demands none.
    // Without a list the expected status decides: done allows no message, any other status needs
    // at least one. A done run that reports something must therefore list it.
    if (expectedMessages.isArray()) {
      if (messages != utf8Texts(expectedMessages))
        failures += fail(name_, "messages " + joined(messages) + ", expected " + joined(utf8Texts(expectedMessages)));
    } else if (messages.empty() != (status == ExportStatusDone)) {
      // A clean run reports nothing; rounded or separated times say so.
      failures += fail(name_, "messages " + joined(messages) + " for status " + std::to_string(status));
    }

    if (!result.fileText.isDefined() || !result.fileText.stringOrArrayStringBuffer())
      return failures + fail(name_, "the exporter handed back no text");
    const char16_t* wide = result.fileText.stringOrArrayStringBuffer();
    const size_t length = std::char_traits<char16_t>::length(wide);
    const std::string text = U_string::toUtf8String(wide, length);
    const U_val golden = map->valAtKey(sym(u"golden"));
    const U_val goldenText = map->valAtKey(sym(u"goldenText"));
    // The bytes the write step would write.
    std::vector<uint8_t> bytes;
    // Kind 5 is not encoded, so its bytes stay empty.
    if (kind >= 1 && kind <= 4 && Vey_exporter::encodeScriptText(&bytes, nullptr, wide, length, kind))
      failures += fail(name_, "the text cannot be encoded");
    std::string expected;
    if (golden.isDefined() || goldenText.isDefined()) {
      // "goldenText" wins when a case has both entries. It is compared with the text before
      // encoding, "golden" with the encoded bytes, so only the latter covers line ends and code
      // page.
      const bool asText = goldenText.isDefined();
      const std::string file = "golden/" + utf8(asText ? goldenText : golden);
      if (!readDataFile(file, &expected)) return failures + fail(name_, file + " cannot be read");
      // The Access route takes the text as it is.
      const std::string written = asText || kind == 5 ? text : std::string(bytes.begin(), bytes.end());
      failures += compareTexts(written, expected, (name_ + " against " + file).c_str());
    } else {
      // With neither entry, the file beside the case holds the text before encoding.
      if (!readDataFile(name_ + ".golden", &expected)) return failures + fail(name_, "its .golden cannot be read");
      failures += compareTexts(text, expected, name_.c_str());
    }

    // A multi-file script splits into the files the case names.
    const U_val files = map->valAtKey(sym(u"files"));
    // A list of one file is not checked, because a text without markers does not split.
    if (severalFiles && files.isArray() && files.length() > 1) {
      const std::vector<std::string> expectedFiles = utf8Texts(files);
      const std::string first = expectedFiles.empty() ? std::string() : expectedFiles[0];
      // The extension is taken from the first expected name ("show_A.txt" gives "txt") and goes on
      // each split name, so all listed files must share it.
      const std::u16string extension = U_string::fromUtf8String(first.substr(first.rfind('.') + 1));
      std::vector<std::string> names;
      if (!splitNames(bytes, run.path, extension, kind, &names))
        failures += fail(name_, "the script does not split into its files");
      else if (names != expectedFiles)
        failures += fail(name_, "files " + joined(names) + ", expected " + joined(expectedFiles));
    }
    return failures;
  }

  std::string name_;
};

// The line of the text that holds the offset, with tabs and CR made visible.
std::string lineAt(const std::string& text, size_t offset) {
  // Offset 0 is set apart because offset - 1 would wrap. Searching from offset - 1 keeps a line
  // feed with the line it ends: in "ab\ncd" offset 2 gives the line "ab" and offset 4 gives "cd".
  size_t start = offset == 0 ? std::string::npos : text.rfind('\n', offset - 1);
  start = start == std::string::npos ? 0 : start + 1;
  size_t end = text.find('\n', start);
  if (end == std::string::npos) end = text.size();
  std::string out;
  for (size_t i = start; i < end; ++i) {
    if (text[i] == '\t') out += "\\t";
    else if (text[i] == '\r') out += "\\r";
    else out.push_back(text[i]);
  }
  return end < text.size() ? out + "\\n" : out + " (end of text)";
}

}  // namespace

// Empty when no folder was chosen and the application folder is unknown; readDataFile then fails
// instead of trying a path from the root.
std::string dataFolder() {
  if (!chosenFolder().empty()) return chosenFolder();
  const std::string app = K_folders::applicationFolder();
  return app.empty() ? std::string() : app + "/test/export";
}

// An empty folder brings back the default one.
void setDataFolder(const std::string& folder) { chosenFolder() = folder; }

bool readDataFile(const std::string& relative, std::string* out) {
  const std::string folder = dataFolder();
  out->clear();
  return !folder.empty() && Os::readWholeFile(folder + "/" + relative, out, kFileLimit) == 0;
}

// The texts differ at the end of their common start; when one is the beginning of the other, that
// is the length of the shorter.
int compareTexts(const std::string& written, const std::string& expected, const char* what) {
  if (written == expected) return 0;
  size_t at = 0;
  while (at < written.size() && at < expected.size() && written[at] == expected[at]) ++at;
  const size_t line = size_t(std::count(written.begin(), written.begin() + long(at), '\n')) + 1;
  const size_t lineStart = at == 0 ? 0 : written.rfind('\n', at - 1);
  const size_t column = lineStart == std::string::npos || at == 0 ? at + 1 : at - lineStart;
  U_LOG(u"exporter self-test ~p: the text differs at line ~p, column ~p: wrote ~p, expected ~p", wideText(what),
        U_val(int(line)), U_val(int(column)), wideText(lineAt(written, at)), wideText(lineAt(expected, at)));
  return 1;
}

int runCases(std::initializer_list<const char*> names) {
  int failures = 0;
  for (const char* name : names) failures += CaseRun(name).run();
  return failures;
}

}  // namespace Vey_exporterSelfTests
