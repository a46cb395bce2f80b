// Scalar helpers of U_math shared across the program: interpolation, decimal
// rounding, snapping, powers of two, minimum and maximum, NaN tests, and the
// division that the script functions / and div perform.
#pragma once

#include <cstdint>

#include "u/value/u_val.h"

namespace U_math {

// Maps x, clamped to [x0, x1], linearly onto [y0, y1]. A NaN x gives y1; an
// empty interval (x0 == x1) gives NaN.
double interp(double x0, double x1, double y0, double y1, double x);
// As interp, with the normalised position raised to the power first.
double interpPow(double x0, double x1, double y0, double y1, double x, double power);

// Rounds halves up: roundToDecimals(-2.5, 0) is -2. NaN, infinities, more
// than 15 decimals and values too large to have that many decimals come back
// unchanged.
double roundToDecimals(double x, uint32_t decimals);
// Half up to hundredths and to millionths, scaled back by division so that
// the result is the double nearest the decimal (0.0762, not
// 0.07619999999999999 as multiplying by 0.000001 gives).
double roundToHundredths(double x);
double roundToMillionths(double x);

// Moves a to the nearest multiple of step when it lies within tolerance of it.
double snapToMultiple(double a, double step, double tolerance);

bool isPowerOfTwo(uint32_t v);
// Ok and the largest power of two not above n; 1 for n = 0.
int floorPowerOfTwo(uint32_t* out, uint32_t n);
// Ok and the smallest power of two not below n (1 for 0 and 1); 1 when that
// power does not fit in 32 bits.
int ceilPowerOfTwo(uint32_t* out, uint32_t n);

inline int32_t maxInt(int32_t a, int32_t b) { return a > b ? a : b; }
inline int32_t minInt(int32_t a, int32_t b) { return a < b ? a : b; }
inline uint32_t maxUnsigned(uint32_t a, uint32_t b) { return a > b ? a : b; }
inline uint32_t minUnsigned(uint32_t a, uint32_t b) { return a < b ? a : b; }
inline uint32_t maxOf3Unsigned(uint32_t a, uint32_t b, uint32_t c) { return maxUnsigned(maxUnsigned(a, b), c); }

bool isNaN(double x);
// False for infinities and NaN.
bool finite(double x);

// The quotient of the argument values of / and div: integer division
// (truncating toward zero) while every value is an integer, real division
// once a real appears. Undefined for fewer than two values, a value that is
// not a number, an integer division by 0, or -2147483648 divided by -1.
U_val divideValues(const U_array& values);

}  // namespace U_math
