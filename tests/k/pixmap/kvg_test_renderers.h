// Two vector renderers for tests: one that records every call with its
// arguments as a line of text, and a small raster back end over a K_pixmap
// (fills, outlines centred on the edge, translation, text in the built-in
// font).
#pragma once

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "k/pixmap/k_kvg_renderer_api.h"
#include "k/pixmap/k_pixmap.h"

// Gives drawing tests two renderers to draw into: one turns calls into lines of text in `calls`,
// in call order, the other paints a pixmap. The recorder's drawing and state calls format their
// arguments and end in record, whose 0 lets the code under test carry on, while the sizes it
// answers are public fields a test can set first. The pixmap renderer keeps colours, stroke and an
// origin between calls, so they must be set before the rect or drawText that uses them. Its
// unsupported operations answer 1.
class RecordingKvgRenderer : public K_kvgRendererApi {
 public:
  std::vector<std::string> calls;
  double ppi = 72;
  int32_t ascent = 8, leading = 2;
  double measuredLeft = 1, measuredRight = 11;

  // Integers become doubles on the way in, so a format here must use %g or %f, never %d. Values a
  // format does not name are ignored. %g keeps six significant digits, so 1234567 comes out as
  // 1.23457e+06. Calls with more than four numbers join several results.
  static std::string format(const char* f, double a = 0, double b = 0, double c = 0, double d = 0) {
    char text[200];
    std::snprintf(text, sizeof text, f, a, b, c, d);
    return text;
  }
  static std::string hex(uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "%08x", v);
    return text;
  }
  // Keeps the low byte of each UTF-16 unit, so a recorded line shows ASCII text just as it was
  // passed.
  static std::string utf8(const char16_t* t, int32_t n) {
    std::string s;
    for (int32_t i = 0; i < n; ++i) s += char(t[i]);
    return s;
  }

  double pixelsPerInch() override { return ppi; }
  int setFillColor(uint32_t argb) override { return record("setFillColor " + hex(argb)); }
  int setTextColor(uint32_t rgb) override { return record("setTextColor " + hex(rgb)); }
  // The advance answered is the right edge, so a test that sets measuredRight changes both.
  int measureText(double* outLeft, double* outRight, double* outAdvance, const char16_t* text, int32_t count) override {
    *outLeft = measuredLeft, *outRight = measuredRight, *outAdvance = measuredRight;
    return record("measureText " + utf8(text, count));
  }
  int drawText(int32_t x, int32_t y, const char16_t* text, int32_t count) override {
    return record(format("drawText %g %g ", x, y) + utf8(text, count));
  }
  int selectFont(U_symbol* fontKey, int32_t variant, double sizePoints) override {
    // The size has one decimal: variant 0 at 9 points ends the line in " 0 9.0".
    return record("selectFont " + U_val(fontKey).toStdString() + format(" %g %.1f", variant, sizePoints));
  }
  int fontMetrics(int32_t* outAscent, int32_t* outLeading) override {
    *outAscent = ascent, *outLeading = leading;
    return record("fontMetrics");
  }
  int saveState() override { return record("saveState"); }
  int restoreState() override { return record("restoreState"); }
  int translate(double dx, double dy) override { return record(format("translate %g %g", dx, dy)); }
  int rotate(double degrees) override { return record(format("rotate %g", degrees)); }
  int scale(double factor) override { return record(format("scale %g", factor)); }
  int circle(int32_t cx, int32_t cy, int32_t radius) override {
    return record(format("circle %g %g %g", cx, cy, radius));
  }
  int rect(int32_t x, int32_t y, int32_t w, int32_t h) override {
    return record(format("rect %g %g %g %g", x, y, w, h));
  }
  int grid(int32_t x0, int32_t y0, double dx, double dy, int32_t columns, int32_t rows, glm::ivec2 origin,
           glm::ivec2 extent, const int32_t* cellFlags) override {
    std::string flags = cellFlags ? " flags" : " no flags";
    // The flags read number (columns - 1) * (rows - 1): 3 columns and 4 rows take 2 * 3 = 6, so a
    // caller's array needs at least that many. A null array is recorded as "no flags".
    if (cellFlags)
      for (int32_t i = 0; i < (columns - 1) * (rows - 1); ++i) flags += format(" %g", cellFlags[i]);
    return record(format("grid %g %g %g %g", x0, y0, dx, dy) + format(" %g %g", columns, rows) +
                  format(" (%g %g) (%g %g)", origin.x, origin.y, extent.x, extent.y) + flags);
  }
  int gridCell(int32_t x0, int32_t y0, double dx, double dy, int32_t column, int32_t row, bool filled) override {
    return record(format("gridCell %g %g %g %g", x0, y0, dx, dy) + format(" %g %g %g", column, row, filled));
  }
  int polygon(const glm::ivec2* points, int32_t count) override {
    return record("polygon" + pointsText(points, count));
  }
  int lines(const glm::ivec2* points, int32_t count) override { return record("lines" + pointsText(points, count)); }
  int noStroke() override { return record("noStroke"); }
  int setStroke(uint32_t rgb, int32_t width) override { return record("setStroke " + hex(rgb) + format(" %g", width)); }

 private:
  int record(const std::string& call) {
    calls.push_back(call);
    return 0;
  }
  static std::string pointsText(const glm::ivec2* points, int32_t count) {
    std::string s;
    for (int32_t i = 0; i < count; ++i) s += format(" (%g %g)", points[i].x, points[i].y);
    return s;
  }
};

// Draws into a pixmap: rectangles filled, then outlined with a band of the
// stroke width centred on their edge; text in the built-in font. Rotation,
// grids, circles and polygons are not drawn.
class PixmapKvgRenderer : public K_kvgRendererApi {
 public:
  // The renderer never frees target_; that stays with whoever made the pixmap.
  explicit PixmapKvgRenderer(const K_pixmap& target) : target_(target) {}

  double pixelsPerInch() override { return 72; }
  int setFillColor(uint32_t argb) override { return fill_ = argb, 0; }
  int setTextColor(uint32_t rgb) override { return text_ = rgb, 0; }
  int measureText(double* outLeft, double* outRight, double* outAdvance, const char16_t* text, int32_t count) override {
    int32_t width = 0;
    // Sums what drawGlyph returns, the same numbers drawText steps by, so the measured width is
    // the distance drawText moves x. The colour passed is 0, alpha included.
    for (int32_t i = 0; i < count; ++i) width += K_pixmap::drawGlyph(target_, 0, 0, text[i], 0);
    *outLeft = 0, *outRight = width, *outAdvance = width;
    return 0;
  }
  int drawText(int32_t x, int32_t y, const char16_t* text, int32_t count) override {
    // The text colour arrives without alpha, so full alpha is put in here.
    for (int32_t i = 0; i < count; ++i)
      x += K_pixmap::drawGlyph(target_, x + origin_.x, y + origin_.y, text[i], 0xFF000000u | text_);
    return 0;
  }
  int selectFont(U_symbol*, int32_t, double) override { return 0; }
  int fontMetrics(int32_t* outAscent, int32_t* outLeading) override {
    *outAscent = 7, *outLeading = 0;
    return 0;
  }
  int saveState() override { return saved_.push_back(origin_), 0; }
  // Brings back the origin alone; colours and stroke set since saveState stay in force. Without a
  // matching saveState it answers 1 and leaves the origin.
  int restoreState() override {
    if (saved_.empty()) return 1;
    origin_ = saved_.back();
    saved_.pop_back();
    return 0;
  }
  int translate(double dx, double dy) override {
    // Each offset is cut towards zero before it is added: 1.9 moves by 1, and two moves of 0.5
    // move nothing.
    origin_ += glm::ivec2(int32_t(dx), int32_t(dy));
    return 0;
  }
  int rotate(double) override { return 1; }
  int scale(double) override { return 1; }
  int circle(int32_t, int32_t, int32_t) override { return 1; }
  int rect(int32_t x, int32_t y, int32_t w, int32_t h) override {
    x += origin_.x, y += origin_.y;
    // A fill with alpha 0 is skipped, which is also the state before the first setFillColor.
    if (fill_ >> 24) K_pixmap::fill(K_pixmap::clippedView(target_, x, y, w, h), fill_);
    if (strokeWidth_ > 0) {
      // With x = 10, w = 20 and a stroke of 3, half is 1: the left band covers 9 to 11, the right
      // one 29 to 31, and the top and bottom ones are 23 wide from 9, so the corners are closed. A
      // stroke of 1 has half 0, which puts the right band at 30, just outside the filled 10 to 29.
      int32_t half = strokeWidth_ / 2, sw = strokeWidth_;
      uint32_t ink = 0xFF000000u | stroke_;
      K_pixmap::fill(K_pixmap::clippedView(target_, x - half, y - half, w + sw, sw), ink);
      K_pixmap::fill(K_pixmap::clippedView(target_, x - half, y + h - half, w + sw, sw), ink);
      K_pixmap::fill(K_pixmap::clippedView(target_, x - half, y - half, sw, h + sw), ink);
      K_pixmap::fill(K_pixmap::clippedView(target_, x + w - half, y - half, sw, h + sw), ink);
    }
    return 0;
  }
  int grid(int32_t, int32_t, double, double, int32_t, int32_t, glm::ivec2, glm::ivec2, const int32_t*) override {
    return 1;
  }
  int gridCell(int32_t, int32_t, double, double, int32_t, int32_t, bool) override { return 1; }
  int polygon(const glm::ivec2*, int32_t) override { return 1; }
  int lines(const glm::ivec2*, int32_t) override { return 1; }
  // A width of 0 is what makes rect leave out the outline; the stroke colour is kept.
  int noStroke() override { return strokeWidth_ = 0, 0; }
  int setStroke(uint32_t rgb, int32_t width) override {
    stroke_ = rgb, strokeWidth_ = width;
    return 0;
  }

 private:
  K_pixmap target_;
  uint32_t fill_ = 0, text_ = 0, stroke_ = 0;
  int32_t strokeWidth_ = 0;
  glm::ivec2 origin_{0, 0};
  std::vector<glm::ivec2> saved_;
};
