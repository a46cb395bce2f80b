// Arrangement and pose geometry.
#include "app/addressing/vey_arrangement.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string_view>

#include "app/addressing/vey_show_arithmetic.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace Vey_functions {

namespace {

constexpr double kPi = 3.14159265359;
constexpr double kHalfPi = 1.570796326795;
constexpr double kTwoPi = 6.28318530718;
// Lengths below this count as zero, so that nothing is divided by them.
constexpr double kDegenerate = 1e-6;
const U_dvec3 kUp = U_dvec3::up();

// Hundredths, with halves going up: 0.125 gives 0.13 and -0.125 gives -0.12.
double rounded(double x) { return std::floor(x * 100 + 0.5) / 100; }
U_dvec3 rounded(const U_dvec3& v) { return {rounded(v.x), rounded(v.y), rounded(v.z)}; }

U_fori rotationOf(const U_dvec3& hpr) {
  U_fori q;
  U_math::quaternionFromHprDegrees(q, hpr.x, hpr.y, hpr.z);
  return q;
}

U_dvec3 roundedHprOf(const U_fori& q) {
  U_dvec3 hpr;
  U_math::hprDegreesFromQuaternion(q, hpr.x, hpr.y, hpr.z);
  return rounded(hpr);
}

// The three axes must be perpendicular unit vectors forming a right-handed set; callers build them
// with cross products for that reason.
U_dvec3 hprFromAxes(const U_dvec3& x, const U_dvec3& y, const U_dvec3& z) {
  U_fori q;
  U_math::quaternionFromAxes(q, x, y, z);
  return roundedHprOf(q);
}

// The unit vector, or the fallback when shorter than 1e-6.
U_dvec3 normalizedOr(const U_dvec3& v, const U_dvec3& fallback) {
  double length = v.length();
  return length < kDegenerate ? fallback : v / length;
}

U_dvec3 horizontal(const U_dvec3& v) { return {v.x, 0, v.z}; }

U_dvec3 rotated(const U_dvec3& v, const U_fori& q) {
  U_dvec3 out;
  U_math::rotateByQuaternion(v, q, out);
  return out;
}

// Apply first, then second.
U_fori then(const U_fori& first, const U_fori& second) {
  U_fori out;
  U_math::multiplyQuaternions(first, second, out);
  return out;
}

// Heading 0 looks along +z and 90 along +x, so from the origin a target at (-1, 0, 0) gives -90.
// Height is ignored, and a target straight above or below gives 0 instead of a direction made of
// rounding noise.
double headingTowards(const U_dvec3& from, const U_dvec3& to) {
  double dx = to.x - from.x, dz = to.z - from.z;
  if (std::fabs(dx) <= kDegenerate && std::fabs(dz) <= kDegenerate) return 0;
  return rounded(U_math::radiansToDegrees(std::atan2(dx, dz)));
}

// Spreads n items around a square of half side s, each facing inwards. Fewer than four cannot fill
// the corners, and their pose is left alone.
void placeOnSquare(int32_t i, int32_t n, const U_dvec3& c, double s, U_dvec3* p, U_dvec3* hpr) {
  if (n <= 3) return;
  // Each side takes l items and the first one also the m left over. For n = 10, t is 1, l is 2 and
  // m is 2: the first side holds items 0 to 3, and the other three sides hold two each.
  int32_t t = n > 4 ? (n - 4) >> 2 : 0;
  int32_t l = t + 1;
  int32_t m = n - 4 * t - 4;
  // Each side starts on its corner and stops one step short of the next, which belongs to the
  // following side. Dividing by l + m, not by one less, is what keeps two items off one corner.
  if (i < l + m) {
    *p = {c.x - s + 2 * s * i / (l + m), c.y, c.z + s};
    *hpr = {180, 0, 0};
  } else {
    // Taking m off the index makes the side number come out as 1 to 3 here: for n = 10, items 4
    // and 5 give 1, and items 8 and 9 give 3. beta then turns the first side by quarter turns.
    int32_t o = (i - m) / l;
    double f = 2 * s * ((i - m) % l) / l - s;
    double beta = o * kPi / 2;
    *p = {c.x + f * std::cos(beta) + s * std::sin(beta), c.y, c.z + s * std::cos(beta) - f * std::sin(beta)};
    // Sides 1 to 3 give 270, 360 and 450, which the next line brings back to 270, 0 and 90.
    double h = o * 90 + 180;
    *hpr = {h >= 360 ? h - 360 : h, 0, 0};
  }
  *p = rounded(*p);
  hpr->x = rounded(hpr->x);
}

void placeOnGrid(int32_t i, int32_t n, const U_dvec3& c, double s, U_dvec3* p, U_dvec3* hpr) {
  if (n < 4) return;
  // m rows of o items, with the e left over added to the first row: n = 11 gives 3 rows of 3 and e
  // = 2, so the rows hold 5, 3 and 3. From n = 4 on, o is at least 2, so o - 1 below is never
  // zero.
  int32_t m = int32_t(std::floor(std::sqrt(double(n))));
  int32_t o = n / m;
  int32_t e = n % m;
  double x = 0, z = 0;
  if (i < o + e) {
    // The longer first row is squeezed into the same width as the others.
    x = c.x - s + 2 * s * i / (o + e - 1);
    z = c.z + s;
  } else {
    x = c.x - s + 2 * s * ((i - e) % o) / (o - 1);
    // Rows are as far apart as the items within a normal row, so a grid with fewer rows than
    // columns does not reach the far edge: for n = 6 the second row lies at the centre's z.
    z = c.z + s - 2 * s * ((i - e) / o) / (o - 1);
  }
  *p = rounded(U_dvec3{x, c.y, z});
  *hpr = {0, 0, 0};
}

void faceNext(const U_dvec3& c, const U_dvec3& p, const U_dvec3& previous, const U_dvec3& next, U_dvec3* hpr) {
  // The direction comes from the neighbours on both sides, not from the item itself, which smooths
  // the turn along a curve. Neighbours at one place fall back to the x axis.
  U_dvec3 f = normalizedOr(horizontal(next - previous), U_dvec3::unitX());
  U_dvec3 side = normalizedOr(f.cross(kUp), U_dvec3::unitZ());
  // Makes the side axis point towards the centre. Both axes are reversed together, since reversing
  // one alone would turn the set left-handed.
  if ((c - p).dot(side) < 0) f = -f, side = -side;
  *hpr = hprFromAxes(f, kUp, side);
}

void orientVertically(U_dvec3* hpr) {
  U_dvec3 x, y, z;
  U_math::axesFromQuaternion(rotationOf(*hpr), x, y, z);
  // The pose's own y axis tells standing from lying: above 0.1 it is more than about 6 degrees off
  // the horizontal. Such a pose keeps its heading and is tipped by 90.
  if (std::fabs(y.y) > 0.1) {
    *hpr = {rounded(hpr->x), 90, 0};
    return;
  }
  U_dvec3 a = normalizedOr(kUp.cross(y), U_dvec3::unitX());
  // This is the horizontal part of the pose's y axis, so a pose that already lies keeps the
  // direction it points in and only has its z axis set straight down.
  U_dvec3 b = normalizedOr(a.cross(kUp), U_dvec3::unitZ());
  *hpr = hprFromAxes(a, b, {0, -1, 0});
}

// Row coordinates or arrays of three numbers; false for any other input.
bool collectPoints(const U_val& input, std::vector<U_dvec3>* points) {
  if (!input.isArray()) return false;
  for (uint32_t i = 0; i < input.length(); ++i) {
    U_val item = input[int(i)];
    if (item.isMap()) {
      points->push_back(Vey_functions::newPointFromVal(U_val::access(U_val(), item, {U_val(S::coordinates.get())})));
    } else if (item.isArray()) {
      U_dvec3 p;
      // One unreadable item rejects the whole input; skipping it would shift the ranks against the
      // caller's rows.
      if (Vey_functions::pointFromVal(&p, item) != Ok) return false;
      points->push_back(p);
    } else {
      return false;
    }
  }
  // An empty list counts as a failure too, which lets orderAlongLongestSpan take points[0] for
  // granted.
  return !points->empty();
}

struct ShapeOption {
  std::u16string_view name;
  int code;
};

// clang-format off
constexpr ShapeOption kShapeOptions[] = {
  {u":square", ArrangeSquare}, {u":line", ArrangeLine}, {u":grid", ArrangeGrid},
  {u":expand", ArrangeScale}, {u":contract", ArrangeScale}, {u":alignHeights", ArrangeAlignHeights},
  {u":facingNext", ArrangeFacingNext}, {u":facingCenter", ArrangeFacingCenter},
  {u":facingThisPoint", ArrangeFacingThisPoint}, {u":facingThisPointInParallel", ArrangeFacingThisPointInParallel},
  {u":orientVertically", ArrangeOrientVertically}, {u":orientFlat", ArrangeOrientFlat},
  {u":layFlat", ArrangeLayFlat}, {u":resetOrientation", ArrangeResetOrientation},
  {u":alignOrientations", ArrangeAlignOrientations}, {u":rotateLeft", ArrangeRotateLeft},
  {u":rotateRight", ArrangeRotateRight}, {u":rotateLeft90Degrees", ArrangeRotateLeft90},
  {u":rotateRight90Degrees", ArrangeRotateRight90},
  {u":rotateSlightlyTowardView", ArrangeRotateSlightlyTowardView}, {u":rotateToFaceView", ArrangeRotateToFaceView},
  {u":rotateToFaceViewOrthographically", ArrangeRotateToFaceViewOrthographically},
  {u":straighten", ArrangeStraighten},
};
// clang-format on

}  // namespace

int arrangeShapeFromOption(U_symbol* option) {
  // No option at all means the circle, whereas a name that is not in the table answers 0.
  if (!option) return ArrangeCircle;
  for (const ShapeOption& o : kShapeOptions)
    if (o.name == option->name_) return o.code;
  return 0;
}

// Changes the pose in place, and each shape touches only the part it is about, so the caller must
// pass in the current pose. The parameters change meaning with the shape: s is a radius, half a
// width, a scale factor or a height, and c is a centre or a point to look at.
int arrangedPositionPose(int32_t i, int32_t n, int shape, const U_dvec3& c, double s, U_dvec3* p, U_dvec3* hpr,
                         const U_dvec3& previous, const U_dvec3& next, const U_dvec3& reference, int32_t rank) {
  switch (shape) {
    case ArrangeCircle: {
      // For n = 4, item 1 gets a = 90 degrees and stands at c.x + s.
      double a = n <= 1 ? 0 : kTwoPi * i / n;
      *p = rounded(U_dvec3{c.x + s * std::sin(a), c.y, c.z + s * std::cos(a)});
      // Half a turn further than the place on the circle faces the centre: the item at 90 degrees
      // gets heading 270.
      double h = std::fmod(a + kPi, kTwoPi);
      if (h < 0) h += kTwoPi;
      *hpr = {rounded(U_math::radiansToDegrees(h)), 0, 0};
      break;
    }
    case ArrangeSquare: placeOnSquare(i, n, c, s, p, hpr); break;
    case ArrangeLine:
      // A single item would divide by n - 1 = 0, so it stays where it is. Three items with s = 10
      // stand at -10, 0 and 10 from the centre.
      if (n < 2) break;
      *p = rounded(U_dvec3{c.x - s + 2 * s * i / (n - 1), c.y, c.z});
      *hpr = {0, 0, 0};
      break;
    case ArrangeGrid: placeOnGrid(i, n, c, s, p, hpr); break;
    // Moves the item along its line from c: with factor 2, an x of 3 around a centre of 1 becomes
    // 5. Contracting is the same with a factor below 1.
    case ArrangeScale: *p = rounded((*p - c) * s + c); break;
    // Here s is the new height itself.
    case ArrangeAlignHeights: *p = {rounded(p->x), s, rounded(p->z)}; break;
    case ArrangeFacingNext: faceNext(c, *p, previous, next, hpr); break;
    case ArrangeFacingCenter:
    case ArrangeFacingThisPoint: *hpr = {headingTowards(*p, c), 0, 0}; break;
    // The heading is taken from the reference and not from the item's own position, so all items
    // sharing a reference come out parallel.
    case ArrangeFacingThisPointInParallel: *hpr = {headingTowards(reference, c), 0, 0}; break;
    case ArrangeOrientVertically: orientVertically(hpr); break;
    case ArrangeOrientFlat:
    case ArrangeLayFlat: hpr->y = hpr->z = 0; break;
    case ArrangeResetOrientation: *hpr = {0, 0, 0}; break;
    // Here the reference holds three angles, while for facing in parallel it is a position.
    case ArrangeAlignOrientations: *hpr = reference; break;
    case ArrangeRotateLeft: rotateHprAboutSideAxis(hpr, 5); break;
    case ArrangeRotateRight: rotateHprAboutSideAxis(hpr, -5); break;
    case ArrangeRotateLeft90: rotateHprAboutSideAxis(hpr, 90); break;
    case ArrangeRotateRight90: rotateHprAboutSideAxis(hpr, -90); break;
    case ArrangeRotateSlightlyTowardView:
    case ArrangeRotateToFaceView:
    case ArrangeRotateToFaceViewOrthographically: aimHprTowards(hpr, *p, c); break;
    // previous and next are the two ends of the line, and rank is the place along it, as
    // orderAlongLongestSpan gives it. Of 5 items, rank 2 lands exactly halfway; using the index i
    // would make items cross over when they are not listed in line order.
    case ArrangeStraighten:
      if (n > 1) *p = previous + (next - previous) * (double(rank) / (n - 1));
      break;
    default: break;
  }
  return Ok;
}

// Turns about the pose's own y axis, so a tilted or lying item spins in its own plane. Adding to
// the heading would do that only for an upright one.
void rotateHprAboutSideAxis(U_dvec3* hpr, double degrees) {
  U_fori q = rotationOf(*hpr);
  U_dvec3 x, y, z;
  U_math::axesFromQuaternion(q, x, y, z);
  U_fori turn;
  U_math::quaternionFromAxisAngleDegrees(turn, normalizedOr(y, kUp), degrees);
  *hpr = roundedHprOf(then(q, turn));
}

void aimHprTowards(U_dvec3* hpr, const U_dvec3& position, const U_dvec3& target) {
  U_dvec3 x, y, z;
  U_math::axesFromQuaternion(rotationOf(*hpr), x, y, z);
  // Only the horizontal direction counts, so a target that is higher or lower does not tilt the
  // item.
  U_dvec3 d = horizontal(target - position);
  bool degenerate = d.length() < kDegenerate;
  if (std::fabs(y.y) > 0.1) {
    // A standing pose turns its z axis to the target and ends fully upright. With the target
    // straight above or below, it keeps the z axis it has.
    U_dvec3 f = degenerate ? z : d / d.length();
    U_dvec3 side = normalizedOr(kUp.cross(f), U_dvec3::unitX());
    *hpr = hprFromAxes(side, kUp, f);
  } else {
    // A lying pose stays lying: its y axis points to the target and z goes straight down.
    U_dvec3 f = degenerate ? U_dvec3::unitZ() : d / d.length();
    U_dvec3 side = normalizedOr(kUp.cross(f), U_dvec3::unitX());
    *hpr = hprFromAxes(side, f, {0, -1, 0});
  }
}

// Finds the two points farthest apart and ranks all points along the line between them. The pair
// search compares each point with every other, so its time grows with the square of the count. Any
// output pointer may be null; on failure none is written.
int orderAlongLongestSpan(const U_val& input, U_dvec3* a, U_dvec3* b, std::vector<int32_t>* ranks, double* deviation) {
  std::vector<U_dvec3> points;
  if (!collectPoints(input, &points)) return 1;
  size_t first = 0, second = 0;
  // Starts below zero so that even a pair at distance 0 is taken. Among equally long spans the
  // first one found wins.
  double d = -1;
  for (size_t i = 0; i < points.size(); ++i)
    for (size_t j = i + 1; j < points.size(); ++j) {
      double distance = (points[j] - points[i]).length();
      if (distance > d) d = distance, first = i, second = j;
    }
  // Still negative only for a single point, which then is both start and end.
  if (d < 0) d = 0;
  const U_dvec3 start = points[first], end = points[second];
  U_dvec3 u = d < kDegenerate ? kUp : (end - start) / d;
  std::vector<double> along(points.size());
  double farthest = 0;
  for (size_t i = 0; i < points.size(); ++i) {
    U_dvec3 q = points[i] - start;
    // The sign carries no information: a point behind the start would be farther from the end than
    // the longest span, so only rounding can make the product negative.
    along[i] = std::fabs(q.dot(u));
    // What remains after taking away the part along the line is the distance from the line.
    farthest = std::max(farthest, (q - u * q.dot(u)).length());
  }
  std::vector<int32_t> order(points.size());
  std::iota(order.begin(), order.end(), 0);
  // Stable, so points at the same place along the line keep their input order and repeated calls
  // agree.
  std::stable_sort(order.begin(), order.end(), [&](int32_t x, int32_t y) { return along[x] < along[y]; });
  if (a) *a = start;
  if (b) *b = end;
  if (ranks) {
    ranks->assign(points.size(), 0);
    // Turns the order round: it lists items by place, and the ranks give the place of each item.
    // Points at x = 3, 6, 0 and 10 have the order 2, 0, 1, 3 and the ranks 1, 2, 0, 3.
    for (size_t place = 0; place < order.size(); ++place) (*ranks)[order[place]] = int32_t(place);
  }
  // Relative to the span, so it does not depend on the size of the arrangement: 0.5 off a line of
  // length 10 gives 0.05.
  if (deviation) *deviation = d <= kDegenerate ? 0 : farthest / d;
  return Ok;
}

// Carries a pose along with a frame that moves from p0, r0 to p1, r1: it is expressed in the old
// frame, then placed the same way in the new one. Without rotation this just adds p1 - p0. The
// conjugate undoes a rotation only for unit quaternions, so r0 must be one.
void dragWorldPosOriLocal(U_dvec3* position, U_fori* rotation, const U_dvec3& p0, const U_fori& r0, const U_dvec3& p1,
                          const U_fori& r1) {
  *position = rotated(rotated(*position - p0, r0.conjugate()), r1) + p1;
  *rotation = then(then(*rotation, r0.conjugate()), r1);
}

void dragWorldPosOri(U_dvec3* position, U_fori* rotation, const U_dvec3& f0, const U_fori& g0, const U_dvec3& p0,
                     const U_fori& r0, const U_dvec3& p1, const U_fori& r1, const U_dvec3& f1, const U_fori& g1) {
  // The pose comes in relative to the frame f0, g0, but the drag is given in world terms, so it is
  // raised to the world first and put into f1, g1 at the end. The two frames differ when the item
  // changes its parent.
  U_dvec3 world = rotated(*position, g0) + f0;
  U_fori worldRotation = then(*rotation, g0);
  dragWorldPosOriLocal(&world, &worldRotation, p0, r0, p1, r1);
  *position = world;
  *rotation = worldRotation;
  toFrameOf(position, rotation, f1, g1);
}

// The reverse of rotating by the frame and adding its position, hence the subtraction before the
// rotation. Either pointer may be null when only the other half is wanted.
void toFrameOf(U_dvec3* position, U_fori* rotation, const U_dvec3& framePosition, const U_fori& frameRotation) {
  if (position) *position = rotated(*position - framePosition, frameRotation.conjugate());
  if (rotation) *rotation = then(*rotation, frameRotation.conjugate());
}

int32_t letterHeightStep(double v, double w) {
  double extent = std::fabs(w);
  // Written as a negated test so that a NaN extent is caught along with zero.
  if (!(extent > 0)) return 0;
  // Maps v from -w/2 to w/2 onto the steps 0 to 6: for w = 12, v = 0 gives 3 and v = 3 gives 4.5,
  // rounded to 5.
  double step = std::floor((extent / 2 + v) / extent * 6 + 0.5);
  // The range is checked on the double, because converting NaN or a huge value to an integer is
  // undefined. Anything out of range gives 0, not the nearest step.
  return step >= 0 && step <= 7 ? int32_t(step) : 0;
}

int32_t letterDepthStep(double v, double w) {
  double extent = std::fabs(w);
  if (!(extent > 0)) return 0;
  // Runs against v, unlike the height: v = w/2 gives 0 and v = -w/2 gives 4. For w = 8, v = 2
  // gives 1.
  double step = std::floor((extent / 2 - v) / extent * 4 + 0.5);
  return step >= 0 && step <= 4 ? int32_t(step) : 0;
}

double triangleWave(double x) {
  double a = std::fmod(std::fabs(x), kTwoPi);
  // Rises to 1 at a quarter period, falls through 0 at half to -1 at three quarters and climbs
  // back to 0, like a sine with straight edges.
  double y = a <= kHalfPi ? a / kHalfPi : a <= 3 * kHalfPi ? 1 - (a - kHalfPi) / kHalfPi : (a - 4 * kHalfPi) / kHalfPi;
  // The wave is worked out for the absolute value and mirrored, so f(-x) = -f(x).
  return x < 0 ? -y : y;
}

double sawtoothWave(double x) {
  double a = std::fmod(std::fabs(x), kTwoPi);
  // Climbs from 0 towards 1, drops to -1 at half a period and climbs back to 0: a quarter period
  // gives 0.5 and three quarters -0.5.
  double y = a < kPi ? a / kPi : (a - kTwoPi) / kPi;
  return x < 0 ? -y : y;
}

}  // namespace Vey_functions
