// Bounded conversion of the number at the start of a wide text. Only a short
// prefix takes part, so a caller may point into a long text without cost, and
// the "C" locale is used so that a comma-decimal process locale cannot change
// what a file means.
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "u/text/u_c_locale.h"
#include "u/text/u_char.h"

namespace U_char {

namespace {

constexpr size_t maxNumberUnits = 22;

// The narrow copy of a number's text: units up to '9' (and 'e', 'E' for
// reals), stopping at the first other unit or after maxNumberUnits.
struct NumberText {
  const char16_t* start;
  char narrow[maxNumberUnits + 1];

  NumberText(const char16_t* text, bool allowExponent) {
    start = text;
    while (isWhitespace(*start)) ++start;
    size_t n = 0;
    while (n < maxNumberUnits) {
      char16_t c = start[n];
      bool copies = c != 0 && (c <= u'9' || (allowExponent && (c == u'e' || c == u'E')));
      if (!copies) break;
      narrow[n++] = static_cast<char>(c);
    }
    narrow[n] = 0;
  }

  void setEnd(const char16_t* text, const char* convertedEnd, const char16_t** end) const {
    if (!end) return;
    size_t converted = static_cast<size_t>(convertedEnd - narrow);
    *end = converted == 0 ? text : start + converted;
  }
};

// A plain decimal (sign, digits, point, digits; no exponent) of at most 15
// digits: the digits and the power of ten are both exact doubles, so their
// quotient rounds once, to the double strtod gives. False for anything else.
bool readPlainDecimal(const char* text, double* value, size_t* used) {
  static constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                            1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  size_t i = 0;
  const bool negative = text[0] == '-';
  if (text[0] == '-' || text[0] == '+') ++i;
  uint64_t digits = 0;
  int count = 0, fraction = 0;
  for (bool point = false;; ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      if (++count > 15) return false;
      digits = digits * 10 + uint64_t(c - '0');
      fraction += point;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (count == 0 || text[i] == 'e' || text[i] == 'E') return false;
  const double magnitude = double(digits) / kPowersOfTen[fraction];
  *value = negative ? -magnitude : magnitude;
  *used = i;
  return true;
}

}  // namespace

double fastWcstod(const char16_t* text, const char16_t** end) {
  if (!text) {
    if (end) *end = nullptr;
    return 0;
  }
  NumberText number(text, true);
  double plain = 0;
  size_t used = 0;
  if (readPlainDecimal(number.narrow, &plain, &used)) {
    number.setEnd(text, number.narrow + used, end);
    return plain;
  }
  char* convertedEnd = number.narrow;
  double value = strtod_l(number.narrow, &convertedEnd, U::cLocale());
  number.setEnd(text, convertedEnd, end);
  return value;
}

double wholeWcstod(const char16_t* text, size_t units) {
  char inlineBuffer[64];
  std::string longText;
  char* narrow = inlineBuffer;
  if (units >= sizeof inlineBuffer) {
    longText.resize(units);
    narrow = longText.data();
  }
  for (size_t i = 0; i < units; ++i) narrow[i] = text[i] < 128 ? static_cast<char>(text[i]) : '?';
  narrow[units] = 0;
  return strtod_l(narrow, nullptr, U::cLocale());
}

int32_t fastWcstoi(const char16_t* text, const char16_t** end) {
  if (!text) {
    if (end) *end = nullptr;
    return 0;
  }
  NumberText number(text, false);
  char* convertedEnd = number.narrow;
  long value = strtol_l(number.narrow, &convertedEnd, 10, U::cLocale());
  number.setEnd(text, convertedEnd, end);
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

}  // namespace U_char
