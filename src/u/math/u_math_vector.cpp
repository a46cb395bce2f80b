// Angles and orientations: unit conversion and wrapping, building U_fori
// orientations from angles and axes, applying them, and taking heading,
// pitch, roll, pan and tilt back out of orientations and directions.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "u/math/u_math.h"
#include "u/math/u_math_constants.h"

using namespace U_mathConstants;

namespace {

// Doubles are computed first and stored as the nearest floats.
void setFori(U_fori& out, double w, double x, double y, double z) { out = {float(w), float(x), float(y), float(z)}; }

// Needed beside the tests for zero and for small components, since a comparison such as NaN == 0
// or NaN < 1e-6 is false and would let NaN through.
bool hasNaN(const U_dvec3& d) { return std::isnan(d.x) || std::isnan(d.y) || std::isnan(d.z); }

// Brings an angle just beyond ±π (as 2·atan2 can give) back into [-π, π].
double withinPi(double a) {
  // One turn is enough, as 2·atan2 stays within ±2π: 3π/2 becomes -π/2.
  if (a > kPi) return a - kTwoPi;
  if (a < -kPi) return a + kTwoPi;
  return a;
}

}  // namespace

// ---- Angles ----

double U_math::degreesToRadians(double degrees) { return degrees * kDegreesToRadians; }
float U_math::degreesToRadians(float degrees) { return degrees * kDegreesToRadiansF; }
double U_math::radiansToDegrees(double radians) { return radians * kRadiansToDegrees; }
float U_math::radiansToDegrees(float radians) { return radians * kRadiansToDegreesF; }

// The result lies in [-180, 180), so 180 itself comes back as -180. fmod keeps the sign of its
// argument: -190 stays -190 and becomes 170, while 540 leaves 180 and becomes -180.
double U_math::wrapDegrees180(double degrees) {
  double r = std::fmod(degrees, 360.0);
  // Written as a negation, so NaN takes this branch too and simply stays NaN.
  if (!(r >= 0)) r += 360.0;
  if (r >= 180.0) r -= 360.0;
  return r;
}

// The result lies below 360 and is not negative: -90 gives 270 and 720 gives 0. NaN fails both
// comparisons and is returned as NaN.
double U_math::wrapDegrees360(double degrees) {
  double r = std::fmod(degrees, 360.0);
  if (r < 0) r += 360.0;
  // A tiny negative remainder rounds up to exactly 360 when 360 is added.
  if (r >= 360.0) r = 0;
  return r;
}

// Both angles are wrapped first, so whole turns do not matter. If the plain difference is too
// large, the lower side is tried one turn up: 179 and -179 differ by 358, but -179 + 360 - 179 =
// 2. A NaN angle makes each comparison false and so the answer false.
bool U_math::anglesWithinDegrees(double a, double b, double toleranceDegrees) {
  double d = wrapDegrees180(a), e = wrapDegrees180(b);
  if (std::fabs(d - e) <= toleranceDegrees) return true;
  if (d >= 0) return toleranceDegrees >= std::fabs(e + 360.0 - d);
  return toleranceDegrees >= std::fabs(d + 360.0 - e);
}

// Rounds to the nearest multiple of the step, halves up, after bringing the angle into one turn:
// 350 with step 45 gives floor(7.78 + 0.5) = 8, so 360, which wraps to 0. A step of 0 makes the
// quotient infinite or NaN, and the angle is then only wrapped, not rounded.
double U_math::roundDegreesWrapped(double degrees, double stepDegrees) {
  double r = std::fmod(degrees, 360.0);
  if (r < 0) r += 360.0;
  double k = std::floor(r / stepDegrees + 0.5);
  // Converting a quotient outside the 32-bit range would be undefined.
  if (!(k >= double(INT32_MIN) && k <= double(INT32_MAX))) return wrapDegrees180(degrees);
  return wrapDegrees180(double(int32_t(k)) * stepDegrees);
}

// ---- Orientations from angles and axes ----

void U_math::quaternionAboutXRadians(U_fori& out, double radians) {
  // A turn by an angle about a unit axis is stored as the cosine of half the angle in w and the
  // axis times the sine of half the angle in x, y, z. A quarter turn thus has w = x = 0.7071, and
  // a full turn gives w = -1, which is the same orientation as w = 1.
  setFori(out, std::cos(radians / 2), std::sin(radians / 2), 0, 0);
}
void U_math::quaternionAboutYRadians(U_fori& out, double radians) {
  setFori(out, std::cos(radians / 2), 0, std::sin(radians / 2), 0);
}
void U_math::quaternionAboutZRadians(U_fori& out, double radians) {
  setFori(out, std::cos(radians / 2), 0, 0, std::sin(radians / 2));
}
void U_math::quaternionAboutXDegrees(U_fori& out, double degrees) {
  // The constant halves and converts in one multiplication: 90 degrees become 0.785 radians.
  double half = degrees * kHalfDegreesToRadians;
  setFori(out, std::cos(half), std::sin(half), 0, 0);
}
void U_math::quaternionAboutYDegrees(U_fori& out, double degrees) {
  double half = degrees * kHalfDegreesToRadians;
  setFori(out, std::cos(half), 0, std::sin(half), 0);
}
void U_math::quaternionAboutZDegrees(U_fori& out, double degrees) {
  double half = degrees * kHalfDegreesToRadians;
  setFori(out, std::cos(half), 0, 0, std::sin(half));
}

// The axis is used as given and must have unit length for the result to be a unit quaternion,
// which axesFromQuaternion relies on.
void U_math::quaternionFromAxisAngleDegrees(U_fori& out, const U_dvec3& axis, double degrees) {
  double half = degrees * kHalfDegreesToRadians;
  double s = std::sin(half);
  setFori(out, std::cos(half), s * axis.x, s * axis.y, s * axis.z);
}

void U_math::quaternionFromAxisAngleDegrees(U_fori& out, const glm::vec3& axis, float degrees) {
  float half = degrees * float(kHalfDegreesToRadians);
  float s = std::sin(half);
  out = {std::cos(half), s * axis.x, s * axis.y, s * axis.z};
}

// Closed form of Ry(heading) · Rz(roll) · Rx(pitch): a vector is pitched about X first, then
// rolled about Z, then headed about Y. With roll and heading 0 it shrinks to (cp, sp, 0, 0), a
// plain turn about X. hprRadiansFromQuaternion inverts this order, so the two must change
// together.
void U_math::quaternionFromHprRadians(U_fori& out, double heading, double pitch, double roll) {
  double ch = std::cos(heading / 2), sh = std::sin(heading / 2);
  double cp = std::cos(pitch / 2), sp = std::sin(pitch / 2);
  double cr = std::cos(roll / 2), sr = std::sin(roll / 2);
  setFori(out, cr * ch * cp - sr * sh * sp, cr * ch * sp + sr * sh * cp, cr * sh * cp + sr * ch * sp,
          sr * ch * cp - cr * sh * sp);
}

void U_math::quaternionFromHprDegrees(U_fori& out, double heading, double pitch, double roll) {
  quaternionFromHprRadians(out, heading * kDegreesToRadians, pitch * kDegreesToRadians, roll * kDegreesToRadians);
}

// Closed form of Ry(pan) · Rx(tilt) · Ry(spin). Pan and spin turn about the same axis, so only
// their sum and difference appear: at tilt 0 the sine of the half tilt is 0 and pan 90 with spin
// 90 is simply a half turn about Y.
void U_math::quaternionFromPanTiltSpinRadians(U_fori& out, double pan, double tilt, double spin) {
  double cb = std::cos(tilt / 2), sb = std::sin(tilt / 2);
  setFori(out, cb * std::cos((pan + spin) / 2), sb * std::cos((pan - spin) / 2), cb * std::sin((pan + spin) / 2),
          sb * std::sin((spin - pan) / 2));
}

void U_math::quaternionFromPanTiltSpinDegrees(U_fori& out, double pan, double tilt, double spin) {
  quaternionFromPanTiltSpinRadians(out, pan * kDegreesToRadians, tilt * kDegreesToRadians, spin * kDegreesToRadians);
}

// Builds the orientation of quaternionFromPanTiltSpinRadians by multiplying three single turns.
// The self-tests compare the two forms, so a change to the convention of one has to be made in the
// other.
void U_math::quaternionFromPanTiltSpinProductRadians(U_fori& out, double pan, double tilt, double spin) {
  U_fori p, t, s;
  quaternionFromHprRadians(p, pan, 0, 0);
  quaternionFromHprRadians(t, 0, tilt, 0);
  quaternionFromHprRadians(s, spin, 0, 0);
  U_fori panTilt;
  // multiplyQuaternions applies its first argument first. Tilt therefore precedes pan here, and
  // spin, passed first below, acts before both.
  multiplyQuaternions(t, p, panTilt);    // Ry(pan) · Rx(tilt)
  multiplyQuaternions(s, panTilt, out);  // · Ry(spin)
}

void U_math::quaternionFromPanTiltSpinProductDegrees(U_fori& out, double pan, double tilt, double spin) {
  quaternionFromPanTiltSpinProductRadians(out, pan * kDegreesToRadians, tilt * kDegreesToRadians,
                                          spin * kDegreesToRadians);
}

// X, Y and Z are where the unit axes end up, that is, the columns of the rotation matrix. The
// component to divide by is chosen by size, so that the divisor does not come close to 0; the
// other three follow from sums or differences of mirrored matrix entries.
void U_math::quaternionFromAxes(U_fori& out, const U_dvec3& X, const U_dvec3& Y, const U_dvec3& Z) {
  double w, x, y, z;
  // For a rotation this is 4w². A half turn about X has diagonal 1, -1, -1 and gives 0, so w
  // cannot be the divisor; the second branch then finds k = 2 * sqrt(4) = 4 and x = 1.
  double s = X.x + Y.y + Z.z + 1;
  if (s > 0.001) {
    double k = 0.5 / std::sqrt(s);
    w = 0.25 / k;
    x = (Y.z - Z.y) * k;
    y = (Z.x - X.z) * k;
    z = (X.y - Y.x) * k;
  } else if (X.x > Y.y && X.x > Z.z) {
    double k = 2 * std::sqrt(1 + X.x - Y.y - Z.z);
    x = k / 4;
    y = (X.y + Y.x) / k;
    z = (X.z + Z.x) / k;
    w = (Y.z - Z.y) / k;
  } else if (Y.y > Z.z) {
    double k = 2 * std::sqrt(1 + Y.y - X.x - Z.z);
    x = (X.y + Y.x) / k;
    y = k / 4;
    z = (Y.z + Z.y) / k;
    w = (Z.x - X.z) / k;
  } else {
    double k = 2 * std::sqrt(1 + Z.z - X.x - Y.y);
    x = (X.z + Z.x) / k;
    y = (Y.z + Z.y) / k;
    z = k / 4;
    w = (X.y - Y.x) / k;
  }
  U_fori q;
  setFori(q, w, x, y, z);
  // Normalising also absorbs axes that are not quite unit or perpendicular. quaternionLookAt
  // depends on this when it looks straight up or down.
  float length = std::sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
  // Axes that are no rotation at all (zero, NaN) leave nothing to normalise.
  if (!(length > 0) || !std::isfinite(length)) {
    out = U_fori::identity();
    return;
  }
  out = {q.w / length, q.x / length, q.y / length, q.z / length};
}

// Turns the local -Z axis towards the target, keeping X horizontal. When eye and target coincide
// or the distance is not finite there is no direction, and the result is the identity.
void U_math::quaternionLookAt(U_fori& out, const U_dvec3& eye, const U_dvec3& target) {
  U_dvec3 v = target - eye;
  double length = v.length();
  if (!(length > 0) || !std::isfinite(length)) {
    out = U_fori::identity();
    return;
  }
  U_dvec3 f = v / length;
  // X is the view direction crossed with up, and Y is X crossed with the view direction. Looking
  // along (0, 0, -1) gives X = (1, 0, 0) and Y = (0, 1, 0), the identity.
  U_dvec3 X{-f.z, 0, f.x};
  U_dvec3 Y{-f.x * f.y, f.x * f.x + f.z * f.z, -f.y * f.z};
  // X and Y are as long as the view direction's horizontal part h. Taken
  // unscaled they are no rotation matrix and the camera comes out rolled, so
  // they are normalised; straight up or down (h = 0) they vanish and the
  // extraction alone gives the tilt by ±90° about X.
  double h = std::sqrt(f.x * f.x + f.z * f.z);
  if (h > 0) {
    X = X / h;
    Y = Y / h;
  }
  // Straight up, X and Y are zero and Z is (0, -1, 0): the extraction finds w = x = 0.5, which
  // normalises to 0.7071 each, a quarter turn about X.
  quaternionFromAxes(out, X, Y, -f);
}

// Makes the local Y axis point straight up and keeps the heading as far as possible. Of X and Z,
// the one nearer the horizontal, whose cross product with up is longer, supplies the heading.
// After a pitch of 90, Z is vertical and useless, but X is still (1, 0, 0), and the result is the
// identity.
void U_math::levelQuaternion(U_fori& q) {
  const U_dvec3 up = U_dvec3::up();
  U_dvec3 X, Y, Z;
  axesFromQuaternion(q, X, Y, Z);
  U_dvec3 xUp = X.cross(up), upZ = up.cross(Z);
  double c = xUp.lengthSquared(), e = upZ.lengthSquared();
  if (c > e) {
    // The limit is on a squared length, so it means 0.001 in length.
    if (!(c > 1e-6)) {
      q = U_fori::identity();
      return;
    }
    U_dvec3 newZ = xUp / std::sqrt(c);
    quaternionFromAxes(q, up.cross(newZ), up, newZ);
  } else {
    // NaN components fail the comparison above and this one, so they end here with the identity.
    if (!(e > 1e-6)) {
      q = U_fori::identity();
      return;
    }
    U_dvec3 newX = upZ / std::sqrt(e);
    quaternionFromAxes(q, newX, up, newX.cross(up));
  }
}

// ---- Using orientations ----

void U_math::multiplyQuaternions(const U_fori& a, const U_fori& b, U_fori& out) {
  // The product is b · a: a acts first, then b. Swapping the arguments gives another orientation
  // unless the turns commute.
  U_fori r{b.w * a.w - b.x * a.x - b.y * a.y - b.z * a.z, b.w * a.x + b.x * a.w + b.y * a.z - b.z * a.y,
           b.w * a.y - b.x * a.z + b.y * a.w + b.z * a.x, b.w * a.z + b.x * a.y - b.y * a.x + b.z * a.w};
  // Stored only once all four components are computed, so out may be the same object as a or b.
  out = r;
}

// Yields the columns of the rotation matrix, assuming a unit q. With w = z = 0.7071, a quarter
// turn about Z, X becomes (0, 1, 0). Each term multiplies two components, so q and -q give the
// same axes.
void U_math::axesFromQuaternion(const U_fori& q, U_dvec3& X, U_dvec3& Y, U_dvec3& Z) {
  double w = q.w, x = q.x, y = q.y, z = q.z;
  X = {1 - 2 * y * y - 2 * z * z, 2 * x * y + 2 * z * w, 2 * x * z - 2 * y * w};
  Y = {2 * x * y - 2 * z * w, 1 - 2 * x * x - 2 * z * z, 2 * y * z + 2 * x * w};
  Z = {2 * x * z + 2 * y * w, 2 * y * z - 2 * x * w, 1 - 2 * x * x - 2 * y * y};
}

void U_math::axesFromQuaternion(const U_fori& q, glm::vec3& X, glm::vec3& Y, glm::vec3& Z) {
  float w = q.w, x = q.x, y = q.y, z = q.z;
  X = {1 - 2 * y * y - 2 * z * z, 2 * x * y + 2 * z * w, 2 * x * z - 2 * y * w};
  Y = {2 * x * y - 2 * z * w, 1 - 2 * x * x - 2 * z * z, 2 * y * z + 2 * x * w};
  Z = {2 * x * z + 2 * y * w, 2 * y * z - 2 * x * w, 1 - 2 * x * x - 2 * y * y};
}

// The rotated vector is the sum of the turned axes weighted by the components of v. Its length is
// kept only as far as q has unit length.
void U_math::rotateByQuaternion(const U_dvec3& v, const U_fori& q, U_dvec3& out) {
  U_dvec3 X, Y, Z;
  axesFromQuaternion(q, X, Y, Z);
  out = X * v.x + Y * v.y + Z * v.z;
}

void U_math::rotateFloatVectorByQuaternion(const glm::vec3& v, const U_fori& q, glm::vec3& out) {
  glm::vec3 X, Y, Z;
  axesFromQuaternion(q, X, Y, Z);
  out = X * v.x + Y * v.y + Z * v.z;
}

// Composes translation · rotation · scale, so the scale acts along the object's own axes before it
// is turned.
void U_math::transformMatrixFromQuaternion(const U_fori& q, glm::mat4& out, const U_dvec3& translation,
                                           const U_dvec3& scale) {
  U_dvec3 X, Y, Z;
  axesFromQuaternion(q, X, Y, Z);
  // glm stores matrices by column. The last entry is 0 for the axes and 1 for the translation, so
  // that points are moved by it and directions are not.
  auto column = [](const U_dvec3& v, double s, float last) {
    return glm::vec4(float(v.x * s), float(v.y * s), float(v.z * s), last);
  };
  out[0] = column(X, scale.x, 0);
  out[1] = column(Y, scale.y, 0);
  out[2] = column(Z, scale.z, 0);
  out[3] = column(translation, 1, 1);
}

double U_math::angleBetweenQuaternionsRadians(const U_fori& q, const U_fori& p) {
  // Float components are only nearly unit: a float dot product of q with
  // itself can fall far enough below 1 to read as a turn of 0.06°. Taken in
  // double over the two lengths, q and -q come out at 0.
  double d = double(q.w) * p.w + double(q.x) * p.x + double(q.y) * p.y + double(q.z) * p.z;
  double lengths = std::sqrt((double(q.w) * q.w + double(q.x) * q.x + double(q.y) * q.y + double(q.z) * q.z) *
                             (double(p.w) * p.w + double(p.x) * p.x + double(p.y) * p.y + double(p.z) * p.z));
  if (lengths > 0) d /= lengths;
  // Rounding can leave d a hair beyond 1, where acos would return NaN.
  d = std::clamp(d, -1.0, 1.0);
  double t = 2 * std::acos(d);
  // q and -q are one orientation, so a turn beyond π is measured the other way round: d = -0.7071
  // gives 270 degrees and then 90. A zero quaternion leaves d at 0 and reads as 180 degrees.
  return t >= kPi ? kTwoPi - t : t;
}

double U_math::angleBetweenQuaternionsDegrees(const U_fori& q, const U_fori& p) {
  return angleBetweenQuaternionsRadians(q, p) * kRadiansToDegrees;
}

bool U_math::quaternionsEquivalent(const U_fori& q, const U_fori& p) {
  auto near = [](double a) { return std::fabs(a) < 1e-6; };
  if (near(q.w - p.w) && near(q.x - p.x) && near(q.y - p.y) && near(q.z - p.z)) return true;
  // A half turn about an axis equals a half turn about the opposite axis: (0, 1, 0, 0) and (0, -1,
  // 0, 0) match here.
  bool oppositeVector = near(q.x + p.x) && near(q.y + p.y) && near(q.z + p.z);
  return oppositeVector && (near(p.w) || near(q.w));
}

// ---- Angles from orientations and directions ----

void U_math::hprRadiansFromQuaternion(const U_fori& q, double& heading, double& pitch, double& roll) {
  double w = q.w, x = q.x, y = q.y, z = q.z;
  // Dividing by the squared length n lets q have other than unit length. The ratio 2t / n is the
  // sine of the roll, so the bounds of 0.499 take over at a sine of 0.998, a roll of about 86.4
  // degrees.
  double n = w * w + x * x + y * y + z * z;
  double t = x * y + z * w;
  if (n == 0) {  // no orientation at all: report it unturned rather than NaN
    heading = pitch = roll = 0;
  } else if (t > 0.499 * n) {
    // Near a quarter turn of roll, heading and pitch turn about one axis and cannot be told apart,
    // so heading takes both: heading 30 with pitch 20 comes back as 50 at roll 90, and as 10 at
    // roll -90.
    heading = withinPi(2 * std::atan2(x, w));
    pitch = 0;
    roll = kHalfPi;
  } else if (t < -0.499 * n) {
    heading = withinPi(-2 * std::atan2(x, w));
    pitch = 0;
    roll = -kHalfPi;
  } else {
    // Roll comes from asin and stays within ±90 degrees. A roll of 120 alone is therefore reported
    // as roll 60 with half turns of heading and pitch, the same orientation in other angles.
    heading = std::atan2(2 * y * w - 2 * x * z, x * x - y * y - z * z + w * w);
    roll = std::asin(2 * t / n);
    pitch = std::atan2(2 * x * w - 2 * y * z, -x * x + y * y - z * z + w * w);
  }
}

void U_math::hprDegreesFromQuaternion(const U_fori& q, double& heading, double& pitch, double& roll) {
  hprRadiansFromQuaternion(q, heading, pitch, roll);
  heading = toDegrees(heading);
  pitch = toDegrees(pitch);
  roll = toDegrees(roll);
}

// Turns +Y by the pan and tilt: tilt 90 gives +Z at pan 0 and +X at pan 90. Spin is passed as 0
// because it turns about +Y itself and cannot move the result.
void U_math::directionFromPanTiltRadians(U_dvec3& out, double pan, double tilt) {
  U_fori q;
  quaternionFromPanTiltSpinRadians(q, pan, tilt, 0);
  U_dvec3 d;
  rotateByQuaternion(U_dvec3::unitY(), q, d);
  // The quaternion holds floats and is only nearly unit, so the length is corrected here.
  out = d / d.length();
}

void U_math::directionFromPanTiltDegrees(U_dvec3& out, double pan, double tilt) {
  directionFromPanTiltRadians(out, pan * kDegreesToRadians, tilt * kDegreesToRadians);
}

// Pan is measured about Y from +Z, tilt from +Y, and the length of d does not matter: (0.5, 0,
// 0.5) gives 45 and 90. Returns 1 and leaves pan and tilt untouched when d is zero or has a NaN.
int U_math::panTiltDegreesFromDirection(const U_dvec3& d, double& pan, double& tilt) {
  if (hasNaN(d)) return 1;
  double p;
  if (d.x != 0) {
    p = std::atan2(d.x, d.z);
  } else if (d.y == 0 && d.z == 0) {
    return 1;
  } else {
    // The literal 0.0 replaces an x that may be -0.0, which would turn the pan of (0, 0, -1) from
    // 180 into -180. A vertical direction has no pan and gets 0.
    p = d.z != 0 ? std::atan2(0.0, d.z) : 0;
  }
  // h is not negative, so the tilt runs from 0 to 180 degrees.
  double h = std::sqrt(d.x * d.x + d.z * d.z);
  double t = (h != 0 || d.y != 0) ? std::atan2(h, d.y) : 0;
  pan = p * kRadiansToDegrees;
  tilt = t * kRadiansToDegrees;
  return 0;
}

// Finds the pitch and roll that, at heading 0, carry +Y onto d. Pitch alone decides z, as the roll
// about Z leaves it alone, and roll then follows from x and y: (-0.7071, 0.7071, 0) is pitch 0,
// roll 45. The limits of 1e-6 are absolute and so presume a d of about unit length.
int U_math::pitchRollRadiansFromDirection(const U_dvec3& d, double& pitch, double& roll) {
  if (hasNaN(d) || (d.x == 0 && d.y == 0 && d.z == 0)) return 1;
  if (std::fabs(d.y) >= 1e-6) {
    pitch = std::atan2(d.z, std::sqrt(d.y * d.y + d.x * d.x));
    // -0.0 would turn a straight-down direction's roll into -π.
    roll = std::atan2(d.x == 0 ? 0.0 : -d.x, d.y);
  } else if (std::fabs(d.x) >= 1e-6) {
    pitch = std::atan2(d.z, std::fabs(d.x));
    roll = d.x >= 0 ? -kHalfPi : kHalfPi;
  } else {
    pitch = d.z < 0 ? -kHalfPi : kHalfPi;
    roll = 0;
  }
  return 0;
}

int U_math::pitchRollDegreesFromDirection(const U_dvec3& d, double& pitch, double& roll) {
  // The locals keep the caller's pitch and roll unchanged on failure.
  double p, r;
  if (pitchRollRadiansFromDirection(d, p, r) != 0) return 1;
  pitch = toDegrees(p);
  roll = toDegrees(r);
  return 0;
}

int U_math::pitchRollDegreesFromPanTiltDegrees(double& pitch, double& roll, double pan, double tilt) {
  U_dvec3 d;
  directionFromPanTiltDegrees(d, pan, tilt);
  return pitchRollDegreesFromDirection(d, pitch, roll);
}

// Undoes heading and pitch applied to +Z. A positive pitch lowers +Z, hence the minus sign: (0,
// -0.7071, 0.7071) is pitch 45. A direction within 1e-6 of vertical carries no heading and returns
// 1 with the outputs untouched.
int U_math::headingPitchDegreesFromRotatedZUnitVector(double& heading, double& pitch, const U_dvec3& d) {
  if (hasNaN(d) || (std::fabs(d.x) < 1e-6 && std::fabs(d.z) < 1e-6)) return 1;
  heading = std::atan2(d.x, d.z) * kRadiansToDegrees;
  pitch = -std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z)) * kRadiansToDegrees;
  return 0;
}

// Removes the roll about the viewing axis but keeps the direction of Z, unlike levelQuaternion,
// which forces Y upright. A pure roll of 45 has Z = (0, 0, 1), so X becomes (1, 0, 0) and the
// result is the identity.
void U_math::lookRotation(U_fori& q) {
  U_dvec3 X, Y, Z;
  axesFromQuaternion(q, X, Y, Z);
  const double forwardLength = Z.length();
  if (!(forwardLength > 1e-9)) return;
  const U_dvec3 forward = Z / forwardLength;
  const U_dvec3 side = U_dvec3::up().cross(forward);
  const double sideLength = side.length();
  // A vertical or NaN forward axis gives no usable sideways direction, and q stays as it was.
  if (!(sideLength > 1e-6)) return;
  const U_dvec3 newX = side / sideLength;
  quaternionFromAxes(q, newX, forward.cross(newX), forward);
}
