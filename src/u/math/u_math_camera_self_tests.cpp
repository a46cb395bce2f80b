// Built-in self-tests of U_math's camera functions: rays through viewport
// pixels and points moved by pixel offsets. Each answers the number of
// checks that failed; every failure is logged.
#include <cmath>

#include "u/base/u_unit_test.h"
#include "u/math/u_math_self_tests.h"
#include "u/text/u_self_test_checks.h"

using U_selfTest::expect;
using U_selfTest::expectInt;
using U_selfTest::expectNear;

namespace {

constexpr double kFov = 60;
const glm::dvec2 kViewport{400, 300};

// Each component is checked by itself, so one wrong vector can add up to three failures under the
// same label.
int expectVector(const U_dvec3& was, const U_dvec3& expected, double tolerance, const char16_t* label) {
  return expectNear(was.x, expected.x, tolerance, label) + expectNear(was.y, expected.y, tolerance, label) +
         expectNear(was.z, expected.z, tolerance, label);
}

}  // namespace

// Starts with an unturned camera, where the expected rays can be worked out by hand, then turns
// the camera, and finally checks the rays against viewportPosFromPoint.
int U_math::testRayFromCameraAndViewportPos() {
  const U_dvec3 origin = U_dvec3::zero();
  const U_fori identity = U_fori::identity();
  int failures = 0;
  U_dvec3 ray;
  // Pixel (0, 0) is 200 left of and 150 above the centre, which gives about (-0.77, 0.58, -1)
  // before normalizing.
  failures += expectInt(rayFromCameraAndViewportPos(ray, {0, 0}, kFov, kViewport, origin, identity), Ok, u"corner");
  failures += expect(ray.x < 0 && ray.y > 0 && ray.z < 0, u"the top-left ray goes left, up and forward");
  failures += expectNear(ray.length(), 1, 1e-9, u"rays have unit length");
  failures += expectInt(rayFromCameraAndViewportPos(ray, {200, 150}, kFov, kViewport, origin, identity), Ok, u"centre");
  failures += expectVector(ray, {0, 0, -1}, 1e-6, u"the centre ray looks along -Z");
  // The top edge's centre is half the field of view above the axis.
  failures += expectInt(rayFromCameraAndViewportPos(ray, {200, 0}, kFov, kViewport, origin, identity), Ok, u"top");
  // At the top edge the ray's y is tan(30°) for a z of -1, so the angle comes back as 30 degrees.
  // Normalizing scales both alike and leaves atan2 unchanged.
  failures += expectNear(std::atan2(ray.y, -ray.z) * 57.29577951308232, kFov / 2, 1e-6, u"half the field of view");
  // The camera's orientation turns the ray: heading 90 looks along -X.
  U_fori turned;
  quaternionFromHprDegrees(turned, 90, 0, 0);
  failures +=
      expectInt(rayFromCameraAndViewportPos(ray, {200, 150}, kFov, kViewport, origin, turned), Ok, u"turned centre");
  failures += expectVector(ray, {-1, 0, 0}, 1e-6, u"heading 90 looks along -X");
  // A point along a pixel's ray projects back to that pixel.
  const glm::dvec2 pixels[] = {{10, 20}, {399, 1}, {123.5, 287.25}};
  U_fori tilted;
  quaternionFromHprDegrees(tilted, 30, -20, 10);
  const U_dvec3 camera{5, 6, 7};
  // The camera is away from the origin and turned about all three angles, so neither the
  // subtraction of its position nor the inverse rotation can drop out unnoticed.
  for (glm::dvec2 pixel : pixels) {
    failures += expectInt(rayFromCameraAndViewportPos(ray, pixel, kFov, kViewport, camera, tilted), Ok, u"pixel ray");
    // Starts outside the viewport, so a projection that writes nothing also fails the two
    // comparisons below.
    glm::dvec2 back{-1, -1};
    // The 50 units are arbitrary: every point further along the same ray falls on the same pixel.
    failures += expectInt(viewportPosFromPoint(back, kFov, kViewport, camera, tilted, camera + ray * 50), Ok,
                          u"a point on the ray is in front");
    failures += expectNear(back.x, pixel.x, 1e-3, u"projected back: x");
    failures += expectNear(back.y, pixel.y, 1e-3, u"projected back: y");
  }
  return failures;
}

// The point starts on the view axis, at pixel (200, 150), 100 units from the camera, so each
// offset is measured from the viewport's centre.
int U_math::testPositionAtOffsetByDeltaPoints() {
  const U_dvec3 origin = U_dvec3::zero(), point{0, 0, -100};
  const U_fori identity = U_fori::identity();
  int failures = 0;
  U_dvec3 moved;
  failures += expectInt(positionAtOffsetByDeltaPoints(moved, point, {0, 0}, origin, identity, kFov, kViewport), Ok,
                        u"no offset");
  failures += expectVector(moved, point, 0.001, u"no offset leaves the point");
  failures += expectInt(positionAtOffsetByDeltaPoints(moved, point, {0, -25}, origin, identity, kFov, kViewport), Ok,
                        u"25 pixels up");
  failures += expectNear(moved.x, 0, 0.001, u"moving up keeps x");
  // The flat estimate at a constant depth of 100 is about 9.62, while the move along the sphere
  // gives about 9.58. The tolerance leaves room for that difference.
  failures += expectNear(moved.y, 25 * std::tan(30 * 0.017453292519943295) * 100 / 150, 2.5, u"moving up: y");
  failures += expect(moved.y > 0, u"a negative pixel offset in y moves up");
  // Much tighter than the check on y, because the distance to the camera is kept up to rounding.
  failures += expectNear(moved.length(), 100, 1e-6, u"the point stays on the sphere about the camera");
  failures += expectInt(positionAtOffsetByDeltaPoints(moved, point, {40, 0}, origin, identity, kFov, kViewport), Ok,
                        u"40 pixels right");
  failures += expect(moved.x > 0 && std::fabs(moved.y) < 1e-6, u"moving right moves along +X");
  U_dvec3 untouched{7, 7, 7};
  // With an unturned camera z = 100 is behind the viewer, so the projection step fails and its 1
  // is passed on before any ray is built.
  failures +=
      expectInt(positionAtOffsetByDeltaPoints(untouched, {0, 0, 100}, {5, 5}, origin, identity, kFov, kViewport), 1,
                u"a point behind the camera");
  failures += expect(untouched == U_dvec3{7, 7, 7}, u"untouched on failure");
  return failures;
}

U_REGISTER_SELF_TEST(U_math, testPositionAtOffsetByDeltaPoints);
U_REGISTER_SELF_TEST(U_math, testRayFromCameraAndViewportPos);
