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
  // The same from an item list already read (a deep copy is bound).
  U_array* newMenuFromList(const U_val& list, U_map* context);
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

  // ---- Context menus (vey_context_menus.cpp) ----------------------------------
  // Each a new list, one reference for the caller; null when the context has
  // no menu. The fixed ones are the lists of data/context_menu_templates.txt.
  U_array* terrainMenu(U_map* context);
  U_array* timelineMenu(U_map* context);
  U_array* positionMenu(U_map* context);
  U_array* eventMenu(U_map* context);
  U_array* originManMenu(U_map* context);
  // Lock item checked when the active show's songs (models) are locked.
  U_array* songMenu(U_map* context);
  U_array* modelMenu(U_map* context);
  U_array* tableDataCellMenu(U_map* context);
  U_array* partsDataCellMenu(U_map* context);
  U_array* scriptDataCellMenu(U_map* context);
  U_array* firstColumnMenu(U_map* context);
  U_array* partsFirstColumnMenu(U_map* context);
  U_array* eventFirstColumnMenu(U_map* context);
  U_array* columnHeaderMenu(U_map* context);
  U_array* addressingConstraintsMenu(U_map* context);
  // The collections with the context form of updatePartsCollectionItems,
  // check marks on, bound without hot-key texts.
  U_array* partsCollectionMenu(U_map* context, U_symbol* action, bool withExtras, int32_t currentId);
  // "All positions", then the active show's positions by name; null without
  // an active show.
  U_array* layoutCollectionMenu(U_map* context);
  // The blueprint choices of the context's window type, appended as items
  // (names are data in them, never text read back).
  struct BlueprintChoices {
    bool saveAsNew = false;
    bool addressing = false;
    bool newReport = false;
    bool newLabels = false;
    bool newLayout = false;
    bool newDiagram = false;
    bool customLayout = false;
    bool layoutPrefix = false;
    int kind = 3;
    U_symbol* subtype = nullptr;
  };
  void blueprintChoiceItems(U_array* out, U_map* context, const BlueprintChoices& choices);
  U_array* blueprintSelectorMenu(U_map* context);
  // The column rows of the filter bar (clear, hide or unhide, move, widths,
  // selectors, print), appended as items.
  void columnHeaderItems(U_array* out, U_map* context);
  // The filter bar's menu: for the script the consolidation rows, then the
  // column rows and the blueprint sub-menus; the gear gets the same.
  U_array* filterBarMenu(U_map* context);
  U_array* gearMenu(U_map* context) { return filterBarMenu(context); }
  // All, then one item per distinct formatted value of the selector's column
  // (at most kMaxSelectorValues, sorted by raw value) with its count; null
  // when the window knows no such selector.
  static constexpr size_t kMaxSelectorValues = 100;
  U_array* customSelectorMenu(U_map* context, U_symbol* key);
  // The fixed template of the name, read from the data file; undefined for
  // an unknown name.
  static U_val contextMenuTemplate(U_symbol* name);
  // The builder of the context's contextType and the width the opener gives
  // it (0: the opener's default); null when no builder serves the type.
  U_array* newContextMenu(U_map* context, double* outWidthPoints);
  // The effect chooser's collection id as the menu checks it: 2 without an
  // active show and an effects-file id that names no collection become 1.
  int32_t normalisedChooserCollection(int32_t id);

  // Puts `children` in front of the list, makes it the item's action and
  // greys the item when the list has no items.
  static void attachChildList(U_array* item, U_array* children);
  static void setChecked(U_array* menu, U_symbol* id, bool checked);
  static void setGreyed(U_array* menu, U_symbol* id, bool greyed);
  // The same over a whole item list (the first item with the id).
  static void setCheckedInList(U_array* list, U_symbol* id, bool checked);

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
