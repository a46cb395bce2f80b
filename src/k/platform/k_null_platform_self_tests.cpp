// Built-in self-tests of the headless platform: what it answers in place of
// screen, input, clipboard, timers and files, and the text conversions the
// program makes at the operating-system boundary. Each answers 0 when every
// expectation holds, else logs what differed and answers 1.
#include <cstring>
#include <memory>
#include <string>

#include "k/platform/k_null_platform.h"
#include "k/platform/k_null_timer.h"
#include "k/platform/k_self_test_support.h"
#include "u/base/u_log.h"
#include "u/base/u_self_test_checks.h"
#include "u/base/u_unit_test.h"
#include "u/text/u_char.h"
#include "u/text/u_string.h"

namespace {

using PlatformHolder = K_platformHolder<K_nullPlatform>;

int expect(bool holds, const char16_t* what) { return testCheck(holds, what); }

int expectInt(const char16_t* what, int64_t got, int64_t expected) { return testInt(got, expected, what); }

// Compares a new text with the expected one and frees it.
int expectNewText(char16_t* text, const char16_t* expected) {
  int status = text ? testWcscmp(text, expected) : expect(false, u"a new text");
  delete[] text;
  return status;
}

// Compares new bytes (the platform's terminated string) with the expected
// bytes and their terminator, and frees them.
int expectNewBytes(const char16_t* what, char* bytes, const char* expected, size_t expectedLength) {
  int status = 0;
  if (!bytes) {
    U_LOG(u"K_nullPlatform: ~p: null, expected ~p bytes", what, double(expectedLength));
    return 1;
  }
  if (std::memcmp(bytes, expected, expectedLength) != 0 || bytes[expectedLength] != 0) {
    U_LOG(u"K_nullPlatform: ~p: bytes differ from the expected ~p", what, double(expectedLength));
    status = 1;
  }
  delete[] bytes;
  return status;
}

int checkClipboard(K_nullPlatform& platform) {
  if (expectNewText(platform.newClipboardWcs(), u"")) return 1;
  platform.setClipboardText(u"first");
  platform.setClipboardText(u"sec\u00F6nd \U0001D11E");
  if (expectNewText(platform.newClipboardWcs(), u"sec\u00F6nd \U0001D11E")) return 1;
  if (expectInt(u"writeClipboardWchars counted", platform.writeClipboardWchars(u"abcdef", 3), Ok) ||
      expectNewText(platform.newClipboardWcs(), u"abc"))
    return 1;
  if (expectInt(u"writeClipboardWchars of null", platform.writeClipboardWchars(nullptr, 2), 1) ||
      expectNewText(platform.newClipboardWcs(), u"abc"))
    return 1;
  platform.emptyClipboard();
  return expectNewText(platform.newClipboardWcs(), u"");
}

int checkInput(K_nullPlatform& platform) {
  return expectInt(u"modifierKeys", platform.modifierKeys(), 0) ||
         expectInt(u"mouseButtons", platform.mouseButtons(), 0) ||
         expect(platform.cursorPosition() == glm::dvec2(0, 0), u"cursor at (0, 0)") ||
         expect(!platform.isShiftDown(), u"no shift key") || expect(!platform.isMainThread(), u"isMainThread false");
}

// Writes leave the disk alone; reads answer an empty buffer, even of a file
// that exists; comparisons always differ.
int checkFiles(K_nullPlatform& platform) {
  K_selfTestScratch scratch;
  if (expect(scratch.ok(), u"a scratch folder") || expect(scratch.write("kept.txt", "ti"), u"writing kept.txt"))
    return 1;
  const uint8_t bytes[] = {1, 2, 3};
  if (expectInt(u"writeBinaryFile", platform.writeBinaryFile(bytes, 3, scratch.widePath("new.bin").c_str()), Ok) ||
      expect(!scratch.exists("new.bin"), u"writeBinaryFile wrote nothing"))
    return 1;
  uint8_t* read = nullptr;
  uint32_t length = 99;
  int status = platform.newReadBinaryFile(&read, &length, scratch.widePath("kept.txt").c_str());
  delete[] read;
  if (expectInt(u"newReadBinaryFile", status, Ok) || expectInt(u"read length", length, 0) ||
      expect(read != nullptr, u"an empty buffer, not null"))
    return 1;
  U_val value;
  if (expectInt(u"readBinaryFile", platform.readBinaryFile(&value, U_val(u"kept.txt")), Ok) ||
      expect(value.isArray() && value.u_.array->length() == 0, u"an empty byte array"))
    return 1;
  int comparison = 0;
  return expectInt(u"compareFiles", platform.compareFiles(&comparison, u"a", u"a"), Ok) ||
         expectInt(u"comparison", comparison, 1);
}

int checkTimers(K_nullPlatform& platform) {
  K_timerApi* timer = platform.createTimer();
  if (expect(timer != nullptr, u"createTimer gives a timer")) return 1;
  K_nullTimer* nullTimer = dynamic_cast<K_nullTimer*>(timer);
  int status =
      expect(nullTimer != nullptr, u"a hand-set timer") || expect(timer->elapsedSeconds() == 0, u"0 seconds at first");
  if (!status) {
    nullTimer->setElapsedSeconds(2.5);
    status = expect(timer->elapsedSeconds() == 2.5, u"the seconds set");
    timer->retain();
    timer->release();
    status = status || expect(timer->elapsedSeconds() == 2.5, u"a retained timer survives one release");
    timer->reset();
    status = status || expect(timer->elapsedSeconds() == 0, u"0 seconds after a reset");
  }
  timer->release();
  return status;
}

}  // namespace

int K_nullPlatform::testBasics() {
  K_nullPlatform* made = create();
  if (expect(made != nullptr, u"create gives a platform")) return 1;
  K_platformApi* released = made;
  if (expectInt(u"releasePlatform", releasePlatform(&released), Ok) ||
      expect(released == nullptr, u"releasePlatform clears the pointer") ||
      expectInt(u"releasePlatform of no address", releasePlatform(nullptr), 1))
    return 1;
  PlatformHolder platform(create());
  return checkClipboard(*platform) || checkInput(*platform) || checkFiles(*platform) || checkTimers(*platform) ||
         expectInt(u"pathSeparator", platform->pathSeparator(), u'/') ||
         expectInt(u"lineEndingKind", platform->lineEndingKind(), 2);
}

// Texts go out through the platform and come back through the UTF-8 decoder
// unchanged, whichever encoding the caller names for 7-bit text.
int K_nullPlatform::testMultiByteConversions() {
  PlatformHolder platform(create());
  static const char16_t kText[] = u"Hello, world 123 ~!";
  static const char16_t* const kEncodings[] = {u"##utf8", u"##codePage1252", u"##platformDefault"};
  const int length = int(sizeof kText / sizeof kText[0]) - 1;
  for (const char16_t* encoding : kEncodings) {
    char* bytes = platform->newMultiByteText(kText, length, encoding);
    if (!bytes) return expect(false, encoding);
    char16_t* back = U_char::newWcsFromUtf8(bytes);
    delete[] bytes;
    if (expectNewText(back, kText)) return 1;
  }
  char* firstFive = platform->newMultiByteText(kText, 5, u"##utf8");
  return expectNewBytes(u"the first five characters", firstFive, "Hello", 5);
}

int K_nullPlatform::testStringToMultiByte() {
  PlatformHolder platform(create());
  return expectNewBytes(u"Hello", platform->newMultiByteText(u"Hello", 5, u"##utf8"), "Hello", 5) ||
         expectNewBytes(u"the empty text", platform->newMultiByteText(u"", 0, u"##utf8"), "", 0) ||
         expect(!platform->newMultiByteText(nullptr, 3, u"##utf8"), u"null for no text") ||
         expect(!platform->newMultiByteText(u"abc", 3, nullptr), u"null for no encoding") ||
         expect(!platform->newMultiByteText(u"abc", -1, u"##utf8"), u"null for a negative length");
}

int K_nullPlatform::testNumCodePointsStr() {
  struct Case {
    const char16_t* text;
    size_t codePoints;
  };
  static const Case kCases[] = {
      {u"", 0}, {u"abc", 3}, {u"\u00E9\u20AC", 2}, {u"\U0001D11E", 1}, {u"a\U0001D11Eb\U0001F600", 4}};
  for (const Case& c : kCases) {
    size_t n = 99;
    size_t units = std::char_traits<char16_t>::length(c.text);
    if (expectInt(c.text, U_string::numCodePointsInUtf16Or32Wchars(&n, c.text, units), Ok) ||
        expectInt(c.text, n, c.codePoints))
      return 1;
  }
  static const char16_t kLone[] = {u'a', 0xD834, u'b', 0};
  static const uint8_t kUtf8[] = {'a', 0xC3, 0xA9, 0xF0, 0x9D, 0x84, 0x9E};
  size_t n = 0;
  return expectInt(u"a lone surrogate fails", U_string::numCodePointsInUtf16Or32Wchars(&n, kLone, 3), 1) ||
         expectInt(u"UTF-8 count", U_string::numCodePointsInUtf8Chars(&n, kUtf8, sizeof kUtf8), Ok) ||
         expectInt(u"UTF-8 code points", n, 3);
}

int K_nullPlatform::testNewUtf8StrFromUtf16Or32Wcs() {
  struct Case {
    const char16_t* text;
    bool byteOrderMark;
    int lineEndings;
    const char* expected;
  };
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
  for (const Case& c : kCases) {
    uint8_t* bytes = nullptr;
    size_t size = 0;
    if (expectInt(c.text,
                  U_string::newUtf8EncodedTextFromInternalWcs(&bytes, &size, c.text, c.byteOrderMark, c.lineEndings),
                  Ok))
      return 1;
    bool same = size == std::strlen(c.expected) && std::memcmp(bytes, c.expected, size) == 0;
    delete[] bytes;
    if (!same) {
      U_LOG(u"K_nullPlatform: the UTF-8 of ~p (~p bytes) differs from the expected ~p bytes", c.text, double(size),
            double(std::strlen(c.expected)));
      return 1;
    }
  }
  return 0;
}

int K_nullPlatform::testDisplay() {
  PlatformHolder platform(create());
  U_array* first = platform->displays();
  U_array* second = platform->displays();
  U_val a(false, first), b(false, second);
  return expect(first && second && first != second, u"each call a new array") ||
         testStringified(a, u"[[-100.0 -100.0 1600.0 900.0 true]]") ||
         testStringified(b, u"[[-100.0 -100.0 1600.0 900.0 true]]");
}

U_REGISTER_SELF_TEST(K_nullPlatform, testBasics);
U_REGISTER_SELF_TEST(K_nullPlatform, testMultiByteConversions);
U_REGISTER_SELF_TEST(K_nullPlatform, testStringToMultiByte);
U_REGISTER_SELF_TEST(K_nullPlatform, testNumCodePointsStr);
U_REGISTER_SELF_TEST(K_nullPlatform, testNewUtf8StrFromUtf16Or32Wcs);
U_REGISTER_SELF_TEST(K_nullPlatform, testDisplay);
