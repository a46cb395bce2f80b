// The rotation widget's rules, shared by its drawing and the view's drags.
#include "app/show/overlay/vey_rotation_widget.h"

#include <algorithm>
#include <cmath>

#include <glm/vec2.hpp>

#include "u/base/u_base.h"

namespace Vey_rotationWidget {

namespace {

// Single step through the library's quaternion rotation. It serves the widget's drawing and
// picking, while placements go through turnedExactly.
U_dvec3 turned(const U_fori& q, const U_dvec3& v) {
  U_dvec3 out;
  U_math::rotateByQuaternion(v, q, out);
  return out;
}

// The placement's turn in double precision, its quaternion normalised
// first: applying and removing a placement must give the point back to
// well below the float quaternion's own rounding.
U_dvec3 turnedExactly(const U_fori& q, const U_dvec3& v) {
  // With u the vector part and t = 2(u x v), the turned vector is v + w*t + u x t, so no matrix is
  // built. A quarter turn about y has w = y = 0.7071; for v = (1, 0, 0), t is (0, 0, -1.4142), w*t
  // is (0, 0, -1), u x t is (-1, 0, 0), and the sum is (0, 0, -1).
  double w = q.w, x = q.x, y = q.y, z = q.z;
  const double norm = std::sqrt(w * w + x * x + y * y + z * z);
  // A zero or NaN norm leaves the vector as it was instead of dividing by it.
  if (!(norm > 0)) return v;
  w /= norm, x /= norm, y /= norm, z /= norm;
  const U_dvec3 u{x, y, z};
  const U_dvec3 t = u.cross(v) * 2;
  return v + t * w + u.cross(t);
}

}  // namespace

U_dvec3 widgetAxis(const U_fori& frame, double heading, double pitch, int axisKind) {
  (void)pitch;
  U_fori h;
  U_math::quaternionFromHprDegrees(h, heading, 0, 0);
  switch (axisKind) {
    // The heading is applied first and the frame last; ringPoint keeps the same order, so its
    // points stay in this normal's plane.
    case 2: return turned(frame, turned(h, U_dvec3::unitX()));
    case 3: return turned(frame, turned(h, U_dvec3::unitZ()));
    default: return turned(frame, U_dvec3::unitY());
  }
}

U_dvec3 ringPoint(const U_dvec3& centre, const U_fori& frame, double heading, double pitch, int axisKind, double angle,
                  double radius) {
  (void)pitch;
  U_fori q;
  U_dvec3 d;
  // Each kind feeds the angle into a different slot of the heading-pitch-roll triple and turns a
  // vector at right angles to that kind's axis. Angle 0 therefore points along the frame's +y for
  // kinds 2 and 3, and along its +z otherwise.
  switch (axisKind) {
    case 2:
      U_math::quaternionFromHprDegrees(q, heading, angle, 0);
      d = turned(q, U_dvec3::unitY());
      break;
    case 3:
      U_math::quaternionFromHprDegrees(q, heading, 0, angle);
      d = turned(q, U_dvec3::unitY());
      break;
    default:
      U_math::quaternionFromHprDegrees(q, angle, 0, 0);
      d = turned(q, U_dvec3::unitZ());
      break;
  }
  return centre + turned(frame, d) * radius;
}

double widgetLimit(double size, bool idle) { return idle ? 2 * size : 4.1 * size; }

// The same proportions as the drawn needle and head, there written in half sizes: 4.5, 1.2 and
// 0.9.
Radii widgetRadii(double size) { return {2.25 * size, 0.6 * size, 0.45 * size}; }

int pointerOnPlane(U_dvec3* outHit, const U_dvec3& planePoint, const U_dvec3& normal, const U_dvec3& eye,
                   const U_fori& orientation, double fieldOfView, const double cursor[2], const double canvas[2]) {
  U_dvec3 ray;
  if (U_math::rayFromCameraAndViewportPos(ray, glm::dvec2(cursor[0], cursor[1]), fieldOfView,
                                          glm::dvec2(canvas[0], canvas[1]), eye, orientation) != Ok)
    return 1;
  // A ray along the plane meets it nowhere.
  const double rayLength = ray.length();
  // The limit scales with the ray's length, so the test depends on the direction alone. The
  // negated comparison also turns away a NaN length.
  if (!(rayLength > 0) || std::fabs(ray.dot(normal)) <= 1e-9 * rayLength) return 1;
  return U_math::rayPlaneIntersection(*outHit, eye, ray, planePoint, normal) == Ok ? Ok : 1;
}

int ringHit(double* outAngle, int* outZone, const HitInput& in) {
  const U_dvec3 normal = widgetAxis(in.frame, in.heading, in.pitch, in.axisKind);
  const double towards = normal.dot(in.eye - in.centre) >= 0 ? 1 : -1;
  // Twice the offset towards the eye is how the needle is placed when drawn; with a planeOffset of
  // 0.0125 sizes, the pointer is measured in the needle's own plane.
  const U_dvec3 planePoint = in.centre + normal * (2 * in.planeOffset * towards);
  U_dvec3 hit;
  if (pointerOnPlane(&hit, planePoint, normal, in.eye, in.orientation, in.fieldOfView, in.cursor, in.canvas) != Ok)
    return 1;
  const U_dvec3 offset = hit - planePoint;
  const double distance = offset.length();
  if (!(distance > in.minimumDistance) || !(distance > 0)) return 1;
  U_dvec3 reference = ringPoint({0, 0, 0}, in.frame, in.heading, in.pitch, in.axisKind, 0, 1);
  // Rounding can leave a small part along the normal; it is taken out so that the angle is
  // measured within the plane.
  reference = reference - normal * reference.dot(normal);
  if (!(reference.length() > 1e-9)) reference = U_dvec3::unitY();
  reference = reference / reference.length();
  const U_dvec3 direction = offset / distance;
  // Rounding can push the dot product just past 1, where acos would give NaN.
  double angle = U_math::radiansToDegrees(std::acos(std::clamp(reference.dot(direction), -1.0, 1.0)));
  // Angles count the way the ring's own points turn (from 0 towards 90),
  // so that what follows the pointer turns with it and not against it.
  const U_dvec3 ninety = ringPoint({0, 0, 0}, in.frame, in.heading, in.pitch, in.axisKind, 90, 1);
  const double sense = reference.cross(ninety).dot(normal) >= 0 ? 1 : -1;
  if (reference.cross(direction).dot(normal) * sense < 0) angle = -angle;
  // The zone limits are the drawn ring's edges in half sizes, tested from the farthest inwards.
  // For size 2 the zones 2, 3 and 4 begin at 1.5, 2.3 and 4 when idle, and at 4.5, 6.5 and 8.2
  // while turning.
  const double s = in.size / 2;
  int zone = 1;
  if (distance >= widgetLimit(in.size, in.idle)) zone = 4;
  else if (distance >= 1.5 * s + (in.idle ? 0 : 3 * s) + (in.idle ? 0.8 : 2) * s) zone = 3;
  else if (distance >= 1.5 * s + (in.idle ? 0 : 1.5 * in.size)) zone = 2;
  *outAngle = angle;
  *outZone = zone;
  return Ok;
}

// These steps equal the tick spacing of the drawn rings: 22.5 degrees on the main one, 5 on the
// outer one.
double snapStep(int zone) {
  if (zone == 1 || zone == 2) return 22.5;
  return zone == 3 ? 5 : 1;
}

double snapAngle(double angle, double startAngle, double step, int axisKind, double heading, double pitch,
                 double roll) {
  const double base = axisKind == 2 ? pitch : axisKind == 3 ? roll : heading;
  if (!(step > 0)) return angle;
  // With step 22.5, start 10, base 30 and angle 50, the sum is 70, which rounds to 3 steps or
  // 67.5. The result is 47.5: a turn of 37.5 that brings the base from 30 to 67.5.
  const double n = std::round((angle - startAngle + base) / step);
  return n * step + startAngle - base;
}

void widgetFrame(double* outHeading, double* outPitch, double* outRoll, U_fori* outFrame, double* outAngle,
                 const U_fori& positionRotation, int axisKind, const U_fori& givenFrame, double heading, double pitch,
                 double roll) {
  if (axisKind != 0) {
    *outHeading = heading, *outPitch = pitch, *outRoll = roll;
    *outFrame = givenFrame;
    *outAngle = axisKind == 1 ? heading : axisKind == 2 ? pitch : roll;
    return;
  }
  double h = 0, p = 0, r = 0;
  U_math::hprDegreesFromQuaternion(positionRotation, h, p, r);
  U_fori frame;
  // The heading is left out because it is returned as the angle, which ringPoint applies itself;
  // kept here it would count twice.
  U_math::quaternionFromHprDegrees(frame, 0, p, r);
  *outHeading = h, *outPitch = p, *outRoll = r;
  *outFrame = frame;
  *outAngle = h;
}

int applyPlacement(U_dvec3* point, U_fori* rotation, const Vey_placement* placement, bool skipTranslation) {
  if (!placement) return 1;
  if (point) {
    *point = turnedExactly(placement->rotation, *point);
    if (!skipTranslation) *point = *point + placement->position;
  }
  if (rotation) U_math::multiplyQuaternions(*rotation, placement->rotation, *rotation);
  return Ok;
}

int removePlacement(U_dvec3* point, U_fori* rotation, const Vey_placement* placement, bool skipTranslation) {
  if (!placement) return 1;
  // A conjugate is the inverse only for a unit quaternion. turnedExactly normalises it for the
  // point, but the product for the rotation below takes it as it is, so the placement's rotation
  // should have unit length.
  const U_fori inverse = placement->rotation.conjugate();
  if (point) {
    // The reverse order of applyPlacement: the translation comes off before the turn is undone.
    // For a position (2, 0, 0) and a quarter turn about y, (1, 0, 0) is placed at (2, 0, -1);
    // subtracting gives (0, 0, -1), and turning back gives (1, 0, 0).
    if (!skipTranslation) *point = *point - placement->position;
    *point = turnedExactly(inverse, *point);
  }
  if (rotation) U_math::multiplyQuaternions(*rotation, inverse, *rotation);
  return Ok;
}

}  // namespace Vey_rotationWidget
