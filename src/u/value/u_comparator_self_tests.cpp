// Built-in self-test of the order the angle columns sort by. A standard angle
// is pan, tilt and spin in degrees: the Angle HPR columns hold it as one
// array and compare with compareUndefinedAsZeros, the Pan, Tilt and Spin
// columns hold one number a key and compare with compareUndefinedAsZero. In
// both an absent angle, or an absent key, counts as 0; pan decides before
// tilt, tilt before spin, and the order is ascending.
#include <string>

#include "u/base/u_unit_test.h"
#include "u/text/u_reader.h"
#include "u/text/u_self_test_checks.h"
#include "u/value/u_comparator.h"
#include "u/value/u_comparator_self_tests.h"
#include "u/value/u_val.h"

namespace {

using U_selfTest::expect;
using U_selfTest::expectInt;

int sign(int r) { return r < 0 ? -1 : r > 0 ? 1 : 0; }

struct Case {
  const char16_t* a;  // read as a value; "undefined" is the absent angle
  const char16_t* b;
  int order;  // the sign of a against b
};

// The answer for a against b and, reversed, for b against a.
int expectOrder(U_comparatorApi& comparator, const Case& c) {
  U_val a = U::read(c.a), b = U::read(c.b);
  std::u16string what = std::u16string(c.a) + u" against " + c.b;
  int failures = expectInt(sign(comparator.compare(a, b)), c.order, what.c_str());
  return failures + expectInt(sign(comparator.compare(b, a)), -c.order, (what + u", reversed").c_str());
}

}  // namespace

int K::testCompareOptionalStandardAngle() {
  int failures = 0;
  U_comparator0 angles = U_comparator0::compareUndefinedAsZeros();
  const Case angleCases[] = {
      {u"undefined", u"undefined", 0},
      // The absent angle is the upright one.
      {u"undefined", u"[0 0 0]", 0},
      {u"undefined", u"[0.0 0.0 0.0]", 0},
      {u"undefined", u"[0 0 1]", -1},
      {u"undefined", u"[0 -2 0]", 1},
      {u"[-5 0 0]", u"undefined", -1},
      {u"[0 0 0.5]", u"undefined", 1},
      {u"[0 0 -30]", u"undefined", -1},
      // Pan before tilt before spin.
      {u"[1 -90 -90]", u"[0 90 90]", 1},
      {u"[0 1 -90]", u"[0 0 90]", 1},
      {u"[10 20 -1]", u"[10 20 1]", -1},
      {u"[10 20 30]", u"[10 20 30]", 0},
  };
  for (const Case& c : angleCases) failures += expectOrder(angles, c);

  // Sorted ascending; the absent angle among the upright ones, stable.
  U_val list = U::read(u"[[0 0 5] undefined [0 -1 0] [-1 9 9] [0 0 0] [0 0 -5]]");
  list.getArrayZ()->sort(&angles);
  const char16_t* sorted[] = {u"[-1 9 9]", u"[0 -1 0]", u"[0 0 -5]", u"undefined", u"[0 0 0]", u"[0 0 5]"};
  if (expectInt(list.length(), 6, u"sorted angles")) return failures + 1;
  for (uint32_t i = 0; i < 6; ++i)
    failures += expect(U_val::equalDeep(list.getArrayZ()->valAtIndex(i), U::read(sorted[i])), sorted[i]);

  // Rows by their pan, tilt and spin keys, a missing key counting as 0.
  U_comparator0 key = U_comparator0::compareUndefinedAsZero();
  U_val keys = U::read(u"[pan tilt spin]");
  U_val comparators(false, new U_array);
  for (int i = 0; i < 3; ++i) comparators.getArrayZ()->pushPointer(&key);
  U_comparator2 rows(keys, comparators);
  const Case rowCases[] = {
      {u"{}", u"{[tilt 0]}", 0},
      {u"{}", u"{[pan 0] [tilt 0.0] [spin 0]}", 0},
      {u"{}", u"{[spin -1]}", 1},
      {u"{[spin -3]}", u"{}", -1},
      {u"{[pan 1]}", u"{[tilt 50] [spin 50]}", 1},
      {u"{[tilt 1]}", u"{[spin 90]}", 1},
      {u"{[pan -1] [tilt 90]}", u"{[tilt -90]}", -1},
      {u"{[pan 10] [tilt 20] [spin 30]}", u"{[spin 30] [tilt 20] [pan 10]}", 0},
  };
  for (const Case& c : rowCases) failures += expectOrder(rows, c);
  return failures;
}

U_REGISTER_SELF_TEST(K, testCompareOptionalStandardAngle);
