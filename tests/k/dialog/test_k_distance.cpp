// Typed distances read in metres, with units, feet and inches together, and
// bare numbers in the caller's or the station's units.
#include <catch.hpp>

#include <cmath>

#include "dialog_test_support.h"
#include "k/dialog/k_distance.h"

namespace {

struct DistanceCase {
  const char16_t* script;
  double metres;  // NaN: error
};

}  // namespace

// Units match in either case, but only as whole known words: FT and Km are read, Feet and 1f are
// not. A comma serves as decimal point. Feet and inches add up, 10'6" being 10 * 0.3048 + 6 *
// 0.0254 = 3.2004, and the second number needs its unit too. The flag matters for a bare number:
// false reads 10 as feet, giving 3.048.
TEST_CASE("readDistance reads every unit exactly and refuses other words", "[dialog][distance]") {
  const double error = NAN;
  // clang-format off
  const DistanceCase cases[] = {
      {u"[readDistance \"10'\"]", 3.048},
      {u"[readDistance \"3 m\"]", 3},
      {u"[readDistance \"12ft\"]", 3.6576},
      {u"[readDistance \"2 FT\"]", 0.6096},
      {u"[readDistance \"12,5 m\"]", 12.5},
      {u"[readDistance \"5 ft 6 in\"]", 1.6764},
      {u"[readDistance \"10'6\\\"\"]", 3.2004},
      {u"[readDistance \"3 mm\"]", 0.003},
      {u"[readDistance \"25 cm\"]", 0.25},
      {u"[readDistance \"1.5 km\"]", 1500},
      {u"[readDistance \"4 in\"]", 0.1016},
      {u"[readDistance \"4\\\"\"]", 0.1016},
      {u"[readDistance \"  7 M  \"]", 7},
      {u"[readDistance \"2 Km\"]", 2000},
      {u"[readDistance \"-2 m\"]", -2},
      {u"[readDistance \"10\" false]", 3.048},
      {u"[readDistance \"10\" true]", 10},
      {u"[readDistance \"10\"]", 10},
      {u"[readDistance \"2 Feet\"]", error},
      {u"[readDistance \"1f\"]", error},
      {u"[readDistance \"3 mx\"]", error},
      {u"[readDistance \"5 ft 6\"]", error},
      {u"[readDistance \"5 m 6 in\"]", error},
      {u"[readDistance \"m\"]", error},
      {u"[readDistance \"\"]", error},
      {u"[readDistance 10]", error},
      {u"[readDistance]", error},
  };
  // clang-format on
  DialogScript s;
  for (const DistanceCase& c : cases) {
    INFO(u8(c.script));
    U_val answer = s.run(c.script);
    // The error cases must be picked out with isnan, since NaN compares unequal even to itself.
    if (std::isnan(c.metres)) {
      CHECK(stringified(answer) == "error");
    } else {
      // Required first, so that the permissive read below cannot turn an answer of another type
      // into a number.
      REQUIRE(answer.isDouble());
      CHECK(answer.doublePermissiveZ() == Approx(c.metres).margin(1e-12));
    }
  }
}

TEST_CASE("A bare number follows the station's units unless the flag says", "[dialog][distance]") {
  DialogScript s;
  s.run(u"[setq stationPrefs_ {[distanceUnitsMetric false]}]");
  CHECK(s.run(u"[readDistance \"10\"]").doublePermissiveZ() == Approx(3.048));
  CHECK(s.run(u"[readDistance \"10\" true]").doublePermissiveZ() == Approx(10));
  // A unit always wins over the station.
  CHECK(s.run(u"[readDistance \"10 m\"]").doublePermissiveZ() == Approx(10));
  s.run(u"[setq stationPrefs_ {[distanceUnitsMetric true]}]");
  CHECK(s.run(u"[readDistance \"10\"]").doublePermissiveZ() == Approx(10));
  // Preferences without the units field count as metric, like no preferences at all.
  s.run(u"[setq stationPrefs_ {}]");
  CHECK(s.run(u"[readDistance \"10\"]").doublePermissiveZ() == Approx(10));

  // Starts at a value no case gives, so a write is visible. The failed call further down must
  // leave the 3 of the first one in place.
  double out = -1;
  CHECK(K_dialog::readDistanceText(s.ev, &out, u"3 m", K_dialog::UnitsFeet) == 0);
  CHECK(out == Approx(3));
  CHECK(K_dialog::readDistanceText(s.ev, &out, u"3 yards", K_dialog::UnitsFeet) == 1);
  CHECK(out == Approx(3));
}

TEST_CASE("toImplicitStationPrefsDistanceUnits shows metres in the station's units", "[dialog][distance]") {
  DialogScript s;
  CHECK(u8(s.run(u"[toImplicitStationPrefsDistanceUnits \"10 m\"]").getWcsPermissive()) == "10.0");
  s.run(u"[setq stationPrefs_ {[distanceUnitsMetric false]}]");
  // Metres become feet by dividing by the foot, as the station's own display does.
  std::string feet = u8(s.run(u"[toImplicitStationPrefsDistanceUnits \"10 m\"]").getWcsPermissive());
  // Compares the beginning only, 10 / 0.3048 = 32.80839895..., so the number of digits printed
  // after that does not matter.
  CHECK(feet.rfind("32.80839895", 0) == 0);
  // A bare 12 is read in feet and shown in feet, so it comes back unchanged.
  CHECK(u8(s.run(u"[toImplicitStationPrefsDistanceUnits \"12\"]").getWcsPermissive()) == "12.0");
  CHECK(s.printed(u"[toImplicitStationPrefsDistanceUnits \"12 yd\"]") == "error");
  CHECK(s.printed(u"[toImplicitStationPrefsDistanceUnits 12]") == "error");
}
