// Spatial mathematics: the double vector U_dvec3, the float orientation
// quaternion U_fori, and U_math's angle, orientation, camera and geometric
// test functions. Every function is stateless and allocation-free.
//
// Conventions fixed here for the whole program: right-handed axes with Y up;
// a tube at rest points along +Y and turns as Ry(pan) · Rx(tilt) · Ry(spin);
// models and cameras turn as Ry(heading) · Rz(roll) · Rx(pitch); a camera looks
// along its local -Z with +Y up, and its field of view is the vertical angle in
// degrees. Names ending in Degrees take degrees, those ending in Radians
// radians. Status results: 0 success, 1 failure with the outputs untouched.
#pragma once

#include <cmath>
#include <cstdint>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "u/math/u_math_scalar.h"

struct U_dvec3 {
  double x = 0, y = 0, z = 0;

  static constexpr U_dvec3 zero() { return {0, 0, 0}; }
  static constexpr U_dvec3 unitX() { return {1, 0, 0}; }
  static constexpr U_dvec3 unitY() { return {0, 1, 0}; }
  static constexpr U_dvec3 unitZ() { return {0, 0, 1}; }
  static constexpr U_dvec3 ones() { return {1, 1, 1}; }
  // The world's up direction.
  static constexpr U_dvec3 up() { return {0, 1, 0}; }

  constexpr U_dvec3 operator+(const U_dvec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr U_dvec3 operator-(const U_dvec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr U_dvec3 operator-() const { return {-x, -y, -z}; }
  constexpr U_dvec3 operator*(double s) const { return {x * s, y * s, z * s}; }
  constexpr U_dvec3 operator/(double s) const { return {x / s, y / s, z / s}; }
  constexpr bool operator==(const U_dvec3& o) const = default;
  constexpr double dot(const U_dvec3& o) const { return x * o.x + y * o.y + z * o.z; }
  constexpr U_dvec3 cross(const U_dvec3& o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
  constexpr double lengthSquared() const { return dot(*this); }
  double length() const { return std::sqrt(lengthSquared()); }

  // A new map {[x x] [y y] [z z]} of three reals; the caller owns its one
  // reference.
  U_map* toMap() const;
};

// Four doubles, as the renderer's homogeneous points and colours keep them.
struct U_dvec4 {
  double x = 0, y = 0, z = 0, w = 0;

  constexpr bool operator==(const U_dvec4& o) const = default;
};

// An orientation: a unit quaternion, scalar first.
struct U_fori {
  float w = 1, x = 0, y = 0, z = 0;

  static constexpr U_fori identity() { return {1, 0, 0, 0}; }
  constexpr U_fori conjugate() const { return {w, -x, -y, -z}; }
  constexpr U_fori operator-() const { return {-w, -x, -y, -z}; }
  constexpr bool operator==(const U_fori& o) const = default;
};

// The spatial half of U_math; the scalar helpers are in u_math_scalar.h.
namespace U_math {

// Angles.
double degreesToRadians(double degrees);
float degreesToRadians(float degrees);
double radiansToDegrees(double radians);
float radiansToDegrees(float radians);
// The same angle in [-180, 180); NaN stays NaN.
double wrapDegrees180(double degrees);
// The same angle in [0, 360); NaN stays NaN.
double wrapDegrees360(double degrees);
// True when a and b differ by at most the tolerance, across the wrap too.
bool anglesWithinDegrees(double a, double b, double toleranceDegrees);
// The nearest multiple of the step, in [-180, 180). A step too small to
// count in 32 bits (0 included) leaves the angle wrapped but unrounded.
double roundDegreesWrapped(double degrees, double stepDegrees);

// Orientations from angles and axes.
void quaternionAboutXRadians(U_fori& out, double radians);
void quaternionAboutYRadians(U_fori& out, double radians);
void quaternionAboutZRadians(U_fori& out, double radians);
void quaternionAboutXDegrees(U_fori& out, double degrees);
void quaternionAboutYDegrees(U_fori& out, double degrees);
void quaternionAboutZDegrees(U_fori& out, double degrees);
// The axis must have unit length: it is not normalised here.
void quaternionFromAxisAngleDegrees(U_fori& out, const U_dvec3& axis, double degrees);
void quaternionFromAxisAngleDegrees(U_fori& out, const glm::vec3& axis, float degrees);
void quaternionFromHprRadians(U_fori& out, double heading, double pitch, double roll);
void quaternionFromHprDegrees(U_fori& out, double heading, double pitch, double roll);
void quaternionFromPanTiltSpinRadians(U_fori& out, double pan, double tilt, double spin);
void quaternionFromPanTiltSpinDegrees(U_fori& out, double pan, double tilt, double spin);
// The same rotation built as a product of single-axis turns.
void quaternionFromPanTiltSpinProductRadians(U_fori& out, double pan, double tilt, double spin);
void quaternionFromPanTiltSpinProductDegrees(U_fori& out, double pan, double tilt, double spin);
// From the rotated X, Y and Z axes (the columns of a rotation matrix); the
// result is normalised. Axes that describe no rotation give the identity.
void quaternionFromAxes(U_fori& out, const U_dvec3& xAxis, const U_dvec3& yAxis, const U_dvec3& zAxis);
// The camera orientation at eye whose -Z points at target, +Y upward. An
// eye equal to the target gives the identity.
void quaternionLookAt(U_fori& out, const U_dvec3& eye, const U_dvec3& target);
// Keeps the heading, drops pitch and roll.
void levelQuaternion(U_fori& q);
// Keeps the forward (+Z) axis and turns about it so that the up axis comes
// as close to (0, 1, 0) as it can; a vertical forward axis stays as it is.
void lookRotation(U_fori& q);

// Using orientations.
// out = second · first: apply first, then second. out may be either input.
void multiplyQuaternions(const U_fori& first, const U_fori& second, U_fori& out);
void rotateByQuaternion(const U_dvec3& v, const U_fori& q, U_dvec3& out);
void rotateFloatVectorByQuaternion(const glm::vec3& v, const U_fori& q, glm::vec3& out);
void axesFromQuaternion(const U_fori& q, U_dvec3& xAxis, U_dvec3& yAxis, U_dvec3& zAxis);
void axesFromQuaternion(const U_fori& q, glm::vec3& xAxis, glm::vec3& yAxis, glm::vec3& zAxis);
// Column-major: the rotated axes scaled by scale.x, .y, .z, then translation.
void transformMatrixFromQuaternion(const U_fori& q, glm::mat4& out, const U_dvec3& translation, const U_dvec3& scale);
// The rotation angle between two orientations, in [0, π]; q and -q are 0 apart.
double angleBetweenQuaternionsRadians(const U_fori& q, const U_fori& p);
double angleBetweenQuaternionsDegrees(const U_fori& q, const U_fori& p);
// Equal within 1e-6, or opposite with w near 0.
bool quaternionsEquivalent(const U_fori& q, const U_fori& p);

// Angles from orientations and directions.
void hprRadiansFromQuaternion(const U_fori& q, double& heading, double& pitch, double& roll);
void hprDegreesFromQuaternion(const U_fori& q, double& heading, double& pitch, double& roll);
void directionFromPanTiltRadians(U_dvec3& out, double pan, double tilt);
void directionFromPanTiltDegrees(U_dvec3& out, double pan, double tilt);
// 1 for a zero or NaN direction.
int panTiltDegreesFromDirection(const U_dvec3& d, double& pan, double& tilt);
int pitchRollRadiansFromDirection(const U_dvec3& d, double& pitch, double& roll);
int pitchRollDegreesFromDirection(const U_dvec3& d, double& pitch, double& roll);
int pitchRollDegreesFromPanTiltDegrees(double& pitch, double& roll, double pan, double tilt);
// 1 when the direction is vertical (or NaN).
int headingPitchDegreesFromRotatedZUnitVector(double& heading, double& pitch, const U_dvec3& d);

// Camera. Viewport positions are pixels from the top-left corner, y down;
// the viewport is (width, height). 1 when the point is not at least 1e-6 in
// front of the camera or the view is degenerate (zero height, a field of
// view without a finite tangent).
int viewportPosFromPoint(glm::dvec2& out, double fovDegrees, const glm::dvec2& viewport, const U_dvec3& cameraPos,
                         const U_fori& orientation, const U_dvec3& point);
int rayFromCameraAndViewportPos(U_dvec3& out, const glm::dvec2& viewportPos, double fovDegrees,
                                const glm::dvec2& viewport, const U_dvec3& cameraPos, const U_fori& orientation);
int pixelsPerUnitAtPoint(double& out, const U_dvec3& point, double viewportHeight, const U_dvec3& cameraPos,
                         const U_fori& orientation, double fovDegrees);
// Moves the point on the sphere about the camera through it, so that it
// appears offset by the given pixels.
int positionAtOffsetByDeltaPoints(U_dvec3& out, const U_dvec3& point, const glm::dvec2& pixelOffset,
                                  const U_dvec3& cameraPos, const U_fori& orientation, double fovDegrees,
                                  const glm::dvec2& viewport);

// Exact tests on integer points. Exact for coordinates within ±2^29 (the
// terrain keeps to ±20000); never overflows for any 32-bit input.
bool isCounterClockwise(glm::ivec2 a, glm::ivec2 b, glm::ivec2 c);
// 0 clockwise, 1 counter-clockwise, 2 collinear.
int orientation(glm::ivec2 a, glm::ivec2 b, glm::ivec2 c);
// P strictly inside the circle through A, B, C taken counter-clockwise.
bool inCircle(glm::ivec2 a, glm::ivec2 b, glm::ivec2 c, glm::ivec2 p);
bool inCircleAnyOrder(glm::ivec2 a, glm::ivec2 b, glm::ivec2 c, glm::ivec2 p);
// Segments AB and CD share at least one point.
bool lineSegmentIntersectsLineSegmentOrEndPoint(glm::ivec2 a, glm::ivec2 b, glm::ivec2 c, glm::ivec2 d);
bool pointOnSegment(glm::ivec2 p, glm::ivec2 a, glm::ivec2 b);
bool pointInTriangleOrOnEdge(glm::ivec2 p, glm::ivec2 a, glm::ivec2 b, glm::ivec2 c);
// Height at P of the plane through (A, hA), (B, hB), (C, hC); 1 when the
// corners are (nearly) collinear.
int heightOnPlane(float& out, glm::ivec2 p, glm::ivec2 a, glm::ivec2 b, glm::ivec2 c, float heightA, float heightB,
                  float heightC);
bool rectInsideOrEmpty(glm::ivec2 innerOrigin, glm::ivec2 innerSize, glm::ivec2 outerOrigin, glm::ivec2 outerSize);

// Real geometry.
// Distance from P to segment AB; t is the parameter of the nearest point.
double distanceToLineSegment(double& t, const glm::dvec2& a, const glm::dvec2& b, const glm::dvec2& p);
// True with the overlap when the rectangles overlap; else A's origin, size 0.
bool intersectRects(const glm::dvec2& aOrigin, const glm::dvec2& aSize, const glm::dvec2& bOrigin,
                    const glm::dvec2& bSize, glm::dvec2& outOrigin, glm::dvec2& outSize);
bool intersectRects(glm::ivec2 aOrigin, glm::ivec2 aSize, glm::ivec2 bOrigin, glm::ivec2 bSize, glm::ivec2& outOrigin,
                    glm::ivec2& outSize);
// 1 when the ray is parallel to the plane or the plane is behind it.
int rayPlaneIntersection(U_dvec3& out, const U_dvec3& origin, const U_dvec3& direction, const U_dvec3& planePoint,
                         const U_dvec3& planeNormal);
// 1 when the ray misses. One-sided: only triangles whose normal AB × AC
// faces the ray count.
int rayTriangleIntersection(U_dvec3& out, const U_dvec3& origin, const U_dvec3& direction, const U_dvec3& a,
                            const U_dvec3& b, const U_dvec3& c, bool oneSided);

}  // namespace U_math
