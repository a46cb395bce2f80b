// Drawing one pixmap into another: copies, blends, the effect modes, the
// quarter-turned mask and nearest-neighbour scaling. The destination area is
// clipped once; a corner left of or above the destination skips the source's
// leading columns or rows.
#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "k/pixmap/k_argb.h"
#include "k/pixmap/k_pixmap.h"

namespace {

// The overlap of the source placed at x, y with the destination: the
// destination view and the source's first visible pixel.
struct Overlap {
  K_pixmap dst;
  const uint32_t* src = nullptr;
  int32_t srcStride = 0;
};

bool overlap(const K_pixmap& src, const K_pixmap& dst, int32_t x, int32_t y, Overlap* out) {
  if (!src.pixels_ || !dst.pixels_) return false;
  out->dst = K_pixmap::clippedView(dst, x, y, src.width_, src.height_);
  if (!out->dst.pixels_) return false;
  size_t skipX = x < 0 ? size_t(-int64_t(x)) : 0, skipY = y < 0 ? size_t(-int64_t(y)) : 0;
  out->src = src.pixels_ + skipY * size_t(src.stride_) + skipX;
  out->srcStride = src.stride_;
  return true;
}

// f(source pixel, destination pixel) -> the new destination pixel, over the overlap.
template <class F>
void combine(const K_pixmap& src, const K_pixmap& dst, int32_t x, int32_t y, F f) {
  Overlap o;
  if (!overlap(src, dst, x, y, &o)) return;
  for (int32_t row = 0; row < o.dst.height_; ++row) {
    const uint32_t* s = o.src + size_t(row) * size_t(o.srcStride);
    uint32_t* d = o.dst.pixels_ + size_t(row) * size_t(o.dst.stride_);
    for (int32_t i = 0; i < o.dst.width_; ++i) d[i] = f(s[i], d[i]);
  }
}

// drawTo's mode 2: addArgbSaturated(d, s) where the source pixel is not 0.
void addWhereSet(const K_pixmap& src, const K_pixmap& dst, int32_t x, int32_t y) {
  Overlap o;
  if (!overlap(src, dst, x, y, &o)) return;
  for (int32_t row = 0; row < o.dst.height_; ++row) {
    const uint32_t* s = o.src + size_t(row) * size_t(o.srcStride);
    uint32_t* d = o.dst.pixels_ + size_t(row) * size_t(o.dst.stride_);
    int32_t i = 0;
#if defined(__SSE2__)
    // Four pixels at a time: colours added per byte with saturation, the
    // alpha the source's, and the destination kept where the source is 0.
    const __m128i rgb = _mm_set1_epi32(0x00FFFFFF);
    for (; i + 4 <= o.dst.width_; i += 4) {
      const __m128i S = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
      __m128i* at = reinterpret_cast<__m128i*>(d + i);
      const __m128i D = _mm_loadu_si128(at);
      const __m128i sum =
          _mm_or_si128(_mm_adds_epu8(_mm_and_si128(D, rgb), _mm_and_si128(S, rgb)), _mm_andnot_si128(rgb, S));
      const __m128i unset = _mm_cmpeq_epi32(S, _mm_setzero_si128());
      _mm_storeu_si128(at, _mm_or_si128(_mm_and_si128(unset, D), _mm_andnot_si128(unset, sum)));
    }
#endif
    for (; i < o.dst.width_; ++i) d[i] = s[i] ? addArgbSaturated(d[i], s[i]) : d[i];
  }
}

// Each of red, green and blue shifted left by n, saturating at 255.
uint32_t brightenByDoubling(uint32_t c, uint32_t n) {
  uint32_t out = c & 0xFF000000u;
  for (int shift : {16, 8, 0}) {
    uint32_t v = (c >> shift) & 0xFFu;
    uint32_t b = n >= 8 ? (v ? 255u : 0u) : std::min(255u, v << n);
    out |= b << shift;
  }
  return out;
}

// Each of red, green and blue as v + (v >> n), saturating at 255.
uint32_t brightenByFraction(uint32_t c, uint32_t n) {
  uint32_t out = c & 0xFF000000u;
  for (int shift : {16, 8, 0}) {
    uint32_t v = (c >> shift) & 0xFFu;
    out |= std::min(255u, v + (n >= 8 ? 0u : v >> n)) << shift;
  }
  return out;
}

// Walks one axis of a scaled draw: the source index for consecutive
// destination positions p (relative to the corner), by carried remainders.
// Enlarging, source s covers floor(s num / den) .. floor((s + 1) num / den) - 1;
// shrinking, position p shows floor(p den / num).
class AxisStep {
 public:
  AxisStep(int64_t num, int64_t den, int64_t p) : num_(num), den_(den), enlarge_(num > den) {
    if (enlarge_) {
      s_ = ((p + 1) * den - 1) / num;  // the run that holds p
      nextRun_ = (s_ + 1) * num / den;
      p_ = p;
    } else {
      s_ = p * den / num;
      r_ = p * den % num;
    }
  }
  int64_t source() const { return s_; }
  void next() {
    if (enlarge_) {
      if (++p_ >= nextRun_) ++s_, nextRun_ = (s_ + 1) * num_ / den_;
    } else {
      r_ += den_;
      s_ += r_ / num_;
      r_ %= num_;
    }
  }

 private:
  int64_t num_, den_;
  bool enlarge_;
  int64_t s_ = 0, p_ = 0, nextRun_ = 0, r_ = 0;
};

}  // namespace

void K_pixmap::copyTo(const K_pixmap& src, const K_pixmap& dst, int32_t x, int32_t y) {
  combine(src, dst, x, y, [](uint32_t s, uint32_t) { return s; });
}

void K_pixmap::drawTo(const K_pixmap& src, const K_pixmap& dst, int32_t x, int32_t y, int mode) {
  switch (mode) {
    case 1: combine(src, dst, x, y, [](uint32_t s, uint32_t d) { return s ? blendArgbOver(s, d) : d; }); break;
    case 2: addWhereSet(src, dst, x, y); break;
    case 3: copyTo(src, dst, x, y); break;
    case 4: combine(src, dst, x, y, [](uint32_t s, uint32_t d) { return s ? s : d; }); break;
    default: break;
  }
}

void K_pixmap::drawFilteredTo(const K_pixmap& src, const K_pixmap& dst, int32_t x, int32_t y, uint32_t amount,
                              int mode) {
  switch (mode) {
    case 6: combine(src, dst, x, y, [amount](uint32_t s, uint32_t d) { return s ? (amount & s) : d; }); break;
    case 7:
      if (amount)
        combine(src, dst, x, y, [amount](uint32_t s, uint32_t d) { return blendArgbOver(argbScaledBy(s, amount), d); });
      break;
    case 8: combine(src, dst, x, y, [amount](uint32_t s, uint32_t) { return brightenByDoubling(s, amount); }); break;
    case 9: combine(src, dst, x, y, [amount](uint32_t s, uint32_t) { return brightenByFraction(s, amount); }); break;
    case 10:
      if (amount)
        combine(src, dst, x, y,
                [amount](uint32_t s, uint32_t d) { return mixArgb(s, d, int(std::min(amount, 256u))); });
      break;
    case 11:
      if (amount) combine(src, dst, x, y, [amount](uint32_t s, uint32_t d) { return addArgbScaled(s, d, amount); });
      break;
    default: break;
  }
}

void K_pixmap::drawFilteredRotatedTo(const K_pixmap& src, const K_pixmap& dst, int32_t x, int32_t y, uint32_t colour) {
  if (!src.pixels_ || src.width_ <= 0 || src.height_ <= 0) return;
  // The turned source is src.height_ wide and src.width_ high.
  K_pixmap area = clippedView(dst, x, y, src.height_, src.width_);
  if (!area.pixels_) return;
  int64_t offX = std::max<int64_t>(0, -int64_t(x)), offY = std::max<int64_t>(0, -int64_t(y));
  for (int32_t j = 0; j < area.height_; ++j) {
    int64_t sx = offY + j;
    uint32_t* d = area.pixels_ + size_t(j) * size_t(area.stride_);
    for (int32_t i = 0; i < area.width_; ++i) {
      int64_t sy = src.height_ - 1 - (offX + i);
      uint32_t s = src.pixels_[size_t(sy) * size_t(src.stride_) + size_t(sx)];
      if (s) d[i] = colour & s;
    }
  }
}

void K_pixmap::drawScaledTo(const K_pixmap& src, const K_pixmap& dst, int32_t x, int32_t y, int32_t num, int32_t den) {
  if (num <= 0 || den <= 0 || !src.pixels_ || !dst.pixels_) return;
  if (num == den) {
    copyTo(src, dst, x, y);
    return;
  }
  if (x >= dst.width_ || y >= dst.height_) return;
  int64_t scaledW = int64_t(src.width_) * num / den, scaledH = int64_t(src.height_) * num / den;
  int64_t left = std::max<int64_t>(x, 0), top = std::max<int64_t>(y, 0);
  int64_t right = std::min<int64_t>(int64_t(x) + scaledW, dst.width_);
  int64_t bottom = std::min<int64_t>(int64_t(y) + scaledH, dst.height_);
  if (left >= right || top >= bottom) return;
  AxisStep rows(num, den, top - y);
  for (int64_t dy = top; dy < bottom; ++dy, rows.next()) {
    const uint32_t* s = src.pixels_ + size_t(rows.source()) * size_t(src.stride_);
    uint32_t* d = dst.pixels_ + size_t(dy) * size_t(dst.stride_);
    AxisStep columns(num, den, left - x);
    for (int64_t dx = left; dx < right; ++dx, columns.next()) d[dx] = s[columns.source()];
  }
}
