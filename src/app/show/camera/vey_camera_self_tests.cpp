// Built-in self-tests of the camera controller and the key-frame
// interpolator. Each answers 0 when every expectation holds, else logs the
// first that failed and answers 1.
#include <cmath>
#include <string>

#include "app/show/camera/vey_camera_controller.h"
#include "app/show/camera/vey_camera_interpolator.h"
#include "u/base/u_log.h"
#include "u/base/u_unit_test.h"
#include "u/text/u_string.h"
#include "u/value/u_symbols.h"

namespace {

// Feeds the camera controller and the interpolator fixed inputs and compares the answers with
// worked values. Expectations are joined with ||, so the first failure logs its text and the ones
// after it are not evaluated, which lets a later check rely on an earlier one. The helpers below
// build shared inputs: a two-key path, a tables text in two encodings and one check for both. Each
// test makes its own objects, so the tests can run in any order once the lines at the end have
// registered them.
int expect(bool holds, const char16_t* what) {
  if (holds) return 0;
  U_LOG(u"camera self-test: ~p fails", what);
  return 1;
}

// The tolerance is inclusive. A NaN on either side makes the comparison false, so a broken
// calculation fails the expectation instead of slipping through.
bool near(double a, double b, double tolerance) { return std::fabs(a - b) <= tolerance; }
// Compares axis by axis, not by distance, so an accepted point may lie up to about 1.73 tolerances
// away.
bool nearPoint(const U_dvec3& a, const U_dvec3& b, double tolerance) {
  return near(a.x, b.x, tolerance) && near(a.y, b.y, tolerance) && near(a.z, b.z, tolerance);
}

// The second argument is the tangent of 30 degrees, about 0.577: half of the 60 degree field of
// view the other checks use.
double cameraPitchDegreesAtBeam(double beamDegrees) {
  return U_math::radiansToDegrees(Vey_cameraController::cameraPitchFromBeamPitch(
      U_math::degreesToRadians(beamDegrees), std::tan(U_math::degreesToRadians(30.0))));
}

// Two key frames looking at the origin: from +z at 1 s, from +x at 3 s.
void setTwoKeyFrames(Vey_cameraInterpolator& interpolator) {
  // The count comes first because setKeyFrame answers 1 for an index at or past it.
  interpolator.setKeyFrameCount(2);
  interpolator.setKeyFrame(0, 1000, {0, 0, 100}, U_dvec3::zero(), nullptr);
  interpolator.setKeyFrame(1, 3000, {100, 0, 0}, U_dvec3::zero(), nullptr);
}

// A show tables text with other tables around the camera table; the camera
// rows are out of time order.
const char16_t kShowTablesText[] =
    u"##positionsHeader\tposition\tcoordinates\n"
    u"##positionsRow\tA\t1 2 3\n"
    u"##"
    u"cameraHeader\ttype\tname\tkeyFrameTime\tcameraCoordinates\tlookAtCoordina"
    u"tes\toptions\tcameraNotes\n"
    u"##cameraRow\tkeyFrame\tsecond\t00.02.000\t0 50 -50\t0 0 0\t:stop\t\n"
    u"##cameraRow\tkeyFrame\tthird\t00.03.000\t100 0 0\t0 0 0\t\t\n"
    u"##cameraRow\tkeyFrame\tfirst\t00.01.000\t0 20.36 -98.48\t0 0 "
    u"0\t\tearliest\n"
    u"##scriptHeader\tactionTime\tpartNumber\n"
    u"##scriptRow\t00.01.000\tP1\n";

// The rows stand in the text as 2 s, 3 s and 1 s, so sorting must put 1000 at index 0 and 3000 at
// index 2. Index 1 is then the row whose options cell says :stop, and its options are still
// expected to be null.
int checkLoadedKeyFrames(Vey_cameraInterpolator& interpolator, const char16_t* what) {
  U_dvec3 eye, lookAt;
  const Vey_cameraInterpolator::KeyFrame* k0 = interpolator.keyFrame(0);
  const Vey_cameraInterpolator::KeyFrame* k2 = interpolator.keyFrame(2);
  // The count is checked first: only when it is 3 does the unguarded keyFrame(1) below run. 500 ms
  // lies before the earliest key at 1000 ms, so the eye must rest on that row's point.
  return expect(interpolator.keyFrameCount() == 3, what) ||
         expect(k0 && k0->keyFrameTime == 1000 && k2 && k2->keyFrameTime == 3000, u"key frames sorted by time") ||
         expect(interpolator.keyFrame(1)->options == 0, u"the options column is not read") ||
         expect(interpolator.evaluate(500, &eye, &lookAt) == 0, u"evaluate at 500 ms") ||
         expect(nearPoint(eye, {0, 20.36, -98.48}, 0.001), u"the eye of the earliest row at 500 ms") ||
         expect(nearPoint(lookAt, U_dvec3::zero(), 1e-9), u"the look-at point at 500 ms");
}

}  // namespace

int Vey_cameraController::testBasics() {
  double at0 = cameraPitchDegreesAtBeam(0);
  double at80 = cameraPitchDegreesAtBeam(80);
  double atMinus45 = cameraPitchDegreesAtBeam(-45);
  // Beam pitch and camera pitch run in opposite directions: from beam 0 to 80 the camera falls
  // from about 22 to about -77.4, and at beam -45 it rises to about 67. The limits for a 60 degree
  // field of view must lie near those two ends.
  if (expect(at0 >= 10 && near(at0, 22.0, 0.1), u"camera pitch at beam pitch 0 is about 22") ||
      expect(near(at80, -80, 5) && near(at80, -77.4, 0.1), u"camera pitch at beam pitch 80 is about -77.4") ||
      expect(near(atMinus45, at0 + 45, 1e-9), u"camera pitch at beam pitch -45 is 45 more than at 0") ||
      expect(near(minCameraPitchDegrees(60), -80, 5), u"minCameraPitchDegrees(60) near -80") ||
      expect(near(maxCameraPitchDegrees(60), 45 + at0, 5), u"maxCameraPitchDegrees(60) near 45 more than at 0"))
    return 1;

  Vey_cameraController controller;
  if (expect(controller.distance() == 120 && controller.heading() == 0 && controller.pitch() == 5 &&
                 controller.fieldOfView() == 60,
             u"the initial steering"))
    return 1;
  // 10000 lies beyond what the controller keeps for a target coordinate, so x must come back as
  // 5000 with the other axes untouched.
  controller.setTarget({10000, 0, 0});
  if (expect(controller.target() == U_dvec3{5000, 0, 0}, u"a far target is stored at 5000")) return 1;
  // Heading turns from +z towards +x, so heading 90 at distance 10 puts the eye at x = 30 + 10 =
  // 40, level with the target.
  controller.setTarget({30, 0, 40});
  controller.setHeading(90);
  controller.setPitch(0);
  controller.setDistance(10);
  if (expect(nearPoint(controller.eyePosition(), {40, 0, 40}, 1e-9), u"the eye from heading 90, pitch 0")) return 1;
  // The eye was read just before this setter, so an eye kept from that reading would show up here.
  // Pitch 90 lifts it straight above the target, to y = 0 + 10.
  controller.setPitch(90);
  if (expect(nearPoint(controller.eyePosition(), {30, 10, 40}, 1e-9), u"the eye recomputed after a setter")) return 1;
  double h = 0, p = 0, r = 0;
  U_math::hprDegreesFromQuaternion(controller.orientation(), h, p, r);
  // Controller pitch 90 means an eye overhead, while the orientation's pitch is -90, looking down.
  // Heading and roll go unchecked because in that pose they turn about the same axis and neither
  // is settled alone.
  if (expect(near(p, -90, 0.01), u"looking straight down centres the target")) return 1;

  // The offset (3, 4, 4) gives heading atan(3/4) = 36.87 and distance sqrt(9 + 16 + 16). The
  // horizontal length is 5, so the pitch is atan(4/5) = 38.66.
  AimParameters aim = aimParametersFromEyeAndTarget({3, 4, 4}, {0, 0, 0});
  return expect(near(aim.headingDegrees, 36.8699, 1e-3) && near(aim.distance, std::sqrt(41.0), 1e-9) &&
                    near(aim.pitchDegrees, 38.6598, 1e-3),
                u"aim parameters of an eye and a target") ||
         expect(aimParametersFromEyeAndTarget({0, 5, 0}, {0, 0, 0}).pitchDegrees == 0,
                u"an eye straight above has pitch 0 and heading 0");
}

// Sends each beam pitch through computeAim, reads the pitch from the resulting orientation and
// converts it back. Two targets, 24 headings and 26 beam pitches make 1248 round trips, which also
// shows that neither heading nor target disturbs the pitch.
int Vey_cameraController::testBestBeamPitchDegreesFromCameraPitchDegrees() {
  const U_dvec3 targets[] = {{0, 0, 0}, {120, -3, 45}};
  for (const U_dvec3& target : targets) {
    // Stops short of 180, the same direction as -180. Steps of 15 and 5 are exact in a double, so
    // the beam loop does reach 80.
    for (double heading = -180; heading < 180; heading += 15) {
      for (double beam = -45; beam <= 80; beam += 5) {
        U_dvec3 eye;
        U_fori orientation;
        computeAim(&eye, &orientation, heading, beam, 100, target, 60);
        double h = 0, p = 0, r = 0;
        U_math::hprDegreesFromQuaternion(orientation, h, p, r);
        double back = bestBeamPitchDegreesFromCameraPitchDegrees(p, 60);
        if (!near(back, beam, 0.1)) {
          // Logged here rather than through expect, whose fixed text could not tell which
          // combination failed.
          U_LOG(u"camera self-test: beam pitch ~p at heading ~p comes back as ~p", beam, heading, back);
          return 1;
        }
      }
    }
  }
  return 0;
}

int Vey_cameraInterpolator::testBasics() {
  Vey_cameraInterpolator none;
  U_dvec3 eye, lookAt;
  if (expect(none.evaluate(0, &eye, &lookAt) == 1, u"no key frames answer 1")) return 1;

  Vey_cameraInterpolator one;
  one.setKeyFrameCount(1);
  one.setKeyFrame(0, 2000, {1, 2, 3}, {4, 5, 6}, nullptr);
  // Times before, on and after the only key must give its exact points, so plain equality is
  // enough.
  for (int32_t t : {-100, 0, 2000, 999999}) {
    if (expect(one.evaluate(t, &eye, &lookAt) == 0 && eye == U_dvec3{1, 2, 3} && lookAt == U_dvec3{4, 5, 6},
               u"one key frame answers itself at every time"))
      return 1;
  }

  Vey_cameraInterpolator two;
  setTwoKeyFrames(two);
  glm::mat4 view;
  // 500 ms is before the first key at 1000 ms; 2500 ms is three quarters of the way to the second.
  // The bounds there are loose on purpose: they prove a turn without fixing the shape of the path.
  if (expect(two.evaluate(500, &eye, &lookAt) == 0 && nearPoint(eye, {0, 0, 100}, 0.001),
             u"before the first key frame the eye rests on it") ||
      expect(two.evaluate(2500, &eye, &lookAt) == 0 && eye.x >= 10 && eye.z < 90, u"the eye turns by 2500 ms") ||
      expect(two.viewMatrixAtTime(2500, &view) == 0, u"the view matrix at 2500 ms"))
    return 1;
  // glm indexes a matrix by column first. The finiteness check catches a NaN or infinity that a
  // status of 0 would not reveal.
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r)
      if (expect(std::isfinite(view[c][r]), u"the view matrix is finite")) return 1;
  U_dvec3 atLast, later;
  two.evaluate(3000, &atLast, &lookAt);
  if (expect(two.evaluate(9000, &later, &lookAt) == 0 && later == atLast && nearPoint(lookAt, U_dvec3::zero(), 1e-9),
             u"after the last key frame the eye stays at the last sample"))
    return 1;

  // A stop key: the eye rests on the stop key's eye and moves in whole
  // samples, then cuts to the next key frame's eye.
  Vey_cameraInterpolator stop;
  stop.setKeyFrameCount(3);
  stop.setKeyFrame(0, 0, {0, 0, 100}, U_dvec3::zero(), nullptr);
  stop.setKeyFrame(1, 1000, {0, 50, 50}, U_dvec3::zero(), S::kw_stop.get());
  stop.setKeyFrame(2, 3000, {100, 0, 0}, U_dvec3::zero(), nullptr);
  U_dvec3 a, b;
  // 2010 and 2090 fall in the same 100 ms step, so the eyes must be identical, not merely close.
  // 2950 lies in the last step before the key at 3000 and must already show that key's eye.
  if (expect(stop.evaluate(2010, &a, &lookAt) == 0 && stop.evaluate(2090, &b, &lookAt) == 0 && a == b,
             u"under a stop key the eye moves in 100 ms steps") ||
      expect(stop.evaluate(2950, &a, &lookAt) == 0 && nearPoint(a, {100, 0, 0}, 1e-9),
             u"the last sample before the next key shows its eye"))
    return 1;

  // Times from cells are clamped: a negative and a huge time build a day's
  // path at most.
  Vey_cameraInterpolator wild;
  wild.setKeyFrameCount(2);
  // Both times lie outside the 32-bit range, so they must be clamped before any narrowing:
  // 4000000000 cut to 32 bits would turn into -294967296.
  wild.setKeyFrame(0, -5000000000LL, {0, 0, 10}, U_dvec3::zero(), nullptr);
  wild.setKeyFrame(1, 4000000000LL, {10, 0, 0}, U_dvec3::zero(), nullptr);
  return expect(wild.keyFrame(0)->keyFrameTime == 0 && wild.keyFrame(1)->keyFrameTime == kMaxKeyFrameTimeMs,
                u"key-frame times clamped into a day") ||
         expect(stop.setKeyFrame(3, 0, {}, {}, nullptr) == 1, u"an index past the count answers 1");
}

int Vey_cameraInterpolator::testSetKeyFramesFromCsvBinary() {
  std::u16string text(kShowTablesText);
  uint8_t* utf8 = nullptr;
  size_t utf8Size = 0;
  uint8_t* utf16 = nullptr;
  size_t utf16Size = 0;
  if (expect(U_string::newUtf8EncodedTextFromInternalWcs(&utf8, &utf8Size, text.c_str(), false, 3) == 0 &&
                 U_string::newUtf16EncodedTextFromInternalWchars(&utf16, &utf16Size, text.data(), text.size(), true, 3,
                                                                 false) == 0,
             u"encoding the text"))
    return 1;
  Vey_cameraInterpolator fromUtf8, fromUtf16;
  fromUtf8.setKeyFramesFromCsv(utf8, utf8Size, U_string::EncodingUtf8);
  // The bytes are UTF-16 but the call names code page 1252, so the load succeeds only if the mark
  // at the start outranks the named encoding.
  fromUtf16.setKeyFramesFromCsv(utf16, utf16Size, U_string::EncodingCodePage1252);
  // Both buffers go before the key frames are checked, so an interpolator must not keep pointers
  // into the text it read.
  delete[] utf8;
  delete[] utf16;
  if (checkLoadedKeyFrames(fromUtf8, u"three key frames from UTF-8") ||
      checkLoadedKeyFrames(fromUtf16, u"three key frames from UTF-16 with a mark"))
    return 1;

  // Without the coordinate columns the interpolator ends with no key frames.
  const char missing[] =
      "##cameraHeader\tkeyFrameTime\tcameraCoordinates\n##"
      "cameraRow\t00.01.000\t1 2 3\n";
  // This interpolator still holds three key frames, so a count of 0 proves that a failed load
  // clears the old path. The size leaves out the terminating zero.
  fromUtf8.setKeyFramesFromCsv(reinterpret_cast<const uint8_t*>(missing), sizeof missing - 1, 1);
  const char unreadable[] =
      "##cameraHeader\tkeyFrameTime\tcameraCoordinates\tlookAtCoordinates\n##"
      "cameraRow\tsoon\tnowhere\t1 2\n";
  // A row with unreadable cells still makes a key frame. Two numbers are not a point, so "1 2"
  // gives the origin just as "nowhere" does.
  fromUtf16.setKeyFramesFromCsv(reinterpret_cast<const uint8_t*>(unreadable), sizeof unreadable - 1, 1);
  const Vey_cameraInterpolator::KeyFrame* k = fromUtf16.keyFrame(0);
  return expect(fromUtf8.keyFrameCount() == 0,
                u"a camera header without lookAtCoordinates gives no key "
                u"frames") ||
         expect(k && k->keyFrameTime == 0 && k->cameraCoordinates == U_dvec3::zero() &&
                    k->lookAtCoordinates == U_dvec3::zero(),
                u"unreadable cells give time 0 and the origin");
}

// A test added above also needs a line here. The class is named as well because both classes have
// a testBasics.
U_REGISTER_SELF_TEST(Vey_cameraController, testBasics);
U_REGISTER_SELF_TEST(Vey_cameraController, testBestBeamPitchDegreesFromCameraPitchDegrees);
U_REGISTER_SELF_TEST(Vey_cameraInterpolator, testBasics);
U_REGISTER_SELF_TEST(Vey_cameraInterpolator, testSetKeyFramesFromCsvBinary);
