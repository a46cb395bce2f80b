// The handles of a selected rack on the layout map: a round rotate handle at
// its top-right corner and two bars at its bottom corners for pitch (left)
// and roll (right). The handle being dragged, or else the one under the
// cursor, stands on a highlight square.
#include <cmath>

#include "app/layout/vey_layout_commands.h"
#include "app/layout/vey_layout_gui.h"
#include "app/show/vey_represented_rows.h"
#include "u/value/u_symbols.h"

using namespace Vey_layoutCommands;

namespace {

constexpr uint32_t kHandleBlue = 0xFF2040C0, kHoverSquare = 0xFFD0D8E0, kDraggedFill = 0xFFFFFFFF;
constexpr double kHandle = 0.03, kHighlight = 0.1;

}  // namespace

void Vey_siteLayoutGui::drawWiringOf(const Vey_layoutFrame& frame, const Vey_representedPlacedEquipment& item,
                                     const U_val& wiring) {
  const Vey_siteLayoutViewState& s = viewState_;
  int32_t rail = -1, pin = -1, tube = -1;
  switch (s.dragKind_) {
    case 5:
      // The source rack's carried pin, nothing highlighted in the panel.
      if (item.sid != s.dragSid_) return;
      tube = s.dragTube_;
      break;
    case 6:
      if (s.dragRail_ == -1) return;
      rail = s.dragRail_;
      pin = s.dragPin_;
      break;
    case 7:
      if (s.dragPin_ == -1) return;
      rail = s.dragRail_;
      pin = s.dragPin_;
      break;
    case 0:
      // Every rack shows its wires while pins are edited: a hovered rail pin
      // reddens its own, a hovered tube its wire.
      if (s.hoveredRail_ != -1) {
        rail = s.hoveredRail_;
        pin = s.hoveredPin_;
      } else if (item.sid == s.hoveredSid_ && (s.hoveredKind_ == 1 || s.hoveredKind_ == 2)) {
        tube = s.hoveredTube_;
      }
      break;
    default: return;
  }
  const char16_t* label = s.dragKind_ == 5 || s.dragKind_ == 7 ? dragLabel_.c_str() : nullptr;
  drawTubeWiring(item, {frame.left, frame.top}, frame.ppm, frame.viewHeight, wiring, *rails_, railReading_,
                 s.dragPoint_, rail, pin, tube, s.dragKind_, label);
}

void Vey_siteLayoutGui::drawItemHandles(const Vey_layoutFrame& frame, const Vey_representedPlacedEquipment& item,
                                        const U_val& outer, const U_val& wiring) {
  const Vey_siteLayoutViewState& s = viewState_;
  const int32_t drag = s.dragKind_;
  // 1. Who shows handles at all.
  if (drag == 1) return;
  if (drag >= 2 && drag <= 4 && item.sid != s.dragSid_) return;
  if (drag == 0 && s.hoveredKind_ >= 3 && s.hoveredKind_ <= 5 && item.sid != s.hoveredSid_) return;
  // 2. Only what can be seen.
  if (!(item.boundsX <= frame.left + frame.visibleWidth && item.boundsX + item.boundsExtent >= frame.left &&
        item.boundsZ <= frame.top + frame.visibleHeight && item.boundsZ + item.boundsExtent >= frame.top))
    return;
  // 3. While pins are edited with the rail panel shown, the racks carry the
  // wires from their tubes to the panel's pins instead of handles.
  if (s.editPinsMode_ && railPanel_ && rails_) {
    drawWiringOf(frame, item, wiring);
    return;
  }
  if (!item.selected) return;

  // 4. The active handle: 2, 3, 4 rotate, pitch, roll.
  U_val list = outer;
  const Point at =
      beginRotatedList({item.groundX, item.groundZ}, item.rackAngles[0], {frame.left, frame.top}, frame.ppm, &list);
  const double p = frame.ppm;
  const double x = at.x, y = at.y, w = item.layout.width, d = item.layout.depth;
  int32_t active = 0;
  uint32_t highlight = 0;
  if (drag >= 2 && drag <= 4) {
    active = drag;
    highlight = kHandleBlue;
  } else if (drag == 0 && item.sid == s.hoveredSid_ && s.hoveredKind_ >= 3 && s.hoveredKind_ <= 5) {
    active = s.hoveredKind_ - 1;
    highlight = kHoverSquare;
  }
  if (active) {
    const double hx = active == 2 ? x + w / 2 + 0.01 : active == 4 ? x + w / 2 + 0.02 : x - w / 2 - 0.095;
    const double hy = active == 2 ? y - d / 2 - 0.05 : y + d / 2 - 0.05;
    add(list, S::fillColor.get(), {colour(highlight)});
    add(list, S::rect.get(), {U_val(hx * p), U_val(hy * p), U_val(kHighlight * p), U_val(kHighlight * p)});
  }
  // 5. The handles; a drag shows only its own.
  const uint32_t activeFill = drag >= 2 && drag <= 4 ? kDraggedFill : kHandleBlue;
  bool filled = active != 0;
  auto fillFor = [&](int32_t handle) {
    if (handle == active) add(list, S::fillColor.get(), {colour(activeFill)});
    else if (filled) add(list, S::fillColor.get(), {colour(kHandleBlue)});
  };
  if (drag != 3 && drag != 4) {
    fillFor(2);
    add(list, S::circle.get(), {U_val((x + w / 2 + 0.06) * p), U_val((y - d / 2) * p), U_val(kHandle * p)});
  }
  if (drag != 2 && drag != 3) {
    fillFor(4);
    add(list, S::rect.get(),
        {U_val((x + w / 2 + 0.03) * p), U_val((y + d / 2 - 0.015) * p), U_val(0.08 * p), U_val(0.03 * p)});
  }
  if (drag != 2 && drag != 4) {
    fillFor(3);
    add(list, S::rect.get(),
        {U_val((x - w / 2 - 0.06) * p), U_val((y + d / 2 - 0.04) * p), U_val(0.03 * p), U_val(0.08 * p)});
  }
  if (filled) add(list, S::fillColor.get(), {colour(kHandleBlue)});
}
