// The tab-separated exporter: the worked tables compared byte for byte with
// golden/csv/ (UTF-8, CR LF), tracks, rail addresses that cannot break the
// table, the check modes and the summary.
#include <catch.hpp>

#include "app/export/exporters/vey_csv_exporter.h"
#include "exporter_fixture.h"
#include "golden_support.h"

namespace {

const char16_t* const kPath = u"c:\\foo\\test.csv";

struct CsvFixture : ExporterFixture {
  CsvFixture() : ExporterFixture(S::csv.get()) {
    sizedPart(u"p10000", 3000, u"E-peony", 76200.0);
    sizedPart(u"p10001", 3000, u"F-peony", 76200.0);
    sizedPart(u"p10002", 3000, u"G-peony", 76200.0);
    sizedPart(u"p10003", 3000, u"H-peony", 76200.0);
  }
  // The five rows of the worked tables: four pins of rail 10 and one of
  // rail 11, each with one device.
  std::vector<U_map*> peonies(const char16_t* position, const char16_t* const moduleTypes[5],
                              const char16_t* const rails[5]) {
    // 4110 occurs twice, on pin 4 of rail 10 and pin 1 of rail 11, which gives two pins at one
    // firing time. 4011 needs all three decimals of a second and is still not reported as rounded.
    const int32_t times[] = {4000, 4011, 4100, 4110, 4110};
    const char16_t* partNumbers[] = {u"p10000", u"p10001", u"p10002", u"p10003", u"p10003"};
    const char16_t* pins[] = {u"1", u"2", u"3", u"4", u"1"};
    std::vector<U_map*> made;
    for (int i = 0; i < 5; ++i) {
      U_map* r = at(times[i], partNumbers[i], position, rails[i], pins[i], moduleTypes[i]);
      r->setAtKey(S::numDevices.get(), U_val(1));
      // The last two rows get no duration and the first alone gets a lockout and notes, so the
      // tables cover rows with and without them.
      if (i < 3) r->setAtKey(S::duration.get(), U_val(500));
      made.push_back(r);
    }
    made[0]->setAtKey(S::lockout.get(), U_val(sym(u"3")));
    made[0]->setAtKey(S::scriptNotes.get(), U_val::newText(u"notes"));
    return made;
  }
};

const char16_t* const kPlain[5] = {u"csv_16ch", u"csv_16ch", u"csv_16ch", u"csv_16ch", u"csv_16ch"};
const char16_t* const kSlatted[5] = {u"csv_16ch_slats", u"csv_16ch_slats", u"csv_16ch_slats", u"csv_16ch", u"csv_16ch"};
const char16_t* const kPlainRails[5] = {u"10", u"10", u"10", u"10", u"11"};
// Matched to kSlatted by index: the rows on slatted modules name a slat after the dash, the others
// do not. 10-A, 10-B and 10 are one module, so the summary still counts two.
const char16_t* const kSlatRails[5] = {u"10-A", u"10-B", u"10-B", u"10", u"11"};

void setTracks(const std::vector<U_map*>& rows) {
  // There are five tracks, so the list must not be longer than the one from peonies(). The lockout
  // set below replaces the 3 given there with one that holds a quote and separators.
  const char16_t* tracks[] = {u"1", u"1", u"3", u"3", u"3"};
  for (size_t i = 0; i < rows.size(); ++i) rows[i]->setAtKey(S::track.get(), U_val(sym(tracks[i])));
  rows[0]->setAtKey(S::lockout.get(), U_val(sym(u"';,3")));
}

}  // namespace

TEST_CASE("Tab-separated tables are written as the worked examples show", "[export][csv]") {
  // Catch runs the test from the top for each section, so each starts with a new fixture, and the
  // checks after the sections apply to all three.
  CsvFixture f;
  SECTION("no tracks: cues number the firing times, which are absolute") {
    f.peonies(u"p\u00F4s11", kPlain, kPlainRails);
    CHECK_SAME_BYTES(f.run(kPath), golden("csv", "no_tracks.csv"));
  }
  SECTION("tracks: the cue is the track, times count from the track's first") {
    setTracks(f.peonies(u"pos11", kPlain, kPlainRails));
    CHECK_SAME_BYTES(f.run(kPath), golden("csv", "tracks.csv"));
  }
  SECTION("slatted modules: rail and pin addresses as the rows wrote them") {
    setTracks(f.peonies(u"pos11", kSlatted, kSlatRails));
    CHECK_SAME_BYTES(f.run(kPath), golden("csv", "slats.csv"));
  }
  CHECK(f.messages().empty());
  CHECK(f.status == ExportStatusDone);
  CHECK(texts(f.summary) ==
        std::vector<std::string>{"||{{1}}. File: \"{{test.csv}}\"; controller: CSV; modules: {{2}}; pins: {{5}}"});
}

TEST_CASE("A tab-separated group without rows writes the heading alone", "[export][csv]") {
  CsvFixture f;
  CHECK_SAME_BYTES(f.run(kPath), golden("csv", "no_rows.csv"));
  CHECK(f.messages() == std::vector<std::string>{"||No addressed events"});
  CHECK(f.status == ExportStatusDoneWithMessages);
  // After this second run the summary holds the line of this run alone, without a file name
  // because the path is empty.
  f.run(u"");
  CHECK(texts(f.summary) == std::vector<std::string>{"||{{1}}. Controller: CSV; modules: {{0}}; pins: {{0}}"});
}

TEST_CASE("No text field breaks the tab-separated table", "[export][csv]") {
  // The rail address reads as far as its template goes: what follows it
  // reaches the exporter and must not split the line.
  struct Case {
    const char16_t* moduleType;
    const char16_t* rail;
    const char* field;
  };
  // clang-format off
  const Case cases[] = {{u"csv_16ch_slats", u"10-A", "10-A"}, {u"csv_16ch_slats", u"10-A\t", "10-A"},
                        {u"csv_16ch_slats", u"10-A\r\n", "10-A"}, {u"csv_16ch", u"10\n", "10"}};
  // clang-format on
  for (const Case& c : cases) {
    INFO(visibleText(u8(c.rail)));
    CsvFixture f;
    // The tab, the semicolon and the line feed are dropped, which leaves RedPeony(2). The tabs in
    // the position and the notes go the same way.
    f.part(u"odd", 0, u"Red\tPeony;\n(2)");
    U_map* r = f.at(1000, u"odd", u"pos\t1", c.rail, u"1", c.moduleType);
    r->setAtKey(S::scriptNotes.get(), U_val::newText(u"a\tb"));
    const std::string text = f.run(kPath);
    // The address must have been accepted, or there would be no line to compare.
    REQUIRE(f.messages().empty());
    // Skips the heading. What remains must be the one row exactly, so a stray tab or line end from
    // any field fails the comparison.
    const std::string line = text.substr(text.find("\r\n") + 2);
    CHECK_SAME_BYTES(line, "1\t00:00:01.000\t0.0\t00:00:01.000\t0.0\t1\tRedPeony(2)\t\tpos1\t" + std::string(c.field) +
                               "\t1\t|\t\tab\todd\r\n");
  }
}

TEST_CASE("Tab-separated rows without a usable track go to the first free one", "[export][csv]") {
  CsvFixture f;
  f.part(u"a", 0, u"A");
  // 0 is a valid track here and keeps its row apart. The x and the missing track both go to track
  // 1, with one message.
  f.at(1000, u"a", u"pos11", u"10", u"1", u"csv_16ch")->setAtKey(S::track.get(), U_val(sym(u"0")));
  f.at(2000, u"a", u"pos11", u"10", u"2", u"csv_16ch")->setAtKey(S::track.get(), U_val(sym(u"x")));
  f.at(3000, u"a", u"pos11", u"10", u"3", u"csv_16ch");
  const std::string text = f.run(kPath);
  CHECK(f.messages() == std::vector<std::string>{"Show=NULL (test case) ||Invalid track"});
  CHECK(f.status == ExportStatusDoneWithMessages);
  // Times count from the first row of track 1, the one at 2000: 2000 - 2000 = 0 and 3000 - 2000 =
  // 1 second. With the row at 1000 in the same track they would be 1 and 2 seconds.
  CHECK(text.find("\r\n1\t00:00:00.000\t0.0\t00:00:00.000\t0.0\t1\tA\t\tpos11\t10\t2\t") != std::string::npos);
  CHECK(text.find("\r\n1\t00:00:01.000\t0.0\t00:00:01.000\t0.0\t1\tA\t\tpos11\t10\t3\t") != std::string::npos);
}

TEST_CASE("Tab-separated check modes stop after their stage with the messages found", "[export][csv]") {
  // clang-format off
  const std::vector<CheckModeCase> cases = {
      {ExportModeInvalidModuleTypes, {"Show=NULL (test case) ||Invalid module type"}},
      {ExportModeInvalidAddresses, {"Show=NULL (test case) ||Invalid address"}},
      {ExportModeMissingPartNumbers, {"Show=NULL (test case) ||Empty event"}},
      {ExportModeEventTimeConflicts, {"Show=NULL (test case) ||Multiple event times on same pin"}},
      {ExportModeEffectTimeConflicts, {"Show=NULL (test case) ||Multiple effect times on same pin"}},
      {ExportModeUnalignedTimes, {}},
  };
  // clang-format on
  checkModes<CsvFixture>(
      cases,
      [](CsvFixture& f) {
        // The table writes milliseconds, so 2005 needs no rounding and the mode for unaligned
        // times finds nothing. On pin 2 the p10000 row fires 3000 ahead of its effect, 5005 - 3000
        // = 2005, together with the row before it, so only their effect times clash. Pin 1, fired
        // at 1000 and 2005, gives the event time conflict.
        f.part(u"a");
        f.at(1000, u"a", u"pos11", u"10", u"1", u"csv_16ch");
        f.at(2005, u"a", u"pos11", u"10", u"1", u"csv_16ch");
        f.at(2005, u"a", u"pos11", u"10", u"2", u"csv_16ch");
        f.at(5005, u"p10000", u"pos11", u"10", u"2", u"csv_16ch");
        f.at(3000, u"a", u"pos11", u"10", u"3", u"cobra_18m_10ths");
        f.at(4000, u"a", u"pos11", u"10", u"99", u"csv_16ch");
        f.at(5000, u"", u"pos11", u"10", u"4", u"csv_16ch");
      },
      kPath);
}
