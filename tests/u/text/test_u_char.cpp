// Tests of character classes, case mapping and the text-level tests.
#include <catch.hpp>

#include "text_test_support.h"
#include "u/text/u_char.h"

// Tab and newline count as not control while carriage return does not, and the whitespace class
// leaves out carriage return too. Units from 128 up, surrogates included, also pass as not
// control.
TEST_CASE("U_char classes of one unit", "[u_char]") {
  struct Case {
    char16_t c;
    bool digit, hex, ascii, asciiLetter, white, notControl, surrogate;
  };
  // clang-format off
  const Case cases[] = {
      {u'0', true, true, true, false, false, true, false},
      {u'9', true, true, true, false, false, true, false},
      {u'A', false, true, true, true, false, true, false},
      {u'f', false, true, true, true, false, true, false},
      {u'g', false, false, true, true, false, true, false},
      {u'Z', false, false, true, true, false, true, false},
      {u'\t', false, false, true, false, true, true, false},
      {u'\n', false, false, true, false, true, true, false},
      {u' ', false, false, true, false, true, true, false},
      {u'\r', false, false, true, false, false, false, false},
      {0, false, false, true, false, false, false, false},
      {8, false, false, true, false, false, false, false},
      {11, false, false, true, false, false, false, false},
      {31, false, false, true, false, false, false, false},
      {127, false, false, true, false, false, false, false},
      {128, false, false, false, false, false, true, false},
      {u'é', false, false, false, false, false, true, false},
      {0xD800, false, false, false, false, false, true, true},
      {0xDFFF, false, false, false, false, false, true, true},
  };
  // clang-format on
  for (const Case& k : cases) {
    INFO("unit " << int(k.c));
    CHECK(U_char::isDigit(k.c) == k.digit);
    CHECK(U_char::isHexDigit(k.c) == k.hex);
    CHECK(U_char::isAscii(k.c) == k.ascii);
    CHECK(U_char::isAsciiLetter(k.c) == k.asciiLetter);
    CHECK(U_char::isWhitespace(k.c) == k.white);
    CHECK(U_char::isNotControl(k.c) == k.notControl);
    CHECK(U_char::isSurrogate(k.c) == k.surrogate);
  }
  CHECK(U_char::isBackslash(u'\\'));
  CHECK_FALSE(U_char::isBackslash(u'/'));
  // 0xDBFF and 0xDC00 are neighbours, the last high and the first low surrogate, so these four
  // checks pin the boundary from both sides.
  CHECK(U_char::isHighSurrogate(0xDBFF));
  CHECK_FALSE(U_char::isHighSurrogate(0xDC00));
  CHECK(U_char::isLowSurrogate(0xDC00));
  CHECK_FALSE(U_char::isLowSurrogate(0xDBFF));
}

TEST_CASE("U_char code page 1252 characters", "[u_char]") {
  CHECK(U_char::isCodePage1252Char(0x7F));
  CHECK(U_char::isCodePage1252Char(0xA0));
  CHECK(U_char::isCodePage1252Char(0xFF));
  CHECK(U_char::isCodePage1252Char(0x20AC));  // euro sign, byte 0x80
  CHECK(U_char::isCodePage1252Char(0x0178));  // Y with diaeresis, byte 0x9F
  // The argument is a character, not a byte. Byte 0x9F exists in the code page but stands for
  // U+0178, so the character U+009F has no byte of its own.
  CHECK_FALSE(U_char::isCodePage1252Char(0x81));
  CHECK_FALSE(U_char::isCodePage1252Char(0x9F));
  CHECK_FALSE(U_char::isCodePage1252Char(0x0100));
  CHECK_FALSE(U_char::isCodePage1252Char(0x0430));
  int mapped = 0;
  for (char16_t c : U_char::codePage1252High) mapped += c != 0;
  // A zero entry marks a byte without a character. Of the 32 bytes from 0x80 to 0x9F, five are
  // undefined, which leaves 27.
  CHECK(mapped == 27);

  CHECK(U_char::isCodePage1252Wcs(u"caf\u00e9 \u20ac"));
  CHECK_FALSE(U_char::isCodePage1252Wcs(u"\u044f"));
  CHECK(U_char::isCodePage1252Wcs(u""));
  // Null passes as a text with no offending character, and isAsciiWcs treats it the same way.
  CHECK(U_char::isCodePage1252Wcs(nullptr));
}

TEST_CASE("U_char texts", "[u_char]") {
  CHECK(U_char::isAsciiWcs(u"plain text"));
  CHECK(U_char::isAsciiWcs(u""));
  CHECK(U_char::isAsciiWcs(nullptr));
  CHECK_FALSE(U_char::isAsciiWcs(u"caf\u00e9"));

  CHECK(U_char::isNonEmptyWcs(u"a"));
  CHECK_FALSE(U_char::isNonEmptyWcs(u""));
  CHECK_FALSE(U_char::isNonEmptyWcs(nullptr));
  CHECK(U_char::isEmptyWcs(u""));
  CHECK_FALSE(U_char::isEmptyWcs(u"a"));
  // Null is neither empty nor non-empty, so the two tests are not opposites, and negating one does
  // not replace the other.
  CHECK_FALSE(U_char::isEmptyWcs(nullptr));

  // The text holds a Latin letter, an accented one, a Cyrillic one, dotless i, a space and a
  // digit. Each call below starts one unit further on, and only the unit at the start decides.
  const char16_t* letters = u"a\u00e9\u042f\u0131 1";
  CHECK(U_char::isLetter(letters, 6));
  CHECK(U_char::isLetter(letters + 1, 5));
  CHECK(U_char::isLetter(letters + 2, 4));
  CHECK_FALSE(U_char::isLetter(letters + 3, 3));  // dotless i is not in the tables
  CHECK_FALSE(U_char::isLetter(letters + 4, 2));
  CHECK_FALSE(U_char::isLetter(letters + 5, 1));
  // The pointer is at the terminator and the count is zero, so nothing may be read as a letter.
  CHECK_FALSE(U_char::isLetter(letters + 6, 0));
  CHECK_FALSE(U_char::isLetter(letters, 0));
  CHECK_FALSE(U_char::isLetter(nullptr, 3));
}

// Only ASCII letters are folded, so the accented pair differs by 0xE9 - 0xC9 and stays positive. A
// shorter text sorts first because its end counts as zero, and null compares equal to an empty
// text.
TEST_CASE("U_char wcsCaseCompareAscii", "[u_char]") {
  struct Case {
    const char16_t *a, *b;
    int sign;
  };
  // clang-format off
  const Case cases[] = {
      {u"Hello", u"hELLO", 0}, {u"", u"", 0},          {u"abc", u"abd", -1}, {u"ABD", u"abc", 1},
      {u"ab", u"abc", -1},     {u"abc", u"AB", 1},     {u"\u00e9", u"\u00c9", 1},
      {u"a", nullptr, 1},      {nullptr, u"", 0},
  };
  // clang-format on
  for (const Case& k : cases) {
    int result = U_char::wcsCaseCompareAscii(k.a, k.b);
    // Reduces the result to -1, 0 or 1, because its size varies with the units compared.
    int sign = (result > 0) - (result < 0);
    CHECK(sign == k.sign);
  }
  // The result is the difference of the mapped units.
  CHECK(U_char::wcsCaseCompareAscii(u"a", u"C") == u'A' - u'C');
  // '[' lies between the upper-case and lower-case letters, so this shows which way the mapping
  // goes: upper case gives 0x5B - 0x41 = 26, while lower case would give a negative result.
  CHECK(U_char::wcsCaseCompareAscii(u"[", u"a") == u'[' - u'A');
}

TEST_CASE("U_char case tables", "[u_char]") {
  // The length is counted up to the first zero unit, so each table must end in a zero and hold
  // none before it.
  size_t lowerLength = std::u16string(U_char::lowerCaseLetters).size();
  size_t upperLength = std::u16string(U_char::upperCaseLetters).size();
  CHECK(lowerLength == U_char::numCaseLetters);
  CHECK(upperLength == U_char::numCaseLetters);
  // Each letter occurs once in its table and differs from its partner.
  for (size_t i = 0; i < U_char::numCaseLetters; ++i) {
    INFO("position " << i);
    CHECK(U_char::lowerCaseLetters[i] != U_char::upperCaseLetters[i]);
    // Starting at i + 1 compares each pair of positions once. A duplicate would make the lookup
    // ambiguous and break the mapping back.
    for (size_t j = i + 1; j < U_char::numCaseLetters; ++j) {
      CHECK(U_char::lowerCaseLetters[i] != U_char::lowerCaseLetters[j]);
      CHECK(U_char::upperCaseLetters[i] != U_char::upperCaseLetters[j]);
    }
    // The tables are parallel: a letter found at one index is replaced by the unit at the same
    // index in the other table, so an insertion must be made in both.
    CHECK(U_char::toUpperUnit(U_char::lowerCaseLetters[i]) == U_char::upperCaseLetters[i]);
    CHECK(U_char::toLowerUnit(U_char::upperCaseLetters[i]) == U_char::lowerCaseLetters[i]);
  }
  // Landmarks in the order the tables are laid out.
  CHECK(U_char::lowerCaseLetters[0] == 0x00E1);
  CHECK(U_char::upperCaseLetters[9] == 0x0178);
  CHECK(U_char::lowerCaseLetters[27] == 0x0430);
  // U+0401 stands six places after the first Cyrillic letter at index 27, which follows the
  // alphabet; by code point it would come before that letter.
  CHECK(U_char::upperCaseLetters[33] == 0x0401);
  CHECK(U_char::lowerCaseLetters[60] == 0x00DF);
  // Sharp s is paired with the single capital U+1E9E rather than with "SS", so case mapping
  // doesn't change the length of a text.
  CHECK(U_char::upperCaseLetters[60] == 0x1E9E);
  CHECK(U_char::lowerCaseLetters[70] == 0x017C);
}

TEST_CASE("U_char case of units", "[u_char]") {
  CHECK(U_char::toLowerAscii(u'A') == u'a');
  CHECK(U_char::toLowerAscii(u'Z') == u'z');
  // '[' comes right after 'Z', just as '`' and '{' below enclose the lower-case letters, so these
  // checks catch a range that is one too wide.
  CHECK(U_char::toLowerAscii(u'[') == u'[');
  // The ASCII variant leaves accented letters alone.
  CHECK(U_char::toLowerAscii(u'\u00c9') == u'\u00c9');
  CHECK(U_char::toUpperAscii(u'a') == u'A');
  CHECK(U_char::toUpperAscii(u'`') == u'`');
  CHECK(U_char::toUpperAscii(u'{') == u'{');
  CHECK(U_char::toUpperUnit(u'q') == u'Q');
  CHECK(U_char::toLowerUnit(u'Q') == u'q');
  CHECK(U_char::toLowerUnit(u'1') == u'1');
  // Zero also ends the case tables, so it must not be taken for a letter and has to map to itself.
  CHECK(U_char::toUpperUnit(0) == 0);
}

// Converts a single code point from the start of the input, so "1x" yields just "1". Characters
// without an upper-case partner, such as the emoji or dotless i, are copied as they are.
TEST_CASE("U_char toUpperUnicode", "[u_char]") {
  struct Case {
    std::u16string input;
    std::u16string expected;
  };
  // clang-format off
  const Case cases[] = {
      {u"\u00e9", u"\u00c9"},  {u"\u00df", u"\u1e9e"}, {u"\u044f", u"\u042f"}, {u"\u0131", u"\u0131"},
      {u"a", u"A"},            {u"Z", u"Z"},           {u"1x", u"1"},
      {u"\U0001F600", u"\U0001F600"},
  };
  // clang-format on
  for (const Case& k : cases) {
    char16_t out[4] = {0, 0, 0, 0};
    // Starts at an impossible count, so a call that forgot to set it would show.
    size_t written = 99;
    REQUIRE(U_char::toUpperUnicode(out, 4, &written, k.input.data(), k.input.size()) == Ok);
    CHECK(units(std::u16string(out, written)) == units(k.expected));
  }

  char16_t out[2] = {u'x', u'x'};
  size_t written = 7;
  const char16_t pair[] = {0xD83D, 0xDE00};
  CHECK(U_char::toUpperUnicode(out, 1, &written, pair, 2) == 1);  // no room for the pair
  // The count hides the second half of the pair, and a lone high surrogate is refused rather than
  // copied.
  CHECK(U_char::toUpperUnicode(out, 2, &written, pair, 1) == 1);  // pair cut by the count
  CHECK(U_char::toUpperUnicode(out, 0, &written, u"a", 1) == 1);
  CHECK(U_char::toUpperUnicode(out, 2, &written, u"a", 0) == 1);
  CHECK(U_char::toUpperUnicode(nullptr, 2, &written, u"a", 1) == 1);
  CHECK(U_char::toUpperUnicode(out, 2, &written, nullptr, 1) == 1);
  // After all six refusals the buffer and the count still hold their starting values, so a failing
  // call leaves its outputs untouched.
  CHECK(out[0] == u'x');
  CHECK(out[1] == u'x');
  CHECK(written == 7);
}
