// The table's pointer input in a laid-out headless window: the hit test,
// clicks with shift and control, row and box drags, button cells, header
// tracking, the claim with a busy command queue, and an owner that changes
// the table from inside the events it hears.
#include <catch.hpp>

#include <algorithm>
#include <string>
#include <vector>

#include "k/dom/k_null_window.h"
#include "k/k_test_support.h"
#include "k/table/k_table.h"
#include "k/table/k_table_input_self_test_support.h"
#include "k/table/k_table_self_tests.h"
#include "test_support.h"
#include "u/array/u_array.h"
#include "u/text/u_reader.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// Twelve rows of two columns, 200 points wide, rows 10 points high: data
// row r is at y = 15 + 10 r while nothing is scrolled.
std::string rowsText(int n) {
  // Every row is followed by a space, the last one too: two rows give [{[a "a0"] [b "b0"]} {[a
  // "a1"] [b "b1"]} ], and zero rows give an empty list.
  std::string out = "[";
  for (int i = 0; i < n; ++i) out += "{[a \"a" + std::to_string(i) + "\"] [b \"b" + std::to_string(i) + "\"]} ";
  return out + "]";
}

// The property keys must match the keys that rowsText writes. In the tests x = 50 falls in column
// 0 and x = 150 in column 1.
constexpr char16_t kTwo[] = u"{[tableColumns [{[name \"a\"] [propertyKey a]} {[name \"b\"] [propertyKey b]}]]}";

// Widens byte by byte, which is right only for ASCII text such as rowsText makes.
std::u16string u16(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// The widened row text is a temporary that dies when the base constructor returns, so it has to be
// read by then.
struct Window : K_tableTestWindow {
  explicit Window(const char16_t* tmpl = kTwo, int n = 12, U_array* queue = nullptr)
      : K_tableTestWindow(tmpl, u16(rowsText(n)).c_str(), 200, 10, queue) {}
  // The middle of a row: the header takes the first 10 points, so row 0 spans 10 to 20 and row 4
  // has its middle at 55. It ignores scrolling, so after a scroll the same y meets a later row.
  static int y(int row) { return 15 + 10 * row; }
  // Presses and releases at one point with the same modifiers, so no drag can begin in between.
  // The tests pass 1 for shift and 2 for control.
  void click(int row, uint32_t modifiers = 0, int x = 50) {
    press(x, y(row), modifiers);
    release(x, y(row), modifiers);
  }
  // Lists the selected rows by their place in the assembled rows, ascending and parted by spaces,
  // as in "2 4 5". The numbers follow the view: once a row is removed or a filter set, the same
  // row may answer to another number. No selection gives an empty string.
  std::string selected() {
    std::string out;
    U_array* rows = table->assembledRows();
    for (uint32_t i = 0; rows && i < rows->length(); ++i)
      if (K_rowStoreApi::isRowSelected(rows->mapAtIndexZ(i))) out += (out.empty() ? "" : " ") + std::to_string(i);
    return out;
  }
  // Adds to the selection through the row store, without any pointer event, and leaves rows that
  // are already selected as they are. Each number must be a valid place in the assembled rows.
  void select(std::initializer_list<int> rows) {
    for (int r : rows) table->rowStore()->selectRow(table->assembledRows()->mapAtIndexZ(uint32_t(r)));
  }
  // The events received whose text begins with the prefix.
  std::vector<std::string> eventsStarting(const std::string& prefix) {
    // Taking the events empties the record, so those that do not match are lost as well. Two calls
    // with different prefixes cannot both look at the same batch; act again between them, or take
    // the events once.
    std::vector<std::string> out;
    for (const std::string& e : takeEvents())
      if (e.rfind(prefix, 0) == 0) out.push_back(e);
    return out;
  }
};

// Writes the numbers the way selected() does, so the two compare directly: range(4, 7) is "4 5 6
// 7".
std::string range(int from, int to) {
  std::string out;
  for (int i = from; i <= to; ++i) out += (i > from ? " " : "") + std::to_string(i);
  return out;
}

}  // namespace

TEST_CASE("table mouse: the self-test of the hit test", "[table]") {
  CHECK(K_tableSelfTests::testTableHandlingButtonDownEvent() == 0);
}

TEST_CASE("table mouse: clicks select rows with shift and control", "[table]") {
  // Catch runs the body again for each section, so every section starts with a window of its own.
  Window w;
  SECTION("a plain click on a selected row selects it alone; the release boxes the cell") {
    w.select({2, 4, 5});
    // The press alone already narrows the selection from 2 4 5 to 4. The release then trades that
    // selection for a box on the cell, which is why both states are checked between the two calls.
    w.press(150, Window::y(4));
    CHECK(w.selected() == "4");
    w.release(150, Window::y(4));
    CHECK(w.selected().empty());
    REQUIRE(w.table->hasBox());
    // Starting from -1 makes the checks fail if the anchor is not written.
    int32_t column = -1, row = -1;
    w.table->boxAnchorCell(&column, &row);
    CHECK(column == 1);
    CHECK(row == 4);
  }
  SECTION("control-click on a selected row unselects it alone") {
    w.select({2, 4, 5});
    // Press and release together must toggle the row once; a second toggle on the release would
    // select row 4 again.
    w.click(4, 2);
    CHECK(w.selected() == "2 5");
    CHECK_FALSE(w.table->hasBox());
  }
  SECTION("control-click on another row adds it") {
    w.select({2});
    w.click(6, 2);
    CHECK(w.selected() == "2 6");
  }
  SECTION("shift-click extends from the selected span") {
    struct Case {
      int row;
      const char* selected;
    };
    // The span 3 to 5 grows to take in the clicked row on either side: a click on 8 gives 3 to 8,
    // and one on 1 gives 1 to 5.
    for (Case c : {Case{8, "3 4 5 6 7 8"}, Case{1, "1 2 3 4 5"}}) {
      INFO("shift-click on " << c.row);
      // Both cases share a window. Without this the second case would start from the rows 3 to 8
      // left by the first.
      w.table->rowStore()->unselectAllRows();
      w.select({3, 4, 5});
      w.click(c.row, 1);
      CHECK(w.selected() == c.selected);
    }
    // With nothing selected there is no span to extend, so shift-click takes the clicked row
    // alone.
    w.table->rowStore()->unselectAllRows();
    w.click(7, 1);
    CHECK(w.selected() == "7");
  }
}

TEST_CASE("table mouse: a drag selects rows and restores them on the way back", "[table]") {
  Window w;
  SECTION("a plain press starts from its row alone") {
    w.select({6, 9});
    w.press(50, Window::y(4));
    CHECK(w.selected() == "4");
    // The last argument is 1 for moves that follow a left press; the moves after a right press in
    // the header test pass 2.
    w.move(50, Window::y(7), 1);
    CHECK(w.selected() == range(4, 7));
    // Rows 6 and 7 fall back to their state just after the press. Row 6 was selected before it,
    // but the plain press had cleared that, so it ends unselected.
    w.move(50, Window::y(5), 1);
    CHECK(w.selected() == "4 5");
    w.release(50, Window::y(5));
    CHECK(w.selected() == "4 5");
    CHECK(w.table->input().interactionMode() == 3);
  }
  SECTION("a control press keeps the selection, which the way back restores") {
    w.select({6, 9});
    w.press(50, Window::y(4), 2);
    CHECK(w.selected() == "4 6 9");
    w.move(50, Window::y(7), 1);
    CHECK(w.selected() == "4 5 6 7 9");
    // Row 7 was unselected at the press and goes off again, while row 6 was selected then and
    // stays on.
    w.move(50, Window::y(5), 1);
    CHECK(w.selected() == "4 5 6 9");
    // Crossing the pressed row turns the range round: 2 to 4 are now covered, 5 is let go, and 6
    // and 9 keep their state from the press.
    w.move(50, Window::y(2), 1);
    CHECK(w.selected() == "2 3 4 6 9");
    w.move(50, Window::y(6), 1);
    CHECK(w.selected() == "4 5 6 9");
    w.release(50, Window::y(6));
    CHECK(w.selected() == "4 5 6 9");
  }
}

TEST_CASE("table mouse: a drag beyond the rows scrolls them", "[table]") {
  Window w;
  // Five rows of 10 points, the header included, leave four data rows in view: 0 to 3 before any
  // scrolling.
  w.table->setTableRectY(5);
  w.paint();
  w.press(50, Window::y(1));
  // Below the last shown row (the element ends at 50 points).
  w.move(50, 80, 1);
  CHECK(w.table->scrollPosY() == 1);
  CHECK(w.selected() == range(1, 4));
  // The same move again scrolls one more row, so the pointer need not travel for the drag to go
  // on. The selection runs to the last row in view: position 1 shows 1 to 4, position 2 shows 2 to
  // 5, and row 1 stays selected after it has left the view.
  w.move(50, 80, 1);
  CHECK(w.table->scrollPosY() == 2);
  CHECK(w.selected() == range(1, 5));
  w.release(50, 80);
  CHECK(w.table->input().interactionMode() == 0);
}

TEST_CASE("table mouse: without an editable first column a press boxes cells", "[table]") {
  Window w(u"{[tableColumns [{[name \"a\"] [propertyKey a] [editable false]} {[name \"b\"] [propertyKey b]}]]}");
  w.press(150, Window::y(2));
  // The box counts both ends: rows 2 to 4 give top 2 and height 4 - 2 + 1 = 3.
  w.move(150, Window::y(4), 1);
  int32_t left, top, width, height;
  w.table->boxBounds(&left, &top, &width, &height);
  CHECK(top == 2);
  CHECK(height == 3);
  w.release(150, Window::y(4));
  CHECK(w.table->hasBox());
  CHECK_FALSE(w.table->cellEdit().active());
  // A click outside the box boxes its cell; a second click there edits it.
  w.click(6, 0, 150);
  CHECK_FALSE(w.table->cellEdit().active());
  w.click(6, 0, 150);
  CHECK(w.table->cellEdit().active());
  CHECK(w.table->cellEdit().row() == 6);
  CHECK(w.table->cellEdit().column() == 1);
}

TEST_CASE("table mouse: the header tracks the button and a right press", "[table]") {
  Window w;
  // Drops what the set-up sent, so that the counts below cover the pointer input alone.
  w.takeEvents();
  w.rightPress(150, 5, 1);
  std::vector<std::string> down = w.eventsStarting("[rightButtonDown");
  REQUIRE(down.size() == 1);
  // After the name come whether the header was hit, the column, the row (-1 for the header), the
  // point, and then shift and control.
  CHECK(down[0] == "[rightButtonDown true 1 -1 150.0 5.0 true false]");
  CHECK(w.table->input().interactionMode() == 6);
  // At y = 40 the pointer is over the data rows, yet the header keeps tracking until the button is
  // released.
  w.move(160, 40, 2);
  w.move(170, 60, 2);
  CHECK(w.eventsStarting("[headerTrackingCursorPosition").size() == 2);
  w.release(170, 60);
  std::vector<std::string> up = w.eventsStarting("[headerTrackingButtonStateUp");
  REQUIRE(up.size() == 1);
  // The delta runs from the press at 150, 5 to the release at 170, 60, hence 20 and 55.
  CHECK(up[0].find(":cursorDeltaFromAnchorPoints 20.0 55.0") != std::string::npos);
  CHECK(w.table->input().interactionMode() == 0);
  // A left press on the header sends buttonDown with the column.
  w.press(50, 5);
  std::vector<std::string> press = w.eventsStarting("[buttonDown");
  REQUIRE(press.size() == 1);
  // Only the start of the text and the cell position at its end are compared; what lies between is
  // left open.
  CHECK(press[0].rfind("[buttonDown 0 false false :cursorPosInCellContentRectPoints 50.0 5.0", 0) == 0);
  CHECK(press[0].find(":cellAssembledPos 0 -1]") != std::string::npos);
  w.release(50, 5);
}

TEST_CASE("table mouse: a data cell's right press goes to the owner", "[table]") {
  Window w;
  w.takeEvents();
  w.rightPress(50, Window::y(3), 2);
  std::vector<std::string> down = w.eventsStarting("[rightButtonDown");
  REQUIRE(down.size() == 1);
  CHECK(down[0] == "[rightButtonDown false 0 3 50.0 45.0 false true]");
  // Unlike a right press on the header, one on a data cell starts no tracking.
  CHECK(w.table->input().interactionMode() == 0);
}

namespace {

constexpr char16_t kButtons[] =
    u"{[tableColumns [{[name \"a\"] [propertyKey a]} {[name \"b\"] [propertyKey b] [isButtons true]}]]}";

// Removes the pressed row from inside the trigger.
void removeTriggeredRow(K_tableTestWindow* w, const U_val& event) {
  // The kind of value is tested before each access, because events arrive as arrays or as bare
  // symbols. A trigger reads [buttonTrigger column row], so the row is at index 2.
  if (!event.isArray() || !event.getArrayZ()->valAtIndex(0).isSymbol() ||
      event.getArrayZ()->valAtIndex(0).getSymbolZ() != S::buttonTrigger.get())
    return;
  int32_t row = event.getArrayZ()->valAtIndex(2).getIntZ();
  // The store wants the row maps themselves, not their numbers, so the row is looked up before the
  // removal shifts the others. The array is made here and released here.
  U_array* rows = new U_array;
  rows->pushMap(w->table->assembledRows()->mapAtIndexZ(uint32_t(row)));
  w->table->rowStore()->removeRows(rows);
  U_array::release(rows);
}

// Sets a filter from inside every event of a press.
void filterOnPress(K_tableTestWindow* w, const U_val& event) {
  // Reacts to the start of a drag and to the trigger, and lets other events pass. Of the twelve
  // rows only row 11 holds a11, so one row is left.
  if (event.isArray() && event.getArrayZ()->valAtIndex(0).isSymbol() &&
      (event.getArrayZ()->valAtIndex(0).getSymbolZ() == S::buttonDragAndDropBegin.get() ||
       event.getArrayZ()->valAtIndex(0).getSymbolZ() == S::buttonTrigger.get()))
    w->table->setFilterPhrase(u"a11");
}

// Removes the first row when the indicated row changes, once.
bool removedOnIndication = false;
void removeFirstRowOnIndication(K_tableTestWindow* w, const U_val& event) {
  if (removedOnIndication || !event.isSymbol() || event.getSymbolZ() != S::lastIndicatedAssembledRowChange.get())
    return;
  // Set before the rows are removed: if the removal changes the indicated row again, the nested
  // call returns at once instead of removing a second row.
  removedOnIndication = true;
  U_array* rows = new U_array;
  rows->pushMap(w->table->assembledRows()->mapAtIndexZ(0));
  w->table->rowStore()->removeRows(rows);
  U_array::release(rows);
}

}  // namespace

TEST_CASE("table mouse: button cells trigger once, and not after moving off", "[table]") {
  Window w(kButtons);
  w.takeEvents();
  w.press(150, Window::y(2));
  CHECK(w.table->input().pressedLook());
  CHECK(w.table->input().interactionMode() == 1);
  int32_t cursor = 0;
  // Ok means a shape was written; 1 means there is none to give and the argument is not to be
  // read.
  REQUIRE(w.table->input().cursorShape(&cursor, false) == Ok);
  CHECK(cursor == 3);
  w.release(150, Window::y(2));
  std::vector<std::string> triggers = w.eventsStarting("[buttonTrigger");
  // Press and release together may send one trigger, not one each.
  REQUIRE(triggers.size() == 1);
  CHECK(triggers[0] == "[buttonTrigger 1 2]");
  CHECK(w.table->input().interactionMode() == 2);

  w.press(150, Window::y(3));
  // Row 5 is a button cell too. Releasing there triggers neither that button nor the pressed one.
  w.move(150, Window::y(5), 1);
  CHECK_FALSE(w.table->input().pressedLook());
  w.release(150, Window::y(5));
  CHECK(w.eventsStarting("[buttonTrigger").empty());
}

TEST_CASE("table mouse: an owner that changes the table inside its events leaves it sound", "[table]") {
  SECTION("the pressed row removed by the trigger") {
    Window w(kButtons);
    w.onEvent = removeTriggeredRow;
    w.click(11, 0, 150);
    CHECK(w.table->assembledRows()->length() == 11);
    // Eleven rows are left, 0 to 10, so this point now lies below the last one and the pointer
    // must cope with finding no row. The next click takes row 10, by then the last.
    w.move(150, Window::y(11));
    w.click(10, 0, 150);
    CHECK(w.table->assembledRows()->length() == 10);
  }
  SECTION("rows removed while the press is announced: the press selects nothing") {
    Window w;
    removedOnIndication = false;
    w.onEvent = removeFirstRowOnIndication;
    // Reaching row 5 changes the indicated row, and the owner removes row 0 in answer. Another row
    // has then slid under the pointer, and the press must not select it by mistake.
    w.click(5);
    CHECK(removedOnIndication);
    CHECK(w.table->assembledRows()->length() == 11);
    CHECK(w.selected().empty());
    // The owner acts once, so the same click now meets a steady table and selects as usual.
    w.click(5);
    CHECK(w.selected() == "5");
  }
  SECTION("a new filter set by the owner") {
    Window w(kButtons);
    w.onEvent = filterOnPress;
    w.click(5, 0, 150);
    CHECK(w.table->assembledRows()->length() == 1);
    w.move(150, Window::y(5));
    // The button click sets the same filter again from inside its events; the click in column 0
    // then shows that ordinary selection still works on the one row left.
    w.click(0, 0, 150);
    w.click(0);
    CHECK(w.selected() == "0");
  }
}

TEST_CASE("table mouse: a busy command queue swallows presses and keys", "[table]") {
  U_array* queue = new U_array;
  // Any entry makes the queue busy; its content does not matter to this test.
  queue->pushSymbol(S::ok.get());
  Window w(kTwo, 4, queue);
  w.click(2);
  CHECK(w.selected().empty());
  w.key(40);
  CHECK(w.selected().empty());
  // Cursor moves are not claimed: the owner hears nothing.
  w.takeEvents();
  w.move(50, Window::y(1));
  CHECK(w.eventsStarting("[nonHeaderTrackingCursorPosition").empty());
  // The table looks at this same array at each event, so emptying it is enough to let input
  // through again.
  queue->setLength(0);
  w.click(2);
  CHECK(w.selected() == "2");
  w.move(50, Window::y(1));
  CHECK(w.eventsStarting("[nonHeaderTrackingCursorPosition").size() == 1);
  U_array::release(queue);
}

TEST_CASE("table mouse: keys through the element", "[table]") {
  Window w;
  SECTION("Left or Right with no box and no edit input does nothing") {
    w.select({3});
    w.table->setLastIndicatedAssembledRow(3, false);
    w.key(37);
    w.key(39);
    w.key(36);
    CHECK(w.selected() == "3");
    CHECK_FALSE(w.table->hasBox());
    // Shows that keys do reach the table, so the silence of the three before is a decision and not
    // a lost focus.
    w.key(40);
    CHECK(w.selected() == "4");
  }
  SECTION("typing on a boxed cell starts an edit; control-typing does not") {
    // The column comes first, then the row: column 1, row 2.
    w.table->setBoxCell(1, 2, true);
    w.table->setBoxActive(true);
    w.character('W', 2);
    CHECK_FALSE(w.table->cellEdit().active());
    w.character('W');
    CHECK(w.table->cellEdit().active());
    CHECK(u8(w.table->cellEdit().initialText().getWcsPermissive()) == "W");
  }
  SECTION("the wheel over the rows scrolls one row per notch") {
    w.table->setTableRectY(5);
    w.paint();
    K_platformEvent e;
    e.type = K_platformEvent::TypeWheel;
    e.x = 50;
    e.y = 30;
    // The field is unsigned, so the delta -2 travels as its wrapped value. A negative delta moves
    // the view down.
    e.extra1 = uint32_t(-2);
    K_nullWindow::sendTestEvent(w.window, e);
    CHECK(w.table->scrollPosY() == 2);
  }
}

TEST_CASE("table mouse: a double click, typing and Return edit a cell through the element", "[table]") {
  Window w;
  // Taken before the edit, since filling the table may have left undo steps of its own.
  int steps = w.table->rowStore()->numUndoSteps();
  w.click(3, 0, 150);
  // The first click selects row 3. The second one lands on a selected row, and its release boxes
  // the cell, which typing needs.
  w.click(3, 0, 150);
  REQUIRE(w.table->hasBox());
  for (char16_t c : std::u16string(u"Wolf")) w.character(c);
  REQUIRE(w.table->cellEdit().active());
  U_map* input = w.window->findNodeWithTag(nullptr, S::input.get());
  REQUIRE(input);
  U_val typed;
  nodeAttribute(input, S::value.get(), &typed);
  REQUIRE(typed.getWcsPermissive());
  CHECK(u8(typed.getWcsPermissive()) == "Wolf");
  CHECK(w.window->focusedNode() == input);
  w.key(13);
  CHECK_FALSE(w.table->cellEdit().active());
  // Read from the store rather than the view, to prove that the edit was written back. Nothing is
  // sorted or filtered, so both number the row 3.
  U_map* row = w.table->rowStore()->rows()->mapAtIndexZ(3);
  CHECK(u8(row->valAtKey(U::internSymbol(u"b")).getWcsPermissive()) == "Wolf");
  // The whole word counts as one undo step, not one for each letter.
  CHECK(w.table->rowStore()->numUndoSteps() == steps + 1);
  // Page Down moves the view by the rows that fit.
  w.table->setTableRectY(5);
  w.paint();
  w.key(34);
  CHECK(w.table->scrollPosY() > 0);
}

TEST_CASE("table mouse: letters typed before the window draws the edit's input all reach the cell", "[table]") {
  // The first letter on a boxed cell opens its edit; its input is made, and
  // takes the focus, when the window next draws. A quick typist's next
  // letters come before that and go to the table; then the input takes
  // what follows. Nothing is lost and the order stays.
  Window w;
  w.click(3, 0, 150);
  w.click(3, 0, 150);
  REQUIRE(w.table->hasBox());
  for (char16_t c : std::u16string(u"Wol")) w.characterUnpainted(c);
  w.paint();
  U_map* input = w.window->findNodeWithTag(nullptr, S::input.get());
  REQUIRE(input);
  CHECK(w.window->focusedNode() == input);
  // This letter goes to the input, so its caret must stand after the three letters it was opened
  // with.
  w.character('f');
  w.key(13);
  CHECK_FALSE(w.table->cellEdit().active());
  U_map* row = w.table->rowStore()->rows()->mapAtIndexZ(3);
  CHECK(u8(row->valAtKey(U::internSymbol(u"b")).getWcsPermissive()) == "Wolf");
}

TEST_CASE("table mouse: the rows a click selects are rebuilt with their class", "[table]") {
  Window w;
  w.click(3);
  w.click(6, 1);
  REQUIRE(w.selected() == "3 4 5 6");
  U_map* tbody = nodeFirstChild(w.element);
  // The first child of the body is the header row, so data row r is child r + 1. Unselected rows
  // are checked as well, which would catch a class left on too many rows.
  for (int32_t row = 0; row < 10; ++row) {
    INFO("data row " << row);
    CHECK(nodeHasClass(nodeChildAt(tbody, uint32_t(row + 1)), S::selected.get()) == (row >= 3 && row <= 6));
  }
}

namespace {

// An owner that accepts every drag and every drop target.
struct Accepting : Window {
  explicit Accepting(const char16_t* tmpl) : Window(tmpl) {}
  int handleCallback(U_val* out, int32_t id, U_symbol* subject, const U_val& event) override {
    // The base runs first so that the event is still recorded. Its answer is replaced for the two
    // queries below and stands for everything else.
    Window::handleCallback(out, id, subject, event);
    // An event is a bare symbol or an array led by one; both are reduced to that symbol here.
    U_val head = event.isArray() ? event.getArrayZ()->valAtIndex(0) : event;
    if (head.isSymbol() &&
        (head.getSymbolZ() == S::buttonDragAndDropBegin.get() || head.getSymbolZ() == S::dragAndDropTargetQuery.get()))
      *out = U_val(true);
    return Ok;
  }
};

}  // namespace

TEST_CASE("table mouse: the cursor shape, drag and drop, and the header links", "[table]") {
  Accepting w(kButtons);
  int32_t cursor = 0;
  CHECK(w.table->input().cursorShape(&cursor, false) == 1);
  // A pressed button cell shows the hand; moved off with the drag accepted,
  // the drag cursor.
  w.press(150, Window::y(2));
  REQUIRE(w.table->input().cursorShape(&cursor, false) == Ok);
  CHECK(cursor == 3);
  // Leaving the pressed button with the button held asks the owner for a drag, which this one
  // grants, so the shape changes from 3 to 16.
  w.move(50, Window::y(4), 1);
  REQUIRE(w.table->input().cursorShape(&cursor, false) == Ok);
  CHECK(cursor == 16);
  w.release(50, Window::y(4));
  // Over data cells the owner decides about dropping.
  CHECK(w.table->input().interactionMode() == 3);
  REQUIRE(w.table->input().cursorShape(&cursor, false) == Ok);
  CHECK(cursor == 17);
  CHECK(w.table->input().cursorShape(&cursor, true) == 1);
  // Resting on a button cell shows the hand unless another cursor is asked for.
  w.move(150, Window::y(5));
  CHECK(w.table->input().interactionMode() == 2);
  REQUIRE(w.table->input().cursorShape(&cursor, false) == Ok);
  CHECK(cursor == 3);
  CHECK(w.table->input().cursorShape(&cursor, true) == 1);

  w.takeEvents();
  U_val event = U_val::newMap();
  // The event is followed by a keyword and its value. The same variable is used for a second list
  // below, so each is released before the next is made.
  U_array* args = new U_array{event, U_val(S::kw_columnGhostAction.get()), U_val(3)};
  CHECK(w.table->interfaces().handleDomEventOptionalArgs(args).isTruthy());
  U_array::release(args);
  // The table has two columns, yet 3 is handed on as given, with no check against them.
  CHECK(w.eventsStarting("[columnGhostAction") == std::vector<std::string>{"[columnGhostAction 3]"});
  // The menu box link without a laid-out node sends nothing.
  args = new U_array{event, U_val(S::kw_menuBoxAction.get()), U_val(1)};
  CHECK(w.table->interfaces().handleDomEventOptionalArgs(args).isTruthy());
  U_array::release(args);
  CHECK(w.eventsStarting("[menuBoxAction").empty());
}

TEST_CASE("table mouse: keys in the edit input with text move its caret once", "[table]") {
  Window w;
  w.table->setBoxCell(1, 2, true);
  w.table->setBoxActive(true);
  for (char16_t c : std::u16string(u"Wolf")) w.character(c);
  U_map* input = w.window->findNodeWithTag(nullptr, S::input.get());
  REQUIRE(input);
  // Zero means no difference. Equal start and end describe a bare caret, here after the fourth
  // letter.
  CHECK(textSelectionDiffers(input, 4, 4, false) == 0);
  // One key must move the caret from 4 to 3. If the table and the input both acted on it, the
  // caret would be at 2.
  w.key(37);
  CHECK(textSelectionDiffers(input, 3, 3, false) == 0);
  w.key(36);
  CHECK(textSelectionDiffers(input, 0, 0, false) == 0);
  // Delete in the input edits its text, not the table.
  w.key(46);
  CHECK(inputValueDiffers(input, u"olf") == 0);
  CHECK(w.table->cellEdit().active());
  CHECK_FALSE(w.table->hasBox());
}
