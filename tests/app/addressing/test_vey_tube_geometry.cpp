// Tube geometry: directions in the rack's frame, angle groups, the tube
// records of a layout and the pitch and roll solvers.
#include <catch.hpp>

#include <cmath>
#include <numbers>

#include "app/addressing/vey_tube_geometry.h"
#include "u/text/u_reader.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

using namespace Vey_racks;

namespace {

constexpr double kDeg = std::numbers::pi / 180;

bool near(const U_dvec3& a, const U_dvec3& b) { return (a - b).length() < 0.01; }

U_dvec3 directionOf(U_map* tube) {
  return {tube->valAtKey(S::x.get()).doublePermissiveZ(), tube->valAtKey(S::y.get()).doublePermissiveZ(),
          tube->valAtKey(S::z.get()).doublePermissiveZ()};
}

}  // namespace

TEST_CASE("group adjustments turn directions", "[addressing][racks]") {
  struct Case {
    U_dvec3 from;
    double pitch, roll;
    U_dvec3 to;
  };
  const Case cases[] = {
      {{0, 1, 0}, 0, 0, {0, 1, 0}},    {{-1, 0, 0}, 90, 0, {0, 0, 1}},  {{0, 0, 1}, 90, 0, {0, -1, 0}},
      {{-1, 0, 0}, 0, 90, {0, -1, 0}}, {{-1, 0, 0}, 90, 90, {0, 0, 1}},
  };
  for (const Case& c : cases) {
    U_dvec3 d = c.from;
    REQUIRE(applyAngleGroupAdjustment(&d, c.pitch * kDeg, c.roll * kDeg) == Ok);
    INFO(c.from.x << " " << c.from.y << " " << c.from.z << " by " << c.pitch << ", " << c.roll);
    CHECK(near(d, c.to));
  }
}

TEST_CASE("the pitch or roll between two directions", "[addressing][racks]") {
  struct Case {
    bool pitch;
    U_dvec3 from, to;
    int status;
    double degrees;
  };
  const Case cases[] = {
      {true, {0, 1, 0}, {0, 0, 1}, Ok, 90},
      {true, {0, 1, 0}, {0, 0, -1}, Ok, -90},
      {true, {0.5, 1, 0}, {0.5, 0, 1}, Ok, 90},
      {true, {0.5, 1, 0}, {0.4, 0, 1}, 1, 0},
      {false, {0, 1, 0}, {-1, 0, 0}, Ok, 90},
      {false, {0, 1, 0}, {1, 0, 0}, Ok, -90},
      {false, {0, 1, 0.5}, {-1, 0, 0.5}, Ok, 90},
      {false, {0, 1, 0.5}, {-1, 0, 0.4}, 1, 0},
      // Differences are taken into (-180, 180].
      {false, {-1, -0.0001, 0}, {-1, 0.0001, 0}, Ok, -0.0115},
  };
  for (const Case& c : cases) {
    double angle = 12345;
    int status = c.pitch ? postMultipliedPitchRadiansThatMakesDirectionsNearlyEqual(c.from, c.to, &angle)
                         : postMultipliedRollRadiansThatMakesDirectionsNearlyEqual(c.from, c.to, &angle);
    INFO((c.pitch ? "pitch " : "roll ") << c.to.x << " " << c.to.y << " " << c.to.z);
    REQUIRE(status == c.status);
    if (status == Ok) CHECK(angle / kDeg == Approx(c.degrees).margin(0.01));
    else CHECK(angle == 12345);
  }

  double angle = 0;
  REQUIRE(preMultipliedPitchRadiansThatMakesDirectionsNearlyEqual(&angle, {-1, 0, 0}, 0, {0, 0, 1}) == Ok);
  CHECK(angle / kDeg == Approx(90).margin(0.01));
  U_dvec3 tube{0.3, 0.9, 0.3};
  for (double heading : {0.0, 15.0}) {
    angle = 1;
    REQUIRE(preMultipliedPitchRadiansThatMakesDirectionsNearlyEqual(&angle, tube, heading * kDeg, tube) == Ok);
    CHECK(angle == Approx(0).margin(0.0001));
  }
}

TEST_CASE("tube directions and group indexes in the rack's frame", "[addressing][racks]") {
  U_dvec3 d;
  int32_t group = -1;
  // Row angle 30 leans towards +x, tube angles towards +z.
  const char16_t* fan = u"rack 30 (2 x 3\" 0 20) (2)";
  REQUIRE(tubeDirection(0, fan, 4, &d, &group) == Ok);
  CHECK(near(d, {std::sin(30 * kDeg), std::cos(30 * kDeg), 0}));
  CHECK(group == 0);
  REQUIRE(tubeDirection(1, fan, 4, &d, &group) == Ok);
  CHECK(d.z > 0.3);
  CHECK(d.x > 0.3);
  REQUIRE(tubeDirection(3, fan, 4, &d, &group) == Ok);
  CHECK((d == U_dvec3{0, 1, 0}));
  CHECK(group == 1);
  CHECK(tubeDirection(4, fan, 4, &d, &group) == 1);
  // Without row groups the numbers tilt the tubes one by one.
  REQUIRE(tubeDirection(1, u"rack -30 30", 3, &d, &group) == Ok);
  CHECK(near(d, {0, std::cos(30 * kDeg), std::sin(30 * kDeg)}));
  REQUIRE(tubeDirection(2, u"rack -30 30", 3, &d, &group) == Ok);
  CHECK((d == U_dvec3{0, 1, 0}));
  CHECK(tubeDirection(3, u"rack -30 30", 3, &d, &group) == 1);
  // Posts of two: each post of a row is a group.
  const char16_t* posts = u"single_shot adjustable_posts_of_two (4) (3) (2)";
  // An odd tube left over shares its group with the next row's first post.
  const int32_t postGroups[] = {0, 0, 1, 1, 2, 2, 3, 3, 3};
  for (uint32_t t = 0; t < 9; ++t) {
    REQUIRE(tubeDirection(t, posts, 9, &d, &group) == Ok);
    CHECK(group == postGroups[t]);
  }
}

TEST_CASE("tube records of the layout's racks", "[addressing][racks]") {
  U_val parts = U::read(
      u"{[r105 {[partNumber r105] [vdl \"single_shot adjustable_row_angle (2) 0 (2) (2)\"] [numTubes 6]"
      u" [size 75000.2]}]"
      u" [r103 {[partNumber r103] [vdl \"cake adjustable_tube_angle\"] [numTubes 2] [size 75000.2]}]"
      u" [huge {[partNumber huge] [vdl \"rack\"] [numTubes 1000000000]}]}");
  U_val layout = U::read(
      u"[{[rack 1] [partNumber r105] [rackAngle [90 0 0]] [rackType banana]}"
      u" {[rack 2] [partNumber r103]} {[partNumber r103]} {[rack 3] [partNumber gone]}"
      u" {[rack 4] [partNumber huge]}]");
  U_val info(false, newRackInfoFromRows(layout.getArrayZ(), parts.getMapZ()));
  CHECK(info.getMapZ()->length() == 3);
  U_array* rows = info.getMapZ()->arrayAtKey(1);
  REQUIRE(rows);
  REQUIRE(rows->length() == 6);
  const int32_t groups[] = {0, 0, 1, 1, 2, 2};
  for (uint32_t t = 0; t < 6; ++t) {
    U_map* tube = rows->valAtIndex(t).getMapZ();
    CHECK(near(directionOf(tube), {0, 1, 0}));
    CHECK(tube->valAtKey(S::rackHeading.get()) == U_val(90.0));
    CHECK(tube->valAtKey(S::tube.get()) == U_val(int32_t(t)));
    CHECK(tube->valAtKey(S::rack.get()) == U_val(1));
    CHECK(tube->symbolAtKey(S::rackType.get()) == U::internSymbol(u"banana"));
    CHECK(tube->symbolAtKey(S::compatiblePartType.get()) == S::single_shot.get());
    CHECK(tube->valAtKey(S::compatibleSizeMeters.get()).doublePermissiveZ() == Approx(0.075));
    U_val group = tube->valAtKey(S::angleGroupRotationRec.get());
    REQUIRE(group.length() == 4);
    for (uint32_t k = 0; k < 3; ++k) CHECK(group[U_val(int32_t(k))].isUndefined());
    CHECK(angleGroupKind(group) == 1);
    // Tubes of one group share one record.
    U_val first = rows->valAtIndex(uint32_t(groups[t] * 2)).getMapZ()->valAtKey(S::angleGroupRotationRec.get());
    CHECK(group.getArrayZ() == first.getArrayZ());
  }
  // Fixing a group is seen by every tube of it.
  U_val shared = rows->valAtIndex(0).getMapZ()->valAtKey(S::angleGroupRotationRec.get());
  setAngleGroupAngles(shared, 0.5, 0.25);
  double pitch = 0, roll = 0;
  REQUIRE(angleGroupAngles(rows->valAtIndex(1).getMapZ()->valAtKey(S::angleGroupRotationRec.get()), &pitch, &roll) ==
          Ok);
  CHECK(pitch == 0.5);
  CHECK(roll == 0.25);
  CHECK(angleGroupAngles(rows->valAtIndex(2).getMapZ()->valAtKey(S::angleGroupRotationRec.get()), &pitch, &roll) == 1);

  U_array* free = info.getMapZ()->arrayAtKey(2);
  REQUIRE(free);
  REQUIRE(free->length() == 2);
  U_map* tube = free->valAtIndex(0).getMapZ();
  CHECK_FALSE(tube->containsKey(S::x.get()));
  CHECK_FALSE(tube->containsKey(S::y.get()));
  CHECK_FALSE(tube->containsKey(S::z.get()));
  CHECK_FALSE(tube->containsKey(S::angleGroupRotationRec.get()));
  CHECK_FALSE(tube->containsKey(S::rackType.get()));
  CHECK(tube->symbolAtKey(S::compatiblePartType.get()) == S::cake.get());
  // A billion claimed tubes give a rack without tubes.
  REQUIRE(info.getMapZ()->arrayAtKey(4));
  CHECK(info.getMapZ()->arrayAtKey(4)->length() == 0);
}

TEST_CASE("vertical and nearly equal directions", "[addressing][racks]") {
  CHECK(isVerticalDirection({0, 1, 0}));
  CHECK(isVerticalDirection({std::sin(0.09 * kDeg), std::cos(0.09 * kDeg), 0}));
  CHECK_FALSE(isVerticalDirection({std::sin(0.2 * kDeg), std::cos(0.2 * kDeg), 0}));
  CHECK_FALSE(isVerticalDirection({0, 0, 0}));
  CHECK(pointsNearlyEqual({0, 1, 0}, {0.009, 1, 0}));
  CHECK_FALSE(pointsNearlyEqual({0, 1, 0}, {0.011, 1, 0}));
  U_dvec3 turned = rotateAboutAxis({0, 0, 1}, {0, 1, 0}, 90 * kDeg);
  CHECK(near(turned, {1, 0, 0}));
}
