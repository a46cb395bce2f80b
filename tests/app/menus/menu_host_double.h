// A recording application for the session menus: the state the menus show
// is plain fields the test sets; binding replaces thisChoreographySession by
// the symbol theApp (the real binding is the application's, tested there).
#pragma once

#include <string>
#include <vector>

#include "app/menus/vey_menu_host_api.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"

namespace menusTest {

// The fields are read at each call, so a change made by a test shows the next time the menus ask.
// Settings, per-show values, position groups and blueprints are given out only while hasShow is
// set, even if their fields are filled.
class MenuHostDouble : public Vey_menuHostApi {
 public:
  // The window is borrowed: the double does not delete it, and null means there is none.
  K_windowApi* shownWindow = nullptr;
  // A translation table for the window (undefined: none).
  U_val translations;
  U_val shortcuts;
  // Texts localize marks as translated: "||X" becomes "[X]".
  bool translate = true;
  bool hasShow = false;
  Vey_menuShowSettings settings;
  U_val perShow = U_val::newMap();
  // This has to stay a map, because the lookup goes straight to its map without asking what kind
  // of value it is.
  U_val perUser = U_val::newMap();
  std::vector<U_symbol*> switches;
  bool soundsOff = false;
  U_symbol* main = U::internSymbol(u"design");
  std::vector<U_symbol*> ownWindows;
  std::vector<U_symbol*> minimised;
  std::vector<std::u16string> shows;
  // An index into the open shows; -1 while none is active.
  int32_t activeShow = -1;
  std::vector<U_val> groups;
  U_val currentGroup;
  std::vector<U_val> blueprints;
  std::vector<Vey_menuCollection> files;
  std::vector<Vey_menuCollection> inventories;
  bool myUnsaved = false;
  int32_t activeCollection = 1;
  bool hasLocations = false;
  std::vector<Vey_menuLocation> locations;
  int languageCalls = 0;
  // The items handed over for insertion when the menus are made.
  std::vector<Vey_menuInsertedItem> inserted;

  // Anything but a map, the undefined default included, is answered with null.
  U_map* translationTable() override { return translations.isMap() ? translations.getMapZ() : nullptr; }
  U_map* shortcutMap() override { return shortcuts.isMap() ? shortcuts.getMapZ() : nullptr; }
  K_windowApi* window() override { return shownWindow; }
  int bindCommand(U_val* out, const U_val& prototype, U_map*, U_symbol*) override {
    // A command is an array; for anything else the 1 reports the refusal and the output stays as
    // it was.
    if (!prototype.isArray()) return 1;
    *out = prototype.clone(2);
    return 0;
  }
  const char16_t* localize(const char16_t* text) override {
    std::u16string s(text);
    // Searching backwards from position 0 can match only at the start, so bars further inside a
    // text leave it unchanged: "||Save" becomes "[Save]", "A||B" stays.
    if (translate && s.rfind(u"||", 0) == 0) s = u"[" + s.substr(2) + u"]";
    // The string is local and ends with the call. Interning it gives a pointer that stays valid
    // for the caller.
    return U::internSymbol(s.c_str())->name_;
  }
  void languageMenuItems(U_array*) override { ++languageCalls; }
  std::vector<Vey_menuInsertedItem> insertedMenuItems() override { return inserted; }
  bool activeShowSettings(Vey_menuShowSettings* out) override {
    // Without a show the output is not written, so the caller has to look at the result first.
    if (hasShow) *out = settings;
    return hasShow;
  }
  U_val perShowSettingValue(U_symbol* name) override { return hasShow ? perShow.getMapZ()->valAtKey(name) : U_val(); }
  bool perUserSettingValue(U_symbol* name) override { return perUser.getMapZ()->valAtKey(name).isTruthy(); }
  bool sessionSwitch(U_symbol* name) override { return has(switches, name); }
  bool uiSoundsOff() override { return soundsOff; }
  U_symbol* mainWindowType() override { return main; }
  bool hasOwnWindow(U_symbol* table) override { return has(ownWindows, table); }
  bool ownWindowMinimised(U_symbol* table) override { return has(minimised, table); }
  std::vector<std::u16string> openShowTitles() override { return shows; }
  int32_t activeShowIndex() override { return activeShow; }
  std::vector<U_val> positionGroupNames(U_val* outCurrent) override {
    // The current group is left unwritten too when there is no show.
    if (!hasShow) return {};
    *outCurrent = currentGroup;
    return groups;
  }
  std::vector<U_val> blueprintRows() override { return hasShow ? blueprints : std::vector<U_val>(); }
  std::vector<Vey_menuCollection> partsFiles() override { return files; }
  std::vector<Vey_menuCollection> networkInventories() override { return inventories; }
  bool myEffectsUnsaved() override { return myUnsaved; }
  int32_t activePartsCollectionId() override { return activeCollection; }
  bool inventoryLocations(std::vector<Vey_menuLocation>* out) override {
    if (hasLocations) *out = locations;
    return hasLocations;
  }

 private:
  // Comparing pointers is enough, since interning gives one symbol for each name.
  static bool has(const std::vector<U_symbol*>& list, U_symbol* s) {
    for (U_symbol* e : list)
      if (e == s) return true;
    return false;
  }
};

}  // namespace menusTest
