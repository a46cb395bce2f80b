// Tests of encoding internal text to bytes and decoding it back, with the
// detection of encodings, byte-order marks and line endings.
#include <catch.hpp>

#include <algorithm>
#include <random>

#include "text_test_support.h"
#include "u/text/u_char.h"
#include "u/text/u_string.h"

namespace {

// Runs the general encoder and returns its output as a value for comparison. The default
// replacement of -1 drops characters the encoding can't hold. REQUIRE ends the test case on a
// refusal, so takeBytes sees only the result of a successful call.
Bytes encode(const std::u16string& text, int encoding, bool mark, int lineEndings, bool bigEndian = false,
             int replacement = -1) {
  uint8_t* bytes = nullptr;
  size_t size = 0;
  REQUIRE(U_string::newEncodedTextFromInternalWchars(&bytes, &size, text.data(), text.size(), encoding, mark,
                                                     lineEndings, bigEndian, replacement) == Ok);
  return takeBytes(bytes, size);
}

// Holds the decoded text with the three results reported through out-parameters. The -1 defaults
// are values no case expects, so an out-parameter left unwritten makes a check fail.
struct Detected {
  std::u16string text;
  int encoding = -1;
  bool mark = false;
  int lineEndings = -1;
};

// Decodes with all three out-parameters connected. A hint of 0 asks for detection, and other
// values name the encoding to assume unless the bytes say otherwise.
Detected detect(const Bytes& bytes, int hint) {
  Detected d;
  d.text = takeWcs(
      U_string::newInternalWcsFromEncodedText(bytes.data(), bytes.size(), hint, &d.encoding, &d.mark, &d.lineEndings));
  return d;
}

using U_string::EncodingAscii;
using U_string::EncodingCodePage1252;
using U_string::EncodingUtf16;
using U_string::EncodingUtf8;

}  // namespace

TEST_CASE("U_string UTF-8 encoding", "[u_string]") {
  struct Case {
    std::u16string text;
    bool mark;
    // The number decides what a line feed becomes: 0 and 3 leave it as LF, 1 writes CR and 2
    // writes CR LF. A carriage return already in the text is kept in every mode, so "a\r\n" under
    // 1 gives two CR bytes.
    int lineEndings;
    Bytes expected;
  };
  // clang-format off
  const Case cases[] = {
      {u"OWL\n", true, 2, {0xEF, 0xBB, 0xBF, 'O', 'W', 'L', 0x0D, 0x0A}},
      {u"OWL\n", true, 1, {0xEF, 0xBB, 0xBF, 'O', 'W', 'L', 0x0D}},
      {u"OWL\n", true, 3, {0xEF, 0xBB, 0xBF, 'O', 'W', 'L', 0x0A}},
      {u"OWL\n", false, 0, {'O', 'W', 'L', 0x0A}},
      {u"a\r\nb\n", false, 2, {'a', 0x0D, 0x0A, 'b', 0x0D, 0x0A}},  // no second CR before LF
      {u"a\r\n", false, 1, {'a', 0x0D, 0x0D}},
      {u"\u0080", false, 0, {0xC2, 0x80}},
      {u"\u20ac\U0001F600", false, 0, {0xE2, 0x82, 0xAC, 0xF0, 0x9F, 0x98, 0x80}},
      {std::u16string{u'a', 0xD800, u'b', 0xDC00}, false, 0, {'a', 'b'}},  // lone surrogates skipped
      {u"", true, 0, {0xEF, 0xBB, 0xBF}},
      {u"", false, 0, {}},
  };
  // clang-format on
  for (const Case& k : cases) {
    // Catch prints this message only when a check fails in the same pass of the loop, which is how
    // a failing row of the table is found.
    INFO(k.text.size() << " units, mark " << k.mark << ", line endings " << k.lineEndings);
    CHECK(encode(k.text, EncodingUtf8, k.mark, k.lineEndings) == k.expected);
    // The UTF-8 entry point is called directly as well, since it must give the same bytes as the
    // general one does for this encoding.
    uint8_t* bytes = nullptr;
    size_t size = 0;
    REQUIRE(U_string::newUtf8EncodedTextFromInternalWchars(&bytes, &size, k.text.data(), k.text.size(), k.mark,
                                                           k.lineEndings) == Ok);
    CHECK(takeBytes(bytes, size) == k.expected);
  }
  uint8_t* bytes = nullptr;
  size_t size = 0;
  // This variant takes no length and finds the end of the text by its terminator, so the result
  // must equal the first row of the table.
  REQUIRE(U_string::newUtf8EncodedTextFromInternalWcs(&bytes, &size, u"OWL\n", true, 2) == Ok);
  CHECK(takeBytes(bytes, size) == (Bytes{0xEF, 0xBB, 0xBF, 'O', 'W', 'L', 0x0D, 0x0A}));
  // A null text counts as empty and still succeeds. The earlier buffer was already handed to
  // takeBytes, so reusing the pointer loses nothing.
  REQUIRE(U_string::newUtf8EncodedTextFromInternalWcs(&bytes, &size, nullptr, false, 0) == Ok);
  CHECK(size == 0);
  // This result did not go through takeBytes, so it is released here. The call takes the address
  // of the pointer because it also sets it to null, which the next check confirms.
  U_string::releaseChars(&bytes);
  CHECK(bytes == nullptr);
}

TEST_CASE("U_string UTF-16 encoding", "[u_string]") {
  struct Case {
    std::u16string text;
    // The mark follows the byte order: FF FE for little-endian and FE FF for big-endian. It is
    // written for an empty text too, while a lone surrogate such as 0xDE00 yields no bytes at all.
    bool mark, bigEndian;
    int lineEndings;
    Bytes expected;
  };
  // clang-format off
  const Case cases[] = {
      {u"OWL", false, false, 0, {'O', 0, 'W', 0, 'L', 0}},
      {u"OWL", false, true, 0, {0, 'O', 0, 'W', 0, 'L'}},
      {u"", true, false, 0, {0xFF, 0xFE}},
      {u"", true, true, 0, {0xFE, 0xFF}},
      {u"", false, true, 0, {}},
      {u"\n", true, true, 2, {0xFE, 0xFF, 0, 0x0D, 0, 0x0A}},
      {u"\U0001F600", false, true, 0, {0xD8, 0x3D, 0xDE, 0x00}},
      {std::u16string{0xDE00}, false, true, 0, {}},
  };
  // clang-format on
  for (const Case& k : cases) {
    INFO(k.text.size() << " units, mark " << k.mark << ", big-endian " << k.bigEndian);
    CHECK(encode(k.text, EncodingUtf16, k.mark, k.lineEndings, k.bigEndian) == k.expected);
    uint8_t* bytes = nullptr;
    // Starts at a non-zero value so that the rows with an empty result prove the encoder writes
    // the size even when there is nothing to write.
    size_t size = 99;
    REQUIRE(U_string::newUtf16EncodedTextFromInternalWchars(&bytes, &size, k.text.data(), k.text.size(), k.mark,
                                                            k.lineEndings, k.bigEndian) == Ok);
    CHECK(takeBytes(bytes, size) == k.expected);
  }
}

TEST_CASE("U_string ASCII and code page 1252 encoding", "[u_string]") {
  // One character for each case: plain ASCII, two that code page 1252 holds as 0xE9 and 0x80, a
  // Cyrillic letter neither encoding holds, and a line feed. With '?' as replacement, ASCII
  // therefore shows three question marks and code page 1252 would show one.
  const std::u16string text = u"a\u00e9\u20ac\u0430\n";
  struct Case {
    int encoding;
    // Given as a character, not as an output byte: 0x20AC is accepted for code page 1252 and
    // appears in the result as its byte 0x80. With -1 the character is dropped.
    int replacement;
    Bytes expected;
  };
  // clang-format off
  const Case cases[] = {
      {EncodingAscii, -1, {'a', 0x0D, 0x0A}},
      {EncodingAscii, '?', {'a', '?', '?', '?', 0x0D, 0x0A}},
      {EncodingCodePage1252, -1, {'a', 0xE9, 0x80, 0x0D, 0x0A}},
      {EncodingCodePage1252, 0x20AC, {'a', 0xE9, 0x80, 0x80, 0x0D, 0x0A}},
  };
  // clang-format on
  for (const Case& k : cases) {
    INFO("encoding " << k.encoding << ", replacement " << k.replacement);
    // A mark is never written for these encodings.
    CHECK(encode(text, k.encoding, true, 2, false, k.replacement) == k.expected);
    uint8_t* bytes = nullptr;
    size_t size = 0;
    // These two entry points have no parameter for a mark or a byte order, so they must match the
    // general call above although that one asks for a mark.
    if (k.encoding == EncodingAscii)
      REQUIRE(U_string::newAsciiEncodedTextFromInternalWchars(&bytes, &size, text.data(), text.size(), 2,
                                                              k.replacement) == Ok);
    else
      REQUIRE(U_string::newCodePage1252EncodedTextFromInternalWchars(&bytes, &size, text.data(), text.size(), 2,
                                                                     k.replacement) == Ok);
    CHECK(takeBytes(bytes, size) == k.expected);
  }
}

TEST_CASE("U_string runs of plain characters keep the line-ending rule", "[u_string]") {
  // Plain characters are copied a run at a time in the one-byte encodings
  // and UTF-8: the carriage return that ends a run still decides whether
  // the next line feed gets one of its own, also across a dropped character.
  struct Case {
    std::u16string text;
    int encoding;
    Bytes expected;
  };
  // clang-format off
  const Case cases[] = {
      {u"ab\r\ncd\n", EncodingCodePage1252, {'a', 'b', 0x0D, 0x0A, 'c', 'd', 0x0D, 0x0A}},
      {u"ab\r\ncd\n", EncodingAscii, {'a', 'b', 0x0D, 0x0A, 'c', 'd', 0x0D, 0x0A}},
      {u"ab\r\ncd\n", EncodingUtf8, {'a', 'b', 0x0D, 0x0A, 'c', 'd', 0x0D, 0x0A}},
      {u"x\r\u0430\ny", EncodingAscii, {'x', 0x0D, 0x0A, 'y'}},
      {u"x\u00e9\r\n\n", EncodingCodePage1252, {'x', 0xE9, 0x0D, 0x0A, 0x0D, 0x0A}},
      {u"\t\x01~\x7f", EncodingCodePage1252, {0x09, 0x01, '~', 0x7F}},
      {u"ab\r\ncd\n", EncodingUtf16, {'a', 0, 'b', 0, 0x0D, 0, 0x0A, 0, 'c', 0, 'd', 0, 0x0D, 0, 0x0A, 0}},
  };
  // clang-format on
  for (const Case& k : cases) {
    INFO("encoding " << k.encoding << ", " << k.text.size() << " units");
    CHECK(encode(k.text, k.encoding, false, 2, false, -1) == k.expected);
  }
}

TEST_CASE("U_string runs of line feeds get the line ending each", "[u_string]") {
  // A run of line feeds is written at once; each must still end as a lone
  // line feed would, the first after a carriage return of the text too.
  auto expected = [](const std::u16string& text, int lineEndings) {
    // Builds the expected bytes one character at a time. For "x\r\r\n\n" with CR LF endings, the
    // first LF follows a CR and stays alone, while the second follows an LF and gets its own CR,
    // giving x CR CR LF CR LF.
    Bytes out;
    char16_t previous = 0;
    for (char16_t c : text) {
      if (c == u'\n' && lineEndings == U_char::LineEndingsCrLf && previous != u'\r') out.push_back(0x0D);
      if (c == u'\n' && lineEndings == U_char::LineEndingsCr) c = u'\r';
      // The cast loses nothing because all the texts below are ASCII, which also lets one expected
      // result serve all three encodings.
      out.push_back(uint8_t(c));
      previous = c;
    }
    return out;
  };
  // Long enough that writing a run in blocks has to repeat many times. In the last text the second
  // run comes straight after a CR, so only its first line feed goes without an added CR.
  std::u16string many(1000, u'\n');
  const std::u16string texts[] = {u"\n",        u"\n\n\n",     u"a\r\n\n\nb", u"\r\n\r\n\n",
                                  u"x\r\r\n\n", u"ab\n\ncd\n", many,          u"head" + many + u"\r" + many + u"tail"};
  for (const std::u16string& text : texts)
    for (int lineEndings :
         {U_char::LineEndingsNull, U_char::LineEndingsCr, U_char::LineEndingsCrLf, U_char::LineEndingsLf})
      for (int encoding : {EncodingCodePage1252, EncodingAscii, EncodingUtf8}) {
        INFO(text.size() << " units, line endings " << lineEndings << ", encoding " << encoding);
        CHECK(encode(text, encoding, false, lineEndings) == expected(text, lineEndings));
      }
}

TEST_CASE("U_string encoders refuse bad arguments before allocating", "[u_string]") {
  // Each row is wrong in one way: an encoding number outside the known ones, a replacement the
  // target encoding can't hold, such as 0xE9 in ASCII or the unassigned 0x81 in code page 1252, or
  // a negative replacement other than -1.
  struct Case {
    int encoding;
    int replacement;
  };
  const Case cases[] = {
      {0, -1},
      {5, -1},
      {-3, -1},
      {EncodingAscii, 0xE9},
      {EncodingAscii, -2},
      {EncodingCodePage1252, 0x0430},
      {EncodingCodePage1252, 0x81},
      {EncodingCodePage1252, -7},
  };
  for (const Case& k : cases) {
    INFO("encoding " << k.encoding << ", replacement " << k.replacement);
    // The pointer starts at a local byte and the size at 77, so any write to the outputs shows up.
    // On refusal the encoder must return 1 and leave both untouched, so a caller has nothing to
    // release.
    uint8_t sentinel = 0;
    uint8_t* bytes = &sentinel;
    size_t size = 77;
    CHECK(U_string::newEncodedTextFromInternalWchars(&bytes, &size, u"ab", 2, k.encoding, false, 0, false,
                                                     k.replacement) == 1);
    CHECK(bytes == &sentinel);
    CHECK(size == 77);
  }
  uint8_t* bytes = nullptr;
  size_t size = 0;
  // The direct entry points must check the replacement themselves: 200 lies above the ASCII range
  // and 0x100 has no byte in code page 1252. The pointer stays null through both calls.
  CHECK(U_string::newAsciiEncodedTextFromInternalWchars(&bytes, &size, u"a", 1, 0, 200) == 1);
  CHECK(U_string::newCodePage1252EncodedTextFromInternalWchars(&bytes, &size, u"a", 1, 0, 0x100) == 1);
  CHECK(bytes == nullptr);
  // Unicode encodings ignore the replacement.
  CHECK(encode(u"a", EncodingUtf8, false, 0, false, -5) == Bytes{'a'});
}

TEST_CASE("U_string 8-bit decoders", "[u_string]") {
  // Holds LF, CR LF and two CRs in a row. Each CR LF pair counts as one line end and each lone CR
  // as one, so the text has four line feeds.
  const Bytes lines = {' ', 0x0A, 'O', 0x0D, 0x0A, 'W', 0x0D, 0x0D, 'L'};
  const std::u16string decodedLines = u" \nO\nW\n\nL";
  Bytes linesWithZero = lines;
  // A zero byte at the end is dropped like other control characters, so input with a terminator
  // counted in its size decodes to the same text.
  linesWithZero.push_back(0);
  // The cast gives both list elements the type const Bytes*. Without it one would be Bytes* and
  // the type of the list could not be deduced.
  for (const Bytes* b : {&lines, static_cast<const Bytes*>(&linesWithZero)}) {
    CHECK(units(takeWcs(U_string::newInternalWcsFromAsciiEncodedText(b->data(), b->size()))) == units(decodedLines));
    CHECK(units(takeWcs(U_string::newInternalWcsFromCodePage1252EncodedText(b->data(), b->size()))) ==
          units(decodedLines));
  }
  struct Case {
    Bytes bytes;
    // The two results differ only for bytes from 0x80 up. ASCII drops them all, while code page
    // 1252 drops just the unassigned ones: 0x9F becomes U+0178, but 0x81, 0x8D, 0x8F, 0x90 and
    // 0x9D vanish.
    std::u16string ascii, codePage1252;
  };
  // clang-format off
  const Case cases[] = {
      {{' ', 'O', 'W', 'L', 0x80, 0x81}, u" OWL", u" OWL\u20ac"},
      {{' ', 'O', 'W', 'L', 0xA0}, u" OWL", u" OWL\u00a0"},
      {{'a', 0x01, 0x08, 0x09, 0x0B, 0x1F, 0x7F, 'b'}, u"a\tb", u"a\tb"},
      {{0x8D, 0x8F, 0x90, 0x9D, 0x9F, 0xFF}, u"", u"\u0178\u00ff"},
      {{0x0D}, u"\n", u"\n"},
      {{}, u"", u""},
  };
  // clang-format on
  for (const Case& k : cases) {
    INFO(k.bytes.size() << " bytes");
    CHECK(units(takeWcs(U_string::newInternalWcsFromAsciiEncodedText(k.bytes.data(), k.bytes.size()))) ==
          units(k.ascii));
    CHECK(units(takeWcs(U_string::newInternalWcsFromCodePage1252EncodedText(k.bytes.data(), k.bytes.size()))) ==
          units(k.codePage1252));
  }
  // A null pointer reads as an empty text even when the length says otherwise, so the length must
  // not be used before the pointer is checked.
  CHECK(takeWcs(U_string::newInternalWcsFromAsciiEncodedText(nullptr, 4)).empty());
}

TEST_CASE("U_string UTF-8 decoder", "[u_string]") {
  struct Case {
    Bytes bytes;
    // Bytes that don't form a character are dropped and decoding goes on after them, so 'a' C0 80
    // FF 'b' gives "ab". EF BB BF is skipped only at the start; elsewhere it decodes to U+FEFF.
    std::u16string expected;
  };
  // clang-format off
  const Case cases[] = {
      {{0xEF, 0xBB, 0xBF, ' ', 'O', 'W', 'L'}, u" OWL"},
      {{0xEF, 0xBB, 0xBF, ' ', 'O', 'W', 'L', 0}, u" OWL"},
      {{}, u""},
      {{0xEF, 0xBB, 0xBF}, u""},
      {{0xEF, 0xBB}, u""},  // too short for a mark, and a cut sequence
      {{'O', 'W', 'L', 0x0D, 'H', 'E', 'N'}, u"OWL\nHEN"},
      {{'a', 0x0D, 0x0A, 'b', 0x0D}, u"a\nb\n"},
      {{'a', 0xC0, 0x80, 0xFF, 'b'}, u"ab"},
      {{0xF0, 0x9F, 0x98, 0x80, 0x07}, u"\U0001F600"},
      {{'x', 0xEF, 0xBB, 0xBF}, u"x\ufeff"},  // only a leading mark is skipped
      {{'a', 0xC3, 0xA9, 'b', 0x01, 'c', 0xC3}, u"a\u00e9bc"},  // ASCII around a pair, a control, a cut end
  };
  // clang-format on
  for (const Case& k : cases) {
    INFO(k.bytes.size() << " bytes");
    CHECK(units(takeWcs(U_string::newInternalWcsFromUtf8EncodedText(k.bytes.data(), k.bytes.size()))) ==
          units(k.expected));
  }
}

TEST_CASE("U_string UTF-16 decoder", "[u_string]") {
  struct Case {
    Bytes bytes;
    // Mode 1 reads big-endian and mode 2 little-endian, whatever a mark says. Mode 3 takes the
    // order from the mark, or without one from which byte of a pair is zero: 00 20 means
    // big-endian and 20 00 little-endian.
    int mode;
    // Half of a surrogate pair is dropped alone and the unit after it is still read, so D83D
    // followed by 'a' gives "a".
    std::u16string expected;
  };
  // clang-format off
  const Case cases[] = {
      {{0, 'O', 0, 'W'}, 1, u"OW"},
      {{'O', 0, 'W', 0}, 2, u"OW"},
      {{0, 'O', 0, 'W'}, 2, u"\u4f00\u5700"},
      {{0xFE, 0xFF, 0, 'O'}, 2, u"\u4f00"},  // a mark is skipped; mode 2 still reads little-endian
      {{0xFF, 0xFE, 'O', 0}, 3, u"O"},
      {{0xFE, 0xFF, 0, 'O'}, 3, u"O"},
      {{0, ' ', 0, 'O'}, 3, u" O"},
      {{' ', 0, 'O', 0}, 3, u" O"},
      {{'O'}, 1, u""},
      {{0, 'O', 0}, 1, u"O"},  // the odd last byte is ignored
      {{0xD8, 0x3D, 0xDE, 0x00}, 1, u"\U0001F600"},
      {{0xD8, 0x3D, 0, 'a'}, 1, u"a"},
      {{0xDE, 0x00, 0, 'a'}, 1, u"a"},
      {{0, 'a', 0xD8, 0x3D}, 1, u"a"},
      {{0, 'a', 0, 0x0D, 0, 'b'}, 1, u"a\nb"},
      {{0, 0x0D, 0, 0x0A, 0, 0x0D, 0, 0x0D}, 1, u"\n\n\n"},
  };
  // clang-format on
  for (const Case& k : cases) {
    INFO(k.bytes.size() << " bytes, mode " << k.mode);
    CHECK(units(takeWcs(U_string::newInternalWcsFromUtf16EncodedText(k.bytes.data(), k.bytes.size(), k.mode))) ==
          units(k.expected));
  }
}

TEST_CASE("U_string detection of encoding, mark and line endings", "[u_string]") {
  // The same bytes are read under three hints. As they are plain ASCII, nothing contradicts the
  // hint, and it alone decides the encoding reported.
  const Bytes crLf = {' ', 'O', 0x0D, 0x0A, 'W', 'L'};
  struct Case {
    Bytes bytes;
    // A mark outranks the hint: bytes starting with EF BB BF come back as UTF-8 even under hint 4.
    // With hint 0 and no mark, one malformed sequence turns the whole text to code page 1252, so
    // 'a' C0 80 keeps all three bytes as characters.
    int hint;
    std::u16string text;
    int encoding;
    bool mark;
    // Describes the bytes and not the decoded text, which has only line feeds. It is 0 when the
    // input has no line ending.
    int lineEndings;
  };
  // clang-format off
  const Case cases[] = {
      {crLf, 1, u" O\nWL", EncodingUtf8, false, 2},
      {crLf, 0, u" O\nWL", EncodingAscii, false, 2},
      {crLf, 4, u" O\nWL", EncodingCodePage1252, false, 2},
      {{0xEF, 0xBB, 0xBF, 'a', 0x0A}, 0, u"a\n", EncodingUtf8, true, 3},
      {{0xEF, 0xBB, 0xBF, 'a', 0x0A}, 4, u"a\n", EncodingUtf8, true, 3},
      {{0xEF, 0xBB, 0xBF, 'a', 0x0D}, 3, u"a\n", EncodingUtf8, true, 1},
      {{0xFE, 0xFF, 0, ' ', 0, 'O', 0, 'W', 0, 'L'}, 0, u" OWL", EncodingUtf16, true, 0},
      {{0xFE, 0xFF, 0, ' ', 0, 'O', 0, 'W', 0, 'L'}, 4, u" OWL", EncodingUtf16, true, 0},
      {{0xFF, 0xFE, 'a', 0, 0x0D, 0, 0x0A, 0}, 1, u"a\n", EncodingUtf16, true, 2},
      {{0, ' ', 0, 'O', 0, 'W', 0, 'L', 0, 0}, 0, u" OWL", EncodingUtf16, false, 0},
      {{0, ' ', 0, 'O', 0, 'W', 0, 'L', 0, 0}, 3, u" OWL", EncodingUtf16, false, 0},
      // UTF-16 without a mark: line endings are found among its units.
      {{'a', 0, 0x0D, 0, 0x0A, 0}, 0, u"a\n", EncodingUtf16, false, 2},
      {{'a', 0x0A, 0}, 0, u"a\n", EncodingAscii, false, 3},  // a zero only as the last byte
      {{'a', 0xC3, 0xA9}, 0, u"a\u00e9", EncodingUtf8, false, 0},
      {{'a', 0xE9}, 0, u"a\u00e9", EncodingCodePage1252, false, 0},
      {{'a', 0xC0, 0x80}, 0, u"a\u00c0\u20ac", EncodingCodePage1252, false, 0},          // overlong
      {{'a', 0xED, 0xA0, 0x80}, 0, u"a\u00ed\u00a0\u20ac", EncodingCodePage1252, false, 0},  // surrogate
      {{0xF8, 0x88, 0x80, 0x80, 0x80}, 0, u"\u00f8\u02c6\u20ac\u20ac\u20ac", EncodingCodePage1252, false, 0},
      {{'a', 0xC3}, 0, u"a\u00c3", EncodingCodePage1252, false, 0},  // ends inside a sequence
      {{'a', 0xE9}, 2, u"\u61e9", EncodingUtf16, false, 0},  // no deciding pair: big-endian
      {{}, 0, u"", EncodingAscii, false, 0},
      {{}, 1, u"", EncodingUtf8, false, 0},
  };
  // clang-format on
  for (const Case& k : cases) {
    INFO(k.bytes.size() << " bytes, hint " << k.hint);
    Detected d = detect(k.bytes, k.hint);
    CHECK(units(d.text) == units(k.text));
    CHECK(d.encoding == k.encoding);
    CHECK(d.mark == k.mark);
    CHECK(d.lineEndings == k.lineEndings);
  }
  // Every out-parameter may be null.
  CHECK(units(takeWcs(U_string::newInternalWcsFromEncodedText(crLf.data(), crLf.size(), 0, nullptr, nullptr,
                                                              nullptr))) == units(u" O\nWL"));
  // With null input the length of 9 must be ignored, and the null out-parameters must not be
  // written.
  CHECK(takeWcs(U_string::newInternalWcsFromEncodedText(nullptr, 9, 0, nullptr, nullptr, nullptr)).empty());
}

TEST_CASE("U_string takes zero bytes for UTF-16 only where UTF-16 puts them", "[u_string]") {
  // An ASCII table of a few hundred bytes with one stray zero byte.
  std::string table;
  // Each line is 17 bytes long, 15 characters and CR LF, so the table has 680 bytes.
  for (int i = 0; i < 40; ++i) table += "name;size;count\r\n";
  Bytes oneZero(table.begin(), table.end());
  // Position 103 is 6 * 17 + 1, the 'a' in the name of the seventh line. The zero replaces a
  // letter, so the line endings and the total size stay as they were.
  oneZero[103] = 0;  // inside a name
  Bytes utf16;       // "name;size" as UTF-16 little-endian without a mark, then CJK units
  for (char c : table.substr(0, 200)) utf16.insert(utf16.end(), {uint8_t(c), 0});
  // These 50 units hold no zero byte, so the test for UTF-16 must also accept a text in which only
  // some of the pairs contain one.
  for (int i = 0; i < 50; ++i) utf16.insert(utf16.end(), {0x2D, 0x4E});
  Bytes noise(4000);
  uint32_t x = 7;
  for (uint8_t& b : noise) {
    // Unsigned arithmetic wraps, so the fixed start value gives the same bytes on every run and
    // platform. The top byte is taken because the low bits of such a generator repeat after short
    // periods.
    x = x * 1103515245u + 12345u;
    b = uint8_t(x >> 24);
  }
  // Guarantees that the noise holds zero bytes, so the decision about UTF-16 really is put to the
  // test.
  noise[10] = 0;
  noise[11] = 0;
  struct Case {
    const char* what;
    // A reference avoids copying the data, which works because the three byte arrays outlive the
    // table.
    const Bytes& bytes;
    bool fits;
  };
  const Case cases[] = {
      {"one zero in ASCII", oneZero, false},
      {"UTF-16 without a mark", utf16, true},
      {"random bytes", noise, false},
  };
  for (const Case& k : cases) {
    INFO(k.what);
    CHECK(U_string::zerosFitUtf16(k.bytes.data(), k.bytes.size()) == k.fits);
    CHECK((U_string::detectEncoding(k.bytes.data(), k.bytes.size()) == EncodingUtf16) == k.fits);
    // Detecting, the text is either UTF-16 or not a text that can be read.
    Detected d = detect(k.bytes, 0);
    // The two sides must differ: text comes back exactly when the zeros fit UTF-16. In the other
    // rows the decoder returns null, which takeWcs turns into an empty text.
    CHECK(d.text.empty() != k.fits);
    if (k.fits) CHECK(d.encoding == EncodingUtf16);
  }
  // Given a hint, a stray zero byte leaves the hint in force and is dropped.
  Detected hinted = detect(oneZero, EncodingAscii);
  CHECK(hinted.encoding == EncodingAscii);
  // That makes 680 - 40 - 1 = 639 units.
  CHECK(hinted.text.size() == table.size() - 40 - 1);  // CR LF read as LF, the zero dropped
  // The same bytes without a hint are refused as a whole, and the caller gets null instead of a
  // text with gaps.
  CHECK(U_string::newInternalWcsFromEncodedText(oneZero.data(), oneZero.size(), 0, nullptr, nullptr, nullptr) ==
        nullptr);
}

TEST_CASE("U_string detectEncoding, encodingFromBom and isValidUtf8", "[u_string]") {
  struct Case {
    Bytes bytes;
    // Here 0 means that nothing was found: no byte above 0x7F for the first, no mark for the
    // second. The decoder reports such unmarked text as ASCII. A zero byte counts as a sign of
    // UTF-16 only before the last position, so 'a' 0 'b' gives 2 but 'a' 'b' 0 gives 0.
    int detected, fromBom;
    // Validity is judged apart from detection: 'a' 0 'b' is valid UTF-8 yet detected as UTF-16.
    // The invalid rows include a surrogate (ED A0 80), a value of 0x110000 just past the Unicode
    // range (F4 90 80 80) and the five- and six-byte forms.
    bool validUtf8;
  };
  // clang-format off
  const Case cases[] = {
      {{}, 0, 0, true},
      {{'a', 'b'}, 0, 0, true},
      {{0xEF, 0xBB, 0xBF}, 1, 1, true},
      {{0xEF, 0xBB}, 4, 0, false},
      {{0xFF, 0xFE, 'a', 0}, 2, 2, false},
      {{0xFE, 0xFF}, 2, 2, false},
      {{'a', 0, 'b'}, 2, 0, true},
      {{'a', 'b', 0}, 0, 0, true},
      {{0xC3, 0xA9}, 1, 0, true},
      {{0xF0, 0x9F, 0x98, 0x80}, 1, 0, true},
      {{0xE9}, 4, 0, false},
      {{0xC0, 0x80}, 4, 0, false},
      {{0xED, 0xA0, 0x80}, 4, 0, false},
      {{0xF4, 0x90, 0x80, 0x80}, 4, 0, false},
      {{0xF8, 0x88, 0x80, 0x80, 0x80}, 4, 0, false},
      {{0xFC, 0x84, 0x80, 0x80, 0x80, 0x80}, 4, 0, false},
  };
  // clang-format on
  for (const Case& k : cases) {
    INFO(k.bytes.size() << " bytes");
    CHECK(U_string::detectEncoding(k.bytes.data(), k.bytes.size()) == k.detected);
    CHECK(U_string::encodingFromBom(k.bytes.data(), k.bytes.size()) == k.fromBom);
    CHECK(U_string::isValidUtf8(k.bytes.data(), k.bytes.size()) == k.validUtf8);
  }
  CHECK(U_string::isUtf8OrCodePage1252(1));
  CHECK(U_string::isUtf8OrCodePage1252(4));
  CHECK_FALSE(U_string::isUtf8OrCodePage1252(2));
  CHECK_FALSE(U_string::isUtf8OrCodePage1252(3));
  CHECK_FALSE(U_string::isUtf8OrCodePage1252(0));
}

TEST_CASE("U_string round trips through every encoding", "[u_string]") {
  // Every character here exists in code page 1252. The two that follow in the full text do not,
  // and with a replacement of -1 they vanish, so encoding the full text there must decode to
  // exactly this one.
  const std::u16string text = u"Owl \u00e9t\u00e9 \u20ac\u0178\tline\nnext\n";
  const std::u16string full = text + u"\u044f\U0001F600";
  struct Case {
    int encoding;
    bool mark, bigEndian;
    int lineEndings;
    bool lossless;  // whether full survives
  };
  // clang-format off
  const Case cases[] = {
      {EncodingUtf8, true, false, 2, true},          {EncodingUtf8, false, false, 3, true},
      {EncodingUtf16, true, false, 2, true},         {EncodingUtf16, true, true, 1, true},
      {EncodingUtf16, false, true, 0, true},         {EncodingCodePage1252, false, false, 2, false},
      {EncodingCodePage1252, false, false, 1, false},
  };
  // clang-format on
  for (const Case& k : cases) {
    INFO("encoding " << k.encoding << ", line endings " << k.lineEndings);
    Bytes bytes = encode(full, k.encoding, k.mark, k.lineEndings, k.bigEndian, -1);
    // The hint names UTF-16 but not its byte order. In the big-endian row without a mark, the
    // decoder has to find the order from the zero bytes.
    Detected d = detect(bytes, k.encoding);
    CHECK(d.encoding == k.encoding);
    CHECK(d.mark == k.mark);
    // Mode 0 writes line feeds unchanged, so reading back finds LF endings and reports 3.
    CHECK(d.lineEndings == (k.lineEndings == 0 ? 3 : k.lineEndings));
    CHECK(units(d.text) == units(k.lossless ? full : text));
  }
}

namespace {

// The decoding rules one byte at a time, as the decoders must keep them
// however they go over their input: CR LF and a lone CR become LF, the
// controls but tab and LF are dropped, a byte that does not read is dropped.
struct ReferenceSink {
  std::u16string text;
  // A carriage return is held back until the next character shows whether it stands alone or
  // starts a CR LF pair.
  bool pendingCr = false;
  // For CR CR LF the second CR writes the line feed owed for the first and is held in turn, then
  // the LF writes one and is itself swallowed, giving two. A control between CR and LF also ends
  // the wait: CR 01 LF gives two line feeds, though the control itself is dropped.
  void put(char32_t c) {
    if (pendingCr) {
      pendingCr = false;
      text += u'\n';
      if (c == U'\n') return;
    }
    if (c == U'\r') {
      pendingCr = true;
    } else if (c >= 0x10000) {
      // Splits a character beyond 16 bits into a surrogate pair. U+1F600 less 0x10000 is 0xF600,
      // whose upper part 0x3D gives D83D and whose lower ten bits 0x200 give DE00.
      text += char16_t(0xD800 + ((c - 0x10000) >> 10));
      text += char16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else if (!(c <= 8 || (c >= 11 && c <= 31) || c == 127)) {
      text += char16_t(c);
    }
  }
  // Must be called once after the last character, or a carriage return at the very end would be
  // lost.
  std::u16string finish() {
    if (pendingCr) text += u'\n';
    return text;
  }
};

std::u16string referenceSingleByte(const Bytes& bytes, bool codePage1252) {
  ReferenceSink sink;
  for (uint8_t b : bytes) {
    char32_t c;
    // A byte the reader refuses does not reach the sink and so does not end a pending carriage
    // return. In code page 1252, CR 81 LF gives one line feed, unlike CR 01 LF.
    if ((codePage1252 ? U_char::readCodePage1252Char(b, &c) : U_char::readAsciiChar(b, &c)) == Ok) sink.put(c);
  }
  return sink.finish();
}

std::u16string referenceUtf8(const Bytes& bytes) {
  ReferenceSink sink;
  // The size is tested first so that shorter input is not read past its end. Only one mark is
  // skipped; a second would be decoded as U+FEFF.
  size_t pos = bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF ? 3 : 0;
  while (pos < bytes.size()) {
    char32_t c;
    size_t used;
    if (U_char::readUtf8CodePoint(bytes.data(), pos, bytes.size(), &c, &used) == Ok) {
      sink.put(c);
      pos += used;
    } else {
      // Moves on by a single byte, so the bytes after a bad lead byte get their own chance. In E2
      // 82 'a' the first two fail one after the other and the 'a' is kept.
      ++pos;
    }
  }
  return sink.finish();
}

// Stops at the first sequence that does not read, where the decoder above would skip it. Empty
// input is valid.
bool referenceValidUtf8(const Bytes& bytes) {
  for (size_t pos = 0; pos < bytes.size();) {
    char32_t c;
    size_t used;
    if (U_char::readUtf8CodePoint(bytes.data(), pos, bytes.size(), &c, &used) != Ok) return false;
    pos += used;
  }
  return true;
}

int referenceLineEndings(const Bytes& bytes) {
  bool sawCr = false, sawLf = false;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\n') {
      // One CR LF pair anywhere settles the answer, even after lone line endings of another kind.
      if (i > 0 && bytes[i - 1] == '\r') return U_char::LineEndingsCrLf;
      sawLf = true;
    } else if (bytes[i] == '\r') {
      sawCr = true;
    }
  }
  // Equal flags mean either no line ending at all or a mix of lone CR and lone LF. Neither has a
  // single answer, so both give the null value.
  if (sawCr == sawLf) return U_char::LineEndingsNull;
  return sawCr ? U_char::LineEndingsCr : U_char::LineEndingsLf;
}

// Texts whose bytes that are not plain ASCII fall at every offset of a run
// and across the decoders' eight-byte steps, and mixed texts of every length
// up to a few hundred bytes.
std::vector<Bytes> decodingTexts() {
  // clang-format off
  const Bytes specials[] = {{'\r'}, {'\n'}, {'\r', '\n'}, {'\r', '\r'}, {0x01}, {0x7F}, {0x80}, {0x81}, {0xE9}, {0xFF},
                            {0xC3, 0xA9}, {0xE2, 0x82, 0xAC}, {0xF0, 0x9F, 0x98, 0x80}, {0xC3}, {0xEF, 0xBB, 0xBF}};
  // clang-format on
  std::vector<Bytes> texts;
  // Makes 15 * 18 * 6 = 1620 texts. With up to 17 letters in front, each special sequence starts
  // at every position of two eight-byte steps and just beyond them.
  for (const Bytes& special : specials)
    for (size_t before = 0; before <= 17; ++before)
      for (size_t after : {size_t(0), size_t(1), size_t(7), size_t(8), size_t(9), size_t(23)}) {
        Bytes b;
        for (size_t i = 0; i < before; ++i) b.push_back(uint8_t('a' + i % 26));
        b.insert(b.end(), special.begin(), special.end());
        // Tabs are mixed in because tab is a control character that decoding keeps, so a fast path
        // for plain bytes must not drop it with the others.
        for (size_t i = 0; i < after; ++i) b.push_back(uint8_t(i % 2 ? '\t' : 'Z'));
        texts.push_back(b);
      }
  // The standard fixes the output of this generator for a given seed, so the texts are the same
  // with every library. Its values are used directly because the results of the standard
  // distributions may differ between libraries.
  std::mt19937 random(197);
  // Holds the parts of two- and three-byte sequences as separate entries, so whole, cut and
  // misplaced sequences all occur. It has no zero byte, and neither do the texts above, so UTF-16
  // does not come into play in detection.
  const Bytes alphabet = {'a', 'b', ' ', '\t', '\n', '\r', 0x05, 0x7F, 0x80, 0x8D, 0xA0, 0xC3, 0xA9, 0xE2, 0x82, 0xAC};
  for (size_t length = 0; length < 300; ++length) {
    Bytes b;
    // About three bytes in four are plain letters, which leaves runs long enough for the decoders'
    // eight-byte steps between the special bytes.
    for (size_t i = 0; i < length; ++i)
      b.push_back(random() % 4 ? uint8_t('a' + random() % 26) : alphabet[random() % alphabet.size()]);
    texts.push_back(b);
  }
  return texts;
}

}  // namespace

TEST_CASE("U_string decoders read every text as one byte at a time would", "[u_string]") {
  for (const Bytes& b : decodingTexts()) {
    INFO(b.size() << " bytes: " << std::string(b.begin(), b.end()));
    CHECK(units(takeWcs(U_string::newInternalWcsFromAsciiEncodedText(b.data(), b.size()))) ==
          units(referenceSingleByte(b, false)));
    CHECK(units(takeWcs(U_string::newInternalWcsFromCodePage1252EncodedText(b.data(), b.size()))) ==
          units(referenceSingleByte(b, true)));
    CHECK(units(takeWcs(U_string::newInternalWcsFromUtf8EncodedText(b.data(), b.size()))) == units(referenceUtf8(b)));
    CHECK(U_string::isValidUtf8(b.data(), b.size()) == referenceValidUtf8(b));
    CHECK(U_char::detectLineEndings(b.data(), b.size()) == referenceLineEndings(b));
    // Detected without a hint: ASCII, UTF-8 or code page 1252 as the bytes say.
    Detected d = detect(b, U_string::EncodingDetect);
    // True for an empty text as well, which is therefore expected to be reported as ASCII.
    const bool sevenBit = std::all_of(b.begin(), b.end(), [](uint8_t x) { return x < 0x80; });
    const bool marked = b.size() >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF;
    // The order matters: seven-bit text is valid UTF-8 too and must be reported as ASCII. A mark
    // then settles on UTF-8 before validity is considered, and whatever remains is code page 1252.
    const int expected = sevenBit                          ? EncodingAscii
                         : marked || referenceValidUtf8(b) ? EncodingUtf8
                                                           : EncodingCodePage1252;
    CHECK(d.encoding == expected);
    CHECK(units(d.text) == units(expected == EncodingUtf8           ? referenceUtf8(b)
                                 : expected == EncodingCodePage1252 ? referenceSingleByte(b, true)
                                                                    : referenceSingleByte(b, false)));
    CHECK(d.lineEndings == referenceLineEndings(b));
  }
}

TEST_CASE("U_string encoders write every text as one unit at a time would", "[u_string]") {
  // Units that end a run of plain characters (and some that only look like
  // a line feed or plain in one of their bytes) at every offset of a run and
  // across the encoders' four-unit steps.
  const char16_t specials[] = {u'\n', u'\r', 0x7F, 0x80, 0xE9, 0x20AC, 0x0A00, 0x0A0A, 0xFF0A, 0x0A7F, 0x000B};
  // Three bytes are enough because no surrogates are among the units. For 0x20AC the parts are 2,
  // 2 and 0x2C, giving E2 82 AC.
  auto utf8Of = [](char16_t c, Bytes* out) {
    if (c < 0x80) {
      out->push_back(uint8_t(c));
    } else if (c < 0x800) {
      out->push_back(uint8_t(0xC0 | (c >> 6)));
      out->push_back(uint8_t(0x80 | (c & 0x3F)));
    } else {
      out->push_back(uint8_t(0xE0 | (c >> 12)));
      out->push_back(uint8_t(0x80 | ((c >> 6) & 0x3F)));
      out->push_back(uint8_t(0x80 | (c & 0x3F)));
    }
  };
  // Up to nine letters in front put the special unit at every position of two four-unit steps and
  // just past them, while the units after it test how a run is taken up again.
  for (char16_t special : specials)
    for (size_t before = 0; before <= 9; ++before)
      for (size_t after : {size_t(0), size_t(1), size_t(3), size_t(4), size_t(5), size_t(11)}) {
        std::u16string text;
        for (size_t i = 0; i < before; ++i) text.push_back(char16_t(u'a' + i % 26));
        text.push_back(special);
        for (size_t i = 0; i < after; ++i) text.push_back(i % 2 ? u'\t' : u'Z');
        for (int lineEndings : {U_char::LineEndingsLf, U_char::LineEndingsCrLf, U_char::LineEndingsCr}) {
          Bytes expected;
          char16_t previous = 0;
          for (char16_t c : text) {
            if (c == u'\n' && lineEndings == U_char::LineEndingsCrLf && previous != u'\r') expected.push_back('\r');
            utf8Of(c == u'\n' && lineEndings == U_char::LineEndingsCr ? u'\r' : c, &expected);
            // Remembers the character as written, after the line ending has been applied, as the
            // line-ending rule requires.
            previous = c == u'\n' && lineEndings == U_char::LineEndingsCr ? u'\r' : c;
          }
          INFO("unit " << int(special) << " after " << before << " units, before " << after << ", endings "
                       << lineEndings);
          CHECK(encode(text, EncodingUtf8, false, lineEndings) == expected);
        }
      }
}
