// Rounded boxes: the brush and pen set on the target, one smoothed path.
#include "k/win32/k_win32_corner_drawer.h"

#include <algorithm>

#include "k/pixmap/k_argb.h"
#include "k/win32/k_win32_gdi_context.h"

int K_win32CornerDrawer::attachWindow(K_win32GdiContext* const* drawContext) {
  if (drawContext_ || !drawContext) return 1;
  // The slot's address is kept, not the context in it: each draw reads the slot anew and so
  // follows a replaced context. The slot must stay valid as long as boxes are drawn.
  drawContext_ = drawContext;
  return 0;
}

int K_win32CornerDrawer::drawRoundedBox(int32_t x, int32_t y, int32_t width, int32_t height, int32_t radius,
                                        uint32_t colour1, uint32_t colour2, int32_t fillType, uint32_t borderColour,
                                        int32_t borderWidth) {
  if (!drawContext_) return 1;
  // The slot may hold null at this moment; the callee answers 1 for that.
  return drawRoundedBoxOn(*drawContext_, x, y, width, height, radius, colour1, colour2, fillType, borderColour,
                          borderWidth);
}

int K_win32CornerDrawer::drawRoundedBoxOn(K_win32GdiContext* target, int32_t x, int32_t y, int32_t width,
                                          int32_t height, int32_t radius, uint32_t colour1, uint32_t colour2,
                                          int32_t fillType, uint32_t borderColour, int32_t borderWidth) {
  if (!target || !target->hasSurface()) return 1;
  // An empty box is a success and leaves the target's brush and pen as they were.
  if (width <= 0 || height <= 0) return 0;
  // For a 100 by 30 box a radius of 40 becomes 30 / 2 = 15; a negative one becomes 0.
  int32_t r = std::max(0, std::min(radius, std::min(width, height) / 2));
  int status = fillType == -1
                   ? target->setFillColor(colour1)
                   : target->setFillGradient(colour1, colour2, {x, y}, {width, height}, fillType == 0 ? 0 : 1);
  if (status != 0) return status;
  // Clearing matters: a pen set earlier on the target would otherwise outline this box too.
  status = borderWidth > 0 ? target->setPen(opaqueArgb(borderColour), borderWidth) : target->clearPen();
  if (status != 0) return status;
  return target->drawRoundedBox(x, y, width, height, r);
}
