// Fans of the selected events on a show of real sessions: the angle
// patterns, waves, the direction along the first position and fans within
// flights.
#include <catch.hpp>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "app/show/vey_table_templates.h"
#include "session/real_show_fixture.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

using Vey_tables::KindPositions;
using Vey_tables::KindScript;

namespace {

// Parses an option list and ends the test case if the text does not give an array. Callers take
// the array pointer from the returned temporary, which lives until the end of the full expression,
// so the pointer holds for the whole fanOut call but must not be kept longer.
U_val opts(const char16_t* text) {
  U_val v = U::read(text);
  REQUIRE(v.isArray());
  return v;
}

// n events at position P, one per action time.
void addEvents(RealShow& s, int n) {
  // Tilt 3.0 and spin 2.0 are start values that no fan below produces, so a cell that was never
  // written shows up in the checks. All rows end up selected, because fanOut works on the
  // selection.
  std::u16string rows = u"[";
  for (int i = 0; i < n; ++i) {
    std::string t = "{[position P] [actionTime " + std::to_string(1000 * (i + 1)) + "] [tilt 3.0] [spin 2.0]} ";
    // Widening char by char is enough only because the text is plain ASCII.
    rows += std::u16string(t.begin(), t.end());
  }
  rows += u"]";
  s.add(KindScript, rows.c_str());
  K_rowStoreApi* store = s.store(KindScript);
  store->unselectAllRows();
  for (uint32_t i = 0; i < store->rows()->length(); ++i) store->selectRow(store->rows()->mapAtIndexZ(i));
}

}  // namespace

// Calls the angle formula alone, without a show. Codes 1 to 6 step by the interval: left to right
// starts at (n - 1) / 2 * interval, so four events at 10 give 15, 5, -5, -15. The waves ignore the
// interval and swing by half the total angle, with event i at phase i / n: the second of eight
// stands at 45 degrees, 20 * 0.7071 = 14.142, which matches 14.14 only when rounded to hundredths.
TEST_CASE("Fans: angles of the patterns", "[session][fans]") {
  struct Case {
    const char* what;
    int n, code;
    double interval, total, cycles;
    std::vector<double> angles;
  };
  const Case cases[] = {
      {"left to right, three", 3, 1, 10, 0, 1, {10, 0, -10}},
      {"left to right, four", 4, 1, 10, 0, 1, {15, 5, -5, -15}},
      {"right to left", 3, 2, 10, 0, 1, {-10, 0, 10}},
      {"left to up", 3, 3, 5, 0, 1, {10, 5, 0}},
      {"up to left", 3, 4, 5, 0, 1, {0, -5, -10}},
      {"right to up", 3, 5, 5, 0, 1, {-10, -5, 0}},
      {"up to right", 4, 6, 5, 0, 1, {0, 5, 10, 15}},
      {"unknown behaves as left to right", 3, 0, 10, 0, 1, {10, 0, -10}},
      {"sine, one cycle", 8, 9, 0, 40, 1, {0, 14.14, 20, 14.14, 0, -14.14, -20, -14.14}},
      {"triangle, one cycle", 8, 7, 0, 40, 1, {0, 10, 20, 10, 0, -10, -20, -10}},
      {"no cycles", 4, 9, 0, 40, 0, {0, 0, 0, 0}},
      {"a code past the patterns", 3, 10, 10, 40, 1, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    INFO(c.what);
    for (int i = 0; i < c.n; ++i)
      CHECK(Vey_sessionChoreography::fanAngle(i, c.n, c.code, c.interval, c.total, c.cycles) ==
            Approx(c.angles[size_t(i)]).margin(1e-9));
  }
  // An unknown name and a null symbol both map to 0, the code that fanAngle treats as left to
  // right.
  CHECK(Vey_sessionChoreography::anglePatternCode(U::internSymbol(u"sineWave")) == 9);
  CHECK(Vey_sessionChoreography::anglePatternCode(U::internSymbol(u"upToRight")) == 6);
  CHECK(Vey_sessionChoreography::anglePatternCode(U::internSymbol(u"sideways")) == 0);
  CHECK(Vey_sessionChoreography::anglePatternCode(nullptr) == 0);
}

// The stored tilt is the negated fan angle, so 10, 0, -10 becomes -10.0, undefined, 10.0: a tilt
// of zero is stored as no value. Pan is 90 for every event unless :sideways clears it, even where
// a wave without cycles leaves no tilt at all.
TEST_CASE("Fans: the selected events get pan, tilt and spin in one undo step", "[session][fans]") {
  struct Case {
    const char* what;
    int n;
    const char16_t* options;
    std::string pan, tilt;
  };
  const Case cases[] = {
      {"left to right", 3, u"[:angleInterval 10]", "90.0 90.0 90.0", "-10.0 undefined 10.0"},
      {"right to left", 3, u"[:angleInterval 10 :anglePattern rightToLeft]", "90.0 90.0 90.0", "10.0 undefined -10.0"},
      {"up to right", 4, u"[:angleInterval 5 :anglePattern upToRight]", "90.0 90.0 90.0 90.0",
       "undefined -5.0 -10.0 -15.0"},
      {"sideways clears pan", 3, u"[:angleInterval 10 :sideways]", "undefined undefined undefined",
       "-10.0 undefined 10.0"},
      {"sine wave", 8, u"[:anglePattern sineWave :wave :totalAngle 40 :numCycles 1]",
       "90.0 90.0 90.0 90.0 90.0 90.0 90.0 90.0", "undefined -14.14 -20.0 -14.14 undefined 14.14 20.0 14.14"},
      {"no cycles", 3, u"[:anglePattern sineWave :wave :totalAngle 40 :numCycles 0]", "90.0 90.0 90.0",
       "undefined undefined undefined"},
  };
  for (const Case& c : cases) {
    INFO(c.what);
    RealShow s;
    addEvents(s, c.n);
    // Read after the rows are added, so that only the fan's own undo step is counted.
    const int steps = s.undoSteps();
    REQUIRE(s.session(KindScript)->choreography().fanOut(opts(c.options).getArrayZ()) == Ok);
    CHECK(s.undoSteps() == steps + 1);
    CHECK(s.column(KindScript, "pan") == c.pan);
    CHECK(s.column(KindScript, "tilt") == c.tilt);
    // Looks only for the start value 2.0, which the fan must have replaced in each row.
    CHECK(s.column(KindScript, "spin").find("2.0") == std::string::npos);
  }
}

TEST_CASE("Fans: refusals and values that are not finite", "[session][fans]") {
  RealShow s;
  CHECK(s.session(KindScript)->choreography().fanOut(opts(u"[:angleInterval 10]").getArrayZ()) ==
        1);  // nothing selected
  addEvents(s, 3);
  // The events stand at 1000, 2000 and 3000, so no two share a time and none has a chain. The
  // refusal must leave both the undo steps and the tilts as they were.
  const int steps = s.undoSteps();
  // Without flights or chains nothing is fanned.
  CHECK(s.session(KindScript)->choreography().fanOut(opts(u"[:angleInterval 10 :byFlights]").getArrayZ()) == 1);
  CHECK(s.undoSteps() == steps);
  CHECK(s.column(KindScript, "tilt") == "3.0 3.0 3.0");
  // A total angle that is not finite counts as none: the default 0 stays.
  U_val nan = opts(u"[:anglePattern sineWave :wave :totalAngle 0]");
  // Index 4 is the value after :totalAngle, counting :anglePattern, sineWave, :wave and
  // :totalAngle as 0 to 3.
  nan.getArrayZ()->setAtIndex(4, U_val(std::numeric_limits<double>::quiet_NaN()));
  REQUIRE(s.session(KindScript)->choreography().fanOut(nan.getArrayZ()) == Ok);
  // The tilts were 3.0 before, so undefined proves that the fan was written with angles of zero
  // and not skipped.
  CHECK(s.column(KindScript, "tilt") == "undefined undefined undefined");
}

TEST_CASE("Fans: within flights and chains", "[session][fans]") {
  RealShow s;
  s.add(KindScript,
        u"[{[position P] [actionTime 1000]} {[position P] [actionTime 1000]} {[position P] [actionTime 1000]}"
        u" {[position Q] [actionTime 2000] [chainRef 4]} {[position Q] [actionTime 2100] [chainRef 4]}]");
  K_rowStoreApi* store = s.store(KindScript);
  store->unselectAllRows();
  for (uint32_t i = 0; i < store->rows()->length(); ++i) store->selectRow(store->rows()->mapAtIndexZ(i));
  REQUIRE(s.session(KindScript)->choreography().fanOut(opts(u"[:angleInterval 10 :byFlights]").getArrayZ()) == Ok);
  // The three events at 1000 fan to -10, none and 10, the two of chain 4 to -5 and 5. The column
  // is sorted as text, which puts 10.0 before 5.0. One fan over all five would have reached 20 on
  // either side.
  CHECK(s.sortedColumn(KindScript, "tilt") == "-10.0 -5.0 10.0 5.0 undefined");
}

// Two events at an interval of 10 get the angles 5 and -5, so tilts of -5.0 and 5.0. With B at x
// -10 from A the plain fan swaps them, while :sideways and :wave keep the order of the events.
TEST_CASE("Fans: reversed when the second position is behind the first one's x axis", "[session][fans]") {
  struct Case {
    const char* what;
    const char16_t* extra;
    std::string tilt;
  };
  const Case cases[] = {
      {"reversed", u"[:angleInterval 10]", "5.0 -5.0"},
      {"not sideways", u"[:angleInterval 10 :sideways]", "-5.0 5.0"},
      {"not in a wave", u"[:angleInterval 10 :wave]", "-5.0 5.0"},
  };
  for (const Case& c : cases) {
    INFO(c.what);
    RealShow s;
    s.add(KindPositions, u"[{[position A] [coordinates [0.0 0.0 0.0]]} {[position B] [coordinates [-10.0 0.0 0.0]]}]");
    s.add(KindScript, u"[{[position A] [actionTime 1000]} {[position B] [actionTime 1000]}]");
    K_rowStoreApi* store = s.store(KindScript);
    store->unselectAllRows();
    for (uint32_t i = 0; i < store->rows()->length(); ++i) store->selectRow(store->rows()->mapAtIndexZ(i));
    REQUIRE(s.session(KindScript)->choreography().fanOut(opts(c.extra).getArrayZ()) == Ok);
    CHECK(s.column(KindScript, "tilt") == c.tilt);
  }
}
