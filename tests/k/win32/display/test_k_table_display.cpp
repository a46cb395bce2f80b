// A table in a real window under the application's table sheets, driven by
// xdotool as a person would: a click and a shift-click select a range of
// rows (the screenshot shows the selected colour in those rows only), a
// double click, typing and Return edit a cell as one undo step, and Page
// Down moves the view. The screenshot is kept in the test's user folder.
#include <catch.hpp>

#include <string>

#include "display_test_support.h"
#include "k/platform/k_callback_handler_api.h"
#include "k/table/k_table.h"
#include "u/array/u_array.h"
#include "u/text/u_reader.h"
#include "u/text/u_string.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

constexpr long kSelectedColour = 0x3d6fb4;

// The owner of the table's view: it keeps the element in the window's
// document and the rows to rebuild, and refreshes the element when the
// table says something changed.
struct TableOwner : K_callbackHandlerApi {
  DisplayPlatform& platform;
  K_win32GdiWindow* window;
  K_table* table = new K_table();
  U_map* element = nullptr;
  U_array* flags = new U_array;
  int32_t assemblyCount = -1, scrollPos = 0;
  bool dirty = false;

  TableOwner(DisplayPlatform& p, K_win32GdiWindow* w, int rows) : platform(p), window(w) {
    U_val tmpl = U::read(
        u"{[tableColumns [{[name \"Effect\"] [propertyKey effect]} {[name \"Colour\"] [propertyKey colour]}]]}");
    table->setTableTemplate(tmpl.getMapZ());
    U_val list = U_val::newArray();
    for (int i = 0; i < rows; ++i) {
      std::u16string effect = u"Peony " + std::u16string(1, char16_t(u'A' + i));
      list.getArrayZ()->push(U_val::newMap({U::internSymbol(u"effect"), U_val::newText(effect.c_str()),
                                            U::internSymbol(u"colour"), U_val::newText(u"Red")}));
    }
    table->rowStore()->addRows(nullptr, list.getArrayZ());
    table->rowStore()->unselectAllRows();
    table->setAssemblyCallbackHandler(this);
    table->setTableDom(window);
    element = table->newDomTableElementAndLastDomRowFlags(window, flags, &assemblyCount, &scrollPos);
    REQUIRE(element != nullptr);
    REQUIRE(window->appendChild(nodeFirstChild(window->root()), element) == Ok);
    window->invalidateWindow();
  }
  ~TableOwner() override {
    table->setAssemblyCallbackHandler(nullptr);
    table->setTableDom(nullptr);
    K_domApi::releaseNode(&element);
    U_array::release(flags);
    table->release();
  }
  TableOwner(const TableOwner&) = delete;
  TableOwner& operator=(const TableOwner&) = delete;

  int handleCallback(U_val* out, int32_t, U_symbol* subject, const U_val& event) override {
    *out = U_val();
    if (subject != S::table.get()) return 1;
    U_array* parts = event.isArray() && !event.getArrayZ()->isString() ? event.getArrayZ() : nullptr;
    U_val head = parts && parts->length() ? parts->valAtIndex(0) : event;
    U_symbol* name = head.isSymbol() ? head.getSymbolZ() : nullptr;
    if (name == S::change.get()) {
      flags->setLength(0);
      dirty = true;
    } else if ((name == S::invalidateDomRows.get() || name == S::selectionChange.get()) && parts &&
               parts->length() > 1) {
      K_table::mergeRowFlagsValue(parts->valAtIndex(1), flags);
      dirty = true;
    }
    return Ok;
  }
  // What a window's content update does for the table.
  void refresh() {
    if (!dirty && table->assemblyCount() == assemblyCount && table->scrollPosY() == scrollPos) return;
    dirty = false;
    table->updateDomTable(window, element, flags, &assemblyCount, &scrollPos);
    window->invalidateWindow();
  }
  // Runs the loop, refreshing, until the condition holds.
  template <class Condition>
  bool waitFor(Condition condition) {
    return platform.waitFor([&] {
      refresh();
      return condition();
    });
  }
  // Settles the window: refreshed and painted.
  void settle() {
    int32_t paints = window->paintCount();
    refresh();
    window->invalidateWindow();
    platform.waitFor([&] { return window->paintCount() > paints; });
    platform.settle();
  }
  // The DOM row's border box on the screen (pixels), after the last layout.
  void rowOnScreen(int32_t domRow, glm::ivec2* position, glm::ivec2* size) {
    U_map* tr = nodeChildAt(nodeFirstChild(element), uint32_t(domRow));
    REQUIRE(tr != nullptr);
    glm::dvec2 p, s;
    REQUIRE(nodeBorderBoxRect(tr, &p, &s, 1) == Ok);
    const double scale = window->pixelsPerInch() / 72.0;
    glm::dvec2 screen = static_cast<K_win32WindowApi*>(window)->clientToScreen(p * scale);
    *position = glm::ivec2(int(screen.x), int(screen.y));
    *size = glm::ivec2(int(s.x * scale), int(s.y * scale));
  }
  // The middle of the data row's cell in the column slot, on the screen.
  glm::ivec2 cellOnScreen(int32_t row, int32_t slot) {
    glm::ivec2 p, s;
    rowOnScreen(row - table->scrollPosY() + 1, &p, &s);
    return glm::ivec2(p.x + s.x / 4 + slot * s.x / 2, p.y + s.y / 2);
  }
  std::string selectedRows() {
    std::string out;
    U_array* rows = table->assembledRows();
    for (uint32_t i = 0; rows && i < rows->length(); ++i)
      if (K_rowStoreApi::isRowSelected(rows->mapAtIndexZ(i))) out += (out.empty() ? "" : " ") + std::to_string(i);
    return out;
  }
};

int countInRect(const Screenshot& shot, long colour, glm::ivec2 position, glm::ivec2 size) {
  int n = 0;
  for (int y = position.y; y < position.y + size.y; ++y)
    for (int x = position.x; x < position.x + size.x; ++x) n += shot.at(x, y) == colour;
  return n;
}

}  // namespace

TEST_CASE("A table in a window: clicks select rows, typing edits a cell, Page Down scrolls", "[display][table]") {
  requireDisplay();
  DisplayPlatform platform;
  K_win32GdiWindow* window =
      documentWindow(platform, u"[kml [body [style {[height 270] [backgroundColor \"ffffff\"]}]]]", {420, 360});
  U_val sheets = U_val::newArray();
  for (const char16_t* sheet : {u"kml/k_table_style01.kss", u"kml/k_table_style01b.kss", u"kml/k_table_style01c.kss"})
    sheets.getArrayZ()->push(U_val::newText(sheet));
  REQUIRE(K_domApi::applyHotReloadStyles(window, sheets) == Ok);
  K_win32WindowApi* base = window;
  base->setFramePos({60, 60});
  base->setVisible(true);
  {
    TableOwner owner(platform, window, 24);
    REQUIRE(owner.waitFor([&] { return window->renderedCount() > 0 && base->hasFocus(); }));
    owner.settle();

    // Data row 3, then shift with data row 6.
    glm::ivec2 at = owner.cellOnScreen(3, 0);
    REQUIRE(clickOnScreen(at.x, at.y) == 0);
    REQUIRE(owner.waitFor([&] { return owner.selectedRows() == "3"; }));
    // The rebuilt rows are laid out again before their places are read.
    owner.settle();
    at = owner.cellOnScreen(6, 0);
    REQUIRE(moveOnScreen(at.x, at.y) == 0);
    REQUIRE(command("xdotool keydown shift click 1 keyup shift") == 0);
    REQUIRE(owner.waitFor([&] { return owner.selectedRows() == "3 4 5 6"; }));
    owner.settle();
    Screenshot shot = screenshot("table_display_selection");
    REQUIRE(shot.width > 0);
    INFO("screenshot " << shot.path);
    for (int32_t row = 0; row < 10; ++row) {
      INFO("data row " << row);
      glm::ivec2 p, s;
      owner.rowOnScreen(row + 1, &p, &s);
      const int selected = countInRect(shot, kSelectedColour, p, s);
      if (row >= 3 && row <= 6) CHECK(selected > s.x * s.y / 4);
      else CHECK(selected == 0);
    }

    // A double click on a cell boxes it; typing and Return edit it.
    const int steps = owner.table->rowStore()->numUndoSteps();
    at = owner.cellOnScreen(8, 1);
    REQUIRE(moveOnScreen(at.x, at.y) == 0);
    REQUIRE(command("xdotool click --repeat 2 --delay 120 1") == 0);
    REQUIRE(owner.waitFor([&] { return owner.table->hasBox(); }));
    owner.settle();
    // The first letter opens the edit input; the rest goes into it once
    // the owner has shown it.
    REQUIRE(command("xdotool type W") == 0);
    REQUIRE(owner.waitFor([&] { return owner.table->cellEdit().active(); }));
    owner.settle();
    REQUIRE(command("xdotool type --delay 60 olf") == 0);
    owner.settle();
    REQUIRE(command("xdotool key Return") == 0);
    U_symbol* colour = U::internSymbol(u"colour");
    auto cell = [&] {
      const char16_t* text = owner.table->rowStore()->rows()->mapAtIndexZ(8)->valAtKey(colour).getWcsPermissive();
      return text ? U_string::toUtf8String(text) : std::string();
    };
    REQUIRE(owner.waitFor([&] { return !owner.table->cellEdit().active(); }));
    CHECK(cell() == "Wolf");
    CHECK(owner.table->rowStore()->numUndoSteps() == steps + 1);

    // Page Down moves the box by the rows shown and the view with it.
    owner.table->setNumVisibleRows(8);
    owner.settle();
    REQUIRE(owner.table->hasBox());
    REQUIRE(command("xdotool key Next") == 0);
    REQUIRE(owner.waitFor([&] { return owner.table->scrollPosY() > 0; }));
    int32_t column = -1, row = -1;
    owner.table->boxCursorCell(&column, &row);
    CHECK(row == 9 + 8);
    CHECK(owner.table->scrollPosY() == row - 7 + 1);
    owner.settle();
    // The header and the seven rows that fit.
    CHECK(nodeNumChildren(nodeFirstChild(owner.element)) == 8);
    screenshot("table_display_paged");
  }
  releaseWindows({base});
}
