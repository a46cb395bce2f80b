// Arrangement and pose geometry: the shapes of an arrangement, turning and
// aiming, ordering along the longest span, dragging with a parent, frames,
// letter steps and the fan curves.
#include <catch.hpp>

#include <cmath>
#include <vector>

#include "app/addressing/vey_arrangement.h"
#include "u/self_test_table.h"
#include "u/text/u_reader.h"
#include "u/value/u_intern.h"

using namespace Vey_functions;

namespace {

// Takes heading, pitch and roll in degrees and returns the quaternion by value, so the drag tests
// can write a pose inside the call.
U_fori hpr(double h, double p, double r) {
  U_fori q;
  U_math::quaternionFromHprDegrees(q, h, p, r);
  return q;
}

// The absolute margin matters where 0 is expected: Approx alone scales its tolerance with the
// expected value, so a rounding rest of 1e-16 against 0 would fail.
void checkPoint(const U_dvec3& p, double x, double y, double z) {
  CHECK(p.x == Approx(x).margin(0.01));
  CHECK(p.y == Approx(y).margin(0.01));
  CHECK(p.z == Approx(z).margin(0.01));
}

// Angles compared across the wrap, within a degree.
void checkAngles(const U_fori& q, double h, double p, double r) {
  U_fori expected = hpr(h, p, r);
  // Measures the single rotation left between the two orientations. Comparing the three angles one
  // by one would reject the same orientation written with another triple, such as heading 360 for
  // 0.
  CHECK(U_math::angleBetweenQuaternionsDegrees(q, expected) < 1);
}

// The pose one call leaves behind. hpr holds heading in x, pitch in y and roll in z, in degrees,
// the order in which the axis checks hand them to hpr().
struct Placed {
  U_dvec3 position;
  U_dvec3 hpr;
};

// Position and orientation are taken by value because arrangedPositionPose changes them in place;
// the copies keep the caller's start pose intact. The other arguments change meaning with the
// shape: size is a radius, half a side, a scale factor or a height, and previous and next are the
// line's ends A and B when straightening.
Placed arranged(int32_t i, int32_t n, int shape, U_dvec3 centre, double size, U_dvec3 position = {},
                U_dvec3 orientation = {}, U_dvec3 previous = {}, U_dvec3 next = {}, U_dvec3 reference = {},
                int32_t rank = 0) {
  // REQUIRE ends the test case on a nonzero result, so the checks that follow never read a pose
  // from a refused call.
  REQUIRE(arrangedPositionPose(i, n, shape, centre, size, &position, &orientation, previous, next, reference, rank) ==
          0);
  return {position, orientation};
}

}  // namespace

TEST_CASE("Built-in self-test of dragging poses", "[selfTests]") {
  static const SelfTestEntry kTests[] = {{u"Vey_functions::testDragWorldPosOri()", &testDragWorldPosOri}};
  checkSelfTests(kTests);
}

TEST_CASE("arrangement shapes from option keywords", "[addressing][arrangement]") {
  CHECK(arrangeShapeFromOption(nullptr) == ArrangeCircle);
  CHECK(arrangeShapeFromOption(U::internSymbol(u":square")) == ArrangeSquare);
  // Contracting has no shape of its own: the factor passed as size decides, and 0.95 moves an item
  // from 10 to 9.5.
  CHECK(arrangeShapeFromOption(U::internSymbol(u":contract")) == ArrangeScale);
  CHECK(arrangeShapeFromOption(U::internSymbol(u":layFlat")) == ArrangeLayFlat);
  CHECK(arrangeShapeFromOption(U::internSymbol(u":straighten")) == ArrangeStraighten);
  CHECK(arrangeShapeFromOption(U::internSymbol(u":sideways")) == 0);
}

TEST_CASE("arrangements: circle, square, line and grid", "[addressing][arrangement]") {
  // Item i stands at the angle 360 * i / n, counted from +z towards +x, and its heading is that
  // angle plus 180, which points it at the centre. For i = 1 of 4 the angle is 90: x = 10 * sin 90
  // = 10, z = 0, heading 270. The height comes from the centre.
  Placed first = arranged(0, 4, ArrangeCircle, {0, 2, 0}, 10);
  checkPoint(first.position, 0, 2, 10);
  CHECK(first.hpr.x == Approx(180));
  Placed second = arranged(1, 4, ArrangeCircle, {0, 2, 0}, 10);
  checkPoint(second.position, 10, 2, 0);
  CHECK(second.hpr.x == Approx(270));
  // One item sits in front of the centre.
  checkPoint(arranged(0, 1, ArrangeCircle, {1, 0, 1}, 5).position, 1, 0, 6);

  // Too few items leave the positions where they were.
  const U_dvec3 start{7, 8, 9}, turned{30, 0, 0};
  // Three items for a square or grid and one for a line are too few. The call still returns 0,
  // which arranged() requires, so a caller can't tell from the result that nothing moved.
  for (auto [shape, n] : {std::pair{ArrangeSquare, 3}, std::pair{ArrangeGrid, 3}, std::pair{ArrangeLine, 1}}) {
    Placed same = arranged(0, n, shape, {}, 10, start, turned);
    checkPoint(same.position, 7, 8, 9);
    CHECK(same.hpr.x == 30);
  }

  // A line of three from -s to +s; a square of four, one per side.
  checkPoint(arranged(0, 3, ArrangeLine, {0, 1, 0}, 5).position, -5, 1, 0);
  // The step is 2 * size / (n - 1) = 10 / 2 = 5, so item 2 lands at -5 + 2 * 5 = 5.
  checkPoint(arranged(2, 3, ArrangeLine, {0, 1, 0}, 5).position, 5, 1, 0);
  // Size is half the side. With four items each one stands at the corner where its side begins and
  // takes the heading of that side, not one towards the centre: from (-10, 0, 10) the centre lies
  // at heading 135, yet 180 is expected.
  Placed side0 = arranged(0, 4, ArrangeSquare, {}, 10);
  checkPoint(side0.position, -10, 0, 10);
  CHECK(side0.hpr.x == 180);
  Placed side1 = arranged(1, 4, ArrangeSquare, {}, 10);
  checkPoint(side1.position, 10, 0, 10);
  CHECK(side1.hpr.x == 270);
  Placed side3 = arranged(3, 4, ArrangeSquare, {}, 10);
  CHECK(side3.hpr.x == 90);

  // A grid of four: two rows of two.
  checkPoint(arranged(0, 4, ArrangeGrid, {}, 1).position, -1, 0, 1);
  // Items 0 and 3 are opposite corners, so together they fix both directions: from first to last,
  // x grows and z falls.
  checkPoint(arranged(3, 4, ArrangeGrid, {}, 1).position, 1, 0, -1);
}

TEST_CASE("arrangements: expand, contract, heights, facing and orientations", "[addressing][arrangement]") {
  checkPoint(arranged(0, 2, ArrangeScale, {}, 1.05, {10, 0, 0}).position, 10.5, 0, 0);
  checkPoint(arranged(0, 2, ArrangeScale, {}, 0.95, {10, 0, 0}).position, 9.5, 0, 0);
  // Here size is the common height, which replaces y; x and z stay in place within the margin.
  checkPoint(arranged(0, 2, ArrangeAlignHeights, {}, 4, {1.234, 0, 2.345}).position, 1.23, 4, 2.35);

  // The same direction as the circle's 270, but given as a signed angle. Approx doesn't wrap, so
  // the sign is part of what is checked.
  CHECK(arranged(0, 2, ArrangeFacingCenter, {0, 0, 0}, 0, {10, 0, 0}).hpr.x == Approx(-90));
  // Straight above the centre there is no horizontal direction to face, so all three angles become
  // 0 and the old 45, 10, 10 are dropped.
  CHECK(arranged(0, 2, ArrangeFacingCenter, {0, 0, 0}, 0, {0, 5, 0}, {45, 10, 10}).hpr == U_dvec3(0, 0, 0));
  // All items share the heading from the reference to the centre, here along +z and so 0. Aimed
  // from its own place at (50, 0, 50), the item would get about -129.
  CHECK(arranged(0, 2, ArrangeFacingThisPointInParallel, {0, 0, 10}, 0, {50, 0, 50}, {}, {}, {}, {0, 0, 0}).hpr.x ==
        Approx(0));

  Placed flat = arranged(0, 1, ArrangeOrientFlat, {}, 0, {}, {10, 20, 30});
  CHECK(flat.hpr == U_dvec3(10, 0, 0));
  CHECK(arranged(0, 1, ArrangeResetOrientation, {}, 0, {}, {10, 20, 30}).hpr == U_dvec3(0, 0, 0));
  // For this shape the reference carries angles to copy, not a point.
  CHECK(arranged(0, 1, ArrangeAlignOrientations, {}, 0, {}, {}, {}, {}, {1, 2, 3}).hpr == U_dvec3(1, 2, 3));

  // Turned about its own up axis: a standing item turns its heading.
  CHECK(U_math::anglesWithinDegrees(arranged(0, 1, ArrangeRotateLeft90, {}, 0, {}, {0, 0, 0}).hpr.x, 90, 0.01));
  // Left is the positive heading direction, and the plain right turn is a step of 5 degrees.
  CHECK(U_math::anglesWithinDegrees(arranged(0, 1, ArrangeRotateRight, {}, 0, {}, {0, 0, 0}).hpr.x, -5, 0.01));

  // Facing the next item: the heading runs along previous -> next, turned to
  // the centre's side.
  Placed facing = arranged(0, 3, ArrangeFacingNext, {0, 0, -10}, 0, {0, 0, 0}, {}, {-1, 0, 0}, {1, 0, 0});
  U_dvec3 x, y, z;
  // Axes are compared instead of angles, since different angle triples can describe one
  // orientation.
  U_math::axesFromQuaternion(hpr(facing.hpr.x, facing.hpr.y, facing.hpr.z), x, y, z);
  // The x axis may run either way along previous -> next, so its sign is ignored; the z check then
  // settles which side the item faces.
  CHECK(std::fabs(x.x) == Approx(1).margin(0.01));
  CHECK(z.z == Approx(-1).margin(0.01));

  // Standing items stand up straight; an item aimed at the view faces it.
  CHECK(arranged(0, 1, ArrangeOrientVertically, {}, 0, {}, {30, 0, 0}).hpr == U_dvec3(30, 90, 0));
  // The centre argument is the point to look at. The z axis turns to it while y stays the world's
  // up.
  Placed aimed = arranged(0, 1, ArrangeRotateToFaceView, {10, 0, 0}, 0, {0, 0, 0}, {0, 0, 0});
  U_math::axesFromQuaternion(hpr(aimed.hpr.x, aimed.hpr.y, aimed.hpr.z), x, y, z);
  checkPoint(z, 1, 0, 0);
  checkPoint(y, 0, 1, 0);

  // Lying items: aimed, their up axis points at the target; stood upright
  // they keep lying, their up axis level and their third axis down.
  Placed lyingAimed = arranged(0, 1, ArrangeRotateSlightlyTowardView, {10, 0, 0}, 0, {0, 0, 0}, {0, 90, 0});
  U_math::axesFromQuaternion(hpr(lyingAimed.hpr.x, lyingAimed.hpr.y, lyingAimed.hpr.z), x, y, z);
  // One call must bring the up axis the whole way to the target, not just part of it. A pitch of
  // 90 on input is what makes this a lying item.
  checkPoint(y, 1, 0, 0);
  checkPoint(z, 0, -1, 0);
  Placed lyingUpright = arranged(0, 1, ArrangeOrientVertically, {}, 0, {}, {30, 90, 0});
  U_math::axesFromQuaternion(hpr(lyingUpright.hpr.x, lyingUpright.hpr.y, lyingUpright.hpr.z), x, y, z);
  // Only the tilt is fixed here: x and y must be level, but their compass direction is left open.
  CHECK(y.y == Approx(0).margin(0.01));
  checkPoint(z, 0, -1, 0);
  CHECK(x.y == Approx(0).margin(0.01));
}

TEST_CASE("ordering along the longest span and straightening", "[addressing][arrangement]") {
  U_dvec3 a, b;
  std::vector<int32_t> ranks;
  // Starts at a value no distance can have, so the 0 expected below must have been written by the
  // call.
  double deviation = -1;
  U_val line = U::read(u"[[2 0 0] [0 0 0] [4 0 0] [1 0 0]]");
  REQUIRE(orderAlongLongestSpan(line, &a, &b, &ranks, &deviation) == 0);
  checkPoint(a, 0, 0, 0);
  checkPoint(b, 4, 0, 0);
  // ranks[i] is the place of item i along the span, not the item at place i. By x the items follow
  // as 1, 3, 0, 2, so item 0 has rank 2.
  CHECK(ranks == (std::vector<int32_t>{2, 0, 3, 1}));
  CHECK(deviation == 0);

  U_val rows = U::read(u"[{[coordinates [0 0 0]]} {[coordinates [10 0 0]]} {[coordinates [5 0 2]]} {}]");
  REQUIRE(orderAlongLongestSpan(rows, &a, &b, &ranks, &deviation) == 0);
  // The largest distance from the line A-B divided by its length: 2 / 10.
  CHECK(deviation == Approx(0.2));
  // The row without coordinates still gets a rank. It comes right after row 0, where a point at
  // the origin would, and ahead of the row at x = 5.
  CHECK(ranks == (std::vector<int32_t>{0, 3, 2, 1}));

  // An empty array, elements that aren't points and a value that isn't an array all return 1, even
  // with null outputs.
  CHECK(orderAlongLongestSpan(U::read(u"[]"), nullptr, nullptr, nullptr, nullptr) == 1);
  CHECK(orderAlongLongestSpan(U::read(u"[1 2]"), nullptr, nullptr, nullptr, nullptr) == 1);
  CHECK(orderAlongLongestSpan(U_val(3), nullptr, nullptr, nullptr, nullptr) == 1);

  // Straightened: the item of rank k sits k/(n-1) of the way from A to B.
  checkPoint(arranged(0, 5, ArrangeStraighten, {}, 0, {9, 9, 9}, {}, {0, 0, 0}, {8, 0, 4}, {}, 2).position, 4, 0, 2);
}

TEST_CASE("dragging with a parent and frames", "[addressing][arrangement]") {
  const U_fori none = U_fori::identity();
  U_dvec3 p{20, 0, 0};
  U_fori q = none;
  // The child keeps its place in the parent's frame. At heading 90 the parent's z axis is world
  // +x, so the offset (10, 0, 0) is 10 along that axis. Pitched by 90 the axis points down, giving
  // y = 100 - 10 = 90.
  dragWorldPosOriLocal(&p, &q, {10, 0, 0}, hpr(90, 0, 0), {0, 100, 0}, hpr(90, 90, 0));
  checkPoint(p, 0, 90, 0);
  checkAngles(q, 0, 0, -90);

  p = {20, 0, 0};
  q = none;
  dragWorldPosOriLocal(&p, &q, {10, 0, 0}, hpr(90, 0, 0), {0, 100, 0}, hpr(90, 0, 0));
  checkPoint(p, 10, 100, 0);
  checkAngles(q, 0, 0, 0);

  p = {20, 0, 0};
  q = none;
  // The point is read in the frame given first and returned in the frame given last. In the world
  // it is 100 + 20 = 120; the parent's move of (-10, 100, 0) takes it to (110, 100, 0), and the
  // last frame, whose origin is at z = 10, makes z -10.
  dragWorldPosOri(&p, &q, {100, 0, 0}, none, {10, 0, 0}, hpr(90, 0, 0), {0, 100, 0}, hpr(90, 0, 0), {0, 0, 10}, none);
  checkPoint(p, 110, 100, -10);
  checkAngles(q, 0, 0, 0);

  // The same pose before and after changes nothing.
  p = {3, 4, 5};
  q = hpr(10, 20, 30);
  dragWorldPosOri(&p, &q, {1, 2, 3}, hpr(5, 0, 0), {7, 7, 7}, hpr(40, 10, 0), {7, 7, 7}, hpr(40, 10, 0), {1, 2, 3},
                  hpr(5, 0, 0));
  checkPoint(p, 3, 4, 5);
  checkAngles(q, 10, 20, 30);

  U_dvec3 local{10, 0, 0};
  U_fori rotation = hpr(90, 0, 0);
  // From world to local: the offset (5, 0, 0) lies along the frame's z axis, and the heading
  // becomes 90 - 90 = 0.
  toFrameOf(&local, &rotation, {5, 0, 0}, hpr(90, 0, 0));
  checkPoint(local, 0, 0, 5);
  checkAngles(rotation, 0, 0, 0);
  // Both pointers may be null; the call only has to return.
  toFrameOf(nullptr, nullptr, {5, 0, 0}, none);
}

TEST_CASE("letter steps and fan curves", "[addressing][arrangement]") {
  CHECK(letterHeightStep(0, 6) == 3);
  CHECK(letterHeightStep(3, 6) == 6);
  CHECK(letterHeightStep(-3, 6) == 0);
  // Half the size is added to the step: 10 + 3 = 13 lies outside 0 to 6 and gives 0, not the
  // nearest bound.
  CHECK(letterHeightStep(10, 6) == 0);
  CHECK(letterDepthStep(0, 4) == 2);
  // A negative size reverses the step: 2 - (-2) = 4.
  CHECK(letterDepthStep(-2, -4) == 4);
  CHECK(letterDepthStep(-9, 4) == 0);
  CHECK(letterHeightStep(1, 0) == 0);

  // Rounded to eleven decimals, which the 1e-9 margin below absorbs.
  const double pi = 3.14159265359;
  struct Case {
    double x, triangle, sawtooth;
  };
  // Both waves repeat every 2 pi. The sawtooth is x / pi between -pi and pi, so 3 pi / 2 wraps to
  // -pi / 2 and gives -0.5; 5 pi / 2 checks an input beyond one full period.
  const Case cases[] = {
      {0, 0, 0},      {pi / 2, 1, 0.5},    {pi, 0, 1},          {3 * pi / 2, -1, -0.5},
      {2 * pi, 0, 0}, {-pi / 2, -1, -0.5}, {pi / 4, 0.5, 0.25}, {5 * pi / 2, 1, 0.5},
  };
  for (const Case& c : cases) {
    INFO(c.x);
    CHECK(triangleWave(c.x) == Approx(c.triangle).margin(1e-9));
    // At pi the sawtooth jumps between 1 and -1, and the rounding of the literal decides the side,
    // so that row tests the triangle only.
    if (std::fabs(c.x - pi) > 1e-6) CHECK(sawtoothWave(c.x) == Approx(c.sawtooth).margin(1e-9));
  }
}
