// The menu bar on the display: drawn above the client area, which it makes
// shorter; chosen with the pointer and with keys; grey items choose nothing.
#include <catch.hpp>

#include "display_test_support.h"
#include "u/text/u_reader.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

namespace {

// A window of 400 x 300 client pixels at (60, 60) with the bar "File" (Open,
// a separator, Quit with a shortcut) and "Edit" (a grey Cut, a checked Wrap).
struct MenuWindow {
  DisplayPlatform& platform;
  K_win32WindowApi* window = nullptr;
  EventRecorder recorder;
  U_symbol* open = U::internSymbol(u"open");
  U_symbol* quit = U::internSymbol(u"quit");
  U_symbol* cut = U::internSymbol(u"cut");
  U_symbol* wrap = U::internSymbol(u"wrap");

  explicit MenuWindow(DisplayPlatform& p) : platform(p) {
    window = static_cast<K_win32WindowApi*>(platform.createWindow(false, 0, nullptr));
    REQUIRE(window != nullptr);
    window->setClientPos({60, 60});
    window->setClientRect({400, 300});
    window->setVisible(true);
    window->addEventHandlerObject(&recorder);
    REQUIRE(platform.waitFor([&] { return window->hasFocus(); }));
  }
  ~MenuWindow() {
    window->removeEventHandlerObject(&recorder);
    releaseWindows({window});
  }
  void buildBar() {
    U_symbol* bar = S::k_menuBar.get();
    U_symbol* file = U::internSymbol(u"file");
    U_symbol* edit = U::internSymbol(u"edit");
    U_val quitKey = U_val::newArray({U_val(u"control"), U_val(u"q")});
    int32_t menu = 0;
    REQUIRE(window->newMenu(&menu, bar) == Ok);
    REQUIRE(window->appendSubMenu(bar, u"File", false, file) == Ok);
    REQUIRE(window->appendMenuItem(file, u"Open", false, false, open, nullptr, u"Shift", u"Space") == Ok);
    REQUIRE(window->appendMenuItemSeparator(file) == Ok);
    REQUIRE(window->appendMenuItem(file, u"Quit", false, false, quit, quitKey.getArrayZ(), u"Shift", u"Space") == Ok);
    REQUIRE(window->appendSubMenu(bar, u"Edit", false, edit) == Ok);
    REQUIRE(window->appendMenuItem(edit, u"Cut", true, false, cut, nullptr, nullptr, nullptr) == Ok);
    REQUIRE(window->appendMenuItem(edit, u"Wrap", false, true, wrap, nullptr, nullptr, nullptr) == Ok);
    REQUIRE(window->setRootMenu(menu) == Ok);
    REQUIRE(window->releaseMenu(&menu) == Ok);
  }
  void clickAt(const int32_t* rect) { REQUIRE(clickOnScreen(rect[0] + rect[2] / 2, rect[1] + rect[3] / 2) == 0); }
  void clickBarCell(int32_t index) {
    int32_t rect[4];
    REQUIRE(window->menuBarCellOnScreen(index, rect) == Ok);
    clickAt(rect);
  }
  // Clicks the row of the first drop-down once it is open.
  void clickRow(int32_t row) {
    int32_t rect[4];
    REQUIRE(platform.waitFor([&] { return window->dropDownRowOnScreen(0, row, rect) == Ok; }));
    clickAt(rect);
  }
  std::vector<U_symbol*> chosen() const {
    std::vector<U_symbol*> out;
    for (const K_platformEvent& e : recorder.ofType(7)) out.push_back(K_win32WindowApi::menuCommandSymbol(e));
    return out;
  }
};

}  // namespace

TEST_CASE("a menu bar above the grey client area, which it makes shorter", "[display][menus]") {
  requireDisplay();
  DisplayPlatform platform;
  MenuWindow w(platform);
  REQUIRE(w.window->clientRect() == glm::dvec2(400, 300));
  w.recorder.events.clear();
  w.buildBar();
  CHECK(w.window->menuBarHeight() == K_win32WindowApi::kMenuBarHeight);
  CHECK(w.window->clientRect() == glm::dvec2(400, 300 - K_win32WindowApi::kMenuBarHeight));
  CHECK(w.recorder.count(15) == 1);
  int32_t file[4];
  REQUIRE(w.window->menuBarCellOnScreen(0, file) == Ok);
  CHECK(file[0] == 60);
  CHECK(file[1] == 60);
  // The bar's strip and the client area's grey, once painted.
  Screenshot shot;
  platform.settle();
  CHECK(platform.waitFor([&] {
    shot = screenshot("menu_bar");
    return shot.at(260, 200) == 0xF0F0F0 && shot.at(300, 65) == 0xF8F8F8;
  }));
  // The label's ink: some pixel of the "File" cell is dark.
  bool ink = false;
  for (int x = file[0]; x < file[0] + file[2] && !ink; ++x)
    for (int y = file[1] + 4; y < file[1] + 16 && !ink; ++y) ink = shot.at(x, y) >= 0 && shot.at(x, y) < 0x808080;
  CHECK(ink);
  // Without the bar the client area is whole again.
  CHECK(w.window->setRootMenu(0) == Ok);
  CHECK(w.window->menuBarHeight() == 0);
  CHECK(w.window->clientRect() == glm::dvec2(400, 300));
  CHECK(w.recorder.count(15) == 2);
  U_symbol* key = nullptr;
  CHECK(w.window->rootMenuSymbol(&key) == 1);
}

TEST_CASE("clicking File then Open sends 12, then 7 with open", "[display][menus]") {
  requireDisplay();
  DisplayPlatform platform;
  MenuWindow w(platform);
  w.buildBar();
  w.recorder.events.clear();
  w.clickBarCell(0);
  REQUIRE(platform.waitFor([&] { return w.window->openDropDownCount() == 1; }));
  CHECK(w.recorder.count(12) == 1);
  screenshot("menu_open");
  w.clickRow(0);
  REQUIRE(platform.waitFor([&] { return w.recorder.count(7) == 1; }));
  CHECK((w.chosen() == std::vector<U_symbol*>{w.open}));
  CHECK(w.window->openDropDownCount() == 0);
  // 12 came before 7.
  CHECK(w.recorder.events.front().type == 12);
}

TEST_CASE("a grey item and a separator send nothing; Escape closes the menu", "[display][menus]") {
  requireDisplay();
  DisplayPlatform platform;
  MenuWindow w(platform);
  w.buildBar();
  w.clickBarCell(1);
  REQUIRE(platform.waitFor([&] { return w.window->openDropDownCount() == 1; }));
  platform.settle();
  screenshot("menu_edit");
  w.clickRow(0);  // Cut, grey
  w.clickRow(0);
  REQUIRE(command("xdotool key Escape") == 0);
  REQUIRE(platform.waitFor([&] { return w.window->openDropDownCount() == 0; }));
  w.clickBarCell(0);
  w.clickRow(1);  // the separator
  REQUIRE(command("xdotool key Escape") == 0);
  REQUIRE(platform.waitFor([&] { return w.window->openDropDownCount() == 0 && w.recorder.count(12) == 2; }));
  CHECK(w.recorder.count(7) == 0);
}

TEST_CASE("keys choose in an open menu; the test hook chooses by id", "[display][menus]") {
  requireDisplay();
  DisplayPlatform platform;
  MenuWindow w(platform);
  w.buildBar();
  w.clickBarCell(1);
  REQUIRE(platform.waitFor([&] { return w.window->openDropDownCount() == 1; }));
  // Left from Edit wraps to File, which opens on Open as a drop-down the
  // keys reach does; Down passes the separator on the way to Quit.
  REQUIRE(command("xdotool key Left Down Return") == 0);
  REQUIRE(platform.waitFor([&] { return w.recorder.count(7) == 1; }));
  CHECK((w.chosen() == std::vector<U_symbol*>{w.quit}));
  // In Edit, Down passes over the grey Cut to Wrap.
  w.clickBarCell(1);
  REQUIRE(platform.waitFor([&] { return w.window->openDropDownCount() == 1; }));
  REQUIRE(command("xdotool key Down Return") == 0);
  REQUIRE(platform.waitFor([&] { return w.recorder.count(7) == 2; }));
  CHECK((w.chosen() == std::vector<U_symbol*>{w.quit, w.wrap}));
  // Ids count menus and items alike: the menu 1, Open 2, Quit 3, Cut 4, Wrap 5.
  CHECK(w.window->chooseMenuItem(5) == Ok);
  CHECK(w.window->chooseMenuItem(99) == 1);
  CHECK((w.chosen() == std::vector<U_symbol*>{w.quit, w.wrap, w.wrap}));
}

// ---- A bar rebuilt while one of its menus is open --------------------------------------------------
//
// The application builds its bar again, as a new root menu, whenever what
// its menus show may have changed, and that may be on the turn after a
// person opened a menu: the open menu stays open, showing the new items,
// while its title is still on the bar.

namespace {

// The bar of an item list text ([label grey checked id [children ...]]),
// shown by the call the application's menus make on each refresh.
void showBar(K_win32WindowApi* window, const char16_t* text) {
  U_val items = U::read(text);
  REQUIRE(items.isArray());
  bool error = true;
  K_windowApi::setMenuBarItems(window, &error, items.getArrayZ(), nullptr, nullptr);
  REQUIRE_FALSE(error);
}

// File (Open, Recent > [One], a separator, Quit) and Edit (a grey Cut, Wrap).
const char16_t kBar[] =
    u"[[\"File\" false false file [children [\"Open\" false false open] "
    u"[\"Recent\" false false recent [children [\"One\" false false one]]] [separator] [\"Quit\" false false quit]]] "
    u"[\"Edit\" false false edit [children [\"Cut\" true false cut] [\"Wrap\" false false wrap]]]]";

int32_t dropDownRows(K_win32WindowApi* window, int32_t level) {
  int32_t rows = 0, rect[4];
  while (window->dropDownRowOnScreen(level, rows, rect) == Ok) ++rows;
  return rows;
}

}  // namespace

TEST_CASE("a bar rebuilt while File is open keeps File open as long as the bar has it", "[display][menus]") {
  requireDisplay();
  struct Rebuild {
    const char* what;
    const char16_t* bar;
    // The open drop-down's title on the new bar and its rows; -1 when the
    // menus close.
    int32_t title;
    int32_t rows;
  };
  const Rebuild rebuilds[] = {
      {"the same bar again", kBar, 0, 4},
      {"File with a new item in the middle",
       u"[[\"File\" false false file [children [\"Open\" false false open] [\"Save\" false false save] "
       u"[\"Save as\" false false saveAs] [separator] [\"Quit\" false false quit]]] "
       u"[\"Edit\" false false edit [children [\"Cut\" true false cut] [\"Wrap\" false false wrap]]]]",
       0, 5},
      {"File renamed and moved after a new title",
       u"[[\"View\" false false view [children [\"Zoom\" false false zoom]]] "
       u"[\"Fichier\" false false file [children [\"Open\" false false open] [\"Quit\" false false quit]]]]",
       1, 2},
      {"File gone", u"[[\"Edit\" false false edit [children [\"Wrap\" false false wrap]]]]", -1, 0},
      {"File grey", u"[[\"File\" true false file [children [\"Open\" false false open]]]]", -1, 0},
      {"another title where File was", u"[[\"Help\" false false help [children [\"About\" false false about]]]]", -1,
       0},
  };
  for (const Rebuild& rebuild : rebuilds) {
    SECTION(rebuild.what) {
      DisplayPlatform platform;
      MenuWindow w(platform);
      showBar(w.window, kBar);
      w.recorder.events.clear();
      w.clickBarCell(0);
      REQUIRE(platform.waitFor([&] { return w.window->openDropDownCount() == 1; }));
      platform.settle();
      showBar(w.window, rebuild.bar);
      platform.settle();
      if (rebuild.title < 0) {
        CHECK(w.window->openDropDownCount() == 0);
        // A click in the client area is the window's own again.
        REQUIRE(clickOnScreen(260, 200) == 0);
        CHECK(platform.waitFor([&] { return w.recorder.count(K_platformEvent::TypeButtonDown) == 1; }));
        CHECK(w.window->openDropDownCount() == 0);
        continue;
      }
      REQUIRE(w.window->openDropDownCount() == 1);
      CHECK(dropDownRows(w.window, 0) == rebuild.rows);
      screenshot("menu_rebuilt");
      // Below its title's cell on the new bar, on the screen as the layer
      // says it is.
      int32_t cell[4], row[4];
      REQUIRE(w.window->menuBarCellOnScreen(rebuild.title, cell) == Ok);
      REQUIRE(w.window->dropDownRowOnScreen(0, 0, row) == Ok);
      CHECK(row[0] == cell[0]);
      CHECK(row[1] == cell[1] + cell[3] + 1);
      // The window there is the drop-down, as wide as its rows.
      K_linuxDisplay* display = K_linuxDisplay::shared();
      CHECK(platform.waitFor([&] {
        int32_t x = 0, y = 0, width = 0, height = 0;
        K_linuxWindowHandle at = display->windowAtPoint(row[0] + row[2] / 2, row[1] + row[3] / 2);
        return at && display->windowGeometry(at, &x, &y, &width, &height) && x == row[0] && y == row[1] - 1 &&
               width == row[2];
      }));
      // The menu opened once: no second menu-loop event.
      CHECK(w.recorder.count(12) == 1);
      // Its first row chooses the new bar's item.
      w.clickRow(0);
      REQUIRE(platform.waitFor([&] { return w.recorder.count(7) == 1; }));
      CHECK((w.chosen() == std::vector<U_symbol*>{w.open}));
    }
  }
}

TEST_CASE("a bar rebuilt under an open sub-menu keeps the keys' place in it", "[display][menus]") {
  requireDisplay();
  U_symbol* one = U::internSymbol(u"one");
  struct Rebuild {
    const char* what;
    const char16_t* bar;
    // The open drop-downs after it, the row of Recent in File (-1 when
    // gone), then the keys and what they choose.
    int32_t open;
    int32_t recentRow;
    const char* keys;
    bool choosesOne;
  };
  const Rebuild rebuilds[] = {
      {"Recent with a new first item",
       u"[[\"File\" false false file [children [\"Open\" false false open] "
       u"[\"Recent\" false false recent [children [\"Two\" false false two] [\"One\" false false one]]] "
       u"[separator] [\"Quit\" false false quit]]]]",
       2, 1, "Return", true},
      {"Recent moved down",
       u"[[\"File\" false false file [children [\"Open\" false false open] [\"Save\" false false save] "
       u"[\"Recent\" false false recent [children [\"One\" false false one]]]]]]",
       2, 2, "Return", true},
      {"Recent gone",
       u"[[\"File\" false false file [children [\"Open\" false false open] [\"Quit\" false false quit]]]]", 1, -1,
       "Down Return", false},
      {"Recent grey",
       u"[[\"File\" false false file [children [\"Open\" false false open] "
       u"[\"Recent\" true false recent [children [\"One\" false false one]]]]]]",
       1, 1, "Up Return", false},
  };
  for (const Rebuild& rebuild : rebuilds) {
    SECTION(rebuild.what) {
      DisplayPlatform platform;
      MenuWindow w(platform);
      showBar(w.window, kBar);
      w.clickBarCell(0);
      REQUIRE(platform.waitFor([&] { return w.window->openDropDownCount() == 1; }));
      // Down to Recent, whose sub-menu opens, then down in it to One.
      REQUIRE(command("xdotool key Down Down Down") == 0);
      REQUIRE(platform.waitFor([&] { return w.window->openDropDownCount() == 2; }));
      platform.settle();
      w.recorder.events.clear();
      showBar(w.window, rebuild.bar);
      platform.settle();
      REQUIRE(w.window->openDropDownCount() == rebuild.open);
      if (rebuild.open == 2) {
        // Beside Recent's row, where it is now.
        int32_t recent[4], first[4];
        REQUIRE(w.window->dropDownRowOnScreen(0, rebuild.recentRow, recent) == Ok);
        REQUIRE(w.window->dropDownRowOnScreen(1, 0, first) == Ok);
        CHECK(first[0] == recent[0] + recent[2] - 2);
        CHECK(first[1] == recent[1] + 1);
      }
      REQUIRE(command(std::string("xdotool key ") + rebuild.keys) == 0);
      REQUIRE(platform.waitFor([&] { return w.recorder.count(7) == 1; }));
      CHECK((w.chosen() == std::vector<U_symbol*>{rebuild.choosesOne ? one : w.open}));
    }
  }
}
