// Fixed look of the site layout and the property panel: colours (0xAARRGGBB,
// or 0xRRGGBB without alpha) and row widths.
#pragma once

#include <cstdint>

namespace U {

constexpr uint32_t makeArgb(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  return uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}
constexpr uint32_t makeRgb(uint8_t r, uint8_t g, uint8_t b) { return uint32_t(r) << 16 | uint32_t(g) << 8 | b; }

// Site layout colours.
constexpr uint32_t layoutFillOpaqueRed = makeArgb(255, 0, 0, 255);
constexpr uint32_t layoutStrokeRedType1 = makeRgb(255, 0, 0);
constexpr uint32_t layoutStrokeRed = makeRgb(255, 0, 0);
constexpr uint32_t layoutStrokeGrey = makeRgb(128, 128, 128);

// Widths of property panel rows.
constexpr double propertyRowWideWidth = 60.0;
constexpr double propertyRowNarrowWidth = 0.5 * propertyRowWideWidth;

}  // namespace U
