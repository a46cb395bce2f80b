// Built-in self-tests of counting and indexing text in code points and of
// the word boundaries the editors' cursor moves use. Each answers the number
// of checks that failed; every failure is logged.
#include <string>

#include "u/base/u_unit_test.h"
#include "u/text/u_self_test_checks.h"
#include "u/text/u_string.h"
#include "u/text/u_string_self_tests.h"

using U_selfTest::expect;
using U_selfTest::expectInt;

namespace {

// U+1F600 as a surrogate pair, and the halves alone.
const std::u16string kPair = u"\xD83D\xDE00";
const std::u16string kHigh = u"\xD83D";
const std::u16string kLow = u"\xDE00";

// A counted text (possibly holding surrogates) and the status and count expected.
struct CountCase {
  std::u16string text;
  int status;
  size_t count;
};

struct Utf8CountCase {
  std::string bytes;
  int status;
  size_t count;
};

}  // namespace

int U_string::testNumCodePointsInUtf16Or32Wchars() {
  // clang-format off
  const CountCase cases[] = {
      {u"", Ok, 0},
      {u"Hello", Ok, 5},
      {u"a" + kPair + u"b", Ok, 3},
      {kPair + kPair, Ok, 2},
      // A pair cut at the end of the run is not counted, and is no error.
      {u"ab" + kHigh, Ok, 2},
      {u"a" + kLow + u"b", 1, 0},
      {kHigh + u"x", 1, 0},
      {kHigh + kHigh + kLow, 1, 0},
  };
  // clang-format on
  int failures = 0;
  for (const CountCase& c : cases) {
    size_t count = 999;
    int status = numCodePointsInUtf16Or32Wchars(&count, c.text.data(), c.text.size());
    failures += expectInt(status, c.status, c.text.c_str());
    failures += expectInt(count, c.status == Ok ? c.count : 999, u"count (untouched on failure)");
  }
  // The count bounds the walk, not a terminator.
  size_t count = 0;
  failures += expectInt(numCodePointsInUtf16Or32Wchars(&count, u"Hello", 3), Ok, u"first 3 units");
  failures += expectInt(count, 3, u"first 3 units counted");
  return failures;
}

int U_string::testNumCodePointsInUtf8Chars() {
  // clang-format off
  const Utf8CountCase cases[] = {
      {"", Ok, 0},
      {"OWL", Ok, 3},
      {"\xC3\xA9t\xC3\xA9", Ok, 3},           // été
      {"\xE2\x82\xAC", Ok, 1},                // the euro sign
      {"a\xF0\x9F\x98\x80z", Ok, 3},          // a U+1F600 z
      {"\xE2\x82", 1, 0},                     // cut inside a sequence
      {"a\x80", 1, 0},                        // a lone continuation byte
      {"\xC0\x80", 1, 0},                     // an overlong zero
      {"\xED\xA0\x80", 1, 0},                 // an encoded surrogate
      {"\xF4\x90\x80\x80", 1, 0},             // beyond U+10FFFF
  };
  // clang-format on
  int failures = 0;
  for (const Utf8CountCase& c : cases) {
    size_t count = 999;
    auto bytes = reinterpret_cast<const uint8_t*>(c.bytes.data());
    int status = numCodePointsInUtf8Chars(&count, bytes, c.bytes.size());
    std::u16string label;
    for (unsigned char b : c.bytes) label += char16_t(b);
    failures += expectInt(status, c.status, label.c_str());
    failures += expectInt(count, c.status == Ok ? c.count : 999, u"count (untouched on failure)");
  }
  return failures;
}

int U_string::testCodeUnitIndexFromCodePointIndexInUtf16Or32Wcs() {
  struct Case {
    std::u16string text;
    size_t wanted;
    int status;
    size_t unit, codePoint;
  };
  // clang-format off
  const Case cases[] = {
      {u"Hello", 0, Ok, 0, 0},
      {u"Hello", 4, Ok, 4, 4},
      // Past the end the walk stops at the end.
      {u"Hello", 5, Ok, 5, 5},
      {u"Hello", 6, Ok, 5, 5},
      {u"Hello" + kPair, 10, Ok, 7, 6},
      {u"Hello" + kPair, 5, Ok, 5, 5},
      {kPair + u"x", 1, Ok, 2, 1},
      {u"", 3, Ok, 0, 0},
      {u"a" + kLow, 5, 1, 0, 0},
      {kHigh + u"a", 1, 1, 0, 0},
  };
  // clang-format on
  int failures = 0;
  for (const Case& c : cases) {
    size_t unit = 999, codePoint = 999;
    int status = codeUnitIndexFromCodePointIndexInUtf16Or32Wcs(&unit, &codePoint, c.text.c_str(), c.wanted);
    failures += expectInt(status, c.status, c.text.c_str());
    failures += expectInt(unit, c.status == Ok ? c.unit : 999, u"unit index");
    failures += expectInt(codePoint, c.status == Ok ? c.codePoint : 999, u"code point index");
  }
  // The counted form stops before a pair cut by the count.
  size_t unit = 0, codePoint = 0;
  std::u16string cut = u"ab" + kPair;
  failures += expectInt(codeUnitIndexFromCodePointIndexInUtf16Or32Wchars(&unit, &codePoint, cut.data(), 3, 9), Ok,
                        u"pair cut by the count");
  failures += expectInt(unit, 2, u"unit index before the cut pair");
  failures += expectInt(codePoint, 2, u"code point index before the cut pair");
  return failures;
}

int U_string::testNumCodeUnitsForOneFewerUtf16Or32CodePoint() {
  // clang-format off
  const CountCase cases[] = {
      {u"Hello", Ok, 4},
      {u"H", Ok, 0},
      {u"ab" + kPair, Ok, 2},
      {kPair, Ok, 0},
      {u"", 1, 0},
      {u"ab" + kHigh, 1, 0},
      {u"ab" + kLow, 1, 0},
  };
  // clang-format on
  int failures = 0;
  for (const CountCase& c : cases) {
    size_t length = 999;
    int status = numCodeUnitsForOneFewerUtf16Or32CodePoint(c.text.data(), &length, c.text.size());
    failures += expectInt(status, c.status, c.text.c_str());
    failures += expectInt(length, c.status == Ok ? c.count : 999, u"length (untouched on failure)");
  }
  return failures;
}

int U_string::testWordBoundaryInUtf16Or32Wchars() {
  struct Case {
    std::u16string text;
    size_t index;
    int status;
    size_t start, length;
  };
  // clang-format off
  const Case cases[] = {
      {u"owl hen", 0, Ok, 0, 3},
      {u"owl hen", 1, Ok, 0, 3},
      {u"owl hen", 2, Ok, 0, 3},
      // Just after a word still finds that word.
      {u"owl hen", 3, Ok, 0, 3},
      {u"owl hen", 4, Ok, 4, 3},
      {u"owl hen dove", 8, Ok, 8, 4},
      {u"owl  hen", 4, 1, 0, 0},
      {u"   ", 0, 1, 0, 0},
      {u"   ", 2, 1, 0, 0},
      {u"", 0, 1, 0, 0},
      // Indexes count code points: the pair is one.
      {kPair + u" owl", 2, Ok, 2, 3},
  };
  // clang-format on
  int failures = 0;
  for (const Case& c : cases) {
    size_t start = 999, length = 999;
    int status = wordBoundaryInUtf16Or32Wchars(&start, &length, c.text.data(), c.text.size(), c.index);
    failures += expectInt(status, c.status, c.text.c_str());
    failures += expectInt(start, c.status == Ok ? c.start : 999, u"word start");
    failures += expectInt(length, c.status == Ok ? c.length : 999, u"word length");
  }
  return failures;
}

int U_string::testSkipToNextWordBoundaryInUtf16Or32Wchars() {
  struct Case {
    std::u16string text;
    size_t index;
    size_t next;
  };
  // clang-format off
  const Case cases[] = {
      {u"owl hen", 3, 4},
      {u"owl hen", 0, 0},
      {u"owl  hen  finch", 3, 5},
      {u"owl  hen  finch", 4, 5},
      {u"owl  hen  finch", 8, 10},
      // Past the end, or only whitespace left: the length.
      {u"owl hen", 7, 7},
      {u"owl hen", 20, 7},
      {u"owl   ", 3, 6},
      {u"\towl", 0, 1},
      {kPair + u" a", 1, 2},
  };
  // clang-format on
  int failures = 0;
  for (const Case& c : cases) {
    size_t next = 999;
    failures += expectInt(skipToNextWordBoundaryInUtf16Or32Wchars(&next, c.text.data(), c.text.size(), c.index), Ok,
                          c.text.c_str());
    failures += expectInt(next, c.next, c.text.c_str());
  }
  size_t next = 999;
  std::u16string broken = u"a" + kLow + u" b";
  failures += expectInt(skipToNextWordBoundaryInUtf16Or32Wchars(&next, broken.data(), broken.size(), 2), 1,
                        u"a lone low surrogate on the way fails");
  failures += expect(next == 999, u"output untouched on failure");
  return failures;
}

U_REGISTER_SELF_TEST(U_string, testNumCodePointsInUtf8Chars);
U_REGISTER_SELF_TEST(U_string, testNumCodePointsInUtf16Or32Wchars);
U_REGISTER_SELF_TEST(U_string, testCodeUnitIndexFromCodePointIndexInUtf16Or32Wcs);
U_REGISTER_SELF_TEST(U_string, testNumCodeUnitsForOneFewerUtf16Or32CodePoint);
U_REGISTER_SELF_TEST(U_string, testSkipToNextWordBoundaryInUtf16Or32Wchars);
U_REGISTER_SELF_TEST(U_string, testWordBoundaryInUtf16Or32Wchars);
