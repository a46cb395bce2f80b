// The FirelinxLT exporter: the script compared byte for byte with the files
// in golden/firelinxlt, hazard words and their bits, cues and relative times,
// an empty group, and a show with more hazard words than bits.
#include <catch.hpp>

#include "app/export/exporters/vey_firelinxlt_exporter.h"
#include "bucket_fixture.h"
#include "golden_files.h"

namespace {

struct FirelinxFixture : BucketFixture {
  std::string dir = newScratchFolder();
  Vey_simpleExporterApi* firelinx = manager.exporter(Vey_exporter::indexOfController(S::firelinxLt.get()));
  U_val problems, summary, fileText;
  int32_t status = 0, endMarker = 0;

  U_map* cue(int sid, int32_t time, const char16_t* track, const char16_t* rail, const char16_t* pin,
             const char16_t* partNumber, const char16_t* lockout = nullptr) {
    U_map* made = row(sid, time, u"firelinxLt_64ch", rail, pin, partNumber);
    made->setAtKey(S::position.get(), U_val(sym(u"pos11")));
    made->setAtKey(S::track.get(), U_val(sym(track)));
    if (lockout) made->setAtKey(S::lockout.get(), U_val(sym(lockout)));
    return made;
  }
  int run(const char16_t* path = u"", int32_t mode = ExportModeExport) {
    Vey_exportRun run = newRun(nullptr, mode);
    run.path = path ? path : u"";
    return runExporter(firelinx, run, &problems, &summary, &fileText, &status, &endMarker);
  }
  std::string exportFile(const std::string& name) {
    std::u16string path = wide(dir + "/" + name);
    REQUIRE(manager.exportScript(&show, path.c_str(), &problems, &summary, &status, false, ExportModeExport) == 0);
    return ::fileText(dir + "/" + name);
  }
};

}  // namespace

TEST_CASE("FirelinxLT scripts are written as the controller reads them", "[export][firelinxlt]") {
  FirelinxFixture f;
  const char16_t* names[] = {u"E-peony", u"F-peony", u"G-peony", u"H-peony"};
  const char16_t* numbers[] = {u"p10000", u"p10001", u"p10002", u"p10003"};
  for (int i = 0; i < 4; ++i) f.part(numbers[i], 3000, names[i])->setAtKey(S::size.get(), U_val(76200));
  U_map* first = f.cue(1, 4000, u"3", u"10", u"1", u"p10000", u"3");
  first->setAtKey(S::duration.get(), U_val(500));
  first->setAtKey(S::scriptNotes.get(), U_val::newText(u"notes"));
  f.cue(2, 4011, u"3", u"10", u"2", u"p10001")->setAtKey(S::duration.get(), U_val(500));
  f.cue(3, 4100, u"1", u"10", u"3", u"p10002")->setAtKey(S::duration.get(), U_val(500));
  f.cue(4, 4110, u"1", u"10", u"4", u"p10003", u"3");
  f.cue(5, 4110, u"1", u"11", u"1", u"p10003", u"4 5 Wind");
  f.cue(6, 4110, u"1", u"11", u"1", u"p10003", u"6");

  SECTION("the exporter's own text and summary") {
    REQUIRE(f.run(u"c:\\foo\\test.txt") == 0);
    CHECK(texts(f.problems).empty());
    CHECK(f.status == ExportStatusDone);
    CHECK(texts(f.summary) ==
          std::vector<std::string>{
              "||{{1}}. File: \"{{test.txt}}\"; controller: FirelinxLt; modules: {{2}}; pins: {{5}}"});
  }
  SECTION("the written file: hazard bits, cue 1 before cue 3, times from each cue's start") {
    CHECK_GOLDEN(f.exportFile("show.csv"), "firelinxlt/hazard_cues.csv");
    CHECK(f.status == ExportStatusDone);
  }
}

TEST_CASE("A FirelinxLT group without addressed rows writes the frame of a script", "[export][firelinxlt]") {
  FirelinxFixture f;
  REQUIRE(f.run() == 0);
  CHECK(texts(f.problems) == std::vector<std::string>{"||No addressed events"});
  CHECK(f.status == ExportStatusDoneWithMessages);
  CHECK(texts(f.summary) == std::vector<std::string>{"||{{1}}. Controller: FirelinxLT; modules: {{0}}; pins: {{0}}"});
  std::u16string path = wide(f.dir + "/empty.csv");
  Vey_exportRun run = f.newRun();
  REQUIRE(writeGroup(f.manager, f.firelinx, run, 4, path.c_str(), u"csv", &f.problems, &f.summary, &f.status) == 0);
  CHECK_GOLDEN(fileText(f.dir + "/empty.csv"), "firelinxlt/no_rows.csv");
}

TEST_CASE("A FirelinxLT show with more hazard words than bits is refused", "[export][firelinxlt]") {
  struct Case {
    int words;
    int32_t status;
    std::vector<std::string> problems;
  };
  const Case cases[] = {
      {31, ExportStatusDone, {}},
      {32, ExportStatusFailed, {"||t=1031 (1) Too many hazard words"}},
  };
  for (const Case& c : cases) {
    INFO(c.words << " words");
    FirelinxFixture f;
    f.part(u"a", 0, u"A");
    for (int i = 0; i < c.words; ++i) {
      const std::u16string word = u"w" + wide(std::to_string(i));
      f.cue(i + 1, 1000 + i, u"1", u"1", wide(std::to_string(i + 1)).c_str(), u"a", word.c_str());
    }
    f.exportFile("show.csv");
    CHECK(f.status == c.status);
    CHECK(texts(f.problems) == c.problems);
    if (c.status == ExportStatusFailed) {
      CHECK(folderFiles(f.dir).empty());
    } else {
      const std::string script = fileText(f.dir + "/show.csv");
      CHECK(script.find("#w30 1073741824\r\n") != std::string::npos);
      CHECK(script.find("\t1073741824\t\ta\r\n") != std::string::npos);
    }
  }
}
