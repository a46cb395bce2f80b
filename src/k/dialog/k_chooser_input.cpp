// A chooser's input: its scroll bar, the pointer over its rows, clicks,
// the navigation keys and the filter field.
#include <algorithm>
#include <cmath>

#include "k/dialog/k_chooser.h"
#include "k/dialog/k_chooser_text.h"
#include "k/dom/k_dom_api.h"
#include "k/dom/k_input_event.h"
#include "k/window/k_window_api.h"
#include "u/array/u_array.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

constexpr int32_t kEnter = 13;
constexpr int32_t kEscape = 27;
constexpr int32_t kPageUp = 33;
constexpr int32_t kPageDown = 34;
constexpr int32_t kEnd = 35;
constexpr int32_t kHome = 36;
constexpr int32_t kUp = 38;
constexpr int32_t kDown = 40;

bool isNavigationKey(int32_t key) {
  return key == kUp || key == kDown || key == kHome || key == kEnd || key == kPageUp || key == kPageDown;
}

}  // namespace

U_val K_chooserObject::handleDomEventOptionalArgs(U_array* args) {
  U_map* event = args ? args->mapAtIndexZ(0) : nullptr;
  if (!event || !event->containsKey(U_val(S::modifiers.get()))) return U_val(true);
  U_map* node = eventDeepestHandlerNode(event);
  U_symbol* type = eventType(event);
  if (node && node == scrollBar_) return onScrollBar(event, node);
  if (type == S::cursorPosition.get()) return onCursorPosition(event, node);
  if (type == S::buttonDown.get()) {
    if (node && nodeTag(node) == S::tr.get()) return onRowPress(event);
    U_val out(true);
    if (dom_) dom_->applyDefaultInputHandling(event, &out);
    return out;
  }
  if (type == S::buttonStateUp.get()) return onRelease(event);
  if (type == S::specialKeyDown.get()) return onSpecialKey(event, node);
  const bool onFocusedInput = node && node == filterInput_ && dom_ && dom_->focusedNode() == filterInput_;
  if ((type == S::keyDown.get() || type == S::character.get()) && onFocusedInput) {
    U_val ignored;
    if (dom_->applyDefaultInputHandling(event, &ignored) != Ok) {
      if (type == S::character.get()) dom_->handleCharacterDefault(event);
      else dom_->handleKeyDownDefault(event);
    }
    filterTextChanged();
    clearEventNodePaths(event);
    return U_val(true);
  }
  if (type == S::losingFocus.get() && node && node == filterInput_) {
    filterTextChanged();
    if (dom_) dom_->setFocus(nullptr, false);
    clearEventNodePaths(event);
    return U_val(false);
  }
  return U_val(true);
}

// A row is chosen when the button comes up over the rows, so that a press
// can drag it out instead: the owner may start a drag between windows
// (buttonDragAndDropBegin), and a release over another window drops it
// there, choosing nothing here.
U_val K_chooserObject::onRowPress(U_map* event) {
  // The first click of a double click chooses the row: its second press
  // is no new choice, or the effect would be added twice.
  const U_array* ids = assembledRowIds_.isArray() ? assembledRowIds_.getArrayZ() : nullptr;
  const bool known = ids && cursorRow_ >= 0 && uint32_t(cursorRow_) < ids->length();
  pressedRow_ = known && !eventDoubleClick(event) ? cursorRow_ : -1;
  if (pressedRow_ >= 0)
    send(S::buttonDragAndDropBegin.get(), {U_val(S::assembledRowId.get()), ids->valAtIndex(uint32_t(pressedRow_))});
  clearEventNodePaths(event);
  return U_val(true);
}

U_val K_chooserObject::onRelease(U_map* event) {
  const int32_t pressed = pressedRow_;
  pressedRow_ = -1;
  if (pressed >= 0 && overDataRow(event)) {
    cursorRow_ = pressed;
    chooseRow();
  }
  clearEventNodePaths(event);
  return U_val(true);
}

bool K_chooserObject::overDataRow(const U_map* event) const {
  const U_array* path = event ? event->arrayAtKey(S::fullNodePath.get()) : nullptr;
  for (uint32_t i = 0; path && tbody_ && i < path->length(); ++i) {
    U_map* node = path->mapAtIndexZ(i);
    U_map* parent = node ? nodeParent(node) : nullptr;
    if (parent == tbody_ && nodeIndexInParent(node) >= 1) return true;
    if (parent && nodeParent(parent) == tbody_ && nodeIndexInParent(parent) >= 1) return true;
  }
  return false;
}

U_val K_chooserObject::onScrollBar(U_map* event, U_map* node) {
  bool handled = false;
  K_scrollResult result;
  const double visible = rowsThatFit_ > 0 ? rowsThatFit_ : 1;
  if (handleScrollBarEvent(&handled, dom_->owner(), dom_, event, node, true, false, &drag_, visible,
                           double(numAssembledRows_) + 2, &result) != Ok)
    return U_val(true);
  const int32_t last = std::max(0, numAssembledRows_ + 2 - rowsThatFit_);
  int32_t position = scrollPosY_;
  if (result.code == K_scrollResult::Step || result.code == K_scrollResult::Wheel) {
    int t = 0;
    result.value.intPermissive(&t);
    // The wheel turns the rows as it does over a menu: away from the user
    // shows the rows above.
    if (result.code == K_scrollResult::Wheel) t = -t;
    if (t < 0) {
      position = std::max(scrollPosY_ + t, 0);
    } else if (rowsThatFit_ >= 2) {
      position = scrollPosY_ + rowsThatFit_ + t - 1 < numAssembledRows_ + 1 ? scrollPosY_ + t
                                                                            : numAssembledRows_ - rowsThatFit_ + 2;
    }
  } else if (result.code == K_scrollResult::ScrollTo) {
    double v = 0;
    result.value.doublePermissive(&v);
    position = int32_t(std::floor(v + 0.5));
  } else {
    return U_val(true);
  }
  // Never before the first row, nor past the last page: fewer rows than fit
  // would otherwise ask the owner for rows from a negative index.
  scrollPosY_ = std::clamp(position, int32_t(0), last);
  invalidate();
  return U_val(true);
}

U_val K_chooserObject::onCursorPosition(U_map* event, U_map* node) {
  glm::dvec2 at(0, 0);
  if (eventPosition(event, &at) == Ok && at != lastPointer_) {
    lastPointer_ = at;
    restartHoverTimer(true);
  }
  if (!node || nodeTag(node) != S::td.get()) return U_val(true);
  U_map* tr = nodeParent(node);
  if (!tr || nodeParent(tr) != tbody_) return U_val(true);
  const int32_t index = nodeIndexInParent(tr);
  if (index < 1) return U_val(true);
  // Cells the owner gave as KML elements are its own: they move no cursor.
  // One in the hover column (the effect chooser's icons) still opens the
  // preview when the pointer rests on it, or the preview could never open.
  const int32_t column = nodeIndexInParent(node);
  const U_array* rows = formattedRows_.isArray() ? formattedRows_.getArrayZ() : nullptr;
  const U_array* cells = rows ? rows->arrayAtIndexZ(uint32_t(index)) : nullptr;
  const U_val cell = cells && column >= 0 ? cells->valAtIndex(uint32_t(column)) : U_val();
  const bool ownerElement = cell.isArray() && !cell.getArrayZ()->isString();
  if (ownerElement && column != hoverColumnOption_) return U_val(true);
  if (!ownerElement) cursorRow_ = scrollPosY_ + index - 1;
  hoverColumn_ = column;
  hoverRow_ = scrollPosY_ + index - 1;
  if (nodeContentBoxRect(node, &hoverBoxPos_, &hoverBoxSize_, 1) != Ok) {
    hoverBoxPos_ = glm::dvec2(0, 0);
    hoverBoxSize_ = glm::dvec2(0, 0);
  }
  if (!ownerElement) invalidate();
  return U_val(true);
}

U_val K_chooserObject::onSpecialKey(U_map* event, U_map* node) {
  int32_t key = 0;
  eventDataInt(event, &key);
  const bool onInput = node && node == filterInput_;
  if (key == kEnter && onInput) {
    chooseRow();
    clearEventNodePaths(event);
    return U_val(true);
  }
  if (isNavigationKey(key)) {
    const int32_t n = numAssembledRows_;
    const int32_t fit = rowsThatFit_;
    int32_t target = -1;
    switch (key) {
      case kUp:
        if (cursorRow_ > 0) target = cursorRow_ - 1;
        break;
      case kDown:
        if (cursorRow_ + 1 < n) target = cursorRow_ + 1;
        break;
      case kHome:
        if (cursorRow_ > 0) target = 0;
        break;
      case kEnd:
        if (n > 0 && cursorRow_ != n - 1) target = n - 1;
        break;
      case kPageUp:
        if (fit >= 2 && cursorRow_ > 0) target = cursorRow_ - std::min(cursorRow_, fit - 1);
        break;
      case kPageDown:
        if (n > 0 && cursorRow_ != n - 1) target = cursorRow_ + fit - 1 < n - 1 ? cursorRow_ + fit - 1 : n - 1;
        break;
      default: break;
    }
    if (target >= 0) moveCursor(target);
    clearEventNodePaths(event);
    return U_val(true);
  }
  if (onInput && dom_ && dom_->focusedNode() == filterInput_) {
    const U_val& text = filterText_;
    const bool empty = !K_chooserText::isText(text) || text.getWcsPermissive()[0] == 0;
    if (key == kEscape && empty) {
      clearEventNodePaths(event);
      closeWindow();
      return U_val(true);
    }
    dom_->handleDefaultInputAction(event);
    clearEventNodePaths(event);
    filterTextChanged();
    return U_val(true);
  }
  if (key == kEscape) {
    clearEventNodePaths(event);
    closeWindow();
  }
  return U_val(true);
}

void K_chooserObject::moveCursor(int32_t row) {
  cursorRow_ = row;
  if (dom_) dom_->playUiSound(S::cursorMovement.get(), U_val());
  scrollCursorIntoView();
  invalidate();
}

void K_chooserObject::closeWindow() {
  // The window may take the chooser with it: nothing of it is touched after.
  if (K_windowApi* window = window_) window->setClosedForScript(true);
}

void K_chooserObject::filterTextChanged() {
  if (!filterInput_) return;
  U_val value = filterInput_->valAtKey(S::value.get());
  if (!K_chooserText::isText(value) || K_chooserText::sameText(value, filterText_)) return;
  filterText_ = U_val::newText(value.getWcsPermissive());
  cursorRow_ = 0;
  scrollCursorIntoView();
  invalidate();
}

void K_chooserObject::scrollCursorIntoView() {
  int32_t position = scrollPosY_;
  if (cursorRow_ < scrollPosY_) position = cursorRow_;
  else if (cursorRow_ + 1 >= scrollPosY_ + rowsThatFit_ && rowsThatFit_ >= 2) position = cursorRow_ - rowsThatFit_ + 2;
  if (position == scrollPosY_) return;
  scrollPosY_ = position;
  invalidate();
}
