// Vey_sessionMenus: the application's menu bar as one item list, made from
// the four templates of data/menu_bar_templates.txt, kept current by the
// refresh steps (check marks, greyed items, and the items that follow the
// open document) and handed to the application window; also the context
// menus' binding of a template. A menu item is
//   [label greyed checked id action-or-[children ...] sound-or-hot-key]
// and a separator [separator]. Menus never call a session: every item
// carries a command the application binds and queues when it is chosen.
//
// Items built from outside names (blueprints, position groups, effects
// files, locations) are built as values: a name is data in its item, never
// text that is read back.
//
// UI thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "app/core/vey_app_factories.h"
#include "u/value/u_val.h"

class Vey_menuHostApi;

class Vey_sessionMenus : public Vey_menuSetApi {
 public:
  // Reads templates 1 to 3 and, when CORVEL3D_ADMIN_MODE is exactly "1",
  // template 4. Created stale.
  explicit Vey_sessionMenus(Vey_menuHostApi* app);
  ~Vey_sessionMenus() override;
  Vey_sessionMenus(const Vey_sessionMenus&) = delete;
  Vey_sessionMenus& operator=(const Vey_sessionMenus&) = delete;

  // ---- Vey_menuSetApi ---------------------------------------------------------
  void markStale() override { menusFresh_ = false; }
  void refreshIfStale() override;
  // The refresh steps in their order, then the window's menu bar.
  void refresh() override;
  U_val menuTree() override { return menuItems_ ? U_val(true, menuItems_) : U_val(); }
  bool menuBarBuilt() override { return menuBarBuilt_; }
  U_val builtInItemAction(U_symbol* item) override;

  bool menusFresh() const { return menusFresh_; }
  U_array* menuItems() const { return menuItems_; }

  // Depth-first: the first item with the id, or null.
  static U_array* findMenuItemById(U_array* list, U_symbol* id);
  static U_array* findMenuItemInItem(U_array* item, U_symbol* id);
  // A context menu read from the template text, its top-level hot keys
  // written and its placeholders bound (stop symbol contextMenuItemAction);
  // the caller holds one reference. Null when the text is no list.
  U_array* newMenuFromTemplate(const char16_t* templateText, U_map* context);
  // Writes the hot-key texts of the top-level items (element 5).
  void bindShortcutLabels(U_array* list);
  // The command of the two shortcut ids no menu holds; 1 for other ids.
  static int fallbackShortcutAction(U_val* out, U_symbol* id);
  // The translated label of a blueprint subtype as a symbol; 1 for others.
  int blueprintTypeLabel(U_symbol** out, U_symbol* subtype);
  static U_val* newSymbolPairValue(U_val* out, U_symbol* first, U_symbol* second);

  // ---- Refresh steps (vey_menu_refresh_steps.cpp): 0, or 1 when the menu or
  // an anchor item is missing.
  int updateFileMenu(U_array* list);
  int updateCameraMenu(U_array* list);
  int updateSceneMenu(U_array* list);
  int updateSongsMenu(U_array* list);
  int updateScriptMenu(U_array* list);
  int updateShowMenu(U_array* list);
  int updatePositionsMenu(U_array* list);
  int updateWindowMenu(U_array* list);
  int updateAddressingMenu(U_array* list);
  int updatePartsMenu(U_array* list);
  // Greys the items whose commands name functions nothing defines.
  int greyUndefinedCommandItems(U_array* list);
  int updateAdminMenu(U_array* list);

  // ---- Item builders (vey_menu_item_builders.cpp) ------------------------------
  // Kind 1 addressing blueprints to edit, 2 reports, 3 labels, 4 diagrams,
  // 5 addressing with a single blueprint; appends to the list.
  int blueprintItems(int kind, U_array* out, U_symbol* subtype);
  // Kind 1 delete, 2 update.
  int positionGroupItems(int kind, U_array* out, const std::vector<U_val>& names);
  U_array* importEffectsFileItems();
  U_array* locationItems();
  int updatePartsCollectionItems(U_array* list, uint32_t start, bool contextForm, bool checkMarks, U_symbol* action,
                                 bool withExtras, int32_t currentId);
  // A new text: the title of the collection id (1, 2, 3, 4 + i, 1000004 + i),
  // else "Unknown".
  U_val collectionTitle(int32_t id);
  // The 28 known types into window type and subtype; 1 (outputs untouched)
  // for any other.
  static int splitBlueprintType(U_symbol** outWindowType, U_symbol** outSubtype, U_symbol* type);
  static int composeBlueprintType(U_symbol** out, U_symbol* windowType, U_symbol* subtype);

  // Puts `children` in front of the list, makes it the item's action and
  // greys the item when the list has no items.
  static void attachChildList(U_array* item, U_array* children);
  static void setChecked(U_array* menu, U_symbol* id, bool checked);
  static void setGreyed(U_array* menu, U_symbol* id, bool greyed);

 private:
  // The cached interned symbol of the formatted id of the index.
  static U_symbol* cachedId(std::vector<U_symbol*>* cache, const char16_t* stem, uint32_t index);

  Vey_menuHostApi* app_;
  bool menusFresh_ = false;
  U_array* menuItems_ = nullptr;
  std::vector<U_symbol*> showItemIds_;
  std::vector<U_symbol*> positionGroupItemIds_;
  std::vector<U_symbol*> partsFileItemIds_;
  std::vector<U_symbol*> networkInventoryItemIds_;
  bool menuBarBuilt_ = false;
};
