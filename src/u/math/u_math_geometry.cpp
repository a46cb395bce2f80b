// Geometric tests: exact predicates on integer points (orientation,
// in-circle, segment crossing, point in triangle) for the terrain
// triangulation and the 2D views; real distances, heights, rectangle overlap
// and ray intersections for picking in the 3D views.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "u/math/u_math.h"

namespace {

// Products of coordinate differences need 65 bits for 32-bit inputs, and the
// in-circle determinant needs about 124 bits for differences up to 2^30.
using Wide = __int128;

// (B - A) × (C - A), exact for every 32-bit input.
Wide cross(glm::ivec2 a, glm::ivec2 b, glm::ivec2 c) {
  Wide abx = int64_t(b.x) - a.x, aby = int64_t(b.y) - a.y;
  Wide acx = int64_t(c.x) - a.x, acy = int64_t(c.y) - a.y;
  return abx * acy - aby * acx;
}

bool inBox(glm::ivec2 p, glm::ivec2 a, glm::ivec2 b) {
  return p.x >= std::min(a.x, b.x) && p.x <= std::max(a.x, b.x) && p.y >= std::min(a.y, b.y) &&
         p.y <= std::max(a.y, b.y);
}

bool collinearByProducts(glm::ivec2 p, glm::ivec2 a, glm::ivec2 b) {
  Wide pay = int64_t(p.y) - a.y, pbx = int64_t(p.x) - b.x;
  Wide pax = int64_t(p.x) - a.x, pby = int64_t(p.y) - b.y;
  return pay * pbx == pax * pby;
}

// The sign of the in-circle determinant of A, B, C about P.
int inCircleSign(glm::ivec2 a, glm::ivec2 b, glm::ivec2 c, glm::ivec2 p) {
  int64_t d[6] = {int64_t(a.x) - p.x, int64_t(a.y) - p.y, int64_t(b.x) - p.x,
                  int64_t(b.y) - p.y, int64_t(c.x) - p.x, int64_t(c.y) - p.y};
  constexpr int64_t kExactLimit = int64_t(1) << 30;
  bool exact = std::all_of(d, d + 6, [](int64_t v) { return v >= -kExactLimit && v <= kExactLimit; });
  if (exact) {
    Wide adx = d[0], ady = d[1], bdx = d[2], bdy = d[3], cdx = d[4], cdy = d[5];
    Wide al = adx * adx + ady * ady, bl = bdx * bdx + bdy * bdy, cl = cdx * cdx + cdy * cdy;
    Wide det = al * (bdx * cdy - cdx * bdy) + bl * (cdx * ady - adx * cdy) + cl * (adx * bdy - bdx * ady);
    return det > 0 ? 1 : det < 0 ? -1 : 0;
  }
  // Beyond the exact range (far outside what any caller uses) the sign is
  // estimated in extended precision rather than overflowing.
  long double adx = d[0], ady = d[1], bdx = d[2], bdy = d[3], cdx = d[4], cdy = d[5];
  long double al = adx * adx + ady * ady, bl = bdx * bdx + bdy * bdy, cl = cdx * cdx + cdy * cdy;
  long double det = al * (bdx * cdy - cdx * bdy) + bl * (cdx * ady - adx * cdy) + cl * (adx * bdy - bdx * ady);
  return det > 0 ? 1 : det < 0 ? -1 : 0;
}

bool isFinite(const U_dvec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

// ---- Integer points ----

bool U_math::isCounterClockwise(glm::ivec2 a, glm::ivec2 b, glm::ivec2 c) { return cross(a, b, c) > 0; }

int U_math::orientation(glm::ivec2 a, glm::ivec2 b, glm::ivec2 c) {
  Wide k = cross(a, b, c);
  return k < 0 ? 0 : k == 0 ? 2 : 1;
}

bool U_math::inCircle(glm::ivec2 a, glm::ivec2 b, glm::ivec2 c, glm::ivec2 p) { return inCircleSign(a, b, c, p) > 0; }

bool U_math::inCircleAnyOrder(glm::ivec2 a, glm::ivec2 b, glm::ivec2 c, glm::ivec2 p) {
  if (cross(a, b, c) <= 0) std::swap(b, c);
  return inCircle(a, b, c, p);
}

bool U_math::lineSegmentIntersectsLineSegmentOrEndPoint(glm::ivec2 a, glm::ivec2 b, glm::ivec2 c, glm::ivec2 d) {
  constexpr int kCollinear = 2;
  int o1 = orientation(a, b, c), o2 = orientation(a, b, d);
  int o3 = orientation(c, d, a), o4 = orientation(c, d, b);
  if (o1 != o2 && o3 != o4) return true;
  return (o1 == kCollinear && inBox(c, a, b)) || (o2 == kCollinear && inBox(d, a, b)) ||
         (o3 == kCollinear && inBox(a, c, d)) || (o4 == kCollinear && inBox(b, c, d));
}

bool U_math::pointOnSegment(glm::ivec2 p, glm::ivec2 a, glm::ivec2 b) {
  return collinearByProducts(p, a, b) && inBox(p, a, b);
}

bool U_math::pointInTriangleOrOnEdge(glm::ivec2 p, glm::ivec2 a, glm::ivec2 b, glm::ivec2 c) {
  Wide l = cross(a, b, c), m = cross(p, c, a), o = cross(p, a, b);
  if (l > 0) return m >= 0 && o >= 0 && l - o - m >= 0;
  if (l < 0) return m <= 0 && o <= 0 && l - o - m <= 0;
  // Collinear corners: the line is the one through two distinct corners;
  // with A = B any point would pass the products test against A and B.
  glm::ivec2 other = a == b ? c : b;
  int minX = std::min({a.x, b.x, c.x}), maxX = std::max({a.x, b.x, c.x});
  int minY = std::min({a.y, b.y, c.y}), maxY = std::max({a.y, b.y, c.y});
  return collinearByProducts(p, a, other) && p.x >= minX && p.x <= maxX && p.y >= minY && p.y <= maxY;
}

int U_math::heightOnPlane(float& out, glm::ivec2 p, glm::ivec2 a, glm::ivec2 b, glm::ivec2 c, float heightA,
                          float heightB, float heightC) {
  float abx = float(b.x) - float(a.x), aby = float(b.y) - float(a.y);
  float acx = float(c.x) - float(a.x), acy = float(c.y) - float(a.y);
  float l = acx * aby - acy * abx;
  if (!(std::fabs(l) >= 1e-6f)) return 1;
  // P = A + s·(B - A) + t·(C - A), solved by Cramer's rule (denominator -l).
  float apx = float(p.x) - float(a.x), apy = float(p.y) - float(a.y);
  float s = (apx * acy - apy * acx) / -l;
  float t = (abx * apy - aby * apx) / -l;
  out = heightA + s * (heightB - heightA) + t * (heightC - heightA);
  return 0;
}

bool U_math::rectInsideOrEmpty(glm::ivec2 innerOrigin, glm::ivec2 innerSize, glm::ivec2 outerOrigin,
                               glm::ivec2 outerSize) {
  if (innerSize.x <= 0 || innerSize.y <= 0) return true;
  // Edges are summed in 64 bits: a rectangle may reach past the 32-bit range.
  return innerOrigin.x >= outerOrigin.x && innerOrigin.y >= outerOrigin.y &&
         int64_t(innerOrigin.x) + innerSize.x <= int64_t(outerOrigin.x) + outerSize.x &&
         int64_t(innerOrigin.y) + innerSize.y <= int64_t(outerOrigin.y) + outerSize.y;
}

// ---- Real geometry ----

double U_math::distanceToLineSegment(double& t, const glm::dvec2& a, const glm::dvec2& b, const glm::dvec2& p) {
  glm::dvec2 ab = b - a, ap = p - a;
  double e = ab.x * ab.x + ab.y * ab.y;
  if (e == 0) {
    t = 0;
    return std::sqrt(ap.x * ap.x + ap.y * ap.y);
  }
  t = std::clamp((ab.x * ap.x + ab.y * ap.y) / e, 0.0, 1.0);
  glm::dvec2 rest = p - (a + t * ab);
  return std::sqrt(rest.x * rest.x + rest.y * rest.y);
}

bool U_math::intersectRects(const glm::dvec2& aOrigin, const glm::dvec2& aSize, const glm::dvec2& bOrigin,
                            const glm::dvec2& bSize, glm::dvec2& outOrigin, glm::dvec2& outSize) {
  glm::dvec2 origin{std::max(aOrigin.x, bOrigin.x), std::max(aOrigin.y, bOrigin.y)};
  glm::dvec2 size{std::min(aOrigin.x + aSize.x, bOrigin.x + bSize.x) - origin.x,
                  std::min(aOrigin.y + aSize.y, bOrigin.y + bSize.y) - origin.y};
  if (size.x > 0 && size.y > 0) {
    outOrigin = origin;
    outSize = size;
    return true;
  }
  outOrigin = aOrigin;
  outSize = {0, 0};
  return false;
}

bool U_math::intersectRects(glm::ivec2 aOrigin, glm::ivec2 aSize, glm::ivec2 bOrigin, glm::ivec2 bSize,
                            glm::ivec2& outOrigin, glm::ivec2& outSize) {
  // Right and bottom edges may pass the 32-bit range; an overlap never is
  // wider than either rectangle, so it fits again.
  int64_t x = std::max(aOrigin.x, bOrigin.x), y = std::max(aOrigin.y, bOrigin.y);
  int64_t w = std::min(int64_t(aOrigin.x) + aSize.x, int64_t(bOrigin.x) + bSize.x) - x;
  int64_t h = std::min(int64_t(aOrigin.y) + aSize.y, int64_t(bOrigin.y) + bSize.y) - y;
  if (w > 0 && h > 0) {
    outOrigin = {int32_t(x), int32_t(y)};
    outSize = {int32_t(w), int32_t(h)};
    return true;
  }
  outOrigin = aOrigin;
  outSize = {0, 0};
  return false;
}

int U_math::rayPlaneIntersection(U_dvec3& out, const U_dvec3& origin, const U_dvec3& direction,
                                 const U_dvec3& planePoint, const U_dvec3& planeNormal) {
  double e = planeNormal.dot(direction);
  if (!(std::fabs(e) >= 1e-6)) return 1;  // parallel (or NaN)
  double t = -(planeNormal.dot(origin) - planeNormal.dot(planePoint)) / e;
  if (!(t >= -1e-6)) return 1;  // behind
  U_dvec3 hit = origin + direction * t;
  if (!isFinite(hit)) return 1;
  out = hit;
  return 0;
}

int U_math::rayTriangleIntersection(U_dvec3& out, const U_dvec3& origin, const U_dvec3& direction, const U_dvec3& a,
                                    const U_dvec3& b, const U_dvec3& c, bool oneSided) {
  U_dvec3 e1 = b - a, e2 = c - a;
  U_dvec3 p = direction.cross(e2);
  double det = e1.dot(p);
  // Comparisons are written so that NaN counts as a miss.
  if (oneSided ? !(det >= 1e-6) : !(std::fabs(det) >= 1e-6)) return 1;
  U_dvec3 s = origin - a;
  double u = s.dot(p) / det;
  if (!(u >= -1e-6 && u <= 1.000001)) return 1;
  U_dvec3 q = s.cross(e1);
  double v = direction.dot(q) / det;
  if (!(v >= -1e-6 && u + v <= 1.000001)) return 1;
  double t = e2.dot(q) / det;
  if (!(t >= 0)) return 1;
  U_dvec3 hit = origin + direction * t;
  if (!isFinite(hit)) return 1;
  out = hit;
  return 0;
}
