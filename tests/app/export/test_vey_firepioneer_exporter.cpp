// The Fire Pioneer exporter: the script compared byte for byte with the
// files in golden/firepioneer, addresses, priorities and angle marks, an
// empty group, tracks only for controllers that fire semi-automatically, and
// pins whose written addresses would collide.
#include <catch.hpp>

#include "app/export/exporters/vey_firepioneer_exporter.h"
#include "bucket_fixture.h"
#include "golden_files.h"

namespace {

struct FirePioneerFixture : BucketFixture {
  std::string dir = newScratchFolder();
  Vey_simpleExporterApi* firePioneer = manager.exporter(Vey_exporter::indexOfController(S::firepioneer.get()));
  U_val problems, summary, fileText;
  int32_t status = 0, endMarker = 0;

  U_map* line(int sid, int32_t time, const char16_t* rail, const char16_t* pin, const char16_t* partNumber,
              const char16_t* position = u"pos11abcdef") {
    U_map* made = row(sid, time, u"firepioneer_32ch_csv", rail, pin, partNumber);
    made->setAtKey(S::position.get(), U_val(sym(position)));
    return made;
  }
  int run(const char16_t* path = u"", int32_t mode = ExportModeExport, const char16_t* customTemplate = nullptr) {
    Vey_exportRun run = newRun(nullptr, mode);
    run.customModuleRailAddressTemplate = customTemplate;
    run.customModuleControllerType = customTemplate ? S::firepioneer.get() : nullptr;
    run.path = path ? path : u"";
    return runExporter(firePioneer, run, &problems, &summary, &fileText, &status, &endMarker);
  }
  std::string exportFile(const std::string& name) {
    std::u16string path = wide(dir + "/" + name);
    REQUIRE(manager.exportScript(&show, path.c_str(), &problems, &summary, &status, false, ExportModeExport) == 0);
    return ::fileText(dir + "/" + name);
  }
};

}  // namespace

TEST_CASE("Fire Pioneer scripts are written as the controller reads them", "[export][firepioneer]") {
  SECTION("six rows: cleaned texts, the inch mark removed, a duplicate row counted") {
    FirePioneerFixture f;
    U_map* e = f.part(u"p10000", 3000, u"3\"E-|,;peony");
    e->setAtKey(S::partType.get(), U_val(S::shell.get()));
    e->setAtKey(S::manufacturerPartNumber.get(), U_val::newText(u"LIDU12345"));
    e->setAtKey(S::stdPrice.get(), U_val(1.75));
    e->setAtKey(S::stdCost.get(), U_val(1.5));
    U_map* flame = f.part(u"p10001", 3000, u"Flame");
    flame->setAtKey(S::partType.get(), U_val(S::flame.get()));
    flame->setAtKey(S::stdPrice.get(), U_val(1.75));
    flame->setAtKey(S::stdCost.get(), U_val(1.5));
    flame->setAtKey(S::duration.get(), U_val(3500));
    f.part(u"p10002", 3000, u"G|-peony")->setAtKey(S::partType.get(), U_val(S::shell.get()));
    f.part(u"p10003", 3000, u"H-peony")->setAtKey(S::partType.get(), U_val(S::shell.get()));
    for (const char16_t* number : {u"p10000", u"p10001", u"p10002", u"p10003"})
      f.parts()->mapAtKey(sym(number))->setAtKey(S::size.get(), U_val(76200));
    U_map* first = f.line(1, 4000, u"10", u"1", u"p10000");
    first->setAtKey(S::duration.get(), U_val(2100));
    first->setAtKey(S::scriptNotes.get(), U_val::newText(u"notes"));
    f.line(2, 4011, u"10", u"2", u"p10001");
    f.line(3, 4100, u"10", u"6", u"p10002");
    f.line(4, 4110, u"10", u"7", u"p10003");
    f.line(5, 4110, u"11", u"4", u"p10003");
    f.line(6, 4110, u"11", u"4", u"p10003");
    REQUIRE(f.run(u"c:\\foo\\test.txt") == 0);
    CHECK(texts(f.problems).empty());
    CHECK(f.status == ExportStatusDone);
    CHECK(texts(f.summary) ==
          std::vector<std::string>{
              "||{{1}}. File: \"{{test.txt}}\"; controller: Fire Pioneer; modules: {{2}}; pins: {{5}}"});
    CHECK_GOLDEN(f.exportFile("show.csv"), "firepioneer/six_rows.csv");
  }
  SECTION("module 5 pin 3 is 0503; a priority above 8 is written 8 and reported; tilts give slants") {
    FirePioneerFixture f;
    f.part(u"a", 0, u"A");
    U_map* low = f.line(1, 1000, u"5", u"3", u"a", u"p");
    low->setAtKey(S::lockout.get(), U_val(sym(u"12")));
    low->setAtKey(S::tilt.get(), U_val(-20.0));
    U_map* high = f.line(2, 2000, u"05", u"4", u"a", u"p");
    high->setAtKey(S::lockout.get(), U_val(sym(u"3")));
    high->setAtKey(S::tilt.get(), U_val(20.0));
    CHECK_GOLDEN(f.exportFile("show.csv"), "firepioneer/address_priority.csv");
    CHECK(texts(f.problems) == std::vector<std::string>{"||t=1000 (1) Priority out of range"});
    CHECK(f.status == ExportStatusDone);
  }
}

TEST_CASE("A Fire Pioneer group without addressed rows writes the header alone", "[export][firepioneer]") {
  FirePioneerFixture f;
  REQUIRE(f.run() == 0);
  CHECK(texts(f.problems) == std::vector<std::string>{"||No addressed events"});
  CHECK(f.status == ExportStatusDoneWithMessages);
  std::u16string path = wide(f.dir + "/empty.csv");
  Vey_exportRun run = f.newRun();
  REQUIRE(writeGroup(f.manager, f.firePioneer, run, 4, path.c_str(), u"csv", &f.problems, &f.summary, &f.status) == 0);
  CHECK_GOLDEN(fileText(f.dir + "/empty.csv"), "firepioneer/no_rows.csv");
}

TEST_CASE("Fire Pioneer tracks are used only where the controller fires semi-automatically", "[export][firepioneer]") {
  FirePioneerFixture f;
  f.part(u"a", 0, u"A");
  f.line(1, 1000, u"1", u"1", u"a")->setAtKey(S::track.get(), U_val(sym(u"2")));
  f.line(2, 3000, u"1", u"2", u"a")->setAtKey(S::track.get(), U_val(sym(u"2")));
  REQUIRE(f.run() == 0);
  // The Fire Pioneer controller does not: segment 0, times from the show's start.
  const std::string script = text(f.fileText);
  CHECK(script.find("\n1;Event1;A;00:00:01,000;00:00:01,000;") != std::string::npos);
  CHECK(script.find(";0101;0;0;;1000;1000;") != std::string::npos);
  CHECK(script.find(";0102;0;0;;3000;3000;") != std::string::npos);
}

TEST_CASE("Fire Pioneer pins whose addresses would write alike are refused", "[export][firepioneer]") {
  FirePioneerFixture f;
  f.part(u"a", 0, u"A");
  // A custom module of 200 pins: module 1 pin 103 and module 2 pin 3 both
  // write 0203.
  auto custom = [&](int sid, int32_t time, const char16_t* rail, const char16_t* pin) {
    f.row(sid, time, u"custom_module", rail, pin, u"a");
  };
  SECTION("two modules on one written address") {
    custom(1, 1000, u"1", u"103");
    custom(2, 2000, u"2", u"3");
    custom(3, 3000, u"2", u"4");
    REQUIRE(f.run(u"", ExportModeExport, u"#99-#200") == 0);
    CHECK(f.status == ExportStatusFailed);
    CHECK(text(f.fileText).empty());
    CHECK(texts(f.problems) == std::vector<std::string>{"Show=NULL (test case) ||Invalid address"});
  }
  SECTION("a high pin alone keeps its address") {
    custom(1, 1000, u"1", u"150");
    custom(2, 2000, u"2", u"3");
    REQUIRE(f.run(u"", ExportModeExport, u"#99-#200") == 0);
    CHECK(f.status == ExportStatusDone);
    CHECK(text(f.fileText).find(";0250;") != std::string::npos);
    CHECK(text(f.fileText).find(";0203;") != std::string::npos);
  }
}
