// Scrolling a context menu by rotating its item nodes.
#include "k/dialog/k_context_menu_scroll.h"

#include <algorithm>
#include <cmath>

#include "k/dom/k_dom_api.h"
#include "u/array/u_array.h"
#include "u/base/u_base.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// Turns a menu's items div into a scrolling one and keeps the recorded first row in step with the
// order of the nodes. makeMenuScrollable puts the div into a panel, adds the bar and hands one
// scroll state to both; their events then reach handleDomEventOptionalArgs, which turns them into
// row counts for scrollBy or row numbers for scrollTo. scrollTo rotates the nodes and stores the
// new row in firstRow_. The keys' code undoes the rotation by firstRow_, so the two must change
// together.
constexpr double kBarButtonPoints = 14;

// Moves the child from one end of the parent to the other; a reference
// keeps it alive while it is detached.
void moveChild(K_domApi* dom, U_map* parent, U_map* child, bool toEnd) {
  U_val keep(child);
  U_map* held = child;
  dom->removeChild(parent, &held);
  if (toEnd) {
    dom->appendChild(parent, child);
  } else {
    dom->insertChildAt(parent, child, 0);
  }
}

}  // namespace

// Takes no reference to the items div: the div's scrollWheelDelta attribute holds the object map
// that owns this object, so a reference back would close a cycle and keep both alive.
K_contextMenuObject::K_contextMenuObject(K_domApi* dom, U_map* items, U_map* bar, int32_t visibleRows,
                                         int32_t totalRows, double heightPoints, U_evaluator* ev)
    : visibleRows_(visibleRows),
      totalRows_(totalRows),
      heightPoints_(heightPoints),
      ev_(ev),
      dom_(dom),
      items_(items),
      bar_(bar) {}

int K_contextMenuObject::releaseObject(U_map*, void*) {
  delete this;
  return Ok;
}

// The cast picks the base that callers such as ofItems cast the void pointer back to; with two
// base classes, a plain this could point at the other one.
void* K_contextMenuObject::queryInterface(U_symbol* interfaceName, U_map*, void*) {
  if (interfaceName != S::handleDomEventOptionalArgsApi.get()) return nullptr;
  return static_cast<K_handleDomEventOptionalArgsApi*>(this);
}

void K_contextMenuObject::updateThumb() {
  if (!bar_) return;
  dom_->setVerticalScrollBarPosition(bar_, scrollThumbFraction(heightPoints_, kBarButtonPoints), firstRow_,
                                     visibleRows_, totalRows_);
}

// Clamps the target in the direction of travel, so a large delta stops at the limit. With 10 rows
// of which 4 show, last is 6: from row 5 a delta of 3 gives min(8, 6) = 6, and a further step down
// returns 1 from scrollTo.
int K_contextMenuObject::scrollBy(int32_t delta) {
  if (delta == 0) return 1;
  const int32_t last = std::max(totalRows_ - visibleRows_, 0);
  const int32_t row = delta < 0 ? std::max(firstRow_ + delta, 0) : std::min(firstRow_ + delta, last);
  return scrollTo(row);
}

int K_contextMenuObject::scrollTo(int32_t row) {
  row = std::max(std::min(row, totalRows_ - visibleRows_), 0);
  if (row == firstRow_) return 1;
  if (row < firstRow_) {
    if (nodeNumChildren(items_) == 0) {
      U_LOG(u"Unexpected scroll problem 1.");
      return 1;
    }
    int32_t moved = 0;
    // Only items count as moved, so a divider met at the end comes along at no cost. From B C A
    // divider at row 1 back to row 0, the divider moves first (moved stays 0), then A, which gives
    // A divider B C. Ending on an item also keeps a divider from being left in front.
    while (moved < firstRow_ - row) {
      U_map* lastChild = nodeChildAt(items_, nodeNumChildren(items_) - 1);
      if (!lastChild) {
        U_LOG(u"Unexpected scroll problem 2.");
        return 0;
      }
      const bool divider = K_dialog::isMenuItemDivider(lastChild);
      moveChild(dom_, items_, lastChild, false);
      if (!divider) ++moved;
    }
  } else {
    // The mirror of the way back: A divider B C becomes B C A divider after one row. The guard
    // below bounds the inner loop by the number of children, so a div holding nothing but dividers
    // cannot turn forever.
    for (int32_t i = firstRow_; i < row; ++i) {
      U_map* first = nodeFirstChild(items_);
      if (!first) {
        U_LOG(u"Unexpected scroll problem.");
        return 0;
      }
      moveChild(dom_, items_, first, true);
      // Dividers go along with the row above them: never first.
      for (uint32_t guard = nodeNumChildren(items_); guard > 0 && K_dialog::isMenuItemDivider(nodeFirstChild(items_));
           --guard)
        moveChild(dom_, items_, nodeFirstChild(items_), true);
    }
  }
  // The row is stored before updateThumb, which reads firstRow_ to place the thumb.
  firstRow_ = row;
  updateThumb();
  dom_->invalidate();
  return Ok;
}

U_val K_contextMenuObject::handleDomEventOptionalArgs(U_array* args) {
  U_map* event = args ? args->mapAtIndexZ(0) : nullptr;
  U_val modifiers;
  if (!event || event->getValAtKey(U_val(S::modifiers.get()), &modifiers) != Ok) return U_val(true);
  U_map* node = event->mapAtKey(S::deepestHandlerNode.get());
  if (node && nodeHasClass(node, S::vertScrollBar.get())) {
    bool handled = false;
    K_scrollResult result;
    // drag_ is a member because a thumb drag spans several events, each a separate call of this
    // handler.
    if (handleScrollBarEvent(&handled, dom_->owner(), dom_, event, node, true, false, &drag_, visibleRows_, totalRows_,
                             &result) != Ok)
      return U_val(true);
    int rows = 0;
    if (result.code == K_scrollResult::Step) {
      result.value.intPermissive(&rows);
      scrollBy(rows);
    } else if (result.code == K_scrollResult::Wheel) {
      // The wheel over the bar turns the rows as over the items.
      result.value.intPermissive(&rows);
      // The wheel's count is negated, unlike a step's: a positive count goes towards the first
      // row.
      scrollBy(-rows);
    } else if (result.code == K_scrollResult::ScrollTo) {
      double position = 0;
      result.value.doublePermissive(&position);
      // Rounds a fractional position to the nearest row, halves upwards: 2.4 gives 2 and 2.5 gives
      // 3. scrollTo then clamps the result.
      scrollTo(int32_t(std::floor(position + 0.5)));
    }
    dom_->invalidate();
    return U_val(true);
  }
  if (event->symbolAtKey(S::eventType.get()) == S::scrollWheelDelta.get() && node == items_ &&
      nodeHasClass(nodeParent(items_), S::vertScrollPanel.get())) {
    const U_array* data = event->arrayAtKey(S::eventData.get());
    int count = 0;
    // Without a third element the count stays 0, and scrollBy answers 1 without touching the
    // highlight.
    if (data && data->length() > 2) data->valAtIndex(2).intPermissive(&count);
    // The class pressed sits on a button and would travel with its row, so after a real scroll it
    // is taken off and a cursor event is requested for the row now under the pointer.
    if (scrollBy(-count) == Ok) {
      K_dialog::clearMenuItemPressedStates(dom_, items_);
      dom_->requestCursorEvent();
    }
  }
  return U_val(true);
}

int K_dialog::makeMenuScrollable(K_domApi* dom, U_evaluator* ev, U_map* items, int32_t visibleRows, int32_t totalRows,
                                 double heightPoints, K_contextMenuObject** outObject) {
  U_map* parent = nodeParent(items);
  if (!dom || !parent) return 1;
  U_map* panel = nullptr;
  U_map* bar = nullptr;
  dom->newVerticalScrollBar(&panel, &bar, nullptr);
  auto* object = new K_contextMenuObject(dom, items, bar, visibleRows, totalRows, heightPoints, ev);
  // From here the object map owns the state, and releaseObject deletes it with the map. The bar's
  // handler and the items' attribute keep the map after this local value goes.
  U_val objectMap = U_val::newObjectMap(S::contextMenuObject.get(), object, object);
  dom->attachScrollBarHandler(S::handleDomEventOptionalArgs.get(), bar, objectMap.getMapZ(), true);
  // ofItems finds the scroll state by reading the map at index 1 of this array, so the order of
  // the elements matters beyond the event call.
  dom->setAttribute(items, S::scrollWheelDelta.get(),
                    U_val::newArray({U_val(S::handleDomEventOptionalArgs.get()), objectMap, U_val(S::event_.get())}));
  // Keeps the items div alive between leaving its parent and entering the panel, when the tree
  // does not hold it.
  U_val keep(items);
  U_map* old = items;
  dom->replaceChild(parent, &old, panel);
  dom->appendChild(panel, items);
  dom->appendChild(parent, bar);
  object->updateThumb();
  if (outObject) *outObject = object;
  // The panel and the bar are in the tree by now, so the references received from
  // newVerticalScrollBar are given back.
  K_domApi::releaseNode(&panel);
  K_domApi::releaseNode(&bar);
  return Ok;
}

// Clears every item rather than just the highlighted one, since the pointer and the keys both set
// the class. Dividers have no button and are skipped; a null dom does nothing.
void K_dialog::clearMenuItemPressedStates(K_domApi* dom, U_map* items) {
  for (uint32_t i = 0; dom && i < nodeNumChildren(items); ++i) {
    U_map* child = nodeChildAt(items, i);
    U_map* button = child ? dom->findNodeWithTag(child, S::button.get()) : nullptr;
    if (!child) {
      U_LOG(u"Unexpected scroll problem 3.");
      return;
    }
    if (!button) continue;
    dom->removeClass(button, S::pressed.get());
    U_val capture;
    if (button->getValAtKey(U_val(S::capture.get()), &capture) == Ok && capture.isInt())
      dom->setAttribute(button, S::capture.get(), U_val());
  }
}

bool K_dialog::isMenuItemDivider(const U_map* node) { return node && nodeHasClass(node, S::k_menuItemDivider.get()); }
