// Readers of integers, reals, prices and number lists. Reals are scanned from
// a working copy in which every ',' is a '.'; integers where they stand.
#include <cmath>

#include "k/text/k_number_text.h"
#include "u/text/u_char.h"
#include "u/text/u_string.h"

namespace K_string {

namespace {

constexpr size_t kWorkUnits = 32;      // one number, terminator included
constexpr size_t kWideWorkUnits = 96;  // two or three numbers

// A working copy, cut to the buffer, in which a decimal comma reads as a point.
template <size_t N>
void copyCommaAsPoint(char16_t (&copy)[N], const char16_t* text) {
  U_string::copyReplacingWchar(copy, N, text, u',', u'.');
}

// A real at the start of the text (after white space); *end in the copy's
// terms is returned as the offset from the number's text.
int scanReal(double* out, const char16_t* text, bool allowTrailing, size_t* endOffset = nullptr) {
  if (!text) return 1;
  text = U_string::skipWhitespace(text);
  char16_t copy[kWorkUnits];
  copyCommaAsPoint(copy, text);
  const char16_t* end = nullptr;
  const double x = U_char::fastWcstod(copy, &end);
  if (end == copy || (!allowTrailing && !U_string::isAllWhitespace(end))) return 1;
  *out = x;
  if (endOffset) *endOffset = static_cast<size_t>(end - copy);
  return Ok;
}

// Whether the digits from start to end stand for a value outside the int
// range, which the scanner has clamped to its nearest end.
bool clampedInt(const char16_t* start, const char16_t* end) {
  start = U_string::skipWhitespace(start);
  const bool negative = *start == u'-';
  if (*start == u'-' || *start == u'+') ++start;
  int64_t v = 0;
  for (; start < end; ++start)
    if ((v = v * 10 + (*start - u'0')) > int64_t(INT32_MAX) + 1) return true;
  return negative ? v > int64_t(INT32_MAX) + 1 : v > INT32_MAX;
}

// A strict (or leading) integer; *clamped tells a value beyond the int range,
// which is answered as the nearest end of the range.
int scanInt(int32_t* out, const char16_t* text, bool allowTrailing, bool* clamped = nullptr) {
  if (!text) return 1;
  const char16_t* end = nullptr;
  const int32_t v = U_char::fastWcstoi(text, &end);
  if (end == text || (!allowTrailing && !U_string::isAllWhitespace(end))) return 1;
  *out = v;
  if (clamped) *clamped = clampedInt(text, end);
  return Ok;
}

// floor(x + 0.5), held to the int range so that a huge real never reads as a
// number of the other sign; NaN fails.
int roundIntoRange(int32_t* out, double x) {
  const double r = std::floor(x + 0.5);
  if (std::isnan(r)) return 1;
  *out = r >= double(INT32_MAX) ? INT32_MAX : r <= double(INT32_MIN) ? INT32_MIN : static_cast<int32_t>(r);
  return Ok;
}

bool holds(const char16_t* text, char16_t c) {
  for (; *text; ++text)
    if (*text == c) return true;
  return false;
}

}  // namespace

int readDoubleStrict(double* out, const char16_t* text) {
  // A real past the range of doubles ("1e400") is no number: kept as
  // infinity it would be written as a text that reads as nothing. (The
  // integer readers below hold it to their range instead.)
  double x = 0;
  if (scanReal(&x, text, false) != Ok || !std::isfinite(x)) return 1;
  *out = x;
  return Ok;
}
int readDoubleLeading(double* out, const char16_t* text, bool allowTrailing) {
  return scanReal(out, text, allowTrailing);
}
int readDoubleAllowTrailing(double* out, const char16_t* text) { return scanReal(out, text, true); }

int readIntOptionalTrailing(int32_t* out, const char16_t* text, bool allowTrailing) {
  return scanInt(out, text, allowTrailing);
}
int readIntStrict(int32_t* out, const char16_t* text) { return readIntOptionalTrailing(out, text, false); }
int readIntLeading(int32_t* out, const char16_t* text) { return readIntOptionalTrailing(out, text, true); }
int readIntStrictInRange(int32_t* out, const char16_t* text) {
  int32_t v = 0;
  bool clamped = false;
  if (scanInt(&v, text, false, &clamped) != Ok || clamped) return 1;
  *out = v;
  return Ok;
}

int readIntRounding(int32_t* out, const char16_t* text) {
  if (readIntStrict(out, text) == Ok) return Ok;
  double x = 0;
  if (scanReal(&x, text, false) != Ok) return 1;
  return roundIntoRange(out, x);
}

int readUintRounding(int32_t* out, const char16_t* text) {
  if (!text) return 1;
  if (!holds(text, u'-') && readIntStrict(out, text) == Ok) return Ok;
  double x = 0;
  if (scanReal(&x, text, false) != Ok || !(x >= 0)) return 1;
  return roundIntoRange(out, x);
}

int readNonNegativeInt(int32_t* out, const char16_t* text) {
  if (!text || holds(text, u'-')) return 1;
  return readIntStrict(out, text);
}

int readHexInt(uint32_t* out, const char16_t* text) {
  if (!text) return 1;
  const char16_t* p = U_string::skipWhitespace(text);
  uint32_t v = 0;
  const char16_t* start = p;
  for (;; ++p) {
    const char16_t c = *p;
    uint32_t digit = 0;
    if (c >= u'0' && c <= u'9') digit = c - u'0';
    else if (c >= u'a' && c <= u'f') digit = c - u'a' + 10;
    else if (c >= u'A' && c <= u'F') digit = c - u'A' + 10;
    else break;
    v = v * 16 + digit;
  }
  if (p == start || !U_string::isAllWhitespace(p)) return 1;
  *out = v;
  return Ok;
}

int readCurrencyText(double* out, const char16_t* text) {
  if (!text) return 1;
  char16_t copy[kWorkUnits];
  size_t n = 0;
  for (size_t i = 0; i + 1 < kWorkUnits && text[i]; ++i) {
    const char16_t c = text[i] == u'(' ? u'-' : text[i];
    if (c != u'$' && c != u')') copy[n++] = c;
  }
  copy[n] = 0;
  return readDoubleStrict(out, copy);
}

int readFirstNumber(double* out, const char16_t** end, const char16_t* text) {
  if (!text) return 1;
  auto isDigit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
  const char16_t* p = U_string::skipWhitespace(text);
  for (; *p; ++p) {
    const bool mark = *p == u',' || *p == u'.';
    if (isDigit(*p) || ((mark || *p == u'-') && isDigit(p[1])) ||
        (*p == u'-' && (p[1] == u',' || p[1] == u'.') && isDigit(p[2])))
      break;
  }
  if (!*p) return 1;
  size_t offset = 0;
  if (scanReal(out, p, true, &offset) != Ok) return 1;
  if (end) *end = p + offset;
  return Ok;
}

namespace {

// n reals, each after optional white space, and nothing but white space after.
int readReals(double* out[], int n, const char16_t* text) {
  if (!text) return 1;
  char16_t copy[kWideWorkUnits];
  copyCommaAsPoint(copy, text);
  double values[3];
  const char16_t* p = copy;
  for (int i = 0; i < n; ++i) {
    const char16_t* end = nullptr;
    values[i] = U_char::fastWcstod(p, &end);
    if (end == p || !std::isfinite(values[i])) return 1;
    p = end;
  }
  if (!U_string::isAllWhitespace(p)) return 1;
  for (int i = 0; i < n; ++i) *out[i] = values[i];
  return Ok;
}

int readMarked(double* out, const char16_t* text, char16_t plus, char16_t minus, bool bareIsMinus) {
  if (!text) return 1;
  const char16_t* p = U_string::skipWhitespace(text);
  const char16_t c = U_char::toUpperAscii(*p);
  double x = 0;
  if (c == plus || c == minus) {
    if (readDoubleStrict(&x, p + 1) != Ok) return 1;
    *out = c == plus ? x : -x;
    return Ok;
  }
  if (!bareIsMinus || readDoubleStrict(&x, p) != Ok) return 1;
  *out = -x;
  return Ok;
}

}  // namespace

int readTwoDoubles(double* a, double* b, const char16_t* text) {
  double* out[] = {a, b};
  return readReals(out, 2, text);
}

int readTripleDoubleCommaPermissive(double* a, double* b, double* c, const char16_t* text) {
  double* out[] = {a, b, c};
  return readReals(out, 3, text);
}

int readFrontBackNumber(double* out, const char16_t* text) { return readMarked(out, text, u'F', u'B', false); }
int readLeftRightNumber(double* out, const char16_t* text) { return readMarked(out, text, u'L', u'R', true); }

int readCommaSeparatedDoubles(double* values, size_t capacity, size_t* count, bool* cutShort, const char16_t* text) {
  if (!text || U_string::isAllWhitespace(text)) {
    *count = 0;
    *cutShort = false;
    return Ok;
  }
  // Two passes: nothing is stored unless every part reads.
  for (int pass = 0; pass < 2; ++pass) {
    size_t parts = 0;
    for (const char16_t* p = text;; ++parts) {
      const char16_t* stop = p;
      while (*stop && *stop != u',') ++stop;
      char16_t part[kWorkUnits];
      size_t n = 0;
      for (; n + 1 < kWorkUnits && p + n < stop; ++n) part[n] = p[n];
      part[n] = 0;
      double x = 0;
      if (readDoubleStrict(&x, part) != Ok) return 1;
      if (pass == 1 && parts < capacity) values[parts] = x;
      if (!*stop) {
        ++parts;
        break;
      }
      p = stop + 1;
    }
    if (pass == 1) {
      *count = parts < capacity ? parts : capacity;
      *cutShort = parts > capacity;
    }
  }
  return Ok;
}

int newReadNumberArray(U_array** out, bool* empty, const char16_t* text) {
  if (!text) text = u"";
  U_array* array = nullptr;
  for (const char16_t* p = U_string::skipWhitespace(text); *p; p = U_string::skipWhitespace(p)) {
    char16_t word[kWorkUnits];
    size_t n = 0;
    for (; *p && !U_char::isWhitespace(*p); ++p)
      if (n + 1 < kWorkUnits) word[n++] = *p >= u'A' && *p <= u'Z' ? *p - u'A' + u'a' : *p;
    word[n] = 0;
    int32_t i = 0;
    double x = 0;
    if (!array) array = new U_array();
    bool clamped = false;
    // A word beyond the int range keeps its value as a real.
    if (scanInt(&i, word, false, &clamped) == Ok && !clamped) array->pushInt(i);
    else if (readDoubleStrict(&x, word) == Ok) array->pushDouble(x);
    else {
      U_array::release(array);
      return 1;
    }
  }
  *out = array;
  *empty = array == nullptr;
  return Ok;
}

int doubleFromVal(double* out, const U_val& value) {
  if (value.isDouble() || value.isInt()) return value.doublePermissive(out);
  const char16_t* text = scriptText(value);
  return text ? readDoubleStrict(out, text) : 1;
}

bool isNonNegative(double x) { return x >= 0; }
double alwaysMinusOne() { return -1.0; }

}  // namespace K_string
