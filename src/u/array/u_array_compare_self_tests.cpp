// The built-in self-tests of the equality and orders of arrays: deep
// equality, the lexicographic order, and the comparison with zeros. Each
// answers the number of failed checks (0 passed); every failure is logged.
#include "u/base/u_unit_test.h"
#include "u/text/u_reader.h"
#include "u/value/u_val_compare_self_test_support.h"

using namespace U_compareSelfTest;

// The table runs before the edits below, which change some of its values in place; each later
// check depends on the edit just above it. The rows with dogValues fix that a text equals the
// array of its units with the closing zero counted: "dog" is 100, 111, 103, 0. The rows with ab
// and ba fix that key order counts in maps, also when they are nested in arrays.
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
  // Must follow the table, where this pair is expected to differ. Color goes in second, as in
  // weighted; the other order would leave the maps unequal, as with ab and ba.
  weightOnly.getMapZ()->setAtKey(U::internSymbol(u"color"), U_val(u"red"));
  failures += testInt(deep(weighted, weightOnly), 1, u"equal once color is added after weight");
  U_val ints = held(new U_array(10, 20));
  U_val reals = held(new U_array(10.0, 20.0));
  failures += testInt(equalAsInt(U_array::equal(ints.u_.array, reals.u_.array)), 1, u"[10 20] and [10.0 20.0]");
  // Only the last element moves, 20 to 21, so a comparison that stopped after the first would
  // still answer equal.
  ints.u_.array->setIntAtIndex(1, 21);
  failures += testInt(equalAsInt(U_array::equal(ints.u_.array, reals.u_.array)), 0, u"[10 21] and [10.0 20.0]");
  ints.u_.array->setLength(0);
  U_val empty = U_val::newArray();
  failures += testInt(equalAsInt(U_array::equal(ints.u_.array, empty.u_.array)), 1, u"emptied and empty arrays");
  // In C++ 0.0 == -0.0 holds, so comparing the elements with == would answer 1; the expected 0
  // pins the sign bit as significant.
  U_val zero = held(new U_array(0.0));
  U_val negativeZero = held(new U_array(-0.0));
  failures += testInt(equalAsInt(U_array::equal(zero.u_.array, negativeZero.u_.array)), 0,
                      u"real arrays compare by bit pattern");
  return failures;
}

// The lambda reads the array pointer without looking at the tag, so both sides of a row must hold
// arrays.
int U_array::testCompareLexicographic() {
  auto lexicographic = [](const U_val& a, const U_val& b) {
    return U_array::compareLexicographic(a.u_.array, b.u_.array);
  };
  U_val doMap = text(u"do");
  // Replaces the "o" of "do", so the row against "dog" ties on 100 and is settled by 111 against a
  // map: the number orders first. The temporary map lives until the statement ends, by when the
  // array holds its own reference.
  doMap.u_.array->setMapAtIndex(1, U_val::newMap().u_.map);
  // "dog" against "do" is decided at index 2, where 103 meets the closing 0. The pair 2147483647
  // and -1 catches an order computed by subtraction, whose difference does not fit in an int.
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

// An empty text answers 1 although it has no characters, because the method has no case for text
// storage and falls to its default.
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
