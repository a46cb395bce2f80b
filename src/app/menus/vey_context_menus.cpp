// The context menus: the fixed lists of data/context_menu_templates.txt, the
// check marks of the song and model menus, the collection lists and the
// blueprint choices, and which builder serves which contextType (see
// vey_session_menus.h). Every name that comes from a document is put into
// its item as a value, never into a text that is read back.
#include <algorithm>
#include <cstring>
#include <string>

#include "app/menus/vey_menu_host_api.h"
#include "app/menus/vey_menu_symbols.h"
#include "app/menus/vey_session_menus.h"
#include "u/base/u_base.h"
#include "u/text/u_reader.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"

namespace {

// Turns a right-click context into a finished menu. newContextMenu reads the contextType symbol
// from the context map and calls the matching builder. A builder takes a fixed list from templates
// that are read once and shared, or assembles an item list from the state app_ reports. The list
// then goes through newMenuFromList or app_->bindCommand, which gives the menu that is handed
// back. Check marks that depend on the show are set after that step, on the built menu. The small
// helpers in the unnamed namespaces give items and commands one common layout, which
// setCheckedInList relies on.
const char16_t kContextMenuTemplatesText[] =
#include "app/menus/context_menu_templates.inc"
    ;

// The pairs of name and item list, read once for the program's life.
U_array* contextMenuTemplates() {
  // The initialiser runs on the first call only, so the text is parsed once and later calls share
  // the same array.
  static U_array* const templates = [] {
    U_val read = U::read(kContextMenuTemplatesText);
    U_VERIFY(read.isArray());
    U_array* kept = read.getArrayZ();
    // The extra reference keeps the array alive after the local value that read it goes out of
    // scope; without it the static pointer would dangle.
    kept->retain();
    return kept;
  }();
  return templates;
}

// Wraps a value as [quote value], so evaluating the command yields the value itself instead of
// treating a symbol as a variable or an array as a call.
U_val quoted(const U_val& value) { return U_val::newArray({U_val(MENU_SYM(quote)), value}); }

// Appends the decimal number to the stem: contextMenuItemBlueprint and 3 give the symbol
// contextMenuItemBlueprint3. The digits are plain ASCII, so widening each char is exact.
U_symbol* numberedId(const char16_t* stem, uint32_t n) {
  std::u16string name(stem);
  for (char c : std::to_string(n)) name.push_back(static_cast<char16_t>(c));
  return U::internSymbol(name.c_str());
}

// [contextMenuItemAction thisChoreographySession thisContext 'command sound]
U_val contextAction(const U_val& command, const U_val& sound) {
  // The command is quoted because it is an argument here: contextMenuItemAction must receive it as
  // data, not the result of running it.
  return U_val::newArray({U_val(MENU_SYM(contextMenuItemAction)), U_val(MENU_SYM(thisChoreographySession)),
                          U_val(MENU_SYM(thisContext)), quoted(command), sound});
}

// Slots in order are label, greyed, checked, id and action. The order is fixed: setCheckedInList
// overwrites slot 2. Items made here start out not greyed, and the sound travels inside the action
// rather than in a slot of its own.
U_val contextItem(const U_val& label, bool checked, U_symbol* id, const U_val& command, const U_val& sound) {
  return U_val::newArray({label, U_val(false), U_val(checked), U_val(id), contextAction(command, sound)});
}

U_val session() { return U_val(MENU_SYM(thisChoreographySession)); }
// The quote goes around the placeholder, so the window type put in its place remains a plain
// symbol when the command runs.
U_val quotedWindowType() { return quoted(U_val(MENU_SYM(thisWindowType))); }

// [filterBarOperation thisChoreographySession [quote thisWindowType] rest...]
U_val filterBarCommand(std::initializer_list<U_val> rest) {
  U_val command = U_val::newArray({U_val(MENU_SYM(filterBarOperation)), session(), quotedWindowType()});
  // The extra arguments follow the three fixed ones in the order given, so a keyword has to come
  // directly before its value in the caller's list.
  for (const U_val& v : rest) command.push(v);
  return command;
}

// Makes a keyword by reading ":" and the name as text. Pass only names written in the program, as
// the callers here do; a name out of a document would be parsed and could become something other
// than a keyword.
U_val keyword(const char16_t* name) {
  std::u16string text = u":" + std::u16string(name);
  return U::read(text.c_str());
}

// Gives null for a null context, a missing key and a value that is not a symbol alike, so callers
// need one test only.
U_symbol* contextSymbol(U_map* context, U_symbol* key) {
  if (!context) return nullptr;
  U_val v = context->valAtKey(key);
  return v.isSymbol() ? v.getSymbolZ() : nullptr;
}

// A row that is not a map gives undefined, which the callers handle like a missing field.
U_val rowValue(const U_val& row, U_symbol* key) { return row.isMap() ? row.getMapZ()->valAtKey(key) : U_val(); }

// Compares by text rather than by identity. A value without text equals nothing, not even another
// such value, so an undefined current blueprint leaves every named row unchecked.
bool sameName(const U_val& a, const U_val& b) {
  const char16_t* x = a.getWcsPermissive();
  const char16_t* y = b.getWcsPermissive();
  return x && y && std::u16string(x) == std::u16string(y);
}

// Declared ahead because newContextMenu needs it before the later namespace block that defines it.
U_symbol* selectorKeyOfType(U_symbol* type);

}  // namespace

// Finds the item list by symbol identity, which works because symbols are interned. The first
// match wins, malformed pairs are passed over, and an unknown name gives undefined. The value
// belongs to the shared templates, so callers must not change it in place.
U_val Vey_sessionMenus::contextMenuTemplate(U_symbol* name) {
  U_array* templates = contextMenuTemplates();
  for (uint32_t i = 0; i < templates->length(); ++i) {
    U_array* pair = templates->arrayAtIndexZ(i);
    if (pair && pair->length() == 2 && pair->symbolAtIndexZ(0) == name) return pair->valAtIndex(1);
  }
  return U_val();
}

// Defines one builder that turns a fixed list into a menu. The member's name and the list's name
// are separate arguments because they can differ: partsDataCellMenu uses the list
// tableDataCellParts.
#define VEY_FIXED_CONTEXT_MENU(builder, name) \
  U_array* Vey_sessionMenus::builder(U_map* context) { \
    return newMenuFromList(contextMenuTemplate(MENU_SYM(name)), context); \
  }

VEY_FIXED_CONTEXT_MENU(terrainMenu, terrain)
VEY_FIXED_CONTEXT_MENU(timelineMenu, timeline)
VEY_FIXED_CONTEXT_MENU(positionMenu, position)
VEY_FIXED_CONTEXT_MENU(eventMenu, event)
VEY_FIXED_CONTEXT_MENU(originManMenu, originMan)
VEY_FIXED_CONTEXT_MENU(tableDataCellMenu, tableDataCell)
VEY_FIXED_CONTEXT_MENU(partsDataCellMenu, tableDataCellParts)
VEY_FIXED_CONTEXT_MENU(scriptDataCellMenu, tableDataCellScript)
VEY_FIXED_CONTEXT_MENU(firstColumnMenu, tableFirstColumn)
VEY_FIXED_CONTEXT_MENU(partsFirstColumnMenu, tableFirstColumnParts)
VEY_FIXED_CONTEXT_MENU(eventFirstColumnMenu, tableFirstColumnEvent)
VEY_FIXED_CONTEXT_MENU(columnHeaderMenu, tableHeaderCell)
VEY_FIXED_CONTEXT_MENU(addressingConstraintsMenu, addressing)

#undef VEY_FIXED_CONTEXT_MENU

U_array* Vey_sessionMenus::songMenu(U_map* context) {
  U_array* menu = newMenuFromList(contextMenuTemplate(MENU_SYM(song)), context);
  Vey_menuShowSettings settings;
  // The mark is set on the built menu, and only with an active show; otherwise the mark from the
  // template stands.
  if (menu && app_->activeShowSettings(&settings))
    setCheckedInList(menu, MENU_SYM(contextMenuItemLockSongs), settings.songsLockedInPlace);
  return menu;
}

U_array* Vey_sessionMenus::modelMenu(U_map* context) {
  U_array* menu = newMenuFromList(contextMenuTemplate(MENU_SYM(model)), context);
  Vey_menuShowSettings settings;
  if (menu && app_->activeShowSettings(&settings))
    setCheckedInList(menu, MENU_SYM(contextMenuItemLockModels), settings.modelsLockedInPlace);
  return menu;
}

// Index 2 is the checked slot of the item layout. An id that the list does not hold is ignored, so
// a template may drop the item without breaking the callers.
void Vey_sessionMenus::setCheckedInList(U_array* list, U_symbol* id, bool checked) {
  if (U_array* item = findMenuItemById(list, id)) item->setAtIndex(2, U_val(checked));
}

// Builds the collection items afresh at each call and binds them to the context. Gives null when
// binding fails or yields something other than an array.
U_array* Vey_sessionMenus::partsCollectionMenu(U_map* context, U_symbol* action, bool withExtras, int32_t currentId) {
  U_val list = U_val::newArray();
  updatePartsCollectionItems(list.getArrayZ(), 0, true, true, action, withExtras, currentId);
  U_val bound;
  if (app_->bindCommand(&bound, list, context, MENU_SYM(contextMenuItemAction)) != 0 || !bound.isArray())
    return nullptr;
  U_array* menu = bound.getArrayZ();
  // The local value gives up its reference on return, so this one is passed to the caller, who has
  // to release it.
  menu->retain();
  return menu;
}

// Maps a stored collection id to one that can be shown now. Ids 1 and 3 stand as they are, 2 needs
// an active show, and any other id must belong to a parts file or a network inventory. Everything
// else falls back to 1: an id 7 that neither list holds gives 1.
int32_t Vey_sessionMenus::normalisedChooserCollection(int32_t id) {
  if (id == 1 || id == 3) return id;
  if (id == 2) {
    // Only the return value matters here; the record is just a place for the call to write to.
    Vey_menuShowSettings settings;
    return app_->activeShowSettings(&settings) ? 2 : 1;
  }
  for (const Vey_menuCollection& file : app_->partsFiles())
    if (file.id == id) return id;
  for (const Vey_menuCollection& inventory : app_->networkInventories())
    if (inventory.id == id) return id;
  return 1;
}

// Lists the active show's positions as collections to choose from, or gives null without a show.
// As in partsCollectionMenu, the caller receives a retained array.
U_array* Vey_sessionMenus::layoutCollectionMenu(U_map* context) {
  Vey_menuShowSettings settings;
  if (!app_->activeShowSettings(&settings)) return nullptr;
  std::vector<std::u16string> names;
  for (const U_val& name : app_->positionNames()) {
    const char16_t* text = name.getWcsPermissive();
    // The text is copied because the values it points into last only as long as this loop. Entries
    // without text are left out.
    if (text) names.emplace_back(text);
  }
  // Orders by UTF-16 code unit, not by language rules, so "Zoe" comes before "adam".
  std::stable_sort(names.begin(), names.end());
  U_val list = U_val::newArray();
  // The id serves twice: as the item's id and, quoted, as the collection the command selects.
  auto push = [&](const U_val& label, U_symbol* id) {
    U_val command =
        U_val::newArray({U_val(MENU_SYM(layoutOperation)), session(), quoted(U_val(MENU_SYM(selectCollection))),
                         keyword(u"collection"), quoted(U_val(id))});
    list.push(U_val::newArray({label, U_val(false), U_val(false), U_val(id),
                               contextAction(command, quoted(U_val(MENU_SYM(enter)))), U_val()}));
  };
  // Pushed before the sorted names, so this entry stays on top whatever the positions are called.
  push(U_val::newText(app_->localize(u"||All positions")), MENU_SYM(vey_allPositions));
  for (const std::u16string& name : names) push(U_val::newText(name.c_str()), U::internSymbol(name.c_str()));
  U_val bound;
  if (app_->bindCommand(&bound, list, context, MENU_SYM(contextMenuItemAction)) != 0 || !bound.isArray())
    return nullptr;
  U_array* menu = bound.getArrayZ();
  menu->retain();
  return menu;
}

// Appends to out the blueprint entries that choices asks for: first the custom and new-template
// items, then the rows that match window type and subtype, then a separator with the closing
// items. It binds nothing; the caller passes the finished list on.
void Vey_sessionMenus::blueprintChoiceItems(U_array* out, U_map* context, const BlueprintChoices& choices) {
  if (!out) return;
  U_symbol* windowType = contextSymbol(context, MENU_SYM(windowType));
  // This value decides the check marks: without a current name the custom layout is checked,
  // otherwise the row of the same name.
  const U_val current = app_->currentLayoutBlueprint(windowType);
  if (choices.customLayout)
    out->push(contextItem(U_val::newText(u"||Custom layout"), !current.getWcsPermissive(),
                          MENU_SYM(contextMenuItemBlueprintCustom), filterBarCommand({keyword(u"selectCustomLayout")}),
                          U_val()));
  const U_val layoutSubtype = quoted(U_val(MENU_SYM(layout)));
  const U_val getName = U_val::newArray({U_val(MENU_SYM(safeGetBlueprintName)), session()});
  // The template commands share one argument order: head, session, name, flag, window type. A new
  // template passes an undefined name, an existing one its quoted name.
  auto saveTemplate = [&](U_symbol* head, const U_val& name, bool flag) {
    return U_val::newArray({U_val(head), session(), name, U_val(flag), quotedWindowType()});
  };
  if (choices.newLayout)
    out->push(contextItem(
        U_val::newText(u"||New layout template..."), false, MENU_SYM(contextMenuItemSaveCurrentLayoutAsLayoutBlueprint),
        filterBarCommand({keyword(u"saveAsBlueprint"), getName, keyword(u"blueprintSubtype"), layoutSubtype}),
        U_val()));
  if (choices.newReport)
    out->push(contextItem(U_val::newText(u"||New report template..."), false,
                          MENU_SYM(contextMenuItemSaveCurrentLayoutAsReportBlueprint),
                          saveTemplate(MENU_SYM(safeSaveReportTemplate), U_val(), false), U_val()));
  if (choices.newLabels)
    out->push(contextItem(U_val::newText(u"||New labels template..."), false,
                          MENU_SYM(contextMenuItemSaveCurrentLayoutAsLabelsBlueprint),
                          saveTemplate(MENU_SYM(safeSaveLabelsTemplate), U_val(), false), U_val()));
  if (choices.newDiagram)
    out->push(contextItem(U_val::newText(u"||New diagram template..."), false,
                          MENU_SYM(contextMenuItemSaveCurrentLayoutAsDiagramBlueprint),
                          saveTemplate(MENU_SYM(safeSaveDiagramTemplate), U_val(), false), U_val()));
  Vey_menuShowSettings settings;
  // Without a show there are no rows to offer, and the closing items are left out too; only the
  // entries pushed above remain.
  if (!app_->activeShowSettings(&settings)) return;
  // Translated here because it becomes part of a composed label. For a blueprint "Basic" without a
  // translation the label is "Layout: Basic"; with no prefix it is " Basic", keeping the leading
  // space.
  const std::u16string prefix = choices.layoutPrefix ? app_->localize(u"||Layout:") : u"";
  const std::vector<U_val> rows = app_->blueprintRows();
  for (uint32_t i = 0; i < rows.size(); ++i) {
    U_val type = rowValue(rows[i], MENU_SYM(type));
    U_symbol* typeSymbol = type.isSymbol() ? type.getSymbolZ() : nullptr;
    // A row whose type is missing, empty or plain script is treated as script_layout, so it still
    // splits into a window type and a subtype.
    if (!typeSymbol || typeSymbol == MENU_SYM(script) || !*typeSymbol->name_) typeSymbol = MENU_SYM(script_layout);
    U_symbol* window = nullptr;
    U_symbol* subtype = nullptr;
    // A type that cannot be split belongs to no menu, so the row is skipped.
    if (splitBlueprintType(&window, &subtype, typeSymbol) != 0) continue;
    // Skipped rows still advance i, so the item ids follow the table and may have gaps: if rows 0
    // and 3 match, the ids end in 0 and 3.
    if (window != windowType || subtype != choices.subtype) continue;
    const U_val name = rowValue(rows[i], MENU_SYM(blueprint));
    const char16_t* nameText = name.getWcsPermissive();
    // Command data as the reader gives a text: an interned string.
    const U_val nameValue(U::internString(nameText ? nameText : u""));
    const U_val quotedName = quoted(nameValue);
    U_val command;
    // The kind chooses what a click on an existing blueprint does. 0 and 5 both use the report
    // command and differ only in the flag, true for 0, which filterBarMenu uses for editing, and
    // false for 5, which it uses for saving. 4 saves the layout into the blueprint, and 3 falls to
    // the default, which selects it.
    switch (choices.kind) {
      case 0: command = saveTemplate(MENU_SYM(safeSaveReportTemplate), quotedName, true); break;
      case 1:
      case 6: command = saveTemplate(MENU_SYM(safeSaveLabelsTemplate), quotedName, false); break;
      case 2:
      case 7: command = saveTemplate(MENU_SYM(safeSaveDiagramTemplate), quotedName, false); break;
      case 5: command = saveTemplate(MENU_SYM(safeSaveReportTemplate), quotedName, false); break;
      default:
        command = filterBarCommand(
            {keyword(choices.kind == 4 ? u"saveLayoutTemplateBlueprint" : u"selectBlueprint"), quotedName});
    }
    const std::u16string label = prefix + u" " + nameValue.getWcsPermissive();
    out->push(contextItem(U_val::newText(label.c_str()), sameName(nameValue, current),
                          numberedId(u"contextMenuItemBlueprint", i), command, U_val()));
  }
  if (choices.saveAsNew || choices.addressing) out->push(U_val::newArray({U_val(MENU_SYM(separator))}));
  // This branch returns, so when saveAsNew and addressing are both set only the save item follows
  // the separator.
  if (choices.saveAsNew) {
    out->push(contextItem(
        U_val::newText(u"||Save table layout as new layout template..."), false,
        MENU_SYM(contextMenuItemSaveCurrentLayoutAsBlueprint),
        filterBarCommand({keyword(u"saveAsBlueprint"), getName, keyword(u"blueprintSubtype"), layoutSubtype}),
        U_val()));
    return;
  }
  if (choices.addressing) {
    out->push(contextItem(U_val::newText(u"||Create addressing blueprint"), false,
                          MENU_SYM(contextMenuItemCreateAddressingBlueprint),
                          U_val::newArray({U_val(MENU_SYM(safeCreateAddressingBlueprint)), session()}), U_val()));
    out->push(contextItem(U_val::newText(u"||Edit selected addressing blueprint"), false,
                          MENU_SYM(contextMenuItemEditSelectedBlueprint),
                          U_val::newArray({U_val(MENU_SYM(safeEditSelectedBlueprint)), session()}), U_val()));
  }
}

// The layout chooser: kind 3 makes a click select the blueprint, the custom layout comes first and
// saving as a new template comes last.
U_array* Vey_sessionMenus::blueprintSelectorMenu(U_map* context) {
  BlueprintChoices choices;
  choices.saveAsNew = choices.customLayout = choices.layoutPrefix = true;
  choices.kind = 3;
  choices.subtype = MENU_SYM(layout);
  U_val list = U_val::newArray();
  blueprintChoiceItems(list.getArrayZ(), context, choices);
  return newMenuFromList(list, context);
}

// Chooses a builder by contextType, trying the table, then the two parts collection selectors,
// then the "key##" types. Gives null when no builder fits or the chosen one fails. The width is
// written even then, if the caller asked for it, and is 0 for types that name none.
U_array* Vey_sessionMenus::newContextMenu(U_map* context, double* outWidthPoints) {
  double width = 0;
  U_array* menu = nullptr;
  U_symbol* type = contextSymbol(context, MENU_SYM(contextType));
  struct Fixed {
    U_symbol* type;
    U_array* (Vey_sessionMenus::*builder)(U_map*);
    double width;
  };
  // Types may share a builder: tableDataCellScriptEffect opens the same menu as
  // tableDataCellScript. A new fixed context type needs just one more entry here.
  const Fixed fixed[] = {
      {MENU_SYM(terrain), &Vey_sessionMenus::terrainMenu, 0},
      {MENU_SYM(timeline), &Vey_sessionMenus::timelineMenu, 0},
      {MENU_SYM(blueprintSelector), &Vey_sessionMenus::blueprintSelectorMenu, 300},
      {MENU_SYM(addressing), &Vey_sessionMenus::addressingConstraintsMenu, 320},
      {MENU_SYM(tableDataCell), &Vey_sessionMenus::tableDataCellMenu, 0},
      {MENU_SYM(tableDataCellParts), &Vey_sessionMenus::partsDataCellMenu, 0},
      {MENU_SYM(tableDataCellScript), &Vey_sessionMenus::scriptDataCellMenu, 0},
      {MENU_SYM(tableDataCellScriptEffect), &Vey_sessionMenus::scriptDataCellMenu, 0},
      {MENU_SYM(tableFirstColumn), &Vey_sessionMenus::firstColumnMenu, 0},
      {MENU_SYM(tableFirstColumnParts), &Vey_sessionMenus::partsFirstColumnMenu, 0},
      {MENU_SYM(tableFirstColumnEvent), &Vey_sessionMenus::eventFirstColumnMenu, 0},
      {MENU_SYM(tableHeaderCell), &Vey_sessionMenus::columnHeaderMenu, 0},
      {MENU_SYM(tableHeaderCellScript), &Vey_sessionMenus::columnHeaderMenu, 0},
      {MENU_SYM(position), &Vey_sessionMenus::positionMenu, 0},
      {MENU_SYM(event), &Vey_sessionMenus::eventMenu, 0},
      {MENU_SYM(originMan), &Vey_sessionMenus::originManMenu, 0},
      {MENU_SYM(song), &Vey_sessionMenus::songMenu, 0},
      {MENU_SYM(model), &Vey_sessionMenus::modelMenu, 0},
      {MENU_SYM(layoutCollectionSelector), &Vey_sessionMenus::layoutCollectionMenu, 150},
      {MENU_SYM(gear), &Vey_sessionMenus::gearMenu, 300},
      {MENU_SYM(filterBar), &Vey_sessionMenus::filterBarMenu, 0},
  };
  // Records that the type was found even if its builder gave null, so a failed build does not fall
  // through to the later cases.
  bool served = false;
  for (const Fixed& entry : fixed)
    if (type && entry.type == type) {
      menu = (this->*entry.builder)(context);
      width = entry.width;
      served = true;
      break;
    }
  if (!served && type &&
      (type == MENU_SYM(partsCollectionSelector) || type == MENU_SYM(designWindowPartsCollectionSelector))) {
    menu = partsCollectionMenu(context, MENU_SYM(selectParts), true, app_->activePartsCollectionId());
    width = 150;
  }
  if (!served && !menu)
    if (U_symbol* key = selectorKeyOfType(type)) {
      menu = customSelectorMenu(context, key);
      width = 150;
    }
  if (outWidthPoints) *outWidthPoints = width;
  return menu;
}

namespace {

// Same layout as filterBarCommand, but headed by tableOperation.
U_val tableCommand(std::initializer_list<U_val> rest) {
  U_val command = U_val::newArray({U_val(MENU_SYM(tableOperation)), session(), quotedWindowType()});
  for (const U_val& v : rest) command.push(v);
  return command;
}

// These keys get a fixed label to be translated; other columns show their display name.
U_val columnLabel(const Vey_menuColumn& column) {
  if (column.key == MENU_SYM(k_lineNumber)) return U_val::newText(u"||Line Number");
  if (column.key == MENU_SYM(insertButton) || column.key == MENU_SYM(icon)) return U_val::newText(u"||Icon");
  return U_val::newText(column.displayName.c_str());
}

// [label false false id element] where the element is [children
// :widthPoints width items...], or [progn] (nothing to choose) without items.
U_val subMenuItem(const char16_t* label, U_symbol* id, const U_val& items, int width) {
  U_val element = U_val::newArray({U_val(MENU_SYM(progn))});
  // With two items and width 190 the element becomes [children :widthPoints 190 item item]; extend
  // adds the items one by one, not as a nested array.
  if (items.getArrayZ()->length() > 0) {
    element = U_val::newArray({U_val(MENU_SYM(children)), MENU_KEYWORD(widthPoints), U_val(width)});
    element.extend(items);
  }
  return U_val::newArray({U_val::newText(label), U_val(false), U_val(false), U_val(id), element});
}

U_val separator() { return U_val::newArray({U_val(MENU_SYM(separator))}); }

}  // namespace

// Appends the column items to a list owned by the caller; filterBarMenu places them among its own.
// Nothing is bound here.
void Vey_sessionMenus::columnHeaderItems(U_array* out, U_map* context) {
  if (!out) return;
  std::vector<Vey_menuColumn> columns;
  // On failure the vector is emptied in case it was partly filled. The menu is still built, with
  // both column submenus having nothing to choose.
  if (!app_->tableColumns(contextSymbol(context, MENU_SYM(windowType)), &columns)) columns.clear();
  const U_val viewChange = quoted(U_val(MENU_SYM(viewChange)));
  out->push(contextItem(U_val::newText(u"||Clear filter bar"), false, MENU_SYM(contextMenuItemTableDataCellResetFilter),
                        filterBarCommand({keyword(u"reset")}), viewChange));
  U_val unhide = U_val::newArray();
  uint32_t hidden = 0;
  // Two numbers run side by side: the command needs j, the column's place in the table, while the
  // id counts the items listed. If column 1 is not visible in the template, column 2 gets the id
  // unhideMenuItem1 but its command carries 2.
  for (uint32_t j = 0; j < columns.size(); ++j) {
    if (!columns[j].templateVisible) continue;
    const bool shown = columns[j].shown;
    // Counts only columns the template shows, so the number in the label agrees with the unchecked
    // entries of the submenu.
    if (!shown) ++hidden;
    // The command's last value is the column's present state, true while it is shown. The selector
    // command further down passes the opposite of the present state instead.
    unhide.push(contextItem(
        columnLabel(columns[j]), shown, numberedId(u"unhideMenuItem", unhide.getArrayZ()->length()),
        tableCommand({keyword(u"hideOrUnhideColumn"), U_val(static_cast<int32_t>(j)), U_val(shown)}), U_val()));
  }
  out->push(subMenuItem(u"||Hide or unhide a column", MENU_SYM(contextMenuItemTableHeaderCellUnhideOne), unhide, 190));
  // Translated before the count goes in, since the lookup needs the text with its placeholder.
  // Three hidden columns give "Unhide all columns (3)" when there is no translation.
  std::u16string unhideAll = app_->localize(u"||Unhide all columns ({{~p}})");
  const size_t hole = unhideAll.find(u"{{~p}}");
  // A translation without the placeholder is shown as it stands, with no count. The 6 below is the
  // placeholder's length and has to change with it.
  if (hole != std::u16string::npos) {
    std::u16string count;
    for (char c : std::to_string(hidden)) count.push_back(static_cast<char16_t>(c));
    unhideAll.replace(hole, 6, count);
  }
  out->push(contextItem(U_val::newText(unhideAll.c_str()), false, MENU_SYM(contextMenuItemTableHeaderCellUnhide),
                        tableCommand({keyword(u"unhideColumns")}), U_val()));
  out->push(contextItem(U_val::newText(u"||Move column left"), false, MENU_SYM(contextMenuItemMoveColumnLeft),
                        filterBarCommand({keyword(u"moveColumn"), U_val(-1)}), viewChange));
  out->push(contextItem(U_val::newText(u"||Move column right"), false, MENU_SYM(contextMenuItemMoveColumnRight),
                        filterBarCommand({keyword(u"moveColumn"), U_val(1)}), viewChange));
  out->push(contextItem(U_val::newText(u"||Reset column widths"), false,
                        MENU_SYM(contextMenuItemTableHeaderCellResetColumnWidths),
                        tableCommand({keyword(u"resetColumnWidths")}), U_val()));
  U_val selectors = U_val::newArray();
  // Starts at 1, so the first column is not offered as a selector even if it could be one.
  for (uint32_t j = 1; j < columns.size(); ++j) {
    if (!columns[j].canBeSelector) continue;
    const bool selector = columns[j].isSelector;
    selectors.push(contextItem(
        columnLabel(columns[j]), selector, numberedId(u"selectorMenuItem", selectors.getArrayZ()->length()),
        tableCommand({keyword(u"addOrRemoveSelector"), U_val(static_cast<int32_t>(j)), U_val(!selector)}), U_val()));
  }
  out->push(subMenuItem(u"||Add or remove selector", MENU_SYM(contextMenuItemTableHeaderCellAddOrRemoveSelector),
                        selectors, 190));
  out->push(separator());
  // Takes the print and export items from the data cell list, so their text and commands are kept
  // in one place.
  U_val print = contextMenuTemplate(MENU_SYM(tableDataCell));
  for (U_symbol* id : {MENU_SYM(contextMenuItemPrintTable), MENU_SYM(contextMenuItemItemExportTable)})
    if (U_array* item = findMenuItemById(print.getArrayZ(), id)) out->push(U_val(true, item).clone(2));
}

// Assembles the whole filter bar menu in one list, binds it once, then sets the two consolidation
// marks. The window type decides which extra sections appear.
U_array* Vey_sessionMenus::filterBarMenu(U_map* context) {
  U_symbol* windowType = contextSymbol(context, MENU_SYM(windowType));
  Vey_menuShowSettings settings;
  const bool hasShow = app_->activeShowSettings(&settings);
  U_val list = U_val::newArray();
  if (windowType == MENU_SYM(script)) {
    const U_val viewChange = quoted(U_val(MENU_SYM(viewChange)));
    list.push(contextItem(U_val::newText(u"||Show one row per chain"), false,
                          MENU_SYM(contextMenuItemConsolidateChains),
                          filterBarCommand({keyword(u"consolidateChainRows")}), viewChange));
    list.push(contextItem(U_val::newText(u"||Show one row per group"), false,
                          MENU_SYM(contextMenuItemConsolidateGroups),
                          filterBarCommand({keyword(u"consolidateGroupRows")}), viewChange));
    list.push(separator());
  }
  columnHeaderItems(list.getArrayZ(), context);
  // Adds one submenu of blueprint choices. The flag is a pointer to the member of BlueprintChoices
  // to switch on, such as newReport, or null for none. The choices start from their defaults on
  // each call, so no setting carries over from one submenu to the next.
  auto choicesMenu = [&](const char16_t* label, U_symbol* id, int kind, U_symbol* subtype,
                         bool BlueprintChoices::*flag) {
    BlueprintChoices choices;
    choices.kind = kind;
    choices.subtype = subtype;
    if (flag) choices.*flag = true;
    U_val items = U_val::newArray();
    blueprintChoiceItems(items.getArrayZ(), context, choices);
    U_val children = U_val::newArray({U_val(MENU_SYM(children)), MENU_KEYWORD(widthPoints), U_val(235)});
    children.extend(items);
    list.push(U_val::newArray({U_val::newText(label), U_val(false), U_val(false), U_val(id), children}));
  };
  choicesMenu(u"||Select layout template", MENU_SYM(contextMenuItemSelectLayoutTemplate), 3, MENU_SYM(layout), nullptr);
  choicesMenu(u"||Save table layout as layout template", MENU_SYM(contextMenuItemSaveLayoutTemplate), 4,
              MENU_SYM(layout), &BlueprintChoices::newLayout);
  list.push(separator());
  choicesMenu(u"||Select table layout from report template", MENU_SYM(contextMenuItemSelectReportTemplate), 3,
              MENU_SYM(report), nullptr);
  choicesMenu(u"||Save table layout to report template", MENU_SYM(contextMenuItemSaveReportTemplate), 5,
              MENU_SYM(report), &BlueprintChoices::newReport);
  choicesMenu(u"||Edit report template", MENU_SYM(contextMenuItemSelectAndEditReportTemplate), 0, MENU_SYM(report),
              nullptr);
  // Label templates are offered for the script table and diagram templates, below, for the layout
  // table, each only with an active show.
  if (windowType == MENU_SYM(script) && hasShow) {
    list.push(separator());
    choicesMenu(u"||Create or edit labels template", MENU_SYM(contextMenuItemSelectAndEditLabelsTemplate), 1,
                MENU_SYM(labels), &BlueprintChoices::newLabels);
  }
  if (windowType == MENU_SYM(layout) && hasShow) {
    list.push(separator());
    choicesMenu(u"||Create or edit diagram template", MENU_SYM(contextMenuItemSelectAndEditDiagramTemplate), 2,
                MENU_SYM(diagram), &BlueprintChoices::newDiagram);
  }
  U_array* menu = newMenuFromList(list, context);
  if (menu && windowType == MENU_SYM(script) && hasShow) {
    U_symbol* mode = app_->scriptRowConsolidation();
    // The combined mode checks both items, while chains or groups alone checks just its own. The
    // items were added unchecked, so any other mode leaves both clear.
    const bool both = mode == MENU_SYM(groups_and_chains);
    setCheckedInList(menu, MENU_SYM(contextMenuItemConsolidateChains), both || mode == MENU_SYM(chains));
    setCheckedInList(menu, MENU_SYM(contextMenuItemConsolidateGroups), both || mode == MENU_SYM(groups));
  }
  return menu;
}

namespace {

// True for empty text as well. Only space, tab and newline count as blank; a no-break space counts
// as content.
bool onlyBlanks(const std::u16string& text) { return text.find_first_not_of(u" \t\n") == std::u16string::npos; }

// Compares texts, since the filter holds the formatted text that the selector items put into it.
// An undefined term holds nothing.
bool termHolds(const U_val& term, const std::u16string& text) {
  if (!term.isArray()) return false;
  for (uint32_t i = 0; i < term.getArrayZ()->length(); ++i) {
    const char16_t* value = term.getArrayZ()->valAtIndex(i).getWcsPermissive();
    if (value && text == value) return true;
  }
  return false;
}

// The selector key of a context type "key##...", else null.
U_symbol* selectorKeyOfType(U_symbol* type) {
  if (!type) return nullptr;
  // For "color##12" the key is color. A name without the mark, with nothing before it, or with the
  // mark beyond index 198 gives null.
  const std::u16string name(type->name_);
  const size_t mark = name.find(u"##");
  if (mark == std::u16string::npos || mark == 0 || mark + 2 > 200) return nullptr;
  return U::internSymbol(name.substr(0, mark).c_str());
}

}  // namespace

// Lists the distinct texts of a selector's column with their counts, checked where the current
// filter holds them. Gives null without a key or when the window knows no such selector.
U_array* Vey_sessionMenus::customSelectorMenu(U_map* context, U_symbol* key) {
  std::vector<Vey_menuCell> cells;
  U_val term;
  if (!key || !app_->selectorCells(context, key, &cells, &term)) return nullptr;
  U_val list = U_val::newArray();
  {
    // No filter term, or a term that is just the symbol all, means that nothing is filtered out.
    const bool all =
        !term.isArray() || (term.getArrayZ()->length() == 1 && term.getArrayZ()->valAtIndex(0).isSymbol() &&
                            term.getArrayZ()->valAtIndex(0).getSymbolZ() == MENU_SYM(all));
    list.push(contextItem(U_val::newText(u"||All (shift = multi-select)"), !term.isArray() || all,
                          MENU_SYM(contextMenuItemCustomSelectorAll),
                          filterBarCommand({keyword(u"setCustomSelectorValuesToAll"), quoted(U_val(key))}), U_val()));
    struct Record {
      U_val raw;
      std::u16string text;
      uint32_t count;
    };
    std::vector<Record> records;
    // Allows a binary search while records stays in order of first appearance. The cells b, a, b
    // give the records b (2) and a (1), with seen holding a at 1 and b at 0.
    std::vector<std::pair<std::u16string, size_t>> seen;  // sorted by text: the record of each text
    for (const Vey_menuCell& cell : cells) {
      if (onlyBlanks(cell.text)) continue;
      auto at = std::lower_bound(
          seen.begin(), seen.end(), cell.text,
          [](const std::pair<std::u16string, size_t>& e, const std::u16string& t) { return e.first < t; });
      if (at != seen.end() && at->first == cell.text) {
        ++records[at->second].count;
        continue;
      }
      // Past the limit new texts are dropped, but the loop goes on so that the counts of texts
      // already listed stay complete.
      if (records.size() >= kMaxSelectorValues) continue;
      // Must come before the push: the size at this moment is the index the new record is about to
      // get.
      seen.insert(at, {cell.text, records.size()});
      records.push_back({cell.raw, cell.text, 1});
    }
    // Sorts by raw value, not by formatted text; equal values keep their order of appearance. It
    // has to wait until the loop is done, because seen refers to records by position.
    std::stable_sort(records.begin(), records.end(),
                     [](const Record& a, const Record& b) { return U_val::compare(a.raw, b.raw) < 0; });
    for (const Record& record : records) {
      const bool checked = termHolds(term, record.text);
      std::u16string label = record.text + u" (";
      for (char c : std::to_string(record.count)) label.push_back(static_cast<char16_t>(c));
      label += u")";
      // These items share one id, so only the text in the command tells them apart. The last value
      // is the wanted state: a checked value is removed, an unchecked one added.
      list.push(contextItem(U_val::newText(label.c_str()), checked, MENU_SYM(contextMenuItemCustomSelectorItem),
                            filterBarCommand({keyword(u"addOrRemoveCustomSelectorValue"), quoted(U_val(key)),
                                              U_val(U::internString(record.text.c_str())), U_val(!checked)}),
                            U_val()));
    }
  }
  return newMenuFromList(list, context);
}
