// 2D transforms as the PDF back end keeps its page transform: a rotation, a
// uniform scale and an offset in one array of four reals [angle tx ty
// scale], angle in degrees counter-clockwise. A point (x, y) maps to
// ((cos a x - sin a y) s + tx, (sin a x + cos a y) s + ty); angles come back
// in [0, 360). Inverse operations divide by the scale through safeDivide with
// the fallback 1000000.
//
// Every operation answers Ok, or 1 when an element of the transform does not
// read as a real (nothing is then written or changed).
#pragma once

#include "u/value/u_val.h"

namespace K {

// a / b, or the fallback when |b| < 1e-6.
double safeDivide(double a, double b, double fallback);

U_array* newTransform2d(double angle, double tx, double ty, double scale);
int applyTransform2d(double* outX, double* outY, double x, double y, const U_array* t);
int applyInverseTransform2d(double* outX, double* outY, double x, double y, const U_array* t);
int transformedAngle(double* out, double angle, const U_array* t);
int inverseTransformedAngle(double* out, double angle, const U_array* t);
int transformedLength(double* out, double length, const U_array* t);
int inverseTransformedLength(double* out, double length, const U_array* t);
int rotateTransform2d(U_array* t, double degrees);
int scaleTransform2d(U_array* t, double factor);
// The offset moves by (dx, dy) in the transform's own rotated, scaled frame.
int translateTransform2d(U_array* t, double dx, double dy);
// b - a.
double difference(double a, double b);

// Built-in self-test (k_transform2d.cpp).
int test2dTransform();

}  // namespace K
