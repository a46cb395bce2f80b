// Tests of counting in code points and words, copies, the hash, and the
// number-text helpers of U_string.
#include <catch.hpp>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "text_test_support.h"
#include "u/text/u_string.h"

namespace {

const char16_t smile[] = u"\U0001F600";                              // one pair
const std::u16string helloSmile = std::u16string(u"Hello") + smile;  // 7 units, 6 code points
const std::u16string loneLow = std::u16string{u'a', 0xDC00, u'b'};
const std::u16string brokenHigh = std::u16string{u'a', 0xD800, u'b'};
// Kept apart from brokenHigh because a high surrogate at the very end is treated as a text cut in
// the middle of a pair. Several functions accept that and leave the half pair out, while a high
// surrogate followed by an ordinary unit is refused.
const std::u16string trailingHigh = std::u16string{u'a', u'b', 0xD800};

}  // namespace

TEST_CASE("U_string numCodePointsInUtf16Or32Wchars", "[u_string]") {
  struct Case {
    std::u16string text;
    int status;
    size_t count;
  };
  // The trailing high surrogate is accepted but not counted, so its three units give 2. A lone low
  // surrogate, or a high one followed by 'b', gives status 1.
  const Case cases[] = {
      {u"", Ok, 0}, {u"Hello", Ok, 5}, {helloSmile, Ok, 6}, {trailingHigh, Ok, 2}, {loneLow, 1, 0}, {brokenHigh, 1, 0},
  };
  for (const Case& k : cases) {
    INFO(k.text.size() << " units");
    // 99 is no expected result in this test, so finding it afterwards proves that a refused call
    // left the output alone.
    size_t n = 99;
    CHECK(U_string::numCodePointsInUtf16Or32Wchars(&n, k.text.data(), k.text.size()) == k.status);
    CHECK(n == (k.status == Ok ? k.count : 99));
  }
}

TEST_CASE("U_string numCodePointsInUtf8Chars and utf8ByteOffsetOfCodePoint", "[u_string]") {
  // Four code points in eight bytes: one byte, two bytes, four bytes, one byte. They start at
  // offsets 0, 1, 3 and 7, which are the offsets expected further down.
  const Bytes text = {'a', 0xC3, 0xA9, 0xF0, 0x9F, 0x98, 0x80, 'z'};
  size_t n = 99;
  CHECK(U_string::numCodePointsInUtf8Chars(&n, text.data(), text.size()) == Ok);
  CHECK(n == 4);
  CHECK(U_string::numCodePointsInUtf8Chars(&n, text.data(), 0) == Ok);
  CHECK(n == 0);
  n = 99;
  // Five bytes end after two of the four bytes that start at offset 3. Unlike a UTF-16 text ending
  // in a high surrogate, a cut UTF-8 sequence is an error.
  CHECK(U_string::numCodePointsInUtf8Chars(&n, text.data(), 5) == 1);  // cut sequence
  // 0xC0 0x80 is an overlong form of zero, which UTF-8 forbids, so a decoder that only looks at
  // the lengths of sequences would wrongly accept it.
  const Bytes bad = {'a', 0xC0, 0x80};
  CHECK(U_string::numCodePointsInUtf8Chars(&n, bad.data(), bad.size()) == 1);
  CHECK(n == 99);

  struct Case {
    size_t index;
    int status;
    size_t offset;
  };
  // Index 3 is the last code point. Index 4 equals the count and is refused, so this function does
  // not offer the end of the text as a position, nor does it clamp.
  const Case cases[] = {{0, Ok, 0}, {1, Ok, 1}, {2, Ok, 3}, {3, Ok, 7}, {4, 1, 0}, {100, 1, 0}};
  for (const Case& k : cases) {
    INFO("index " << k.index);
    size_t offset = 99;
    CHECK(U_string::utf8ByteOffsetOfCodePoint(&offset, text.data(), text.size(), k.index) == k.status);
    CHECK(offset == (k.status == Ok ? k.offset : 99));
  }
  size_t offset = 99;
  CHECK(U_string::utf8ByteOffsetOfCodePoint(&offset, bad.data(), bad.size(), 2) == 1);  // malformed on the way
  // Asking for index 1 succeeds although the bytes there are malformed: only the code points
  // before the wanted one have to be well formed. Index 2 fails because the walk must pass over
  // the bad bytes.
  CHECK(U_string::utf8ByteOffsetOfCodePoint(&offset, bad.data(), bad.size(), 1) == Ok);
  CHECK(offset == 1);
}

// Maps a code point index to a unit index and also reports the index really reached. Too large an
// index is clamped to the end: wanting 10 in the seven units of helloSmile gives unit 7 and code
// point 6. A trailing high surrogate is not stepped over, so wanting 5 in trailingHigh stops at 2.
// Unlike the UTF-8 lookup, the unit at the wanted position is examined too, hence loneLow fails at
// index 1 but not at 0.
TEST_CASE("U_string codeUnitIndexFromCodePointIndex", "[u_string]") {
  struct Case {
    std::u16string text;
    size_t wanted;
    int status;
    size_t unitIndex, codePointIndex;
  };
  // clang-format off
  const Case cases[] = {
      {u"Hello", 0, Ok, 0, 0},     {u"Hello", 4, Ok, 4, 4},  {u"Hello", 5, Ok, 5, 5}, {u"Hello", 6, Ok, 5, 5},
      {helloSmile, 10, Ok, 7, 6},  {helloSmile, 5, Ok, 5, 5}, {std::u16string(smile) + u"x", 1, Ok, 2, 1},
      {trailingHigh, 5, Ok, 2, 2}, {loneLow, 0, Ok, 0, 0},   {loneLow, 1, 1, 0, 0},  {brokenHigh, 9, 1, 0, 0},
      {u"", 3, Ok, 0, 0},
  };
  // clang-format on
  for (const Case& k : cases) {
    INFO(k.text.size() << " units, wanted " << k.wanted);
    size_t unit = 99, codePoint = 99;
    CHECK(U_string::codeUnitIndexFromCodePointIndexInUtf16Or32Wchars(&unit, &codePoint, k.text.data(), k.text.size(),
                                                                     k.wanted) == k.status);
    CHECK(unit == (k.status == Ok ? k.unitIndex : 99));
    CHECK(codePoint == (k.status == Ok ? k.codePointIndex : 99));
    // Both outputs are set back to 99, so that the second call cannot pass on values left by the
    // first. This form takes no length and finds the end by the terminator, and must agree with
    // the counted one.
    unit = codePoint = 99;
    CHECK(U_string::codeUnitIndexFromCodePointIndexInUtf16Or32Wcs(&unit, &codePoint, k.text.c_str(), k.wanted) ==
          k.status);
    CHECK(unit == (k.status == Ok ? k.unitIndex : 99));
  }
  size_t unit = 99, codePoint = 99;
  // A null text behaves as an empty one: the call succeeds and the wanted index is clamped to 0.
  CHECK(U_string::codeUnitIndexFromCodePointIndexInUtf16Or32Wcs(&unit, &codePoint, nullptr, 2) == Ok);
  CHECK(unit == 0);
  CHECK(codePoint == 0);
}

// Removing the last code point of helloSmile takes two units away, from 7 to 5, as a pair may not
// be split. An empty text has nothing to remove, and a text ending in half a pair is refused
// rather than shortened by one unit.
TEST_CASE("U_string numCodeUnitsForOneFewerUtf16Or32CodePoint and dropTrailingHighSurrogate", "[u_string]") {
  struct Case {
    std::u16string text;
    int status;
    size_t length;
  };
  // clang-format off
  const Case cases[] = {
      {u"Hello", Ok, 4},
      {helloSmile, Ok, 5},
      {u"", 1, 0},
      {trailingHigh, 1, 0},
      {std::u16string{u'a', 0xDC00}, 1, 0},
      {std::u16string{0xDC00}, 1, 0},
  };
  // clang-format on
  for (const Case& k : cases) {
    INFO(k.text.size() << " units");
    size_t length = 99;
    CHECK(U_string::numCodeUnitsForOneFewerUtf16Or32CodePoint(k.text.data(), &length, k.text.size()) == k.status);
    CHECK(length == (k.status == Ok ? k.length : 99));
  }

  std::u16string cut = trailingHigh;
  CHECK(U_string::dropTrailingHighSurrogate(cut.data(), cut.size()) == Ok);
  // The half pair is overwritten with a terminator in place. The std::u16string still has size 3,
  // which is why the unit itself is checked.
  CHECK(cut[2] == 0);
  std::u16string whole = helloSmile;
  // The last unit here is a low surrogate that completes a pair, so nothing is dropped and status
  // 1 reports that.
  CHECK(U_string::dropTrailingHighSurrogate(whole.data(), whole.size()) == 1);
  CHECK(whole == helloSmile);
  CHECK(U_string::dropTrailingHighSurrogate(whole.data(), 0) == 1);
  CHECK(U_string::dropTrailingHighSurrogate(nullptr, 3) == 1);
}

// An index equal to the number of code points still selects the last word, as a caret at the end
// of a text would: index 7 in "owl hen" gives start 4 and length 3, while 8 is refused. An index
// on whitespace with no word beside it is refused as well.
TEST_CASE("U_string word at an index", "[u_string]") {
  struct Case {
    std::u16string text;
    size_t index;
    int status;
    size_t start, length;
  };
  // clang-format off
  const Case cases[] = {
      // The rows beyond those of U_string::testWordBoundaryInUtf16Or32Wchars(), which runs as a self-test.
      {u"owl hen", 7, Ok, 4, 3},
      {u"owl hen", 8, 1, 0, 0},
      {u"owl\thens\nx", 5, Ok, 4, 4},
      {u"   ", 1, 1, 0, 0},
      {std::u16string(smile) + u"a b", 1, Ok, 0, 2},  // counted in code points
      {std::u16string(smile) + u"a b", 3, Ok, 3, 1},
      {u"a\rb c", 1, Ok, 0, 3},  // a carriage return is not whitespace
      {brokenHigh, 0, 1, 0, 0},
  };
  // clang-format on
  for (const Case& k : cases) {
    INFO(k.text.size() << " units, index " << k.index);
    size_t start = 99, length = 99;
    CHECK(U_string::wordBoundaryInUtf16Or32Wchars(&start, &length, k.text.data(), k.text.size(), k.index) == k.status);
    CHECK(start == (k.status == Ok ? k.start : 99));
    CHECK(length == (k.status == Ok ? k.length : 99));
  }
}

// From whitespace the position moves to the start of the next word, or to the end if none follows.
// Inside a word it stays where it is: index 1 in "owl hen" gives 1. Positions past the end are
// clamped, so 20 gives 7.
TEST_CASE("U_string next word boundary and word end", "[u_string]") {
  struct Case {
    std::u16string text;
    size_t index;
    size_t next;
  };
  // clang-format off
  const Case nextCases[] = {
      {u"owl hen", 3, 4},         {u"owl  hen  finch", 3, 5}, {u"owl  hen  finch", 4, 5},
      {u"owl hen", 1, 1},         {u"owl hen", 7, 7},         {u"owl hen", 20, 7},
      {u"owl   ", 3, 6},          {u"", 0, 0},                {std::u16string(smile) + u" x", 1, 2},
  };
  // clang-format on
  for (const Case& k : nextCases) {
    INFO(k.text.size() << " units, from " << k.index);
    size_t next = 99;
    CHECK(U_string::skipToNextWordBoundaryInUtf16Or32Wchars(&next, k.text.data(), k.text.size(), k.index) == Ok);
    CHECK(next == k.next);
  }
  size_t next = 99;
  CHECK(U_string::skipToNextWordBoundaryInUtf16Or32Wchars(&next, loneLow.data(), loneLow.size(), 1) == 1);
  CHECK(next == 99);

  // The expected count is what remains of the first limit code points once whitespace at their end
  // is dropped. For "owl hen  ", limit 4 covers "owl " and gives 3, while limit 5 ends inside a
  // word and gives 5.
  struct EndCase {
    std::u16string text;
    size_t limit;
    size_t count;
  };
  const EndCase endCases[] = {
      {u"owl hen  ", 9, 7},
      {u"owl hen  ", 5, 5},
      {u"owl hen  ", 4, 3},
      {u"owl hen  ", 100, 7},
      {u"   ", 3, 0},
      {u"", 5, 0},
      {std::u16string(smile) + u" ", 2, 1},
  };
  for (const EndCase& k : endCases) {
    INFO(k.text.size() << " units, limit " << k.limit);
    size_t count = 99;
    CHECK(U_string::wordEndBeforeUtf16Or32Wchars(&count, k.text.data(), k.text.size(), k.limit) == Ok);
    CHECK(count == k.count);
  }
}

TEST_CASE("U_string copies and release", "[u_string]") {
  // The copy takes four characters and adds its own terminator. The caller owns it and releases it
  // through the address of the pointer, which is set to null.
  char* hell = U_string::newCharsFromChars("hello", 4);
  CHECK(std::strcmp(hell, "hell") == 0);
  U_string::releaseChars(&hell);
  CHECK(hell == nullptr);
  char* empty = U_string::newCharsFromChars("", 0);
  CHECK(empty[0] == 0);
  U_string::releaseChars(&empty);
  // With a null source the length is ignored and the result is an empty text, not null, so callers
  // can read and release it as usual.
  char* fromNull = U_string::newCharsFromChars(nullptr, 3);
  CHECK(fromNull[0] == 0);
  U_string::releaseChars(&fromNull);

  char* ascii = U_string::newAsciiCharsFromWchars(u"Ab\u0141\u00e9", 4);
  // U+0141 keeps only its low byte 0x41 and so turns into 'A'; the conversion does not refuse what
  // ASCII cannot hold. Five bytes are compared to include the terminator.
  CHECK(std::memcmp(ascii, "Ab\x41\xe9", 5) == 0);  // low bytes, then the terminator
  U_string::releaseChars(&ascii);

  char16_t* wcs = U_string::newWcsFromWchars(u"owl hen", 3);
  CHECK(units(wcs) == units(u"owl"));
  U_string::releaseWcs(&wcs);
  CHECK(wcs == nullptr);
  U_string::releaseWcs(&wcs);  // releasing twice is harmless
  U_string::releaseWcs(nullptr);
  CHECK(takeWcs(U_string::newWcsFromWchars(nullptr, 8)).empty());
}

TEST_CASE("U_string hashWcs", "[u_string]") {
  CHECK(U_string::hashWcs(u"") == 0);
  CHECK(U_string::hashWcs(nullptr) == 0);
  CHECK(U_string::hashWcs(u"a") == 97);
  // Each step multiplies the hash so far by 65599 and adds the next unit, starting from 0. Here
  // that is 6363103 + 98 = 6363201.
  CHECK(U_string::hashWcs(u"ab") == 97u * 65599u + 98u);
  // Wraps at 32 bits: computed here in 64 bits and reduced.
  const char16_t* text = u"a longer text \u00e9\u20ac that wraps";
  uint64_t h = 0;
  // h is below 2^32 before each step, so the product stays below 2^49 and cannot overflow 64 bits.
  // Reducing at every step therefore gives the same result as 32-bit wrapping.
  for (const char16_t* p = text; *p; ++p) h = (h * 65599u + *p) & 0xFFFFFFFFu;
  CHECK(U_string::hashWcs(text) == uint32_t(h));
}

// Fifteen significant digits are printed, with trailing zeros and the decimal point kept even when
// no digit follows it, as in "100000000000000.". The result is the number of units without the
// terminator, or -1 when the buffer is too small.
TEST_CASE("U_string formatDouble15g", "[u_string]") {
  struct Case {
    double value;
    const char16_t* expected;
  };
  // clang-format off
  const Case cases[] = {
      {2.6, u"2.60000000000000"},       {1.0, u"1.00000000000000"},        {0.0, u"0.00000000000000"},
      {-2.5, u"-2.50000000000000"},     {1e-5, u"1.00000000000000e-05"},   {1e14, u"100000000000000."},
      {-1e100, u"-1.00000000000000e+100"},
  };
  // clang-format on
  for (const Case& k : cases) {
    INFO(k.value);
    char16_t out[32];
    int n = U_string::formatDouble15g(out, 32, k.value);
    CHECK(units(out) == units(k.expected));
    CHECK(n == int(std::u16string(k.expected).size()));
  }
  // Cut at the last slot when it does not fit.
  char16_t small[5] = {1, 1, 1, 1, 1};
  // Capacity 4 leaves room for three units and the terminator. The fifth slot lies outside the
  // stated capacity and must keep its 1.
  CHECK(U_string::formatDouble15g(small, 4, 2.6) == -1);
  CHECK(units(small) == units(u"2.6"));
  CHECK(small[4] == 1);
  char16_t exact[17];
  // 2.6 prints as 15 digits and a point, 16 units, so 17 slots are just enough and 16 are not.
  CHECK(U_string::formatDouble15g(exact, 17, 2.6) == 16);
  CHECK(U_string::formatDouble15g(exact, 16, 2.6) == -1);
  CHECK(U_string::formatDouble15g(nullptr, 0, 2.6) == -1);
}

// Trailing zeros are dropped, but one digit stays after the point, and the exponent loses its plus
// sign and leading zeros. Fifteen digits before the point lead to the exponent form, as for
// 123456789012345, while 12345678901234.5 with fourteen stays plain.
TEST_CASE("U_string tidyNumberText", "[u_string]") {
  struct Case {
    double value;
    const char16_t* expected;
  };
  // clang-format off
  const Case cases[] = {
      {2.6, u"2.6"},
      {1.0, u"1.0"},
      {0.0, u"0.0"},
      {-2.5, u"-2.5"},
      {0.1, u"0.1"},
      {0.000123, u"0.000123"},
      {15000000.0, u"15000000.0"},
      {1e-5, u"1.0e-5"},
      {1e15, u"1.0e15"},
      {1.5e18, u"1.5e18"},
      {-1e100, u"-1.0e100"},
      {1e-100, u"1.0e-100"},
      {123456789012345.0, u"1.23456789012345e14"},
      {1e14, u"1.00000000000000e14"},
      {12345678901234.5, u"12345678901234.5"},
      {1.0 / 3.0, u"0.333333333333333"},
      {5.123457, u"5.123457"},
      {5.1, u"5.1"},
  };
  // clang-format on
  for (const Case& k : cases) {
    INFO(k.value);
    char16_t printed[32];
    // REQUIRE ends the test case here, since the text printed by this call is the input of the
    // next one.
    REQUIRE(U_string::formatDouble15g(printed, 32, k.value) > 0);
    char16_t out[32];
    size_t length = 99;
    REQUIRE(U_string::tidyNumberText(out, 32, &length, printed) == Ok);
    CHECK(units(out) == units(k.expected));
    CHECK(length == std::u16string(k.expected).size());
  }

  // These texts are written by hand to reach forms the printed values above do not: a missing
  // digit before the point, leading zeros, a capital E, and texts that are not complete numbers.
  struct TextCase {
    const char16_t* printed;
    const char16_t* expected;  // null: refused
  };
  // clang-format off
  const TextCase textCases[] = {
      {u".5", u"0.5"},          {u"-.5", u"-0.5"},        {u"007.50", u"7.5"},  {u"5", u"5.0"},
      {u"5.", u"5.0"},          {u"1.0e+00", u"1.0e0"},   {u"2E-007", u"2.0e-7"},
      {u"nan", nullptr},        {u"inf", nullptr},        {u"", nullptr},       {u"-", nullptr},
      {u"1.5e", nullptr},       {u"1.5x", nullptr},       {u"1 ", nullptr},     {u".", nullptr},
  };
  // clang-format on
  for (const TextCase& k : textCases) {
    INFO(units(k.printed).size() << " units");
    char16_t out[32] = {7};
    size_t length = 99;
    int status = U_string::tidyNumberText(out, 32, &length, k.printed);
    if (!k.expected) {
      CHECK(status == 1);
      CHECK(out[0] == 7);
      CHECK(length == 99);
      continue;
    }
    REQUIRE(status == Ok);
    CHECK(units(out) == units(k.expected));
  }
  // Too small a buffer: refused, nothing written.
  char16_t out[4] = {7, 7, 7, 7};
  size_t length = 99;
  // "2.6" needs three units and a terminator. Capacity is judged by the tidied text, not by the
  // longer input, so 4 is enough.
  CHECK(U_string::tidyNumberText(out, 3, &length, u"2.60000") == 1);
  CHECK(out[0] == 7);
  CHECK(U_string::tidyNumberText(out, 4, &length, u"2.60000") == Ok);
  CHECK(units(out) == units(u"2.6"));
  CHECK(U_string::tidyNumberText(out, 4, &length, nullptr) == 1);
}

TEST_CASE("U_string tidied numbers read back as the same real", "[u_string]") {
  const double values[] = {2.6, 1e-5, 123456789012345.0, 1.0 / 3.0, -7.25e-300, 6.02214076e23, 1e14, 99.5};
  for (double value : values) {
    INFO(value);
    char16_t printed[32], tidy[32];
    REQUIRE(U_string::formatDouble15g(printed, 32, value) > 0);
    size_t length;
    REQUIRE(U_string::tidyNumberText(tidy, 32, &length, printed) == Ok);
    char narrow[32];
    for (size_t i = 0; i <= length; ++i) narrow[i] = char(tidy[i]);
    double back = std::strtod(narrow, nullptr);
    double printedBack = std::strtod(std::string(printed, printed + std::u16string(printed).size()).c_str(), nullptr);
    // The comparison is with the printed text read back, not with value: fifteen digits cannot
    // restore every double, 1/3 among them. What must hold is that tidying itself loses nothing.
    CHECK(back == printedBack);
  }
}

// Every text must survive both directions. The last row mixes two-byte sequences, which become one
// unit each, with the four-byte U+1D11E, which becomes a surrogate pair.
TEST_CASE("U_string UTF-8 strings to and from internal text", "[u_string]") {
  struct Case {
    std::string utf8;
    std::u16string wide;
  };
  // clang-format off
  const Case cases[] = {
      {"", u""},
      {"/home/ana/show.vey", u"/home/ana/show.vey"},
      {"/tmp/\xD1\x88\xD0\xBE\xD1\x83/\xF0\x9D\x84\x9E.csv", u"/tmp/\u0448\u043E\u0443/\U0001D11E.csv"},
  };
  // clang-format on
  for (const Case& c : cases) {
    INFO(c.utf8);
    CHECK(U_string::fromUtf8String(c.utf8) == c.wide);
    CHECK(U_string::toUtf8String(c.wide.c_str()) == c.utf8);
  }
}
