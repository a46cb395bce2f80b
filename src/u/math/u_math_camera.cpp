// Camera mappings: world points to viewport pixels, pixels to view rays, the
// pixel scale at a point, and dragging a point across the screen.
#include <cmath>

#include "u/math/u_math.h"
#include "u/math/u_math_constants.h"

using namespace U_mathConstants;

namespace {

bool isFinite(const U_dvec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

// Brings the point into the camera's own frame, where the view runs along -Z, so a point needs a z
// of at most -1e-6 to count as in front. `out` is written only on success.
int U_math::viewportPosFromPoint(glm::dvec2& out, double fovDegrees, const glm::dvec2& viewport,
                                 const U_dvec3& cameraPos, const U_fori& orientation, const U_dvec3& point) {
  U_dvec3 v;
  rotateByQuaternion(point - cameraPos, orientation.conjugate(), v);
  // Written so that NaN counts as "not in front".
  if (!(v.z <= -1e-6)) return 1;
  // Pixels per unit at the point's depth. With a height of 300, a field of view of 60 and a depth
  // of 100 this is 150 / 0.577 / 100, about 2.6. The field of view is vertical, so the width plays
  // no part.
  double s = (viewport.y / 2) / std::tan(fovDegrees * kDegreesToRadians / 2) / -v.z;
  // Viewport y grows downward while camera y grows upward, hence the minus.
  glm::dvec2 pos{viewport.x / 2 + v.x * s, viewport.y / 2 - v.y * s};
  if (!std::isfinite(pos.x) || !std::isfinite(pos.y)) return 1;
  out = pos;
  return 0;
}

// Inverse of viewportPosFromPoint up to the distance along the ray. The camera position does not
// affect a direction, so it goes unused.
int U_math::rayFromCameraAndViewportPos(U_dvec3& out, const glm::dvec2& viewportPos, double fovDegrees,
                                        const glm::dvec2& viewport, const U_dvec3& /*cameraPos*/,
                                        const U_fori& orientation) {
  double e = std::tan(fovDegrees * kDegreesToRadians / 2);
  // x is divided by the height as well, matching the single scale used when projecting.
  double cx = (viewportPos.x - viewport.x / 2) * (2 / viewport.y) * e;
  double cy = (viewport.y / 2 - viewportPos.y) * (2 / viewport.y) * e;
  U_dvec3 d;
  rotateByQuaternion({cx, cy, -1}, orientation, d);
  double length = d.length();
  // A zero-height viewport or a field of view without a finite tangent has no ray.
  if (!(length > 0) || !std::isfinite(length)) return 1;
  d = d / length;
  if (!isFinite(d)) return 1;
  out = d;
  return 0;
}

// Same factor as in viewportPosFromPoint, but only the depth along the camera's Z axis is
// computed. That depth is negative in front, so the leading minus makes the scale positive.
int U_math::pixelsPerUnitAtPoint(double& out, const U_dvec3& point, double viewportHeight, const U_dvec3& cameraPos,
                                 const U_fori& orientation, double fovDegrees) {
  U_dvec3 X, Y, Z;
  axesFromQuaternion(orientation, X, Y, Z);
  double e = (point - cameraPos).dot(Z);
  if (!(e <= -1e-6)) return 1;
  double scale = -(viewportHeight / 2) / std::tan(fovDegrees * kHalfDegreesToRadians) / e;
  if (!std::isfinite(scale)) return 1;
  out = scale;
  return 0;
}

// Keeps the straight-line distance to the camera, not the depth, so the point moves on a sphere.
// At (0, 0, -100) with a height of 300 and a field of view of 60, an offset of (0, -25) gives
// about (0, 9.58, -99.54).
int U_math::positionAtOffsetByDeltaPoints(U_dvec3& out, const U_dvec3& point, const glm::dvec2& pixelOffset,
                                          const U_dvec3& cameraPos, const U_fori& orientation, double fovDegrees,
                                          const glm::dvec2& viewport) {
  glm::dvec2 pos;
  if (viewportPosFromPoint(pos, fovDegrees, viewport, cameraPos, orientation, point) != 0) return 1;
  U_dvec3 ray;
  if (rayFromCameraAndViewportPos(ray, pos + pixelOffset, fovDegrees, viewport, cameraPos, orientation) != 0) return 1;
  U_dvec3 moved = cameraPos + ray * (cameraPos - point).length();
  if (!isFinite(moved)) return 1;
  out = moved;
  return 0;
}
