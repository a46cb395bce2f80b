// Context menus opened by the application: the items and options each
// context type gets, the refusals, closing and the questions about what is
// open, a chosen item's command, and the event filters that close popups.
#include <catch.hpp>

#include <string>

#include "app/show/vey_edit_session_api.h"
#include "app/show/vey_show.h"
#include "app/show/vey_table_templates.h"
#include "k/table/k_table.h"
#include "popups_fixture.h"
#include "show/show_doubles.h"
#include "u/text/u_reader.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"

using namespace popupsTest;

namespace {

// The ids of the menu's items, each followed by "*" when it is checked.
std::string itemIds(const U_val& items) {
  // Items are arrays in which index 2 is the check state and index 3 the id symbol. A value that
  // is no array gives an empty text, and entries that are shorter than four or have no symbol at
  // index 3 are skipped. Two items a and b, the second checked, give "a b*".
  std::string out;
  const U_array* list = items.isArray() ? items.getArrayZ() : nullptr;
  for (uint32_t i = 0; list && i < list->length(); ++i) {
    // An entry that is no array becomes null here, and the length test on the next line runs
    // before index 2 or 3 is read, so the order of these conditions matters.
    const U_array* item = list->valAtIndex(i).isArray() ? list->arrayAtIndexZ(i) : nullptr;
    if (!item || item->length() < 4 || !item->valAtIndex(3).isSymbol()) continue;
    if (!out.empty()) out += " ";
    out += U_val(item->symbolAtIndexZ(3)->name_).toStdString();
    if (item->valAtIndex(2).isTruthy()) out += "*";
  }
  return out;
}

// The star of a checked first item stays in the answer, so a caller expecting a checked item has
// to write it too. With a single id there is no space, find answers npos and substr returns the
// whole text.
std::string firstItemId(const U_val& items) {
  const std::string all = itemIds(items);
  return all.substr(0, all.find(' '));
}

// Builds pointer and key events alike, whatever its name says. For TypeSpecialKey the x parameter
// carries the key code, as in press(TypeSpecialKey, 27) for Escape. The buttons field is 1 for
// each type, so a pointer move made here looks like a drag.
K_platformEvent press(int32_t type = K_platformEvent::TypeButtonDown, int32_t x = 0) {
  K_platformEvent event;
  event.type = type;
  event.x = x;
  event.buttons = 1;
  return event;
}

// The event filter's data as the documents hand it on: [record window].
U_val filterData(const K_platformEvent& event, K_windowApi* window) {
  // The value carries the bare address of the event and no copy of it, so the event must live
  // until the callback returns. A temporary passed as an argument does, since it lasts to the end
  // of the full expression. The const_cast is there because the value takes a plain void pointer.
  return U_val::newArray(
      {U_val(static_cast<void*>(const_cast<K_platformEvent*>(&event))), U_val(static_cast<void*>(window))});
}

}  // namespace

// The rows share one fixture, so the show made for the gear row stays open for the rows after it,
// including those that do not need one. Catch runs the body again from the top for each section,
// so both sections below start after the whole table has run, with a show open and no popup.
TEST_CASE("Context menus: each context type's items and options") {
  PopupsFixture f;
  REQUIRE(f.app);
  struct Case {
    const char16_t* context;
    bool needsShow;
    // An empty text means that the first item is not compared; the row then just asks for a list
    // that is not empty.
    const char* firstItem;
    double width;  // 0: no :widthPoints
    bool em;       // the context gives emToPoints
  };
  const Case cases[] = {
      {u"{[contextType terrain] [emToPoints 13]}", false, "contextMenuItemZoomIn", 0, true},
      {u"{[contextType gear] [windowType script]}", true, "contextMenuItemConsolidateChains", 300, false},
      {u"{[contextType blueprintSelector] [windowType layout]}", true, "", 300, false},
      {u"{[contextType addressing] [emToPoints 11.5]}", false, "", 320, true},
      {u"{[contextType partsCollectionSelector]}", false, "", 150, false},
      {u"{[contextType layoutCollectionSelector] [windowType layout]}", true, "", 150, false},
      {u"{[contextType originMan]}", false, "", 0, false},
      {u"{[contextType tableHeaderCell] [windowType positions]}", true, "", 0, false},
  };
  for (const Case& c : cases) {
    INFO(U_val(c.context).toStdString());
    // The show is made once, at the first row that needs it. The terrain row before it therefore
    // proves that its menu opens without a show.
    if (c.needsShow && !f.app->activeShow()) REQUIRE(f.newShow() != 0);
    // Clearing the record lets the size check below count this row's opening alone, and makes
    // index 0 the menu just opened.
    f.opened.clear();
    REQUIRE(f.openMenu(c.context) == Ok);
    REQUIRE(f.opened.size() == 1);
    CHECK(f.opened[0].kind == "menu");
    // This is a reference into the fixture's record, so the record must not be cleared or added to
    // while the row still reads its options.
    const U_val& options = f.opened[0].options;
    const U_val items = options.getArrayZ()->valAtIndex(0);
    REQUIRE(items.isArray());
    CHECK(items.getArrayZ()->length() > 0);
    if (*c.firstItem) CHECK(firstItemId(items) == c.firstItem);
    // Comparing the printed form also fixes the kind of number: an integer 1 would not be expected
    // to print as "1.0".
    CHECK(printed(option(options, u"menuItemHeightRemp")) == "2.5");
    CHECK(printed(option(options, u"dividerHeightPrp")) == "1.0");
    if (c.width > 0) CHECK(option(options, u"widthPoints") == U_val(c.width));
    else CHECK_FALSE(hasOption(options, u"widthPoints"));
    CHECK(option(options, u"nudgeAndFlip") == U_val(true));
    // The parent is stored as a window value, so it has to be unwrapped before it can be compared
    // with the window pointer.
    CHECK(K_dialogOptions::windowOfValue(option(options, u"parent")) == f.app->appWindow());
    CHECK(option(options, u"x") == U_val(200.0));
    CHECK(option(options, u"y") == U_val(200.0));
    // The option keywords come in their order after the items.
    std::string keywords;
    // Index 0 holds the items, so the walk starts at 1. Symbols that begin with a colon are
    // collected and the values between them are passed over. The gear row gives
    // ":menuItemHeightRemp :dividerHeightPrp :widthPoints :nudgeAndFlip :parent :x :y ", since it
    // has a width but no emToPoints.
    for (uint32_t i = 1; i < options.getArrayZ()->length(); ++i) {
      U_val v = options.getArrayZ()->valAtIndex(i);
      if (v.isSymbol() && v.getSymbolZ()->name_[0] == u':') keywords += printed(v) + " ";
    }
    const std::string em = c.em ? ":emToPoints " : "";
    CHECK(keywords == ":menuItemHeightRemp :dividerHeightPrp " + em + (c.width > 0 ? ":widthPoints " : "") +
                          ":nudgeAndFlip :parent :x :y ");
    // A null type asks whether a context menu of whatever type is open.
    CHECK(f.transients()->isContextMenuOpenFor(nullptr));
    // Without this close the next row would fail, because openMenu answers 1 while a popup is
    // still open.
    CHECK(f.transients()->closePopup(false) == Ok);
  }

  SECTION("the terrain menu's emToPoints is the context's") {
    REQUIRE(f.openMenu(u"{[contextType terrain] [emToPoints 13]}") == Ok);
    CHECK(option(f.opened.back().options, u"emToPoints") == U_val(13));
  }
  SECTION("the parts collection selector marks the active collection") {
    REQUIRE(f.openMenu(u"{[contextType designWindowPartsCollectionSelector]}") == Ok);
    const std::string ids = itemIds(f.opened.back().options.getArrayZ()->valAtIndex(0));
    INFO(ids);
    // The star comes from itemIds and shows that at least one entry is checked; which entry it is
    // does not matter here.
    CHECK(ids.find("*") != std::string::npos);
    CHECK(f.app->activePartsCollectionId() == 1);
  }
}

// A refusal is the answer 1 where Ok is 0 or another agreed success value, and it must leave no
// trace: the fixture's record of opened windows stays as it was.
TEST_CASE("Context menus: what is refused, and the column menus") {
  PopupsFixture f;
  REQUIRE(f.app);
  SECTION("without a show the layout collection selector has no items") {
    CHECK(f.openMenu(u"{[contextType layoutCollectionSelector]}") == 1);
    CHECK(f.opened.empty());
  }
  SECTION("no map, an unknown type, a column that is not the table's") {
    // The fixture's openMenu starts from a text, so the missing map can be tried only by calling
    // the transients directly.
    CHECK(f.transients()->openContextMenu(nullptr, nullptr, {0, 0}, false) == 1);
    CHECK(f.openMenu(u"{[contextType nosuchtype]}") == 1);
    REQUIRE(f.newShow() != 0);
    // A show is open at this point, so the refusal comes from the column key and not from a
    // missing table.
    CHECK(f.openTyped(u"nosuchcolumn##x", S::script.get()) == 1);
    CHECK(f.opened.empty());
  }
  SECTION("a column key before ## opens that column's menu, 150 points wide") {
    REQUIRE(f.newShow() != 0);
    // The part before ## picks the column, while the menu remains registered under the whole text.
    // That is why the question at the end of this section asks for "position##x" and not for
    // "position".
    REQUIRE(f.openTyped(u"position##x", S::script.get()) == Ok);
    CHECK(option(f.opened.back().options, u"widthPoints") == U_val(150.0));
    CHECK(firstItemId(f.opened.back().options.getArrayZ()->valAtIndex(0)) == "contextMenuItemCustomSelectorAll*");
    CHECK(f.transients()->isContextMenuOpenFor(U::internSymbol(u"position##x")));
  }
  SECTION("a key of 100 characters or more before ## names no column") {
    REQUIRE(f.newShow() != 0);
    // One hundred characters is the shortest key that has to be refused, so this row sits right on
    // the limit.
    const std::u16string type = std::u16string(100, u'p') + u"##x";
    CHECK(f.openTyped(type.c_str(), S::script.get()) == 1);
  }
  SECTION("while a popup is open (the previewer among them) nothing else opens") {
    // Two kinds of popup are tried in turn, a context menu and then the previewer. The first must
    // be closed before the previewer can take its place.
    REQUIRE(f.openMenu(u"{[contextType terrain]}") == Ok);
    CHECK(f.openMenu(u"{[contextType timeline]}") == 1);
    CHECK(f.transients()->closePopup(false) == Ok);
    REQUIRE(f.transients()->openVdlPreviewerWindow(U_val::newText(u"peony"), U_val::newMap(), {0, 0}, 38,
                                                   f.app->appWindow()) == Ok);
    CHECK(f.openMenu(u"{[contextType terrain]}") == 1);
    // The two entries are the terrain menu and the previewer; neither refused menu was recorded.
    CHECK(f.opened.size() == 2);
  }
  SECTION("the effect chooser's collection selector marks the chooser's collection, validated") {
    REQUIRE(f.newShow() != 0);
    // The collection selector takes its state from an open chooser, so the chooser has to come
    // first. It does not count as a popup here, and a menu can still open over it.
    REQUIRE(f.transients()->openChooser(S::chooseEffectForEvent.get(), U_val::newText(u"")) == Ok);
    struct Case {
      int32_t id;
      // The collection that validation answers for the id, and so the one the menu should mark.
      // Ids 3 and 2 are kept, while 7 and 1000004 fall back to 1.
      int32_t marked;
    };
    // No parts file or network inventory is open: 7 names none; 2 stands
    // with the show.
    for (const Case& c : {Case{7, 1}, Case{3, 3}, Case{2, 2}, Case{1000004, 1}}) {
      INFO(c.id);
      // The id goes in unvalidated on purpose: the menu has to mark a usable collection even when
      // the stored id names none.
      f.transients()->setChooserCollectionId(c.id);
      CHECK(f.transients()->validatedChooserCollection(c.id) == c.marked);
      REQUIRE(f.openMenu(u"{[contextType effectChooserCollectionSelector] [windowType chooser]}") == Ok);
      const U_val& options = f.opened.back().options;
      CHECK(option(options, u"widthPoints") == U_val(150.0));
      const U_array* items = options.getArrayZ()->valAtIndex(0).getArrayZ();
      // Entries with a truthy index 2 are counted instead of going through itemIds, so a checked
      // entry without an id symbol would be counted as well. One is the right count for the
      // fallback rows too.
      int checked = 0;
      for (uint32_t i = 0; i < items->length(); ++i)
        if (items->valAtIndex(i).isArray() && items->arrayAtIndexZ(i)->valAtIndex(2).isTruthy()) ++checked;
      CHECK(checked == 1);
      // The array is wrapped in a value again just to be printed. The search runs over the printed
      // items as a whole, nested parts included, so it does not depend on where in an item the
      // name stands.
      CHECK(printed(U_val(true, const_cast<U_array*>(items))).find("effectChooserSelectParts") != std::string::npos);
      CHECK(f.transients()->closePopup(false) == Ok);
    }
    // Without an open chooser the chooser's menus have no source.
    CHECK(f.transients()->closePopupAndChooser(false) == Ok);
    CHECK(f.openMenu(u"{[contextType effectChooserCollectionSelector] [windowType chooser]}") == 1);
  }
}

// The sections share the pointer to the fixture's transients, which is valid as long as the
// fixture is. Sounds are compared as a full list, so an extra sound fails a check just as a
// missing one does.
TEST_CASE("Popups: closing, what is open, and a chosen item") {
  PopupsFixture f;
  REQUIRE(f.app);
  Vey_transientWindows* t = f.transients();

  SECTION("nothing open: nothing to close, nothing open for anyone") {
    // Closing with nothing open answers 1 and plays nothing, even when the sound is asked for; the
    // variant with a bool answer gives false.
    CHECK(t->closePopupAndChooser(true) == 1);
    CHECK(t->closePopupSilently() == 1);
    CHECK_FALSE(t->closeContextMenuOrChooserOrPreviewer());
    CHECK_FALSE(t->isPopupOpenFor(nullptr));
    CHECK_FALSE(t->isContextMenuOpenFor(nullptr));
    CHECK(f.sounds.played.empty());
  }
  SECTION("a menu: open for its type, closed with the sound") {
    REQUIRE(f.openMenu(u"{[contextType terrain]}") == Ok);
    CHECK(t->isPopupOpenFor(nullptr));
    CHECK(t->isPopupOpenFor(S::terrain.get()));
    CHECK_FALSE(t->isPopupOpenFor(S::timeline.get()));
    CHECK(t->isContextMenuOpenFor(S::terrain.get()));
    U_symbol* type = nullptr;
    // The type comes back through the out parameter, and the answer tells whether there is one: Ok
    // while the menu is open and 1 once it is closed. After an answer of 1 the pointer is not
    // looked at.
    CHECK(f.app->face().openContextMenuType(&type) == Ok);
    CHECK(type == S::terrain.get());
    CHECK(t->closePopup(true) == Ok);
    CHECK(f.sounds.played == std::vector<std::string>{"contextMenuClose"});
    CHECK_FALSE(t->popupOpen());
    CHECK(f.app->face().openContextMenuType(&type) == 1);
  }
  SECTION("closing the chooser closes the popup over it; the silent close plays nothing") {
    REQUIRE(f.newShow() != 0);
    REQUIRE(t->openChooser(S::chooseEffectAndInsertEvent.get(), U_val::newText(u"")) == Ok);
    CHECK(t->isPopupOpenFor(S::chooseEffectAndInsertEvent.get()));
    // An open chooser does not block a context menu in the way an open popup does, so both are
    // open when the next call closes them together.
    REQUIRE(f.openMenu(u"{[contextType terrain]}") == Ok);
    CHECK(t->closeContextMenuOrChooser(false, false, true) == Ok);
    CHECK_FALSE(t->popupOpen());
    CHECK_FALSE(t->chooserOpen());
    REQUIRE(f.openMenu(u"{[contextType terrain]}") == Ok);
    CHECK(t->closePopupSilently() == Ok);
    // The list is still empty after both closes of this section, so it covers the combined close
    // above as well as the silent one.
    CHECK(f.sounds.played.empty());
  }
  SECTION("a window that closed itself is forgotten") {
    REQUIRE(f.openMenu(u"{[contextType terrain]}") == Ok);
    // The window is marked closed behind the transients' back, so they still hold it until
    // dropClosedPopups looks at its state.
    K_dialogOptions::windowOfValue(t->popup())->setClosed(true);
    t->dropClosedPopups();
    CHECK_FALSE(t->popupOpen());
    // The tick looks too.
    REQUIRE(f.openMenu(u"{[contextType terrain]}") == Ok);
    K_dialogOptions::windowOfValue(t->popup())->setClosed(true);
    f.app->tick();
    CHECK_FALSE(t->popupOpen());
  }
  SECTION("a button press closes what is open, with the sound") {
    U_val down = U::read(u"{[eventType buttonDown]}");
    // The answer 1 says that the press closed nothing. With a menu open, the button release below
    // gets the same answer and leaves the menu for the press that follows.
    CHECK(t->closePopupsOnButtonDown(down.getMapZ()) == 1);
    REQUIRE(f.openMenu(u"{[contextType terrain]}") == Ok);
    U_val up = U::read(u"{[eventType buttonUp]}");
    CHECK(t->closePopupsOnButtonDown(up.getMapZ()) == 1);
    CHECK(t->closePopupsOnButtonDown(down.getMapZ()) == Ok);
    CHECK_FALSE(t->popupOpen());
    CHECK(f.sounds.played == std::vector<std::string>{"contextMenuClose"});
  }
  SECTION("choosing Zoom in plays its sound, closes the menu and queues its command") {
    REQUIRE(f.openMenu(u"{[contextType terrain]}") == Ok);
    const U_array* items = f.opened.back().options.getArrayZ()->valAtIndex(0).getArrayZ();
    // Index 4 of an item is its action, a call written as an array: the function symbol at 0, and
    // the context at 2, which is taken over into the arguments below.
    U_array* action = items->arrayAtIndexZ(0)->arrayAtIndexZ(4);
    REQUIRE(action->symbolAtIndexZ(0) == U::internSymbol(u"contextMenuItemAction"));
    // The action's arguments as the evaluator hands them on: the context,
    // the quoted command and the quoted sound, evaluated.
    U_val args = U_val::newArray({action->valAtIndex(2), U::read(u"[adjustView thisChoreographySession :zoomIn]"),
                                  U_val(U::internSymbol(u"viewChange"))});
    // The one sound expected is the item's own, so the menu closes here without contextMenuClose.
    // In the queued command the symbol thisChoreographySession has been replaced by the
    // application.
    CHECK(t->contextMenuItemAction(args.getArrayZ()) == U_val(S::ok.get()));
    CHECK(f.sounds.played == std::vector<std::string>{"viewChange"});
    CHECK_FALSE(t->popupOpen());
    CHECK(f.lastQueued() == "[adjustView <application> :zoomIn]");
    // An argument list with a context and no command is answered with the error symbol.
    U_val none = U_val::newArray({U_val::newMap()});
    CHECK(t->contextMenuItemAction(none.getArrayZ()) == U_val(S::error.get()));
  }
  SECTION("the script interface closes what is open and answers ok") {
    REQUIRE(f.openMenu(u"{[contextType terrain]}") == Ok);
    // The static_cast checks nothing at run time, so the type named here has to match the
    // interface the symbol asks for.
    auto* api = static_cast<K_closeContextMenuOrChooserOrPreviewerApi*>(
        f.app->queryInterface(U::internSymbol(u"closeContextMenuOrChooserOrPreviewerApi"), nullptr, nullptr));
    REQUIRE(api);
    U_val rest = U_val::newArray({});
    CHECK(api->closeContextMenuOrChooserOrPreviewerForScript(rest.getArrayZ()) == U_val(S::ok.get()));
    CHECK_FALSE(t->popupOpen());
  }
  SECTION("every open and close keeps the tick running") {
    // The timer is switched off by hand before the opening and again before the closing. Otherwise
    // the second check could pass on the timer that the opening had armed.
    f.app->setTickTimerActive(false);
    REQUIRE_FALSE(f.app->tickTimerArmed());
    REQUIRE(f.openMenu(u"{[contextType terrain]}") == Ok);
    CHECK(f.app->tickTimerArmed());
    f.app->setTickTimerActive(false);
    CHECK(t->closePopupSilently() == Ok);
    CHECK(f.app->tickTimerArmed());
  }
  SECTION("leaving the transients leaves the tables' boxes too") {
    REQUIRE(f.newShow() != 0);
    K_table* script = f.app->activeShow()->tables().session(Vey_tables::KindScript)->table();
    script->setBoxActive(true);
    // Without this requirement the final check would pass even if the table had not had a box to
    // lose.
    REQUIRE(script->hasBox());
    REQUIRE(f.openMenu(u"{[contextType terrain]}") == Ok);
    t->closeTransientsAndLeaveEditing();
    CHECK_FALSE(t->popupOpen());
    CHECK_FALSE(script->hasBox());
  }
  SECTION("a menu loop of the app window closes the popup") {
    REQUIRE(f.openMenu(u"{[contextType terrain]}") == Ok);
    bool handled = false;
    // Only the popup's state counts here; what the application writes into handled is not checked.
    f.app->handleEvent(appWindowsTest::eventOfType(12), &handled);
    CHECK_FALSE(t->popupOpen());
  }
}

// The filter's answer decides what happens to an event: truthy means it is consumed, anything else
// lets it through to the window. The sections check this answer and the popup's state apart,
// because closing a popup does not imply consuming the press.
TEST_CASE("Popups: the event filters of the main windows and of the effect chooser") {
  PopupsFixture f;
  REQUIRE(f.app);
  Vey_transientWindows* t = f.transients();
  K_windowApi* table = f.platform->createWindow(false, 0, nullptr);
  // The holder keeps the window alive once the creator's reference is released on the next line,
  // so the raw pointer stays usable for as long as the holder is in scope.
  U_val tableHolder = U_val::newObjectMap(S::window.get(), table, table);
  table->release();
  // Index 2 selects the filter of the main windows; the effect chooser's filter is reached through
  // index 0 in the last section. The event and the window are passed on as bare pointers for the
  // length of the call.
  auto filter2 = [&](const K_platformEvent& event, K_windowApi* window) {
    U_val answer;
    REQUIRE(f.app->handleCallback(&answer, 2, S::eventFilter.get(), filterData(event, window)) == Ok);
    return answer.isTruthy();
  };

  SECTION("a press in a table window closes a context menu and is consumed") {
    REQUIRE(f.openMenu(u"{[contextType terrain]}") == Ok);
    CHECK(filter2(press(), table));
    CHECK_FALSE(t->popupOpen());
    CHECK(f.sounds.played == std::vector<std::string>{"contextMenuClose"});
  }
  SECTION("with only the previewer open the press closes it and still reaches the table") {
    REQUIRE(t->openVdlPreviewerWindow(U_val::newText(u"peony"), U_val::newMap(), {0, 0}, 38, table) == Ok);
    // The previewer is a popup too and is closed like one, yet the press is not consumed, unlike
    // the press that closes a context menu.
    CHECK_FALSE(filter2(press(), table));
    CHECK_FALSE(t->popupOpen());
  }
  SECTION("Escape closes and is consumed; other events pass") {
    REQUIRE(f.openMenu(u"{[contextType terrain]}") == Ok);
    // The move carries a pressed button, because press() sets one for each type, and still neither
    // closes the menu nor is held back.
    CHECK_FALSE(filter2(press(K_platformEvent::TypePointerMove), table));
    CHECK(t->popupOpen());
    CHECK(filter2(press(K_platformEvent::TypeSpecialKey, 27), table));
    CHECK_FALSE(t->popupOpen());
  }
  SECTION("a press in the shown design window reaches it and closes nothing") {
    CallLog log;
    std::vector<RecordingDesignWindow*> made;
    // The factory has to be replaced before newShow, which builds its design window through it.
    // The lambda captures the log and the list by reference and keeps the raw pointer so that the
    // section can reach the window later.
    Vey_appFactories::installed().designWindow = [&made, &log](const Vey_designWindowParams& p) -> Vey_designWindow* {
      made.push_back(new RecordingDesignWindow(p, &log));
      return made.back();
    };
    REQUIRE(f.newShow() != 0);
    REQUIRE(made.size() == 1);
    K_windowApi* view = f.platform->createWindow(false, 0, nullptr);
    made[0]->viewWindow = view;
    // Both conditions matter: the window must be the design window's view and it must be visible.
    // The same press in the same window is consumed further down, once the view is hidden.
    view->setVisible(true);
    REQUIRE(f.openMenu(u"{[contextType terrain]}") == Ok);
    CHECK_FALSE(filter2(press(), view));
    CHECK(t->popupOpen());
    // Hidden, it is a window like the others.
    view->setVisible(false);
    CHECK(filter2(press(), view));
    CHECK_FALSE(t->popupOpen());
    // The design window outlives the view here, so its pointer is cleared before the view is
    // released and cannot be left dangling.
    made[0]->viewWindow = nullptr;
    view->release();
  }
  SECTION("with a modal window open a press closes the owned input dialogs") {
    // There is no show, so the program expects no owned window of its own, and a count of one is
    // enough to mean a modal window. The pointer move is held back as well, but only the press
    // sends the close.
    f.appWindow()->owned = 1;
    CHECK(filter2(press(K_platformEvent::TypePointerMove), table));
    CHECK(f.appWindow()->closes.empty());
    CHECK(filter2(press(), table));
    CHECK(f.appWindow()->closes == std::vector<std::string>{"getUserInputDialog close"});
  }
  SECTION("nothing open and no modal window: the event passes") { CHECK_FALSE(filter2(press(), table)); }
  SECTION("Escape in the effect chooser closes only its selector menu") {
    REQUIRE(f.newShow() != 0);
    REQUIRE(t->openChooser(S::chooseEffectForEvent.get(), U_val::newText(u"")) == Ok);
    REQUIRE(f.openMenu(u"{[contextType effectChooserCollectionSelector] [windowType chooser]}") == Ok);
    U_val answer;
    K_platformEvent escape = press(K_platformEvent::TypeSpecialKey, 27);
    // The chooser's filter gets a null window here. The same escape event serves both calls: the
    // first finds the selector menu and closes it, the second finds no popup and is passed on.
    REQUIRE(f.app->handleCallback(&answer, 0, S::eventFilter.get(), filterData(escape, nullptr)) == Ok);
    CHECK(answer.isTruthy());
    CHECK_FALSE(t->popupOpen());
    CHECK(t->chooserOpen());
    // With no popup the chooser's own keys are its own.
    REQUIRE(f.app->handleCallback(&answer, 0, S::eventFilter.get(), filterData(escape, nullptr)) == Ok);
    CHECK_FALSE(answer.isTruthy());
    CHECK(t->chooserOpen());
  }
}

// The decision is a comparison of counts. With the design window the program accounts for one
// window, so 1 owned is no modal window and 2 is. The previewer raises the program's share to two,
// so 2 owned is fine again and 3 is not.
TEST_CASE("Popups: a modal window is one the program's own do not account for") {
  PopupsFixture f;
  REQUIRE(f.app);
  REQUIRE(f.newShow() != 0);
  // The count of one below rests on this window type, so it is made sure of first.
  REQUIRE(f.app->face().appWindowType() == S::design.get());
  // The design window type with a show owns one window of its own.
  f.appWindow()->owned = 1;
  CHECK_FALSE(f.app->modalWindowIsOpen());
  f.appWindow()->owned = 2;
  CHECK(f.app->modalWindowIsOpen());
  // The previewer, as the popup, is one more of the program's own.
  REQUIRE(f.transients()->openVdlPreviewerWindow(U_val::newText(u"peony"), U_val::newMap(), {0, 0}, 38,
                                                 f.app->appWindow()) == Ok);
  CHECK_FALSE(f.app->modalWindowIsOpen());
  f.appWindow()->owned = 3;
  CHECK(f.app->modalWindowIsOpen());
}

TEST_CASE("Popups: a special interaction mode's hint window is no modal window") {
  PopupsFixture f;
  REQUIRE(f.app);
  CallLog log;
  RecordingDesignWindow* made = nullptr;
  Vey_appFactories::installed().designWindow = [&made, &log](const Vey_designWindowParams& p) -> Vey_designWindow* {
    made = new RecordingDesignWindow(p, &log);
    return made;
  };
  REQUIRE(f.newShow() != 0);
  REQUIRE(made != nullptr);
  REQUIRE(f.app->face().appWindowType() == S::design.get());
  // The hint is one more window the app window owns.
  f.appWindow()->owned = 2;
  CHECK(f.app->modalWindowIsOpen());
  // The hint raises the program's share from one to two, which matches the two owned windows.
  // Taking it away makes the same count mean a modal window again.
  made->modeHint = true;
  CHECK_FALSE(f.app->modalWindowIsOpen());
  made->modeHint = false;
  CHECK(f.app->modalWindowIsOpen());

  // What the main windows' filter does with a press in the 3D view: with
  // the hint open it reaches the view and no input dialog is closed; with a
  // dialog the program does not account for, it is held back.
  K_windowApi* view = f.platform->createWindow(false, 0, nullptr);
  made->viewWindow = view;
  view->setVisible(true);
  K_platformEvent event = press();
  // The event is a local of the test and not a temporary, so its address stays valid through both
  // calls of this lambda.
  auto filter2 = [&] {
    U_val answer;
    REQUIRE(f.app->handleCallback(&answer, 2, S::eventFilter.get(), filterData(event, view)) == Ok);
    return answer.isTruthy();
  };
  made->modeHint = true;
  CHECK_FALSE(filter2());
  CHECK(f.appWindow()->closes.empty());
  made->modeHint = false;
  CHECK(filter2());
  // The list holds exactly one close, which proves that the earlier press with the hint open added
  // none.
  CHECK(f.appWindow()->closes == std::vector<std::string>{"getUserInputDialog close"});
  made->viewWindow = nullptr;
  view->release();
}

TEST_CASE("Popups: the DOM events of the effect chooser's selector area") {
  PopupsFixture f;
  REQUIRE(f.app);
  auto* api =
      static_cast<K_handleDomEventApi*>(f.app->queryInterface(U::internSymbol(u"handleDomEventApi"), nullptr, nullptr));
  REQUIRE(api);
  U_val noModifiers = U::read(u"{[eventType buttonDown]}");
  // Nothing is open and the event has no modifiers entry; the answer is true all the same.
  CHECK(api->handleDomEvent(noModifiers.getMapZ()) == U_val(true));
  REQUIRE(f.openMenu(u"{[contextType terrain]}") == Ok);
  // A press from the DOM closes the menu with its sound, just as a press in a main window does.
  U_val down = U::read(u"{[eventType buttonDown] [modifiers 0]}");
  CHECK(api->handleDomEvent(down.getMapZ()) == U_val(true));
  CHECK_FALSE(f.transients()->popupOpen());
  CHECK(f.sounds.played == std::vector<std::string>{"contextMenuClose"});
}
