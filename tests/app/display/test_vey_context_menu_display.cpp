// The application's context menus on the display: the terrain menu opened
// at (200, 200) over the app window maps a window without a frame, which
// shows its items (the screenshot is kept as context_menu.png in the build
// folder for a person to look at; tesseract, when installed, reads "Zoom
// in"). Clicking "Zoom in" runs the item's action, which plays its sound and
// queues the command; a click on the app window outside a menu closes it
// with the closing sound. A column header's menu (context_header.png) queues
// the sort of its column, which the command loop then runs: the script
// table's rows come in that column's order. A column's values make a menu
// of their own (context_selector.png). Every menu box is as high as its rows
// at the row and divider heights the application opens menus with.
#include <catch.hpp>

#include <cmath>
#include <string>
#include <vector>

#include "app/application/menus/vey_app_session_menus.h"
#include "app/application/vey_app.h"
#include "app/popups/vey_transient_windows.h"
#include "app/show/vey_edit_session_api.h"
#include "app/show/vey_show.h"
#include "app/show/vey_table_templates.h"
#include "k/dialog/k_dialog_options.h"
#include "k/dom/k_dom_api.h"
#include "k/dom/k_platform_script_functions.h"
#include "k/platform/k_conversation_api.h"
#include "k/platform/k_repl.h"
#include "k/platform/k_ui_sound_player_api.h"
#include "k/table/k_table.h"
#include "k/text/k_translate.h"
#include "k/win32/display/display_test_support.h"
#include "u/script/u_evaluator.h"
#include "u/text/u_reader.h"
#include "u/text/u_string.h"
#include "u/text/u_writer.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"

namespace {

class SoundRecorder : public K_uiSoundPlayerApi, public U_objectApi {
 public:
  std::vector<std::string> played;
  int playUiSound(U_symbol* sound, const U_val&) override {
    played.push_back(U_val(sound->name_).toStdString());
    return Ok;
  }
  void* queryInterface(U_symbol* name, U_map*, void*) override {
    return name == S::uiSoundPlayerApi.get() ? static_cast<K_uiSoundPlayerApi*>(this) : nullptr;
  }
  bool heard(const char* sound) const {
    for (const std::string& s : played)
      if (s == sound) return true;
    return false;
  }
};

// x y width height of the X window's client, from xwininfo, and whether it
// bypasses the window manager (no frame).
struct XGeometry {
  int x = 0, y = 0, width = 0, height = 0;
  bool overrideRedirect = false;
};
int fieldOf(const std::string& info, const std::string& label) {
  size_t at = info.find(label);
  return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + label.size());
}
XGeometry geometryOf(K_linuxWindowHandle handle) {
  const std::string info = commandOutput("xwininfo -id " + hexWindow(handle));
  XGeometry g;
  g.x = fieldOf(info, "Absolute upper-left X:");
  g.y = fieldOf(info, "Absolute upper-left Y:");
  g.width = fieldOf(info, "Width:");
  g.height = fieldOf(info, "Height:");
  g.overrideRedirect = info.find("Override Redirect State: yes") != std::string::npos;
  return g;
}

// The command loop's conversation over the test's queue: once the queue is
// empty it queues the quit symbol, so the loop runs what is queued and ends.
class QueueConversation : public K_conversationApi {
 public:
  explicit QueueConversation(U_array* queue) : queue_(queue) {}
  U_array* commandQueue() override { return queue_; }
  int waitForCommand(K_platformApi&) override {
    if (queue_->length() == 0) queue_->push(U_val(U::internSymbol(u"q")));
    return Ok;
  }
  void write(const char16_t* text) override { output += U_string::toUtf8String(text); }
  void setRawInput(bool) override {}
  std::string output;

 private:
  U_array* queue_;
};

// The position names of the script table's rows as the table shows them
// (row 0 is the header).
std::string shownPositions(Vey_editSessionApi* script) {
  K_table* table = script->table();
  uint32_t column = 0;
  int32_t slot = -1;
  if (table->columnIndexOfKey(S::position.get(), &column) != Ok ||
      table->assembledPosOfColumn(int32_t(column), &slot) != Ok || slot < 0)
    return "no position column";
  std::string out;
  U_array* rows = table->assembledRows();
  const int32_t count = rows ? int32_t(rows->length()) : 0;
  for (int32_t row = 1; row <= count; ++row) {
    U_val text = table->formattedText(slot, row);
    out += (out.empty() ? "" : " ") + (text.isSymbol() ? std::string("?") : text.toStdString());
  }
  return out;
}

// The rows of the open menu's document: its items and its dividers.
struct MenuRows {
  int items = 0, dividers = 0;
};
MenuRows menuRows(K_windowApi* menu) {
  MenuRows rows;
  K_domApi* dom = menu ? menu->dom() : nullptr;
  U_map* list = dom ? dom->findNodeWithClass(nullptr, S::k_contextMenuItems.get()) : nullptr;
  for (uint32_t i = 0; list && i < nodeNumChildren(list); ++i)
    ++(nodeHasClass(nodeChildAt(list, i), S::k_menuItemDivider.get()) ? rows.dividers : rows.items);
  return rows;
}

// The height in pixels of a menu of those rows at the opener's row and
// divider heights, for a context of the em size at the resolution.
int menuHeightPixels(MenuRows rows, double emToPoints, double dpi) {
  const double item = roundedToNearestPixel(Vey_transientWindows::kMenuItemHeightRem * emToPoints, dpi) * dpi / 72;
  const double divider = roundedToNearestPixel(Vey_transientWindows::kDividerHeightPoints, dpi) * dpi / 72;
  return int(std::floor(rows.items * item + rows.dividers * divider + 0.5));
}

K_win32WindowApi* popupWindow(Vey_app* app) {
  return dynamic_cast<K_win32WindowApi*>(K_dialogOptions::windowOfValue(app->transients()->popup()));
}

std::string lastQueued(U_array* queue, Vey_app* app) {
  if (queue->length() == 0) return "<none>";
  U_val command = U_val::newArray();
  U_array* last = queue->valAtIndex(queue->length() - 1).getArrayZ();
  for (uint32_t i = 0; i < last->length(); ++i) {
    U_val element = last->valAtIndex(i);
    if (element.isMap() && element.getMapZ() == app->scriptObjectMap())
      element = U_val(U::internSymbol(u"vey_applicationMarker"));
    command.push(element);
  }
  std::string text = U_val(false, U::newPrintifiedText(command)).toStdString();
  const std::string marker = "vey_applicationMarker";
  for (size_t at = text.find(marker); at != std::string::npos; at = text.find(marker))
    text.replace(at, marker.size(), "<application>");
  return text;
}

}  // namespace

TEST_CASE("The application's context menu on the display", "[display][menus]") {
  requireDisplay();
  DisplayPlatform platform;
  SoundRecorder sounds;
  U_evaluator ev;
  U_array* queue = new U_array();
  U_array* windows = new U_array();
  ev.setVariable(S::platform_.get(), U_val(static_cast<void*>(static_cast<K_platformApi*>(&platform))), false);
  // The program's built-in functions: the tables' forms and the command loop
  // call them.
  installPlatformScriptFunctions(&ev, &platform);
  ev.setVariable(S::commandQueue_.get(), U_val(true, queue), false);
  ev.setVariable(S::appWindows_.get(), U_val(true, windows), false);
  ev.setVariable(S::uiSoundPlayer_.get(),
                 U_val::newObjectMap(S::uiSoundPlayerApi.get(), static_cast<K_uiSoundPlayerApi*>(&sounds), &sounds),
                 false);
  // An empty table: the labels without their "||" markers.
  U_val phrases = U_val::newMap();
  U_val table(false, K_translate::newTranslationTable(phrases.getMapZ()));
  ev.setVariable(S::translationTableHandle_.get(), U_val::newArray({table, U_val(U::internSymbol(u"en"))}), false);
  installSessionMenus(Vey_appFactories::installed());
  {
    U_val args = U_val::newArray({});
    U_val map = Vey_app::createAndRegister(&platform, &ev, args.getArrayZ());
    void* object = nullptr;
    REQUIRE(map.isMap());
    REQUIRE(U_map::getObjectPointerOfType(map.getMapZ(), S::corvelApp.get(), &object) == Ok);
  }
  Vey_app* app = nullptr;
  {
    void* object = nullptr;
    U_map::getObjectPointerOfType(ev.lookupMap(S::corvel_.get()), S::corvelApp.get(), &object);
    app = static_cast<Vey_app*>(object);
  }
  REQUIRE(app);
  REQUIRE(app->appWindow());
  // The script table fills the app window: its window filters the presses.
  REQUIRE(app->setAppWindowType(S::script.get()) == Ok);
  U_val showArgs = U_val::newArray({});
  REQUIRE(app->shows()->newShow(showArgs.getArrayZ()) != 0);
  app->windows()->setAppWindowRect(0, 0, 1200, 900);
  app->appWindow()->setVisible(true);
  REQUIRE(platform.waitFor([&] { return app->appWindow()->visible(); }));
  platform.settle();

  // Opens the menu of the context at the point, waits until it is drawn and
  // keeps the screenshot under the name; the menu's X geometry.
  auto openAndShoot = [&](const U_val& context, int x, int y, const std::string& name) {
    XGeometry g;
    REQUIRE(app->transients()->openContextMenu(context.getMapZ(), app->appWindow(), {double(x), double(y)}, false) ==
            Ok);
    K_win32WindowApi* menu = popupWindow(app);
    REQUIRE(menu);
    REQUIRE(platform.waitFor([&] { return menu->visible(); }));
    platform.settle();
    const std::string tree = commandOutput("xwininfo -root -children");
    CHECK(tree.find(hexWindow(menu->handle())) != std::string::npos);
    g = geometryOf(menu->handle());
    CHECK(g.overrideRedirect);
    CHECK(g.x == x);
    CHECK(g.y == y);
    REQUIRE(g.width > 0);
    REQUIRE(g.height > 0);
    // The box is as high as its rows at the opener's row height.
    const MenuRows rows = menuRows(menu);
    CHECK(rows.items > 0);
    double em = 0;
    REQUIRE(context.getMapZ()->valAtKey(S::emToPoints.get()).doublePermissive(&em) == Ok);
    INFO(name << ": " << rows.items << " items, " << rows.dividers << " dividers");
    CHECK(g.height == menuHeightPixels(rows, em, app->appWindow()->pixelsPerInch()));
    // Something is drawn in the first row.
    Screenshot shot;
    CHECK(platform.waitFor([&] {
      shot = screenshot(name);
      long first = shot.at(g.x + 4, g.y + 4);
      for (int px = g.x + 2; px < g.x + g.width / 2; ++px)
        for (int py = g.y + 2; py < g.y + 24; ++py)
          if (shot.at(px, py) != first) return true;
      return false;
    }));
    command("cp " + shot.path + " " + name + ".png");
    return std::make_pair(g, shot.path);
  };

  U_val terrain = U::read(u"{[contextType terrain] [windowType design] [emToPoints 12] [coordinates [1 2 3]]}");
  auto [g, shotPath] = openAndShoot(terrain, 200, 200, "context_menu");
  if (command("command -v tesseract >/dev/null 2>&1") == 0) {
    const std::string crop = screenshotPath("context_menu_crop");
    command("convert " + shotPath + " -crop " + std::to_string(g.width) + "x" + std::to_string(g.height) + "+" +
            std::to_string(g.x) + "+" + std::to_string(g.y) + " +repage -scale 200% " + crop);
    CHECK(commandOutput("tesseract " + crop + " - 2>/dev/null").find("Zoom in") != std::string::npos);
  }

  // "Zoom in", the first row.
  REQUIRE(clickOnScreen(g.x + 30, g.y + 10) == 0);
  REQUIRE(platform.waitFor([&] { return queue->length() > 0; }));
  CHECK(lastQueued(queue, app) == "[adjustView <application> :zoomIn]");
  CHECK(sounds.heard("viewChange"));
  CHECK_FALSE(app->transients()->popupOpen());

  // Again, and a click on the app window outside it.
  openAndShoot(terrain, 200, 200, "context_menu_again");
  sounds.played.clear();
  REQUIRE(clickOnScreen(800, 600) == 0);
  CHECK(platform.waitFor([&] { return !app->transients()->popupOpen(); }));
  CHECK(sounds.heard("contextMenuClose"));
  CHECK(queue->length() == 1);

  // The script table's rows, in time order; the position column sorts them
  // otherwise.
  Vey_editSessionApi* positions = app->activeShow()->tables().session(Vey_tables::KindPositions);
  REQUIRE(positions);
  U_val sites = U::read(
      u"[{[position P1] [coordinates [0.0 0.0 0.0]]} {[position P2] [coordinates [10.0 0.0 0.0]]} "
      u"{[position P3] [coordinates [20.0 0.0 0.0]]}]");
  REQUIRE(positions->insertRowMaps(sites.getArrayZ()) == Ok);
  Vey_editSessionApi* script = app->activeShow()->tables().session(Vey_tables::KindScript);
  REQUIRE(script);
  U_val events = U::read(
      u"[{[position P2] [actionTime 1000]} {[position P1] [actionTime 2000]} "
      u"{[position P3] [actionTime 3000]} {[position P1] [actionTime 4000]}]");
  REQUIRE(script->insertRowMaps(events.getArrayZ()) == Ok);
  REQUIRE(shownPositions(script) == "P2 P1 P3 P1");
  uint32_t positionColumn = 0;
  REQUIRE(script->table()->columnIndexOfKey(S::position.get(), &positionColumn) == Ok);

  // A column header of the script table: "Sort by this column" queues the
  // table's sort of that cell, and the command loop sorts the rows by it.
  queue->setLength(0);
  const std::string cell = "{[x " + std::to_string(positionColumn) + "] [y -1]}";
  U_val header =
      U::read(U_string::fromUtf8String("{[contextType tableHeaderCellScript] [windowType script] [emToPoints 12] "
                                       "[cellCoordinates " +
                                       cell + "]}")
                  .c_str());
  auto [h, headerShot] = openAndShoot(header, 300, 150, "context_header");
  (void)headerShot;
  REQUIRE(clickOnScreen(h.x + 30, h.y + 10) == 0);
  REQUIRE(platform.waitFor([&] { return queue->length() > 0; }));
  CHECK(lastQueued(queue, app) == "[tableOperation <application> [quote script] :sortByThisColumn :cell " + cell + "]");
  CHECK_FALSE(app->transients()->popupOpen());
  QueueConversation loop(queue);
  U::repl(&platform, &ev, &loop, u"q");
  INFO(loop.output);
  CHECK(loop.output.find("ok") != std::string::npos);
  CHECK(queue->length() == 0);
  // The window shows the rows in the new order once it draws again.
  platform.waitFor([&] { return shownPositions(script) == "P1 P1 P2 P3"; });
  CHECK(shownPositions(script) == "P1 P1 P2 P3");

  // The values of the script table's position column to choose from.
  U_val selector = U_val::newMap();
  selector.getMapZ()->setAtKey(S::contextType.get(), U_val(U::internSymbol(u"position##selector")));
  selector.getMapZ()->setAtKey(S::windowType.get(), U_val(S::script.get()));
  selector.getMapZ()->setAtKey(S::emToPoints.get(), U_val(12));
  openAndShoot(selector, 300, 150, "context_selector");
  CHECK(app->transients()->isContextMenuOpenFor(U::internSymbol(u"position##selector")));
  REQUIRE(clickOnScreen(800, 600) == 0);
  CHECK(platform.waitFor([&] { return !app->transients()->popupOpen(); }));

  while (windows->length() > 0) windows->removeAtIndex(0);
  ev.setVariable(S::corvel_.get(), U_val(), false);
  ev.setVariable(S::commandQueue_.get(), U_val(), false);
  ev.setVariable(S::appWindows_.get(), U_val(), false);
  ev.setVariable(S::uiSoundPlayer_.get(), U_val(), false);
  U_array::release(queue);
  U_array::release(windows);
  Vey_appFactories::installed() = Vey_appFactories();
}
