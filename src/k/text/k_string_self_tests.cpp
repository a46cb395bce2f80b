// Built-in self-tests of the time, timecode, number, price and length texts.
// Each answers 0 when every expectation holds, else logs what differed and
// answers 1.
#include "k/text/k_string_self_tests.h"
#include "k/text/k_number_text.h"
#include "k/text/k_time_text.h"
#include "u/base/u_log.h"
#include "u/base/u_unit_test.h"
#include "u/text/u_char.h"
#include "u/text/u_self_test_checks.h"
#include "u/text/u_string.h"
#include "u/value/u_intern.h"

namespace {

// Backs every self-test below with expectations that answer 0 on a match and non-zero otherwise.
// Tests chain them with ||, so the first mismatch ends the chain and the rest is not evaluated.
// The order inside a chain therefore matters: a later link often checks a variable that an earlier
// link's read has filled. The registration lines at the end enlist the tests by namespace and
// name.
int expectInt(const char16_t* what, int64_t got, int64_t expected) { return testInt(got, expected, what); }

// The comparison is exact, without tolerance, so an expected value has to be written in a way that
// yields the very same double. A NaN result fails even against an expected NaN.
int expectReal(const char16_t* what, double got, double expected) {
  if (got == expected) return 0;
  U_LOG(u"~p: got ~p, expected ~p", what, got, expected);
  return 1;
}

// The compared pointer is borrowed from v, and a value that is not text arrives at the comparison
// as null.
int expectText(const U_val& v, const char16_t* expected) { return testWcscmp(K_string::scriptText(v), expected); }

int expectNewText(U_array* text, const char16_t* expected) {
  U_val v(false, text);
  return expectText(v, expected);
}

// Drops the reader's status and relies on a failed read leaving ms alone: the fallback coming back
// means the text was refused. A fallback must therefore differ from any time the text could give.
int32_t readTimeOr(const char16_t* text, int code, int32_t fallback) {
  int32_t ms = fallback;
  K_string::readTime(&ms, text, code);
  return ms;
}

}  // namespace

namespace K {

// Pins rounding to whole pennies (10.999 becomes 11.00), the minus sign standing before the dollar
// sign, and empty text for a value that is not a number.
int testFormatCurrency() {
  return expectText(K_string::formatCurrencyDashDollarPenny(U_val(10.999)), u"$11.00") ||
         expectText(K_string::formatCurrencyDashDollarPenny(U_val(-10.999)), u"-$11.00") ||
         expectText(K_string::formatCurrencyDashPenny(U_val(-10.999)), u"-11.00") ||
         expectText(K_string::formatCurrencyDashPenny(U_val(u"x")), u"");
}

// 12345 ms at 30 fps is 370.35, so 370 frames: 12 s and 10 frames. These start at 12333 ms, which
// leaves the remainder 12. At 29.97 fps, 60000 ms is frame 1798, or 59 s and 28 frames, starting
// at 59993 ms with 7 left over. U+FF0B is the full-width plus sign.
int testFormatMs() {
  char16_t buffer[32];
  K_string::formatSmpte30Fps(buffer, 32, 12345, 1);
  return expectText(K_string::formatMsOptionalHHcMMcSScFFF(U_val(70009)), u"01:10:009") ||
         expectText(K_string::formatMsOptionalHHcMMcSScFFF(U_val(u"foo")), u"") ||
         expectText(K_string::formatMsSf(U_val(70000)), u"70.0") || expectText(K_string::formatMsSf(U_val()), u"") ||
         testWcscmp(buffer, u"00:12;10\uFF0B12") ||
         expectText(
             K_string::formatMs2997FpsSmpteDfOptionalHHColonMMColonSSSemicolonFFOptionalPlusRemainder(U_val(60000)),
             u"00:59;28\uFF0B07");
}

// An opening parenthesis alone makes the amount negative, closed or not. The value keeps its third
// decimal, so reading does not round to pennies, and a comma as thousands separator is refused.
int testReadCurrency() {
  double x = 0;
  return expectInt(u"readCurrencyText ($1.234)", K_string::readCurrencyText(&x, u"($1.234)"), Ok) ||
         expectReal(u"($1.234)", x, -1.234) ||
         expectInt(u"readCurrencyText 1,234.00", K_string::readCurrencyText(&x, u"1,234.00"), 1) ||
         expectInt(u"readCurrencyText (7", K_string::readCurrencyText(&x, u"(7"), Ok) || expectReal(u"(7", x, -7);
}

// The comma expressions discard the status and compare ms, so a read that failed would show up as
// the value of the read before it. 01:02:03,444 is 3723 s and 444 ms.
int testReadMs() {
  int32_t ms = 0;
  return expectInt(u"1.2", (K_string::readMsTimeFormatGeneral(&ms, u"1.2"), ms), 1200) ||
         expectInt(u"01:02:03,444", (K_string::readMsTimeFormatGeneral(&ms, u"01:02:03,444"), ms), 3723444) ||
         expectInt(u"15.5", (K_string::readSecondsAsMs(&ms, u"15.5  "), ms), 15500) ||
         expectInt(u"empty", K_string::readMsTimeFormatGeneral(&ms, u""), 1);
}

}  // namespace K

namespace K_string {

// Fewer than three numbers is a failure; runs of blanks may stand around and between them.
int testReadTripleDoubleCommaPermissive() {
  double a = 0, b = 0, c = 0;
  return expectInt(u"empty", readTripleDoubleCommaPermissive(&a, &b, &c, u""), 1) ||
         expectInt(u"1.0", readTripleDoubleCommaPermissive(&a, &b, &c, u"1.0"), 1) ||
         expectInt(u"three", readTripleDoubleCommaPermissive(&a, &b, &c, u"  10   20   30  "), Ok) ||
         expectReal(u"third", c, 30);
}

// 4h2m3,1 adds 14400000, 120000 and 3100 ms. Without a minute letter, what follows the h is
// seconds, so 4h3.1 gives 14403100. A single colon separates minutes from seconds: 3:15 is 195 s.
// A semicolon marks a timecode, which this reader refuses.
int testReadMsTimeFormatGeneral() {
  int32_t ms = 0;
  return expectInt(u"4h2m3,1", (readMsTimeFormatGeneral(&ms, u"4h2m3,1"), ms), 14523100) ||
         expectInt(u"4h3.1", (readMsTimeFormatGeneral(&ms, u"4h3.1"), ms), 14403100) ||
         expectInt(u"3:15", (readMsTimeFormatGeneral(&ms, u"3:15"), ms), 195000) ||
         expectInt(u"timecode", readMsTimeFormatGeneral(&ms, u"1;2"), 1);
}

// The unit travels inside the typed number itself. The shown 59.0551 inches is about half a micron
// short of 1.5 m, so the exact round trip demands that reading back absorbs that loss. 0.03175 m
// is exactly 1.25 inches.
int testTypedMicrons() {
  const double typed = typedMicronsFromMeters(1.5, UnitInches);
  U_val shown(false, newFormatTypedMicrons(typed));
  double back = 0;
  return expectInt(u"unit", typedMicronsUnit(typed), UnitInches) || expectText(shown, u"59.0551\"") ||
         expectInt(u"read back", readDistance(&back, scriptText(shown)), Ok) ||
         expectReal(u"round trip", back, typed) ||
         expectNewText(newFormatTypedMicrons(roundTypedMicronsToHundredthInch(typedMicronsFromMeters(0.03175, 1))),
                       u"1.25\"");
}

// Blank text succeeds and sets the empty flag, while one malformed number fails the whole text.
// Commas serve as decimal marks here, and the output uses points. The array is wrapped in a value
// only after the last read has succeeded.
int testNewReadNumberArray() {
  U_array* array = nullptr;
  bool empty = false;
  if (expectInt(u"blank", newReadNumberArray(&array, &empty, u" \t "), Ok) || expectInt(u"empty", empty, 1)) return 1;
  if (expectInt(u"1 1a", newReadNumberArray(&array, &empty, u"1 1a"), 1)) return 1;
  if (expectInt(u"reals", newReadNumberArray(&array, &empty, u"1,0 -1,0e3 999,9"), Ok)) return 1;
  U_val value(false, array);
  return expectText(formatNumberArraySpecial(value), u"1.0 -1000.0 999.9");
}

// Bare numbers depend on their size: 5 is taken as inches (127000 microns) and 150 as millimetres.
// The boundary between the two is not pinned here. Expected sizes are written as products so that
// they match the computed doubles exactly.
int testSizeOrMinusOneFromString() {
  return expectReal(u"empty", sizeOrMinusOneFromString(u""), -1.0) ||
         expectReal(u"banana", sizeOrMinusOneFromString(u"banana"), -1.0) ||
         expectReal(u"3 inches", sizeOrMinusOneFromString(u"3\""), 76200 * 0.000001) ||
         expectReal(u"150", sizeOrMinusOneFromString(u"150"), 0.15) ||
         expectReal(u"5", sizeOrMinusOneFromString(u"5"), 127000 * 0.000001);
}

// The mark is printed even with no decimals. One and two decimals round half up, as in 1555 to
// 1,56, and from the third decimal on zeros are appended.
int testnewFormatMsSfNDigits() {
  return expectNewText(newFormatMsSfNDigits(2499, u',', 0), u"2,") ||
         expectNewText(newFormatMsSfNDigits(1649, u',', 1), u"1,6") ||
         expectNewText(newFormatMsSfNDigits(1555, u',', 2), u"1,56") ||
         expectNewText(newFormatMsSfNDigits(1051, u'.', 4), u"1.0510") ||
         expectNewText(newFormatMsSfNDigits(0, u'.', 5), u"0.00000");
}

// Separators may be mixed, and a blank can introduce the remainder in place of a plus sign. The
// fields are checked only after the read has answered Ok.
int testParseHHColonMMColonSSSemicolonFFOptionalPlusRemainder() {
  uint32_t h = 0, m = 0, s = 0, f = 0;
  int32_t r = 0;
  return expectInt(u"12;", parseHHColonMMColonSSSemicolonFFOptionalPlusRemainder(u"12;", &h, &m, &s, &f, &r), 1) ||
         expectInt(u"9:10;11;3 5",
                   parseHHColonMMColonSSSemicolonFFOptionalPlusRemainder(u"9:10;11;3 5", &h, &m, &s, &f, &r), Ok) ||
         expectInt(u"hours", h, 9) || expectInt(u"frames", f, 3) || expectInt(u"remainder", r, 5);
}

// 2;12+5 is 72 frames at 29.97 fps, or 2402 ms, plus 5. 00:01:00;00 counts as 1800 frames, hence
// 60060 ms and not 60000. Text without timecode separators, such as 12.5, is read as seconds. The
// remainder may be negative, and a trailing colon is refused, which shows as the fallback -1.
int testReadTime() {
  return expectInt(u"2;12+5", readTimeOr(u"  2;12+5  ", TimeFormat2997FpsDropFrame, -1), 2407) ||
         expectInt(u"03;2:10:12-5", readTimeOr(u"03;2:10:12-5", TimeFormat25Fps, -1), 10930475) ||
         expectInt(u"10;12:3: ", readTimeOr(u"10;12:3: ", TimeFormat25Fps, -1), -1) ||
         expectInt(u"00:01:00;00", readTimeOr(u"00:01:00;00", TimeFormat2997FpsDropFrame, -1), 60060) ||
         expectInt(u"12.5", readTimeOr(u"12.5", TimeFormat30Fps, -1), 12500);
}

// A full output array is no failure: with room for one value the read answers Ok, stores 10 and
// reports the cut through its flag. A trailing comma is a failure.
int testReadCommaSeparatedDoubles() {
  double values[4] = {0, 0, 0, 0};
  size_t count = 0;
  bool cut = false;
  return expectInt(u" 10 , 20", readCommaSeparatedDoubles(values, 1, &count, &cut, u" 10 , 20"), Ok) ||
         expectInt(u"count", count, 1) || expectInt(u"cut short", cut, 1) || expectReal(u"first", values[0], 10) ||
         expectInt(u"1,", readCommaSeparatedDoubles(values, 4, &count, &cut, u"1,"), 1);
}

// Wide literals written with non-ASCII characters in the source must hold the
// same code units as their escaped forms (the source is read as UTF-8), keep
// their length, and survive the trips to UTF-8 and into the intern table.
int testStringLiterals() {
  static const char16_t written[] = u"é€𝄞日";
  static const char16_t escaped[] = u"\u00E9\u20AC\U0001D11E\u65E5";
  // The third character lies beyond U+FFFF and takes a surrogate pair, so four characters make
  // five units.
  static const char16_t units[] = {0x00E9, 0x20AC, 0xD834, 0xDD1E, 0x65E5, 0};
  static_assert(sizeof written / sizeof written[0] == 6, "five code units and the terminator");
  static_assert(sizeof u"a\0b" / sizeof(char16_t) == 4, "an embedded zero is part of the literal");
  // Six rounds, so that the terminator is compared too.
  for (size_t i = 0; i < 6; ++i)
    if (expectInt(u"written unit", written[i], units[i]) || expectInt(u"escaped unit", escaped[i], units[i])) return 1;
  size_t codePoints = 0;
  // Five units go in and four code points come out, because the surrogate pair counts once.
  if (expectInt(u"code points", (U_string::numCodePointsInUtf16Or32Wchars(&codePoints, written, 5), codePoints), 4))
    return 1;
  const std::string utf8 = U_string::toUtf8String(written);
  // The characters take 2, 3, 4 and 3 bytes in UTF-8, 12 in all.
  if (expectInt(u"UTF-8 bytes", utf8.size(), 12) ||
      expectInt(u"UTF-8 text", utf8 == "\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E\xE6\x97\xA5", 1))
    return 1;
  // The caller owns this buffer. The comparison result is kept in status so that the buffer is
  // freed before any return.
  char16_t* back = U_char::newWcsFromUtf8(utf8.c_str());
  int status = testWcscmp(back, written);
  delete[] back;
  const char16_t* interned = U::internString(written);
  // Equal texts must intern to the same pointer, whichever literal they came from; code that
  // compares interned texts by address depends on that.
  return status || testWcscmp(interned, escaped) ||
         expectInt(u"one interned text", interned == U::internString(escaped), 1) ||
         testWcscmp(U_val(written).getWcsPermissive(), units);
}

}  // namespace K_string

// A new test needs a line here besides its definition and its declaration in the header.
U_REGISTER_SELF_TEST(K, testFormatCurrency);
U_REGISTER_SELF_TEST(K, testFormatMs);
U_REGISTER_SELF_TEST(K, testReadCurrency);
U_REGISTER_SELF_TEST(K, testReadMs);
U_REGISTER_SELF_TEST(K_string, testReadTripleDoubleCommaPermissive);
U_REGISTER_SELF_TEST(K_string, testReadMsTimeFormatGeneral);
U_REGISTER_SELF_TEST(K_string, testTypedMicrons);
U_REGISTER_SELF_TEST(K_string, testNewReadNumberArray);
U_REGISTER_SELF_TEST(K_string, testSizeOrMinusOneFromString);
U_REGISTER_SELF_TEST(K_string, testnewFormatMsSfNDigits);
U_REGISTER_SELF_TEST(K_string, testParseHHColonMMColonSSSemicolonFFOptionalPlusRemainder);
U_REGISTER_SELF_TEST(K_string, testReadTime);
U_REGISTER_SELF_TEST(K_string, testReadCommaSeparatedDoubles);
U_REGISTER_SELF_TEST(K_string, testStringLiterals);
