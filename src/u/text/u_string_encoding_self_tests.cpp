// Built-in self-tests of encoding internal text to UTF-8 and UTF-16 bytes:
// marks, byte orders, line-ending modes and surrogates. Each answers the
// number of checks that failed; every failure is logged.
#include <initializer_list>
#include <string>
#include <vector>

#include "u/base/u_unit_test.h"
#include "u/text/u_self_test_checks.h"
#include "u/text/u_string.h"
#include "u/text/u_string_self_tests.h"

using U_selfTest::expectInt;

namespace {

using U_selfTest::Bytes;
using U_selfTest::bytesOf;

// Two digits per byte, high half first, with single spaces between, so 0xEF 0xBB gives "EF BB".
// Equal texts therefore mean equal lengths and equal bytes, and no bytes give an empty text.
std::u16string hexOf(const uint8_t* bytes, size_t size) {
  static const char16_t kDigits[] = u"0123456789ABCDEF";
  std::u16string text;
  for (size_t i = 0; i < size; ++i) {
    if (i) text += u' ';
    text += kDigits[bytes[i] >> 4];
    text += kDigits[bytes[i] & 15];
  }
  return text;
}

// Compares a new byte buffer with the expected bytes, logging both in hex,
// and frees it.
int expectBytes(int status, uint8_t* bytes, size_t size, const Bytes& expected, const char16_t* label) {
  // The status is checked apart from the bytes, so one call can add two failures.
  int failures = expectInt(status, Ok, label);
  // "(none)" matches no hex text, so a null buffer fails even where zero bytes are expected. The
  // encoder allocates a buffer for an empty result as well.
  std::u16string was = bytes ? hexOf(bytes, size) : u"(none)";
  std::u16string wanted = hexOf(expected.data(), expected.size());
  if (was != wanted) {
    U_LOG(u"self-test check failed: ~p: expected ~p, was ~p", U_val(label), U_val(wanted.c_str()), U_val(was.c_str()));
    ++failures;
  }
  // The buffer is released here whether or not the checks passed, so callers must not touch it
  // afterwards.
  U_string::releaseChars(&bytes);
  return failures;
}

// Shared by the UTF-8 and UTF-16 tables. The text carries its own length, which is what the
// encoders are given.
struct Case {
  std::u16string text;
  bool mark;
  int lineEndings;
  bool bigEndian;  // UTF-16 only
  Bytes expected;
  const char16_t* label;
};

}  // namespace

// In "a\r\nb" the run copied before the line feed ends in a carriage return, so the encoder adds
// only the line feed. The text with lone surrogates is written as two adjoining literals because b
// is a hex digit and would otherwise be read as part of the escape before it.
int U_string::testNewUtf8EncodedTextFromInternalWchars() {
  // clang-format off
  const Case cases[] = {
      {u"OWL\n", true, U_char::LineEndingsCrLf, false, bytesOf({0xEF, 0xBB, 0xBF, 'O', 'W', 'L', '\r', '\n'}),
       u"mark, CR LF mode"},
      {u"OWL\n", true, U_char::LineEndingsCr, false, bytesOf({0xEF, 0xBB, 0xBF, 'O', 'W', 'L', '\r'}),
       u"mark, CR mode"},
      {u"OWL\n", true, U_char::LineEndingsLf, false, bytesOf({0xEF, 0xBB, 0xBF, 'O', 'W', 'L', '\n'}),
       u"mark, LF mode"},
      {u"OWL\n", false, U_char::LineEndingsNull, false, bytesOf({'O', 'W', 'L', '\n'}), u"no mark, LF as it is"},
      // A carriage return already before the line feed is not doubled.
      {u"a\r\nb", false, U_char::LineEndingsCrLf, false, bytesOf({'a', '\r', '\n', 'b'}), u"CR LF kept"},
      {u"\u0080", false, U_char::LineEndingsNull, false, bytesOf({0xC2, 0x80}), u"U+0080"},
      {u"\u20AC", false, U_char::LineEndingsNull, false, bytesOf({0xE2, 0x82, 0xAC}), u"the euro sign"},
      {u"\xD83D\xDE00", false, U_char::LineEndingsNull, false, bytesOf({0xF0, 0x9F, 0x98, 0x80}),
       u"a surrogate pair"},
      {u"a\xDE00" u"b\xD83D", false, U_char::LineEndingsNull, false, bytesOf({'a', 'b'}), u"lone surrogates skipped"},
      {u"", true, U_char::LineEndingsNull, false, bytesOf({0xEF, 0xBB, 0xBF}), u"empty text with a mark"},
      {u"", false, U_char::LineEndingsNull, false, Bytes(), u"empty text"},
  };
  // clang-format on
  int failures = 0;
  for (const Case& c : cases) {
    uint8_t* bytes = nullptr;
    // No case expects 99 bytes, so a size left unwritten cannot pass for the 0 of the empty text.
    size_t size = 99;
    int status =
        newUtf8EncodedTextFromInternalWchars(&bytes, &size, c.text.data(), c.text.size(), c.mark, c.lineEndings);
    failures += expectBytes(status, bytes, size, c.expected, c.label);
  }
  // The terminated form stops at the terminator.
  uint8_t* bytes = nullptr;
  size_t size = 0;
  // The length is measured up to the terminator, which is not encoded itself: "hi" gives exactly
  // two bytes.
  int status = newUtf8EncodedTextFromInternalWcs(&bytes, &size, u"hi", false, U_char::LineEndingsNull);
  failures += expectBytes(status, bytes, size, bytesOf({'h', 'i'}), u"terminated text");
  return failures;
}

// UTF-16 has no one-byte characters, so the encoder takes these texts one code point at a time,
// line feeds included; in CR LF mode the added carriage return is a full two-byte unit. Byte order
// swaps the bytes within a unit, never the units of a pair: U+1F600 is D8 3D DE 00 or 3D D8 00 DE,
// with the high surrogate first in both.
int U_string::testNewUtf16EncodedTextFromInternalWchars() {
  // clang-format off
  const Case cases[] = {
      {u"OWL", false, U_char::LineEndingsNull, false, bytesOf({'O', 0, 'W', 0, 'L', 0}), u"little-endian"},
      {u"OWL", false, U_char::LineEndingsNull, true, bytesOf({0, 'O', 0, 'W', 0, 'L'}), u"big-endian"},
      {u"", true, U_char::LineEndingsNull, false, bytesOf({0xFF, 0xFE}), u"empty, little-endian mark"},
      {u"", true, U_char::LineEndingsNull, true, bytesOf({0xFE, 0xFF}), u"empty, big-endian mark"},
      {u"", false, U_char::LineEndingsNull, false, Bytes(), u"empty without mark"},
      {u"a\n", true, U_char::LineEndingsCrLf, true, bytesOf({0xFE, 0xFF, 0, 'a', 0, '\r', 0, '\n'}),
       u"mark and CR LF"},
      {u"a\n", false, U_char::LineEndingsCr, false, bytesOf({'a', 0, '\r', 0}), u"CR mode"},
      {u"\xD83D\xDE00", false, U_char::LineEndingsNull, true, bytesOf({0xD8, 0x3D, 0xDE, 0x00}),
       u"a pair, big-endian"},
      {u"\xD83D\xDE00", false, U_char::LineEndingsNull, false, bytesOf({0x3D, 0xD8, 0x00, 0xDE}),
       u"a pair, little-endian"},
      {u"x\xDE00", false, U_char::LineEndingsNull, true, bytesOf({0, 'x'}), u"a lone surrogate skipped"},
  };
  // clang-format on
  int failures = 0;
  for (const Case& c : cases) {
    uint8_t* bytes = nullptr;
    size_t size = 99;
    // The byte order applies to the mark as well as the text, so an empty big-endian text with a
    // mark gives FE FF.
    int status = newUtf16EncodedTextFromInternalWchars(&bytes, &size, c.text.data(), c.text.size(), c.mark,
                                                       c.lineEndings, c.bigEndian);
    failures += expectBytes(status, bytes, size, c.expected, c.label);
  }
  return failures;
}

// Both tests are defined in this file as members of U_string, and each has its own registration
// line.
U_REGISTER_SELF_TEST(U_string, testNewUtf16EncodedTextFromInternalWchars);
U_REGISTER_SELF_TEST(U_string, testNewUtf8EncodedTextFromInternalWchars);
