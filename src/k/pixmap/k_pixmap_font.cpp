// The built-in font: its metrics table, its glyph table (generated from
// k_pixmap_font.txt) and the text drawing of K_pixmap. Both tables are built
// at compile time; the build fails unless every code 32 to 255 has exactly
// one set of metrics.
#include "k/pixmap/k_pixmap_font.h"

#include <array>

#include "k/pixmap/k_pixmap.h"

namespace {

using K_pixmapFont::kFirstCode;
using K_pixmapFont::kGlyphHeight;
using K_pixmapFont::kGlyphWidth;
using K_pixmapFont::kLastCode;

constexpr size_t kCodeCount = kLastCode - kFirstCode + 1;

// The metrics by group: {ink width, rows, advance} and the codes that share
// them, as numbers and ranges.
struct MetricsGroup {
  K_glyphMetrics metrics;
  const char* codes;
};

// clang-format off
constexpr MetricsGroup kMetricsGroups[] = {
  // # $ % 0 2-9 ? @ A-H J-P R-Z a-e h k m-o r s u-x z, and more above 127
  {{5, 7, 5}, "35-37 48 50-57 63-72 74-80 82-90 97-101 104 107 109-111 114 115 117-120 122 128 133 137 138 140 142 "
              "154 156 158 159 163 165 177 192-198 200-203 208-214 216-230 232-235 240-252"},
  {{5, 8, 5}, "81 103 112 113 121 167 169 174 182 188-191 199 231 253-255"},  // Q g p q y
  {{3, 7, 3}, "73 102 105 108 116 131 134 135 204-207 236-239"},              // I f i l t
  {{4, 6, 4}, "127 129 141 143 144 157 170 173"},
  {{4, 7, 4}, "60 62 125 139 155 162 164"},  // < > }
  {{3, 7, 4}, "40 41 91 93 123"},            // ( ) [ ] {
  {{4, 8, 4}, "95 132 161 181 184"},         // _
  {{4, 5, 4}, "61 178 179 186"},             // =
  {{2, 7, 3}, "33 46 124"},                  // ! . |
  {{3, 2, 3}, "34 136 180"},                 // "
  {{2, 8, 3}, "44 59 166"},                  // , ;
  {{4, 7, 5}, "47 49 92"},                   // / 1 backslash
  {{3, 3, 3}, "94 145 146"},                 // ^
  {{5, 4, 5}, "126 151 153"},                // ~
  {{5, 6, 5}, "149 171 187"},
  {{0, 0, 3}, "32 160"},                     // the spaces
  {{5, 5, 5}, "42 215"},                     // *
  {{3, 8, 3}, "106 130"},                    // j
  {{4, 3, 4}, "147 148"},
  {{4, 4, 4}, "150 176"},
  {{3, 5, 3}, "183 185"},
  {{5, 7, 4}, "38"},                         // &
  {{2, 2, 3}, "39"},                         // '
  {{5, 6, 6}, "43"},                         // +
  {{4, 4, 5}, "45"},                         // -
  {{2, 6, 3}, "58"},                         // :
  {{2, 2, 2}, "96"},                         // `
  {{5, 2, 5}, "152"},
  {{4, 1, 4}, "168"},
  {{5, 3, 5}, "172"},
  {{5, 1, 5}, "175"},
};
// clang-format on

struct MetricsTable {
  std::array<K_glyphMetrics, kCodeCount> entries{};
  std::array<int, kCodeCount> given{};
};

constexpr MetricsTable buildMetrics() {
  MetricsTable table;
  for (const MetricsGroup& group : kMetricsGroups) {
    const char* p = group.codes;
    while (*p) {
      if (*p == ' ') {
        ++p;
        continue;
      }
      uint32_t first = 0, last = 0;
      while (*p >= '0' && *p <= '9') first = first * 10 + uint32_t(*p++ - '0');
      last = first;
      if (*p == '-') {
        ++p;
        last = 0;
        while (*p >= '0' && *p <= '9') last = last * 10 + uint32_t(*p++ - '0');
      }
      for (uint32_t c = first; c <= last; ++c) {
        table.entries[c - kFirstCode] = group.metrics;
        ++table.given[c - kFirstCode];
      }
    }
  }
  return table;
}

constexpr MetricsTable kMetrics = buildMetrics();

constexpr bool everyCodeOnce() {
  for (int n : kMetrics.given)
    if (n != 1) return false;
  return true;
}
static_assert(everyCodeOnce(), "every code from 32 to 255 needs exactly one set of metrics");

using GlyphBlock = std::array<uint32_t, kGlyphWidth * kGlyphHeight>;

constexpr GlyphBlock glyphBlock(std::array<uint32_t, kGlyphHeight> rows) {
  GlyphBlock block{};
  for (int y = 0; y < kGlyphHeight; ++y)
    for (int x = 0; x < kGlyphWidth; ++x)
      block[size_t(y * kGlyphWidth + x)] = (rows[size_t(y)] >> (kGlyphWidth - 1 - x)) & 1u ? 0xFFFFFFFFu : 0u;
  return block;
}

constexpr std::array<GlyphBlock, kCodeCount> buildGlyphs() {
  std::array<GlyphBlock, kCodeCount> glyphs{};
#define K_GLYPH(code, r0, r1, r2, r3, r4, r5, r6, r7) \
  glyphs[(code)-kFirstCode] = glyphBlock({r0, r1, r2, r3, r4, r5, r6, r7});
#include "k/pixmap/k_pixmap_font_glyphs.inc"
#undef K_GLYPH
  return glyphs;
}

constexpr std::array<GlyphBlock, kCodeCount> kGlyphs = buildGlyphs();

// The glyph of the code as a view of width 5, its row count high, stride 5.
K_pixmap glyphView(uint32_t code) {
  K_pixmap view;
  const K_glyphMetrics& m = K_pixmapFont::metrics(code);
  if (m.rows <= 0) return view;
  view.width_ = kGlyphWidth;
  view.height_ = m.rows;
  view.stride_ = kGlyphWidth;
  // The font is constant; the drawing operations only read a source pixmap.
  view.pixels_ = const_cast<uint32_t*>(K_pixmapFont::glyphPixels(code));
  return view;
}

}  // namespace

const K_glyphMetrics& K_pixmapFont::metrics(uint32_t code) { return kMetrics.entries[glyphCode(code) - kFirstCode]; }

const uint32_t* K_pixmapFont::glyphPixels(uint32_t code) { return kGlyphs[glyphCode(code) - kFirstCode].data(); }

int K_pixmap::drawGlyph(const K_pixmap& p, int32_t x, int32_t y, uint32_t code, uint32_t colour) {
  int advance = K_pixmapFont::metrics(code).advance;
  if (colour != 0 && x < p.width_) drawFilteredTo(glyphView(code), p, x, y, colour, 6);
  return advance;
}

int K_pixmap::drawChar(const K_pixmap& p, int32_t x, int32_t y, int, uint32_t code, uint32_t colour) {
  return drawGlyph(p, x, y, code, colour);
}

int K_pixmap::drawGlyphRotated(const K_pixmap& p, int32_t x, int32_t y, uint32_t code, uint32_t colour) {
  int advance = K_pixmapFont::metrics(code).advance;
  if (colour != 0) drawFilteredRotatedTo(glyphView(code), p, x, y, colour);
  return advance;
}

int K_pixmap::drawIntegerRotated(const K_pixmap& p, int32_t x, int32_t y, int32_t value, uint32_t colour) {
  char digits[12];
  int n = 0;
  int64_t v = value < 0 ? -int64_t(value) : value;
  do {
    digits[n++] = char('0' + v % 10);
    v /= 10;
  } while (v);
  if (value < 0) digits[n++] = '-';
  int used = 0;
  while (n > 0) used += drawGlyphRotated(p, x, y + used, uint32_t(digits[--n]), colour) + 1;
  return used;
}
