// A context menu's keys: the highlight the arrow keys move over the enabled
// items, Return choosing as a click does, and Right, Left and Escape going
// into and out of sub-menus. The highlight is the class pressed that the
// pointer also sets, so the two share one highlighted row.
#include <vector>

#include "k/dialog/k_context_menu.h"
#include "k/dialog/k_context_menu_scroll.h"
#include "k/dialog/k_dialog_options.h"
#include "k/dom/k_dom_api.h"
#include "k/dom/k_input_event.h"
#include "k/platform/k_platform_api.h"
#include "k/window/k_window_api.h"
#include "u/array/u_array.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

constexpr int32_t kReturnKey = 13;
constexpr int32_t kEscapeKey = 27;
constexpr int32_t kLeftKey = 37;
constexpr int32_t kUpKey = 38;
constexpr int32_t kRightKey = 39;
constexpr int32_t kDownKey = 40;

// Visits the items' buttons in the order of the item nodes (dividers have
// none) until visit answers true; true when it did.
template <typename Visit>
bool visitItemButtons(K_domApi* dom, U_map* items, Visit visit) {
  for (uint32_t i = 0; items && i < nodeNumChildren(items); ++i) {
    U_map* child = nodeChildAt(items, i);
    if (!child || K_dialog::isMenuItemDivider(child)) continue;
    if (U_map* button = dom->findNodeWithTag(child, S::button.get()); button && visit(button)) return true;
  }
  return false;
}

// The button when it is one of the items' buttons, else null. The menu's
// timer asks this on every tick: it needs no order, so no list is built.
U_map* itemButton(K_domApi* dom, U_map* items, const U_map* button) {
  U_map* found = nullptr;
  visitItemButtons(dom, items, [&](U_map* b) {
    if (b != button) return false;
    found = b;
    return true;
  });
  return found;
}

// The items' buttons in the order the menu lists them. A scrolling menu
// has rotated its item nodes by its first row: they are turned back.
std::vector<U_map*> buttonsInOrder(K_domApi* dom, U_map* items) {
  std::vector<U_map*> shown;
  visitItemButtons(dom, items, [&shown](U_map* button) {
    shown.push_back(button);
    return false;
  });
  const K_contextMenuObject* scroll = K_contextMenuObject::ofItems(items);
  const size_t n = shown.size();
  if (!scroll || n == 0 || scroll->firstRow() <= 0) return shown;
  std::vector<U_map*> out(n);
  for (size_t i = 0; i < n; ++i) out[(i + size_t(scroll->firstRow())) % n] = shown[i];
  return out;
}

// A disabled item's button carries the class k_disabled (the menu's
// templates name it).
bool enabled(const U_map* button) { return button && !nodeHasClass(button, S::k_disabled.get()); }

// The structure of the sub-menu the item's button opens, or undefined.
U_val subMenuStructureOf(U_map* button) {
  U_map* div = button ? nodeParent(button) : nullptr;
  U_val structure;
  if (div) div->getValAtKey(U_val(S::tx_data_dash_subMenuStructure.get()), &structure);
  if (!structure.isArray() || K_dialog::isEmptySubMenuStructure(structure)) return U_val();
  return structure;
}

}  // namespace

K_contextMenuObject* K_contextMenuObject::ofItems(const U_map* items) {
  U_val handler;
  if (!items || nodeAttribute(items, S::scrollWheelDelta.get(), &handler) != Ok || !handler.isArray()) return nullptr;
  U_map* map = handler.getArrayZ()->mapAtIndexZ(1);
  auto* api = map ? static_cast<K_handleDomEventOptionalArgsApi*>(
                        U::apiFromObjectMap(map, S::handleDomEventOptionalArgsApi.get()))
                  : nullptr;
  return dynamic_cast<K_contextMenuObject*>(api);
}

K_subMenuManagerObject* K_subMenuManagerObject::of(K_domApi* dom) {
  U_map* root = dom ? dom->root() : nullptr;
  U_map* map = root ? root->mapAtKey(S::tx_data_dash_subMenuManager.get()) : nullptr;
  auto* api = map ? static_cast<K_handleDomEventOptionalArgsApi*>(
                        U::apiFromObjectMap(map, S::handleDomEventOptionalArgsApi.get()))
                  : nullptr;
  return dynamic_cast<K_subMenuManagerObject*>(api);
}

void* K_subMenuManagerObject::queryInterface(U_symbol* interfaceName, U_map*, void*) {
  if (interfaceName != S::handleDomEventOptionalArgsApi.get()) return nullptr;
  return static_cast<K_handleDomEventOptionalArgsApi*>(this);
}

U_val K_subMenuManagerObject::handleDomEventOptionalArgs(U_array* args) {
  U_map* event = args ? args->mapAtIndexZ(0) : nullptr;
  if (!event || eventType(event) != S::specialKeyDown.get()) return U_val(true);
  int32_t key = 0;
  if (eventDataInt(event, &key) != Ok) return U_val(true);
  double now = 0;
  if (platform_) platform_->nowSeconds(&now);
  menuKey(key, now);
  return U_val(true);
}

U_map* K_subMenuManagerObject::keyHighlighted() const {
  if (!keyHighlight_ || !dom_) return nullptr;
  U_map* items = dom_->findNodeWithClass(nullptr, S::k_contextMenuItems.get());
  U_map* button = itemButton(dom_, items, keyHighlight_);
  return button && nodeHasClass(button, S::pressed.get()) ? button : nullptr;
}

U_map* K_subMenuManagerObject::highlightedButton() const {
  if (U_map* keyed = keyHighlighted()) return keyed;
  U_map* items = dom_ ? dom_->findNodeWithClass(nullptr, S::k_contextMenuItems.get()) : nullptr;
  for (U_map* button : buttonsInOrder(dom_, items))
    if (nodeHasClass(button, S::pressed.get())) return button;
  return nullptr;
}

U_map* K_subMenuManagerObject::nextEnabledButton(bool down) const {
  U_map* items = dom_ ? dom_->findNodeWithClass(nullptr, S::k_contextMenuItems.get()) : nullptr;
  const std::vector<U_map*> buttons = buttonsInOrder(dom_, items);
  const int32_t n = int32_t(buttons.size());
  int32_t at = -1;
  U_map* current = highlightedButton();
  for (int32_t i = 0; i < n && current; ++i)
    if (buttons[size_t(i)] == current) at = i;
  for (int32_t step = 1; step <= n; ++step) {
    int32_t i = at < 0 ? (down ? step - 1 : n - step) : ((at + (down ? step : -step)) % n + n) % n;
    if (enabled(buttons[size_t(i)])) return buttons[size_t(i)];
  }
  return nullptr;
}

void K_subMenuManagerObject::highlight(U_map* button) {
  U_map* items = dom_ ? dom_->findNodeWithClass(nullptr, S::k_contextMenuItems.get()) : nullptr;
  if (!items) return;
  K_dialog::clearMenuItemPressedStates(dom_, items);
  keyHighlight_ = button;
  if (!button) {
    dom_->invalidate();
    return;
  }
  // A row outside a scrolling menu's window scrolls into it.
  if (K_contextMenuObject* scroll = K_contextMenuObject::ofItems(items)) {
    const std::vector<U_map*> buttons = buttonsInOrder(dom_, items);
    for (int32_t row = 0; row < int32_t(buttons.size()); ++row) {
      if (buttons[size_t(row)] != button) continue;
      if (row < scroll->firstRow()) scroll->scrollTo(row);
      else if (row >= scroll->firstRow() + scroll->visibleRows()) scroll->scrollTo(row - scroll->visibleRows() + 1);
    }
  }
  dom_->addClass(button, S::pressed.get());
  dom_->playUiSound(S::cursorMovement.get(), U_val());
  dom_->invalidate();
}

bool K_subMenuManagerObject::openHighlightedSubMenu(double now) {
  U_map* button = highlightedButton();
  U_val structure = enabled(button) ? subMenuStructureOf(button) : U_val();
  if (!structure.isArray()) return false;
  const bool alreadyOpen =
      openSubMenu_.isDefined() && openStructure_.isArray() && openStructure_.getArrayZ() == structure.getArrayZ();
  if (!alreadyOpen) {
    if (openSubMenu_.isDefined()) closeSubMenu();
    open(nodeParent(button), structure, now);
  }
  keyHighlight_ = button;
  K_windowApi* sub = K_dialogOptions::windowOfValue(openSubMenu_);
  if (!sub) return true;
  if (K_subMenuManagerObject* manager = of(sub->dom())) manager->highlight(manager->nextEnabledButton(true));
  // The keys go on in the sub-menu.
  if (platform_) platform_->activateWindow(sub);
  return true;
}

void K_subMenuManagerObject::closeFromKeys() {
  K_windowApi* parent =
      parentMenuWindowId_ && platform_ ? platform_->windowById(int32_t(parentMenuWindowId_)) : nullptr;
  // The parent's manager lets go of this window on its next tick.
  window_->setClosed(true);
  if (parent && !parent->closed()) platform_->activateWindow(parent);
}

bool K_subMenuManagerObject::menuKey(int32_t key, double now) {
  if (!dom_ || !window_) return false;
  switch (key) {
    case kDownKey:
    case kUpKey: highlight(nextEnabledButton(key == kDownKey)); return true;
    case kRightKey: openHighlightedSubMenu(now); return true;
    case kReturnKey: {
      if (openHighlightedSubMenu(now)) return true;
      U_map* button = highlightedButton();
      // The item's action runs once this key's handler returns, as after a
      // click.
      if (enabled(button) && nodeTag(button) == S::button.get()) dom_->applyNode(button);
      return true;
    }
    case kLeftKey:
      if (parentMenuWindowId_) closeFromKeys();
      return true;
    case kEscapeKey: closeFromKeys(); return true;
    default: return false;
  }
}
