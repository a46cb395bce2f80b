// The built-in self-tests of deep clones, substitutions and rounding. Each
// answers 0 when every check held, else the number of checks that failed;
// prints are compared as interned texts, and each mismatch is logged.
#include <cmath>

#include "u/base/u_log.h"
#include "u/base/u_unit_test.h"
#include "u/math/u_math_scalar.h"
#include "u/text/u_reader.h"
#include "u/text/u_string.h"
#include "u/value/u_deep_self_test_support.h"
#include "u/value/u_intern.h"

namespace {

using U_deepSelfTest::failed;
using U_deepSelfTest::printsAs;

U_val sym(const char16_t* name) { return U_val(U::internSymbol(name)); }

// The substitution map and input read, the substitution applied to the input.
int substitutes(const char16_t* substitutions, const char16_t* input, const char16_t* expected) {
  // The map or array read into in is changed in place and out ends up holding that same container;
  // for a bare leaf, in stays as it was and only out gets the substitute.
  U_val map = U::read(substitutions), in = U::read(input), out;
  // Substitutions text that does not read as a map counts as one failure, before u_.map is
  // touched.
  if (!map.isMap()) return 1;
  return failed(U_val::applySubstitutionsDeep(in, map.u_.map, &out) == Ok) + printsAs(out, expected);
}

int roundsTo(uint32_t decimals, const char16_t* expected) {
  U_val v(5.12345678);
  return failed(v.round(decimals) == 0) + printsAs(v, expected);
}

std::u16string printed15g(double d) {
  char16_t text[64];
  U_string::formatDouble15g(text, 64, d);
  return text;
}

// 1 + j/10^p and 100000 + j/10^p, rounded to p decimals, print either short
// or ending in 0: no rounding error shows in the fifteenth digit.
int roundedPrintsStayShort() {
  int failures = 0;
  // scale is kept at 10^p, so p = 2 covers 1.01 to 1.99 and 100000.01 to 100000.99.
  for (int p = 1, scale = 10; p <= 4; ++p, scale *= 10) {
    for (int j = 1; j < scale; ++j) {
      std::u16string small = printed15g(U_math::roundToDecimals(1 + double(j) / scale, p));
      std::u16string large = printed15g(U_math::roundToDecimals(100000 + double(j) / scale, p));
      // A stray last digit, as in 1.10000000000001, gives sixteen units that do not end in 0 and
      // so counts as a failure.
      failures += failed(small.size() < 15 || small.back() == u'0');
      failures += failed(large.size() < 13 || large.back() == u'0');
    }
  }
  return failures;
}

}  // namespace

int U_map::testNewCloneDeep() {
  U_val source(false, new U_map);
  U_map* m = source.u_.map;
  m->setAtKey(99, U_val(199));
  m->setAtKey(U::internSymbol(u"map"), sym(u"map"));
  // Cloned before key 7 exists, so storing it in m below makes no cycle, which newCloneDeep would
  // refuse.
  U_val clone(false, m->newClone());
  int failures = printsAs(source, u"{[99 199] [map map]}") + printsAs(clone, u"{[99 199] [map map]}");
  m->setAtKey(7, clone);
  failures += printsAs(source, u"{[99 199] [map map] [7 {[99 199] [map map]}]}");
  failures += printsAs(U_val(false, m->newCloneDeep()), u"{[99 199] [map map] [7 {[99 199] [map map]}]}");
  U_val list = U::read(u"[1 2 3 [4 5]]");
  m->setAtKey(8, list);
  // Has to be taken before the edits below. They reach source through list, because the map holds
  // the same array: [4 5] at index 3 becomes [4 55] there, while deep keeps its own [4 5].
  U_val deep(false, m->newCloneDeep());
  list.u_.array->setIntAtIndex(1, 22);
  list.u_.array->arrayAtIndexZ(3)->setIntAtIndex(1, 55);
  m->setAtKey(99, U_val(123));
  return failures + printsAs(source, u"{[99 123] [map map] [7 {[99 199] [map map]}] [8 [1 22 3 [4 55]]]}") +
         printsAs(deep, u"{[99 199] [map map] [7 {[99 199] [map map]}] [8 [1 2 3 [4 5]]]}");
}

// Map keys are never substituted, only values: [bar 99] keeps its key even where bar stands for 2.
// A substitute is not looked up again, so foo gives bar and not 2. Integers work as keys too: with
// [99 2] the value 99 becomes 2.
int U_map::testApplySubstitutionsDeep() {
  return substitutes(u"{}", u"[]", u"[]") + substitutes(u"{}", u"undefined", u"undefined") +
         substitutes(u"{[foo 1] [bar 2]}", u"bar", u"2") +
         substitutes(u"{[foo 1] [bar 2]}", u"[{[x bar] [bar 99]} bar]", u"[{[x 2] [bar 99]} 2]") +
         substitutes(u"{[foo bar] [bar 2]}", u"foo", u"bar") +
         substitutes(u"{[foo bar] [bar 2]}", u"[{[x foo] [foo 99]} foo]", u"[{[x bar] [foo 99]} bar]") +
         substitutes(u"{[foo 1] [99 2]}", u"[{[x bar] [bar 99]} bar]", u"[{[x bar] [bar 2]} bar]");
}

int U_val::testRound() {
  // Zero decimals still leave a real, hence 5.0 and not 5.
  int failures = roundsTo(0, u"5.0") + roundsTo(2, u"5.12") + roundsTo(6, u"5.123457") + roundsTo(100, u"5.12345678");
  U_val i(5);
  // An int is refused with 1 and keeps both its type and its value.
  failures += failed(i.round(2) == 1 && i.isInt() && i.u_.i == 5);
  std::u16string five = printed15g(5.1);
  char16_t tidy[64];
  size_t length = 0;
  failures += failed(five.back() == u'0');
  failures += failed(U_string::tidyNumberText(tidy, 64, &length, five.c_str()) == Ok && length <= 3);
  return failures + roundedPrintsStayShort();
}

U_REGISTER_SELF_TEST(U_map, testNewCloneDeep);
U_REGISTER_SELF_TEST(U_map, testApplySubstitutionsDeep);
U_REGISTER_SELF_TEST(U_val, testRound);
