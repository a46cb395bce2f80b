// The box model and block flow on the headless window at 72 dots per inch:
// box sizing, thin borders, minimum heights, collapsing margins, anonymous
// blocks, shrink to fit, and what a relayout marks dirty.
#include <catch.hpp>

#include "dom_test_support.h"
#include "k/dom/k_layout.h"
#include "layout_test_support.h"
#include "u/value/u_symbols.h"

namespace {

// Also the document of the relayout section, which relies on its numbers. The body is 144 by 50
// with its border; two margins of 2 and two root borders of 8 around it make the root 164 by 70.
const char16_t* const kBoxSizingBorderBox =
    u"[kml [style {[marginSize 2] [boxSizing borderBox] [borderSize 8] [widthShrinkToFit true]}] [body [style "
    u"{[boxSizing borderBox] [marginSize 2] [width 144] [height 50] [borderSize 1]}] \"Hello World!\"]]";

}  // namespace

TEST_CASE("The box model: box sizing, thin borders and line height", "[layout][box]") {
  // Each row gives a name, the page width, the KML, the expected boxes as x, y, width, height and
  // border sizes, and the expected texts with x and y. With contentBox the borders are added, 144
  // + 2 = 146; with marginBox margins are taken off as well, 500 - 8 = 492. The half of 800 loses
  // its margins of 4 in the same way and leaves 396. A line height of 1.3 times the font size 10
  // gives 13, and 15 with the borders.
  checkCases({
      {"borderBox", 200, kBoxSizingBorderBox, {"[2 2 164 70 8 8]", "[12 12 144 50 1 1]"}, {}},
      {"contentBox",
       200,
       u"[kml [style {[marginSize 2] [boxSizing contentBox] [borderSize 8] [widthShrinkToFit true]}] [body [style "
       u"{[boxSizing contentBox] [marginSize 2] [width 144] [height 50] [borderSize 1]}] \"Hello World!\"]]",
       {"[2 2 166 72 8 8]", "[12 12 146 52 1 1]"},
       {}},
      {"marginBox takes the margins from an explicit width",
       1000,
       u"[kml [div [style {[width 500] [marginSize 4] [borderSize 8]}]]]",
       {"[4 4 492 16 8 8]"},
       {}},
      {"thin is one point at 72 dpi",
       800,
       u"[kml [body [style {[marginSize 2] [borderSize thin] [widthFraction 0.5]}]]]",
       {"[2 2 396 2 1 1]"},
       {}},
      {"line height 1.3 without an explicit height",
       200,
       u"[kml [style {[marginSize 2] [boxSizing borderBox] [borderSize 8] [widthShrinkToFit true]}] [body [style "
       u"{[boxSizing borderBox] [marginSize 2] [width 144] [borderSize 1] [lineHeightFraction 1.3]}] "
       u"\"Hello World!\"]]",
       {"[2 2 164 35 8 8]", "[12 12 144 15 1 1]"},
       {"[\"Hello World!\" 13 13]"}},
  });
}

TEST_CASE("Block flow: collapsing margins, anonymous blocks and shrink to fit", "[layout][block]") {
  // One rem is 10 and a line is 10 high. The first text ends at 30; the margins 10, 25 and 20 that
  // meet there collapse to the largest, so the second text starts at 55. With a border the box
  // itself starts at 55, and the inner 20 counts again below the border: 55 + 1 + 20 = 76. The
  // five telescoped boxes add up sideways to 50 but keep one vertical margin of 10. With
  // splitEvenly a 16 high line puts 3 above its text, so the inner text is at 16 + 100 + 3 = 119.
  checkCases({
      {"adjacent and nested margins collapse",
       200,
       u"[kml [div [style {[marginSizeRem [2 0 1 0]]}] \"First paragraph\"] [div [style {[marginSizeRem [2.5 0]]}] "
       u"[div [style {[marginSizeRem [2 0 1 0]]}] \"Second paragraph\"]]]",
       {},
       {"[\"First paragraph\" 0 20]", "[\"Second paragraph\" 0 55]"}},
      {"a border keeps the inner margins inside",
       200,
       u"[kml [div [style {[marginSizeRem [2 0 1 0]]}] \"First paragraph\"] [div [style {[marginSizeRem [2.5 0]] "
       u"[borderSize 1]}] [div [style {[marginSizeRem [2 0 1 0]]}] \"Second paragraph\"]]]",
       {"[0 55 200 42 1 1]"},
       {"[\"First paragraph\" 0 20]", "[\"Second paragraph\" 1 76]"}},
      {"margins collapse through an empty box",
       200,
       u"[kml [div [style {[marginSizeRem [2 0]]}] \"First paragraph\"] [div [style {[marginSizeRem [2 0]]}] "
       u"\"Second paragraph\"] [div [style {[marginSizeRem [2 0]]}]] [div [style {[marginSizeRem [2 0]]}] "
       u"\"Last paragraph\"]]",
       {},
       {"[\"First paragraph\" 0 20]", "[\"Second paragraph\" 0 50]", "[\"Last paragraph\" 0 80]"}},
      {"telescoped margins",
       1000,
       u"[kml [div [style {[width 400] [marginSizeRem 1]}] [div [style {[marginSizeRem 1]}] [div [style "
       u"{[marginSizeRem 1]}] [div [style {[marginSizeRem 1]}] [div [style {[marginSizeRem 1]}] \"The vertical "
       u"margins collapse into one another while the horizontal ones add up\"]]]]]]",
       {},
       {"[\"The vertical margins collapse\" 50 10]"}},
      {"padding stops the collapsing",
       1000,
       u"[kml [div [style {[paddingSizeRem 0.5] [marginSizeRem 0.5]}] [div [style {[paddingSizeRem 0.5] "
       u"[marginSizeRem 0.5]}] [div [style {[paddingSizeRem 0.5] [marginSizeRem 0.5]}] [div [style {[paddingSizeRem "
       u"0.5] [marginSizeRem 0.5]}] [div [style {[paddingSizeRem 0.5] [marginSizeRem 0.5]}] \"Text\"]]]]]]",
       {},
       {"[\"Text\" 50 50]"}},
      {"nested divs",
       1000,
       u"[kml [div [style {[marginSize 4] [borderSize 8] [width 500]}] [div [style {[marginSize 4] [borderSize 1]}] "
       u"[div \"a\"] [div \"b\"] [div \"c\"] [div \"d\"] [div \"e\"] [div \"f\"]]]]",
       {"[4 4 492 86 8 8]", "[16 16 468 62 1 1]"},
       {"[\"a\" 17 17]", "[\"b\" 17 27]", "[\"c\" 17 37]", "[\"d\" 17 47]", "[\"e\" 17 57]", "[\"f\" 17 67]"}},
      {"anonymous blocks around inline runs",
       1000,
       u"[kml [div [style {[width 600] [lineHeightFraction 1.6] [leading splitEvenly]}] \"First text\" [div [style "
       u"{[marginSize 100]}] \"Inner text\"] \" Last text\"]]",
       {},
       {"[\"First text\" 0 3]", "[\"Inner text\" 100 119]", "[\"Last text\" 0 235]"}},
  });
}

TEST_CASE("Shrink to fit, minimum height and relayout", "[layout][block]") {
  LayoutWindow w;
  SECTION("an inline-only shrink-to-fit box is 0 wide") {
    w.load(u"[kml [div [style {[widthShrinkToFit true] [borderSize 1]}] [span \"Hello\"]]]");
    REQUIRE(w.render() == Ok);
    REQUIRE(w.borders().size() == 1);
    // The content counts as 0 wide, so only the two borders of 1 remain. rfind with position 0
    // tests for a prefix and leaves the height open.
    CHECK(w.borders()[0].rfind("[0 0 2 ", 0) == 0);
  }
  SECTION("an inline-block shrinking to fit takes its widest line, within the room there is") {
    // Every character is 10 wide: "Hello" 50, plus the borders.
    w.load(u"[kml [div [span [style {[display inlineBlock] [widthShrinkToFit true] [borderSize 1]}] \"Hello\"]]]");
    REQUIRE(w.render() == Ok);
    REQUIRE(w.borders().size() == 1);
    CHECK(w.borders()[0].rfind("[0 0 52 ", 0) == 0);
  }
  SECTION("an inline-block shrinking to fit wraps in a parent narrower than its text") {
    w.load(
        u"[kml [div [style {[width 100]}] [span [style {[display inlineBlock] [widthShrinkToFit true] [borderSize "
        u"1]}] \"Hello world again\"]]]");
    REQUIRE(w.render() == Ok);
    REQUIRE(w.borders().size() == 1);
    // "Hello world" (110) does not fit in 98: the widest line is "again" or
    // "Hello" (50), the box 52 wide and three lines high.
    INFO(w.borders()[0]);
    CHECK(w.borders()[0].rfind("[0 0 52 ", 0) == 0);
  }
  SECTION("a larger minimum height grows the box, a smaller one does nothing") {
    w.load(
        u"[kml [div [style {[borderSize 1] [minHeight 40]}] \"Hello\"] [div [style {[borderSize 1] [minHeight "
        u"5]}] \"Hello\"]]");
    REQUIRE(w.render() == Ok);
    // The first box grows to 40; the flow goes on from its bottom without
    // the growth (12), so the second box starts at 12.
    CHECK(w.borders() == (std::vector<std::string>{"[0 0 1000 40 1 1]", "[0 12 1000 12 1 1]"}));
  }
  // Half of a width that itself depends on the content has no value yet. The box then takes its
  // content, 30 by 10, and adds the borders: 32 by 12.
  SECTION("a fraction of an unresolved containing size shrinks to the content") {
    w.load(
        u"[kml [div [style {[widthShrinkToFit true]}] [div [style {[widthFraction 0.5] [borderSize 1]} ] [div "
        u"[style {[width 30] [height 10]}]]]]]");
    REQUIRE(w.render() == Ok);
    CHECK(w.borders() == (std::vector<std::string>{"[0 0 32 12 1 1]"}));
  }
  SECTION("a relayout in which nothing moved marks nothing dirty") {
    w.load(kBoxSizingBorderBox, 200);
    REQUIRE(w.render() == Ok);
    K_nob* root = K_nob::of(w.window->root());
    K_nob* body = root->children_[0];
    // Rendering has to leave both flags cleared, otherwise the checks after the relayout would
    // prove nothing.
    CHECK(!root->paintDirty_);
    CHECK(!body->paintDirty_);
    // A layout count without a change of geometry.
    w.window->setStyleProperty(w.window->root(), U::internSymbol(u"fontColor"), U_val(u"\"123\""), false);
    // The page width must be the 200 the document was loaded with, because another width could
    // move the boxes and mark them dirty for a good reason.
    K_flowContext ctx = K_layout::rootContext({0, 0}, {200, 7000000});
    {
      // The scope surrounds the direct call of layoutBox, and its block closes before the flags
      // are read.
      K_nullWindow::RenderScope scope(w.window);
      K_layout::layoutBox(w.window, root, ctx, nullptr);
    }
    CHECK(!root->paintDirty_);
    CHECK(!body->paintDirty_);
    // A page that narrows the shrink-to-fit root's child does.
    K_flowContext narrow = K_layout::rootContext({0, 0}, {200, 7000000});
    // Writes into the style record directly, so the relayout below sees the new width without a
    // style pass. The root shrinks to fit and goes from 164 to 100 + 4 + 16 = 120, which is the
    // change of geometry that must mark it.
    body->style_.width = 100;
    {
      K_nullWindow::RenderScope scope(w.window);
      K_layout::layoutBox(w.window, root, narrow, nullptr);
    }
    CHECK(root->paintDirty_);
  }
}

// The arguments 12 and 8 come off a borderBox size, and 10 as well off a marginBox size: 100
// becomes 80 or 70, and 10 stops at 0 instead of going negative. Negative values can be codes:
// -1999.5 is the fraction 0.5, so 250 - 20 = 230 of 500, and -13900 is the difference 100, so 400.
TEST_CASE("The used content size of one axis", "[layout][box]") {
  U_symbol* content = S::contentBox.get();
  U_symbol* border = S::borderBox.get();
  U_symbol* margin = S::marginBox.get();
  struct Row {
    double specified;
    U_symbol* sizing;
    double containing;
    double expected;
  } rows[] = {
      {100, content, 500, 100},        {100, border, 500, 80},
      {100, margin, 500, 70},          {10, margin, 500, 0},
      {-1999.5, border, 500, 230},     {-13900, content, 500, 400},
      {-1999.5, content, -1, -1999.5}, {-3000, content, 500, -3000},
  };
  for (const Row& row : rows) {
    INFO(row.specified);
    // With a containing size of -1, meaning unresolved, the fraction comes back as its code, and
    // -3000 comes back unchanged even when the size is known. Callers must therefore expect
    // negative results.
    CHECK(K_layout::usedContentSize(row.specified, row.sizing, 12, 8, 10, row.containing) == row.expected);
  }
}
