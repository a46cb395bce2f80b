// The built-in self-tests of equality and ordering: shallow, deep and
// undefined-as-zero equality, the order of values, and the lexicographic
// orders of arrays. Each answers the number of failed checks (0 passed);
// every failure is logged.
#include "u/base/u_self_test_checks.h"
#include "u/base/u_unit_test.h"
#include "u/text/u_reader.h"
#include "u/value/u_intern.h"
#include "u/value/u_val.h"

namespace {

U_val sym(const char16_t* name) { return U_val(U::internSymbol(name)); }
U_val text(const char16_t* wcs) { return U_val(false, U_array::newStringFromWcs(wcs)); }
U_val held(U_array* a) { return U_val(false, a); }

U_val bytes(const char* chars) {
  U_array* a = new U_array;
  for (; *chars; ++chars) a->pushByte(static_cast<uint8_t>(*chars));
  return held(a);
}

struct Pair {
  U_val a;
  U_val b;
  int expected;
};

// Checks the comparison both ways round against the expected result (its
// negation for the swapped pair when antisymmetric is set).
template <class Compare>
int checkPairs(std::initializer_list<Pair> pairs, Compare compare, bool antisymmetric, const char16_t* what) {
  int failures = 0;
  for (const Pair& p : pairs) {
    failures += testInt(compare(p.a, p.b), p.expected, what);
    if (antisymmetric) failures += testInt(compare(p.b, p.a), -p.expected, what);
  }
  return failures;
}

int equalAsInt(bool b) { return b ? 1 : 0; }

}  // namespace

int U_val::testEqual() {
  char16_t apple[] = u"apple";
  auto shallow = [](const U_val& a, const U_val& b) { return equalAsInt(U_val::equalShallow(a, b)); };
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
  auto read = [](const char16_t* t) { return U::readTrusted(t); };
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

int U_val::testEqualCastingUndefinedToZero() {
  auto equal = [](const U_val& a, const U_val& b) { return equalAsInt(U_val::equalCastingUndefinedToZero(a, b)); };
  int failures = 0;
  for (int swap = 0; swap < 2; ++swap) {
    auto check = [&](const U_val& other, int expected) {
      return swap ? testInt(equal(other, U_val()), expected, u"equalCastingUndefinedToZero, undefined right")
                  : testInt(equal(U_val(), other), expected, u"equalCastingUndefinedToZero, undefined left");
    };
    failures += check(U_val(), 1) + check(U_val(0), 1) + check(U_val(0.0), 1) + check(U_val(1), 0) +
                check(U_val(1.0), 0) + check(U_val(false), 0) + check(U_val::newArray(), 0);
  }
  failures += testInt(equal(U_val(2), U_val(2.0)), 1, u"equalCastingUndefinedToZero of 2 and 2.0");
  return failures;
}

int U_val::testCompareNumericalInterpretingUndefinedAsZero() {
  auto compare = [](const U_val& a, const U_val& b) {
    int out = 99;
    int status = U_val::compareNumericalInterpretingUndefinedAsZero(a, b, &out);
    return status == Ok ? out : 100 + out;
  };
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

int U_val::testLessThan() {
  U_val map1 = U_val::newMap();
  U_val map2 = U_val::newMap();
  auto compare = [](const U_val& a, const U_val& b) { return U_val::compare(a, b); };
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
  int forward = U_val::compare(map1, map2);
  failures += testCheck(forward != 0 && forward == -U_val::compare(map2, map1), u"two maps order by address");
  return failures;
}

int U_array::testEqualDeep() {
  auto deep = [](const U_val& a, const U_val& b) { return equalAsInt(U_val::equalDeep(a, b)); };
  U_val dogValues = U_val::newArray({100, 111, 103, 0});
  U_val weighted = U_val::newMap({sym(u"weight"), 42.0, sym(u"color"), u"red"});
  U_val weightOnly = U_val::newMap({sym(u"weight"), 42.0});
  U_val ab = U::readTrusted(u"{[a 1] [b 2]}");
  U_val ba = U::readTrusted(u"{[b 2] [a 1]}");
  int failures = checkPairs({{U_val(), U_val(), 1},
                             {U_val(), U_val(1), 0},
                             {text(u"dog"), text(u"dog"), 1},
                             {text(u"dog"), text(u"doghouse"), 0},
                             {text(u"dog"), dogValues, 1},
                             {U_val::newMap(), U_val::newMap(), 1},
                             {weighted, weightOnly, 0},
                             {ab, ba, 0},
                             {U_val::newArray({ab}), U_val::newArray({ba}), 0},
                             {U_val::newArray({ab}), U_val::newArray({U::readTrusted(u"{[a 1] [b 2]}")}), 1},
                             {U_val(10.0), U_val(10), 1},
                             {U_val(10), U_val(10.0), 1}},
                            deep, false, u"equalDeep");
  weightOnly.getMapZ()->setAtKey(U::internSymbol(u"color"), U_val(u"red"));
  failures += testInt(deep(weighted, weightOnly), 1, u"equal once color is added after weight");
  U_val ints = held(new U_array(10, 20));
  U_val reals = held(new U_array(10.0, 20.0));
  failures += testInt(equalAsInt(U_array::equal(ints.u_.array, reals.u_.array)), 1, u"[10 20] and [10.0 20.0]");
  ints.u_.array->setIntAtIndex(1, 21);
  failures += testInt(equalAsInt(U_array::equal(ints.u_.array, reals.u_.array)), 0, u"[10 21] and [10.0 20.0]");
  ints.u_.array->setLength(0);
  U_val empty = U_val::newArray();
  failures += testInt(equalAsInt(U_array::equal(ints.u_.array, empty.u_.array)), 1, u"emptied and empty arrays");
  U_val zero = held(new U_array(0.0));
  U_val negativeZero = held(new U_array(-0.0));
  failures += testInt(equalAsInt(U_array::equal(zero.u_.array, negativeZero.u_.array)), 0,
                      u"real arrays compare by bit pattern");
  return failures;
}

int U_array::testCompareLexicographic() {
  auto lexicographic = [](const U_val& a, const U_val& b) {
    return U_array::compareLexicographic(a.u_.array, b.u_.array);
  };
  U_val doMap = text(u"do");
  doMap.u_.array->setMapAtIndex(1, U_val::newMap().u_.map);
  int failures = checkPairs({{U_val::newArray(), U_val::newArray(), 0},
                             {text(u"dog"), text(u"dog"), 0},
                             {text(u"dog"), text(u"do"), 1},
                             {text(u"dog"), doMap, -1},
                             {U_val::newArray({1, 2}), U_val::newArray({1}), 1},
                             {bytes("dot"), bytes("dog"), 1},
                             {bytes("do"), bytes("do"), 0},
                             {bytes("do"), bytes("dog"), -1},
                             {held(new U_array(2147483647)), held(new U_array(-1)), 1},
                             {held(new U_array(1.5, 2.0)), held(new U_array(1.5, 3.0)), -1}},
                            lexicographic, true, u"compareLexicographic");
  return failures;
}

int U_array::testCompareLexicographicWithZeros() {
  U_val emptyText = held(U_array::newEmptyString());
  U_val oneSymbol = U_val::newArray({sym(u"apple")});
  struct Case {
    U_val array;
    int expected;
  } cases[] = {{U_val::newArray(), 0},
               {held(new U_array(0)), 0},
               {held(new U_array(0, -1)), -1},
               {held(new U_array(0, 1)), 1},
               {U_val::newArray({0, 1.0}), 1},
               {U_val::newArray({0, -1.0}), -1},
               {held(new U_array(0.0)), 0},
               {held(new U_array(0.0, -0.5)), -1},
               {emptyText, 1},
               {oneSymbol, 1}};
  int failures = 0;
  for (Case& c : cases) {
    failures +=
        testInt(c.array.u_.array->compareLexicographicWithZeros(), c.expected, u"compareLexicographicWithZeros");
  }
  return failures;
}

U_REGISTER_SELF_TEST(U_array, testCompareLexicographicWithZeros);
U_REGISTER_SELF_TEST(U_array, testEqualDeep);
U_REGISTER_SELF_TEST(U_array, testCompareLexicographic);
U_REGISTER_SELF_TEST(U_val, testEqual);
U_REGISTER_SELF_TEST(U_val, testEqualCastingUndefinedToZero);
U_REGISTER_SELF_TEST(U_val, testCompareNumericalInterpretingUndefinedAsZero);
U_REGISTER_SELF_TEST(U_val, testLessThan);
