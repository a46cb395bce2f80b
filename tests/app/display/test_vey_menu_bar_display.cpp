// The session menus' bar in a top-level window of the display: the thirteen
// titles drawn along the bar, File's drop-down opened with a click, and
// Save chosen from it reaching the window's handler as the menu command
// menuItemSave. The screenshots are kept as menu_bar.png and menu_file.png
// in the build folder for a person to look at.
#include <catch.hpp>

#include "k/text/k_translate.h"
#include "k/win32/display/display_test_support.h"
#include "menus/menus_test_support.h"
#include "u/value/u_intern.h"

namespace {

// Whether some pixel of the rectangle is dark (a label's ink).
bool hasInk(const Screenshot& shot, const int32_t* rect) {
  for (int x = rect[0]; x < rect[0] + rect[2]; ++x)
    for (int y = rect[1] + 3; y < rect[1] + rect[3] - 3; ++y)
      if (shot.at(x, y) >= 0 && shot.at(x, y) < 0x808080) return true;
  return false;
}

int differingPixels(const Screenshot& a, const Screenshot& b, const int32_t* rect) {
  int n = 0;
  for (int x = rect[0]; x < rect[0] + rect[2]; ++x)
    for (int y = rect[1]; y < rect[1] + rect[3]; ++y) n += a.at(x, y) != b.at(x, y);
  return n;
}

// A shown top-level window of the display with the session menus' bar (no
// translation markers: an empty table), its events recorded.
struct MenuBarWindow {
  // Before the platform, which needs the display.
  K_linuxDisplay* display = requireDisplay();
  DisplayPlatform platform;
  K_win32WindowApi* window = nullptr;
  EventRecorder application;
  menusTest::Menus m;

  MenuBarWindow() {
    window = static_cast<K_win32WindowApi*>(platform.createWindow(false, 0, nullptr));
    REQUIRE(window);
    window->setClientPos({20, 20});
    window->setClientRect({1200, 500});
    window->setVisible(true);
    window->addEventHandlerObject(&application);
    REQUIRE(platform.waitFor([&] { return window->hasFocus(); }));
    m.host.translate = false;
    U_val phrases = U_val::newMap();
    m.host.translations = U_val(false, K_translate::newTranslationTable(phrases.getMapZ()));
    m.host.shownWindow = window;
    m.menus.refresh();
  }
  ~MenuBarWindow() {
    if (!window) return;
    window->removeEventHandlerObject(&application);
    releaseWindows({window});
  }
  MenuBarWindow(const MenuBarWindow&) = delete;
  MenuBarWindow& operator=(const MenuBarWindow&) = delete;
};

}  // namespace

TEST_CASE_METHOD(MenuBarWindow, "the session menus' bar in a window of the display", "[display][menus]") {
  REQUIRE(m.menus.menuBarBuilt());
  REQUIRE(window->menuBarHeight() > 0);

  // Thirteen titles, each with ink in its cell, and no fourteenth.
  platform.settle();
  Screenshot bar;
  int32_t last[4];
  REQUIRE(window->menuBarCellOnScreen(12, last) == Ok);
  CHECK(window->menuBarCellOnScreen(13, last) != Ok);
  CHECK(platform.waitFor([&] {
    bar = screenshot("menu_bar");
    int32_t cell[4];
    for (int32_t i = 0; i < 13; ++i)
      if (window->menuBarCellOnScreen(i, cell) != Ok || !hasInk(bar, cell)) return false;
    return true;
  }));
  command("cp " + bar.path + " menu_bar.png");

  // A click on File opens its drop-down, which changes the picture there.
  int32_t file[4];
  REQUIRE(window->menuBarCellOnScreen(0, file) == Ok);
  REQUIRE(clickOnScreen(file[0] + file[2] / 2, file[1] + file[3] / 2) == 0);
  REQUIRE(platform.waitFor([&] { return window->openDropDownCount() == 1; }));
  int32_t save[4];
  REQUIRE(platform.waitFor([&] { return window->dropDownRowOnScreen(0, 2, save) == Ok; }));
  platform.settle();
  Screenshot open;
  CHECK(platform.waitFor([&] {
    open = screenshot("menu_file");
    return differingPixels(bar, open, save) > 0 && hasInk(open, save);
  }));
  command("cp " + open.path + " menu_file.png");

  // Save (New, Open, Save) reaches the application as its menu command.
  application.events.clear();
  REQUIRE(clickOnScreen(save[0] + save[2] / 2, save[1] + save[3] / 2) == 0);
  REQUIRE(platform.waitFor([&] { return application.count(7) == 1; }));
  CHECK(K_win32WindowApi::menuCommandSymbol(application.ofType(7)[0]) == U::internSymbol(u"menuItemSave"));
}

// The refresh after a show opens (or anything else marks the menus stale)
// may come on the turn after a person opened File: File stays open and its
// items still choose.
TEST_CASE_METHOD(MenuBarWindow, "the session menus refreshed while File is open leave it open", "[display][menus]") {
  REQUIRE(m.menus.menuBarBuilt());
  REQUIRE(window->menuBarHeight() > 0);

  int32_t file[4];
  REQUIRE(window->menuBarCellOnScreen(0, file) == Ok);
  REQUIRE(clickOnScreen(file[0] + file[2] / 2, file[1] + file[3] / 2) == 0);
  REQUIRE(platform.waitFor([&] { return window->openDropDownCount() == 1; }));
  platform.settle();
  // Twice: each refresh shows the bar under a new root menu.
  for (int refresh = 0; refresh < 2; ++refresh) {
    m.menus.markStale();
    m.menus.refreshIfStale();
    platform.settle();
    CHECK(window->openDropDownCount() == 1);
  }
  int32_t save[4];
  REQUIRE(window->dropDownRowOnScreen(0, 2, save) == Ok);
  application.events.clear();
  REQUIRE(clickOnScreen(save[0] + save[2] / 2, save[1] + save[3] / 2) == 0);
  REQUIRE(platform.waitFor([&] { return application.count(7) == 1; }));
  CHECK(K_win32WindowApi::menuCommandSymbol(application.ofType(7)[0]) == U::internSymbol(u"menuItemSave"));
  CHECK(window->openDropDownCount() == 0);
}
