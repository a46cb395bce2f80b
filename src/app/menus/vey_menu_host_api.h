// Vey_menuHostApi: what the session menus read of the application and ask of
// it. The menus never call a session: they read this state, build their
// items and hand the list to the application's window; the application binds
// and queues a chosen item's command. The application adapts itself to this
// face (src/app/vey_app_session_menus.cpp); tests give a recording double.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "u/value/u_val.h"

class K_windowApi;

// The per-show settings record as the menus show it.
struct Vey_menuShowSettings {
  bool modelsLockedInPlace = false;
  bool positionsLockedInPlace = false;
  bool songsLockedInPlace = false;
  bool songsDragAlongEventsWhenMoved = false;
  bool positionsMoveVertically = false;
  bool positionsMoveOnModels = false;
  bool hideTrajectoryDots = false;
  double timelineSnapToFps = 1000;
  int32_t timeFormat = 5;
  int32_t angleFormat = 3;
};

// An effects file or a network inventory: its own collection id, its
// display title and whether its session has unsaved changes.
struct Vey_menuCollection {
  int32_t id = 0;
  std::u16string title;
  bool unsaved = false;
};

// One location of the network inventory that carries location quantities.
struct Vey_menuLocation {
  U_symbol* name = nullptr;
  bool selected = false;
};

// One column of a session's table as the column menus list it.
struct Vey_menuColumn {
  U_symbol* key = nullptr;
  std::u16string displayName;
  bool templateVisible = false;  // the template's visible flag
  bool shown = true;             // the session's visibility entry
  bool canBeSelector = false;
  bool isSelector = false;  // the key is among the session's selectors
};

// One cell of a selector's column: its raw value and its formatted text.
struct Vey_menuCell {
  U_val raw;
  std::u16string text;
};

// An item the templates do not hold, put in just before the item of the id
// `before`, in the same menu: [label greyed checked id command sound].
struct Vey_menuInsertedItem {
  U_symbol* before = nullptr;
  U_val item;
};

class Vey_menuHostApi {
 public:
  // ---- What the menus hand over and ask for ---------------------------------
  // The translation table, the shortcut map (item id -> shortcut record) and
  // the application window; each may be null.
  virtual U_map* translationTable() = 0;
  virtual U_map* shortcutMap() = 0;
  virtual K_windowApi* window() = 0;
  // A deep copy of the prototype with the placeholders bound (see
  // Vey_app::enqueueCommandFromPrototype); 0, or 1 without a prototype.
  virtual int bindCommand(U_val* out, const U_val& prototype, U_map* context, U_symbol* stop) = 0;
  // The translation of a "||" text (the text without the marker when there
  // is none); the answer stays valid for the program's life.
  virtual const char16_t* localize(const char16_t* text) = 0;
  // Checks the child of menuItemLanguage whose id is the current language.
  virtual void languageMenuItems(U_array* items) = 0;

  // ---- The state the menus show ----------------------------------------------
  // False without an active show (the record is left as it was).
  virtual bool activeShowSettings(Vey_menuShowSettings* out) = 0;
  // A named per-show setting of the active show; undefined when missing or
  // without a show.
  virtual U_val perShowSettingValue(U_symbol* name) = 0;
  // The truthiness of a per-user setting (false when missing).
  virtual bool perUserSettingValue(U_symbol* name) = 0;
  // The unsaved session switches by name (showAllPositionTooltips,
  // cameraTracking, ...), false for an unknown name.
  virtual bool sessionSwitch(U_symbol* name) = 0;
  // Whether the interface sounds are switched off.
  virtual bool uiSoundsOff() = 0;
  // The main window's table type, and per table whether it has a window of
  // its own and whether that window is minimised.
  virtual U_symbol* mainWindowType() = 0;
  virtual bool hasOwnWindow(U_symbol* table) = 0;
  virtual bool ownWindowMinimised(U_symbol* table) = 0;
  // The titles of the open shows in the application's order, and the index
  // of the active one (-1: none).
  virtual std::vector<std::u16string> openShowTitles() = 0;
  virtual int32_t activeShowIndex() = 0;
  // The active show's position-group names (texts or symbols) and its
  // current group (undefined: none); an empty list without a show.
  virtual std::vector<U_val> positionGroupNames(U_val* outCurrent) = 0;
  // The active show's blueprints rows in table order (maps with blueprint
  // and type); empty without a show.
  virtual std::vector<U_val> blueprintRows() = 0;
  // The effects files and network inventories, in the application's order.
  virtual std::vector<Vey_menuCollection> partsFiles() = 0;
  virtual std::vector<Vey_menuCollection> networkInventories() = 0;
  virtual bool myEffectsUnsaved() = 0;
  virtual int32_t activePartsCollectionId() = 0;
  // The locations of the inventory that carries location quantities, in its
  // map's order; false when there is no such inventory or it has no map.
  virtual bool inventoryLocations(std::vector<Vey_menuLocation>* out) = 0;

  // ---- What the context menus read (defaults: nothing known) ------------------
  // The name of the current layout blueprint of the session of the window
  // type (undefined: none, or no such session).
  virtual U_val currentLayoutBlueprint(U_symbol* windowType) {
    (void)windowType;
    return U_val();
  }
  // The script session's row consolidation mode (chains, groups,
  // groups_and_chains), null without one.
  virtual U_symbol* scriptRowConsolidation() { return nullptr; }
  // The names of the active show's positions (texts or symbols) in table
  // order; empty without a show.
  virtual std::vector<U_val> positionNames() { return {}; }
  // The columns of the table of the window type's session in column order;
  // false without such a session.
  virtual bool tableColumns(U_symbol* windowType, std::vector<Vey_menuColumn>* out) {
    (void)windowType;
    (void)out;
    return false;
  }

  // The cells of the selector key's column over the tables of the context's
  // window (a session's table, or a chooser's tables), and the key's term in
  // the current filter (an array of values; undefined: none); false when the
  // window knows no such selector.
  virtual bool selectorCells(U_map* context, U_symbol* key, std::vector<Vey_menuCell>* out, U_val* outTerm) {
    (void)context;
    (void)key;
    (void)out;
    (void)outTerm;
    return false;
  }

  // The items of commands declared outside the templates (the editors'
  // command tables), asked once when the menus are made.
  virtual std::vector<Vey_menuInsertedItem> insertedMenuItems() { return {}; }

  virtual ~Vey_menuHostApi() = default;
};
