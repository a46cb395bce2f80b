// The merge sort of arrays (its exact pattern of comparisons, stability,
// typed storage), the keyed sorts built on it and the sort of maps through
// the script's comparison built-ins.
#include <catch.hpp>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "sort_test_support.h"
#include "u/base/u_unit_test.h"
#include "u/value/u_comparator.h"
#include "u/value/u_val.h"

using Calls = std::vector<std::pair<std::string, std::string>>;

TEST_CASE("merge sort: the exact comparisons of the split, the shortcut, the swap and the walk", "[sort]") {
  struct Case {
    const char16_t* input;
    const char* sorted;
    // Each pair is (left, right) as the comparator got it. For [4 3 2 1] the halves are swapped
    // into [3 4] and [1 2] by (4,3) and (2,1); (4,1) finds the last of the left above the first of
    // the right, so the walk runs: (3,1) takes 1, (3,2) takes 2, and 3 4 follow without a
    // comparison because the right half is used up.
    Calls calls;
  };
  // clang-format off
  const std::vector<Case> cases = {
      // [3 1] swapped directly; then [1 3]+[2]: one check, then the walk.
      {u"[3 1 2]", "[1 2 3]", {{"3", "1"}, {"3", "2"}, {"1", "2"}, {"3", "2"}}},
      {u"[4 3 2 1]", "[1 2 3 4]", {{"4", "3"}, {"2", "1"}, {"4", "1"}, {"3", "1"}, {"3", "2"}}},
      // In order already: one comparison per merge, n - 1 in all.
      {u"[1 2 3 4 5]", "[1 2 3 4 5]", {{"1", "2"}, {"2", "3"}, {"4", "5"}, {"3", "4"}}},
      // The split is at (lo + hi) / 2: [2 1 3] | [5 4], each half put in order, then one check.
      {u"[2 1 3 5 4]",
       "[1 2 3 4 5]",
       {{"2", "1"}, {"2", "3"}, {"5", "4"}, {"3", "4"}}},
      {u"[5 4 3 2 1]",
       "[1 2 3 4 5]",
       {{"5", "4"}, {"5", "3"}, {"4", "3"}, {"2", "1"}, {"5", "1"}, {"3", "1"}, {"3", "2"}}},
      {u"[1]", "[1]", {}},
  };
  // clang-format on
  for (const Case& c : cases) {
    INFO("input " << u8(c.input));
    U_val a = readArray(c.input);
    RecordingComparator rec;
    a.u_.array->sort(&rec);
    CHECK(shown(a) == c.sorted);
    // The calls are compared as well as the result, so a change to the split or to the order of
    // the arguments fails here even when the array still comes out sorted.
    CHECK(rec.calls == c.calls);
  }
}

namespace {

// Orders maps by their `k` only; `id` tells equal ones apart.
int byK(const U_val& a, const U_val& b) {
  // Both elements must be maps that hold k: the slot is used without a test for null. The ids take
  // no part in the answer, so maps with the same k tie.
  return U_val::compare(a.u_.map->findSlot(U_mapKey(U::internSymbol(u"k")))->value,
                        b.u_.map->findSlot(U_mapKey(U::internSymbol(u"k")))->value);
}

}  // namespace

TEST_CASE("merge sort: elements that compare equal keep their order", "[sort]") {
  // Many ties at every size of range, so both the walk and the two-element
  // swap meet equal pairs.
  for (uint32_t n : {2u, 3u, 7u, 16u, 33u}) {
    U_val a(false, new U_array);
    std::vector<std::pair<int, int>> expected;
    for (uint32_t i = 0; i < n; ++i) {
      // 7 leaves 1 when divided by 3, so k runs 0 1 2 0 1 2 and so on; with n = 7 the maps 0, 3
      // and 6 share k 0 and must come out in that order.
      int k = static_cast<int>((i * 7) % 3);
      U_map* m = new U_map;
      m->setAtKey(U::internSymbol(u"k"), U_val(k));
      m->setAtKey(U::internSymbol(u"id"), U_val(static_cast<int>(i)));
      a.u_.array->pushMap(m);
      // pushMap took a reference of its own; without this release the map would outlive the array.
      U_map::release(m);
      expected.emplace_back(k, static_cast<int>(i));
    }
    // The reference order comes from std::stable_sort, which looks at k alone, so ties stay in the
    // order of their ids.
    std::stable_sort(expected.begin(), expected.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    U_comparator0 c(byK);
    a.u_.array->sort(&c);
    for (uint32_t i = 0; i < n; ++i) {
      INFO("n " << n << " index " << i);
      U_map* m = a.u_.array->mapAtIndexZ(i);
      REQUIRE(m);
      CHECK(m->findSlot(U_mapKey(U::internSymbol(u"id")))->value.u_.i == expected[i].second);
    }
  }
}

TEST_CASE("merge sort: storage kinds", "[sort]") {
  SECTION("ints keep int storage, in a ring that starts past slot 0") {
    U_array* a = new U_array(1, 0, 57, -2);
    a->pushFrontInt(99);
    a->sort();
    CHECK(shown(a) == "[-2 0 1 57 99]");
    CHECK(a->kind() == U_array::KindInts);
    U_array::release(a);
  }
  SECTION("reals keep real storage") {
    U_array* a = new U_array(1.0, 0.0, 57.0, -2.0);
    a->pushFrontDouble(99.0);
    a->sort();
    CHECK(shown(a) == "[-2.0 0.0 1.0 57.0 99.0]");
    CHECK(a->kind() == U_array::KindReals);
    U_array::release(a);
  }
  SECTION("pointers keep pointer storage") {
    U_array a;
    for (uintptr_t p : {3u, 1u, 2u}) a.pushPointer(reinterpret_cast<void*>(p));
    a.sort();
    CHECK(shown(&a) == "[#<0x1> #<0x2> #<0x3>]");
    CHECK(a.kind() == U_array::KindPointers);
  }
  SECTION("an int array in order is not even converted") {
    U_array* a = new U_array(1, 2, 3, 4);
    RecordingComparator rec;
    a->sort(&rec);
    // Four elements in order cost three comparisons: (1,2), (3,4), then the one check (2,3)
    // between the halves.
    CHECK(rec.calls.size() == 3);
    CHECK(a->kind() == U_array::KindInts);
    U_array::release(a);
  }
  SECTION("text and byte arrays stay as they are") {
    U_array* text = U_array::newStringFromWcs(u"cab");
    RecordingComparator rec;
    text->sort(&rec);
    CHECK(u8(text->stringBuffer()) == "cab");
    U_array::release(text);
    const uint8_t bytes[] = {3, 1, 2};
    U_array b(bytes, 3);
    b.sort(&rec);
    CHECK(shown(&b) == "#[030102]");
    // rec served both the text and the bytes, so an empty list shows that neither sort asked for a
    // single comparison.
    CHECK(rec.calls.empty());
  }
  SECTION("empty and storage-less arrays") {
    U_array empty;
    empty.sort();
    CHECK(shown(&empty) == "[]");
    U_array noStorage;
    noStorage.setLength(3);
    noStorage.sort();
    CHECK(noStorage.length() == 3);
  }
  SECTION("values of every kind in the default order") {
    U_val a = readArray(u"[undefined b 2.5 \"x\" 1 true a false -3]");
    a.u_.array->sort();
    // The default order puts numbers first by value, whether int or real, then false before true,
    // then symbols, then the text, and undefined last.
    CHECK(shown(a) == "[-3 1 2.5 false true a b \"x\" undefined]");
  }
}

namespace {

// Sorts a scrambled array of its own every time it is asked, then answers by
// the default order: a sort that kept its state program-wide would have that
// state overwritten under it.
struct NestingComparator : U_comparatorApi {
  int nestedSorts = 0;
  int compare(const U_val& a, const U_val& b) override {
    U_val inner = readArray(u"[9 3 7 1 8 2]");
    // The inner sort uses the default order and not this comparator, so the nesting ends after one
    // level. It runs to its end while the outer sort waits for an answer.
    inner.u_.array->sort();
    if (shown(inner) == "[1 2 3 7 8 9]") ++nestedSorts;
    return U_val::compare(a, b);
  }
};

// An order that contradicts itself.
struct ErraticComparator : U_comparatorApi {
  unsigned state = 12345;
  int compare(const U_val&, const U_val&) override {
    state = state * 1103515245u + 12345u;
    // The shifted state modulo 3 is 0, 1 or 2, so the answer is -1, 0 or 1 whatever the two
    // elements are; the same pair may get different answers.
    return static_cast<int>((state >> 16) % 3) - 1;
  }
};

}  // namespace

TEST_CASE("merge sort: a comparator may sort, and an inconsistent one still gives a permutation", "[sort]") {
  U_val a = readArray(u"[5 3 9 1 4 8 2 7 6 0 11 10]");
  NestingComparator nesting;
  a.u_.array->sort(&nesting);
  CHECK(shown(a) == "[0 1 2 3 4 5 6 7 8 9 10 11]");
  CHECK(nesting.nestedSorts > 0);

  U_val b = readArray(u"[5 3 9 1 4 8 2 7 6 0 11 10 12 13 14 15 16]");
  ErraticComparator erratic;
  b.u_.array->sort(&erratic);
  REQUIRE(b.u_.array->length() == 17);
  std::vector<int> seen;
  // b holds each number from 0 to 16 once. After the copy is sorted, seen[i] must be i, so a lost
  // or doubled element shows, while the order b was left in is not checked.
  for (uint32_t i = 0; i < 17; ++i) seen.push_back(b.u_.array->intAtIndex(i));
  std::sort(seen.begin(), seen.end());
  for (int i = 0; i < 17; ++i) CHECK(seen[static_cast<size_t>(i)] == i);
}

TEST_CASE("sortAtKey and its reversed and lexicographic relatives", "[sort]") {
  const char16_t* apples = u"[{[apple 2]} {[apple -2]} {[apple foo]} {[apple 0]} {} ]";
  SECTION("non-maps and missing keys count as undefined and keep their order") {
    U_val a = readArray(u"[99 {} ]");
    CHECK(a.u_.array->sortAtKey(sym(u"apple")) == Ok);
    CHECK(shown(a) == "[99 {}]");
  }
  SECTION("ascending") {
    U_val a = readArray(apples);
    // 99 starts in front but counts as undefined, so it ends behind foo; it stays ahead of {},
    // with which it ties and before which it stood.
    a.u_.array->pushFrontInt(99);
    CHECK(a.u_.array->sortAtKey(sym(u"apple")) == Ok);
    CHECK(shown(a) == "[{[apple -2]} {[apple 0]} {[apple 2]} {[apple foo]} 99 {}]");
  }
  SECTION("reversed") {
    U_val a = readArray(apples);
    a.u_.array->pushFrontInt(99);
    U_comparator1 c = U_comparator1::atKeyReversed(sym(u"apple"));
    a.u_.array->sort(&c);
    // Reversal turns the comparison round, not the finished array: the undefined ones come first
    // now, yet 99 still stands before {} because ties keep their order.
    CHECK(shown(a) == "[99 {} {[apple foo]} {[apple 2]} {[apple 0]} {[apple -2]}]");
  }
  SECTION("a key a map cannot hold is refused") {
    U_val a = readArray(u"[{[apple 2]} {[apple 1]}]");
    CHECK(a.u_.array->sortAtKey(U_val(1.5)) == 1);
    U_val text(false, U_array::newStringFromWcs(u"apple"));
    CHECK(a.u_.array->sortAtKey(text) == 1);
    CHECK(shown(a) == "[{[apple 2]} {[apple 1]}]");
  }
  SECTION("int and wide-text keys") {
    U_map* m1 = new U_map;
    U_map* m2 = new U_map;
    // The two keys order the maps in opposite ways: at 7 m2 is lower (1 against 2), at w m1 is.
    // Each sort therefore has to move something, and the second undoes the first.
    m1->setAtKey(7, U_val(2));
    m2->setAtKey(7, U_val(1));
    m1->setAtKey(u"w", U_val(1));
    m2->setAtKey(u"w", U_val(2));
    U_array a;
    a.pushMap(m1);
    a.pushMap(m2);
    U_map::release(m1);
    U_map::release(m2);
    CHECK(a.sortAtKey(U_val(7)) == Ok);
    CHECK(a.mapAtIndexZ(0) == m2);
    CHECK(a.sortAtKey(U_val(u"w")) == Ok);
    CHECK(a.mapAtIndexZ(0) == m1);
  }
}

TEST_CASE("sorting maps by several keys in turn", "[sort]") {
  const char16_t* rows = u"[{[apple 2][plum 5]} {[apple -2]} {[apple foo]} {[apple 0]} {[apple 2][plum 4]} {} ]";
  const char* expected = "[99 {[apple -2]} {[apple 0]} {[apple 2] [plum 4]} {[apple 2] [plum 5]} {[apple foo]} {}]";
  SECTION("the lexicographic comparator: a non-map ties with everything") {
    U_val a = readArray(rows);
    a.u_.array->pushFrontInt(99);
    U_comparator1 c = U_comparator1::atKeyLexicographic(readArray(u"[apple plum]"));
    // 99 ties with its neighbours and a tie takes the left element, so it stays in front through
    // each merge. The two maps with apple 2 are told apart by plum, 4 before 5.
    a.u_.array->sort(&c);
    CHECK(shown(a) == expected);
  }
  SECTION("sortAtKeysLexicographic with several keys") {
    U_val a = readArray(rows);
    a.u_.array->pushFrontInt(99);
    U_val keys = readArray(u"[apple plum]");
    a.u_.array->sortAtKeysLexicographic(keys.u_.array);
    CHECK(shown(a) == expected);
  }
  SECTION("sortAtKeysLexicographic with one key: a non-map moves after the maps with a value") {
    U_val a = readArray(u"[99 {[apple 2]} {[apple 1]} {}]");
    U_val keys = readArray(u"[apple]");
    a.u_.array->sortAtKeysLexicographic(keys.u_.array);
    // With a single key 99 counts as undefined instead of tying with everything, so unlike above
    // it leaves the front and goes after apple 2, still before {}.
    CHECK(shown(a) == "[{[apple 1]} {[apple 2]} 99 {}]");
  }
  SECTION("no keys, an empty key array, or a single element: nothing moves") {
    U_val a = readArray(u"[{[apple 2]} {[apple 1]}]");
    a.u_.array->sortAtKeysLexicographic(nullptr);
    U_val none = readArray(u"[]");
    a.u_.array->sortAtKeysLexicographic(none.u_.array);
    CHECK(shown(a) == "[{[apple 2]} {[apple 1]}]");
  }
}

TEST_CASE("sortAtKeys: a comparator per key, reversals", "[sort]") {
  // The comparator arrays below keep bare pointers to these two, so both must outlive the sorts
  // that use them.
  U_comparator0 up = U_comparator0::compareValues();
  U_comparator0 down = U_comparator0::compareValuesReversed();
  const char16_t* rows = u"[{[a 1][b 1][n 0]} {[a 1][b 2][n 1]} {[a 0][b 5][n 2]} {[a 1][b 2][n 3]}]";
  U_val keys = readArray(u"[a b]");
  // The parameter types convert each comparator to U_comparatorApi* before pushPointer stores it,
  // so what is stored is the address of the base part. Null may be passed for a key without a
  // comparator.
  auto comparators = [&](U_comparatorApi* first, U_comparatorApi* second) {
    U_val c(false, new U_array);
    c.u_.array->pushPointer(first);
    c.u_.array->pushPointer(second);
    return c;
  };
  SECTION("ascending and descending comparators") {
    U_val a = readArray(rows);
    U_val c = comparators(&up, &down);
    a.u_.array->sortAtKeys(keys.u_.array, c.u_.array);
    // a decides first and ascending, which brings n 2 to the front. Among the rest b descends: the
    // two maps with b 2 tie and keep n 1 before n 3, then b 1.
    CHECK(shown(a) == "[{[a 0] [b 5] [n 2]} {[a 1] [b 2] [n 1]} {[a 1] [b 2] [n 3]} {[a 1] [b 1] [n 0]}]");
  }
  SECTION("reversals negate a key's answer where true") {
    U_val a = readArray(rows);
    U_val c = comparators(&up, &up);
    U_val rev = readArray(u"[true false]");
    a.u_.array->sortAtKeys(keys.u_.array, c.u_.array, rev.u_.array);
    // Only a is reversed: the three maps with a 1 come first, ordered upwards by b as 1, 2, 2, and
    // a 0 goes last.
    CHECK(shown(a) == "[{[a 1] [b 1] [n 0]} {[a 1] [b 2] [n 1]} {[a 1] [b 2] [n 3]} {[a 0] [b 5] [n 2]}]");
  }
  SECTION("arrays that do not line up make every pair tie") {
    U_val a = readArray(rows);
    U_val c = comparators(&up, &up);
    U_val oneKey = readArray(u"[a]");
    // One key against two comparators. The mismatch gives no status here: all pairs tie, so the
    // stable sort leaves the array as it was.
    a.u_.array->sortAtKeys(oneKey.u_.array, c.u_.array);
    CHECK(shown(a) == u8(U::internStringified(readArray(rows))));
    U_val shortRev = readArray(u"[true]");
    a.u_.array->sortAtKeys(keys.u_.array, c.u_.array, shortRev.u_.array);
    a.u_.array->sortAtKeys(nullptr, c.u_.array);
    CHECK(shown(a) == u8(U::internStringified(readArray(rows))));
  }
  SECTION("an index without a comparator falls back to the default order") {
    U_val a = readArray(rows);
    // The default order for a gives the same result as the ascending comparator did in the first
    // section.
    U_val c = comparators(nullptr, &down);
    a.u_.array->sortAtKeys(keys.u_.array, c.u_.array);
    CHECK(shown(a) == "[{[a 0] [b 5] [n 2]} {[a 1] [b 2] [n 1]} {[a 1] [b 2] [n 3]} {[a 1] [b 1] [n 0]}]");
  }
}

TEST_CASE("keyed sorts read each map once and compare as the element rules do", "[sort]") {
  // Non-maps, missing keys, ties and NaN (which answers no order at all, so
  // the result shows which pairs were compared).
  const char16_t* rows =
      u"[{[a 2][b nan][n 0]} 7 {[a 1][b 1][n 2]} {[b 3][n 3]} {[a nan][b 2][n 4]} {[a 1][b 0][n 5]} \"x\" "
      u"{[a 2][b 1][n 7]} {[a 0][b nan][n 8]} {[a 1][b 1][n 9]}]";
  U_val keys = readArray(u"[a b]");
  SECTION("a comparator per key sees the pairs the element rule gives it") {
    for (bool reversed : {false, true}) {
      INFO("reversals " << reversed);
      // One recorder serves both keys on each side, so the calls of the two keys land in one list
      // in the order they were made.
      RecordingComparator byCells, byElements;
      U_val pointers(false, new U_array);
      pointers.u_.array->pushPointer(static_cast<U_comparatorApi*>(&byCells));
      pointers.u_.array->pushPointer(static_cast<U_comparatorApi*>(&byCells));
      U_val reference(false, new U_array);
      reference.u_.array->pushPointer(static_cast<U_comparatorApi*>(&byElements));
      reference.u_.array->pushPointer(static_cast<U_comparatorApi*>(&byElements));
      U_val rev = readArray(u"[false true]");
      U_val a = readArray(rows), b = readArray(rows);
      if (reversed) {
        a.u_.array->sortAtKeys(keys.u_.array, pointers.u_.array, rev.u_.array);
        // The reference is an ordinary sort whose comparator gets two whole elements and works out
        // the answer from the keys, comparators and reversals it carries.
        U_comparator3 rule(U_comparator3::atKeysReversibleRule, keys, reference, rev);
        b.u_.array->sort(&rule);
      } else {
        a.u_.array->sortAtKeys(keys.u_.array, pointers.u_.array);
        U_comparator2 rule(U_comparator2::atKeysRule, keys, reference);
        b.u_.array->sort(&rule);
      }
      CHECK(shown(a) == shown(b));
      // Without this, two empty lists would pass the next check as equal.
      CHECK_FALSE(byCells.calls.empty());
      CHECK(byCells.calls == byElements.calls);
    }
  }
  SECTION("one key and several keys in turn") {
    for (const char16_t* keyText : {u"[a]", u"[b]", u"[a b]", u"[b a]", u"[n]"}) {
      INFO(u8(keyText));
      U_val k = readArray(keyText);
      U_val a = readArray(rows), b = readArray(rows);
      a.u_.array->sortAtKeysLexicographic(k.u_.array);
      // The reference differs with the number of keys: atKey treats a non-map as undefined, while
      // the lexicographic rule lets it tie with everything, so 7 and "x" can land in different
      // places.
      if (k.u_.array->length() == 1) {
        U_comparator1 rule = U_comparator1::atKey(k.u_.array->valAtIndex(0));
        b.u_.array->sort(&rule);
        U_val c = readArray(rows);
        REQUIRE(c.u_.array->sortAtKey(k.u_.array->valAtIndex(0)) == Ok);
        CHECK(shown(c) == shown(b));
      } else {
        U_comparator1 rule = U_comparator1::atKeyLexicographic(k);
        b.u_.array->sort(&rule);
      }
      CHECK(shown(a) == shown(b));
    }
    // Sorted by the unique n, the maps come out in n order after the rest.
    U_val byN = readArray(rows);
    byN.u_.array->sortAtKeysLexicographic(readArray(u"[n]").u_.array);
    CHECK(shown(byN) ==
          "[{[a 2] [b nan] [n 0]} {[a 1] [b 1] [n 2]} {[b 3] [n 3]} {[a nan] [b 2] [n 4]} {[a 1] [b 0] [n 5]} "
          "{[a 2] [b 1] [n 7]} {[a 0] [b nan] [n 8]} {[a 1] [b 1] [n 9]} 7 \"x\"]");
  }
}

namespace {

// Stand-ins for the native functions of the script's comparison built-ins.
int nativeLess = 0;
int nativeGreater = 0;
int nativeOther = 0;

// Builds the small map the tests pass as a function: a name and, at U_funcPointer, the address by
// which the comparison is looked up. A null native gives a map of the right shape with nothing to
// look up.
U_val functionMap(const void* native) {
  U_val m(false, new U_map);
  m.u_.map->setAtKey(U::internSymbol(u"u_name"), sym(u"f"));
  m.u_.map->setAtKey(U::internSymbol(u"U_funcPointer"), U_val(const_cast<void*>(native)));
  return m;
}

// Registrations outlive the call that made them, so they are tied to a scope: the destructor takes
// both out again, also when a failed REQUIRE leaves the test by an exception. sortMaps needs this
// object alive to find the comparisons.
struct RegisteredComparisons {
  RegisteredComparisons() {
    U::registerComparisonFunction(&nativeLess, U_comparator0::values);
    U::registerComparisonFunction(&nativeGreater, U_comparator0::valuesReversed);
  }
  ~RegisteredComparisons() {
    U::registerComparisonFunction(&nativeLess, nullptr);
    U::registerComparisonFunction(&nativeGreater, nullptr);
  }
};

}  // namespace

TEST_CASE("sortMaps through the comparison built-ins", "[sort]") {
  RegisteredComparisons registered;
  const char16_t* rows = u"[{[a 2][b 1]} {[a 1][b 1]} {[a 2][b 2]}]";
  U_val keys = readArray(u"[a b]");
  auto functions = [](std::initializer_list<U_val> fs) { return U_val(false, new U_array(fs)); };

  SECTION("ascending and descending per key, and reversed") {
    U_val a = readArray(rows);
    U_val fs = functions({functionMap(&nativeLess), functionMap(&nativeGreater)});
    CHECK(a.u_.array->sortMaps(keys.u_.array, fs.u_.array) == Ok);
    // a ascends, so the map with a 1 leads; for the two with a 2, b descends and puts 2 before 1.
    CHECK(shown(a) == "[{[a 1] [b 1]} {[a 2] [b 2]} {[a 2] [b 1]}]");
    U_val rev = readArray(u"[true true]");
    CHECK(a.u_.array->sortMaps(keys.u_.array, fs.u_.array, rev.u_.array) == Ok);
    CHECK(shown(a) == "[{[a 2] [b 1]} {[a 2] [b 2]} {[a 1] [b 1]}]");
  }
  SECTION("no functions: nothing sorted") {
    U_val a = readArray(rows);
    U_val none = readArray(u"[]");
    // An empty list and a null one both mean success with nothing moved, not a refusal.
    CHECK(a.u_.array->sortMaps(keys.u_.array, none.u_.array) == Ok);
    CHECK(a.u_.array->sortMaps(keys.u_.array, nullptr) == Ok);
    CHECK(shown(a) == "[{[a 2] [b 1]} {[a 1] [b 1]} {[a 2] [b 2]}]");
  }
  SECTION("a function that is not a comparison, or not a function map, is refused") {
    U_val a = readArray(rows);
    const std::vector<U_val> refused = {
        functions({functionMap(&nativeLess), functionMap(&nativeOther)}),
        functions({functionMap(&nativeLess), U_val(3)}),
        functions({U_val(false, new U_map), functionMap(&nativeLess)}),
        functions({functionMap(nullptr), functionMap(&nativeLess)}),
        U_val(false, new U_array(1, 2)),
    };
    for (const U_val& fs : refused) {
      INFO("functions " << shown(fs));
      CHECK(a.u_.array->sortMaps(keys.u_.array, fs.u_.array) == 1);
      // Two of the lists start with a good function and fail at the second; the unchanged rows
      // show that nothing was moved for the first key.
      CHECK(shown(a) == "[{[a 2] [b 1]} {[a 1] [b 1]} {[a 2] [b 2]}]");
    }
  }
}

namespace {

// Rows read from text, with the symbols nan, posInf, negInf, huge and tiny
// at a key a or b made the reals the reader has no form for.
U_val readNumberRows(const char16_t* text) {
  U_val rows = readArray(text);
  const std::pair<const char16_t*, double> reals[] = {
      {u"nan", NAN}, {u"posInf", INFINITY}, {u"negInf", -INFINITY}, {u"huge", 1e300}, {u"tiny", -1e-300}};
  for (uint32_t i = 0; i < rows.u_.array->length(); ++i) {
    U_map* m = rows.u_.array->mapAtIndexZ(i);
    if (!m) continue;
    for (const char16_t* key : {u"a", u"b"}) {
      const U_mapSlot* slot = m->findSlot(U_mapKey(U::internSymbol(key)));
      // A key may be missing, and a value may already be a number or a text; only symbols can
      // stand for a real. One that is not in the table, such as x, stays a symbol and so keeps its
      // rows off the shortcut for numbers.
      if (!slot || !slot->value.isSymbol()) continue;
      for (const auto& [name, d] : reals)
        if (slot->value.u_.sym == U::internSymbol(name)) m->setAtKey(U::internSymbol(key), U_val(d));
    }
  }
  return rows;
}

}  // namespace

TEST_CASE("keyed sorts of numbers give the orders of the element rules", "[sort]") {
  // Ints and reals that are equal (1 and 1.0, 0 and -0.0), infinities, NaN
  // (after every number, equal to itself), the int extremes and many ties:
  // the keyed sorts take a shortcut when every cell is a number, and must
  // still give what sorting by the element rules gives, stably.
  const char16_t* numbers =
      u"[{[a 2][b 1.0][n 0]} {[a 1.0][b -0.0][n 1]} {[a nan][b 0][n 2]} {[a negInf][b 3][n 3]} "
      u"{[a 1][b 0.0][n 4]} {[a posInf][b nan][n 5]} {[a -0.0][b 2][n 6]} {[a 0][b -1][n 7]} {[a nan][b -5][n 8]} "
      u"{[a 2.0][b 1][n 9]} {[a -2147483648][b 2147483647][n 10]} {[a 2147483647][b -2147483648][n 11]} "
      u"{[a 1][b 0][n 12]} {[a -0.5][b huge][n 13]} {[a 2][b tiny][n 14]}]";
  // The same rows with one cell that is not a number, or one element that
  // is not a map: the general comparison sorts those.
  const std::vector<std::u16string> variants = {
      numbers,
      std::u16string(numbers).insert(1, u"{[a x][b 1][n 15]} "),
      std::u16string(numbers).insert(1, u"{[a 1][b \"t\"][n 15]} "),
      std::u16string(numbers).insert(1, u"{[b 1][n 15]} "),
      std::u16string(numbers).insert(1, u"7 "),
  };
  const std::vector<const char16_t*> keySets = {u"[a]", u"[b]", u"[n]", u"[a b]", u"[b a]", u"[a b n]", u"[b a n]"};
  RegisteredComparisons registered;
  // The variants made with insert(1, ...) have the extra element right behind the opening bracket,
  // at index 0. Rows are read anew for each sort, since a sort works in place and the starting
  // order decides the ties.
  for (const std::u16string& rows : variants) {
    for (const char16_t* keyText : keySets) {
      INFO("rows " << u8(rows.c_str()) << " keys " << u8(keyText));
      U_val keys = readArray(keyText);
      uint32_t n = keys.u_.array->length();
      U_val reference = readNumberRows(rows.c_str());
      if (n == 1) {
        U_comparator1 rule = U_comparator1::atKey(keys.u_.array->valAtIndex(0));
        reference.u_.array->sort(&rule);
        U_val byKey = readNumberRows(rows.c_str());
        REQUIRE(byKey.u_.array->sortAtKey(keys.u_.array->valAtIndex(0)) == Ok);
        CHECK(shown(byKey) == shown(reference));
      } else {
        U_comparator1 rule = U_comparator1::atKeyLexicographic(keys);
        reference.u_.array->sort(&rule);
      }
      U_val lexicographic = readNumberRows(rows.c_str());
      lexicographic.u_.array->sortAtKeysLexicographic(keys.u_.array);
      CHECK(shown(lexicographic) == shown(reference));

      // sortMaps with < and > per key, each with and without a reversal,
      // against the rule with the same comparisons.
      U_comparator0 up = U_comparator0::compareValues();
      U_comparator0 down = U_comparator0::compareValuesReversed();
      // The low n bits choose descending keys and the high n bits reversed ones, so two keys give
      // 16 patterns and three give 64. With two keys, pattern 6 is binary 0110: bit 1 makes the
      // second key descending and bit 2 reverses the first.
      for (uint32_t pattern = 0; pattern < (1u << (2 * n)); ++pattern) {
        INFO("descending bits " << (pattern & ((1u << n) - 1)) << " reversal bits " << (pattern >> n));
        U_val functions(false, new U_array);
        U_val pointers(false, new U_array);
        U_val reversals(false, new U_array);
        for (uint32_t k = 0; k < n; ++k) {
          bool descending = pattern & (1u << k);
          functions.u_.array->push(functionMap(descending ? &nativeGreater : &nativeLess));
          pointers.u_.array->pushPointer(static_cast<U_comparatorApi*>(descending ? &down : &up));
          reversals.u_.array->push(U_val(bool(pattern & (1u << (n + k)))));
        }
        U_val sorted = readNumberRows(rows.c_str());
        REQUIRE(sorted.u_.array->sortMaps(keys.u_.array, functions.u_.array, reversals.u_.array) == Ok);
        U_val expected = readNumberRows(rows.c_str());
        // The rule gets the comparators directly, with no lookup of functions, so an error in that
        // lookup would make the two results differ.
        U_comparator3 rule(U_comparator3::atKeysReversibleRule, keys, pointers, reversals);
        expected.u_.array->sort(&rule);
        CHECK(shown(sorted) == shown(expected));
      }
    }
  }
}

namespace {

// Rows made by rows(count) sorted at each key list by sortAtKeysLexicographic
// and by sortMaps with < and > per key (for every pattern of descending keys,
// or with only the first key descending), each against the element rule that
// compares whole rows the same way.
void checkKeyedSortsAgainstRules(const std::function<U_val(uint32_t)>& rows, std::initializer_list<uint32_t> counts,
                                 std::initializer_list<const char16_t*> keyTexts, bool everyPattern) {
  RegisteredComparisons registered;
  U_comparator0 up = U_comparator0::compareValues();
  U_comparator0 down = U_comparator0::compareValuesReversed();
  for (uint32_t count : counts) {
    for (const char16_t* keyText : keyTexts) {
      INFO("rows " << count << " keys " << u8(keyText));
      U_val keys = readArray(keyText);
      const uint32_t n = keys.u_.array->length();
      // rows must give equal arrays for equal counts: one is sorted by keys, the other by the
      // rule, and a difference in the input would look like an error in the sort.
      U_val sorted = rows(count), expected = rows(count);
      sorted.u_.array->sortAtKeysLexicographic(keys.u_.array);
      U_comparator1 rule = U_comparator1::atKeyLexicographic(keys);
      expected.u_.array->sort(&rule);
      CHECK(shown(sorted) == shown(expected));

      // With everyPattern the loop runs from 0 to 2^n - 1, eight rounds for three keys; otherwise
      // it runs once, with pattern 1, whose single bit makes the first key descending.
      for (uint32_t pattern = everyPattern ? 0 : 1; pattern < (everyPattern ? (1u << n) : 2u); ++pattern) {
        INFO("descending bits " << pattern);
        U_val functions(false, new U_array), pointers(false, new U_array);
        for (uint32_t k = 0; k < n; ++k) {
          bool descending = pattern & (1u << k);
          functions.u_.array->push(functionMap(descending ? &nativeGreater : &nativeLess));
          pointers.u_.array->pushPointer(static_cast<U_comparatorApi*>(descending ? &down : &up));
        }
        U_val byFunctions = rows(count), byRule = rows(count);
        REQUIRE(byFunctions.u_.array->sortMaps(keys.u_.array, functions.u_.array) == Ok);
        U_comparator2 functionRule(U_comparator2::atKeysRule, keys, pointers);
        byRule.u_.array->sort(&functionRule);
        CHECK(shown(byFunctions) == shown(byRule));
      }
    }
  }
}

}  // namespace

TEST_CASE("keyed sorts of many numbers give the orders of the element rules", "[sort]") {
  // Long enough for the sort by bytes of the codes, with values that differ
  // in every byte of them and many ties. Rows show their n: the printed
  // rows tell the orders apart even where reals print alike.
  const U_val pool[] = {
      U_val(0), U_val(-0.0), U_val(1), U_val(1.0), U_val(-1), U_val(2.5), U_val(-2.5), U_val(1e300), U_val(-1e-300),
      U_val(INT32_MIN), U_val(INT32_MAX), U_val(NAN), U_val(INFINITY), U_val(-INFINITY), U_val(65536), U_val(0.1),
      U_val(1e-310), U_val(1023), U_val(-1024.75), U_val(7),
      // Reals that differ from 1.0 only in the lowest bytes of their codes.
      U_val(std::nextafter(1.0, 2.0)), U_val(1.0 + std::ldexp(1.0, -44)), U_val(std::nextafter(1.0, 0.0))};
  // 23 values for up to 3000 rows: even 511 rows must repeat some value at least 23 times, so
  // stability is put to the test.
  const uint32_t poolSize = sizeof pool / sizeof pool[0];
  auto rows = [&](uint32_t count) {
    U_val a(false, new U_array);
    // The state starts over with each call, which is what makes two calls with one count give the
    // same rows.
    uint32_t state = 12345;
    for (uint32_t i = 0; i < count; ++i) {
      U_map* m = new U_map;
      state = state * 1103515245u + 12345u;
      m->setAtKey(U::internSymbol(u"a"), pool[(state >> 16) % poolSize]);
      state = state * 1103515245u + 12345u;
      m->setAtKey(U::internSymbol(u"b"),
                  (state >> 16) % 3 == 0 ? U_val(int((state >> 18) % 100000)) : pool[(state >> 16) % poolSize]);
      // n is unique and not among the keys of this test, so it shows the order even of rows that
      // tie.
      m->setAtKey(U::internSymbol(u"n"), U_val(static_cast<int>(i)));
      a.u_.array->pushMap(m);
      U_map::release(m);
    }
    return a;
  };
  // sortMaps with the first key descending.
  checkKeyedSortsAgainstRules(rows, {511u, 512u, 3000u}, {u"[a]", u"[b]", u"[a b]", u"[b a]"}, false);
}

TEST_CASE("keyed sorts of many ints, alone or beside reals, give the orders of the element rules", "[sort]") {
  // Keys whose ranges together fit in 64 bits and keys that do not (full
  // range ints, reals beside them), with ties, negative ints and the int
  // extremes, short and long enough for the sort by bytes.
  auto rows = [](uint32_t count) {
    U_val a(false, new U_array);
    uint32_t state = 987654321;
    // Captures state by reference, so the code below can also read the state left by the last
    // draw, as the key mixed does.
    auto next = [&state]() { return state = state * 1103515245u + 12345u; };
    for (uint32_t i = 0; i < count; ++i) {
      U_map* m = new U_map;
      // Seven values, -3 to 3, so 2000 rows tie heavily and the next key has to decide.
      m->setAtKey(U::internSymbol(u"small"), U_val(int((next() >> 16) % 7) - 3));
      // The upper half of one draw is mixed into the lower half of another, so that the low 16
      // bits vary well too.
      uint32_t wide = next() ^ (next() >> 16);
      // The extremes are placed by row: 0 and 97 get the smallest int, 89 the largest. Row 0 fits
      // both tests and takes the first, so even two rows include an extreme.
      m->setAtKey(U::internSymbol(u"wide"), U_val(i % 97 == 0   ? INT32_MIN
                                                  : i % 89 == 0 ? INT32_MAX
                                                                : static_cast<int32_t>(wide)));
      m->setAtKey(U::internSymbol(u"other"), U_val(static_cast<int32_t>(next() & 0xFFFF0000u)));
      // state is read after the draw in the condition, so it belongs to the same draw. A quarter
      // or so are reals, -2.5 to 1.5 in steps of 1; the rest are ints from 0 to 4, so real and int
      // interleave without being equal.
      m->setAtKey(U::internSymbol(u"mixed"),
                  (next() >> 16) % 4 == 0 ? U_val(double((state >> 20) % 5) - 2.5) : U_val(int((state >> 20) % 5)));
      m->setAtKey(U::internSymbol(u"n"), U_val(static_cast<int>(i)));
      a.u_.array->pushMap(m);
      U_map::release(m);
    }
    return a;
  };
  // sortMaps with each key ascending or descending.
  checkKeyedSortsAgainstRules(rows, {2u, 40u, 511u, 512u, 2000u},
                              {u"[small]", u"[wide]", u"[small wide]", u"[wide small]", u"[wide other]",
                               u"[small wide other]", u"[mixed small]", u"[small mixed wide]", u"[n]"},
                              true);
}

TEST_CASE("comparison built-ins: registering, replacing and removing", "[sort]") {
  U_comparator0 out;
  U_val fn = functionMap(&nativeOther);
  // Nothing is registered for nativeOther yet: the lookup returns 1 and leaves out without a
  // function.
  CHECK(U::comparatorForFunction(fn.u_.map, &out) == 1);
  CHECK(out.function() == nullptr);
  U::registerComparisonFunction(&nativeOther, U_comparator0::undefinedAsZero);
  CHECK(U::comparatorForFunction(fn.u_.map, &out) == Ok);
  CHECK(out.function() == &U_comparator0::undefinedAsZero);
  // A second registration for the same address takes the place of the first.
  U::registerComparisonFunction(&nativeOther, U_comparator0::undefinedAsZeros);
  CHECK(U::comparatorForFunction(fn.u_.map, &out) == Ok);
  CHECK(out.function() == &U_comparator0::undefinedAsZeros);
  U::registerComparisonFunction(&nativeOther, nullptr);
  CHECK(U::comparatorForFunction(fn.u_.map, &out) == 1);
  CHECK(U::comparatorForFunction(nullptr, &out) == 1);
  // A map without U_funcPointer is no function and is refused like null.
  U_val plain(false, new U_map);
  CHECK(U::comparatorForFunction(plain.u_.map, &out) == 1);
}

TEST_CASE("sortByNumericValue: numeric texts by number, after everything else", "[sort]") {
  struct Case {
    const char16_t* input;
    const char* sorted;
  };
  // clang-format off
  const std::vector<Case> cases = {
      {u"[\"98\" \"100\" \"99\"]", "[\"98\" \"99\" \"100\"]"},
      {u"[\"98\" \"100\" \"apple\" \"99\"]", "[\"apple\" \"98\" \"99\" \"100\"]"},
      {u"[\"98 X\" \"100\" \"apple\" \"99\"]", "[\"apple\" \"98 X\" \"99\" \"100\"]"},
      {u"[\"100\" \"99X\" \"98X\" \"apple\" \"99\"]", "[\"98X\" \"99X\" \"apple\" \"99\" \"100\"]"},
      // Plain numbers are not numeric texts: they go first, in their own order.
      {u"[\"10\" 5 \"9\" apple 2.5]", "[2.5 5 apple \"9\" \"10\"]"},
  };
  // clang-format on
  for (const Case& c : cases) {
    INFO("input " << u8(c.input));
    U_val a = readArray(c.input);
    // Texts that are not wholly numbers, such as 98X, go first in the default order. The numeric
    // ones follow by number: 98, 99, 100, where an order by letters would put 100 first.
    a.u_.array->sortByNumericValue();
    CHECK(shown(a) == c.sorted);
  }
  SECTION("borrowed wide texts sort alike") {
    U_array a;
    for (const char16_t* t : {u"100", u"99X", u"98X", u"apple", u"99"}) a.pushWcs(t);
    a.sortByNumericValue();
    std::string order;
    for (uint32_t i = 0; i < a.length(); ++i) order += u8(a.rawWcsAtIndexZ(i)) + ",";
    CHECK(order == "98X,99X,apple,99,100,");
  }
}

TEST_CASE("sortByIndexes: reordering by a parallel key array", "[sort]") {
  auto keysOf = [](std::initializer_list<U_val> ks) { return U_val(false, new U_array(ks)); };
  struct Case {
    const char* name;
    U_val array;
    U_val keys;
    int status;
    const char* result;
  };
  U_val realsAsValues(false, new U_array(3.0, 2.0, 1.0));
  // The symbol forces the real storage to become storage of values, and cutting the length back to
  // 3 drops it again. What is left are the same three reals in the other storage.
  realsAsValues.u_.array->setAtIndex(3, sym(u"x"));
  realsAsValues.u_.array->setLength(3);
  REQUIRE(realsAsValues.u_.array->kind() == U_array::KindValues);
  U_val textArrays =
      keysOf({U_val(false, U_array::newStringFromWcs(u"c")), U_val(false, U_array::newStringFromWcs(u"b")),
              U_val(false, U_array::newStringFromWcs(u"a"))});
  U_val mixedTexts = keysOf(
      {U_val(false, U_array::newStringFromWcs(u"c")), U_val(u"b"), U_val(false, U_array::newStringFromWcs(u"a"))});
  U_val pointers(false, new U_array);
  for (uintptr_t p : {1u, 2u, 3u}) pointers.u_.array->pushPointer(reinterpret_cast<void*>(p));
  const uint8_t abc[] = {'a', 'b', 'c'};
  U_val descending = readArray(u"[3.0 2.0 1.0]");

  std::vector<Case> cases;
  cases.push_back({"symbols", readArray(u"[1 2 3]"), readArray(u"[c b a]"), Ok, "[3 2 1]"});
  cases.push_back({"empty", readArray(u"[]"), readArray(u"[]"), Ok, "[]"});
  cases.push_back({"empty, three keys", readArray(u"[]"), readArray(u"[1 2 3]"), 1, "[]"});
  cases.push_back({"reals", readArray(u"[1 2 3]"), descending, Ok, "[3 2 1]"});
  cases.push_back({"reals held as values", readArray(u"[1 2 3]"), realsAsValues, Ok, "[3 2 1]"});
  cases.push_back({"ints", readArray(u"[1 2 3]"), U_val(false, new U_array(3, 2, 1)), Ok, "[3 2 1]"});
  cases.push_back({"ints as values", readArray(u"[1 2 3]"), keysOf({U_val(3), U_val(2), U_val(1)}), Ok, "[3 2 1]"});
  cases.push_back(
      {"wide texts", readArray(u"[1 2 3]"), keysOf({U_val(u"c"), U_val(u"b"), U_val(u"a")}), Ok, "[3 2 1]"});
  cases.push_back({"text arrays", readArray(u"[1 2 3]"), textArrays, Ok, "[3 2 1]"});
  cases.push_back({"mixed texts", U_val(false, new U_array(1.0, 2.0, 3.0)), mixedTexts, Ok, "[3.0 2.0 1.0]"});
  cases.push_back({"rows", readArray(u"[[1] [2] [3]]"), descending, Ok, "[[3] [2] [1]]"});
  cases.push_back({"pointers", pointers, descending, Ok, "[#<0x3> #<0x2> #<0x1>]"});
  cases.push_back({"bytes", U_val(false, new U_array(abc, 3)), descending, Ok, "#[636261]"});
  // With keys 1 0 1 0, elements 2 and 4 have key 0 and go first, 1 and 3 follow, each pair in its
  // old order.
  cases.push_back({"ties keep their order", readArray(u"[1 2 3 4]"), readArray(u"[1.0 0.0 1.0 0.0]"), Ok, "[2 4 1 3]"});
  // Compared by code unit, B is below a, and a comes before ab, which it begins. Keys ab, a, B for
  // 1 2 3 therefore give 3 2 1.
  cases.push_back(
      {"text prefix first", readArray(u"[1 2 3]"), keysOf({U_val(u"ab"), U_val(u"a"), U_val(u"B")}), Ok, "[3 2 1]"});
  // Refusals: nothing changes.
  cases.push_back(
      {"an int among texts", readArray(u"[1 2 3]"), keysOf({U_val(u"c"), U_val(2), U_val(u"a")}), 1, "[1 2 3]"});
  // 2.0 equals the int 2 in a search, but keys must be all ints or all reals.
  cases.push_back(
      {"ints and reals mixed", readArray(u"[1 2 3]"), keysOf({U_val(3), U_val(2.0), U_val(1)}), 1, "[1 2 3]"});
  cases.push_back({"booleans", readArray(u"[1 2 3]"), readArray(u"[true false true]"), 1, "[1 2 3]"});
  cases.push_back({"maps", readArray(u"[1 2]"), readArray(u"[{} {}]"), 1, "[1 2]"});
  cases.push_back({"undefined", readArray(u"[1 2]"), readArray(u"[undefined 1]"), 1, "[1 2]"});
  cases.push_back({"a symbol among texts", readArray(u"[1 2]"), keysOf({U_val(u"c"), sym(u"a")}), 1, "[1 2]"});
  cases.push_back({"lengths differ", readArray(u"[1 2 3]"), readArray(u"[2 1]"), 1, "[1 2 3]"});
  cases.push_back({"pointer keys", readArray(u"[1 2 3]"), pointers, 1, "[1 2 3]"});
  // The text b counts its terminating 0 as an element, so its length is 2 and matches; the refusal
  // is for the kind of storage.
  cases.push_back({"text keys", readArray(u"[1 2]"), U_val(false, U_array::newStringFromWcs(u"b")), 1, "[1 2]"});
  cases.push_back({"byte keys", readArray(u"[1 2 3]"), U_val(false, new U_array(abc, 3)), 1, "[1 2 3]"});
  cases.push_back({"a text", U_val(false, U_array::newStringFromWcs(u"ba")), readArray(u"[2 1 0]"), 1, "#[\"ba\"]"});

  for (Case& c : cases) {
    INFO(c.name);
    // The keys are printed beforehand because the sort must leave them as they were, whether it
    // succeeds or refuses.
    std::string keysBefore = shown(c.keys);
    CHECK(c.array.u_.array->sortByIndexes(c.keys.u_.array) == c.status);
    CHECK(shown(c.array) == c.result);
    CHECK(shown(c.keys) == keysBefore);
  }
  SECTION("each storage keeps its kind") {
    U_val reals(false, new U_array(1.0, 2.0, 3.0));
    REQUIRE(reals.u_.array->sortByIndexes(mixedTexts.u_.array) == Ok);
    CHECK(reals.u_.array->kind() == U_array::KindReals);
    // The loop over the cases has sorted this very array, since the case shares it; its storage
    // kind must have survived that.
    REQUIRE(pointers.u_.array->kind() == U_array::KindPointers);
    U_val ints(false, new U_array(1, 2, 3));
    REQUIRE(ints.u_.array->sortByIndexes(descending.u_.array) == Ok);
    CHECK(ints.u_.array->kind() == U_array::KindInts);
  }
  SECTION("an array sorted by itself") {
    U_val a = readArray(u"[3 1 2]");
    // The array is its own key array, so the keys have to be read before elements are moved over
    // them.
    CHECK(a.u_.array->sortByIndexes(a.u_.array) == Ok);
    CHECK(shown(a) == "[1 2 3]");
  }
  SECTION("a null key array is refused") { CHECK(readArray(u"[1]").u_.array->sortByIndexes(nullptr) == 1); }
}

TEST_CASE("the built-in self-tests of searching and sorting pass, registered in catalogue order", "[sort]") {
  const char16_t* names[] = {u"U_array::testIndexOf()",          u"U_array::testParameterizedTester()",
                             u"U_array::testEqualTester()",      u"U_array::testSimpleTester()",
                             u"U_array::testAtKeyEqualTester()", u"U_array::testSort()",
                             u"U_array::testAtKeySort()",        u"U_array::testAtKeyLexicographicSort()",
                             u"U_array::testSortByIndexes()",    u"U_recursionGuard::testBasics()"};
  for (const char16_t* name : names) {
    INFO(u8(name));
    const U_unitTest* found = nullptr;
    for (const U_unitTest* t = U_unitTest::first_; t; t = t->next_)
      if (std::u16string(t->name_) == name) found = t;
    REQUIRE(found);
    CHECK(U_unitTest::catalogueIndex(name) >= 0);
    CHECK(found->function_() == 0);
  }
}
