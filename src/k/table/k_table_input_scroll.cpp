// The table input's handling of the table's own vertical scroll bar: the
// thumb dragged, a press on the track that centres the thumb on the cursor
// at the next move, the arrows held with their repeat (a step at once, then
// none for 0.33 s, then at most one each 0.04 s while the cursor moves on
// the arrow), and the wheel over the bar, which zooms the document rather
// than scrolling the rows.
#include <algorithm>
#include <cmath>

#include <glm/vec2.hpp>

#include "k/dom/k_dom_api.h"
#include "k/dom/k_input_event.h"
#include "k/dom/k_scroll_bar.h"
#include "k/table/k_table.h"
#include "k/table/k_table_input.h"
#include "u/array/u_array.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

constexpr double kTiny = 0.000001;

// The parts of the bar the handler node holds: the node itself, or the bar
// inside its panel.
bool barParts(U_map* node, K_scrollBarParts* parts) {
  if (scrollBarPartsOfPanel(node, true, false, parts) == Ok) return true;
  U_map* inner = nodeFirstChild(node);
  return inner && scrollBarPartsOfPanel(inner, true, false, parts) == Ok;
}

// The arrow loses its pressed look: true when it had it.
bool unpress(K_domApi* dom, U_map* arrow) {
  if (!dom || !arrow || !nodeHasClass(arrow, S::pressed.get())) return false;
  dom->removeClass(arrow, S::pressed.get());
  return true;
}

}  // namespace

void K_tableInput::stepScrollPosY(int32_t delta) {
  const int32_t before = table_.scrollPosY();
  table_.scrollByRows(delta);
  if (table_.scrollPosY() != before) table_.markDisplayStale();
}

void K_tableInput::pressScrollArrow(K_domApi* dom, U_map* arrow, int32_t mode) {
  table_.playUiSound(S::hoverOn.get(), U_val());
  if (dom && arrow) dom->addClass(arrow, S::pressed.get());
  scrollBarDragMode_ = mode;
  scrollArrowHeld_ = true;
  stepScrollPosY(mode == 1 ? -1 : 1);
}

U_val K_tableInput::handleScrollBarEvent(K_domApi* dom, U_map* event) {
  K_tableChangeScope scope(&table_);
  const U_val handled(true);
  K_scrollBarParts parts;
  const bool measured = barParts(scrollBarNode_, &parts);
  U_symbol* type = eventType(event);
  U_val pathValue = event->valAtKey(S::fullNodePath.get());
  U_array* path = pathValue.isArray() && !pathValue.getArrayZ()->isString() ? pathValue.getArrayZ() : nullptr;
  U_val last = path && path->length() ? path->valAtIndex(path->length() - 1) : U_val();
  U_map* target = last.isMap() ? last.getMapZ() : nullptr;
  glm::dvec2 cursor(0, 0);
  eventPosition(event, &cursor);
  const double now = dom ? dom->nowSeconds() : 0;

  if (type == S::scrollWheelDelta.get()) {
    int32_t delta = 0;
    eventDataInt2(event, &delta);
    if (dom) dom->stepRem(-delta);
    return handled;
  }
  if (type == S::buttonDown.get()) {
    startAutoRepeat(&arrowRepeatState_, &arrowRepeatTime_, now);
    if (!measured || !target) return handled;
    const double track = parts.trackLength, thumb = parts.thumbLength;
    if (target == parts.thumb && track - thumb >= kTiny) {
      thumbDragStartCursor_ = cursor.y;
      thumbDragStartOffset_ = parts.offsetFraction;
      thumbDragFreeLength_ = track - thumb;
      scrollBarDragMode_ = 0;
    } else if (target == parts.back) {
      pressScrollArrow(dom, parts.back, 1);
    } else if (target == parts.forward) {
      pressScrollArrow(dom, parts.forward, 2);
    } else if (target == parts.track || target == parts.beforeThumb) {
      glm::dvec2 at, size;
      if (nodeBorderBoxRect(parts.track, &at, &size, 1) == Ok) {
        thumbDragStartCursor_ = cursor.y;
        thumbDragStartOffset_ = scrollFractionFromThumbPosition(cursor.y - at.y, thumb, track);
        thumbDragFreeLength_ = track - thumb;
        scrollBarDragMode_ = 0;
      }
    }
    return handled;
  }
  const bool move = type == S::cursorPosition.get(), up = type == S::buttonStateUp.get();
  if (!move && !up) return handled;
  if (scrollBarDragMode_ == 1 || scrollBarDragMode_ == 2) {
    U_map* arrow = scrollBarDragMode_ == 1 ? parts.back : parts.forward;
    scrollArrowHeld_ = target && target == arrow;
    bool fire = false;
    autoRepeatDue(&arrowRepeatTime_, &arrowRepeatState_, &fire, now);
    if (move && scrollArrowHeld_) {
      if (fire) stepScrollPosY(scrollBarDragMode_ == 1 ? -1 : 1);
      if (dom && arrow && !nodeHasClass(arrow, S::pressed.get())) {
        dom->addClass(arrow, S::pressed.get());
        table_.playUiSound(S::hoverOn.get(), U_val());
      }
    } else if (move && unpress(dom, arrow)) {
      table_.playUiSound(S::hoverOff.get(), U_val());
    }
  } else if (scrollBarDragMode_ == 0) {
    U_array* rows = table_.assembledRows();
    const double total = 1.0 + (rows ? rows->length() : 0) + 1.0;
    const double shown = std::min(double(table_.tableRectY()), total);
    const double f = shown < total ? shown / total : 1.0;
    const double c = 1.0 - std::max(f, parts.minimumThumbFraction);
    if (c >= kTiny && thumbDragFreeLength_ >= kTiny) {
      const double pos = ((c / thumbDragFreeLength_ * (cursor.y - thumbDragStartCursor_) + thumbDragStartOffset_) / c) *
                         (total - shown);
      table_.setFirstVisibleRow(int32_t(std::floor(std::max(pos, 0.0) + 0.5)));
    }
  }
  if (up) {
    scrollBarDragMode_ = -1;
    const bool back = unpress(dom, parts.back), forward = unpress(dom, parts.forward);
    if (back || forward) table_.playUiSound(S::hoverOff.get(), U_val());
  }
  return handled;
}
