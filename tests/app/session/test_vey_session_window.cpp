// The session window's measures and operations on real sessions of a show:
// the table metrics, the column fit and the column-edge drag, sort changes by
// header click and menu code, hiding and showing columns, the keyword
// dispatch, and the window's input events and table callbacks (parts dragged
// onto events, the insert buttons of parts rows).
#include <catch.hpp>

#include <cmath>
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

// An unknown key ends the running test at the REQUIRE, so callers may use the returned index
// without checking it.
uint32_t columnOf(Vey_editSession* s, const char* key) {
  uint32_t c = 0;
  REQUIRE(s->table()->columnIndexOfKey(sym(key), &c) == Ok);
  return c;
}

// This reads the columns the last fit chose to show, so after hiding or unhiding a column the
// tests refit before they ask.
bool displayed(Vey_editSession* s, const char* key) {
  auto shown = s->columns().displayedColumns();
  return std::find(shown.begin(), shown.end(), columnOf(s, key)) != shown.end();
}

// The result is a place in the table as shown, not a column index of the store. It stays -1 if the
// table writes no position.
int32_t positionOf(Vey_editSession* s, const char* key) {
  int32_t pos = -1;
  s->table()->assembledPosOfColumn(int32_t(columnOf(s, key)), &pos);
  return pos;
}

// "key" or "-key" per sort key of the session's phrase.
std::string sortOf(Vey_editSession* s) {
  // A phrase that cannot be parsed yields the word "unreadable", which equals none of the expected
  // sorts, so the comparison fails visibly instead of passing as an empty sort.
  U_val keys, reversals;
  if (s->table()->phraseOps().sortFromFilterPhrase(s->tableEditor().tablePhraseText(), &keys, &reversals) != Ok)
    return "unreadable";
  std::string out;
  U_array* k = keys.isArray() ? keys.getArrayZ() : nullptr;
  for (uint32_t i = 0; k && i < k->length(); ++i) {
    // The reversals may be missing or shorter than the keys; a key without a reversal of its own
    // counts as ascending. Keys position and partNumber with reversals false and true give
    // "position -partNumber".
    const bool down =
        reversals.isArray() && i < reversals.getArrayZ()->length() && reversals.getArrayZ()->valAtIndex(i).isTruthy();
    out += std::string(out.empty() ? "" : " ") + (down ? "-" : "") + nameOf(k->symbolAtIndexZ(i));
  }
  return out;
}

// The payload is read as the text form of a value and sent to the session as an event of its
// table. The handler's own return value is dropped; tests look at the answer written to out, which
// is falsy when the session did not take the event.
U_val callback(Vey_editSession* s, const char16_t* payload) {
  U_val out;
  s->handleCallback(&out, 0, S::table.get(), U::read(payload));
  return out;
}

// Matches a part of a line anywhere in the log. Nothing here clears the log between steps, so a
// match says that something happened at some point in the test, not that the latest call did it.
bool logged(RealShow& f, const std::string& part) {
  for (const std::string& line : f.app.log.lines)
    if (line.find(part) != std::string::npos) return true;
  return false;
}

// Six events, two at each of P1, P2 and P3, with part numbers A to F that occur once. So the
// filter partNumber = A leaves one row, and deleting one row leaves five.
const char16_t* kTwelveEvents =
    u"[{[position P1] [partNumber A]} {[position P1] [partNumber B]} {[position P2] [partNumber C]}"
    u" {[position P2] [partNumber D]} {[position P3] [partNumber E]} {[position P3] [partNumber F]}]";

}  // namespace

TEST_CASE("The window's table metrics", "[session][window]") {
  // At 72 points an inch a point is a pixel: the margins 5.5 round to 6 and
  // the paddings 0.75 em of 10 to 8, so a header and a row are 27 high.
  struct Case {
    const char* what;
    // The page height is the input that varies; scale, em and page width stay at 72, 10 and 1000
    // for the whole table of cases.
    double pageHeight;
    bool layout;
    int32_t rows;
  };
  const Case cases[] = {
      {"an available height below the header shows one row", 60, false, 1},
      {"a page of 600 shows 21 rows", 600, false, 21},
      {"the layout kind keeps 150 points for its table", 600, true, 6},
  };
  for (const Case& c : cases) {
    INFO(c.what);
    auto m = Vey_sessionColumns::computeTableMetrics(1, 72, 10, 1000, c.pageHeight, c.layout);
    CHECK(m.numVisibleRows == c.rows);
    // 974 points are left in all three cases: neither the page height nor the layout flag touches
    // the width.
    CHECK(m.usableWidth == 1000 - 12 - 14);
  }
  SECTION("print mode leaves room for its margins and footer") {
    auto window = Vey_sessionColumns::computeTableMetrics(1, 72, 10, 1000, 600, false);
    auto print = Vey_sessionColumns::computeTableMetrics(2, 72, 10, 1000, 600, false);
    CHECK(print.numVisibleRows < window.numVisibleRows);
    // Print mode takes 52 points of margin where the window takes 12, so 934 points are usable
    // instead of 974.
    CHECK(print.usableWidth == 1000 - 52 - 14);
  }
  SECTION("the layout panel") {
    double w = 0, h = 0;
    Vey_sessionColumns::layoutPanelSize(72, 10, 1000, 600, &w, &h);
    // With the numbers put in, the panel is 974 wide and 394 high. The 150 points taken off the
    // height are the ones the layout kind keeps for its table.
    CHECK(w == 1000 - 14 - 6 - 6);
    CHECK(h == 600 - 150 - 25 - 6 - 14 - 11);
  }
}

// Catch runs the case again from the top for each section, so every section starts with a new show
// of six events and the template's own columns and sort.
TEST_CASE("Column fit, sort and column operations", "[session][window]") {
  RealShow f;
  f.add(KindScript, kTwelveEvents);
  Vey_editSession* s = f.session(KindScript);

  SECTION("a window narrower than 10 em plus the line-number column shows that column alone") {
    // 10 em are 100 points here, which already fill the window before the line-number column is
    // added, so no data column fits.
    s->columns().fitColumnWidths(100, 10);
    auto shown = s->columns().displayedColumns();
    REQUIRE(shown.size() == 1);
    CHECK(s->columns().isLineNumberColumn(shown[0]));
    // The narrow fit hides nothing for good: a wider fit on the same session brings the data
    // columns back.
    s->columns().fitColumnWidths(1000, 10);
    CHECK(displayed(s, "partNumber"));
  }
  SECTION("with no visible data column only the line-number column shows") {
    for (uint32_t i = 0; i < s->table()->numColumns(); ++i)
      if (!s->columns().isLineNumberColumn(i)) s->tableEditor().hideColumn(int32_t(i));
    s->columns().fitColumnWidths(1000, 10);
    // Both start at -1 so that the expected 0 can only come from the call having written it.
    double d = -1, l = -1;
    s->columns().sumColumnWidths(&d, &l);
    CHECK(d == 0);
    CHECK(l == 40);
    CHECK(s->columns().displayedColumns().size() == 1);
  }
  SECTION("hiding a column, then unhiding all, shows it again after a refit") {
    s->columns().fitColumnWidths(1000, 10);
    REQUIRE(s->tableEditor().hideColumn(int32_t(columnOf(s, "partNumber"))) == Ok);
    // Hiding only marks the widths as out of date. The displayed columns are checked after the
    // next fit, and the same holds for unhiding below.
    CHECK(s->columns().columnsNeedFit());
    s->columns().fitColumnWidths(1000, 10);
    CHECK_FALSE(displayed(s, "partNumber"));
    REQUIRE(s->tableEditor().unhideColumns() == Ok);
    CHECK(s->columns().columnsNeedFit());
    s->columns().fitColumnWidths(1000, 10);
    CHECK(displayed(s, "partNumber"));
    // Both sounds are looked for at the end, after the hide and the unhide have run.
    CHECK(logged(f, "app playUiSound kerchunk"));
    CHECK(logged(f, "app playUiSound magicSpell"));
  }
  SECTION("header clicks: the only sort column flips, another column replaces the sort") {
    s->columns().fitColumnWidths(1000, 10);
    // The click names the column by its shown position, written as one digit, so this works for
    // positions 0 to 9 only. The text can be reused for three clicks because a sort does not move
    // columns.
    const std::u16string part = u"[buttonDown " + std::u16string(u"") +
                                std::u16string(1, char16_t(u'0' + positionOf(s, "partNumber"))) + u" false false]";
    callback(s, part.c_str());
    CHECK(sortOf(s) == "partNumber");
    callback(s, part.c_str());
    CHECK(sortOf(s) == "-partNumber");
    callback(s, part.c_str());
    CHECK(sortOf(s) == "partNumber");
    // The sort was by partNumber before this call. The new key takes its place instead of being
    // added behind it.
    REQUIRE(s->tableEditor().sortByColumn(int32_t(columnOf(s, "position"))) == Ok);
    CHECK(sortOf(s) == "position");
    SECTION("adding a sorted column with code 6 changes nothing and answers 1") {
      // The phrase text is compared as a whole, so a mere reformatting of the phrase by the
      // refused operation would fail too.
      const std::string phrase = u8(s->tableEditor().tablePhraseText());
      CHECK(s->tableEditor().tableOperation(S::kw_addThisColumnToSort.get(), int32_t(columnOf(s, "position")), -1) ==
            1);
      CHECK(u8(s->tableEditor().tablePhraseText()) == phrase);
      REQUIRE(s->tableEditor().addColumnToSort(int32_t(columnOf(s, "partNumber"))) == Ok);
      CHECK(sortOf(s) == "position partNumber");
      // Code 4 turns the direction of a key that is already in the sort and leaves its rank and
      // the other keys alone.
      REQUIRE(s->tableEditor().changeSort(4, sym("partNumber")) == Ok);
      CHECK(sortOf(s) == "position -partNumber");
      // The reset is given one column but empties the whole sort, partNumber included.
      REQUIRE(s->tableEditor().resetSort(int32_t(columnOf(s, "position"))) == Ok);
      CHECK(sortOf(s) == "");
    }
  }
  SECTION("a change by hand drops the applied blueprint") {
    s->columns().setAppliedBlueprintLabel(sym("||Night layout"));
    REQUIRE(s->tableEditor().applyFilterText(u"partNumber = A", true, true) == Ok);
    CHECK(s->columns().appliedBlueprintLabel() == nullptr);
    CHECK(s->table()->assembledRows()->length() == 1);
    // The label is put back while the filter is already in force. Applying the same text again
    // changes nothing, so this time the label must survive; only a real change of the phrase drops
    // it.
    s->columns().setAppliedBlueprintLabel(sym("||Night layout"));
    REQUIRE(s->tableEditor().applyFilterText(u"partNumber = A", true, true) == Ok);
    CHECK(s->columns().appliedBlueprintLabel() == sym("||Night layout"));
    REQUIRE(s->tableEditor().changeSort(2, sym("position")) == Ok);
    CHECK(s->columns().appliedBlueprintLabel() == nullptr);
  }
  SECTION("an unknown keyword is refused") {
    // The two refusals differ: 2 means the keyword is unknown, 1 that a known operation had
    // nothing it could do, here because -1 is no column.
    CHECK(s->tableEditor().tableOperation(sym("sortSideways"), 1, -1) == 2);
    CHECK(s->tableEditor().tableOperation(S::kw_hideColumn.get(), -1, -1) == 1);
  }
}

TEST_CASE("A fit keeps the width a time column's text needs", "[session][window]") {
  RealShow f;
  f.add(KindScript, kTwelveEvents);
  Vey_editSession* s = f.session(KindScript);
  const uint32_t eventTime = columnOf(s, "eventTime"), actionTime = columnOf(s, "actionTime");
  const uint32_t part = columnOf(s, "partNumber"), size = columnOf(s, "size");
  // Every text 6 points a character: "00:00.000" needs 54.
  int measured = 0;
  auto measure = [&measured](const char16_t* text) {
    ++measured;
    return 6.0 * double(std::char_traits<char16_t>::length(text));
  };
  // The table stores a fitted width as a fraction of the window width; multiplying by the width
  // that was given to the fit turns it back into points.
  auto points = [&](uint32_t column, double width) {
    double fraction = -1;
    REQUIRE(s->table()->givenColumnWidth(column, &fraction) == Ok);
    return fraction * width;
  };
  double d = 0, l = 0;
  s->columns().sumColumnWidths(&d, &l);
  // A precondition for the narrow case. With d above 1240, the plain share of a time column in 600
  // points is below 62 * 560 / 1240 = 28, well under the 54 its text needs, so the minimum must
  // take effect.
  REQUIRE(d > 20 * 62);  // the template's many columns: a time gets little of a narrow window

  SECTION("in a narrow window both times get their text's width and the others share the rest") {
    const double w = 600;
    s->columns().fitColumnWidths(w, 10, measure);
    // One call for each of the two time columns; partNumber is not measured and so keeps a minimum
    // of 0.
    CHECK(measured == 2);
    CHECK(s->columns().minimumColumnWidth(eventTime) == Approx(54));
    CHECK(s->columns().minimumColumnWidth(part) == 0);
    CHECK(points(eventTime, w) == Approx(54));
    CHECK(points(actionTime, w) == Approx(54));
    // In proportion to their template widths, 180 and 40, in what is left.
    const double rest = w - l - 2 * 54, shares = d - 2 * 62;
    CHECK(points(part, w) == Approx(180 * rest / shares));
    CHECK(points(size, w) == Approx(40 * rest / shares));
    double sum = 0;
    // The fixed minimums must not make the table wider than the window: the displayed columns,
    // line numbers included, still fill it exactly.
    for (uint32_t c : s->columns().displayedColumns()) sum += points(c, w);
    CHECK(sum == Approx(w));
    SECTION("a refit without a measure keeps what was measured") {
      s->columns().fitColumnWidths(500, 10);
      CHECK(measured == 2);
      CHECK(points(eventTime, 500) == Approx(54));
    }
  }
  SECTION("in a wide window the times' own share is more than their text needs") {
    const double w = 4000;
    s->columns().fitColumnWidths(w, 10, measure);
    CHECK(points(eventTime, w) == Approx(62 * (w - l) / d));
    CHECK(points(part, w) == Approx(180 * (w - l) / d));
  }
  SECTION("texts that need more than the window has: every column shares in proportion") {
    // Two times of 400 points need 800 where about 560 are free. The minimums cannot be met, so
    // the fit drops them instead of squeezing the other columns to nothing.
    auto huge = [](const char16_t*) { return 400.0; };
    const double w = 600;
    s->columns().fitColumnWidths(w, 10, huge);
    CHECK(points(eventTime, w) == Approx(62 * (w - l) / d));
    CHECK(points(part, w) == Approx(180 * (w - l) / d));
  }
  SECTION("a text that cannot be measured asks for nothing") {
    const double w = 600;
    // A negative measure is taken as no answer: it is stored as a minimum of 0, and the fit falls
    // back to plain proportion.
    s->columns().fitColumnWidths(w, 10, [](const char16_t*) { return -1.0; });
    CHECK(s->columns().minimumColumnWidth(eventTime) == 0);
    CHECK(points(eventTime, w) == Approx(62 * (w - l) / d));
  }
}

TEST_CASE("Dragging a column's right edge", "[session][window]") {
  RealShow f;
  f.add(KindScript, kTwelveEvents);
  Vey_editSession* s = f.session(KindScript);
  // Four data columns: eventTime 62, partNumber 180, size 40, position 56.
  for (uint32_t i = 0; i < s->table()->numColumns(); ++i) {
    // A column may have no key; the null check turns that into an empty name, and such a column is
    // hidden with the rest unless it is the line-number column.
    U_symbol* key = nullptr;
    s->table()->columnKeyAt(i, &key);
    const std::string name = key ? nameOf(key) : "";
    if (!s->columns().isLineNumberColumn(i) && name != "eventTime" && name != "partNumber" && name != "size" &&
        name != "position")
      s->tableEditor().hideColumn(int32_t(i));
  }
  s->columns().fitColumnWidths(1000, 10);
  const uint32_t a = columnOf(s, "partNumber");
  auto width = [&](const char* key) {
    const uint32_t c = columnOf(s, key);
    double w = 0;
    s->table()->columnWidth(c, &w);
    // The table's width is the template's; a drag is kept apart as a factor on it. The product is
    // the width in units that the tests compare.
    return w * s->columns().columnFactor(c);
  };
  double d = 0, l = 0;
  s->columns().sumColumnWidths(&d, &l);
  // 62 + 180 + 40 + 56. The expected values below rest on this sum, so a changed template stops
  // the test here.
  REQUIRE(d == 338);
  REQUIRE(l == 40);
  // The smallest width a drag leaves a column, a sixtieth of the total: 378 / 60 = 6.3 units.
  const double m = (d + l) / 60;

  // The press on the right edge of the header cell, then a move of 50 points.
  const std::u16string pos = std::u16string(1, char16_t(u'0' + positionOf(s, "partNumber")));
  // The cursor is at 95 of a cell 100 wide, close enough to its right edge to start a resize
  // instead of a sort.
  callback(s, (u"[buttonDown " + pos +
               u" false false :cellBorderRectPoints 100 20 :cursorPosInCellBorderRectPoints 95 5"
               u" :cellAssembledPos " +
               pos + u" -1]")
                  .c_str());
  REQUIRE(s->columns().columnResizeColumn() == int32_t(a));
  int32_t cursor = 0;
  // The resize cursor is offered only while a drag is under way. After the button goes up the call
  // answers 1 and the shape is not set by the session.
  CHECK(s->columns().cursorShape(&cursor, true) == Ok);
  CHECK(cursor == 6);
  CHECK(callback(s, u"[headerTrackingCursorPosition :cursorDeltaFromAnchorPoints 50 0]").isTruthy());
  callback(s, u"[headerTrackingButtonStateUp]");
  CHECK(s->columns().columnResizeColumn() == -1);
  CHECK(s->columns().cursorShape(&cursor, true) == 1);

  // 50 points of the 960 the data columns share are 338 * 50 / 960 width
  // units; the two columns to the right give them up in proportion.
  const double h = 50.0 / 960 * d;
  CHECK(width("partNumber") == Approx(180 + h));
  CHECK(width("eventTime") == Approx(62));
  CHECK(width("size") == Approx(40 * (1 - h / 96)));
  CHECK(width("position") == Approx(56 * (1 - h / 96)));
  CHECK(s->columns().columnsNeedFit());

  SECTION("a drag past the minimum stops there, the total kept") {
    // Both columns to the right stop at 6.3, so partNumber ends at 338 - 62 - 12.6 = 263.4 however
    // far the drag goes.
    REQUIRE(s->columns().resizeColumn(a, false, 5000) == Ok);
    CHECK(width("size") == Approx(m));
    CHECK(width("position") == Approx(m));
    CHECK(width("eventTime") == Approx(62));
    double after = 0, lineAfter = 0;
    s->columns().sumColumnWidths(&after, &lineAfter);
    CHECK(after == Approx(d));
  }
  SECTION("the left edge of a column moves the edge of the one before it") {
    // The first drag left the widths in need of a fit, so they are fitted before the next drag is
    // measured against them.
    s->columns().fitColumnWidths(1000, 10);
    const double before = width("eventTime");
    // The cursor is 1 point into the partNumber cell, so the edge grabbed is the one it shares
    // with eventTime. Moving it by -20 takes about 7 units from eventTime, 62 to 55.
    callback(s, (u"[buttonDown " + pos +
                 u" false false :cellBorderRectPoints 100 20 :cursorPosInCellBorderRectPoints 1 5"
                 u" :cellAssembledPos " +
                 pos + u" -1]")
                    .c_str());
    callback(s, u"[headerTrackingCursorPosition :cursorDeltaFromAnchorPoints -20 0]");
    callback(s, u"[headerTrackingButtonStateUp]");
    CHECK(width("eventTime") == Approx(before - 20.0 / 960 * d));
  }
  SECTION("the line-number column and hidden columns are not resized") {
    // The line-number column comes first among the displayed columns. Its refusal is a 1, the same
    // answer a hidden column gets.
    CHECK(s->columns().resizeColumn(s->columns().displayedColumns()[0], false, 10) == 1);
    s->tableEditor().hideColumn(int32_t(a));
    CHECK(s->columns().resizeColumn(a, false, 10) == 1);
  }
}

TEST_CASE("The window's input events", "[session][window]") {
  RealShow f;
  f.add(KindScript, kTwelveEvents);
  Vey_editSession* s = f.session(KindScript);
  s->columns().fitColumnWidths(1000, 10);
  struct Case {
    const char* what;
    const char16_t* event;
    // Whether cells are boxed when the key arrives. A row is selected in all four cases, so the
    // box alone keeps the row from being deleted.
    bool boxed;
    uint32_t rowsAfter;
  };
  const Case cases[] = {
      {"an event without modifiers changes nothing", u"{[eventType specialKeyDown] [eventData 46]}", false, 6},
      {"Delete with cells boxed does nothing", u"{[eventType specialKeyDown] [modifiers 0] [eventData 46]}", true, 6},
      {"Backspace with cells boxed does nothing", u"{[eventType specialKeyDown] [modifiers 0] [eventData 8]}", true, 6},
      {"Delete deletes the selected row", u"{[eventType specialKeyDown] [modifiers 0] [eventData 46]}", false, 5},
  };
  for (const Case& c : cases) {
    INFO(c.what);
    // Each case gets its own show, so a deletion in one does not change the row count the next one
    // expects.
    RealShow g;
    g.add(KindScript, kTwelveEvents);
    Vey_editSession* t = g.session(KindScript);
    g.select(KindScript, {0});
    if (c.boxed) {
      t->table()->setBoxCell(1, 0, true);
      t->table()->setBoxActive(true);
    }
    U_val event = U::read(c.event);
    // The answer is truthy even when no row is deleted, so it says that the event was taken, not
    // that something changed.
    CHECK(t->handleDomEvent(event.getMapZ()).isTruthy());
    CHECK(g.count(KindScript) == c.rowsAfter);
  }
  SECTION("a click on the line-number header selects all rows, and a second unselects them") {
    // Position 0 is the line-number column. A click there toggles the selection and does not sort.
    callback(s, u"[buttonDown 0 false false]");
    CHECK(f.selected(KindScript) == "0 1 2 3 4 5");
    CHECK(logged(f, "app playUiSound cursorMovement"));
    callback(s, u"[buttonDown 0 false false]");
    CHECK(f.selected(KindScript) == "");
  }
  SECTION("a first-chance click while a menu is open only closes it") {
    f.app.contextMenuOpen = true;
    CHECK(callback(s, u"[firstChanceButtonDown]").isTruthy());
    CHECK_FALSE(f.app.contextMenuOpen);
    // With no menu open the event is passed on: the falsy answer lets the click go its normal way.
    CHECK_FALSE(callback(s, u"[firstChanceButtonDown]").isTruthy());
  }
}

TEST_CASE("Parts dragged onto events and the insert buttons of parts rows", "[session][window]") {
  RealShow f;
  f.add(KindScript, kTwelveEvents);
  Vey_editSession* script = f.session(KindScript);
  Vey_editSession* parts = f.session(KindParts);
  f.add(KindParts, u"[{[partNumber X] [partType shell] [notes [print \"loaded\"]]}]");
  K_platformApi* platform = f.app.platform();
  // The same content as the row of the parts table. Its notes are an array that reads like a call,
  // which makes it a test of the quoting.
  U_val part = U::read(u"{[partNumber X] [partType shell] [notes [print \"loaded\"]]}");

  SECTION("a drop on a script row queues replacePart with the row quoted") {
    REQUIRE(platform->setDragPayload(S::corvelPart.get(), part) == Ok);
    CHECK(callback(script, u"[dragAndDropTargetQuery]").isTruthy());
    // The second number is the row, as the selection of row 3 shows. The drop selects the event it
    // lands on before the command is queued.
    callback(script, u"[buttonStateUpOverDataRow 2 3 false false]");
    CHECK(f.selected(KindScript) == "3");
    CHECK(logged(f, "app enqueueCommand [replacePart "));
    CHECK(logged(f, "[quote {"));
    CHECK(logged(f, "[print \"loaded\"]"));
    CHECK(logged(f, "app playUiSound operation"));
    // Run as the queue runs it, the argument is the row itself: its notes
    // stay an array, never called.
    REQUIRE(f.app.lastQueued.isArray());
    // Arguments are evaluated when the queue runs. Without the quote, the notes [print "loaded"]
    // would be run as a call and the part would lose them.
    U_val argument = f.evaluator.evaluate(&f.evaluator.value_, f.app.lastQueued.getArrayZ()->valAtIndex(2));
    REQUIRE(argument.isMap());
    CHECK(stringified(argument.getMapZ()->valAtKey(sym("notes"))) == stringified(U::read(u"[print \"loaded\"]")));
    U_symbol* type = nullptr;
    U_val data;
    // A finished drop uses up the payload, so a later query finds nothing to drop and the same
    // part cannot land twice.
    CHECK(platform->dragPayload(&type, &data) != Ok);
    CHECK_FALSE(callback(script, u"[dragAndDropTargetQuery]").isTruthy());
  }
  SECTION("a drop on the parts table cancels the drag") {
    REQUIRE(platform->setDragPayload(S::corvelPart.get(), part) == Ok);
    callback(parts, u"[buttonStateUpOverDataRow 1 0 false false]");
    CHECK(logged(f, "app playUiSound cancel"));
    CHECK_FALSE(logged(f, "replacePart"));
  }
  SECTION("the insert button without any position asks for one") {
    // The part was added after the session was made; the button event names row 0, so that row has
    // to be in the table first.
    REQUIRE(parts->assembledRows()->length() == 1);
    callback(parts, u"[buttonTrigger 1 0]");
    CHECK(logged(f, "app enqueueCommand [errorMessage "));
    CHECK(logged(f, "||Please select one or more positions and try again."));
    CHECK_FALSE(logged(f, "addEvent"));
  }
  SECTION("with a position the insert button queues addEvent with the part quoted") {
    f.app.activeShow_ = f.show.get();
    f.add(KindPositions, u"[{[position P2]} {[position P1]}]");
    // No position is selected yet. The button falls back to the first one as the table sorts them
    // and selects it, which is why the selection below is store index 1.
    callback(parts, u"[buttonTrigger 1 0]");
    // The table's first position, P1, is the store's second.
    REQUIRE(f.tableColumn(KindPositions, "position") == "P1 P2");
    REQUIRE(f.column(KindPositions, "position") == "P2 P1");
    CHECK(f.selected(KindPositions) == "1");
    CHECK(logged(f, "app enqueueCommand [addEvent "));
    CHECK(logged(f, "[quote {"));
  }
}

namespace {

struct ViewState : Vey_layoutViewState {
  U_symbol* filter = nullptr;
  int* zoomResets;
  explicit ViewState(int* resets) : zoomResets(resets) {}
  void init() override {}
  void setPositionFilter(U_symbol* position) override { filter = position; }
  U_symbol* positionFilter() override { return filter; }
  void resetZoom() override { ++*zoomResets; }
};

}  // namespace

TEST_CASE("Choosing a position in the layout collection selector", "[session][window]") {
  RealShow f;
  int zoomResets = 0;
  // The fixture's show goes first and the factory is set before a new one is built, so that the
  // new show gets the counting view state.
  f.show.reset();
  f.app.makeLayoutViewState = [&] { return new ViewState(&zoomResets); };
  f.show = std::make_unique<Vey_show>(&f.app, 0, 0, nullptr);
  f.add(KindPositions, u"[{[position P1]} {[position P2]} {[position P3]}]");
  f.add(KindLayout,
        u"[{[rack R1] [position P1]} {[rack R2] [position P2]} {[rack R3] [position P2]}"
        u" {[rack R4] [position P3]}]");
  // Two positions are selected, so there is no single one and singleSelectedPosition answers null
  // until the selector picks P2.
  f.select(KindPositions, {0, 2});
  Vey_editSession* layout = f.session(KindLayout);
  Vey_editSession* positions = f.session(KindPositions);
  CHECK(positions->singleSelectedPosition() == nullptr);
  // Building the show and its sessions may already reset the zoom, so the later counts are taken
  // relative to this one.
  const int atStart = zoomResets;
  REQUIRE(f.count(KindLayout) == 4);

  // One call does three things: it filters the layout to the racks R2 and R3, resets the zoom on
  // the way from all positions to one, and replaces the selection in the positions table by P2.
  REQUIRE(layout->tableEditor().chooseLayoutPosition(sym("P2")) == Ok);
  INFO(u8(layout->tableEditor().tablePhraseText()));
  CHECK(u8(layout->tableEditor().tablePhraseText()).find("position = p2") != std::string::npos);
  CHECK(layout->assembledRows()->length() == 2);
  CHECK(zoomResets == atStart + 1);
  CHECK(f.selected(KindPositions) == "1");
  CHECK(positions->singleSelectedPosition() == sym("P2"));

  SECTION("another position keeps the zoom") {
    // The zoom is reset when going between all positions and a single one, not between two single
    // ones.
    REQUIRE(layout->tableEditor().chooseLayoutPosition(sym("P3")) == Ok);
    CHECK(layout->assembledRows()->length() == 1);
    CHECK(zoomResets == atStart + 1);
    CHECK(positions->singleSelectedPosition() == sym("P3"));
  }
  SECTION("all positions empty the filter and reset the zoom") {
    REQUIRE(layout->tableEditor().chooseLayoutPosition(S::vey_allPositions.get()) == Ok);
    CHECK(layout->assembledRows()->length() == 4);
    CHECK(zoomResets == atStart + 2);
    // Going back to all positions leaves P2 selected; only the layout's filter is emptied.
    CHECK(f.selected(KindPositions) == "1");
  }
  SECTION("a name that is no position selects nothing") {
    CHECK(positions->tableEditor().selectPositionByName(sym("P9")) == 1);
    // A failed lookup leaves the earlier selection of P2 as it was instead of clearing it.
    CHECK(f.selected(KindPositions) == "1");
    // P1 does exist; the call is refused because this session shows the script and not the layout.
    CHECK(f.session(KindScript)->setLayoutPositionFilter(sym("P1")) == 1);
  }
}

TEST_CASE("The window's document on the headless window", "[session][window]") {
  RealShow f;
  f.add(KindScript, kTwelveEvents);
  Vey_editSession* s = f.session(KindScript);
  // The cast gives access to the headless window's size and language. It yields null for another
  // kind of window, which the REQUIRE catches before the pointer is used.
  auto* window = dynamic_cast<K_nullWindow*>(s->window());
  REQUIRE(window != nullptr);
  window->setClientSize({1000, 600});
  REQUIRE(K_nullWindow::testAndUpdateContent(window) == Ok);
  REQUIRE(s->documentNode() != nullptr);
  REQUIRE(s->filterInputNode() != nullptr);
  CHECK(s->selectorText() != nullptr);
  // The first render has built the table already, so the sections compare against this count and
  // not against zero.
  const int32_t builds = s->tableBuildCount();

  SECTION("a scroll refreshes the rows of the element there") {
    s->table()->setFirstVisibleRow(2);
    // The scroll position alone does not ask for a render here, so the document is invalidated
    // before the update. The count must stay the same: new rows go into the existing element.
    s->dom()->invalidate();
    REQUIRE(K_nullWindow::testAndUpdateContent(window) == Ok);
    CHECK(s->tableBuildCount() == builds);
  }
  SECTION("another language rebuilds the table element on the next render") {
    window->setLanguage(sym("fr"));
    REQUIRE(K_nullWindow::testAndUpdateContent(window) == Ok);
    CHECK(s->tableBuildCount() == builds + 1);
    // A second render in the same language must not build again; the change is used up by the
    // first one.
    REQUIRE(K_nullWindow::testAndUpdateContent(window) == Ok);
    CHECK(s->tableBuildCount() == builds + 1);
  }
  SECTION("a narrower page refits and rebuilds") {
    window->setClientSize({700, 600});
    REQUIRE(K_nullWindow::testAndUpdateContent(window) == Ok);
    CHECK(s->tableBuildCount() == builds + 1);
  }
  SECTION("the blueprint selector shows the applied blueprint, else the custom layout") {
    s->columns().setAppliedBlueprintLabel(sym("Night layout"));
    // The selector's text is brought up to date by this call, so it comes after each change of the
    // label and before the text is read.
    s->updateTopPanelWidths();
    CHECK(u8(s->selectorText()) == "Night layout");
    // The sort change drops the applied blueprint, and without a label the selector falls back to
    // "Custom layout".
    REQUIRE(s->tableEditor().changeSort(2, sym("position")) == Ok);
    s->updateTopPanelWidths();
    CHECK(u8(s->selectorText()) == "Custom layout");
  }
}
