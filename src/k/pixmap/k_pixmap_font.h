// The built-in 5 x 8 bitmap font of K_pixmap: per character code 32 to 255
// (code page 1252) its metrics and its glyph block of 5 x 8 pixels, each 0 or
// 0xFFFFFFFF, top row first. Any other code is the box of 127. The glyph
// pixels come from k_pixmap_font.txt, turned into code at build time; rows
// beyond a character's row count are blank.
#pragma once

#include <cstdint>

struct K_glyphMetrics {
  int32_t inkWidth;
  int32_t rows;
  int32_t advance;
};

namespace K_pixmapFont {

constexpr uint32_t kFirstCode = 32;
constexpr uint32_t kLastCode = 255;
constexpr uint32_t kMissingCode = 127;
constexpr int32_t kGlyphWidth = 5;
constexpr int32_t kGlyphHeight = 8;

// The code whose glyph stands for the code: itself, or 127.
inline uint32_t glyphCode(uint32_t code) { return code >= kFirstCode && code <= kLastCode ? code : kMissingCode; }
const K_glyphMetrics& metrics(uint32_t code);
// 40 pixels, stride 5.
const uint32_t* glyphPixels(uint32_t code);

}  // namespace K_pixmapFont
