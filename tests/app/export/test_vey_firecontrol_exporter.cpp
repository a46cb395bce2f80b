// The FireControl exporter: the cue list compared byte for byte with the
// files in golden/firecontrol, the escaped names and notes, pins named by
// letters or numbers, an empty group, the check modes, and a note cut on
// whole characters before it is escaped, so that the list always parses.
#include <catch.hpp>

#include <cstdlib>
#include <fstream>

#include "app/export/exporters/vey_firecontrol_exporter.h"
#include "bucket_fixture.h"
#include "golden_files.h"

namespace {

// Holds the manager's real FireControl exporter and the out values of its runs. There are two ways
// in: run calls the exporter directly and leaves the text in fileText, while exportFile goes
// through the manager and reads the file back.
struct FireControlFixture : BucketFixture {
  std::string dir = newScratchFolder();
  // Can be looked up in an initializer because the base class, with its manager, is constructed
  // first.
  Vey_simpleExporterApi* fireControl = manager.exporter(Vey_exporter::indexOfController(S::firecontrol.get()));
  U_val problems, summary, fileText;
  int32_t status = 0, endMarker = 0;

  U_map* peony(const char16_t* number, const char16_t* description) {
    U_map* made = part(number, 3000, description);
    made->setAtKey(S::size.get(), U_val(76200));
    return made;
  }
  U_map* cue(int sid, int32_t time, const char16_t* rail, const char16_t* pin, const char16_t* partNumber) {
    // Module type and position are the same for every cue, so the tests vary just time, rail, pin
    // and part.
    U_map* made = row(sid, time, u"firecontrol_fm16", rail, pin, partNumber);
    made->setAtKey(S::position.get(), U_val(sym(u"pos11")));
    return made;
  }
  int run(const char16_t* path, int32_t mode = ExportModeExport) {
    Vey_exportRun run = newRun(nullptr, mode);
    // A null path counts as no path, which leaves the file name out of the summary.
    run.path = path ? path : u"";
    return runExporter(fireControl, run, &problems, &summary, &fileText, &status, &endMarker);
  }
  // The whole export of the show to dir/<name>; the written bytes.
  std::string exportFile(const std::string& name) {
    std::u16string path = wide(dir + "/" + name);
    REQUIRE(manager.exportScript(&show, path.c_str(), &problems, &summary, &status, false, ExportModeExport) == 0);
    // The leading colons are needed: inside the fixture the plain name means the member fileText,
    // which hides the function.
    return ::fileText(dir + "/" + name);
  }
};

// True when xmllint exits with 0, that is, when the file is well-formed. It is also false where
// xmllint is not installed. The name is put in single quotes for the shell, so it must not contain
// one itself.
bool parsesAsXml(const std::string& file) {
  const std::string command = "xmllint --noout '" + file + "' 2>/dev/null";
  return std::system(command.c_str()) == 0;
}

}  // namespace

TEST_CASE("FireControl cue lists are written as the controller reads them", "[export][firecontrol]") {
  SECTION("five cues: firing times, letters from 0, equal times in row order, the escaped file name") {
    FireControlFixture f;
    f.peony(u"p10000", u"E-peony");
    f.peony(u"p10001", u"F-peony");
    f.peony(u"p10002", u"G-peony");
    f.peony(u"p10003", u"H-peony");
    U_map* first = f.cue(1, 4000, u"10", u"A", u"p10000");
    first->setAtKey(S::lockout.get(), U_val(sym(u"3foo")));
    first->setAtKey(S::scriptNotes.get(), U_val::newText(u"notes"));
    f.cue(2, 4011, u"10", u"B", u"p10001");
    f.cue(3, 4100, u"10", u"C", u"p10002");
    f.cue(4, 4110, u"10", u"D", u"p10003");
    f.cue(5, 4110, u"11", u"A", u"p10003");
    // The file name holds characters that XML has to escape. The cue list must escape them, while
    // the summary below shows the name as it is.
    REQUIRE(f.run(u"c:\\foo\\test<>&'\".xml") == 0);
    CHECK_GOLDEN(text(f.fileText), "firecontrol/five_cues.xml");
    CHECK(texts(f.problems).empty());
    CHECK(f.status == ExportStatusDone);
    CHECK(f.endMarker == kExportEndMarker);
    CHECK(texts(f.summary) ==
          std::vector<std::string>{
              "||{{1}}. File: \"{{test<>&'\".xml}}\"; controller: FireControl; modules: {{2}}; pins: {{5}}"});
  }
  SECTION("a shared pin counts its notes; a pin typed as a number is its letter") {
    FireControlFixture f;
    f.part(u"f", 1000, u"F-peony");
    f.part(u"g", 1000, u"(3) G-peony");
    f.part(u"rb", 0, u"Red & <Blue>");
    // Pins count from A as 0, so pin 3 and pin D are the same output, and rail 007 is the same as
    // 7. The first two cues therefore share a pin at the same time, which is no conflict.
    f.cue(1, 1500, u"007", u"3", u"f");
    f.cue(2, 1500, u"7", u"D", u"g");
    // The example fires output D again at 900 ms, which it cannot: here
    // that cue is on E, its line otherwise the example's.
    f.cue(3, 900, u"7", u"E", u"rb");
    std::string example = goldenFile("firecontrol/shared_pin.xml");
    // Looks for the output of the entry with index 1. If that index is missing, the inner find
    // gives npos, the outer search then finds nothing either, and the REQUIRE below covers both.
    const size_t second = example.find("OUT=\"3\"", example.find("IDX=\"1\""));
    REQUIRE(second != std::string::npos);
    // The 7 is the length of OUT="3"; output 4 is pin E, counted from A as 0.
    example.replace(second, 7, "OUT=\"4\"");
    CHECK(visibleBytes(f.exportFile("show.xml")) == visibleBytes(example));
    CHECK(texts(f.problems).empty());
    CHECK(f.status == ExportStatusDone);
    CHECK(parsesAsXml(f.dir + "/show.xml"));
  }
}

TEST_CASE("A FireControl group without addressed rows writes an empty cue list", "[export][firecontrol]") {
  FireControlFixture f;
  REQUIRE(f.run(u"") == 0);
  // The text is still produced when no row has an address; the lack of events is a message and not
  // a failure.
  CHECK_GOLDEN(text(f.fileText), "firecontrol/no_rows.xml");
  CHECK(texts(f.problems) == std::vector<std::string>{"||No addressed events"});
  CHECK(f.status == ExportStatusDoneWithMessages);
  CHECK(texts(f.summary) == std::vector<std::string>{"||{{1}}. Controller: FireControl; modules: {{0}}; pins: {{0}}"});
}

TEST_CASE("A FireControl note is cut on whole characters before it is escaped", "[export][firecontrol]") {
  struct Case {
    std::string description;  // UTF-8
    std::string note;         // as written
  };
  // The limit these cases show is 999 bytes, counted before escaping. 998 and an ampersand fit,
  // though the escaped form is longer; 999 and an ampersand lose it. A two-byte character after
  // 998 would reach 1000 and is dropped whole, after 997 it just fits.
  const std::string fill(998, 'x');
  const Case cases[] = {
      // The cut falls on the ampersand: nothing of it is left.
      {fill + "&", fill + "&amp;"},
      {fill + "x&", fill + "x"},
      // A two-byte character that does not fit whole is left out.
      {fill + "\xC3\xA9", fill},
      {std::string(997, 'x') + "\xC3\xA9", std::string(997, 'x') + "\xC3\xA9"},
  };
  for (const Case& c : cases) {
    FireControlFixture f;
    f.part(u"p", 0, wide(c.description).c_str());
    f.cue(1, 1000, u"1", u"A", u"p");
    const std::string written = f.exportFile("long.xml");
    CHECK(f.status == ExportStatusDone);
    // With the closing quote and the next attribute included, the match proves that nothing
    // follows the note.
    const std::string needle = "NOTE=\"" + c.note + "\" FM=";
    CHECK(written.find(needle) != std::string::npos);
    CHECK(parsesAsXml(f.dir + "/long.xml"));
  }
}

TEST_CASE("FireControl check modes stop after their stage with the messages found", "[export][firecontrol]") {
  struct Case {
    int32_t mode;
    std::vector<std::string> problems;
  };
  // clang-format off
  const Case cases[] = {
      {ExportModeInvalidModuleTypes, {"Show=NULL (test case) ||Invalid module type"}},
      {ExportModeInvalidAddresses, {"Show=NULL (test case) ||Invalid address"}},
      {ExportModeMissingPartNumbers, {"Show=NULL (test case) ||Empty event"}},
      {ExportModeEventTimeConflicts, {"Show=NULL (test case) ||Multiple event times on same pin"}},
      {ExportModeEffectTimeConflicts, {}},
      {ExportModeUnalignedTimes, {}},
  };
  // clang-format on
  for (const Case& c : cases) {
    INFO("mode " << c.mode);
    FireControlFixture f;
    // One show holds a fault for each of the first four modes: cues 1 and 2 use pin A at different
    // times, row 3 has a Cobra module, cue 4 the pin Q, and cue 5 no part. Each mode must report
    // its own fault and not those of the other stages; the last two find nothing.
    f.part(u"a");
    f.cue(1, 1000, u"1", u"A", u"a");
    f.cue(2, 2005, u"1", u"A", u"a");
    f.row(3, 3000, u"cobra_18m_10ths", u"1", u"1", u"a");
    f.cue(4, 4000, u"1", u"Q", u"a");
    f.cue(5, 5000, u"1", u"B", u"");
    REQUIRE(f.run(u"", c.mode) == 0);
    CHECK(texts(f.problems) == c.problems);
    // In a check run the faults found do not change the status, and no cue list is made.
    CHECK(f.status == ExportStatusDone);
    CHECK(text(f.fileText).empty());
  }
}
