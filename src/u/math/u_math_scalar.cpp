// Scalar helpers of U_math: interpolation, rounding, snapping, powers of two,
// NaN tests and script division.
#include "u/math/u_math_scalar.h"

#include <bit>
#include <cmath>

namespace U_math {

namespace {

// The clamped position of x in [x0, x1] as a fraction. Written so that a NaN x
// fails both comparisons and lands on x1.
double clampedFraction(double x0, double x1, double x) {
  double c = x0 > x ? x0 : x;
  if (!(c < x1)) c = x1;
  return (c - x0) / (x1 - x0);
}

// Up to six decimals the floored value is multiplied by a decimal step rather
// than divided by a power of ten: printed reals (~f) depend on the exact result.
constexpr double kPowersOfTen[] = {1.0, 10.0, 100.0, 1000.0, 10000.0, 100000.0, 1000000.0};
constexpr double kDecimalSteps[] = {1.0, 0.1, 0.01, 0.001, 0.0001, 0.00001, 0.000001};
constexpr uint32_t kNumDecimalSteps = sizeof(kDecimalSteps) / sizeof(kDecimalSteps[0]);
constexpr uint32_t kMaxDecimals = 15;
constexpr double kTwoTo63 = 9223372036854775808.0;

}  // namespace

double interp(double x0, double x1, double y0, double y1, double x) {
  return clampedFraction(x0, x1, x) * (y1 - y0) + y0;
}

double interpPow(double x0, double x1, double y0, double y1, double x, double power) {
  return std::pow(clampedFraction(x0, x1, x), power) * (y1 - y0) + y0;
}

// Plain double arithmetic, as every caller's results are stated in it: 2.675
// to two decimals gives 2.68 (2.675 * 100 is 267.5 in doubles), and a price of
// 10.995 rounds to 11.00. More than 15 decimals, or a scaled value that is not
// finite or lies outside the 64-bit integer range, leaves x as it is (it has
// no more decimals than that; flooring and scaling back would only add error).
double roundToDecimals(double x, uint32_t decimals) {
  if (decimals > kMaxDecimals) return x;
  if (decimals < kNumDecimalSteps) {
    double scaled = x * kPowersOfTen[decimals] + 0.5;
    if (!(std::fabs(scaled) < kTwoTo63)) return x;
    return std::floor(scaled) * kDecimalSteps[decimals];
  }
  double a = std::pow(10.0, static_cast<double>(decimals));
  double scaled = a * x + 0.5;
  if (!(std::fabs(scaled) < kTwoTo63)) return x;
  return std::floor(scaled) / a;
}

double roundToHundredths(double x) { return std::floor(x * 100.0 + 0.5) / 100.0; }

double roundToMillionths(double x) { return std::floor(x * 1000000.0 + 0.5) / 1000000.0; }

double snapToMultiple(double a, double step, double tolerance) {
  double r = std::fmod(a, step);
  double base = a - r;
  if (std::fabs(r) < tolerance) return base;
  if (std::fabs(r) >= step - tolerance) return r >= 0 ? base + step : base - step;
  return a;
}

bool isPowerOfTwo(uint32_t v) { return std::has_single_bit(v); }

int floorPowerOfTwo(uint32_t* out, uint32_t n) {
  if (n == 0) return 1;
  *out = std::bit_floor(n);
  return Ok;
}

int ceilPowerOfTwo(uint32_t* out, uint32_t n) {
  if (n > (uint32_t(1) << 31)) return 1;
  *out = n <= 1 ? 1 : std::bit_ceil(n);
  return Ok;
}

bool isNaN(double x) { return std::isnan(x); }
bool finite(double x) { return std::isfinite(x); }

namespace {

// One step of integer division: Ok and the quotient, truncated toward zero;
// 1 for the divisor 0 and for -2147483648 / -1, whose quotient does not fit
// (the machine instruction traps on both).
int divideInts(int32_t a, int32_t b, int32_t* out) {
  if (b == 0 || (b == -1 && a == INT32_MIN)) return 1;
  *out = a / b;
  return Ok;
}

}  // namespace

U_val divideValues(const U_array& values) {
  uint32_t n = values.length();
  if (n < 2) return U_val();
  U_val first = values.elementAsValue(0);
  if (!first.isNumber()) return U_val();
  bool real = first.isDouble();
  int32_t intQuotient = real ? 0 : first.u_.i;
  double realQuotient = real ? first.u_.d : 0.0;
  for (uint32_t i = 1; i < n; ++i) {
    U_val divisor = values.elementAsValue(i);
    if (!divisor.isNumber()) return U_val();
    if (!real && divisor.isDouble()) {
      real = true;
      realQuotient = intQuotient;
    }
    if (real) {
      realQuotient /= divisor.isDouble() ? divisor.u_.d : static_cast<double>(divisor.u_.i);
    } else {
      if (divideInts(intQuotient, divisor.u_.i, &intQuotient) != Ok) return U_val();
    }
  }
  return real ? U_val(realQuotient) : U_val(static_cast<int>(intQuotient));
}

}  // namespace U_math
