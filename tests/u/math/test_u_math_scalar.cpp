// Scalar helpers of U_math: interpolation, rounding, snapping, powers of two,
// minimum and maximum, NaN tests and script division.
#include <catch.hpp>

#include <cmath>
#include <cstdint>
#include <limits>

#include "u/math/u_math_scalar.h"
#include "u/value/u_intern.h"
#include "u/value/u_val.h"

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

}  // namespace

TEST_CASE("interp clamps x to the interval and maps it linearly", "[u_math]") {
  struct Case {
    // The position is (x - x0) / (x1 - x0), clamped to 0..1 and then mapped to y0..y1. For x =
    // -0.7 in -1..0 it is 0.3, which gives 3 on 0..10. The order of the comparisons in the clamp
    // matters, as NaN must end at y1.
    double x0, x1, y0, y1, x, expected;
  } cases[] = {
      {0, 1, 0, 10, 0.3, 3},     {-1, 0, 0, 10, -0.7, 3}, {-1, 1, 0, 10, -0.5, 2.5},
      {-1, 1, -10, 30, -0.5, 0}, {0, 1, 0, 10, -5, 0},  // below the interval
      {0, 1, 0, 10, 7, 10},                             // above it
      {0, 1, 10, 0, 0.25, 7.5},                         // falling range
      {2, 4, 0, 1, kNaN, 1},                            // NaN lands on y1
  };
  for (const Case& c : cases) {
    INFO("x0=" << c.x0 << " x1=" << c.x1 << " y0=" << c.y0 << " y1=" << c.y1 << " x=" << c.x);
    CHECK(U_math::roundToDecimals(U_math::interp(c.x0, c.x1, c.y0, c.y1, c.x), 2) == Approx(c.expected));
  }
  // An interval of zero width makes the position 0/0, and the clamp does not hide that: the result
  // is NaN.
  CHECK(std::isnan(U_math::interp(1, 1, 0, 10, 1)));
}

TEST_CASE("interpPow raises the clamped position to the power", "[u_math]") {
  CHECK(U_math::interpPow(0, 1, 0, 10, 0.5, 2) == Approx(2.5));
  // The position is 0.5, its cube 0.125, and 0.125 · 8 is 1.
  CHECK(U_math::interpPow(0, 2, 0, 8, 1, 3) == Approx(1.0));
  // The clamp has to come before the power: an unclamped position of 2 would be squared to 4 and
  // give 40.
  CHECK(U_math::interpPow(0, 1, 0, 10, 2, 2) == Approx(10.0));
  CHECK(U_math::interpPow(0, 1, 0, 10, kNaN, 2) == Approx(10.0));
}

TEST_CASE("roundToDecimals rounds halves up", "[u_math]") {
  struct Case {
    double x;
    uint32_t n;
    // Halves go towards positive infinity, as floor(x + 0.5) does, and not away from zero: -2.5
    // becomes floor(-2.0) = -2, and -0.125 to two decimals becomes -12 hundredths.
    double expected;
  } cases[] = {
      {2.5, 0, 3},
      {-2.5, 0, -2},
      {-2.6, 0, -3},
      {3.14159, 2, 3.14},
      {0.125, 2, 0.13},
      {2.675, 2, 2.68},  // 2.675 * 100 is 267.5 in doubles
      {5.12345678, 6, 5.123457},
      {1.5, 16, 1.5},     // more than 15 decimals: unchanged
      {1e300, 6, 1e300},  // the scaled value is not finite
      {-0.125, 2, -0.12},
      {2.0004999, 3, 2.0},
      {1.2345676, 6, 1.234568},
      {1.23456789, 8, 1.23456789},
      {123.456, 7, 123.456},
  };
  for (const Case& c : cases) {
    INFO(c.x << " to " << c.n << " decimals");
    CHECK(U_math::roundToDecimals(c.x, c.n) == Approx(c.expected).epsilon(1e-12));
  }
  // The fixed forms multiply by the decimal step.
  CHECK(U_math::roundToDecimals(3.14159, 2) == std::floor(3.14159 * 100 + 0.5) * 0.01);
  CHECK(U_math::roundToDecimals(0.1, 1) == 1.0 * 0.1);
}

TEST_CASE("roundToDecimals keeps values whose scaled form overflows", "[u_math]") {
  CHECK(U_math::roundToDecimals(1.5, 400) == 1.5);
  // 10^400 is infinite as a double and 0 times infinity is NaN, so the scale needs checking even
  // for a value of zero.
  CHECK(U_math::roundToDecimals(0.0, 400) == 0.0);
  CHECK(U_math::roundToDecimals(1e308, 6) == 1e308);
  CHECK(U_math::roundToDecimals(-1e300, 20) == -1e300);
  CHECK(U_math::roundToDecimals(kInf, 2) == kInf);
  CHECK(std::isnan(U_math::roundToDecimals(kNaN, 2)));
  CHECK(std::isnan(U_math::roundToDecimals(kNaN, 9)));
}

TEST_CASE("roundToDecimals gives back what it cannot round", "[u_math]") {
  struct Case {
    double x;
    // There are two reasons to give x back: more than 15 decimals, or a scaled value beyond the
    // 64-bit integer range of about 9.22·10^18. 1e13 + 0.25 at six decimals scales to 10^19 and
    // stays as it is; 1e12 + 0.25 below scales to 10^18 and is still rounded.
    uint32_t n;
  } unchanged[] = {
      {5.12345678, 16}, {5.12345678, 100}, {0.123456789012345678, 17}, {1e13 + 0.25, 6}, {-1e13 - 0.25, 6}, {9.3e18, 0},
      {1e10 + 0.5, 9},  {-kInf, 3},
  };
  for (const Case& c : unchanged) {
    INFO(c.x << " to " << c.n << " decimals");
    CHECK(U_math::roundToDecimals(c.x, c.n) == c.x);
  }
  CHECK(std::isnan(U_math::roundToDecimals(kNaN, 16)));
  // Up to 15 decimals and inside the 64-bit range it still rounds.
  CHECK(U_math::roundToDecimals(0.1234567890123456, 15) == Approx(0.123456789012346).epsilon(1e-15));
  CHECK(U_math::roundToDecimals(1e12 + 0.25, 6) == Approx(1e12 + 0.25));
  CHECK(U_math::roundToDecimals(5.12345678, 6) == Approx(5.123457).epsilon(1e-15));
}

TEST_CASE("snapToMultiple snaps only within the tolerance", "[u_math]") {
  struct Case {
    // The nearest multiple wins only if it is close enough. 9.9 is 0.1 from 10 and within 0.2, so
    // it snaps; 7 is 2 away from 5, beyond 0.5, and is returned unchanged.
    double a, step, tol, expected;
  } cases[] = {
      {9.9, 5, 0.2, 10},    {10.3, 5, 0.5, 10},  {7, 5, 0.5, 7}, {-9.9, 5, 0.2, -10},
      {-10.3, 5, 0.5, -10}, {5.1, 5, 0.05, 5.1}, {0, 5, 0.5, 0},
  };
  for (const Case& c : cases) {
    INFO(c.a << " step " << c.step << " tolerance " << c.tol);
    CHECK(U_math::snapToMultiple(c.a, c.step, c.tol) == Approx(c.expected));
  }
}

TEST_CASE("powers of two", "[u_math]") {
  struct Case {
    uint32_t n;
    bool isPower;
    // A status of 1 means that no 32-bit answer exists, and the output then keeps its preset 77.
    // Nothing lies below 0 for the floor, and above 2147483648 the ceiling would be 2^32. The
    // ceiling of 0 is defined as 1.
    int floorStatus;
    uint32_t floorValue;
    int ceilStatus;
    uint32_t ceilValue;
  } cases[] = {
      {0, false, 1, 77, Ok, 1},
      {1, true, Ok, 1, Ok, 1},
      {2, true, Ok, 2, Ok, 2},
      {3, false, Ok, 2, Ok, 4},
      {6, false, Ok, 4, Ok, 8},
      {1025, false, Ok, 1024, Ok, 2048},
      {2147483648u, true, Ok, 2147483648u, Ok, 2147483648u},
      {2147483649u, false, Ok, 2147483648u, 1, 77},
      {4294967295u, false, Ok, 2147483648u, 1, 77},
  };
  for (const Case& c : cases) {
    INFO("n = " << c.n);
    CHECK(U_math::isPowerOfTwo(c.n) == c.isPower);
    uint32_t out = 77;
    CHECK(U_math::floorPowerOfTwo(&out, c.n) == c.floorStatus);
    CHECK(out == c.floorValue);
    // Reset so that a failing ceiling call is not judged by what the floor call left behind.
    out = 77;
    CHECK(U_math::ceilPowerOfTwo(&out, c.n) == c.ceilStatus);
    CHECK(out == c.ceilValue);
  }
}

TEST_CASE("minimum and maximum", "[u_math]") {
  CHECK(U_math::maxInt(-3, 2) == 2);
  CHECK(U_math::minInt(-3, 2) == -3);
  CHECK(U_math::maxInt(INT32_MIN, INT32_MAX) == INT32_MAX);
  CHECK(U_math::minInt(INT32_MIN, INT32_MAX) == INT32_MIN);
  // Tells a true unsigned comparison from a signed one, in which 4294967295 would act as -1 and
  // lose to 1.
  CHECK(U_math::maxUnsigned(4294967295u, 1) == 4294967295u);
  CHECK(U_math::minUnsigned(4294967295u, 1) == 1);
  // The three calls put the largest value second, first and last, so each argument has to win
  // once.
  CHECK(U_math::maxOf3Unsigned(5, 9, 2) == 9);
  CHECK(U_math::maxOf3Unsigned(9, 5, 2) == 9);
  CHECK(U_math::maxOf3Unsigned(2, 5, 9) == 9);
}

TEST_CASE("NaN and finiteness tests", "[u_math]") {
  // volatile forces the zero to be read at run time, so the divisions below are not folded away as
  // constants.
  volatile double zero = 0.0;
  struct Case {
    const char* what;
    double x;
    bool nan, finite;
  } cases[] = {
      {"1", 1.0, false, true},
      {"1/0", 1.0 / zero, false, false},
      {"-1/0", -1.0 / zero, false, false},
      {"0/0", zero / zero, true, false},
      {"largest", std::numeric_limits<double>::max(), false, true},
  };
  for (const Case& c : cases) {
    INFO(c.what);
    CHECK(U_math::isNaN(c.x) == c.nan);
    CHECK(U_math::finite(c.x) == c.finite);
  }
}

TEST_CASE("divideValues divides as the script functions / and div", "[u_math]") {
  U_symbol* banana = U::internSymbol(u"banana");
  // Integer and real results are separate outcomes because the type is part of the answer: 20 by 3
  // is the integer 6, while 3 by 0.5 is the real 6.0.
  enum Expect { Undefined, Int, Real, Infinite, NaN };
  struct Case {
    const char* what;
    U_array args;
    Expect expect;
    // Read only for Int and Real. Division runs from left to right and stays in integers until the
    // first real: 20, 3, 4.0 gives 6 and then 1.5. Integer quotients drop the fraction towards
    // zero, so -7 by 2 is -3. An integer divided by integer 0 ends undefined even if a real
    // follows, whereas a real divided by 0 follows floating-point rules.
    double value;
  } cases[] = {
      {"[/]", U_array{}, Undefined, 0},
      {"[/ 1]", U_array{U_val(1)}, Undefined, 0},
      {"[/ 1 banana]", U_array{U_val(1), U_val(banana)}, Undefined, 0},
      {"[/ 1 1 banana]", U_array{U_val(1), U_val(1), U_val(banana)}, Undefined, 0},
      {"[/ banana 1]", U_array{U_val(banana), U_val(1)}, Undefined, 0},
      {"[/ \"6\" 2]", U_array{U_val(u"6"), U_val(2)}, Undefined, 0},
      {"[/ 1.0 \"2\"]", U_array{U_val(1.0), U_val(u"2")}, Undefined, 0},
      {"[/ 20 3]", U_array{U_val(20), U_val(3)}, Int, 6},
      {"[/ 20 3 2]", U_array{U_val(20), U_val(3), U_val(2)}, Int, 3},
      {"[/ 20 3 4]", U_array{U_val(20), U_val(3), U_val(4)}, Int, 1},
      {"[/ 20 3 4.0]", U_array{U_val(20), U_val(3), U_val(4.0)}, Real, 1.5},
      {"[/ -7 2]", U_array{U_val(-7), U_val(2)}, Int, -3},
      {"[/ 7 -2]", U_array{U_val(7), U_val(-2)}, Int, -3},
      {"[/ 3 0.5]", U_array{U_val(3), U_val(0.5)}, Real, 6.0},
      {"[/ 3.0 0.5]", U_array{U_val(3.0), U_val(0.5)}, Real, 6.0},
      {"[/ 3.0 2 2]", U_array{U_val(3.0), U_val(2), U_val(2)}, Real, 0.75},
      {"[/ 3 0.0]", U_array{U_val(3), U_val(0.0)}, Infinite, 0},
      {"[/ 3.0 0]", U_array{U_val(3.0), U_val(0)}, Infinite, 0},
      {"[/ 3 0]", U_array{U_val(3), U_val(0)}, Undefined, 0},
      {"[/ 0 0]", U_array{U_val(0), U_val(0)}, Undefined, 0},
      {"[/ 1 0 0.5]", U_array{U_val(1), U_val(0), U_val(0.5)}, Undefined, 0},
      {"[/ 0.0 0]", U_array{U_val(0.0), U_val(0)}, NaN, 0},
      {"typed ints [/ 20 3]", U_array(20, 3), Int, 6},
      {"typed reals [/ 1.0 4.0]", U_array(1.0, 4.0), Real, 0.25},
      // The one integer quotient beyond 32 bits has no answer (and would trap).
      {"[/ -2147483648 -1]", U_array{U_val(INT32_MIN), U_val(-1)}, Undefined, 0},
      {"[/ -2147483648 -1 2]", U_array{U_val(INT32_MIN), U_val(-1), U_val(2)}, Undefined, 0},
      {"[/ -2147483648 -1.0]", U_array{U_val(INT32_MIN), U_val(-1.0)}, Real, 2147483648.0},
      {"[/ -2147483648 1]", U_array{U_val(INT32_MIN), U_val(1)}, Int, INT32_MIN},
  };
  for (Case& c : cases) {
    INFO(c.what);
    U_val q = U_math::divideValues(c.args);
    switch (c.expect) {
      case Undefined: CHECK(q.isUndefined()); break;
      case Int:
        // REQUIRE stops the test case on a wrong type, so the getter below runs only on a value
        // that holds an int.
        REQUIRE(q.isInt());
        CHECK(q.getIntZ() == static_cast<int>(c.value));
        break;
      case Real:
        REQUIRE(q.isDouble());
        CHECK(q.getDoubleZ() == c.value);
        break;
      case Infinite:
        REQUIRE(q.isDouble());
        CHECK(std::isinf(q.getDoubleZ()));
        break;
      case NaN:
        REQUIRE(q.isDouble());
        CHECK(std::isnan(q.getDoubleZ()));
        break;
    }
  }
}

TEST_CASE("roundToHundredths and roundToMillionths round half up and divide back", "[u_math]") {
  struct Case {
    // The expected values are compared exactly, which works because a whole number is divided by
    // the step: 76200 / 1000000 is the double nearest to 0.0762, whereas multiplying by 0.000001
    // may miss it. -0.0 equals 0.0, so the sign of a zero is not tested.
    double x, hundredths, millionths;
  } cases[] = {
      {0.0762, 0.08, 0.0762},  // three inches in metres: exactly the decimal, not 0.07619999999999999
      {2.675, 2.68, 2.675},
      {-2.005, -2.0, -2.005},
      {1.0000005, 1.0, 1.000001},
      {-0.0000005, -0.0, 0.0},
      {123456.789, 123456.79, 123456.789},
  };
  for (const Case& c : cases) {
    INFO(c.x);
    CHECK(U_math::roundToHundredths(c.x) == c.hundredths);
    CHECK(U_math::roundToMillionths(c.x) == c.millionths);
  }
  // A product of doubles can be off in its last bit; going through the whole number 76200 brings
  // back the same double as the literal.
  CHECK(U_math::roundToMillionths(3 * 0.0254) == 0.0762);
  CHECK(std::isnan(U_math::roundToHundredths(kNaN)));
  CHECK(U_math::roundToMillionths(kInf) == kInf);
}
