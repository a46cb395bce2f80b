// The Starfire exporter: the fully and semi-automatic tables compared byte
// for byte with golden/starfire (times rounded to hundredths, sizes as
// typed, sequence pages and numbers from the tracks, joined notes), a pin
// fired twice, sequences without notes, tracks that name no sequence (the
// script refused), modules that may not be mixed and the check modes.
#include <catch.hpp>

#include "app/export/exporters/vey_starfire_exporter.h"
#include "exporter_fixture.h"
#include "golden_support.h"

namespace {

const char16_t* const kPath = u"c:\\foo\\test.star";
// Comes from the shot at 4011: it fires at 4011 - 3000 = 1011 ms, which hundredths can only hold
// as 1.01.
const std::string kRounded = "Show=NULL (test case) ||Event time rounded to resolution";

struct StarfireFixture : ExporterFixture {
  StarfireFixture() : ExporterFixture(S::starfire.get()) {
    const char16_t* numbers[] = {u"p10000", u"p10001", u"p10002", u"p10003"};
    const char16_t* names[] = {u"E-peony", u"F-peony", u"G-peony", u"H-peony"};
    // The table has columns for type and size, so the parts carry both; the size given here is
    // expected as 3" in the lines below.
    for (int i = 0; i < 4; ++i)
      sizedPart(numbers[i], 3000, names[i], 76200.0)->setAtKey(S::partType.get(), U_val(S::shell.get()));
  }
  // The five worked rows: rail 10 pins 1 to 4 and rail 11 pin 1.
  std::vector<U_map*> fiveRows(const char16_t* type) {
    // The last two rows share a time and a part but sit on different rails, so they are separate
    // pins and get a line each.
    const int32_t times[] = {4000, 4011, 4100, 4110, 4110};
    const char16_t* numbers[] = {u"p10000", u"p10001", u"p10002", u"p10003", u"p10003"};
    const char16_t* rails[] = {u"10", u"10", u"10", u"10", u"11"};
    const char16_t* pins[] = {u"1", u"2", u"3", u"4", u"1"};
    std::vector<U_map*> made;
    for (int i = 0; i < 5; ++i) {
      made.push_back(at(times[i], numbers[i], u"pos11", rails[i], pins[i], type));
      made.back()->setAtKey(S::numDevices.get(), U_val(1));
    }
    return made;
  }
};

// Writes one track per row from the front. The list may be shorter than the rows but must not be
// longer, as the index is not checked.
void setTracks(const std::vector<U_map*>& rows, std::initializer_list<const char16_t*> tracks) {
  size_t i = 0;
  for (const char16_t* track : tracks) rows[i++]->setAtKey(S::track.get(), U_val(sym(track)));
}

}  // namespace

TEST_CASE("Starfire scripts are written as the worked examples show", "[export][starfire]") {
  StarfireFixture f;
  SECTION("fully automatic: ten columns, the 4011 ms shot rounded") {
    // The golden file fixes what is written for a lockout of a digit followed by letters. The
    // semi-automatic section does the same for one with punctuation.
    f.fiveRows(u"starfire_fm")[0]->setAtKey(S::lockout.get(), U_val(sym(u"3foo")));
    CHECK_SAME_BYTES(f.run(kPath), golden("starfire", "fully_auto.star"));
    // Pin 1 is used on rails 10 and 11 and counts once for each, which makes five pins.
    CHECK(texts(f.summary) ==
          std::vector<std::string>{
              "||{{1}}. File: \"{{test.star}}\"; controller: Starfire; modules: {{2}}; pins: {{5}}"});
  }
  SECTION("semi-automatic: tracks 201 and 202 are page 2, numbers 1 and 2") {
    std::vector<U_map*> rows = f.fiveRows(u"starfire_fm_semi_auto");
    // The hundreds of a track are the page and the rest is the number: 201 is page 2, number 1.
    // Two and three rows share a sequence, and their notes differ, so the notes have to be joined.
    setTracks(rows, {u"201", u"201", u"202", u"202", u"202"});
    for (size_t i = 0; i < 5; ++i)
      rows[i]->setAtKey(S::scriptNotes.get(), U_val::newText(wide("notes" + std::to_string(i + 1)).c_str()));
    rows[0]->setAtKey(S::lockout.get(), U_val(sym(u"';,3")));
    CHECK_SAME_BYTES(f.run(kPath), golden("starfire", "semi_auto.star"));
  }
  // Holds for both sections, since they use the same five times and 4011 is the one that is not a
  // whole hundredth.
  CHECK(f.messages() == std::vector<std::string>{kRounded});
  CHECK(f.status == ExportStatusDoneWithMessages);
  CHECK(f.endMarker == kExportEndMarker);
}

TEST_CASE("Starfire writes one line a pin, at its earliest time", "[export][starfire]") {
  SECTION("rows fired together are one line") {
    StarfireFixture f;
    f.at(4000, u"p10001", u"pos11", u"10", u"1", u"starfire_fm");
    f.at(4000, u"p10000", u"pos11", u"10", u"1", u"starfire_fm");
    const std::string text = f.run(kPath);
    // Must stop the test here: without a line break the offset below would wrap round and compare
    // the wrong text.
    REQUIRE(text.find("\r\n") != std::string::npos);
    // Compares everything after the header, so a second line for the pin would fail too. The 2
    // counts both rows, and the row added first gives the part number and name.
    CHECK(text.substr(text.find("\r\n") + 2) == "10\t1\t1.00\t4.00\t2\tp10001\t(2) F-peony ...\tshell\t3\"\t\r\n");
    CHECK(f.messages().empty());
  }
  SECTION("rows at two times: one line at the earliest, reported") {
    StarfireFixture f;
    // The later row is added first, so the expected p10000 shows that the earliest time, not the
    // order of adding, chooses the row. The later one still counts in the 2.
    f.at(5000, u"p10001", u"pos11", u"10", u"1", u"starfire_fm");
    f.at(4000, u"p10000", u"pos11", u"10", u"1", u"starfire_fm");
    const std::string text = f.run(kPath);
    REQUIRE(text.find("\r\n") != std::string::npos);
    CHECK(text.substr(text.find("\r\n") + 2) == "10\t1\t1.00\t4.00\t2\tp10000\t(2) E-peony ...\tshell\t3\"\t\r\n");
    CHECK(f.messages() == std::vector<std::string>{"Show=NULL (test case) ||Multiple event times on same pin"});
  }
}

TEST_CASE("A Starfire sequence without notes is named Notes; times count from its start", "[export][starfire]") {
  StarfireFixture f;
  std::vector<U_map*> rows = f.fiveRows(u"starfire_fm_semi_auto");
  // Track 932 gets the earliest row and 101 starts later, so order by track and order by time
  // disagree.
  setTracks(rows, {u"932", u"101", u"932", u"101", u"101"});
  // The same note on two rows of sequence 101 is written once, as "b", and also stands on the line
  // of the row at 4011, which has no note of its own.
  rows[3]->setAtKey(S::scriptNotes.get(), U_val::newText(u"b"));
  rows[4]->setAtKey(S::scriptNotes.get(), U_val::newText(u"b"));
  const std::string text = f.run(kPath);
  // Sequences in track order: 101 (the rows at 4011, 4110, 4110), then 932
  // (4000, 4100).
  CHECK(text.find("\r\n10\t2\t0.00\t3.00\t1\tp10001\tF-peony\tshell\t3\"\t\tb\t1\t01\r\n") != std::string::npos);
  // Sequence 101 starts at 1.01, the rounded fire time of its first row. This row fires at 1.11,
  // so it is written at 0.10, and its effect comes 3.00 later at 3.10.
  CHECK(text.find("\r\n11\t1\t0.10\t3.10\t1\tp10003\tH-peony\tshell\t3\"\t\tb\t1\t01\r\n") != std::string::npos);
  CHECK(text.find("\r\n10\t3\t0.10\t3.10\t1\tp10002\tG-peony\tshell\t3\"\t\tNotes\t9\t32\r\n") != std::string::npos);
  // Compares the first line of each sequence: 101 must come first although 932 holds the earliest
  // shot.
  CHECK(text.find("\t9\t32\r\n") > text.find("\t1\t01\r\n"));
}

TEST_CASE("Starfire tracks that name no sequence refuse the script", "[export][starfire]") {
  // Pages 1 to 9 (the hundreds), numbers 1 to 32 (the rest).
  for (const char16_t* badTrack : {u"1500", u"1000", u"200", u"233", u"99", u"5", u"x", u" "}) {
    INFO(u8(badTrack));
    StarfireFixture f;
    // In turn the last track has page 15, page 10, number 0 on page 2, number 33, page 0 twice, no
    // number and a blank. That one row refuses the script for all five.
    setTracks(f.fiveRows(u"starfire_fm_semi_auto"), {u"201", u"201", u"202", u"202", badTrack});
    CHECK(f.run(kPath).empty());
    CHECK(f.status == ExportStatusFailed);
    CHECK((f.messages() == std::vector<std::string>{kRounded, "Show=NULL (test case) ||Invalid track"}));
  }
}

TEST_CASE("Starfire groups may not mix fully and semi-automatic modules", "[export][starfire]") {
  StarfireFixture f;
  f.at(4000, u"p10000", u"pos11", u"10", u"1", u"starfire_fm");
  // On its own pin and at its own time, so the two module types are the one conflict.
  f.at(5000, u"p10001", u"pos11", u"10", u"2", u"starfire_fm_semi_auto");
  f.run(kPath);
  CHECK(f.messages() ==
        std::vector<std::string>{"Show=NULL (test case) ||Module or slat type incompatible with others"});
}

TEST_CASE("Starfire check modes stop after their stage with the messages found", "[export][starfire]") {
  // clang-format off
  const std::vector<CheckModeCase> cases = {
      {ExportModeInvalidModuleTypes, {"Show=NULL (test case) ||Invalid module type"}},
      {ExportModeInvalidAddresses, {"Show=NULL (test case) ||Invalid address"}},
      {ExportModeMissingPartNumbers, {"Show=NULL (test case) ||Empty event"}},
      {ExportModeEventTimeConflicts, {"Show=NULL (test case) ||Multiple event times on same pin"}},
      {ExportModeEffectTimeConflicts, {"Show=NULL (test case) ||Multiple event times on same pin",
                                       "Show=NULL (test case) ||Multiple effect times on same pin"}},
      {ExportModeUnalignedTimes, {"Show=NULL (test case) ||Multiple event times on same pin"}},
  };
  // clang-format on
  checkModes<StarfireFixture>(
      cases,
      [](StarfireFixture& f) {
        f.at(4000, u"p10000", u"pos11", u"10", u"1", u"starfire_fm");
        // A second time on rail 10 pin 1. The fire times 1000 and 2000 and the effect times 4000
        // and 5000 both differ, so the effect time check gives two messages. Both times are whole
        // hundredths, so the check for unaligned times adds no rounding message.
        f.at(5000, u"p10000", u"pos11", u"10", u"1", u"starfire_fm");
        // A module type of another controller, for the check of module types.
        f.at(6000, u"p10000", u"pos11", u"10", u"2", u"cobra_18m_10ths");
        f.at(7000, u"p10000", u"pos11", u"10", u"99", u"starfire_fm");
        f.at(8000, u"", u"pos11", u"10", u"3", u"starfire_fm");
      },
      kPath);
}
