// The Galaxis exporter: the version 2.4 worked script compared byte for
// byte with golden/galaxis/ (code page 1252, CR LF), the Start Show record,
// cues shared by one time and split into steps, flame units kept apart,
// the fixed-size version 2.6 file and its tables, the angle texts, an empty
// group and the check modes.
#include <catch.hpp>

#include <cstdio>

#include "app/export/exporters/vey_galaxis_exporter.h"
#include "exporter_fixture.h"
#include "golden_support.h"
#include "u/math/u_math.h"

namespace {

// Drives the Galaxis exporter with small shows and reads the written bytes back as lines. A test
// adds parts and rows, calls run, cuts the result with linesOf and picks fields with recordLine,
// which counts on three header lines followed by 70 lines a record. Records carry the firing time,
// the row's time less its part's delay, so p1 at 4000 ms fires at 1000 ms. The version 2.6 tests
// walk on behind the records with a running index, so each step there has to equal the size of the
// table just passed.
const char16_t* const kPath = u"c:\\foo\\test.gs2";

struct GalaxisFixture : ExporterFixture {
  // The 3000 ms delay lets a row at 3000 ms fire at 0, the case without a Start Show record.
  GalaxisFixture() : ExporterFixture(S::galaxis.get()) {
    part(u"p1", 3000);
    part(u"p2", 3000);
  }
  // The two pins of the worked example: module 3, pins 1 and 2 at 4000 and
  // 5000 ms, delayed 3 s.
  void twoPins(const char16_t* moduleType) {
    at(4000, u"p1", u"pos", u"3", u"1", moduleType);
    at(5000, u"p2", u"pos", u"3", u"2", moduleType);
  }
};

// The lines of written bytes (CR LF cut); a last line without CR LF is kept.
std::vector<std::string> linesOf(const std::string& bytes) {
  std::vector<std::string> out;
  size_t start = 0;
  // Two CR LF in a row give an empty line between them. Dropping it would shift the fields that
  // recordLine finds by position.
  for (size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
    out.push_back(bytes.substr(start, end - start));
  // Bytes that end in CR LF add no further line, so for such a file the number of lines equals
  // countCrLf.
  if (start < bytes.size()) out.push_back(bytes.substr(start));
  return out;
}

// Line n (from 1) of record r (from 0).
std::string recordLine(const std::vector<std::string>& lines, size_t r, size_t n) {
  const size_t at = 3 + r * 70 + n - 1;
  // On a script that is too short the marker makes even a check for an empty field fail, where an
  // empty text would let it pass.
  return at < lines.size() ? lines[at] : "<none>";
}

size_t countCrLf(const std::string& bytes) {
  size_t count = 0;
  // Moves on by 2, the length of the match, so that each CR LF is counted once.
  for (size_t at = 0; (at = bytes.find("\r\n", at)) != std::string::npos; at += 2) ++count;
  return count;
}

}  // namespace

TEST_CASE("Galaxis 2.4 scripts are written as the worked example shows", "[export][galaxis]") {
  GalaxisFixture f;
  f.twoPins(u"galaxis_10ch");
  CHECK_SAME_BYTES(f.run(kPath), golden("galaxis", "v24_two_pins.gs2"));
  CHECK(f.messages().empty());
  CHECK(f.status == ExportStatusDone);
  CHECK(texts(f.summary) ==
        std::vector<std::string>{"||{{1}}. File: \"{{test.gs2}}\"; controller: Galaxis; modules: {{1}}; pins: {{2}}"});
}

TEST_CASE("Galaxis cues: the Start Show record, shared times and steps", "[export][galaxis]") {
  SECTION("a show starting at 0 has no Start Show record") {
    GalaxisFixture f;
    f.at(3000, u"p1", u"pos", u"3", u"1", u"galaxis_10ch");
    // The firing lies at 3000 - 3000 = 0, so record 0 is the effect itself. The line count below
    // leaves room for this one record: 3 + 70 + 1 = 74.
    const auto lines = linesOf(f.run(kPath));
    CHECK(lines[2] == "10001");
    CHECK(recordLine(lines, 0, 1) == "1");
    CHECK(recordLine(lines, 0, 3) == "0");
    CHECK(recordLine(lines, 0, 31) == "10000");
    CHECK(lines.size() == 3 + 70 + 1);
  }
  SECTION("two pins at one time share a cue; the first carries the time to the next cue") {
    GalaxisFixture f;
    f.at(3000, u"p1", u"pos", u"3", u"1", u"galaxis_10ch");
    f.at(3000, u"p1", u"pos", u"3", u"2", u"galaxis_10ch");
    f.at(5500, u"p1", u"pos", u"3", u"3", u"galaxis_10ch");
    const auto lines = linesOf(f.run(kPath));
    const std::vector<std::string> cues = {recordLine(lines, 0, 1), recordLine(lines, 1, 1), recordLine(lines, 2, 1)};
    CHECK((cues == std::vector<std::string>{"1", "1", "2"}));
    const std::vector<std::string> dts = {recordLine(lines, 0, 2), recordLine(lines, 1, 2), recordLine(lines, 2, 2)};
    CHECK((dts == std::vector<std::string>{"250", "", ""}));
  }
  SECTION("with steppers a firing 200 ms after the cue's first is its step") {
    GalaxisFixture f;
    // Less the delay, the three rows fire at 1000, 1200 and 1600 ms.
    f.at(4000, u"p1", u"pos", u"3", u"1", u"galaxis_10ch_steppers");
    f.at(4200, u"p1", u"pos", u"3", u"2", u"galaxis_10ch_steppers");
    f.at(4600, u"p1", u"pos", u"3", u"3", u"galaxis_10ch_steppers");
    const auto lines = linesOf(f.run(kPath));
    // Record 0 is the Start Show record; the cue opens at record 1 (10001).
    CHECK(recordLine(lines, 1, 1) == "2");
    // Cue 2 runs until cue 3 opens: 1600 - 1000 = 600 ms, or 60 hundredths. The step at 1200 ms
    // opens no cue and does not shorten this.
    CHECK(recordLine(lines, 1, 2) == "60");
    CHECK(recordLine(lines, 2, 1) == "");
    CHECK(recordLine(lines, 2, 9) == "2:10001");
    CHECK(recordLine(lines, 2, 10) == "20");
    // 600 ms after the cue's first firing is too late for a step, so this record opens a cue.
    CHECK(recordLine(lines, 3, 1) == "3");
    CHECK(recordLine(lines, 3, 9) == "");
  }
  SECTION("without steppers the same firings are three cues") {
    GalaxisFixture f;
    f.at(4000, u"p1", u"pos", u"3", u"1", u"galaxis_10ch");
    f.at(4200, u"p1", u"pos", u"3", u"2", u"galaxis_10ch");
    const auto lines = linesOf(f.run(kPath));
    // Start Show is cue 1 and the first firing cue 2, so the firing 200 ms later gets a number of
    // its own here.
    CHECK(recordLine(lines, 2, 1) == "3");
    CHECK(recordLine(lines, 2, 9) == "");
  }
}

TEST_CASE("Shots on one Galaxis flame unit lie 0.3 s apart", "[export][galaxis]") {
  GalaxisFixture f;
  // No delay, so the row times are the firing times.
  f.part(u"flame", 0);
  f.at(1000, u"flame", u"pos", u"5", u"1", u"galaxis_flame");
  f.at(1100, u"flame", u"pos", u"5", u"2", u"galaxis_flame");
  // Another unit's shot is not moved.
  f.at(1100, u"flame", u"pos", u"6", u"1", u"galaxis_flame");
  const auto lines = linesOf(f.run(kPath));
  CHECK(f.messages() == std::vector<std::string>{
                            "Show=NULL (test case) ||Times slightly separated because shots-on-module limitation"});
  // Start Show, 1.00 s, 1.10 s (unit 6), 1.30 s (unit 5, moved).
  const std::vector<std::string> times = {recordLine(lines, 1, 3), recordLine(lines, 2, 3), recordLine(lines, 3, 3)};
  // Unit 5's second shot goes to 1000 + 300 = 1300 ms. The records follow the moved times, which
  // puts unit 6's shot before it.
  CHECK((times == std::vector<std::string>{"100", "110", "130"}));
  CHECK(recordLine(lines, 3, 29) == "5");
  CHECK(recordLine(lines, 3, 30) == "2");
}

TEST_CASE("Galaxis records carry the effect's texts and angle", "[export][galaxis]") {
  struct Case {
    double tilt;
    const char* angle;
  };
  // The sign picks the letter, F below zero and H above, and the degrees are rounded: 30.4 gives
  // 30. A tilt that rounds to 0, such as -0.5, leaves the text empty.
  const Case cases[] = {{-30, "30dF"}, {30.4, "30dH"}, {0.4, ""}, {-0.5, ""}};
  for (const Case& c : cases) {
    INFO("tilt " << c.tilt);
    GalaxisFixture f;
    U_map* p = f.sizedPart(u"shell", 0, u"2 (3) Red, \"big\"", 76200.0);
    p->setAtKey(S::vdl.get(), U_val::newText(u"red peony"));
    U_map* r = f.at(2000, u"shell", u"pos;A", u"3", u"4", u"galaxis_10ch");
    r->setAtKey(S::tilt.get(), U_val(c.tilt));
    r->setAtKey(S::duration.get(), U_val(1234));
    r->setAtKey(S::numDevices.get(), U_val(3));
    const auto lines = linesOf(f.run(kPath));
    // Record 0 is Start Show, because the row fires at 2000 ms. The duration of 1234 ms is written
    // in seconds with a decimal comma and two places.
    CHECK(recordLine(lines, 1, 6) == "1,23");
    // The leading count and size, the comma and the quotes are gone from the description.
    CHECK(recordLine(lines, 1, 12) == "Red big");
    CHECK(recordLine(lines, 1, 13) == "red peony");
    // 76200 micrometres are 3 inches.
    CHECK(recordLine(lines, 1, 14) == "3\"");
    CHECK(recordLine(lines, 1, 22) == "3");
    // The semicolon is dropped from the position's name.
    CHECK(recordLine(lines, 1, 23) == "posA");
    CHECK(recordLine(lines, 1, 24) == c.angle);
    CHECK(recordLine(lines, 1, 43) == "shell");
  }
}

TEST_CASE("A Galaxis 2.6 file has its fixed size and tables", "[export][galaxis]") {
  GalaxisFixture f;
  SECTION("one cue: 1,094,778 lines, the first records as in version 2.4") {
    f.twoPins(u"galaxis_10ch_v2p6");
    // Exports into a real folder instead of calling run, so the bytes counted are those read back
    // from disk.
    const std::string dir = newScratchFolder();
    const std::u16string path = wide(dir + "/show.gs2");
    REQUIRE(f.manager.exportScript(&f.show, path.c_str(), &f.problems, &f.summary, &f.status, false,
                                   ExportModeExport) == 0);
    const std::string bytes = fileText(dir + "/show.gs2");
    CHECK(countCrLf(bytes) == 1094778);
    CHECK(bytes.size() >= 2);
    // The last line is empty but has its own CR LF.
    CHECK(bytes.substr(bytes.size() - 4) == "\r\n\r\n");
    const std::string v24 = golden("galaxis", "v24_two_pins.gs2");
    // The same records after a header of its own.
    const size_t v24Header = std::string("V2\r\n").size();
    const size_t header = std::string("V2.6\r\n").size();
    CHECK(bytes.substr(0, header) == "V2.6\r\n");
    // The headers are 6 and 4 bytes long, so each side starts behind its own. The last two bytes
    // of the 2.4 script are left out of the comparison.
    CHECK(bytes.substr(header, v24.size() - v24Header - 2) == v24.substr(v24Header, v24.size() - v24Header - 2));
  }
  SECTION("positions, modules, device kinds, lockouts, headings and coordinates") {
    // Gives the run the show whose positionList is set below, the source of west's heading and
    // coordinates.
    f.givenShow = &f.show;
    f.part(u"f", 0);
    struct Row {
      const char16_t *position, *rail, *type, *lockout;
    };
    // The rows are unsorted, name west's module 4 twice and use module 2 at both positions, so the
    // tables have to sort, merge and share.
    const Row rows[] = {
        {u"west", u"4", u"galaxis_10ch_v2p6", u"b"},     {u"west", u"2", u"galaxis_100ch_v2p6", u"Q"},
        {u"east", u"7", u"galaxis_flame_v2p6", nullptr}, {u"west", u"4", u"galaxis_10ch_v2p6", u"AB"},
        {u"east", u"2", u"galaxis_100ch_v2p6", u"c"},
    };
    int32_t time = 1000;
    int pin = 1;
    for (const Row& r : rows) {
      std::u16string pinText = U_string::fromUtf8String(std::to_string(pin++));
      U_map* made = f.at(time += 1000, u"f", r.position, r.rail, pinText.c_str(), r.type);
      if (r.lockout) made->setAtKey(S::lockout.get(), U_val(sym(r.lockout)));
    }
    Vey_exportShowApi::Position west{sym(u"west"), 1.5, -0.25, 12.3456, 3, U_fori()};
    U_math::quaternionFromHprDegrees(west.rotation, -30, 0, 0);
    f.show.positionList = {west};
    const auto lines = linesOf(f.run(kPath));
    REQUIRE(lines.size() == 1094778);
    // The records take 15000 x 70 lines whether used or not, so the position names start at index
    // 1050003.
    size_t at = 3 + 15000 * 70;
    CHECK(lines[at] == "east");
    CHECK(lines[at + 1] == "west");
    CHECK(lines[at + 2] == "");
    at += 1000;
    // Each position has ten places, filled with its module numbers in rising order and then with
    // 0. West's block follows east's and holds module 4 once, though two rows name it.
    const std::vector<std::string> eastModules(lines.begin() + long(at), lines.begin() + long(at) + 10);
    CHECK((eastModules == std::vector<std::string>{"2", "7", "0", "0", "0", "0", "0", "0", "0", "0"}));
    CHECK(lines[at + 10] == "2");
    CHECK(lines[at + 11] == "4");
    CHECK(lines[at + 12] == "0");
    // The last place of the thousandth block: blocks without a position are filled with 0 too.
    CHECK(lines[at + 9999] == "0");
    at += 10000;
    // A device kind stands at the same index as its module in the table before: 8 for the 100
    // channel types, 9 for flame, 6 for 10 channels.
    CHECK(lines[at] == "8");
    CHECK(lines[at + 1] == "9");
    CHECK(lines[at + 10] == "8");
    CHECK(lines[at + 11] == "6");
    at += 10000;
    // Lockouts of modules 1 to 1000: "b" gives B; "Q", "AB" and none give A.
    const std::vector<std::string> lockouts(lines.begin() + long(at), lines.begin() + long(at) + 8);
    // The index is the module number less 1, so both positions' rows meet in module 2. There c,
    // the later row, wins over Q; in module 4 b, the earlier row, wins over AB.
    CHECK((lockouts == std::vector<std::string>{"", "C", "", "B", "", "", "A", ""}));
    at += 1000;
    // Headings, then x, y and z times 1000: east is not in the show.
    CHECK(lines[at] == "0");
    // West's heading of -30 degrees is written as 360 - 30 = 330.
    CHECK(lines[at + 1] == "330");
    CHECK(lines[at + 2] == "");
    CHECK(lines[at + 1000] == "0");
    CHECK(lines[at + 1001] == "1500");
    // West is entry 1 in each table of 1000, so its y is at 2000 + 1 and its z at 3000 + 1, where
    // 12345.6 is rounded to 12346.
    CHECK(lines[at + 2001] == "-250");
    CHECK(lines[at + 3001] == "12346");
    CHECK(lines[at + 3002] == "");
  }
}

TEST_CASE("A Galaxis 2.6 file holds 1000 positions and says when it leaves more out", "[export][galaxis]") {
  struct Case {
    int positions;
    std::vector<std::string> messages;
  };
  const std::string tooMany = "||Too many positions for this file; positions after the first 1000 are left out.";
  for (const Case& c : {Case{1000, {}}, Case{1001, {tooMany}}}) {
    INFO(c.positions << " positions");
    GalaxisFixture f;
    // Positions p0000 ... sort in row order; each has a pin of its own.
    for (int i = 0; i < c.positions; ++i) {
      char name[16];
      // The padding keeps text order equal to row order; without it p10 would sort before p2.
      std::snprintf(name, sizeof name, "p%04d", i);
      // A module takes 100 rows: row 999 is module 10, pin 100, and row 1000 is module 11, pin 1.
      const std::u16string position = wide(name), rail = wide(std::to_string(i / 100 + 1)),
                           pin = wide(std::to_string(i % 100 + 1));
      f.at(4000 + 1000 * i, u"p1", position.c_str(), rail.c_str(), pin.c_str(), u"galaxis_100ch_v2p6");
    }
    const auto lines = linesOf(f.run(kPath));
    CHECK(f.messages() == c.messages);
    CHECK(f.status == (c.messages.empty() ? ExportStatusDone : ExportStatusDoneWithMessages));
    // The script is written whole all the same, its table full.
    REQUIRE(lines.size() == 1094778);
    // Both cases fill the table exactly; p1000 gets no place, and the module blocks still start
    // right after p0999.
    const size_t at = 3 + 15000 * 70;
    CHECK(lines[at] == "p0000");
    CHECK(lines[at + 999] == "p0999");
    // Then the module blocks, p0000's first: module 1.
    CHECK(lines[at + 1000] == "1");
  }
}

TEST_CASE("A Galaxis group without addressed rows writes the 2.4 header", "[export][galaxis]") {
  GalaxisFixture f;
  // No row names a module type here, so nothing asks for the version 2.6 form.
  CHECK_SAME_BYTES(f.run(kPath), golden("galaxis", "no_rows.gs2"));
  CHECK(f.messages() == std::vector<std::string>{"||No addressed events"});
  CHECK(f.status == ExportStatusDoneWithMessages);
}

TEST_CASE("Galaxis check modes stop after their stage", "[export][galaxis]") {
  // clang-format off
  checkModes<GalaxisFixture>(
      {{ExportModeInvalidModuleTypes, {"Show=NULL (test case) ||Invalid module type",
                                       "Show=NULL (test case) ||Module or slat type incompatible with others"}},
       {ExportModeInvalidAddresses, {"Show=NULL (test case) ||Invalid address",
                                     "Show=NULL (test case) ||Module or slat type incompatible with others"}},
       {ExportModeMissingPartNumbers, {"Show=NULL (test case) ||Module or slat type incompatible with others",
                                       "Show=NULL (test case) ||Empty event"}},
       {ExportModeEventTimeConflicts, {"Show=NULL (test case) ||Multiple event times on same pin"}},
       {ExportModeEffectTimeConflicts, {"Show=NULL (test case) ||Multiple effect times on same pin"}},
       {ExportModeUnalignedTimes, {"Show=NULL (test case) ||Multiple event times on same pin",
                                   "Show=NULL (test case) ||Event time rounded to resolution"}}},
      [](GalaxisFixture& f) {
        f.at(4000, u"p1", u"pos", u"3", u"1", u"galaxis_10ch");
        // Pin 1 again, 2 s later: the source of both messages about several times on one pin.
        f.at(6000, u"p1", u"pos", u"3", u"1", u"galaxis_10ch");
        // Less the delay this fires at 3005 ms, between two hundredths, so it is rounded.
        f.at(6005, u"p1", u"pos", u"3", u"2", u"galaxis_10ch");
        // A module type of another controller is the invalid one.
        f.at(6000, u"p1", u"pos", u"3", u"3", u"cobra_18m_10ths");
        // A version 2.6 type among 2.4 types is valid alone but gives the message about
        // incompatible types.
        f.at(6000, u"p1", u"pos", u"3", u"4", u"galaxis_10ch_v2p6");
        // A module of 10 channels has no pin 99.
        f.at(7000, u"p1", u"pos", u"3", u"99", u"galaxis_10ch");
        f.at(8000, u"", u"pos", u"3", u"5", u"galaxis_10ch");
      },
      kPath);
  // clang-format on
}
