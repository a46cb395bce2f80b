// Built-in self-tests of the text operations of U_array: trimming, the tab
// and line-feed filter, case, truncation, slices, splits and concatenation.
// Each answers the number of checks that failed; every failure is logged.
#include "u/base/u_unit_test.h"
#include "u/text/u_self_test_checks.h"
#include "u/value/u_val.h"

namespace {

// The new array is taken over by the value, so it is freed with it.
U_val owned(U_array* a) { return U_val(false, a); }

// Any expected value other than 0 is looked for as 1. This also serves removeCharAtIndex, where 1
// means that a unit was removed and not that the call was refused.
int expectStatus(int was, int expected) { return testStringified(U_val(was), expected ? u"1" : u"0"); }

// Starts again from an empty text, so an array can be reused whatever the check before it left
// there, even integers.
void makeText(U_array& a, const char16_t* text) {
  a.setEmptyString();
  a.appendWcs(text);
}

// The pieces of a split as they print.
int expectSplit(const char16_t* text, const char16_t* pattern, bool dropEmpty, const char16_t* expected) {
  U_array source;
  makeText(source, text);
  int failures = testStringified(owned(source.newSplitString(pattern, dropEmpty)), expected);
  // The static form must give the same pieces as the member, so one wrong expectation counts as
  // two failures.
  failures += testStringified(owned(U_array::newSplitString(text, pattern, dropEmpty)), expected);
  return failures;
}

}  // namespace

int U_array::testFilterTabAndNewline() {
  int failures = 0;
  U_array a;
  // A fresh array has no text storage and is refused with 1. Appending an empty text makes it a
  // text holding only its terminator, which is accepted.
  failures += expectStatus(a.filterTabAndNewline(), 1);
  a.appendWcs(u"");
  failures += expectStatus(a.filterTabAndNewline(), 0);
  failures += testStringified(U_val(&a), u"#[\"\"]");
  a.appendWcs(u"\t\tX \t\n");
  failures += expectStatus(a.filterTabAndNewline(), 0);
  failures += testStringified(U_val(&a), u"#[\"X \"]");
  failures += testStringified(U_val(int(a.length())), u"3");
  a.prependWcs(u"\t \n X ");
  failures += expectStatus(a.filterTabAndNewline(), 0);
  failures += testStringified(U_val(&a), u"#[\"  X X \"]");
  a.pushInt(7);
  failures += expectStatus(a.filterTabAndNewline(), 1);
  return failures;
}

int U_array::testStringToUpperCaseUnicode() {
  int failures = 0;
  U_array a;
  failures += expectStatus(a.stringToUpperCaseUnicode(), 1);
  a.setEmptyString();
  failures += expectStatus(a.stringToUpperCaseUnicode(), 0);
  failures += testStringified(U_val(&a), u"#[\"\"]");
  makeText(a, u"Cat");
  failures += expectStatus(a.stringToUpperCaseUnicode(), 0);
  failures += testStringified(U_val(&a), u"#[\"CAT\"]");
  // The mapping is unit for unit: U+00DF becomes the single unit U+1E9E and not SS, so the length
  // stays. The surrogate pair has no case, and U+017F is expected to stay as it is. Lower-casing
  // the result must give back the starting text.
  makeText(a, u"\u00FFb\u00DF\u044F\U0001F600\u017F");
  a.stringToUpperCaseUnicode();
  failures += testStringified(U_val(&a), u"#[\"\u0178B\u1E9E\u042F\U0001F600\u017F\"]");
  a.stringToLowerCaseUnicode();
  failures += testStringified(U_val(&a), u"#[\"\u00FFb\u00DF\u044F\U0001F600\u017F\"]");
  return failures;
}

int U_array::testTrim() {
  int failures = 0;
  U_array a;
  makeText(a, u"X");
  a.trim();
  failures += testStringified(U_val(&a), u"#[\"X\"]");
  a.appendWcs(u"X \t\n");
  failures += expectStatus(a.trim(), 0);
  failures += testStringified(U_val(&a), u"#[\"XX\"]");
  a.prependWcs(u"\t\n X ");
  failures += expectStatus(a.trim(), 0);
  failures += testStringified(U_val(&a), u"#[\"X XX\"]");
  // The terminator is now an ordinary element 0 in front of the 1. The array no longer counts as
  // text, so trim must answer 1 and leave all six elements as they are.
  a.pushInt(1);
  failures += testStringified(U_val(&a), u"[88 32 88 88 0 1]");
  failures += expectStatus(a.trim(), 1);
  failures += testStringified(U_val(&a), u"[88 32 88 88 0 1]");
  makeText(a, u"");
  failures += expectStatus(a.trim(), 0);
  failures += testStringified(U_val(&a), u"#[\"\"]");
  makeText(a, u"\t");
  failures += expectStatus(a.trim(), 0);
  failures += testStringified(U_val(&a), u"#[\"\"]");
  // trimEnd leaves the front alone, and at the back it takes the space but stops at the carriage
  // return.
  makeText(a, u" \r x\r ");
  a.trimEnd();
  failures += testStringified(U_val(&a), u"#[\" \\r x\\r\"]");
  return failures;
}

int U_array::testTruncate() {
  int failures = 0;
  U_array a;
  makeText(a, u"apple");
  failures += expectStatus(a.truncateString(3), 0);
  failures += testStringified(U_val(&a), u"#[\"app\"]");
  // A limit of 4 is not below the string length of 3, so nothing changes; truncating never
  // lengthens.
  a.truncateString(4);
  failures += testStringified(U_val(&a), u"#[\"app\"]");
  a.setLength(0);
  failures += expectStatus(a.truncateString(0), 1);
  failures += testStringified(U_val(&a), u"[]");
  U_array ints(99, 11);
  failures += expectStatus(ints.truncateString(1), 1);
  failures += testStringified(U_val(&ints), u"[99 11]");

  // Code points: pairs stay whole.
  bool cut = true;
  // The text has 4 units but 3 code points. A limit of 3 leads to unit 4, the end, so nothing is
  // cut and the flag, preset to true, must turn false. A limit of 2 leads to unit 3 and keeps the
  // letter and the whole pair.
  makeText(a, u"a\U0001F600b");
  failures += expectStatus(a.truncateStringToCodePoints(3, &cut), 0);
  failures += testStringified(U_val(cut), u"false");
  failures += testStringified(U_val(int(a.stringLength())), u"4");
  a.truncateStringToCodePoints(2, &cut);
  failures += testStringified(U_val(cut), u"true");
  failures += testStringified(U_val(int(a.stringLength())), u"3");
  a.truncateStringToCodePoints(0, &cut);
  failures += testStringified(U_val(&a), u"#[\"\"]");
  failures += testStringified(U_val(cut), u"true");
  failures += expectStatus(ints.truncateStringToCodePoints(0, &cut), 1);

  // Removing one unit.
  makeText(a, u"apple");
  // Here 1 means removed and 0 means nothing done, the reverse of the status results. Index 3 is
  // the l; afterwards index 4 is the terminator, which is out of range.
  failures += expectStatus(a.removeCharAtIndex(3), 1);
  failures += testStringified(U_val(&a), u"#[\"appe\"]");
  failures += expectStatus(a.removeCharAtIndex(4), 0);
  failures += testStringified(U_val(&a), u"#[\"appe\"]");
  failures += expectStatus(ints.removeCharAtIndex(0), 0);
  return failures;
}

int U_array::testTruncateEndStringForEncodedCodeUnitsMax() {
  int failures = 0;
  U_array a;
  makeText(a, u"apple");
  failures += expectStatus(a.truncateEndStringForEncodedCodeUnitsMax(3, 1), 0);
  failures += testStringified(U_val(&a), u"#[\"app\"]");
  makeText(a, u"apple");
  a.truncateEndStringForEncodedCodeUnitsMax(300, 1);
  failures += testStringified(U_val(&a), u"#[\"apple\"]");
  a.truncateEndStringForEncodedCodeUnitsMax(2, 3);
  failures += testStringified(U_val(&a), u"#[\"ap\"]");
  a.truncateEndStringForEncodedCodeUnitsMax(300, 3);
  failures += testStringified(U_val(&a), u"#[\"ap\"]");

  // With encoding 1, U+00C1 is expected to count as two units. Under a limit of 3 the second one
  // would bring the total to 4, so the cut falls in front of it and length 2 is left, terminator
  // included. A limit of 1 has no room even for the first.
  makeText(a, u"\u00C1\u00C1");
  a.truncateEndStringForEncodedCodeUnitsMax(300, 1);
  failures += testStringified(U_val(int(a.length())), u"3");
  a.truncateEndStringForEncodedCodeUnitsMax(3, 1);
  failures += testStringified(U_val(int(a.length())), u"2");
  failures += testStringified(U_val(&a), u"#[\"\u00C1\"]");
  a.truncateEndStringForEncodedCodeUnitsMax(1, 1);
  failures += testStringified(U_val(&a), u"#[\"\"]");

  U_array ints(99, 11);
  failures += expectStatus(ints.truncateEndStringForEncodedCodeUnitsMax(1, 1), 1);
  failures += testStringified(U_val(&ints), u"[99 11]");
  return failures;
}

int U_array::testNewConcatString() {
  int failures = 0;
  U_array* ab = newStringFromWcs(u"AB");
  U_array* cd = newStringFromWcs(u"CD");
  // The array refers to the two texts themselves, so emptying them through ab and cd changes what
  // the next concatenation gives. They are released after the last use of texts here.
  U_array texts(ab, cd);
  failures += testStringified(owned(texts.newConcatStrings()), u"#[\"ABCD\"]");
  ab->setEmptyString();
  cd->setEmptyString();
  failures += testStringified(owned(texts.newConcatStrings()), u"#[\"\"]");
  U_array::release(ab);
  U_array::release(cd);
  // No parts at all still give an empty text; undefined is the result for an element that is not a
  // text, such as the 3 pushed below.
  U_array empty;
  failures += testStringified(owned(empty.newConcatStrings()), u"#[\"\"]");
  U_array wide{U_val(u"foo"), U_val(u"bar")};
  failures += testStringified(owned(wide.newConcatStrings()), u"#[\"foobar\"]");
  wide.pushInt(3);
  failures += testStringified(owned(wide.newConcatStrings()), u"undefined");
  return failures;
}

int U_array::testNewSliceString() {
  int failures = 0;
  U_array a;
  makeText(a, u"abc");
  // Bounds past the end are cut back to the string length of 3, so a start of 10 gives an empty
  // text and an end of 0xFFFFFFFF reaches to the end.
  failures += testStringified(owned(a.newSliceString(10, 20)), u"#[\"\"]");
  failures += testStringified(owned(a.newSliceString(1, 20)), u"#[\"bc\"]");
  failures += testStringified(owned(a.newSliceString(0, 2)), u"#[\"ab\"]");
  failures += testStringified(owned(a.newSliceString(1, 0xFFFFFFFF)), u"#[\"bc\"]");
  failures += testStringified(owned(newStringFromWcsRange(u"abc", 10, 9)), u"#[\"\"]");
  failures += testStringified(owned(newStringFromWcsRange(u"abc", 1, 2)), u"#[\"b\"]");
  U_array ints(1, 2);
  failures += testStringified(owned(ints.newSliceString(0, 1)), u"#[\"\"]");
  return failures;
}

int U_array::testSplitString() {
  int failures = 0;
  // With empty pieces kept, a one-space pattern gives one piece more than there are spaces: the 8
  // spaces of the longest text give 9 pieces, and an empty text gives one empty piece.
  failures += expectSplit(u"", u"", false, u"[#[\"\"]]");
  failures += expectSplit(u"", u" ", false, u"[#[\"\"]]");
  failures += expectSplit(u"  w1 w2   w3  ", u" ", false,
                          u"[#[\"\"] #[\"\"] #[\"w1\"] #[\"w2\"] #[\"\"] #[\"\"] #[\"w3\"] #[\"\"] #[\"\"]]");
  failures += expectSplit(u" ", u" ", false, u"[#[\"\"] #[\"\"]]");
  failures += expectSplit(u"w1 w2   w3", u" ", false, u"[#[\"w1\"] #[\"w2\"] #[\"\"] #[\"\"] #[\"w3\"]]");
  // With empty pieces dropped, runs of separators and those at the ends leave no trace, and a text
  // of separators alone gives an empty list.
  failures += expectSplit(u"", u"", true, u"[]");
  failures += expectSplit(u"", u" ", true, u"[]");
  failures += expectSplit(u"  w1 w2   w3  ", u" ", true, u"[#[\"w1\"] #[\"w2\"] #[\"w3\"]]");
  failures += expectSplit(u"w1 w2   w3", u" ", true, u"[#[\"w1\"] #[\"w2\"] #[\"w3\"]]");
  failures += expectSplit(u" ", u" ", true, u"[]");
  U_array ints(1, 2);
  failures += testStringified(owned(ints.newSplitString(u" ", false)), u"[]");
  return failures;
}

U_REGISTER_SELF_TEST(U_array, testFilterTabAndNewline);
U_REGISTER_SELF_TEST(U_array, testStringToUpperCaseUnicode);
U_REGISTER_SELF_TEST(U_array, testTrim);
U_REGISTER_SELF_TEST(U_array, testTruncate);
U_REGISTER_SELF_TEST(U_array, testTruncateEndStringForEncodedCodeUnitsMax);
U_REGISTER_SELF_TEST(U_array, testNewConcatString);
U_REGISTER_SELF_TEST(U_array, testNewSliceString);
U_REGISTER_SELF_TEST(U_array, testSplitString);
