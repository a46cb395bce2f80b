// Built-in self-tests of U_math's orientations: heading, pitch and roll and
// pan, tilt and spin to orientations and back, the order of their single-axis
// turns, and directions to angles. The random trials draw from a fixed seed,
// so every run checks the same orientations. Each answers the number of
// checks that failed; every failure is logged.
#include <cmath>
#include <random>

#include "u/base/u_unit_test.h"
#include "u/math/u_math_self_tests.h"
#include "u/text/u_self_test_checks.h"

using U_selfTest::expect;
using U_selfTest::expectInt;
using U_selfTest::expectNear;

namespace {

constexpr double kTolerance = 0.1;  // degrees

// Heading turns about Y, pitch about X and roll about Z, all in degrees.
struct Hpr {
  double h, p, r;
};

// Angles compared across the wrap.
int expectAngle(double was, double expected, double tolerance, const char16_t* label) {
  // Thanks to the wrap, 180 and -180 count as equal, which matters for headings and pitches at a
  // half turn.
  if (U_math::anglesWithinDegrees(was, expected, tolerance)) return 0;
  U_LOG(u"self-test check failed: ~p: expected ~p degrees within ~p, was ~p", U_val(label), U_val(expected),
        U_val(tolerance), U_val(was));
  return 1;
}

// Compares the three angles, not the orientation, and returns up to three failures. Several
// triples can name one orientation, so the expected one must be the triple that
// hprDegreesFromQuaternion reports, with its roll within ±90.
int expectHpr(const U_fori& q, const Hpr& expected, double tolerance, const char16_t* label) {
  Hpr got{};
  U_math::hprDegreesFromQuaternion(q, got.h, got.p, got.r);
  int failures = expectAngle(got.h, expected.h, tolerance, label) + expectAngle(got.p, expected.p, tolerance, label) +
                 expectAngle(got.r, expected.r, tolerance, label);
  if (failures)
    U_LOG(u"  from heading ~p pitch ~p roll ~p: got ~p ~p ~p", U_val(expected.h), U_val(expected.p), U_val(expected.r),
          U_val(got.h), U_val(got.p), U_val(got.r));
  return failures;
}

// The tolerance leaves room for orientations stored as floats and for expected values written with
// few decimals, such as 0.7071.
int expectVector(const U_dvec3& was, const U_dvec3& expected, const char16_t* label) {
  return expectNear(was.x, expected.x, 1e-3, label) + expectNear(was.y, expected.y, 1e-3, label) +
         expectNear(was.z, expected.z, 1e-3, label);
}

// The rotated axes expected of an orientation.
struct AxesCase {
  Hpr hpr;
  U_dvec3 x, y, z;
};

// Checks nine components, each of which can add a failure under the same label.
int expectAxes(const U_fori& q, const AxesCase& c, const char16_t* label) {
  U_dvec3 x, y, z;
  U_math::axesFromQuaternion(q, x, y, z);
  return expectVector(x, c.x, label) + expectVector(y, c.y, label) + expectVector(z, c.z, label);
}

U_fori fromHpr(const Hpr& a) {
  U_fori q;
  U_math::quaternionFromHprDegrees(q, a.h, a.p, a.r);
  return q;
}

// Ry(h) · Rz(r) · Rx(p) built from single-axis turns: pitch first.
U_fori productOfSingleAxisTurns(const Hpr& a) {
  // multiplyQuaternions applies its first argument first, so the turns act in the order pitch,
  // roll, heading. The second call reads and writes out, which works because the product is
  // complete before it is stored.
  U_fori qx, qy, qz, out;
  U_math::quaternionAboutXDegrees(qx, a.p);
  U_math::quaternionAboutYDegrees(qy, a.h);
  U_math::quaternionAboutZDegrees(qz, a.r);
  U_math::multiplyQuaternions(qx, qz, out);
  U_math::multiplyQuaternions(out, qy, out);
  return out;
}

// Each test creates its own Random and so starts at the beginning of the same sequence, whatever
// ran before it. Adding or removing a draw changes the values that later trials of that test see.
// Draws inside braces are evaluated left to right, which fixes which angle gets which number.
struct Random {
  std::mt19937 engine{20240611};
  double uniform(double low, double high) { return std::uniform_real_distribution<double>(low, high)(engine); }
};

// The sine and cosine of 45 degrees.
constexpr double kR2 = 0.7071067811865476;

}  // namespace

int U_math::testHprSingleAxisNon90DegreeRotations() {
  // clang-format off
  const AxesCase cases[] = {
      {{0, 0, 45}, {kR2, kR2, 0}, {-kR2, kR2, 0}, {0, 0, 1}},
      {{0, 45, 0}, {1, 0, 0}, {0, kR2, kR2}, {0, -kR2, kR2}},
      {{45, 0, 0}, {kR2, 0, -kR2}, {0, 1, 0}, {kR2, 0, kR2}},
      {{-30, 0, 0}, {0.8660254, 0, 0.5}, {0, 1, 0}, {-0.5, 0, 0.8660254}},
  };
  // clang-format on
  int failures = 0;
  // Each row is checked two ways: the axes pin down the sign and the axis of the turn, and the
  // angles must then survive the way back. Angles alone would not notice a sign error made in both
  // directions.
  for (const AxesCase& c : cases) {
    U_fori q = fromHpr(c.hpr);
    failures += expectAxes(q, c, u"axes of a single-axis turn");
    failures += expectHpr(q, c.hpr, kTolerance, u"a single-axis turn gives back its angles");
  }
  return failures;
}

// The two rows with roll ±90 reach the special branches of hprRadiansFromQuaternion. Since their
// heading and pitch are 0, nothing is lost when the pitch is folded into the heading, and the same
// angles come back.
int U_math::testHprSingleAxis90DegreeRotations() {
  // clang-format off
  const AxesCase cases[] = {
      {{0, 0, 90}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}},
      {{0, 90, 0}, {1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
      {{90, 0, 0}, {0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
      {{0, 0, -90}, {0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
  };
  // clang-format on
  int failures = 0;
  for (const AxesCase& c : cases) {
    U_fori q = fromHpr(c.hpr);
    failures += expectAxes(q, c, u"axes of a quarter turn");
    failures += expectHpr(q, c.hpr, kTolerance, u"a quarter turn gives back its angles");
  }
  return failures;
}

// At tilt 0, pan and spin add up: pan 90 with spin 90 is heading 180. At tilt 90 a spin of 90
// shows up as roll 90, where the decomposition reports pitch 0 and puts the remaining turn in the
// heading.
int U_math::testPanTiltSpinSingleAxis90DegreeRotations() {
  struct Case {
    double pan, tilt, spin;
    Hpr hpr;
  };
  const Case cases[] = {
      {0, 0, 90, {90, 0, 0}},   {0, 90, 0, {0, 90, 0}},   {0, 90, 90, {90, 0, 90}},
      {90, 90, 0, {90, 90, 0}}, {90, 0, 90, {180, 0, 0}}, {90, 90, 90, {180, 0, 90}},
  };
  int failures = 0;
  for (const Case& c : cases) {
    U_fori closed, product;
    quaternionFromPanTiltSpinDegrees(closed, c.pan, c.tilt, c.spin);
    quaternionFromPanTiltSpinProductDegrees(product, c.pan, c.tilt, c.spin);
    failures += expectHpr(closed, c.hpr, kTolerance, u"pan, tilt and spin as heading, pitch and roll");
    // Compared by the angle between them, because q and -q are the same orientation although their
    // components differ.
    failures += expectNear(angleBetweenQuaternionsDegrees(closed, product), 0, 0.05, u"closed and product forms");
  }
  // A tube at rest points up; tilting it 90 degrees lays it along +Z.
  U_fori q;
  quaternionFromPanTiltSpinDegrees(q, 0, 90, 0);
  U_dvec3 tube;
  rotateByQuaternion(U_dvec3::up(), q, tube);
  failures += expectVector(tube, {0, 0, 1}, u"a tilted tube");
  quaternionFromPanTiltSpinDegrees(q, 90, 90, 0);
  rotateByQuaternion(U_dvec3::up(), q, tube);
  failures += expectVector(tube, {1, 0, 0}, u"a tilted tube panned a quarter turn");
  return failures;
}

int U_math::testHprTwoAxisRotationsAvoiding90DegreeRoll() {
  // Each row keeps its roll within ±60, so the decomposition answers with the very angles put in,
  // even for a pitch of -135.
  const Hpr pairs[] = {{90, 45, 0}, {0, 90, 45}, {30, 0, 60}, {-120, 70, 0}, {0, -135, -30}, {170, 0, -45}};
  int failures = 0;
  for (const Hpr& a : pairs) failures += expectHpr(fromHpr(a), a, kTolerance, u"two-axis turn");
  U_dvec3 x, y, z;
  // Pitch turns about X and leaves X where it is, so only the heading of 90 moves it, to -Z.
  axesFromQuaternion(fromHpr({90, 45, 0}), x, y, z);
  failures += expectVector(x, {0, 0, -1}, u"heading 90, pitch 45 turns X to -Z");
  // The pitch of 90 brings Y onto Z, and the roll about Z then cannot move it.
  axesFromQuaternion(fromHpr({0, 90, 45}), x, y, z);
  failures += expectVector(y, {0, 0, 1}, u"pitch 90, roll 45 turns Y to Z");
  return failures;
}

// Roll is drawn from ±90 only, since beyond that the same orientation is reported with other
// angles and the comparison would fail.
int U_math::testHprMonteCarloAvoiding90DegreeRoll() {
  Random random;
  const double nearRoll = 0.1 * 57.29577951308232;  // 0.1 rad from a quarter turn of roll
  int failures = 0;
  // Stops once ten failures have gathered, to keep the log short. One trial can add three, so the
  // count may end at up to 12.
  for (int i = 0; i < 1000 && failures < 10; ++i) {
    Hpr a{random.uniform(-180, 180), random.uniform(-180, 180), random.uniform(-90, 90)};
    // Close to a quarter turn of roll the decomposition reports pitch 0 and would not return the
    // angles drawn. That begins at about 86.4 degrees; 0.1 rad is 5.73 degrees, so rolls beyond
    // about 84.27 are replaced by 0, which leaves a margin.
    if (std::fabs(std::fabs(a.r) - 90) < nearRoll) a.r = 0;
    failures += expectHpr(fromHpr(a), a, kTolerance, u"random orientation");
  }
  return failures;
}

int U_math::testHprMonteCarloWith90DegreeRoll() {
  Random random;
  int failures = 0;
  for (int i = 0; i < 1000 && failures < 10; ++i) {
    // Odd trials use roll 90 and even ones -90, so both special branches are exercised.
    const Hpr a{random.uniform(-180, 180), random.uniform(-180, 180), i % 2 ? 90.0 : -90.0};
    const U_fori q = fromHpr(a);
    Hpr got{};
    hprDegreesFromQuaternion(q, got.h, got.p, got.r);
    // At a quarter turn of roll, pitch and heading turn about the same axis:
    // the decomposition puts it all in the heading.
    failures += expectNear(got.p, 0, kTolerance, u"pitch at a quarter turn of roll");
    failures += expectNear(std::fabs(got.r), 90, kTolerance, u"roll stays a quarter turn");
    // The angles themselves cannot match: heading 100 with pitch 100 at roll 90 comes back as
    // heading 200, wrapped to -160, and pitch 0. So the angles found are turned into an
    // orientation again and that is compared.
    failures += expectNear(angleBetweenQuaternionsDegrees(q, fromHpr(got)), 0, 5, u"the same orientation");
  }
  return failures;
}

int U_math::testHeadingPitchDegreesFromRotatedZUnitVector() {
  Random random;
  int failures = 0;
  for (int i = 0; i < 1000 && failures < 10; ++i) {
    // Pitch stays within ±90 because a direction turned further over is described by the opposite
    // heading with a smaller pitch.
    const double heading = random.uniform(-179, 179), pitch = random.uniform(-90, 90);
    if (std::fabs(std::fabs(pitch) - 90) < 0.5) continue;  // too near vertical to carry a heading
    U_dvec3 d;
    rotateByQuaternion(U_dvec3::unitZ(), fromHpr({heading, pitch, 0}), d);
    // 999 is no angle the function can answer, so an output left unwritten fails the checks.
    double h = 999, p = 999;
    failures += expectInt(headingPitchDegreesFromRotatedZUnitVector(h, p, d), Ok, u"a direction off vertical");
    failures += expectAngle(h, heading, kTolerance, u"heading back") + expectAngle(p, pitch, kTolerance, u"pitch back");
  }
  // A pitch of ±90 turns +Z straight down or up. Its x and z are then only float rounding, below
  // the limit of 1e-6, and the heading of 30 can no longer be recovered.
  for (double pitch : {90.0, -90.0}) {
    double h = 999, p = 999;
    U_dvec3 d;
    rotateByQuaternion(U_dvec3::unitZ(), fromHpr({30, pitch, 0}), d);
    failures += expectInt(headingPitchDegreesFromRotatedZUnitVector(h, p, d), 1, u"a vertical direction");
    failures += expect(h == 999 && p == 999, u"untouched for a vertical direction");
  }
  return failures;
}

int U_math::testHprRotationOrderMonteCarlo() {
  Random random;
  int failures = 0;
  for (int i = 0; i < 1000 && failures < 10; ++i) {
    // Roll may span the full ±180 here, since orientations are compared and not the angles read
    // back from them.
    const Hpr a{random.uniform(-180, 180), random.uniform(-180, 180), random.uniform(-180, 180)};
    failures += expectNear(angleBetweenQuaternionsDegrees(fromHpr(a), productOfSingleAxisTurns(a)), 0, 1,
                           u"heading, pitch and roll as Ry(h) Rz(r) Rx(p)");
  }
  // The order matters: pitch then heading differs from heading then pitch.
  U_fori qx, qy, headingFirst;
  // With qy passed first, the heading acts first, giving Rx(60) · Ry(60), whereas fromHpr gives
  // Ry(60) · Rx(60). Without this check, the trials above would not show that the order makes a
  // difference.
  quaternionAboutXDegrees(qx, 60);
  quaternionAboutYDegrees(qy, 60);
  multiplyQuaternions(qy, qx, headingFirst);
  failures += expect(angleBetweenQuaternionsDegrees(fromHpr({60, 60, 0}), headingFirst) > 10,
                     u"turning heading first is another orientation");
  return failures;
}

int U_math::testPinTiltSpinSimplifiedMathMonteCarlo() {
  Random random;
  int failures = 0;
  for (int i = 0; i < 1000 && failures < 10; ++i) {
    // The full ranges reach tilts beyond 90 and sums of pan and spin beyond 180, where the sign of
    // a half-angle term in the closed form would matter.
    const double pan = random.uniform(-180, 180), tilt = random.uniform(-180, 180), spin = random.uniform(-180, 180);
    U_fori closed, product;
    quaternionFromPanTiltSpinDegrees(closed, pan, tilt, spin);
    quaternionFromPanTiltSpinProductDegrees(product, pan, tilt, spin);
    failures += expectNear(angleBetweenQuaternionsDegrees(closed, product), 0, 1, u"closed and product forms agree");
    // Spin turns the tube about its own axis: the direction ignores it.
    U_dvec3 tube, expected;
    rotateByQuaternion(U_dvec3::up(), closed, tube);
    // The expected direction is computed with spin 0, while the tube is turned with the random
    // spin, so agreement shows that spin has no influence.
    directionFromPanTiltDegrees(expected, pan, tilt);
    failures += expectVector(tube, expected, u"the tube points along pan and tilt");
  }
  return failures;
}

// Several directions are not of unit length, as the angles must depend on direction alone. Rows
// for straight up and down expect pan 0, the value given when there is no horizontal part.
int U_math::testPanTiltRadiansFromDirection() {
  struct Case {
    U_dvec3 d;
    double pan, tilt;
  };
  // clang-format off
  const Case cases[] = {
      {{0, 0, 1}, 0, 90},       {{0.5, 0, 0.5}, 45, 90},          {{-0.5, 0, 0.5}, -45, 90},
      {{-0.5, 0.7071, 0.5}, -45, 45}, {{-0.5, -0.7071, 0.5}, -45, 135}, {{0, 1, 0}, 0, 0},
      {{0, -1, 0}, 0, 180},     {{0, 0, -1}, 180, 90},            {{1, 0, 0}, 90, 90},
  };
  // clang-format on
  int failures = 0;
  for (const Case& c : cases) {
    double pan = 999, tilt = 999;
    failures += expectInt(panTiltDegreesFromDirection(c.d, pan, tilt), Ok, u"pan and tilt of a direction");
    // Not compared across the wrap: the direction (0, 0, -1) must give pan 180 and would fail with
    // -180.
    failures += expectNear(pan, c.pan, 0.01, u"pan") + expectNear(tilt, c.tilt, 0.01, u"tilt");
    // And back: the direction of that pan and tilt is the same direction.
    U_dvec3 back;
    // The way back takes radians, so it also exercises degreesToRadians. The case direction is
    // divided by its length because the result has unit length.
    directionFromPanTiltRadians(back, degreesToRadians(pan), degreesToRadians(tilt));
    failures += expectVector(back, c.d / c.d.length(), u"direction from pan and tilt");
  }
  double pan = 999, tilt = 999;
  failures += expectInt(panTiltDegreesFromDirection(U_dvec3::zero(), pan, tilt), 1, u"the zero direction");
  failures += expect(pan == 999 && tilt == 999, u"untouched for the zero direction");
  return failures;
}

int U_math::testPitchRollDegreesFromDirection() {
  struct Case {
    U_dvec3 d;
    double pitch, roll;
  };
  // The rounded value does no harm despite the tight tolerance of 1e-6 below: the angles depend on
  // ratios, and r / r is exactly 1, which gives 45 degrees.
  const double r = 0.7071;
  // clang-format off
  const Case cases[] = {
      {{0, 1, 0}, 0, 0},       {{0, -1, 0}, 0, 180},    {{-1, 0, 0}, 0, 90},    {{1, 0, 0}, 0, -90},
      {{0, 0, 1}, 90, 0},      {{0, 0, -1}, -90, 0},    {{-r, r, 0}, 0, 45},    {{r, r, 0}, 0, -45},
      {{-r, -r, 0}, 0, 135},   {{r, -r, 0}, 0, -135},   {{0, r, -r}, -45, 0},   {{0, r, r}, 45, 0},
      {{0, -r, -r}, -45, 180}, {{0, -r, r}, 45, 180},   {{r, 0, -r}, -45, -90}, {{r, 0, r}, 45, -90},
      {{-r, 0, -r}, -45, 90},  {{-r, 0, r}, 45, 90},
  };
  // clang-format on
  int failures = 0;
  for (const Case& c : cases) {
    double pitch = 999, roll = 999;
    failures += expectInt(pitchRollDegreesFromDirection(c.d, pitch, roll), Ok, u"pitch and roll of a direction");
    // The sign of a half turn counts here, because expectNear does not wrap: straight down must
    // give roll 180, not -180.
    failures += expectNear(pitch, c.pitch, 1e-6, u"pitch") + expectNear(roll, c.roll, 1e-6, u"roll");
  }
  // One pair of variables serves both failing calls, so the last check shows that neither the zero
  // nor the NaN direction wrote to them.
  double pitch = 999, roll = 999;
  failures += expectInt(pitchRollDegreesFromDirection(U_dvec3::zero(), pitch, roll), 1, u"the zero direction");
  failures += expectInt(pitchRollDegreesFromDirection({NAN, NAN, NAN}, pitch, roll), 1, u"a NaN direction");
  failures += expect(pitch == 999 && roll == 999, u"untouched for no direction");
  return failures;
}

U_REGISTER_SELF_TEST(U_math, testHprSingleAxisNon90DegreeRotations);
U_REGISTER_SELF_TEST(U_math, testHprSingleAxis90DegreeRotations);
U_REGISTER_SELF_TEST(U_math, testPanTiltSpinSingleAxis90DegreeRotations);
U_REGISTER_SELF_TEST(U_math, testHprTwoAxisRotationsAvoiding90DegreeRoll);
U_REGISTER_SELF_TEST(U_math, testHprMonteCarloAvoiding90DegreeRoll);
U_REGISTER_SELF_TEST(U_math, testHeadingPitchDegreesFromRotatedZUnitVector);
U_REGISTER_SELF_TEST(U_math, testHprRotationOrderMonteCarlo);
U_REGISTER_SELF_TEST(U_math, testPinTiltSpinSimplifiedMathMonteCarlo);
U_REGISTER_SELF_TEST(U_math, testHprMonteCarloWith90DegreeRoll);
U_REGISTER_SELF_TEST(U_math, testPanTiltRadiansFromDirection);
U_REGISTER_SELF_TEST(U_math, testPitchRollDegreesFromDirection);
