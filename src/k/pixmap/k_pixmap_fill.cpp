// Fills, lines and the alpha and brightness operations of K_pixmap. Every
// operation clips once and then walks the rows it touches.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "k/pixmap/k_argb.h"
#include "k/pixmap/k_pixmap.h"

namespace {

// The gate each operation below passes before it touches a row. The triangle fills divide by
// height_ and rowOf does no checking of its own, so both rely on it.
bool hasPixels(const K_pixmap& p) { return p.pixels_ && p.width_ > 0 && p.height_ > 0; }

// y must already lie inside the pixmap: a negative y would turn into a huge size_t. Widening
// before the multiplication keeps the offset of a large image from overflowing 32 bits.
uint32_t* rowOf(const K_pixmap& p, int32_t y) { return p.pixels_ + size_t(y) * size_t(p.stride_); }

// The fills' modes: 1 blend over, 2 saturated add keeping the pixel's alpha,
// 3 set; false for any other mode.
bool knownMode(int mode) { return mode >= 1 && mode <= 3; }

// The lines' mode 2 adds the other way round: the pixel takes the colour's alpha.
uint32_t applyLineMode(uint32_t colour, uint32_t pixel, int mode) {
  switch (mode) {
    case 1: return blendArgbOver(colour, pixel);
    case 2: return addArgbSaturated(pixel, colour);
    // Stands for mode 3, as both line functions reject other values through knownMode first.
    default: return colour;
  }
}

// blendArgbOver(colour, pixel) with the colour's side worked out once.
struct BlendOver {
  // The weights sum to 256, so a channel never exceeds 256 * 255 >> 8 = 255 and needs no clamp.
  // Alpha 0 leaves the pixel as it was. Alpha 255 still keeps 1/256 of it: 255 over 0 gives 65025
  // >> 8 = 254.
  uint32_t keep, red, green, blue;
  explicit BlendOver(uint32_t colour)
      : keep(256 - argbAlpha(colour)),
        red(argbAlpha(colour) * argbRed(colour)),
        green(argbAlpha(colour) * argbGreen(colour)),
        blue(argbAlpha(colour) * argbBlue(colour)) {}
  uint32_t operator()(uint32_t pixel) const {
    return (pixel & 0xFF000000u) | ((red + keep * argbRed(pixel)) >> 8) << 16 |
           ((green + keep * argbGreen(pixel)) >> 8) << 8 | ((blue + keep * argbBlue(pixel)) >> 8);
  }
};

// The mode is chosen once per run, not per pixel: a set run is a plain fill
// and the other two loops carry no branch.
void paintRun(uint32_t* row, int32_t from, int32_t to, uint32_t colour, int mode) {
  if (from >= to) return;
  switch (mode) {
    case 1: {
      const BlendOver blend(colour);
      for (int32_t x = from; x < to; ++x) row[x] = blend(row[x]);
      break;
    }
    case 2: {
      int32_t x = from;
#if defined(__SSE2__)
      // Four pixels at a time: a saturated add per byte, the alpha byte
      // adding 0.
      const __m128i add = _mm_set1_epi32(int32_t(colour & 0x00FFFFFFu));
      // A run may start at any pixel, hence the unaligned load and store. Up to three pixels are
      // left for the loop below.
      for (; x + 4 <= to; x += 4) {
        __m128i* at = reinterpret_cast<__m128i*>(row + x);
        _mm_storeu_si128(at, _mm_adds_epu8(_mm_loadu_si128(at), add));
      }
#endif
      // The pixel goes second here, the reverse of applyLineMode, so its own alpha survives as it
      // does in the vector loop. Without SSE2 this loop paints the whole run.
      for (; x < to; ++x) row[x] = addArgbSaturated(colour, row[x]);
      break;
    }
    default: std::fill(row + from, row + to, colour);
  }
}

// The triangles know modes 2 and 3 only.
void paintTriangleRow(const K_pixmap& p, int32_t y, int64_t n, uint32_t colour, int mode, int side) {
  int32_t count = int32_t(std::clamp<int64_t>(n, 0, p.width_));
  if (side == 2) paintRun(rowOf(p, y), 0, count, colour, mode);
  else paintRun(rowOf(p, y), p.width_ - count, p.width_, colour, mode);
}

// The clipped run of a line along its own axis: [start, end) within
// [0, limit); the start moved up by any overshoot before 0.
bool clipRun(int32_t start, int32_t length, int32_t limit, int32_t* from, int32_t* to) {
  // The end is taken from the unclipped start, in 64 bits so that a large start plus length cannot
  // overflow. Start -3, length 10, limit 5: the end is 7, cut to 5, giving [0, 5). A negative
  // length counts as 0.
  int64_t a = start, b = int64_t(start) + std::max(length, 0);
  a = std::max<int64_t>(a, 0);
  b = std::min<int64_t>(b, limit);
  // On false, from and to are left unwritten.
  if (a >= b) return false;
  *from = int32_t(a), *to = int32_t(b);
  return true;
}

// Steps by stride but stops at width_, so when p is a view, the pixels of the larger image beside
// it stay untouched.
template <class F>
void forEachPixel(const K_pixmap& p, F f) {
  if (!hasPixels(p)) return;
  for (int32_t y = 0; y < p.height_; ++y) {
    uint32_t* row = rowOf(p, y);
    for (int32_t x = 0; x < p.width_; ++x) row[x] = f(row[x]);
  }
}

}  // namespace

void K_pixmap::fill(const K_pixmap& p, uint32_t colour) {
  forEachPixel(p, [colour](uint32_t) { return colour; });
}

void K_pixmap::fillWithMode(const K_pixmap& p, uint32_t colour, int mode) {
  if (!knownMode(mode) || !hasPixels(p)) return;
  for (int32_t y = 0; y < p.height_; ++y) paintRun(rowOf(p, y), 0, p.width_, colour, mode);
}

void K_pixmap::fillVerticalStripes(const K_pixmap& p, uint32_t colour, int mode, int32_t stripeWidth, int32_t offset,
                                   int32_t period) {
  if (!hasPixels(p) || !knownMode(mode) || period == 0) return;
  // The stripes' runs are the same on every row: found once, painted per row.
  std::vector<std::pair<int32_t, int32_t>> runs;
  for (int32_t x = 0; x < p.width_; ++x) {
    // Period 8, offset 2, width 3: x = 0 gives 6 and is skipped, x = 2 to 4 give 0 to 2 and are
    // painted. Once offset exceeds period + x the remainder is zero or negative, which passes for
    // a positive stripeWidth.
    if ((int64_t(period) + x - offset) % period >= stripeWidth) continue;
    // x only rises, so just the last run can grow. Joining neighbouring columns gives paintRun
    // long runs instead of single pixels.
    if (!runs.empty() && runs.back().second == x) ++runs.back().second;
    else runs.emplace_back(x, x + 1);
  }
  for (int32_t y = 0; y < p.height_; ++y) {
    uint32_t* row = rowOf(p, y);
    for (const auto& [from, to] : runs) paintRun(row, from, to, colour, mode);
  }
}

void K_pixmap::fillTriangleWideBottom(const K_pixmap& p, uint32_t colour, int mode, int side) {
  if (!hasPixels(p) || (mode != 2 && mode != 3)) return;
  // Width 8, height 4: the rows get 2, 4, 6 and 8 pixels, so the last row is always full.
  for (int32_t i = 0; i < p.height_; ++i)
    paintTriangleRow(p, i, (int64_t(i) + 1) * p.width_ / p.height_, colour, mode, side);
}

void K_pixmap::fillTriangleWideTop(const K_pixmap& p, uint32_t colour, int mode, int side) {
  if (!hasPixels(p) || (mode != 2 && mode != 3)) return;
  // Width 8, height 4: 8, 6, 4 and 2 pixels, so the first row is full and the last is not empty
  // unless the width is below the height.
  for (int32_t i = 0; i < p.height_; ++i)
    paintTriangleRow(p, i, int64_t(p.height_ - i) * p.width_ / p.height_, colour, mode, side);
}

void K_pixmap::fillCenteredTriangle(const K_pixmap& p, uint32_t colour, int mode, int kind) {
  if (!hasPixels(p) || (mode != 2 && mode != 3)) return;
  int64_t w = p.width_, h = p.height_;
  for (int64_t i = 0; i < h; ++i) {
    int64_t k = 0;
    // k is the inset from both edges. Kind 4 with w = 9, h = 5 gives 0, 2, 4, 6, 8: rows 0 to 2
    // paint 9, 5 and 1 pixels, and from row 3 the insets cross and nothing is painted. A single
    // row keeps k = 0 and is painted whole, avoiding a division by zero.
    if (h > 1) k = (kind == 4 ? i : h - 1 - i) * (w - 1) / (h - 1);
    if (k <= w - 1 - k) paintRun(rowOf(p, int32_t(i)), int32_t(k), int32_t(w - k), colour, mode);
  }
}

void K_pixmap::fillVerticalGradient(const K_pixmap& p, uint32_t top, uint32_t bottom) {
  if (!hasPixels(p)) return;
  int32_t n = p.height_;
  for (int32_t i = 0; i < n; ++i) {
    // Five rows give 0, 63, 127, 191, 255. A single row takes 0, as n - 1 would be a zero divisor.
    int d = n == 1 ? 0 : int(int64_t(255) * i / (n - 1));
    uint32_t colour = mixArgb(bottom, top, d);
    std::fill_n(rowOf(p, i), p.width_, colour);
  }
}

void K_pixmap::fillFadeGradient(const K_pixmap& p, uint32_t colour, double from, double to, double power) {
  if (!hasPixels(p)) return;
  double n = p.height_;
  for (int32_t i = 0; i < p.height_; ++i) {
    // Both curves start at 0 and end at the same value, short of 1. With four rows, power 2 gives
    // 0, 1/16, 4/16, 9/16, while -2 gives 0, 5/16, 8/16, 9/16, rising fastest at the top. Power 0
    // gives 1 on every row, since pow(0, 0) is 1.
    double t = power >= 0 ? std::pow(i / n, power) : std::pow((n - 1) / n, -power) - std::pow((n - 1 - i) / n, -power);
    double f = from + std::clamp(std::isnan(t) ? 0.0 : t, 0.0, 1.0) * (to - from);
    uint32_t row = argbAlpha(colour) << 24;
    for (int shift : {16, 8, 0}) {
      double v = std::floor(double((colour >> shift) & 0xFFu) * (1 - f));
      // NaN is replaced first because clamp would let it through, and converting it to an integer
      // is undefined.
      row |= uint32_t(std::clamp(std::isnan(v) ? 0.0 : v, 0.0, 255.0)) << shift;
    }
    std::fill_n(rowOf(p, i), p.width_, row);
  }
}

void K_pixmap::fillPlaceholderPattern(const K_pixmap& p) {
  if (!hasPixels(p)) return;
  fill(p, 0xFFFFFF00u);
  // A side under 8 pixels gets no yellow border, as its eighth rounds down to 0.
  int32_t dx = p.width_ / 8, dy = p.height_ / 8;
  K_pixmap inner = clippedView(p, dx, dy, p.width_ - 2 * dx, p.height_ - 2 * dy);
  fill(inner, 0xFF000000u);
  int32_t w = inner.width_ / 2, h = inner.height_ / 2;
  fill(clippedView(inner, 0, 0, w, h), 0xFFFF0000u);
  fill(clippedView(inner, w, h, w, h), 0xFFFF0000u);
}

void K_pixmap::drawHorizontalLine(const K_pixmap& p, uint32_t colour, int32_t x, int32_t y, int32_t length, int mode) {
  int32_t from = 0, to = 0;
  if (!hasPixels(p) || !knownMode(mode) || y < 0 || y >= p.height_ || !clipRun(x, length, p.width_, &from, &to)) return;
  uint32_t* row = rowOf(p, y);
  for (int32_t i = from; i < to; ++i) row[i] = applyLineMode(colour, row[i], mode);
}

void K_pixmap::drawVerticalLine(const K_pixmap& p, uint32_t colour, int32_t x, int32_t y, int32_t length, int mode,
                                int dash) {
  int32_t from = 0, to = 0;
  if (!hasPixels(p) || !knownMode(mode) || x < 0 || x >= p.width_ || !clipRun(y, length, p.height_, &from, &to)) return;
  // The dashes count from the clipped start: a line from y = -3 with dash 2 paints rows 0, 2, 4,
  // not the odd rows its unclipped start would give.
  int32_t first = dash == 3 ? 1 : 0, step = dash == 2 || dash == 3 ? 2 : 1;
  for (int32_t i = from + first; i < to; i += step) {
    uint32_t* pixel = rowOf(p, i) + x;
    *pixel = applyLineMode(colour, *pixel, mode);
  }
}

void K_pixmap::setVerticalLine(const K_pixmap& p, uint32_t colour, int32_t x, int32_t y, int32_t length) {
  drawVerticalLine(p, colour, x, y, length, 3, 0);
}

void K_pixmap::toAlphaMask(const K_pixmap& p, uint32_t colour) {
  uint32_t rgb = argbRgbPart(colour);
  forEachPixel(p, [rgb](uint32_t pixel) { return argbMaxChannel(pixel) << 24 | rgb; });
}

void K_pixmap::takeAlphaFrom(const K_pixmap& mask, const K_pixmap& target) { takeScaledAlphaFrom(mask, target, 1.0); }

void K_pixmap::takeScaledAlphaFrom(const K_pixmap& mask, const K_pixmap& target, double factor) {
  if (!hasPixels(mask) || !hasPixels(target)) return;
  int32_t w = std::min(mask.width_, target.width_), h = std::min(mask.height_, target.height_);
  for (int32_t y = 0; y < h; ++y) {
    const uint32_t* m = rowOf(mask, y);
    uint32_t* t = rowOf(target, y);
    for (int32_t x = 0; x < w; ++x) {
      // Brightness 101 with factor 0.5 gives floor(51.0) = 51.
      double a = std::floor(argbMaxChannel(m[x]) * factor + 0.5);
      t[x] = argbWithAlpha(t[x], uint32_t(std::clamp(std::isnan(a) ? 0.0 : a, 0.0, 255.0)));
    }
  }
}

void K_pixmap::setAlpha(uint32_t alpha, const K_pixmap& p) {
  forEachPixel(p, [alpha](uint32_t pixel) { return argbWithAlpha(pixel, alpha); });
}

void K_pixmap::setAlphaFromBrightness(const K_pixmap& p, uint32_t amount) {
  forEachPixel(p, [amount](uint32_t pixel) {
    // Summed in 64 bits, so an amount near the 32-bit limit saturates at 255 instead of wrapping
    // to a small alpha.
    return argbWithAlpha(pixel, uint32_t(std::min<uint64_t>(255, uint64_t(amount) + argbMaxChannel(pixel))));
  });
}

void K_pixmap::applyBrightnessPower(const K_pixmap& p, double power) {
  if (power == 1) return;
  forEachPixel(p, [power](uint32_t pixel) {
    uint32_t top = argbMaxChannel(pixel);
    // Black has no hue to scale, and m = 0 would be the divisor below.
    if (top == 0) return pixel;
    double m = top / 255.0;
    // One factor for all three channels keeps their ratios. Power 2 on channels 128 and 64: m is
    // about 0.502 and so is k, giving 64 and 32. A largest channel of 255 gives k = 1 and leaves
    // the pixel unchanged.
    double k = std::pow(m, power) / m;
    uint32_t out = pixel & 0xFF000000u;
    for (int shift : {16, 8, 0}) {
      double v = std::floor(k * double((pixel >> shift) & 0xFFu) + 0.5);
      out |= uint32_t(std::clamp(std::isnan(v) ? 0.0 : v, 0.0, 255.0)) << shift;
    }
    return out;
  });
}
