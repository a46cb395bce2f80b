// How a GDI window paints one box of its document (background, borders,
// inner borders, rounded corners, a background image or a canvas), as
// calls on a drawing target: the window's drawing context in a paint, a
// recorder in the tests. The box's rules:
// - border styles are one byte per side in one word (top lowest, then
//   right, bottom, left); a side of style 0 has no border;
// - corners are rounded only when the radius is above 0 and the styles are
//   0, all 2 or all 3;
// - a box whose four sides share width, style and colour, without a canvas,
//   is one rectangle (pen and brush) when the width is above 0;
// - fill kinds: -1 the background colour, 0 a horizontal and 1 a vertical
//   gradient to the second colour, 2 and 3 the background darkened by 1/8 and
//   1/16 across the longer side, 4 and 5 darkened by 1/8 horizontally and
//   vertically; other kinds fill nothing.
// Borders overlap at the corners, later sides over earlier ones; each side
// and inner band is drawn in its colour made opaque.
#pragma once

#include <cstdint>

#include <glm/vec2.hpp>

#include "k/dom/k_dom_renderer_api.h"

class K_win32BoxTarget {
 public:
  virtual ~K_win32BoxTarget() = default;
  virtual int boxClip(int32_t x, int32_t y, int32_t width, int32_t height) = 0;
  virtual int boxUnclip() = 0;
  virtual int boxFillColor(uint32_t argb) = 0;
  // Direction 0 across the width from the position's x, 1 down the height.
  virtual int boxFillGradient(uint32_t colour1, uint32_t colour2, glm::ivec2 position, glm::ivec2 size,
                              int32_t direction) = 0;
  virtual int boxPen(uint32_t argb, int32_t width) = 0;
  virtual int boxRectangle(int32_t x, int32_t y, int32_t width, int32_t height) = 0;
  virtual int boxFillRect(int32_t x, int32_t y, int32_t width, int32_t height) = 0;
  // Direction -1 a plain fill.
  virtual int boxRoundedBox(int32_t x, int32_t y, int32_t width, int32_t height, int32_t radius, uint32_t colour1,
                            uint32_t colour2, int32_t direction, uint32_t borderColour, int32_t borderWidth) = 0;
  // The box's background image (made ready before) with its corner there.
  virtual int boxBackgroundImage(glm::ivec2 position) = 0;
  virtual int boxCanvas(K_canvasApi* canvas, glm::ivec2 position) = 0;
};

// Where the background image lies in the box, when there is one to draw.
struct K_win32BoxImage {
  bool ready = false;
  glm::ivec2 position{0, 0};  // relative to the box
  glm::ivec2 size{0, 0};
  bool coversBox = false;
};

namespace K_win32BoxPainter {

// The box through the target; imageCanvas says the op's canvas is the
// renderer's image canvas (its background is an image). Always 0.
int paint(K_win32BoxTarget* target, const K_borderRenderOp& op, bool imageCanvas, const K_win32BoxImage& image);
// The fill of a kind as two colours and a direction (-1 plain); false for
// a kind without a fill.
bool fillOf(int32_t kind, uint32_t background, uint32_t second, glm::ivec2 size, uint32_t* outColour1,
            uint32_t* outColour2, int32_t* outDirection);

// Whether the rectangle (p, s) lies wholly inside the outer one.
bool rectInside(glm::ivec2 p, glm::ivec2 s, glm::ivec2 outerP, glm::ivec2 outerS);

}  // namespace K_win32BoxPainter
