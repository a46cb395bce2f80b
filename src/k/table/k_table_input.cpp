// The table input's entry for the events of the table's element: which
// events it takes (the claim, with everything swallowed while the
// application's command queue is busy), the hit test that finds the cell
// under the cursor and the cursor's place in it, and the dispatch to the
// table's keys (k_table_keys.cpp), the pointer (k_table_input_mouse.cpp) and
// the scroll bar (k_table_input_scroll.cpp).
//
// The owner hears the pointer events synchronously and may change the table
// from inside them (remove the pressed row, set a new filter): nothing read
// before such a call is trusted after it, and the table holds a reference of
// its own while an event runs, so that an owner letting it go cannot free it
// under the handler.
#include <glm/vec2.hpp>

#include "k/dom/k_dom_api.h"
#include "k/dom/k_input_event.h"
#include "k/table/k_table.h"
#include "k/table/k_table_input.h"
#include "u/array/u_array.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

const char16_t* textOf(const U_val& v) {
  return v.isWcs() || (v.isArray() && v.getArrayZ()->isString()) ? v.getWcsPermissive() : nullptr;
}

// A key or character code: eventData itself or its first element.
bool eventCode(U_map* event, int32_t* out) {
  U_val data = event->valAtKey(S::eventData.get());
  if (data.isArray() && !data.getArrayZ()->isString() && data.getArrayZ()->length() > 0)
    data = data.getArrayZ()->valAtIndex(0);
  return data.isNumber() && data.intPermissive(out) == Ok;
}

// The edit input of a cell: an input whose parent is a td or th.
bool isEditInput(U_map* node) {
  U_map* parent = node && nodeTag(node) == S::input.get() ? nodeParent(node) : nullptr;
  return parent && (nodeTag(parent) == S::td.get() || nodeTag(parent) == S::th.get());
}

void pushPair(U_array* a, U_symbol* keyword, glm::dvec2 v) {
  a->pushSymbol(keyword);
  a->pushDouble(v.x);
  a->pushDouble(v.y);
}

// Keys the table may leave to the edit input.
enum : int32_t { kBackspace = 8, kTab = 9, kEnter = 13, kEscape = 27, kPageUp = 33, kPageDown = 34 };
enum : int32_t { kEnd = 35, kHome = 36, kLeft = 37, kUp = 38, kRight = 39, kDown = 40, kDelete = 46, kF2 = 113 };

}  // namespace

// The geometry pairs the owner events carry: the border and content boxes
// travel under each other's keywords, as the receivers read them.
void K_tableInput::appendHitGeometry(U_array* out, const K_tableHit& hit, bool withDomPosition) {
  if (withDomPosition) pushPair(out, S::kw_cursorPosInDomPoints.get(), hit.position);
  pushPair(out, S::kw_cursorPosInCellContentRectPoints.get(), hit.position - hit.borderPosition);
  pushPair(out, S::kw_cellContentRectPoints.get(), hit.borderSize);
  pushPair(out, S::kw_cursorPosInCellPaddingRectPoints.get(), hit.position - hit.paddingPosition);
  pushPair(out, S::kw_cellPaddingRectPoints.get(), hit.paddingSize);
  pushPair(out, S::kw_cursorPosInCellBorderRectPoints.get(), hit.position - hit.contentPosition);
  pushPair(out, S::kw_cellBorderRectPoints.get(), hit.contentSize);
}

int K_tableInput::hitTest(U_map* event, U_symbol* type, K_tableHit* hit) {
  U_val pathValue = event->valAtKey(S::fullNodePath.get());
  U_array* path = pathValue.isArray() && !pathValue.getArrayZ()->isString() ? pathValue.getArrayZ() : nullptr;
  if (!path || path->length() == 0) return 1;
  // The cell: the deepest td or th, inside a table element of this table.
  U_map* cell = nullptr;
  int32_t i = int32_t(path->length()) - 1;
  for (; i >= 0 && !cell; --i) {
    U_map* node = path->valAtIndex(uint32_t(i)).isMap() ? path->mapAtIndexZ(uint32_t(i)) : nullptr;
    if (node && (nodeTag(node) == S::td.get() || nodeTag(node) == S::th.get())) cell = node;
  }
  bool ours = false;
  for (; cell && i >= 0 && !ours; --i) {
    U_map* node = path->valAtIndex(uint32_t(i)).isMap() ? path->mapAtIndexZ(uint32_t(i)) : nullptr;
    U_val creator;
    ours = node && nodeTag(node) == S::table.get() && nodeAttribute(node, S::creator.get(), &creator) == Ok &&
           creator.isPointer() && creator.getPointerZ() == static_cast<void*>(&table_);
  }
  if (!ours) cell = nullptr;
  if (cell) {
    hitDomCellIndex_ = nodeIndexInParent(cell);
    U_array* columns = table_.assembledColumns();
    if (hitDomCellIndex_ >= 0 && uint32_t(hitDomCellIndex_) < columns->length())
      hit->column = columns->valAtIndex(uint32_t(hitDomCellIndex_)).getIntZ();
    U_map* tr = nodeParent(cell);
    if (tr && nodeTag(tr) == S::tr.get()) {
      hitDomRowIndex_ = nodeIndexInParent(tr);
      if (hitDomRowIndex_ == 0) {
        hit->header = true;
      } else if (hitDomRowIndex_ > 0) {
        const int32_t j = hitDomRowIndex_ - 1;
        const int32_t row = table_.scrollPosY() + j;
        if (j < table_.numDisplayRows() && row < table_.numAssembledRowsShown()) hit->row = row;
      }
    }
  }
  glm::dvec2 position(0, 0);
  hit->hasPosition = eventPosition(event, &position) == Ok;
  hit->position = position;
  if (hit->hasPosition) {
    U_map* handler = eventDeepestHandlerNode(event);
    glm::dvec2 at, size;
    if ((hit->column < 0 || hit->row < 0) && handler && nodeBorderBoxRect(handler, &at, &size, 1) == Ok) {
      auto outside = [](double p, double from, double length) {
        const double before = p - from;
        if (before < 0) return before;
        return before > length ? before - length : 0.0;
      };
      hit->xOut = outside(position.x, at.x, size.x);
      hit->yOut = outside(position.y, at.y, size.y);
    }
    if (cell) {
      if (nodeBorderBoxRect(cell, &at, &size, 1) == Ok) hit->borderPosition = at, hit->borderSize = size;
      if (nodePaddingBoxRect(cell, &at, &size, 1) == Ok) hit->paddingPosition = at, hit->paddingSize = size;
      if (nodeContentBoxRect(cell, &at, &size, 1) == Ok) hit->contentPosition = at, hit->contentSize = size;
    }
    if (type == S::buttonDown.get() || type == S::rightButtonDown.get()) {
      anchorPointX_ = position.x;
      anchorPointY_ = position.y;
    } else if (type == S::cursorPosition.get() || type == S::buttonStateUp.get()) {
      hit->delta = position - glm::dvec2(anchorPointX_, anchorPointY_);
    }
  }
  return Ok;
}

// Whether the table takes the event (*swallow: and does nothing with it).
bool K_tableInput::claimEvent(U_symbol* type, int32_t key, bool control, U_map* node, const U_val& value,
                              const K_tableHit& hit, bool* swallow) {
  const bool busy = table_.commandQueue() && table_.commandQueue()->length() > 0;
  *swallow = false;
  if (type == S::buttonDown.get() || type == S::rightButtonDown.get() || type == S::losingFocus.get()) {
    *swallow = busy;
    return true;
  }
  if (type == S::scrollWheelDelta.get()) return !control;
  if (type == S::specialKeyDown.get()) {
    const bool inInput = isEditInput(node);
    bool claimed = false;
    switch (key) {
      case kBackspace:
      case kDelete: claimed = !inInput; break;
      case kTab:
      case kEnter:
      case kPageUp:
      case kPageDown:
      case kUp:
      case kDown:
      case kF2:
      case kEscape: claimed = true; break;
      case kEnd:
      case kHome:
      case kLeft:
      case kRight: {
        const char16_t* text = textOf(value);
        if (inInput) {
          claimed = text && !*text;
        } else {
          claimed = true;
          // Without a box they would move nothing a person expects.
          if (!table_.hasBox()) *swallow = true;
        }
        break;
      }
      default: return false;
    }
    if (claimed && busy) *swallow = true;
    return claimed;
  }
  if (type == S::character.get()) {
    // Typing on a boxed cell starts its edit; what is typed after it, before
    // the edit's input is made and takes the focus, still belongs to it.
    const K_tableCellEdit& edit = table_.cellEdit();
    const bool claimed =
        !control && (edit.active() ? !edit.inputReusable() : table_.hasBox() && table_.typingStartsEdit());
    *swallow = claimed && busy;
    return claimed;
  }
  if (type == S::cursorPosition.get()) {
    if (busy) return false;
    const bool onPressed = hit.column == pressedColumn_ && hit.row == pressedRow_ && hit.row >= 0;
    switch (interactionMode_) {
      case 0:
        return table_.hoverColumn() >= 0 || hit.header || (hit.column >= 0 && isButtonsColumn(hit.column)) ||
               hit.row >= 0;
      case 1: *swallow = pressedFlag_ == onPressed; return true;
      case 2: *swallow = hit.column == hoveredColumn_ && hit.row == hoveredRow_; return true;
      case 3:
      case 6: return true;
      case 4: *swallow = hit.column == table_.boxCursorColumn() && hit.row == table_.boxCursorRow(); return true;
      case 5: *swallow = hit.row == dragCurrentRow_; return true;
      default: return false;
    }
  }
  return type == S::buttonStateUp.get();
}

U_val K_tableInput::handleDomEvent(U_map* event) {
  const U_val handled(true);
  if (!event) return handled;
  table_.retain();
  U_val answer = handleDomEventHeld(event);
  table_.release();
  return answer;
}

U_val K_tableInput::handleDomEventHeld(U_map* event) {
  const U_val handled(true);
  U_map* deepest = eventDeepestHandlerNode(event);
  if (deepest && deepest == scrollBarNode_) return handleScrollBarEvent(domOfEventHandlerNode(event), event);
  hitDomCellIndex_ = hitDomRowIndex_ = -1;
  U_symbol* type = eventType(event);
  const bool isKey = type == S::specialKeyDown.get(), isCharacter = type == S::character.get();
  const bool isFocus = type == S::losingFocus.get();
  if (!(type == S::buttonDown.get() || type == S::rightButtonDown.get() || type == S::cursorPosition.get() ||
        type == S::buttonStateUp.get() || isKey || isFocus || isCharacter || type == S::scrollWheelDelta.get()))
    return handled;
  if (!event->valAtKey(S::modifiers.get()).isNumber()) return handled;
  const uint32_t modifiers = eventModifiers(event);
  const bool shift = modifiers & 1, control = modifiers & 2;
  int32_t character = 32, key = 0;
  if (isCharacter) eventCode(event, &character);
  if (isKey) eventCode(event, &key);
  const int32_t buttons = type == S::cursorPosition.get() ? eventButtons(event) : 0;
  K_tableHit hit;
  if (!isKey && !isCharacter && !isFocus && hitTest(event, type, &hit) != Ok) return handled;
  U_val value;
  if ((isKey || isFocus) && isEditInput(deepest)) nodeAttribute(deepest, S::value.get(), &value);
  bool swallow = false;
  if (!claimEvent(type, key, control, deepest, value, hit, &swallow)) {
    if (isKey) {
      if (K_domApi* dom = domOfEventHandlerNode(event)) dom->handleDefaultInputAction(event);
    }
    return handled;
  }
  if (swallow) return handled;
  K_domApi* dom = domOfEventHandlerNode(event);
  clearEventNodePaths(event);
  int32_t wheel = 0;
  if (type == S::scrollWheelDelta.get()) eventDataInt2(event, &wheel);
  // First chance for the owner.
  if ((type == S::buttonDown.get() || type == S::rightButtonDown.get()) && table_.callbackHandler()) {
    U_val taken;
    table_.sendEvent(U_val::newArray({U_val(type == S::buttonDown.get() ? S::firstChanceButtonDown.get()
                                                                        : S::firstChanceRightButtonDown.get())}),
                     &taken);
    if (taken.isTruthy()) return handled;
  }
  if (isKey) {
    table_.keys().specialKeyDown(key, value, shift, control);
    return handled;
  }
  if (isCharacter) {
    table_.keys().typedCharacter(uint32_t(character));
    return handled;
  }
  if (type == S::scrollWheelDelta.get()) {
    table_.keys().wheelRows(wheel);
    return handled;
  }
  if (isFocus) {
    return U_val(table_.keys().losingFocus(value, dom));
  }
  dispatchPointer(type, hit, shift, control, buttons);
  return handled;
}
