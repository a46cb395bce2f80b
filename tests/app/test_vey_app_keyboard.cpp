// The keyboard of the application windows: the shortcut table, chords,
// the zoom keys, control+Tab, text editing first, and what the chosen item
// queues, with a menu set double that holds the menu tree.
#include <catch.hpp>

#include <memory>
#include <string>
#include <vector>

#include "app/application/vey_app.h"
#include "app/core/vey_app_factories.h"
#include "app_windows_fixture.h"
#include "k/window/k_window_api.h"
#include "show/show_doubles.h"
#include "u/text/u_reader.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

using namespace appWindowsTest;

namespace {

// Bits for the modifiers of a key event. They combine with |, so control and shift together are 3.
constexpr uint32_t kShift = 1;
constexpr uint32_t kControl = 2;

// A menu set whose tree the test gives and whose bar the test builds.
class MenuSetDouble : public Vey_menuSetApi {
 public:
  U_val tree;
  // Points at the fixture's flag, so a test can flip the answer after the application has taken
  // the menu set.
  bool* built;
  MenuSetDouble(U_val items, bool* barBuilt) : tree(items), built(barBuilt) {}
  void markStale() override {}
  void refreshIfStale() override {}
  void refresh() override {}
  U_val menuTree() override { return tree; }
  bool menuBarBuilt() override { return *built; }
};

// Every item named gets the action [ran <item>]; menuItemCopy has none,
// menuItemDesign's is [ran thisTimestamp].
U_val menuTree(const std::vector<const char16_t*>& items) {
  // An entry is title, two flags, id and action. The application finds an item by its id symbol,
  // so the title here is just the item's name again.
  U_val tree = U_val::newArray({});
  for (const char16_t* item : items) {
    U_symbol* id = U::internSymbol(item);
    tree.push(U_val::newArray({U_val::newText(item), U_val(false), U_val(false), U_val(id),
                               U_val::newArray({U_val(U::internSymbol(u"ran")), U_val(id)})}));
  }
  // Its action carries the time of the key press.
  tree.push(U_val::newArray({U_val::newText(u"Design"), U_val(false), U_val(false), U_val(S::menuItemDesign.get()),
                             U_val::newArray({U_val(U::internSymbol(u"ran")), U_val(S::thisTimestamp.get())})}));
  // Four elements instead of five: the missing fifth is what makes this an item without an action.
  tree.push(
      U_val::newArray({U_val::newText(u"Copy"), U_val(false), U_val(false), U_val(U::internSymbol(u"menuItemCopy"))}));
  return tree;
}

struct KeyboardFixture {
  // Read by the menu set double through a pointer, and the factory below captures this fixture, so
  // a fixture must stay where it was built.
  bool barBuilt = true;
  std::unique_ptr<AppFixture> f;
  explicit KeyboardFixture(bool noWindow = false) {
    U_val tree = menuTree({u"menuItemDetachScript", u"menuItemSelectAllAtPosition", u"menuItemMirrorAngles",
                           u"menuItemSelectSimilarPositions", u"menuItemSelectAllSimilarPositions",
                           u"menuItemSelectPositionsByName", u"menuItemUpdatePerShowPartsSpecifications",
                           u"menuItemEditEffect", u"contextMenuItemDataCellPartsEditEffect", u"menuItemPlayOrPause",
                           u"menuItemAddEmptyEvent", u"menuItemGotoBeginning"});
    // The factory goes in before the application is created, because the application takes its
    // menu set from the installed factories.
    Vey_appFactories::installed().menuSet = [this, tree] { return std::make_unique<MenuSetDouble>(tree, &barBuilt); };
    f = std::make_unique<AppFixture>(noWindow);
    // With no active window, plain keys count as text and no shortcut would run. The app window
    // opens on the design view, which takes no text.
    if (f->app && f->app->appWindow()) f->platform->active = f->app->appWindow();
  }
  ~KeyboardFixture() {
    // The application goes first, while the flag its menu set points at and the factories are
    // still there. The factories are one shared object, so they are emptied for the next test.
    f.reset();
    Vey_appFactories::installed() = Vey_appFactories();
  }
  // Presses the key; whether it was handled.
  bool press(int32_t key, uint32_t modifiers = 0) {
    K_platformEvent event;
    event.type = K_platformEvent::TypeSpecialKey;
    event.x = key;
    event.extra1 = 1;
    event.modifiers = modifiers;
    // This time comes back as the text 12.500000 when an action holds thisTimestamp, since ran()
    // formats numbers with std::to_string.
    event.time = 12.5;
    // Starts false, so an event the application leaves alone reads as not handled.
    bool handled = false;
    f->app->handleEvent(event, &handled);
    return handled;
  }
  // The items of the [ran item] commands queued since the last call, and
  // the queue emptied.
  std::vector<std::string> ran() {
    std::vector<std::string> out;
    // Takes commands from the front, so the names come out in the order of the key presses.
    while (f->queue->length() > 0) {
      U_val command = f->queue->valAtIndex(0);
      // Commands that are not a two-element array give an undefined item and are reported as
      // "other", so an unexpected command shows up instead of being dropped.
      U_val item =
          command.isArray() && command.getArrayZ()->length() == 2 ? command.getArrayZ()->valAtIndex(1) : U_val();
      if (item.isDouble()) out.push_back(std::to_string(item.getDoubleZ()));
      else if (item.isSymbol()) out.push_back(item.toStdString());
      else out.push_back("other");
      f->queue->removeAtIndex(0);
    }
    return out;
  }
};

using Ran = std::vector<std::string>;

}  // namespace

TEST_CASE("Vey_app shortcut table holds the bindings in order") {
  U_val table = Vey_appWindows::newShortcutTable();
  REQUIRE(table.isMap());
  // Pins the size of the whole table: adding or removing a binding has to change this number too.
  CHECK(table.getMapZ()->length() == 228);
  U_map* map = table.getMapZ();
  struct Case {
    int32_t key;
    uint32_t modifiers;
    // The first key of a chord, or 0 for a shortcut of a single key.
    int32_t lead;
    const char16_t* item;
  };
  const std::vector<Case> cases = {
      {' ', 0, 0, u"menuItemPlayOrPause"},
      {'E', kShift, 0, u"menuItemSelectSimilarPositions"},
      {'G', kShift | kControl, 0, u"menuItemEditEffect"},
      {'R', kControl, '8', u"menuItemSelectPositionsByName"},
      {'Z', kControl, '7', u"menuItemSelectPositionGroup25"},
      {'Z', kShift | kControl, 'F', u"menuItemAlignEffectTimes24Fps"},
      {'W', kControl, 'E', u"menuItemAdjustLightingAndShadows"},
      {'M', kControl, 'T', u"menuItemRenderMovie"},
      {'8', kShift, 0, u"menuItemArrangeLayout"},
      {'Q', kControl, 0, u"menuItemQuit"},
  };
  for (const Case& c : cases) {
    INFO(U_val(U::internSymbol(c.item)).toStdString());
    // A lead is pressed with control, so its modifiers follow from the lead. The case {'R',
    // kControl, '8'} looks up R with 2 after '8' with 2; the space bar case passes 0 for both lead
    // values.
    CHECK(K_windowApi::menuItemForShortcut(map, c.key, c.modifiers, c.lead, c.lead ? kControl : 0) ==
          U::internSymbol(c.item));
  }
  // A lead that other chords use does not match every second key: control+A has an item after
  // control+2 but none after control+1.
  CHECK(K_windowApi::menuItemForShortcut(map, 'A', kControl, '1', kControl) == nullptr);
  CHECK(K_windowApi::menuItemForShortcut(map, 'J', kControl, '2', kControl) == nullptr);
}

TEST_CASE("Vey_app keyboard shortcuts and chords") {
  KeyboardFixture k;
  REQUIRE(k.f->app);

  SECTION("control+1 then control+B detaches the script") {
    // The lead itself reports not handled, although it is remembered until the next key.
    CHECK_FALSE(k.press('1', kControl));
    CHECK(k.f->app->windows()->pendingChordKey() == '1');
    CHECK(k.press('B', kControl));
    CHECK(k.ran() == (Ran{"menuItemDetachScript"}));
    CHECK(k.f->app->windows()->pendingChordKey() == 0);
  }
  SECTION("chords the table lacks match nothing") {
    // Each lead is pressed afresh, because the key that follows it uses it up whether or not the
    // chord matches.
    k.press('1', kControl);
    CHECK_FALSE(k.press('A', kControl));
    k.press('2', kControl);
    CHECK_FALSE(k.press('J', kControl));
    CHECK(k.ran().empty());
  }
  SECTION("a plain letter completes a chord; the next one is a shortcut again") {
    // Plain A has a shortcut of its own, yet right after the lead it is taken as the second key of
    // a chord and matches nothing. The second A finds no lead pending and runs.
    k.press('1', kControl);
    CHECK_FALSE(k.press('A'));
    CHECK(k.ran().empty());
    CHECK(k.press('A'));
    CHECK(k.ran() == (Ran{"menuItemSelectAllAtPosition"}));
  }
  SECTION("control+J leads a chord that eats the next letter") {
    k.press('J', kControl);
    CHECK(k.f->app->windows()->pendingChordKey() == 'J');
    // K alone would queue menuItemMirrorAngles, as the second press shows. Here it ends the chord.
    k.press('K');
    CHECK(k.ran().empty());
    CHECK(k.f->app->windows()->pendingChordKey() == 0);
    k.press('K');
    CHECK(k.ran() == (Ran{"menuItemMirrorAngles"}));
  }
  SECTION("shift and arrows leave a lead pending; Escape cancels it") {
    k.press('1', kControl);
    // Someone typing a chord may press shift on the way to the second key, so 16 (shift) and 37
    // (an arrow) must not use up the lead. 27 is Escape.
    k.press(16, kShift);
    k.press(37);
    CHECK(k.f->app->windows()->pendingChordKey() == '1');
    k.press(27);
    CHECK(k.f->app->windows()->pendingChordKey() == 0);
    // With the lead cancelled, control+B no longer queues menuItemDetachScript.
    k.press('B', kControl);
    CHECK(k.ran().empty());
    k.press('1', kControl);
    // The application's face offers the same cancelling to callers that have no key event.
    k.f->app->face().resetShortcutChord();
    CHECK(k.f->app->windows()->pendingChordKey() == 0);
  }
  SECTION("the first entry wins a shared binding") {
    // The tree also has menuItemSelectAllSimilarPositions,
    // menuItemUpdatePerShowPartsSpecifications and contextMenuItemDataCellPartsEditEffect, so if
    // one of them won a binding it would appear in the result by name.
    k.press('E', kShift);
    k.press('8', kControl);
    k.press('R', kControl);
    k.press('G', kShift | kControl);
    CHECK(k.ran() == (Ran{"menuItemSelectSimilarPositions", "menuItemSelectPositionsByName", "menuItemEditEffect"}));
  }
  SECTION("the user's swap of the insert and play keys") {
    k.f->app->settings()->setPerUserSetting(S::swapInsertAndPlayKeys.get(), U_val(true));
    k.press('I');
    k.press(' ');
    k.press(' ', kShift);
    CHECK(k.ran() == (Ran{"menuItemPlayOrPause", "menuItemAddEmptyEvent", "menuItemGotoBeginning"}));
  }
  SECTION("an item without an action queues nothing; a built-in one is queued") {
    // Handled means that a shortcut matched, not that a command was queued: control+C finds its
    // item, which has no action.
    CHECK(k.press('C', kControl));
    CHECK(k.ran().empty());
    CHECK(k.press('P', kShift | kControl));
    // This item is not in the test's menu tree, so its command comes from the application. It has
    // three elements, which ran() would report as "other", so the queue is read directly.
    REQUIRE(k.f->queue->length() == 1);
    U_val command = k.f->queue->valAtIndex(0);
    REQUIRE(command.isArray());
    U_array* parts = command.getArrayZ();
    REQUIRE(parts->length() == 3);
    CHECK(parts->valAtIndex(0) == U_val(U::internSymbol(u"safeReaddress")));
    CHECK(parts->valAtIndex(1).isMap());
    // Compares pointers: the command has to carry the application's own map, not a copy.
    CHECK(parts->valAtIndex(1).getMapZ() == k.f->app->scriptObjectMap());
    CHECK(parts->valAtIndex(2) == U_val(U::internSymbol(u":show")));
  }
  SECTION("the time of the key press fills the action's timestamp") {
    k.press('2', kControl);
    CHECK(k.press('A', kControl));
    CHECK(k.ran() == (Ran{"12.500000"}));
  }
}

TEST_CASE("Vey_app keys before the menu bar, zoom keys and window cycling") {
  KeyboardFixture k;
  REQUIRE(k.f->app);
  // Changed after the application exists, which works because the menu set reads the flag through
  // its pointer. The plain A below would otherwise run its shortcut.
  k.barBuilt = false;
  CHECK_FALSE(k.press('A'));
  CHECK_FALSE(k.press('B', kControl));
  CHECK(k.ran().empty());
  // Zoom keys are consumed without a show.
  for (int32_t key : {107, 187, 109, 189}) CHECK(k.press(key));
  // Control+Tab is consumed even with a single window and no menu bar.
  CHECK(k.press(9, kControl));

  SECTION("with a show the timeline zooms a step each way") {
    ShowFixture show;
    k.f->app->shows()->setActiveShow(show.show.get());
    // Drops what activating the show logged, so the counts below come from the two key presses.
    show.app.log.clear();
    // One key from each zoom pair, so each direction is logged once.
    k.press(107);
    k.press(189);
    CHECK(show.app.log.count("timeline zoom -1") == 1);
    CHECK(show.app.log.count("timeline zoom 1") == 1);
    // The show is destroyed at the end of this section, before the application, which must not be
    // left pointing at it.
    k.f->app->shows()->setActiveShow(nullptr);
  }
  SECTION("control+Tab cycles, control+shift+Tab goes back") {
    REQUIRE(k.f->app->arrangements()->detachOrReattachWindowType(S::script.get(), true) == Ok);
    K_windowApi* app = k.f->app->appWindow();
    K_windowApi* script = k.f->app->windowJoistOfType(S::script.get())->window();
    // Fixes the starting point, whichever window detaching the table made active.
    k.f->platform->active = app;
    k.press(9, kControl);
    CHECK(k.f->platform->active == script);
    k.press(9, kControl);
    CHECK(k.f->platform->active == app);
    // With two windows, going back from the app window wraps round to the script window.
    k.press(9, kControl | kShift);
    CHECK(k.f->platform->active == script);
  }
}

TEST_CASE("Vey_app keyGoesToText") {
  SECTION("without an app window keys go to text, never with control") {
    // This fixture ends with the section, before the next one fills the same shared factories.
    KeyboardFixture k(true);
    REQUIRE(k.f->app);
    CHECK(k.f->app->windows()->keyGoesToText('A', 0));
    CHECK_FALSE(k.f->app->windows()->keyGoesToText('A', kControl));
  }
  KeyboardFixture k;
  REQUIRE(k.f->app);
  Vey_app* app = k.f->app;
  // The design view takes no text; no window with the focus sends keys to
  // text.
  CHECK_FALSE(app->windows()->keyGoesToText('A', 0));
  k.f->platform->active = nullptr;
  CHECK(app->windows()->keyGoesToText('A', 0));
  CHECK_FALSE(app->windows()->keyGoesToText('A', kControl | kShift));

  // A focused detached table without a show holds no text.
  REQUIRE(app->arrangements()->detachOrReattachWindowType(S::script.get(), true) == Ok);
  k.f->platform->active = app->windowJoistOfType(S::script.get())->window();
  CHECK_FALSE(app->windows()->keyGoesToText('A', 0));

  ShowFixture show;
  app->shows()->setActiveShow(show.show.get());
  RecordingSession* script = show.app.session(Vey_tables::KindScript);
  // A show and a focused table are not enough: the table also has to be editing a cell.
  CHECK_FALSE(app->windows()->keyGoesToText('A', 0));
  script->editingText = true;
  CHECK(app->windows()->keyGoesToText('A', 0));
  CHECK_FALSE(app->windows()->keyGoesToText('A', kControl));
  // The key goes to the cell: no shortcut runs.
  CHECK(k.press('A'));
  // Without the text edit, plain A would have queued menuItemSelectAllAtPosition.
  CHECK(k.ran().empty());

  // The app window showing the script table asks that table.
  REQUIRE(app->setAppWindowType(S::script.get()) == Ok);
  // The focus moves to the app window, so the answer now depends on the table type that window
  // shows.
  k.f->platform->active = app->appWindow();
  CHECK(app->windows()->keyGoesToText('A', 0));
  script->editingText = false;
  CHECK_FALSE(app->windows()->keyGoesToText('A', 0));
  // The show was declared after the fixture and is destroyed before it, so the application lets go
  // of it first.
  app->shows()->setActiveShow(nullptr);
}
