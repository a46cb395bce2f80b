// The built-in font: every glyph within its metrics, the glyphs the design
// fixes, drawing and advancing, rotated digits.
#include <catch.hpp>

#include <set>
#include <string>
#include <vector>

#include "k/pixmap/k_pixmap.h"
#include "k/pixmap/k_pixmap_font.h"

namespace {

std::string glyphRows(uint32_t code) {
  std::string rows;
  const uint32_t* pixels = K_pixmapFont::glyphPixels(code);
  for (int y = 0; y < K_pixmapFont::kGlyphHeight; ++y) {
    for (int x = 0; x < K_pixmapFont::kGlyphWidth; ++x) rows += pixels[y * 5 + x] ? '#' : '.';
    rows += '/';
  }
  return rows;
}

}  // namespace

TEST_CASE("Every glyph keeps within its ink width and row count", "[pixmap][font]") {
  for (uint32_t code = 32; code <= 255; ++code) {
    INFO("code " << code << ": " << glyphRows(code));
    const K_glyphMetrics& m = K_pixmapFont::metrics(code);
    const uint32_t* pixels = K_pixmapFont::glyphPixels(code);
    int inked = 0;
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 5; ++x) {
        uint32_t v = pixels[y * 5 + x];
        CHECK((v == 0 || v == 0xFFFFFFFFu));
        if (!v) continue;
        ++inked;
        CHECK(x < m.inkWidth);
        CHECK(y < m.rows);
      }
    // Only the spaces are blank.
    CHECK((inked == 0) == (code == 32 || code == 160));
    CHECK(m.advance >= m.inkWidth - 1);
  }
}

TEST_CASE("The printable ASCII glyphs are told apart", "[pixmap][font]") {
  std::set<std::string> seen;
  for (uint32_t code = 33; code <= 126; ++code) {
    INFO("code " << code);
    CHECK(seen.insert(glyphRows(code)).second);
  }
}

TEST_CASE("The glyphs the design fixes", "[pixmap][font]") {
  CHECK(glyphRows('A') == ".###./#...#/#...#/#####/#...#/#...#/#...#/...../");
  CHECK(glyphRows('g') == "...../...../.####/#...#/#...#/.####/....#/..##./");
  CHECK(glyphRows(127) == "...../####./#..#./#..#./#..#./####./...../...../");
  struct Case {
    uint32_t code;
    K_glyphMetrics m;
  };
  const Case cases[] = {{'A', {5, 7, 5}}, {'g', {5, 8, 5}}, {'i', {3, 7, 3}}, {'+', {5, 6, 6}}, {'&', {5, 7, 4}},
                        {128, {5, 7, 5}}, {160, {0, 0, 3}}, {175, {5, 1, 5}}, {'1', {4, 7, 5}}, {'`', {2, 2, 2}}};
  for (const Case& c : cases) {
    INFO("code " << c.code);
    CHECK(K_pixmapFont::metrics(c.code).inkWidth == c.m.inkWidth);
    CHECK(K_pixmapFont::metrics(c.code).rows == c.m.rows);
    CHECK(K_pixmapFont::metrics(c.code).advance == c.m.advance);
  }
}

TEST_CASE("Drawing characters", "[pixmap][font]") {
  K_pixmap p = K_pixmap::newPixmap(12, 9);
  auto row = [&p](int y) {
    std::string s;
    for (int x = 0; x < p.width_; ++x) s += *K_pixmap::pixelAt(p, x, y) ? '#' : '.';
    return s;
  };
  // A tab and a code beyond the table draw the box of 127 and advance 4.
  CHECK(K_pixmap::drawGlyph(p, 1, 1, 9, 0xFF00FF00u) == 4);
  CHECK(row(2) == ".####.......");
  CHECK(*K_pixmap::pixelAt(p, 1, 2) == 0xFF00FF00u);
  CHECK(K_pixmap::drawGlyph(p, 6, 1, 300, 0xFFFFFFFFu) == 4);
  CHECK(row(3) == ".#..#.#..#..");
  // The space advances 3 and draws nothing; colour 0 only measures.
  K_pixmap::fill(p, 0);
  CHECK(K_pixmap::drawGlyph(p, 0, 0, ' ', 0xFFFFFFFFu) == 3);
  CHECK(K_pixmap::drawChar(p, 0, 0, 8, 'W', 0) == 5);
  CHECK(K_pixmap::drawGlyph(p, 12, 0, 'W', 0xFFFFFFFFu) == 5);
  for (int y = 0; y < 9; ++y) CHECK(row(y) == "............");
  // Clipped at the edges; rows beyond the count (A has 7) are not drawn.
  K_pixmap::fill(p, 0xFF123456u);
  K_pixmap::drawGlyph(p, -2, 2, 'A', 0xFFFFFFFFu);
  CHECK(*K_pixmap::pixelAt(p, 0, 2) == 0xFFFFFFFFu);
  CHECK(*K_pixmap::pixelAt(p, 0, 8) == 0xFF123456u);
  K_pixmap::freePixmap(&p);
}

TEST_CASE("Rotated integers read downwards", "[pixmap][font]") {
  K_pixmap p = K_pixmap::newPixmap(8, 24);
  CHECK(K_pixmap::drawIntegerRotated(p, 0, 0, 0, 0xFFFFFFFFu) == 6);
  CHECK(K_pixmap::drawIntegerRotated(p, 0, 0, 105, 0) == 18);
  K_pixmap::fill(p, 0);
  // "1" turned: its rows become columns, read from the right.
  K_pixmap::drawGlyphRotated(p, 0, 0, '1', 0xFFFFFFFFu);
  std::string column;
  for (int y = 0; y < 5; ++y) column += *K_pixmap::pixelAt(p, 0, y) ? '#' : '.';
  CHECK(column == ".###.");  // the bottom row of "1" (.###.) read downwards
  K_pixmap::freePixmap(&p);
}
