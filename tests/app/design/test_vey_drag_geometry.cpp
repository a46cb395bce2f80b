// The 3D view's drag geometry: offsets under the pointer, snapping, the drag
// and pan planes, the effect's angle ring, the rectangle's segment test and
// the camera motions, against a flat surface.
#include <catch.hpp>

#include <cmath>
#include <string>
#include <vector>

#include "app/design/vey_drag_geometry.h"
#include "u/math/u_math_constants.h"

namespace G = Vey_dragGeometry;
using U_mathConstants::kDegreesToRadians;

namespace {

// The centre (400, 300) is the point straight ahead of the camera; the camera tests press there.
const glm::dvec2 kCanvas{800, 600};

// Flat ground at a height; rays meet it or nothing.
struct FlatSurface : G::Surface {
  // The height is the same everywhere, so a clearance in the tests can be worked out by hand.
  double height = 0;
  explicit FlatSurface(double h = 0) : height(h) {}
  double heightAt(double, double) override { return height; }
  // rayPlaneIntersection gives 0 for a hit, which becomes true here. On a miss the result is false
  // and out is not to be used.
  bool groundPoint(U_dvec3& out, const U_dvec3& origin, const U_dvec3& direction) override {
    return U_math::rayPlaneIntersection(out, origin, direction, {0, height, 0}, {0, 1, 0}) == 0;
  }
};

// The orientation of a camera at eye that faces target. The tests build their cameras with it, so
// the pointer positions and the expected offsets rest on the same rotation.
U_fori lookAt(const U_dvec3& eye, const U_dvec3& target) {
  U_fori q;
  U_math::quaternionLookAt(q, eye, target);
  return q;
}

// Projects a world point to the canvas with a 60 degree view. It is the inverse of what the drag
// functions do: a test picks the point it wants to hit, projects it, and expects the offset to
// lead back to it. A point that cannot be projected ends the test.
glm::dvec2 screenPoint(const U_dvec3& eye, const U_fori& q, const U_dvec3& point) {
  glm::dvec2 p{0, 0};
  REQUIRE(U_math::viewportPosFromPoint(p, 60, kCanvas, eye, q, point) == 0);
  return p;
}

}  // namespace

// With a step of 0.5, 1.26 is 2.52 steps and rounds to 3, giving 1.5; -0.74 is -1.48 steps and
// rounds to -1, giving -0.5. A step of zero or less means no snapping, which also avoids a
// division by zero.
TEST_CASE("snapToGrid rounds x and z to the step and keeps y", "[drag]") {
  U_dvec3 p = G::snapToGrid({1.26, 7, -0.74}, 0.5);
  CHECK(p.x == Approx(1.5));
  CHECK(p.y == 7);
  CHECK(p.z == Approx(-0.5));
  for (double step : {0.0, -1.0}) CHECK((G::snapToGrid({1.26, 7, -0.74}, step) == U_dvec3{1.26, 7, -0.74}));
}

TEST_CASE("groundPlaneOffset follows the pointer over the ground", "[drag]") {
  const U_dvec3 eye{0, 60, 40};
  const U_fori q = lookAt(eye, {0, 0, 0});
  // The drag starts at the origin, so an offset is at the same time the point that was hit.
  const U_dvec3 start{0, 0, 0};
  U_dvec3 out;

  SECTION("free, locked to the main axis, and snapped") {
    const glm::dvec2 pointer = screenPoint(eye, q, {3, 0, -5});
    REQUIRE(G::groundPlaneOffset(out, eye, q, 60, start, {0, 1, 0}, pointer, kCanvas, false, 0, &start) == 0);
    CHECK(out.x == Approx(3).margin(1e-6));
    CHECK(out.z == Approx(-5).margin(1e-6));
    CHECK(out.y == 0);
    // With the lock on, only the larger part of the offset survives: of (3, 0, -5) the z of -5
    // stays and x becomes 0.
    REQUIRE(G::groundPlaneOffset(out, eye, q, 60, start, {0, 1, 0}, pointer, kCanvas, true, 0, &start) == 0);
    CHECK(out.x == Approx(0).margin(1e-9));
    CHECK(out.z == Approx(-5).margin(1e-6));
    // With a step of 1, 1.2 goes to 1 and -2.2 to -2.
    const glm::dvec2 near = screenPoint(eye, q, {1.2, 0, -2.2});
    REQUIRE(G::groundPlaneOffset(out, eye, q, 60, start, {0, 1, 0}, near, kCanvas, false, 1, &start) == 0);
    CHECK(out.x == Approx(1));
    CHECK(out.z == Approx(-2));
  }
  SECTION("a ray that misses the plane") {
    // Pointing at the sky.
    CHECK(G::groundPlaneOffset(out, eye, q, 60, start, {0, 1, 0}, {400, -5000}, kCanvas, false, 0, &start) == 1);
  }
  SECTION("a far hit is shortened to 1000") {
    // An eye just 2 above the ground sees far points at a very flat angle. The hit at (300, 0,
    // -4000) is about 4011 away; scaled to 1000 its direction stays, with z near -997.
    const U_dvec3 lowEye{0, 2, 0};
    const U_fori low = lookAt(lowEye, {0, 0, -5000});
    const glm::dvec2 pointer = screenPoint(lowEye, low, {300, 0, -4000});
    REQUIRE(G::groundPlaneOffset(out, lowEye, low, 60, start, {0, 1, 0}, pointer, kCanvas, false, 0, &start) == 0);
    CHECK(out.length() == Approx(1000));
    CHECK(out.z < -900);
  }
}

TEST_CASE("verticalPlaneOffset moves on the upright plane facing the camera", "[drag]") {
  // The camera looks level along negative z, so the upright plane through the point is z = 0 and
  // offsets have no z part.
  const U_dvec3 eye{0, 5, 50};
  const U_fori q = lookAt(eye, {0, 5, 0});
  const U_dvec3 point{0, 5, 0};
  U_dvec3 out;
  const glm::dvec2 up = screenPoint(eye, q, {1, 9, 0});
  REQUIRE(G::verticalPlaneOffset(out, eye, q, 60, point, up, kCanvas, true, false) == 0);
  CHECK(out.x == Approx(1));
  CHECK(out.y == Approx(4));
  CHECK(out.z == Approx(0).margin(1e-6));
  // The offset (1, 4) is mostly upward, so the lock drops x. The pointer further down gives (6,
  // 2), where it drops y instead.
  REQUIRE(G::verticalPlaneOffset(out, eye, q, 60, point, up, kCanvas, true, true) == 0);
  CHECK(out.x == 0);
  CHECK(out.y == Approx(4));
  const glm::dvec2 side = screenPoint(eye, q, {6, 7, 0});
  REQUIRE(G::verticalPlaneOffset(out, eye, q, 60, point, side, kCanvas, true, true) == 0);
  CHECK(out.x == Approx(6));
  CHECK(out.y == 0);
  // Near the plane's horizon the hit lies far off: 1000 at most.
  REQUIRE(G::verticalPlaneOffset(out, eye, q, 60, point, {400 + 1e-3, 300 - 299.99}, kCanvas, true, false) == 0);
  CHECK(out.length() <= Approx(1000));
  // This point lies 3995 above the dragged one, well past the limit, so the length must come out
  // as exactly 1000.
  const glm::dvec2 farUp = screenPoint(eye, q, {0, 4000, 0});
  REQUIRE(G::verticalPlaneOffset(out, eye, q, 60, point, farUp, kCanvas, true, false) == 0);
  CHECK(out.length() == Approx(1000));
}

// A pointer move of 10 points at distance 100 becomes 5 units along the camera's axes. In the last
// case 40 points down would be 20 units, but the point is only 10 above the ground, so the offset
// stops at -10.
TEST_CASE("verticalOrPanOffset moves with the camera's axes", "[drag]") {
  struct Case {
    double heading, pitch, mx, my;
    bool vertical;
    U_dvec3 expected;
  };
  // Distance 100: half a metre a point.
  const Case cases[] = {
      {87, 30, 10, 0, false, {0, 0, -5}},                                     // 87 degrees counts as 90
      {0, 30, 10, 4, false, {5, 0, 0}},                                       // the screen's vertical is ignored
      {0, 80, 10, 4, false, {5, 0, 2}},                                       // looking down: both
      {45, 30, 0, 4, true, {0, -2, 0}},   {0, 30, 0, 40, true, {0, -10, 0}},  // kept above the ground
  };
  for (const Case& c : cases) {
    U_dvec3 out = G::verticalOrPanOffset({0, 10, 0}, c.mx, c.my, c.vertical, 100, c.heading, c.pitch);
    INFO("heading " << c.heading << " pitch " << c.pitch);
    CHECK(out.x == Approx(c.expected.x).margin(1e-9));
    CHECK(out.y == Approx(c.expected.y).margin(1e-9));
    CHECK(out.z == Approx(c.expected.z).margin(1e-9));
  }
  // Farther than 5000 from the origin is pulled back to 5000.
  U_dvec3 out = G::verticalOrPanOffset({4990, 0, 0}, 100, 0, false, 1000, 0, 30);
  // At distance 1000 a point of the pointer is worth 5 units, so 100 points would lead from 4990
  // to 5490. The limit applies to the resulting position and not to the length of the offset.
  CHECK((U_dvec3{4990, 0, 0} + out).length() == Approx(5000));
}

TEST_CASE("dragPlaneNormal tilts only for points seen from the side", "[drag]") {
  U_dvec3 above = G::dragPlaneNormal({0, 0, 0}, {0, 100, 0});
  CHECK((above == U_dvec3{0, 1, 0}));
  // The eye stands 80 degrees away from straight above the point. The normal then leans 10 degrees
  // from upright towards the eye, while an eye directly above leaves it exactly upright.
  const double off = 80 * kDegreesToRadians;
  const U_dvec3 eye{100 * std::sin(off), 100 * std::cos(off), 0};
  U_dvec3 n = G::dragPlaneNormal({0, 0, 0}, eye);
  CHECK(n.length() == Approx(1));
  CHECK(n.y == Approx(std::cos(10 * kDegreesToRadians)).epsilon(1e-5));
  CHECK(n.x > 0);  // towards the eye
  CHECK(n.z == Approx(0).margin(1e-6));
  // Eye and point coincide, so there is no direction between them. The result must still be a unit
  // vector, not a division by a zero length.
  CHECK(G::dragPlaneNormal({1, 2, 3}, {1, 2, 3}).length() == Approx(1));
}

TEST_CASE("panPlaneNormal by how steeply the camera looks", "[drag]") {
  // Level: the plane faces along the view.
  U_dvec3 level = G::panPlaneNormal(lookAt({0, 0, 10}, {0, 0, 0}), {9, 9, 9});
  CHECK(level.y == Approx(0).margin(1e-6));
  // Either side of the plane will do, so the sign of the normal is left open.
  CHECK(std::fabs(level.z) == Approx(1));
  // Down to 55 degrees below the horizon the plane stays upright.
  U_dvec3 steep = G::panPlaneNormal(lookAt({0, 10, 10}, {0, 0, 0}), {9, 9, 9});
  // Equal height and distance make a slope of 45 degrees, still within the upright range.
  CHECK(steep.y == Approx(0).margin(1e-6));
  // Steeper, it tilts: (a, 1 / cos 55, b) made unit.
  U_dvec3 tilted = G::panPlaneNormal(lookAt({0, 10 * std::tan(70 * kDegreesToRadians), 10}, {0, 0, 0}), {9, 9, 9});
  const double c = std::cos(55 * kDegreesToRadians);
  CHECK(tilted.length() == Approx(1));
  // The horizontal part (a, b) has length 1, so the vector's length is sqrt(1 + 1 / c²), and y
  // divided by it becomes 1 / sqrt(c² + 1), about 0.87.
  CHECK(tilted.y == Approx(1 / std::sqrt(c * c + 1)).epsilon(1e-5));
  // Straight down keeps the previous normal.
  U_fori down;
  U_math::quaternionFromHprDegrees(down, 0, -90, 0);
  // Looking straight down leaves no horizontal direction to build a normal from. The previous one
  // comes back unchanged, hence the exact comparison.
  CHECK((G::panPlaneNormal(down, {9, 9, 9}) == U_dvec3{9, 9, 9}));
}

// Steps are in metres: a foot is 0.3048 and a yard 0.9144. Only rulerDistanceUnit depends on the
// imperial flag. An unknown name gives 0, which snapToGrid takes as no snapping.
TEST_CASE("positionSnapStep by the per-show setting", "[drag]") {
  struct Case {
    const char* setting;
    bool imperial;
    double step;
  };
  const Case cases[] = {{"meters", false, 1},
                        {"tenMeters", false, 10},
                        {"fiveMeters", false, 5},
                        {"feet", false, 0.3048},
                        {"tenFeet", false, 3.048},
                        {"fiveFeet", false, 1.524},
                        {"yards", false, 0.9144},
                        {"tenYards", false, 9.144},
                        {"fiveYards", false, 4.572},
                        {"rulerDistanceUnit", true, 0.3048},
                        {"rulerDistanceUnit", false, 1},
                        {"", false, 0},
                        {"inches", true, 0}};
  for (const Case& c : cases) {
    INFO(c.setting);
    CHECK(G::positionSnapStep(c.setting, c.imperial) == c.step);
  }
}

// Both ends are rounded to whole points first, and the edge itself counts as inside. In the
// diagonal case neither end lies within the rectangle, yet the line runs through its middle at
// (50, 25), so testing the ends alone would not do.
TEST_CASE("segmentTouchesRectangle on integer points", "[drag]") {
  struct Case {
    glm::dvec2 a, b;
    bool touches;
  };
  const glm::dvec2 size{100, 50};
  const Case cases[] = {
      {{10, 10}, {20, 20}, true},                                    // inside
      {{-10, 25}, {110, 25}, true},                                  // crosses both sides
      {{-10, -10}, {-1, 60}, false},                                 // beside it
      {{100, 10}, {120, 10}, true},                                  // ends on the right edge
      {{99.4, 10}, {99.4, 10}, true},                                // rounds to 99, inside
      {{99.5, 60}, {99.5, 70}, false},                               // rounds to 100, below it
      {{50, -20}, {50, -1}, false},    {{-5, 55}, {105, -5}, true},  // diagonal across
  };
  for (const Case& c : cases) {
    INFO(c.a.x << "," << c.a.y << " to " << c.b.x << "," << c.b.y);
    CHECK(G::segmentTouchesRectangle(c.a, c.b, size) == c.touches);
  }
}

TEST_CASE("The effect's angle ring: points, the axis and the angle under the pointer", "[drag]") {
  G::EffectRing ring;
  ring.point = {10, 0, 0};
  U_dvec3 p;
  double pitch = 0;
  // No axis has been chosen yet, so there is no ring to place a point on and the call fails with
  // 1.
  CHECK(G::effectRingPoint(p, pitch, 0, 0, 5, ring) == 1);

  SECTION("the tilt ring passes over the top at 0") {
    ring.choice = 0;
    REQUIRE(G::effectRingPoint(p, pitch, 0, 72, 5, ring) == 0);
    CHECK(p.x == Approx(10));
    CHECK(p.y == Approx(5));
    // Sample 18 of 72 is a quarter turn. The pitch is 90 there, and the point lies level with the
    // centre, 5 away from it.
    REQUIRE(G::effectRingPoint(p, pitch, 18, 72, 5, ring) == 0);
    CHECK(pitch == Approx(90));
    CHECK(std::hypot(p.x - 10, p.z) == Approx(5));
    CHECK(p.y == Approx(0).margin(1e-9));
  }
  SECTION("the pan ring stays at 15 degrees of tilt for an upright effect") {
    ring.choice = 1;
    // A tilt of 3 is below the minimum of 15 and is raised to it; the tilt of 30 further down is
    // used as it is. The pitch is the same at every sample, since this ring only turns about the
    // vertical.
    ring.tilt = 3;
    for (int i : {0, 10, 40}) {
      REQUIRE(G::effectRingPoint(p, pitch, i, 72, 5, ring) == 0);
      CHECK(pitch == 15);
      CHECK(p.y == Approx(5 * std::cos(15 * kDegreesToRadians)));
    }
    ring.tilt = 30;
    REQUIRE(G::effectRingPoint(p, pitch, 7, 72, 5, ring) == 0);
    CHECK(pitch == 30);
  }
  SECTION("chooseRingAxis") {
    // The axis that points most directly at the eye wins: an eye far above the point gives 1, one
    // far along x gives 0, one far along z gives 2.
    CHECK(G::chooseRingAxis({10, 100, 0}, ring.point, U_fori::identity(), 0) == 1);
    CHECK(G::chooseRingAxis({100, 1, 0}, ring.point, U_fori::identity(), 0) == 0);
    CHECK(G::chooseRingAxis({10, 1, 100}, ring.point, U_fori::identity(), 0) == 2);
    // Panned by 90 degrees the turned x axis points along z.
    CHECK(G::chooseRingAxis({10, 1, 100}, ring.point, U_fori::identity(), 90) == 0);
  }
  SECTION("the nearest segment gives the angle") {
    std::vector<glm::dvec2> projected;
    std::vector<bool> valid;
    // Runs to 72 inclusive, so the last sample closes the ring. The samples lie 10 points apart on
    // a line and stand for 5 degrees each, so a pointer's x divided by 2 is its angle before
    // rounding.
    for (int i = 0; i <= 72; ++i) {
      projected.push_back({double(i) * 10, 0});
      valid.push_back(true);
    }
    double angle = 0;
    // On the segment from sample 4 to 5, two thirds along: (5 - 1 + 0.67) × 5 = 23.3 rounds to 25.
    REQUIRE(G::ringAngleUnderPointer(angle, projected, valid, {46.7, 3}));
    CHECK(angle == 25);
    // Between samples 70 and 71, a fifth along: 351 rounds to 350, wrapped.
    REQUIRE(G::ringAngleUnderPointer(angle, projected, valid, {702, 0}));
    // Angles past the half turn come back negative, so 350 is given as -10.
    CHECK(angle == Approx(-10));
    // Near the end: 357.5 rounds to 360, which is 0.
    REQUIRE(G::ringAngleUnderPointer(angle, projected, valid, {715, 0}));
    CHECK(angle == Approx(0).margin(1e-9));
    std::vector<bool> none(valid.size(), false);
    // Without a valid sample there is no segment to measure against, and the function reports that
    // and gives no angle.
    CHECK_FALSE(G::ringAngleUnderPointer(angle, projected, none, {46.7, 3}));
  }
  SECTION("angle changes per axis") {
    const double angles[3] = {30, 40, 0};
    double pan = 0, tilt = 0;
    // Ring 1 sets the pan: 100 less the present 30 is 70, and the tilt goes from 40 to the ring's
    // 15, a change of -25. Ring 0 sets the tilt alone: 60 less 40 is 20.
    G::angleChangeFromRing(pan, tilt, 1, 100, angles, 15);
    CHECK(pan == 70);
    CHECK(tilt == -25);
    G::angleChangeFromRing(pan, tilt, 0, 60, angles, 15);
    CHECK(pan == 0);
    CHECK(tilt == 20);
    G::angleChangeFromRing(pan, tilt, 2, 60, angles, 15);
    CHECK(pan == 90);
    CHECK(tilt == 20);
  }
}

TEST_CASE("isClearOfSurface and the near-horizon rule", "[drag]") {
  FlatSurface ground(2);
  // A clearance of exactly 0.5 above the ground at 2 is enough. The distance has bounds too: 4.9
  // is too near, and 2001 exceeds the given maximum of 2000.
  CHECK(G::isClearOfSurface(10, {0, 2.5, 0}, 2000, ground));
  CHECK_FALSE(G::isClearOfSurface(10, {0, 2.4, 0}, 2000, ground));
  CHECK_FALSE(G::isClearOfSurface(4.9, {0, 50, 0}, 2000, ground));
  CHECK_FALSE(G::isClearOfSurface(2001, {0, 50, 0}, 2000, ground));
  // Both points lie 10 below the eye. At 5000 away that is about 0.1 degrees under the horizon, at
  // 250 about 2.3 degrees, which is no longer near it.
  CHECK(G::nearHorizon({5000, 0, 0}, {0, 10, 0}));
  CHECK_FALSE(G::nearHorizon({250, 0, 0}, {0, 10, 0}));
}

namespace {

// A camera at heading 0 looking at the origin from the given pitch and
// distance, as the controller places it.
G::CameraDragStart startAt(double pitchDegrees, double distance) {
  G::CameraDragStart s;
  s.startPitch = pitchDegrees;
  s.startHeading = 0;
  s.startDistance = distance;
  s.startTarget = {0, 0, 0};
  double p = pitchDegrees * kDegreesToRadians;
  // Pitch 30 and distance 100 put the eye at (0, 50, 86.6), above the target and on its positive z
  // side.
  s.startEye = {0, distance * std::sin(p), distance * std::cos(p)};
  s.startOrientation = lookAt(s.startEye, s.startTarget);
  s.canvasSize = kCanvas;
  s.pressPoint = {400, 300};
  return s;
}

}  // namespace

TEST_CASE("orbitDrag turns the camera from the press", "[drag][camera]") {
  FlatSurface ground;
  SECTION("the pitch stops at 80 and a full height turns the heading by -216") {
    G::CameraDragStart s = startAt(70, 100);
    G::CameraMove up = G::orbitDrag(s, 0, 0.25, ground);
    CHECK(up.pitch == 80);
    G::CameraMove right = G::orbitDrag(s, 1, 0, ground);
    // Dragging to the right by one canvas height lowers the heading by 216 degrees and leaves the
    // pitch as it was.
    CHECK(right.heading == Approx(-216));
    CHECK(right.pitch == 70);
    G::CameraMove down = G::orbitDrag(s, 0, -1, ground);
    CHECK(down.pitch == -45);
  }
  SECTION("a pivot near the horizon is not orbited") {
    G::CameraDragStart s = startAt(20, 100);
    s.onObject = true;
    // The pivot is 10 below the eye but 5000 away. The move only reports this case by its flag, so
    // a caller has to look at the flag.
    s.pivot = {0, s.startEye.y - 10, -5000};
    CHECK(G::orbitDrag(s, 0.1, 0, ground).nearHorizonPivot);
    s.pivot = {0, 0, 0};
    CHECK_FALSE(G::orbitDrag(s, 0.1, 0, ground).nearHorizonPivot);
  }
  SECTION("the eye stays 0.5 above the surface") {
    G::CameraDragStart s = startAt(5, 100);
    s.onObject = true;
    // A pivot above the eye: pitching down swings the eye below the ground.
    s.pivot = {0, 40, 0};
    // The surface at a height of 3 puts the lowest allowed eye at 3.5, the value expected at the
    // end.
    FlatSurface high(3);
    G::CameraMove m = G::orbitDrag(s, 0, -0.2, high);
    // The controller's eye is target - D × distance: back out the eye.
    U_fori look;
    // The pitch changes sign because a positive pitch of the move means looking down, whereas
    // these angles look down at negative values.
    U_math::quaternionFromHprDegrees(look, m.heading, -m.pitch, 0);
    U_dvec3 d;
    U_math::rotateByQuaternion(U_dvec3::unitZ(), look, d);
    // The turned z axis points from the target back to the eye, as in startAt, where the eye sits
    // on positive z. So the distance is added.
    U_dvec3 eye = m.target + d * m.distance;
    CHECK(eye.y == Approx(3.5));
  }
}

TEST_CASE("panDrag and dollyDrag move the target", "[drag][camera]") {
  FlatSurface ground;
  SECTION("a pan without a picked object moves 100 a canvas height") {
    G::CameraDragStart s = startAt(30, 100);
    G::CameraMove m = G::panDrag(s, 1, 0, {400, 300}, ground);
    U_dvec3 moved = m.target - s.startTarget;
    CHECK(moved.length() == Approx(100));
    // The target moves against the pointer, so the scene appears to follow it: a drag to the right
    // moves the target to the left.
    CHECK(moved.x == Approx(-100));
    G::CameraMove lifted = G::panDrag(s, 0, 0.5, {400, 300}, ground);
    CHECK((lifted.target - s.startTarget).y == Approx(50));
  }
  SECTION("a pan on a picked point keeps it under the pointer") {
    G::CameraDragStart s = startAt(30, 100);
    s.onObject = true;
    s.pivot = {0, 0, 0};
    // A pan on an object works in this plane, so its normal has to be set before panDrag is
    // called.
    s.panPlaneNormal = G::panPlaneNormal(s.startOrientation, {0, 1, 0});
    // The pointer's x of 460 matches the drag: a tenth of the canvas height of 600 is 60 points
    // from the press at 400.
    G::CameraMove m = G::panDrag(s, 0.1, 0, {460, 300}, ground);
    // A pan keeps the orientation and the distance, so the eye moves by the same amount as the
    // target. Projecting the pivot from there must give the pointer's position again.
    U_dvec3 eye = s.startEye + (m.target - s.startTarget);
    glm::dvec2 seen = screenPoint(eye, s.startOrientation, s.pivot);
    CHECK(seen.x == Approx(460).epsilon(1e-4));
    CHECK(seen.y == Approx(300).epsilon(1e-4));
  }
  SECTION("a dolly without an object follows the view over the ground") {
    G::CameraDragStart s = startAt(30, 100);
    G::CameraMove m = G::dollyDrag(s, 0.5, {400, 300}, ground);
    CHECK(m.target.x == Approx(0).margin(1e-6));
    // The view's horizontal part: cos 30 of the unit view direction.
    CHECK(m.target.z == Approx(-100 * std::cos(30 * kDegreesToRadians)));
    // The target stays at its height although the camera looks down; only the horizontal part of
    // the view direction moves it.
    CHECK(m.target.y == 0);
  }
  SECTION("a dolly's plane hit 3000 from the pivot moves the target 1000") {
    G::CameraDragStart s = startAt(10, 100);
    s.onObject = true;
    s.pivot = {0, 0, 0};
    s.dollyPlaneNormal = {0, 1, 0};
    // The pointer lies over a ground point 3000 in front of the pivot. The offset is cut to 1000,
    // and the target goes the opposite way, towards positive z.
    const glm::dvec2 pointer = screenPoint(s.startEye, s.startOrientation, {0, 0, -3000});
    G::CameraMove m = G::dollyDrag(s, 0, pointer, ground);
    CHECK((m.target - s.startTarget).length() == Approx(1000));
    CHECK(m.target.z == Approx(1000));
  }
}
