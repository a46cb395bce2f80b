// The table element of a document: its exact KML, column width fractions,
// consolidated display, formatted texts, the editable-text table, and the
// refresh that keeps, shifts and rebuilds rows as the view scrolls and the
// highlights change, with the edit input's typing carried across.
#include <catch.hpp>

#include <cstring>
#include <string>
#include <vector>

#include "dom/dom_test_support.h"
#include "k/dom/k_dom_api.h"
#include "k/platform/k_null_platform.h"
#include "k/table/k_table.h"
#include "table/table_host.h"
#include "test_support.h"
#include "u/array/u_array.h"
#include "u/script/u_evaluator.h"
#include "u/text/u_reader.h"
#include "u/text/u_writer.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// The hidden COL2 sits between two visible columns, so slot numbers and column numbers part ways:
// slot 1 shows COL3, which is column 2. A mix-up of the two shows at once as an a2 or b2 in the
// output.
constexpr char16_t kThree[] =
    u"{[tableColumns [{[name \"COL1\"] [propertyKey COL1]} {[name \"COL2\"] [propertyKey COL2] [visible false]} "
    u"{[name \"COL3\"] [propertyKey COL3]}]]}";
constexpr char16_t kThreeRows[] = u"[{[COL1 a1] [COL2 a2] [COL3 a3]} {[COL1 b1] [COL2 b2] [COL3 b3]}]";

std::string printed(U_map* node) { return shown(K_domApi::newKmlFromNode(node)); }

// The printed element without its creator's pointer (it differs per run).
std::string withoutCreator(std::string text) {
  // The cut runs from "[creator " through the first closing bracket and the space after it, hence
  // the + 2. For "[table [creator P] [x]]", at is 7 and end is 17, so 12 characters go and "[table
  // [x]]" is left. This relies on the creator's printed value having no closing bracket of its
  // own.
  size_t at = text.find("[creator ");
  if (at == std::string::npos) return text;
  size_t end = text.find(']', at);
  return text.erase(at, end - at + 2);
}

// The texts of a DOM row's cells, separated by spaces.
std::string rowTexts(U_map* tr) {
  std::string out;
  for (uint32_t i = 0; i < nodeNumChildren(tr); ++i) {
    // The text is looked for in the first child of the cell, not deeper. A cell with no child, or
    // whose first child holds no string under data, gives "?", so a lost text stays visible in the
    // result and the cell count is kept.
    U_map* text = nodeFirstChild(nodeChildAt(tr, i));
    const char16_t* t = text ? text->valAtKey(S::data.get()).getWcsPermissive() : nullptr;
    out += (i ? " " : "") + (t ? u8(t) : std::string("?"));
  }
  return out;
}

}  // namespace

TEST_CASE("table element: the exact KML of a table", "[table][element]") {
  TableHost h(kThree, kThreeRows);
  h.table->setTableRectX(2);
  // The exact text below has no selected class on its rows, so the selection is cleared before the
  // build.
  h.table->rowStore()->unselectAllRows();
  REQUIRE(h.build());
  std::string text = printed(h.element);
  INFO(text);
  // The creator has to be checked here, on the full text, since the comparison below works on a
  // copy with it cut out.
  CHECK(text.rfind("[table [creator ", 0) == 0);
  // The seven actions are one array (printed once, then as a reference).
  const std::string action = "[handleDomEvent " + shown(U_val(h.table->scriptObject())) + " event_]";
  // Two visible columns in two slots give each header cell 1/2 of the width. The first data row
  // has no class at all and the second has odd, so the class map exists just where it is needed.
  CHECK(withoutCreator(text) ==
        "[table [buttonDown " + action +
            "] [rightButtonDown #<@3>] [cursorPosition #<@3>] [buttonStateUp #<@3>] [scrollWheelDelta #<@3>] "
            "[specialKeyDown #<@3>] [character #<@3>] [tbody [tr [th [style {[widthFraction 0.5]}] #[\"COL1\"]] "
            "[th [style {[widthFraction 0.5]}] #[\"COL3\"]]] [tr [td #[\"a1\"]] [td #[\"a3\"]]] [tr [class {[odd "
            "true]}] [td #[\"b1\"]] [td #[\"b3\"]]]]]");
  // There is one flag per DOM row, the header included: 1 + 2 data rows = 3. The refresh tests
  // below rely on this same numbering.
  CHECK(h.flags->length() == 3);
  CHECK(h.assemblyCount != -1);
  CHECK(h.scrollPos == 0);
  // One shared action array for the seven input attributes.
  U_val a, b;
  nodeAttribute(h.element, S::buttonDown.get(), &a);
  nodeAttribute(h.element, S::character.get(), &b);
  // The pointers are compared, not the contents: two equal but separate arrays would fail here.
  CHECK(a.getArrayZ() == b.getArrayZ());
  // Read back and printed again: the same text. (The reader refuses the
  // pointers of the creator and the actions, so the rows are read.)
  U_map* tbody = nodeFirstChild(h.element);
  U_array* again = U::newStringifiedText(K_domApi::newKmlFromNode(tbody));
  HeldNode read(h.dom.newNodeFromKmlText(again->stringBuffer()));
  // The text array is owned here. It is released before the REQUIRE, which leaves the test by an
  // exception on failure and would otherwise skip the release.
  U_array::release(again);
  REQUIRE(read.get());
  CHECK(printed(read) == printed(tbody));

  SECTION("without selection, no input actions") {
    TableHost n(kThree, kThreeRows);
    n.table->setSelectionMode(S::none.get());
    REQUIRE(n.build());
    std::string t = printed(n.element);
    CHECK(t.rfind("[table [creator ", 0) == 0);
    CHECK(t.find("buttonDown") == std::string::npos);
    // The first "] " closes the creator attribute, and the tbody must start right after those two
    // characters. That rules out any attribute between them, not just buttonDown.
    CHECK(t.find("[tbody ") == t.find("] ") + 2);
  }
}

TEST_CASE("table element: a format function's KML cell", "[table][element]") {
  // The format function returns a whole td node, not a text. Such a node has to become the cell
  // itself, class included; wrapped once more, it would print as a td inside a td.
  TableHost h(
      u"{[tableColumns [{[name \"COL1\"] [propertyKey COL1] [formatFuncName formatQuoteAsKmlTdTextWithErrorClass]} "
      u"{[name \"COL2\"] [propertyKey COL2] [visible false]} {[name \"COL3\"] [propertyKey COL3]}]]}",
      kThreeRows);
  h.table->rowStore()->unselectAllRows();
  U_val table = h.table->formatTable();
  INFO(shown(table));
  // The first inner array is the header, which the format function leaves alone: COL1 stays a
  // plain text while a1 and b1 below it become td nodes. The hidden COL2 has no entry in any of
  // the three.
  CHECK(shown(table) ==
        "[[#[\"COL1\"] #[\"COL3\"]] [[td [class {[error true]}] #[\"a1\"]] #[\"a3\"]] [[td [class {[error true]}] "
        "#[\"b1\"]] #[\"b3\"]]]");
  REQUIRE(h.build());
  std::string text = printed(h.element);
  CHECK(text.find("[tr [td [class {[error true]}] #[\"a1\"]] [td #[\"a3\"]]]") != std::string::npos);
}

TEST_CASE("table element: width fractions of the header cells", "[table][element]") {
  struct Case {
    const char16_t* tableTemplate;
    // Zero means that the case leaves the host's slot count as it is.
    int32_t slots;
    std::vector<std::string> fractions;
  };
  // Without widths, two columns share equally. With three slots for two columns the empty slot
  // still gets a header cell, with a share equal to the two columns of width 100. Given widths are
  // divided by their sum: 30 / (30 + 10) = 0.75 and 10 / 40 = 0.25.
  const Case cases[] = {
      {u"{[tableColumns [{[propertyKey a]} {[propertyKey b]}]]}", 0, {"0.5", "0.5"}},
      {u"{[tableColumns [{[propertyKey a] [width 100]} {[propertyKey b] [width 100]}]]}",
       3,
       {"0.333333", "0.333333", "0.333333"}},
      {u"{[tableColumns [{[propertyKey a] [width 30]} {[propertyKey b] [width 10]}]]}", 0, {"0.75", "0.25"}},
  };
  for (const Case& c : cases) {
    TableHost h(c.tableTemplate, u"[{[a 1] [b 2]}]");
    if (c.slots) h.table->setTableRectX(c.slots);
    REQUIRE(h.build());
    U_map* header = nodeChildAt(nodeFirstChild(h.element), 0);
    REQUIRE(nodeNumChildren(header) == c.fractions.size());
    for (uint32_t i = 0; i < c.fractions.size(); ++i)
      CHECK(shown(nodeStyleProperty(nodeChildAt(header, i), S::widthFraction.get())) == c.fractions[i]);
  }
}

TEST_CASE("table element: consolidated columns and formatted texts", "[table][element]") {
  TableHost h(u"{[tableColumns [{[name \"a\"] [propertyKey a]} {[name \"b\"] [propertyKey b]}]]}",
              u"[{[a 1] [b x]} {[a 1] [b y]} {[a 2] [b y]}]");
  h.table->setConsolidationColumns(U::read(u"[a b]").getArrayZ());
  // A value is blanked when it repeats the row above and the consolidated columns before it repeat
  // too. In the second row a is 1 again and is blanked, while b changes from x to y and is shown.
  // In the third row b is y again, but a has changed to 2, so y is shown once more.
  CHECK(shown(h.table->formatTable()) ==
        "[[#[\"a\"] #[\"b\"]] [#[\"1\"] #[\"x\"]] [#[\"\"] #[\"y\"]] [#[\"2\"] #[\"y\"]]]");
  // The arguments are slot, then row, and row 0 is the header. Row 2 is therefore the second data
  // row, whose b is y.
  CHECK(shown(h.table->formattedText(1, 2)) == "#[\"y\"]");
  CHECK(shown(h.table->formattedText(0, 0)) == "#[\"a\"]");
  // The valid slots are 0 and 1, and the valid rows 0 to 3, the header plus three data rows. Each
  // pair steps just outside one of these four bounds, and the answer is the error symbol, not an
  // empty text.
  for (auto [slot, row] : {std::pair{2, 1}, {0, 4}, {-1, 1}, {0, -1}})
    CHECK(h.table->formattedText(slot, row).getSymbolZ() == S::error.get());
  SECTION("a fixed number of rows pads with empty texts") {
    h.table->setTableRectY(6);
    U_array* rows = h.table->formattedRows();
    REQUIRE(rows->length() == 6);
    CHECK(shown(U_val(rows->arrayAtIndexZ(5))) == "[#[\"\"] #[\"\"]]");
    REQUIRE(h.build());
    // The padding is confined to the formatted rows. The DOM body ends with the data: the header
    // and three rows make 4 children, although the rectangle has room for 6.
    CHECK(nodeNumChildren(nodeFirstChild(h.element)) == 4);
  }
}

TEST_CASE("table element: the editable-text table", "[table][element]") {
  TableHost h(
      u"{[tableColumns [{[propertyKey k_lineNumber]} {[name \"A\"] [propertyKey a]} {[name \"B\"] [propertyKey b] "
      u"[visible false]} {[name \"C\"] [propertyKey c]}]]}",
      nullptr);
  // The rows are built as values so that one text can hold a real tab and newline and another
  // outer spaces. The second row has no c at all, which covers a missing key.
  U_val rows = U_val::newArray({U_val::newMap({U::internSymbol(u"a"), U_val::newText(u"x\ty\n"), U::internSymbol(u"b"),
                                               U_val(1), U::internSymbol(u"c"), U_val::newText(u" z ")}),
                                U_val::newMap({U::internSymbol(u"a"), U_val(2)})});
  h.table->rowStore()->addRows(nullptr, rows.getArrayZ());
  U_array* csv = h.table->newCsvFromFormattedAssembledRows(false);
  REQUIRE(csv);
  // With false the line-number column is left out, and the hidden B is left out as well. The tab
  // and the newline vanish from "x\ty\n", which gives "xy", " z " loses its outer spaces, and the
  // missing c becomes an empty text, so the rows keep equal lengths.
  CHECK(shown(U_val(csv)) == "[[#[\"A\"] #[\"C\"]] [#[\"xy\"] #[\"z\"]] [#[\"2\"] #[\"\"]]]");
  U_array::release(csv);
  csv = h.table->newCsvFromFormattedAssembledRows(true);
  // With true the line number comes first. Index 2 is the second data row, after the header at 0,
  // so the first 2 is its line number and the next one its value of a.
  CHECK(shown(U_val(csv->arrayAtIndexZ(2))) == "[#[\"2\"] #[\"2\"] #[\"\"]]");
  U_array::release(csv);
}

TEST_CASE("table element: the refresh keeps, shifts and rebuilds rows", "[table][element][refresh]") {
  TableHost h(20, 6);  // 20 rows of one column i, 5 data rows in view
  REQUIRE(h.build());
  U_map* tbody = nodeFirstChild(h.element);
  // The node pointers serve as identities: an equal address before and after a refresh means that
  // the row was kept. The old pointers are just compared and not followed after a refresh, because
  // their nodes may be gone by then. The variable tbody is captured by reference, so the lambda
  // follows it when it is set again.
  auto rowsNow = [&] {
    std::vector<U_map*> out;
    for (uint32_t k = 0; k < nodeNumChildren(tbody); ++k) out.push_back(nodeChildAt(tbody, k));
    return out;
  };
  auto firstText = [&](uint32_t k) { return rowTexts(nodeChildAt(tbody, k)); };
  std::vector<U_map*> before = rowsNow();
  REQUIRE(before.size() == 6);
  CHECK(firstText(1) == "0");

  SECTION("nothing changed: every row stays") {
    h.refresh();
    CHECK(rowsNow() == before);
  }
  SECTION("down one row") {
    h.table->setFirstVisibleRow(1);
    h.refresh();
    std::vector<U_map*> after = rowsNow();
    REQUIRE(after.size() == 6);
    CHECK(after[0] == before[0]);
    // The header stays at 0. The nodes at positions 2 to 5 move up to 1 to 4, and position 5 alone
    // needs a new row, for data row 5.
    for (int k = 1; k < 5; ++k) CHECK(after[k] == before[k + 1]);
    CHECK(firstText(1) == "1");
    CHECK(firstText(5) == "5");
    // The flags must shift along with the rows and keep their number. They are matched to DOM rows
    // by position, so a slip here would make a later refresh judge the wrong rows.
    CHECK(h.flags->length() == 6);
  }
  SECTION("up one row") {
    // The view starts at row 0, so it has to go down before it can go up. The comparison base is
    // then taken again at row 3.
    h.table->setFirstVisibleRow(3);
    h.refresh();
    before = rowsNow();
    h.table->setFirstVisibleRow(2);
    h.refresh();
    std::vector<U_map*> after = rowsNow();
    REQUIRE(after.size() == 6);
    CHECK(after[1] != before[1]);
    for (int k = 2; k < 6; ++k) CHECK(after[k] == before[k - 1]);
    CHECK(firstText(1) == "2");
    CHECK(firstText(5) == "6");
  }
  SECTION("a page or more shows the new rows in the rows it had") {
    // With 5 data rows in view, a move by 5 leaves no row common to both views, so no node can be
    // shifted and the existing ones are filled with new texts where possible.
    h.table->setFirstVisibleRow(5);
    h.refresh();
    std::vector<U_map*> after = rowsNow();
    REQUIRE(after.size() == 6);
    CHECK(after[0] == before[0]);
    // A row that showed an odd row keeps its class map, which a new even
    // row has not: it is built anew.
    for (int k = 1; k < 6; ++k) CHECK((after[k] == before[k]) == (k % 2 == 1));
    for (int k = 1; k < 6; ++k) CHECK(firstText(uint32_t(k)) == std::to_string(k + 4));
    CHECK(nodeHasClass(after[1], S::odd.get()));
    CHECK_FALSE(nodeHasClass(after[2], S::odd.get()));
  }
  SECTION("a selected row is rebuilt, the others stay") {
    {
      // The block ends the change scope before the refresh, so the refresh sees the finished
      // change.
      K_tableChangeScope scope(h.table);
      // Assembled rows count from 0 without the header, so assembled row 2 is DOM row 3, the one
      // checked below.
      h.table->selectRowAt(h.table->assembledRows()->mapAtIndexZ(2), 2, true);
    }
    h.refresh();
    std::vector<U_map*> after = rowsNow();
    CHECK(after[3] != before[3]);
    CHECK(nodeHasClass(after[3], S::selected.get()));
    CHECK(after[1] == before[1]);
    CHECK(after[5] == before[5]);
    INFO(shown(U_val(h.flags)));
  }
  SECTION("a row whose highlight changed is rebuilt") {
    // Highlights are looked up by the row's sid, not by its position. Assembled row 1 is DOM row
    // 2.
    U_val sid = h.table->assembledRows()->mapAtIndexZ(1)->valAtKey(S::sid.get());
    h.highlights = U_val::newMap({sid, U_val(S::highlighted2.get())});
    h.refresh();
    std::vector<U_map*> after = rowsNow();
    CHECK(after[2] != before[2]);
    CHECK(nodeHasClass(after[2], S::highlighted2.get()));
    CHECK(after[1] == before[1]);
    // Taking the highlight away must count as a change too; a refresh that looked just for new
    // highlights would leave the old class on the row.
    h.highlights = U_val();
    h.refresh();
    CHECK(!nodeHasClass(nodeChildAt(tbody, 2), S::highlighted2.get()));
  }
  SECTION("fewer rows than the view: rows beyond the last go") {
    {
      K_tableChangeScope scope(h.table);
      U_array* store = h.table->rowStore()->rows();
      // The slice is an array owned here, to be released after the removal. Three rows are left,
      // fewer than the five that fit in the view.
      U_array* gone = store->newSlice(3, store->length());
      h.table->rowStore()->removeRows(gone);
      U_array::release(gone);
    }
    REQUIRE(h.table->assembledRows()->length() == 3);
    h.refresh();
    tbody = nodeFirstChild(h.element);
    // The body shrinks to the header plus three rows, and the flags must shrink with it to stay
    // matched to the rows by position.
    CHECK(nodeNumChildren(tbody) == 4);
    CHECK(h.flags->length() == 4);
  }
}

TEST_CASE("table element: highlights of synthetic rows combine", "[table][element]") {
  struct Case {
    const char16_t* first;
    const char16_t* second;
    const char* expected;
  };
  // 1 and 2 combine to 3 in either order, and 3 together with 1 stays 3. An unknown symbol does
  // not displace a known highlight, and a store row without an entry leaves the other row's
  // highlight as it is.
  const Case cases[] = {
      {u"highlighted1", u"highlighted2", "highlighted3"}, {u"highlighted2", u"highlighted1", "highlighted3"},
      {u"highlighted1", u"highlighted3", "highlighted3"}, {u"highlighted2", u"other", "highlighted2"},
      {u"highlighted1", nullptr, "highlighted1"},
  };
  for (const Case& c : cases) {
    INFO(u8(c.first));
    TableHost h(u"{[assemblyForm [consolidateAll table_]] [tableColumns [{[name \"a\"] [propertyKey a]}]]}",
                u"[{[a 1]} {[a 2]}]");
    // The assembly form calls this function by name, so it is defined before the rows are asked
    // for and the element is built.
    h.table->evaluator()->defineFunction(U::internSymbol(u"consolidateAll"), TableHost::oneSyntheticRow, true);
    U_array* store = h.table->storeRows();
    U_map* m = new U_map;
    // The highlights are set on the sids of the two store rows, while the table displays one
    // synthetic row made from them. The class can thus reach the displayed row just by way of the
    // rows it stands for.
    m->setAtKey(store->mapAtIndexZ(0)->valAtKey(S::sid.get()), U_val(U::internSymbol(c.first)));
    if (c.second) m->setAtKey(store->mapAtIndexZ(1)->valAtKey(S::sid.get()), U_val(U::internSymbol(c.second)));
    h.highlights = U_val(false, m);
    REQUIRE(h.build());
    U_map* tr = nodeChildAt(nodeFirstChild(h.element), 1);
    REQUIRE(tr);
    // The constructor widens the expected name character by character, which is correct for these
    // plain ASCII names.
    CHECK(nodeHasClass(tr, U::internSymbol(std::u16string(c.expected, c.expected + strlen(c.expected)).c_str())));
  }
}

TEST_CASE("table element: the edit input keeps its typing across a refresh", "[table][element][refresh]") {
  TableHost h(u"{[tableColumns [{[name \"a\"] [propertyKey a]} {[name \"b\"] [propertyKey b]}]]}",
              u"[{[a 1] [b 2]} {[a 3] [b 4]}]");
  h.table->cellEdit().setTexts(u"4", u"4", true);
  // Slot 1 of data row 1 is the cell that holds 4, matching the texts set above. In the DOM that
  // row is number 2, after the header.
  h.table->cellEdit().set(true, 1, 1);
  REQUIRE(h.build());
  U_map* input = h.dom.findNodeWithTag(h.element, S::input.get());
  REQUIRE(input);
  U_val v;
  nodeAttribute(input, S::value.get(), &v);
  CHECK(shown(v) == "#[\"4\"]");
  CHECK(nodeHasClass(nodeParent(input), S::editCell.get()));
  // The user types; then the row is rebuilt.
  h.dom.setAttribute(input, S::value.get(), U_val::newText(u"42"));
  h.dom.setAttribute(input, S::textSelectionExtendFrom.get(), U_val(1));
  h.dom.setAttribute(input, S::textSelectionExtendTo.get(), U_val(2));
  // Changing the stored flag of DOM row 2 makes it disagree with the row's state, so the refresh
  // replaces that row although its data is the same.
  h.flags->setIntAtIndex(2, 1);
  h.refresh();
  U_map* again = h.dom.findNodeWithTag(h.element, S::input.get());
  REQUIRE(again);
  // A different node shows that the row was really rebuilt. Were the old input still in place, the
  // checks below would pass without anything being carried across.
  CHECK(again != input);
  nodeAttribute(again, S::value.get(), &v);
  CHECK(shown(v) == "#[\"42\"]");
  nodeAttribute(again, S::textSelectionExtendFrom.get(), &v);
  CHECK(shown(v) == "1");
  nodeAttribute(again, S::textSelectionExtendTo.get(), &v);
  CHECK(shown(v) == "2");
  // The limit on the length has to be on the new input as well, not just the user's text and
  // selection.
  nodeAttribute(again, S::maxLength.get(), &v);
  CHECK(shown(v) == "16384");
}

// The thumb of the table's vertical bar: its size is the part of the rows
// (plus the header and one row past the end) in view, at least the minimum;
// the part above it the remaining track in proportion to the scroll.
TEST_CASE("table element: the scroll-bar thumb follows the scroll position", "[table][element][scrollBar]") {
  struct Case {
    int rows, displayRows, scroll;
    double minimum, thumb, offset;
  };
  // 100 rows, 11 shown of 102: hidden 91.
  const double t = 11.0 / 102.0;
  // The hidden part is 102 - 11 = 91 rows. At scroll 45 the thumb is about 0.108 and the part
  // above it 0.892 * 45 / 91, about 0.441. With the minimum of 0.25 the track left over shrinks to
  // 0.75, which gives about 0.371. Scroll 90 stops one row short of 91, so the thumb does not
  // quite touch the end.
  const Case cases[] = {
      {100, 11, 0, 0.0, t, 0.0},
      {100, 11, 45, 0.0, t, (1 - t) * 45 / 91},
      {100, 11, 90, 0.0, t, (1 - t) * 90 / 91},
      {100, 11, 45, 0.25, 0.25, 0.75 * 45 / 91},  // the minimum wins
      {3, 20, 0, 0.1, 1.0, 0.0},                  // every row fits
      {0, 5, 0, 0.0, 1.0, 0.0},                   // no rows: the header and the end fit
  };
  for (const Case& c : cases) {
    INFO(c.rows << " rows, " << c.displayRows << " shown, scrolled " << c.scroll << ", minimum " << c.minimum);
    TableHost h(c.rows, c.displayRows);
    h.table->setFirstVisibleRow(c.scroll);
    // This makes sure that the table took the scroll position unchanged; otherwise a wrong offset
    // below might come from the setup and not from the thumb.
    REQUIRE(h.table->scrollPosY() == c.scroll);
    REQUIRE(h.build());
    U_map *panel = nullptr, *bar = nullptr;
    // The panel and the bar are both owned by this loop pass and are released at its end.
    REQUIRE(h.dom.newVerticalScrollBar(&panel, &bar, nullptr) == Ok);
    CHECK(h.table->setScrollBarPosition(&h.dom, bar, c.minimum) == Ok);
    // In the track, child 0 is the space above the thumb and child 1 the thumb itself. Both sizes
    // are fractions of the track's height.
    U_map* track = nodeChildAt(bar, 1);
    REQUIRE(nodeHasClass(track, S::vertScrollTrack.get()));
    U_val above = nodeStyleProperty(nodeChildAt(track, 0), S::heightFraction.get());
    U_val thumb = nodeStyleProperty(nodeChildAt(track, 1), S::heightFraction.get());
    CHECK(thumb.doublePermissiveZ() == Approx(c.thumb));
    // The absolute margin is needed for the cases that expect 0, where a tolerance relative to the
    // expected value would be nothing.
    CHECK(above.doublePermissiveZ() == Approx(c.offset).margin(1e-12));
    // A missing DOM or a missing bar is answered with 1, not with Ok.
    CHECK(h.table->setScrollBarPosition(nullptr, bar, c.minimum) == 1);
    CHECK(h.table->setScrollBarPosition(&h.dom, nullptr, c.minimum) == 1);
    K_domApi::releaseNode(&bar);
    K_domApi::releaseNode(&panel);
  }
}

// The header cell's content variants for the hover state the owner sets: the
// right resize pad, the menu box and, in the line-number slot, the ghost that
// counts the columns not shown. Columns: 0 the line numbers, 1 COL1, 2 COL2
// (hidden), 3 COL3; three real slots.
TEST_CASE("table element: header cells with a resize pad, a menu box or the column ghost", "[table][element]") {
  constexpr char16_t kNumbered[] =
      u"{[tableColumns [{[name \"#\"] [propertyKey k_lineNumber]} {[name \"COL1\"] [propertyKey COL1]} {[name "
      u"\"COL2\"] [propertyKey COL2] [visible false]} {[name \"COL3\"] [propertyKey COL3]}]]}";
  // The hover column is -1 for none, and otherwise an index into the column list that counts
  // hidden columns too: COL3 is 3, although it sits in slot 2. In the cases below, flag3 alone
  // puts the pad on the hovered cell. Together with flag1 it puts the pad on the visible column
  // before, provided that flag2 is set or the header controls are on.
  struct Case {
    const char* what;
    int32_t hoverColumn;
    bool flag1, flag2, flag3, controlsEnabled, hideControls, hideGhost;
  };
  const std::string style = "[style {[widthFraction 0.333333]}]";
  // The text "+1" stands in place of the column's own name "#" because one column, COL2, is
  // hidden. With the ghost switched off, the name comes back and the link goes.
  const std::string ghost = "[th [class {[lineNumber true]}] " + style +
                            " #[\"+1\"] [link [class {[columnGhost true]}] [inputAction [handleDomEventOptionalArgs @ "
                            "event_ :columnGhostAction 1]]]]";
  const std::string plainGhost = "[th [class {[lineNumber true]}] " + style + " #[\"#\"]]";
  const std::string pad =
      "[span [class {[resizePad true]}] [div [class {[resizePadLine true]}]] [div [class "
      "{[resizePadSpace true]}]] [div [class {[resizePadLine true]}]] [div [class {[resizePadSpace "
      "true]}]] [div [class {[resizePadLine true]}]]]";
  // The padded cell wraps its text in a body span, and the pad follows it. In the menu variant the
  // order is reversed: the menu link comes before the text.
  auto padded = [&](const char* text) {
    return "[th [class {[hasResizePadOrMenuBox true] [hasRightResizePad true]}] " + style +
           " [span [class {[resizeRightBody true]}] #[\"" + text + "\"]] " + pad + "]";
  };
  // The action carries the column number, not the slot. COL3 must send 3; its slot number 2 would
  // point at the hidden COL2.
  auto menu = [&](const char* text, int column) {
    return "[th [class {[hasResizePadOrMenuBox true] [hasMenuBox true]}] " + style +
           " [link [class {[menuBox true]}] [inputAction [handleDomEventOptionalArgs @ event_ :menuBoxAction " +
           std::to_string(column) + "]]] [span [class {[menuBoxBody true]}] #[\"" + text + "\"]]]";
  };
  auto plain = [&](const char* text) { return "[th " + style + " #[\"" + text + "\"]]"; };
  // The expected header row as printed, the actions' object written @.
  const struct {
    Case c;
    std::string header;
  } cases[] = {
      {{"no hover: the ghost counts the hidden column", -1, false, false, false, false, false, false},
       "[tr " + ghost + " " + plain("COL1") + " " + plain("COL3") + "]"},
      {{"the ghost hidden", -1, false, false, false, false, false, true},
       "[tr " + plainGhost + " " + plain("COL1") + " " + plain("COL3") + "]"},
      {{"hovering near a cell's right edge: its pad", 1, false, false, true, false, false, true},
       "[tr " + plainGhost + " " + padded("COL1") + " " + plain("COL3") + "]"},
      {{"hovering at the next cell's left edge: the cell before gets the pad, the hovered one its menu box", 3, true,
        true, true, false, false, true},
       "[tr " + plainGhost + " " + padded("COL1") + " " + menu("COL3", 3) + "]"},
      {{"with header controls the left edge needs no second flag", 3, true, false, true, true, false, true},
       "[tr " + plainGhost + " " + padded("COL1") + " " + plain("COL3") + "]"},
      {{"without header controls that is the menu box", 3, true, false, true, false, false, true},
       "[tr " + plainGhost + " " + plain("COL1") + " " + menu("COL3", 3) + "]"},
      {{"hovering inside a cell: its menu box", 1, false, false, false, false, false, true},
       "[tr " + plainGhost + " " + menu("COL1", 1) + " " + plain("COL3") + "]"},
      {{"hidden header controls: no pad, the menu box instead", 1, false, false, true, false, true, true},
       "[tr " + plainGhost + " " + menu("COL1", 1) + " " + plain("COL3") + "]"},
      {{"slot 0 never has a menu box: the ghost stays", 0, false, false, false, false, false, false},
       "[tr " + ghost + " " + plain("COL1") + " " + plain("COL3") + "]"},
      {{"header controls on: no menu box", 1, false, false, false, true, false, true},
       "[tr " + plainGhost + " " + plain("COL1") + " " + plain("COL3") + "]"},
  };
  for (const auto& [c, expected] : cases) {
    INFO(c.what);
    TableHost h(kNumbered, kThreeRows);
    h.table->setHeaderControlsEnabled(c.controlsEnabled);
    // The flags and the hover state are set before the build, since it is the build that chooses
    // the header variant. Print flag 0 hides the ghost and print flag 2 the header controls.
    REQUIRE(h.table->setPrintFlag(0, U_val(c.hideGhost)) == Ok);
    REQUIRE(h.table->setPrintFlag(2, U_val(c.hideControls)) == Ok);
    REQUIRE(h.table->setHoverState(c.hoverColumn, c.flag1, c.flag2, c.flag3) == Ok);
    REQUIRE(h.build());
    std::string header = printed(nodeChildAt(nodeFirstChild(h.element), 0));
    const std::string object = shown(U_val(h.table->scriptObject()));
    // The object's printed form differs from run to run, so each occurrence is replaced by "@" to
    // match the expected text. The search starts over after each replacement and ends because "@"
    // does not contain the object's text.
    for (size_t at; (at = header.find(object)) != std::string::npos;) header.replace(at, object.size(), "@");
    CHECK(header == expected);
  }

  SECTION("a blank header text gets no menu box") {
    // The second name consists of a space and a tab. Hovering inside a cell without flags is what
    // brings up the menu box on COL1 above, so its absence here comes from the blank text. No rows
    // are needed, as just the header is read.
    TableHost h(u"{[tableColumns [{[name \"a\"] [propertyKey a]} {[name \" \\t\"] [propertyKey b]}]]}", nullptr);
    REQUIRE(h.table->setHoverState(1, false, false, false) == Ok);
    REQUIRE(h.build());
    std::string header = printed(nodeChildAt(nodeFirstChild(h.element), 0));
    CHECK(header.find("menuBox") == std::string::npos);
  }
}

TEST_CASE("table element: the refreshed element is the one built anew", "[table][element][refresh]") {
  // Rows of three columns and the row numbers, 7 data rows in view; after
  // each change the refreshed element is compared with one built from
  // scratch for the same view.
  TableHost h(
      u"{[tableColumns [{[propertyKey k_lineNumber]} {[name \"A\"] [propertyKey a]} {[name \"B\"] "
      u"[propertyKey b]}]]}",
      nullptr);
  U_symbol* a = U::internSymbol(u"a");
  U_symbol* b = U::internSymbol(u"b");
  // For i from 0 to 3, b is "same", 10, 20, "same", while a is the row's own number. The mix makes
  // the refresh meet both texts that differ and texts that happen to be equal when a node takes on
  // another row.
  auto rowsOf = [&](int from, int count) {
    U_val rows = U_val::newArray();
    for (int i = from; i < from + count; ++i) {
      U_val row = U_val::newMap();
      row.getMapZ()->setAtKey(a, U_val(i));
      // Every third row of b repeats, so that some texts stay as rows move.
      row.getMapZ()->setAtKey(b, i % 3 == 0 ? U_val::newText(u"same") : U_val(i * 10));
      rows.getArrayZ()->push(row);
    }
    return rows;
  };
  h.table->rowStore()->addRows(nullptr, rowsOf(0, 60).getArrayZ());
  h.table->rowStore()->unselectAllRows();
  // The rectangle counts the header, so 8 leaves 7 data rows.
  h.table->setTableRectY(8);
  REQUIRE(h.build());
  // The new element gets flags, a count and a position of its own, so the state on which the
  // host's next refresh depends is not overwritten. The text is taken before the node is released.
  auto anew = [&] {
    U_array* flags = new U_array;
    int32_t count = -1, pos = 0;
    U_map* fresh = h.table->newDomTableElementAndLastDomRowFlags(&h.dom, flags, &count, &pos);
    std::string text = withoutCreator(printed(fresh));
    K_domApi::releaseNode(&fresh);
    U_array::release(flags);
    return text;
  };
  // The refresh comes first, and the element built anew then shows the same table state. Since the
  // element is carried on from call to call, an error left by one step can also show up in a later
  // one. The text is returned so that a section can look for a class in it.
  auto same = [&] {
    REQUIRE(h.refresh() == Ok);
    const std::string refreshed = withoutCreator(printed(h.element));
    CHECK(refreshed == anew());
    return refreshed;
  };
  same();
  SECTION("scrolled a row, a page and back, and far") {
    // From 2 to 9 is exactly a page of 7, with no row in common. From 16 to 12 goes back by 4 and
    // shares 3 rows, and the later jumps exceed a page in both directions. The last view, rows 52
    // to 58, still lies within the 60 rows.
    for (int to : {1, 2, 9, 16, 12, 3, 40, 0, 52}) {
      INFO("first row " << to);
      h.table->setFirstVisibleRow(to);
      same();
    }
  }
  SECTION("a row selected and a box, after a page down") {
    h.table->setFirstVisibleRow(7);
    same();
    {
      K_tableChangeScope scope(h.table);
      // Row 9 lies in the view of rows 7 to 13, and its node has already been through the page
      // down before it is selected.
      h.table->selectRowAt(h.table->assembledRows()->mapAtIndexZ(9), 9, true);
    }
    same();
    h.table->setBoxActive(true);
    // The box cells in rows 15 and 16 lie in the view of rows 14 to 20 and outside that of rows 21
    // to 27. The second page down therefore checks that reused row nodes do not keep the boxed
    // class of the rows they showed before.
    h.table->setBoxCell(1, 15, false);
    h.table->setBoxCursorCell(1, 16);
    h.table->invalidateDisplay(false);
    h.table->setFirstVisibleRow(14);
    const std::string boxed = same();
    CHECK(boxed.find("boxed") != std::string::npos);
    h.table->setFirstVisibleRow(21);
    CHECK(same().find("boxed") == std::string::npos);
  }
  SECTION("a highlighted row after a page down") {
    U_val sid = h.table->assembledRows()->mapAtIndexZ(10)->valAtKey(S::sid.get());
    h.highlights = U_val::newMap({sid, U_val(S::highlighted1.get())});
    // Row 10 is in the view of rows 7 to 13 but not in that of rows 14 to 20. The highlight itself
    // stays set, so after the second scroll its class must go simply because another row is shown.
    h.table->setFirstVisibleRow(7);
    CHECK(same().find("highlighted1") != std::string::npos);
    h.table->setFirstVisibleRow(14);
    CHECK(same().find("highlighted1") == std::string::npos);
  }
  SECTION("rows added and removed while scrolled") {
    h.table->setFirstVisibleRow(20);
    same();
    {
      K_tableChangeScope scope(h.table);
      h.table->rowStore()->addRows(nullptr, rowsOf(100, 5).getArrayZ());
    }
    same();
    h.table->setFirstVisibleRow(27);
    same();
    {
      K_tableChangeScope scope(h.table);
      U_array* store = h.table->rowStore()->rows();
      // Rows are taken out from store position 10 on while the view starts at 27, so the positions
      // in view get other rows without any scrolling.
      U_array* gone = store->newSlice(10, 30);
      h.table->rowStore()->removeRows(gone);
      U_array::release(gone);
    }
    same();
    h.table->setFirstVisibleRow(3);
    same();
  }
  SECTION("a filter while scrolled") {
    h.table->setFirstVisibleRow(30);
    same();
    // The word stands in b of every third row, 20 of the 60, while the view was last set to start
    // at row 30. The refresh thus has to cope with a row list that became shorter than its scroll
    // position.
    h.table->setFilterPhrase(u"same");
    same();
    h.table->setFirstVisibleRow(7);
    same();
    // The empty phrase brings the rows back, so the list grows again under a view that was built
    // from the filtered one.
    h.table->setFilterPhrase(u"");
    same();
    h.table->setFirstVisibleRow(44);
    same();
  }
}
