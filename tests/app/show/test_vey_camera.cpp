// The camera controller and the key-frame interpolator: their built-in
// self-tests, their place at the head of the self-test run, and the aim and
// path rules checked point by point.
#include <catch.hpp>

#include <cmath>
#include <string>

#include "app/show/camera/vey_camera_controller.h"
#include "app/show/camera/vey_camera_interpolator.h"
#include "u/base/u_unit_test.h"
#include "u/text/u_string.h"
#include "u/value/u_symbols.h"

// Checks the camera controller and the key-frame interpolator first through their own self-tests,
// then against numbers worked out by hand. The controller cases turn beam pitch into camera pitch
// and back, and turn target, heading, pitch and distance into an eye position. The interpolator
// cases set key frames directly or from tab-separated text, then evaluate the path at a time. In
// both paths a result of 0 is success, and evaluate gives 1 when there are no key frames.
TEST_CASE("camera self-tests pass and run first", "[camera]") {
  CHECK(Vey_cameraController::testBasics() == 0);
  CHECK(Vey_cameraController::testBestBeamPitchDegreesFromCameraPitchDegrees() == 0);
  CHECK(Vey_cameraInterpolator::testBasics() == 0);
  CHECK(Vey_cameraInterpolator::testSetKeyFramesFromCsvBinary() == 0);
  // The order matters as well as the names: these are compared one by one with the linked list
  // that starts at first_, so a self-test placed ahead of them fails the case.
  const char16_t* expected[] = {
      u"Vey_cameraController::testBasics()", u"Vey_cameraController::testBestBeamPitchDegreesFromCameraPitchDegrees()",
      u"Vey_cameraInterpolator::testBasics()", u"Vey_cameraInterpolator::testSetKeyFramesFromCsvBinary()"};
  U_unitTest* test = U_unitTest::first_;
  for (const char16_t* name : expected) {
    // Ends the case if the list is shorter than four, before the null entry is read.
    REQUIRE(test != nullptr);
    CHECK(std::u16string(test->name_) == name);
    test = test->next_;
  }
}

TEST_CASE("camera pitch from beam pitch at a field of view of 60", "[camera]") {
  const double t = std::tan(U_math::degreesToRadians(30.0));
  auto at = [&](double beam) {
    return U_math::radiansToDegrees(Vey_cameraController::cameraPitchFromBeamPitch(U_math::degreesToRadians(beam), t));
  };
  // The camera pitch is not the beam pitch plus a fixed offset. Beam 0 gives 22, and beam -45
  // keeps that offset (22 + 45 = 67), but at beam 80 a fixed offset would give 22 - 80 = -58,
  // where -77.4 is expected.
  CHECK(at(0) == Approx(22.0).margin(0.05));
  CHECK(at(80) == Approx(-77.4).margin(0.05));
  CHECK(at(-45) == Approx(at(0) + 45).margin(1e-9));
  // Camera pitch falls as beam pitch rises, so the lowest beam, -45, gives the maximum and the
  // highest, 80, the minimum.
  CHECK(Vey_cameraController::maxCameraPitchDegrees(60) == Approx(at(-45)));
  CHECK(Vey_cameraController::minCameraPitchDegrees(60) == Approx(at(80)));
  // The search inverts the rule at its ends and in between.
  for (double beam : {-45.0, -10.0, 0.0, 33.3, 80.0})
    CHECK(Vey_cameraController::bestBeamPitchDegreesFromCameraPitchDegrees(at(beam), 60) == Approx(beam).margin(0.1));
}

TEST_CASE("camera controller: target limit and lazy aim", "[camera]") {
  Vey_cameraController c;
  c.setTarget({10000, 0, 0});
  CHECK((c.target() == U_dvec3{5000, 0, 0}));
  c.setTarget({0, 3000, 4000});
  // This point's length is exactly 5000 (3000² + 4000² = 5000²), so it sits on the limit and must
  // come back unchanged.
  CHECK((c.target() == U_dvec3{0, 3000, 4000}));
  c.setTarget({0, 0, 0});
  // Default steering: heading 0, pitch 5, distance 120 puts the eye on +z.
  U_dvec3 eye = c.eyePosition();
  CHECK(eye.x == Approx(0).margin(1e-9));
  CHECK(eye.y == Approx(120 * std::sin(U_math::degreesToRadians(5.0))));
  CHECK(eye.z == Approx(120 * std::cos(U_math::degreesToRadians(5.0))));
  // No update call stands between the setter and the getter: eyePosition() must itself take in the
  // new heading. The eye swings from +z to -x, about -119.5.
  c.setHeading(-90);
  CHECK(c.eyePosition().x == Approx(-120 * std::cos(U_math::degreesToRadians(5.0))));
  // Setters store what they are given.
  c.setPitch(123);
  c.setDistance(-4);
  CHECK(c.pitch() == 123);
  CHECK(c.distance() == -4);
}

TEST_CASE("interpolator: two key frames, stop keys and wild times", "[camera]") {
  Vey_cameraInterpolator ip;
  ip.setKeyFrameCount(2);
  ip.setKeyFrame(0, 1000, {0, 0, 100}, {0, 0, 0}, nullptr);
  ip.setKeyFrame(1, 3000, {100, 0, 0}, {10, 0, 0}, nullptr);
  U_dvec3 eye, lookAt;
  // 500 ms lies before the first key frame at 1000, and the eye is expected to be at that key
  // frame's position already.
  REQUIRE(ip.evaluate(500, &eye, &lookAt) == 0);
  CHECK(eye.z == Approx(100).margin(0.001));
  // Samples run from time 0, not from the first key frame, one every 100 ms with both ends
  // counted: 3000 / 100 + 1 = 31.
  CHECK(ip.sampleCount() == 31);
  REQUIRE(ip.evaluate(2500, &eye, &lookAt) == 0);
  CHECK(eye.x >= 10);
  CHECK(eye.z < 90);
  // The look-at point moves linearly between the key frames.
  CHECK(lookAt.x == Approx(7.5));
  glm::mat4 m;
  REQUIRE(ip.viewMatrixAtTime(2500, &m) == 0);
  // The matrix takes the eye to the camera's origin.
  U_dvec3 e;
  U_fori q;
  REQUIRE(ip.cameraAtTime(2500, &e, &q) == 0);
  // The matrix and this vector hold floats while the eye is in doubles, hence the wider margin of
  // 1e-3 below.
  glm::vec4 atEye = m * glm::vec4(float(e.x), float(e.y), float(e.z), 1.0f);
  CHECK(atEye.x == Approx(0).margin(1e-3));
  CHECK(atEye.y == Approx(0).margin(1e-3));
  CHECK(atEye.z == Approx(0).margin(1e-3));

  SECTION("options symbols") {
    CHECK(Vey_cameraInterpolator::optionsFromSymbol(S::kw_stop.get()) == 1);
    CHECK(Vey_cameraInterpolator::optionsFromSymbol(S::kw_off.get()) == 2);
    // The options are bits: stop is 1, off is 2, and stopOff is both, 3. A symbol that names no
    // option gives 0, as null does.
    CHECK(Vey_cameraInterpolator::optionsFromSymbol(S::kw_stopOff.get()) == 3);
    CHECK(Vey_cameraInterpolator::optionsFromSymbol(S::preset.get()) == 0);
    CHECK(Vey_cameraInterpolator::optionsFromSymbol(nullptr) == 0);
  }
  SECTION("a huge or negative time cannot make a path longer than a day") {
    Vey_cameraInterpolator wild;
    wild.setKeyFrameCount(2);
    wild.setKeyFrame(0, -2147483648LL, {0, 0, 1}, {}, nullptr);
    wild.setKeyFrame(1, 4294967295LL, {1, 0, 0}, {}, nullptr);
    REQUIRE(wild.ensureSamples() == 0);
    // One day is 86,400,000 ms, so at one sample per 100 ms the count is 864,000 + 1. Without the
    // limit the second time would ask for about 43 million samples.
    CHECK(wild.sampleCount() == 864001);
    CHECK(wild.evaluate(-50, &eye, &lookAt) == 0);
  }
  SECTION("clear leaves nothing") {
    // Catch runs the case afresh for each section, so clearing here does not affect the others.
    ip.clear();
    CHECK(ip.keyFrameCount() == 0);
    CHECK(ip.evaluate(0, &eye, &lookAt) == 1);
  }
}

TEST_CASE("interpolator: hostile camera texts give the key frames they can", "[camera]") {
  const std::string good =
      "##cameraHeader\ttype\tname\tkeyFrameTime\tcameraCoordinates\tlookAtCoordinates\n"
      "##cameraRow\tpreset\tk1\t0\t[0.0 2.0 10.0]\t[0.0 0.0 0.0]\n"
      "##cameraRow\tpreset\tk2\t5000\t[10.0 5.0 10.0]\t[1.0 0.0 0.0]\n";
  std::string utf16;  // little endian without a mark
  for (char c : good) {
    utf16 += c;
    // std::string keeps its own length, so the zero bytes stay part of the text.
    utf16 += '\0';
  }
  std::string controls;
  for (int i = 1; i < 32; ++i) controls += char(i);
  std::string wideHeader = "##cameraHeader";
  for (int i = 0; i < 100000; ++i) wideHeader += "\tc" + std::to_string(i);
  wideHeader += "\tkeyFrameTime\tcameraCoordinates\tlookAtCoordinates\n##cameraRow";
  // Each tab opens one empty field, so 100,000 of them put the three real values under the three
  // named columns at the end.
  for (int i = 0; i < 100000; ++i) wideHeader += "\t";
  wideHeader += "\t1000\t[1 2 3]\t[0 0 0]\n";
  // The first coordinate is a single number of 104,857,600 digits, far beyond a double, yet the
  // row must count and the evaluated points be finite.
  const std::string hugeLine = "##cameraHeader\tkeyFrameTime\tcameraCoordinates\tlookAtCoordinates\n##cameraRow\t0\t[" +
                               std::string(100 * 1024 * 1024, '1') + "]\t[0 0 0]\n";
  std::string manyRows = "##cameraHeader\tkeyFrameTime\tcameraCoordinates\tlookAtCoordinates\n";
  for (int i = 0; i < 1000000; ++i) manyRows += "##cameraRow\t" + std::to_string(i) + "\t[1 2 3]\t[0 0 0]\n";
  struct Case {
    const char* what;
    std::string bytes;
    uint32_t keyFrames;
  };
  // The good text is 184 bytes. A quarter (46) ends inside the header, so no row exists; half (92)
  // ends after the first row's type; three quarters (138) ends right after the second row's
  // marker, which alone is enough for a key frame.
  const Case cases[] = {
      {"the whole text", good, 2},
      {"empty", "", 0},
      {"a quarter", good.substr(0, good.size() / 4), 0},
      // A cut row still gives a key frame, its missing points the origin.
      {"a half", good.substr(0, good.size() / 2), 1},
      {"three quarters", good.substr(0, good.size() * 3 / 4), 2},
      {"a PNG", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), 0},
      {"a zip", std::string("PK\x03\x04\x14\0\0\0\x08\0show_tables.txt", 25), 0},
      {"UTF-16 without a mark", utf16, 2},
      {"only control characters", controls, 0},
      {"a header of 100,000 columns", wideHeader, 1},
      {"a line of 100 MB", hugeLine, 1},
      {"a million rows", manyRows, 1000000},
      {"times and points out of range",
       "##cameraHeader\tkeyFrameTime\tcameraCoordinates\tlookAtCoordinates\n##cameraRow\t1e400\t[1e400 0 0]\t{[a 1]}\n"
       "##cameraRow\t99999999999\t[0 0]\t[nan]\n",
       2},
  };
  for (const Case& c : cases) {
    INFO(c.what);
    Vey_cameraInterpolator ip;
    // UTF-8 is passed for all the cases, so the UTF-16 text has to be recognised from its bytes.
    CHECK(ip.setKeyFramesFromCsv(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(),
                                 U_string::EncodingUtf8) == 0);
    CHECK(ip.keyFrameCount() == c.keyFrames);
    U_dvec3 eye, lookAt;
    // Counted first and checked once, so the million-row case makes one assertion here instead of
    // a million.
    uint32_t beyond = 0;
    for (uint32_t i = 0; i < ip.keyFrameCount(); ++i)
      beyond += ip.keyFrame(i)->keyFrameTime > Vey_cameraInterpolator::kMaxKeyFrameTimeMs;
    CHECK(beyond == 0);
    CHECK(ip.evaluate(2500, &eye, &lookAt) == (c.keyFrames ? 0 : 1));
    // An infinity or NaN in one coordinate carries through the sum, so a single test covers all
    // six.
    if (c.keyFrames) CHECK(std::isfinite(eye.x + eye.y + eye.z + lookAt.x + lookAt.y + lookAt.z));
  }
}
