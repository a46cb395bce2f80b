// Colours as 32-bit values 0xAARRGGBB (alpha in the top byte; a 24-bit colour
// is the same with alpha 0): building them, reading their channels, and
// reading them from the hexadecimal texts of style sheets. Plain value code:
// no state, no allocation, nothing fails loudly.
#pragma once

#include <cstdint>

// Each argument taken modulo 256.
uint32_t makeArgb(int red, int green, int blue, int alpha);
inline uint32_t argbAlpha(uint32_t argb) { return argb >> 24; }

// Grey of a number from 0 to 1: each channel round(v x 255), halves up; below
// 0 (or NaN) reads as 0, above 1 as 1. Opaque, or with alpha 0.
uint32_t grayArgbFromUnit(double v);
uint32_t grayRgbFromUnit(double v);

// Six hexadecimal digits rrggbb, or three rgb each doubled (d x 17), ending at
// the end of the text or at a delimiter of the text form: Ok and an opaque
// colour (alpha 0 for the rgb form); 1 for any other text (or null), *out
// untouched.
int argbFromHexText(uint32_t* out, const char16_t* text);
int rgbFromHexText(uint32_t* out, const char16_t* text);
