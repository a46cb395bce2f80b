// arrangePositions: the typed distances among the arrangement values read
// in metres by the station's units, and the selected positions of a real
// show arranged by them, or left where they stand.
#include <catch.hpp>

#include <string>

#include "app/timing/vey_timing_commands.h"
#include "app_windows_fixture.h"
#include "edit/edit_test_support.h"

using namespace editTest;
using Vey_tables::KindPositions;

namespace {

// Turning both sides into text lets symbols, integers and maps be compared alike, so the test
// needs no equality for each type.
std::string printed(const U_val& v) {
  U_val text(false, U::newPrintifiedText(v));
  return u8(text.getWcsPermissive());
}

}  // namespace

TEST_CASE("Arrange command: texts become metres by their units", "[app][timing]") {
  struct Case {
    const char16_t* rest;
    bool metric;
    const char16_t* want;  // null: refused
  };
  // A unit in the text wins over the metric flag: 10' is 10 x 0.3048 = 3.048 m either way. A text
  // without a unit follows the flag, so "10" is 10.0 when metric and 3.048 in feet. A value that
  // is already a number, such as 12, passes unconverted even in feet.
  const Case cases[] = {
      {u"[\"10'\" :line]", true, u"[3.048 :line]"},
      {u"[\"10'\" :line]", false, u"[3.048 :line]"},
      {u"[\"10 ft\" :grid]", true, u"[3.048 :grid]"},
      {u"[\"5m\" :line]", true, u"[5.0 :line]"},
      {u"[\"5m\" :line]", false, u"[5.0 :line]"},
      {u"[\"10\" :line]", true, u"[10.0 :line]"},
      {u"[\"10\" :line]", false, u"[3.048 :line]"},
      {u"[\"250cm\" :circle]", false, u"[2.5 :circle]"},
      {u"[12 :line]", false, u"[12 :line]"},
      {u"[:facingThisPoint {[x 1]}]", false, u"[:facingThisPoint {[x 1]}]"},
      {u"[]", true, u"[]"},
      {u"[\"abc\" :line]", true, nullptr},
      {u"[\"10 yards\" :line]", true, nullptr},
      {u"[\"\" :line]", true, nullptr},
      {u"[\"5m\" \"x\"]", true, nullptr},
      {u"[\"1e999\" :line]", true, nullptr},
  };
  for (const Case& c : cases) {
    INFO(u8(c.rest) << (c.metric ? " metric" : " feet"));
    U_val a = args(c.rest);
    // Starts as a symbol, which no successful answer is, so a refusal that wrote to it anyway
    // would show.
    U_val out(S::ok.get());
    int status = Vey_timingCommands::distancesInMetres(a.getArrayZ(), c.metric, &out);
    if (!c.want) {
      CHECK(status == 1);
      CHECK(out.isSymbol());  // left untouched
      continue;
    }
    REQUIRE(status == Ok);
    U_val want = args(c.want);
    REQUIRE(out.isArray());
    // The lengths must agree before the loop, which indexes both arrays by the wanted one's
    // length.
    REQUIRE(out.getArrayZ()->length() == want.getArrayZ()->length());
    for (uint32_t i = 0; i < want.getArrayZ()->length(); ++i) {
      U_val got = out.getArrayZ()->valAtIndex(i), expected = want.getArrayZ()->valAtIndex(i);
      // The expected value's type picks the comparison: a wanted double demands a double back,
      // compared with a tolerance because the conversion is floating point.
      if (expected.isDouble()) {
        REQUIRE(got.isDouble());
        CHECK(got.getDoubleZ() == Approx(expected.getDoubleZ()).margin(1e-12));
      } else {
        CHECK(printed(got) == printed(expected));
      }
    }
  }
}

TEST_CASE("Arrange command: the selected positions of a show arranged on a line", "[app][timing]") {
  appWindowsTest::AppFixture f(true);
  RecordingHost host(f.app);
  U_val line = args(u"[\"10'\" :line]");
  // The host is there but no show is open yet, which is an error like the missing host below.
  CHECK(isError(Vey_timingCommands::arrangePositions(&host, line.getArrayZ())));
  CHECK(isError(Vey_timingCommands::arrangePositions(nullptr, line.getArrayZ())));
  REQUIRE(f.app->shows()->newShow(U::read(u"[]").getArrayZ()) != 0);
  addShowRows(f.app);  // and B-1 at x 0, 10 and 20
  K_rowStoreApi* store = storeOf(f.app, KindPositions);
  // Looks the row up anew at each call, so it reads the coordinates as the last step left them.
  // Index 0 is x.
  auto xOf = [store](uint32_t i) {
    U_array* at = store->rows()->mapAtIndexZ(i)->arrayAtKey(S::coordinates.get());
    REQUIRE(at);
    return at->doubleAtIndex(0);
  };
  // Nothing selected: nothing to arrange.
  CHECK(isError(Vey_timingCommands::arrangePositions(&host, line.getArrayZ())));
  // Rows 0 and 2 are selected, leaving row 1 at x 10, the centre of the line, as the one that must
  // not move.
  REQUIRE(store->selectRow(store->rows()->mapAtIndexZ(0)) == Ok);
  REQUIRE(store->selectRow(store->rows()->mapAtIndexZ(2)) == Ok);

  // Each step arranges A-1 and B-1 on a line of the length about their
  // centre (x 10) or, refused, leaves them where the step before put them.
  struct Step {
    const char16_t* rest;
    bool metric;
    bool ok;
    double first, last;
  };
  // The steps build on each other, so a refused one repeats the numbers of the step before. 1000'
  // is 304.8 m, half of it 152.4, giving 10 - 152.4 = -142.4 and 10 + 152.4 = 162.4. "100" in feet
  // is 30.48 m and reaches 15.24 to each side.
  const Step steps[] = {
      {u"[\"1000'\" :line]", true, true, -142.4, 162.4},
      {u"[\"abc\" :line]", true, false, -142.4, 162.4},
      {u"[\"5m\" \"abc\" :line]", true, false, -142.4, 162.4},
      {u"[\"100\" :line]", false, true, -5.24, 25.24},
      {u"[\"5m\" :line]", false, true, 7.5, 12.5},
      {u"[\"10\" :line]", true, true, 5, 15},
      {u"[\"10'\" :line]", true, true, 8.48, 11.52},
  };
  for (const Step& s : steps) {
    INFO(u8(s.rest) << (s.metric ? " metric" : " feet"));
    // The units are switched on the same show, so the command has to look at the preference at
    // each call.
    f.ev.setVariable(S::stationPrefs_.get(),
                     U::read(s.metric ? u"{[distanceUnitsMetric true]}" : u"{[distanceUnitsMetric false]}"), false);
    U_val a = args(s.rest);
    CHECK(isOk(Vey_timingCommands::arrangePositions(&host, a.getArrayZ())) == s.ok);
    CHECK(xOf(0) == Approx(s.first).margin(0.005));
    CHECK(xOf(2) == Approx(s.last).margin(0.005));
    CHECK(xOf(1) == Approx(10));  // not selected
  }
  // Unset, the station works in metres.
  f.ev.setVariable(S::stationPrefs_.get(), U::read(u"{}"), false);
  // 20 m about x 10 runs from 0 to 20; read as feet it would run from about 6.95 to 13.05.
  U_val metres = args(u"[\"20\" :line]");
  CHECK(isOk(Vey_timingCommands::arrangePositions(&host, metres.getArrayZ())));
  CHECK(xOf(0) == Approx(0).margin(0.005));
  CHECK(xOf(2) == Approx(20).margin(0.005));
}
