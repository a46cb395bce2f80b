// Sequences on a show of real sessions: the order patterns, the step
// spread, chains kept or made, flights, and one undo step for the whole
// change, snapping included.
#include <catch.hpp>

#include <string>

#include "session/timing_test_support.h"
#include "u/text/u_reader.h"

namespace {

// Callers pass getArrayZ() of the returned temporary straight into a call. The temporary lives
// until that full expression ends, so the array must not be kept beyond it.
U_val args(const char16_t* text) { return U::read(text); }

// All times are equal, so the expected times show the pattern's order and nothing else.
const char16_t* kFiveAtOnce =
    u"[{[actionTime 1000] [position P1]} {[actionTime 1000] [position P2]} {[actionTime 1000] [position P3]}"
    u" {[actionTime 1000] [position P4]} {[actionTime 1000] [position P5]}]";
const char16_t* kFourPositions =
    u"[{[actionTime 1000] [position P1]} {[actionTime 1000] [position P2]} {[actionTime 1000] [position P3]}"
    u" {[actionTime 1000] [position P4]}]";
// The chain starts before the single event but stands after it in the rows. The results keep the
// row order: P1 fires first, at the earliest time of 1000, and the chain comes a step later.
const char16_t* kChainAfterOne =
    u"[{[actionTime 2000] [position P1]} {[actionTime 1000] [position P2] [chainRef 1]}"
    u" {[actionTime 1200] [position P2] [chainRef 1]}]";

}  // namespace

// Each case works on its own show and goes through the change, its single undo step and the way
// back.
TEST_CASE("Groups fire one after another", "[session][sequence]") {
  struct Case {
    const char* what;
    const char16_t* rows;
    // At 600 s or more each step is 50 ms plus an equal share of the old span. A span of 1000 over
    // two steps gives 550 each, so 1000 1550 2100. A span of 100 over three gives 83.33, rounded
    // only in the final times: 1083, 1167, 1250.
    const char16_t* options;
    // The start may lie below 0 while the steps count from the real value: from -500 with 1 s the
    // second event lands at 500, and only then is the first raised to 0.
    const char* times;
    // Null means that the case does not check chains. Into one chain takes number 2 because 1 is
    // in use, and the former follower loses its 200 ms offset.
    const char* chains;
  } cases[] = {
      {"a step of 0.5 s", kFourPositions, u"[:timeInterval 0.5]", "1000 1500 2000 2500", nullptr},
      {"600 s or more: 50 ms plus the span",
       u"[{[actionTime 1000] [position P1]} {[actionTime 1500] [position P2]} {[actionTime 2000] [position P3]}]",
       u"[:timeInterval 600]", "1000 1550 2100", nullptr},
      {"remainders spread over the steps",
       u"[{[actionTime 1000] [position P1]} {[actionTime 1020] [position P2]} {[actionTime 1050] [position P3]}"
       u" {[actionTime 1100] [position P4]}]",
       u"[:timeInterval 600]", "1000 1083 1167 1250", nullptr},
      {"an interval that is no number is 0", u"[{[actionTime 1000] [position P1]} {[actionTime 1500] [position P2]}]",
       u"[:timeInterval \"x\"]", "1000 1000", nullptr},
      {"outside to centre", kFiveAtOnce, u"[:timeInterval 1 :pattern outsideToCenter]", "1000 2000 3000 2000 1000",
       nullptr},
      {"centre to outside", kFiveAtOnce, u"[:timeInterval 1 :pattern centerToOutside]", "3000 2000 1000 2000 3000",
       nullptr},
      {"last to first", kFourPositions, u"[:timeInterval 1 :pattern lastToFirst]", "4000 3000 2000 1000", nullptr},
      {"an unknown pattern keeps the order", kFourPositions, u"[:timeInterval 1 :pattern sideways]",
       "1000 2000 3000 4000", nullptr},
      {"without grouping every event is a group",
       u"[{[actionTime 1000] [position P1]} {[actionTime 1000] [position P1]}]", u"[:timeInterval 1 :grouping false]",
       "1000 2000", nullptr},
      {"a follower keeps its offset", kChainAfterOne, u"[:timeInterval 2]", "1000 3000 3200", "undefined 1 1"},
      {"into one chain", kChainAfterOne, u"[:timeInterval 2 :intoChain]", "1000 3000 3000", "2 2 2"},
      {"a time below 0 becomes 0", u"[{[actionTime -500] [position P1]} {[actionTime 1000] [position P2]}]",
       u"[:timeInterval 1]", "0 500", nullptr},
      {"flights, each its own chain and start",
       u"[{[actionTime 1000] [position P1]} {[actionTime 1000] [position P1]} {[actionTime 9000] [position P2]}"
       u" {[actionTime 9000] [position P2]}]",
       u"[:byFlights :intoChain :timeInterval 0.1]", "1000 1100 9000 9100", "1 1 2 2"},
  };
  for (const Case& c : cases) {
    INFO(c.what);
    TimingShow f(c.rows);
    f.selectAll();
    const std::string before = f.times();
    const int steps = f.steps();
    CHECK(f.script()->timing().makeIntoSequence(args(c.options).getArrayZ()) == Ok);
    // Text comparison covers every row in its stored order, so a time moved to the wrong row fails
    // too.
    CHECK(f.times() == c.times);
    if (c.chains) CHECK(f.chains() == c.chains);
    // Exactly one step, however many rows moved, so that the single undo below restores all of
    // them.
    CHECK(f.steps() == steps + 1);
    REQUIRE(f.undo() == Ok);
    CHECK(f.times() == before);
  }
}

TEST_CASE("A sequence's chain takes the first free number", "[session][sequence]") {
  TimingShow f(
      u"[{[actionTime 0] [position P1]} {[actionTime 0] [position P2]} {[chainRef 1]} {[chainRef 2]}"
      u" {[chainRef 4]}]");
  // The chained rows are not selected, yet their numbers 1, 2 and 4 count as used. That leaves 3
  // as the first free one.
  f.selectOnly({0, 1});
  U_val used(false, f.script()->timing().newUsedChainRefMap());
  CHECK(used.getMapZ()->length() == 3);
  CHECK(f.script()->newUsedChainNumbersMap().getMapZ()->length() == 3);
  REQUIRE(f.script()->timing().makeIntoSequence(args(u"[:intoChain :timeInterval 1]").getArrayZ()) == Ok);
  CHECK(f.chains() == "3 3 1 2 4");
  // The rows outside the selection never had a time, and the sequence must not give them one.
  CHECK(f.times() == "0 1000 undefined undefined undefined");
}

TEST_CASE("A sequence refuses what it cannot do", "[session][sequence]") {
  // The start lies 3647 ms below the largest 32-bit value, 2147483647, so a second group 10 s
  // later would not fit.
  TimingShow f(u"[{[actionTime 2147480000] [position P1]} {[actionTime 2147480000] [position P2]}]");
  const int steps = f.steps();
  CHECK(f.script()->timing().makeIntoSequence(args(u"[]").getArrayZ()) == 1);  // nothing selected
  f.selectAll();
  CHECK(f.script()->timing().makeIntoSequence(nullptr) == 1);
  CHECK(f.script()->timing().makeIntoSequence(args(u"[:byFlights]").getArrayZ()) == 1);        // no flight
  CHECK(f.script()->timing().makeIntoSequence(args(u"[:timeInterval 10]").getArrayZ()) == 1);  // past the 32-bit range
  // Checked after all the refusals, so none of them may have moved a first event before failing on
  // a later one.
  CHECK(f.times() == "2147480000 2147480000");
  CHECK(f.steps() == steps);
  CHECK(f.session(Vey_tables::KindPositions)->timing().makeIntoSequence(args(u"[]").getArrayZ()) == 1);
}

TEST_CASE("Snapping a sequence stays one undo step", "[session][sequence]") {
  // A rate of 10 makes a grid of 100 ms, a rate of 1000 one of 1 ms that changes nothing here.
  for (const char16_t* rate : {u"1000", u"10"}) {
    TimingShow f(
        u"[{[actionTime 1000] [position P1]} {[actionTime 1000] [position P2]}"
        u" {[actionTime 1000] [position P3]}]");
    f.setting(u"timelineSnapToFps", rate);
    f.selectAll();
    const int steps = f.steps();
    REQUIRE(f.script()->timing().makeIntoSequence(args(u"[:timeInterval 0.333 :alignToSnapToFps]").getArrayZ()) == Ok);
    // The unsnapped times are 1000, 1333 and 1666. Each is snapped by itself, so the equal steps
    // become 300 and 700 - 300 = 400. Comparing with a std::u16string compares the characters, not
    // the pointers.
    CHECK(f.times() == (rate == std::u16string(u"10") ? "1000 1300 1700" : "1000 1333 1666"));
    CHECK(f.steps() == steps + 1);
    REQUIRE(f.undo() == Ok);
    CHECK(f.times() == "1000 1000 1000");
  }
}

// These are static functions that work on plain arrays, so no show is needed.
TEST_CASE("Groups in pattern order, times and single events", "[session][sequence]") {
  auto groups = [](const char16_t* text) { return U::read(text); };
  // Codes 0 and 1 both keep the order. The patterns from and to the centre merge the two groups at
  // equal distance into one, which is why they fire together.
  struct Case {
    int code;
    const char* expected;
  } cases[] = {{0, "[[0] [1] [2] [3] [4]]"},
               {1, "[[0] [1] [2] [3] [4]]"},
               {2, "[[4] [3] [2] [1] [0]]"},
               {3, "[[2] [1 3] [0 4]]"},
               {4, "[[0 4] [1 3] [2]]"}};
  for (const Case& c : cases) {
    INFO("code " << c.code);
    U_val g = groups(u"[[0] [1] [2] [3] [4]]");
    CHECK(Vey_sessionTiming::orderGroupsByPattern(g.getArrayZ(), c.code) == Ok);
    CHECK(stringified(g) == c.expected);
  }
  U_val even = groups(u"[[0] [1] [2] [3]]");
  CHECK(Vey_sessionTiming::orderGroupsByPattern(even.getArrayZ(), 3) == Ok);
  // With an even number there is no single middle group, so the two middle ones fire first as a
  // pair.
  CHECK(stringified(even) == "[[1 2] [0 3]]");
  for (int bad : {-1, 5}) {
    U_val g = groups(u"[[0] [1]]");
    CHECK(Vey_sessionTiming::orderGroupsByPattern(g.getArrayZ(), bad) == 1);
    // A code outside 0 to 4 is refused before any group moves.
    CHECK(stringified(g) == "[[0] [1]]");
  }
  U_val split = groups(u"[[0 1] [] [2]]");
  Vey_sessionTiming::splitGroupsIntoSingleEvents(split.getArrayZ());
  // Works in place, and an empty group disappears instead of leaving an empty entry.
  CHECK(stringified(split) == "[[0] [1] [2]]");

  // Only real numbers count: the text "5" and the missing time are passed over, and 700.9 is cut
  // to 700.
  U_val rows = U::read(
      u"[{[actionTime 700.9] [sid 1]} {[actionTime 900] [sid 2] [chainRef 1]}"
      u" {[actionTime 100] [sid 3] [chainRef 1]} {[actionTime \"5\"] [sid 4]} {[sid 5]}]");
  int32_t earliest = -1, latest = -1;
  REQUIRE(Vey_sessionTiming::earliestAndLatestActionTimes(&earliest, &latest, rows.getArrayZ(), false) == Ok);
  CHECK((earliest == 100 && latest == 900));
  REQUIRE(Vey_sessionTiming::earliestAndLatestActionTimes(&earliest, &latest, rows.getArrayZ(), true) == Ok);
  // With the flag set a chain counts by its earliest event, 100, so its follower at 900 no longer
  // sets the latest time.
  CHECK((earliest == 100 && latest == 700));
  U_val none = U::read(u"[{[actionTime x]}]");
  CHECK(Vey_sessionTiming::earliestAndLatestActionTimes(&earliest, &latest, none.getArrayZ(), false) == 1);
  // When no row has a usable time, the outputs keep the values of the call before.
  CHECK((earliest == 100 && latest == 700));
}
