// Context menus: a small window without title bar listing menu items as a
// KML document, opened at a screen point. An item is an array read by
// position: [label disabled checked id action-or-sub-menu hotKeyText?], or
// [separator] for a divider; a sub-menu is [children item... :widthPoints
// n]. The menu runs nothing itself: clicking an item runs its action through
// the document's input handling. A sub-menu opens in a window of its own
// after the pointer rests on its item for 100 ms, by the menu's
// K_subMenuManagerObject polling the hover state every 0.05 s; a menu too
// tall for its monitor scrolls (k_context_menu_scroll.h). The keys move a
// highlight over the items, choose one and open or close sub-menus
// (k_context_menu_keys.cpp). UI thread only.
#pragma once

#include <cstdint>

#include "k/platform/k_callback_handler_api.h"
#include "k/platform/k_event_handler_api.h"
#include "k/platform/k_handle_dom_event_api.h"
#include "u/value/u_object_api.h"
#include "u/value/u_val.h"

class K_domApi;
class K_platformApi;
class K_windowApi;
class U_evaluator;

namespace K_dialog {

// The menu's window value, or the symbol error when no window comes.
// args: the items array first, then keyword options (:parent :x :y
// :widthPoints :dividerHeightPrp :menuItemHeightRemp :emToPoints
// :nudgeAndFlip :adjustVerticalIfNecessary, the rest passed to the window).
U_val openContextMenu(K_platformApi* platform, U_evaluator* ev, const U_array* args);
// Element 2 of every item whose element 3 is the id becomes the flag. 0.
int setMenuItemsChecked(U_array* items, U_symbol* id, bool checked);
// True for an empty array or [children :widthPoints n]; false for no array.
bool isEmptySubMenuStructure(const U_val& structure);

// A monitor rectangle of the layout (all monitors).
struct MonitorRect {
  double left = 0, top = 0, width = 0, height = 0;
};
// The first layout monitor with left <= x < left + width and top <= y <=
// top + height; false when none holds the point.
bool monitorContainingPoint(K_platformApi* platform, U_evaluator* ev, double x, double y, MonitorRect* out);

// What the fitting steps decide: the rows shown, the width a scroll bar adds,
// and (fitMenuOnMonitorVertically) the new top; changed says whether any of
// it differs from showing every row where asked.
struct MenuFit {
  int32_t visibleRows = 0;
  double extraWidth = 0;
  double y = 0;
  bool changed = false;
};
// Shortens the menu to the rows that fit between the point and 64 pixels
// above the monitor's bottom (at least one).
MenuFit limitMenuRowsBelowPoint(K_platformApi* platform, U_evaluator* ev, double x, double y, double dividerHeight,
                                double itemHeight, int32_t dividers, int32_t items);
// Moves the menu up so that it fits, or, when it is taller than the monitor
// less 64 pixels, shows the rows that fit from 64 pixels below the top.
MenuFit fitMenuOnMonitorVertically(K_platformApi* platform, U_evaluator* ev, double x, double y, double dividerHeight,
                                   double itemHeight, int32_t dividers, int32_t items);
// The left edge of a sub-menu (pixels): beside the right edge of its item,
// or, for an item more than half the monitor's width from its left edge,
// with its right edge at the item's left.
double subMenuLeft(const MonitorRect& monitor, double itemLeft, double itemWidth, double subMenuWidth);
// The width of a menu's scroll bar in pixels: 14 points at the screen's
// resolution (72 when the platform has none).
double menuScrollBarWidth(K_platformApi* platform);

}  // namespace K_dialog

// One per menu window, carried by an object map (type dialogObject) in the
// attribute data-subMenuManager of the menu document's root: it opens and
// closes the sub-menu of the hovered item on its timer. Deleting it stops
// the timer and releases the open sub-menu, so a chain of sub-menus closes
// with its top menu. It also takes the menu's keys, which its body hands it:
// Down and Up move the highlight (the class pressed, as the pointer sets it)
// over the enabled items, wrapping and scrolling; Return chooses the
// highlighted item as a click does; Right (or Return) on a sub-menu parent
// opens its sub-menu at once with its first item highlighted; Left and
// Escape in a sub-menu close it and give the keys back to its parent menu;
// Escape in the top menu closes it.
class K_subMenuManagerObject : public K_callbackHandlerApi,
                               public U_objectApi,
                               public K_eventHandlerApi,
                               public K_handleDomEventOptionalArgsApi {
 public:
  K_subMenuManagerObject(double dpi, K_domApi* dom, K_windowApi* window, K_platformApi* platform, U_evaluator* ev,
                         const U_val& parent, const U_val& dividerHeight, const U_val& itemHeight,
                         const U_val& emToPoints);
  K_subMenuManagerObject(const K_subMenuManagerObject&) = delete;
  K_subMenuManagerObject& operator=(const K_subMenuManagerObject&) = delete;
  ~K_subMenuManagerObject() override;

  // Answers true and does nothing.
  int handleCallback(U_val* out, int32_t id, U_symbol* subject, const U_val& argument) override;
  // The map was the only holder: the object goes with it.
  int releaseObject(U_map* map, void* object) override;
  // The timer's tick.
  int handleEvent(const K_platformEvent& event, bool* handled) override;
  // handleDomEventOptionalArgsApi: what the menu's keys reach.
  void* queryInterface(U_symbol* interfaceName, U_map* map, void* object) override;
  // [event]: a special key of the menu's document (menuKey); answers true.
  U_val handleDomEventOptionalArgs(U_array* args) override;

  // Starts the 0.05 s timer; 1 when the platform gives none.
  int startTimer();
  // One poll at the time given (seconds): what the tick does.
  void poll(double now);
  const U_val& openSubMenu() const { return openSubMenu_; }
  uint32_t timerId() const { return timerId_; }
  // One key (its virtual-key code) at the time given; false for a key the
  // menu does not take.
  bool menuKey(int32_t key, double now);
  // The button of the highlighted item (the first whose button is pressed,
  // the keys' one first); null when none is.
  U_map* highlightedButton() const;
  // The id of the menu window that opened this one as its sub-menu; 0 for a
  // top menu.
  uint32_t parentMenuWindowId() const { return parentMenuWindowId_; }
  // The manager of the menu the document shows; null when it is none.
  static K_subMenuManagerObject* of(K_domApi* dom);

 private:
  // Closes the open sub-menu; the item button that had opened it, or null.
  U_map* closeSubMenu();
  void open(U_map* itemDiv, const U_val& structure, double now);
  // The keys' button while it is still one of the menu's items and
  // highlighted; else null.
  U_map* keyHighlighted() const;
  // Moves the highlight to the button (null: none), scrolled into view.
  void highlight(U_map* button);
  // The next enabled item's button from the highlighted one on, one step
  // down (or up), wrapping; null when no item is enabled.
  U_map* nextEnabledButton(bool down) const;
  // Opens the sub-menu of the highlighted item now; false when it has none.
  bool openHighlightedSubMenu(double now);
  // Closes this menu from its keys: a sub-menu gives the keys back to its
  // parent menu.
  void closeFromKeys();

  double dpi_;
  K_domApi* dom_;
  K_windowApi* window_;
  uint32_t timerId_ = 0;
  U_evaluator* ev_;
  K_platformApi* platform_;
  U_val openSubMenu_;
  U_val openStructure_;
  U_val candidate_;
  double candidateTime_ = 0;
  double lastSeen_ = 0;
  U_val parent_, dividerHeight_, itemHeight_, emToPoints_;
  // The button the keys put the highlight on, until the pointer moves it:
  // a sub-menu parent highlighted by keys opens only by a key. Borrowed and
  // only compared (keyHighlighted): a reference would keep the document's
  // nodes, and with them this manager, alive after the document.
  const U_map* keyHighlight_ = nullptr;
  uint32_t parentMenuWindowId_ = 0;
};
