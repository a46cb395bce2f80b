// Context menus: the item and divider nodes, check marks and hot keys,
// sub-menu parents, the window's size and place (nudge and flip, fitting on
// the monitor), sub-menus opening and closing on the manager's timer, the
// checked flags, scrolling long menus by rotating their item nodes, the
// rows of short and scrolling menus laid out under the application's sheets
// (their labels in the middle of the rows), and the menus' keys.
#include <catch.hpp>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "dialog_test_support.h"
#include "k/dialog/k_context_menu.h"
#include "k/dialog/k_context_menu_scroll.h"
#include "k/dom/k_dom_api.h"
#include "k/dom/k_null_window.h"
#include "k/window/k_window_api.h"
#include "u/text/u_reader.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_object_api.h"

namespace {

// The menus' timers are ticked by hand at a clock the test sets.
using MenuTestPlatform = TimerTestPlatform;

// Each test gets its own platform and evaluator, so timers, monitors and variables do not carry
// over between tests. The evaluator keeps a bare pointer to the platform in a variable, and the
// destructor's body releases the evaluator before the platform member is destroyed. A menu value
// must be declared after this object, so that it goes first.
struct Menus {
  K_platformHolder<MenuTestPlatform> platform{new MenuTestPlatform()};
  U_evaluator* ev = new U_evaluator();

  Menus() {
    // Most expected places below follow from this one monitor: its right edge at 1280, its bottom
    // at 1024 and its middle at 640. The resolution of 96 makes a point 4/3 of a pixel, so 150
    // points are 200 pixels wide.
    platform->monitors = {{0, 0, 1280, 1024}};
    platform->setScreenDpi(96);
    ev->setVariable(S::platform_, U_val(static_cast<void*>(platform.get())), false);
    ev->definePlatformFunctions();
    K_dialog::installOperations();
  }
  ~Menus() { ev->release(); }
  Menus(const Menus&) = delete;
  Menus& operator=(const Menus&) = delete;

  // Reads the argument list from text, so a test can write a menu as the language does. The parsed
  // list lives only until the return; the answer is the window's object map on success and a plain
  // "error" value on failure.
  U_val open(const char16_t* args) {
    U_val list = U::read(args);
    return K_dialog::openContextMenu(platform.get(), ev, list.getArrayZ());
  }
};

// A value that is no map, such as the "error" answer, gives null here, which lets callers write
// REQUIRE(windowOf(menu)) as their check that the menu opened.
K_windowApi* windowOf(const U_val& value) {
  return value.isMap() ? static_cast<K_windowApi*>(U::apiFromObjectMap(value.getMapZ(), S::windowApi.get())) : nullptr;
}

K_domApi* domOf(const U_val& value) { return windowOf(value) ? windowOf(value)->dom() : nullptr; }

// The null start node makes the search cover the whole document. The tests count and index the
// children of this node, where dividers take an index just as items do.
U_map* itemsDiv(K_domApi* dom) { return dom->findNodeWithClass(nullptr, S::k_contextMenuItems.get()); }

// Turns a node back into its source form, so that attributes and classes can be checked by
// searching for a piece of text.
std::string kmlOf(const U_map* node) { return stringified(K_domApi::newKmlFromNode(node)); }

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Client rectangle and place in pixels.
struct Box {
  double x, y, w, h;
};
// Reads through the window without a null check, so a caller first requires that the window or its
// document exists.
Box boxOf(const U_val& window) {
  K_windowApi* w = windowOf(window);
  glm::dvec2 size = w->clientRect();
  glm::dvec2 at = w->framePos();
  return {at.x, at.y, size.x, size.y};
}

// As child nodes these are Cut at 0, the divider at 1, Checked at 2 and More at 3. An item lists
// its label, disabled flag, checked flag, id and action, then a hot key if it has one. The window
// is 3 * 33 + 1 = 100 pixels high.
const char16_t* kThreeItems =
    u"[[[\"||Cut\" false false cut [cd \"cut\"] \"Ctrl+X\"] [separator] [\"||Checked\" false true c [cd \"c\"]]"
    u" [\"||More\" false false m [children :widthPoints 140 [\"Sub\" false false s [cd \"sub\"]]]]]"
    u" :x 400 :y 300 :dividerHeightPrp 1 :menuItemHeightRemp 2.5]";

}  // namespace

TEST_CASE("Menu items become nodes with check marks, hot keys and actions", "[dialog][menu]") {
  Menus m;
  U_val menu = m.open(
      u"[[[separator] [\"A\" true true a [doA] \"Ctrl+A\"] [\"B\" false false b [doB]] 7 [\"C\" false false c [doC]]"
      u" [separator] [42 false false x [nothing]] [\"Empty\" false false e [children :widthPoints 140]]]]");
  K_domApi* dom = domOf(menu);
  REQUIRE(dom);
  U_map* items = itemsDiv(dom);
  // Eight entries give six nodes: the bare 7 and the item whose label is the number 42 are dropped
  // without an error. The children are therefore divider, A, B, C, divider, Empty, and the indexes
  // below count on that.
  REQUIRE(nodeNumChildren(items) == 6);
  SECTION("a separator first or last gives a divider") {
    CHECK(nodeHasClass(nodeChildAt(items, 0), S::k_menuItemDivider.get()));
    CHECK(nodeHasClass(nodeChildAt(items, 4), S::k_menuItemDivider.get()));
  }
  SECTION("a checked, disabled item with a hot key") {
    const std::string a = kmlOf(nodeChildAt(items, 1));
    CHECK(contains(a, "[inputAction [doA]]"));
    CHECK(contains(a, "k_disabled true"));
    CHECK(contains(a, "k_hasHotKey true"));
    CHECK(contains(a, "[k_checkedIndicator true] [k_checked true]}] \"\u25CF\"]"));
    CHECK(contains(a, "[span [class {[k_hotKeyIndicator true]}] \"Ctrl+A\"]"));
  }
  SECTION("a plain item has none of those") {
    const std::string b = kmlOf(nodeChildAt(items, 2));
    CHECK(contains(b, "[inputAction [doB]]"));
    CHECK_FALSE(contains(b, "k_disabled"));
    CHECK_FALSE(contains(b, "k_hasHotKey"));
    CHECK_FALSE(contains(b, "k_checked true"));
  }
  SECTION("an empty sub-menu parent is disabled, has no action, and never opens") {
    U_map* parent = nodeChildAt(items, 5);
    const std::string e = kmlOf(parent);
    CHECK(contains(e, "k_disabled true"));
    CHECK_FALSE(contains(e, "k_hasHotKey"));
    CHECK(contains(e, "k_subMenuArrow"));
    // The pressed class on an item's button is how these tests say that the pointer is over it.
    // The two ticks lie a whole second apart, far beyond the hover delay, so a parent that could
    // open would have done so.
    U_map* button = dom->findNodeWithTag(parent, S::button.get());
    dom->addClass(button, S::pressed.get());
    m.platform->tick(1);
    m.platform->tick(2);
    // Each open menu has one timer on the platform, so a count of one means that no sub-menu
    // window came up.
    CHECK(m.platform->timers.size() == 1);
  }
  CHECK(stringified(windowOf(menu)->property(S::provenance.get())) == "contextMenu");
}

TEST_CASE("A menu opened without items shows the sample document", "[dialog][menu]") {
  Menus m;
  U_val menu = m.open(u"[nothing]");
  K_domApi* dom = domOf(menu);
  REQUIRE(dom);
  CHECK(dom->findNodeWithClass(nullptr, U::internSymbol(u"k_cover")));
  CHECK(nodeNumChildren(itemsDiv(dom)) == 4);
}

TEST_CASE("Without a platform or a window the menu answers error", "[dialog][menu]") {
  Menus m;
  U_val list = U::read(u"[[[\"A\" false false a [x]]]]");
  // The argument list is a valid one, so the missing platform alone causes the error. The empty
  // timer list shows that the failed call left nothing running behind it.
  CHECK(stringified(K_dialog::openContextMenu(nullptr, m.ev, list.getArrayZ())) == "error");
  CHECK(m.platform->timers.empty());
}

// Rows are rounded to whole pixels before they are summed. 2.5 rem come to 33.33 pixels and count
// as 33; 200 rem come to 2666.67 and count as 2667, so the two rows of the last case make 5334.
// That menu would start at 1020 - 5334, far above the screen, and is held at 0.
TEST_CASE("The menu's size and place", "[dialog][menu]") {
  Menus m;
  struct Case {
    const char16_t* args;
    Box box;
  };
  // Three items of 33 pixels and a divider of 1 at 96 dots per inch.
  const Case cases[] = {
      // Away from the edges: 8 pixels right of the point, at its height.
      {u"[[[\"A\" false false a [x]] [separator] [\"B\" false false b [x]] [\"C\" false false c [x]]]"
       u" :x 400 :y 300 :dividerHeightPrp 1 :menuItemHeightRemp 2.5]",
       {408, 300, 400, 100}},
      // Near the bottom-right corner: right edge 8 pixels left of the point,
      // bottom edge at the point.
      {u"[[[\"A\" false false a [x]] [separator] [\"B\" false false b [x]] [\"C\" false false c [x]]]"
       u" :x 1200 :y 1000 :dividerHeightPrp 1 :menuItemHeightRemp 2.5 :widthPoints 150]",
       {1200 - 200 - 8, 900, 200, 100}},
      // Never above the monitor's top.
      {u"[[[\"A\" false false a [x]] [\"B\" false false b [x]]] :x 10 :y 1020 :dividerHeightPrp 1"
       u" :menuItemHeightRemp 200]",
       {18, 0, 400, 5334}},
  };
  // The comparisons are exact, without a tolerance, because place and size are expected in whole
  // pixels.
  for (const Case& c : cases) {
    U_val menu = m.open(c.args);
    REQUIRE(windowOf(menu));
    Box b = boxOf(menu);
    CHECK(b.x == c.box.x);
    CHECK(b.y == c.box.y);
    CHECK(b.w == c.box.w);
    CHECK(b.h == c.box.h);
  }
}

// The height is worked out only when the divider height and the item height are both given. Each
// of the two menus leaves out one of them, and neither gets a scroll bar.
TEST_CASE("Without both item heights the window gets no height of its own", "[dialog][menu]") {
  Menus m;
  // The dialog default (326 points, 435 pixels) stands.
  for (const char16_t* args : {u"[[[\"A\" false false a [x]]] :dividerHeightPrp 1]",
                               u"[[[\"A\" false false a [x]]] :menuItemHeightRemp 2.5]"}) {
    U_val menu = m.open(args);
    REQUIRE(windowOf(menu));
    CHECK(boxOf(menu).h == Approx(326.0 * 96 / 72));
    CHECK_FALSE(domOf(menu)->findNodeWithClass(nullptr, S::vertScrollBar.get()));
  }
}

TEST_CASE("Fitting a menu on its monitor", "[dialog][menu]") {
  Menus m;
  using K_dialog::MenuFit;
  // The numbers after the point are the divider height, the item height, the count of dividers and
  // the count of items. Here 2 * 1 + 40 * 33 = 1322 pixels exceed the monitor's 1024. The extra
  // width of 19 makes room for the scroll bar: 14 points are 18.67 pixels, rounded up.
  SECTION("a menu taller than the monitor shows the rows that fit from 64 pixels below the top") {
    // (1024 - 128) / 33 = 27 rows of 40.
    MenuFit fit = K_dialog::fitMenuOnMonitorVertically(m.platform.get(), m.ev, 100, 500, 1, 33, 2, 40);
    CHECK(fit.changed);
    CHECK(fit.visibleRows == 27);
    CHECK(fit.y == 64);
    CHECK(fit.extraWidth == 19);
    // Never all the rows, and at least one.
    CHECK(K_dialog::fitMenuOnMonitorVertically(m.platform.get(), m.ev, 100, 0, 0, 2000, 0, 2).visibleRows == 1);
  }
  // The menu is 1 * 1 + 10 * 33 = 331 pixels high and would reach 1231 from 900. It is shorter
  // than the space between the margins, so it keeps its ten rows and moves up to 628, with no room
  // added for a scroll bar.
  SECTION("a menu that fits on the monitor moves up") {
    MenuFit fit = K_dialog::fitMenuOnMonitorVertically(m.platform.get(), m.ev, 100, 900, 1, 33, 1, 10);
    CHECK(fit.changed);
    CHECK(fit.visibleRows == 10);
    CHECK(fit.y == 1024 - 64 - 331 - 1);
    CHECK(fit.extraWidth == 0);
  }
  // The three calls differ in why nothing changes: from 100 the menu ends at 431, the point at x
  // 5000 is on no monitor, and a single row from 900 ends at 933, above the margin at 960.
  SECTION("a menu with room below the point or off every monitor stays") {
    CHECK_FALSE(K_dialog::fitMenuOnMonitorVertically(m.platform.get(), m.ev, 100, 100, 1, 33, 1, 10).changed);
    CHECK_FALSE(K_dialog::fitMenuOnMonitorVertically(m.platform.get(), m.ev, 5000, 900, 1, 33, 1, 10).changed);
    CHECK_FALSE(K_dialog::fitMenuOnMonitorVertically(m.platform.get(), m.ev, 100, 900, 1, 33, 0, 1).changed);
  }
  // This way of fitting leaves the menu's top where it is and cuts rows instead: 160 / 33 is 4.8,
  // so four whole rows stay. From 100 there are 860 pixels for a menu of 331, and a menu without
  // items has no rows to cut; both are left unchanged.
  SECTION("rows below the point") {
    // 1024 - 64 - 800 = 160 pixels: 4 rows of 33.
    MenuFit fit = K_dialog::limitMenuRowsBelowPoint(m.platform.get(), m.ev, 100, 800, 1, 33, 1, 10);
    CHECK(fit.changed);
    CHECK(fit.visibleRows == 4);
    CHECK(fit.extraWidth == 19);
    CHECK_FALSE(K_dialog::limitMenuRowsBelowPoint(m.platform.get(), m.ev, 100, 100, 1, 33, 1, 10).changed);
    CHECK_FALSE(K_dialog::limitMenuRowsBelowPoint(m.platform.get(), m.ev, 100, 800, 1, 33, 1, 0).changed);
  }
  // The second monitor covers x from 1280 up to but not including 2080, so the shared edge at 1280
  // belongs to the right one alone. Downward the bottom edge counts as inside: y 600 is found and
  // y 601 is not.
  SECTION("the monitor holding a point") {
    m.platform->monitors = {{0, 0, 1280, 1024}, {1280, 0, 800, 600}};
    K_dialog::MonitorRect r;
    REQUIRE(K_dialog::monitorContainingPoint(m.platform.get(), m.ev, 1280, 600, &r));
    CHECK(r.left == 1280);
    CHECK_FALSE(K_dialog::monitorContainingPoint(m.platform.get(), m.ev, 2080, 10, &r));
    CHECK_FALSE(K_dialog::monitorContainingPoint(m.platform.get(), m.ev, 1500, 601, &r));
  }
}

TEST_CASE("A sub-menu taller than its monitor scrolls from 64 pixels below the top", "[dialog][menu]") {
  Menus m;
  std::u16string items;
  for (int i = 0; i < 40; ++i) items += u"[\"Row\" false false r [x]]";
  std::u16string args = u"[[" + items +
                        u"] :x 100 :y 500 :nudgeAndFlip false :adjustVerticalIfNecessary true :dividerHeightPrp 1"
                        u" :menuItemHeightRemp 2.5]";
  U_val menu = m.open(args.c_str());
  REQUIRE(windowOf(menu));
  Box b = boxOf(menu);
  CHECK(b.y == 64);
  CHECK(b.h == 27 * 33);
  CHECK(b.w == 400 + 19);
  K_domApi* dom = domOf(menu);
  CHECK(dom->findNodeWithClass(nullptr, S::vertScrollBar.get()));
  // A scrolling menu has its items node wrapped in a panel. Code that walks up from the items
  // meets that panel first, not the body.
  CHECK(nodeHasClass(nodeParent(itemsDiv(dom)), S::vertScrollPanel.get()));
}

// Ticks are given in seconds. Catch runs the part before the sections anew for each section, so
// every section starts with a sub-menu just opened at 10.15.
TEST_CASE("Sub-menus open after 100 ms of hover and close 200 ms after another item is hovered", "[dialog][menu]") {
  Menus m;
  U_val menu = m.open(kThreeItems);
  K_domApi* dom = domOf(menu);
  REQUIRE(dom);
  CHECK(boxOf(menu).x == 408);
  CHECK(boxOf(menu).w == 400);
  CHECK(boxOf(menu).h == 100);
  U_map* items = itemsDiv(dom);
  U_map* cut = dom->findNodeWithTag(nodeChildAt(items, 0), S::button.get());
  U_map* more = dom->findNodeWithTag(nodeChildAt(items, 3), S::button.get());
  REQUIRE(m.platform->timers.size() == 1);

  dom->addClass(more, S::pressed.get());
  // This tick is the first to see the item hovered, and the 100 ms run from here. At 10.15 they
  // have passed; the second timer that appears then is that of the sub-menu's own manager.
  m.platform->tick(10.0);
  m.platform->tick(10.1);  // not more than 100 ms yet
  CHECK(m.platform->timers.size() == 1);
  m.platform->tick(10.15);
  REQUIRE(m.platform->timers.size() == 2);
  CHECK(nodeHasClass(more, S::k_activeSubMenuParentMenuItem.get()));
  CHECK(nodeHasClass(items, S::k_subMenuActive.get()));

  SECTION("140 points wide, with its own items") {
    // The manager's sub-menu is the one other window with a menu document.
    bool found = false;
    m.platform->tick(10.2);
    for (auto& [id, handler] : m.platform->timers) {
      // Timer handlers of another type are skipped, and so is the sub-menu's own manager, which
      // has nothing open below it. What remains is the top menu's manager, and found guards
      // against a loop that checked nothing.
      auto* manager = dynamic_cast<K_subMenuManagerObject*>(handler);
      if (!manager || !manager->openSubMenu().isDefined()) continue;
      U_val sub = manager->openSubMenu();
      REQUIRE(windowOf(sub));
      // 140 points at 96 dots per inch are 186.67 pixels, rounded to 187.
      CHECK(boxOf(sub).w == 187);
      CHECK(contains(kmlOf(itemsDiv(domOf(sub))), "[inputAction [cd \"sub\"]]"));
      found = true;
    }
    CHECK(found);
  }
  SECTION("another hovered item closes it after 200 ms, with its chain") {
    dom->removeClass(more, S::pressed.get());
    dom->addClass(cut, S::pressed.get());
    // The 200 ms are counted from the tick at 10.15, not from this one, which is the first to see
    // Cut hovered. Now 150 ms have passed and the sub-menu stays; at 10.36 it is 210 ms and it
    // closes, and both marker classes are taken off again.
    m.platform->tick(10.3);
    CHECK(m.platform->timers.size() == 2);
    m.platform->tick(10.36);
    CHECK(m.platform->timers.size() == 1);
    CHECK_FALSE(nodeHasClass(more, S::k_activeSubMenuParentMenuItem.get()));
    CHECK_FALSE(nodeHasClass(items, S::k_subMenuActive.get()));
  }
  // Leaving the parent item is not enough to close its sub-menu; another item has to be hovered.
  // Even a tick almost ten seconds later changes nothing, so the pointer may cross a gap on its
  // way to the sub-menu.
  SECTION("no hover at all leaves it open") {
    dom->removeClass(more, S::pressed.get());
    m.platform->tick(20);
    CHECK(m.platform->timers.size() == 2);
  }
  SECTION("closing the top menu closes the sub-menu and stops both timers") {
    // Dropping the test's value closes the window. The node pointers taken above belong to its
    // document and are not used after this.
    menu = U_val();
    CHECK(m.platform->timers.empty());
  }
}

// The arguments after the monitor are the parent's left edge, the parent's width and the
// sub-menu's width. On the right the result is 100 + 400 = 500; on the left it is 700 - 187 = 513.
// A parent starting exactly at the middle, 640, still opens to the right.
TEST_CASE("A sub-menu opens right of its item, or left of it in the monitor's right half", "[dialog][menu]") {
  const K_dialog::MonitorRect monitor{0, 0, 1280, 1024};
  CHECK(K_dialog::subMenuLeft(monitor, 100, 400, 187) == 500);
  CHECK(K_dialog::subMenuLeft(monitor, 700, 400, 187) == 513);
  CHECK(K_dialog::subMenuLeft(monitor, 640, 400, 187) == 1040);
}

// The flags are changed in the given array itself, in every item whose id matches, so both items
// with the id a change together. Entries that are not items, here the separator and the 5, are
// passed over.
TEST_CASE("setMenuItemsChecked and empty sub-menu structures", "[dialog][menu]") {
  U_val items = U::read(u"[[\"A\" false false a x] [\"B\" false false b x] [\"A2\" false true a x] [separator] 5]");
  K_dialog::setMenuItemsChecked(items.getArrayZ(), U::internSymbol(u"a"), true);
  CHECK(stringified(items) == "[[\"A\" false true a x] [\"B\" false false b x] [\"A2\" false true a x] [separator] 5]");
  K_dialog::setMenuItemsChecked(items.getArrayZ(), U::internSymbol(u"a"), false);
  CHECK(stringified(items) ==
        "[[\"A\" false false a x] [\"B\" false false b x] [\"A2\" false false a x] [separator] 5]");

  struct Case {
    const char16_t* structure;
    bool empty;
  };
  // Options such as :widthPoints do not count as content: a list is empty unless an item follows
  // them. A bare symbol that is no list at all does not count as empty.
  for (const Case& c : {Case{u"[]", true}, Case{u"[children :widthPoints 140]", true},
                        Case{u"[children :widthPoints 140 [\"A\" false false a x]]", false},
                        Case{u"[children [\"A\" false false a x]]", false}, Case{u"children", false}}) {
    CAPTURE(stringified(U::read(c.structure)));
    CHECK(K_dialog::isEmptySubMenuStructure(U::read(c.structure)) == c.empty);
  }
}

namespace {

// A scrolling menu of ten items (a divider after the second and the sixth),
// four rows shown.
struct ScrollingMenu {
  // The order of the members matters: the menu is destroyed before the platform and evaluator it
  // was opened with. The pointers after it are borrowed and are of use only while the menu is
  // open.
  Menus m;
  U_val menu;
  K_domApi* dom = nullptr;
  U_map* items = nullptr;
  K_contextMenuObject* object = nullptr;

  ScrollingMenu() {
    menu = m.open(
        u"[[[\"0\" false false a x] [\"1\" false false a x] [separator] [\"2\" false false a x]"
        u" [\"3\" false false a x] [\"4\" false false a x] [\"5\" false false a x] [separator]"
        u" [\"6\" false false a x] [\"7\" false false a x] [\"8\" false false a x] [\"9\" false false a x]]]");
    dom = domOf(menu);
    items = itemsDiv(dom);
    // The menu is opened without item heights, so it does not scroll by itself, and the scrolling
    // is set up here by hand: 4 rows shown out of 10, in a height of 4 * 33 = 132 pixels. The ten
    // counts items only; the node has twelve children with the dividers.
    K_dialog::makeMenuScrollable(dom, m.ev, items, 4, 10, 132, &object);
  }
  // The labels of the nodes in order, "-" for a divider.
  std::string order() const {
    std::string out;
    for (uint32_t i = 0; i < nodeNumChildren(items); ++i) {
      U_map* child = nodeChildAt(items, i);
      if (nodeHasClass(child, S::k_menuItemDivider.get())) {
        out += "-";
        continue;
      }
      U_map* text = dom->findNodeWithClass(child, U::internSymbol(u"k_text"));
      out += stringified(K_domApi::newKmlFromNode(nodeFirstChild(text)));
    }
    return out;
  }
  // Builds the event as the handler expects it, wrapped in an argument list of one. The count is
  // the third element of the event data, and the node in over must be the items node itself for
  // the menu to scroll.
  U_val wheel(int count, U_map* over) {
    U_val event = U_val::newMap();
    event.getMapZ()->setAtKey(S::modifiers.get(), U_val(0));
    event.getMapZ()->setAtKey(S::eventType.get(), U_val(S::scrollWheelDelta.get()));
    event.getMapZ()->setAtKey(S::deepestHandlerNode.get(), U_val(over));
    event.getMapZ()->setAtKey(S::eventData.get(), U_val::newArray({U_val(0), U_val(0), U_val(count), U_val(0)}));
    U_val args = U_val::newArray({event});
    return object->handleDomEventOptionalArgs(args.getArrayZ());
  }
};

}  // namespace

TEST_CASE("Scrolling a menu rotates its item nodes", "[dialog][menu][scroll]") {
  ScrollingMenu s;
  REQUIRE(s.object);
  REQUIRE(nodeHasClass(nodeParent(s.items), S::vertScrollPanel.get()));
  CHECK(s.order() == "\"0\"\"1\"-\"2\"\"3\"\"4\"\"5\"-\"6\"\"7\"\"8\"\"9\"");
  SECTION("to the ends and back") {
    // scrollBy answers 0 when the menu moved and 1 when it did not. With 10 rows and 4 shown the
    // first row ranges from 0 to 6, so a step of 100 stops at 6 and still counts as a move.
    CHECK(s.object->scrollBy(100) == 0);
    CHECK(s.object->firstRow() == 6);
    // rfind with position 0 can match only at the start, so this asks whether the order begins
    // with the label 6.
    CHECK(s.order().rfind("\"6\"", 0) == 0);
    CHECK(s.object->scrollBy(-100) == 0);
    CHECK(s.object->firstRow() == 0);
    const std::string back = s.order();
    CHECK(back.rfind("\"0\"", 0) == 0);
    CHECK(s.object->scrollBy(-100) == 1);
    CHECK(s.order() == back);
    CHECK(s.object->scrollBy(0) == 1);
  }
  // One row may turn more than one node. Going from row 1 to row 2 takes away the label 1 and the
  // divider after it, so 2 comes first; the step to row 6 does the same with 5 and its divider.
  SECTION("a downward scroll never leaves a divider first") {
    for (int row = 1; row <= 6; ++row) {
      CHECK(s.object->scrollBy(1) == 0);
      CHECK(s.order()[0] != '-');
      CHECK(s.object->firstRow() == row);
    }
    CHECK(s.order().rfind("\"6\"", 0) == 0);
  }
  SECTION("a wheel count c scrolls -c rows and clears the pressed states") {
    U_map* button = s.dom->findNodeWithTag(nodeChildAt(s.items, 0), S::button.get());
    s.dom->addClass(button, S::pressed.get());
    s.wheel(1, s.items);  // at the top already: nothing moves, pressed stays
    CHECK(s.object->firstRow() == 0);
    CHECK(nodeHasClass(button, S::pressed.get()));
    // A count of -2 moves two rows down, which puts the pressed item out of view. Its pressed
    // class is taken off with the move, so no item keeps a highlight the pointer no longer gives
    // it.
    s.wheel(-2, s.items);
    CHECK(s.object->firstRow() == 2);
    CHECK_FALSE(nodeHasClass(button, S::pressed.get()));
    s.wheel(1, s.items);
    CHECK(s.object->firstRow() == 1);
  }
  // The first event has no modifiers and is answered with a true value; the second is complete but
  // names an item instead of the items node. Neither moves the first row.
  SECTION("events without modifiers or over other nodes change nothing") {
    U_val event = U_val::newMap();
    event.getMapZ()->setAtKey(S::eventType.get(), U_val(S::scrollWheelDelta.get()));
    U_val args = U_val::newArray({event});
    CHECK(s.object->handleDomEventOptionalArgs(args.getArrayZ()).isTruthy());
    s.wheel(-2, nodeChildAt(s.items, 0));
    CHECK(s.object->firstRow() == 0);
  }
}

namespace {

// A menu platform that reads the application folder's style sheets (the
// source tree's), so the menu's document is laid out as on the screen.
class SheetReadingPlatform : public MenuTestPlatform {
 public:
  std::u16string appDirectory;
  // The pointer leads into the member string, so the folder has to be set before a menu is opened
  // and must not change while the pointer is in use.
  const char16_t* appDirectoryPath() override { return appDirectory.c_str(); }
  // Names the base interface explicitly, which passes over whatever the test platform between them
  // does with file reads.
  int newReadBinaryFile(uint8_t** outBytes, uint32_t* outLength, const char16_t* pathname) override {
    return K_platformApi::newReadBinaryFile(outBytes, outLength, pathname);
  }
};

struct LaidOutMenus {
  K_platformHolder<SheetReadingPlatform> platform{new SheetReadingPlatform()};
  U_evaluator* ev = new U_evaluator();

  LaidOutMenus() {
    // Finds the folder through a file known to lie directly in it, then cuts off the slash and the
    // name, six characters together.
    std::string folder = sourceTreeFile("k_sig");
    REQUIRE(folder.size() > 6);
    folder.resize(folder.size() - 6);  // without "/k_sig"
    platform->appDirectory = std::u16string(folder.begin(), folder.end());
    platform->monitors = {{0, 0, 1280, 1024}};
    platform->setScreenDpi(96);
    ev->setVariable(S::platform_, U_val(static_cast<void*>(platform.get())), false);
    ev->definePlatformFunctions();
    K_dialog::installOperations();
  }
  ~LaidOutMenus() { ev->release(); }
  LaidOutMenus(const LaidOutMenus&) = delete;
  LaidOutMenus& operator=(const LaidOutMenus&) = delete;
};

// One drawn text of the menu: the label and its place (points; the window
// records pixels).
struct DrawnText {
  std::string text;
  double x, y;
};

// Takes only the operations from the given index on, so that a caller can leave out what was drawn
// earlier. Operations with fewer than three arguments carry no label with a place and are skipped.
std::vector<DrawnText> drawnTexts(K_nullWindow* w, int32_t from) {
  std::vector<DrawnText> out;
  const double toPoints = 72 / w->pixelsPerInch();
  for (int32_t i = from; i < w->renderOpCount(u"addContentRenderOp"); ++i) {
    U_array* op = w->renderOpArguments(u"addContentRenderOp", i);
    if (!op || op->length() < 3) continue;
    out.push_back({op->valAtIndex(0).toStdString(), op->doubleAtIndex(1) * toPoints, op->doubleAtIndex(2) * toPoints});
  }
  return out;
}

}  // namespace

TEST_CASE("A menu's rows are laid out across its body and draw their labels", "[dialog][menu][scroll]") {
  LaidOutMenus m;
  struct Case {
    const char* name;
    int items;
    const char16_t* place;
    int shownRows;  // the rows the window has room for
  };
  // The window has room for every row only in the first case. Without the vertical adjustment the
  // second menu stays at 900 and loses rows; with it the third moves up to 64 and shows 27.
  const Case cases[] = {
      {"a menu with room for its rows", 5, u" :x 100 :y 100", 5},
      // 900 pixels from the top leave 60 for rows of 33: one row, scrolled.
      {"a menu cut short below its point", 12, u" :x 100 :y 900", 1},
      {"a menu taller than its monitor", 40, u" :x 100 :y 500 :adjustVerticalIfNecessary true", 27},
  };
  for (const Case& c : cases) {
    INFO(c.name);
    std::u16string items;
    for (int i = 0; i < c.items; ++i) {
      const std::string label = "Row " + std::to_string(i);
      items += u"[\"" + std::u16string(label.begin(), label.end()) + u"\" false false r [x]]";
    }
    const std::u16string args =
        u"[[" + items + u"] :nudgeAndFlip false :dividerHeightPrp 1 :menuItemHeightRemp 2.5" + c.place + u"]";
    U_val list = U::read(args.c_str());
    U_val menu = K_dialog::openContextMenu(m.platform.get(), m.ev, list.getArrayZ());
    K_nullWindow* w = dynamic_cast<K_nullWindow*>(windowOf(menu));
    REQUIRE(w);
    // The window renders at the platform's resolution, as on the screen.
    w->pixelsPerInch_ = 96;
    K_domApi* dom = w->dom();
    const bool scrolls = c.shownRows < c.items;
    CHECK(bool(dom->findNodeWithClass(nullptr, S::vertScrollBar.get())) == scrolls);
    // The window keeps its record of drawing operations, so the count before the update marks
    // where this layout's texts begin.
    const int32_t textsBefore = w->renderOpCount(u"addContentRenderOp");
    REQUIRE(w->testAndUpdateContent() == Ok);

    // The body in points: the window's pixels at its own resolution.
    const glm::dvec2 body = w->clientRect() * 72.0 / w->pixelsPerInch();
    // The bar takes 14 points from the items' width. Since a scrolling window is made 19 pixels
    // wider, 419 instead of 400, its items stay about as wide as in a menu that fits: 314.25 - 14
    // is 300.25 points.
    const double barWidth = scrolls ? 14 : 0;
    U_map* itemsNode = itemsDiv(dom);
    glm::dvec2 at, size;
    REQUIRE(nodeBorderBoxRect(itemsNode, &at, &size, 1) == Ok);
    CHECK(size.x == Approx(body.x - barWidth));
    // The items' panel (the body, for a menu that fits) is the window's
    // height: what lies below it is cut off, never scrolled by the window.
    REQUIRE(nodeBorderBoxRect(nodeParent(itemsNode), &at, &size, 1) == Ok);
    CHECK(size.y == Approx(body.y));
    if (scrolls) {
      U_map* bar = dom->findNodeWithClass(nullptr, S::vertScrollBar.get());
      REQUIRE(nodeBorderBoxRect(bar, &at, &size, 1) == Ok);
      CHECK(at.x == Approx(body.x - barWidth));
      CHECK(size.y == Approx(body.y));
    }
    // Every row the window shows spans the items and has its label inside
    // the rows' area; the first row beyond them lies below the window.
    const std::vector<DrawnText> texts = drawnTexts(w, textsBefore);
    // Runs one row past those shown, to check that it starts at or below the window's lower edge;
    // a menu that fits has no such row and ends at its last item. The half point of slack in both
    // checks allows for rounding.
    for (int row = 0; row <= c.shownRows && row < c.items; ++row) {
      INFO("row " << row);
      U_map* button = dom->findNodeWithTag(nodeChildAt(itemsNode, uint32_t(row)), S::button.get());
      REQUIRE(nodeBorderBoxRect(button, &at, &size, 1) == Ok);
      if (row == c.shownRows) {
        CHECK(at.y >= body.y - 0.5);
        continue;
      }
      CHECK(at.x == Approx(0));
      CHECK(size.x == Approx(body.x - barWidth));
      CHECK(at.y + size.y <= body.y + 0.5);
      const std::string label = "Row " + std::to_string(row);
      bool drawn = false;
      for (const DrawnText& t : texts)
        drawn = drawn || (t.text == label && t.x > at.x && t.x < at.x + size.x && t.y >= at.y && t.y < at.y + size.y);
      // The label stands in the middle of its row (the menu's text is 10
      // points high), not at its top.
      for (const DrawnText& t : texts)
        if (t.text == label) CHECK(std::abs((t.y - at.y) - (size.y - 10) / 2) <= 1.5);
      CHECK(drawn);
    }
  }
}

namespace {

// A menu worked with its keys: each key goes to the menu's window as the
// display sends it, through the document to the menu's body.
struct KeyedMenu {
  // The platform and evaluator must come before the menu, because the constructor opens the menu
  // with them, and because the menu then goes first at the end.
  Menus m;
  U_val menu;

  explicit KeyedMenu(const char16_t* args) : menu(m.open(args)) { REQUIRE(domOf(menu)); }
  // Takes the window as an argument so that a sub-menu can be given keys too; the member of the
  // same name sends to the top menu.
  static void key(const U_val& window, int32_t code) {
    K_platformEvent e;
    e.type = K_platformEvent::TypeSpecialKey;
    e.x = code;
    e.y = 1;
    e.extra1 = 1;
    REQUIRE(K_nullWindow::sendTestEvent(dynamic_cast<K_nullWindow*>(windowOf(window)), e) == Ok);
  }
  void key(int32_t code) { key(menu, code); }
  // The label of the highlighted item, "" when none is.
  static std::string highlighted(const U_val& window) {
    K_subMenuManagerObject* manager = K_subMenuManagerObject::of(domOf(window));
    REQUIRE(manager);
    U_map* button = manager->highlightedButton();
    if (!button) return "";
    U_map* text = domOf(window)->findNodeWithClass(button, U::internSymbol(u"k_text"));
    U_map* run = text ? nodeFirstChild(text) : nullptr;
    // A highlighted button without a text answers "?", so it cannot be mistaken for no highlight.
    // Labels come with their quotation marks, as in the expected values below.
    return run ? stringified(run->valAtKey(U::internSymbol(u"data"))) : "?";
  }
  std::string highlighted() const { return highlighted(menu); }
  // What the chosen item's action set, in the evaluator its document's
  // input runs with ("" when none ran).
  static std::string chosen(const U_val& window) {
    K_domApi* dom = domOf(window);
    // The event evaluator is asked first and the document's own only when there is none, because
    // the action sets its variable where the input was run.
    U_evaluator* ev = dom->eventEvaluator() ? dom->eventEvaluator() : dom->evaluator();
    U_val out;
    if (ev) ev->lookup(&out, U::internSymbol(u"chosen_"));
    return out.isDefined() ? stringified(out) : "";
  }
  std::string chosen() const { return chosen(menu); }
};

constexpr int32_t kUp = 38, kDown = 40, kLeft = 37, kRight = 39, kReturn = 13, kEscape = 27;

// As child nodes these are Alpha at 0, the divider at 1, Grey at 2, Gamma at 3 and More at 4;
// tests reach Grey by its index. The sub-menu starts with a disabled item, so its first enabled
// item is not simply its first.
const char16_t* kKeyedItems =
    u"[[[\"Alpha\" false false a [setq chosen_ \"alpha\"]] [separator] [\"Grey\" true false g [setq chosen_ \"grey\"]]"
    u" [\"Gamma\" false false c [setq chosen_ \"gamma\"]]"
    u" [\"More\" false false m [children :widthPoints 140 [\"Off\" true false o [setq chosen_ \"off\"]]"
    u" [\"Sub\" false false s [setq chosen_ \"sub\"]]]]]"
    u" :x 400 :y 300 :dividerHeightPrp 1 :menuItemHeightRemp 2.5]";

}  // namespace

TEST_CASE("The arrow keys move a menu's highlight over its enabled items, wrapping", "[dialog][menu][keys]") {
  KeyedMenu k(kKeyedItems);
  CHECK(k.highlighted() == "");
  struct Step {
    int32_t key;
    const char* highlighted;
  };
  // The divider and the grey item are stepped over both ways.
  const Step steps[] = {{kDown, "\"Alpha\""}, {kDown, "\"Gamma\""}, {kDown, "\"More\""}, {kDown, "\"Alpha\""},
                        {kUp, "\"More\""},    {kUp, "\"Gamma\""},   {kUp, "\"Alpha\""}};
  for (const Step& s : steps) {
    k.key(s.key);
    CHECK(k.highlighted() == s.highlighted);
  }
  SECTION("Up first takes the last item") {
    KeyedMenu fresh(kKeyedItems);
    fresh.key(kUp);
    CHECK(fresh.highlighted() == "\"More\"");
  }
  SECTION("the keys take over from the pointer's row, and one row is highlighted") {
    K_domApi* dom = domOf(k.menu);
    U_map* grey = dom->findNodeWithTag(nodeChildAt(itemsDiv(dom), 2), S::button.get());
    // Puts the pointer's mark on Grey while the keys have Alpha highlighted. The next key must
    // clear that mark as well as move on, or two rows would look chosen.
    dom->addClass(grey, S::pressed.get());
    k.key(kDown);
    CHECK(k.highlighted() == "\"Gamma\"");
    CHECK_FALSE(nodeHasClass(grey, S::pressed.get()));
  }
}

TEST_CASE("Return chooses the highlighted item as a click does; a grey one or none chooses nothing",
          "[dialog][menu][keys]") {
  struct Case {
    const char* name;
    std::vector<int32_t> keys;
    bool pointerOnGrey;
    const char* chosen;
  };
  const Case cases[] = {
      {"the first item", {kDown, kReturn}, false, "\"alpha\""},
      {"past the grey item", {kDown, kDown, kReturn}, false, "\"gamma\""},
      {"nothing highlighted", {kReturn}, false, ""},
      {"the grey item under the pointer", {kReturn}, true, ""},
  };
  for (const Case& c : cases) {
    INFO(c.name);
    KeyedMenu k(kKeyedItems);
    // The pointer can mark a disabled item, which the arrow keys cannot reach, so this case sets
    // the class directly. Return must then look at whether the item is enabled, not just at
    // whether one is marked.
    if (c.pointerOnGrey) {
      K_domApi* dom = domOf(k.menu);
      dom->addClass(dom->findNodeWithTag(nodeChildAt(itemsDiv(dom), 2), S::button.get()), S::pressed.get());
    }
    for (int32_t key : c.keys) k.key(key);
    CHECK(k.chosen() == c.chosen);
  }
}

TEST_CASE("Escape closes a top menu; Left there does nothing", "[dialog][menu][keys]") {
  KeyedMenu k(kKeyedItems);
  k.key(kDown);
  k.key(kLeft);
  CHECK_FALSE(windowOf(k.menu)->closed());
  CHECK(k.highlighted() == "\"Alpha\"");
  k.key(kEscape);
  // The test's value still holds the window, so its closed state can be read after Escape.
  CHECK(windowOf(k.menu)->closed());
}

TEST_CASE("A menu worked with keys goes with its window, its timer too", "[dialog][menu][keys]") {
  // The three key lists leave the menu in different states: an item highlighted, the sub-menu of
  // More opened by Right, and a Left sent to the top menu after that. In each state, dropping the
  // top window must take every timer with it.
  for (const std::vector<int32_t>& keys : {std::vector<int32_t>{kDown}, {kUp, kRight}, {kUp, kRight, kLeft}}) {
    INFO(keys.size() << " keys");
    KeyedMenu k(kKeyedItems);
    for (int32_t key : keys) k.key(key);
    k.m.platform->tick(10.0);
    k.menu = U_val();
    CHECK(k.m.platform->timers.empty());
  }
}

TEST_CASE("Right opens a sub-menu at once on its first enabled item; Left or Escape there goes back",
          "[dialog][menu][keys]") {
  for (int32_t back : {kLeft, kEscape}) {
    INFO("back with " << back);
    KeyedMenu k(kKeyedItems);
    K_subMenuManagerObject* top = K_subMenuManagerObject::of(domOf(k.menu));
    REQUIRE(top);
    k.m.platform->tick(10.0);
    // Right on an item without a sub-menu opens nothing.
    k.key(kDown);
    k.key(kRight);
    CHECK_FALSE(top->openSubMenu().isDefined());
    k.key(kUp);  // More
    // Highlighted by a key, the parent waits for a key: no hover opening.
    k.m.platform->tick(10.2);
    k.m.platform->tick(10.4);
    CHECK_FALSE(top->openSubMenu().isDefined());
    k.key(kRight);
    U_val sub = top->openSubMenu();
    REQUIRE(windowOf(sub));
    CHECK(KeyedMenu::highlighted(sub) == "\"Sub\"");
    // The sub-menu knows its parent by the window's id, which is the link between the two managers
    // that this line checks.
    CHECK(K_subMenuManagerObject::of(domOf(sub))->parentMenuWindowId() == windowOf(k.menu)->id());
    // Return in the sub-menu chooses its item.
    SECTION("Return there chooses") {
      KeyedMenu::key(sub, kReturn);
      CHECK(KeyedMenu::chosen(sub) == "\"sub\"");
    }
    SECTION("back to the parent, which stays open with its item highlighted") {
      KeyedMenu::key(sub, back);
      CHECK(windowOf(sub)->closed());
      CHECK_FALSE(windowOf(k.menu)->closed());
      // The test gives up its own hold on the closed window first. The tick after it then shows
      // that the parent's manager no longer counts the sub-menu as open, while More keeps its
      // highlight.
      sub = U_val();
      k.m.platform->tick(10.5);
      CHECK_FALSE(top->openSubMenu().isDefined());
      CHECK(k.highlighted() == "\"More\"");
      // It does not open again by itself, only by a key.
      k.m.platform->tick(11.0);
      CHECK_FALSE(top->openSubMenu().isDefined());
      // On an item with a sub-menu Return works as Right does and opens it, instead of running an
      // action.
      k.key(kReturn);
      CHECK(top->openSubMenu().isDefined());
    }
  }
}

TEST_CASE("The highlight scrolls a menu cut short to its row", "[dialog][menu][keys][scroll]") {
  // 900 pixels from the top leave room for one row of 33.
  std::u16string items;
  for (int i = 0; i < 5; ++i) items += u"[\"Row " + std::u16string(1, char16_t(u'0' + i)) + u"\" false false r [x]]";
  const std::u16string args =
      u"[[" + items + u"] :nudgeAndFlip false :dividerHeightPrp 1 :menuItemHeightRemp 2.5 :x 100 :y 900]";
  KeyedMenu k(args.c_str());
  K_contextMenuObject* scroll = K_contextMenuObject::ofItems(itemsDiv(domOf(k.menu)));
  REQUIRE(scroll);
  REQUIRE(scroll->visibleRows() == 1);
  struct Step {
    int32_t key;
    const char* highlighted;
    int32_t firstRow;
  };
  // With one visible row the first row must equal the highlighted one after every key. The last
  // step wraps from row 0 to row 4, so the menu jumps over its whole range in one move.
  const Step steps[] = {{kDown, "\"Row 0\"", 0}, {kDown, "\"Row 1\"", 1}, {kDown, "\"Row 2\"", 2},
                        {kUp, "\"Row 1\"", 1},   {kUp, "\"Row 0\"", 0},   {kUp, "\"Row 4\"", 4}};
  for (const Step& s : steps) {
    k.key(s.key);
    CHECK(k.highlighted() == s.highlighted);
    CHECK(scroll->firstRow() == s.firstRow);
  }
}

TEST_CASE("The menu's tick keeps the keys' highlight while its row stays pressed, in a scrolled menu too",
          "[dialog][menu][keys][scroll]") {
  // Five sub-menu parents. From 900 pixels down only one row fits: the
  // highlight scrolls the menu, which turns its item nodes by the first row.
  std::u16string items;
  for (int i = 0; i < 5; ++i)
    items += u"[\"Row " + std::u16string(1, char16_t(u'0' + i)) +
             u"\" false false r [children :widthPoints 140 [\"Sub\" false false s [x]]]]";
  for (const bool cut : {false, true}) {
    INFO((cut ? "cut short" : "whole"));
    const std::u16string args = u"[[" + items +
                                u"] :nudgeAndFlip false :dividerHeightPrp 1 :menuItemHeightRemp 2.5 :x 100 :y " +
                                (cut ? u"900]" : u"300]");
    KeyedMenu k(args.c_str());
    K_domApi* dom = domOf(k.menu);
    K_subMenuManagerObject* manager = K_subMenuManagerObject::of(dom);
    REQUIRE(manager);
    // Three steps down reach row 2. In the menu cut short the item nodes have turned by two, so
    // row 2 is now child 0, while in the whole menu it is still child 2; the manager has to
    // recognise its item in both.
    for (int i = 0; i < 3; ++i) k.key(kDown);
    REQUIRE(k.highlighted() == "\"Row 2\"");
    if (cut) {
      K_contextMenuObject* scroll = K_contextMenuObject::ofItems(itemsDiv(dom));
      REQUIRE(scroll);
      REQUIRE(scroll->firstRow() == 2);
    }
    // Highlighted by the keys, the parent waits for a key however many
    // ticks pass.
    double now = 10.0;
    // The ticks cover a whole second, ten times the hover delay. The clock variable lives outside
    // the loop so that the ticks further down go on from it and time never runs backwards.
    for (; now < 11.0; now += 0.05) k.m.platform->tick(now);
    CHECK_FALSE(manager->openSubMenu().isDefined());
    CHECK(k.highlighted() == "\"Row 2\"");
    // The pointer takes the highlight to another row: the keys let go, and
    // that row's sub-menu opens after the hover delay.
    U_map* keyed = manager->highlightedButton();
    U_map* other = nullptr;
    for (uint32_t i = 0; !other && i < nodeNumChildren(itemsDiv(dom)); ++i) {
      U_map* button = dom->findNodeWithTag(nodeChildAt(itemsDiv(dom), i), S::button.get());
      // Takes the first button that is not the highlighted one. In the whole menu that is child 0;
      // in the one cut short child 0 is the highlighted row itself, so it is the next child.
      if (button != keyed) other = button;
    }
    REQUIRE(other);
    // Moves the mark as the pointer would, off the old row before onto the new. Once its row is no
    // longer pressed the keys' hold ends, and half a second of ticks is ample for the 100 ms of
    // hover.
    dom->removeClass(keyed, S::pressed.get());
    dom->addClass(other, S::pressed.get());
    for (const double end = now + 0.5; now < end; now += 0.05) k.m.platform->tick(now);
    CHECK(manager->openSubMenu().isDefined());
  }
}
