// Colour building and the hexadecimal colour readers.
#include "k/pixmap/k_argb.h"

#include <cmath>

#include "u/text/u_lexer.h"

uint32_t makeArgb(int red, int green, int blue, int alpha) {
  auto byte = [](int v) { return static_cast<uint32_t>(v) & 0xFFu; };
  return byte(alpha) << 24 | byte(red) << 16 | byte(green) << 8 | byte(blue);
}

namespace {

uint32_t grayChannel(double v) {
  if (!(v > 0)) return 0;  // NaN included
  if (v >= 1) return 255;
  return static_cast<uint32_t>(std::floor(v * 255 + 0.5));
}

// The lexer decides where the number ends; its length decides the form. A
// sign is no part of a colour.
int rgbFromHex(uint32_t* out, const char16_t* text) {
  if (!text || *text == u'-') return 1;
  int64_t v = 0;
  int n = U_lexer::lexHex(text, &v);
  if (n == 6) {
    *out = static_cast<uint32_t>(v) & 0xFFFFFFu;
    return Ok;
  }
  if (n == 3) {
    uint32_t r = (v >> 8) & 0xF, g = (v >> 4) & 0xF, b = v & 0xF;
    *out = (r * 17) << 16 | (g * 17) << 8 | b * 17;
    return Ok;
  }
  return 1;
}

}  // namespace

uint32_t grayArgbFromUnit(double v) { return 0xFF000000u | grayRgbFromUnit(v); }

uint32_t grayRgbFromUnit(double v) {
  uint32_t c = grayChannel(v);
  return c << 16 | c << 8 | c;
}

int argbFromHexText(uint32_t* out, const char16_t* text) {
  uint32_t rgb = 0;
  if (rgbFromHex(&rgb, text) != Ok) return 1;
  *out = 0xFF000000u | rgb;
  return Ok;
}

int rgbFromHexText(uint32_t* out, const char16_t* text) { return rgbFromHex(out, text); }
