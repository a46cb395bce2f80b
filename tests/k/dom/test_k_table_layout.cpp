// Table layout on the headless window at 72 dots per inch: row groups,
// columns of lengths, differences and borders, rows with more or fewer cells
// than columns, row and cell heights, children that take no part, the paint
// rectangles of collapsed tables and rows, the default table document, the
// verbose records, the hit test and copying unchanged tables.
#include <catch.hpp>

#include "k/dom/k_kml.h"
#include "k/dom/k_layout.h"
#include "layout_test_support.h"
#include "u/value/u_symbols.h"

namespace {

using Strings = std::vector<std::string>;

// A table of width 400 with margin 4 around the rows (KML text).
std::u16string table(const char16_t* style, const char16_t* rows) {
  return std::u16string(u"[kml [table [style {[width 400] [marginSize 4] ") + style + u"}] " + rows + u"]]";
}

}  // namespace

TEST_CASE("Table layout: groups, columns, rows and heights", "[table][layout]") {
  const std::u16string groupsSeparated =
      table(u"[borderSize 8] [borderSpacing 10] [borderCollapse false]",
            u"[tbody [tr [td [style {[borderSize 3]}] \"a\"]]] [tbody [tr [td [style {[borderSize 3]}] \"b\"]]]");
  const std::u16string groupsCollapsed =
      table(u"[borderSize 10]",
            u"[tbody [tr [td [style {[borderSize 6]}] \"a\"]]] [tbody [tr [td [style {[borderSize 6]}] \"b\"]]]");
  const std::u16string unevenRows =
      table(u"",
            u"[tr [td [style {[widthFraction 0.5] [borderSize 2]}] \"a\"] [td [style {[widthFraction 0.5] [borderSize "
            u"2]}] \"b\"]] [tr [td [style {[borderSize 2]}] \"c\"] [td [style {[borderSize 2]}] \"d\"] [td [style "
            u"{[borderSize 2]}] \"e\"]] [tr [td [style {[borderSize 2]}] \"f\"]]");
  const std::u16string widths =
      table(u"[borderSpacing 10] [borderCollapse false]",
            u"[tr [td [style {[width 100] [paddingSize 2] [borderSize 3]}] \"a\"] [td [style {[widthDifference 200]}] "
            u"\"b\"] [td [style {[widthShrinkToFit true]}]]]");
  const std::u16string rowHeight =
      table(u"", u"[tr [style {[height 30]}] [td [style {[widthFraction 0.5] [borderSize 2]}] \"a\"]]");
  const std::u16string cellHeight =
      table(u"",
            u"[tr [td [style {[widthFraction 0.5] [borderSize 2] [height 20]}]] [td [style {[widthFraction 0.5] "
            u"[borderSize 2]}] \"b\"]]");
  checkCases({
      // Rows keep counting across groups; each group's last row is finished
      // as a last row.
      {"separated row groups",
       1000,
       groupsSeparated.c_str(),
       {"[4 4 392 78 8 8]", "[22 22 356 16 3 3]", "[22 48 356 16 3 3]"},
       {"[\"a\" 25 25]", "[\"b\" 25 51]"},
       true},
      // A group's last row keeps its bottom line though a row follows.
      {"collapsed row groups",
       1000,
       groupsCollapsed.c_str(),
       {"[1 1 398 22 6 6]", "[1 17 398 22 6 6]"},
       {"[\"a\" 7 7]", "[\"b\" 7 23]"},
       true},
      // Extra cells share the last column; a short row leaves columns empty.
      {"more and fewer cells than columns",
       1000,
       unevenRows.c_str(),
       {},
       {"[\"a\" 5 5]", "[\"b\" 201 5]", "[\"c\" 5 17]", "[\"d\" 201 17]", "[\"e\" 201 17]", "[\"f\" 5 29]"},
       true},
      // A length is the content width; a difference leaves the spacing; a
      // column no rule gives a width takes the room the others leave.
      {"length, difference and shrinking columns",
       1000,
       widths.c_str(),
       {"[14 14 110 20 3 3]", "[134 14 172 20 1 1]", "[316 14 70 20 1 1]"},
       {"[\"a\" 19 19]", "[\"b\" 135 15]"},
       true},
      {"a row's height is every cell's content height",
       1000,
       rowHeight.c_str(),
       {"[3 3 198 34 2 2]"},
       {"[\"a\" 5 5]"},
       true},
      {"a cell's height stretches its row",
       1000,
       cellHeight.c_str(),
       {"[3 3 196 24 2 2]", "[199 3 198 24 2 2]"},
       {"[\"b\" 201 5]"},
       true},
      // Only rows and groups in a table, cells in a row, inline content in a
      // cell are laid out and painted.
      {"children that take no part",
       1000,
       u"[kml [table [div \"x\"] [tr [td \"a\" [div \"y\"]] [p \"z\"]] [div [style {[display tableCaption]}] \"w\"]]]",
       {"[0 0 1001 12 1 1]"},
       {"[\"a\" 1 1]"},
       true},
  });
}

TEST_CASE("Paint rectangles of collapsed tables and rows", "[table][paint]") {
  const std::u16string cells =
      u"[td [style {[widthFraction 0.5] [borderSize 6]}] \"a\"] [td [style {[widthFraction 0.5] [borderSize 6]}] "
      u"\"b\"]";
  const std::u16string collapsedTable =
      table(u"[backgroundColor \"f00\"]", (u"[tr " + cells + u"] [tr " + cells + u"]").c_str());
  const std::u16string collapsedRow =
      table(u"", (u"[div [style {[display tableRow] [backgroundColor \"0f0\"]}] " + cells + u"]").c_str());
  const std::u16string separatedTable =
      table(u"[borderCollapse false] [backgroundColor \"f00\"]", (u"[tr " + cells + u"]").c_str());
  checkCases({
      // From the outer corner of the first cell to that of the last cell.
      {"a collapsed table",
       1000,
       collapsedTable.c_str(),
       {"[1 1 398 38 0 0]", "[1 1 196 16 6 6]", "[197 1 202 16 6 6]", "[1 17 196 22 6 6]", "[197 17 202 22 6 6]"},
       {}},
      {"a collapsed row",
       1000,
       collapsedRow.c_str(),
       {"[1 1 398 22 0 0]", "[1 1 196 22 6 6]", "[197 1 202 22 6 6]"},
       {}},
      {"a separated table keeps its border box",
       1000,
       separatedTable.c_str(),
       {"[4 4 392 22 0 0]", "[4 4 196 22 6 6]", "[200 4 196 22 6 6]"},
       {}},
  });
}

TEST_CASE("The default table document under table rules", "[table][paint]") {
  LayoutWindow w;
  w.window->setClientSize({1000, 7000000});
  U_map* root = w.window->newNodeFromKml(newDefaultKml(u"Big\tBlue\nLittle\tBlack", true), false);
  REQUIRE(root);
  REQUIRE(w.window->setDocument(root, false) == Ok);
  K_domApi::releaseNode(&root);
  U_val rules = U::read(u"[[table {[marginSize 10]}] [th {[borderSize thin]}] [td {[borderSize 10]}]]");
  w.window->addStyleRules(rules.u_.array, false);
  w.window->setProperty(S::veryVerboseLogging, U_val(true));
  REQUIRE(w.render() == Ok);
  // The wider lines of the lower cells win over the thin bottoms of the
  // heading cells, and the first column's right line belongs to the second.
  CHECK(w.borders() == (Strings{"[10 10 490 11 1 0 0 1 0]", "[500 10 491 11 1 1 0 1 0]", "[5 21 490 30 10 0 10 10 0]",
                                "[495 21 500 30 10 10 10 10 0]"}));
  CHECK(w.texts() == (Strings{"[\"Big\" 11 11]", "[\"Blue\" 501 11]", "[\"Little\" 15 31]", "[\"Black\" 505 31]"}));
}

TEST_CASE("Verbose records of a collapsed table with rules in two arrays", "[table][paint]") {
  LayoutWindow w;
  w.load(u"[kml [table [tr [td \"Big\"] [td \"Dog\"]] [tr [td \"Little\"] [td \"Cat\"]]]]", 1000, 7000000,
         u"[[td {[borderSize 5.0]}]]");
  U_val second = U::read(u"[[td {[backgroundColor \"a06\"]}]]");
  w.window->addStyleRules(second.u_.array, false);
  w.window->setProperty(S::verboseLogging, U_val(true));
  REQUIRE(w.render() == Ok);
  Strings borders = w.borders();
  REQUIRE(borders.size() == 4);
  CHECK(w.texts().size() == 4);
  // Cells without a width share the table's width by their content: the
  // column of "Little" is the wider.
  CHECK(borders[0] == "[-2 -2 650 15 5 5 -5635994]");
}

TEST_CASE("Border dominance compares styles, then widths", "[table]") {
  struct Case {
    uint32_t earlierStyle;
    double earlierWidth;
    uint32_t laterStyle;
    double laterWidth;
    int expected;
  };
  // clang-format off
  const Case cases[] = {
      {3, 2, 3, 6, 1},   // equal styles: the wider later side wins
      {3, 6, 3, 2, -1},  // equal styles: the wider earlier side wins
      {3, 6, 3, 6, 0},   // equal in both: the earlier side's style and colour
      {3, 6, 0, 2, 1},   // style code 0 beats every style, whatever its width
      {0, 2, 3, 6, -1},
      {1, 1, 5, 9, -1},  // the smaller style code wins
      {5, 9, 1, 1, 1},
  };
  // clang-format on
  for (const Case& c : cases)
    CHECK(K_layout::compareBorders(c.earlierStyle, c.earlierWidth, c.laterStyle, c.laterWidth) == c.expected);
}

TEST_CASE("The hit test finds cells through rows and groups", "[table][input]") {
  LayoutWindow w;
  w.load(table(u"[borderSize 10]",
               u"[tbody [tr [td [style {[widthFraction 0.5]}] \"a\"] [td [style {[widthFraction 0.5]}] \"b\"]] [tr [td "
               u"\"c\"] [td [class {[target true]}] \"d\"]]]")
             .c_str());
  REQUIRE(w.render() == Ok);
  U_map* target = w.window->findNodeWithClass(nullptr, U::internSymbol(u"target"));
  REQUIRE(target);
  glm::dvec2 position, size;
  REQUIRE(nodeBorderBoxRect(target, &position, &size, 1) == Ok);
  U_array path;
  w.window->hitTest(w.window->root(), S::buttonDown, position + size * 0.5, &path);
  REQUIRE(path.length() > 0);
  CHECK(path.mapAtIndexZ(path.length() - 1) == target);
}

TEST_CASE("An unchanged table is copied, a changed cell drawn again", "[table][paint]") {
  LayoutWindow w;
  w.load(table(u"[backgroundColor \"fff\"]",
               u"[tr [td [style {[widthFraction 0.5]}] \"a\"] [td [style {[widthFraction 0.5]}] \"b\"]] [tr [td "
               u"\"c\"] [td \"d\"]]")
             .c_str(),
         1000, 1000, u"[[td [hot] {[backgroundColor \"f00\"]}]]");
  w.window->renderMode_ = 3;
  REQUIRE(w.window->testAndUpdateContent() == Ok);
  const size_t first = w.borders().size();
  CHECK(first == 5);
  REQUIRE(w.window->testAndUpdateContent() == Ok);
  REQUIRE(w.window->testAndUpdateContent() == Ok);
  // The third render finds its buffer current: nothing more is drawn.
  CHECK(w.borders().size() == first);
  U_array tags{U_val(S::td.get())};
  U_array* cells = w.window->findAllNodesWithTagIn(nullptr, &tags);
  REQUIRE(cells);
  w.window->addClass(cells->mapAtIndexZ(3), U::internSymbol(u"hot"));
  U_array::release(cells);
  w.window->setProperty(S::verboseLogging, U_val(true));
  w.mark();
  REQUIRE(w.window->testAndUpdateContent() == Ok);
  // The changed cell is drawn (red), and the table under it; the other
  // cells are copied with their rows.
  Strings drawn = w.borders();
  REQUIRE(drawn.size() == 2);
  CHECK(drawn[1].ends_with(" -65536]"));
  CHECK(w.records(u"copyFromBackingBuffer").size() >= 2);
}
