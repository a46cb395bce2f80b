// The ATF and Apex exporter: the worked scripts compared byte for byte with
// golden/apex/ (ASCII, CR LF), the frame limits of the controller, the check
// modes, the summary and custom modules.
#include <catch.hpp>

#include <filesystem>

#include "app/export/exporters/vey_apex_atf_exporter.h"
#include "exporter_fixture.h"
#include "golden_support.h"

namespace {

// Runs the Apex exporter on small hand-made shows and checks the script bytes, messages, status
// and summary it hands back. Most cases build an ApexFixture, add rows with at() and call run(),
// which has to come before any check of messages(), status, summary or fileText because it fills
// them. Expected scripts come from golden files or are spelled out in the test. The last case goes
// through the manager's exportScript instead and reads the file it writes.
const char16_t* const kPath = u"c:\\foo\\test.sho";
// Messages are compared as a whole list, so wording, number and order all count: rounding comes
// first, then the module limit, then the frame limit.
const std::string kRounded = "Show=NULL (test case) ||Event time rounded to resolution";
const std::string kModuleLimit = "Show=NULL (test case) ||Times slightly separated because shots-on-module limitation";
const std::string kFrameLimit = "Show=NULL (test case) ||Times slightly separated because too close together";

// The 300 is an internal delay in ms that comes off a row's time: a p10000 row at 1300 fires at
// 1000, written as 00:00:01:00. The size is in microns, so 76200 is 3 inches.
struct ApexFixture : ExporterFixture {
  ApexFixture() : ExporterFixture(S::apex.get()) {
    sizedPart(u"p10000", 300, u"Peony1", 76200.0);
    // The comma in the description is deliberate input: commas separate a script line's fields,
    // and the text expected in the script is "Red Peony2".
    sizedPart(u"p10001", 300, u"Red P,eony2", 76200.0);
    // Without a delay, this part at 1000 fires together with p10003 at 1300. The shared_pin case
    // relies on that to put both on one pin without a conflict message.
    sizedPart(u"p10002", 0, u"Orange Fountain", 0.0);
    sizedPart(u"p10003", 300, u"Green Shell", 76200.0);
  }
};

// The members follow the order of at()'s parameters. There is no sid, as at() numbers rows in the
// order they are added.
struct Row {
  int32_t time;
  const char16_t *part, *position, *rail, *pin, *type;
};

// Pads to two digits: 1 gives "01" and 22 gives "22".
std::u16string twoDigits(int n) { return std::u16string(n < 10 ? u"0" : u"") + wide(std::to_string(n)); }

}  // namespace

TEST_CASE("Apex scripts are written as the worked examples show", "[export][apex]") {
  // The cases work in contrasts. one_module_frames and five_modules use the same five times, but
  // only the first has its rows on one module and so expects kModuleLimit. In shared_pin, rails
  // "001" and "01" and pins "0001" and "1" name the same address.
  struct Case {
    const char* golden;
    int32_t offsetMs;
    std::vector<Row> rows;
    std::vector<std::string> messages;
  };
  // clang-format off
  const std::vector<Case> cases = {
      {"pins_of_one_slat.sho", 0, {{1300, u"p10000", u"pos11", u"01-A", u"1", u"apex_m144"},
                                   {2300, u"p10001", u"pos11", u"001-a", u"2", u"apex_m144"}}, {}},
      {"two_module_types.sho", 0, {{1300, u"p10000", u"pos11", u"01-A", u"1", u"apex_m156"},
                                   {2300, u"p10001", u"pos11", u"02", u"1", u"apex_m32"}}, {}},
      {"two_areas.sho", 0, {{2300, u"p10003", u"pos02", u"02", u"0001", u"apex_m32"},
                            {1000, u"p10002", u"pos01", u"01", u"1", u"apex_m32"}}, {}},
      {"shared_pin.sho", 0, {{1300, u"p10003", u"pos02", u"001", u"0001", u"apex_m32"},
                             {1000, u"p10002", u"pos01", u"01", u"1", u"apex_m32"}}, {}},
      {"shared_pin_offset.sho", 980, {{1300, u"p10003", u"pos02", u"001", u"0001", u"apex_m32"},
                                      {1000, u"p10002", u"pos01", u"01", u"1", u"apex_m32"}}, {kRounded}},
      {"no_rows.sho", 0, {}, {"||No addressed events"}},
      {"rounded_apart.sho", 0, {{1300, u"p10000", u"pos11", u"01-A", u"1", u"apex_m144"},
                                {1301, u"p10000", u"pos11", u"01-A", u"2", u"apex_m144"}}, {kRounded}},
      {"one_module_frames.sho", 0, {{1300, u"p10000", u"pos11", u"01-A", u"1", u"apex_m144"},
                                    {1301, u"p10000", u"pos11", u"01-A", u"2", u"apex_m144"},
                                    {1302, u"p10000", u"pos11", u"01-A", u"3", u"apex_m144"},
                                    {1303, u"p10000", u"pos11", u"01-A", u"4", u"apex_m144"},
                                    {1303, u"p10000", u"pos11", u"01-A", u"5", u"apex_m144"}}, {kRounded, kModuleLimit}},
      {"five_modules.sho", 0, {{1300, u"p10000", u"pos11", u"01-A", u"1", u"apex_m144"},
                               {1301, u"p10000", u"pos11", u"02-A", u"1", u"apex_m144"},
                               {1302, u"p10000", u"pos11", u"03-A", u"1", u"apex_m144"},
                               {1303, u"p10000", u"pos11", u"04-A", u"1", u"apex_m144"},
                               {1303, u"p10000", u"pos11", u"05-A", u"1", u"apex_m144"}}, {kRounded}},
      {"second_slat.sho", 0, {{1300, u"p10000", u"pos11", u"01-A", u"1", u"apex_m144"},
                              {1301, u"p10000", u"pos11", u"01-A", u"2", u"apex_m144"},
                              {1302, u"p10000", u"pos11", u"01-A", u"3", u"apex_m144"},
                              {1303, u"p10000", u"pos11", u"01-A", u"4", u"apex_m144"},
                              {1303, u"p10000", u"pos11", u"01-B", u"1", u"apex_m144"}}, {kRounded, kModuleLimit}},
  };
  // clang-format on
  for (const Case& c : cases) {
    INFO(c.golden);
    // A new fixture for each case starts with no rows, so sids begin at 1 again and no result is
    // carried over.
    ApexFixture f;
    f.offsetMs = c.offsetMs;
    for (const Row& r : c.rows) f.at(r.time, r.part, r.position, r.rail, r.pin, r.type);
    CHECK_SAME_BYTES(f.run(kPath), golden("apex", c.golden));
    CHECK(f.messages() == c.messages);
    // Any message, even one about rounding alone, turns the status from done into done with
    // messages.
    CHECK(f.status == (c.messages.empty() ? ExportStatusDone : ExportStatusDoneWithMessages));
    // The fixture's endMarker starts at 0, so a match shows that the run handed one back.
    CHECK(f.endMarker == kExportEndMarker);
  }
}

TEST_CASE("Apex fires at most 20 pins a frame and one pin a module a frame", "[export][apex]") {
  // Catch runs the whole test body again for each section, so each starts with its own empty
  // fixture.
  ApexFixture f;
  std::vector<std::u16string> rails;
  // rails[0] is "01-A" and rails[21] is "22-A". The strings live until the test ends, so the
  // c_str() pointers given to at() stay valid through the run.
  for (int m = 1; m <= 22; ++m) rails.push_back(twoDigits(m) + u"-A");

  SECTION("22 modules at one time: the last two move one frame on") {
    // Every row has a module of its own, so the module limit can't apply: 22 pins against 20 a
    // frame leave two to move.
    for (int m = 0; m < 22; ++m) f.at(1300, u"p10000", u"pos11", rails[size_t(m)].c_str(), u"1", u"apex_m144");
    CHECK_SAME_BYTES(f.run(kPath), golden("apex", "twenty_per_frame.sho"));
    CHECK(f.messages() == std::vector<std::string>{kFrameLimit});
  }
  SECTION("both limits at once: the module's pin first, then the frame's") {
    // These rows fill one frame with 20 pins at 1000 ms. Modules 21 and 22 then add two pins each,
    // at 980 and 1001 ms, so each breaks the one-pin rule right beside the full frame.
    for (int m = 0; m < 20; ++m) f.at(1300, u"p10000", u"pos11", rails[size_t(m)].c_str(), u"1", u"apex_m144");
    f.at(1280, u"p10000", u"pos11", u"21-A", u"1", u"apex_m144");
    f.at(1280, u"p10000", u"pos11", u"21-A", u"2", u"apex_m144");
    f.at(1301, u"p10000", u"pos11", u"22-A", u"1", u"apex_m144");
    f.at(1301, u"p10000", u"pos11", u"22-A", u"2", u"apex_m144");
    CHECK_SAME_BYTES(f.run(kPath), golden("apex", "module_and_frame_limits.sho"));
    // Braces don't group macro arguments, so the extra parentheses keep the commas of the list
    // inside a single argument.
    CHECK((f.messages() == std::vector<std::string>{kRounded, kModuleLimit, kFrameLimit}));
  }
  CHECK(f.status == ExportStatusDoneWithMessages);
}

TEST_CASE("An Apex pin fired at two times keeps its earliest and is reported", "[export][apex]") {
  ApexFixture f;
  // The later row is added first, so keeping the earliest can't be mistaken for keeping the first
  // one added.
  f.at(2300, u"p10000", u"pos11", u"01-A", u"1", u"apex_m144");
  f.at(1300, u"p10001", u"pos11", u"01-A", u"1", u"apex_m144");
  const std::string text = f.run(kPath);
  // 1300 less the 300 delay is 1000 ms, the time shown. The label counts both rows and takes the
  // description of the earlier one.
  CHECK(text.find("1,3,1,A,1,00:00:01:00,(2) Red Peony2 ...\r\n") != std::string::npos);
  CHECK(f.messages() == std::vector<std::string>{"Show=NULL (test case) ||Multiple event times on same pin"});
  CHECK(texts(f.summary) ==
        std::vector<std::string>{"||{{1}}. File: \"{{test.sho}}\"; controller: Apex; modules: {{1}}; pins: {{1}}"});
}

TEST_CASE("Apex summaries name the file, the modules and the pins", "[export][apex]") {
  ApexFixture f;
  f.at(1300, u"p10000", u"pos11", u"01-A", u"1", u"apex_m144");
  // With the row before, this makes two modules, 01 and 02, and the next row brings the pins to 1
  // + 2 = 3.
  f.at(1300, u"p10000", u"pos11", u"02", u"2", u"apex_m32");
  f.at(1400, u"p10000", u"pos11", u"02", u"3", u"apex_m32");
  f.run(kPath);
  CHECK(texts(f.summary) ==
        std::vector<std::string>{"||{{1}}. File: \"{{test.sho}}\"; controller: Apex; modules: {{2}}; pins: {{3}}"});
  // With an empty path the summary leaves out the file name, and the music line is left with just
  // the extension.
  f.run(u"");
  CHECK(texts(f.summary) == std::vector<std::string>{"||{{1}}. Controller: Apex; modules: {{2}}; pins: {{3}}"});
  // fileText is the text before encoding, so its lines end in a bare line feed, while the bytes
  // run() returns end in CR LF.
  CHECK(text(f.fileText).find("music,.wav\n") != std::string::npos);
}

TEST_CASE("Apex custom modules take the code of their template's slats", "[export][apex]") {
  struct Case {
    const char16_t* customTemplate;
    const char* moduleLine;
  };
  // The template with a slat letter expects m156, the one without expects m32.
  const Case cases[] = {{u"#99-L-#12", "module,4,m156\r\n"}, {u"#99-#32", "module,4,m32\r\n"}};
  for (const Case& c : cases) {
    INFO(u8(c.customTemplate));
    ApexFixture f;
    f.customTemplate = c.customTemplate;
    f.customController = S::apex.get();
    // Character 4 is the "L" in "#99-L-#12" but "#" in "#99-#32", so the rail gets a slat letter
    // only when the template has one.
    f.at(1300, u"p10000", u"pos11", c.customTemplate[4] == u'L' ? u"04-A" : u"04", u"1", u"custom_module");
    const std::string text = f.run(kPath);
    CHECK(text.find(c.moduleLine) != std::string::npos);
    CHECK(f.messages().empty());
  }
}

// One set of rows holds a fault for every mode, and each mode has to report only what its own
// stage looks for. The unaligned-times mode also expects the event time conflict.
TEST_CASE("Apex check modes stop after their stage with the messages found", "[export][apex]") {
  // clang-format off
  const std::vector<CheckModeCase> cases = {
      {ExportModeInvalidModuleTypes, {"Show=NULL (test case) ||Invalid module type"}},
      {ExportModeInvalidAddresses, {"Show=NULL (test case) ||Invalid address"}},
      {ExportModeMissingPartNumbers, {"Show=NULL (test case) ||Empty event"}},
      {ExportModeEventTimeConflicts, {"Show=NULL (test case) ||Multiple event times on same pin"}},
      {ExportModeEffectTimeConflicts, {"Show=NULL (test case) ||Multiple effect times on same pin"}},
      {ExportModeUnalignedTimes, {"Show=NULL (test case) ||Multiple event times on same pin",
                                  "Show=NULL (test case) ||Event time rounded to resolution"}},
  };
  // clang-format on
  checkModes<ApexFixture>(
      cases,
      [](ApexFixture& f) {
        f.at(1300, u"p10000", u"pos11", u"01-A", u"1", u"apex_m144");
        // Same pin as the row before but 2305 against 1300, so both the event times (2005 and
        // 1000) and the effect times conflict.
        f.at(2305, u"p10000", u"pos11", u"01-A", u"1", u"apex_m144");
        // A Cobra module type, which the Apex exporter has to refuse.
        f.at(3000, u"p10000", u"pos11", u"01-A", u"2", u"cobra_18m_10ths");
        // Slat Z makes the address invalid while the module type stays valid.
        f.at(4000, u"p10000", u"pos11", u"01-Z", u"3", u"apex_m144");
        // The empty part number is what makes this an empty event.
        f.at(5000, u"", u"pos11", u"01-A", u"4", u"apex_m144");
        // This fires at 1010 ms, off the resolution, on a pin of its own so that it adds no
        // conflict.
        f.at(1310, u"p10000", u"pos11", u"01-A", u"5", u"apex_m144");
      },
      kPath);
}

TEST_CASE("A whole export writes the Apex script beside the show", "[export][apex]") {
  ApexFixture f;
  f.at(1300, u"p10000", u"pos11", u"01-A", u"1", u"apex_m144");
  const std::string dir = newScratchFolder();
  const std::u16string path = wide(dir + "/show.sho");
  // REQUIRE ends the test here if the export fails, as there may then be no file to read.
  REQUIRE(f.manager.exportScript(&f.show, path.c_str(), &f.problems, &f.summary, &f.status, false, ExportModeExport) ==
          0);
  CHECK(f.status == ExportStatusDone);
  // The music line holds the scratch folder, known only at run time, so the expected text is put
  // together here. It takes the script's path with .wav in place of .sho.
  CHECK_SAME_BYTES(fileText(dir + "/show.sho"),
                   "REM, Script file exported by Corvel3D for ATF and Apex Firing "
                   "Systems\r\nmusic," +
                       dir +
                       "/show.wav\r\ncomm,1\r\narea,pos11,1\r\n"
                       "caliber,na\r\ncaliber,3\r\nmodule,1,m144\r\n"
                       "1,3,1,A,1,00:00:01:00,Peony1\r\n");
}
