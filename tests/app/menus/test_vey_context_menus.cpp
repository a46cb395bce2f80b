// The context menus: every fixed template has the item shape, the builder
// each contextType gets, hot keys on top items, the check marks, the
// blueprint choices, the collection lists, and names from a document kept
// as data in their items.
#include <catch.hpp>

#include <string>
#include <vector>

#include "app/menus/vey_session_menus.h"
#include "menus_test_support.h"
#include "u/value/u_map.h"

using namespace menusTest;

namespace {

// Answers the menus' questions from plain fields, so a test sets up the program's state by
// assignment and then calls a builder. The overrides read the fields at the moment of the call, so
// a change between two builds shows in the second.
class ContextHost : public MenuHostDouble {
 public:
  // Decides which entry of the blueprint selector is checked. Left as constructed, it matches no
  // blueprint in these tests and the custom layout gets the check mark.
  U_val currentLayout;
  U_symbol* consolidation = nullptr;
  std::vector<U_val> positions;
  U_val currentLayoutBlueprint(U_symbol*) override { return currentLayout; }
  U_symbol* scriptRowConsolidation() override { return consolidation; }
  // Positions are given out only while hasShow is set. A test that fills the vector but leaves
  // hasShow false gets an empty list.
  std::vector<U_val> positionNames() override { return hasShow ? positions : std::vector<U_val>(); }
  bool hasSession = false;
  std::vector<Vey_menuColumn> columns;
  // The result says whether there is a session, and *out is written only when there is one. An
  // empty column list with hasSession true is therefore a different answer from false.
  bool tableColumns(U_symbol*, std::vector<Vey_menuColumn>* out) override {
    if (hasSession) *out = columns;
    return hasSession;
  }
};

// Everything one menu test needs, in construction order: menus is given the address of host, so
// host has to be declared before it and is destroyed after it. AdminMode is likewise in place
// before the menus are made and lasts as long as they do.
struct ContextMenus {
  ContextHost host;
  AdminMode admin{nullptr};
  Vey_sessionMenus menus{&host};
  U_val context = U_val::newMap();
  explicit ContextMenus(const char16_t* contextType = u"tableDataCell", const char16_t* windowType = u"script") {
    context.getMapZ()->setAtKey(sym(u"contextType"), U_val(sym(contextType)));
    context.getMapZ()->setAtKey(sym(u"windowType"), U_val(sym(windowType)));
  }
  // Borrowed from context, which keeps the map alive. After context is assigned a new map this has
  // to be called again, as the case without a contextType does.
  U_map* ctx() { return context.getMapZ(); }
};

// Holds the one reference a builder hands over.
U_val held(U_array* menu) { return menu ? U_val(false, menu) : U_val(); }

// The pointers are borrowed: the value holding the menu must outlive the vector. The menu must
// already be known to be an array, because getArrayZ() is dereferenced unchecked; the tests
// require isArray() first.
std::vector<U_array*> items(const U_val& menu) {
  std::vector<U_array*> out;
  for (uint32_t i = 0; i < menu.getArrayZ()->length(); ++i) out.push_back(menu.getArrayZ()->arrayAtIndexZ(i));
  return out;
}

// Equal print forms: the value and what the text reads as.
bool printsAs(const U_val& value, const char16_t* text) { return printed(value) == printed(U::read(text)); }

// The quoted command of a context item: [quote command] -> command.
U_array* quotedCommand(U_array* item) {
  // An item is a list with the label at 0, the check mark at 2, the id at 3 and the action at 4; a
  // hot key, where there is one, follows at 5. The action holds its own name, the session, the
  // context, the quoted command and the sound, which is why the quote is looked up at 3.
  U_array* action = item->arrayAtIndexZ(4);
  REQUIRE(action);
  REQUIRE(action->symbolAtIndexZ(0) == sym(u"contextMenuItemAction"));
  U_array* quote = action->arrayAtIndexZ(3);
  REQUIRE(quote);
  // Written 'command in the templates, [quote command] where built.
  REQUIRE((quote->symbolAtIndexZ(0) == sym(u"quote") || quote->symbolAtIndexZ(0) == sym(u"U_quote")));
  return quote->arrayAtIndexZ(1);
}

// The names the shape test walks through. A template that is not listed here is not checked by it,
// so a new one has to be added by hand.
const char16_t* const kTemplateNames[] = {u"position",
                                          u"model",
                                          u"song",
                                          u"event",
                                          u"originMan",
                                          u"terrain",
                                          u"timeline",
                                          u"tableDataCell",
                                          u"tableDataCellParts",
                                          u"tableDataCellScript",
                                          u"tableFirstColumn",
                                          u"tableFirstColumnParts",
                                          u"tableFirstColumnEvent",
                                          u"tableHeaderCell",
                                          u"addressing"};

}  // namespace

// Looks at the templates before any menu is built from them, so the session and context slots must
// still hold their placeholder symbols. The builders and the other tests address items by fixed
// index, which works only while every entry keeps these five elements.
TEST_CASE("Every context menu template reads into items of the context-item shape") {
  for (const char16_t* name : kTemplateNames) {
    INFO(narrow(name));
    U_val list = Vey_sessionMenus::contextMenuTemplate(sym(name));
    REQUIRE(list.isArray());
    REQUIRE(list.getArrayZ()->length() > 0);
    uint32_t entries = 0;
    for (U_array* item : items(list)) {
      REQUIRE(item);
      // A separator is a list of one symbol and has no label, id or action, so it leaves the loop
      // before the five-element checks and is not counted as an entry.
      if (item->length() == 1) {
        CHECK(item->symbolAtIndexZ(0) == sym(u"separator"));
        continue;
      }
      ++entries;
      INFO(label(item));
      REQUIRE(item->length() == 5);
      // rfind with start position 0 can match only at the very beginning, so this tests for a
      // prefix.
      CHECK(label(item).rfind("||", 0) == 0);
      CHECK(item->valAtIndex(1) == U_val(false));
      CHECK(item->valAtIndex(2) == U_val(false));
      CHECK(item->symbolAtIndexZ(3));
      U_array* action = item->arrayAtIndexZ(4);
      REQUIRE(action);
      REQUIRE(action->length() == 5);
      CHECK(action->symbolAtIndexZ(1) == sym(u"thisChoreographySession"));
      CHECK(action->symbolAtIndexZ(2) == sym(u"thisContext"));
      U_array* command = quotedCommand(item);
      REQUIRE(command);
      CHECK(command->symbolAtIndexZ(0));
      // The sound: none, a bare symbol, or a quoted symbol ('undefined too).
      U_val sound = action->valAtIndex(4);
      // A quoted symbol reads as a two-element list headed by U_quote. The second element needs
      // two tests, because 'undefined yields the undefined value there and not a symbol.
      const bool quotedSound = sound.isArray() && sound.getArrayZ()->length() == 2 &&
                               sound.getArrayZ()->symbolAtIndexZ(0) == sym(u"U_quote") &&
                               (sound.getArrayZ()->symbolAtIndexZ(1) || sound.getArrayZ()->valAtIndex(1).isUndefined());
      CHECK((sound.isUndefined() || sound.isSymbol() || quotedSound));
    }
    // Without this a template made of separators alone would pass, since none of the checks on
    // entries would have run.
    CHECK(entries > 0);
  }
  CHECK(Vey_sessionMenus::contextMenuTemplate(sym(u"noSuchMenu")).isUndefined());
}

// Goes through newContextMenu, so it covers the choice of builder by contextType as well as the
// builder's result. The entry counts are lengths of the whole menu, separators included: adding a
// separator to a template changes the number expected here.
TEST_CASE("Each context type gets its builder's menu and width") {
  struct Case {
    const char16_t* type;
    const char16_t* firstId;  // null: no menu
    double width;
    size_t entries;
  };
  const Case cases[] = {
      {u"terrain", u"contextMenuItemZoomIn", 0, 9},
      {u"timeline", u"contextMenuItemTimelinePasteEvents", 0, 3},
      {u"position", u"menuItemCut", 0, 16},
      {u"event", nullptr, 0, 19},  // begins with a separator
      {u"originMan", u"contextMenuItemHideOriginMan", 0, 2},
      {u"song", u"contextMenuItemSelectAllSongs", 0, 10},
      {u"model", u"menuItemCut", 0, 14},
      {u"tableDataCell", u"menuItemCut", 0, 13},
      {u"tableDataCellParts", u"menuItemCut", 0, 17},
      {u"tableDataCellScript", u"menuItemCut", 0, 19},
      {u"tableDataCellScriptEffect", u"menuItemCut", 0, 19},
      {u"tableFirstColumn", u"menuItemCut", 0, 9},
      {u"tableFirstColumnParts", u"menuItemCut", 0, 13},
      {u"tableFirstColumnEvent", u"menuItemCut", 0, 14},
      {u"tableHeaderCell", u"contextMenuItemTableHeaderCellSortByThisColumn", 0, 10},
      {u"tableHeaderCellScript", u"contextMenuItemTableHeaderCellSortByThisColumn", 0, 10},
      {u"addressing", u"contextMenuItemFilterBarMaxEmatches", 320, 4},
      {u"blueprintSelector", u"contextMenuItemBlueprintCustom", 300, 1},
      {u"partsCollectionSelector", u"menuItemSelectBasicParts", 150, 5},
      {u"designWindowPartsCollectionSelector", u"menuItemSelectBasicParts", 150, 5},
  };
  for (const Case& c : cases) {
    INFO(narrow(c.type));
    ContextMenus m(c.type);
    // Starts at a value that no case expects, so a width of 0 shows that the builder really wrote
    // it.
    double width = -1;
    U_val menu = held(m.menus.newContextMenu(m.ctx(), &width));
    REQUIRE(menu.isArray());
    CHECK(width == c.width);
    CHECK(menu.getArrayZ()->length() == c.entries);
    U_array* first = menu.getArrayZ()->arrayAtIndexZ(0);
    // A null firstId stands for a menu that opens with a separator, as the event menu does. A
    // separator has no id at index 3, so its symbol at index 0 is compared instead.
    if (c.firstId) CHECK(first->symbolAtIndexZ(3) == sym(c.firstId));
    else CHECK(first->symbolAtIndexZ(0) == sym(u"separator"));
  }
  for (const char16_t* type : {u"noSuchContext", u"layoutCollectionSelector"}) {
    INFO(narrow(type));
    ContextMenus m(type);  // the layout collections need an active show
    double width = -1;
    CHECK(m.menus.newContextMenu(m.ctx(), &width) == nullptr);
  }
  ContextMenus none;
  // A context without a contextType gives no menu. The null width pointer also shows that a caller
  // who does not want the width may leave it out.
  none.context = U_val::newMap();
  CHECK(none.menus.newContextMenu(none.ctx(), nullptr) == nullptr);
}

TEST_CASE("Context menu items in the shortcut map show their hot keys, sub-menu items never") {
  ContextMenus m(u"position");
  // Both ids have a shortcut here, the top item and the one in the parts collection. The missing
  // hot key on the collection item further down is thus the builder's doing and not a gap in the
  // map.
  m.host.shortcuts = U::read(u"{[menuItemCut [\"control\" \"x\"]] [menuItemSelectBasicParts [\"control\" \"b\"]]}");
  U_val menu = held(m.menus.positionMenu(m.ctx()));
  REQUIRE(menu.isArray());
  U_array* cut = menu.getArrayZ()->arrayAtIndexZ(0);
  // The hot key is appended as a sixth element, so an item with a shortcut has length 6 and one
  // without keeps the template's 5.
  REQUIRE(cut->length() == 6);
  CHECK(cut->valAtIndex(5).getWcsPermissive() != nullptr);
  CHECK(menu.getArrayZ()->arrayAtIndexZ(1)->length() == 5);  // copy: no shortcut
  // The template shared by all menus keeps no hot key.
  CHECK(Vey_sessionMenus::contextMenuTemplate(sym(u"position")).getArrayZ()->arrayAtIndexZ(0)->length() == 5);
  // Collections are bound without hot-key texts.
  U_val parts = held(m.menus.partsCollectionMenu(m.ctx(), sym(u"selectParts"), true, 1));
  REQUIRE(parts.isArray());
  U_array* basic = Vey_sessionMenus::findMenuItemById(parts.getArrayZ(), sym(u"menuItemSelectBasicParts"));
  REQUIRE(basic);
  CHECK(basic->valAtIndex(5).isUndefined());
}

TEST_CASE("The song and model menus check their lock items from the active show") {
  struct Case {
    bool show;
    bool locked;
  };
  // The expected check mark equals the locked flag in all three cases. The pair of no show with
  // locked settings is not among them, so this test lays down nothing about it.
  for (const Case c : {Case{false, false}, Case{true, false}, Case{true, true}}) {
    INFO(c.show << " " << c.locked);
    ContextMenus m(u"song");
    m.host.hasShow = c.show;
    m.host.settings.songsLockedInPlace = c.locked;
    m.host.settings.modelsLockedInPlace = c.locked;
    U_val song = held(m.menus.songMenu(m.ctx()));
    U_val model = held(m.menus.modelMenu(m.ctx()));
    REQUIRE(song.isArray());
    REQUIRE(model.isArray());
    CHECK(Vey_sessionMenus::findMenuItemById(song.getArrayZ(), sym(u"contextMenuItemLockSongs"))
              ->valAtIndex(2)
              .isTruthy() == c.locked);
    CHECK(Vey_sessionMenus::findMenuItemById(model.getArrayZ(), sym(u"contextMenuItemLockModels"))
              ->valAtIndex(2)
              .isTruthy() == c.locked);
  }
}

TEST_CASE("The blueprint selector lists the window's layout blueprints") {
  ContextMenus m(u"blueprintSelector", u"script");
  SECTION("without a show only the custom layout, checked") {
    U_val menu = held(m.menus.blueprintSelectorMenu(m.ctx()));
    REQUIRE(menu.isArray());
    REQUIRE(menu.getArrayZ()->length() == 1);
    CHECK(menu.getArrayZ()->arrayAtIndexZ(0)->valAtIndex(2).isTruthy());
  }
  SECTION("a show without layout blueprints: custom checked, then only save-as-new") {
    m.host.hasShow = true;
    // Neither type is a layout for the script window: one is a report of the script, the other a
    // layout of the parts window. Both are passed over, and the menu shrinks to custom, separator
    // and save-as-new.
    m.host.blueprints = {blueprint(u"R1", u"script_report"), blueprint(u"P1", u"parts_layout")};
    U_val menu = held(m.menus.blueprintSelectorMenu(m.ctx()));
    REQUIRE(menu.isArray());
    std::vector<U_array*> list = items(menu);
    REQUIRE(list.size() == 3);
    CHECK(list[0]->symbolAtIndexZ(3) == sym(u"contextMenuItemBlueprintCustom"));
    CHECK(list[0]->valAtIndex(2).isTruthy());
    CHECK(list[1]->symbolAtIndexZ(0) == sym(u"separator"));
    CHECK(list[2]->symbolAtIndexZ(3) == sym(u"contextMenuItemSaveCurrentLayoutAsBlueprint"));
  }
  SECTION("layout blueprints L1 and L2, with script and an empty type counting as the script's") {
    m.host.hasShow = true;
    m.host.currentLayout = U_val::newText(u"L2");
    // For the script window both the plain type script and script_layout count as layouts, while X
    // belongs to another window. The five items are then custom, L1, L2, separator and
    // save-as-new.
    m.host.blueprints = {blueprint(u"L1", u"script"), blueprint(u"X", u"parts_layout"),
                         blueprint(u"L2", u"script_layout")};
    U_val menu = held(m.menus.blueprintSelectorMenu(m.ctx()));
    REQUIRE(menu.isArray());
    std::vector<U_array*> list = items(menu);
    REQUIRE(list.size() == 5);
    // The current layout is L2, so the check mark moves from the custom item to the L2 item; one
    // of them at a time carries it.
    CHECK_FALSE(list[0]->valAtIndex(2).isTruthy());
    CHECK(label(list[1]) == "[Layout:] L1");
    CHECK(label(list[2]) == "[Layout:] L2");
    CHECK_FALSE(list[1]->valAtIndex(2).isTruthy());
    CHECK(list[2]->valAtIndex(2).isTruthy());
    CHECK(list[1]->symbolAtIndexZ(3) == sym(u"contextMenuItemBlueprint0"));
    // The number in the id is the blueprint's position in the host's full list, not its row in the
    // menu. L1 is at 0, the skipped X at 1 and L2 at 2, so the second layout shown ends in 2.
    CHECK(list[2]->symbolAtIndexZ(3) == sym(u"contextMenuItemBlueprint2"));
    CHECK(printsAs(
        U_val(true, quotedCommand(list[1])),
        u"[filterBarOperation thisChoreographySession [quote thisWindowType] :selectBlueprint [quote \"L1\"]]"));
  }
}

// The name would close its string and add an action of its own if the builder pasted it into text
// and read the result. It has to travel as a value: the menu keeps its four items, and the command
// keeps five elements with the quoted name last.
TEST_CASE("A blueprint name is data in its item, whatever characters it holds") {
  ContextMenus m(u"blueprintSelector", u"script");
  m.host.hasShow = true;
  const char16_t* hostile = u"x\"] [contextMenuItemAction thisChoreographySession thisContext '[quit] undefined] [\"";
  m.host.blueprints = {
      U_val::newMap({U_val(sym(u"blueprint")), U_val::newText(hostile), U_val(sym(u"type")), U_val(sym(u"script"))})};
  U_val menu = held(m.menus.blueprintSelectorMenu(m.ctx()));
  REQUIRE(menu.isArray());
  std::vector<U_array*> list = items(menu);
  REQUIRE(list.size() == 4);  // custom, the one blueprint, separator, save-as-new
  CHECK(label(list[1]) == "[Layout:] " + narrow(hostile));
  U_array* command = quotedCommand(list[1]);
  REQUIRE(command->length() == 5);
  U_array* name = command->arrayAtIndexZ(4);
  REQUIRE(name);
  CHECK(narrow(name->valAtIndex(1).getWcsPermissive()) == narrow(hostile));
}

TEST_CASE("The layout collection menu lists all positions, then the positions by name") {
  ContextMenus m(u"layoutCollectionSelector", u"layout");
  // Without a show the builder returns null even when it is called directly, not just through
  // newContextMenu.
  CHECK(m.menus.layoutCollectionMenu(m.ctx()) == nullptr);
  m.host.hasShow = true;
  // The host may give names as text or as symbols, and both kinds are mixed here out of order.
  // They come back sorted as text: P10 stands before P2 because the character 1 sorts before 2.
  m.host.positions = {U_val::newText(u"P2"), U_val(sym(u"P10")), U_val::newText(u"A")};
  double width = 0;
  U_val menu = held(m.menus.newContextMenu(m.ctx(), &width));
  REQUIRE(menu.isArray());
  CHECK(width == 150);
  std::vector<U_array*> list = items(menu);
  REQUIRE(list.size() == 4);
  CHECK(label(list[0]) == "[All positions]");
  CHECK(list[0]->symbolAtIndexZ(3) == sym(u"vey_allPositions"));
  const char16_t* const names[] = {u"A", u"P10", u"P2"};
  for (int i = 0; i < 3; ++i) {
    CHECK(label(list[i + 1]) == narrow(names[i]));
    CHECK(list[i + 1]->symbolAtIndexZ(3) == sym(names[i]));
  }
  // The host gave the text "A", yet the command quotes the symbol A, just as the item's id is a
  // symbol. Over this host the session and context placeholders in the action stay as written.
  CHECK(printsAs(
      U_val(true, list[1]->arrayAtIndexZ(4)),
      u"[contextMenuItemAction thisChoreographySession thisContext [quote [layoutOperation thisChoreographySession "
      u"[quote selectCollection] :collection [quote A]]] [quote enter]]"));
}

TEST_CASE("The effect chooser's collection id is normalised") {
  struct Case {
    bool show;
    int32_t id;
    int32_t expected;
  };
  // Id 1 is what an unusable id falls back to. Ids 1 and 3 hold without a show, whereas 2 holds
  // only with one and otherwise becomes 1. Other ids must be in the host's lists: 4 is among the
  // files and 1000004 among the inventories, so both are kept, while 5 and 1000005 are in neither
  // and become 1.
  const Case cases[] = {{false, 1, 1},      {false, 3, 3}, {false, 2, 1}, {true, 2, 2},
                        {false, 4, 4},      {false, 5, 1}, {true, 0, 1},  {false, 1000004, 1000004},
                        {false, 1000005, 1}};
  for (const Case& c : cases) {
    INFO(c.show << " " << c.id);
    ContextMenus m;
    m.host.hasShow = c.show;
    m.host.files = {{4, u"Effects A", false}};
    m.host.inventories = {{1000004, u"Inventory", false}};
    CHECK(m.menus.normalisedChooserCollection(c.id) == c.expected);
  }
}

namespace {

// The flags act separately in the menus: visible decides whether the unhide list names the column,
// shown sets its check mark there, canBeSelector admits it to the selector list and isSelector
// sets the check mark in that one.
Vey_menuColumn column(const char16_t* key, const char16_t* name, bool visible, bool shown, bool canBeSelector,
                      bool isSelector) {
  Vey_menuColumn c;
  c.key = sym(key);
  c.displayName = name;
  c.templateVisible = visible;
  c.shown = shown;
  c.canBeSelector = canBeSelector;
  c.isSelector = isSelector;
  return c;
}

// Stops the test when the id is missing, so callers can use the result without a null check. The
// item still belongs to the menu and must not outlive it.
U_array* found(const U_val& menu, const char16_t* id) {
  U_array* item = Vey_sessionMenus::findMenuItemById(menu.getArrayZ(), sym(id));
  REQUIRE(item);
  return item;
}

// The items of a sub-menu after [children :widthPoints w].
std::vector<U_array*> subItems(U_array* item, int width) {
  U_array* list = item->arrayAtIndexZ(4);
  REQUIRE(list);
  REQUIRE(list->symbolAtIndexZ(0) == sym(u"children"));
  CHECK(list->valAtIndex(2) == U_val(width));
  std::vector<U_array*> out;
  // A sub-menu with nothing after its width has length 3 and gives an empty vector, which the test
  // without a show relies on.
  for (uint32_t i = 3; i < list->length(); ++i) out.push_back(list->arrayAtIndexZ(i));
  return out;
}

}  // namespace

TEST_CASE("The filter bar's column rows follow the session's columns") {
  SECTION("no column marked visible: an empty progn and a count of 0") {
    ContextMenus m(u"filterBar", u"positions");
    m.host.hasSession = true;
    // This column fails each list for a different reason. It is not marked visible, so the unhide
    // list and the count leave it out although it is shown; and it may be a selector, but it is
    // the first column.
    m.host.columns = {column(u"name", u"Name", false, true, true, false)};
    U_val menu = held(m.menus.filterBarMenu(m.ctx()));
    REQUIRE(menu.isArray());
    CHECK(printsAs(U_val(true, found(menu, u"contextMenuItemTableHeaderCellUnhideOne")->arrayAtIndexZ(4)), u"[progn]"));
    CHECK(label(found(menu, u"contextMenuItemTableHeaderCellUnhide")) == "[Unhide all columns (0)]");
    CHECK(printsAs(U_val(true, found(menu, u"contextMenuItemTableHeaderCellAddOrRemoveSelector")->arrayAtIndexZ(4)),
                   u"[progn]"));
  }
  SECTION("visible columns listed with their shown flags, selectors from the second column on") {
    ContextMenus m(u"filterBar", u"positions");
    m.host.hasSession = true;
    // Positions 0 to 3 reappear in the ids and commands below. The unhide list takes the three
    // visible columns. The count of 2 is the visible ones that are not shown, name and icon;
    // secret is not shown either but is not marked visible.
    m.host.columns = {column(u"k_lineNumber", u"#", true, true, true, false),
                      column(u"name", u"Name\"] [quit] [\"", true, false, true, true),
                      column(u"icon", u"Picture", true, false, false, false),
                      column(u"secret", u"Secret", false, false, true, false)};
    U_val menu = held(m.menus.filterBarMenu(m.ctx()));
    REQUIRE(menu.isArray());
    CHECK(found(menu, u"contextMenuItemTableDataCellResetFilter") == menu.getArrayZ()->arrayAtIndexZ(0));
    std::vector<U_array*> unhide = subItems(found(menu, u"contextMenuItemTableHeaderCellUnhideOne"), 190);
    REQUIRE(unhide.size() == 3);
    // The keys k_lineNumber and icon get fixed labels in place of their display names "#" and
    // "Picture". For name the display name is used exactly as given, quotes and brackets included.
    CHECK(label(unhide[0]) == "||Line Number");
    CHECK(label(unhide[1]) == "Name\"] [quit] [\"");
    CHECK(label(unhide[2]) == "||Icon");
    CHECK(unhide[0]->valAtIndex(2).isTruthy());
    CHECK_FALSE(unhide[1]->valAtIndex(2).isTruthy());
    CHECK(unhide[2]->symbolAtIndexZ(3) == sym(u"unhideMenuItem2"));
    CHECK(printsAs(U_val(true, quotedCommand(unhide[2])),
                   u"[tableOperation thisChoreographySession [quote thisWindowType] :hideOrUnhideColumn 2 false]"));
    CHECK(label(found(menu, u"contextMenuItemTableHeaderCellUnhide")) == "[Unhide all columns (2)]");
    std::vector<U_array*> selectors = subItems(found(menu, u"contextMenuItemTableHeaderCellAddOrRemoveSelector"), 190);
    // Being marked visible plays no part here, so secret is listed, while icon drops out because
    // it cannot be a selector. The commands carry the column positions 1 and 3, not the rows 0 and
    // 1, and end in the state to switch to: false for name, which is a selector now, and true for
    // secret.
    REQUIRE(selectors.size() == 2);  // name and secret; the first column never
    CHECK(selectors[0]->valAtIndex(2).isTruthy());
    CHECK(printsAs(U_val(true, quotedCommand(selectors[0])),
                   u"[tableOperation thisChoreographySession [quote thisWindowType] :addOrRemoveSelector 1 false]"));
    CHECK(printsAs(U_val(true, quotedCommand(selectors[1])),
                   u"[tableOperation thisChoreographySession [quote thisWindowType] :addOrRemoveSelector 3 true]"));
  }
}

TEST_CASE("The filter bar menu by window type") {
  SECTION("the racks window with a show ends with the diagram sub-menu") {
    ContextMenus m(u"filterBar", u"layout");
    m.host.hasShow = true;
    m.host.blueprints = {blueprint(u"D1", u"layout_diagram")};
    U_val menu = held(m.menus.filterBarMenu(m.ctx()));
    REQUIRE(menu.isArray());
    U_array* last = menu.getArrayZ()->arrayAtIndexZ(menu.getArrayZ()->length() - 1);
    CHECK(last->symbolAtIndexZ(3) == sym(u"contextMenuItemSelectAndEditDiagramTemplate"));
    std::vector<U_array*> diagrams = subItems(last, 235);
    // The fixed save-as-new item comes first, then one item for the single layout_diagram
    // blueprint.
    REQUIRE(diagrams.size() == 2);
    CHECK(diagrams[0]->symbolAtIndexZ(3) == sym(u"contextMenuItemSaveCurrentLayoutAsDiagramBlueprint"));
    CHECK(printsAs(U_val(true, quotedCommand(diagrams[1])),
                   u"[safeSaveDiagramTemplate thisChoreographySession [quote \"D1\"] false [quote thisWindowType]]"));
    CHECK(Vey_sessionMenus::findMenuItemById(menu.getArrayZ(), sym(u"contextMenuItemConsolidateChains")) == nullptr);
  }
  SECTION("the script window starts with the consolidation rows, checked from the mode") {
    struct Case {
      const char16_t* mode;
      bool chains;
      bool groups;
    };
    // The mode is one symbol standing for two check marks: groups_and_chains sets both, and a null
    // mode sets neither.
    const Case cases[] = {{nullptr, false, false},
                          {u"chains", true, false},
                          {u"groups", false, true},
                          {u"groups_and_chains", true, true}};
    for (const Case& c : cases) {
      INFO((c.mode ? narrow(c.mode) : "none"));
      ContextMenus m(u"filterBar", u"script");
      m.host.hasShow = true;
      m.host.consolidation = c.mode ? sym(c.mode) : nullptr;
      U_val menu = held(m.menus.filterBarMenu(m.ctx()));
      REQUIRE(menu.isArray());
      std::vector<U_array*> list = items(menu);
      // Guards the fixed indexes 0 to 2 used below.
      REQUIRE(list.size() > 3);
      CHECK(list[0]->symbolAtIndexZ(3) == sym(u"contextMenuItemConsolidateChains"));
      CHECK(list[1]->symbolAtIndexZ(3) == sym(u"contextMenuItemConsolidateGroups"));
      CHECK(list[2]->symbolAtIndexZ(0) == sym(u"separator"));
      CHECK(list[0]->valAtIndex(2).isTruthy() == c.chains);
      CHECK(list[1]->valAtIndex(2).isTruthy() == c.groups);
      CHECK(list.back()->symbolAtIndexZ(3) == sym(u"contextMenuItemSelectAndEditLabelsTemplate"));
    }
  }
  SECTION("without a show the blueprint sub-menus keep only their fixed items") {
    ContextMenus m(u"gear", u"script");
    U_val menu = held(m.menus.gearMenu(m.ctx()));
    REQUIRE(menu.isArray());
    CHECK(items(menu).back()->symbolAtIndexZ(3) == sym(u"contextMenuItemSelectAndEditReportTemplate"));
    // The two sub-menus differ in what remains without blueprints: the layout list has no fixed
    // item and is empty, while the report list keeps one.
    CHECK(subItems(found(menu, u"contextMenuItemSelectLayoutTemplate"), 235).empty());
    CHECK(subItems(found(menu, u"contextMenuItemSaveReportTemplate"), 235).size() == 1);
  }
}

namespace {

// Adds a single selector column, size, to the context host. For another key, or with known false,
// it returns false and leaves both out parameters untouched, which the menus must take as a reason
// to open nothing.
class SelectorHost : public ContextHost {
 public:
  bool known = true;
  std::vector<Vey_menuCell> cells;
  U_val term;
  bool selectorCells(U_map*, U_symbol* key, std::vector<Vey_menuCell>* out, U_val* outTerm) override {
    if (!known || key != sym(u"size")) return false;
    *out = cells;
    *outTerm = term;
    return true;
  }
};

// The context type of a selector carries the column's key in front of "##selector": for
// size##selector the host is asked for size. The constructor sets that type, so a test changes it
// only to try another.
struct SelectorMenus {
  SelectorHost host;
  AdminMode admin{nullptr};
  Vey_sessionMenus menus{&host};
  U_val context = U::read(u"{[windowType parts]}");
  SelectorMenus() { setType(u"size##selector"); }
  void setType(const char16_t* type) { context.getMapZ()->setAtKey(sym(u"contextType"), U_val(sym(type))); }
  U_val open(double* width = nullptr) { return held(menus.newContextMenu(context.getMapZ(), width)); }
};

// Pairs the raw number with its text, as the host delivers a cell. The digits are plain ASCII, so
// widening them one character at a time is enough.
Vey_menuCell cell(int32_t raw) {
  const std::string digits = std::to_string(raw);
  return {U_val(raw), std::u16string(digits.begin(), digits.end())};
}

}  // namespace

TEST_CASE("A custom selector lists the distinct values of its column with their counts") {
  SECTION("sorted by raw value, not by text") {
    SelectorMenus m;
    // Five cells make two values. The two cells of 2 merge into "2 (2)", and the blank text and
    // the undefined cell are left out. Sorted by text, 10 would come before 2; by raw value it
    // comes after.
    m.host.cells = {cell(2), cell(10), cell(2), {U_val::newText(u" \t\n"), u" \t\n"}, {U_val(), u""}};
    double width = 0;
    U_val menu = m.open(&width);
    REQUIRE(menu.isArray());
    CHECK(width == 150);
    std::vector<U_array*> list = items(menu);
    REQUIRE(list.size() == 3);
    CHECK(list[0]->symbolAtIndexZ(3) == sym(u"contextMenuItemCustomSelectorAll"));
    CHECK(list[0]->valAtIndex(2).isTruthy());
    CHECK(label(list[1]) == "2 (2)");
    CHECK(label(list[2]) == "10 (1)");
    CHECK(
        printsAs(U_val(true, quotedCommand(list[2])),
                 u"[filterBarOperation thisChoreographySession [quote thisWindowType] :addOrRemoveCustomSelectorValue "
                 u"[quote size] \"10\" true]"));
  }
  SECTION("at most 100 values; later rows still count") {
    SelectorMenus m;
    for (int32_t i = 0; i < 150; ++i) m.host.cells.push_back(cell(i));
    m.host.cells.push_back(cell(7));
    // The limit applies to distinct values and not to rows. The 7 added after the first 150 rows
    // still raises its count to 2, whereas 120 never gained a place and is not listed. With the
    // All item in front, value n stands at index n + 1, so 99 is at 100.
    m.host.cells.push_back(cell(120));
    U_val menu = m.open();
    REQUIRE(menu.isArray());
    std::vector<U_array*> list = items(menu);
    REQUIRE(list.size() == 101);
    CHECK(label(list[8]) == "7 (2)");
    CHECK(label(list[100]) == "99 (1)");
  }
  SECTION("the All item and the values checked from the term") {
    struct Case {
      const char16_t* term;  // null: none
      bool all;
      bool two;
    };
    // A listed value outweighs the symbol all: with [all "2"] the All item is unchecked and 2 is
    // checked. Having no term at all means the same as [all].
    const Case cases[] = {
        {nullptr, true, false}, {u"[all]", true, false}, {u"[\"2\"]", false, true}, {u"[all \"2\"]", false, true}};
    for (const Case& c : cases) {
      INFO((c.term ? narrow(c.term) : "none"));
      SelectorMenus m;
      m.host.cells = {cell(2), cell(10)};
      if (c.term) m.host.term = U::read(c.term);
      U_val menu = m.open();
      REQUIRE(menu.isArray());
      std::vector<U_array*> list = items(menu);
      REQUIRE(list.size() == 3);
      CHECK(list[0]->valAtIndex(2).isTruthy() == c.all);
      CHECK(list[1]->valAtIndex(2).isTruthy() == c.two);
      // The last argument of the command is the state to switch to, so it is the opposite of the
      // check mark: choosing a checked value removes it.
      CHECK(quotedCommand(list[1])->valAtIndex(6) == U_val(!c.two));
    }
  }
  SECTION("a value holding quotes and brackets is one item, passed on unchanged") {
    SelectorMenus m;
    const char16_t* hostile = u"a\"] [quit] [\"b";
    m.host.cells = {{U_val::newText(hostile), hostile}};
    U_val menu = m.open();
    REQUIRE(menu.isArray());
    std::vector<U_array*> list = items(menu);
    REQUIRE(list.size() == 2);
    CHECK(label(list[1]) == narrow(hostile) + " (1)");
    CHECK(narrow(quotedCommand(list[1])->valAtIndex(5).getWcsPermissive()) == narrow(hostile));
  }
  SECTION("a window that knows no such selector opens no menu") {
    SelectorMenus m;
    m.host.known = false;
    CHECK(m.menus.newContextMenu(m.context.getMapZ(), nullptr) == nullptr);
    m.host.known = true;
    // known is true again, so the missing menu here is due to the type alone: it has no key in
    // front of "##".
    m.setType(u"##size");
    CHECK(m.menus.newContextMenu(m.context.getMapZ(), nullptr) == nullptr);
  }
}
