// Text and byte arrays: a text is an array of UTF-16 code units whose last
// element is a terminating 0 counted in the length.
#include <cstdlib>

#include "u/u_val.h"

namespace {

uint32_t wcsLength(const char16_t* wcs) {
  uint32_t n = 0;
  if (wcs)
    while (wcs[n]) ++n;
  return n;
}

}  // namespace

void U_array::setEmptyString() {
  if (kind_ == KindNone && length_ > 0) {
    kind_ = KindText;
    if (capacity_ < length_) {
      reserveForIndex(length_ - 1);
      fillDefaults();
    }
  } else if (kind_ != KindText) {
    setLength(0);
    kind_ = KindText;
    if (!buffer_) reserve(10);
  }
  start_ = 0;
  textSlots()[0] = 0;
  length_ = 1;
}

// A null text appends nothing.
void U_array::appendWcs(const char16_t* wcs) {
  uint32_t n = wcsLength(wcs);
  if (length_ == 0) setEmptyString();
  if (kind_ != KindText && kind_ != KindValues) toValueStorage();
  if (kind_ == KindText && start_ == 0 && uint64_t(capacity_) >= uint64_t(length_) + n) {
    std::memcpy(textSlots() + length_ - 1, wcs, n * sizeof(char16_t));
    textSlots()[length_ - 1 + n] = 0;
    length_ += n;
    return;
  }
  if (n == 0 && kind_ == KindText) return;
  reserveForIndex(length_ - 1 + n);
  if (kind_ == KindText) {
    uint32_t at = length_ - 1;
    for (uint32_t i = 0; i < n; ++i) textSlots()[slotOf(at + i)] = wcs[i];
    textSlots()[slotOf(at + n)] = 0;
    length_ += n;
    return;
  }
  // Text in value storage: the last element plays the terminator.
  uint32_t at = length_ - 1;
  for (uint32_t i = 0; i < n; ++i) setAtIndex(at + i, U_val(static_cast<int>(static_cast<uint16_t>(wcs[i]))));
  setAtIndex(at + n, U_val(0));
}

char16_t* U_array::stringBuffer() {
  if (kind_ != KindText || !buffer_) return nullptr;
  if (start_ != 0) reserve(capacity_);
  return textSlots();
}

void U_array::setBytes(const uint8_t* bytes, uint32_t count) {
  if (count == 0) {
    setLength(0);
    return;
  }
  // The source may lie in this array's own storage.
  uint8_t* copy = nullptr;
  if (kind_ == KindBytes && buffer_ && bytes >= byteSlots() && bytes < byteSlots() + capacity_) {
    copy = static_cast<uint8_t*>(std::malloc(count));
    if (!copy) U_PANIC(u"U_array::setBytes: out of memory");
    std::memcpy(copy, bytes, count);
    bytes = copy;
  }
  if (kind_ != KindBytes) setLength(0);
  kind_ = KindBytes;
  if (capacity_ < count) {
    length_ = 0;
    reserve(count);
  }
  start_ = 0;
  std::memcpy(byteSlots(), bytes, count);
  length_ = count;
  std::free(copy);
}
