// The table editor's window on the headless renderer: what one render of a
// small table records, and the menu bar built through a translation table.
#include <catch.hpp>

#include <string>
#include <vector>

#include "k/dom/k_null_window.h"
#include "k/edit/k_table_edit_session.h"
#include "k/platform/k_null_platform.h"
#include "k/text/k_translate.h"
#include "k/window/k_window_api.h"
#include "test_support.h"
#include "u/array/u_array.h"
#include "u/script/u_evaluator.h"
#include "u/text/u_reader.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

struct WindowScript {
  K_platformHolder<K_nullPlatform> platform{K_nullPlatform::create()};
  U_evaluator* ev = new U_evaluator();
  K_nullWindow* window = nullptr;
  U_val windowValue;

  WindowScript(double width, double height) {
    K_windowApi* made = platform->createWindow(false, 0, nullptr);
    window = dynamic_cast<K_nullWindow*>(made);
    REQUIRE(window);
    window->setClientSize({width, height});
    windowValue = U_val(false, U_map::newObjectMap(S::window.get(), made, made));
    ev->setVariable(U::internSymbol(u"w_"), windowValue, false);
  }
  ~WindowScript() { ev->release(); }
  WindowScript(const WindowScript&) = delete;
  WindowScript& operator=(const WindowScript&) = delete;

  // tableEdit with the arguments read from the text and the window last.
  U_val open(const char16_t* args) {
    U_val a = U::read(args);
    a.push(windowValue);
    return K_tableEdit::openTableEditSession(platform.get(), ev, a.getArrayZ());
  }
  std::vector<std::string> records(const char16_t* name) const {
    std::vector<std::string> out;
    for (int32_t i = 0; i < window->renderOpCount(name); ++i)
      out.push_back(stringified(U_val(window->renderOpArguments(name, i))));
    return out;
  }
};

}  // namespace

TEST_CASE("one render of a two-row table on a 1000 x 2000 window", "[k][edit]") {
  WindowScript t(1000, 2000);
  U_val b = t.open(
      u"[[[\"Animal\" \"Weight\"] [\"Dog\" \"33.0\"]] :reset :noScrollBars"
      u" [[th {[borderSizePrp 4] }] [td {[borderSizePrp 4] }]]]");
  K_tableEditSession* s = K_tableEdit::sessionOfMap(b);
  REQUIRE(s);
  t.window->setProperty(S::verboseLogging, U_val(true));
  REQUIRE(t.window->testAndUpdateContent() == Ok);
  const std::vector<std::string> contents = t.records(u"addContentRenderOp");
  const std::vector<std::string> borders = t.records(u"addBorderRenderOp");
  INFO("content: " << contents.size() << " borders: " << borders.size());
  // Three header cells and two of the one row hold text (the line number's
  // header is empty); the table and its five cells have borders.
  CHECK(contents.size() == 5);
  REQUIRE(borders.size() == 6);
  CHECK(borders[0] == "[-2 -2 333 14 4 4 0]");
}

TEST_CASE("the table editor's menu bar through a Spanish table", "[k][edit]") {
  WindowScript t(400, 300);
  U_val phrases =
      U::read(u"{[\"||File\" \"Archivo\"] [\"||Edit\" \"Editar\"] [\"||New\" \"New\"] [\"||Open...\" undefined]}");
  U_val table(false, K_translate::newTranslationTable(phrases.getMapZ()));
  t.ev->setVariable(S::translationTableHandle_, U_val::newArray({table, U_val(U::internSymbol(u"es"))}), false);
  U_val b = t.open(u"[:addMenus]");
  K_tableEditSession* s = K_tableEdit::sessionOfMap(b);
  REQUIRE(s);
  CHECK(s->menusAdded());
  std::vector<std::string> subMenus = t.records(u"appendSubMenu");
  std::vector<std::string> items = t.records(u"appendMenuItem");
  std::vector<std::string> separators = t.records(u"appendMenuItemSeparator");
  REQUIRE(subMenus.size() == 2);
  CHECK(subMenus[0] == "[\"Archivo\" menuItemFile]");
  CHECK(subMenus[1] == "[\"Editar\" menuItemEdit]");
  REQUIRE(items.size() == 13);
  CHECK(items[0] == "[\"New\" menuItemNew [\"control\" \"n\"]]");
  // An entry without a translation shows the key without its bars.
  CHECK(items[1] == "[\"Open...\" menuItemOpen [\"control\" \"o\"]]");
  // Keys the table does not hold keep their text.
  CHECK(items[2] == "[\"Save\" menuItemSave [\"control\" \"s\"]]");
  CHECK(separators.size() == 1);
}
