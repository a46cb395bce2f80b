// The FireTek exporter: the pin and DMX layouts compared byte for byte with
// the files in golden/firetek (tracks, DMX device patches, channels offset
// by 100, modules written modulo 100), an empty group, pins fired at several
// times, and modules whose written numbers would collide.
#include <catch.hpp>

#include "app/export/exporters/vey_firetek_exporter.h"
#include "bucket_fixture.h"
#include "golden_files.h"

namespace {

struct FireTekFixture : BucketFixture {
  std::string dir = newScratchFolder();
  Vey_simpleExporterApi* fireTek = manager.exporter(Vey_exporter::indexOfController(S::firetek.get()));
  U_val problems, summary, fileText;
  int32_t status = 0, endMarker = 0;

  U_map* line(int sid, int32_t time, const char16_t* type, const char16_t* rail, const char16_t* pin,
              const char16_t* partNumber, const char16_t* track = nullptr) {
    U_map* made = row(sid, time, type, rail, pin, partNumber);
    made->setAtKey(S::position.get(), U_val(sym(u"pos11")));
    if (track) made->setAtKey(S::track.get(), U_val(sym(track)));
    return made;
  }
  // Four rows on rail 10-4, pins 1 to 4, at 4000, 4010, 4100 and 4110 ms.
  void fourPins(const char16_t* type, const char16_t* const* tracks = nullptr) {
    const char16_t* numbers[] = {u"p10000", u"p10001", u"p10002", u"p10003"};
    const char16_t* pins[] = {u"1", u"2", u"3", u"4"};
    const int32_t times[] = {4000, 4010, 4100, 4110};
    for (int i = 0; i < 4; ++i) {
      part(numbers[i], 3000);
      line(i + 1, times[i], type, u"10-4", pins[i], numbers[i], tracks ? tracks[i] : nullptr);
    }
  }
  int run(const char16_t* path = u"", int32_t mode = ExportModeExport, bool withText = true) {
    Vey_exportRun run = newRun(nullptr, mode);
    run.path = path ? path : u"";
    run.textWanted = withText;
    return runExporter(fireTek, run, &problems, &summary, &fileText, &status, &endMarker);
  }
  std::string exportFile(const std::string& name) {
    std::u16string path = wide(dir + "/" + name);
    REQUIRE(manager.exportScript(&show, path.c_str(), &problems, &summary, &status, false, ExportModeExport) == 0);
    return ::fileText(dir + "/" + name);
  }
};

}  // namespace

TEST_CASE("FireTek scripts are written as the controller reads them", "[export][firetek]") {
  SECTION("the pin layout") {
    FireTekFixture f;
    f.fourPins(u"firetek_m48");
    CHECK_GOLDEN(f.exportFile("show.csv"), "firetek/m48.csv");
    CHECK(texts(f.problems).empty());
    CHECK(f.status == ExportStatusDone);
  }
  SECTION("the DMX layout without tracks") {
    FireTekFixture f;
    f.fourPins(u"firetek_dmx_m48");
    CHECK_GOLDEN(f.exportFile("show.csv"), "firetek/dmx_m48.csv");
    CHECK(texts(f.problems).empty());
  }
  SECTION("the DMX layout with tracks: each timed from its own start, at least 10 ms") {
    FireTekFixture f;
    const char16_t* tracks[] = {u"3", u"2", u"3", u"2"};
    f.fourPins(u"firetek_dmx_m48", tracks);
    CHECK_GOLDEN(f.exportFile("show.csv"), "firetek/dmx_m48_tracks.csv");
    CHECK(texts(f.problems).empty());
  }
  SECTION("DMX devices: start and end channels, no line of their own, module 121 written 21") {
    FireTekFixture f;
    f.part(u"p10000", 3000);
    f.part(u"p10001", 3000);
    f.part(u"p10000dmxShort", 0)
        ->setAtKey(S::dmxPatch.get(), U_val::newArray({U_val(S::simpleBeginEndPatch.get()), U_val(1), U_val(255),
                                                       U_val(0), U_val(2), U_val(128), U_val(0)}));
    f.line(1, 4000, u"firetek_dmx_m48", u"10-4", u"1", u"p10000", u"3");
    f.line(2, 4010, u"firetek_dmx_device", u"20", u"2", u"p10001", u"2");
    f.line(3, 4100, u"firetek_dmx_device", u"21", u"3", u"p10000dmxShort", u"3");
    f.line(4, 4110, u"firetek_dmx_device", u"121", u"4", u"p10000dmxShort", u"2");
    for (uint32_t i = 0; i < 4; ++i) f.rows()->mapAtIndexZ(i)->setAtKey(S::duration.get(), U_val(500));
    REQUIRE(f.run(u"c:\\foo\\test.csv") == 0);
    CHECK(texts(f.problems).empty());
    CHECK(f.status == ExportStatusDone);
    CHECK(texts(f.summary) == std::vector<std::string>{
                                  "||{{1}}. File: \"{{test.csv}}\"; controller: FireTek; modules: {{3}}; pins: {{4}}"});
    CHECK_GOLDEN(f.exportFile("show.csv"), "firetek/dmx_devices.csv");
  }
  SECTION("a section's module above 99 is written modulo 100 where no address collides") {
    FireTekFixture f;
    f.part(u"a");
    f.line(1, 1000, u"firetek_m96", u"121-2", u"5", u"a");
    CHECK_GOLDEN(f.exportFile("show.csv"), "firetek/section.csv");
    CHECK(f.status == ExportStatusDone);
  }
}

TEST_CASE("A FireTek group without addressed rows writes the header alone", "[export][firetek]") {
  FireTekFixture f;
  REQUIRE(f.run() == 0);
  CHECK(texts(f.problems) == std::vector<std::string>{"||No addressed events"});
  CHECK(f.status == ExportStatusDoneWithMessages);
  CHECK(texts(f.summary) == std::vector<std::string>{"||{{1}}. Controller: FireTek; modules: {{0}}; pins: {{0}}"});
  std::u16string path = wide(f.dir + "/empty.csv");
  Vey_exportRun run = f.newRun();
  REQUIRE(writeGroup(f.manager, f.fireTek, run, 1, path.c_str(), u"csv", &f.problems, &f.summary, &f.status) == 0);
  CHECK_GOLDEN(fileText(f.dir + "/empty.csv"), "firetek/no_rows.csv");
}

TEST_CASE("FireTek reports pins fired at several times and mixed layouts", "[export][firetek]") {
  SECTION("the pin layout writes one line at the pin's first time") {
    FireTekFixture f;
    f.part(u"a");
    f.line(1, 1000, u"firetek_m48", u"1-1", u"1", u"a");
    f.line(2, 2000, u"firetek_m48", u"1-1", u"1", u"a");
    REQUIRE(f.run() == 0);
    CHECK(texts(f.problems) == std::vector<std::string>{"Show=NULL (test case) ||Multiple event times on same pin"});
    CHECK(f.status == ExportStatusDoneWithMessages);
    CHECK(text(f.fileText) == "Module Address,Slat Address,Pin Address,Ignition Time (ms)\n1,1,1,1000\n");
  }
  SECTION("the DMX layout does not report them") {
    FireTekFixture f;
    f.part(u"a");
    f.line(1, 1000, u"firetek_dmx_m48", u"1-1", u"1", u"a");
    f.line(2, 2000, u"firetek_dmx_m48", u"1-1", u"1", u"a");
    REQUIRE(f.run() == 0);
    CHECK(texts(f.problems).empty());
  }
  SECTION("plain and DMX module types in one group") {
    FireTekFixture f;
    f.part(u"a");
    f.line(1, 1000, u"firetek_m48", u"1-1", u"1", u"a");
    f.line(2, 2000, u"firetek_dmx_m48", u"1-1", u"2", u"a");
    REQUIRE(f.run() == 0);
    CHECK(texts(f.problems) ==
          std::vector<std::string>{"Show=NULL (test case) ||Module or slat type incompatible with others"});
  }
}

TEST_CASE("FireTek pins whose addresses would be written alike are refused", "[export][firetek]") {
  FireTekFixture f;
  f.part(u"a");
  f.line(1, 1000, u"firetek_m96", u"21-1", u"3", u"a");
  f.line(2, 2000, u"firetek_m96", u"121-1", u"3", u"a");
  f.line(3, 3000, u"firetek_m96", u"5-1", u"3", u"a");
  // Another slat of module 121 writes an address of its own.
  f.line(4, 4000, u"firetek_m96", u"121-2", u"3", u"a");
  SECTION("a check run reports the rows") {
    REQUIRE(f.run(u"", ExportModeExport, false) == 0);
    CHECK(texts(f.problems) == std::vector<std::string>{"Show=NULL (test case) ||Invalid address"});
    CHECK(f.status == ExportStatusDoneWithMessages);
  }
  SECTION("the whole export writes nothing") {
    f.exportFile("show.csv");
    CHECK(f.status == ExportStatusFailed);
    CHECK(texts(f.problems) == std::vector<std::string>{"||t=1000 (2) Invalid address"});
    CHECK(folderFiles(f.dir).empty());
  }
}
