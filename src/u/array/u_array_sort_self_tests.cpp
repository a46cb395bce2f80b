// The built-in self-tests of searching and sorting arrays: each answers 0
// when every check held, else the number of checks that failed (each failed
// comparison of prints is logged by testStringified).
#include "u/base/u_unit_test.h"
#include "u/text/u_reader.h"
#include "u/text/u_self_test_checks.h"
#include "u/value/u_comparator.h"
#include "u/value/u_intern.h"
#include "u/value/u_tester.h"
#include "u/value/u_val.h"

namespace {

// Bare words in the texts given to readTrusted are symbols, so the keys handed to testers and
// comparators must be interned symbols to match them.
U_val sym(const char16_t* name) { return U_val(U::internSymbol(name)); }

int failed(bool ok) { return ok ? 0 : 1; }

// 1 2 3 2: the searches for 2 from either end.
int checkTwoFinder(U_testerApi* t) {
  // 2 stands at indexes 1 and 3, so a search from the wrong end would give another index; both
  // indexes count from the front.
  U_val a(false, new U_array(1, 2, 3, 2));
  U_val empty(false, new U_array);
  return failed(a.u_.array->findFirstIndex(t) == 1) + failed(a.u_.array->findLastIndex(t) == 3) +
         testStringified(a.u_.array->findFirst(t), u"2") + testStringified(a.u_.array->findLast(t), u"2") +
         failed(empty.u_.array->findFirst(t).isUndefined()) + failed(empty.u_.array->findLast(t).isUndefined());
}

bool isTwo(const U_val& v) { return U_val::equalShallow(v, U_val(2)); }
bool isParameter(const U_val& v, const U_val& p) { return U_val::equalShallow(v, p); }

// Sorts the array read from the text (with 99 put in front when asked) and
// compares the print.
int checkSorted(const char16_t* text, bool put99InFront, U_comparatorApi* c, const char16_t* expected) {
  U_val a = U::readTrusted(text);
  if (!a.isArray()) return 1;
  if (put99InFront) a.u_.array->pushFrontInt(99);
  a.u_.array->sort(c);
  return testStringified(a, expected);
}

int checkSortedByIndexes(const U_val& array, const U_val& keys, int status, const char16_t* expected) {
  return failed(array.u_.array->sortByIndexes(keys.u_.array) == status) + testStringified(array, expected);
}

}  // namespace

int U_array::testIndexOf() {
  U_val ints(false, new U_array(1, 2, 3, 2));
  // A text array counts its ending zero as an element, so 0 is found at index 2 of ab.
  U_val text(false, U_array::newStringFromWcs(u"ab"));
  U_val texts(false, new U_array);
  // plum is pushed as a wide text and pear as a text array. indexOfWcs matches both forms, but
  // indexOf with a wide text value does not match the text array, hence -1 for pear.
  texts.u_.array->pushWcs(u"plum");
  texts.u_.array->push(U_val(false, U_array::newStringFromWcs(u"pear")));
  return failed(ints.u_.array->indexOf(U_val(2)) == 1) + failed(ints.u_.array->lastIndexOf(U_val(2)) == 3) +
         failed(text.u_.array->indexOf(U_val(0)) == 2) + failed(texts.u_.array->indexOfWcs(u"pear") == 1) +
         failed(texts.u_.array->indexOfWcs(u"plum") == 0) + failed(texts.u_.array->indexOf(U_val(u"plum")) == 0) +
         failed(texts.u_.array->indexOf(U_val(u"pear")) == -1);
}

int U_array::testParameterizedTester() {
  U_tester1 t(isParameter, U_val(2));
  return checkTwoFinder(&t);
}

int U_array::testEqualTester() {
  U_tester1 t = U_tester1::equals(U_val(2));
  return checkTwoFinder(&t);
}

int U_array::testSimpleTester() {
  U_tester0 t(isTwo);
  return checkTwoFinder(&t);
}

int U_array::testAtKeyEqualTester() {
  U_val rows = U::readTrusted(u"[{[apple 1]} {[apple 2]} {[apple 3]} {[apple 2][plum 3]}]");
  U_tester1 t = U_tester1::atKeyEqual(sym(u"apple"), U_val(2));
  return failed(rows.u_.array->findFirstIndex(&t) == 1) + failed(rows.u_.array->findLastIndex(&t) == 3) +
         testStringified(rows.u_.array->findFirst(&t), u"{[apple 2]}") +
         testStringified(rows.u_.array->findLast(&t), u"{[apple 2] [plum 3]}");
}

int U_array::testSort() {
  int failures = 0;
  U_val ints(false, new U_array(1, 0, 57, -2));
  ints.u_.array->pushFrontInt(99);
  ints.u_.array->sort();
  // The sort writes values back, and restoreKind returns the array to int storage if that changed
  // its kind; the second check holds it to this.
  failures += testStringified(ints, u"[-2 0 1 57 99]") + failed(ints.u_.array->kind() == KindInts);
  U_val reals(false, new U_array(1.0, 0.0, 57.0, -2.0));
  reals.u_.array->pushFrontDouble(99.0);
  reals.u_.array->sort();
  failures += testStringified(reals, u"[-2.0 0.0 1.0 57.0 99.0]") + failed(reals.u_.array->kind() == KindReals);
  // isSortable turns text arrays away, so cab keeps its order.
  U_val text(false, U_array::newStringFromWcs(u"cab"));
  text.u_.array->sort();
  failures += testStringified(text, u"#[\"cab\"]");
  failures += checkSorted(u"[]", false, nullptr, u"[]");
  // "98 X", with a space after the digits, counts as the number 98 and sorts after apple. "98X"
  // counts as no number: such texts come before the numbers and are ordered among themselves as
  // texts, 98X, 99X, apple.
  const struct {
    const char16_t* input;
    const char16_t* sorted;
  } numeric[] = {
      {u"[\"98\" \"100\" \"99\"]", u"[\"98\" \"99\" \"100\"]"},
      {u"[\"98\" \"100\" \"apple\" \"99\"]", u"[\"apple\" \"98\" \"99\" \"100\"]"},
      {u"[\"98 X\" \"100\" \"apple\" \"99\"]", u"[\"apple\" \"98 X\" \"99\" \"100\"]"},
      {u"[\"100\" \"99X\" \"98X\" \"apple\" \"99\"]", u"[\"98X\" \"99X\" \"apple\" \"99\" \"100\"]"},
  };
  U_comparator0 byNumber = U_comparator0::compareNumericText();
  for (const auto& c : numeric) failures += checkSorted(c.input, false, &byNumber, c.sorted);
  return failures;
}

int U_array::testAtKeySort() {
  const char16_t* apples = u"[{[apple 2]} {[apple -2]} {[apple foo]} {[apple 0]} {} ]";
  U_comparator1 up = U_comparator1::atKey(sym(u"apple"));
  U_comparator1 down = U_comparator1::atKeyReversed(sym(u"apple"));
  // Numbers come before foo, and 99, which is no map, sorts as if it held undefined, level with
  // {}. The sort is stable and a tie stays a tie when reversed, so 99 keeps its place ahead of {}
  // in both directions.
  return checkSorted(u"[99 {} ]", false, &up, u"[99 {}]") +
         checkSorted(apples, true, &up, u"[{[apple -2]} {[apple 0]} {[apple 2]} {[apple foo]} 99 {}]") +
         checkSorted(apples, true, &down, u"[99 {} {[apple foo]} {[apple 2]} {[apple 0]} {[apple -2]}]");
}

int U_array::testAtKeyLexicographicSort() {
  U_comparator1 c = U_comparator1::atKeyLexicographic(U::readTrusted(u"[apple plum]"));
  // With two keys 99 ties with each map; counted as undefined it would end up beside {}. It stays
  // first because a merge takes the left element on a tie. Such ties are not transitive, so the
  // expected order also rests on the sequence of comparisons in OrderSort. Maps equal at apple go
  // by plum, 4 before 5.
  return checkSorted(u"[{[apple 2][plum 5]} {[apple -2]} {[apple foo]} {[apple 0]} {[apple 2][plum 4]} {} ]", true, &c,
                     u"[99 {[apple -2]} {[apple 0]} {[apple 2] [plum 4]} {[apple 2] [plum 5]} {[apple foo]} {}]");
}

int U_array::testSortByIndexes() {
  U_val wide(false, new U_array);
  for (const char16_t* t : {u"c", u"b", u"a"}) wide.u_.array->pushWcs(t);
  // textKey accepts text arrays and wide texts alike, so keys may mix the two.
  U_val mixed(false, new U_array);
  mixed.u_.array->push(U_val(false, U_array::newStringFromWcs(u"c")));
  mixed.u_.array->pushWcs(u"b");
  mixed.u_.array->push(U_val(false, U_array::newStringFromWcs(u"a")));
  // The first key sets the rule for the rest: after the text c, the int 2 has no text to compare,
  // so readKeys answers Unordered and sortByIndexes returns 1 before anything moves.
  U_val intAmongTexts(false, new U_array);
  intAmongTexts.u_.array->pushWcs(u"c");
  intAmongTexts.u_.array->pushInt(2);
  intAmongTexts.u_.array->pushWcs(u"a");
  U_val reals(false, new U_array(3.0, 2.0, 1.0));
  // permute moves bytes by memcpy, one slot each: 61 62 63 under the keys 3.0 2.0 1.0 become 63 62
  // 61. U_array::sort leaves byte arrays alone, but sortByIndexes takes them.
  const uint8_t abc[] = {'a', 'b', 'c'};
  // Symbols compare by name, so the keys c b a put the last element first. Two empty arrays
  // succeed before a key is read, while an empty array with three keys fails the length check.
  return checkSortedByIndexes(U::readTrusted(u"[1 2 3]"), U::readTrusted(u"[c b a]"), Ok, u"[3 2 1]") +
         checkSortedByIndexes(U::readTrusted(u"[]"), U::readTrusted(u"[]"), Ok, u"[]") +
         checkSortedByIndexes(U::readTrusted(u"[]"), U::readTrusted(u"[1 2 3]"), 1, u"[]") +
         checkSortedByIndexes(U::readTrusted(u"[1 2 3]"), reals, Ok, u"[3 2 1]") +
         checkSortedByIndexes(U::readTrusted(u"[1 2 3]"), U_val(false, new U_array(3, 2, 1)), Ok, u"[3 2 1]") +
         checkSortedByIndexes(U::readTrusted(u"[1 2 3]"), wide, Ok, u"[3 2 1]") +
         checkSortedByIndexes(U_val(false, new U_array(1.0, 2.0, 3.0)), mixed, Ok, u"[3.0 2.0 1.0]") +
         checkSortedByIndexes(U::readTrusted(u"[1 2 3]"), intAmongTexts, 1, u"[1 2 3]") +
         checkSortedByIndexes(U::readTrusted(u"[[1] [2] [3]]"), reals, Ok, u"[[3] [2] [1]]") +
         checkSortedByIndexes(U_val(false, new U_array(abc, 3)), reals, Ok, u"#[636261]");
}

U_REGISTER_SELF_TEST(U_array, testIndexOf);
U_REGISTER_SELF_TEST(U_array, testParameterizedTester);
U_REGISTER_SELF_TEST(U_array, testEqualTester);
U_REGISTER_SELF_TEST(U_array, testSimpleTester);
U_REGISTER_SELF_TEST(U_array, testAtKeyEqualTester);
U_REGISTER_SELF_TEST(U_array, testSort);
U_REGISTER_SELF_TEST(U_array, testAtKeySort);
U_REGISTER_SELF_TEST(U_array, testAtKeyLexicographicSort);
U_REGISTER_SELF_TEST(U_array, testSortByIndexes);
