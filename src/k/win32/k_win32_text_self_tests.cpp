// Built-in self-tests of the desktop platform's text conversions: wide text
// in the code pages firing systems read, through the system's converter,
// and the UTF-16 and UTF-8 arithmetic the platform's edges rely on.
#include <iterator>

#include "k/platform/support/k_text_self_test_support.h"
#include "k/win32/k_win32_platform.h"
#include "k/win32/k_win32_self_test_support.h"
#include "u/base/u_unit_test.h"
#include "u/text/u_self_test_checks.h"

using K_textSelfTests::expectNewBytes;

namespace {

struct Conversion {
  const char16_t* text;
  const char16_t* encoding;
  const char* expected;
};

// clang-format off
const Conversion kConversions[] = {
    {u"\u00C1", u"##codePage1252", "\xC1"},
    {u"\u00C1", u"##utf8", "\xC3\x81"},
    {u"\u20AC", u"##codePage1252", "\x80"},
    {u"\u0416", u"##codePage1251", "\xC6"},
    {u"\u65E5\u672C", u"##codePage932", "\x93\xFA\x96\x7B"},
    {u"\u65E5\u672C", u"##codePage936", "\xC8\xD5\xB1\xBE"},
    {u"\u65E5\u672C", u"##codePage950", "\xA4\xE9\xA5\xBB"},
    {u"\u0141\u00F3d\u017A", u"##codePage1250", "\xA3\xF3" "d" "\x9F"},
    {u"\u011F\u0130", u"##codePage1254", "\xF0\xDD"},
    {u"\u00E9\u2502", u"##platformDefault", "\x82\xB3"},
    {u"\U0001D11E", u"##utf8", "\xF0\x9D\x84\x9E"},
    // What the code page lacks becomes "?", one for each character.
    {u"\u0416", u"##codePage1252", "?"},
    {u"a\u65E5b", u"##codePage1251", "a?b"},
    {u"\U0001D11E!", u"##codePage1252", "?!"},
    {u"x\xDC00y", u"##codePage1252", "x?y"},
    {u"x\xD800", u"##utf8", "x?"},
};
// clang-format on

}  // namespace

int K_win32Platform::testMultiByteConversions() {
  K_win32ScratchApp app;
  if (testCheck(app.ok(), u"a scratch platform")) return 1;
  int failed = 0;
  for (const Conversion& c : kConversions) {
    int length = int(std::char_traits<char16_t>::length(c.text));
    failed += expectNewBytes(c.text, app.platform->newMultiByteText(c.text, length, c.encoding), c.expected,
                             std::char_traits<char>::length(c.expected));
  }
  static const char16_t* const kEncodings[] = {u"##utf8",         u"##codePage936",  u"##codePage950",
                                               u"##codePage932",  u"##codePage1251", u"##codePage1250",
                                               u"##codePage1254", u"##codePage1252", u"##platformDefault"};
  return failed + K_textSelfTests::checkAsciiRoundTrips(*app.platform, kEncodings, std::size(kEncodings));
}

// The arguments every platform treats alike, and the names compared
// exactly: another code page, or another case, is no encoding.
int K_win32Platform::testStringToMultiByte() {
  K_win32ScratchApp app;
  if (testCheck(app.ok(), u"a scratch platform")) return 1;
  K_platformApi& platform = *app.platform;
  int failed = K_textSelfTests::checkMultiByteArguments(platform);
  static const char16_t* const kRefused[] = {u"##codePage437", u"##UTF8", u"##codepage1252", u"utf8", u"", u"##utf8 "};
  for (const char16_t* name : kRefused) failed += testCheck(!platform.newMultiByteText(u"abc", 3, name), name);
  // The length counts units: a pair cut in half leaves a lone surrogate.
  failed += expectNewBytes(u"a cut pair", platform.newMultiByteText(u"a\U0001D11E", 2, u"##codePage1252"), "a?", 2);
  return failed +
         expectNewBytes(u"the empty text in a code page", platform.newMultiByteText(u"", 0, u"##codePage932"), "", 0);
}

int K_win32Platform::testNumCodePointsStr() { return K_textSelfTests::checkCodePointCounts(); }

// The encoder of the platform's edges, and the platform's "##utf8"
// conversion agreeing with it on whole characters.
int K_win32Platform::testNewUtf8StrFromUtf16Or32Wcs() {
  K_win32ScratchApp app;
  if (testCheck(app.ok(), u"a scratch platform")) return 1;
  int failed = K_textSelfTests::checkUtf8Encoding();
  static const char16_t kText[] = u"caf\u00E9 \u20AC \U0001D11E \u65E5";
  static const char kUtf8[] = "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9D\x84\x9E \xE6\x97\xA5";
  failed += expectNewBytes(u"UTF-8 through the platform",
                           app.platform->newMultiByteText(kText, int(std::size(kText) - 1), u"##utf8"), kUtf8,
                           std::char_traits<char>::length(kUtf8));
  return failed;
}

U_REGISTER_SELF_TEST(K_win32Platform, testMultiByteConversions);
U_REGISTER_SELF_TEST(K_win32Platform, testStringToMultiByte);
U_REGISTER_SELF_TEST(K_win32Platform, testNumCodePointsStr);
U_REGISTER_SELF_TEST(K_win32Platform, testNewUtf8StrFromUtf16Or32Wcs);
