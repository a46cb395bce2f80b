// The ring's write: copies in runs up to the end of the buffer under the lock.
#include "k/session/k_byte_ring.h"

#include <algorithm>
#include <cstring>

K_byteRing::K_byteRing(uint8_t* data, uint32_t size) : data_(data), size_(size) {
  if (data_ && size_) std::memset(data_, 0, size_);
}

void K_byteRing::write(const void* bytes, uint32_t count) {
  if (count == 0 || !bytes || !data_ || size_ == 0) return;
  const uint8_t* p = static_cast<const uint8_t*>(bytes);
  std::lock_guard<std::mutex> lock(mutex_);
  uint32_t left = count;
  while (left > 0) {
    uint32_t run = std::min(size_ - position_, left);
    std::memcpy(data_ + position_, p, run);
    p += run, left -= run, position_ += run;
    if (position_ == size_) position_ = 0;
  }
  total_ += count;
}

uint32_t K_byteRing::position() {
  std::lock_guard<std::mutex> lock(mutex_);
  return position_;
}

uint32_t K_byteRing::total() {
  std::lock_guard<std::mutex> lock(mutex_);
  return total_;
}
