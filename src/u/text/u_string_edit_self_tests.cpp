// Built-in self-tests of the text editing functions of U_string. Each
// answers the number of checks that failed; every failure is logged.
#include <cstddef>

#include "u/base/u_unit_test.h"
#include "u/text/u_self_test_checks.h"
#include "u/text/u_string.h"
#include "u/value/u_val.h"

namespace {

// Takes 64-bit integers so that statuses, lengths, pointer differences and the 0 or 1 of a
// comparison all go through one check. The answer is 1 for a mismatch and 0 otherwise, which lets
// callers add the results up. Only the logged values become doubles; the comparison itself stays
// exact.
int expectNumber(int64_t was, int64_t expected) {
  if (was == expected) return 0;
  U_LOG(u"expected ~p, was ~p", double(expected), double(was));
  return 1;
}

// Compares a new text array with the expected text and frees it.
int expectNewText(U_array* text, const char16_t* expected) {
  // The buffer belongs to the array, so the comparison has to come before the release. The array
  // is used unchecked and must not be null.
  int failure = testWcscmp(text->stringBuffer(), expected);
  U_array::release(text);
  return failure;
}

// One input and its expected output, for the table tests of functions that rewrite a whole text.
struct RewriteCase {
  const char16_t* text;
  const char16_t* expected;
};

}  // namespace

int U_string::testNthWcsChr() {
  const char16_t* text = u"BABAB";
  int failures = 0;
  // Indexed by n, which counts occurrences from 1: the B's sit at offsets 0, 2 and 4. An n of 0
  // answers the same place as 1, hence the two leading zeros.
  const int64_t expected[] = {0, 0, 2, 4};
  for (size_t n = 0; n < 4; ++n) failures += expectNumber(nthWcsChr(text, u'B', n) - text, expected[n]);
  // There are only three B's, so the fourth gives null, as a null text does. Both are tested
  // against nullptr because subtracting text from null would mean nothing.
  failures += expectNumber(nthWcsChr(text, u'B', 4) == nullptr, 1);
  failures += expectNumber(nthWcsChr(nullptr, u'B', 1) == nullptr, 1);
  return failures;
}

int U_string::testNewSubstitutionWithGoods() {
  int failures = 0;
  // With both flags true and no neighbour sets, every occurrence is replaced, not just the first.
  failures += expectNewText(newSubstitutionWithGoods(u"xbadyxbady", u"bad", u"good", nullptr, nullptr, true, true),
                            u"xgoodyxgoody");
  // The first flag admits a match at the very start of the text and the second one at the very
  // end. With the matching flag false, "bady" and "xbad" stay as they are.
  failures += expectNewText(newSubstitutionWithGoods(u"bady", u"bad", u"good", nullptr, nullptr, false, true), u"bady");
  failures += expectNewText(newSubstitutionWithGoods(u"xbad", u"bad", u"good", nullptr, nullptr, true, false), u"xbad");
  // The first set lists the characters that may stand before a match: x is not in "uv", so nothing
  // changes, while v is and "vbady" becomes "vgoody". The second set does the same for the
  // character after it, so y against "x" blocks the replacement.
  failures += expectNewText(newSubstitutionWithGoods(u"xbady", u"bad", u"good", u"uv", nullptr, true, true), u"xbady");
  failures += expectNewText(newSubstitutionWithGoods(u"vbady", u"bad", u"good", u"uv", nullptr, true, true), u"vgoody");
  failures += expectNewText(newSubstitutionWithGoods(u"vbady", u"bad", u"good", nullptr, u"x", true, true), u"vbady");
  // An empty search text gives an empty result, not a copy of the input.
  failures += expectNewText(newSubstitutionWithGoods(u"bad", u"", u"good", nullptr, nullptr, true, true), u"");
  return failures;
}

int U_string::testNewSexprStringFromPowderString() {
  // Parentheses become brackets, "#(" becomes a plain "[", and "#0xff" becomes "#<0xff>". Without
  // a hex digit after "0x" the number sign is just dropped, as in "#0xg". Quoted text is copied
  // untouched: an escaped quote does not end it, but the quote after an escaped backslash does, so
  // "(c)" behind it is rewritten again.
  static constexpr RewriteCase kCases[] = {
      {u"(script (version 2.08) (pointer #0xff) (\"Pos\" 1 #(0.0 0.0 -91.44)))",
       u"[script [version 2.08] [pointer #<0xff>] [\"Pos\" 1 [0.0 0.0 -91.44]]]"},
      {u"(\"a \\\"(#0x1)\\\" #b\" \"x\\\\\" (c))", u"[\"a \\\"(#0x1)\\\" #b\" \"x\\\\\" [c]]"},
      {u"(#0x #a #0xg)", u"[0x a 0xg]"},
      {u"", u""},
  };
  int failures = 0;
  for (const RewriteCase& c : kCases) failures += expectNewText(newSexprStringFromPowderString(c.text), c.expected);
  return failures;
}

int U_string::testFirstTypedSimpleQuantityInString() {
  struct Case {
    const char16_t* text;
    const char16_t* unit;
    int status;
    size_t start, length;
  };
  // The span covers the number, the blanks after it and the unit, but nothing before the number:
  // in " -30 \"" it starts at 1 and is 5 long. The last four fail because the number is missing,
  // is cut off from the unit by an x, or has another unit.
  static constexpr Case kCases[] = {
      {u"3\"", u"\"", 0, 0, 2},
      {u" -30 \"", u"\"", 0, 1, 5},
      {u"X30 mm Red Peony", u"mm", 0, 1, 5},
      {u"X3.0mm Red Peony", u"mm", 0, 1, 5},
      {u"xmm Red Peony", u"mm", 1, 0, 0},
      {u"mm Red Peony", u"mm", 1, 0, 0},
      {u"3x mm Red Peony", u"mm", 1, 0, 0},
      {u"30 cm", u"mm", 1, 0, 0},
  };
  int failures = 0;
  for (const Case& c : kCases) {
    // No case expects 99, so an output that was never written shows up as a failure.
    size_t start = 99, length = 99;
    int status = firstTypedSimpleQuantityInString(c.text, c.unit, &start, &length);
    failures += expectNumber(status, c.status);
    // Positions count only when success was both expected and reported. A wrong status has already
    // been counted above, and the zeros in the failing cases are mere fillers.
    if (status == Ok && c.status == Ok) failures += expectNumber(start, c.start) + expectNumber(length, c.length);
  }
  return failures;
}

int U_string::testRemoveWchars() {
  char16_t out[8];
  // When the result fits, the answer is its length without the terminator.
  int failures = expectNumber(removeWchars(out, 8, u"banana", u"ba"), 2);
  failures += testWcscmp(out, u"nn");
  // "bnn" needs 4 units. With 2, the text is cut to "b" plus terminator and the answer equals the
  // capacity, which is how a caller tells truncation from the exact fit below, where capacity 4
  // answers 3.
  failures += expectNumber(removeWchars(out, 2, u"banana", u"a"), 2);
  failures += testWcscmp(out, u"b");
  failures += expectNumber(removeWchars(out, 4, u"banana", u"a"), 3);
  failures += testWcscmp(out, u"bnn");
  return failures;
}

int U_string::testToLowerCaseAsciiStrict() {
  // The starting text shows that a refused call leaves the buffer alone: both calls with a
  // non-ASCII letter must answer 1 and "keep" must survive them.
  char16_t out[8] = u"keep";
  int failures = expectNumber(toLowerCaseAsciiStrict(out, 8, u"Caf\u00E9"), 1);
  failures += expectNumber(toUpperCaseAsciiStrict(out, 8, u"\u00FF"), 1);
  failures += testWcscmp(out, u"keep");
  failures += expectNumber(toLowerCaseAsciiStrict(out, 8, u"ApPLE"), 0);
  failures += testWcscmp(out, u"apple");
  failures += expectNumber(toUpperCaseAsciiStrict(out, 8, u"ApPLE"), 0);
  failures += testWcscmp(out, u"APPLE");
  // Five letters and a terminator need 6 units, so 5 is refused rather than cut short. The buffer
  // must still read as the previous call left it.
  failures += expectNumber(toUpperCaseAsciiStrict(out, 5, u"apple"), 1);
  failures += testWcscmp(out, u"APPLE");
  return failures;
}

int U_string::testToLowerCaseUnicode() {
  // Every letter here is already lower case, so lowering changes nothing. Raising moves U+00FF to
  // U+0178, outside Latin-1, and is expected to leave U+8005, which has no case, and the long s
  // U+017F as they are.
  const char16_t* mixed = u"\u00FFba\u8005na\u017Fna";
  char16_t out[16];
  int failures = expectNumber(toLowerCaseUnicode(out, 16, mixed), 0);
  failures += testWcscmp(out, mixed);
  failures += expectNumber(toUpperCaseUnicode(out, 16, mixed), 0);
  failures += testWcscmp(out, u"\u0178BA\u8005NA\u017FNA");
  // A surrogate pair and the control character U+0080 must pass through unchanged beside letters
  // that do change.
  failures += expectNumber(toUpperCaseUnicode(out, 16, u"\U0001F600\u0080\u00E9\u0451"), 0);
  failures += testWcscmp(out, u"\U0001F600\u0080\u00C9\u0401");
  failures += expectNumber(toLowerCaseUnicode(out, 16, u"\u1E9E\u0178\u0104Z"), 0);
  failures += testWcscmp(out, u"\u00DF\u00FF\u0105z");
  failures += expectNumber(toLowerCaseUnicode(out, 3, u"abc"), 1);
  return failures;
}

int U_string::testRemoveNonAscii() {
  const char16_t* text = u"\u00FFba\u8005na\u017Fna";
  char16_t out[16] = u"x";
  int failures = expectNumber(removeNonAscii(out, 16, text), 6);
  failures += testWcscmp(out, u"banana");
  // Truncation is reported as in removeWchars: the answer is the capacity, and at capacity 1 only
  // the terminator is written.
  failures += expectNumber(removeNonAscii(out, 2, text), 2);
  failures += testWcscmp(out, u"b");
  failures += expectNumber(removeNonAscii(out, 1, text), 1);
  failures += testWcscmp(out, u"");
  // With capacity 0 not even a terminator may be written, so the x has to survive.
  out[0] = u'x';
  failures += expectNumber(removeNonAscii(out, 0, text), 0);
  failures += expectNumber(out[0], u'x');
  // This variant keeps the letter U+00FF but still drops U+8005 and U+017F, giving 7 units instead
  // of 6.
  failures += expectNumber(removeNonAsciiExceptLetters(out, 16, text), 7);
  failures += testWcscmp(out, u"\u00FFbanana");
  return failures;
}

int U_string::testCapitalizeFirstLettersOfWords() {
  char16_t out[32] = u"x";
  int failures = expectNumber(capitalizeFirstLettersOfWords(out, 32, u"falling leaves"), 14);
  failures += testWcscmp(out, u"Falling Leaves");
  failures += expectNumber(capitalizeFirstLettersOfWords(out, 32, u"a,b, c"), 6);
  failures += testWcscmp(out, u"A,B, C");
  failures += expectNumber(capitalizeFirstLettersOfWords(out, 3, u"falling leaves"), 3);
  failures += testWcscmp(out, u"Fa");
  out[0] = u'x';
  failures += expectNumber(capitalizeFirstLettersOfWords(out, 0, u"falling leaves"), 0);
  failures += expectNumber(out[0], u'x');
  // Digits, the underscore and the asterisk do not start a new word, so "3rd", "X_y" and "A*b"
  // keep their later letters small, whereas the comma above does.
  failures += expectNumber(capitalizeFirstLettersOfWords(out, 32, u"\u00E9t\u00E9 3rd x_y a*b"), 15);
  failures += testWcscmp(out, u"\u00C9t\u00E9 3rd X_y A*b");
  return failures;
}

int U_string::testNewExcelStyleQuotedStringTypeArray() {
  int failures = expectNewText(newExcelStyleQuotedStringTypeArray(u"", u"|x"), u"");
  // A quote in the text forces quoting even with a null set: it is doubled and then enclosed,
  // which makes four. A character from the set forces the enclosing quotes too, but is not doubled
  // itself.
  failures += expectNewText(newExcelStyleQuotedStringTypeArray(u"\"", nullptr), u"\"\"\"\"");
  failures += expectNewText(newExcelStyleQuotedStringTypeArray(u"||a\"", u"|x"), u"\"||a\"\"\"");
  failures += expectNewText(newExcelStyleQuotedStringTypeArray(u"||a", u"|x"), u"\"||a\"");
  failures += expectNewText(newExcelStyleQuotedStringTypeArray(u"plain", u"|x"), u"plain");
  return failures;
}

int U_string::testTrim() {
  char16_t out[16];
  int failures = expectNumber(trimStart(out, 16, u" \n\t owl  \t\n"), 0);
  failures += testWcscmp(out, u"owl  \t\n");
  // Source and destination are the same buffer here, so trimEnd has to work on overlapping text.
  failures += expectNumber(trimEnd(out, 16, out), 0);
  failures += testWcscmp(out, u"owl");
  failures += expectNumber(trim(out, 16, u""), 0);
  failures += testWcscmp(out, u"");
  // Capacity is measured against the trimmed text: "owl" and its terminator fit in 4 although the
  // source has 5 units. One unit less is refused, as is a null buffer.
  failures += expectNumber(trim(out, 4, u" owl "), 0);
  failures += testWcscmp(out, u"owl");
  failures += expectNumber(trim(out, 3, u" owl "), 1);
  failures += expectNumber(trim(nullptr, 3, u"a"), 1);
  char16_t inPlace[] = u"\t\r x \n";
  // The carriage return is not trimmed, so trimming at the start stops there after removing the
  // tab.
  trimInPlace(inPlace);
  failures += testWcscmp(inPlace, u"\r x");
  return failures;
}

int U_string::testNewInsertSpacesAfterNumbers() {
  // A space goes in only where the number begins the text or follows a blank, so "X100s", "(-3.2s"
  // and the "3s" right after a quote stay, while the "4s" after a space is split. An exponent
  // belongs to its number, as in "-3.2e-10 s".
  static constexpr RewriteCase kCases[] = {
      {u"X -3.2s", u"X -3.2 s"},
      {u"X 100s X 100s", u"X 100 s X 100 s"},
      {u".2s .2s", u".2 s .2 s"},
      {u"-3.2e-10s", u"-3.2e-10 s"},
      {u"1s 1s", u"1 s 1 s"},
      {u"X100s", u"X100s"},
      {u"(-3.2s", u"(-3.2s"},
      {u"1 emitrate", u"1 emitrate"},
      {u"--a --a", u"--a --a"},
      {u".", u"."},
      {u". ", u". "},
      {u".a ", u".a "},
      {u"\"3s 4s\"", u"\"3s 4 s\""},
  };
  int failures = 0;
  for (const RewriteCase& c : kCases) failures += expectNewText(newInsertSpacesAfterNumbers(c.text), c.expected);
  // Units listed in the array stay attached to their number: "3mm" is kept while "4s" is still
  // split.
  U_array units{U_val(u"mm")};
  failures += expectNewText(newInsertSpacesAfterNumbersExcept(u"3mm 4s", &units), u"3mm 4 s");
  return failures;
}

// Each test function above has its own line here, and a new one needs the same, as nothing else in
// these tests refers to them by name.
U_REGISTER_SELF_TEST(U_string, testNthWcsChr);
U_REGISTER_SELF_TEST(U_string, testNewSubstitutionWithGoods);
U_REGISTER_SELF_TEST(U_string, testNewSexprStringFromPowderString);
U_REGISTER_SELF_TEST(U_string, testFirstTypedSimpleQuantityInString);
U_REGISTER_SELF_TEST(U_string, testRemoveWchars);
U_REGISTER_SELF_TEST(U_string, testToLowerCaseAsciiStrict);
U_REGISTER_SELF_TEST(U_string, testToLowerCaseUnicode);
U_REGISTER_SELF_TEST(U_string, testRemoveNonAscii);
U_REGISTER_SELF_TEST(U_string, testCapitalizeFirstLettersOfWords);
U_REGISTER_SELF_TEST(U_string, testNewExcelStyleQuotedStringTypeArray);
U_REGISTER_SELF_TEST(U_string, testTrim);
U_REGISTER_SELF_TEST(U_string, testNewInsertSpacesAfterNumbers);
