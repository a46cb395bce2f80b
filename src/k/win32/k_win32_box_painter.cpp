// One box of a document painted through a drawing target.
#include "k/win32/k_win32_box_painter.h"

#include <algorithm>

#include <glm/common.hpp>

#include "k/pixmap/k_argb.h"

namespace {

uint32_t styleOf(uint32_t styles, int side) { return (styles >> (8 * side)) & 0xFFu; }

// Sets the fill of the box's kind; false when the kind fills nothing.
bool selectFill(K_win32BoxTarget* target, const K_borderRenderOp& op) {
  uint32_t c1 = 0, c2 = 0;
  int32_t direction = -1;
  if (!K_win32BoxPainter::fillOf(op.fillType, op.backgroundColor, op.secondColor, op.size, &c1, &c2, &direction)) {
    // The bordered rectangle in paint is drawn whatever this function answers, so the fill left by
    // something drawn earlier has to be replaced here, with colour 0.
    target->boxFillColor(0);
    return false;
  }
  if (direction < 0) target->boxFillColor(c1);
  else target->boxFillGradient(c1, c2, op.position, op.size, direction);
  return true;
}

}  // namespace

bool K_win32BoxPainter::rectInside(glm::ivec2 p, glm::ivec2 s, glm::ivec2 outerP, glm::ivec2 outerS) {
  return p.x >= outerP.x && p.y >= outerP.y && p.x + s.x <= outerP.x + outerS.x && p.y + s.y <= outerP.y + outerS.y;
}

// The first colour is written even when the answer is false, and the second only for a gradient,
// so callers set their own starting values and must not take the colours for a fill after false.
bool K_win32BoxPainter::fillOf(int32_t kind, uint32_t background, uint32_t second, glm::ivec2 size,
                               uint32_t* outColour1, uint32_t* outColour2, int32_t* outDirection) {
  *outColour1 = background;
  switch (kind) {
    case -1: *outDirection = -1; return true;
    case 0:
    case 1:
      *outColour2 = second;
      *outDirection = kind;
      return true;
    // A 200 x 20 box gets direction 1, down its height, and a 20 x 200 box direction 0; a square
    // counts as wide.
    case 2:
    case 3:
      *outColour2 = mixArgb(0xFF000000u, background, kind == 2 ? 32 : 16);
      *outDirection = size.x >= size.y ? 1 : 0;
      return true;
    case 4:
    case 5:
      *outColour2 = mixArgb(0xFF000000u, background, 32);
      *outDirection = kind == 4 ? 0 : 1;
      return true;
    default: return false;
  }
}

int K_win32BoxPainter::paint(K_win32BoxTarget* target, const K_borderRenderOp& op, bool imageCanvas,
                             const K_win32BoxImage& image) {
  const int32_t x = op.position.x, y = op.position.y, w = op.size.x, h = op.size.y;
  const bool empty = w <= 0 || h <= 0;
  const int32_t* b = op.borderWidths;
  const uint32_t* c = op.borderColors;
  const uint32_t styles = op.borderStyles;
  // 1. The clip, when the box reaches outside it.
  bool clipped = !empty && !rectInside(op.position, op.size, op.clipPosition, op.clipSize);
  // Set once for the steps that follow. The rounded return and step 11 each undo it, so another
  // early return would have to do the same.
  if (clipped) target->boxClip(op.clipPosition.x, op.clipPosition.y, op.clipSize.x, op.clipSize.y);
  // 2. Rounded corners.
  bool allTwo = styles == 0x02020202u, allThree = styles == 0x03030303u;
  if (op.radius > 0 && (styles == 0 || allTwo || allThree)) {
    uint32_t c1 = 0, c2 = 0;
    int32_t direction = -1;
    if (!fillOf(op.fillType, op.backgroundColor, op.secondColor, op.size, &c1, &c2, &direction)) c1 = 0;
    // This one call stands for fill and border, and the return after it passes over canvas, image
    // and inner bands. An inner top width larger than the outer one becomes the border's width,
    // still in colour c[0].
    target->boxRoundedBox(x, y, w, h, op.radius, c1, c2, direction, c[0], std::max(b[0], op.innerBorderWidths[0]));
    if (clipped) target->boxUnclip();
    return 0;
  }
  // 6. One rectangle for a uniform border.
  bool uniform = b[0] == b[1] && b[1] == b[2] && b[2] == b[3] && c[0] == c[1] && c[1] == c[2] && c[2] == c[3] &&
                 styleOf(styles, 0) == styleOf(styles, 1) && styleOf(styles, 1) == styleOf(styles, 2) &&
                 styleOf(styles, 2) == styleOf(styles, 3);
  bool bordersDone = false;
  if (uniform && !op.canvas) {
    if (b[0] > 0 && styleOf(styles, 0) != 0) {
      selectFill(target, op);
      target->boxPen(c[0], b[0]);
      target->boxRectangle(x, y, w, h);
    } else if (argbAlpha(op.backgroundColor) != 0 && !empty && selectFill(target, op)) {
      target->boxFillRect(x, y, w, h);
    }
    bordersDone = true;
  } else if (op.canvas && !imageCanvas) {
    // 7. A canvas paints itself.
    if (!empty) target->boxCanvas(op.canvas, op.position);
  } else {
    // 8. The background, then the image over it.
    bool covered = image.ready && image.coversBox;
    // An image that is not ready does not count as covering, so the background is painted in its
    // place.
    if (!covered && argbAlpha(op.backgroundColor) != 0 && !empty && selectFill(target, op))
      target->boxFillRect(x, y, w, h);
    if (image.ready && !empty) {
      glm::ivec2 at = op.position + image.position;
      bool within = rectInside(at, image.size, op.position, op.size);
      bool draw = true;
      if (!within) {
        // The box, within the clip of step 1.
        glm::ivec2 lo = op.position, hi = op.position + op.size;
        // The narrower clip replaces the one of step 1 instead of being added to it, so it has to
        // hold both limits: a box from x 10 to 110 under a clip from 0 to 60 leaves 10 to 60, a
        // width of 50.
        if (clipped) {
          lo = glm::max(lo, op.clipPosition);
          hi = glm::min(hi, op.clipPosition + op.clipSize);
          target->boxUnclip();
        }
        draw = hi.x > lo.x && hi.y > lo.y;
        if (draw) target->boxClip(lo.x, lo.y, hi.x - lo.x, hi.y - lo.y);
      }
      if (draw) target->boxBackgroundImage(at);
      if (!within) {
        if (draw) target->boxUnclip();
        // The borders and the unclip of step 11 count on the clip of step 1, so it is put back
        // even when no part of the image was drawn.
        if (clipped) target->boxClip(op.clipPosition.x, op.clipPosition.y, op.clipSize.x, op.clipSize.y);
      }
    }
  }
  // 9. The borders, one band a side.
  if (!bordersDone) {
    bool first = true;
    uint32_t brush = 0;
    auto band = [&](int side, int32_t bx, int32_t by, int32_t bw, int32_t bh) {
      if (b[side] <= 0 || styleOf(styles, side) == 0) return false;
      uint32_t colour = opaqueArgb(c[side]);
      // The first band sets its colour in any case, since the target may still hold the
      // background's fill; later bands set it only on a change.
      if (first || colour != brush) target->boxFillColor(colour);
      first = false;
      brush = colour;
      target->boxFillRect(bx, by, bw, bh);
      return true;
    };
    bool top = band(0, x, y, w, std::min(b[0], h));
    int32_t m = std::min(b[1], w);
    band(1, x + w - m, y, m, h);
    m = std::min(b[2], h);
    band(2, x, y + h - m, w, m);
    bool left = band(3, x, y, std::min(b[3], w), h);
    // The left band is drawn last and covers the corner it shares with the top one, so the corner
    // is repainted only when both were drawn and its colour differs from the left side's.
    if (top && left && op.cornerColor != c[3]) {
      target->boxFillColor(opaqueArgb(op.cornerColor));
      target->boxFillRect(x, y, std::min(b[3], w), std::min(b[0], h));
    }
  }
  // 10. Inner borders, just inside the outer ones.
  const int32_t* in = op.innerBorderWidths;
  if (in[0] + in[1] + in[2] + in[3] > 0) {
    bool first = true;
    uint32_t brush = 0;
    auto inner = [&](int side, int32_t bx, int32_t by, int32_t bw, int32_t bh) {
      if (in[side] <= 0) return;
      uint32_t colour = opaqueArgb(op.innerBorderColors[side]);
      if (first || colour != brush) target->boxFillColor(colour);
      first = false;
      brush = colour;
      target->boxFillRect(bx, by, bw, bh);
    };
    // Outer widths inset these bands even where a side's style is 0: w 100 with left and right
    // widths of 2 and in[0] of 3 gives a band 96 wide and 3 high.
    inner(0, x + b[3], y + b[0], w - b[1] - b[3], in[0]);
    inner(1, x + w - b[1] - in[1], y + b[0], in[1], h - b[2] - b[0]);
    inner(2, x + b[3], y + h - b[2] - in[2], w - b[1] - b[3], in[2]);
    inner(3, x + b[3], y + b[0], in[3], h - b[2] - b[0]);
  }
  // 11.
  if (clipped) target->boxUnclip();
  return 0;
}
