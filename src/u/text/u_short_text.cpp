// The fixed-size builder behind the time, number and angle texts.
#include "u/text/u_short_text.h"

void U_shortText::append(char16_t c) {
  if (length_ + 1 >= kCapacity) {
    overflowed_ = true;
    return;
  }
  units_[length_++] = c;
  units_[length_] = 0;
}

void U_shortText::append(const char16_t* units, size_t count) {
  for (size_t i = 0; i < count; ++i) append(units[i]);
}

void U_shortText::append(const char16_t* wcs) {
  if (wcs)
    for (; *wcs; ++wcs) append(*wcs);
}

void U_shortText::appendDigits(uint64_t v, int minDigits) {
  char16_t digits[20];  // 2^64 - 1 has 20 digits
  int n = 0;
  do {
    digits[n++] = char16_t(u'0' + v % 10);
    v /= 10;
  } while (v != 0);
  for (int i = n; i < minDigits; ++i) append(u'0');
  while (n > 0) append(digits[--n]);
}

U_array* U_shortText::newArray() const { return new U_array(units_); }

int U_shortText::copyIntoBuffer(char16_t* buffer, size_t capacity) const {
  const int complement = ~static_cast<int>(length_);
  if (!buffer || capacity == 0) return complement;
  if (length_ < capacity) {
    for (size_t i = 0; i <= length_; ++i) buffer[i] = units_[i];
    return static_cast<int>(length_);
  }
  for (size_t i = 0; i + 1 < capacity; ++i) buffer[i] = units_[i];
  buffer[capacity - 1] = 0;
  return complement;
}
