// The named comparison rules and predicate rules, and how the functors hold
// their parameters.
#include <catch.hpp>

#include <climits>
#include <cmath>
#include <vector>

#include "self_test_table.h"
#include "sort_test_support.h"
#include "u/value/u_comparator.h"
#include "u/value/u_comparator_self_tests.h"
#include "u/value/u_tester.h"

namespace {

// Rules promise the sign of an answer, not its size, so checks go through this. It also makes the
// negation in checkOrder harmless: the operands there are -1, 0 or 1.
int sign(int r) { return r < 0 ? -1 : (r > 0 ? 1 : 0); }

// The false hands the new array's first reference to the value instead of adding one, so the text
// is freed with the last value that holds it.
U_val text(const char16_t* t) { return U_val(false, U_array::newStringFromWcs(t)); }

// The operands are held by value, so a row keeps its maps and texts alive while the cases run. One
// direction is enough in a row, since checkOrder derives the other.
struct OrderCase {
  const char* name;
  U_val a;
  U_val b;
  int expected;  // the sign
};

// Asks for each pair both ways, so a rule that answers -1 whichever side comes first fails here,
// and a row expecting 0 must tie in both directions. Sorting relies on this symmetry.
void checkOrder(U_comparatorApi& c, const std::vector<OrderCase>& cases) {
  for (const OrderCase& oc : cases) {
    // The message lives for one turn of the loop, so a failure names its own row. CHECK does not
    // stop the loop, and the later rows still run.
    INFO(oc.name << ": " << shown(oc.a) << " against " << shown(oc.b));
    CHECK(sign(c.compare(oc.a, oc.b)) == oc.expected);
    CHECK(sign(c.compare(oc.b, oc.a)) == -oc.expected);
  }
}

}  // namespace

TEST_CASE("compareValues and compareValuesReversed", "[comparator]") {
  U_comparator0 c = U_comparator0::compareValues();
  // Ints and reals are ordered by their number whatever their storage, so 1 < 1.5 < 2 and 2 ties
  // with 2.0. Numbers come before symbols and undefined comes after both. Texts go by code unit: B
  // (0x42) is below a (0x61), so capitals sort first.
  const std::vector<OrderCase> cases = {
      {"int before real", U_val(1), U_val(1.5), -1},
      {"real before int", U_val(1.5), U_val(2), -1},
      {"int equals real", U_val(2), U_val(2.0), 0},
      {"int before symbol", U_val(5), sym(u"a"), -1},
      {"false before true", U_val(false), U_val(true), -1},
      {"wide text and text array", U_val(u"abc"), text(u"abc"), 0},
      {"texts by code unit", U_val(u"B"), text(u"a"), -1},
      {"undefined equals undefined", U_val(), U_val(), 0},
      {"undefined last", sym(u"z"), U_val(), -1},
  };
  checkOrder(c, cases);
  // Reversing swaps the order but must leave ties alone: 2 against 2.0 stays 0.
  U_comparator0 r = U_comparator0::compareValuesReversed();
  CHECK(r.compare(U_val(1), U_val(2)) > 0);
  CHECK(r.compare(U_val(2), U_val(2.0)) == 0);
  CHECK(r.compare(sym(u"b"), sym(u"a")) < 0);
}

TEST_CASE("compareNumericText", "[comparator]") {
  U_comparator0 c = U_comparator0::compareNumericText();
  // Two texts that read as numbers are compared by number: by code unit, 10 would come before 9. A
  // number may be followed by a space and a word, so 98 X counts as 98, while 98X is no number at
  // all. Whatever is not numeric, a plain int included, comes before numeric text, and two such
  // values fall back on the default order, as with 5 and 3.
  const std::vector<OrderCase> cases = {
      {"9 before 10 by number", text(u"9"), text(u"10"), -1},
      {"equal numbers", text(u"98"), U_val(u"98.0"), 0},
      {"a number followed by a word reads as the number", text(u"98 X"), text(u"99"), -1},
      {"apple before numeric", text(u"apple"), text(u"9"), -1},
      {"a plain int is not numeric", U_val(5), text(u"9"), -1},
      {"digits with letters are not numeric", text(u"98X"), text(u"1"), -1},
      {"non-numeric by the default order", text(u"98X"), text(u"apple"), -1},
      {"non-numeric ints", U_val(5), U_val(3), 1},
  };
  checkOrder(c, cases);
}

TEST_CASE("compareUndefinedAsZero and compareUndefinedAsZeros", "[comparator]") {
  // The default order puts undefined last, above 1. Here it takes the place of zero among the
  // numbers, so it lies between -0.5 and 1.
  U_comparator0 zero = U_comparator0::compareUndefinedAsZero();
  checkOrder(zero, {
                       {"undefined equals 0", U_val(), U_val(0), 0},
                       {"undefined equals 0.0", U_val(), U_val(0.0), 0},
                       {"undefined below 1", U_val(), U_val(1), -1},
                       {"undefined above -0.5", U_val(), U_val(-0.5), 1},
                       {"undefined equals undefined", U_val(), U_val(), 0},
                   });
  // Undefined stands for zeros at each position of the other array. Against [0 -1] the first
  // position ties, then 0 is above -1, giving 1. With [] no position is left to differ, hence a
  // tie. Against a plain 0 the default order applies and undefined comes last, unlike in the rule
  // above.
  U_comparator0 zeros = U_comparator0::compareUndefinedAsZeros();
  checkOrder(zeros, {
                        {"undefined equals [0 0]", U_val(), readArray(u"[0 0]"), 0},
                        {"undefined below [0 1]", U_val(), readArray(u"[0 1]"), -1},
                        {"undefined above [0 -1]", U_val(), readArray(u"[0 -1]"), 1},
                        {"undefined equals []", U_val(), readArray(u"[]"), 0},
                        {"int storage", U_val(), U_val(false, new U_array(0, -4)), 1},
                        {"real storage", U_val(), U_val(false, new U_array(0.0, 0.25)), -1},
                        {"not an array: the default order", U_val(), U_val(0), 1},
                    });
}

TEST_CASE("atKey, atKeyReversed, atKeyLexicographic, throughMap", "[comparator]") {
  U_val apple = sym(u"apple");
  // A map without the key and a value that is no map both count as undefined at the key. They
  // therefore tie with each other and come after m1 and m2, which have a value there.
  U_comparator1 at = U_comparator1::atKey(apple);
  U_val m1 = U::readTrusted(u"{[apple 1][plum 9]}");
  U_val m2 = U::readTrusted(u"{[apple 2][plum 0]}");
  U_val none = U::readTrusted(u"{[plum 0]}");
  checkOrder(at, {
                     {"by the value at the key", m1, m2, -1},
                     {"a missing key after a value", m2, none, -1},
                     {"a non-map ties with a missing key", U_val(99), none, 0},
                     {"a non-map after a value", m1, U_val(99), -1},
                 });
  U_comparator1 rev = U_comparator1::atKeyReversed(apple);
  checkOrder(rev, {{"reversed", m1, m2, 1}, {"reversed ties", U_val(99), none, 0}});

  // Keys are tried in the order of the array, not of the map. For m1 and m2 plum decides with 9
  // against 0, although apple alone would give the opposite answer. A non-map ties here, whereas
  // atKey puts it last.
  U_comparator1 lex = U_comparator1::atKeyLexicographic(readArray(u"[plum apple]"));
  checkOrder(lex, {
                      {"the first key decides", m1, m2, 1},
                      {"the second key breaks a tie", U::readTrusted(u"{[plum 0][apple 3]}"), m2, 1},
                      {"a non-map ties", U_val(1), m2, 0},
                  });
  // A parameter that is not an array supplies no keys, so even maps that differ at apple tie.
  U_comparator1 notArray = U_comparator1::atKeyLexicographic(apple);
  CHECK(notArray.compare(m1, m2) == 0);

  // Each side is replaced by its value in the map when it is a key there, and kept otherwise. So a
  // against b becomes 3 against 1, and c against a becomes the symbol c against 3, where the
  // number comes first.
  U_comparator1 through = U_comparator1::throughMap(U::readTrusted(u"{[a 3] [b 1] [7 0]}"));
  checkOrder(through, {
                          {"both translated", sym(u"a"), sym(u"b"), 1},
                          {"an int key translated", U_val(7), sym(u"b"), -1},
                          {"absent sides stay", sym(u"c"), sym(u"a"), 1},
                          {"not a key: as it is", U_val(0.5), sym(u"b"), -1},
                      });
  // With a parameter that is no map nothing is translated, and the symbols are compared directly.
  U_comparator1 plain = U_comparator1::throughMap(U_val(3));
  CHECK(plain.compare(sym(u"a"), sym(u"b")) < 0);
}

TEST_CASE("U_comparator2 and U_comparator3", "[comparator]") {
  U_comparator0 up = U_comparator0::compareValues();
  U_comparator0 down = U_comparator0::compareValuesReversed();
  U_val keys = readArray(u"[a b]");
  // The array stores the bare addresses of up and down, so both must outlive every comparison made
  // through it.
  U_val comparators(false, new U_array);
  comparators.u_.array->pushPointer(&up);
  comparators.u_.array->pushPointer(&down);
  U_val x = U::readTrusted(u"{[a 1][b 1]}");
  U_val y = U::readTrusted(u"{[a 1][b 2]}");

  // Key a ties at 1, so key b decides through the second comparator, down: 1 against 2 gives a
  // positive answer.
  U_comparator2 two(keys, comparators);
  checkOrder(two, {{"second key descending", x, y, 1}, {"a non-map ties", x, U_val(1), 0}});
  // One key against two comparators: the lengths must agree, otherwise everything ties, even 1
  // against 2.
  U_comparator2 mismatched(readArray(u"[apple]"), comparators);
  CHECK(mismatched.compare(U::readTrusted(u"{[apple 1]}"), U::readTrusted(u"{[apple 2]}")) == 0);

  // The flags run parallel to the keys. The true at b negates the answer of down, which turns 1
  // into -1.
  U_comparator3 three(keys, comparators, readArray(u"[false true]"));
  checkOrder(three, {{"second key reversed back", x, y, -1}});
  // A list of flags shorter than the keys, or flags that are no array, makes the whole comparison
  // a tie instead of counting as not reversed.
  U_comparator3 shortReversals(keys, comparators, readArray(u"[true]"));
  CHECK(shortReversals.compare(x, y) == 0);
  U_comparator3 notArrays(keys, comparators, U_val());
  CHECK(notArrays.compare(x, y) == 0);
}

namespace {

// The one int whose negation does not fit in an int: plain -INT_MIN is undefined behaviour in C++.
int lowest(const U_val&, const U_val&) { return INT_MIN; }

}  // namespace

TEST_CASE("negating an answer never overflows", "[comparator]") {
  // The answer is clamped to INT_MAX. The size is off by one but the sign, which is what an order
  // needs, is right.
  CHECK(U::negatedOrder(INT_MIN) == INT_MAX);
  CHECK(U::negatedOrder(5) == -5);
  CHECK(U::negatedOrder(0) == 0);
  U_comparator0 low(lowest);
  U_val keys = readArray(u"[a]");
  U_val comparators(false, new U_array);
  comparators.u_.array->pushPointer(&low);
  // The same edge reached through a functor: lowest answers INT_MIN and the true flag sends it
  // through the negation.
  U_comparator3 reversed(keys, comparators, readArray(u"[true]"));
  CHECK(reversed.compare(U::readTrusted(u"{[a 1]}"), U::readTrusted(u"{[a 2]}")) == INT_MAX);
}

TEST_CASE("a functor without a function ties; parameters are held while the functor lives", "[comparator]") {
  U_comparator0 empty;
  CHECK(empty.compare(U_val(1), U_val(2)) == 0);
  empty.setFunction(U_comparator0::values);
  CHECK(empty.compare(U_val(1), U_val(2)) < 0);

  // The count starts at 1, the test's own reference. The temporary value below is gone after its
  // statement, so 2 means the test and c, and copying the functor adds a third.
  U_array* keys = new U_array{sym(u"a")};
  {
    U_comparator1 c = U_comparator1::atKeyLexicographic(U_val(keys));
    CHECK(keys->refCount() == 2);
    U_comparator1 copy = c;
    CHECK(keys->refCount() == 3);
  }
  // Both functors have ended and given their references back. The one left belongs to the test,
  // which must release it.
  CHECK(keys->refCount() == 1);
  U_array::release(keys);
}

TEST_CASE("testers: equals and atKeyEqual, and native predicates", "[comparator]") {
  U_tester1 two = U_tester1::equals(U_val(2));
  CHECK(two.test(U_val(2)));
  CHECK(two.test(U_val(2.0)));
  CHECK_FALSE(two.test(U_val(3)));
  CHECK_FALSE(two.test(text(u"2")));
  CHECK_FALSE(two.test(U_val(u"2")));

  // The value at the key is tested, not the argument itself: a bare 2 is no map and fails.
  U_tester1 appleTwo = U_tester1::atKeyEqual(sym(u"apple"), U_val(2));
  CHECK_FALSE(appleTwo.test(U_val(2)));
  CHECK(appleTwo.test(U::readTrusted(u"{[apple 2]}")));
  CHECK(appleTwo.test(U::readTrusted(u"{[apple 2.0]}")));
  CHECK_FALSE(appleTwo.test(U::readTrusted(u"{[apple 3]}")));
  CHECK_FALSE(appleTwo.test(U::readTrusted(u"{[plum 2]}")));

  // When the expected value is undefined, a map lacking the key passes, but a non-map still fails.
  // The comparator atKey treats these two alike, the tester does not.
  U_tester1 missing = U_tester1::atKeyEqual(sym(u"apple"), U_val());
  CHECK(missing.test(U::readTrusted(u"{[plum 2]}")));
  CHECK_FALSE(missing.test(U_val()));

  // Without a function the tester answers false, so nothing is selected.
  U_tester0 none(nullptr);
  CHECK_FALSE(none.test(U_val(1)));
  U_tester0 isSymbol([](const U_val& v) { return v.isSymbol(); });
  CHECK(isSymbol.test(sym(u"a")));
  CHECK_FALSE(isSymbol.test(U_val(1)));
}

TEST_CASE("Built-in self-test of the order of standard angles", "[selfTests]") {
  static const SelfTestEntry kTests[] = {
      {u"K::testCompareOptionalStandardAngle()", &K::testCompareOptionalStandardAngle}};
  checkSelfTests(kTests);
}
