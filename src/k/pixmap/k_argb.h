// Colours as 32-bit values 0xAARRGGBB (alpha in the top byte; a 24-bit colour
// is the same with alpha 0; in memory the bytes are blue, green, red, alpha):
// building them, reading their channels, blending and mixing them, and
// reading them from the hexadecimal texts of style sheets and drawings. Plain
// value code: no state, no allocation, nothing fails loudly. Every channel
// result stays within 0..255, so no operation spills into a neighbour.
#pragma once

#include <cstdint>
#include <glm/vec4.hpp>

// ---- Building and reading ------------------------------------------------------
// Each argument taken modulo 256.
uint32_t makeArgb(int red, int green, int blue, int alpha);
inline uint32_t makeRgb(int red, int green, int blue) { return makeArgb(red, green, blue, 0); }
inline uint32_t argbAlpha(uint32_t argb) { return argb >> 24; }
inline uint32_t argbRed(uint32_t argb) { return (argb >> 16) & 0xFFu; }
inline uint32_t argbGreen(uint32_t argb) { return (argb >> 8) & 0xFFu; }
inline uint32_t argbBlue(uint32_t argb) { return argb & 0xFFu; }
inline uint32_t argbRgbPart(uint32_t argb) { return argb & 0xFFFFFFu; }
inline uint32_t opaqueArgb(uint32_t argb) { return argb | 0xFF000000u; }
inline uint32_t argbWithAlpha(uint32_t argb, uint32_t alpha) { return (alpha & 0xFFu) << 24 | (argb & 0xFFFFFFu); }
// The largest of red, green and blue: the colour's brightness.
uint32_t argbMaxChannel(uint32_t argb);

// ---- Arithmetic (per channel of red, green and blue) ------------------------------
// (a x src + (256 - a) x dst) >> 8 with a = the alpha of src; alpha of dst. So
// alpha 0 leaves dst, and alpha 255 gives (255 x src + dst) >> 8, not src.
uint32_t blendArgbOver(uint32_t src, uint32_t dst);
// (t x c1 + (256 - t) x c2) >> 8 for t in 0..256 (clamped); alpha of c2.
uint32_t mixArgb(uint32_t c1, uint32_t c2, int t);
// min(255, c1 + c2); alpha of c2. Inline, for the fills and draws that run
// it per pixel: red and blue are summed in two 16-bit lanes whose ninth bit
// marks a channel past 255.
inline uint32_t addArgbSaturated(uint32_t c1, uint32_t c2) {
  const uint32_t redBlue = (c1 & 0x00FF00FFu) + (c2 & 0x00FF00FFu);
  const uint32_t green = argbGreen(c1) + argbGreen(c2);
  return (c2 & 0xFF000000u) | ((redBlue | ((redBlue >> 8) & 0x00010001u) * 0xFFu) & 0x00FF00FFu) |
         (green > 255u ? 255u : green) << 8;
}
// min(255, f x src / 255 + dst), integer division; alpha of dst.
uint32_t addArgbScaled(uint32_t src, uint32_t dst, uint32_t f);
// Each channel times the factor, rounded half up, at most 255 (a factor
// below 0 or NaN gives 0); alpha kept.
uint32_t scaleArgbRgb(uint32_t argb, double factor);
// Each channel times f / 255 with integer division, at most 255; alpha kept
// (argbScaledBy) or cleared (rgbScaledBy).
uint32_t argbScaledBy(uint32_t argb, uint32_t f);
uint32_t rgbScaledBy(uint32_t argb, uint32_t f);

// ---- Real numbers ------------------------------------------------------------------
// Red, green, blue and alpha, each byte / 255.
glm::vec4 argbToFloat4(uint32_t argb);
// Each value from 0 to 1 times 255, rounded half up; below 0 (or NaN) reads
// as 0, above 1 as 1.
uint32_t argbFromFloats(double red, double green, double blue, double alpha);
// Grey of a number from 0 to 1 by the same rule. Opaque, or with alpha 0.
uint32_t grayArgbFromUnit(double v);
uint32_t grayRgbFromUnit(double v);

// ---- Hexadecimal texts -------------------------------------------------------------
// The digits end at the end of the text or at a delimiter of the text form;
// how many there are decides the form. A sign is no part of a colour. Every
// reader answers Ok and the colour, or 1 for any other text (or null) with
// *out untouched.
// Six digits rrggbb, or three rgb each doubled (d x 17): opaque (alpha 0 for
// the rgb form).
int argbFromHexText(uint32_t* out, const char16_t* text);
int rgbFromHexText(uint32_t* out, const char16_t* text);
// Eight digits aarrggbb as they stand, or four argb each doubled.
int argbFromHexTextWithAlpha(uint32_t* out, const char16_t* text);

// n colours from c1 towards c2: element k is mixArgb(c2, c1, 255 k / (n - 1)),
// so every element has the alpha of c1 and the last is not exactly c2; for
// n = 1 the one element is mixArgb(c2, c1, 128). Nothing for n <= 0 or a null
// array.
void fillArgbGradient(uint32_t* out, int n, uint32_t c1, uint32_t c2);
