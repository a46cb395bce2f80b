// The 3D view's pointer outside the hover: where the platform's pointer is
// in the canvas, whether it or the last event's point lies over the
// statistics box, and the tips the control buttons flash on release.
#include "app/design/vey_design_view.h"
#include "app/show/vey_app_api.h"
#include "app/show/vey_design_window.h"
#include "app/show/vey_show.h"
#include "k/dom/k_dom_api.h"
#include "u/base/u_base.h"
#include "u/value/u_symbols.h"

// Returns Ok only when a tip was flashed and 1 in every other case. It reads the pressed control
// from buttons_, so it has to run before that record is cleared.
int Vey_designView::showControlTip(const double* point, const double* canvasSize) {
  (void)canvasSize;
  // 1. The pressed control button, still under the pointer.
  const int32_t pressed = buttons_.pressedControl();
  const ButtonBar& controls = buttons_.controlButtons();
  if (pressed < 0 || size_t(pressed) >= controls.size()) return 1;
  if (!buttons_.buttonHit(point, controls, pressed)) return 1;
  const OverlayButton& b = *controls[size_t(pressed)];
  if (!b.laidOut) return 1;
  // 2. and 3. Which buttons tip, and where.
  const double x = b.x + b.offsetX, y = b.y + b.offsetY, w = b.width, h = b.height;
  const char16_t* text = nullptr;
  // The default place is just above the button's top left: a 40 by 40 button at (100, 200) gives
  // (105, 173).
  double at[2] = {x + w / 8, y - 32 + w / 8};
  int32_t anchor = 0, style = 7;
  if (b.id == Vey_overlayButtons::PositionsLock) {
    // The text names the opposite of the setting as read here, so it matches the outcome only if
    // the lock is toggled after this call.
    text = show_ && show_->settings().positionsLockedInPlace() ? u"||Positions unlocked" : u"||Positions locked";
    at[0] = x + 0.75 * w;
    at[1] = y - 32 + w / 8 + 0.1875 * h;
    anchor = 4;
    style = 5;
  } else if (b.id == Vey_overlayButtons::Rewind) {
    Vey_timelineApi* timeline = timelineFace();
    // Away from time 0 the text stays null and no tip appears.
    if (timeline && timeline->currentTimeMs() == 0) text = u"||Rewind (hot key = Shift-Space)";
  } else if (b.action == OverlayButton::SelectTool && pressed == buttons_.tool()) {
    static const char16_t* const kTools[3] = {u"||Pointer (hot key = X)", u"||Translate (hot key = V)",
                                              u"||Rotate (hot key = R)"};
    if (b.id >= 0 && b.id < 3) text = kTools[b.id];
  }
  if (!text) return 1;
  // 4. The translated tip.
  flashLabel(at, translatedSymbol(text)->name_, 1, anchor, style);
  return Ok;
}

Vey_designView::ToolTip* Vey_designView::flashLabel(const double* screenPoint, const char16_t* text, double scale,
                                                    int32_t anchor, int32_t style) {
  playSound(S::marimbaNote.get());
  return overlays_.placeFlashLabel(screenPoint, text, scale, anchor, style);
}

// Writes the outputs only on Ok. The point is relative to the canvas and may lie outside it: a
// cursor at (300, 220) over a box starting at (100, 50) gives (200, 170).
int Vey_designView::pointerInCanvas(double* outPoint, double* outSize) {
  if (!hoverBoxValid_ || !document_) return 1;
  glm::dvec2 cursor;
  if (document_->cursorPositionPoints(&cursor) != Ok) return 1;
  outPoint[0] = cursor.x - hoverBox_[0];
  outPoint[1] = cursor.y - hoverBox_[1];
  outSize[0] = hoverBox_[2];
  outSize[1] = hoverBox_[3];
  return Ok;
}

bool Vey_designView::isPointerOverStatistics() {
  double point[2], size[2];
  if (pointerInCanvas(point, size) != Ok || !statisticsBoxValid_) return false;
  // The box has no stored size: it reaches from its position to the canvas's bottom right corner,
  // whose edges are excluded.
  return point[0] >= statisticsBoxPosition_[0] && point[1] >= statisticsBoxPosition_[1] && point[0] < size[0] &&
         point[1] < size[1];
}

bool Vey_designView::pointerOverStatistics() const {
  if (!statisticsBoxValid_ || canvasWidth_ <= 0 || canvasHeight_ <= 0) return false;
  // The canvas size is in pixels but the event position is compared in points: at 96 pixels per
  // inch, 1920 pixels become 1440 points.
  const double toPoints = 72 / (pixelsPerInch_ > 0 ? pixelsPerInch_ : 96);
  const double x = lastEventPosition_[0], y = lastEventPosition_[1];
  return x >= statisticsBoxPosition_[0] && y >= statisticsBoxPosition_[1] && x < canvasWidth_ * toPoints &&
         y < canvasHeight_ * toPoints;
}

void Vey_designView::redrawIfStatisticsHoverChanged() {
  const uint8_t inside = pointerOverStatistics() ? 1 : 0;
  // Moves that stay inside or stay outside the box cost no redraw.
  if (inside == cursorOverStatistics_) return;
  cursorOverStatistics_ = inside;
  requestRedraw();
}
