// Pixmap creation, copies, access, the live-pixmap counters and the digest.
// The counters change only in newPixmap and freePixmap.
#include "k/pixmap/k_pixmap.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <vector>

namespace {

std::atomic<int32_t> liveNow{0};
std::atomic<int32_t> livePeak{0};

}  // namespace

// A refused size or failed allocation gives an empty pixmap without pixels and leaves the counters
// alone. Otherwise the caller owns the pixels and releases them with freePixmap.
K_pixmap K_pixmap::newPixmap(int32_t width, int32_t height) {
  K_pixmap p;
  if (!sizeAllowed(width, height)) return p;
  // The trailing () clears every pixel to 0; nothrow makes a failed allocation return null instead
  // of throwing.
  uint32_t* pixels = new (std::nothrow) uint32_t[size_t(width) * size_t(height)]();
  if (!pixels) return p;
  p.width_ = width;
  p.height_ = height;
  p.stride_ = width;
  p.pixels_ = pixels;
  int32_t now = ++liveNow;
  int32_t peak = livePeak.load();
  // A failed exchange reloads peak, so the loop ends once this count is recorded or another thread
  // has stored one at least as high.
  while (now > peak && !livePeak.compare_exchange_weak(peak, now)) {}
  return p;
}

// Only for pixmaps that own their pixels: a clippedView points into its source's block and must
// not come here. Resetting the pixmap makes a second call harmless.
void K_pixmap::freePixmap(K_pixmap* pixmap) {
  if (!pixmap) return;
  if (pixmap->pixels_) {
    delete[] pixmap->pixels_;
    --liveNow;
  }
  *pixmap = K_pixmap();
}

K_pixmap K_pixmap::newCopy(const K_pixmap& src) {
  if (!src.pixels_ || src.width_ <= 0 || src.height_ <= 0) return K_pixmap();
  K_pixmap p = newPixmap(src.width_, src.height_);
  if (!p.pixels_) return p;
  // Goes row by row because src may be a view whose stride exceeds its width; the copy is packed.
  for (int32_t y = 0; y < src.height_; ++y)
    std::memcpy(p.pixels_ + size_t(y) * size_t(p.stride_), src.pixels_ + size_t(y) * size_t(src.stride_),
                size_t(src.width_) * 4);
  return p;
}

uint32_t* K_pixmap::pixelAt(const K_pixmap& p, int32_t x, int32_t y) {
  // Coordinates outside give the address of the first pixel, or null for an empty pixmap.
  if (x < 0 || y < 0 || x >= p.width_ || y >= p.height_) return p.pixels_;
  return p.pixels_ + size_t(y) * size_t(p.stride_) + size_t(x);
}

K_pixmap K_pixmap::clippedView(const K_pixmap& p, int32_t x, int32_t y, int32_t w, int32_t h) {
  // In 64 bits the sums cannot overflow. On a pixmap 5 wide, x -3 with w 10 becomes left 0 and
  // width 7, then 5.
  int64_t left = x, top = y, width = w, height = h;
  if (left < 0) width += left, left = 0;
  if (top < 0) height += top, top = 0;
  width = std::min<int64_t>(width, int64_t(p.width_) - left);
  height = std::min<int64_t>(height, int64_t(p.height_) - top);
  K_pixmap view;
  view.stride_ = p.stride_;
  if (!p.pixels_ || width <= 0 || height <= 0) return view;
  view.width_ = int32_t(width);
  view.height_ = int32_t(height);
  // The view shares its source's pixels, so it is valid only while they live.
  view.pixels_ = p.pixels_ + size_t(top) * size_t(p.stride_) + size_t(left);
  return view;
}

int32_t K_pixmap::liveCount() { return liveNow.load(); }
int32_t K_pixmap::peakLiveCount() { return livePeak.load(); }

K_sha1Digest K_pixmap::shaFromPixmap(const K_pixmap& p) {
  int32_t width = p.pixels_ ? std::max(p.width_, 0) : 0;
  int32_t height = p.pixels_ ? std::max(p.height_, 0) : 0;
  std::vector<uint8_t> bytes;
  bytes.reserve(8 + size_t(width) * size_t(height) * 4);
  auto put = [&bytes](uint32_t word) {
    for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(word >> (8 * i)));
  };
  // The size goes in first, so 2 x 3 and 3 x 2 pixmaps with equal pixels feed different bytes.
  // Stride is left out, so a view and its copy have the same digest.
  put(uint32_t(p.width_));
  put(uint32_t(p.height_));
  for (int32_t y = 0; y < height; ++y) {
    const uint32_t* row = p.pixels_ + size_t(y) * size_t(p.stride_);
    for (int32_t x = 0; x < width; ++x) put(row[x]);
  }
  K_sha1Digest digest;
  sha1OfBytes(bytes.data(), uint32_t(bytes.size()), &digest);
  return digest;
}
