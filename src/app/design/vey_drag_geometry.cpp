// The drag geometry of the 3D site view: pointer rays against planes, the
// offsets of dragged things, the angle ring of an effect, and the three
// camera motions, each recomputed from the camera at the press.
#include "app/design/vey_drag_geometry.h"

#include <algorithm>
#include <cmath>

#include "u/math/u_math_constants.h"

namespace Vey_dragGeometry {

using U_mathConstants::kDegreesToRadians;
using U_mathConstants::kRadiansToDegrees;

namespace {

// The offset shortened to kMaxOffset when longer.
U_dvec3 limited(const U_dvec3& v) {
  // A NaN length fails the comparison, so such a vector passes through unchanged.
  double length = v.length();
  if (length > kMaxOffset) return v * (kMaxOffset / length);
  return v;
}

// The quaternion that turns first by a, then by b.
U_fori then(const U_fori& a, const U_fori& b) {
  U_fori out;
  U_math::multiplyQuaternions(a, b, out);
  return out;
}

// A pure turn about the vertical axis. Here and in pitch the angles left at 0 keep each quaternion
// to a single axis, so that then() can chain them in a known order.
U_fori heading(double degrees) {
  U_fori q;
  U_math::quaternionFromHprDegrees(q, degrees, 0, 0);
  return q;
}

U_fori pitch(double degrees) {
  U_fori q;
  U_math::quaternionFromHprDegrees(q, 0, degrees, 0);
  return q;
}

// Rotates a direction or an offset about the origin. To turn about another point, callers subtract
// that point first and add it back afterwards, as orbitDrag does with its centre.
U_dvec3 turned(const U_dvec3& v, const U_fori& q) {
  U_dvec3 out;
  U_math::rotateByQuaternion(v, q, out);
  return out;
}

// The pointer ray of the camera against a plane: Ok and the hit.
int planeHit(U_dvec3& out, const U_dvec3& eye, const U_fori& orientation, double fieldOfView, const glm::dvec2& pointer,
             const glm::dvec2& canvas, const U_dvec3& planePoint, const U_dvec3& normal) {
  // The hit is worked out in a local and copied to out only on success, so after a return of 1 the
  // caller's value is untouched.
  U_dvec3 ray;
  if (pointerRay(ray, pointer, canvas, orientation, fieldOfView) != 0) return 1;
  U_dvec3 hit;
  if (U_math::rayPlaneIntersection(hit, eye, ray, planePoint, normal) != 0) return 1;
  // A ray almost parallel to the plane can give an infinite or NaN hit, which would otherwise
  // spread into the camera or the dragged point.
  if (!std::isfinite(hit.x) || !std::isfinite(hit.y) || !std::isfinite(hit.z)) return 1;
  out = hit;
  return 0;
}

// The signed world axis (+x, -x, +z or -z) of the larger horizontal
// component; ties go to x.
U_dvec3 dominantHorizontalAxis(const U_dvec3& v) {
  // The sign is kept so that a dot product with the axis is not negative. A zero vector gives +x.
  if (std::fabs(v.x) >= std::fabs(v.z)) return {v.x < 0 ? -1.0 : 1.0, 0, 0};
  return {0, 0, v.z < 0 ? -1.0 : 1.0};
}

// Halves go up for either sign: 2.5 gives 3 and -2.5 gives -2. The clamp to ±1e9 keeps the
// conversion to int defined; a NaN fails the range test and becomes 1e9.
int roundHalfUp(double v) {
  double r = std::floor(v + 0.5);
  if (!(r >= -1e9 && r <= 1e9)) r = r < 0 ? -1e9 : 1e9;
  return int(r);
}

}  // namespace

int pointerRay(U_dvec3& out, const glm::dvec2& pointer, const glm::dvec2& canvas, const U_fori& orientation,
               double fieldOfView) {
  // Written as negated comparisons so that a NaN canvas size is refused along with zero and
  // negative ones.
  if (!(canvas.x > 0) || !(canvas.y > 0)) return 1;
  return U_math::rayFromCameraAndViewportPos(out, pointer, fieldOfView, canvas, U_dvec3(), orientation);
}

// With a step of 5, x = 7.4 becomes floor(1.98) * 5 = 5, and a half such as -7.5 goes up to -5.
U_dvec3 snapToGrid(const U_dvec3& point, double step) {
  if (!(step > 0)) return point;
  return {std::floor(point.x / step + 0.5) * step, point.y, std::floor(point.z / step + 0.5) * step};
}

int groundPlaneOffset(U_dvec3& out, const U_dvec3& eye, const U_fori& orientation, double fieldOfView,
                      const U_dvec3& planePoint, const U_dvec3& planeNormal, const glm::dvec2& pointer,
                      const glm::dvec2& canvas, bool lockAxis, double step, const U_dvec3* start) {
  U_dvec3 hit;
  if (planeHit(hit, eye, orientation, fieldOfView, pointer, canvas, planePoint, planeNormal) != 0) return 1;
  U_dvec3 offset = hit - planePoint;
  // Without a start the result is simply the hit relative to planePoint, and lockAxis and step
  // have no effect.
  if (start) {
    if (lockAxis) {
      U_dvec3 axis = dominantHorizontalAxis(hit - *start);
      // The locked move is measured from the start, not from planePoint. A difference of (3, 0,
      // -8) picks the axis (0, 0, -1), the dot product is 8, and the offset becomes (0, 0, -8).
      offset = axis * axis.dot(hit - *start);
    }
    // The final position is snapped, not the offset, so a thing that starts off the grid lands on
    // it: start x = 1 and offset 3.2 with step 5 give 4.2, then 5, and so an offset of 4.
    if (step > 0) offset = snapToGrid(*start + offset, step) - *start;
  }
  // The length is taken before y is dropped, so on a tilted plane the height counts towards the
  // limit. Limiting comes after snapping, so a shortened move may end off the grid.
  double length = offset.length();
  U_dvec3 flat{offset.x, 0, offset.z};
  if (length > kMaxOffset) flat = flat * (kMaxOffset / length);
  out = flat;
  return 0;
}

int verticalPlaneOffset(U_dvec3& out, const U_dvec3& eye, const U_fori& orientation, double fieldOfView,
                        const U_dvec3& planePoint, const glm::dvec2& pointer, const glm::dvec2& canvas,
                        bool dominantAxis, bool verticalOrHorizontal) {
  U_dvec3 right, up, back;
  U_math::axesFromQuaternion(orientation, right, up, back);
  U_dvec3 axis = dominantAxis ? dominantHorizontalAxis(right) : right;
  // The cross product with up is horizontal and at right angles to the chosen axis, which makes
  // the plane upright and lets it contain that axis.
  U_dvec3 normal = axis.cross(U_dvec3::up());
  double length = normal.length();
  // The product vanishes when the camera's right points straight up or down; dividing by it would
  // give no usable normal.
  normal = length < 1e-6 ? U_dvec3::unitZ() : normal / length;
  U_dvec3 hit;
  if (planeHit(hit, eye, orientation, fieldOfView, pointer, canvas, planePoint, normal) != 0) return 1;
  U_dvec3 offset = limited(hit - planePoint);
  if (verticalOrHorizontal) {
    // Squares are compared to spare the roots; a tie keeps the horizontal part.
    if (offset.y * offset.y > offset.x * offset.x + offset.z * offset.z) offset = {0, offset.y, 0};
    else offset.y = 0;
  }
  out = offset;
  return 0;
}

U_dvec3 verticalOrPanOffset(const U_dvec3& point, double moveX, double moveY, bool vertical, double cameraDistance,
                            double cameraHeading, double cameraPitch) {
  double h = cameraHeading;
  // A heading within 10 degrees of a quarter turn is treated as that quarter turn, so the point
  // moves exactly along a world axis: 83 becomes 90, while 75 stays as it is.
  double nearest = std::round(h / 90) * 90;
  if (std::fabs(h - nearest) <= 10) h = nearest;
  // The move grows with the camera's distance: at 200 metres one point of pointer movement is one
  // metre.
  double s = cameraDistance * 0.005;
  double c = std::cos(h * kDegreesToRadians), n = std::sin(h * kDegreesToRadians);
  U_dvec3 p = point;
  if (vertical) {
    // Screen y runs down, so a pointer moving up, with negative moveY, raises the point.
    p.y -= s * moveY;
  } else if (cameraPitch <= 70) {
    p.x += c * s * moveX;
    p.z -= n * s * moveX;
  } else {
    p.x += n * s * moveY + c * s * moveX;
    p.z += c * s * moveY - n * s * moveX;
  }
  // Both bounds apply to the moved point, not to the offset: it may not sink below y = 0 nor lie
  // more than 5000 metres from the origin. The difference is taken afterwards, so the returned
  // offset already includes these corrections.
  if (p.y < 0) p.y = 0;
  double fromOrigin = p.length();
  if (fromOrigin > 5000) p = p * (5000 / fromOrigin);
  return p - point;
}

U_dvec3 dragPlaneNormal(const U_dvec3& point, const U_dvec3& eye) {
  U_dvec3 d = eye - point;
  double length = d.length();
  d = length < 1e-6 ? U_dvec3::unitX() : d / length;
  // The clamp keeps acos defined when rounding pushes d.y slightly past 1.
  double offVertical = std::acos(std::clamp(d.y, -1.0, 1.0)) * kRadiansToDegrees;
  if (!(offVertical > 70)) return U_dvec3::up();
  double h = std::atan2(d.x, d.z) * kRadiansToDegrees;
  // The direction to the eye is turned to heading 0, pitched up by 70 degrees and turned back. At
  // exactly 70 degrees off the vertical the result is straight up, so the plane does not jump at
  // the threshold; for an eye level with the point it leans 20 degrees towards the eye.
  return turned(d, then(then(heading(-h), pitch(-70)), heading(h)));
}

U_dvec3 panPlaneNormal(const U_fori& orientation, const U_dvec3& previous) {
  U_dvec3 x, y, f;
  U_math::axesFromQuaternion(orientation, x, y, f);
  double a = f.x, b = f.z;
  // The horizontal length of the camera's unit back axis is the cosine of its elevation, so e is
  // that elevation in degrees. Near zero the axis has no usable heading to divide out.
  double l = std::sqrt(a * a + b * b);
  if (l < 1e-6) return previous;
  double e = std::acos(std::min(l, 1.0)) * kRadiansToDegrees;
  a /= l;
  b /= l;
  // Below 55 degrees of elevation the pan plane is upright and faces the camera. From there on the
  // normal gets a y part of 1 / cos 55, about 1.74, against a horizontal part of 1, so it rises
  // about 60 degrees and the plane lies closer to the ground.
  if (90 - e > 35) return {a, 0, b};
  double c = std::cos(55 * kDegreesToRadians);
  U_dvec3 n{a, 1 / c, b};
  return n / n.length();
}

double positionSnapStep(const std::string& setting, bool imperialByDefault) {
  struct Step {
    const char* name;
    double metres;
  };
  static const Step kSteps[] = {{"meters", 1},     {"tenMeters", 10},   {"fiveMeters", 5},
                                {"feet", 0.3048},  {"tenFeet", 3.048},  {"fiveFeet", 1.524},
                                {"yards", 0.9144}, {"tenYards", 9.144}, {"fiveYards", 4.572}};
  for (const Step& s : kSteps)
    if (setting == s.name) return s.metres;
  if (setting == "rulerDistanceUnit") return imperialByDefault ? 0.3048 : 1;
  // Any name not listed also ends here, and a step of 0 makes snapToGrid return its point
  // unchanged.
  return 0;
}

bool segmentTouchesRectangle(const glm::dvec2& a, const glm::dvec2& b, const glm::dvec2& size) {
  glm::ivec2 p{roundHalfUp(a.x), roundHalfUp(a.y)};
  glm::ivec2 q{roundHalfUp(b.x), roundHalfUp(b.y)};
  glm::ivec2 far{roundHalfUp(size.x), roundHalfUp(size.y)};
  // The far edges are excluded here, but the edge tests below still include them.
  auto inside = [&](glm::ivec2 v) { return v.x >= 0 && v.x < far.x && v.y >= 0 && v.y < far.y; };
  if (inside(p) || inside(q)) return true;
  const glm::ivec2 c00{0, 0}, c01{0, far.y}, c11{far.x, far.y}, c10{far.x, 0};
  // Needed when both ends lie outside: from (-10, 50) to (110, 50) the segment crosses a 100 by
  // 100 rectangle without an end in it.
  return U_math::lineSegmentIntersectsLineSegmentOrEndPoint(p, q, c00, c01) ||
         U_math::lineSegmentIntersectsLineSegmentOrEndPoint(p, q, c01, c11) ||
         U_math::lineSegmentIntersectsLineSegmentOrEndPoint(p, q, c11, c10) ||
         U_math::lineSegmentIntersectsLineSegmentOrEndPoint(p, q, c10, c00);
}

int effectRingPoint(U_dvec3& out, double& outPitch, int32_t i, int32_t n, double radius, const EffectRing& ring) {
  if (n == 0) return 1;
  double step = 360.0 / n;
  double h, p;
  if (ring.choice == 1) {
    h = i * step;
    p = ring.tilt;
    // A tilt of 355 wraps to -5 and is drawn at 15. The substitute goes out through outPitch, so
    // that angleChangeFromRing can be given the tilt the ring really has.
    if (std::fabs(U_math::wrapDegrees180(p)) < 14) p = 15;
  } else {
    p = i * step;
    // Choice 2 lies a quarter turn of pan away from choice 0; angleChangeFromRing adds the same 90
    // degrees, and the two must stay in step.
    h = ring.choice == 2 ? ring.pan + 90 : ring.pan;
  }
  U_dvec3 d;
  U_math::directionFromPanTiltDegrees(d, h, p);
  out = ring.point + turned(d * radius, ring.orientation);
  outPitch = p;
  return 0;
}

bool ringAngleUnderPointer(double& outAngle, const std::vector<glm::dvec2>& projected, const std::vector<bool>& valid,
                           const glm::dvec2& pointer) {
  bool found = false;
  double best = 0, bestF = 0;
  size_t bestI = 0;
  for (size_t i = 1; i < projected.size() && i < valid.size(); ++i) {
    // A segment needs both its ends projected, so an invalid sample breaks the ring instead of
    // being bridged.
    if (!valid[i - 1] || !valid[i]) continue;
    double t = 0;
    double d = U_math::distanceToLineSegment(t, projected[i - 1], projected[i], pointer);
    if (!std::isfinite(d)) continue;
    if (!found || d < best) {
      found = true;
      best = d;
      bestI = i;
      bestF = t;
    }
  }
  if (!found) return false;
  // Samples are taken to be 5 degrees apart, as effectRingPoint makes them with n = 72. Segment 10
  // hit at 0.4 of its length gives (10 - 1 + 0.4) * 5 = 47, rounded to 45.
  outAngle = U_math::roundDegreesWrapped((double(bestI) - 1 + bestF) * 5, 5);
  return true;
}

void angleChangeFromRing(double& outPanChange, double& outTiltChange, int32_t axis, double ringAngle,
                         const double* angles, double ringTilt) {
  outPanChange = 0;
  outTiltChange = 0;
  if (axis == 1) {
    outPanChange = ringAngle - angles[0];
    // Dragging the pan also moves the tilt to the one the ring was drawn at, so the effect ends up
    // pointing at the ring.
    outTiltChange = ringTilt - angles[1];
    return;
  }
  outTiltChange = ringAngle - angles[1];
  // The new pan is wrapped, not the change: from 120 it goes to 210, that is -150, and the change
  // is -270.
  if (axis == 2) outPanChange = U_math::wrapDegrees180(angles[0] + 90) - angles[0];
}

int32_t chooseRingAxis(const U_dvec3& eye, const U_dvec3& effectPoint, const U_fori& positionOrientation, double pan) {
  U_dvec3 u = turned(U_dvec3::up(), positionOrientation);
  U_dvec3 d = effectPoint - eye;
  double length = d.length();
  // An eye on the effect gets the up axis as its view direction, which makes the next test choose
  // the pan ring.
  d = length < 1e-9 ? u : d / length;
  // 0.8 is the cosine of about 37 degrees; the absolute value treats views from above and from
  // below alike.
  if (std::fabs(u.dot(d)) > 0.8) return 1;
  // The pan is applied first, in the effect's own frame, and the position's orientation after it;
  // swapping them would turn about the world's vertical instead.
  U_fori q = then(heading(pan), positionOrientation);
  U_dvec3 x = turned(U_dvec3::unitX(), q), z = turned(U_dvec3::unitZ(), q);
  return std::fabs(x.dot(d)) > std::fabs(z.dot(d)) ? 0 : 2;
}

bool nearHorizon(const U_dvec3& point, const U_dvec3& eye) {
  // At equal heights the limit is 200 metres; with the eye 10 metres above the point it is 10 * 10
  // + 200 = 300.
  double dx = point.x - eye.x, dz = point.z - eye.z;
  return std::sqrt(dx * dx + dz * dz) > 10 * std::fabs(point.y - eye.y) + 200;
}

U_dvec3 clearOfSurface(const U_dvec3& point, Surface& surface) {
  double floor = surface.heightAt(point.x, point.z) + kSurfaceClearance;
  U_dvec3 p = point;
  // Where the surface has no finite height the point is left as it is, whereas isClearOfSurface
  // answers false there.
  if (std::isfinite(floor) && p.y < floor) p.y = floor;
  return p;
}

bool isClearOfSurface(double distance, const U_dvec3& point, double limit, Surface& surface) {
  if (!(distance >= 5) || distance > limit) return false;
  double h = surface.heightAt(point.x, point.z);
  return std::isfinite(h) && point.y >= h + kSurfaceClearance;
}

CameraMove orbitDrag(const CameraDragStart& start, double dx, double dy, Surface& surface) {
  CameraMove move;
  // The pitch is clamped before its change is derived, so the eye stops turning together with the
  // reported pitch: from 30 with dy = 0.5 the sum 138 becomes 80, and dp is 50.
  double p1 = std::clamp(start.startPitch + kOrbitDegreesPerHeight * dy, kOrbitLowestPitch, kOrbitHighestPitch);
  double dp = p1 - start.startPitch;
  double dh = -kOrbitDegreesPerHeight * dx;
  double h1 = start.startHeading + dh;
  double h0, viewPitch, roll;
  U_math::hprDegreesFromQuaternion(start.startOrientation, h0, viewPitch, roll);
  U_dvec3 c = start.startTarget;
  if (start.onObject) {
    // The orbit turns about the start target unless the pivot is usable. A pivot near the horizon
    // is reported to the caller; a view steeper than 60 degrees falls back without a flag.
    if (nearHorizon(start.pivot, start.startEye)) move.nearHorizonPivot = true;
    else if (std::fabs(viewPitch) <= 60) c = start.pivot;
  }
  U_dvec3 r = turned(U_dvec3::unitX(), heading(start.startHeading));
  U_dvec3 v = start.startEye - c;
  // The part of the arm along the camera's right is the pitch axis itself, so only the rest is
  // pitched. The whole arm is then turned by the heading change and put back on the centre, and
  // the eye is lifted last.
  U_dvec3 a = r * r.dot(v);
  U_dvec3 w = v - a;
  U_dvec3 w1 = turned(w, then(then(heading(-start.startHeading), pitch(-dp)), heading(start.startHeading)));
  U_dvec3 eye = clearOfSurface(turned(a + w1, heading(dh)) + c, surface);
  U_fori look;
  U_math::quaternionFromHprDegrees(look, h1, -p1, 0);
  // The camera looks along its negative z axis, and the pitch is negated because a positive
  // controller pitch looks down.
  U_dvec3 d = -turned(U_dvec3::unitZ(), look);
  U_dvec3 hit;
  // The orbit's centre need not lie on the new line of sight, so the target is found again from
  // the final eye. Without a near enough hit it is placed at the starting distance.
  if (surface.groundPoint(hit, eye, d) && !nearHorizon(hit, eye)) {
    move.target = hit;
    move.distance = (hit - eye).length();
  } else {
    double length = (start.startEye - start.startTarget).length();
    move.target = eye + d * length;
    move.distance = length;
  }
  move.heading = h1;
  move.pitch = p1;
  move.setsAngles = true;
  move.setsDistance = true;
  move.changed = true;
  return move;
}

CameraMove panDrag(const CameraDragStart& start, double dx, double dy, const glm::dvec2& localPoint, Surface& surface) {
  CameraMove move;
  U_dvec3 u = start.startTarget - start.startEye;
  double ul = u.length();
  u = ul > 0 ? u / ul : U_dvec3{0, 0, -1};
  U_dvec3 xr, yr, zr;
  U_math::axesFromQuaternion(start.startOrientation, xr, yr, zr);
  U_dvec3 eye;
  U_dvec3 m;
  if (start.onObject && !nearHorizon(start.pivot, start.startEye) &&
      planeHit(m, start.startEye, start.startOrientation, start.fieldOfView, localPoint, start.canvasSize, start.pivot,
               start.panPlaneNormal) == 0) {
    // Shifting the eye by the opposite of the pointer's move in the plane puts the pivot back
    // under the pointer, as long as the surface does not lift the eye.
    eye = start.startEye - (m - start.pivot);
  } else {
    // Without a usable pivot, a drag over the full canvas height moves the eye 100 metres; pulling
    // down raises it.
    double l = -100 * dx;
    eye = start.startEye + xr * l + U_dvec3{0, 100 * dy, 0};
  }
  eye = clearOfSurface(eye, surface);
  // Moving the target by the same amount as the eye keeps angles and distance. Only a target that
  // sank below the surface is replaced by the ground point ahead, and then the distance is set
  // too.
  move.target = eye + (start.startTarget - start.startEye);
  U_dvec3 ground;
  if (move.target.y < surface.heightAt(move.target.x, move.target.z) && surface.groundPoint(ground, eye, u)) {
    move.target = ground;
    move.distance = (ground - eye).length();
    move.setsDistance = true;
  }
  move.changed = true;
  return move;
}

CameraMove dollyDrag(const CameraDragStart& start, double dy, const glm::dvec2& localPoint, Surface& surface) {
  CameraMove move;
  U_dvec3 u = start.startTarget - start.startEye;
  double ul = u.length();
  u = ul > 0 ? u / ul : U_dvec3{0, 0, -1};
  if (!start.onObject) {
    // Only the horizontal part of the view direction is used, without stretching it back to length
    // 1: a level view moves 200 metres per canvas height, a steep one less, and one straight down
    // not at all.
    move.target = start.startTarget + U_dvec3{u.x, 0, u.z} * (200 * dy);
    move.changed = true;
    return move;
  }
  const U_dvec3& t = start.startTarget;
  // Decided at the starting target, before anything moves, because it settles how the height is
  // chosen at the new place.
  bool onSurface = std::fabs(t.y - surface.heightAt(t.x, t.z)) <= kSurfaceClearance;
  U_dvec3 hit;
  if (planeHit(hit, start.startEye, start.startOrientation, start.fieldOfView, localPoint, start.canvasSize,
               start.pivot, start.dollyPlaneNormal) != 0) {
    move.target = t;
    // changed stays false here, which tells the caller that this step moves nothing.
    return move;
  }
  U_dvec3 delta = limited(hit - start.pivot);
  // The target moves against the pointer, so the pressed spot appears to follow it.
  U_dvec3 target{t.x - delta.x, 0, t.z - delta.z};
  double h = surface.heightAt(target.x, target.z);
  if (!std::isfinite(h)) h = t.y;
  // A target that began on the surface follows it up and down; one above it keeps its height
  // unless the surface there is higher.
  target.y = onSurface ? h : std::max(h, t.y);
  move.target = target;
  move.changed = true;
  return move;
}

}  // namespace Vey_dragGeometry
