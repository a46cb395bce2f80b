// 2D transforms: [angle tx ty scale] arrays mapping points, angles and
// lengths, and back.
#include "k/platform/support/k_transform2d.h"

#include <cmath>
#include <numbers>

#include "u/array/u_array.h"
#include "u/base/u_unit_test.h"
#include "u/math/u_math.h"
#include "u/text/u_self_test_checks.h"

namespace {

// What every inverse answers for a division by a scale of (nearly) 0.
constexpr double kInverseFallback = 1000000;

// The four array elements unpacked, in index order 0 to 3.
struct Transform {
  double angle = 0;
  double tx = 0;
  double ty = 0;
  double scale = 0;
};

// Fills a local copy first, so that out stays untouched when an element does not read as a real. A
// null array fails as well. Every operation calls this before it writes anything, which is how a
// broken transform is left unchanged.
int readTransform(const U_array* t, Transform* out) {
  if (!t) return 1;
  Transform read;
  if (t->getDoubleAtIndex(0, &read.angle) != Ok || t->getDoubleAtIndex(1, &read.tx) != Ok ||
      t->getDoubleAtIndex(2, &read.ty) != Ok || t->getDoubleAtIndex(3, &read.scale) != Ok)
    return 1;
  *out = read;
  return Ok;
}

double radians(double degrees) { return degrees * std::numbers::pi / 180; }

}  // namespace

namespace K {

// The fallback ignores the signs of a and b. The limit itself still divides: 1 / -0.000001 gives
// -1000000, whereas 0.0000005 gives the fallback.
double safeDivide(double a, double b, double fallback) { return std::fabs(b) < 0.000001 ? fallback : a / b; }

// The push order is the index order readTransform relies on. The caller takes over the new array,
// as the self-test does by putting it in a U_val.
U_array* newTransform2d(double angle, double tx, double ty, double scale) {
  U_array* t = new U_array();
  for (double element : {angle, tx, ty, scale}) t->pushDouble(element);
  return t;
}

// Rotates, then scales, then adds the offset. With [90 1 2 10] the point (100, 50) turns to (-50,
// 100), grows to (-500, 1000) and lands on (-499, 1002).
int applyTransform2d(double* outX, double* outY, double x, double y, const U_array* t) {
  Transform f;
  if (readTransform(t, &f) != Ok) return 1;
  double c = std::cos(radians(f.angle)), s = std::sin(radians(f.angle));
  *outX = (c * x - s * y) * f.scale + f.tx;
  *outY = (s * x + c * y) * f.scale + f.ty;
  return Ok;
}

// Undoes the steps in reverse order: offset, scale, rotation. With [90 1 2 10], (-499, 1002)
// becomes (-50, 100) and turns back to (100, 50).
int applyInverseTransform2d(double* outX, double* outY, double x, double y, const U_array* t) {
  Transform f;
  if (readTransform(t, &f) != Ok) return 1;
  // The fallback replaces the coordinate before the turn back, so with a scale near 0 the outputs
  // are 1000000 each only when the angle is 0.
  double u = safeDivide(x - f.tx, f.scale, kInverseFallback);
  double v = safeDivide(y - f.ty, f.scale, kInverseFallback);
  double c = std::cos(radians(-f.angle)), s = std::sin(radians(-f.angle));
  *outX = c * u - s * v;
  *outY = s * u + c * v;
  return Ok;
}

// Scale and offset play no part. At 180 degrees, 225 gives 405, wrapped to 45.
int transformedAngle(double* out, double angle, const U_array* t) {
  Transform f;
  if (readTransform(t, &f) != Ok) return 1;
  *out = U_math::wrapDegrees360(f.angle + angle);
  return Ok;
}

// At 180 degrees, 10 gives -170, wrapped to 190.
int inverseTransformedAngle(double* out, double angle, const U_array* t) {
  Transform f;
  if (readTransform(t, &f) != Ok) return 1;
  *out = U_math::wrapDegrees360(angle - f.angle);
  return Ok;
}

// A length has no direction or place, so only the scale counts; a negative scale gives a negative
// length.
int transformedLength(double* out, double length, const U_array* t) {
  Transform f;
  if (readTransform(t, &f) != Ok) return 1;
  *out = length * f.scale;
  return Ok;
}

int inverseTransformedLength(double* out, double length, const U_array* t) {
  Transform f;
  if (readTransform(t, &f) != Ok) return 1;
  *out = safeDivide(length, f.scale, kInverseFallback);
  return Ok;
}

// Changes the array in place and writes only the angle. The offset is kept, so the turn is about
// the point that (0, 0) maps to.
int rotateTransform2d(U_array* t, double degrees) {
  Transform f;
  if (readTransform(t, &f) != Ok) return 1;
  t->setDoubleAtIndex(0, U_math::wrapDegrees360(f.angle + degrees));
  return Ok;
}

// Also leaves the offset alone: (0, 0) keeps its image and everything else moves toward or away
// from it.
int scaleTransform2d(U_array* t, double factor) {
  Transform f;
  if (readTransform(t, &f) != Ok) return 1;
  t->setDoubleAtIndex(3, f.scale * factor);
  return Ok;
}

// The new offset is the image of (dx, dy) under the old transform. With [180 1 2 100] a move by
// (0.9, 0.3) takes the offset to (1 - 90, 2 - 30) = (-89, -28). Both values come from the copy in
// f, so writing tx first does not disturb ty.
int translateTransform2d(U_array* t, double dx, double dy) {
  Transform f;
  if (readTransform(t, &f) != Ok) return 1;
  double c = std::cos(radians(f.angle)), s = std::sin(radians(f.angle));
  t->setDoubleAtIndex(1, f.tx + c * (f.scale * dx) - s * (f.scale * dy));
  t->setDoubleAtIndex(2, f.ty + c * (f.scale * dy) + s * (f.scale * dx));
  return Ok;
}

double difference(double a, double b) { return b - a; }

// ---- Self-test ----------------------------------------------------------------------

namespace {

// Equal at two decimals.
int expectRound2(double was, double expected, const char16_t* what) {
  // Rounding hides the tiny remainder that the cosine of 90 degrees leaves in floating point.
  return testReal(std::round(was * 100) / 100, expected, what);
}

int expectPoint(const U_array* t, double x, double y, double expectedX, double expectedY, const char16_t* what) {
  double outX = 0, outY = 0;
  return testInt(applyTransform2d(&outX, &outY, x, y, t), Ok, what) || expectRound2(outX, expectedX, what) ||
         expectRound2(outY, expectedY, what);
}

}  // namespace

int test2dTransform() {
  // held owns the array and t only points into it. The steps below change this one transform in
  // turn, so each expected point depends on all the steps before it.
  U_val held(false, newTransform2d(90, 1, 2, 10));
  U_array* t = held.getArrayZ();
  if (expectPoint(t, 100, 50, -499, 1002, u"rotated 90, offset (1, 2), scale 10")) return 1;
  if (scaleTransform2d(t, 10) != Ok || expectPoint(t, 100, 50, -4999, 10002, u"scaled by 10")) return 1;
  // The transform is now [180 1 2 100]: (-100, -50) times 100 plus the offset gives (-9999,
  // -4998).
  if (rotateTransform2d(t, 90) != Ok || expectPoint(t, 100, 50, -9999, -4998, u"rotated by 90 more")) return 1;
  if (translateTransform2d(t, 0.9, 0.3) != Ok || expectPoint(t, 100, 50, -10089, -5028, u"translated")) return 1;
  double a = 0, b = 0;
  if (transformedAngle(&a, 45, t) != Ok || expectRound2(a, 225, u"the angle 45") ||
      transformedAngle(&a, 225, t) != Ok || expectRound2(a, 45, u"the angle 225") ||
      transformedLength(&a, 7.5, t) != Ok || expectRound2(a, 750, u"the length 7.5"))
    return 1;
  if (applyInverseTransform2d(&a, &b, -10089, -5028, t) != Ok || expectRound2(a, 100, u"inverse x") ||
      expectRound2(b, 50, u"inverse y"))
    return 1;
  if (inverseTransformedAngle(&a, 10, t) != Ok || expectRound2(a, 190, u"the inverse of the angle 10") ||
      inverseTransformedLength(&a, 1, t) != Ok || expectRound2(a, 0.01, u"the inverse of the length 1"))
    return 1;
  if (expectRound2(difference(50, 1000), 950, u"difference")) return 1;
  // A scale of 0: every division by it gives the fallback.
  U_val flat(false, newTransform2d(0, 0, 0, 0));
  if (inverseTransformedLength(&a, 1, flat.getArrayZ()) != Ok || expectRound2(a, 1000000, u"inverse length, scale 0") ||
      applyInverseTransform2d(&a, &b, 5, 7, flat.getArrayZ()) != Ok ||
      expectRound2(a, 1000000, u"inverse x, scale 0") || expectRound2(b, 1000000, u"inverse y, scale 0"))
    return 1;
  // A transform with an element that is no real changes nothing.
  U_val broken = U_val::newArray({U_val(1.0), U_val(u"x"), U_val(2.0), U_val(3.0)});
  // A value no conversion here would give, to show that the failing call did not write its output.
  a = 42;
  if (testInt(transformedLength(&a, 1, broken.getArrayZ()), 1, u"a text element") ||
      testReal(a, 42, u"the output left alone") ||
      testInt(rotateTransform2d(broken.getArrayZ(), 5), 1, u"rotating a broken transform") ||
      testReal(broken.getArrayZ()->doubleAtIndex(0), 1, u"its angle unchanged"))
    return 1;
  return testReal(safeDivide(1, 0.0000005, 7), 7, u"safeDivide below 1e-6") ||
         testReal(safeDivide(1, -0.000001, 7), -1000000, u"safeDivide at -1e-6");
}

}  // namespace K

U_REGISTER_SELF_TEST(K, test2dTransform);
