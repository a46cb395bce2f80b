// The menus of a desktop window, kept by the program itself: the building
// state that the window's seven menu operations drive (a pending menu, its
// sub-menus by key, the shown root menu and the two maps from item ids to
// item symbols), apart from any display, so that it can be tested alone.
//
// Ids of menus and items come from one 16-bit counter (after 65535 comes 0).
// A menu is built while pending and shown by setRootMenu; the item ids of the
// shown menu are the only ones a choice is looked up in.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "u/value/u_val.h"

struct K_win32Menu;

struct K_win32MenuItem {
  std::u16string label;
  // Shown after the label; empty when the item has no shortcut.
  std::u16string shortcut;
  bool grayed = false;
  bool checked = false;
  bool separator = false;
  // 0 for sub-menu items and separators.
  uint16_t id = 0;
  // The key the item was added under (a sub-menu's key, a command item's
  // symbol); null for separators. The same entry of a menu built again has
  // the same key, while its id is new.
  U_symbol* key = nullptr;
  std::shared_ptr<K_win32Menu> subMenu;
};

struct K_win32Menu {
  std::vector<K_win32MenuItem> items;
};

class K_win32MenuModel {
 public:
  // Starts a pending menu; 1 while one is pending.
  int newMenu(int32_t* outId, U_symbol* key);
  // Ends the pending menu (the id must be its id, not 0); 0 written back.
  int releaseMenu(int32_t* id);
  // Shows the pending menu (its id) or none (0); any other id is refused.
  int setRootMenu(int32_t id);
  // 1 when no menu is shown.
  int rootMenuKey(U_symbol** out) const;
  // A sub-menu under the pending menu or one of its sub-menus; never into
  // the shown menu.
  int appendSubMenu(U_symbol* parentKey, const char16_t* label, bool grayed, U_symbol* childKey);
  // A command item, only into a sub-menu; its shortcut text is made from the
  // record and the two words.
  int addMenuItem(U_symbol* parentKey, const char16_t* label, bool grayed, bool checked, U_symbol* itemSymbol,
                  U_array* shortcut, const char16_t* shiftWord, const char16_t* spaceWord);
  int appendSeparator(U_symbol* parentKey);

  // The symbol of an item of the shown menu (null for an item without one):
  // Ok; 1 when the id is not an item of the shown menu.
  int shownItemSymbol(uint16_t id, U_symbol** out) const;
  // The shown menu, or null.
  const std::shared_ptr<K_win32Menu>& rootMenu() const { return root_; }
  int32_t rootId() const { return rootId_; }
  int32_t pendingId() const { return pending_ ? pendingId_ : 0; }
  uint16_t nextId() const { return nextId_; }
  // Tests start the counter near its end.
  void setNextId(uint16_t id) { nextId_ = id; }

 private:
  // The sub-menu under the key (pending menu's sub-menus only), or null.
  K_win32Menu* subMenuOf(U_symbol* key) const;

  uint16_t nextId_ = 1;
  std::shared_ptr<K_win32Menu> pending_;
  int32_t pendingId_ = 0;
  U_symbol* pendingKey_ = nullptr;
  std::shared_ptr<K_win32Menu> root_;
  int32_t rootId_ = 0;
  U_symbol* rootKey_ = nullptr;
  std::map<U_symbol*, std::shared_ptr<K_win32Menu>> subMenus_;
  std::map<uint16_t, U_symbol*> pendingActions_;
  std::map<uint16_t, U_symbol*> activeActions_;
};
