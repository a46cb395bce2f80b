// Geometric tests: exact integer predicates, distances, heights, rectangles
// and ray intersections.
#include <catch.hpp>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include <glm/common.hpp>

#include "u/math/u_math.h"

namespace {

using P = glm::ivec2;
// Test fodder for the ray cases: a comparison with NaN is false, so a rejection written as "t < 0"
// would let a NaN ray through as a hit.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
// The extreme coordinates make differences of up to 2^32 - 1, which neither int32_t nor uint32_t
// arithmetic can multiply without overflow, so exact predicates must widen before they subtract.
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

// Setting epsilon to 0 switches off Catch's relative tolerance and leaves the absolute margin
// alone. That matters for expected values of 0, where a tolerance proportional to the value
// shrinks to nothing.
Approx within(double expected, double tolerance) { return Approx(expected).epsilon(0).margin(tolerance); }

// The in-circle test written independently: the lifted 4×4 determinant
// |x y x²+y² 1| of A, B, C, P, expanded along the last column. Exact for
// coordinates within ±20000.
int liftedInCircleSign(P a, P b, P c, P p) {
  using W = __int128;
  // Expands along the first row. With coordinates up to 20000 the third column reaches 8·10^8 and
  // a product of three entries 3.2·10^17, so 128-bit sums have ample room.
  auto det3 = [](const W m[3][3]) {
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  };
  // The order of the points fixes the sign: exchanging two of them negates the determinant, while
  // rotating the first three leaves it as it is.
  P pts[4] = {a, b, c, p};
  W rows[4][3];
  for (int i = 0; i < 4; ++i) {
    rows[i][0] = pts[i].x;
    rows[i][1] = pts[i].y;
    // The cast comes before the multiplication so that the square is formed in 128 bits; casting
    // the finished product would be too late for large coordinates.
    rows[i][2] = W(pts[i].x) * pts[i].x + W(pts[i].y) * pts[i].y;
  }
  W det = 0;
  // The dropped column is all ones, so every 3×3 minor enters with factor 1 and just its sign
  // alternates: -, +, -, + for skip 0 to 3.
  for (int skip = 0; skip < 4; ++skip) {
    W m[3][3];
    // Here i walks the four source rows and r the three target rows; r advances only when a row is
    // kept, which packs the minor without a gap.
    for (int i = 0, r = 0; i < 4; ++i)
      if (i != skip) {
        for (int j = 0; j < 3; ++j) m[r][j] = rows[i][j];
        ++r;
      }
    // Cofactor sign of the element (skip, 3) of a 4×4 matrix.
    det += ((skip + 3) % 2 == 0 ? 1 : -1) * det3(m);
  }
  // Positive means P lies inside when A, B, C run counter-clockwise. For (1,0), (0,1), (-1,0) and
  // P = (0,0) the minors that contain P vanish and the last one gives 2, so the result is 1.
  // Clockwise corners flip the sign, and 0 means the four points share a circle or a line.
  return det > 0 ? 1 : det < 0 ? -1 : 0;
}

}  // namespace

TEST_CASE("orientation of three integer points", "[u_math_geometry]") {
  struct Case {
    P a, b, c;
    // The codes are 0 for clockwise, 1 for counter-clockwise and 2 for collinear, with y pointing
    // up. From (0,0) over (1,0) to (1,1) the cross product is 1·1 - 0·1 = 1, hence code 1.
    // Coinciding points count as collinear.
    int orientation;
  } cases[] = {
      {{1, 1}, {1, 0}, {0, 0}, 0},
      {{0, 0}, {1, 0}, {1, 1}, 1},
      {{0, 0}, {5, 5}, {10, 10}, 2},
      {{3, 3}, {3, 3}, {3, 3}, 2},
      {{20000, -20000}, {-6089, -6223}, {-20000, -20000}, 1},
      // Differences of 2^32 - 1 and products near 2^64: no overflow.
      {{kMin, kMin}, {kMax, kMin}, {kMax, kMax}, 1},
      {{kMin, kMin}, {kMax, kMax}, {kMax, kMin}, 0},
      {{kMin, kMin}, {0, 0}, {kMax, kMax - 1}, 0},  // just off the diagonal
      {{kMin, kMin}, {kMin + 1, kMin + 1}, {kMax, kMax}, 2},
  };
  for (const Case& c : cases) {
    CAPTURE(c.a.x);
    CAPTURE(c.b.x);
    CAPTURE(c.c.x);
    CHECK(U_math::orientation(c.a, c.b, c.c) == c.orientation);
    // Collinear points must answer false here, so a false result does not imply a clockwise turn.
    CHECK(U_math::isCounterClockwise(c.a, c.b, c.c) == (c.orientation == 1));
  }
}

TEST_CASE("in-circle tests at the spot cases", "[u_math_geometry]") {
  struct Case {
    P a, b, c, p;
    // The plain test depends on winding, so it is asked with B and C in both orders, while the
    // any-order test has one answer for both. A point on the circle is outside for all of them.
    // For the clockwise corners (10,10), (10,0), (0,0), the outside point (0,11) therefore yields
    // true, and the inside point (0,9) yields true only after the swap.
    bool inCircle, inCircleSwapped, anyOrder;
  } cases[] = {
      {{1, 1}, {1, 0}, {0, 0}, {0, 1}, false, false, false},      // on the circle
      {{10, 10}, {10, 0}, {0, 0}, {0, 10}, false, false, false},  // on the circle
      {{10, 10}, {10, 0}, {0, 0}, {0, 11}, true, false, false},   // outside, clockwise
      {{10, 10}, {10, 0}, {0, 0}, {0, 9}, false, true, true},     // inside
      {{20000, -20000}, {-6089, -6223}, {-20000, -20000}, {-20000, 20000}, false, true, false},
      {{0, 0}, {19999, 1}, {0, 19999}, {1, 1}, true, false, true},
  };
  for (const Case& c : cases) {
    CAPTURE(c.p.x);
    CAPTURE(c.p.y);
    CHECK(U_math::inCircle(c.a, c.b, c.c, c.p) == c.inCircle);
    CHECK(U_math::inCircle(c.a, c.c, c.b, c.p) == c.inCircleSwapped);
    CHECK(U_math::inCircleAnyOrder(c.a, c.b, c.c, c.p) == c.anyOrder);
    CHECK(U_math::inCircleAnyOrder(c.a, c.c, c.b, c.p) == c.anyOrder);
  }
}

TEST_CASE("in-circle is exact over the whole terrain range", "[u_math_geometry]") {
  // A circle of radius 19500 about the origin through Pythagorean points:
  // the determinant's terms reach 10^19, beyond 64 bits.
  const P a{11700, 15600}, b{-15600, 11700}, c{-11700, -15600};
  struct Case {
    P p;
    // Neighbouring points differ by one unit to pin the boundary. 15600² + 11700² is exactly
    // 19500², so that point is on the circle and not inside, whereas x = 15599 gives 380218801
    // against 380250000 and is inside.
    bool inside;
  } cases[] = {
      {{15600, -11700}, false}, {{15599, -11700}, true},   {{15601, -11700}, false},
      {{-18720, 5460}, false},  {{-18719, 5460}, true},    {{0, 19500}, false},
      {{0, 19499}, true},       {{-20000, -20000}, false}, {{0, 0}, true},
  };
  for (const Case& k : cases) {
    CAPTURE(k.p.x);
    CAPTURE(k.p.y);
    // The corners a, b, c run counter-clockwise (b is a turned by 90 degrees, c is -a), which the
    // plain test needs for true to mean inside. The next check passes them reversed, since the
    // any-order test must not care.
    CHECK(U_math::inCircle(a, b, c, k.p) == k.inside);
    CHECK(U_math::inCircleAnyOrder(c, b, a, k.p) == k.inside);
  }

  // Points on a circle of radius 15625, where a double evaluation of the
  // determinant rounds its exact 0 to ±16 or more.
  const P cocircular[][4] = {
      {{15000, -4375}, {1185, -15580}, {4375, -15000}, {12500, 9375}},
      {{9375, 12500}, {-10296, -11753}, {-4375, -15000}, {13175, 8400}},
      {{-8400, -13175}, {-13175, 8400}, {15000, 4375}, {-4375, 15000}},
      {{5500, -14625}, {12500, -9375}, {-11753, -10296}, {-5500, 14625}},
      {{-8400, -13175}, {10296, 11753}, {5500, 14625}, {5500, -14625}},
      {{0, 15625}, {10296, 11753}, {-15580, -1185}, {4375, -15000}},
  };
  // Both windings are asked because an error in the determinant's sign could pass as "outside" in
  // one of them and show up only in the other.
  for (const auto& q : cocircular) {
    CAPTURE(q[3].x);
    CHECK_FALSE(U_math::inCircle(q[0], q[1], q[2], q[3]));
    CHECK_FALSE(U_math::inCircle(q[0], q[2], q[1], q[3]));
    CHECK_FALSE(U_math::inCircleAnyOrder(q[0], q[1], q[2], q[3]));
  }

  // The fixed seed keeps the generator's sequence the same from run to run, so a failure reported
  // with its index i can be reproduced with the same standard library.
  std::mt19937 rng(424242);
  std::uniform_int_distribution<int> coord(-20000, 20000);
  for (int i = 0; i < 20000; ++i) {
    P q[4];
    for (P& p : q) p = {coord(rng), coord(rng)};
    // Brings the corners into counter-clockwise order, the winding in which a positive determinant
    // means inside. Collinear triples (code 2) are swapped as well, which does no harm because the
    // expected sign is computed after the swap.
    if (U_math::orientation(q[0], q[1], q[2]) != 1) std::swap(q[1], q[2]);
    int expected = liftedInCircleSign(q[0], q[1], q[2], q[3]);
    CAPTURE(i);
    // A sign of 0 has to compare as false, the same strict rule as in the spot cases.
    CHECK(U_math::inCircle(q[0], q[1], q[2], q[3]) == (expected > 0));
    CHECK(U_math::inCircle(q[1], q[2], q[0], q[3]) == (expected > 0));  // any rotation of the corners
  }
}

TEST_CASE("in-circle stays defined far outside the terrain range", "[u_math_geometry]") {
  // Exact up to ±2^29; beyond, the answer is still defined and sensible.
  const int32_t big = 1 << 29;
  CHECK(U_math::inCircleAnyOrder({-big, -big}, {big, -big}, {big, big}, {0, 0}));
  CHECK_FALSE(U_math::inCircleAnyOrder({-big, -big}, {big, -big}, {big, big}, {-big, big + 1}));
  // From here on the coordinates pass the exact range, so the points are chosen far from the
  // boundary: one almost at the centre of a huge circle, then two far away from tiny ones.
  CHECK(U_math::inCircleAnyOrder({kMin, kMin}, {kMax, kMin}, {kMax, kMax}, {0, 0}));
  CHECK_FALSE(U_math::inCircleAnyOrder({0, 0}, {1, 0}, {0, 1}, {kMax, kMax}));
  CHECK_FALSE(U_math::inCircleAnyOrder({kMin, kMin}, {kMin + 2, kMin}, {kMin, kMin + 2}, {kMax, kMax}));
}

TEST_CASE("segments meet when they share a point", "[u_math_geometry]") {
  struct Case {
    P a, b, c, d;
    // Touching counts as meeting, at an end point or along an overlap. In the second row the first
    // segment is at x = -0.5 when y = 5, half a unit left of where the other begins, so they miss.
    bool meet;
  } cases[] = {
      {{0, 0}, {0, 10}, {0, 5}, {10, 10}, true},  // end point on the other segment
      {{0, 0}, {-1, 10}, {0, 5}, {10, 10}, false},
      {{0, 0}, {10, 10}, {10, 0}, {9, 10}, true},     // cross
      {{0, 0}, {10, 10}, {1, 1}, {2, 2}, true},       // overlap
      {{0, 0}, {10, 10}, {11, 11}, {12, 12}, false},  // collinear, apart
      {{0, 0}, {10, 10}, {10, 10}, {12, 12}, true},   // touch at an end point
      {{0, 0}, {10, 0}, {5, 1}, {5, 5}, false},
      {{3, 3}, {3, 3}, {0, 0}, {6, 6}, true},  // a point on a segment
      {{kMin, kMin}, {kMax, kMax}, {kMin, kMax}, {kMax, kMin}, true},
  };
  for (const Case& c : cases) {
    CAPTURE(c.a.x);
    CAPTURE(c.a.y);
    CAPTURE(c.b.x);
    CAPTURE(c.b.y);
    CAPTURE(c.c.x);
    CAPTURE(c.c.y);
    // The answer must not depend on which segment comes first or on the direction of either, so
    // each row is asked again with the segments exchanged and with both reversed.
    CHECK(U_math::lineSegmentIntersectsLineSegmentOrEndPoint(c.a, c.b, c.c, c.d) == c.meet);
    CHECK(U_math::lineSegmentIntersectsLineSegmentOrEndPoint(c.c, c.d, c.a, c.b) == c.meet);
    CHECK(U_math::lineSegmentIntersectsLineSegmentOrEndPoint(c.b, c.a, c.d, c.c) == c.meet);
  }
}

TEST_CASE("points on segments", "[u_math_geometry]") {
  struct Case {
    P p, a, b;
    // Being on the line is not enough: (11,11) is collinear with (0,0) and (10,10) but beyond the
    // end. A segment of zero length holds just its own point. In the last row two products near
    // 2^63 differ by 2^32 - 1, which must not be lost.
    bool on;
  } cases[] = {
      {{5, 5}, {0, 0}, {10, 10}, true},
      {{0, 0}, {0, 0}, {10, 10}, true},
      {{11, 11}, {0, 0}, {10, 10}, false},
      {{5, 6}, {0, 0}, {10, 10}, false},
      {{2, 1}, {0, 0}, {4, 2}, true},
      {{3, 3}, {3, 3}, {3, 3}, true},
      {{3, 4}, {3, 3}, {3, 3}, false},
      {{0, 0}, {kMin, kMin}, {kMax, kMax}, true},
      {{1, 0}, {kMin, kMin}, {kMax, kMax}, false},
  };
  for (const Case& c : cases) {
    CAPTURE(c.p.x);
    CAPTURE(c.p.y);
    CHECK(U_math::pointOnSegment(c.p, c.a, c.b) == c.on);
    CHECK(U_math::pointOnSegment(c.p, c.b, c.a) == c.on);
  }
}

TEST_CASE("points in triangles, edges included, either winding", "[u_math_geometry]") {
  struct Case {
    P p, a, b, c;
    // Corners and edges belong to the triangle. Without an area it shrinks to the segments between
    // its corners, so (0,5) is in but (0,30) is not. On the full-range triangle the long edge is x
    // + y = -1: (-1,0) lies on it and (0,0) is already one unit outside.
    bool inside;
  } cases[] = {
      {{1, 1}, {0, 0}, {5, 0}, {0, 5}, true},
      {{4, 4}, {0, 0}, {5, 0}, {0, 5}, false},
      {{5, 5}, {0, 0}, {10, 0}, {0, 10}, true},
      {{0, 0}, {0, 0}, {10, 0}, {0, 10}, true},
      {{1, 0}, {0, 0}, {10, 0}, {0, 10}, true},
      {{5, 0}, {0, 0}, {10, 0}, {0, 10}, true},
      {{0, 1}, {0, 0}, {10, 0}, {0, 10}, true},
      {{0, 5}, {0, 0}, {10, 0}, {0, 10}, true},
      {{-1, 5}, {0, 0}, {10, 0}, {0, 10}, false},
      {{6, 5}, {0, 0}, {10, 0}, {0, 10}, false},
      // Collinear corners.
      {{0, 5}, {0, 0}, {0, 20}, {0, 10}, true},
      {{0, 10}, {0, 0}, {0, 20}, {0, 10}, true},
      {{0, 30}, {0, 0}, {0, 20}, {0, 10}, false},
      {{1, 5}, {0, 0}, {0, 20}, {0, 10}, false},
      // Two corners at one place: only the segment to the third counts.
      {{5, 5}, {0, 0}, {0, 0}, {10, 10}, true},
      {{10, 0}, {0, 0}, {0, 0}, {10, 10}, false},
      {{0, 0}, {3, 3}, {3, 3}, {3, 3}, false},
      {{3, 3}, {3, 3}, {3, 3}, {3, 3}, true},
      {{-1, 0}, {kMin, kMin}, {kMax, kMin}, {kMin, kMax}, true},  // on the long edge
      {{0, 0}, {kMin, kMin}, {kMax, kMin}, {kMin, kMax}, false},
      {{kMax, kMax}, {kMin, kMin}, {kMax, kMin}, {kMin, kMax}, false},
  };
  for (const Case& c : cases) {
    CAPTURE(c.p.x);
    CAPTURE(c.p.y);
    CAPTURE(c.a.x);
    CAPTURE(c.b.y);
    // Every order of the corners: both windings, every starting corner.
    CHECK(U_math::pointInTriangleOrOnEdge(c.p, c.a, c.b, c.c) == c.inside);
    // Exchanging two corners reverses the winding, so this order fails if the code expects one
    // fixed sign from its edge tests.
    CHECK(U_math::pointInTriangleOrOnEdge(c.p, c.a, c.c, c.b) == c.inside);
    CHECK(U_math::pointInTriangleOrOnEdge(c.p, c.b, c.c, c.a) == c.inside);
    CHECK(U_math::pointInTriangleOrOnEdge(c.p, c.c, c.b, c.a) == c.inside);
  }
}

TEST_CASE("height on the plane through three points", "[u_math_geometry]") {
  struct Case {
    P p, a, b, c;
    // The result is extrapolated beyond the corners. In the last row the height rises by 10 over
    // 10 units of x, from 0 at x = 10, so at x = 30 it is 20.
    float ha, hb, hc, height;
  } cases[] = {
      {{1, 5}, {0, 0}, {10, 0}, {0, 10}, 0, 0, 10, 5},        {{1, 5}, {0, 0}, {10, 0}, {0, 10}, 10, 10, 10, 10},
      {{15, 10}, {10, 10}, {10, 20}, {20, 10}, 0, 10, 0, 0},  {{10, 15}, {10, 10}, {10, 20}, {20, 10}, 0, 10, 0, 5},
      {{30, 10}, {10, 10}, {10, 20}, {20, 10}, 0, 0, 10, 20},  // outside the triangle, on its plane
  };
  for (const Case& c : cases) {
    CAPTURE(c.p.x);
    CAPTURE(c.p.y);
    float h = -1;
    // Status 0 means the height was written. REQUIRE ends the test case on any other status, so h
    // is not compared while it still holds -1.
    REQUIRE(U_math::heightOnPlane(h, c.p, c.a, c.b, c.c, c.ha, c.hb, c.hc) == 0);
    CHECK(h == within(c.height, 1e-4));
  }
  // Corners on one line, or two at the same place, define no unique plane. Both calls must report
  // 1 and leave the output alone, so a caller's earlier value survives.
  float untouched = 42;
  CHECK(U_math::heightOnPlane(untouched, {1, 1}, {0, 0}, {5, 5}, {10, 10}, 0, 1, 2) == 1);
  CHECK(U_math::heightOnPlane(untouched, {1, 1}, {2, 2}, {2, 2}, {7, 3}, 0, 1, 2) == 1);
  CHECK(untouched == 42);
}

TEST_CASE("rectangles inside others, or empty", "[u_math_geometry]") {
  struct Case {
    P innerOrigin, innerSize, outerOrigin, outerSize;
    // Shared edges count as inside. An inner rectangle with a zero or negative size is empty and
    // passes wherever it lies, even at (50,50). In the overflow row the right edge is 2·kMax - 1 =
    // 4294967293, which would wrap to -3 in 32 bits and look as if it were inside.
    bool inside;
  } cases[] = {
      {{1, 1}, {2, 2}, {0, 0}, {10, 10}, true},
      {{0, 0}, {10, 10}, {0, 0}, {10, 10}, true},
      {{5, 5}, {6, 2}, {0, 0}, {10, 10}, false},
      {{-1, 0}, {2, 2}, {0, 0}, {10, 10}, false},
      {{50, 50}, {0, 5}, {0, 0}, {10, 10}, true},
      {{50, 50}, {5, -1}, {0, 0}, {10, 10}, true},
      {{kMax - 1, 0}, {kMax, 1}, {0, 0}, {kMax, 10}, false},  // the inner edge passes 32 bits
      {{1, 1}, {kMax - 1, 1}, {0, 0}, {kMax, 10}, true},
  };
  for (const Case& c : cases) {
    CAPTURE(c.innerOrigin.x);
    CAPTURE(c.innerSize.x);
    CHECK(U_math::rectInsideOrEmpty(c.innerOrigin, c.innerSize, c.outerOrigin, c.outerSize) == c.inside);
  }
}

TEST_CASE("rectangle overlaps", "[u_math_geometry]") {
  struct Case {
    glm::dvec2 aOrigin, aSize, bOrigin, bSize;
    bool overlap;
    // Without an overlap the outputs are still written: the first rectangle's origin and a size of
    // zero. Rectangles that merely touch do not overlap. In the last row x runs from max(0, -5) to
    // min(10, 2.5), so the width is 2.5.
    glm::dvec2 origin, size;
  } cases[] = {
      {{0, 0}, {10, 10}, {5, 5}, {10, 10}, true, {5, 5}, {5, 5}},
      {{5, 5}, {10, 10}, {0, 0}, {10, 10}, true, {5, 5}, {5, 5}},
      {{0, 0}, {10, 10}, {2, 3}, {1, 1}, true, {2, 3}, {1, 1}},
      {{0, 0}, {10, 10}, {10, 0}, {5, 5}, false, {0, 0}, {0, 0}},  // edges touch only
      {{1, 2}, {10, 10}, {20, 20}, {5, 5}, false, {1, 2}, {0, 0}},
      {{0, 0}, {10, 10}, {-5, 2.5}, {7.5, 1}, true, {0, 2.5}, {2.5, 1}},
  };
  for (const Case& c : cases) {
    CAPTURE(c.aOrigin.x);
    CAPTURE(c.bOrigin.x);
    // The starting value -7 occurs in no expected result, so an output that was left unwritten
    // shows up, also in the rows without an overlap.
    glm::dvec2 origin{-7, -7}, size{-7, -7};
    CHECK(U_math::intersectRects(c.aOrigin, c.aSize, c.bOrigin, c.bSize, origin, size) == c.overlap);
    CHECK(origin == c.origin);
    CHECK(size == c.size);
    // The integer overload can repeat only rows with whole numbers; converting 2.5 to int would
    // truncate it and test a different rectangle.
    if (c.aSize != glm::floor(c.aSize) || c.bOrigin != glm::floor(c.bOrigin) || c.bSize != glm::floor(c.bSize))
      continue;
    P io{-7, -7}, is{-7, -7};
    CHECK(U_math::intersectRects(P(c.aOrigin), P(c.aSize), P(c.bOrigin), P(c.bSize), io, is) == c.overlap);
    CHECK(io == P(c.origin));
    CHECK(is == P(c.size));
  }
  // Edges past the 32-bit range are compared without wrapping round.
  P io, is;
  // The right edges are 2·kMax - 10 and 2·kMax - 5. The overlap runs from kMax - 5 to the smaller
  // of them, so its width kMax - 5 fits into an int again although the edges do not.
  CHECK(U_math::intersectRects(P{kMax - 10, 0}, P{kMax, 10}, P{kMax - 5, 0}, P{kMax, 10}, io, is));
  CHECK(io == P(kMax - 5, 0));
  CHECK(is == P(kMax - 5, 10));
  CHECK_FALSE(U_math::intersectRects(P{kMax - 1, 0}, P{kMax, 10}, P{kMin, 0}, P{5, 10}, io, is));
}

TEST_CASE("distance to a line segment", "[u_math_geometry]") {
  struct Case {
    glm::dvec2 a, b, p;
    // Here t is the position of the nearest point, clamped to 0..1. For (25,0) the projection
    // gives 1.5, which becomes 1, and the distance is measured to the end point: 5. A segment of
    // zero length gives t = 0 and the distance to its first point.
    double distance, t;
  } cases[] = {
      {{10, 0}, {20, 0}, {10, 0}, 0, 0},   {{10, 0}, {20, 0}, {20, 0}, 0, 1},
      {{10, 0}, {20, 0}, {15, 0}, 0, 0.5}, {{10, 0}, {20, 0}, {25, 0}, 5, 1},
      {{10, 0}, {20, 0}, {20, 5}, 5, 1},   {{10, 0}, {20, 0}, {25, 5}, 7.0710678118654755, 1},
      {{10, 0}, {20, 0}, {15, 5}, 5, 0.5}, {{10, 0}, {20, 0}, {5, -5}, 7.0710678118654755, 0},
      {{0, 0}, {0, 0}, {0, 0}, 0, 0},      {{1, 1}, {1, 1}, {4, 5}, 5, 0},
  };
  for (const Case& c : cases) {
    CAPTURE(c.p.x);
    CAPTURE(c.p.y);
    double t = -1;
    // Compared without a tolerance, so a rewritten formula that rounds differently in the last bit
    // can fail here.
    CHECK(U_math::distanceToLineSegment(t, c.a, c.b, c.p) == c.distance);
    CHECK(t == c.t);
  }
}

TEST_CASE("rays meet planes", "[u_math_geometry]") {
  const U_dvec3 planePoint{-50, 5, 0}, up{0, 1, 0};
  U_dvec3 hit{9, 9, 9};
  // Status 0 reports a hit and 1 a miss. Plane and ray may face either way: this ray meets the
  // upper side, the next one the lower.
  REQUIRE(U_math::rayPlaneIntersection(hit, {0, 1000, 0}, {0, -1, 0}, planePoint, up) == 0);
  CHECK(hit == (U_dvec3{0, 5, 0}));
  REQUIRE(U_math::rayPlaneIntersection(hit, {0, -1000, 0}, {0, 1, 0}, planePoint, up) == 0);
  CHECK(hit == (U_dvec3{0, 5, 0}));
  REQUIRE(U_math::rayPlaneIntersection(hit, {0, 1000, 0}, {0, -1, 0}, planePoint,
                                       {-0.17495910220801922, 0.984575701789641, 0}) == 0);
  // The plane is tilted about its point at x = -50. At x = 0 it has risen by 50 · 0.17496 /
  // 0.98458, about 8.885, so the hit is near y = 13.885.
  CHECK(hit.y > 5.1);
  CHECK(hit.y < 14.9);

  struct Miss {
    U_dvec3 origin, direction, normal;
  } misses[] = {
      {{0, 1000, 0}, {1, 0, 0}, up},    // parallel
      {{0, 1000, 0}, {0, 1, 0}, up},    // behind
      {{0, -100, 20}, {0, -1, 0}, up},  // behind
      {{0, 1000, 0}, {0, 0, 0}, up},    // no direction
      {{0, 1000, 0}, {0, -1, 0}, {0, 0, 0}}, {{0, 1000, 0}, {kNaN, -1, 0}, up}, {{kNaN, 1000, 0}, {0, -1, 0}, up},
  };
  for (const Miss& m : misses) {
    // Every miss must leave the output unchanged, NaN input and zero vectors included, so a
    // half-computed point never reaches the caller.
    U_dvec3 untouched{1, 2, 3};
    CHECK(U_math::rayPlaneIntersection(untouched, m.origin, m.direction, planePoint, m.normal) == 1);
    CHECK(untouched == (U_dvec3{1, 2, 3}));
  }
}

TEST_CASE("rays meet triangles", "[u_math_geometry]") {
  // The winding decides the front: (b - a) × (c - a) is (0, 10000, 0), so the triangle faces up
  // and a falling ray meets its front. Exchanging b and c would turn the one-sided hits below into
  // misses.
  const U_dvec3 a{-50, 5, 0}, b{50, 5, 50}, c{50, 5, -50}, down{0, -1, 0};
  U_dvec3 hit;
  REQUIRE(U_math::rayTriangleIntersection(hit, {0, 100, 0}, down, a, b, c, true) == 0);
  CHECK(hit.x == within(0, 1e-12));
  CHECK(hit.y == within(5, 1e-12));
  CHECK(hit.z == within(0, 1e-12));
  REQUIRE(U_math::rayTriangleIntersection(hit, {0, 100, 0}, down, {-50, 15, 0}, b, c, true) == 0);
  // The first corner is raised to 15 while the other two stay at 5. The ray passes halfway between
  // x = -50 and x = 50, so the exact height is 10.
  CHECK(hit.y > 5.1);
  CHECK(hit.y < 14.9);
  // From below, only the two-sided test sees the triangle.
  REQUIRE(U_math::rayTriangleIntersection(hit, {0, -100, 0}, {0, 1, 0}, a, b, c, false) == 0);
  CHECK(hit.y == within(5, 1e-12));
  // A corner and an edge count as hits.
  REQUIRE(U_math::rayTriangleIntersection(hit, {50, 100, 50}, down, a, b, c, true) == 0);
  REQUIRE(U_math::rayTriangleIntersection(hit, {50, 100, 0}, down, a, b, c, true) == 0);

  struct Miss {
    U_dvec3 origin, direction;
    // Each row brings its own first corner while b and c stay fixed; setting it to (50,5,50),
    // which is b, collapses the triangle. In the first row the triangle at x = -40 spans z from -5
    // to 5, so z = 20 is beside it.
    U_dvec3 a;
    bool oneSided;
  } misses[] = {
      {{-40, 100, 20}, down, a, true},          // beside the triangle
      {{0, -100, 0}, {0, 1, 0}, a, true},       // from the back
      {{0, 10, 0}, {0, 1, 0}, a, false},        // pointing away
      {{0, 100, 0}, {1, 0, 0}, a, false},       // parallel
      {{0, 100, 0}, {0, 0, 0}, a, false},       // no direction
      {{0, 100, 0}, down, {50, 5, 50}, false},  // degenerate triangle
      {{kNaN, 100, 0}, down, a, false},        {{0, 100, 0}, {0, -1, kNaN}, a, false},
  };
  for (const Miss& m : misses) {
    U_dvec3 untouched{1, 2, 3};
    CHECK(U_math::rayTriangleIntersection(untouched, m.origin, m.direction, m.a, b, c, m.oneSided) == 1);
    CHECK(untouched == (U_dvec3{1, 2, 3}));
  }
}
