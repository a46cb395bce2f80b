// The import and export operation on a host double: how the import
// settings read, a show text loaded as it is, a foreign table converted,
// damaged and hostile files refused before any show is touched, the table
// import's arguments, and the ASCII fix written safely under its format's
// extension.
#include <zlib.h>

#include <catch.hpp>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/showimport/vey_import_export_operation.h"
#include "k/files/k_file.h"
#include "k/files/k_file_dialogs.h"
#include "k/k_test_support.h"
#include "k/win32/k_win32_platform.h"
#include "test_support.h"
#include "u/array/u_array.h"
#include "u/text/u_reader.h"
#include "u/value/u_intern.h"
#include "vdl/vdl_builder.h"

using namespace Vey_showImport;

namespace {

// Plays the program around the operation: it answers null for services these tests do without and
// records loads, settings and sounds, so a test can check that a call came as well as that none
// did.
class FakeHost : public Vey_importExportHost {
 public:
  K_platformApi* platform_ = newWin32Platform();
  Vdl_builder builder_;
  struct Load {
    std::string pathname;
    std::string firstCell;
    size_t rows;
    size_t scriptRows;
    bool fromShowText;
    bool merge;
  };
  std::vector<Load> loads;
  std::vector<std::pair<std::string, std::string>> settings;
  std::vector<std::string> sounds;
  // What loadShowFile answers: 0 becomes the operation's "ok", 1 becomes "error".
  int loadAnswer = 0;

  FakeHost() {
    REQUIRE(platform_);
    REQUIRE(builder_.init(platform_) == 0);
  }
  ~FakeHost() override { K_platformApi::releasePlatform(&platform_); }
  K_platformApi* platform() override { return platform_; }
  U_evaluator* evaluator() override { return nullptr; }
  K_windowApi* dialogOwner() override { return nullptr; }
  U_map* translationTable() override { return nullptr; }
  std::u16string localized(const char16_t* text) override { return text; }
  Vdl_builder* builder() override { return &builder_; }
  Vey_showImportHost* showImportHost() override { return nullptr; }
  U_map* builtInParts() override { return nullptr; }
  // Reduces the rows to texts and counts while the call lasts, so nothing recorded points into
  // them afterwards. Null or empty rows give an empty first cell and a count of 0.
  int loadShowFile(const char16_t* pathname, U_array* rows, bool fromShowText, bool merge) override {
    const char16_t* first =
        rows && rows->length() ? U_val(rows->valAtIndex(0))[0].stringOrArrayStringBuffer() : nullptr;
    size_t scriptRows = 0;
    for (uint32_t i = 0; rows && i < rows->length(); ++i) {
      // Column 0 holds the row's tag. Header and parts rows are passed over, which leaves the
      // number of script rows loaded.
      const char16_t* tag = U_val(rows->valAtIndex(i))[0].stringOrArrayStringBuffer();
      if (tag && u8(tag) == "##scriptRow") ++scriptRows;
    }
    loads.push_back({u8(pathname), first ? u8(first) : "", rows ? rows->length() : 0, scriptRows, fromShowText, merge});
    return loadAnswer;
  }
  void setPerUserSetting(U_symbol* key, const U_val& value) override {
    settings.emplace_back(u8(key->name_), stringified(value));
  }
  void rememberImportFormat(U_symbol*, U_symbol*, U_symbol*) override {}
  void playUiSound(U_symbol* sound) override { sounds.push_back(u8(sound->name_)); }
};

std::string answer(FakeHost& host, const std::u16string& args) {
  // The arguments are written as script text; text that does not read as an array stops the test
  // here and not inside the operation.
  U_val a = U::read(args.c_str());
  REQUIRE(a.isArray());
  return stringified(importExportOperation(&host, a.getArrayZ()));
}

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string gzipped(const std::string& bytes) {
  // compressBound covers the data in zlib's smaller wrapper, and the 64 extra bytes leave room for
  // the gzip header and trailer. The whole result must fit, since deflate is called once and has
  // to answer Z_STREAM_END.
  uLongf size = compressBound(uLong(bytes.size())) + 64;
  std::string out(size, '\0');
  z_stream z{};
  REQUIRE(deflateInit2(&z, 9, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY) == Z_OK);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  z.avail_in = uInt(bytes.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = uInt(out.size());
  REQUIRE(deflate(&z, Z_FINISH) == Z_STREAM_END);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// The second element is the encoding; 0 is what the dialogs in the last test answer for a filter
// entry that detects it.
std::u16string pathArg(const std::string& path) { return u"[\"" + wide(path) + u"\" 0]"; }

}  // namespace

// Having settings differs from having none. Without them ignorePan is false and nothing is stored;
// with them ignorePan is true unless a convention that keeps the pan is named, and ignoreEmptyCues
// is stored. The default convention depends on the file kind: 3 for kind 1, 4 for kind 7.
TEST_CASE("import settings read for the conversion", "[importExport]") {
  struct Case {
    const char16_t* pairs;  // null: no :importSettings
    int32_t fileKind;
    int32_t convention;
    bool ignorePan;
    int32_t prefire, duration, partType, chainPolicy, meaning;
    bool ignoreEmpty;
    const char* stored;
  };
  const Case kCases[] = {
      {nullptr, 1, 3, false, 0, 0, 2, 0, 0, false, ""},
      {nullptr, 7, 4, false, 0, 0, 2, 0, 0, false, ""},
      {u"[[angleConvention guess]]", 1, 3, true, 0, 0, 2, 0, 0, false, "ignoreEmptyCues=false "},
      {u"[[angleConvention guess]]", 7, 4, true, 0, 0, 2, 0, 0, false, "ignoreEmptyCues=false "},
      {u"[[angleConvention up90Left0Right180]]", 1, 4, false, 0, 0, 2, 0, 0, false,
       "angleConvention=up90Left0Right180 ignoreEmptyCues=false "},
      {u"[[angleConvention up0Left90RightMinus90IgnorePan]]", 1, 2, true, 0, 0, 2, 0, 0, false,
       "angleConvention=up0Left90RightMinus90IgnorePan ignoreEmptyCues=false "},
      {u"[[angleConvention sideways] [prefireUnits tenths] [durationUnits ssff] [partTypePolicy guess]]", 1, 3, true, 2,
       5, 1, 0, 0, false, "prefireUnits=tenths durationUnits=ssff partTypePolicy=guess ignoreEmptyCues=false "},
      {u"[[prefireUnits ssff] [durationUnits furlongs] [partTypePolicy maybe]]", 1, 3, true, 0, 0, 2, 0, 0, false,
       "ignoreEmptyCues=false "},
      {u"[[impliedChainPolicy anyRowWithAtLeastThreeDevices] [chainQuantityMeaning numberOfChains]"
       u" [ignoreEmptyCues true]]",
       1, 3, true, 0, 0, 2, 2, 1, true,
       "impliedChainPolicy=anyRowWithAtLeastThreeDevices chainQuantityMeaning=numberOfChains ignoreEmptyCues=true "},
      {u"[[impliedChainPolicy often] [chainQuantityMeaning lots]]", 1, 3, true, 0, 0, 2, 0, 0, false,
       "impliedChainPolicy=often chainQuantityMeaning=lots ignoreEmptyCues=false "},
  };
  // A word outside a setting's own list falls back to the default: ssff is 5 as durationUnits but
  // unknown as prefireUnits, where it gives 0 and is not stored. impliedChainPolicy and
  // chainQuantityMeaning differ: "often" reads as 0 and is still stored as given.
  for (const Case& c : kCases) {
    INFO((c.pairs ? u8(c.pairs) : "none") << " kind " << c.fileKind);
    ImportSettingsReading r = readImportSettings(c.pairs ? U::read(c.pairs) : U_val(), c.fileKind);
    CHECK(r.options.fileKind == c.fileKind);
    CHECK(r.options.angleConvention == c.convention);
    CHECK(r.options.ignorePan == c.ignorePan);
    CHECK(r.options.prefireUnits == c.prefire);
    CHECK(r.options.durationUnits == c.duration);
    CHECK(r.options.partTypePolicy == c.partType);
    CHECK(r.options.impliedChainPolicy == c.chainPolicy);
    CHECK(r.options.chainQuantityMeaning == c.meaning);
    CHECK(r.options.ignoreEmptyCues == c.ignoreEmpty);
    // Joined in the order of toStore, so the order of the stored settings is checked too. Note
    // that "guess" is stored for partTypePolicy but not for angleConvention.
    std::string stored;
    for (const auto& [key, value] : r.toStore) stored += u8(key->name_) + "=" + stringified(value) + " ";
    CHECK(stored == c.stored);
  }
  CHECK(readImportSettings(U_val(), 3).options.fromHbs);
  CHECK_FALSE(readImportSettings(U_val(), 1).options.fromHbs);
}

TEST_CASE("importShow loads show texts as they are and converts the rest", "[importExport]") {
  FakeHost host;
  const std::string folder = newScratchFolder();
  REQUIRE_FALSE(folder.empty());
  // Catch runs the test case from the top for each section, so each one begins with a new host
  // that has recorded nothing.
  SECTION("an exported show text") {
    const std::string path = folder + "/exported.txt";
    writeFile(path, "##partsHeader\tpartNumber\n##partsRow\tA\n##scriptHeader\tpartNumber\n##scriptRow\tA\n");
    CHECK(answer(host, u"[:importShow " + pathArg(path) + u"]") == "ok");
    REQUIRE(host.loads.size() == 1);
    CHECK(host.loads[0].fromShowText);
    CHECK_FALSE(host.loads[0].merge);
    // A converted table starts with the same cell, so fromShowText is what tells the two paths
    // apart. The four lines of the text arrive as four rows.
    CHECK(host.loads[0].firstCell == "##partsHeader");
    CHECK(host.loads[0].rows == 4);
    CHECK(host.settings.empty());
  }
  SECTION("a cue list, merged, with settings stored") {
    const std::string path = folder + "/cues.csv";
    writeFile(path, "Effect Name,Event Time,Position\r\nRed Peony,5,L1\r\nGreen Peony,6,L1\r\n");
    CHECK(answer(host, u"[:importShow " + pathArg(path) +
                           u" :importSettings [[angleConvention guess] [prefireUnits seconds]] :merge]") == "ok");
    REQUIRE(host.loads.size() == 1);
    CHECK_FALSE(host.loads[0].fromShowText);
    CHECK(host.loads[0].merge);
    CHECK(host.loads[0].firstCell == "##partsHeader");
    // The guessed angleConvention is left out, prefireUnits is stored, and ignoreEmptyCues is
    // added as false though the arguments do not mention it.
    CHECK((host.settings == std::vector<std::pair<std::string, std::string>>{{"prefireUnits", "seconds"},
                                                                             {"ignoreEmptyCues", "false"}}));
  }
  SECTION("the show's answer is the operation's") {
    const std::string path = folder + "/cues.csv";
    writeFile(path, "Effect Name,Event Time\nRed Peony,5\n");
    // The file itself converts; the error comes from the host's 1 alone.
    host.loadAnswer = 1;
    CHECK(answer(host, u"[:importShow " + pathArg(path) + u"]") == "error");
  }
}

TEST_CASE("importShow refuses damaged and hostile files before any show", "[importExport]") {
  FakeHost host;
  const std::string folder = newScratchFolder();
  REQUIRE_FALSE(folder.empty());
  // The length 29 is needed because the picture holds zero bytes: built from the literal alone,
  // the string would end after its first 8 bytes.
  const std::string png = std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01\0\0\0\x01\x08\x06\0\0\0", 29);
  const std::string hbsTree = "(script (launches (0 (sobInstance (variation (:name \"Peony\") (:category shells))))))";
  const std::string gz = gzipped(hbsTree);
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case kCases[] = {
      {"empty.csv", ""},
      {"picture.csv", png},
      {"picture.hbs", gzipped(png)},
      {"truncated.hbs", gz.substr(0, gz.size() / 2)},
      {"empty.hbs", ""},
  };
  for (const Case& c : kCases) {
    INFO(c.name);
    const std::string path = folder + "/" + c.name;
    writeFile(path, c.bytes);
    CHECK(answer(host, u"[:importShow " + pathArg(path) + u"]") == "error");
    // One host serves the whole loop, so the empty lists also cover the cases before this one. A
    // refusal must come before both loading and storing.
    CHECK(host.loads.empty());
    CHECK(host.settings.empty());
  }
  CHECK(answer(host, u"[:importShow " + pathArg(folder + "/no-such-file.csv") + u"]") == "error");
  CHECK(answer(host, u"[:importShow [\"" + wide(folder) + u"/x.csv\"]]") == "error");
  CHECK(host.loads.empty());
  // The intact hbs file converts and loads.
  writeFile(folder + "/good.hbs", gz);
  // The same tree as in truncated.hbs, whole this time, which shows that the missing half caused
  // the refusal and not the content.
  CHECK(answer(host, u"[:importShow " + pathArg(folder + "/good.hbs") + u"]") == "ok");
  REQUIRE(host.loads.size() == 1);
  CHECK(host.loads[0].firstCell == "##partsHeader");
}

TEST_CASE("importShow cuts a cue file's rows that ask for too many devices", "[importExport]") {
  FakeHost host;
  const std::string folder = newScratchFolder();
  REQUIRE_FALSE(folder.empty());
  // Builds a tilt cell of alternating angles: fanOf(3) gives "20-10-20". With 1,500 angles it is
  // 4,499 characters long, with 100,000 it is 299,999.
  const auto fanOf = [](int angles) {
    std::string fan;
    for (int i = 0; i < angles; ++i) fan += (i ? "-" : "") + std::string(i % 2 ? "10" : "20");
    return fan;
  };
  struct Case {
    const char* name;
    std::string bytes;
    const char* answer;
    size_t scriptRows;  // of the loaded tables; none loaded on error
  };
  // A cue asking for two billion devices, or a fan of 1,500 angles, gives
  // the most rows one cue may give, and the plain cue after it imports too.
  // A fan of 100,000 angles is a cell longer than an import reads: the file
  // is refused before anything is converted.
  const Case kCases[] = {
      {"devices.csv", "Event Time,Effect Name,Number Of Devices\n1.0,Red Peony,2000000000\n2.0,Blue Peony,1\n", "ok",
       1001},
      {"fan.csv", "Event Time,Effect Name,Tilt\n1.0,Red Peony," + fanOf(1500) + "\n2.0,Blue Peony,\n", "ok", 1001},
      {"long-fan.csv", "Event Time,Effect Name,Tilt\n1.0,Red Peony," + fanOf(100000) + "\n2.0,Blue Peony,\n", "error",
       0},
  };
  for (const Case& c : kCases) {
    INFO(c.name);
    // The host is shared by the cases; without this, loads.size() would be 2 in the second pass.
    host.loads.clear();
    const std::string path = folder + "/" + c.name;
    writeFile(path, c.bytes);
    CHECK(answer(host, u"[:importShow " + pathArg(path) + u"]") == c.answer);
    if (c.scriptRows == 0) {
      CHECK(host.loads.empty());
      continue;
    }
    REQUIRE(host.loads.size() == 1);
    // 1001 is 1000 rows for the capped cue and one for the plain cue after it. The 1,500 angles
    // and the 2,000,000,000 devices meet the same limit.
    CHECK(host.loads[0].scriptRows == c.scriptRows);
  }
}

TEST_CASE("import and ASCII fix arguments", "[importExport]") {
  FakeHost host;
  const std::string folder = newScratchFolder();
  REQUIRE_FALSE(folder.empty());
  writeFile(folder + "/t.csv", "a,b\r\n1,2\r\n");
  // The pathname array must carry its encoding.
  CHECK(answer(host, u"[:import [\"" + wide(folder) + u"/t.csv\"]]") == "error");
  CHECK(answer(host, u"[:import \"" + wide(folder) + u"/t.csv\"]") == "error");
  CHECK(answer(host, u"[:somethingElse]") == "error");
  CHECK(answer(host, u"[]") == "error");
  // Null host and null arguments are answered, not dereferenced. Symbols are interned, so
  // comparing the pointers compares the names.
  CHECK(importExportOperation(nullptr, nullptr).getSymbolZ() == U::internSymbol(u"error"));

  SECTION("the fixed file takes the format's extension and the encoding asked for") {
    // Bytes ASCII cannot hold and control characters are dropped.
    writeFile(folder + "/broken.txt", "caf\xe9\nline\x01two\n");
    // The target is named t.csv, but the format txt decides: the output goes to t.txt, and t.csv
    // keeps the bytes written above.
    const std::u16string target = wide(folder) + u"/t.csv";
    CHECK(answer(host, u"[:fixCorruptedAsciiFile [\"" + wide(folder) + u"/broken.txt\"] [\"" + target +
                           u"\" 2 ascii txt]]") == "ok");
    // Byte E9 and control character 01 are gone, and both LF line ends have become CR LF.
    CHECK(readFile(folder + "/t.txt") == "caf\r\nlinetwo\r\n");
    CHECK(readFile(folder + "/t.csv") == "a,b\r\n1,2\r\n");
    CHECK(host.sounds == std::vector<std::string>{"fileOperation"});
    // A UTF-16 file is told by its mark; what ASCII cannot hold becomes "?".
    writeFile(folder + "/wide.txt", std::string("\xff\xfe"
                                                "c\0a\0f\0\xe9\0\n\0",
                                                12));
    // The 12 bytes are the mark FF FE and five two-byte units: c, a, f, E9 and LF. Read as UTF-16,
    // E9 is a real character and not a stray byte, so it is replaced where the file above had it
    // dropped.
    CHECK(answer(host, u"[:fixCorruptedAsciiFile [\"" + wide(folder) + u"/wide.txt\"] [\"" + target +
                           u"\" 2 ascii txt]]") == "ok");
    CHECK(readFile(folder + "/t.txt") == "caf?\r\n");
    // utf8NoBom can hold the character, as C3 A9, and the LF stays as it is. The format csv now
    // sends the result to t.csv and replaces its content.
    CHECK(answer(host, u"[:fixCorruptedAsciiFile [\"" + wide(folder) + u"/wide.txt\"] [\"" + target +
                           u"\" 3 utf8NoBom csv]]") == "ok");
    CHECK(readFile(folder + "/t.csv") == "caf\xc3\xa9\n");
  }
  SECTION("a failed fix keeps the previous file and answers error") {
    writeFile(folder + "/keep.txt", "previous");
    // Three ways to fail: a source that does not exist, a target array without its format, and an
    // unknown encoding. The last two name an existing source, so the arguments are the cause.
    CHECK(answer(host, u"[:fixCorruptedAsciiFile [\"" + wide(folder) + u"/none.txt\"] [\"" + wide(folder) +
                           u"/keep\" 2 ascii txt]]") == "error");
    CHECK(answer(host, u"[:fixCorruptedAsciiFile [\"" + wide(folder) + u"/t.csv\"] [\"" + wide(folder) +
                           u"/keep\" 2 ascii]]") == "error");
    CHECK(answer(host, u"[:fixCorruptedAsciiFile [\"" + wide(folder) + u"/t.csv\"] [\"" + wide(folder) +
                           u"/keep\" 2 klingon txt]]") == "error");
    // "keep" with the format txt would be written as keep.txt, so a write begun before the failure
    // would show here. The sound belongs to success and must not play.
    CHECK(readFile(folder + "/keep.txt") == "previous");
    CHECK(host.sounds.empty());
  }
}

TEST_CASE("import and export dialogs", "[importExport]") {
  FakeHost host;
  auto files = std::make_shared<K_scriptedFileDialogs>();
  host.platform_->services().fileDialogs = files;
  // The encoding comes from the chosen filter entry: entries 1 to 4 are the
  // four encodings, the rest detect.
  files->queueAnswer(u"/tmp/a.csv", 2);
  CHECK(answer(host, u"[:getImportPathname]") == "[#[\"/tmp/a.csv\"] 2]");
  files->queueAnswer(u"/tmp/b.hbs", 5);
  // Entry 5 lies past the four encodings and gives 0, detect, where entry 2 above gave 2.
  CHECK(answer(host, u"[:getImportShowPathname]") == "[#[\"/tmp/b.hbs\"] 0]");
  files->queueAnswer(u"/tmp/c.txt", 0);
  CHECK(answer(host, u"[:getImportPathnameAscii]") == "[#[\"/tmp/c.txt\"] 3]");
  files->queueCancel();
  CHECK(answer(host, u"[:getImportShowPathname]") == "error");
  // The cancelled dialog counts as a request too, which is why the save dialog further down is
  // found at index 4.
  REQUIRE(files->requests().size() == 4);
  CHECK(u8(files->requests()[0].title) == "||Select File (And File Type)");
  CHECK(u8(files->requests()[0].filter).starts_with("Detect file type\\*.*\\"));
  CHECK(u8(files->requests()[1].filter).find("HBS (Corvel Business)\\*.HBS\\") != std::string::npos);
  CHECK(u8(files->requests()[2].title) == "||Select ASCII text file to fix");
  CHECK(u8(files->requests()[2].filter) == "CSV/TXT (ASCII)\\*.TXT;*.CSV\\\\");
  // The save dialog starts on the suggested name's format, ASCII and CR LF.
  const int csvAscii = K_file::saveFilterIndex(2, U::internSymbol(u"csv"), 3, false, 2);
  files->queueAnswer(u"/tmp/d.csv", csvAscii);
  const std::string chosen = answer(host, u"[:getExportPathnameAscii \"d.csv\"]");
  REQUIRE(files->requests().size() == 5);
  CHECK(files->requests()[4].save);
  CHECK(u8(files->requests()[4].suggestedName) == "d.csv");
  CHECK(u8(files->requests()[4].title) == "||Select filename to save as");
  // csvAscii comes from the program's own function, so the test does not fix the order of the
  // filter entries. The dialog must open on that entry, and the same index, sent back as the
  // user's choice, must turn into 2, ascii and csv.
  CHECK(files->requests()[4].filterIndex == csvAscii);
  CHECK(chosen == "[#[\"/tmp/d.csv\"] 2 ascii csv]");
  files->queueCancel();
  CHECK(answer(host, u"[:getExportPathnameAscii \"d.csv\"]") == "error");
  // A text file's name starts on the text format; a name without a known
  // extension does too.
  const int txtAscii = K_file::saveFilterIndex(2, U::internSymbol(u"txt"), 3, false, 2);
  // If the two indexes were equal, the loop below could not tell a start on the text format from
  // one on csv.
  REQUIRE(txtAscii != csvAscii);
  for (const char16_t* suggested : {u"e.txt", u"f.xyz"}) {
    INFO(u8(suggested));
    const size_t asked = files->requests().size();
    files->queueAnswer(u"/tmp/e.txt", txtAscii);
    CHECK(answer(host, u"[:getExportPathnameAscii \"" + std::u16string(suggested) + u"\"]") ==
          "[#[\"/tmp/e.txt\"] 2 ascii txt]");
    REQUIRE(files->requests().size() == asked + 1);
    CHECK(files->requests().back().filterIndex == txtAscii);
  }
}
