// The context menus a session opens for its cells and its top panel's
// collection selector, on real sessions of a show: the context type of each
// kind of cell, what the context map carries, the selection a right-click
// makes first, and the collection selector's text, pressed look and menu.
#include <catch.hpp>

#include <string>
#include <vector>

#include "app/session/vey_edit_session.h"
#include "app/show/vey_layout_gui.h"
#include "k/dom/k_dom_api.h"
#include "k/dom/k_null_window.h"
#include "k/table/k_table.h"
#include "session/real_show_fixture.h"
#include "u/value/u_symbols.h"

using Vey_tables::KindLayout;
using Vey_tables::KindParts;
using Vey_tables::KindPositions;
using Vey_tables::KindScript;

namespace {

U_symbol* sym(const char* name) { return U::internSymbolFromChars(name); }

// Looks the column up by key so the tests don't depend on the order of the columns. An unknown key
// ends the running test case at the REQUIRE, so c is read only after a successful lookup.
int32_t columnOf(Vey_editSession* s, const char* key) {
  uint32_t c = 0;
  REQUIRE(s->table()->columnIndexOfKey(sym(key), &c) == Ok);
  return int32_t(c);
}

// The menus opened since the log was last cleared.
std::vector<std::string> menus(RealShow& f) { return f.app.log.withPrefix("app openContextMenu"); }

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Sends the session a command the way its window would, as text read into an array of a name and
// its arguments. Most callers drop the returned value and judge the command by the app log and the
// table's state.
U_val callback(Vey_editSession* s, const char16_t* payload) {
  U_val out;
  s->handleCallback(&out, 0, S::table.get(), U::read(payload));
  return out;
}

// The least a layout view has to offer here: it remembers the position filter and ignores setup
// and zoom, so a layout session can run without a drawing view.
struct ViewState : Vey_layoutViewState {
  U_symbol* filter = nullptr;
  void init() override {}
  void setPositionFilter(U_symbol* position) override { filter = position; }
  U_symbol* positionFilter() override { return filter; }
  void resetZoom() override {}
};

// Position and part number differ from row to row. The tests count on exactly three rows: index 2
// is the last one shown and index 9 is out of range.
const char16_t* kThreeEvents =
    u"[{[position P1] [partNumber A]} {[position P2] [partNumber B]} {[position P3] [partNumber C]}]";

}  // namespace

TEST_CASE("The context type of a cell's menu", "[session][menus]") {
  RealShow f;
  f.add(KindScript, kThreeEvents);
  f.add(KindPositions, u"[{[position P1]}]");
  Vey_editSession* script = f.session(KindScript);
  Vey_editSession* positions = f.session(KindPositions);
  Vey_editSession* parts = f.session(KindParts);
  struct Case {
    const char* what;
    Vey_editSession* session;
    int32_t column, row;
    const char* type;
  };
  // Row -1 stands for the header and is judged before the column; then column 0 has its own types,
  // and the rest are data cells. Within the script's data cells the part number is singled out, so
  // (partNumber, 0) and (position, 0) give different types.
  const Case cases[] = {
      {"a script header", script, 3, -1, "tableHeaderCellScript"},
      {"another table's header", positions, 1, -1, "tableHeaderCell"},
      {"the script's first column", script, 0, 1, "tableFirstColumnEvent"},
      {"the parts' first column", parts, 0, 1, "tableFirstColumnParts"},
      {"another table's first column", positions, 0, 0, "tableFirstColumn"},
      {"the script's part number", script, columnOf(script, "partNumber"), 0, "tableDataCellScriptEffect"},
      {"another script cell", script, columnOf(script, "position"), 0, "tableDataCellScript"},
      {"a parts cell", parts, 2, 0, "tableDataCellParts"},
      {"another table's cell", positions, 1, 0, "tableDataCell"},
  };
  for (const Case& c : cases) {
    // Names the case in a failure report. With CHECK below, one wrong type does not hide the cases
    // after it.
    INFO(c.what);
    CHECK(nameOf(c.session->cellContextType(c.column, c.row)) == c.type);
  }
}

TEST_CASE("Right-clicks and menu boxes open the cell's menu", "[session][menus]") {
  RealShow f;
  f.add(KindScript, kThreeEvents);
  Vey_editSession* s = f.session(KindScript);
  const int32_t position = columnOf(s, "position");
  // Opening the session may already have logged app calls. Catch runs the test case again from its
  // top for each section, so every section starts with an empty log and a fresh show.
  f.app.log.clear();

  SECTION("a data cell: its row's sid, its coordinates, the table, the point") {
    // The arguments are the header flag, column, row and point, followed by two flags that stay
    // false in all these tests.
    const std::string text = "[rightButtonDown false " + std::to_string(position) + " 1 40.0 50.0 false false]";
    // Widening char by char is enough because the text is plain ASCII. The temporary string lives
    // until the end of the statement, so the pointer stays valid during the call.
    callback(s, std::u16string(text.begin(), text.end()).c_str());
    auto opened = menus(f);
    REQUIRE(opened.size() == 1);
    INFO(opened[0]);
    CHECK(has(opened[0], "[contextType tableDataCellScript]"));
    // The expected sid is taken from the assembled row at the clicked index, because a row's sid
    // need not equal its position in the table.
    const U_val sid = s->assembledRows()->mapAtIndexZ(1)->valAtKey(S::sid.get());
    REQUIRE(sid.isInt());
    CHECK(has(opened[0], "[sid " + std::to_string(sid.getIntZ()) + "]"));
    CHECK(has(opened[0], "[cellCoordinates {[x " + std::to_string(position) + "] [y 1]}]"));
    CHECK(has(opened[0], "[windowType script]"));
    // Points are pixels on the headless window at 72 per inch.
    CHECK(has(opened[0], "} 40.0 50.0 0.0"));
    // The cell is boxed as a click would.
    CHECK(s->table()->hasBox());
    CHECK(s->table()->isCellInBox(position, 1));
  }
  SECTION("a selected row keeps its selection") {
    // The click lands on row 2, which is part of the selection {0, 2}, so the menu applies to both
    // rows. Reducing the selection to the clicked row would make the menu act on less than the
    // user chose.
    f.select(KindScript, {0, 2});
    const std::string before = f.selected(KindScript);
    callback(s, u"[rightButtonDown false 0 2 10.0 10.0 false false]");
    CHECK(f.selected(KindScript) == before);
    CHECK_FALSE(s->table()->hasBox());
    REQUIRE(menus(f).size() == 1);
    CHECK(has(menus(f)[0], "[contextType tableFirstColumnEvent]"));
  }
  SECTION("the first column of an unselected row selects that row alone") {
    // Row 0 is selected first so that the result "1" proves the click on row 1 replaced the
    // selection and did not extend it.
    f.select(KindScript, {0});
    callback(s, u"[rightButtonDown false 0 1 10.0 10.0 false false]");
    CHECK(f.selected(KindScript) == "1");
    REQUIRE(menus(f).size() == 1);
  }
  SECTION("a header: row -1, no sid") {
    // The header flag overrides the row: 5 is passed, yet the menu reports y as -1.
    callback(s, u"[rightButtonDown true 2 5 10.0 10.0 false false]");
    REQUIRE(menus(f).size() == 1);
    CHECK(has(menus(f)[0], "[contextType tableHeaderCellScript]"));
    CHECK(has(menus(f)[0], "[y -1]"));
    CHECK_FALSE(has(menus(f)[0], "[sid"));
  }
  SECTION("a header's menu box opens below its link") {
    // This command carries only a column and a point, with no row, so it always concerns a header.
    callback(s, u"[menuBoxAction 2 30.0 24.0]");
    REQUIRE(menus(f).size() == 1);
    CHECK(has(menus(f)[0], "[contextType tableHeaderCellScript]"));
    CHECK(has(menus(f)[0], "} 30.0 24.0 0.0"));
  }
  SECTION("nothing for no column, the line-number header or a row that is not shown") {
    // In order: no column, the header of column 0, a menu box without a column, and row 9 of a
    // three-row table.
    callback(s, u"[rightButtonDown false -1 1 10.0 10.0 false false]");
    callback(s, u"[rightButtonDown true 0 -1 10.0 10.0 false false]");
    callback(s, u"[menuBoxAction -1 30.0 24.0]");
    callback(s, u"[rightButtonDown false 2 9 10.0 10.0 false false]");
    CHECK(menus(f).empty());
  }
  SECTION("an open menu closes first") {
    callback(s, u"[rightButtonDown true 2 -1 10.0 10.0 false false]");
    // Clears the log but leaves the first menu open, so the close call recorded next can only come
    // from the second click.
    f.app.log.clear();
    callback(s, u"[rightButtonDown true 3 -1 10.0 10.0 false false]");
    // The prefix matches app calls of any kind in the order they were made, which lets calls[0]
    // show that closing comes before opening.
    std::vector<std::string> calls = f.app.log.withPrefix("app ");
    REQUIRE(calls.size() >= 2);
    CHECK(calls[0] == "app closeContextMenuOrChooser");
    CHECK(menus(f).size() == 1);
  }
}

TEST_CASE("The collection selector of the parts and layout tables", "[session][menus]") {
  RealShow f;
  // The old show is destroyed before its successor is built; assigning the new one directly would
  // keep both alive for a moment on the same app. The view state factory is set in between, so the
  // new show finds it in place.
  f.show.reset();
  f.app.makeLayoutViewState = [] { return new ViewState; };
  f.show = std::make_unique<Vey_show>(&f.app, 0, 0, nullptr);
  f.add(KindPositions, u"[{[position P1]} {[position P2]}]");
  f.add(KindLayout, u"[{[rack R1] [position P1]} {[rack R2] [position P2]}]");
  // Lays out and draws the window once, so that the selector node can be looked up afterwards. It
  // needs the headless window type, and any other ends the test.
  auto render = [](Vey_editSession* s) {
    auto* window = dynamic_cast<K_nullWindow*>(s->window());
    REQUIRE(window != nullptr);
    window->setClientSize({1000, 600});
    REQUIRE(K_nullWindow::testAndUpdateContent(window) == Ok);
  };

  SECTION("the layout table shows its position, or all positions") {
    Vey_editSession* layout = f.session(KindLayout);
    render(layout);
    REQUIRE(layout->selectorNode() != nullptr);
    CHECK(nodeHasClass(layout->selectorNode(), S::collection.get()));
    CHECK(u8(layout->selectorText()) == "All positions");
    REQUIRE(layout->tableEditor().chooseLayoutPosition(sym("P2")) == Ok);
    // The selector's text is brought up to date explicitly after each choice before it is read.
    layout->updateCollectionSelector();
    CHECK(u8(layout->selectorText()) == "P2");
    REQUIRE(layout->tableEditor().chooseLayoutPosition(S::vey_allPositions.get()) == Ok);
    layout->updateCollectionSelector();
    CHECK(u8(layout->selectorText()) == "All positions");

    SECTION("a press opens its menu, 150 points wide; a second press only closes it") {
      U_val event = U::read(u"{[eventType buttonDown] [modifiers 0]}");
      // Names the selector as the node that was hit, since no real pointer event is there to find
      // it.
      event.setAtKey(U_val(S::deepestHandlerNode.get()), U_val(true, layout->selectorNode()));
      f.app.log.clear();
      layout->handleDomEvent(event.getMapZ());
      REQUIRE(menus(f).size() == 1);
      CHECK(has(menus(f)[0], "[contextType layoutCollectionSelector] [windowType layout]"));
      // The width is the last thing on the log line, and " 150.0" is six characters long.
      CHECK(menus(f)[0].substr(menus(f)[0].size() - 6) == " 150.0");
      // While its menu is open it looks pressed.
      layout->updateCollectionSelector();
      CHECK(nodeHasClass(layout->selectorNode(), S::beingChanged.get()));
      f.app.log.clear();
      // The same event is sent again while the menu is open, so the selector acts as a toggle.
      layout->handleDomEvent(event.getMapZ());
      CHECK(menus(f).empty());
      CHECK(f.app.log.withPrefix("app closeContextMenuOrChooser").size() == 1);
      layout->updateCollectionSelector();
      CHECK_FALSE(nodeHasClass(layout->selectorNode(), S::beingChanged.get()));
    }
  }
  SECTION("a parts table without a collection shows the parts window's title") {
    Vey_editSession* parts = f.session(KindParts);
    render(parts);
    REQUIRE(parts->selectorNode() != nullptr);
    CHECK(u8(parts->selectorText()) == "Show effects");
  }
  SECTION("the other tables have no collection selector") {
    Vey_editSession* positions = f.session(KindPositions);
    render(positions);
    CHECK(positions->selectorNode() == nullptr);
    // Refreshing answers 1 instead of Ok when there is no selector. The window was rendered first,
    // so the null node is not merely one that has yet to be drawn.
    CHECK(positions->refreshCollectionSelector() == 1);
  }
}
