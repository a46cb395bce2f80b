// Reals as the texts that tables and reports show: seconds, money, two
// decimals, plain numbers, and the check mark. Reals print as the value
// writer prints them (15 significant digits, tidied), never through the
// process locale.
#include <cmath>
#include <cstdint>

#include "u/math/u_math_scalar.h"
#include "u/text/u_short_text.h"
#include "u/text/u_string.h"
#include "u/text/u_time_text.h"

namespace U_string {

namespace {

// The display form of a real: "nan", "inf", "-inf", or the tidied "%#.15g".
void appendReal(U_shortText* text, double value) {
  if (std::isnan(value)) return text->append(u"nan");
  if (std::isinf(value)) return text->append(value < 0 ? u"-inf" : u"inf");
  char16_t printed[32];
  char16_t tidy[32];
  size_t length = 0;
  U_string::formatDouble15g(printed, 32, value);
  if (U_string::tidyNumberText(tidy, 32, &length, printed) == Ok) return text->append(tidy, length);
  text->append(printed);
}

// Rounded half up to two decimals; a text with a point gets zeros until two
// digits follow it ("5.0" becomes "5.00"), exponent forms are left alone.
void appendTwoDecimals(U_shortText* text, double value) {
  const size_t start = text->length();
  appendReal(text, U_math::roundToDecimals(value, 2));
  const char16_t* s = text->wcs() + start;
  size_t n = text->length() - start, point = 0;
  while (point < n && s[point] != u'.') ++point;
  if (point == n) return;
  for (size_t after = n - point - 1; after < 2; ++after) text->append(u'0');
}

U_shortText seconds(int64_t ms, bool* negative) {
  if (negative) *negative = ms < 0;
  U_shortText text;
  appendReal(&text, static_cast<double>(ms) * 0.001);
  return text;
}

}  // namespace

U_array* newFormatMsAsSeconds(int64_t ms, bool* negative) { return seconds(ms, negative).newArray(); }

int formatMsAsSecondsIntoBuffer(char16_t* buffer, size_t capacity, int64_t ms, bool* negative) {
  return seconds(ms, negative).copyIntoBuffer(buffer, capacity);
}

// A NaN has no sign to show: it prints as "$nan".
U_array* newFormatMoney(double value) {
  U_shortText text;
  const bool negative = value < 0;
  text.append(negative ? u"-$" : u"$");
  appendTwoDecimals(&text, negative ? -value : value);
  return text.newArray();
}

U_array* newFormatTwoDecimals(double value) {
  U_shortText text;
  appendTwoDecimals(&text, value);
  return text.newArray();
}

U_array* newFormatNumber(double value) {
  U_shortText text;
  // Only a value inside the 64-bit range may be converted to an integer;
  // NaN and the rest stay reals.
  const bool fits64 = value >= -9223372036854775808.0 && value < 9223372036854775808.0;
  const int64_t floor = fits64 ? static_cast<int64_t>(std::floor(value)) : 0;
  if (fits64 && static_cast<double>(floor) == value && floor >= INT32_MIN && floor <= INT32_MAX) {
    if (floor < 0) text.append(u'-');
    text.appendDigits(floor < 0 ? 0 - static_cast<uint64_t>(floor) : static_cast<uint64_t>(floor), 1);
  } else {
    appendReal(&text, value);
  }
  return text.newArray();
}

U_array* newCheckMark(bool flag) { return new U_array(flag ? u" \u2713" : u""); }

}  // namespace U_string
