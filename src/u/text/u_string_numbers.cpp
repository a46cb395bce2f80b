// Printing a real with 15 significant digits and tidying that print into the
// short form the value writer shows ("2.6", "1.0e-5"), which always reads
// back as a real.
#include <cstdio>
#include <string>

#include "u/text/u_c_locale.h"
#include "u/text/u_string.h"

namespace U_string {

namespace {

// The parts of a printed number: [-]digits[.digits][e[+|-]digits].
struct NumberParts {
  bool negative = false;
  std::u16string integer, fraction, exponent;
  bool negativeExponent = false;
  bool hasExponent = false;

  bool parse(const char16_t* p) {
    auto digits = [&p](std::u16string* into) {
      while (U_char::isDigit(*p)) into->push_back(*p++);
    };
    if (*p == u'-') negative = true, ++p;
    digits(&integer);
    if (*p == u'.') ++p, digits(&fraction);
    if (*p == u'e' || *p == u'E') {
      hasExponent = true;
      ++p;
      if (*p == u'+' || *p == u'-') negativeExponent = *p++ == u'-';
      digits(&exponent);
      if (exponent.empty()) return false;
    }
    return *p == 0 && !(integer.empty() && fraction.empty());
  }
};

void dropLeadingZeros(std::u16string* digits) {
  size_t first = digits->find_first_not_of(u'0');
  digits->erase(0, first == std::u16string::npos ? digits->size() : first);
}

std::u16string tidied(NumberParts parts) {
  std::u16string text = parts.negative ? u"-" : u"";
  dropLeadingZeros(&parts.integer);
  // 15 digits before the point and none after it: the print lost its
  // fraction, so show it as an exponent form that still reads as a real.
  if (!parts.hasExponent && parts.fraction.empty() && parts.integer.size() >= 15) {
    text += parts.integer.substr(0, 1) + u"." + parts.integer.substr(1) + u"e";
    for (char c : std::to_string(parts.integer.size() - 1)) text.push_back(char16_t(c));
    return text;
  }
  text += parts.integer.empty() ? u"0" : parts.integer;
  size_t lastDigit = parts.fraction.find_last_not_of(u'0');
  parts.fraction.erase(lastDigit == std::u16string::npos ? 0 : lastDigit + 1);
  text += u"." + (parts.fraction.empty() ? u"0" : parts.fraction);
  if (parts.hasExponent) {
    dropLeadingZeros(&parts.exponent);
    text += parts.negativeExponent ? u"e-" : u"e";
    text += parts.exponent.empty() ? u"0" : parts.exponent;
  }
  return text;
}

}  // namespace

int formatDouble15g(char16_t* out, size_t capacity, double value) {
  char narrow[64];
  locale_t previous = uselocale(U::cLocale());
  int n = std::snprintf(narrow, sizeof narrow, "%#.15g", value);
  uselocale(previous);
  if (n < 0) n = 0;  // cannot happen for a double; keeps the copy below in range
  size_t length = static_cast<size_t>(n);
  if (!out || capacity == 0) return -1;
  size_t copied = length < capacity ? length : capacity - 1;
  for (size_t i = 0; i < copied; ++i) out[i] = static_cast<char16_t>(static_cast<unsigned char>(narrow[i]));
  out[copied] = 0;
  return length < capacity ? n : -1;
}

int tidyNumberText(char16_t* out, size_t capacity, size_t* length, const char16_t* printed) {
  NumberParts parts;
  if (!printed || !parts.parse(printed)) return 1;
  std::u16string text = tidied(parts);
  if (!out || text.size() + 1 > capacity) return 1;
  text.copy(out, text.size());
  out[text.size()] = 0;
  if (length) *length = text.size();
  return Ok;
}

}  // namespace U_string
