// Built-in self-tests of the headless platform: what it answers in place of
// screen, input, clipboard, timers and files, and the text conversions the
// program makes at the operating-system boundary. Each answers 0 when every
// expectation holds, else logs what differed and answers 1.
#include <cstring>
#include <iterator>
#include <memory>
#include <string>

#include "k/platform/k_null_platform.h"
#include "k/platform/k_null_timer.h"
#include "k/platform/support/k_self_test_support.h"
#include "k/platform/support/k_text_self_test_support.h"
#include "u/base/u_log.h"
#include "u/base/u_unit_test.h"
#include "u/text/u_char.h"
#include "u/text/u_self_test_checks.h"
#include "u/text/u_string.h"

namespace {

using PlatformHolder = K_platformHolder<K_nullPlatform>;

// Nonzero means the expectation failed, the reverse of the bool passed in. That lets checks be
// chained with ||, which stops at the first failure.
int expect(bool holds, const char16_t* what) { return testCheck(holds, what); }

// Takes the label first and hands it on last. The 64-bit parameters hold the unsigned counts,
// statuses and characters compared here without loss.
int expectInt(const char16_t* what, int64_t got, int64_t expected) { return testInt(got, expected, what); }

// Compares a new text with the expected one and frees it.
int expectNewText(char16_t* text, const char16_t* expected) {
  // A null text counts as a failure and is not compared; the delete[] after it is harmless on
  // null.
  int status = text ? testWcscmp(text, expected) : expect(false, u"a new text");
  delete[] text;
  return status;
}

// The steps build on each other: each expects the text that the one before left on the clipboard.
int checkClipboard(K_nullPlatform& platform) {
  if (expectNewText(platform.newClipboardWcs(), u"")) return 1;
  platform.setClipboardText(u"first");
  // The second text must replace the first, not follow it. Its last character takes two UTF-16
  // units, so a copy that lost half of a pair would show.
  platform.setClipboardText(u"sec\u00F6nd \U0001D11E");
  if (expectNewText(platform.newClipboardWcs(), u"sec\u00F6nd \U0001D11E")) return 1;
  // The length decides, not the terminator: 3 of the 6 characters are kept.
  if (expectInt(u"writeClipboardWchars counted", platform.writeClipboardWchars(u"abcdef", 3), Ok) ||
      expectNewText(platform.newClipboardWcs(), u"abc"))
    return 1;
  // A null text is refused before the clipboard is touched, so "abc" from the step above must
  // still be there.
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
  // The file to write has a name not yet in the scratch folder, so its absence afterwards proves
  // that Ok came without a write.
  const uint8_t bytes[] = {1, 2, 3};
  if (expectInt(u"writeBinaryFile", platform.writeBinaryFile(bytes, 3, scratch.widePath("new.bin").c_str()), Ok) ||
      expect(!scratch.exists("new.bin"), u"writeBinaryFile wrote nothing"))
    return 1;
  // Both start with values the call must change: null has to become a buffer and 99 has to become
  // 0.
  uint8_t* read = nullptr;
  uint32_t length = 99;
  int status = platform.newReadBinaryFile(&read, &length, scratch.widePath("kept.txt").c_str());
  // Freed before the checks, so that a failing one can return early without leaking the buffer.
  delete[] read;
  if (expectInt(u"newReadBinaryFile", status, Ok) || expectInt(u"read length", length, 0) ||
      expect(read != nullptr, u"an empty buffer, not null"))
    return 1;
  U_val value;
  if (expectInt(u"readBinaryFile", platform.readBinaryFile(&value, U_val(u"kept.txt")), Ok) ||
      expect(value.isArray() && value.u_.array->length() == 0, u"an empty byte array"))
    return 1;
  // Starts at 0 so that the 1 expected below can only come from the call. Even the same name given
  // twice counts as different.
  int comparison = 0;
  return expectInt(u"compareFiles", platform.compareFiles(&comparison, u"a", u"a"), Ok) ||
         expectInt(u"comparison", comparison, 1);
}

int checkTimers(K_nullPlatform& platform) {
  // The timer arrives with one reference, owned by this function. Once it is known not to be null,
  // every path must reach the release at the end.
  K_timerApi* timer = platform.createTimer();
  if (expect(timer != nullptr, u"createTimer gives a timer")) return 1;
  // The elapsed time is set through the concrete class; a failed cast gives null, which makes the
  // status nonzero and skips the block that uses the pointer.
  K_nullTimer* nullTimer = dynamic_cast<K_nullTimer*>(timer);
  int status =
      expect(nullTimer != nullptr, u"a hand-set timer") || expect(timer->elapsedSeconds() == 0, u"0 seconds at first");
  if (!status) {
    // 2.5 has an exact binary form, so comparing with == is sound.
    nullTimer->setElapsedSeconds(2.5);
    status = expect(timer->elapsedSeconds() == 2.5, u"the seconds set");
    // The count goes from 1 to 2 and back to 1, so the timer must still be alive and keep its 2.5
    // seconds.
    timer->retain();
    timer->release();
    // An earlier failure is kept and later expectations are skipped, but the timer calls between
    // them still run.
    status = status || expect(timer->elapsedSeconds() == 2.5, u"a retained timer survives one release");
    timer->reset();
    status = status || expect(timer->elapsedSeconds() == 0, u"0 seconds after a reset");
  }
  // Drops the last reference, which deletes the timer; neither pointer may be used after this.
  timer->release();
  return status;
}

}  // namespace

int K_nullPlatform::testBasics() {
  K_nullPlatform* made = create();
  if (expect(made != nullptr, u"create gives a platform")) return 1;
  // releasePlatform takes the address of a base-class pointer and clears it, so it needs a
  // variable of that type; made itself is left dangling and is not used again.
  K_platformApi* released = made;
  if (expectInt(u"releasePlatform", releasePlatform(&released), Ok) ||
      expect(released == nullptr, u"releasePlatform clears the pointer") ||
      expectInt(u"releasePlatform of no address", releasePlatform(nullptr), 1))
    return 1;
  // The first platform is gone by now, so the checks share a second one, run in order and stop at
  // the first that fails.
  PlatformHolder platform(create());
  return checkClipboard(*platform) || checkInput(*platform) || checkFiles(*platform) || checkTimers(*platform) ||
         expectInt(u"pathSeparator", platform->pathSeparator(), u'/') ||
         expectInt(u"lineEndingKind", platform->lineEndingKind(), 2);
}

// Texts go out through the platform and come back through the UTF-8 decoder
// unchanged, whichever encoding the caller names for 7-bit text: the
// headless platform keeps each character's low byte.
int K_nullPlatform::testMultiByteConversions() {
  PlatformHolder platform(create());
  static const char16_t* const kEncodings[] = {u"##utf8", u"##codePage1252", u"##platformDefault"};
  // The count is taken from the array, so another encoding name is covered by adding it to the
  // list.
  return K_textSelfTests::checkAsciiRoundTrips(*platform, kEncodings, std::size(kEncodings));
}

int K_nullPlatform::testStringToMultiByte() {
  PlatformHolder platform(create());
  return K_textSelfTests::checkMultiByteArguments(*platform);
}

// Needs no platform, unlike the tests above: the check takes no arguments.
int K_nullPlatform::testNumCodePointsStr() { return K_textSelfTests::checkCodePointCounts(); }

int K_nullPlatform::testNewUtf8StrFromUtf16Or32Wcs() { return K_textSelfTests::checkUtf8Encoding(); }

int K_nullPlatform::testDisplay() {
  PlatformHolder platform(create());
  U_array* first = platform->displays();
  U_array* second = platform->displays();
  // The values take over the references that displays() gave, so both arrays are released however
  // the checks end. Both live until then, so equal addresses could only mean one shared array.
  U_val a(false, first), b(false, second);
  return expect(first && second && first != second, u"each call a new array") ||
         testStringified(a, u"[[-100.0 -100.0 1600.0 900.0 true]]") ||
         testStringified(b, u"[[-100.0 -100.0 1600.0 900.0 true]]");
}

// A further test method needs its own line here as well as its declaration in the class.
U_REGISTER_SELF_TEST(K_nullPlatform, testBasics);
U_REGISTER_SELF_TEST(K_nullPlatform, testMultiByteConversions);
U_REGISTER_SELF_TEST(K_nullPlatform, testStringToMultiByte);
U_REGISTER_SELF_TEST(K_nullPlatform, testNumCodePointsStr);
U_REGISTER_SELF_TEST(K_nullPlatform, testNewUtf8StrFromUtf16Or32Wcs);
U_REGISTER_SELF_TEST(K_nullPlatform, testDisplay);
