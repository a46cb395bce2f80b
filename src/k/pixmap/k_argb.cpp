// Colour building, arithmetic and the hexadecimal colour readers.
#include "k/pixmap/k_argb.h"

#include <algorithm>
#include <cmath>

#include "u/text/u_lexer.h"

// Packs, mixes and parses colours held as one 32-bit value. The arithmetic functions unpack red,
// green and blue through perChannel, apply one formula to each and put back the alpha of one
// operand, so a formula must stay within 255 or it would spill into the next channel. The text
// readers share lexColour, which reports how many digits it took, and that count selects the form.
uint32_t makeArgb(int red, int green, int blue, int alpha) {
  auto byte = [](int v) { return static_cast<uint32_t>(v) & 0xFFu; };
  return byte(alpha) << 24 | byte(red) << 16 | byte(green) << 8 | byte(blue);
}

namespace {

uint32_t unitChannel(double v) {
  // Written as a negated test because NaN fails every comparison. For ordinary input, 0.5 gives
  // floor(127.5 + 0.5) = 128.
  if (!(v > 0)) return 0;  // NaN included
  if (v >= 1) return 255;
  return static_cast<uint32_t>(std::floor(v * 255 + 0.5));
}

uint32_t rgbOf(uint32_t r, uint32_t g, uint32_t b) { return r << 16 | g << 8 | b; }

// Applies f to the three colour channels; f's results are at most 255.
template <class F>
uint32_t perChannel(uint32_t a, uint32_t b, F f) {
  return rgbOf(f(argbRed(a), argbRed(b)), f(argbGreen(a), argbGreen(b)), f(argbBlue(a), argbBlue(b)));
}

// The digits of the text and how many the lexer took; 0 for no number.
int lexColour(const char16_t* text, uint32_t* digits) {
  if (!text || *text == u'-') return 0;
  int64_t v = 0;
  int n = U_lexer::lexHex(text, &v);
  *digits = static_cast<uint32_t>(v);
  return n;
}

// Each of the count nibbles of v doubled into a byte (d x 17), highest first.
uint32_t doubledNibbles(uint32_t v, int count) {
  uint32_t out = 0;
  // Multiplying by 17 repeats the digit: f80 gives 15 x 17, 8 x 17 and 0, which is ff8800.
  for (int i = count - 1; i >= 0; --i) out = out << 8 | ((v >> (4 * i)) & 0xFu) * 17;
  return out;
}

int rgbFromHex(uint32_t* out, const char16_t* text) {
  uint32_t v = 0;
  int n = lexColour(text, &v);
  // The count decides, not the value: 000fff and fff both read as 0xFFF but are different colours.
  if (n == 6) {
    *out = v & 0xFFFFFFu;
    return Ok;
  }
  if (n == 3) {
    *out = doubledNibbles(v, 3);
    return Ok;
  }
  return 1;
}

}  // namespace

uint32_t argbMaxChannel(uint32_t argb) { return std::max({argbRed(argb), argbGreen(argb), argbBlue(argb)}); }

uint32_t blendArgbOver(uint32_t src, uint32_t dst) {
  uint32_t a = argbAlpha(src);
  // The weights add up to 256, so the sum is at most 255 x 256 and the shift brings it back within
  // a byte.
  return (dst & 0xFF000000u) |
         perChannel(src, dst, [a](uint32_t s, uint32_t d) { return (a * s + (256 - a) * d) >> 8; });
}

uint32_t mixArgb(uint32_t c1, uint32_t c2, int t) {
  // Clamped while still signed; a negative t would otherwise turn into a huge unsigned weight.
  uint32_t w = static_cast<uint32_t>(std::clamp(t, 0, 256));
  return (c2 & 0xFF000000u) | perChannel(c1, c2, [w](uint32_t a, uint32_t b) { return (w * a + (256 - w) * b) >> 8; });
}

uint32_t addArgbScaled(uint32_t src, uint32_t dst, uint32_t f) {
  // Widened because f may be any 32-bit value, and its product with a channel can pass 32 bits
  // before the limit of 255 applies.
  uint64_t k = f;
  return (dst & 0xFF000000u) | perChannel(src, dst, [k](uint32_t s, uint32_t d) {
           return static_cast<uint32_t>(std::min<uint64_t>(255, k * s / 255 + d));
         });
}

uint32_t scaleArgbRgb(uint32_t argb, double factor) {
  auto scale = [factor](uint32_t c, uint32_t) {
    double v = std::floor(c * factor + 0.5);
    // Both limits are tested before the cast, as converting NaN or an out-of-range real to an
    // integer is undefined.
    if (!(v > 0)) return 0u;
    return v >= 255 ? 255u : static_cast<uint32_t>(v);
  };
  return (argb & 0xFF000000u) | perChannel(argb, 0, scale);
}

uint32_t argbScaledBy(uint32_t argb, uint32_t f) {
  uint64_t k = f;
  return (argb & 0xFF000000u) | perChannel(argb, 0, [k](uint32_t c, uint32_t) {
           return static_cast<uint32_t>(std::min<uint64_t>(255, c * k / 255));
         });
}

uint32_t rgbScaledBy(uint32_t argb, uint32_t f) { return argbRgbPart(argbScaledBy(argb, f)); }

glm::vec4 argbToFloat4(uint32_t argb) {
  const float k = 1.0f / 255.0f;
  return {float(argbRed(argb)) * k, float(argbGreen(argb)) * k, float(argbBlue(argb)) * k, float(argbAlpha(argb)) * k};
}

uint32_t argbFromFloats(double red, double green, double blue, double alpha) {
  return unitChannel(alpha) << 24 | rgbOf(unitChannel(red), unitChannel(green), unitChannel(blue));
}

uint32_t grayArgbFromUnit(double v) { return 0xFF000000u | grayRgbFromUnit(v); }

uint32_t grayRgbFromUnit(double v) {
  uint32_t c = unitChannel(v);
  return rgbOf(c, c, c);
}

int argbFromHexText(uint32_t* out, const char16_t* text) {
  uint32_t rgb = 0;
  if (rgbFromHex(&rgb, text) != Ok) return 1;
  *out = 0xFF000000u | rgb;
  return Ok;
}

int rgbFromHexText(uint32_t* out, const char16_t* text) { return rgbFromHex(out, text); }

int argbFromHexTextWithAlpha(uint32_t* out, const char16_t* text) {
  uint32_t v = 0;
  int n = lexColour(text, &v);
  if (n == 8) {
    *out = v;
    return Ok;
  }
  if (n == 4) {
    *out = doubledNibbles(v, 4);
    return Ok;
  }
  return 1;
}

void fillArgbGradient(uint32_t* out, int n, uint32_t c1, uint32_t c2) {
  if (!out || n <= 0) return;
  // Handled apart because the general step divides by n - 1.
  if (n == 1) {
    out[0] = mixArgb(c2, c1, 128);
    return;
  }
  // For n = 3 the weights of c2 are 0, 127 and 255. The 64-bit product keeps a long array from
  // overflowing.
  for (int k = 0; k < n; ++k) out[k] = mixArgb(c2, c1, static_cast<int>(int64_t(255) * k / (n - 1)));
}
