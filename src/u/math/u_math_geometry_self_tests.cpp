// Built-in self-tests of U_math's geometric tests and intersections: exact
// integer tests (segments, triangles, the in-circle determinant over the
// terrain's whole range), distances, heights on planes and ray hits. Each
// answers the number of checks that failed; every failure is logged.
#include <cmath>

#include "u/base/u_unit_test.h"
#include "u/math/u_math_self_tests.h"
#include "u/text/u_self_test_checks.h"

using U_selfTest::expect;
using U_selfTest::expectInt;
using U_selfTest::expectNear;

namespace {

using P = glm::ivec2;

// `was` must stay a reference. Callers pass the intersection call and the point it fills in one
// argument list, whose evaluation order is unspecified; the reference is read only in the body,
// after the call has run. On a miss the stale point is compared too, so one miss can log several
// failures.
int expectPoint(int status, const U_dvec3& was, const U_dvec3& expected, const char16_t* label) {
  return expectInt(status, Ok, label) + expectNear(was.x, expected.x, 1e-9, label) +
         expectNear(was.y, expected.y, 1e-9, label) + expectNear(was.z, expected.z, 1e-9, label);
}

}  // namespace

// Covers both ways to an answer: differing orientations for a proper crossing, and the box tests
// for collinear points. In the first case C lies on AB (orientation 2) and D is clockwise of it
// (0), while A and B fall on different sides of CD (0 and 1), so the segments meet.
int U_math::testLineSegmentIntersectsLineSegmentOrEndPoint() {
  // Segment A-B against segment C-D, with the answer expected for each order tried.
  struct Case {
    P a, b, c, d;
    bool meet;
    const char16_t* label;
  };
  // clang-format off
  const Case cases[] = {
      {{0, 0}, {0, 10}, {0, 5}, {10, 10}, true, u"an end point on the other segment"},
      {{0, 0}, {-1, 10}, {0, 5}, {10, 10}, false, u"apart"},
      {{0, 0}, {10, 10}, {10, 0}, {9, 10}, true, u"crossing"},
      {{0, 0}, {10, 10}, {1, 1}, {2, 2}, true, u"overlapping"},
      {{0, 0}, {10, 10}, {11, 11}, {12, 12}, false, u"collinear and apart"},
      {{0, 0}, {10, 10}, {10, 10}, {12, 12}, true, u"touching at an end point"},
      {{0, 0}, {10, 0}, {0, 1}, {10, 1}, false, u"parallel"},
      {{-20000, -20000}, {20000, 20000}, {-20000, 20000}, {20000, -20000}, true, u"crossing over the whole range"},
  };
  // clang-format on
  int failures = 0;
  for (const Case& c : cases) {
    // The answer does not depend on the order of the segments or their ends.
    failures += expect(lineSegmentIntersectsLineSegmentOrEndPoint(c.a, c.b, c.c, c.d) == c.meet, c.label);
    // The segments trade places, which swaps the roles of the two orientation pairs.
    failures += expect(lineSegmentIntersectsLineSegmentOrEndPoint(c.c, c.d, c.a, c.b) == c.meet, c.label);
    // Both segments are reversed, which turns clockwise into counter-clockwise while collinear
    // stays collinear.
    failures += expect(lineSegmentIntersectsLineSegmentOrEndPoint(c.b, c.a, c.d, c.c) == c.meet, c.label);
  }
  failures += expect(pointOnSegment({5, 5}, {0, 0}, {10, 10}), u"a point on a segment");
  // (11, 11) lies on the line through the segment, so only the bounding box test rejects it.
  failures += expect(!pointOnSegment({11, 11}, {0, 0}, {10, 10}), u"a point beyond a segment's end");
  failures += expect(!isCounterClockwise({1, 1}, {1, 0}, {0, 0}), u"clockwise is not counter-clockwise");
  // The cross product here is -1. The result is a code, not a sign: 0 for clockwise, 1 for
  // counter-clockwise and 2 for collinear, and the segment test relies on that 2.
  failures += expectInt(orientation({1, 1}, {1, 0}, {0, 0}), 0, u"clockwise");
  failures += expectInt(orientation({0, 0}, {1, 0}, {1, 1}), 1, u"counter-clockwise");
  failures += expectInt(orientation({0, 0}, {1, 1}, {2, 2}), 2, u"collinear");
  return failures;
}

int U_math::testDistanceToLineSegment() {
  // A point, its expected distance to the segment from (10, 0) to (20, 0), and the expected
  // position of the nearest point as a fraction from 0 to 1.
  struct Case {
    glm::dvec2 p;
    double distance, t;
  };
  // clang-format off
  const Case cases[] = {
      {{10, 0}, 0, 0},   {{20, 0}, 0, 1},   {{15, 0}, 0, 0.5},  {{25, 0}, 5, 1},
      {{20, 5}, 5, 1},   {{25, 5}, 7.0710678118654755, 1},      {{15, 5}, 5, 0.5},
      {{5, -5}, 7.0710678118654755, 0},
  };
  // clang-format on
  int failures = 0;
  // For (25, 5) the unclamped fraction is 150 / 100 = 1.5. It is clamped to 1, leaving (5, 5) from
  // the end point and a distance of about 7.07.
  for (const Case& c : cases) {
    // -1 lies outside the range of the fraction, so a value left unset would show.
    double t = -1;
    failures += expectNear(distanceToLineSegment(t, {10, 0}, {20, 0}, c.p), c.distance, 1e-12, u"distance");
    failures += expectNear(t, c.t, 1e-12, u"parameter of the nearest point");
  }
  // A segment of length zero would divide by zero, so it takes its own branch: the fraction is 0
  // and the distance is the one to the start point.
  double t = -1;
  failures += expectNear(distanceToLineSegment(t, {0, 0}, {0, 0}, {0, 0}), 0, 0, u"a point segment");
  failures += expectNear(t, 0, 0, u"a point segment's parameter");
  failures += expectNear(distanceToLineSegment(t, {0, 0}, {0, 0}, {3, 4}), 5, 1e-12, u"to a point segment");
  return failures;
}

// The triangle test compares doubled areas: the whole one, less the two at corner A, must not
// change sign. All the checks use small integers, so the areas can be followed by hand.
int U_math::testPointInTriangleOrOnEdge() {
  int failures = 0;
  // Either winding.
  failures += expect(pointInTriangleOrOnEdge({1, 1}, {0, 0}, {5, 0}, {0, 5}), u"inside, counter-clockwise");
  // Swapping two corners makes the doubled area negative, which selects the branch with the
  // comparisons reversed.
  failures += expect(pointInTriangleOrOnEdge({1, 1}, {0, 0}, {0, 5}, {5, 0}), u"inside, clockwise");
  // The doubled area is 25 and the two partial ones are 20 each, so the remainder is -15 and the
  // point is outside.
  failures += expect(!pointInTriangleOrOnEdge({4, 4}, {0, 0}, {5, 0}, {0, 5}), u"outside, counter-clockwise");
  failures += expect(!pointInTriangleOrOnEdge({4, 4}, {0, 0}, {0, 5}, {5, 0}), u"outside, clockwise");
  // Edges and corners count as inside.
  const P onEdge[] = {{5, 5}, {0, 0}, {1, 0}, {5, 0}, {0, 1}, {0, 5}};
  // For (5, 5) the doubled area of 100 less 50 and 50 leaves exactly 0, which the inclusive
  // comparisons accept.
  for (P p : onEdge) {
    failures += expect(pointInTriangleOrOnEdge(p, {0, 0}, {10, 0}, {0, 10}), u"on the edge");
    failures += expect(pointInTriangleOrOnEdge(p, {0, 0}, {0, 10}, {10, 0}), u"on the edge, clockwise");
  }
  // One unit further right the partial areas are 60 and 50, and the remainder of -10 rejects the
  // point.
  failures += expect(!pointInTriangleOrOnEdge({6, 5}, {0, 0}, {10, 0}, {0, 10}), u"just past the long edge");
  // Collinear corners: the segment they span.
  failures += expect(pointInTriangleOrOnEdge({0, 5}, {0, 0}, {0, 20}, {0, 10}), u"on collinear corners");
  // The third corner lies between the other two, so the span has to come from the extremes of all
  // three corners, not from their order.
  failures += expect(pointInTriangleOrOnEdge({0, 10}, {0, 0}, {0, 20}, {0, 10}), u"at a collinear corner");
  failures += expect(!pointInTriangleOrOnEdge({0, 30}, {0, 0}, {0, 20}, {0, 10}), u"beyond collinear corners");
  // Here the collinearity test already fails; in the check before it, the point is on the line and
  // the extent rejects it.
  failures += expect(!pointInTriangleOrOnEdge({1, 5}, {0, 0}, {0, 20}, {0, 10}), u"beside collinear corners");
  return failures;
}

// Heights are interpolated from the corners with weights that may leave the range 0 to 1, so
// points outside the triangle are answered too.
int U_math::testHeightOnPlane() {
  // A point, the triangle's corners, the heights at A, B and C, and the height expected at the
  // point.
  struct Case {
    P p, a, b, c;
    float ha, hb, hc;
    float expected;
  };
  // clang-format off
  const Case cases[] = {
      {{1, 5}, {0, 0}, {10, 0}, {0, 10}, 0, 0, 10, 5},
      {{1, 5}, {0, 0}, {10, 0}, {0, 10}, 10, 10, 10, 10},
      {{15, 10}, {10, 10}, {10, 20}, {20, 10}, 0, 10, 0, 0},
      {{10, 15}, {10, 10}, {10, 20}, {20, 10}, 0, 10, 0, 5},
      // The plane goes on beyond the triangle.
      {{20, 0}, {0, 0}, {10, 0}, {0, 10}, 0, 10, 0, 20},
  };
  // clang-format on
  int failures = 0;
  // In the first case the weights of B and C are 0.1 and 0.5, so the height is 0 + 0.1 * 0 + 0.5 *
  // 10 = 5. In the last one B has weight 2, giving 20.
  for (const Case& c : cases) {
    float height = -1;
    failures += expectInt(heightOnPlane(height, c.p, c.a, c.b, c.c, c.ha, c.hb, c.hc), Ok, u"height on a plane");
    failures += expectNear(height, c.expected, 1e-4, u"height on a plane");
  }
  float untouched = -1;
  // Collinear corners make the determinant 0 and fix no single plane, even though these heights
  // rise evenly along the line.
  failures += expectInt(heightOnPlane(untouched, {1, 1}, {0, 0}, {5, 5}, {10, 10}, 0, 1, 2), 1, u"collinear corners");
  failures += expectNear(untouched, -1, 0, u"untouched for collinear corners");
  return failures;
}

// inCircle is strict, so points on the circle answer false, and its sign depends on the winding.
// inCircleAnyOrder swaps two corners first unless they run counter-clockwise.
int U_math::testInCircle() {
  int failures = 0;
  failures += expect(!inCircleAnyOrder({1, 1}, {1, 0}, {0, 0}, {0, 1}), u"on the circle");
  // These corners run clockwise. Their circle is centred on (5, 5) and also passes through (0,
  // 10), so moving one unit up or down from there leaves or enters it.
  const P a{10, 10}, b{10, 0}, c{0, 0};
  failures += expect(!inCircleAnyOrder(a, b, c, {0, 10}), u"(0, 10) is on the circle");
  // On the circle the determinant is 0, and swapping corners cannot turn that into a positive
  // value.
  failures += expect(!inCircle(a, b, c, {0, 10}) && !inCircle(a, c, b, {0, 10}), u"on the circle in both orders");
  // Given clockwise, inCircle answers for the outside.
  failures += expect(!inCircleAnyOrder(a, b, c, {0, 11}), u"(0, 11) is outside");
  failures += expect(inCircle(a, b, c, {0, 11}), u"(0, 11) tests inside given clockwise");
  failures += expect(!inCircle(a, c, b, {0, 11}), u"(0, 11) is outside given counter-clockwise");
  failures += expect(inCircleAnyOrder(a, b, c, {0, 9}), u"(0, 9) is inside");
  failures += expect(!inCircle(a, b, c, {0, 9}), u"(0, 9) tests outside given clockwise");
  failures += expect(inCircle(a, c, b, {0, 9}), u"(0, 9) is inside given counter-clockwise");
  // At the range's edge the determinant (about -1.16e18) needs more than 64 bits.
  const P wa{20000, -20000}, wb{-6089, -6223}, wc{-20000, -20000};
  // Confirms the winding first: inCircleAnyOrder then swaps nothing, and the two checks after it
  // must agree.
  failures += expect(isCounterClockwise(wa, wb, wc), u"the wide triangle is counter-clockwise");
  failures += expect(!inCircleAnyOrder(wa, wb, wc, {-20000, 20000}), u"a far corner is outside");
  failures += expect(!inCircle(wa, wb, wc, {-20000, 20000}), u"a far corner is outside, counter-clockwise");
  // A circle through three corners of the range's square holds its centre and
  // not a point just beyond the fourth corner; the fourth corner is on it.
  const P s0{-20000, -20000}, s1{20000, -20000}, s2{20000, 20000};
  // The circle is centred on the origin with a squared radius of 800,000,000, so the point tested
  // here is as deep inside as possible.
  failures += expect(inCircle(s0, s1, s2, {0, 0}), u"the centre of the widest circle");
  failures += expect(!inCircle(s0, s1, s2, {-20000, 20000}), u"the fourth corner lies on the widest circle");
  // The squared distance is 799,920,002, just below the squared radius. The next point has
  // 800,040,001, so both checks hinge on a small relative difference between large products.
  failures += expect(inCircle(s0, s1, s2, {-19999, 19999}), u"just inside the fourth corner");
  failures += expect(!inCircle(s0, s1, s2, {-20000, 20001}), u"just outside the fourth corner");
  return failures;
}

// The plane is y = 5, given by a point far from the expected hit, because any point of the plane
// must serve equally well.
int U_math::testRayPlaneIntersection() {
  const U_dvec3 q{-50, 5, 0}, up{0, 1, 0};
  int failures = 0;
  U_dvec3 hit;
  // The ray meets the plane at t = 995. Its direction runs against the normal, and the later check
  // from below runs along it: both sides of a plane count.
  failures += expectPoint(rayPlaneIntersection(hit, {0, 1000, 0}, {0, -1, 0}, q, up), hit, {0, 5, 0}, u"from above");
  U_dvec3 untouched{7, 7, 7};
  failures += expectInt(rayPlaneIntersection(untouched, {0, 1000, 0}, {1, 0, 0}, q, up), 1, u"parallel");
  // The distance along the ray comes out as -995, well past the small negative tolerance.
  failures += expectInt(rayPlaneIntersection(untouched, {0, 1000, 0}, {0, 1, 0}, q, up), 1, u"behind");
  failures += expectInt(rayPlaneIntersection(untouched, {0, -100, 20}, {0, -1, 0}, q, up), 1, u"behind, below");
  // One variable is passed to all three failing calls, so a write by any of them shows here.
  failures += expect(untouched == U_dvec3{7, 7, 7}, u"untouched on failure");
  failures += expectPoint(rayPlaneIntersection(hit, {0, -1000, 0}, {0, 1, 0}, q, up), hit, {0, 5, 0}, u"from below");
  const U_dvec3 tilted{-0.17495910220801922, 0.984575701789641, 0};
  // Above x = 0 this plane has a height of about 13.89, so ignoring the tilt and answering 5 would
  // fail the range check.
  failures += expectInt(rayPlaneIntersection(hit, {0, 1000, 0}, {0, -1, 0}, q, tilted), Ok, u"a tilted plane");
  failures += expect(hit.y > 5.1 && hit.y < 14.9, u"the tilted plane is hit above its low point");
  return failures;
}

// Triangles are given as A, B, C with B and C swapped to show the other face. With this order and
// a ray pointing down the determinant is 10000; swapped, it is -10000.
int U_math::testRayTriangleIntersection() {
  const U_dvec3 down{0, -1, 0}, b{50, 5, 50}, c{50, 5, -50};
  int failures = 0;
  U_dvec3 hit;
  // The hit has weights of 0.25 for both B and C and t = 95, which takes the ray from y = 100 down
  // to 5.
  failures += expectPoint(rayTriangleIntersection(hit, {0, 100, 0}, down, {-50, 5, 0}, b, c, true), hit, {0, 5, 0},
                          u"one-sided hit from above");
  failures +=
      expectInt(rayTriangleIntersection(hit, {0, 100, 0}, down, {-50, 15, 0}, b, c, true), Ok, u"a sloping triangle");
  // A at height 15 has weight 0.5 and the others at height 5 have 0.25 each, so the hit is at
  // about y = 10.
  failures += expect(hit.y > 5.1 && hit.y < 14.9, u"the sloping triangle is hit between its heights");
  U_dvec3 untouched{7, 7, 7};
  // The weight of B is still valid at 0.25, but that of C is -0.15, so the ray passes beside the
  // triangle.
  failures += expectInt(rayTriangleIntersection(untouched, {-40, 100, 20}, down, {-50, 5, 0}, b, c, true), 1,
                        u"beside the triangle");
  // The back face counts only when two-sided.
  failures += expectInt(rayTriangleIntersection(untouched, {0, 100, 0}, down, {-50, 5, 0}, c, b, true), 1,
                        u"one-sided from behind");
  // Without the one-sided flag only the determinant's size matters, and the same reversed triangle
  // is hit at the same point.
  failures += expectPoint(rayTriangleIntersection(hit, {0, 100, 0}, down, {-50, 5, 0}, c, b, false), hit, {0, 5, 0},
                          u"two-sided from behind");
  // The ray's line does cross the triangle, but at t = -5, and unlike the plane test this one
  // allows no negative tolerance.
  failures += expectInt(rayTriangleIntersection(untouched, {0, 0, 0}, down, {-50, 5, 0}, c, b, false), 1,
                        u"the triangle behind the ray");
  // The direction lies in the triangle's plane direction, so the determinant is 0 and the call
  // returns before dividing by it.
  failures += expectInt(rayTriangleIntersection(untouched, {0, 100, 0}, {1, 0, 0}, {-50, 5, 0}, b, c, false), 1,
                        u"a ray parallel to the triangle");
  failures += expect(untouched == U_dvec3{7, 7, 7}, u"untouched on failure");
  return failures;
}

U_REGISTER_SELF_TEST(U_math, testLineSegmentIntersectsLineSegmentOrEndPoint);
U_REGISTER_SELF_TEST(U_math, testDistanceToLineSegment);
U_REGISTER_SELF_TEST(U_math, testPointInTriangleOrOnEdge);
U_REGISTER_SELF_TEST(U_math, testHeightOnPlane);
U_REGISTER_SELF_TEST(U_math, testInCircle);
U_REGISTER_SELF_TEST(U_math, testRayTriangleIntersection);
U_REGISTER_SELF_TEST(U_math, testRayPlaneIntersection);
