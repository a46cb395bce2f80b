// The text checks both platforms' self-tests share.
#include "k/platform/support/k_text_self_test_support.h"

#include <cstring>
#include <string>

#include "k/platform/k_platform_api.h"
#include "u/base/u_log.h"
#include "u/text/u_char.h"
#include "u/text/u_self_test_checks.h"
#include "u/text/u_string.h"

namespace K_textSelfTests {

// Feeds known texts through the platform's and the string library's conversions and compares the
// results byte by byte or by count. Failures are added up rather than stopping the run, so one
// call reports every case that differs. Texts answered by a conversion are new arrays that the
// checks own: this function frees the one it is given, whether it matches or not, and the other
// checks delete theirs before going on to the next case.
int expectNewBytes(const char16_t* what, char* bytes, const char* expected, size_t expectedLength) {
  if (!bytes) {
    U_LOG(u"text self-test: ~p: null, expected ~p bytes", what, double(expectedLength));
    return 1;
  }
  int status = 0;
  if (std::memcmp(bytes, expected, expectedLength) != 0 || bytes[expectedLength] != 0) {
    U_LOG(u"text self-test: ~p: bytes differ from the expected ~p", what, double(expectedLength));
    status = 1;
  }
  delete[] bytes;
  return status;
}

int checkAsciiRoundTrips(K_platformApi& platform, const char16_t* const* encodings, size_t count) {
  static const char16_t kText[] = u"Hello, world 123 ~!";
  // Less one for the terminating 0, which leaves 19 characters.
  const int length = int(sizeof kText / sizeof kText[0]) - 1;
  int failed = 0;
  for (size_t i = 0; i < count; ++i) {
    char* bytes = platform.newMultiByteText(kText, length, encodings[i]);
    if (!bytes) {
      failed += testCheck(false, encodings[i]);
      continue;
    }
    // Read back as UTF-8 whatever the encoding was. This works only for encodings that write 7-bit
    // characters as the same single bytes, so a caller must not name a 16-bit one.
    char16_t* back = U_char::newWcsFromUtf8(bytes);
    delete[] bytes;
    failed += back ? testWcscmp(back, kText) : testCheck(false, encodings[i]);
    delete[] back;
  }
  // The text goes on after the fifth character, so this shows that the length given ends the
  // conversion, not the terminating 0.
  return failed +
         expectNewBytes(u"the first five characters", platform.newMultiByteText(kText, 5, u"##utf8"), "Hello", 5);
}

int checkMultiByteArguments(K_platformApi& platform) {
  // Empty text is not missing text: it must answer a new array holding just the terminating 0,
  // where the cases below answer null.
  return expectNewBytes(u"Hello", platform.newMultiByteText(u"Hello", 5, u"##utf8"), "Hello", 5) +
         expectNewBytes(u"the empty text", platform.newMultiByteText(u"", 0, u"##utf8"), "", 0) +
         testCheck(!platform.newMultiByteText(nullptr, 3, u"##utf8"), u"null for no text") +
         testCheck(!platform.newMultiByteText(u"abc", 3, nullptr), u"null for no encoding") +
         testCheck(!platform.newMultiByteText(u"abc", -1, u"##utf8"), u"null for a negative length");
}

int checkCodePointCounts() {
  struct Case {
    const char16_t* text;
    size_t codePoints;
  };
  // Characters above U+FFFF take two UTF-16 units but count once: the last text has 6 units and 4
  // code points.
  static const Case kCases[] = {
      {u"", 0}, {u"abc", 3}, {u"\u00E9\u20AC", 2}, {u"\U0001D11E", 1}, {u"a\U0001D11Eb\U0001F600", 4}};
  int failed = 0;
  for (const Case& c : kCases) {
    // No case expects 99, so a count that was never written shows up as a failure.
    size_t n = 99;
    size_t units = std::char_traits<char16_t>::length(c.text);
    failed += testInt(U_string::numCodePointsInUtf16Or32Wchars(&n, c.text, units), Ok, c.text);
    failed += testInt(int64_t(n), int64_t(c.codePoints), c.text);
  }
  // A high surrogate followed by a letter instead of its low half. The length 3 passed below
  // leaves out the final 0.
  static const char16_t kLone[] = {u'a', 0xD834, u'b', 0};
  // Sequences of one, two and four bytes: 7 bytes, 3 code points.
  static const uint8_t kUtf8[] = {'a', 0xC3, 0xA9, 0xF0, 0x9D, 0x84, 0x9E};
  size_t n = 0;
  failed += testInt(U_string::numCodePointsInUtf16Or32Wchars(&n, kLone, 3), 1, u"a lone surrogate fails");
  failed += testInt(U_string::numCodePointsInUtf8Chars(&n, kUtf8, sizeof kUtf8), Ok, u"UTF-8 count");
  return failed + testInt(int64_t(n), 3, u"UTF-8 code points");
}

int checkUtf8Encoding() {
  struct Case {
    const char16_t* text;
    bool byteOrderMark;
    int lineEndings;
    const char* expected;
  };
  // A low surrogate with no high one before it; the encoder is expected to drop it and still
  // succeed, giving "xy".
  static const char16_t kLone[] = {u'x', 0xDC00, u'y', 0};
  // clang-format off
  static const Case kCases[] = {
      {u"", false, U_char::LineEndingsLf, ""},
      {u"", true, U_char::LineEndingsLf, "\xEF\xBB\xBF"},
      {u"abc", false, U_char::LineEndingsLf, "abc"},
      {u"\u00E9\u20AC\U0001D11E", false, U_char::LineEndingsLf, "\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E"},
      {u"a\nb", false, U_char::LineEndingsCrLf, "a\r\nb"},
      {u"a\nb", true, U_char::LineEndingsLf, "\xEF\xBB\xBF" "a\nb"},
      {kLone, false, U_char::LineEndingsLf, "xy"},
  };
  // clang-format on
  int failed = 0;
  for (const Case& c : kCases) {
    uint8_t* bytes = nullptr;
    size_t size = 0;
    // testInt answers non-zero on a mismatch, so a failed conversion is counted and its bytes are
    // not looked at.
    if (testInt(U_string::newUtf8EncodedTextFromInternalWcs(&bytes, &size, c.text, c.byteOrderMark, c.lineEndings), Ok,
                c.text)) {
      ++failed;
      continue;
    }
    // Sizes are compared first, so memcmp runs only over equally long texts. strlen can measure
    // the expected bytes because none of them is 0.
    bool same = size == std::strlen(c.expected) && std::memcmp(bytes, c.expected, size) == 0;
    delete[] bytes;
    if (!same) {
      U_LOG(u"text self-test: the UTF-8 of ~p (~p bytes) differs from the expected ~p bytes", c.text, double(size),
            double(std::strlen(c.expected)));
      ++failed;
    }
  }
  return failed;
}

}  // namespace K_textSelfTests
