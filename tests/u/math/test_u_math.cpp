// Angles, orientations, their decomposition and the camera mappings.
#include <catch.hpp>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "u/math/u_math.h"
#include "u/value/u_intern.h"
#include "u/value/u_val.h"

namespace {

// Tests the angle, orientation and camera functions in three ways: against fixed tables, by round
// trips over random input, and against a second construction of the same result. The helpers below
// turn the functions' output parameters into return values and compare with absolute tolerances.
// Random generators have fixed seeds, so a failing index can be reproduced. Functions that can
// refuse their input return 0 on success and 1 on refusal, and the refusal cases also check that
// the outputs keep their old values.
constexpr double kPi = 3.141592653589793;
// Serves as bad input and also as a starting value for outputs: a NaN left unwritten fails the
// comparison that follows.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Zero epsilon switches off Approx's relative tolerance, which would grow with the expected value
// and vanish at an expected 0. Only the absolute margin counts, and a margin of 0 asks for
// equality.
Approx within(double expected, double tolerance) { return Approx(expected).epsilon(0).margin(tolerance); }

void checkVec(const U_dvec3& got, const U_dvec3& expected, double tolerance) {
  CHECK(got.x == within(expected.x, tolerance));
  CHECK(got.y == within(expected.y, tolerance));
  CHECK(got.z == within(expected.z, tolerance));
}

// Degrees of heading about Y, pitch about X and roll about Z. Pitch is applied first, then roll,
// then heading, each about the fixed axes.
struct Hpr {
  double h, p, r;
};

Hpr hprOf(const U_fori& q) {
  Hpr a;
  U_math::hprDegreesFromQuaternion(q, a.h, a.p, a.r);
  return a;
}

U_fori fromHpr(Hpr a) {
  U_fori q;
  U_math::quaternionFromHprDegrees(q, a.h, a.p, a.r);
  return q;
}

// Angles compared across the ±180° wrap.
void checkHpr(const Hpr& got, const Hpr& expected, double tolerance) {
  // The checks below see only a bool, so the captures are what puts the actual angles into a
  // failure message.
  CAPTURE(got.h);
  CAPTURE(got.p);
  CAPTURE(got.r);
  // A plain difference would fail at the wrap: 179.98 and -179.98 are 0.04 degrees apart, not
  // 359.96.
  CHECK(U_math::anglesWithinDegrees(got.h, expected.h, tolerance));
  CHECK(U_math::anglesWithinDegrees(got.p, expected.p, tolerance));
  CHECK(U_math::anglesWithinDegrees(got.r, expected.r, tolerance));
}

U_dvec3 rotated(const U_dvec3& v, const U_fori& q) {
  U_dvec3 out;
  U_math::rotateByQuaternion(v, q, out);
  return out;
}

}  // namespace

TEST_CASE("angle units convert both ways in double and float", "[u_math]") {
  CHECK(U_math::radiansToDegrees(kPi) == within(180, 1e-4));
  CHECK(U_math::degreesToRadians(180.0) == within(kPi, 1e-4));
  CHECK(U_math::radiansToDegrees(float(kPi)) == within(180, 1e-4));
  CHECK(U_math::degreesToRadians(180.0f) == within(kPi, 1e-4));
  CHECK(U_math::radiansToDegrees(0.7853982f) == within(45, 1e-4));
}

// Both ranges are half-open. An input of 540 less one turn is 180, which the first function must
// give as -180 and the second as 180.
TEST_CASE("angles wrap into their ranges", "[u_math]") {
  struct Case {
    double in, wrapped180, wrapped360;
  } cases
      [] =
          {
              {180, -180, 180},  {-180, -180, 180},     {540, -180, 180}, {190, -170, 190},
              {-90, -90, 270},   {360, 0, 0},           {0, 0, 0},        {-190, 170, 170},
              {720.5, 0.5, 0.5}, {179.5, 179.5, 179.5}, {-1e-20, 0, 0},  // a remainder too small to survive adding 360
          };
  for (const Case& c : cases) {
    CAPTURE(c.in);
    CHECK(U_math::wrapDegrees180(c.in) == within(c.wrapped180, 1e-9));
    CHECK(U_math::wrapDegrees360(c.in) == within(c.wrapped360, 1e-9));
    // The tolerance above would let through a value just outside the range, such as -1e-10 for an
    // expected 0, so the bounds are checked exactly.
    CHECK(U_math::wrapDegrees180(c.in) >= -180);
    CHECK(U_math::wrapDegrees180(c.in) < 180);
    CHECK(U_math::wrapDegrees360(c.in) >= 0);
    CHECK(U_math::wrapDegrees360(c.in) < 360);
  }
  CHECK(std::isnan(U_math::wrapDegrees180(kNaN)));
  CHECK(std::isnan(U_math::wrapDegrees360(kNaN)));
}

// The difference is taken the short way round and the limit is inclusive: 179 and -179 are 2
// apart, and 10 and 20 are within 10. Inputs may lie outside one turn, as 540 equals 180 even at
// tolerance 0.
TEST_CASE("angles compare within a tolerance across the wrap", "[u_math]") {
  struct Case {
    double a, b, tolerance;
    bool within;
  } cases[] = {
      {179, -179, 3, true}, {-179, 179, 3, true}, {10, 20, 5, false},    {10, 20, 10, true},
      {0, 359, 1.5, true},  {359, 0, 0.5, false}, {90, -90, 179, false}, {540, 180, 0, true},
  };
  for (const Case& c : cases) {
    CAPTURE(c.a);
    CAPTURE(c.b);
    CHECK(U_math::anglesWithinDegrees(c.a, c.b, c.tolerance) == c.within);
  }
}

// The rounded value is wrapped again: 179 at step 10 rounds to 180 and comes back as -180.
// Likewise 352 is the same angle as -8, whose nearest multiple of 15 is -15.
TEST_CASE("angles round to a step and stay wrapped", "[u_math]") {
  struct Case {
    double angle, step, expected;
  } cases[] = {
      {44, 15, 45},
      {-44, 15, -45},
      {179, 10, -180},
      {-7.4, 5, -5},
      {352, 15, -15},
      {0, 90, 0},
      // Steps too fine to count in 32 bits leave the angle wrapped as it is.
      {7, 0, 7},
      {-7, 1e-12, -7},
      {370, 0, 10},
  };
  for (const Case& c : cases) {
    CAPTURE(c.angle);
    CAPTURE(c.step);
    CHECK(U_math::roundDegreesWrapped(c.angle, c.step) == within(c.expected, 1e-9));
  }
  CHECK(std::isnan(U_math::roundDegreesWrapped(kNaN, 15)));
}

TEST_CASE("single-axis orientations turn the axes counter-clockwise", "[u_math]") {
  struct Case {
    void (*degrees)(U_fori&, double);
    void (*radians)(U_fori&, double);
    // The three rows follow the cycle Y to Z, Z to X, X to Y, which fixes the sense of rotation
    // for a right-handed system.
    U_dvec3 from, to;  // a 90° turn takes from to to
  } cases[] = {
      {U_math::quaternionAboutXDegrees, U_math::quaternionAboutXRadians, U_dvec3::unitY(), U_dvec3::unitZ()},
      {U_math::quaternionAboutYDegrees, U_math::quaternionAboutYRadians, U_dvec3::unitZ(), U_dvec3::unitX()},
      {U_math::quaternionAboutZDegrees, U_math::quaternionAboutZRadians, U_dvec3::unitX(), U_dvec3::unitY()},
  };
  for (const Case& c : cases) {
    U_fori d, r;
    c.degrees(d, 90);
    c.radians(r, kPi / 2);
    CHECK(U_math::quaternionsEquivalent(d, r));
    checkVec(rotated(c.from, d), c.to, 1e-6);
  }
  U_fori q;
  U_math::quaternionAboutYDegrees(q, 90);
  // The same turn about Y that takes Z to X takes X to -Z; a reversed sign would give +Z.
  checkVec(rotated(U_dvec3::unitX(), q), {0, 0, -1}, 1e-6);
}

TEST_CASE("axis-angle orientations match the single-axis ones", "[u_math]") {
  U_fori viaAxis, viaFloatAxis, direct;
  U_math::quaternionFromAxisAngleDegrees(viaAxis, U_dvec3::unitZ(), 30);
  U_math::quaternionFromAxisAngleDegrees(viaFloatAxis, glm::vec3(0, 0, 1), 30.0f);
  U_math::quaternionAboutZDegrees(direct, 30);
  CHECK(U_math::angleBetweenQuaternionsDegrees(viaAxis, direct) < 0.05);
  CHECK(U_math::angleBetweenQuaternionsDegrees(viaFloatAxis, direct) < 0.05);
  // A vector along the axis stays put under a turn of any size, here a half turn, where the
  // quaternion's w is 0.
  U_math::quaternionFromAxisAngleDegrees(viaAxis, U_dvec3{0, 0.6, 0.8}, 180);
  checkVec(rotated(U_dvec3{0, 0.6, 0.8}, viaAxis), {0, 0.6, 0.8}, 1e-6);
}

// The combined rows fix the order of the turns. For heading 90 and pitch 45, pitch takes Y to (0,
// s, s), then heading takes the Z part to X, giving (s, s, 0). For pitch 90 and roll 45, X is
// untouched by pitch and then rolled to (s, s, 0); the opposite order would give (s, 0, s).
TEST_CASE("heading, pitch and roll turn the axes as documented", "[u_math]") {
  const double s = std::sqrt(0.5);
  struct Case {
    Hpr hpr;
    U_dvec3 x, y, z;
  } cases[] = {
      {{0, 0, 45}, {s, s, 0}, {-s, s, 0}, {0, 0, 1}},  {{0, 45, 0}, {1, 0, 0}, {0, s, s}, {0, -s, s}},
      {{45, 0, 0}, {s, 0, -s}, {0, 1, 0}, {s, 0, s}},  {{90, 45, 0}, {0, 0, -1}, {s, s, 0}, {s, -s, 0}},
      {{0, 90, 45}, {s, s, 0}, {0, 0, 1}, {s, -s, 0}},
  };
  for (const Case& c : cases) {
    CAPTURE(c.hpr.h);
    CAPTURE(c.hpr.p);
    CAPTURE(c.hpr.r);
    U_fori q = fromHpr(c.hpr);
    U_dvec3 x, y, z;
    U_math::axesFromQuaternion(q, x, y, z);
    checkVec(x, c.x, 1e-3);
    checkVec(y, c.y, 1e-3);
    checkVec(z, c.z, 1e-3);
    checkHpr(hprOf(q), c.hpr, 0.1);
  }
}

// Each angle is tested alone. With roll at 90 or -90 the pitch is 0, so there is nothing to fold
// into the heading and the angles can be compared directly.
TEST_CASE("heading, pitch and roll of 90 degrees come back", "[u_math]") {
  for (Hpr a : {Hpr{0, 0, 90}, Hpr{0, 90, 0}, Hpr{90, 0, 0}, Hpr{0, 0, -90}, Hpr{-90, 0, 0}})
    checkHpr(hprOf(fromHpr(a)), a, 0.1);
}

TEST_CASE("heading, pitch and roll decompose over random orientations", "[u_math]") {
  std::mt19937 rng(20240611);
  // Roll is kept to ±90 because each orientation has a second set of angles: heading + 180, pitch
  // + 180 and 180 - roll give the same turn. Only the set with roll in this range can be expected
  // back.
  std::uniform_real_distribution<double> angle(-180, 180), roll(-90, 90);
  for (int i = 0; i < 1000; ++i) {
    Hpr a{angle(rng), angle(rng), roll(rng)};
    // The limit is 0.1 radian, about 5.7 degrees. Near a roll of ±90, pitch and heading turn about
    // almost the same axis, so the separate angles are poorly determined.
    if (std::fabs(std::fabs(a.r) - 90) < 0.1 * 180 / kPi) a.r = 0;
    CAPTURE(i);
    checkHpr(hprOf(fromHpr(a)), a, 0.1);
  }
}

// A roll of 90 carries the pitch axis X onto Y, the heading axis, so the two turns add up: heading
// 30 and pitch 20 are the same orientation as heading 50 and pitch 0. At -90 they subtract, giving
// heading 10.
TEST_CASE("at 90 degrees of roll pitch folds into heading", "[u_math]") {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> angle(-180, 180);
  for (int i = 0; i < 200; ++i) {
    for (double r : {90.0, -90.0}) {
      Hpr a{angle(rng), angle(rng), r};
      U_fori q = fromHpr(a);
      Hpr back = hprOf(q);
      CAPTURE(i);
      CHECK(back.p == within(0, 0.1));
      CHECK(back.r == within(r, 0.1));
      // The heading differs from the one put in, so the orientations are compared rather than the
      // angles.
      CHECK(U_math::angleBetweenQuaternionsDegrees(fromHpr(back), q) < 5);
    }
  }
}

TEST_CASE("closed forms agree with products of single-axis turns", "[u_math]") {
  std::mt19937 rng(99);
  std::uniform_real_distribution<double> angle(-180, 180);
  for (int i = 0; i < 300; ++i) {
    // All three angles may span the whole circle here, because only orientations are compared and
    // nothing is decomposed.
    double h = angle(rng), p = angle(rng), r = angle(rng);
    CAPTURE(i);
    U_fori ry, rz, rx, rzx, product;
    U_math::quaternionAboutYDegrees(ry, h);
    U_math::quaternionAboutZDegrees(rz, r);
    U_math::quaternionAboutXDegrees(rx, p);
    // The first factor is the turn applied first, so this is pitch then roll, and the next product
    // adds heading last.
    U_math::multiplyQuaternions(rx, rz, rzx);
    U_math::multiplyQuaternions(rzx, ry, product);
    CHECK(U_math::angleBetweenQuaternionsDegrees(fromHpr({h, p, r}), product) < 1);

    U_fori closed, built;
    U_math::quaternionFromPanTiltSpinDegrees(closed, h, p, r);
    U_math::quaternionFromPanTiltSpinProductDegrees(built, h, p, r);
    CHECK(U_math::angleBetweenQuaternionsDegrees(closed, built) < 1);
  }
}

// Spin about Y comes first, then tilt about X, then pan about Y. With no tilt, spin and pan share
// an axis and add up, so pan 90 and spin 90 give heading 180. With tilt 90, spin shows up as roll
// or heading instead, as the later rows show.
TEST_CASE("pan, tilt and spin decompose as heading, pitch and roll", "[u_math]") {
  struct Case {
    double pan, tilt, spin;
    Hpr hpr;
  } cases[] = {
      {0, 0, 90, {90, 0, 0}},   {0, 90, 0, {0, 90, 0}},   {0, 90, 90, {90, 0, 90}},
      {90, 90, 0, {90, 90, 0}}, {90, 0, 90, {180, 0, 0}}, {90, 90, 90, {180, 0, 90}},
  };
  for (const Case& c : cases) {
    CAPTURE(c.pan);
    CAPTURE(c.tilt);
    CAPTURE(c.spin);
    U_fori q;
    U_math::quaternionFromPanTiltSpinDegrees(q, c.pan, c.tilt, c.spin);
    checkHpr(hprOf(q), c.hpr, 0.1);
  }
}

// The tube points along Y before tilt about X and pan about Y, so its direction is (sin tilt sin
// pan, cos tilt, sin tilt cos pan). Pan -45 and tilt 45 give (-0.5, 0.7071, 0.5).
TEST_CASE("a tube's direction follows its pan and tilt", "[u_math]") {
  const double s = std::sqrt(0.5);
  struct Case {
    double pan, tilt;
    U_dvec3 direction;
  } cases[] = {
      {0, 0, {0, 1, 0}}, {0, 90, {0, 0, 1}}, {90, 90, {1, 0, 0}}, {-45, 45, {-0.5, s, 0.5}}, {0, 180, {0, -1, 0}},
  };
  for (const Case& c : cases) {
    U_dvec3 d;
    U_math::directionFromPanTiltDegrees(d, c.pan, c.tilt);
    checkVec(d, c.direction, 1e-6);
    CHECK(d.length() == within(1, 1e-12));
  }
}

TEST_CASE("heading and pitch come back from a turned Z axis", "[u_math]") {
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> heading(-179, 179), pitch(-90, 90);
  for (int i = 0; i < 500; ++i) {
    double h = heading(rng), p = pitch(rng);
    if (std::fabs(p) > 89.9) p = 0;  // too close to vertical to carry a heading
    // Roll is zero because it would also move the Z axis once pitch has tipped it, and a single
    // direction cannot carry three angles.
    U_dvec3 d = rotated(U_dvec3::unitZ(), fromHpr({h, p, 0}));
    double gotH = kNaN, gotP = kNaN;
    CAPTURE(i);
    REQUIRE(U_math::headingPitchDegreesFromRotatedZUnitVector(gotH, gotP, d) == 0);
    CHECK(U_math::anglesWithinDegrees(gotH, h, 0.1));
    CHECK(gotP == within(p, 0.1));
  }
  // A pitch of ±90 puts the Z axis on the vertical whatever the heading, so the 30 put in cannot
  // be recovered. The call reports 1 and leaves even the pitch unwritten.
  for (double p : {90.0, -90.0}) {
    double h = 11, gotP = 12;
    CHECK(U_math::headingPitchDegreesFromRotatedZUnitVector(h, gotP, rotated(U_dvec3::unitZ(), fromHpr({30, p, 0}))) ==
          1);
    CHECK(h == 11);
    CHECK(gotP == 12);
  }
  double h, p;
  CHECK(U_math::headingPitchDegreesFromRotatedZUnitVector(h, p, {kNaN, 0, 1}) == 1);
}

// Pan is the angle of (x, z) from Z towards X, and tilt the angle down from Y. For (-0.5, 0.7071,
// 0.5) the level part is 0.7071 long, equal to y, so tilt is 45 and pan -45. The input need not
// have unit length, as (0.5, 0, 0.5) shows.
TEST_CASE("pan and tilt from a direction", "[u_math]") {
  struct Case {
    U_dvec3 d;
    double pan, tilt;
  } cases[] = {
      {{0, 0, 1}, 0, 90},
      {{0.5, 0, 0.5}, 45, 90},
      {{-0.5, 0, 0.5}, -45, 90},
      {{-0.5, 0.7071, 0.5}, -45, 45},
      {{-0.5, -0.7071, 0.5}, -45, 135},
      {{0, 1, 0}, 0, 0},
      {{0, -1, 0}, 0, 180},
      {{0, 0, -1}, 180, 90},
  };
  for (const Case& c : cases) {
    CAPTURE(c.d.x);
    CAPTURE(c.d.y);
    CAPTURE(c.d.z);
    double pan = kNaN, tilt = kNaN;
    REQUIRE(U_math::panTiltDegreesFromDirection(c.d, pan, tilt) == 0);
    // This comparison does not wrap, so the direction straight along -Z has to give 180 and not
    // -180.
    CHECK(pan == within(c.pan, 1e-2));
    CHECK(tilt == within(c.tilt, 1e-2));
  }
  // A zero vector has no direction, and NaN is tried in each coordinate in turn because a test on
  // one alone would miss the others.
  for (U_dvec3 bad : {U_dvec3::zero(), U_dvec3{kNaN, 1, 0}, U_dvec3{0, kNaN, 0}, U_dvec3{1, 0, kNaN}}) {
    double pan = 3, tilt = 4;
    CHECK(U_math::panTiltDegreesFromDirection(bad, pan, tilt) == 1);
    CHECK(pan == 3);
    CHECK(tilt == 4);
  }
}

// Pitch is the elevation towards Z, between -90 and 90, and roll is the angle from Y towards -X.
// So (s, 0, -s) gives pitch -45 and roll -90. Along ±Z no roll can be read and 0 is expected.
TEST_CASE("pitch and roll from a direction", "[u_math]") {
  const double s = 0.7071;
  struct Case {
    U_dvec3 d;
    double pitch, roll;
  } cases[] = {
      {{0, 1, 0}, 0, 0},       {{0, -1, 0}, 0, 180},  {{-1, 0, 0}, 0, 90},     {{1, 0, 0}, 0, -90},
      {{0, 0, 1}, 90, 0},      {{0, 0, -1}, -90, 0},  {{-s, s, 0}, 0, 45},     {{s, s, 0}, 0, -45},
      {{-s, -s, 0}, 0, 135},   {{s, -s, 0}, 0, -135}, {{0, s, -s}, -45, 0},    {{0, s, s}, 45, 0},
      {{0, -s, -s}, -45, 180}, {{0, -s, s}, 45, 180}, {{s, 0, -s}, -45, -90},  {{s, 0, s}, 45, -90},
      {{-s, 0, -s}, -45, 90},  {{-s, 0, s}, 45, 90},  {{-0.0, -1, 0}, 0, 180},
  };
  for (const Case& c : cases) {
    CAPTURE(c.d.x);
    CAPTURE(c.d.y);
    CAPTURE(c.d.z);
    double pitch = kNaN, roll = kNaN;
    REQUIRE(U_math::pitchRollDegreesFromDirection(c.d, pitch, roll) == 0);
    CHECK(pitch == within(c.pitch, 1e-6));
    // There is no wrap here, so straight down must give +180 for x = 0 and for x = -0.0 alike,
    // although an arctangent tells the two zeros apart.
    CHECK(roll == within(c.roll, 1e-6));
  }
  for (U_dvec3 bad : {U_dvec3::zero(), U_dvec3{kNaN, kNaN, kNaN}, U_dvec3{kNaN, 1, 0}, U_dvec3{0, 1, kNaN}}) {
    double pitch = 3, roll = 4;
    CHECK(U_math::pitchRollDegreesFromDirection(bad, pitch, roll) == 1);
    CHECK(pitch == 3);
    CHECK(roll == 4);
  }
}

// This amounts to taking the tube direction and reading its pitch and roll: pan 90 and tilt 45
// point along (s, s, 0), hence pitch 0 and roll -45. In the last row the direction is -Z, where
// roll must be 0 even if rounding leaves x and y not quite zero.
TEST_CASE("pitch and roll from pan and tilt", "[u_math]") {
  struct Case {
    double pan, tilt, pitch, roll;
  } cases[] = {{0, 0, 0, 0}, {90, 45, 0, -45}, {0, 45, 45, 0}, {-90, 90, 0, 90}, {180, 90, -90, 0}};
  for (const Case& c : cases) {
    CAPTURE(c.pan);
    CAPTURE(c.tilt);
    double pitch = kNaN, roll = kNaN;
    REQUIRE(U_math::pitchRollDegreesFromPanTiltDegrees(pitch, roll, c.pan, c.tilt) == 0);
    CHECK(pitch == within(c.pitch, 1e-3));
    CHECK(roll == within(c.roll, 1e-3));
  }
}

TEST_CASE("the angle between orientations ignores the quaternion's sign", "[u_math]") {
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> angle(-180, 180);
  for (int i = 0; i < 100; ++i) {
    U_fori q = fromHpr({angle(rng), angle(rng), angle(rng)});
    // A quaternion and its negation describe one orientation, so the angle must be 0 and not 360.
    CHECK(U_math::angleBetweenQuaternionsDegrees(q, -q) == within(0, 0.05));
    CHECK(U_math::angleBetweenQuaternionsDegrees(q, q) == within(0, 0.05));
  }
  U_fori turns[4];
  U_math::quaternionAboutXDegrees(turns[0], 90);
  U_math::quaternionAboutYDegrees(turns[1], -90);
  U_math::quaternionAboutZDegrees(turns[2], 90);
  U_math::quaternionFromAxisAngleDegrees(turns[3], U_dvec3{0.6, 0, 0.8}, 90);
  for (const U_fori& t : turns) {
    CHECK(U_math::angleBetweenQuaternionsDegrees(U_fori::identity(), t) == within(90, 0.05));
    CHECK(U_math::angleBetweenQuaternionsRadians(t, U_fori::identity()) == within(kPi / 2, 1e-3));
  }
  // A half turn is the largest angle two orientations can be apart; the two quaternions then have
  // a dot product of 0.
  U_fori half;
  U_math::quaternionAboutZDegrees(half, 180);
  CHECK(U_math::angleBetweenQuaternionsDegrees(U_fori::identity(), half) == within(180, 0.05));
}

// The tolerance lies between 5e-7, still equivalent, and 1e-5, already different. Negated
// quaternions match only when w is near 0, so this is a stricter test than the angle between
// orientations.
TEST_CASE("equivalent quaternions", "[u_math]") {
  struct Case {
    U_fori q, p;
    bool equivalent;
  } cases[] = {
      {{1, 0, 0, 0}, {1, 0, 0, 0}, true},
      {{0.6f, 0.8f, 0, 0}, {0.6f, 0.8f + 5e-7f, 0, 0}, true},
      {{0, 0.6f, 0, 0.8f}, {0, -0.6f, 0, -0.8f}, true},   // opposite, w near 0
      {{0.6f, 0.8f, 0, 0}, {-0.6f, -0.8f, 0, 0}, false},  // opposite with w away from 0
      {{1, 0, 0, 0}, {0.6f, 0.8f, 0, 0}, false},
      {{0.6f, 0.8f, 0, 0}, {0.6f, 0.8f + 1e-5f, 0, 0}, false},
  };
  for (const Case& c : cases) {
    CHECK(U_math::quaternionsEquivalent(c.q, c.p) == c.equivalent);
    CHECK(U_math::quaternionsEquivalent(c.p, c.q) == c.equivalent);
  }
}

// An output that is also an input must not be written before all its components have been read.
// The results are compared exactly with those of a call using separate variables.
TEST_CASE("products and rotations may write over their inputs", "[u_math]") {
  U_fori a = fromHpr({30, 20, 10}), b = fromHpr({-50, 5, 70}), expected;
  U_math::multiplyQuaternions(a, b, expected);
  U_fori intoFirst = a, intoSecond = b;
  U_math::multiplyQuaternions(intoFirst, b, intoFirst);
  U_math::multiplyQuaternions(a, intoSecond, intoSecond);
  CHECK(intoFirst == expected);
  CHECK(intoSecond == expected);
  // Apply a, then b.
  checkVec(rotated(rotated({1, 2, 3}, a), b), rotated({1, 2, 3}, expected), 1e-5);

  U_dvec3 v{1, 2, 3}, copy = v;
  U_math::rotateByQuaternion(v, a, v);
  checkVec(v, rotated(copy, a), 0);
  glm::vec3 f(1, 2, 3);
  U_math::rotateFloatVectorByQuaternion(f, a, f);
  checkVec({f.x, f.y, f.z}, rotated(copy, a), 1e-5);
}

TEST_CASE("float axes match double axes", "[u_math]") {
  U_fori q = fromHpr({33, -12, 48});
  U_dvec3 x, y, z;
  glm::vec3 fx, fy, fz;
  U_math::axesFromQuaternion(q, x, y, z);
  U_math::axesFromQuaternion(q, fx, fy, fz);
  checkVec({fx.x, fx.y, fx.z}, x, 1e-6);
  checkVec({fy.x, fy.y, fy.z}, y, 1e-6);
  checkVec({fz.x, fz.y, fz.z}, z, 1e-6);
  CHECK(x.cross(y).dot(z) == within(1, 1e-5));  // right-handed
}

// A quarter turn about Z takes X to Y and Y to -X. Scaled by 2, 3 and 4, the columns are (0, 2,
// 0), (-3, 0, 0) and (0, 0, 4), and the translation fills the fourth column.
TEST_CASE("the transform matrix is column-major with scaled axes", "[u_math]") {
  U_fori q;
  U_math::quaternionAboutZDegrees(q, 90);
  glm::mat4 m;
  U_math::transformMatrixFromQuaternion(q, m, {1, 2, 3}, {2, 3, 4});
  const float* e = &m[0][0];
  const float expected[16] = {0, 2, 0, 0, -3, 0, 0, 0, 0, 0, 4, 0, 1, 2, 3, 1};
  for (int i = 0; i < 16; ++i) {
    CAPTURE(i);
    CHECK(e[i] == within(expected[i], 1e-6));
  }
}

TEST_CASE("orientations come back from their axes", "[u_math]") {
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> angle(-180, 180);
  std::vector<U_fori> qs;
  for (int i = 0; i < 200; ++i) qs.push_back(fromHpr({angle(rng), angle(rng), angle(rng)}));
  // Half turns have a trace of -1 and take the other branches.
  for (void (*about)(U_fori&, double) :
       {U_math::quaternionAboutXDegrees, U_math::quaternionAboutYDegrees, U_math::quaternionAboutZDegrees}) {
    U_fori q;
    about(q, 180);
    qs.push_back(q);
    // Just short of a half turn w is small but not zero, which tries the region where the choice
    // of branch changes.
    about(q, 179.99);
    qs.push_back(q);
  }
  for (const U_fori& q : qs) {
    U_dvec3 x, y, z;
    U_math::axesFromQuaternion(q, x, y, z);
    U_fori back;
    U_math::quaternionFromAxes(back, x, y, z);
    // The rebuilt quaternion may have the opposite sign, so the angle is compared and not the
    // components.
    CHECK(U_math::angleBetweenQuaternionsDegrees(back, q) < 0.05);
    CHECK(back.w * back.w + back.x * back.x + back.y * back.y + back.z * back.z == within(1, 1e-6));
  }
  // The output starts as something other than the identity, so the check proves that the fallback
  // for unusable axes was written.
  U_fori out{0.5f, 0.5f, 0.5f, 0.5f};
  U_math::quaternionFromAxes(out, U_dvec3::zero(), U_dvec3::zero(), U_dvec3::zero());
  CHECK(out == U_fori::identity());
  out = {0.5f, 0.5f, 0.5f, 0.5f};
  U_math::quaternionFromAxes(out, {kNaN, 0, 0}, U_dvec3::unitY(), U_dvec3::unitZ());
  CHECK(out == U_fori::identity());
}

// The targets include straight up and straight down, where the view direction is parallel to the
// vertical and gives no side axis by itself, and one almost straight up.
TEST_CASE("look-at points the camera's -Z at the target", "[u_math]") {
  struct Case {
    U_dvec3 eye, target;
  } cases[] = {
      {{0, 0, 0}, {10, 0, 0}}, {{1, 2, 3}, {-4, 7, 1}}, {{0, 0, 0}, {0, 0, -5}},    {{0, 0, 0}, {0, 0, 5}},
      {{0, 0, 0}, {0, 9, 0}},  {{0, 0, 0}, {0, -9, 0}}, {{5, 5, 5}, {5, 6, 5.001}},
  };
  for (const Case& c : cases) {
    U_fori q;
    U_math::quaternionLookAt(q, c.eye, c.target);
    U_dvec3 x, y, z;
    U_math::axesFromQuaternion(q, x, y, z);
    U_dvec3 f = (c.target - c.eye) / (c.target - c.eye).length();
    checkVec(-z, f, 1e-3);
    // Zero is allowed, with a little rounding, because the up axis lies level when the camera
    // looks straight up or down.
    CHECK(y.y >= -1e-6);           // the camera's up stays upward
    CHECK(std::fabs(x.y) < 1e-3);  // no roll
  }
  // With the eye on the target there is no direction to look in, and the old value must be
  // replaced by the identity.
  U_fori q{0, 1, 0, 0};
  U_math::quaternionLookAt(q, {1, 1, 1}, {1, 1, 1});
  CHECK(q == U_fori::identity());
}

TEST_CASE("levelling keeps the heading and drops pitch and roll", "[u_math]") {
  std::mt19937 rng(13);
  // Tips stop at 80 degrees, short of the vertical, where heading could no longer be told apart
  // from the other angles.
  std::uniform_real_distribution<double> heading(-180, 180), tip(-80, 80);
  for (int i = 0; i < 200; ++i) {
    double h = heading(rng), t = tip(rng);
    // Pitch and roll are tipped one at a time; the heading is expected back from either.
    for (Hpr a : {Hpr{h, t, 0}, Hpr{h, 0, t}, Hpr{h, 0, 0}}) {
      U_fori q = fromHpr(a);
      U_math::levelQuaternion(q);
      CAPTURE(i);
      checkHpr(hprOf(q), {h, 0, 0}, 0.1);
    }
  }
  U_fori bad{kNaN, kNaN, kNaN, kNaN};
  U_math::levelQuaternion(bad);
  CHECK(bad == U_fori::identity());
}

TEST_CASE("a look rotation keeps the forward axis and brings up nearest to vertical", "[u_math]") {
  std::mt19937 rng(17);
  std::uniform_real_distribution<double> angle(-80, 80), heading(-180, 180);
  for (int i = 0; i < 200; ++i) {
    U_fori q = fromHpr({heading(rng), angle(rng), angle(rng)});
    U_dvec3 x0, y0, z0, x1, y1, z1;
    U_math::axesFromQuaternion(q, x0, y0, z0);
    U_math::lookRotation(q);
    U_math::axesFromQuaternion(q, x1, y1, z1);
    CAPTURE(i);
    // The turn may only be about the forward axis, so Z has to stay where it was while the other
    // two axes move.
    CHECK((z1 - z0).length() < 1e-5);
    // No roll left: the side axis is level and up points upward.
    CHECK(std::fabs(x1.y) < 1e-5);
    CHECK(y1.y > 0);
  }
  // Facing straight up there is no nearer up axis: unchanged.
  U_fori up = fromHpr({30, -90, 0}), kept = up;
  U_math::lookRotation(kept);
  CHECK(U_math::quaternionsEquivalent(up, kept));
}

// Pixel (0, 0) is the top left corner, so its ray goes left, up and forward along -Z. The middle
// pixel (200, 150) looks straight along -Z.
TEST_CASE("camera rays through viewport pixels", "[u_math]") {
  const glm::dvec2 viewport{400, 300};
  U_dvec3 ray;
  REQUIRE(U_math::rayFromCameraAndViewportPos(ray, {0, 0}, 60, viewport, U_dvec3::zero(), U_fori::identity()) == 0);
  CHECK(ray.x < 0);
  CHECK(ray.y > 0);
  CHECK(ray.z < 0);
  CHECK(ray.length() == within(1, 1e-12));
  REQUIRE(U_math::rayFromCameraAndViewportPos(ray, {200, 150}, 60, viewport, U_dvec3::zero(), U_fori::identity()) == 0);
  checkVec(ray, {0, 0, -1}, 1e-6);

  // A turned camera turns its rays.
  U_fori turned;
  U_math::quaternionAboutYDegrees(turned, 90);
  REQUIRE(U_math::rayFromCameraAndViewportPos(ray, {200, 150}, 60, viewport, U_dvec3::zero(), turned) == 0);
  checkVec(ray, {-1, 0, 0}, 1e-6);

  U_dvec3 untouched{7, 8, 9};
  // A viewport without height and a NaN field of view are both refused.
  CHECK(U_math::rayFromCameraAndViewportPos(untouched, {1, 1}, 60, {400, 0}, U_dvec3::zero(), U_fori::identity()) == 1);
  CHECK(U_math::rayFromCameraAndViewportPos(untouched, {1, 1}, kNaN, viewport, U_dvec3::zero(), U_fori::identity()) ==
        1);
  CHECK(untouched == (U_dvec3{7, 8, 9}));
}

TEST_CASE("points project to the viewport and back", "[u_math]") {
  const glm::dvec2 viewport{400, 300};
  const U_dvec3 camera{10, 20, 30};
  U_fori q = fromHpr({25, -10, 5});
  std::mt19937 rng(17);
  std::uniform_real_distribution<double> px(0, 400), py(0, 300), depth(1, 500);
  for (int i = 0; i < 100; ++i) {
    glm::dvec2 pixel{px(rng), py(rng)};
    U_dvec3 ray;
    REQUIRE(U_math::rayFromCameraAndViewportPos(ray, pixel, 45, viewport, camera, q) == 0);
    // Every point along the ray must project to the same pixel, so the depth is free as long as
    // the point is in front.
    U_dvec3 point = camera + ray * depth(rng);
    glm::dvec2 back;
    REQUIRE(U_math::viewportPosFromPoint(back, 45, viewport, camera, q, point) == 0);
    CHECK(back.x == within(pixel.x, 1e-4));
    CHECK(back.y == within(pixel.y, 1e-4));
  }
  glm::dvec2 pos{-1, -1};
  // The camera looks along its own -Z, and subtracting -5 times Z moves 5 units the other way.
  U_dvec3 behind = camera - rotated(U_dvec3::unitZ(), q) * -5;  // along +Z', behind the camera
  CHECK(U_math::viewportPosFromPoint(pos, 45, viewport, camera, q, behind) == 1);
  // At the camera itself the depth is 0, which leaves nothing to divide by.
  CHECK(U_math::viewportPosFromPoint(pos, 45, viewport, camera, q, camera) == 1);
  CHECK(U_math::viewportPosFromPoint(pos, 45, viewport, camera, q, {kNaN, 0, 0}) == 1);
  CHECK(U_math::viewportPosFromPoint(pos, 0, viewport, U_dvec3::zero(), U_fori::identity(), {1, 0, -10}) == 1);
  CHECK(pos == glm::dvec2(-1, -1));
}

TEST_CASE("pixels per unit at a point", "[u_math]") {
  double scale = -1;
  REQUIRE(U_math::pixelsPerUnitAtPoint(scale, {0, 0, -100}, 300, U_dvec3::zero(), U_fori::identity(), 60) == 0);
  // Half the height is 150 pixels and half the field of view 30 degrees, so the scale at depth 100
  // is 150 / 0.57735 / 100, about 2.6 pixels per unit.
  CHECK(scale == within(150 / std::tan(kPi / 6) / 100, 1e-9));
  // One unit across at that depth spans that many pixels on screen.
  glm::dvec2 a, b;
  REQUIRE(U_math::viewportPosFromPoint(a, 60, {400, 300}, U_dvec3::zero(), U_fori::identity(), {0, 0, -100}) == 0);
  REQUIRE(U_math::viewportPosFromPoint(b, 60, {400, 300}, U_dvec3::zero(), U_fori::identity(), {1, 0, -100}) == 0);
  CHECK(b.x - a.x == within(scale, 1e-9));
  double untouched = 5;
  CHECK(U_math::pixelsPerUnitAtPoint(untouched, {0, 0, 100}, 300, U_dvec3::zero(), U_fori::identity(), 60) == 1);
  // A point in front but only 1e-7 away is refused too, as the scale grows without limit towards
  // the camera.
  CHECK(U_math::pixelsPerUnitAtPoint(untouched, {0, 0, -1e-7}, 300, U_dvec3::zero(), U_fori::identity(), 60) == 1);
  CHECK(U_math::pixelsPerUnitAtPoint(untouched, {0, 0, -1}, 300, U_dvec3::zero(), U_fori::identity(), 0) == 1);
  CHECK(untouched == 5);
}

TEST_CASE("a point dragged by pixels stays on its sphere about the camera", "[u_math]") {
  const glm::dvec2 viewport{400, 300};
  U_dvec3 out;
  REQUIRE(U_math::positionAtOffsetByDeltaPoints(out, {0, 0, -100}, {0, 0}, U_dvec3::zero(), U_fori::identity(), 60,
                                                viewport) == 0);
  checkVec(out, {0, 0, -100}, 0.001);
  REQUIRE(U_math::positionAtOffsetByDeltaPoints(out, {0, 0, -100}, {0, -25}, U_dvec3::zero(), U_fori::identity(), 60,
                                                viewport) == 0);
  CHECK(out.x == within(0, 0.001));
  // Pixel y grows downward, so -25 moves the point up. On a flat plane at depth 100 that is 25 *
  // 0.57735 * 100 / 150, about 9.6 units; the margin of 2.5 allows for the point following the
  // sphere instead.
  CHECK(out.y == within(25 * std::tan(kPi / 6) * 100 / 150, 2.5));
  CHECK(out.length() == within(100, 1e-9));
  U_dvec3 untouched{1, 2, 3};
  CHECK(U_math::positionAtOffsetByDeltaPoints(untouched, {0, 0, 100}, {0, 0}, U_dvec3::zero(), U_fori::identity(), 60,
                                              viewport) == 1);
  CHECK(untouched == (U_dvec3{1, 2, 3}));
}

TEST_CASE("a vector becomes a map of its coordinates", "[u_math]") {
  U_map* m = U_dvec3{1.5, -2, 0}.toMap();
  REQUIRE(m != nullptr);
  // The caller holds the only reference and gives it up with the release at the end.
  CHECK(m->refCount_ == 1);
  CHECK(m->length() == 3);
  const char16_t* names[] = {u"x", u"y", u"z"};
  const double values[] = {1.5, -2, 0};
  int i = 0;
  for (U_mapIterator it = m->begin(); !it.atEnd(); it.next(), ++i) {
    // REQUIRE ends the test before a surplus entry could index past the three names and values.
    REQUIRE(i < 3);
    CAPTURE(i);
    CHECK(it.getKey().isSymbol());
    CHECK(it.getKey().getSymbolZ() == U::internSymbol(names[i]));
    U_val v = it.getValue();
    REQUIRE(v.isDouble());  // reals even for whole numbers
    CHECK(v.getDoubleZ() == values[i]);
  }
  CHECK(i == 3);
  U_map::release(m);
}
