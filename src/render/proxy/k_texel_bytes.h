// The bytes of a texture array proxy: a vector whose new elements are zero
// without being written. Every allocation is fresh calloc memory, and a
// large calloc block is pages the kernel maps on first touch, already zero;
// the vector's value-initialised elements are left as allocated. The
// renderer's spark layers are hundreds of megabytes, most of them zero until
// an impulse file fills them: made this way, the zero layers take neither
// time nor memory until something writes or reads them.
//
// Elements added by growing the vector inside its capacity (resize after a
// shrink) would keep the bytes that were there: the proxies only ever take
// whole new contents or overwrite in place, never resize.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

template <class T>
struct K_zeroPagesAllocator {
  using value_type = T;

  K_zeroPagesAllocator() = default;
  template <class U>
  K_zeroPagesAllocator(const K_zeroPagesAllocator<U>&) noexcept {}

  T* allocate(size_t n) {
    if (n == 0) n = 1;
    void* block = std::calloc(n, sizeof(T));
    if (!block) throw std::bad_alloc();
    return static_cast<T*>(block);
  }
  void deallocate(T* block, size_t) noexcept { std::free(block); }

  // Default-initialised, so not written: calloc made it zero.
  template <class U>
  void construct(U* at) noexcept {
    ::new (static_cast<void*>(at)) U;
  }
  template <class U, class... Args>
  void construct(U* at, Args&&... args) {
    ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
  }

  template <class U>
  bool operator==(const K_zeroPagesAllocator<U>&) const noexcept {
    return true;
  }
};

using K_texelBytes = std::vector<uint8_t, K_zeroPagesAllocator<uint8_t>>;
