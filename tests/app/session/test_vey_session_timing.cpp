// The timing operations of the script session on a show of real sessions:
// each change of times is one undo step that one undo takes back, touches
// only the selected rows the table shows, and keeps times within 0 and the
// 32-bit range.
#include <catch.hpp>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "session/timing_test_support.h"
#include "u/text/u_reader.h"
#include "u/value/u_intern.h"

namespace {

using Op = std::function<int(Vey_editSession*)>;

// The array taken from the result is valid only while the returned value lives, so every use stays
// within one expression.
U_val args(const char16_t* text) { return U::read(text); }
// Turns an answer given as a symbol into the int codes, so that these operations fit Op and
// compare with Ok like the others.
int ok(const U_val& answer) { return answer == U_val(S::ok.get()) ? 0 : 1; }
Op spread(int code, const char16_t* arguments) {
  // Captures by value because the Op outlives this call. The copied pointer stays valid as the
  // callers pass string literals.
  return [=](Vey_editSession* s) { return ok(s->timing().spreadOutSelectedEvents(code, args(arguments).getArrayZ())); };
}
Op retime(int code, double seconds = -1, double characteristic = 10, bool grouping = false) {
  return [=](Vey_editSession* s) {
    // A negative number of seconds becomes an undefined span, meaning that the current one is
    // kept. NaN is not below 0, so it is passed on as a number, which the case of a span that is
    // no number depends on.
    return s->timing().retimeSelectedEvents(code, seconds < 0 ? U_val() : U_val(seconds), characteristic, nullptr,
                                            grouping, 0, false);
  };
}

// The chain forms one unit that starts at 2000, with followers 100 and 250 ms later. Spread
// between 0 and 5000 it starts at 2500 and its followers land on 2600 and 2750.
const char16_t* kChainAndTwo =
    u"[{[actionTime 0]} {[actionTime 2000] [chainRef 1]} {[actionTime 2100] [chainRef 1]}"
    u" {[actionTime 2250] [chainRef 1]} {[actionTime 5000]}]";
// Two blocks with inner gaps of 200 and 500 ms. Aligning moves their starts to 1000, or to 3000
// for the latest, and keeps the gaps.
const char16_t* kSubgroups =
    u"[{[actionTime 1000] [group [a]]} {[actionTime 1200] [group [a]]} {[actionTime 3000] [group [b]]}"
    u" {[actionTime 3500] [group [b]]}]";

}  // namespace

// One table drives the different operations through the same checks: the new times, one added undo
// step, and the old times back after one undo.
TEST_CASE("Retiming the selected events as units", "[session][timing]") {
  const double kNaN = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* what;
    // Stretching scales the gaps: a span of 4000 cut to 2000 halves 300 to 150. Reversing hands
    // out the existing start times in opposite order, so the middle event keeps its 100.
    const char16_t* rows;
    std::vector<uint32_t> selected;  // empty: all
    // Merging at 0.05 s measures from the first time of a cluster: 1030 joins 1000, but 1060
    // stays, although it is only 30 after 1030.
    Op op;
    // Spreading by durations makes the pauses equal. From 0 to 600 the lengths 100 and 200 leave
    // 300, so 150 for each pause, and the second event starts at 0 + 100 + 150 = 250.
    const char* expected;
  } cases[] = {
      {"spread evenly",
       u"[{[actionTime 1000]} {[actionTime 1300]} {[actionTime 5000]}]",
       {},
       spread(3, u"[]"),
       "1000 3000 5000"},
      {"spread evenly over 2 s",
       u"[{[actionTime 1000]} {[actionTime 1300]} {[actionTime 5000]}]",
       {},
       spread(3, u"[2]"),
       "1000 2000 3000"},
      {"a span as time text",
       u"[{[actionTime 1000]} {[actionTime 1300]} {[actionTime 5000]}]",
       {},
       spread(3, u"[\"2.0\"]"),
       "1000 2000 3000"},
      {"a negative span keeps the span",
       u"[{[actionTime 1000]} {[actionTime 1300]} {[actionTime 5000]}]",
       {},
       spread(3, u"[-2]"),
       "1000 3000 5000"},
      {"a span that is no number keeps the span",
       u"[{[actionTime 1000]} {[actionTime 1300]} {[actionTime 5000]}]",
       {},
       retime(3, kNaN),
       "1000 3000 5000"},
      {"stretched to 2 s",
       u"[{[actionTime 1000]} {[actionTime 1300]} {[actionTime 5000]}]",
       {},
       spread(4, u"[2]"),
       "1000 1150 3000"},
      {"reversed",
       u"[{[actionTime 0]} {[actionTime 100]} {[actionTime 1000]}]",
       {},
       [](Vey_editSession* s) { return s->timing().reverseOrder(args(u"[]").getArrayZ()); },
       "1000 100 0"},
      {"a chain keeps its inner timing", kChainAndTwo, {}, spread(3, u"[]"), "0 2500 2600 2750 5000"},
      {"subgroups align as blocks",
       kSubgroups,
       {},
       [](Vey_editSession* s) { return s->timing().alignAtEarliest(args(u"[]").getArrayZ()); },
       "1000 1200 1000 1500"},
      {"subgroups align at the latest",
       kSubgroups,
       {},
       [](Vey_editSession* s) { return s->timing().alignAtEarliest(args(u"[:latest]").getArrayZ()); },
       "3000 3200 3000 3500"},
      {"single events align at the earliest",
       u"[{[actionTime 400]} {[actionTime 100]} {[actionTime 900]}]",
       {},
       [](Vey_editSession* s) { return s->timing().alignAtEarliest(args(u"[]").getArrayZ()); },
       "100 100 100"},
      {"nearly equal times merge",
       u"[{[actionTime 1000]} {[actionTime 1030]} {[actionTime 1060]} {[actionTime 2000]}]",
       {},
       spread(12, u"[0.05]"),
       "1000 1000 1060 2000"},
      {"accelerating at 0 spreads evenly",
       u"[{[actionTime 0]} {[actionTime 10]} {[actionTime 20]} {[actionTime 900]}]",
       {},
       spread(13, u"[:characteristic 0]"),
       "0 300 600 900"},
      {"a characteristic as text",
       u"[{[actionTime 0]} {[actionTime 10]} {[actionTime 20]} {[actionTime 900]}]",
       {},
       spread(13, u"[:characteristic \"0\"]"),
       "0 300 600 900"},
      {"grouping makes equal times one unit",
       u"[{[actionTime 0] [position A]} {[actionTime 0] [position B]} {[actionTime 50]} {[actionTime 1000]}]",
       {},
       spread(3, u"[:grouping true]"),
       "0 0 500 1000"},
      {"spread by durations",
       u"[{[actionTime 0] [duration 100]} {[actionTime 5] [duration 200]} {[actionTime 600]}]",
       {},
       spread(9, u"[]"),
       "0 250 600"},
      {"unselected rows stay",
       u"[{[actionTime 1000]} {[actionTime 1300]} {[actionTime 7]} {[actionTime 5000]}]",
       {0, 1, 3},
       spread(3, u"[]"),
       "1000 3000 7 5000"},
  };
  for (const Case& c : cases) {
    INFO(c.what);
    TimingShow f(c.rows);
    // Without a list all rows are selected. Otherwise the listed indices are turned into stored
    // rows, so that the row at 7 ms stays outside the selection.
    if (c.selected.empty()) f.selectAll();
    else
      for (uint32_t i : c.selected) f.store(TimingShow::kScript)->selectRow(storedRow(f.store(TimingShow::kScript), i));
    const std::string before = f.times();
    const int steps = f.steps();
    CHECK(c.op(f.script()) == Ok);
    CHECK(f.times() == c.expected);
    // Read before the undo, as the check is on what the operation itself recorded.
    CHECK(f.steps() == steps + 1);
    REQUIRE(f.undo() == Ok);
    CHECK(f.times() == before);
  }
}

// The random order has to be repeatable, so the test can compare two runs instead of only looking
// for some change.
TEST_CASE("The curves and the random order through the session", "[session][timing]") {
  const char16_t* rows =
      u"[{[actionTime 0] [position A]} {[actionTime 1] [position A]} {[actionTime 2] [position B]}"
      u" {[actionTime 3] [position B]} {[actionTime 4] [position A]} {[actionTime 5000] [position B]}]";
  TimingShow f(rows);
  f.selectAll();
  REQUIRE(f.script()->timing().randomizeOrder(args(u"[]").getArrayZ()) == Ok);
  const std::string first = f.times();
  // The original order would also satisfy the comparison of the two runs, so it is ruled out
  // first.
  CHECK(first != "0 1 2 3 4 5000");
  REQUIRE(f.undo() == Ok);
  f.selectAll();
  REQUIRE(f.script()->timing().randomizeOrder(args(u"[]").getArrayZ()) == Ok);
  // The same rows and the same selection give the same order again.
  CHECK(f.times() == first);
  REQUIRE(f.undo() == Ok);
  f.selectAll();

  // A characteristic that is not a finite number keeps the default, 10.
  REQUIRE(ok(f.script()->timing().spreadOutSelectedEvents(13, args(u"[:characteristic 10]").getArrayZ())) == Ok);
  // The result for an explicit 10 is the yardstick: the infinite value and the text "nan" must
  // both lead to these times.
  const std::string accelerating = f.times();
  REQUIRE(f.undo() == Ok);
  f.selectAll();
  // Negative infinity goes in as a number here, while the next call sends its value as text, so
  // both ways of passing a characteristic are covered.
  REQUIRE(f.script()->timing().retimeSelectedEvents(13, U_val(), -std::numeric_limits<double>::infinity(), nullptr,
                                                    false, 0, false) == Ok);
  CHECK(f.times() == accelerating);
  REQUIRE(f.undo() == Ok);
  f.selectAll();
  REQUIRE(ok(f.script()->timing().spreadOutSelectedEvents(13, args(u"[:characteristic \"nan\"]").getArrayZ())) == Ok);
  CHECK(f.times() == accelerating);
}

// An operation that leaves every time as it was still answers Ok, but records nothing that the
// user would have to undo.
TEST_CASE("Units that start together make no change", "[session][timing]") {
  // The list mixes reversing, random order, both kinds of alignment and merging, because each of
  // them reaches the unchanged result by its own way.
  const Op ops[] = {
      [](Vey_editSession* s) { return s->timing().reverseOrder(args(u"[]").getArrayZ()); },
      [](Vey_editSession* s) { return s->timing().randomizeOrder(args(u"[:grouping false]").getArrayZ()); },
      [](Vey_editSession* s) { return s->timing().alignAtEarliest(args(u"[:eventTimes]").getArrayZ()); },
      [](Vey_editSession* s) { return s->timing().alignAtEarliest(args(u"[:latest]").getArrayZ()); },
      spread(12, u"[1]")};
  for (const Op& op : ops) {
    TimingShow f(u"[{[actionTime 1000] [position A]} {[actionTime 1000] [position B]}]");
    f.selectAll();
    const int steps = f.steps();
    CHECK(op(f.script()) == Ok);
    CHECK(f.times() == "1000 1000");
    // Compare the other cases, where a change adds exactly one step.
    CHECK(f.steps() == steps);
  }
}

TEST_CASE("Retiming refuses what it cannot do", "[session][timing]") {
  // The times lie less than 483648 ms below the largest 32-bit value, 2147483647, so moderate
  // changes already run past it.
  TimingShow f(u"[{[actionTime 2147000000]} {[actionTime 2147000100]}]");
  const int steps = f.steps();
  CHECK(f.script()->timing().reverseOrder(args(u"[]").getArrayZ()) == 1);  // nothing selected
  // The metric answers with a value and not a code, so its refusal is the error symbol.
  CHECK(f.script()->timing().formattedSelectionMetric(args(u"[:timeOperationDuration]").getArrayZ()) ==
        U_val(S::error.get()));
  f.selectAll();
  CHECK(ok(f.script()->timing().spreadOutSelectedEvents(5, args(u"[]").getArrayZ())) == 1);  // not a spread code
  // New times past the 32-bit range.
  CHECK(f.script()->timing().retimeSelectedEvents(3, U_val(86400.0), 10, nullptr, false, 0, false) == 1);
  // The offset is in milliseconds: 2147000000 + 1000000 is 2148000000, past the limit.
  CHECK(f.script()->timing().offsetTimes(args(u"[1000000]").getArrayZ()) == 1);
  CHECK(f.times() == "2147000000 2147000100");
  // No refusal above may leave a step behind, or an undo would do nothing visible.
  CHECK(f.steps() == steps);
  // Another table does not take them.
  CHECK(f.session(Vey_tables::KindPositions)->timing().reverseOrder(args(u"[]").getArrayZ()) == 1);
  int32_t count = -1;
  CHECK(f.session(Vey_tables::KindPositions)->timing().alignSelectedTimesToUnit(&count, 5, 2, false) == 1);
}

// Offsets are tried by amount, as an absolute time and as text, always on the first two rows,
// while the third stays at 5000.
TEST_CASE("Shifting the selected times", "[session][timing]") {
  TimingShow f(u"[{[actionTime 200]} {[actionTime 900]} {[actionTime 5000]}]");
  f.selectOnly({0, 1});
  int32_t earliest = 0;
  REQUIRE(f.script()->timing().earliestSelectedValue(&earliest, S::actionTime.get()) == Ok);
  CHECK(earliest == 200);
  const int steps = f.steps();
  CHECK(f.script()->timing().offsetTimes(args(u"[-500]").getArrayZ()) == Ok);
  // Each time is held at 0 by itself: 200 - 500 becomes 0, while 900 - 500 gives 400. The gap of
  // 700 shrinks to 400.
  CHECK(f.times() == "0 400 5000");
  CHECK(f.steps() == steps + 1);
  REQUIRE(f.undo() == Ok);
  CHECK(f.script()->timing().offsetTimes(args(u"[3000 :absolute]").getArrayZ()) == Ok);
  // An absolute time moves the earliest selected event there and the others by the same amount:
  // 200 to 3000 is +2800, so 900 becomes 3700.
  CHECK(f.times() == "3000 3700 5000");
  REQUIRE(f.undo() == Ok);
  // This is refused and changes nothing, so the next undo belongs to the shift after it.
  CHECK(f.script()->timing().offsetTimes(args(u"[-1 :absolute]").getArrayZ()) == 1);
  // A text is read as seconds, so "1.5" adds 1500 ms, whereas a plain number is taken as
  // milliseconds.
  CHECK(f.script()->timing().offsetTimes(args(u"[\"1.5\"]").getArrayZ()) == Ok);
  CHECK(f.times() == "1700 2400 5000");
  REQUIRE(f.undo() == Ok);
  CHECK(f.times() == "200 900 5000");
}

// The grid lies where time plus offset is a multiple of 100 ms, and each time goes to its nearest
// point.
TEST_CASE("Aligning to frames and tenths from the show's offset", "[session][timing]") {
  struct Case {
    const char* what;
    // With offset 30 the points near 1234 are 1170 and 1270, so it becomes 1270. For 0 the nearest
    // is -30, which is held at 0. With -30 the points are 1230, 30 and 1030.
    const char16_t* offset;
    // Mode 1 aligns the firing time instead: 1234 - 120 is 1114, the nearest point is 1070, and
    // adding the 120 back gives 1190.
    int mode;
    const char* expected;
    // Counts only events whose time changed. The 0 held at 0 is left out, so offset 30 gives 2,
    // and -30, which moves it to 30, gives 3.
    int32_t count;
  } cases[] = {
      // The chain follower (the last row) keeps its time; 0 stays 0.
      {"effect times", u"30", 2, "1270 0 970 1234", 2},
      {"a negative offset", u"-30", 2, "1230 30 1030 1234", 3},
      {"event times keep the prefire and delay", u"30", 1, "1190 0 970 1234", 2},
  };
  for (const Case& c : cases) {
    INFO(c.what);
    TimingShow f(
        u"[{[actionTime 1234] [partNumber p1]} {[actionTime 0]} {[actionTime 1000] [chainRef 1]}"
        u" {[actionTime 1234] [chainRef 1]}]");
    f.part(u"[partNumber p1] [internalDelay 120]");
    f.setting(u"offsetMs", c.offset);
    f.selectAll();
    const int steps = f.steps();
    int32_t count = 0;
    REQUIRE(f.script()->timing().alignSelectedTimesToUnit(&count, 5, c.mode, false) == Ok);
    CHECK(f.times() == c.expected);
    CHECK(count == c.count);
    CHECK(f.steps() == steps + 1);
  }
  TimingShow f(u"[{[actionTime 1234]} {[actionTime 1266]}]");
  f.selectAll();
  // Through the keywords the answer is the number of changed events: 1234 goes down to 1200 and
  // 1266 up to 1300.
  CHECK(f.script()->timing().adjustTimes(args(u"[:alignToResolution :effectTimes :tenths]").getArrayZ()) == U_val(2));
  CHECK(f.times() == "1200 1300");
  // Neither effect nor event times are named here, so the call answers with the error symbol.
  CHECK(f.script()->timing().adjustTimes(args(u"[:alignToResolution :tenths]").getArrayZ()) == U_val(S::error.get()));
}

// The same stored delay of 250 counts for the single event and not for the chain's leader.
TEST_CASE("Aligning event times reads a chain's delay as the table shows it", "[session][timing]") {
  // A stored chain row may still hold a delay of its own (typed or read
  // from a file before it was chained); the table shows the chain's leader
  // firing with no delay inside the chain, and its firing time is what is
  // aligned. An event outside a chain keeps its delay.
  struct Case {
    const char* what;
    const char16_t* rows;
    // The leader fires at 1234 - 120 = 1114, aligned to 1070, so 1190; its follower stays at 1500.
    // The single event fires at 1234 - 120 - 250 = 864, aligned to 870, so 870 + 370 = 1240.
    const char* expected;
  } cases[] = {
      {"a chain leader with a stored delay",
       u"[{[actionTime 1234] [partNumber p1] [chainRef 1] [externalDelay 250]}"
       u" {[actionTime 1500] [partNumber p1] [chainRef 1] [externalDelay 250]}]",
       "1190 1500"},
      {"an event outside a chain", u"[{[actionTime 1234] [partNumber p1] [externalDelay 250]}]", "1240"},
  };
  for (const Case& c : cases) {
    INFO(c.what);
    TimingShow f(c.rows);
    f.part(u"[partNumber p1] [internalDelay 120]");
    f.setting(u"offsetMs", u"30");
    f.selectAll();
    int32_t count = 0;
    REQUIRE(f.script()->timing().alignSelectedTimesToUnit(&count, 5, 1, false) == Ok);
    CHECK(f.times() == c.expected);
  }
}

TEST_CASE("The events panel shows a chain's delay as the table derives it", "[session][timing][properties]") {
  // The panel asks for the selection's values: the rows it reads must be
  // the table's, where the follower's delay is its time after the chain
  // fires (1500 - 1114 - 120), not the 250 the stored row still holds.
  TimingShow f(
      u"[{[actionTime 1234] [partNumber p1] [chainRef 1] [externalDelay 250]}"
      u" {[actionTime 1500] [partNumber p1] [chainRef 1] [externalDelay 250]}]");
  f.part(u"[partNumber p1] [internalDelay 120]");
  // Only the follower is selected, so the answer cannot mix in the leader's value.
  f.selectOnly({1});
  K_table* table = f.script()->table();
  uint32_t column = 0;
  REQUIRE(table->columnIndexOfKey(S::externalDelay.get(), &column) == Ok);
  // Both texts come from the table's own formatting of the column, so the test does not fix how a
  // delay is written.
  const std::string derived = stringified(table->formattedCellValue(nullptr, column, U_val(266)));
  const std::string stored = stringified(table->formattedCellValue(nullptr, column, U_val(250)));
  // If 266 and 250 were formatted alike, the last check could not tell the derived delay from the
  // stored one.
  REQUIRE(derived != stored);
  U_val request = U_val::newArray({U_val(-1), U_val(S::externalDelay.get())});
  CHECK(stringified(f.script()->properties().propertyValueEditableText(request.getArrayZ())) == derived);
}

TEST_CASE("Snapping to the timeline's grid is part of the one step", "[session][timing]") {
  TimingShow f(u"[{[actionTime 1000]} {[actionTime 1300]} {[actionTime 2000]} {[actionTime 2100]}]");
  f.setting(u"timelineSnapToFps", u"10");
  f.selectAll();
  // At 10 frames per second the grid is 100 ms, and 1234 lies nearer to 1200.
  CHECK(f.script()->timing().snapTimeToTimeline(1234) == 1200);
  const int steps = f.steps();
  REQUIRE(ok(f.script()->timing().spreadOutSelectedEvents(3, args(u"[:alignToSnapToFps]").getArrayZ())) == Ok);
  // Spreading over 1100 ms in three steps gives about 1367 and 1733, which snap to 1400 and 1700.
  // The ends lie on the grid already.
  CHECK(f.times() == "1000 1400 1700 2100");
  CHECK(f.steps() == steps + 1);
  REQUIRE(f.undo() == Ok);
  CHECK(f.times() == "1000 1300 2000 2100");
  // A shift of 33 ms is less than half a grid step, so every time snaps back to where it was.
  REQUIRE(f.script()->viewEdits().offsetSelectedTimes(33, S::actionTime.get(), true) == Ok);
  CHECK(f.times() == "1000 1300 2000 2100");
  CHECK(f.steps() == steps + 1);
}

// The metrics count units, so the two chained rows act as one although the single event stands
// between them.
TEST_CASE("The metrics of the time-operation dialog", "[session][timing]") {
  TimingShow f(
      u"[{[actionTime 1000] [chainRef 3] [duration 1500]} {[actionTime 3500] [duration 1000]}"
      u" {[actionTime 4000] [chainRef 3] [duration 500]}]");
  f.selectAll();
  // Measured between the first and last unit starts, 1000 and 3500. The chain's follower at 4000
  // does not extend it.
  CHECK(f.script()->timing().formattedSelectionMetric(args(u"[:timeOperationDuration]").getArrayZ()).toStdString() ==
        "2.5");
  // Units: the chain (longest 1500) and the event at 3500; all but the last.
  CHECK(f.script()->timing().formattedSelectionMetric(args(u"[:noGapsDuration]").getArrayZ()).toStdString() == "1.5");
  CHECK(f.script()->timing().formattedSelectionMetric(args(u"[]").getArrayZ()) == U_val(S::error.get()));
  double n = 0;
  CHECK(f.script()->timing().retimeSelectedEvents(11, U_val(), 10, &n, false, 0, false) == Ok);
  // Code 11 writes its result to the pointer: three rows, but two units. That is why the call with
  // a null pointer is refused.
  CHECK(n == 2);
  CHECK(f.script()->timing().retimeSelectedEvents(11, U_val(), 10, nullptr, false, 0, false) == 1);
}

// The row with part B at 1300 is hidden by the filter and has to keep its time under three
// different operations.
TEST_CASE("Rows the filter hides keep their times", "[session][timing]") {
  struct Case {
    Op op;
    // Spreading counts three units, so 1500 moves to the middle at 3000; the hidden row would have
    // made a fourth. The sequence likewise steps from 1000 to 2000 without leaving a place for it.
    const char* expected;
  } cases[] = {
      {spread(3, u"[]"), "1000 1300 3000 5000"},
      {[](Vey_editSession* s) { return s->timing().makeIntoSequence(args(u"[:timeInterval 1]").getArrayZ()); },
       "1000 1300 2000 3000"},
      {[](Vey_editSession* s) { return s->timing().offsetTimes(args(u"[100]").getArrayZ()); }, "1100 1300 1600 5100"},
  };
  for (const Case& c : cases) {
    TimingShow f(
        u"[{[actionTime 1000] [partNumber A] [position P1]} {[actionTime 1300] [partNumber B] [position P2]}"
        u" {[actionTime 1500] [partNumber A] [position P3]} {[actionTime 5000] [partNumber A] [position P4]}]");
    REQUIRE(f.script()->tableEditor().applyFilterText(u"partNumber = A", true, true) == Ok);
    f.selectAll();
    REQUIRE(c.op(f.script()) == Ok);
    CHECK(f.times() == c.expected);
  }
}

// The plain alignment compares effect times, while the eventTimes keyword compares the moments of
// firing and then adds each event's own delay back.
TEST_CASE("Event-time alignment counts from the firing times", "[session][timing]") {
  struct Case {
    const char16_t* arguments;
    // The events fire at 700 and 900. Aligned at 700 the effects come at 1000 and 700; aligned at
    // 900 they come at 1200 and 900.
    const char* expected;
  } cases[] = {{u"[]", "900 900"}, {u"[:eventTimes]", "1000 700"}, {u"[:eventTimes :latest]", "1200 900"}};
  for (const Case& c : cases) {
    INFO(stringified(args(c.arguments)));
    // The first event fires 300 ms before its effect: at 700.
    TimingShow f(u"[{[actionTime 1000] [partNumber p1]} {[actionTime 900]}]");
    f.part(u"[partNumber p1] [internalDelay 300]");
    f.selectAll();
    REQUIRE(f.script()->timing().alignAtEarliest(args(c.arguments).getArrayZ()) == Ok);
    CHECK(f.times() == c.expected);
  }
}

// The follower alone is selected, and the last argument decides whether its leader is taken along.
TEST_CASE("Aligning a chain moves its leader alone", "[session][timing]") {
  for (bool selectMissing : {false, true}) {
    TimingShow f(u"[{[actionTime 1234] [chainRef 1]} {[actionTime 1266] [chainRef 1]}]");
    f.selectOnly({1});
    int32_t count = -1;
    REQUIRE(f.script()->timing().alignSelectedTimesToUnit(&count, 5, 2, selectMissing) == Ok);
    // Without the leader the call still answers Ok, with a count of 0. With it, 1234 goes to 1200
    // and the follower keeps 1266, even though it is the selected row.
    CHECK(count == (selectMissing ? 1 : 0));
    CHECK(f.times() == (selectMissing ? "1200 1266" : "1234 1266"));
  }
}

TEST_CASE("Snapping a time counts from the show's offset", "[session][timing]") {
  struct Case {
    const char16_t *rate, *offset;
    // At 25 frames the grid is 40 ms, and 1234 goes to 31 * 40 = 1240. At 10 frames with offset 30
    // the time 0 would go to -30 and stays at 0. A rate of 7 leaves 1234 alone, although steps of
    // 1000 / 7 ms would have moved it.
    int64_t ms, expected;
  } cases[] = {{u"10", u"30", 1234, 1270}, {u"10", u"30", 0, 0},         {u"10", u"-30", 1234, 1230},
               {u"25", u"0", 1234, 1240},  {u"1000", u"30", 1234, 1234}, {u"7", u"30", 1234, 1234}};
  for (const Case& c : cases) {
    TimingShow f(u"[{[actionTime 0]}]");
    f.setting(u"timelineSnapToFps", c.rate);
    f.setting(u"offsetMs", c.offset);
    INFO(c.ms);
    // The function only returns the snapped time, so the event in the show is there just to have a
    // session to ask.
    CHECK(f.script()->timing().snapTimeToTimeline(c.ms) == c.expected);
  }
}
