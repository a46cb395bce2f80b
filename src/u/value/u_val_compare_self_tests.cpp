// The built-in self-tests of the equality and ordering of values: shallow and
// undefined-as-zero equality, and the order of values (those of arrays are in
// u/array/u_array_compare_self_tests.cpp). Each answers the number of failed
// checks (0 passed); every failure is logged.
#include "u/base/u_unit_test.h"
#include "u/text/u_reader.h"
#include "u/text/u_self_test_checks.h"
#include "u/value/u_val_compare_self_test_support.h"

using namespace U_compareSelfTest;

// Two tables run through checkPairs, one for shallow and one for full equality. Neither sets
// antisymmetric, because the swapped check would expect -1 for an equal pair; where the order of
// the operands matters, both orders have a row of their own.
int U_val::testEqual() {
  // A local array has an address of its own, so the first row can only pass if the units of the
  // two texts are compared and not their pointers.
  char16_t apple[] = u"apple";
  auto shallow = [](const U_val& a, const U_val& b) { return equalAsInt(U_val::equalShallow(a, b)); };
  // Int and real compare by number, so 1 equals 1.0. In the last row a text array and a wide text
  // with the same units are not shallowly equal; the table for operator== below expects 1 for that
  // same pair.
  int failures = checkPairs({{U_val(u"apple"), U_val(apple), 1},
                             {U_val(1), U_val(1), 1},
                             {U_val(1), U_val(1.0), 1},
                             {U_val(1.0), U_val(1), 1},
                             {U_val(1), U_val(2), 0},
                             {U_val(1), U_val(2.0), 0},
                             {U_val(1.0), U_val(2), 0},
                             {text(u"apple"), U_val(u"apple"), 0}},
                            shallow, false, u"equalShallow");
  auto operatorEqual = [](const U_val& a, const U_val& b) { return equalAsInt(a == b); };
  // Each call builds a fresh value, so arrays and maps in a row are distinct objects and must be
  // compared by content.
  auto read = [](const char16_t* t) { return U::readTrusted(t); };
  // The blanks of the source leave no trace in the value, and the order of map entries does not
  // count. The submap rows put the extra key once on the left and once on the right, so an
  // equality that only walks the keys of one side fails one of them.
  failures += checkPairs({{read(u"1"), read(u"1"), 1},
                          {read(u"1"), read(u"1.0"), 1},
                          {read(u"[]"), read(u"[ ]"), 1},
                          {read(u"[1 2]"), read(u"[ 1  2    ]"), 1},
                          {read(u"{}"), read(u"{ }"), 1},
                          {read(u"{[1 2] [3 4]}"), read(u"{[1   2]  [3 4  ]}"), 1},
                          {read(u"{[1 2] [3 4]}"), read(u"{[3 4] [1 2]}"), 1},
                          {read(u"{[1 2] [3 5]}"), read(u"{[1   2]  [3 4  ]}"), 0},
                          {read(u"{[1 2] [submap {[3 4]}]}"), read(u"{[1 2]}"), 0},
                          {read(u"{[1 2]}"), read(u"{[1 2] [submap {[3 4]}]}"), 0},
                          {text(u"apple"), U_val(u"apple"), 1}},
                         operatorEqual, false, u"operator==");
  return failures;
}

// Each sample is compared with undefined on the left in the first pass and on the right in the
// second, with a message that names the side.
int U_val::testEqualCastingUndefinedToZero() {
  auto equal = [](const U_val& a, const U_val& b) { return equalAsInt(U_val::equalCastingUndefinedToZero(a, b)); };
  int failures = 0;
  for (int swap = 0; swap < 2; ++swap) {
    auto check = [&](const U_val& other, int expected) {
      return swap ? testInt(equal(other, U_val()), expected, u"equalCastingUndefinedToZero, undefined right")
                  : testInt(equal(U_val(), other), expected, u"equalCastingUndefinedToZero, undefined left");
    };
    // Undefined equals itself, the int 0 and the real 0.0. False and an empty array are no zeros,
    // so they must stay unequal to it.
    failures += check(U_val(), 1) + check(U_val(0), 1) + check(U_val(0.0), 1) + check(U_val(1), 0) +
                check(U_val(1.0), 0) + check(U_val(false), 0) + check(U_val::newArray(), 0);
  }
  // With no undefined operand, the int and the real still compare by number.
  failures += testInt(equal(U_val(2), U_val(2.0)), 1, u"equalCastingUndefinedToZero of 2 and 2.0");
  return failures;
}

// The function under test answers a status and writes the order through a pointer; the lambda
// folds both into one int so that checkPairs can compare them.
int U_val::testCompareNumericalInterpretingUndefinedAsZero() {
  auto compare = [](const U_val& a, const U_val& b) {
    // 99 lies outside the expected orders -1, 0 and 1, so an output that was never written can be
    // told from a result.
    int out = 99;
    int status = U_val::compareNumericalInterpretingUndefinedAsZero(a, b, &out);
    // A refusal moves the output up by 100: an untouched 99 becomes 199, while a refusal that had
    // written 0 would give 100 and fail the check.
    return status == Ok ? out : 100 + out;
  };
  // Each row is also checked swapped with the sign turned: 1 against 2 gives -1, so 2 against 1
  // must give 1. A tie stays 0 both ways.
  int failures = checkPairs({{U_val(), U_val(), 0},
                             {U_val(), U_val(0), 0},
                             {U_val(), U_val(0.0), 0},
                             {U_val(1), U_val(0), 1},
                             {U_val(1), U_val(2), -1},
                             {U_val(1.0), U_val(0.0), 1},
                             {U_val(1.0), U_val(2.0), -1},
                             {U_val(1), U_val(0.0), 1},
                             {U_val(1.0), U_val(2), -1},
                             {U_val(1), U_val(), 1},
                             {U_val(1.0), U_val(), 1}},
                            compare, true, u"compareNumericalInterpretingUndefinedAsZero");
  // A text on either side: status 1 with the output untouched (99).
  failures += testInt(compare(U_val(u"1"), U_val(1)), 199, u"a text on the left is refused");
  failures += testInt(compare(U_val(1), U_val(u"1")), 199, u"a text on the right is refused");
  return failures;
}

// Checks one order across values of different kinds, each row both ways round, and then the order
// of two maps, whose sign cannot be written in a table.
int U_val::testLessThan() {
  // Both maps are held to the end of the test, so they exist at the same time and have different
  // addresses.
  U_val map1 = U_val::newMap();
  U_val map2 = U_val::newMap();
  auto compare = [](const U_val& a, const U_val& b) { return U_val::compare(a, b); };
  // Undefined sorts after the int 0 here, while the numerical comparison above calls them equal. A
  // number sorts before a symbol, and a wide text after the symbol of the same name. Two empty
  // arrays tie, since they compare by content. The pointers 256 and 512 are only ordered as
  // addresses; nothing is stored there.
  int failures = checkPairs({{U_val(), U_val(), 0},
                             {U_val(), U_val(0), 1},
                             {U_val(1), U_val(0), 1},
                             {U_val(1), U_val(2), -1},
                             {U_val(1.0), U_val(0.0), 1},
                             {U_val(1.0), U_val(2.0), -1},
                             {U_val(1), U_val(0.0), 1},
                             {U_val(1.0), U_val(2), -1},
                             {U_val(reinterpret_cast<void*>(256)), U_val(reinterpret_cast<void*>(512)), -1},
                             {U_val::newArray(), U_val::newArray(), 0},
                             {U_val(u"apple"), U_val(u"dog"), -1},
                             {text(u"apple"), U_val(u"dog"), -1},
                             {sym(u"apple"), sym(u"plum"), -1},
                             {U_val(99), sym(u"apple"), -1},
                             {U_val(u"plum"), sym(u"plum"), 1},
                             {U_val(u"plum"), U_val(u"plum"), 0},
                             {U_val(false), U_val(true), -1}},
                            compare, true, u"compare");
  // Which map lies lower in memory depends on the allocator, so the test asks only for a result
  // other than 0 that changes sign when the maps are swapped.
  int forward = U_val::compare(map1, map2);
  failures += testCheck(forward != 0 && forward == -U_val::compare(map2, map1), u"two maps order by address");
  return failures;
}

U_REGISTER_SELF_TEST(U_val, testEqual);
U_REGISTER_SELF_TEST(U_val, testEqualCastingUndefinedToZero);
U_REGISTER_SELF_TEST(U_val, testCompareNumericalInterpretingUndefinedAsZero);
U_REGISTER_SELF_TEST(U_val, testLessThan);
