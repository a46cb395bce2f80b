// Built-in self-tests of U_math's scalar helpers: interpolation, the NaN and
// finiteness tests, and the division of the script functions / and div. Each
// answers the number of checks that failed; every failure is logged.
#include <cmath>
#include <limits>

#include "u/base/u_unit_test.h"
#include "u/math/u_math_self_tests.h"
#include "u/text/u_reader.h"
#include "u/text/u_self_test_checks.h"

using U_selfTest::expect;
using U_selfTest::expectNear;

int U_math::testInterp() {
  struct Case {
    double x0, x1, y0, y1, x, expected;
  };
  // clang-format off
  const Case cases[] = {
      {0, 1, 0, 10, 0.3, 3},
      {-1, 0, 0, 10, -0.7, 3},
      {-1, 1, 0, 10, -0.5, 2.5},
      {-1, 1, -10, 30, -0.5, 0},
      // Outside the interval the position is clamped to it.
      {0, 1, 0, 10, -5, 0},
      {0, 1, 0, 10, 5, 10},
      {0, 1, 10, 0, 0.25, 7.5},
  };
  // clang-format on
  int failures = 0;
  // Rounding to two decimals first drops binary noise such as 2.9999999999999996, so an expected
  // value added here may have at most two decimals.
  for (const Case& c : cases)
    failures += expectNear(roundToDecimals(interp(c.x0, c.x1, c.y0, c.y1, c.x), 2), c.expected, 1e-9, u"interp");
  // The power applies to the position, not to the result: 0.5 squared is 0.25, and a quarter of
  // 0..10 is 2.5.
  failures += expectNear(interpPow(0, 1, 0, 10, 0.5, 2), 2.5, 1e-9, u"interpPow squares the position");
  failures += expectNear(interpPow(0, 1, 0, 10, 2, 2), 10, 1e-9, u"interpPow clamps");
  failures += expectNear(interp(0, 1, 0, 10, NAN), 10, 0, u"a NaN position gives y1");
  // NaN compares unequal to everything, itself included, so it is tested with isnan and not
  // against an expected value.
  failures += expect(std::isnan(interp(1, 1, 0, 10, 1)), u"an empty interval gives NaN");
  return failures;
}

// volatile makes the compiler read one and zero at run time, so the divisions below really yield
// infinity and NaN instead of being folded while compiling.
int U_math::testIsNaNAndFinite() {
  volatile double one = 1.0, zero = one - one;
  const double infinity = one / zero, nan = zero / zero;
  int failures = 0;
  failures += expect(!isNaN(one) && finite(one), u"1 is finite and not NaN");
  failures += expect(!isNaN(infinity) && !finite(infinity), u"1/0 is not NaN and not finite");
  failures += expect(!isNaN(-infinity) && !finite(-infinity), u"-1/0 is not NaN and not finite");
  failures += expect(isNaN(nan) && !finite(nan), u"0/0 is NaN and not finite");
  failures += expect(!isNaN(0.0) && finite(-0.0), u"zeros are finite");
  // denorm_min is the smallest positive subnormal, so this covers both ends of the finite range.
  failures += expect(finite(std::numeric_limits<double>::max()) && finite(std::numeric_limits<double>::denorm_min()),
                     u"the largest and smallest reals are finite");
  return failures;
}

// Integers divide left to right until a real appears: [20 3 4.0] is 20 / 3 = 6 and then 6 / 4.0 =
// 1.5, not 1.67. The value of an Undefined row is not looked at, and the text of a row doubles as
// its failure label.
int U_math::testDiv() {
  enum Kind { Undefined, Int, Real };
  struct Case {
    const char16_t* arguments;  // read as an array
    Kind kind;
    double value;
  };
  // clang-format off
  const Case cases[] = {
      {u"[]", Undefined, 0},
      {u"[1]", Undefined, 0},
      {u"[1 banana]", Undefined, 0},
      {u"[1 1 banana]", Undefined, 0},
      {u"[banana 1]", Undefined, 0},
      {u"[20 3]", Int, 6},
      {u"[20 3 2]", Int, 3},
      {u"[20 3 4]", Int, 1},
      {u"[-7 2]", Int, -3},  // truncated toward zero
      {u"[20 3 4.0]", Real, 1.5},
      {u"[3 0.5]", Real, 6},
      {u"[3.0 0.5]", Real, 6},
      {u"[3 0.0]", Real, INFINITY},
      {u"[3.0 0]", Real, INFINITY},
      {u"[3 0]", Undefined, 0},
      {u"[0 0]", Undefined, 0},
      {u"[0.0 0]", Real, NAN},
      {u"[-2147483648 -1]", Undefined, 0},
  };
  // clang-format on
  int failures = 0;
  for (const Case& c : cases) {
    U_val arguments = U::read(c.arguments);
    // Text that does not read as an array counts as one failure and is skipped, because the
    // division below dereferences the array.
    if (!arguments.isArray()) {
      failures += expect(false, c.arguments);
      continue;
    }
    U_val q = divideValues(*arguments.getArrayZ());
    switch (c.kind) {
      case Undefined: failures += expect(q.isUndefined(), c.arguments); break;
      case Int:
        failures += expect(q.isInt(), c.arguments);
        // The value is fetched only when the kind is right, so a result of the wrong kind counts
        // as one failure.
        if (q.isInt()) failures += expectNear(q.getIntZ(), c.value, 0, c.arguments);
        break;
      case Real:
        failures += expect(q.isDouble(), c.arguments);
        if (!q.isDouble()) break;
        // NaN equals nothing and infinity minus infinity is NaN, so neither can go through a
        // difference. The finite quotients, 1.5 and 6, are exact in binary and are held to a
        // tolerance of 0.
        if (std::isnan(c.value)) failures += expect(std::isnan(q.getDoubleZ()), c.arguments);
        else if (std::isinf(c.value)) failures += expect(q.getDoubleZ() == c.value, c.arguments);
        else failures += expectNear(q.getDoubleZ(), c.value, 0, c.arguments);
        break;
    }
  }
  return failures;
}

U_REGISTER_SELF_TEST(U_math, testInterp);
U_REGISTER_SELF_TEST(U_math, testIsNaNAndFinite);
U_REGISTER_SELF_TEST(U_math, testDiv);
