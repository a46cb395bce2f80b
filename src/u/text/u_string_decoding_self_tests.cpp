// Built-in self-tests of decoding bytes to internal text: the four decoders
// and the detection of encoding, byte-order mark and line endings. Each
// answers the number of checks that failed; every failure is logged.
#include <initializer_list>
#include <vector>

#include "u/base/u_unit_test.h"
#include "u/text/u_self_test_checks.h"
#include "u/text/u_string.h"
#include "u/text/u_string_self_tests.h"

using U_selfTest::expect;
using U_selfTest::expectInt;
using U_selfTest::expectNewWcs;

namespace {

using U_selfTest::Bytes;
using U_selfTest::bytesOf;

// " ", LF, "O", CR, LF, "W", CR, CR, "L": every kind of line break.
const Bytes kLineBreaks = bytesOf({' ', '\n', 'O', '\r', '\n', 'W', '\r', '\r', 'L'});
// Nine bytes give eight units: CR LF becomes one line feed, while the two CRs in a row stay two
// line breaks.
const char16_t kLineBreaksDecoded[] = u" \nO\nW\n\nL";

// Takes its argument by value, so the shared kLineBreaks keeps its nine bytes for the other cases.
Bytes withTrailingZero(Bytes b) {
  b.push_back(0);
  return b;
}

struct DecodeCase {
  // The length passed on is the vector's size, so zero bytes are part of the input and do not end
  // it.
  Bytes bytes;
  const char16_t* expected;
  const char16_t* label;
};

int decodesAs(char16_t* (*decoder)(const uint8_t*, size_t), const DecodeCase& c) {
  // The decoder's newly allocated text goes straight to expectNewWcs, and no pointer to it is kept
  // here. For a case with no bytes, data() may be null or not; decode() takes both.
  return expectNewWcs(decoder(c.bytes.data(), c.bytes.size()), c.expected, c.label);
}

// The checks the two single-byte decoders share: line breaks, controls and
// empty input.
int singleByteCommonChecks(char16_t* (*decoder)(const uint8_t*, size_t)) {
  // The final carriage return checks InternalTextSink::finish(): a CR is held back until the next
  // code point shows whether an LF follows, so one at the very end is written only there.
  const DecodeCase cases[] = {
      {kLineBreaks, kLineBreaksDecoded, u"line breaks"},
      {withTrailingZero(kLineBreaks), kLineBreaksDecoded, u"line breaks and a zero byte"},
      {bytesOf({'a', 1, 8, '\t', 11, 31, 127, 'b'}), u"a\tb", u"control characters dropped, tab kept"},
      {bytesOf({'a', '\r'}), u"a\n", u"a final carriage return"},
      {Bytes(), u"", u"no bytes"},
  };
  int failures = 0;
  for (const DecodeCase& c : cases) failures += decodesAs(decoder, c);
  // Called apart from the table because an empty vector does not promise a null data(). Null must
  // give an allocated empty text, not a null result.
  failures += expectNewWcs(decoder(nullptr, 0), u"", u"null bytes");
  return failures;
}

}  // namespace

int U_string::testNewInternalWcsFromAsciiEncodedText() {
  // High bytes vanish without a replacement mark, so the expected text is shorter than the input:
  // 0xE9, x, 0xFF leaves one unit.
  const DecodeCase cases[] = {
      {bytesOf({' ', 'O', 'W', 'L', 0x80, 0x81}), u" OWL", u"ASCII drops 0x80 0x81"},
      {bytesOf({' ', 'O', 'W', 'L', 0xA0}), u" OWL", u"ASCII drops 0xA0"},
      {bytesOf({0xE9, 'x', 0xFF}), u"x", u"ASCII drops every high byte"},
  };
  int failures = singleByteCommonChecks(newInternalWcsFromAsciiEncodedText);
  for (const DecodeCase& c : cases) failures += decodesAs(newInternalWcsFromAsciiEncodedText, c);
  return failures;
}

int U_string::testNewInternalWcsFromCodePage1252EncodedText() {
  // The row of five undefined bytes expects empty text, not null: decode() makes room for 5 units,
  // writes none, and hands back a fitted copy that holds just the terminator.
  const DecodeCase cases[] = {
      {bytesOf({' ', 'O', 'W', 'L', 0x80, 0x81}), u" OWL\u20AC", u"0x80 is the euro sign, 0x81 is undefined"},
      {bytesOf({' ', 'O', 'W', 'L', 0xA0}), u" OWL\u00A0", u"0xA0 is U+00A0"},
      {bytesOf({0x81, 0x8D, 0x8F, 0x90, 0x9D}), u"", u"the five undefined bytes"},
      {bytesOf({0x8A, 0x93, 0x94, 0x99, 0x9F}), u"\u0160\u201C\u201D\u2122\u0178", u"the table's letters and marks"},
      {bytesOf({0xE9, 0xFF}), u"\u00E9\u00FF", u"the upper half maps to itself"},
  };
  int failures = singleByteCommonChecks(newInternalWcsFromCodePage1252EncodedText);
  for (const DecodeCase& c : cases) failures += decodesAs(newInternalWcsFromCodePage1252EncodedText, c);
  return failures;
}

int U_string::testNewInternalWcsFromUtf8EncodedText() {
  // For the four-byte sequence, U+1F600 less 0x10000 is 0xF600: its upper bits 0x3D give 0xD83D
  // and its low ten bits 0x200 give 0xDE00. In the last row 0xC0, 0x80, 0xFF, 0xE2 and 0x82 are
  // each refused and passed over singly, so the letters between them survive.
  const DecodeCase cases[] = {
      {bytesOf({0xEF, 0xBB, 0xBF, ' ', 'O', 'W', 'L'}), u" OWL", u"the mark is skipped"},
      {bytesOf({0xEF, 0xBB, 0xBF, ' ', 'O', 'W', 'L', 0}), u" OWL", u"mark, text and a zero byte"},
      {Bytes(), u"", u"no bytes"},
      {bytesOf({0xEF, 0xBB, 0xBF}), u"", u"the mark alone"},
      {bytesOf({'O', 'W', 'L', '\r', 'H', 'E', 'N'}), u"OWL\nHEN", u"a lone carriage return"},
      {kLineBreaks, kLineBreaksDecoded, u"line breaks"},
      {bytesOf({0xC3, 0xA9, 0xE2, 0x82, 0xAC}), u"\u00E9\u20AC", u"two- and three-byte sequences"},
      {bytesOf({0xF0, 0x9F, 0x98, 0x80}), u"\xD83D\xDE00", u"a four-byte sequence becomes a pair"},
      // A malformed byte goes alone and decoding resumes at the next one.
      {bytesOf({'a', 0xC0, 0x80, 'b', 0xFF, 'c', 0xE2, 0x82}), u"abc", u"malformed bytes dropped"},
  };
  int failures = 0;
  for (const DecodeCase& c : cases) failures += decodesAs(newInternalWcsFromUtf8EncodedText, c);
  return failures;
}

int U_string::testNewInternalWcsFromUtf16EncodedText() {
  struct Case {
    Bytes bytes;
    // Utf16BigEndian and Utf16LittleEndian fix the byte order whatever the bytes say; with
    // Utf16FromMarkOrGuess, isUtf16BigEndian decides it from them.
    int mode;
    const char16_t* expected;
    const char16_t* label;
  };
  // A fixed mode outranks the mark: the little-endian mark is skipped, yet 'O', 0 is still read
  // big-endian, as 0x4F00. With three bytes the loop stops at offset 2, because a unit needs two
  // bytes, so the odd one is never read.
  const Case cases[] = {
      {bytesOf({0xFE, 0xFF, 0, ' ', 0, 'O', 0, 'W', 0, 'L'}), Utf16FromMarkOrGuess, u" OWL", u"big-endian mark"},
      {bytesOf({0xFF, 0xFE, ' ', 0, 'O', 0, 'W', 0, 'L', 0}), Utf16FromMarkOrGuess, u" OWL", u"little-endian mark"},
      {bytesOf({' ', 0, 'O', 0}), Utf16FromMarkOrGuess, u" O", u"little-endian guessed from the space"},
      {bytesOf({0, ' ', 0, 'O'}), Utf16FromMarkOrGuess, u" O", u"big-endian guessed from the space"},
      {bytesOf({0, 'O', 0, 'W'}), Utf16BigEndian, u"OW", u"big-endian by mode"},
      {bytesOf({'O', 0, 'W', 0}), Utf16LittleEndian, u"OW", u"little-endian by mode"},
      {bytesOf({0xFF, 0xFE, 'O', 0}), Utf16BigEndian, u"\u4F00", u"a mark is skipped in every mode"},
      {bytesOf({'O'}), Utf16FromMarkOrGuess, u"", u"fewer than two bytes"},
      {bytesOf({0, 'O', 0}), Utf16BigEndian, u"O", u"an odd last byte is ignored"},
      {bytesOf({0xD8, 0x3D, 0xDE, 0x00}), Utf16BigEndian, u"\xD83D\xDE00", u"a surrogate pair stays"},
      {bytesOf({0, 'a', 0xD8, 0x3D, 0, 'b'}), Utf16BigEndian, u"ab", u"a lone high surrogate is dropped"},
      {bytesOf({0, 'a', 0xDE, 0x00, 0, 'b'}), Utf16BigEndian, u"ab", u"a lone low surrogate is dropped"},
      {bytesOf({0, 'a', 0, '\r', 0, 'b', 0, '\r', 0, '\n'}), Utf16BigEndian, u"a\nb\n", u"carriage returns"},
      {bytesOf({0, 'a', 0, 0, 0, 7, 0, 'b'}), Utf16BigEndian, u"ab", u"zero and control units dropped"},
  };
  int failures = 0;
  for (const Case& c : cases)
    failures +=
        expectNewWcs(newInternalWcsFromUtf16EncodedText(c.bytes.data(), c.bytes.size(), c.mode), c.expected, c.label);
  return failures;
}

int U_string::testNewInternalWcsFromEncodedText() {
  struct Case {
    Bytes bytes;
    // A hint outside EncodingUtf8 to EncodingCodePage1252, such as 99, is ignored and the bytes
    // are examined instead.
    int hint;
    const char16_t* expected;
    int encoding;
    bool mark;
    // The kind of line break in the source bytes. The decoded text can't show it, since each kind
    // becomes a lone line feed there.
    int lineEndings;
    const char16_t* label;
  };
  const Bytes crLf = bytesOf({' ', 'O', '\r', '\n', 'W'});
  // The same bytes as crLf behind a UTF-8 mark, so a difference in the result comes from the mark
  // alone.
  Bytes markedCrLf = bytesOf({0xEF, 0xBB, 0xBF});
  markedCrLf.insert(markedCrLf.end(), crLf.begin(), crLf.end());
  // The rows follow the order of decision: a mark first, then zero bytes that fit UTF-16, then a
  // known hint, then detection. In the row of ten bytes without a mark, zeros number 5 at even
  // offsets and 1 at odd ones; 1 * 4 <= 5 holds, so the final zero unit does not spoil the guess.
  // Where detection finds only 7-bit bytes, or none, the answer becomes EncodingAscii.
  const Case cases[] = {
      {crLf, EncodingUtf8, u" O\nW", EncodingUtf8, false, U_char::LineEndingsCrLf, u"hint UTF-8"},
      {crLf, EncodingDetect, u" O\nW", EncodingAscii, false, U_char::LineEndingsCrLf, u"7-bit text is ASCII"},
      {markedCrLf, EncodingDetect, u" O\nW", EncodingUtf8, true, U_char::LineEndingsCrLf, u"UTF-8 mark"},
      {markedCrLf, EncodingCodePage1252, u" O\nW", EncodingUtf8, true, U_char::LineEndingsCrLf,
       u"the mark wins over the hint"},
      {bytesOf({0xFE, 0xFF, 0, ' ', 0, 'O', 0, 'W', 0, 'L'}), EncodingDetect, u" OWL", EncodingUtf16, true,
       U_char::LineEndingsNull, u"UTF-16 mark"},
      {bytesOf({0, ' ', 0, 'O', 0, 'W', 0, 'L', 0, 0}), EncodingDetect, u" OWL", EncodingUtf16, false,
       U_char::LineEndingsNull, u"zero bytes make UTF-16"},
      {bytesOf({0, ' ', 0, 'O'}), EncodingAscii, u" O", EncodingUtf16, false, U_char::LineEndingsNull,
       u"zero bytes win over the hint"},
      {bytesOf({'a', 0xC3, 0xA9, '\n'}), EncodingDetect, u"a\u00E9\n", EncodingUtf8, false, U_char::LineEndingsLf,
       u"valid UTF-8 detected"},
      {bytesOf({'a', 0xE9, '\r'}), EncodingDetect, u"a\u00E9\n", EncodingCodePage1252, false, U_char::LineEndingsCr,
       u"invalid UTF-8 is code page 1252"},
      {bytesOf({'a', 0xE9}), EncodingAscii, u"a", EncodingAscii, false, U_char::LineEndingsNull, u"hint ASCII"},
      {bytesOf({'a', 0xE9}), 99, u"a\u00E9", EncodingCodePage1252, false, U_char::LineEndingsNull,
       u"an unknown hint detects"},
      {Bytes(), EncodingDetect, u"", EncodingAscii, false, U_char::LineEndingsNull, u"no bytes"},
  };
  int failures = 0;
  for (const Case& c : cases) {
    int encoding = -1, lineEndings = -1;
    // Starts as the opposite of the expected value, so the check below passes only if the call
    // really writes it.
    bool mark = !c.mark;
    char16_t* text =
        newInternalWcsFromEncodedText(c.bytes.data(), c.bytes.size(), c.hint, &encoding, &mark, &lineEndings);
    failures += expectNewWcs(text, c.expected, c.label);
    failures += expectInt(encoding, c.encoding, c.label);
    failures += expect(mark == c.mark, c.label);
    failures += expectInt(lineEndings, c.lineEndings, c.label);
  }
  // Every out-parameter may be left out.
  failures += expectNewWcs(newInternalWcsFromEncodedText(crLf.data(), crLf.size(), 0, nullptr, nullptr, nullptr),
                           u" O\nW", u"no out-parameters");
  return failures;
}

// Every test function defined above has its own line here. singleByteCommonChecks has none,
// because it runs inside the two single-byte tests and adds to their failure counts.
U_REGISTER_SELF_TEST(U_string, testNewInternalWcsFromCodePage1252EncodedText);
U_REGISTER_SELF_TEST(U_string, testNewInternalWcsFromAsciiEncodedText);
U_REGISTER_SELF_TEST(U_string, testNewInternalWcsFromEncodedText);
U_REGISTER_SELF_TEST(U_string, testNewInternalWcsFromUtf8EncodedText);
U_REGISTER_SELF_TEST(U_string, testNewInternalWcsFromUtf16EncodedText);
