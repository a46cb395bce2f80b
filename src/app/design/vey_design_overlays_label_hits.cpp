// Which label of a list lies under the pointer: screen labels (captions
// and flashes) by their text rectangle in list order, world labels by
// their placed rectangle with the one nearest the eye winning.
#include <cmath>

#include "app/design/vey_design_overlays.h"
#include "app/design/vey_design_view.h"

// Walks the list once with the cursor in canvas pixels. A screen label that contains it ends the
// search at once, even when an earlier world label was already a candidate; world labels are
// merely compared, and the nearest is given after the loop. A label without a texture cannot be
// hit, so renderLabelTextures has to have run first, and out is written only with Ok.
int Vey_designOverlays::labelAt(const double* cursorPoints, LabelList& list, ToolTip** out) {
  if (!cursorPoints) return 1;
  // A point is 1/72 inch: at 144 pixels per inch, 100 points become pixel 200.
  const double toPixels = (view_.pixelsPerInch() > 0 ? view_.pixelsPerInch() : 96) / 72;
  const double cx = cursorPoints[0] * toPixels, cy = cursorPoints[1] * toPixels;
  auto inside = [&](double left, double top, double width, double height) {
    return cx >= left && cy >= top && cx < left + width && cy < top + height;
  };
  ToolTip* nearest = nullptr;
  double nearestDistance = 0;
  for (const std::unique_ptr<ToolTip>& label : list) {
    if (!label->renderTexture_ || label->notPickable) continue;
    if (label->kind == 2 || label->kind == 4 || label->kind == 5) {
      const double s = label->scale;
      double left = label->screenX;
      if (label->anchor == 2) left -= 0.5 * label->textureWidth * s;
      // With screenX 40, scale 1 and 100 pixels of text, the left edge would be -10 and becomes 8.
      if (label->anchor == 3) left = std::max(left - 0.5 * label->textureWidth * s, 8.0);
      if (label->anchor == 4) left -= label->textureWidth * s;
      if (inside(left, label->screenY, s * label->textureWidth, s * label->textureHeight)) {
        *out = label.get();
        return Ok;
      }
      continue;
    }
    if (label->kind != 1) continue;
    double rect[4];
    if (placeLabel(*label, rect) != Ok) continue;
    // The placed width stands for the whole 256-pixel canvas: placed at 128, s is 0.5, and 100 x
    // 24 pixels of text are hit over 50 x 12.
    const double s = rect[2] / kLabelCanvasWidth;
    if (!inside(rect[0], rect[1], s * label->textureWidth, s * label->textureHeight)) continue;
    const double dx = label->world[0] - view_.frameEye()[0], dy = label->world[1] - view_.frameEye()[1],
                 dz = label->world[2] - view_.frameEye()[2];
    const double distance = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (!nearest || distance < nearestDistance || (distance == nearestDistance && label->selected)) {
      nearest = label.get();
      nearestDistance = distance;
    }
  }
  if (!nearest) return 1;
  *out = nearest;
  return Ok;
}
