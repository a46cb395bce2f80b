// The Pyrotronix exporter: the PTX and PTX2 scripts compared byte for byte
// with the files in golden/pyrotronix (shots moved apart to the modules'
// frame, simultaneous shots, sequences, DMX devices), the frame of the 60 ms
// modules, custom modules, groups mixing the two generations, the check
// modes, and events whose track names no sequence.
#include <catch.hpp>

#include "app/export/exporters/vey_pyrotronix_exporter.h"
#include "exporter_fixture.h"
#include "golden_support.h"

namespace {

// The file extension does not pick the format. The frame test below runs a ptx2_16ch_60ms module
// with this path and still expects a PTX2 line, so the module type decides.
const char16_t* const kPtxPath = u"c:\\foo\\test.ptx";
const char16_t* const kPtx2Path = u"c:\\foo\\test.ptx2";
// Expected once for a whole run, however many shots were moved.
const std::string kSeparated = "Show=NULL (test case) ||Times slightly separated because too close together";

// The 3000 given to the parts is their lead in milliseconds: an effect at 4010 fires at 4010 -
// 3000 = 1010. Scripts are ordered and separated by these fire times, so expected values below are
// 3000 less than the times passed in.
struct PyrotronixFixture : ExporterFixture {
  PyrotronixFixture() : ExporterFixture(S::pyrotronix.get()) {
    const char16_t* names[] = {u"E-peony", u"F-peony", u"G-peony", u"H-peony"};
    const char16_t* numbers[] = {u"p10000", u"p10001", u"p10002", u"p10003"};
    for (int i = 0; i < 4; ++i) sizedPart(numbers[i], 3000, names[i], 76200.0);
  }
  // The worked rows: the peonies at the effect times on the rails, pins 1 to
  // 4; the first with lockout 3 and notes, the first three lasting 500 ms.
  std::vector<U_map*> peonies(const char16_t* type, const int32_t (&times)[4],
                              const char16_t* const (&rails)[4] = kOneRail) {
    const char16_t* numbers[] = {u"p10000", u"p10001", u"p10002", u"p10003"};
    const char16_t* pins[] = {u"1", u"2", u"3", u"4"};
    std::vector<U_map*> made;
    for (int i = 0; i < 4; ++i) {
      U_map* r = at(times[i], numbers[i], u"pos11", rails[i], pins[i], type);
      r->setAtKey(S::numDevices.get(), U_val(1));
      // The fourth row is left without a duration, so the PTX2 section also meets the 30 ms
      // minimum and not just the 500 ms given here.
      if (i < 3) r->setAtKey(S::duration.get(), U_val(500));
      made.push_back(r);
    }
    made[0]->setAtKey(S::lockout.get(), U_val(sym(u"3")));
    made[0]->setAtKey(S::scriptNotes.get(), U_val::newText(u"notes"));
    return made;
  }
  // Declared after its use as a default argument, which is legal because default arguments are
  // looked up in the complete class. One shared rail makes the four pins a single module in the
  // summary.
  static constexpr const char16_t* kOneRail[4] = {u"10", u"10", u"10", u"10"};
};

// Two pairs, 10 ms inside each and 90 ms between the first of each. The fire times are 1000, 1010,
// 1100 and 1110. On a 30 ms frame the second shot goes to 1030, which still leaves 70 ms before
// the third, so one move does not push the next pair along.
constexpr int32_t kApart[4] = {4000, 4010, 4100, 4110};

// Reads rows 0 to 3 unchecked, so the vector must hold at least four rows, as the one from peonies
// does.
void setTracks(const std::vector<U_map*>& rows, const char16_t* const (&tracks)[4]) {
  for (size_t i = 0; i < 4; ++i) rows[i]->setAtKey(S::track.get(), U_val(sym(tracks[i])));
}

}  // namespace

TEST_CASE("Pyrotronix scripts are written as the worked examples show", "[export][pyrotronix]") {
  // Catch runs the test case again for each section, so every section starts from a new fixture
  // and no rows or messages carry over.
  PyrotronixFixture f;
  SECTION("PTX: eighteen fields a cue, the shot 10 ms on moved to the 30 ms frame") {
    f.peonies(u"ptx_16ch_30ms", kApart);
    // The run comes first because it fills the messages, summary and status that the checks after
    // it read.
    CHECK_SAME_BYTES(f.run(kPtxPath), golden("pyrotronix", "ptx.ptx"));
    CHECK(f.messages() == std::vector<std::string>{kSeparated});
    CHECK(texts(f.summary) ==
          std::vector<std::string>{
              "||{{1}}. File: \"{{test.ptx}}\"; controller: Pyrotronix; modules: {{1}}; pins: {{4}}"});
  }
  SECTION("PTX: simultaneous shots share a cue and move as a pair") {
    // Pairs at the same time on four different rails. If the shots were separated one by one, the
    // second of each pair would leave its partner, so the pair at 4010 has to move together.
    const int32_t times[4] = {4000, 4000, 4010, 4010};
    const char16_t* const rails[4] = {u"10", u"11", u"12", u"13"};
    f.peonies(u"ptx_16ch_30ms", times, rails);
    CHECK_SAME_BYTES(f.run(kPtxPath), golden("pyrotronix", "simultaneous.ptx"));
    CHECK(f.messages() == std::vector<std::string>{kSeparated});
    // Modules are counted by rail: 10 to 13 make four, where the section above has four pins on
    // one.
    CHECK(texts(f.summary) ==
          std::vector<std::string>{
              "||{{1}}. File: \"{{test.ptx}}\"; controller: Pyrotronix; modules: {{4}}; pins: {{4}}"});
  }
  SECTION("PTX2: the project and ignition sections, durations of at least 30 ms") {
    f.peonies(u"ptx2_16ch_30ms", kApart);
    CHECK_SAME_BYTES(f.run(kPtx2Path), golden("pyrotronix", "ptx2.ptx2"));
    CHECK(f.messages() == std::vector<std::string>{kSeparated});
  }
  SECTION("PTX2 sequences: cues and times counted inside each sequence") {
    // The split falls between the pairs, so shots three and four form sequence 2.2 and their cues
    // and times begin again there.
    setTracks(f.peonies(u"ptx2_16ch_30ms", kApart), {u"2.1", u"2.1", u"2.2", u"2.2"});
    CHECK_SAME_BYTES(f.run(kPtx2Path), golden("pyrotronix", "ptx2_sequences.ptx2"));
    CHECK(f.messages() == std::vector<std::string>{kSeparated});
  }
  SECTION("PTX2 DMX devices: the device list and the program codes") {
    // The program is stored as text in the part's custom field. The test of the channel base shows
    // how it is written: "4" becomes PRG04.
    for (const char16_t* program : {u"31", u"32"}) {
      U_map* flame = f.part((std::u16string(u"flame") + program).c_str(), 0, u"Flame");
      flame->setAtKey(S::category.get(), U_val(sym(u"Explo X2 Wave flamer")));
      flame->setAtKey(S::customPartField.get(), U_val::newText(program));
    }
    const char16_t* flames[] = {u"flame31", u"flame31", u"flame32"};
    const int32_t times[] = {4000, 4010, 4100};
    for (int i = 0; i < 3; ++i) {
      U_map* r = f.at(times[i], flames[i], u"pos11", u"10", wide(std::to_string(i + 1)).c_str(), u"ptx2_dmx_30ms");
      r->setAtKey(S::duration.get(), U_val(500));
      if (i == 0) r->setAtKey(S::lockout.get(), U_val(sym(u"3")));
    }
    // A peony among the flames: with its 3000 ms lead it fires at 4110 - 3000 = 1110, ahead of the
    // flames, which have no lead and fire from 4000 on. Its module type differs from theirs but is
    // of the same generation, so no incompatibility is reported.
    f.at(4110, u"p10003", u"pos11", u"10", u"4", u"ptx2_16ch_30ms");
    CHECK_SAME_BYTES(f.run(kPtx2Path), golden("pyrotronix", "ptx2_dmx.ptx2"));
    CHECK(f.messages() == std::vector<std::string>{kSeparated});
    // A moved shot is reported, but the script is still written.
    CHECK(f.status == ExportStatusDoneWithMessages);
  }
  // Placed after the sections, so it is checked at the end of each section's run.
  CHECK(f.endMarker == kExportEndMarker);
}

TEST_CASE("Pyrotronix DMX devices count their channels from the position's base", "[export][pyrotronix]") {
  PyrotronixFixture f;
  // The channel base is stored with the show's positions, so the exporter must be given the show
  // for it to be found.
  f.givenShow = &f.show;
  U_val base = U_val::newMap();
  base.setAtKey(S::dmxChannelBase.get(), U_val(17));
  f.show.positions = U_val::newMap();
  // pos7 is the one position with a base, and its device is written at channel 17. pos11 has no
  // entry and falls back to channel 1.
  f.show.positions.setAtKey(sym(u"pos7"), base);
  U_map* flame = f.part(u"flame", 0, u"Flame");
  flame->setAtKey(S::category.get(), U_val(sym(u"Flamer")));
  flame->setAtKey(S::customPartField.get(), U_val::newText(u"4"));
  f.at(1000, u"flame", u"pos7", u"10", u"1", u"ptx2_dmx_60ms");
  f.at(2000, u"flame", u"pos11", u"10", u"2", u"ptx2_dmx_60ms");
  // The flames have no duration, and 30 is written for both even though their modules are of the
  // 60 ms type: the frame separates shots but does not raise the minimum duration.
  CHECK_SAME_BYTES(f.run(kPtx2Path),
                   "[Project]\r\nversion=1.0\r\ntype=IN\r\n[DMX devices]\r\nFlamer 17=Flamer@17\r\n"
                   "Flamer 1=Flamer@1\r\n[Ignition data]\r\n1;A;1000;30;DMX;;;Flamer 17:PRG04;\r\n"
                   "2;A;2000;30;DMX;;;Flamer 1:PRG04;\r\n");
  CHECK(f.messages().empty());
}

TEST_CASE("Pyrotronix separates by the deciding module type's frame", "[export][pyrotronix]") {
  struct Case {
    const char16_t* type;
    const char16_t* customTemplate;
    // Both shots fire 10 ms apart, at 1000 and 1010. A 30 ms frame puts the second at 1030, a 60
    // ms frame at 1060. PTX writes this as 0:00:01.03 or 0:00:01.06, in hundredths of a second,
    // and PTX2 as plain milliseconds.
    const char* secondLine;  // the start of the second shot's line
    std::vector<std::string> messages;
  };
  // clang-format off
  const Case cases[] = {
      {u"ptx_16ch_30ms", nullptr, "2;0:00:01.03;", {kSeparated}},
      {u"ptx_16ch_60ms", nullptr, "2;0:00:01.06;", {kSeparated}},
      {u"ptx2_16ch_60ms", nullptr, "2;A;1060;", {kSeparated}},
      // Custom modules alone decide nothing: PTX, no separation.
      {u"custom_module", u"#99-#16", "2;0:00:01.01;", {}},
  };
  // clang-format on
  for (const Case& c : cases) {
    INFO(u8(c.type));
    PyrotronixFixture f;
    f.customTemplate = c.customTemplate;
    // A custom module has no controller of its own in its type name, so the template and the
    // controller are set together or not at all.
    f.customController = c.customTemplate ? S::pyrotronix.get() : nullptr;
    f.at(4000, u"p10000", u"pos11", u"10", u"1", c.type);
    f.at(4010, u"p10001", u"pos11", u"10", u"2", c.type);
    const std::string text = f.run(kPtxPath);
    // The leading line break ties the match to the start of a line, so the cue number cannot match
    // inside another field.
    CHECK(text.find(std::string("\r\n") + c.secondLine) != std::string::npos);
    CHECK(f.messages() == c.messages);
  }
}

TEST_CASE("A Pyrotronix group may not mix the two module generations", "[export][pyrotronix]") {
  PyrotronixFixture f;
  // Times and pins differ, so the mix of generations is the one thing left to report.
  f.at(4000, u"p10000", u"pos11", u"10", u"1", u"ptx2_16ch_30ms");
  f.at(5000, u"p10001", u"pos11", u"10", u"2", u"ptx_16ch_30ms");
  const std::string text = f.run(kPtx2Path);
  CHECK(f.messages() ==
        std::vector<std::string>{"Show=NULL (test case) ||Module or slat type incompatible with others"});
  // A search limited to position 0 is a test for the start of the text: despite the PTX row, the
  // script opens as PTX2.
  CHECK(text.rfind("[Project]\r\n", 0) == 0);
}

TEST_CASE("Pyrotronix sequences a track cannot name are refused, not moved", "[export][pyrotronix]") {
  SECTION("groups 1 to 4 and channels 1 to 32 only; a blank track beside named ones") {
    for (const char16_t* badTrack : {u"5.1", u"2.33", u"0.1", u"2", u"x", u" "}) {
      INFO(u8(badTrack));
      PyrotronixFixture f;
      // One bad track in the last row is enough to refuse the whole script. In turn the tracks
      // have group 5, channel 33, group 0, no channel, no number and a blank.
      setTracks(f.peonies(u"ptx2_16ch_30ms", kApart), {u"2.1", u"2.1", u"2.2", badTrack});
      CHECK(f.run(kPtx2Path).empty());
      CHECK(f.status == ExportStatusFailed);
      CHECK((f.messages() == std::vector<std::string>{"Show=NULL (test case) ||Invalid track", kSeparated}));
      // A run that only checks reports the same and keeps its text to itself.
      CHECK(f.run(kPtx2Path, ExportModeExport, false).empty());
      // An invalid track fails a run that writes, while a run that only checks ends as done with
      // messages.
      CHECK(f.status == ExportStatusDoneWithMessages);
    }
  }
  SECTION("the PTX format has no sequences: its tracks are not read") {
    PyrotronixFixture f;
    // The "x" would refuse a PTX2 script. Here the result must equal the golden file made without
    // tracks.
    setTracks(f.peonies(u"ptx_16ch_30ms", kApart), {u"2.1", u"x", u"2.2", u"2.2"});
    CHECK_SAME_BYTES(f.run(kPtxPath), golden("pyrotronix", "ptx.ptx"));
    CHECK(f.status == ExportStatusDoneWithMessages);
  }
}

TEST_CASE("Pyrotronix check modes stop after their stage with the messages found", "[export][pyrotronix]") {
  // clang-format off
  const std::vector<CheckModeCase> cases = {
      {ExportModeInvalidModuleTypes, {"Show=NULL (test case) ||Invalid module type"}},
      {ExportModeInvalidAddresses, {"Show=NULL (test case) ||Invalid address"}},
      {ExportModeMissingPartNumbers, {"Show=NULL (test case) ||Empty event"}},
      {ExportModeEventTimeConflicts, {"Show=NULL (test case) ||Multiple event times on same pin"}},
      {ExportModeEffectTimeConflicts, {}},
      {ExportModeUnalignedTimes, {"Show=NULL (test case) ||Event time rounded to resolution"}},
  };
  // clang-format on
  checkModes<PyrotronixFixture>(
      cases,
      [](PyrotronixFixture& f) {
        f.at(4000, u"p10000", u"pos11", u"10", u"1", u"ptx_16ch_30ms");
        // Serves two checks: a second time on rail 10 pin 1, and a fire time of 5005 - 3000 = 2005
        // ms, which is not a whole hundredth of a second.
        f.at(5005, u"p10000", u"pos11", u"10", u"1", u"ptx_16ch_30ms");
        f.at(6000, u"p10000", u"pos11", u"10", u"2", u"cobra_18m_10ths");
        // The type has 16 channels, so pin 99 is an invalid address.
        f.at(7000, u"p10000", u"pos11", u"10", u"99", u"ptx_16ch_30ms");
        f.at(8000, u"", u"pos11", u"10", u"3", u"ptx_16ch_30ms");
      },
      kPtxPath);
}

TEST_CASE("A Pyrotronix group without addressed rows writes an empty script", "[export][pyrotronix]") {
  PyrotronixFixture f;
  CHECK(f.run(u"").empty());
  CHECK(f.messages() == std::vector<std::string>{"||No addressed events"});
  CHECK(f.status == ExportStatusDoneWithMessages);
  // With an empty path the summary leaves out the file and begins with the controller.
  CHECK(texts(f.summary) == std::vector<std::string>{"||{{1}}. Controller: Pyrotronix; modules: {{0}}; pins: {{0}}"});
}
