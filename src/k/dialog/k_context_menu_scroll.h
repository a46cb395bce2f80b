// Scrolling context menus: a menu that shows fewer rows than it has items
// wraps its items div in a scroll panel beside a vertical scroll bar, and
// scrolling rotates the item nodes from one end of the div to the other, so
// the first visible node is always its first child. Rows count items only:
// dividers travel with the items but are never rows. UI thread only.
#pragma once

#include <cstdint>

#include "k/dom/k_scroll_bar.h"
#include "k/platform/k_handle_dom_event_api.h"
#include "u/value/u_object_api.h"

class K_domApi;
class U_evaluator;

// The scroll state of one scrolling menu, carried by an object map of type
// contextMenuObject that the scroll bar's handler and the items div's
// scrollWheelDelta expression hold.
class K_contextMenuObject : public U_objectApi, public K_handleDomEventOptionalArgsApi {
 public:
  K_contextMenuObject(K_domApi* dom, U_map* items, U_map* bar, int32_t visibleRows, int32_t totalRows,
                      double heightPoints, U_evaluator* ev);
  K_contextMenuObject(const K_contextMenuObject&) = delete;
  K_contextMenuObject& operator=(const K_contextMenuObject&) = delete;

  int releaseObject(U_map* map, void* object) override;
  void* queryInterface(U_symbol* interfaceName, U_map* map, void* object) override;
  // [event extra...]: the scroll bar's events and the wheel over the items.
  U_val handleDomEventOptionalArgs(U_array* args) override;

  // 1 when nothing moves (a zero delta, or already at the limit).
  int scrollBy(int32_t delta);
  // 1 when the row is the current one; 0 after a scroll, or 0 / 1 with a log
  // line when the items div has an unexpected shape.
  int scrollTo(int32_t row);
  int32_t firstRow() const { return firstRow_; }
  int32_t visibleRows() const { return visibleRows_; }
  // The scroll state of the menu whose items div this is; null when the
  // menu does not scroll.
  static K_contextMenuObject* ofItems(const U_map* items);
  // Sets the bar's thumb from the rows.
  void updateThumb();

 private:
  K_scrollDragState drag_;
  int32_t firstRow_ = 0;
  int32_t visibleRows_;
  int32_t totalRows_;
  double heightPoints_;
  U_evaluator* ev_;
  K_domApi* dom_;
  U_map* items_;  // borrowed: the document holds it
  U_map* bar_;    // borrowed
};

namespace K_dialog {

// Makes the menu's items div scroll; 0, or 1 when the div has no parent.
// *outObject (when given) gets the scroll state (owned by its object map).
int makeMenuScrollable(K_domApi* dom, U_evaluator* ev, U_map* items, int32_t visibleRows, int32_t totalRows,
                       double heightPoints, K_contextMenuObject** outObject);
// Takes the class pressed (and an integer capture) off every item's button.
void clearMenuItemPressedStates(K_domApi* dom, U_map* items);
// Whether the node is one of the menu's dividers.
bool isMenuItemDivider(const U_map* node);

}  // namespace K_dialog
