// The generated items of the session menus: blueprints to print or address
// with, position groups, effects collections, import targets and inventory
// locations, and the blueprint types (see vey_session_menus.h). Every name
// that comes from a file or the network is put into its item as a value.
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "app/menus/vey_menu_host_api.h"
#include "app/menus/vey_menu_symbols.h"
#include "app/menus/vey_session_menus.h"
#include "u/text/u_reader.h"
#include "u/value/u_map.h"

namespace {

// Counted in UTF-16 units and applied to the title alone. A suffix such as " *" or "..." is added
// after the cut, so a label can end up slightly longer than 1000.
constexpr size_t kTitleCapacity = 1000;

// Passes a bare pointer, so the text ends at the first zero unit of the string.
U_val text(const std::u16string& s) { return U_val::newText(s.c_str()); }
// Builds [quote value]. When the command is evaluated the value stands for itself; without the
// quote a name such as cue_list would be looked up and an array would be run as a call.
U_val quoted(const U_val& value) { return U_val::newArray({U_val(MENU_SYM(quote)), value}); }

// The row's value at the key; undefined for a missing key or a row that is
// no map.
U_val rowValue(const U_val& row, U_symbol* key) { return row.isMap() ? row.getMapZ()->valAtKey(key) : U_val(); }

// A print item reads as its page title when the blueprint's name is one of
// the program's identifiers (cue_list, avery_a4_l7158_27mm_x_64mm): a
// designer looks for "Cue List", not for a file name. A name the designer
// gave (a text) is theirs and stays, as does every name outside the prints.
U_val printLabel(int kind, const U_val& row, const char16_t* nameText) {
  // Kinds 2 to 4 are report, labels and diagram; the two addressing kinds, 1 and 5, go straight to
  // the plain name.
  if (kind >= 2 && kind <= 4 && rowValue(row, MENU_SYM(blueprint)).isSymbol()) {
    const U_val title = rowValue(row, MENU_SYM(pageTitle));
    const char16_t* titleText = title.isUndefined() ? nullptr : title.stringOrArrayStringBuffer();
    // A missing title, an empty one or a bare "||" would give an item with nothing to read, so
    // these fall back to the blueprint's name.
    if (titleText && *titleText && std::u16string_view(titleText) != u"||") return U_val::newText(titleText);
  }
  return U_val::newText(nameText ? nameText : u"");
}

// Joins stem and decimal number into an interned symbol: menuItemSelectLocation and 3 give
// menuItemSelectLocation3. The digits are plain ASCII, so widening them one by one is exact.
U_symbol* numberedId(const char16_t* stem, uint32_t n) {
  std::u16string name(stem);
  for (char c : std::to_string(n)) name.push_back(static_cast<char16_t>(c));
  return U::internSymbol(name.c_str());
}

// [label false checked id command sound]
U_val newItem(const U_val& label, bool checked, U_symbol* id, const U_val& command, const U_val& sound) {
  // The slot order is a contract with the refresh steps, which write by index: 0 label, 1 greyed,
  // 2 check mark, 3 id, 4 command or child list. Moving a slot means changing every setAtIndex on
  // an item.
  return U_val::newArray({label, U_val(false), U_val(checked), U_val(id), command, sound});
}

std::u16string cutTitle(std::u16string title) {
  if (title.size() > kTitleCapacity) title.resize(kTitleCapacity);
  return title;
}

// The window types whose blueprints come in layout, report and labels.
U_symbol* const* tripleWindowTypes(size_t* count) {
  // Static, because the pointer is handed to the caller. The script window is left out: its three
  // types are listed by hand in splitBlueprintType, next to the one diagram type.
  static U_symbol* const types[] = {MENU_SYM(parts), MENU_SYM(positions),  MENU_SYM(layout),          MENU_SYM(models),
                                    MENU_SYM(songs), MENU_SYM(blueprints), MENU_SYM(perShowSettings), MENU_SYM(camera)};
  *count = sizeof types / sizeof types[0];
  return types;
}

}  // namespace

// Answers 1 for a null or unknown type and then leaves both outputs untouched. blueprintItems
// depends on this, since it fills them with defaults before the call. The whole types addressing
// and book are not in the table and so answer 1 too.
int Vey_sessionMenus::splitBlueprintType(U_symbol** outWindowType, U_symbol** outSubtype, U_symbol* type) {
  if (!type) return 1;
  struct Known {
    U_symbol* type;
    U_symbol* window;
    U_symbol* subtype;
  };
  // Built once, on the first call: 4 fixed rows plus 8 window types times 3 subtypes make 28. The
  // search compares symbol pointers, which works because interning gives one symbol per name.
  static const std::vector<Known> known = [] {
    std::vector<Known> all = {{MENU_SYM(script_layout), MENU_SYM(script), MENU_SYM(layout)},
                              {MENU_SYM(layout_diagram), MENU_SYM(layout), MENU_SYM(diagram)},
                              {MENU_SYM(script_report), MENU_SYM(script), MENU_SYM(report)},
                              {MENU_SYM(script_labels), MENU_SYM(script), MENU_SYM(labels)}};
    size_t count = 0;
    U_symbol* const* windows = tripleWindowTypes(&count);
    for (size_t i = 0; i < count; ++i)
      for (U_symbol* subtype : {MENU_SYM(layout), MENU_SYM(report), MENU_SYM(labels)}) {
        // For example models and report give models_report, and the layout window with the layout
        // subtype gives layout_layout.
        std::u16string name = std::u16string(windows[i]->name_) + u"_" + subtype->name_;
        all.push_back({U::internSymbol(name.c_str()), windows[i], subtype});
      }
    return all;
  }();
  for (const Known& entry : known)
    if (entry.type == type) {
      *outWindowType = entry.window;
      *outSubtype = entry.subtype;
      return 0;
    }
  return 1;
}

// The reverse of splitBlueprintType. Addressing and book belong to no window, so they are returned
// as they are and windowType may be null for them.
int Vey_sessionMenus::composeBlueprintType(U_symbol** out, U_symbol* windowType, U_symbol* subtype) {
  if (subtype == MENU_SYM(addressing) || subtype == MENU_SYM(book)) {
    *out = subtype;
    return 0;
  }
  const bool known = subtype == MENU_SYM(layout) || subtype == MENU_SYM(report) || subtype == MENU_SYM(labels) ||
                     subtype == MENU_SYM(diagram);
  // Only the subtype is held against a list; any window type that is not null is accepted. On
  // failure the output is not written.
  if (!known || !windowType) return 1;
  std::u16string name = std::u16string(windowType->name_) + u"_" + subtype->name_;
  *out = U::internSymbol(name.c_str());
  return 0;
}

int Vey_sessionMenus::blueprintItems(int kind, U_array* out, U_symbol* subtype) {
  // The range check also guards the two tables below, which are indexed by kind - 1.
  if (kind < 1 || kind > 5 || !out) return 1;
  std::vector<U_val> rows = app_->blueprintRows();
  // Sorts by blueprint name; rows with equal names keep the order in which the application gave
  // them.
  std::stable_sort(rows.begin(), rows.end(), [](const U_val& a, const U_val& b) {
    return U_val::compare(rowValue(a, MENU_SYM(blueprint)), rowValue(b, MENU_SYM(blueprint))) < 0;
  });
  // Kept in the same order as heads: edit for addressing, report, labels, diagram, address with a
  // single blueprint. A new kind needs an entry in both and a wider range check.
  static const char16_t* const prefixes[] = {u"menuItemAddressingBlueprint", u"menuItemPrintReport",
                                             u"menuItemPrintLabels", u"menuItemPrintDiagram",
                                             u"menuItemAddressingUsingSingle"};
  U_symbol* const heads[] = {MENU_SYM(safeEditBlueprint), MENU_SYM(safePrintReport), MENU_SYM(safePrintLabels),
                             MENU_SYM(safePrintDiagram), MENU_SYM(safeReaddress)};
  // The index runs over all sorted rows, not over the matches, and becomes the number in the
  // item's id. If only rows 0 and 2 match, the ids end in 0 and 2; they stay distinct but shift
  // when a blueprint is added or removed.
  for (uint32_t i = 0; i < rows.size(); ++i) {
    U_val type = rowValue(rows[i], MENU_SYM(type));
    U_symbol* typeSymbol = type.isSymbol() ? type.getSymbolZ() : nullptr;
    // Defaults for types that cannot be split, such as addressing. The window is used only by the
    // print kinds.
    U_symbol* window = MENU_SYM(script);
    U_symbol* split = nullptr;
    splitBlueprintType(&window, &split, typeSymbol);
    // The wanted subtype may be the whole type or its second half: addressing matches a row of
    // type addressing, and report matches script_report through split. A null subtype matches no
    // row.
    if (!subtype || (subtype != typeSymbol && subtype != split)) continue;
    U_val name = rowValue(rows[i], MENU_SYM(blueprint));
    const char16_t* nameText = name.getWcsPermissive();
    U_val session(MENU_SYM(thisChoreographySession));
    U_val command;
    // Kind 1 gives [safeEditBlueprint session 'name], kind 5 puts the :show keyword before the
    // name, and the prints name the window first: a models_report row under kind 2 gives
    // [safePrintReport session 'models 'name].
    if (kind == 1) command = U_val::newArray({U_val(heads[0]), session, quoted(name)});
    else if (kind == 5) command = U_val::newArray({U_val(heads[4]), session, MENU_KEYWORD(show), quoted(name)});
    else command = U_val::newArray({U_val(heads[kind - 1]), session, quoted(U_val(window)), quoted(name)});
    out->push(newItem(printLabel(kind, rows[i], nameText), false, numberedId(prefixes[kind - 1], i), command,
                      U_val(MENU_SYM(operation))));
  }
  return 0;
}

// Kind 1 builds the delete items and kind 2 the update items, both over the names the caller has
// already fetched, so the two lists agree with the selection list.
int Vey_sessionMenus::positionGroupItems(int kind, U_array* out, const std::vector<U_val>& names) {
  if ((kind != 1 && kind != 2) || !out) return 1;
  Vey_menuShowSettings settings;
  // Called for its answer only. Without an active show nothing is added and the result is still 0,
  // so the caller attaches an empty list.
  if (!app_->activeShowSettings(&settings)) return 0;
  for (uint32_t j = 0; j < names.size(); ++j) {
    const char16_t* name = names[j].getWcsPermissive();
    U_val command =
        U_val::newArray({U_val(kind == 1 ? MENU_SYM(safeDeletePositionGroup) : MENU_SYM(safeUpdatePositionGroup)),
                         U_val(MENU_SYM(thisChoreographySession)), quoted(names[j])});
    out->push(newItem(U_val::newText(name ? name : u""), false,
                      numberedId(kind == 1 ? u"menuItemDeletePositionGroup" : u"menuItemUpdatePositionGroup", j),
                      command, U_val(MENU_SYM(operation))));
  }
  return 0;
}

// Answers an array with a reference already taken for the caller. The array does not yet start
// with the children symbol; the caller puts it in front before using it as a sub-menu.
U_array* Vey_sessionMenus::importEffectsFileItems() {
  // The numbers 3 and 2 in the commands are the collection ids of My effects and Per-show effects,
  // the same as in collectionTitle.
  U_val list = U::read(
      u"[[\"||Import into My effects...\" false false menuItemAddingToMyParts"
      u" [safeAddPartsFile thisChoreographySession 3] undefined]"
      u" [\"||Import into Per-show effects...\" false false menuItemAddingToPerShowParts"
      u" [safeAddPartsFile thisChoreographySession 2] undefined]"
      u" [separator]]");
  // Localized on its own, before a file title is joined to it, because the finished label is no
  // fixed phrase that could be looked up.
  const std::u16string into = app_->localize(u"||Import into");
  for (const Vey_menuCollection& file : app_->partsFiles()) {
    U_val command =
        U_val::newArray({U_val(MENU_SYM(safeAddPartsFile)), U_val(MENU_SYM(thisChoreographySession)), U_val(file.id)});
    // The id is numbered by the file's collection id, not by its place in the list: a file with id
    // 5 gets menuItemAddingToPartsFile5.
    list.push(newItem(text(into + u" " + cutTitle(file.title) + u"..."), false,
                      numberedId(u"menuItemAddingToPartsFile", static_cast<uint32_t>(file.id)), command, U_val()));
  }
  // The command carries no collection id, unlike those above; that is how a new file is asked for.
  list.push(
      U::read(u"[\"||New effects file...\" false false menuItemAddingToNewPartsFile"
              u" [safeAddPartsFile thisChoreographySession] undefined]"));
  U_array* items = list.getArrayZ();
  // The local list gives up its reference on return; this one keeps the array alive for the
  // caller.
  items->retain();
  return items;
}

// Builds the All item followed by one item per location, and hands the array over retained, as
// importEffectsFileItems does.
U_array* Vey_sessionMenus::locationItems() {
  U_val list = U_val::newArray();
  U_val all = U::read(
      u"[\"banana\" false false menuItemSelectLocationAll [safeSelectLocation thisChoreographySession :all] "
      u"undefined]");
  all.getArrayZ()->setAtIndex(0, U_val::newText(u"||All (shift = multi-select)"));
  list.push(all);
  std::vector<Vey_menuLocation> locations;
  uint32_t unselected = 0;
  // With no locations or a failed query the count stays 0, so All ends up checked.
  if (app_->inventoryLocations(&locations))
    for (const Vey_menuLocation& location : locations)
      if (!location.selected) ++unselected;
  for (uint32_t n = 0; n < locations.size(); ++n) {
    const Vey_menuLocation& location = locations[n];
    U_val command = U_val::newArray(
        {U_val(MENU_SYM(safeSelectLocation)), U_val(MENU_SYM(thisChoreographySession)), quoted(U_val(location.name))});
    // Single locations are checked only while at least one is unselected. With two of three
    // selected, those two are checked and All is not; with all three selected, only All is.
    list.push(newItem(U_val::newText(location.name ? location.name->name_ : u""), unselected != 0 && location.selected,
                      numberedId(u"menuItemSelectLocation", n), command, U_val()));
  }
  // Written after the item was pushed: the list holds the same array as all, so the mark shows up
  // there.
  all.getArrayZ()->setAtIndex(2, U_val(unselected == 0));
  U_array* items = list.getArrayZ();
  items->retain();
  return items;
}

// Writes one item per collection from index start on, reusing items that are already there, then
// cuts the list. With contextForm each select command is wrapped in a contextMenuItemAction.
// Everything from start onwards belongs to this method.
int Vey_sessionMenus::updatePartsCollectionItems(U_array* list, uint32_t start, bool contextForm, bool checkMarks,
                                                 U_symbol* action, bool withExtras, int32_t currentId) {
  if (!list) return 1;
  struct Entry {
    U_symbol* id;
    int32_t collection;
    std::u16string label;
  };
  std::vector<Entry> entries;
  // Ids 1, 2 and 3 are the built-in collections, always present and in this order; collectionTitle
  // answers the same names for them.
  entries.push_back({MENU_SYM(menuItemSelectBasicParts), 1, app_->localize(u"||Generic effects")});
  entries.push_back({MENU_SYM(menuItemSelectPerShowParts), 2, app_->localize(u"||Per-show effects")});
  entries.push_back({MENU_SYM(menuItemSelectMyParts), 3,
                     std::u16string(app_->localize(u"||My effects")) + (app_->myEffectsUnsaved() ? u" *" : u"")});
  const std::vector<Vey_menuCollection> files = app_->partsFiles();
  // The item id is numbered by position and the command carries the collection id, so the two
  // numbers differ.
  for (uint32_t i = 0; i < files.size(); ++i)
    entries.push_back({cachedId(&partsFileItemIds_, u"menuItemSelectPartsFileAtIndex", i), files[i].id,
                       cutTitle(files[i].title) + (files[i].unsaved ? u" *" : u"")});
  const std::vector<Vey_menuCollection> inventories = app_->networkInventories();
  for (uint32_t i = 0; i < inventories.size(); ++i)
    entries.push_back({cachedId(&networkInventoryItemIds_, u"menuItemSelectPartsNetworkInventoryAtIndex", i),
                       inventories[i].id, cutTitle(inventories[i].title)});
  for (uint32_t n = 0; n < entries.size(); ++n) {
    const Entry& entry = entries[n];
    const bool checked = checkMarks && entry.collection == currentId;
    const uint32_t index = start + n;
    U_array* existing = index < list->length() ? list->arrayAtIndexZ(index) : nullptr;
    // An item counts as reusable only if slot 4 holds an array. A separator or a shorter element
    // is replaced by a new item below.
    U_array* command = existing && existing->length() > 4 ? existing->arrayAtIndexZ(4) : nullptr;
    if (existing && command) {
      existing->setAtIndex(0, text(entry.label));
      existing->setAtIndex(2, U_val(checked));
      existing->setAtIndex(3, U_val(entry.id));
      if (!contextForm) {
        command->setAtIndex(0, U_val(action));
        command->setAtIndex(2, U_val(entry.collection));
      } else if (U_array* quote = command->arrayAtIndexZ(3)) {
        if (U_array* inner = quote->arrayAtIndexZ(1)) inner->setAtIndex(2, U_val(entry.collection));
      }
      continue;
    }
    U_val selectCommand =
        U_val::newArray({U_val(action), U_val(MENU_SYM(thisChoreographySession)), U_val(entry.collection)});
    if (contextForm)
      selectCommand =
          U_val::newArray({U_val(MENU_SYM(contextMenuItemAction)), U_val(MENU_SYM(thisChoreographySession)),
                           U_val(MENU_SYM(thisContext)), quoted(selectCommand), quoted(U_val(MENU_SYM(enter)))});
    // Items are written in ascending order, so a list no shorter than start grows by one slot at a
    // time.
    list->setAtIndex(index, newItem(text(entry.label), checked, entry.id, selectCommand, U_val()));
  }
  // Drops items of collections that have gone, and the extras of an earlier refresh, which would
  // otherwise pile up. With start 5, two files and one inventory the length becomes 5 + 3 + 2 + 1
  // = 11.
  list->setLength(start + static_cast<uint32_t>(entries.size()));
  // Extras belong to the context form only; withExtras has no effect without it.
  if (contextForm && withExtras) {
    list->push(
        U::read(u"[\"||Sync with network\" false false contextMenuItemSyncWithNetwork [contextMenuItemAction "
                u"thisChoreographySession thisContext '[progn [safeSyncWithNetwork thisChoreographySession false "
                u"true]]] undefined]"));
    static const struct {
      const char16_t* label;
      const char16_t* id;
      const char16_t* command;
    } fileCommands[] = {{u"||Import (csv, etc.)...", u"menuItemAddPartsFile", u"safeAddPartsFile"},
                        {u"||Load effects file (fdb)...", u"menuItemOpenPartsFile", u"safeOpenPartsFile"},
                        {u"||New effects file", u"menuItemNewPartsFile", u"safeNewPartsFile"},
                        {u"||Save (fdb format)", u"menuItemSavePartsFile", u"safeSaveParts"},
                        {u"||Save as (fdb format)...", u"menuItemSaveAsPartsFile", u"safeSaveAsParts"},
                        {u"||Close", u"menuItemClosePartsFile", u"safeCloseParts"}};
    // The width option takes two slots after the children symbol, so the first item of this list
    // is at index 3, not 1.
    U_val children = U_val::newArray({U_val(MENU_SYM(children)), MENU_KEYWORD(widthPoints), U_val(140)});
    for (const auto& file : fileCommands) {
      U_val inner = U_val::newArray({U_val(U::internSymbol(file.command)), U_val(MENU_SYM(thisChoreographySession))});
      // Same wrapper as for the select items, but the last argument is undefined instead of the
      // quoted enter.
      U_val command = U_val::newArray({U_val(MENU_SYM(contextMenuItemAction)), U_val(MENU_SYM(thisChoreographySession)),
                                       U_val(MENU_SYM(thisContext)), quoted(inner), U_val()});
      children.push(
          newItem(U_val::newText(app_->localize(file.label)), false, U::internSymbol(file.id), command, U_val()));
    }
    list->push(U_val::newArray({U_val::newText(app_->localize(u"||Effects files")), U_val(false), U_val(false),
                                U_val(MENU_SYM(partsFilesSubmenu)), children, U_val()}));
  }
  return 0;
}

// Ids 1 to 3 are built in, 4 to 1000003 are effects files by position, and from 1000004 on network
// inventories by position: 6 is files[2] and 1000005 is inventories[1]. Zero, negative ids and
// positions past the end answer Unknown.
U_val Vey_sessionMenus::collectionTitle(int32_t id) {
  if (id == 1) return U_val::newText(app_->localize(u"||Generic effects"));
  if (id == 2) return U_val::newText(app_->localize(u"||Per-show effects"));
  if (id == 3) return U_val::newText(app_->localize(u"||My effects"));
  if (id >= 4 && id < 1000004) {
    const std::vector<Vey_menuCollection> files = app_->partsFiles();
    // The lists are fetched anew, so an id kept from before a file was closed may lie past the
    // end; the test catches that. The subtraction cannot go negative within this range.
    if (static_cast<size_t>(id - 4) < files.size()) return text(cutTitle(files[id - 4].title));
  } else if (id >= 1000004) {
    const std::vector<Vey_menuCollection> inventories = app_->networkInventories();
    if (static_cast<size_t>(id - 1000004) < inventories.size()) return text(cutTitle(inventories[id - 1000004].title));
  }
  return U_val::newText(u"Unknown");
}
