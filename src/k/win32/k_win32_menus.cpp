// The menu building state of a desktop window.
#include "k/win32/k_win32_menus.h"

#include "k/window/k_window_api.h"

namespace {

// The longest text a menu item shows after its label.
constexpr int32_t kShortcutCapacity = 1000;

}  // namespace

// Looks only in subMenus_, so the pending menu itself is not found by its key.
K_win32Menu* K_win32MenuModel::subMenuOf(U_symbol* key) const {
  auto it = subMenus_.find(key);
  return it == subMenus_.end() ? nullptr : it->second.get();
}

int K_win32MenuModel::newMenu(int32_t* outId, U_symbol* key) {
  // A menu that was shown still counts as pending until releaseMenu, so a new one cannot be
  // started before that.
  if (pending_) return 1;
  pending_ = std::make_shared<K_win32Menu>();
  // Menus and items draw on one counter: from 1, the menu gets id 1 and its first command item id
  // 2.
  pendingId_ = nextId_;
  pendingKey_ = key;
  if (outId) *outId = pendingId_;
  ++nextId_;
  subMenus_.clear();
  pendingActions_.clear();
  return Ok;
}

int K_win32MenuModel::appendSubMenu(U_symbol* parentKey, const char16_t* label, bool grayed, U_symbol* childKey) {
  // After setRootMenu, pending_ still points at the shown menu, so its key is refused here to keep
  // that menu unchanged.
  if (!parentKey || (root_ && parentKey == rootKey_)) return 1;
  K_win32Menu* parent = pending_ && parentKey == pendingKey_ ? pending_.get() : subMenuOf(parentKey);
  if (!parent) return 1;
  K_win32MenuItem item;
  item.label = label ? label : u"";
  item.grayed = grayed;
  item.key = childKey;
  item.subMenu = std::make_shared<K_win32Menu>();
  // The copy shares the sub-menu pointer with the map entry below, so items added later under
  // childKey appear in this entry too.
  parent->items.push_back(item);
  // A repeated childKey redirects the key to the newest sub-menu; the earlier one stays in its
  // parent but can no longer be filled.
  subMenus_[childKey] = item.subMenu;
  return Ok;
}

int K_win32MenuModel::addMenuItem(U_symbol* parentKey, const char16_t* label, bool grayed, bool checked,
                                  U_symbol* itemSymbol, U_array* shortcut, const char16_t* shiftWord,
                                  const char16_t* spaceWord) {
  K_win32Menu* parent = parentKey ? subMenuOf(parentKey) : nullptr;
  if (!parent) return 1;
  K_win32MenuItem item;
  item.label = label ? label : u"";
  char16_t text[kShortcutCapacity];
  // If no text can be made, the item is still added, with an empty shortcut.
  if (K_windowApi::shortcutText(text, kShortcutCapacity, shortcut, shiftWord, spaceWord) == Ok) item.shortcut = text;
  item.grayed = grayed;
  item.checked = checked;
  item.id = nextId_;
  item.key = itemSymbol;
  parent->items.push_back(item);
  pendingActions_[item.id] = itemSymbol;
  ++nextId_;
  return Ok;
}

int K_win32MenuModel::appendSeparator(U_symbol* parentKey) {
  K_win32Menu* parent = parentKey ? subMenuOf(parentKey) : nullptr;
  if (!parent) return 1;
  K_win32MenuItem item;
  item.separator = true;
  parent->items.push_back(item);
  return Ok;
}

int K_win32MenuModel::setRootMenu(int32_t id) {
  if (id != 0 && !(pending_ && id == pendingId_)) return 1;
  // Showing the same menu twice must stop here: pendingActions_ is already empty, and copying it
  // again would wipe the shown menu's symbols.
  if (id == rootId_ && (id != 0 || !root_)) return Ok;
  // The old root goes with its last holder, unless it is the one shown now.
  if (id != 0) {
    root_ = pending_;
    rootId_ = pendingId_;
    rootKey_ = pendingKey_;
  } else {
    root_.reset();
    rootId_ = 0;
    rootKey_ = nullptr;
  }
  // With the keys gone, addMenuItem and appendSeparator can no longer reach the menu now shown.
  subMenus_.clear();
  activeActions_ = pendingActions_;
  pendingActions_.clear();
  return Ok;
}

int K_win32MenuModel::releaseMenu(int32_t* id) {
  if (!id || !pending_ || *id != pendingId_ || *id == 0) return 1;
  // A shown menu survives this, because root_ holds its own reference and activeActions_ is left
  // alone.
  pending_.reset();
  pendingId_ = 0;
  pendingKey_ = nullptr;
  subMenus_.clear();
  pendingActions_.clear();
  *id = 0;
  return Ok;
}

int K_win32MenuModel::rootMenuKey(U_symbol** out) const {
  if (!root_) return 1;
  if (out) *out = rootKey_;
  return Ok;
}

int K_win32MenuModel::shownItemSymbol(uint16_t id, U_symbol** out) const {
  // Items still being built are not found here; their ids arrive with setRootMenu.
  auto it = activeActions_.find(id);
  if (it == activeActions_.end()) return 1;
  if (out) *out = it->second;
  return Ok;
}
