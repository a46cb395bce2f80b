// Number texts: strict reals and integers, rounding readers, prices, number
// lists, direction-marked numbers, typed lengths and the script forms.
#include <catch.hpp>

#include <clocale>
#include <cmath>
#include <string>

#include "k/text/k_number_text.h"
#include "test_support.h"
#include "u/value/u_symbols.h"

namespace {

// REQUIRE ends the test when the value has no text form, so u8 is not reached with a null pointer.
std::string text(const U_val& v) {
  REQUIRE(K_string::scriptText(v));
  return u8(K_string::scriptText(v));
}

// The symbol test comes first so that getSymbolZ is called on symbols alone.
bool isError(const U_val& v) { return v.isSymbol() && v.getSymbolZ() == S::error.get(); }
// The value must be stored as an int: a real 3.0 does not pass for 3. This lets the tests tell
// whole numbers from reals in lists and script forms.
bool isInt(const U_val& v, int32_t expected) { return v.isInt() && v.getIntZ() == expected; }

const U_val kErrorMode(S::kw_errorIfInvalid.get());
const U_val kDefaultMode(S::kw_defaultIfInvalid.get());

}  // namespace

TEST_CASE("Strict reals and the integer readers", "[numberText]") {
  // A status of 0 is success, and the number beside it matters just then. One comma or one point
  // may mark the decimals, but a text with both is refused. Halves round upwards, as floor(x +
  // 0.5) does: 2.5 gives 3 and -2.5 gives -2. The last column is the status of readUintRounding
  // alone.
  struct Case {
    const char16_t* text;
    int strictReal;
    double real;
    int strictInt;
    int32_t integer;
    int rounding;
    int32_t rounded;
    int uint;
  };
  // clang-format off
  const Case cases[] = {
      {u"1,5", 0, 1.5, 1, 0, 0, 2, 0},
      {u" 2 ", 0, 2.0, 0, 2, 0, 2, 0},
      {u"1,234.5", 1, 0, 1, 0, 1, 0, 1},
      {u"1.5x", 1, 0, 1, 0, 1, 0, 1},
      {u"9", 0, 9, 0, 9, 0, 9, 0},
      {u" -3 ", 0, -3, 0, -3, 0, -3, 1},
      {u"1.00009", 0, 1.00009, 1, 0, 0, 1, 0},
      {u"1,00009", 0, 1.00009, 1, 0, 0, 1, 0},
      {u"-1.00009", 0, -1.00009, 1, 0, 0, -1, 1},
      {u"2.5", 0, 2.5, 1, 0, 0, 3, 0},
      {u"-2.5", 0, -2.5, 1, 0, 0, -2, 1},
      {u"1,000.9999", 1, 0, 1, 0, 1, 0, 1},
      {u".9999", 0, 0.9999, 1, 0, 0, 1, 0},
      {u"x.9999", 1, 0, 1, 0, 1, 0, 1},
      {u"-1", 0, -1, 0, -1, 0, -1, 1},
      {u"", 1, 0, 1, 0, 1, 0, 1},
      // Beyond the int range: every integer reader answers the nearest end.
      {u"99999999999", 0, 99999999999.0, 0, INT32_MAX, 0, INT32_MAX, 0},
      {u"-2147483648", 0, -2147483648.0, 0, INT32_MIN, 0, INT32_MIN, 1},
      {u"2147483647", 0, 2147483647.0, 0, INT32_MAX, 0, INT32_MAX, 0},
      // Past the range of doubles: no real, the integer readers' nearest end.
      {u"1e400", 1, 0, 1, 0, 0, INT32_MAX, 0},
      {u"-1e400", 1, 0, 1, 0, 0, INT32_MIN, 1},
      {u"1e308", 0, 1e308, 1, 0, 0, INT32_MAX, 0},
  };
  // clang-format on
  for (const Case& c : cases) {
    INFO(u8(c.text));
    // A failed read must leave its output untouched. The -7 is set beforehand, and as no row of
    // this table expects it, finding it again shows that nothing was written.
    double x = -7;
    CHECK(K_string::readDoubleStrict(&x, c.text) == c.strictReal);
    CHECK(x == (c.strictReal == Ok ? c.real : -7));
    int32_t i = -7;
    // The strict reader refuses a text with decimals, while a whole number outside the range
    // succeeds with the nearest end. It therefore can't be used to detect overflow.
    CHECK(K_string::readIntStrict(&i, c.text) == c.strictInt);
    CHECK(i == (c.strictInt == Ok ? c.integer : -7));
    i = -7;
    CHECK(K_string::readIntRounding(&i, c.text) == c.rounding);
    CHECK(i == (c.rounding == Ok ? c.rounded : -7));
    i = -7;
    CHECK(K_string::readUintRounding(&i, c.text) == c.uint);
  }
  double x = 0;
  int32_t i = 0;
  // The last argument allows text after the number. With false the same input " 1,5 m" fails.
  CHECK(K_string::readDoubleLeading(&x, u" 1,5 m", true) == Ok);
  CHECK(x == 1.5);
  CHECK(K_string::readDoubleLeading(&x, u" 1,5 m", false) == 1);
  CHECK(K_string::readDoubleAllowTrailing(&x, u"2x") == Ok);
  CHECK(K_string::readIntLeading(&i, u"12abc") == Ok);
  CHECK(i == 12);
  CHECK(K_string::readIntOptionalTrailing(&i, u"12abc", false) == 1);
  CHECK(K_string::readNonNegativeInt(&i, u"7") == Ok);
  // The minus sign itself is refused, even though the value would be zero.
  CHECK(K_string::readNonNegativeInt(&i, u"-0") == 1);
  uint32_t h = 0;
  CHECK(K_string::readHexInt(&h, u"  fF10 ") == Ok);
  CHECK(h == 0xFF10);
  // Nine digits are more than 32 bits hold. The read succeeds and the low 32 bits stay, so the
  // leading 1 is lost.
  CHECK(K_string::readHexInt(&h, u"123456789") == Ok);
  CHECK(h == 0x23456789u);
  // Neither a 0x prefix nor a sign is part of the accepted form, and an empty text is a failure,
  // not zero.
  CHECK(K_string::readHexInt(&h, u"0x10") == 1);
  CHECK(K_string::readHexInt(&h, u"-1") == 1);
  CHECK(K_string::readHexInt(&h, u"") == 1);
}

TEST_CASE("Integers beyond the int range read as its nearest end", "[numberText]") {
  constexpr int kFails = 1;
  // Each number column serves a C++ reader and its script form, which must agree. Whole numbers
  // are held to the range by the strict and the rounding readers alike; texts with a decimal part
  // or an exponent fail the strict one. "2147483646.5" rounds up to 2147483647, which still fits,
  // while "2147483647.5" has to be held back.
  struct Case {
    const char16_t* text;
    int strictStatus;
    int32_t strict;   // readIntStrict, readOptionalInt
    int32_t rounded;  // readIntRounding, readInt
    int uintStatus;
    int32_t unsignedValue;  // readUintRounding, readUint
  };
  // clang-format off
  const Case cases[] = {
      {u"2147483647", Ok, INT32_MAX, INT32_MAX, Ok, INT32_MAX},
      {u"2147483648", Ok, INT32_MAX, INT32_MAX, Ok, INT32_MAX},
      {u" +2147483648 ", Ok, INT32_MAX, INT32_MAX, Ok, INT32_MAX},
      {u"3000000000", Ok, INT32_MAX, INT32_MAX, Ok, INT32_MAX},
      {u"99999999999", Ok, INT32_MAX, INT32_MAX, Ok, INT32_MAX},
      {u"-2147483648", Ok, INT32_MIN, INT32_MIN, kFails, 0},
      {u"-2147483649", Ok, INT32_MIN, INT32_MIN, kFails, 0},
      {u"-99999999999", Ok, INT32_MIN, INT32_MIN, kFails, 0},
      // Reals are rounded, then held to the range.
      {u"2147483646.5", kFails, 0, INT32_MAX, Ok, INT32_MAX},
      {u"2147483647.5", kFails, 0, INT32_MAX, Ok, INT32_MAX},
      {u"3000000000,4", kFails, 0, INT32_MAX, Ok, INT32_MAX},
      {u"1e999", kFails, 0, INT32_MAX, Ok, INT32_MAX},
      {u"-2147483648.5", kFails, 0, INT32_MIN, kFails, 0},
      {u"-3e9", kFails, 0, INT32_MIN, kFails, 0},
  };
  // clang-format on
  for (const Case& c : cases) {
    INFO(u8(c.text));
    int32_t i = -7;
    CHECK(K_string::readIntStrict(&i, c.text) == c.strictStatus);
    CHECK(i == (c.strictStatus == Ok ? c.strict : -7));
    i = -7;
    // Every row succeeds here, as being out of range is no failure for the rounding reader.
    CHECK(K_string::readIntRounding(&i, c.text) == Ok);
    CHECK(i == c.rounded);
    i = -7;
    CHECK(K_string::readUintRounding(&i, c.text) == c.uintStatus);
    CHECK(i == (c.uintStatus == Ok ? c.unsignedValue : -7));

    // Inside this loop the name hides the helper function text.
    const U_val text(c.text);
    CHECK(isInt(K_string::readInt(text, kErrorMode), c.rounded));
    const U_val optional = K_string::readOptionalInt(text, kErrorMode);
    // Unreadable text gives undefined here even in error mode. The unsigned reader below answers
    // the error symbol for the same kind of failure, so the two can't be exchanged.
    if (c.strictStatus == Ok) CHECK(isInt(optional, c.strict));
    else CHECK(optional.isUndefined());
    const U_val unsignedValue = K_string::readUint(text, kErrorMode);
    if (c.uintStatus == Ok) CHECK(isInt(unsignedValue, c.unsignedValue));
    else CHECK(isError(unsignedValue));
    // The text is rounded and held to the range first and tested for being positive afterwards, so
    // "1e999" still yields the largest int. Negative results count as missing, not as errors.
    const U_val counting = K_string::readOptionalCountingNumber(text, kErrorMode);
    if (c.rounded > 0) CHECK(isInt(counting, c.rounded));
    else CHECK(counting.isUndefined());
    const U_val nonNegative = K_string::readOptionalNonNegativeInteger(text, kErrorMode);
    if (c.rounded >= 0) CHECK(isInt(nonNegative, c.rounded));
    else CHECK(nonNegative.isUndefined());
  }
  int32_t i = -7;
  CHECK(K_string::readNonNegativeInt(&i, u"2147483648") == Ok);
  CHECK(i == INT32_MAX);
  // Holding to the range also applies when text follows the number.
  CHECK(K_string::readIntLeading(&i, u"-99999999999 apples") == Ok);
  CHECK(i == INT32_MIN);

  // A list of numbers keeps a whole number beyond the range as a real.
  U_array* array = nullptr;
  bool empty = true;
  REQUIRE(K_string::newReadNumberArray(&array, &empty, u"2147483647 2147483648 -2147483648 -2147483649") == Ok);
  // The new array is handed to this value, and no release call follows as it would for a bare
  // pointer.
  U_val held(false, array);
  REQUIRE(array->length() == 4);
  CHECK(isInt(array->elementAsValue(0), INT32_MAX));
  // A double holds 2147483648 exactly, so the comparison can be exact. Lists differ here from the
  // integer readers, which would answer 2147483647.
  CHECK((array->elementAsValue(1).isDouble() && array->elementAsValue(1).getDoubleZ() == 2147483648.0));
  CHECK(isInt(array->elementAsValue(2), INT32_MIN));
  CHECK((array->elementAsValue(3).isDouble() && array->elementAsValue(3).getDoubleZ() == -2147483649.0));
}

TEST_CASE("Prices", "[numberText]") {
  struct Case {
    const char16_t* text;
    int status;
    double value;
  };
  // A minus sign or an opening parenthesis makes the price negative, and "(7" shows that the
  // closing one may be missing. The fraction is kept as written, so "$1.234" is not rounded to
  // cents. A currency sign without digits is a failure.
  const Case cases[] = {{u"-$1.234", 0, -1.234}, {u"($1.234)", 0, -1.234}, {u"1.2", 0, 1.2}, {u"$ 5", 0, 5.0},
                        {u"(7", 0, -7.0},        {u"1,234.00", 1, 0},      {u"", 1, 0},      {u"$", 1, 0}};
  for (const Case& c : cases) {
    INFO(u8(c.text));
    double x = -7;
    CHECK(K_string::readCurrencyText(&x, c.text) == c.status);
    CHECK(x == (c.status == Ok ? c.value : -7));
  }
  CHECK(text(K_string::formatCurrencyDashDollarPenny(U_val(10.999))) == "$11.00");
  // The minus sign goes before the currency sign.
  CHECK(text(K_string::formatCurrencyDashDollarPenny(U_val(-10.999))) == "-$11.00");
  CHECK(text(K_string::formatCurrencyDashPenny(U_val(-10.999))) == "-11.00");
  // Halves round upwards for negative amounts too, here towards zero. Rounding away from zero
  // would print -11.00.
  CHECK(text(K_string::formatCurrencyDashPenny(U_val(-10.995))) == "-10.99");
  // In doubles 0.57 * 100 comes out slightly below 57, so cutting off the decimals would print
  // 0.56. Rounding is what keeps the cent.
  CHECK(text(K_string::formatCurrencyDashPenny(U_val(0.57))) == "0.57");
  // A text is not converted, even when it looks like a number; the formatters answer an empty text
  // for it.
  CHECK(text(K_string::formatCurrencyDashDollarPenny(U_val(u"1"))) == "");
  CHECK(text(K_string::formatCurrencyDashPenny(U_val(u"1"))) == "");
}

TEST_CASE("Lists of numbers", "[numberText]") {
  // Success has two forms: a list with its printed text, or a blank input that sets the empty flag
  // and leaves the pointer null. One bad item, wherever it stands, fails the whole list.
  struct ArrayCase {
    const char16_t* text;
    int status;
    const char* printed;  // null: no array (empty text)
  };
  // clang-format off
  const ArrayCase arrays[] = {
      {u"", 0, nullptr},         {u"  \t ", 0, nullptr},
      {u"a", 1, nullptr},        {u"1a", 1, nullptr},
      {u"1 1a", 1, nullptr},     {u"1.2 1a", 1, nullptr},
      {u"1.2 1-- a", 1, nullptr}, {u"1 -1 999", 0, "1 -1 999"},
      {u"1.0 -1.0e3 999.9", 0, "1.0 -1000.0 999.9"}, {u"1,0 -1,0E3 999,9", 0, "1.0 -1000.0 999.9"},
  };
  // clang-format on
  for (const ArrayCase& c : arrays) {
    INFO(u8(c.text));
    U_array* out = nullptr;
    bool empty = false;
    CHECK(K_string::newReadNumberArray(&out, &empty, c.text) == c.status);
    if (c.status != Ok) continue;
    CHECK(empty == (c.printed == nullptr));
    if (!out) continue;
    U_val value(false, out);
    // Printing shows how the numbers were stored: "999" comes back without decimals, while "1.0"
    // and "-1.0e3" are reals and keep one.
    CHECK(text(K_string::formatNumberArraySpecial(value)) == c.printed);
  }
  U_array* ints = nullptr;
  bool empty = true;
  REQUIRE(K_string::newReadNumberArray(&ints, &empty, u"1 -1 999") == Ok);
  U_val intsValue(false, ints);
  // A number written without a decimal sign is stored as an int, which keeps the list from turning
  // into reals throughout.
  CHECK(ints->elementAsValue(1).isInt());

  // The capacity is the number of values that may be stored. More numbers than that is a success
  // with cutShort set, and an empty text is a success with no values. A comma needs a number on
  // both sides.
  struct CommaCase {
    const char16_t* text;
    size_t capacity;
    int status;
    size_t count;
    bool cutShort;
    double first, second;
  };
  // clang-format off
  const CommaCase commas[] = {
      {u"", 4, 0, 0, false, 0, 0},         {u"10", 4, 0, 1, false, 10, 0},   {u" 10 , 20", 4, 0, 2, false, 10, 20},
      {u" 10 , 20", 1, 0, 1, true, 10, 0}, {u",", 4, 1, 0, false, 0, 0},     {u"1,", 4, 1, 0, false, 0, 0},
      {u"a", 4, 1, 0, false, 0, 0},        {u" 10 , 20a", 4, 1, 0, false, 0, 0},
  };
  // clang-format on
  for (const CommaCase& c : commas) {
    INFO(u8(c.text) << " capacity " << c.capacity);
    // There is room for four values because that is the largest capacity in the table.
    double values[4] = {-7, -7, -7, -7};
    size_t count = 99;
    bool cut = false;
    CHECK(K_string::readCommaSeparatedDoubles(values, c.capacity, &count, &cut, c.text) == c.status);
    if (c.status != Ok) {
      // Nothing may be stored before the whole text is known to be good: in " 10 , 20a" the first
      // number is readable, yet the count and the first slot must stay as they were.
      CHECK((count == 99 && values[0] == -7));
      continue;
    }
    // The count is the number of values stored, not of numbers in the text: two numbers with a
    // capacity of 1 give 1.
    CHECK(count == c.count);
    CHECK(cut == c.cutShort);
    if (c.count > 0) CHECK(values[0] == c.first);
    if (c.count > 1) CHECK(values[1] == c.second);
  }

  struct TripleCase {
    const char16_t* text;
    int status;
    double a, b, c;
  };
  // Spaces alone or a comma with spaces may separate the three numbers. Too few of them fail, and
  // so does anything after the third.
  const TripleCase triples[] = {{u"", 1, 0, 0, 0},
                                {u"1.0", 1, 0, 0, 0},
                                {u"1.0 2.0 3.0", 0, 1, 2, 3},
                                {u"  10   20   30  ", 0, 10, 20, 30},
                                {u"10, 20, 30", 0, 10, 20, 30},
                                {u"1 2 3 x", 1, 0, 0, 0}};
  for (const TripleCase& t : triples) {
    INFO(u8(t.text));
    double a = -7, b = -7, c = -7;
    CHECK(K_string::readTripleDoubleCommaPermissive(&a, &b, &c, t.text) == t.status);
    if (t.status == Ok) CHECK((a == t.a && b == t.b && c == t.c));
    else CHECK(a == -7);
  }
  double a = 0, b = 0;
  // The comma is a decimal sign here, so the text holds 1.5 and 2, whereas "10, 20, 30" above uses
  // it as a separator.
  CHECK(K_string::readTwoDoubles(&a, &b, u" 1,5 2 ") == Ok);
  CHECK((a == 1.5 && b == 2));
  CHECK(K_string::readTwoDoubles(&a, &b, u"1") == 1);
  CHECK(text(K_string::formatNumberArraySpecial(U_val(3))) == "");
  U_val empty0(false, new U_array());
  CHECK(text(K_string::formatNumberArraySpecial(empty0)) == "");
  // A single element that is not a number empties the result, so the valid 1 is not printed
  // either.
  U_val mixed(false, new U_array{U_val(1), U_val(u"x")});
  CHECK(text(K_string::formatNumberArraySpecial(mixed)) == "");
}

TEST_CASE("Numbers marked by a direction, and the first number of a text", "[numberText]") {
  struct Case {
    const char16_t* text;
    int frontBack;
    double fb;
    int leftRight;
    double lr;
  };
  // F and L give a positive number, B and R a negative one, in either case of letter. A number
  // without a letter is refused by the front-back reader, but the left-right reader takes it as if
  // marked R, so " 4 " gives -4.
  const Case cases[] = {{u" F2", 0, 2, 1, 0},  {u"b2,5", 0, -2.5, 1, 0}, {u"L3", 1, 0, 0, 3}, {u"r3", 1, 0, 0, -3},
                        {u" 4 ", 1, 0, 0, -4}, {u"F2x", 1, 0, 1, 0},     {u"", 1, 0, 1, 0}};
  for (const Case& c : cases) {
    INFO(u8(c.text));
    double x = -7;
    CHECK(K_string::readFrontBackNumber(&x, c.text) == c.frontBack);
    CHECK(x == (c.frontBack == Ok ? c.fb : -7));
    // The value goes back to -7 because the first reader may have changed it.
    x = -7;
    CHECK(K_string::readLeftRightNumber(&x, c.text) == c.leftRight);
    CHECK(x == (c.leftRight == Ok ? c.lr : -7));
  }
  // The number begins at the minus sign, at offset 11, and needs no digit before its comma: "-,5"
  // is -0.5. The end pointer lands just behind the 5, at offset 14.
  const char16_t* s = u"size about -,5 in and 12 more";
  const char16_t* end = nullptr;
  double x = 0;
  REQUIRE(K_string::readFirstNumber(&x, &end, s) == Ok);
  CHECK(x == -0.5);
  CHECK(end == s + 14);
  // Passing the end of one read as the start of the next walks through the numbers of a text.
  REQUIRE(K_string::readFirstNumber(&x, &end, end) == Ok);
  CHECK(x == 12);
  // Signs, points and commas without a digit don't make a number.
  CHECK(K_string::readFirstNumber(&x, &end, u"no digits - . ,") == 1);
}

TEST_CASE("Typed lengths", "[numberText]") {
  // A typed length is a whole number of microns with the unit in its first decimal: .1 for inches,
  // .2 for millimeters, .3 for meters and .4 for feet. So 1.5 meters in inches is 1500000 + 0.1.
  const double inches = K_string::typedMicronsFromMeters(1.5, K_string::UnitInches);
  CHECK(inches == 1500000.1);
  CHECK(K_string::typedMicronsUnit(inches) == 1);
  // The unit decimal has to be dropped before converting, or it would add a tenth of a micron. The
  // expected value is written as the same product so that it can be compared exactly.
  CHECK(K_string::metersFromMicrons(inches) == 1500000 * 0.000001);
  U_val shown(false, K_string::newFormatTypedMicrons(inches));
  CHECK(text(shown) == "59.0551\"");
  double back = 0;
  // Four decimals are enough for the way back: 59.0551 inches are 1499999.54 microns, which round
  // to the original 1500000.
  REQUIRE(K_string::readDistance(&back, K_string::scriptText(shown)) == Ok);
  CHECK(back == inches);
  CHECK(K_string::typedMicronsFromMeters(0.1, K_string::UnitMillimeters) == 100000.2);

  // Unit letters may be in either case, a comma may mark the decimals, and text after the unit is
  // ignored. Without a unit the size of the number decides: 5 is read as inches, 5 * 25400 =
  // 127000 microns, but 150 as millimeters.
  struct Case {
    const char16_t* text;
    double typed;
    const char* shown;
  };
  // clang-format off
  const Case cases[] = {
      {u"100mm 10 tubes", 100000.2, "100mm"}, {u"100MM", 100000.2, "100mm"}, {u"2m", 2000000.3, "2m"},
      {u"1,5 M", 1500000.3, "1.5m"},          {u"10ft", 3048000.4, "10'"},    {u"10'", 3048000.4, "10'"},
      {u"3\"", 76200.1, "3\""},               {u"150", 150000.2, "150mm"},    {u"5", 127000.1, "5\""},
  };
  // clang-format on
  for (const Case& c : cases) {
    INFO(u8(c.text));
    double typed = 0;
    REQUIRE(K_string::readDistance(&typed, c.text) == Ok);
    CHECK(typed == c.typed);
    CHECK(text(K_string::formatTypedMicrons(U_val(typed))) == c.shown);
  }
  double typed = -7;
  // Nothing to read, or a length past the range of doubles (found by the
  // show-tables fuzz target: a part size of 1e400 was written as "inf\"").
  for (const char16_t* unreadable : {u"banana", u"1e400", u"1e400mm", u"1e305m", u"-1e400\""}) {
    INFO(u8(unreadable));
    // Testing the parsed number alone is not enough: 1e305 fits a double, but a million times as
    // many microns does not. The converted length must be finite too.
    CHECK(K_string::readDistance(&typed, unreadable) == 1);
    CHECK(typed == -7);
  }
  double a = -7, b = -7, c = -7;
  // The first number is readable, but a failure on the second must leave it unwritten.
  CHECK(K_string::readTripleDoubleCommaPermissive(&a, &b, &c, u"1 1e400 2") == 1);
  CHECK(a == -7);
  CHECK(K_string::readTripleDoubleCommaPermissive(&a, &b, &c, u"1 1e300 2") == Ok);
  CHECK(b == 1e300);

  // The feet factor is 12 × 0.0254 as computed in reals.
  REQUIRE(K_string::readDistance(&typed, u"1ft") == Ok);
  // The product lies a hair below 304800, and adding 0.5 before floor brings it to that whole
  // number, so the result is 304800.4.
  CHECK(typed == std::floor(0.30479999999999996 * 1000000 + 0.5) + 0.4);

  // 0.03175 meters are 1.25 inches, already a whole number of hundredths, so rounding must not
  // shift what is shown. A length in millimeters, as in the check after the next, passes through
  // unchanged.
  const double hundredth =
      K_string::roundTypedMicronsToHundredthInch(K_string::typedMicronsFromMeters(0.03175, K_string::UnitInches));
  CHECK(text(K_string::formatTypedMicrons(U_val(hundredth))) == "1.25\"");
  CHECK(K_string::roundTypedMicronsToHundredthInch(100000.2) == 100000.2);

  // Halfway between two tenths the smaller unit wins.
  CHECK(K_string::typedMicronsUnit(7.25) == 2);  // 0.25 is exactly between 0.2 and 0.3
  // The nearest of the four unit decimals is chosen, so inexact doubles still find their unit.
  // Values outside .1 to .4 go to the closer end: 7.9 is taken as feet and 7.0 as inches.
  CHECK(K_string::typedMicronsUnit(7.12) == 1);
  CHECK(K_string::typedMicronsUnit(7.33) == 3);
  CHECK(K_string::typedMicronsUnit(7.9) == 4);
  CHECK(K_string::typedMicronsUnit(7.0) == 1);

  struct Size {
    const char16_t* text;
    double meters;
  };
  // The result is in meters, and -1.0 stands for a text that can't be read. The expected sizes are
  // spelled as microns times 0.000001 because they are compared exactly.
  const Size sizes[] = {{u"", -1.0},
                        {u"banana", -1.0},
                        {u"3\"", 76200 * 0.000001},
                        {u"100mm", 100000 * 0.000001},
                        {u"150", 150000 * 0.000001},
                        {u"5", 127000 * 0.000001}};
  for (const Size& s : sizes) {
    INFO(u8(s.text));
    CHECK(K_string::sizeOrMinusOneFromString(s.text) == s.meters);
  }
  CHECK(K_string::sizeOrMinusOneFromString(u"150") == 0.15);
  // A null text is treated like an unreadable one.
  CHECK(K_string::sizeOrMinusOneFromString(nullptr) == -1.0);
  CHECK(K_string::alwaysMinusOne() == -1.0);
  CHECK(K_string::isNonNegative(0.0));
  // NaN compares false with everything, so the test has to be written as one that NaN fails.
  CHECK_FALSE(K_string::isNonNegative(NAN));
  CHECK_FALSE(K_string::isNonNegative(-0.5));

  char16_t buffer[16];
  // The unit numbers are those of typed lengths, 4 for feet and 3 for meters, and the last
  // argument adds the unit's letters. 10 meters are 32.8 feet, shown as 33.
  K_string::formatDistanceFeetOrMeters(buffer, 16, 10, 4, true);
  CHECK(u8(buffer) == "33ft");
  K_string::formatDistanceFeetOrMeters(buffer, 16, 10, 3, true);
  CHECK(u8(buffer) == "10m");
  K_string::formatDistanceFeetOrMeters(buffer, 16, 10, 4, false);
  CHECK(u8(buffer) == "33");
  // Rounding goes to the nearest whole number, below zero too: cutting off the decimals would show
  // -2m.
  K_string::formatDistanceFeetOrMeters(buffer, 16, -2.6, 3, true);
  CHECK(u8(buffer) == "-3m");
}

TEST_CASE("Script forms of the number texts", "[numberText]") {
  // A real without a fraction prints like an int, while 2.5 keeps its decimals.
  CHECK(text(K_string::formatNumberDecimalOptional(U_val(3.0))) == "3");
  CHECK(text(K_string::formatNumberDecimalOptional(U_val(2.5))) == "2.5");
  CHECK(text(K_string::formatNumberDecimalOptional(U_val(u"2"))) == "");
  CHECK(text(K_string::formatNumberRound0(U_val(2.5))) == "3");
  CHECK(text(K_string::formatNumberRound0(U_val(-2.5))) == "-2");
  CHECK(text(K_string::formatNumberRound0(U_val(7))) == "7");
  CHECK(text(K_string::formatNumberRound0(U_val(1e12))) == "-2147483648");
  CHECK(text(K_string::formatNumberZeroOptional(U_val(0))) == "");
  // NaN is left blank just as zero is.
  CHECK(text(K_string::formatNumberZeroOptional(U_val(NAN))) == "");
  CHECK(text(K_string::formatNumberZeroOptional(U_val(4))) == "4");
  // A symbol is no length, so an error passed on from a reader prints as nothing.
  CHECK(text(K_string::formatTypedMicrons(U_val(S::error.get()))) == "");

  // Default mode replaces an unreadable price with 0.0, which looks the same as a real price of
  // zero. Callers that must tell them apart need the error mode.
  CHECK(K_string::readCurrency(U_val(u""), kDefaultMode).getDoubleZ() == 0.0);
  CHECK(isError(K_string::readCurrency(U_val(u""), kErrorMode)));
  CHECK(K_string::readCurrency(U_val(u"1.2"), kErrorMode).getDoubleZ() == 1.2);
  CHECK(K_string::readCurrency(U_val(u"($1.234)"), kErrorMode).getDoubleZ() == -1.234);
  CHECK(K_string::readInt(U_val(u"1,00009"), kErrorMode).getIntZ() == 1);
  CHECK(K_string::readInt(U_val(u"-1.00009"), kErrorMode).getIntZ() == -1);
  CHECK(isError(K_string::readInt(U_val(u"1,000.9999"), kErrorMode)));
  CHECK(K_string::readInt(U_val(u"1,000.9999"), kDefaultMode).getIntZ() == 0);
  CHECK(K_string::readUint(U_val(u".9999"), kErrorMode).getIntZ() == 1);
  CHECK(K_string::readUint(U_val(u".9999"), kDefaultMode).getIntZ() == 1);
  CHECK(K_string::readUint(U_val(u"x.9999"), kDefaultMode).getIntZ() == 0);
  CHECK(isError(K_string::readUint(U_val(u"-1"), kErrorMode)));
  CHECK(K_string::readDouble(U_val(u"1,5"), kErrorMode).getDoubleZ() == 1.5);
  // The argument must be a text: a value that is already a number is an error.
  CHECK(isError(K_string::readDouble(U_val(7), kErrorMode)));
  // The optional readers separate two failures in error mode: a text that doesn't fit gives
  // undefined, while a value that is no text, such as the 2 passed to several of them below, gives
  // the error symbol.
  CHECK(K_string::readOptionalDouble(U_val(u"x"), kErrorMode).isUndefined());
  CHECK(K_string::readOptionalInt(U_val(u"2.5"), kErrorMode).isUndefined());
  CHECK(K_string::readOptionalInt(U_val(u"25"), kErrorMode).getIntZ() == 25);
  CHECK(K_string::readOptionalCurrency(U_val(u"$3"), kErrorMode).getDoubleZ() == 3.0);
  CHECK(K_string::readOptionalCountingNumber(U_val(u"0"), kErrorMode).isUndefined());
  // Rounding comes before the test for a positive number, so 2.6 counts as 3.
  CHECK(K_string::readOptionalCountingNumber(U_val(u"2.6"), kErrorMode).getIntZ() == 3);
  CHECK(isError(K_string::readOptionalCountingNumber(U_val(2), kErrorMode)));
  CHECK(K_string::readOptionalNonNegativeInteger(U_val(u"0"), kErrorMode).getIntZ() == 0);
  CHECK(K_string::readOptionalNonNegativeInteger(U_val(u"-1"), kErrorMode).isUndefined());
  CHECK(isError(K_string::readOptionalNonNegativeInteger(U_val(2), kErrorMode)));
  CHECK(K_string::readOptionalNumberArray(U_val(u"  "), kErrorMode).isUndefined());
  // Unlike the optional readers of single numbers, the list reader reports unreadable text as an
  // error when asked to. Undefined is then left for blank input.
  CHECK(isError(K_string::readOptionalNumberArray(U_val(u"1a"), kErrorMode)));
  CHECK(K_string::readOptionalNumberArray(U_val(u"1a"), kDefaultMode).isUndefined());
  CHECK(K_string::readOptionalNumberArray(U_val(u"1 2"), kErrorMode).isArray());
  CHECK(K_string::readOptionalTypedMicrons(U_val(u"2m"), kErrorMode).getDoubleZ() == 2000000.3);
  CHECK(K_string::readOptionalTypedMicrons(U_val(u"x"), kErrorMode).isUndefined());
  CHECK(isError(K_string::readOptionalTypedMicrons(U_val(2), kErrorMode)));

  double x = -7;
  // Ints are converted, and texts held by an array are read as well. Texts are read strictly, so
  // "1,5 m" fails.
  CHECK((K_string::doubleFromVal(&x, U_val(2)) == Ok && x == 2.0));
  U_val commaText(false, U_array::newStringFromWcs(u"1,5"));
  CHECK((K_string::doubleFromVal(&x, commaText) == Ok && x == 1.5));
  CHECK(K_string::doubleFromVal(&x, U_val(u"1,5 m")) == 1);
  CHECK(K_string::doubleFromVal(&x, U_val(S::error.get())) == 1);
  // The two failures before this line must have left the 1.5 from the last good read in place.
  CHECK(x == 1.5);
}

TEST_CASE("Numbers read the same under a comma-decimal locale", "[numberText]") {
  const char* old = setlocale(LC_ALL, nullptr);
  // The name is copied because a later setlocale call may overwrite the string that the query
  // returned.
  std::string saved = old ? old : "C";
  // Either locale writes decimals with a comma. When neither is installed, the numeric part is set
  // to "C" and the checks still run, though without a comma locale.
  if (!setlocale(LC_ALL, "de_DE.UTF-8") && !setlocale(LC_ALL, "fr_FR.UTF-8")) setlocale(LC_NUMERIC, "C");
  double x = 0;
  // Parsing that followed the locale would stop at the point and see just the 2.
  CHECK((K_string::readDoubleStrict(&x, u"2.5") == Ok && x == 2.5));
  CHECK(text(K_string::formatCurrencyDashPenny(U_val(2.5))) == "2.50");
  int32_t ms = 0;
  // The text is in seconds, so 1.25 gives 1250 milliseconds; losing the fraction to the locale
  // would give 1000.
  CHECK((K_string::readMsTimeFormatGeneral(&ms, u"1.25") == Ok && ms == 1250));
  // The locale belongs to the whole process, so it is put back for the tests that run afterwards.
  setlocale(LC_ALL, saved.c_str());
}
