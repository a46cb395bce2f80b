// The session menus' life: construction from the templates, the search by
// id, the refresh in its fixed order, and the binding of context menus (see
// vey_session_menus.h).
#include "app/menus/vey_session_menus.h"

#include <string>

#include "app/menus/vey_menu_host_api.h"
#include "app/menus/vey_menu_symbols.h"
#include "k/window/k_window_api.h"
#include "u/base/u_base.h"
#include "u/text/u_reader.h"
#include "u/value/u_map.h"

namespace {

// Keeps the menu bar as one nested item list that is edited in place for the object's whole life.
// Construction copies the shared templates and puts the host's extra items in. After that refresh
// runs the update steps over the list and hands it to the window, while refreshIfStale does so
// only when markStale has cleared the flag. Context menus take another path: each is copied from
// its own list, given shortcut texts, bound by the host and returned to the caller. Items are
// found by the id in their slot 3, and setters write straight into the array found.
const char16_t kMenuBarTemplatesText[] =
#include "app/menus/menu_bar_templates.inc"
    ;

// The four templates, read once for the program's life.
U_array* menuBarTemplates() {
  static U_array* const templates = [] {
    U_val read = U::read(kMenuBarTemplatesText);
    // The constructor reads up to index 3 in admin mode, so a shorter list must stop here.
    U_VERIFY(read.isArray() && read.getArrayZ()->length() == 4);
    U_array* kept = read.getArrayZ();
    // This extra reference keeps the array alive after the local value goes out of scope.
    kept->retain();
    return kept;
  }();
  return templates;
}

// The marker symbol sits at index 0, so the items of a child list start at index 1. A null, empty
// or command action is no child list.
bool isChildList(U_array* action) {
  return action && action->length() > 0 && action->symbolAtIndexZ(0) == MENU_SYM(children);
}

// Puts the item in just before the item of the id, in the same list, from
// index first of the list on; false when no item has the id.
bool insertBefore(U_array* list, uint32_t first, U_symbol* id, const U_val& item) {
  // Stops at the first match in depth-first order. With the anchor at index 2, the new item takes
  // 2 and the anchor moves to 3; going on would meet the same anchor again.
  for (uint32_t i = first; i < list->length(); ++i) {
    U_array* entry = list->arrayAtIndexZ(i);
    if (!entry || entry->length() < 4) continue;  // a separator
    if (entry->symbolAtIndexZ(3) == id) {
      list->insertAtIndex(i, item);
      return true;
    }
    U_array* action = entry->length() > 4 ? entry->arrayAtIndexZ(4) : nullptr;
    // Starts at 1 to keep the marker symbol in front; an item placed before it would stop the list
    // from counting as a child list.
    if (isChildList(action) && insertBefore(action, 1, id, item)) return true;
  }
  return false;
}

}  // namespace

Vey_sessionMenus::Vey_sessionMenus(Vey_menuHostApi* app) : app_(app) {
  // Each refresh edits the list in place: it is a deep copy of the
  // templates, so the shared read stays as written.
  U_array* templates = menuBarTemplates();
  U_val items = U_val::newArray();
  const uint32_t count = U::isAdminMode() ? 4 : 3;
  for (uint32_t i = 0; i < count; ++i) items.extend(templates->valAtIndex(i).clone(2));
  menuItems_ = items.getArrayZ();
  // Held until the destructor releases it, because the local value gives up its own reference on
  // return.
  menuItems_->retain();
  // Items go in one after another into the live list, so a later one may name an earlier one as
  // its anchor. One without an anchor, or whose anchor is not found, is logged and left out.
  for (const Vey_menuInsertedItem& inserted : app_->insertedMenuItems())
    if (!inserted.before || !insertBefore(menuItems_, 0, inserted.before, inserted.item))
      U_LOG(u"a command's menu item names no item to go before");
}

Vey_sessionMenus::~Vey_sessionMenus() {
  if (menuItems_) U_array::release(menuItems_);
}

void Vey_sessionMenus::refreshIfStale() {
  if (!menusFresh_) refresh();
}

void Vey_sessionMenus::refresh() {
  if (menuItems_) {
    // A step whose menu or anchor is missing leaves its part as it was; the
    // others still run.
    app_->languageMenuItems(menuItems_);
    updateFileMenu(menuItems_);
    updateCameraMenu(menuItems_);
    updateSceneMenu(menuItems_);
    updateSongsMenu(menuItems_);
    updateScriptMenu(menuItems_);
    updateShowMenu(menuItems_);
    updatePositionsMenu(menuItems_);
    updateWindowMenu(menuItems_);
    updateAddressingMenu(menuItems_);
    updatePartsMenu(menuItems_);
    // Placed after the steps above so that it judges the items as they leave them.
    greyUndefinedCommandItems(menuItems_);
    updateAdminMenu(menuItems_);
  }
  if (K_windowApi* window = app_->window()) {
    bool error = false;
    K_windowApi::setMenuBarItems(window, &error, menuItems_, app_->shortcutMap(), app_->translationTable());
    if (error) U_LOG(u"the menu bar could not be built");
    menuBarBuilt_ = true;
  }
  // Set with or without a window. A window that appears later gets the list only after markStale
  // or a direct call of refresh.
  menusFresh_ = true;
}

// The result stays undefined for an id the fallback does not know, since the fallback then leaves
// its output alone.
U_val Vey_sessionMenus::builtInItemAction(U_symbol* item) {
  U_val action;
  fallbackShortcutAction(&action, item);
  return action;
}

U_array* Vey_sessionMenus::findMenuItemById(U_array* list, U_symbol* id) {
  if (!list) return nullptr;
  for (uint32_t i = 0; i < list->length(); ++i)
    if (U_array* found = findMenuItemInItem(list->arrayAtIndexZ(i), id)) return found;
  return nullptr;
}

// Tests the item before its children, so a parent wins over a descendant with the same id. The
// result points into the tree and carries no reference for the caller.
U_array* Vey_sessionMenus::findMenuItemInItem(U_array* item, U_symbol* id) {
  if (!item || item->length() < 4) return nullptr;  // a separator never matches
  if (item->symbolAtIndexZ(3) == id) return item;
  U_array* action = item->length() > 4 ? item->arrayAtIndexZ(4) : nullptr;
  if (!isChildList(action)) return nullptr;
  for (uint32_t i = 1; i < action->length(); ++i)
    if (U_array* found = findMenuItemInItem(action->arrayAtIndexZ(i), id)) return found;
  return nullptr;
}

U_array* Vey_sessionMenus::newMenuFromTemplate(const char16_t* templateText, U_map* context) {
  U_val list = U::read(templateText);
  return newMenuFromList(list, context);
}

U_array* Vey_sessionMenus::newMenuFromList(const U_val& read, U_map* context) {
  if (!read.isArray()) return nullptr;
  // Copied first, because the shortcut texts are written into the items and the caller's list must
  // not change.
  U_val list = read.clone(2);
  bindShortcutLabels(list.getArrayZ());
  U_val bound;
  if (app_->bindCommand(&bound, list, context, MENU_SYM(contextMenuItemAction)) != 0 || !bound.isArray())
    return nullptr;
  U_array* menu = bound.getArrayZ();
  // The caller's reference; the local value drops its own at the end.
  menu->retain();
  return menu;
}

// Only the given level is visited, not child lists. Items without an id or a shortcut keep what
// they have, and without a shortcut map nothing is written.
void Vey_sessionMenus::bindShortcutLabels(U_array* list) {
  U_map* shortcuts = app_->shortcutMap();
  if (!list || !shortcuts) return;
  for (uint32_t i = 0; i < list->length(); ++i) {
    U_array* item = list->arrayAtIndexZ(i);
    U_symbol* id = item && item->length() > 3 ? item->symbolAtIndexZ(3) : nullptr;
    if (!id) continue;
    U_val shortcut = shortcuts->valAtKey(id);
    if (!shortcut.isArray()) continue;
    U_symbol* text = K_windowApi::shortcutTextForMenu(shortcut.getArrayZ(), app_->translationTable());
    if (!text) continue;
    // An item that ends with its id has 4 elements; it is first lengthened to 5 so that the text
    // lands at index 5 and not in the action's slot.
    if (item->length() < 5) item->setLength(5);
    item->setAtIndex(5, U_val::newText(text->name_));
  }
}

int Vey_sessionMenus::fallbackShortcutAction(U_val* out, U_symbol* id) {
  if (id && id == MENU_SYM(menuItemFillDownAddressesJustIncrementing)) {
    *out = U::read(u"[safeReaddress thisChoreographySession :fillDownJustIncrementing]");
    return 0;
  }
  if (id && id == MENU_SYM(menuItemReaddressShow)) {
    *out = U::read(u"[safeReaddress thisChoreographySession :show]");
    return 0;
  }
  return 1;
}

int Vey_sessionMenus::blueprintTypeLabel(U_symbol** out, U_symbol* subtype) {
  const char16_t* label = nullptr;
  if (subtype == MENU_SYM(layout)) label = u"||Layout";
  else if (subtype == MENU_SYM(report)) label = u"||Report";
  else if (subtype == MENU_SYM(labels)) label = u"||Labels";
  else if (subtype == MENU_SYM(diagram)) label = u"||Diagram";
  // A null label means that no subtype matched; the output is then untouched.
  if (!label) return 1;
  *out = U::internSymbol(app_->localize(label));
  return 0;
}

U_val* Vey_sessionMenus::newSymbolPairValue(U_val* out, U_symbol* first, U_symbol* second) {
  *out = U_val::newArray({U_val(first), U_val(second)});
  return out;
}

U_symbol* Vey_sessionMenus::cachedId(std::vector<U_symbol*>* cache, const char16_t* stem, uint32_t index) {
  // Grows to fit the index and fills the gap with nulls, which mark names not made yet: index 4 on
  // an empty cache gives five slots.
  if (cache->size() <= index) cache->resize(index + 1, nullptr);
  U_symbol*& entry = (*cache)[index];
  if (!entry) {
    // The name is the stem followed by the decimal index, so stem "x" with index 12 gives "x12".
    // It is built once per slot, so a cache must always be used with the same stem.
    std::u16string name(stem);
    for (char c : std::to_string(index)) name.push_back(static_cast<char16_t>(c));
    entry = U::internSymbol(name.c_str());
  }
  return entry;
}

void Vey_sessionMenus::attachChildList(U_array* item, U_array* children) {
  if (!item || !children) return;
  // The length must be read before the marker goes in, as afterwards it is at least 1 and an empty
  // list would not grey its item.
  item->setAtIndex(1, U_val(children->length() == 0));
  // Changes the caller's list itself, so a list may be attached only once.
  children->pushFrontSymbol(MENU_SYM(children));
  if (item->length() < 5) item->setLength(5);
  item->setAtIndex(4, U_val(children));
}

// Writes slot 2 of the first match in this menu, the menu itself included; an id that is not found
// changes nothing.
void Vey_sessionMenus::setChecked(U_array* menu, U_symbol* id, bool checked) {
  if (U_array* item = findMenuItemInItem(menu, id)) item->setAtIndex(2, U_val(checked));
}

void Vey_sessionMenus::setGreyed(U_array* menu, U_symbol* id, bool greyed) {
  if (U_array* item = findMenuItemInItem(menu, id)) item->setAtIndex(1, U_val(greyed));
}
