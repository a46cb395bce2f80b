// U_shortText: a fixed-size builder for the short texts of the time, number
// and angle printers (clock fields, money, reals). Every append checks the
// room left: text that would not fit is dropped and the builder remembers it
// overflowed, so a caller can never write past its storage.
#pragma once

#include <cstddef>
#include <cstdint>

#include "u/value/u_val.h"

class U_shortText {
 public:
  static constexpr size_t kCapacity = 96;  // units, terminator included

  void append(char16_t c);
  void append(const char16_t* units, size_t count);
  void append(const char16_t* wcs);
  // The decimal digits of v, with '0' before them up to minDigits digits.
  void appendDigits(uint64_t v, int minDigits);

  const char16_t* wcs() const { return units_; }
  size_t length() const { return length_; }
  bool overflowed() const { return overflowed_; }

  // A new text array (count 1) holding the text.
  U_array* newArray() const;
  // Copies the text into a caller's buffer: the length, or its complement
  // when it did not fit or there was no buffer; a cut text is terminated.
  int copyIntoBuffer(char16_t* buffer, size_t capacity) const;

 private:
  char16_t units_[kCapacity] = {0};
  size_t length_ = 0;
  bool overflowed_ = false;
};
