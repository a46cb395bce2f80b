// Built-in self-tests of reading one code point from UTF-8 bytes and from
// UTF-16 units. They are registered with U_string, whose encoders and
// decoders stand on these readers. Each answers the number of checks that
// failed; every failure is logged.
#include <initializer_list>
#include <string>
#include <vector>

#include "u/base/u_unit_test.h"
#include "u/text/u_char.h"
#include "u/text/u_self_test_checks.h"
#include "u/text/u_string_self_tests.h"

using U_selfTest::expectInt;

namespace {

// Table-driven checks of the UTF-8 and UTF-16 readers. Each row holds the input units, the
// position to read at and the expected status, code point and length. A test copies the row into
// storage of the reader's own unit width, presets the outputs with marker values, calls the reader
// and passes the results to expectRead, which adds up the mismatches. The label names the row in
// every check made on it.
struct ReadCase {
  std::vector<int> units;  // bytes or 16-bit units
  size_t pos;
  int status;
  char32_t codePoint;
  size_t used;
  const char16_t* label;
};

// Checks one read; on failure the outputs must be left as they were.
int expectRead(int status, char32_t codePoint, size_t used, const ReadCase& c) {
  int failures = expectInt(status, c.status, c.label);
  // For a failing row the expected value is the marker the test loop stored before the call, not
  // the row's own codePoint; the zeros in those rows are never compared. The markers here and in
  // both loops must stay the same.
  failures += expectInt(codePoint, c.status == Ok ? c.codePoint : 0xFFFFFFFF, c.label);
  failures += expectInt(used, c.status == Ok ? c.used : 99, c.label);
  return failures;
}

}  // namespace

int U_string::testReadUtf8CodePoint() {
  // The failing rows sit just outside the accepted limits: F4 8F BF BF is 0x10FFFF and passes, F4
  // 90 80 80 would be 0x110000 and fails.
  const ReadCase cases[] = {
      {{'A'}, 0, Ok, U'A', 1, u"ASCII"},
      {{'a', 'b'}, 1, Ok, U'b', 1, u"at a position"},
      {{0xC3, 0xA9}, 0, Ok, 0xE9, 2, u"two bytes"},
      {{0xE2, 0x82, 0xAC}, 0, Ok, 0x20AC, 3, u"three bytes"},
      {{0xF0, 0x9F, 0x98, 0x80}, 0, Ok, 0x1F600, 4, u"four bytes"},
      {{0xF4, 0x8F, 0xBF, 0xBF}, 0, Ok, 0x10FFFF, 4, u"the last code point"},
      {{'A'}, 1, 1, 0, 0, u"past the end"},
      {{0xC3}, 0, 1, 0, 0, u"cut two-byte sequence"},
      {{0xE2, 0x82}, 0, 1, 0, 0, u"cut three-byte sequence"},
      {{0xC3, 'A'}, 0, 1, 0, 0, u"no continuation byte"},
      {{0x80}, 0, 1, 0, 0, u"a lone continuation byte"},
      {{0xC0, 0x80}, 0, 1, 0, 0, u"overlong zero"},
      {{0xE0, 0x80, 0xAF}, 0, 1, 0, 0, u"overlong three-byte form"},
      {{0xED, 0xA0, 0x80}, 0, 1, 0, 0, u"an encoded surrogate"},
      {{0xF0, 0x8F, 0xBF, 0xBF}, 0, 1, 0, 0, u"overlong four-byte form"},
      {{0xF4, 0x90, 0x80, 0x80}, 0, 1, 0, 0, u"beyond U+10FFFF"},
      {{0xF8, 0x88, 0x80, 0x80, 0x80}, 0, 1, 0, 0, u"a five-byte lead"},
      {{0xFF}, 0, 1, 0, 0, u"0xFF"},
  };
  int failures = 0;
  for (const ReadCase& c : cases) {
    std::vector<uint8_t> bytes(c.units.begin(), c.units.end());
    // Set anew for every row, so one row's result cannot pass for the next one's. No successful
    // read gives 0xFFFFFFFF or a length of 99.
    char32_t codePoint = 0xFFFFFFFF;
    size_t used = 99;
    int status = U_char::readUtf8CodePoint(bytes.data(), c.pos, bytes.size(), &codePoint, &used);
    failures += expectRead(status, codePoint, used, c);
  }
  return failures;
}

int U_string::testReadUtf16CodePoint() {
  const ReadCase cases[] = {
      {{'A'}, 0, Ok, U'A', 1, u"one unit"},
      {{0xE9, 0x20AC}, 1, Ok, 0x20AC, 1, u"at a position"},
      {{0xFFFF}, 0, Ok, 0xFFFF, 1, u"the last unit outside the surrogates"},
      {{0xD83D, 0xDE00}, 0, Ok, 0x1F600, 2, u"a surrogate pair"},
      {{0xD800, 0xDC00}, 0, Ok, 0x10000, 2, u"the first pair"},
      {{0xDBFF, 0xDFFF}, 0, Ok, 0x10FFFF, 2, u"the last pair"},
      {{0xDE00}, 0, 1, 0, 0, u"a lone low surrogate"},
      {{0xD83D, 0xDE00}, 1, 1, 0, 0, u"the low half of a pair alone"},
      {{0xD83D}, 0, 1, 0, 0, u"a high surrogate in the last position"},
      {{0xD83D, 'a'}, 0, 1, 0, 0, u"a high surrogate before a letter"},
      {{0xD83D, 0xD83D}, 0, 1, 0, 0, u"two high surrogates"},
  };
  int failures = 0;
  for (const ReadCase& c : cases) {
    // Sized from the row, so bounds are tested against the real end of the input.
    std::u16string units(c.units.begin(), c.units.end());
    char32_t codePoint = 0xFFFFFFFF;
    size_t used = 99;
    int status = U_char::readUtf16CodePoint(units.data(), c.pos, units.size(), &codePoint, &used);
    failures += expectRead(status, codePoint, used, c);
  }
  // The count bounds the pair even when its low half follows in memory.
  const char16_t pair[] = u"\xD83D\xDE00";
  char32_t codePoint = 0;
  // With a count of 1 the reader must answer 1 although 0xDE00 lies right behind. The null last
  // argument also exercises a call that does not ask for the length.
  failures += expectInt(U_char::readUtf16CodePoint(pair, 0, 1, &codePoint, nullptr), 1, u"a pair cut by the count");
  return failures;
}

U_REGISTER_SELF_TEST(U_string, testReadUtf16CodePoint);
U_REGISTER_SELF_TEST(U_string, testReadUtf8CodePoint);
