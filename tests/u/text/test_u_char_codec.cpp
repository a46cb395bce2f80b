// Tests of reading and writing single code points, the byte converters, and
// the byte-order and line-ending guesses.
#include <iconv.h>
#include <catch.hpp>

#include <cstring>

#include "text_test_support.h"
#include "u/text/u_char.h"

namespace {

// The system's own code page 1252 converter, as an independent opinion.
// Returns false when the byte has no mapping there (or iconv is missing).
bool iconvCodePage1252(uint8_t byte, char32_t* codePoint) {
  // Naming the byte order in the target keeps iconv from putting a byte-order mark first, so one
  // character is exactly four bytes.
  iconv_t cd = iconv_open("UTF-32LE", "CP1252");
  // iconv_open reports failure with the value -1 cast to its handle type, not with null.
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  char in[1] = {static_cast<char>(byte)};
  char out[8];
  char* inPtr = in;
  char* outPtr = out;
  size_t inLeft = 1, outLeft = sizeof out;
  // The buffer has room for two code points, so four bytes left over means that exactly one was
  // written.
  bool ok = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1) && outLeft == 4;
  iconv_close(cd);
  // The bytes are assembled from the lowest up: byte 0x80 gives AC 20 00, hence 0x20AC. The fourth
  // byte can be ignored because it is zero for any Unicode code point.
  if (ok) *codePoint = char32_t(uint8_t(out[0]) | uint8_t(out[1]) << 8 | uint8_t(out[2]) << 16);
  return ok;
}

bool iconvHasCodePage1252() {
  iconv_t cd = iconv_open("UTF-32LE", "CP1252");
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  iconv_close(cd);
  return true;
}

}  // namespace

TEST_CASE("U_char ASCII reading and writing", "[u_char]") {
  char32_t c = 0;
  CHECK(U_char::readAsciiChar(0x41, &c) == Ok);
  CHECK(c == U'A');
  // A value the failing read must leave in place.
  c = 5;
  CHECK(U_char::readAsciiChar(0x80, &c) == 1);
  CHECK(c == 5);

  uint8_t out[2] = {9, 9};
  size_t n = 0;
  CHECK(U_char::writeAsciiChar(out, 2, U'z', &n) == Ok);
  CHECK(out[0] == 'z');
  CHECK(n == 1);
  CHECK(U_char::writeAsciiChar(out, 2, 0x80, &n) == 1);
  // With no room left the byte must not be stored; out[1] still holding 9 shows it.
  CHECK(U_char::writeAsciiChar(out + 1, 0, U'a', &n) == 1);
  CHECK(out[1] == 9);
}

TEST_CASE("U_char code page 1252 round trips every mapped byte", "[u_char]") {
  int mapped = 0;
  for (int b = 0; b < 256; ++b) {
    INFO("byte " << b);
    // A marker outside Unicode, since zero is itself a valid decoded character.
    char32_t c = 0xFFFFFFFF;
    int status = U_char::readCodePage1252Char(uint8_t(b), &c);
    // These five bytes have no character in the code page, and the reader must refuse these and no
    // others.
    bool undefined = b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D;
    CHECK((status == 1) == undefined);
    if (status != Ok) {
      CHECK(c == 0xFFFFFFFF);
      continue;
    }
    ++mapped;
    // Outside 0x80-0x9F a byte and its code point have the same number; only that middle block
    // needs a table.
    if (b < 0x80 || b >= 0xA0) CHECK(c == char32_t(b));
    char32_t expected;
    // The comparison is dropped where the system lacks the converter. The order of the conditions
    // matters: expected is uninitialised until the conversion succeeds.
    if (iconvHasCodePage1252() && iconvCodePage1252(uint8_t(b), &expected)) CHECK(c == expected);
    uint8_t out = 0;
    size_t n = 0;
    // Writing the character back must give the byte it came from, so the reader and writer have to
    // be changed together.
    REQUIRE(U_char::writeCodePage1252Char(&out, 1, c, &n) == Ok);
    CHECK(n == 1);
    CHECK(out == b);
    CHECK(U_char::isCodePage1252Char(char16_t(c)));
  }
  // 256 bytes less the five undefined ones.
  CHECK(mapped == 251);

  char32_t c = 0;
  REQUIRE(U_char::readCodePage1252Char(0x80, &c) == Ok);
  CHECK(c == 0x20AC);
  uint8_t out[1] = {7};
  size_t n;
  CHECK(U_char::writeCodePage1252Char(out, 1, 0x20AC, &n) == Ok);
  CHECK(out[0] == 0x80);
  CHECK(U_char::writeCodePage1252Char(out, 1, 0xE9, &n) == Ok);
  CHECK(out[0] == 0xE9);
  // Reset after the successful writes, so the check at the end shows that none of the refused ones
  // stored a byte.
  out[0] = 7;
  // The first two are numbers that look like bytes of the code page but are control characters
  // without a byte in it. The others lie beyond its characters.
  for (char32_t bad : {char32_t(0x81), char32_t(0x9F), char32_t(0x100), char32_t(0x0430), char32_t(0x1F600)})
    CHECK(U_char::writeCodePage1252Char(out, 1, bad, &n) == 1);
  CHECK(U_char::writeCodePage1252Char(out, 0, U'a', &n) == 1);
  CHECK(out[0] == 7);
}

// The accepted rows sit at the edges of each sequence length and of the surrogate gap. In F0 9F 98
// 80 the payloads 0, 0x1F, 0x18 and 0 are joined six bits at a time: 0x1F000 + 0x600 = 0x1F600.
// Overlong forms are refused so that a character has one spelling only.
TEST_CASE("U_char readUtf8CodePoint", "[u_char]") {
  struct Case {
    Bytes bytes;
    int status;
    char32_t codePoint;
    size_t used;
  };
  // clang-format off
  const Case cases[] = {
      {{0x41}, Ok, 0x41, 1},
      {{0x00}, Ok, 0, 1},
      {{0x7F}, Ok, 0x7F, 1},
      {{0xC2, 0x80}, Ok, 0x80, 2},
      {{0xDF, 0xBF}, Ok, 0x7FF, 2},
      {{0xE0, 0xA0, 0x80}, Ok, 0x800, 3},
      {{0xED, 0x9F, 0xBF}, Ok, 0xD7FF, 3},
      {{0xEE, 0x80, 0x80}, Ok, 0xE000, 3},
      {{0xEF, 0xBF, 0xBF}, Ok, 0xFFFF, 3},
      {{0xF0, 0x9F, 0x98, 0x80}, Ok, 0x1F600, 4},
      {{0xF4, 0x8F, 0xBF, 0xBF}, Ok, 0x10FFFF, 4},
      {{0xC0, 0x80}, 1, 0, 0},              // overlong zero
      {{0xC1, 0xBF}, 1, 0, 0},              // overlong 0x7F
      {{0xE0, 0x9F, 0xBF}, 1, 0, 0},        // overlong 0x7FF
      {{0xF0, 0x8F, 0xBF, 0xBF}, 1, 0, 0},  // overlong 0xFFFF
      {{0xED, 0xA0, 0x80}, 1, 0, 0},        // surrogate
      {{0xED, 0xBF, 0xBF}, 1, 0, 0},        // surrogate
      {{0xF4, 0x90, 0x80, 0x80}, 1, 0, 0},  // above U+10FFFF
      {{0xF8, 0x88, 0x80, 0x80, 0x80}, 1, 0, 0},
      {{0xFC, 0x84, 0x80, 0x80, 0x80, 0x80}, 1, 0, 0},
      {{0xFF}, 1, 0, 0},
      {{0x80}, 1, 0, 0},
      {{0xBF}, 1, 0, 0},
      {{0xC2}, 1, 0, 0},              // cut
      {{0xE2, 0x82}, 1, 0, 0},        // cut
      {{0xF0, 0x9F, 0x98}, 1, 0, 0},  // cut
      {{0xC2, 0x41}, 1, 0, 0},        // not a continuation byte
      {{0xE2, 0x82, 0xC0}, 1, 0, 0},
  };
  // clang-format on
  for (const Case& k : cases) {
    // Reads the first byte unconditionally, so a row must not be empty.
    INFO("first byte " << int(k.bytes[0]) << ", " << k.bytes.size() << " bytes");
    char32_t c = 0xABCDEF;
    size_t used = 99;
    CHECK(U_char::readUtf8CodePoint(k.bytes.data(), 0, k.bytes.size(), &c, &used) == k.status);
    // On failure the code point and the length keep their markers, so a caller can't advance by
    // the returned length without checking the status first.
    CHECK(c == (k.status == Ok ? k.codePoint : 0xABCDEF));
    CHECK(used == (k.status == Ok ? k.used : 99));
  }
  // The position and count bound the read.
  const uint8_t bytes[] = {0x41, 0xC2, 0x80};
  char32_t c;
  size_t used;
  // The third argument is the end of the buffer counted from its start, not the number of bytes
  // after the position: 1 and 3 leave two bytes, just enough for C2 80.
  CHECK(U_char::readUtf8CodePoint(bytes, 1, 3, &c, &used) == Ok);
  CHECK(c == 0x80);
  // The end now falls inside the sequence, so it is refused although the missing byte is there in
  // memory.
  CHECK(U_char::readUtf8CodePoint(bytes, 1, 2, &c, &used) == 1);
  CHECK(U_char::readUtf8CodePoint(bytes, 3, 3, &c, &used) == 1);
  CHECK(U_char::readUtf8CodePoint(nullptr, 0, 3, &c, &used) == 1);
}

TEST_CASE("U_char writeUtf8CodePoint", "[u_char]") {
  struct Case {
    char32_t codePoint;
    Bytes expected;  // empty: fails
  };
  // clang-format off
  const Case cases[] = {
      {0x00, {0x00}},
      {0x41, {0x41}},
      {0x80, {0xC2, 0x80}},
      {0x7FF, {0xDF, 0xBF}},
      {0x800, {0xE0, 0xA0, 0x80}},
      {0x20AC, {0xE2, 0x82, 0xAC}},
      {0xFFFF, {0xEF, 0xBF, 0xBF}},
      {0x10000, {0xF0, 0x90, 0x80, 0x80}},
      {0x1F600, {0xF0, 0x9F, 0x98, 0x80}},
      {0x10FFFF, {0xF4, 0x8F, 0xBF, 0xBF}},
      {0xD800, {}},
      {0xDFFF, {}},
      {0x110000, {}},
  };
  // clang-format on
  for (const Case& k : cases) {
    INFO("code point " << unsigned(k.codePoint));
    // Filled with a marker byte so that a refused write can be told from one that stored
    // something.
    uint8_t out[5] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
    size_t n = 99;
    int status = U_char::writeUtf8CodePoint(out, 4, k.codePoint, &n);
    if (k.expected.empty()) {
      CHECK(status == 1);
      CHECK(n == 99);
      CHECK(out[0] == 0xEE);
      continue;
    }
    REQUIRE(status == Ok);
    CHECK(Bytes(out, out + n) == k.expected);
    // Round trip through the reader.
    char32_t back;
    size_t used;
    // Passing n as the end confirms that the reported length covers the whole sequence.
    REQUIRE(U_char::readUtf8CodePoint(out, 0, n, &back, &used) == Ok);
    CHECK(back == k.codePoint);
    CHECK(used == n);
    // One byte less room fails and writes nothing.
    uint8_t small[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    // The full size is checked before the first byte goes out: 0x20AC needs three bytes, so with
    // room for two nothing is stored. For a one-byte character this is the case of no room at all.
    CHECK(U_char::writeUtf8CodePoint(small, n - 1, k.codePoint, &used) == 1);
    CHECK(small[0] == 0xEE);
  }
}

TEST_CASE("U_char UTF-16 and UTF-32 code points", "[u_char]") {
  // One valid pair, then a stray low surrogate, a high one followed by a letter, and a high one at
  // the very end.
  const char16_t text[] = {u'a', 0xD83D, 0xDE00, 0xDC00, 0xD800, u'b', 0xD800};
  const size_t count = 7;
  struct Case {
    size_t pos;
    int status;
    char32_t codePoint;
    size_t used;
  };
  const Case cases[] = {
      {0, Ok, U'a', 1}, {1, Ok, 0x1F600, 2}, {2, 1, 0, 0}, {3, 1, 0, 0},
      {4, 1, 0, 0},     {5, Ok, U'b', 1},    {6, 1, 0, 0}, {7, 1, 0, 0},
  };
  for (const Case& k : cases) {
    INFO("position " << k.pos);
    char32_t c = 0xABCDEF;
    size_t used = 99;
    // Position 2 falls inside the valid pair and is refused, as the reader doesn't step back.
    // Position 6 must fail without looking past the count, and position 7 is the end itself.
    CHECK(U_char::readUtf16CodePoint(text, k.pos, count, &c, &used) == k.status);
    CHECK(c == (k.status == Ok ? k.codePoint : 0xABCDEF));
    CHECK(used == (k.status == Ok ? k.used : 99));

    char32_t wide[count];
    // Each UTF-16 unit is widened on its own, so the pair stays two elements. The UTF-32 reader is
    // expected to join such a pair and to refuse the stray halves, just like the UTF-16 one.
    for (size_t i = 0; i < count; ++i) wide[i] = text[i];
    c = 0xABCDEF;
    used = 99;
    CHECK(U_char::readUtf32CodePoint(wide, k.pos, count, &c, &used) == k.status);
    CHECK(c == (k.status == Ok ? k.codePoint : 0xABCDEF));
    CHECK(used == (k.status == Ok ? k.used : 99));
  }
  const char32_t big[] = {0x110000};
  char32_t c;
  size_t used;
  // The UTF-32 reader lets a value above U+10FFFF through with Ok. The writers refuse it, so a
  // caller that doesn't write the value on has to check the range itself.
  CHECK(U_char::readUtf32CodePoint(big, 0, 1, &c, &used) == Ok);
  CHECK(c == 0x110000);
  // 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600, where 0x3D and 0x200 are the distances from 0xD800
  // and 0xDC00.
  CHECK(U_char::combineSurrogates(0xD83D, 0xDE00) == 0x1F600);
  CHECK(U_char::combineSurrogates(0xDBFF, 0xDFFF) == 0x10FFFF);

  char16_t out[2] = {1, 1};
  size_t n;
  CHECK(U_char::writeUtf16CodePoint(out, 2, 0x1F600, &n) == Ok);
  CHECK(n == 2);
  CHECK(out[0] == 0xD83D);
  CHECK(out[1] == 0xDE00);
  // A character of one unit fits in the room that is refused for a pair below.
  CHECK(U_char::writeUtf16CodePoint(out, 1, 0x41, &n) == Ok);
  CHECK(n == 1);
  CHECK(out[0] == 0x41);
  out[0] = 1;
  CHECK(U_char::writeUtf16CodePoint(out, 1, 0x1F600, &n) == 1);
  CHECK(U_char::writeUtf16CodePoint(out, 2, 0xDC00, &n) == 1);
  CHECK(U_char::writeUtf16CodePoint(out, 2, 0x110000, &n) == 1);
  CHECK(U_char::writeUtf16CodePoint(out, 0, 0x41, &n) == 1);
  // None of the four refusals stored a unit, not even the first half of the pair that didn't fit.
  CHECK(out[0] == 1);
}

// The byte order swaps the bytes inside each unit, never the units themselves: 0x1F600 is D8 3D DE
// 00 or 3D D8 00 DE, with the high surrogate first both times.
TEST_CASE("U_char writeUtf16Bytes", "[u_char]") {
  struct Case {
    char32_t codePoint;
    bool bigEndian;
    Bytes expected;
  };
  // clang-format off
  const Case cases[] = {
      {0x41, false, {0x41, 0x00}},
      {0x41, true, {0x00, 0x41}},
      {0x20AC, false, {0xAC, 0x20}},
      {0x1F600, true, {0xD8, 0x3D, 0xDE, 0x00}},
      {0x1F600, false, {0x3D, 0xD8, 0x00, 0xDE}},
      {0xD800, true, {}},
      {0x110000, false, {}},
  };
  // clang-format on
  for (const Case& k : cases) {
    INFO("code point " << unsigned(k.codePoint) << (k.bigEndian ? " big" : " little"));
    uint8_t out[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    size_t n = 99;
    int status = U_char::writeUtf16Bytes(out, 4, k.codePoint, k.bigEndian, &n);
    if (k.expected.empty()) {
      CHECK(status == 1);
      CHECK(out[0] == 0xEE);
      continue;
    }
    REQUIRE(status == Ok);
    CHECK(Bytes(out, out + n) == k.expected);
    uint8_t small[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    // One byte short means three bytes for a pair. The first unit would fit, but nothing may be
    // written unless the whole character does.
    CHECK(U_char::writeUtf16Bytes(small, k.expected.size() - 1, k.codePoint, k.bigEndian, &n) == 1);
    CHECK(small[0] == 0xEE);
  }
}

TEST_CASE("U_char readUtf16Bom", "[u_char]") {
  const uint8_t big[] = {0xFE, 0xFF}, little[] = {0xFF, 0xFE}, none[] = {0xFF, 0xFF};
  // Neither 0 nor 1, so the checks can tell an answer from a variable left alone.
  int bigEndian = 7;
  CHECK(U_char::readUtf16Bom(big, 2, &bigEndian) == Ok);
  CHECK(bigEndian == 1);
  CHECK(U_char::readUtf16Bom(little, 2, &bigEndian) == Ok);
  CHECK(bigEndian == 0);
  // Reset because the marks read above have set it; the three failing reads must leave it at 7.
  bigEndian = 7;
  CHECK(U_char::readUtf16Bom(none, 2, &bigEndian) == 1);
  // Half a mark is not enough, even when the first byte fits.
  CHECK(U_char::readUtf16Bom(big, 1, &bigEndian) == 1);
  CHECK(U_char::readUtf16Bom(nullptr, 2, &bigEndian) == 1);
  CHECK(bigEndian == 7);
}

TEST_CASE("U_char newWcsFromUtf8", "[u_char]") {
  struct Case {
    Bytes bytes;
    std::u16string expected;
  };
  // clang-format off
  const Case cases[] = {
      {{}, u""},
      {{'O', 'W', 'L'}, u"OWL"},
      {{0xF0, 0x9F, 0x98, 0x80}, std::u16string{0xD83D, 0xDE00}},
      // Each failing lead byte is skipped alone; its continuation bytes then
      // fail on their own and vanish too.
      {{'a', 0xC0, 0x80, 'b'}, u"ab"},
      {{'a', 0xED, 0xA0, 0x80, 'b'}, u"ab"},
      {{'a', 0xF4, 0x90, 0x80, 0x80, 'b'}, u"ab"},
      {{'a', 0xF8, 0x88, 0x80, 0x80, 0x80, 'b'}, u"ab"},
      {{0xE2, 0x82}, u""},
      {{0xC3, 0xA9, 0xE2, 0x82, 0xAC}, u"\u00e9\u20ac"},
      // Controls and carriage returns are kept: this is the plain converter.
      {{'a', 0x0D, 0x00, 'b'}, std::u16string{u'a', u'\r', 0, u'b'}},
  };
  // clang-format on
  for (const Case& k : cases) {
    INFO(k.bytes.size() << " bytes");
    // The caller owns the returned array and releases it with delete[].
    char16_t* wcs = U_char::newWcsFromUtf8(k.bytes.data(), k.bytes.size());
    // The length comes from the expected text because the result may contain zero units, as in the
    // last row, where searching for the terminator would stop too early.
    size_t length = k.expected.size();
    // Empty input still yields an array, holding just the terminator.
    REQUIRE(wcs != nullptr);
    CHECK(units(std::u16string(wcs, length)) == units(k.expected));
    // The terminator directly after the expected units also shows that nothing further was
    // converted.
    CHECK(wcs[length] == 0);
    delete[] wcs;
  }
  CHECK(units(takeWcs(U_char::newWcsFromUtf8("caf\xc3\xa9"))) == units(u"caf\u00e9"));
  // The cast selects the overload that takes a zero-terminated text; null gives an empty text
  // there, and in the overload with a count as well.
  CHECK(takeWcs(U_char::newWcsFromUtf8(static_cast<const char*>(nullptr))).empty());
  CHECK(takeWcs(U_char::newWcsFromUtf8(nullptr, 5)).empty());
}

TEST_CASE("U_char newWcsFromCodePage1252 and newWcsFromEncodedChars", "[u_char]") {
  // The undefined byte 0x81 is dropped while the zero byte is kept, so six bytes become five
  // units.
  const uint8_t bytes[] = {'a', 0x80, 0x81, 0x00, 0xE9, 0x9F};
  char16_t* wcs = U_char::newWcsFromCodePage1252(bytes, 6);
  const std::u16string expected{u'a', 0x20AC, 0, 0xE9, 0x178};
  CHECK(units(std::u16string(wcs, 5)) == units(expected));
  CHECK(wcs[5] == 0);
  delete[] wcs;
  CHECK(takeWcs(U_char::newWcsFromCodePage1252(bytes, 0)).empty());

  // The second argument selects the encoding: as 1 the two bytes are read as UTF-8 and give one
  // character, as 4 they are read as code page 1252 and give two.
  CHECK(units(takeWcs(U_char::newWcsFromEncodedChars("\xc3\xa9", 1))) == units(u"\u00e9"));
  CHECK(units(takeWcs(U_char::newWcsFromEncodedChars("\xc3\xa9", 4))) == units(u"\u00c3\u00a9"));
  // Unlike the plain converters, this one can return null, both for a code it doesn't convert and
  // for a null text.
  CHECK(U_char::newWcsFromEncodedChars("abc", 2) == nullptr);
  CHECK(U_char::newWcsFromEncodedChars("abc", 3) == nullptr);
  CHECK(U_char::newWcsFromEncodedChars(nullptr, 1) == nullptr);
}

// Without a byte-order mark the guess rests on pairs that read as a line break or a space in one
// of the orders. 41 00 decides nothing, so in the first row 0A 00 settles it as little-endian. If
// no pair decides, as with plain letters, a single byte or no bytes, the answer is big-endian.
TEST_CASE("U_char isUtf16BigEndian", "[u_char]") {
  struct Case {
    Bytes bytes;
    bool bigEndian;
  };
  // clang-format off
  const Case cases[] = {
      {{0x41, 0x00, 0x0A, 0x00}, false},
      {{0x00, 0x41, 0x00, 0x0A}, true},
      {{0x41, 0x42, 0x43, 0x44}, true},
      {{0xFF, 0xFE, 0x00, 0x20}, false},  // the mark wins over the guess
      {{0xFE, 0xFF, 0x20, 0x00}, true},
      {{0x0D, 0x00}, false},
      {{0x00, 0x20}, true},
      {{0x20}, true},
      {{}, true},
      {{0x41, 0x00, 0x00, 0x20, 0x20, 0x00}, true},  // the first deciding pair counts
  };
  // clang-format on
  for (const Case& k : cases) {
    INFO(k.bytes.size() << " bytes");
    CHECK(U_char::isUtf16BigEndian(k.bytes.data(), k.bytes.size()) == k.bigEndian);
  }
}

// A single CR LF pair is enough for that answer, even beside lone line feeds. Lone CR and lone LF
// in the same text contradict each other and give no answer, and LF followed by CR counts as such
// a mix.
TEST_CASE("U_char line endings", "[u_char]") {
  struct Case {
    const char* text;
    int expected;
  };
  // clang-format off
  const Case cases[] = {
      {"a\r\nb", U_char::LineEndingsCrLf}, {"a\nb\n", U_char::LineEndingsLf}, {"a\rb", U_char::LineEndingsCr},
      {"a\rb\nc", U_char::LineEndingsNull}, {"", U_char::LineEndingsNull},    {"abc", U_char::LineEndingsNull},
      {"a\nb\r\n", U_char::LineEndingsCrLf}, {"\n\r", U_char::LineEndingsNull},
  };
  // clang-format on
  for (const Case& k : cases) {
    INFO(k.text);
    size_t n = std::strlen(k.text);
    CHECK(U_char::detectLineEndings(k.text, n) == k.expected);
    CHECK(U_char::detectLineEndings(reinterpret_cast<const uint8_t*>(k.text), n) == k.expected);
    // The same text as UTF-16 in both byte orders, with an odd byte after it.
    Bytes big, little;
    for (size_t i = 0; i < n; ++i) {
      // An ASCII character becomes a UTF-16 unit by adding a zero byte, in front for big-endian
      // and behind for little-endian.
      big.insert(big.end(), {0, uint8_t(k.text[i])});
      little.insert(little.end(), {uint8_t(k.text[i]), 0});
    }
    // The extra byte is a line feed on purpose: if the half unit were counted, "abc" would be
    // reported as having LF line endings.
    big.push_back('\n');
    little.push_back('\n');
    CHECK(U_char::detectLineEndingsUtf16(big.data(), big.size(), true) == k.expected);
    CHECK(U_char::detectLineEndingsUtf16(little.data(), little.size(), false) == k.expected);
  }
  // Units, not bytes: CR then LF across a unit boundary in the wrong order is no pair.
  const uint8_t crossed[] = {0x0D, 0x0A};
  // Read as big-endian, the two bytes form the single unit 0x0D0A, which is neither a carriage
  // return nor a line feed.
  CHECK(U_char::detectLineEndingsUtf16(crossed, 2, true) == U_char::LineEndingsNull);
  CHECK(U_char::detectLineEndingsUtf16(crossed, 1, true) == U_char::LineEndingsNull);
  // The cast is needed to choose between the char and byte overloads; null gives no answer even
  // with a count of 3.
  CHECK(U_char::detectLineEndings(static_cast<const char*>(nullptr), 3) == U_char::LineEndingsNull);
}
