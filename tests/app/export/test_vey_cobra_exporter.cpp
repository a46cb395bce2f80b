// The Cobra exporter: the worked scripts compared byte for byte with
// golden/cobra/ (ASCII, the exporter's own CR LF), tracks of semi-automatic
// and fully automatic scripts, the module types it refuses, the positions
// block of a show, the check modes and the summary.
#include <catch.hpp>

#include "app/export/exporters/vey_cobra_exporter.h"
#include "exporter_fixture.h"
#include "golden_support.h"

namespace {

// The summary names test.csv without its directory; an empty path leaves the file out of it
// altogether.
const char16_t* const kPath = u"c:\\foo\\test.csv";

// The constructor makes parts and no rows, so a fixture used as it is gives the script of an empty
// group. The methods add to the rows already there, which is why the cases below each get a
// fixture of their own.
struct CobraFixture : ExporterFixture {
  CobraFixture() : ExporterFixture(S::cobra.get()) {
    const char16_t* peonies[][2] = {
        {u"p10000", u"E-peony"}, {u"p10001", u"F-peony"}, {u"p10002", u"G-peony"}, {u"p10003", u"H-peony"}};
    for (const auto& p : peonies)
      sizedPart(p[0], 3000, p[1], 76200.0)->setAtKey(S::partType.get(), U_val(S::shell.get()));
    parts()->mapAtKey(sym(u"p10000"))->setAtKey(S::duration.get(), U_val(1500));
    const char16_t* letters = u"abcdefgh";
    for (int i = 0; i < 8; ++i) {
      const std::u16string number = u"p" + std::u16string(1, letters[i]);
      const std::u16string description = std::u16string(1, letters[i]) + u"-peony";
      part(number.c_str(), 0, description.c_str());
    }
    part(u"p1", 0, u"3\"x-peony");
    part(u"p2", 0, u"2-peony");
    part(u"p3", 0, u"3-peony");
    part(u"p4", 0, u"4-peony");
    // Fifty times ten digits give a description of 500 characters for the long description script.
    std::u16string digits;
    for (int i = 0; i < 50; ++i) digits += u"0123456789";
    part(u"plong", 0, digits.c_str());
    // Both take the description and the duration of p10000, so the pulse script can show what the
    // type changes.
    for (const char16_t* type : {u"flame", u"other_effect"}) {
      // The conversion to a string makes this a comparison of texts; two plain pointers would be
      // compared by address.
      U_map* made = part(type == std::u16string(u"flame") ? u"p10000flame" : u"p10000other", 3000, u"E-peony");
      made->setAtKey(S::partType.get(), U_val(sym(type)));
      made->setAtKey(S::duration.get(), U_val(1500));
    }
  }
  // A row at pos11 on rail 10 unless said otherwise; a track of null: none.
  U_map* cue(int32_t time, const char16_t* partNumber, const char16_t* pin, const char16_t* track,
             const char16_t* moduleType, const char16_t* rail = u"10") {
    U_map* r = at(time, partNumber, u"pos11", rail, pin, moduleType);
    // Without the key the choice of a track is left to the exporter. The row is returned so that a
    // case can add a duration or a lockout.
    if (track) r->setAtKey(S::track.get(), U_val(sym(track)));
    return r;
  }
  void peonies(const char16_t* moduleType) {
    // 4010 and 4110 are whole hundredths of a second but not whole tenths. The same rows are
    // therefore rounded, with one message, for the tenths modules and pass without a message for
    // the hundredths ones.
    cue(4000, u"p10000", u"1", u"2", moduleType);
    cue(4010, u"p10001", u"2", u"2", moduleType);
    cue(4100, u"p10002", u"3", u"2", moduleType);
    cue(4110, u"p10003", u"4", u"2", moduleType);
  }
  void lettered(const char16_t* moduleType) {
    // The earliest cue, pa at 500, is added last and has no track, so the order of the rows is not
    // the order of the times. The semi-automatic modules report an invalid track for this set, the
    // fully automatic ones do not.
    cue(1000, u"pb", u"2", u"14", moduleType);
    cue(1100, u"pc", u"3", u"14", moduleType);
    cue(1200, u"pd", u"4", u"14", moduleType);
    cue(4000, u"pe", u"5", u"1", moduleType);
    cue(5200, u"pf", u"6", u"1", moduleType);
    cue(5200, u"pg", u"1", u"1", moduleType, u"11");
    cue(5200, u"ph", u"2", u"1", moduleType, u"11");
    cue(500, u"pa", u"1", nullptr, moduleType);
  }
  void numbered(const char16_t* moduleType, const char16_t* lastPin) {
    // p2 and p3 share pin 2 at 5210. With "2" as the last pin p4 joins them, although its track is
    // 1 and theirs is 14, and the three rows make one cue. With "3" it gets a pin of its own.
    cue(4010, u"p1", u"1", u"14", moduleType);
    cue(5210, u"p2", u"2", u"14", moduleType);
    cue(5210, u"p3", u"2", u"14", moduleType);
    cue(5210, u"p4", lastPin, u"1", moduleType);
  }
};

const std::string kRounded = "Show=NULL (test case) ||Event time rounded to resolution";

}  // namespace

TEST_CASE("Cobra scripts are written as the worked examples show", "[export][cobra]") {
  struct Case {
    const char* golden;
    // A plain function pointer: the lambdas in the table must not capture anything, and get the
    // fixture as their argument.
    void (*rows)(CobraFixture&);
    int32_t offsetMs;
    std::vector<std::string> messages;
  };
  // clang-format off
  const Case cases[] = {
      {"tenths_semi_auto.csv", [](CobraFixture& f) { f.peonies(u"cobra_18m_10ths_semi_auto"); }, 0, {kRounded}},
      {"tenths.csv", [](CobraFixture& f) { f.peonies(u"cobra_18m_10ths"); }, 0, {kRounded}},
      {"hundredths_semi_auto.csv", [](CobraFixture& f) { f.peonies(u"cobra_18m_100ths_semi_auto"); }, 0, {}},
      {"hundredths.csv", [](CobraFixture& f) { f.peonies(u"cobra_18m_100ths"); }, 0, {}},
      // A flame takes its part's duration, another effect its row's; one pin
      // at two times gives two cues.
      {"pulses.csv", [](CobraFixture& f) {
         for (U_map* r : {f.cue(4000, u"p10000flame", u"1", u"2", u"cobra_18m_100ths"),
                          f.cue(4010, u"p10000other", u"2", u"2", u"cobra_18m_100ths")}) {
           // The row's 2500 differs from the 1500 of both parts, so the script tells which of the
           // two was used.
           r->setAtKey(S::duration.get(), U_val(2500));
           r->setAtKey(S::lockout.get(), U_val(sym(u"wind")));
         }
         f.cue(4100, u"p10002", u"3", u"2", u"cobra_18m_100ths");
         f.cue(4110, u"p10003", u"3", u"2", u"cobra_18m_100ths");
       }, 0, {}},
      {"equal_times.csv", [](CobraFixture& f) {
         f.cue(4000, u"p10000", u"1", u"2", u"cobra_18m_100ths");
         f.cue(5200, u"p10001", u"2", u"2", u"cobra_18m_100ths");
         f.cue(5200, u"p10002", u"3", u"2", u"cobra_18m_100ths");
         f.cue(5200, u"p10003", u"4", u"2", u"cobra_18m_100ths", u"20");
       }, 0, {}},
      {"tracks_semi_auto.csv", [](CobraFixture& f) { f.lettered(u"cobra_18m_10ths_semi_auto"); }, 0,
       {"Show=NULL (test case) ||Invalid track"}},
      {"tracks_fully_auto.csv", [](CobraFixture& f) { f.lettered(u"cobra_18m_10ths"); }, 0, {}},
      {"one_cue_of_three.csv", [](CobraFixture& f) { f.numbered(u"cobra_18m_100ths", u"2"); }, 0, {}},
      {"one_cue_of_three_offset.csv", [](CobraFixture& f) { f.numbered(u"cobra_18m_100ths", u"2"); }, 1000, {}},
      {"relative_offset.csv", [](CobraFixture& f) {
         f.numbered(u"cobra_18m_100ths_semi_auto", u"3");
         // Rows 1 and 2 are p2 and p3, counted as numbered() adds them, so a change of order there
         // would move the action time to other rows. Both get it because they share a pin: 5310 -
         // 5210 = 100 ms later.
         f.rows()->mapAtIndexZ(1)->setAtKey(S::actionTime.get(), U_val(5310));
         f.rows()->mapAtIndexZ(2)->setAtKey(S::actionTime.get(), U_val(5310));
       }, 1000, {}},
      {"long_description.csv", [](CobraFixture& f) { f.cue(5000, u"plong", u"1", u"14", u"cobra_18m_10ths"); },
       100, {}},
      {"no_rows.csv", [](CobraFixture&) {}, 0, {"||No addressed events"}},
  };
  // clang-format on
  for (const Case& c : cases) {
    INFO(c.golden);
    CobraFixture f;
    c.rows(f);
    f.offsetMs = c.offsetMs;
    CHECK_SAME_BYTES(f.run(kPath), golden("cobra", c.golden));
    CHECK(f.messages() == c.messages);
    // One message is enough to change the status, even if it only tells of rounding; the script is
    // written all the same.
    CHECK(f.status == (c.messages.empty() ? ExportStatusDone : ExportStatusDoneWithMessages));
  }
}

TEST_CASE("Cobra refuses the catalogue's 6-pin module types", "[export][cobra]") {
  CobraFixture f;
  f.cue(1000, u"pa", u"1", u"1", u"cobra_6m_100ths");
  f.cue(2000, u"pb", u"2", u"1", u"cobra_6m_100ths_semi_auto");
  f.cue(3000, u"pc", u"3", u"1", u"cobra_18m_100ths");
  // The two 6-pin rows are left out with one message between them, and the 18-pin row is still
  // written. Its hundredths module gives the time two decimals, where the tenths modules in the
  // next test give one.
  CHECK_SAME_BYTES(f.run(kPath),
                   "#Track 1\r\nchannel 0,cue 1,n/a,return-channel 0,audiobox\r\n"
                   "00:00:03.00s,channel 10,cue 3,c-peony,,\r\nend\r\n");
  CHECK(f.messages() == std::vector<std::string>{"Show=NULL (test case) ||Invalid module type"});
}

TEST_CASE("With a show the Cobra script opens with its positions", "[export][cobra]") {
  CobraFixture f;
  f.givenShow = &f.show;
  // The comma in pos,12 would add a column to its line and is dropped. No row uses that position,
  // so no line of modules follows it. For pos11 the modules stand in order of first use, 12 before
  // 3, and 12 stands once although it has two cues.
  f.show.positionList = {{sym(u"pos11"), 1.5, 0.0, -2.0, 3.0, {}}, {sym(u"pos,12"), 10.0, 1.0, 2.0, 0.5, {}}};
  f.cue(1000, u"pa", u"1", nullptr, u"cobra_18m_10ths", u"12");
  f.cue(2000, u"pb", u"1", nullptr, u"cobra_18m_10ths", u"3");
  f.cue(3000, u"pc", u"2", nullptr, u"cobra_18m_10ths", u"12");
  CHECK_SAME_BYTES(f.run(kPath),
                   "#version 2.0\r\n#beginPositions\r\n#positionName,x,y,z,diameter\r\n"
                   "#pos11,1.5,0.0,-2.0,3.0\r\n#modulesAtPosition:12,3\r\n"
                   "#pos12,10.0,1.0,2.0,0.5\r\n#endPositions\r\n"
                   "#Track 1\r\nchannel 0,cue 1,n/a,return-channel 0,audiobox\r\n"
                   "00:00:01.0s,channel 12,cue 1,a-peony\r\n00:00:02.0s,channel 3,cue 1,b-peony\r\n"
                   "00:00:03.0s,channel 12,cue 2,c-peony\r\nend\r\n");
  CHECK(f.messages().empty());
  CHECK(texts(f.summary) ==
        std::vector<std::string>{"||{{1}}. File: \"{{test.csv}}\"; controller: Cobra; modules: {{2}}; pins: {{3}}"});
  SECTION("and without rows, the positions and end") {
    // The position keeps its line but has no line of modules, and no track heading is written.
    CobraFixture empty;
    empty.givenShow = &empty.show;
    empty.show.positionList = {{sym(u"pos11"), 1.0, 2.0, 3.0, 4.0, {}}};
    CHECK_SAME_BYTES(empty.run(u""),
                     "#version 2.0\r\n#beginPositions\r\n#positionName,x,y,z,diameter\r\n"
                     "#pos11,1.0,2.0,3.0,4.0\r\n#endPositions\r\nend\r\n");
    CHECK(texts(empty.summary) == std::vector<std::string>{"||{{1}}. Controller: Cobra; modules: {{0}}; pins: {{0}}"});
  }
}

TEST_CASE("Cobra counts pins by address, not by cue", "[export][cobra]") {
  CobraFixture f;
  // One pin fired at two times is two cues and one pin.
  f.cue(1000, u"pa", u"1", u"1", u"cobra_18m_100ths");
  f.cue(2000, u"pb", u"1", u"1", u"cobra_18m_100ths");
  // The other rail makes this the second module and the second pin: three cues, but two of each in
  // the summary.
  f.cue(2000, u"pc", u"2", u"1", u"cobra_18m_100ths", u"11");
  f.run(kPath);
  CHECK(texts(f.summary) ==
        std::vector<std::string>{"||{{1}}. File: \"{{test.csv}}\"; controller: Cobra; modules: {{2}}; pins: {{2}}"});
}

TEST_CASE("Cobra check modes stop after their stage with the messages found", "[export][cobra]") {
  // clang-format off
  const std::vector<CheckModeCase> cases = {
      {ExportModeInvalidModuleTypes, {"Show=NULL (test case) ||Invalid module type"}},
      {ExportModeInvalidAddresses, {"Show=NULL (test case) ||Invalid address"}},
      {ExportModeMissingPartNumbers, {"Show=NULL (test case) ||Empty event"}},
      {ExportModeEventTimeConflicts, {"Show=NULL (test case) ||Multiple event times on same pin"}},
      {ExportModeEffectTimeConflicts, {"Show=NULL (test case) ||Multiple effect times on same pin"}},
      {ExportModeUnalignedTimes, {"Show=NULL (test case) ||Event time rounded to resolution"}},
  };
  // clang-format on
  checkModes<CobraFixture>(
      cases,
      [](CobraFixture& f) {
        // The rows are the same in all modes, and each mode reports its own kind of problem alone.
        // Pin 1 has two event times, and 2010 is no whole tenth. On pin 2 the p10000 row fires
        // 3000 ahead of its effect, 5000 - 3000 = 2000, just when pa does: the event times agree
        // and the effect times, 2000 and 5000, clash. The last three rows have a module type of
        // another system, a pin beyond the 18 and no part number.
        f.cue(1000, u"pa", u"1", u"1", u"cobra_18m_10ths");
        f.cue(2010, u"pa", u"1", u"1", u"cobra_18m_10ths");
        f.cue(2000, u"pa", u"2", u"1", u"cobra_18m_10ths");
        f.cue(5000, u"p10000", u"2", u"1", u"cobra_18m_10ths");
        f.cue(3000, u"pa", u"3", u"1", u"csv_16ch");
        f.cue(4000, u"pa", u"99", u"1", u"cobra_18m_10ths");
        f.cue(5000, u"", u"4", u"1", u"cobra_18m_10ths");
      },
      kPath);
}
