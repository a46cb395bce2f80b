// The PDF back end's vector face: the drawing commands of inline drawings
// as PDF paths, in device pixels (x 0.24, y negated) from the origin the box
// painter moved to the drawing's corner.
#include <cmath>
#include <numbers>
#include <vector>

#include "k/dom/k_haru_dom.h"

namespace {

HPDF_REAL pointX(double x) { return static_cast<HPDF_REAL>(x * K_haruDom::kPointsPerDot); }
HPDF_REAL pointY(double y) { return static_cast<HPDF_REAL>(-y * K_haruDom::kPointsPerDot); }

// Halves go up for negative values too: 2.5 gives 3 and -2.5 gives -2, where std::round would give
// -3.
int32_t roundHalfUp(double v) { return static_cast<int32_t>(std::floor(v + 0.5)); }

}  // namespace

// Painting uses up the current path, so callers build a new path for each call. With neither flag
// set this strokes, which is why circle, rect and polygon return early when both are off.
void K_haruDom::paintPath() {
  HPDF_Page page = state_.page;
  if (state_.stroke && state_.fill) HPDF_Page_FillStroke(page);
  else if (state_.fill) HPDF_Page_Fill(page);
  else HPDF_Page_Stroke(page);
}

// An alpha of zero switches filling off and leaves the stored colour alone: 0x00FF0000 stops
// fills, 0xFFFF0000 fills in red.
int K_haruDom::setFillColor(uint32_t argb) {
  if (!(argb >> 24)) {
    state_.fill = false;
    return Ok;
  }
  setFill(argb);
  state_.fill = true;
  return applyState();
}

// Nothing reaches the page yet. PDF has one fill colour for glyphs and shapes alike, so drawText
// sets this one just for its text.
int K_haruDom::setTextColor(uint32_t rgb) {
  state_.textColor = rgb;
  return Ok;
}

// The width comes in dots: 4 becomes 0.96 points.
int K_haruDom::setStroke(uint32_t rgb, int32_t width) {
  state_.stroke = true;
  setLineWidth(width * kPointsPerDot);
  setStrokeColour(rgb | 0xFF000000u);
  return applyState();
}

int K_haruDom::noStroke() {
  state_.stroke = false;
  return Ok;
}

int K_haruDom::selectFont(U_symbol* fontKey, int32_t, double sizePoints) {
  if (!fontKey) return 1;
  setFamily(fontKey);
  setSize(sizePoints);
  return applyState();
}

// Ascent is the size less the descent, turned from points into dots. At 300 dots per inch, size 12
// with descent 3 gives 37.5, rounded to 38.
int K_haruDom::fontMetrics(int32_t* outAscent, int32_t* outLeading) {
  if (!state_.font) return 1;
  double descent = descentOf(state_.font, state_.size);
  if (outAscent) *outAscent = roundHalfUp((state_.size - descent) * kDotsPerInch / 72);
  if (outLeading) *outLeading = 0;
  return Ok;
}

// Text is measured from its own origin, so the right edge equals the advance. On failure the
// outputs stay untouched.
int K_haruDom::measureText(double* outLeft, double* outRight, double* outAdvance, const char16_t* text, int32_t count) {
  double width = 0;
  if (textWidth(state_.font, state_.size, text, count, &width) != Ok) return 1;
  if (outLeft) *outLeft = 0;
  if (outRight) *outRight = width;
  if (outAdvance) *outAdvance = width;
  return Ok;
}

// y is the top of the text; the baseline lies one ascent further down.
int K_haruDom::drawText(int32_t x, int32_t y, const char16_t* text, int32_t count) {
  if (!state_.page || !state_.font || !text) return 1;
  int32_t ascent = 0;
  fontMetrics(&ascent, nullptr);
  HPDF_Page page = state_.page;
  applyState();
  auto channel = [](uint32_t c, int shift) { return static_cast<HPDF_REAL>(((c >> shift) & 0xFF) / 255.0); };
  HPDF_Page_SetRGBFill(page, channel(state_.textColor, 16), channel(state_.textColor, 8), channel(state_.textColor, 0));
  showText(text, count, pointX(x), pointY(y + ascent));
  // Gives the page back the shapes' fill colour, or the next filled shape would come out in the
  // text's colour.
  HPDF_Page_SetRGBFill(page, channel(state_.fillColor, 16), channel(state_.fillColor, 8), channel(state_.fillColor, 0));
  return Ok;
}

int K_haruDom::saveState() {
  if (!state_.page) return 1;
  HPDF_Page_GSave(state_.page);
  ++state_.depth;
  return Ok;
}

// A restore without a matching save fails rather than popping a state this object never pushed.
int K_haruDom::restoreState() {
  if (state_.depth > 0) restore();
  else if (state_.depth == 0) return 1;
  return Ok;
}

int K_haruDom::translate(double dx, double dy) {
  if (!state_.page) return 1;
  HPDF_Page_Concat(state_.page, 1, 0, 0, 1, pointX(dx), pointY(dy));
  return Ok;
}

// Positive angles turn counterclockwise in PDF's y-up space: 90 degrees takes (1, 0) to (0, 1).
// The pivot is the current origin, so translate first to turn about another point.
int K_haruDom::rotate(double degrees) {
  if (!state_.page) return 1;
  double a = degrees * std::numbers::pi / 180;
  auto c = static_cast<HPDF_REAL>(std::cos(a)), s = static_cast<HPDF_REAL>(std::sin(a));
  HPDF_Page_Concat(state_.page, c, s, -s, c, 0, 0);
  return Ok;
}

// Line widths grow with the factor too, since PDF measures them in the scaled space.
int K_haruDom::scale(double factor) {
  if (!state_.page) return 1;
  auto f = static_cast<HPDF_REAL>(factor);
  HPDF_Page_Concat(state_.page, f, 0, 0, f, 0, 0);
  return Ok;
}

int K_haruDom::circle(int32_t cx, int32_t cy, int32_t radius) {
  if (!state_.page) return 1;
  if (radius * kPointsPerDot < 0.1 || (!state_.stroke && !state_.fill)) return Ok;
  applyState();
  auto r = static_cast<HPDF_REAL>(radius * kPointsPerDot);
  // HPDF_Page_Arc does not accept a full 360 degree span, so the circle is four quarters, each
  // starting where the last one ended.
  for (int quarter = 0; quarter < 4; ++quarter)
    HPDF_Page_Arc(state_.page, pointX(cx), pointY(cy), r, static_cast<HPDF_REAL>(quarter * 90),
                  static_cast<HPDF_REAL>(quarter * 90 + 90));
  HPDF_Page_ClosePath(state_.page);
  paintPath();
  return Ok;
}

int K_haruDom::rect(int32_t x, int32_t y, int32_t w, int32_t h) {
  if (!state_.page) return 1;
  if ((!state_.stroke && !state_.fill) || w < 1 || h < 1) return Ok;
  applyState();
  rectanglePath(x, y, w, h);
  paintPath();
  return Ok;
}

int K_haruDom::polygon(const glm::ivec2* points, int32_t count) {
  if (!state_.page || !points || count < 2) return 1;
  if (!state_.stroke && !state_.fill) return Ok;
  applyState();
  HPDF_Page_MoveTo(state_.page, pointX(points[0].x), pointY(points[0].y));
  for (int32_t i = 1; i < count; ++i) HPDF_Page_LineTo(state_.page, pointX(points[i].x), pointY(points[i].y));
  HPDF_Page_ClosePath(state_.page);
  paintPath();
  return Ok;
}

// Points come in pairs: four points are the two separate segments 0-1 and 2-3, so an odd count is
// refused.
int K_haruDom::lines(const glm::ivec2* points, int32_t count) {
  if (!state_.page || !points || count < 2 || count % 2) return 1;
  if (!state_.stroke) return Ok;
  applyState();
  for (int32_t i = 0; i < count; i += 2) {
    HPDF_Page_MoveTo(state_.page, pointX(points[i].x), pointY(points[i].y));
    HPDF_Page_LineTo(state_.page, pointX(points[i + 1].x), pointY(points[i + 1].y));
    HPDF_Page_Stroke(state_.page);
  }
  return Ok;
}

// columns and rows count lines, not cells: 4 columns and 3 rows enclose 3 by 2 cells. cellFlags
// holds one entry per cell, row by row, so row 1, column 2 is entry 5.
int K_haruDom::grid(int32_t x0, int32_t y0, double dx, double dy, int32_t columns, int32_t rows, glm::ivec2 origin,
                    glm::ivec2 extent, const int32_t* cellFlags) {
  if (!state_.page) return 1;
  if (cellFlags && columns > 1 && rows > 1) {
    applyState();
    for (int32_t r = 0; r < rows - 1; ++r)
      for (int32_t c = 0; c < columns - 1; ++c) {
        if (!cellFlags[(columns - 1) * r + c]) continue;
        int32_t left = roundHalfUp(x0 + c * dx), top = roundHalfUp(y0 + r * dy);
        // Sizes come from the rounded edges, so neighbours meet without gap or overlap: with x0 0
        // and dx 2.5 the edges are 0, 3, 5, 8 and the widths 3, 2, 3.
        int32_t width = roundHalfUp(x0 + (c + 1) * dx) - left, height = roundHalfUp(y0 + (r + 1) * dy) - top;
        if (width < 1 || height < 1) continue;
        rectanglePath(left, top, width, height);
        HPDF_Page_Fill(state_.page);
      }
  }
  std::vector<glm::ivec2> segments;
  // A negative count would turn into a huge size_t, hence the clamps to zero.
  segments.reserve(static_cast<size_t>(std::max(columns, 0) + std::max(rows, 0)) * 2);
  for (int32_t i = 0; i < columns; ++i) {
    int32_t x = roundHalfUp(x0 + i * dx);
    segments.emplace_back(x, origin.y);
    segments.emplace_back(x, origin.y + extent.y);
  }
  for (int32_t j = 0; j < rows; ++j) {
    int32_t y = roundHalfUp(y0 + j * dy);
    segments.emplace_back(origin.x, y);
    segments.emplace_back(origin.x + extent.x, y);
  }
  if (segments.size() >= 2) lines(segments.data(), static_cast<int32_t>(segments.size()));
  return Ok;
}

int K_haruDom::gridCell(int32_t, int32_t, double, double, int32_t, int32_t, bool) { return Ok; }
