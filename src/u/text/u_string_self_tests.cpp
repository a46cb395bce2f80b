// Built-in self-tests of U_string's copies, releases, hash and encoding
// predicates. Each answers the number of checks that failed; every failure
// is logged.
#include <cstring>
#include <string>

#include "u/base/u_unit_test.h"
#include "u/text/u_self_test_checks.h"
#include "u/text/u_string.h"
#include "u/text/u_string_self_tests.h"

using U_selfTest::expect;
using U_selfTest::expectInt;
using U_selfTest::expectNewWcs;

namespace {

// Takes over chars and releases it after the comparison, so a call can pass a new copy directly.
// Null counts as a failure and never reaches strcmp.
int expectNewChars(char* chars, const char* expected, const char16_t* label) {
  int failure = expect(chars && std::strcmp(chars, expected) == 0, label);
  U_string::releaseChars(&chars);
  return failure;
}

// Lets string literals stand for raw bytes. The length is passed apart, since the bytes may
// include zeros.
const uint8_t* asBytes(const char* text) { return reinterpret_cast<const uint8_t*>(text); }

}  // namespace

// Failures are summed and not returned at once, so one failed check doesn't hide the later ones.
int U_string::testStringBasics() {
  int failures = 0;
  // The hash is h * 65599 + unit from 0, wrapping at 32 bits.
  failures += expectInt(hashWcs(u""), 0, u"hash of the empty text");
  failures += expectInt(hashWcs(nullptr), 0, u"hash of null");
  failures += expectInt(hashWcs(u"a"), 97, u"hash of a");
  // 97 * 65599 + 98 is 6363201, which still fits 32 bits; wrapping is left to the longer text
  // below.
  failures += expectInt(hashWcs(u"ab"), uint32_t(97u * 65599u + 98u), u"hash of ab");
  // The expected value is built here by the same recurrence in uint32_t, and it passes 32 bits
  // from the third unit on.
  uint32_t h = 0;
  for (char16_t c : std::u16string(u"banana split")) h = h * 65599u + c;
  failures += expectInt(hashWcs(u"banana split"), h, u"hash wraps at 32 bits");
  failures += expect(hashWcs(u"ab") != hashWcs(u"ba"), u"the hash depends on the order");

  failures += expect(isUtf8OrCodePage1252(EncodingUtf8) && isUtf8OrCodePage1252(EncodingCodePage1252),
                     u"UTF-8 and code page 1252 are 8-bit encodings");
  failures += expect(!isUtf8OrCodePage1252(EncodingUtf16) && !isUtf8OrCodePage1252(EncodingAscii) &&
                         !isUtf8OrCodePage1252(EncodingDetect),
                     u"the other encodings are not");

  // The x after the mark also ends the hexadecimal escape: a letter from a to f there would be
  // read as part of it.
  failures += expectInt(encodingFromBom(asBytes("\xEF\xBB\xBFx"), 4), EncodingUtf8, u"UTF-8 mark");
  // Both byte orders answer the same constant, so the result alone doesn't tell which order the
  // text has.
  failures += expectInt(encodingFromBom(asBytes("\xFF\xFEx"), 3), EncodingUtf16, u"little-endian mark");
  failures += expectInt(encodingFromBom(asBytes("\xFE\xFFx"), 3), EncodingUtf16, u"big-endian mark");
  failures += expectInt(encodingFromBom(asBytes("\xEF\xBB"), 2), EncodingDetect, u"a cut mark");
  failures += expectInt(encodingFromBom(asBytes("abc"), 3), EncodingDetect, u"no mark");

  // Bytes below 0x80 mean the same in UTF-8 and code page 1252, so they leave the encoding
  // undecided.
  failures += expectInt(detectEncoding(asBytes("plain"), 5), EncodingDetect, u"7-bit text");
  failures += expectInt(detectEncoding(asBytes("caf\xC3\xA9"), 5), EncodingUtf8, u"valid UTF-8");
  // In UTF-8 0xE9 opens a three-byte sequence, and nothing follows it here.
  failures += expectInt(detectEncoding(asBytes("caf\xE9"), 4), EncodingCodePage1252, u"invalid UTF-8");
  // The length of 3 has to be given, as a count up to the terminator would stop after the a.
  failures += expectInt(detectEncoding(asBytes("a\0b"), 3), EncodingUtf16, u"a zero byte");
  failures += expect(isValidUtf8(asBytes("caf\xC3\xA9"), 5), u"UTF-8 is valid");
  // 0xC3 needs one more byte after it, which the length leaves out.
  failures += expect(!isValidUtf8(asBytes("caf\xC3"), 4), u"UTF-8 cut in a sequence is not");
  failures += expect(isValidUtf8(asBytes(""), 0), u"no bytes are valid UTF-8");

  failures += expect(toUtf8String(u"caf\u00E9") == "caf\xC3\xA9", u"toUtf8String");
  failures += expect(toUtf8String(u"abc", 2) == "ab", u"toUtf8String of the first units");
  failures += expect(toUtf8String(nullptr).empty(), u"toUtf8String of null");
  return failures;
}

int U_string::testStringAllocation() {
  int failures = 0;
  failures += expectNewChars(newCharsFromChars("hello", 4), "hell", u"the first 4 bytes of hello");
  failures += expectNewChars(newCharsFromChars("", 0), "", u"no bytes");
  // A null source with a non-zero length still gives an empty text, not null.
  failures += expectNewChars(newCharsFromChars(nullptr, 5), "", u"null bytes");
  // U+0142 has the low byte 0x42, which is B.
  failures += expectNewChars(newAsciiCharsFromWchars(u"A\u0142z", 3), "ABz", u"the low byte of each unit");
  failures += expectNewChars(newAsciiCharsFromWchars(nullptr, 3), "", u"null units");
  failures += expectNewWcs(newWcsFromWchars(u"hello", 4), u"hell", u"the first 4 units of hello");
  // The length counts units, not code points: the surrogate pair takes two of the 4.
  failures +=
      expectNewWcs(newWcsFromWchars(u"a\u00E9\xD83D\xDE00", 4), u"a\u00E9\xD83D\xDE00", u"units copied as they are");
  failures += expectNewWcs(newWcsFromWchars(nullptr, 2), u"", u"null units");

  // A copy is its own: changing the source leaves it alone.
  char16_t source[] = u"owl";
  char16_t* copy = newWcsFromWchars(source, 3);
  source[0] = u'h';
  failures += expect(copy && copy[0] == u'o' && copy[3] == 0, u"the copy is independent and terminated");

  // Releasing frees and forgets; releasing again, or nothing, is harmless.
  releaseWcs(&copy);
  failures += expect(copy == nullptr, u"releaseWcs nulls the pointer");
  // The first call left copy null, so this one has nothing to free. The next passes no pointer
  // variable at all.
  releaseWcs(&copy);
  releaseWcs(nullptr);
  char* chars = newCharsFromChars("x", 1);
  releaseChars(&chars);
  failures += expect(chars == nullptr, u"releaseChars nulls the pointer");
  // Allocated with new[] here, so releaseChars is also tried on memory that no U_string function
  // made.
  uint8_t* bytes = new uint8_t[4];
  releaseChars(&bytes);
  failures += expect(bytes == nullptr, u"releaseChars nulls a byte pointer");
  // The cast picks the char form, as a bare nullptr fits char and byte pointers alike.
  releaseChars(static_cast<char**>(nullptr));
  return failures;
}

// The runner takes any non-zero answer as one failed test, however many checks failed in it.
U_REGISTER_SELF_TEST(U_string, testStringBasics);
U_REGISTER_SELF_TEST(U_string, testStringAllocation);
