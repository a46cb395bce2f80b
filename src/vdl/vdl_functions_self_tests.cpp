// Built-in self-tests of the text functions of the description normaliser.
#include "u/base/u_unit_test.h"
#include "vdl/vdl_functions.h"
#include "vdl/vdl_self_test_support.h"

using U_selfTest::expect;
using Vdl_selfTest::checkRewrite;
using Vdl_selfTest::RewriteCase;

namespace Vdl_functions {

// An in-place rewrite that keeps the text's length: c/ and /c both become w/, and /w has its two
// units swapped, so /x/w turns into /xw/. Capitals match too and come out in lower case. What
// follows the word row is left alone: ROWc/ keeps its c/, and Row/x/w reports 1 for no change
// although /x/w by itself reports 0.
int testConvertCSlashAndSlashCAndSlashWToWSlash() {
  const RewriteCase cases[] = {
      {u"", 1, 1, nullptr},
      {u"C/", 3, 0, u"w/"},
      {u"C/C/ ROWc/", 11, 0, u"w/w/ ROWc/"},
      {u"/x/w", 5, 0, u"/xw/"},
      {u"Row/x/w", 8, 1, nullptr},
      {u"red c/blue tail", 16, 0, u"red w/blue tail"},
      {u"peony/c blue/W", 16, 0, u"peonyw/ bluew/"},
  };
  int failures = 0;
  // The rewrite is called with the buffer alone, so the lambda drops the size it is handed.
  for (const RewriteCase& c : cases)
    failures += checkRewrite(c, u"convertCSlashAndSlashCAndSlashWToWSlash",
                             [](char16_t* b, size_t) { return convertCSlashAndSlashCAndSlashWToWSlash(b); });
  return failures;
}

// A phrase can pass on a word alone, such as FORM, Shape or the Cyrillic ВЕЕР, or without one, as
// a v em z does. Letters inside longer words do not count, so red peony and them give false.
int testMightContainSingletonLetterInShapePhrase() {
  struct Case {
    const char16_t* text;
    bool expected;
  } cases[] = {
      {u"", false},        {u"FORM", true},      {u"Shape", true}, {u"red peony", false},
      {u"a v em z", true}, {u"KSZTAŁT x", true}, {u"ВЕЕР", true},  {u"them", false},
  };
  int failures = 0;
  for (const Case& c : cases)
    failures += expect(mightContainSingletonLetterInShapePhrase(c.text) == c.expected,
                       u"mightContainSingletonLetterInShapePhrase");
  // The firing-pattern codes this Part credits to the label rewrite are
  // checked there; the shape letters here.
  failures += expect(!isShapeOnlyLetter(u'x', true), u"isShapeOnlyLetter x excluded");
  // The flag decides about x: refused above with true, accepted here with false.
  failures += expect(isShapeOnlyLetter(u'x', false), u"isShapeOnlyLetter x");
  // The letter is matched in lower case only, so a capital V is refused.
  failures += expect(!isShapeOnlyLetter(u'V', false), u"isShapeOnlyLetter V");
  failures += expect(isShapeOnlyLetter(u'z', true), u"isShapeOnlyLetter z");
  failures += expect(mightBePolish(u"czerwony przez"), u"mightBePolish prz");
  // The match is by exact case, so changing a text's case before this call can change its answer.
  failures += expect(!mightBePolish(u"PRZ red"), u"mightBePolish counts case");
  return failures;
}

// A lone letter is kept when the token before it is all digits: in a 1 b 99 c only the a is
// replaced. The token 123abc is not all digits, so the b after it is replaced. Separators widen
// what counts as lone: with () the second a of 1(a) x(a) is replaced, while with null the brackets
// glue the letters to their neighbours and nothing changes. Letters in the exceptions are kept;
// null exempts none.
int testReplaceSingletonAsciiLettersNotFollowingDigits() {
  struct Case {
    const char16_t* text;
    const char16_t* separators;
    const char16_t* exceptions;
    int status;
    const char16_t* expected;
  } cases[] = {
      {u"a 1 b 99 c", nullptr, u"def", 0, u"* 1 b 99 c"},
      {u"ab 123abc b 99z c", nullptr, u"def", 0, u"ab 123abc * 99z *"},
      {u"a 1b 99c z z x aa", nullptr, u"def", 0, u"* 1b 99c * * * aa"},
      {u"d 1b 99c e f g aa", nullptr, u"def", 0, u"d 1b 99c e f * aa"},
      {u"(d) 1b 99 (e) (e) f aa x", u"()", nullptr, 0, u"(*) 1b 99 (e) (*) * aa *"},
      {u"1(a) x(a) 1-a 1 a 1a", u"()", nullptr, 0, u"1(a) *(*) 1-a 1 a 1a"},
      {u"1(a) x(a) 1-a 1 a 1a", nullptr, nullptr, 1, u"1(a) x(a) 1-a 1 a 1a"},
  };
  int failures = 0;
  for (const Case& c : cases) {
    // The function writes into its buffer, so each case works on its own copy of the literal.
    std::u16string text(c.text);
    int status =
        replaceSingletonAsciiLettersNotFollowingDigits(text.data(), text.size(), u'*', c.separators, c.exceptions);
    // Status 0 means that something was replaced, 1 that nothing was, and the text is compared in
    // both cases.
    failures += U_selfTest::expectInt(status, c.status, u"replaceSingletonAsciiLettersNotFollowingDigits status");
    failures += testWcscmp(text.c_str(), c.expected);
  }
  std::u16string untouched(u"a b");
  failures +=
      U_selfTest::expectInt(replaceSingletonAsciiLettersNotFollowingDigits(untouched.data(), 0, u'*', nullptr, nullptr),
                            1, u"replaceSingletonAsciiLettersNotFollowingDigits count 0");
  failures += testWcscmp(untouched.c_str(), u"a b");
  // Only the first count units are read: the letter after them stays.
  std::u16string partial(u"a b c");
  // Three units cover a and b, and b counts as a lone letter although it is the last unit read.
  replaceSingletonAsciiLettersNotFollowingDigits(partial.data(), 3, u'*', nullptr, nullptr);
  failures += testWcscmp(partial.c_str(), u"* * c");
  return failures;
}

// Exactly one space between a lone letter and the word is replaced, so two spaces block the match,
// as does the bracket in b(c)SHAPE. The word matches in either case. Digits before the letter do
// not protect it here: 99 c SHAPE becomes 99 c*SHAPE. The letters d, e and f are exempt, and shap
// is not the whole word.
int testReplaceWcharBetweenSingleLetterNotFollowingDigitsAndCaseInsensitiveWord() {
  struct Case {
    const char16_t* text;
    int status;
    const char16_t* expected;
  } cases[] = {
      {u"a SHAPE 1 shape )b SHAPE ab SHAPE 99 c SHAPE", 0, u"a*SHAPE 1 shape )b*SHAPE ab SHAPE 99 c*SHAPE"},
      {u"a  SHAPE 1  shape )b SHAPE a(b SHAPE 99 b(c)SHAPE", 0, u"a  SHAPE 1  shape )b*SHAPE a(b*SHAPE 99 b(c)SHAPE"},
      {u"d shape e shape", 1, u"d shape e shape"},
      {u"x shap", 1, u"x shap"},
  };
  int failures = 0;
  for (const Case& c : cases) {
    std::u16string text(c.text);
    int status = replaceWcharBetweenSingleLetterNotFollowingDigitsAndCaseInsensitiveWord(text.data(), text.size(), u' ',
                                                                                         u'*', u"()", u"def", u"shape");
    failures += U_selfTest::expectInt(status, c.status, u"replaceWcharBetween... status");
    failures += testWcscmp(text.c_str(), c.expected);
  }
  // This text would match at its full count of 7. A count of 6 ends at a shap, inside the word.
  std::u16string none(u"a shape");
  failures += U_selfTest::expectInt(replaceWcharBetweenSingleLetterNotFollowingDigitsAndCaseInsensitiveWord(
                                        none.data(), 0, u' ', u'*', u"()", u"def", u"shape"),
                                    1, u"replaceWcharBetween... count 0");
  // The word must lie wholly within the count.
  failures += U_selfTest::expectInt(replaceWcharBetweenSingleLetterNotFollowingDigitsAndCaseInsensitiveWord(
                                        none.data(), 6, u' ', u'*', u"()", u"def", u"shape"),
                                    1, u"replaceWcharBetween... word past the count");
  // Both calls above share this buffer, so one comparison shows that neither wrote to it.
  failures += testWcscmp(none.c_str(), u"a shape");
  return failures;
}

}  // namespace Vdl_functions

U_REGISTER_SELF_TEST(Vdl_functions, testReplaceSingletonAsciiLettersNotFollowingDigits);
U_REGISTER_SELF_TEST(Vdl_functions, testReplaceWcharBetweenSingleLetterNotFollowingDigitsAndCaseInsensitiveWord);
U_REGISTER_SELF_TEST(Vdl_functions, testMightContainSingletonLetterInShapePhrase);
U_REGISTER_SELF_TEST(Vdl_functions, testConvertCSlashAndSlashCAndSlashWToWSlash);
