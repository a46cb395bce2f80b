// Strict integer and real scanning for the K_string text services.
#include "k/k_string_scan.h"

#include <climits>
#include <cmath>

#include "u/u_char.h"

namespace K_stringScan {

namespace {

const char16_t* skipWhite(const char16_t* p) {
  while (U_char::isWhitespace(*p)) ++p;
  return p;
}

bool onlyWhiteFrom(const char16_t* p) { return *skipWhite(p) == 0; }

int hexDigitValue(char16_t c) {
  if (U_char::isDigit(c)) return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  return c - u'A' + 10;
}

}  // namespace

int readStrictInt(const char16_t* text, int32_t* out) {
  if (!text) return 1;
  const char16_t* p = skipWhite(text);
  bool negative = false;
  if (*p == u'-' || *p == u'+') negative = *p++ == u'-';
  if (!U_char::isDigit(*p)) return 1;
  // Accumulated as a magnitude so that INT32_MIN reads and nothing overflows.
  int64_t magnitude = 0;
  for (; U_char::isDigit(*p); ++p) {
    magnitude = magnitude * 10 + (*p - u'0');
    if (magnitude > int64_t(INT32_MAX) + 1) return 1;
  }
  if (!onlyWhiteFrom(p)) return 1;
  int64_t value = negative ? -magnitude : magnitude;
  if (value > INT32_MAX) return 1;
  *out = static_cast<int32_t>(value);
  return 0;
}

int readHexInt(const char16_t* text, uint32_t* out) {
  if (!text) return 1;
  const char16_t* p = skipWhite(text);
  if (!U_char::isHexDigit(*p)) return 1;
  uint32_t value = 0;
  for (; U_char::isHexDigit(*p); ++p) value = value * 16u + uint32_t(hexDigitValue(*p));
  if (!onlyWhiteFrom(p)) return 1;
  *out = value;
  return 0;
}

int readStrictDouble(const char16_t* text, double* out) {
  if (!text) return 1;
  // The scanner looks at a bounded working copy, commas read as points.
  char16_t copy[32];
  const char16_t* p = skipWhite(text);
  size_t n = 0;
  for (; p[n] && n < 31; ++n) copy[n] = p[n] == u',' ? u'.' : p[n];
  copy[n] = 0;
  const char16_t* end = copy;
  double value = U_char::fastWcstod(copy, &end);
  if (end == copy) return 1;
  bool digitSeen = false;
  for (const char16_t* q = copy; q < end; ++q) digitSeen = digitSeen || U_char::isDigit(*q);
  if (!digitSeen || !onlyWhiteFrom(end)) return 1;
  // Whatever the copy cut off must be white space too.
  if (p[n] && !onlyWhiteFrom(p + n)) return 1;
  *out = value;
  return 0;
}

int readIntRounding(const char16_t* text, int32_t* out) {
  if (readStrictInt(text, out) == 0) return 0;
  double x = 0.0;
  if (readStrictDouble(text, &x) != 0) return 1;
  double r = std::floor(x + 0.5);
  // Converting an out-of-range real is undefined: map it to INT32_MIN first.
  *out = (r >= double(INT32_MIN) && r <= double(INT32_MAX)) ? static_cast<int32_t>(r) : INT32_MIN;
  return 0;
}

}  // namespace K_stringScan
