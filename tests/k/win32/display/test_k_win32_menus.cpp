// The menu bar on the display: drawn above the client area, which it makes
// shorter; chosen with the pointer and with keys; grey items choose nothing.
#include <catch.hpp>

#include "display_test_support.h"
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
