// Built-in self-tests of layout and painting: documents rendered by a
// headless window at 72 dots per inch (one point per pixel; every character
// as wide as the font size, ascent 0.75 and descent 0.25 of it), whose
// border and text records are compared with values worked out by hand from
// the box model, block flow, inline flow and painting rules. Each answers
// the number of checks that failed.
#include <initializer_list>

#include "k/dom/k_dom_api.h"
#include "k/dom/k_nob.h"
#include "k/dom/k_null_window.h"
#include "k/platform/k_callback_handler_api.h"
#include "k/platform/k_null_platform.h"
#include "u/base/u_unit_test.h"
#include "u/text/u_self_test_checks.h"
#include "u/text/u_writer.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

using namespace U_selfTest;

namespace {

// One expected record: the n-th call of the operation prints as the text.
struct Expected {
  const char16_t* operation;
  // Counted from 0 over the records of this operation, in painting order.
  int32_t n;
  // Serves twice in check: as the expected text and as the label of a failure.
  const char16_t* printed;
};

// A headless window with its document loaded from a KML text.
struct TestWindow {
  // The destructor deletes the window in its body, before the members are destroyed, so the
  // platform outlives the window that uses it.
  K_platformHolder<K_nullPlatform> platform{K_nullPlatform::create()};
  K_nullWindow* window;

  // The default height is far beyond any document here, so only the width shapes the layout.
  TestWindow(const char16_t* kml, double width, double height = 7000000)
      : window(new K_nullWindow(platform.get(), false)) {
    window->setClientSize({width, height});
    U_map* root = window->newNodeFromKmlText(kml);
    // A text that gives no node leaves the window without a document; render then answers 1 and
    // the case fails there.
    if (root) {
      window->setDocument(root, false);
      // The window has the document by now; this gives up the reference the test got when the node
      // was made. Later code goes through window->root().
      K_domApi::releaseNode(&root);
      // Style rules in the document's head take effect only through this call; testTableKss
      // depends on it.
      window->addStyleRulesFromKml(window->root(), false);
    }
  }
  ~TestWindow() { delete window; }
  // A copy would delete the same window a second time.
  TestWindow(const TestWindow&) = delete;
  TestWindow& operator=(const TestWindow&) = delete;

  int render() {
    if (!window->root()) return 1;
    K_nullWindow::RenderScope scope(window);
    return window->render(nullptr, -1, -1, -1, false);
  }
  int check(std::initializer_list<Expected> expected) {
    // Only the listed records are compared. Additional ones go unnoticed unless the case also
    // gives a count for the operation.
    int failures = 0;
    for (const Expected& e : expected)
      failures += expectNewText(U::newStringifiedText(U_val(window->renderOpArguments(e.operation, e.n))), e.printed,
                                e.printed);
    return failures;
  }
  int count(const char16_t* operation, int32_t expected) {
    return expectInt(window->renderOpCount(operation), expected, operation);
  }
};

// The numbers of a border record are x, y, width, height, left border and top border; a text
// record has the text, x and the top of its characters. Positions are printed as whole numbers,
// with halves rounded up: 7.5 as 8, -2.5 as -2.
constexpr const char16_t* kBorder = u"addBorderRenderOp";
constexpr const char16_t* kText = u"addContentRenderOp";
// A copy record starts with the source x and y, the width and height, and the target x and y.
constexpr const char16_t* kCopy = u"copyFromBackingBuffer";

// Renders the document once and compares the records.
int layoutCase(const char16_t* kml, double width, std::initializer_list<Expected> expected,
               std::initializer_list<std::pair<const char16_t*, int32_t>> counts = {}) {
  // The window lives for one case only, so record numbers and counts start from zero each time.
  TestWindow w(kml, width);
  int failures = expectInt(w.render(), Ok, u"render");
  failures += w.check(expected);
  for (const auto& c : counts) failures += w.count(c.first, c.second);
  return failures;
}

// Worked through: the body's border box is 144 by 50 and its margins make it 148 by 54. The root
// shrinks to that and adds 8 on each side, 164 by 70. The body starts at 2 + 8 + 2 = 12.
const char16_t* const kBorderBoxDocument =
    u"[kml [style {[marginSize 2] [boxSizing borderBox] [borderSize 8] [widthShrinkToFit true]}] [body [style "
    u"{[boxSizing borderBox] [marginSize 2] [width 144] [height 50] [borderSize 1]}] \"Hello World!\"]]";

int textAlignCase(const char16_t* align, const char16_t* expected) {
  // The same boxes as kBorderBoxDocument, but with the line split between a text and a span, so
  // that alignment has to move several runs as one. Only the first run's place is compared.
  std::u16string kml =
      u"[kml [style {[marginSize 2] [boxSizing borderBox] [borderSize 8] [widthShrinkToFit true]}] [body [style "
      u"{[boxSizing borderBox] [marginSize 2] [width 144] [height 50] [borderSize 1] [textAlign ";
  kml += align;
  kml += u"]}] \"Hello \" [span \"World!\"]]]";
  return layoutCase(kml.c_str(), 200, {{kText, 0, expected}});
}

// An inline-block with text in a bordered span, in a root with margin 20.
int verticalAlignCase(const char16_t* rootBorder, const char16_t* blockBorder, const char16_t* align,
                      const char16_t* text, const char16_t* block) {
  // Painting order fixes the record numbers: border 0 is the root, 1 the span and 2 the
  // inline-block; text 0 is the one beside the block.
  std::u16string kml = u"[kml [style {[marginSize 20] [borderSize ";
  kml += rootBorder;
  kml +=
      u"]}] [span [style {[borderSize 5]}] \"Text\" [div [style {[display inlineBlock] [boxSizing borderBox] "
      u"[width 100] [height 100] [borderSize ";
  kml += blockBorder;
  kml += u"] [verticalAlign ";
  kml += align;
  kml += u"]}] \"Block\"]]]";
  return layoutCase(kml.c_str(), 1000, {{kText, 0, text}, {kBorder, 2, block}});
}

// Right alignment makes the inner block's x depend on the page width, while its own size stays
// fixed.
const char16_t* const kBackBufferDocument =
    u"[body [style {[textAlign right] [backgroundColor \"00f\"]}] [div [style {[display inlineBlock] [width 200] "
    u"[height 200] [textAlign left] [backgroundColor \"f00\"]}]]]";

// Remembers how often it was called and the last id; -1 means not called yet.
struct CountingHandler : K_callbackHandlerApi {
  int calls = 0;
  int32_t id = -1;
  int handleCallback(U_val*, int32_t callbackId, U_symbol*, const U_val&) override {
    ++calls;
    id = callbackId;
    return Ok;
  }
};

}  // namespace

// ---- The box model ------------------------------------------------------------------------

int K_domApi::testBoxSizingBorderBox() {
  return layoutCase(kBorderBoxDocument, 200, {{kBorder, 0, u"[2 2 164 70 8 8]"}, {kBorder, 1, u"[12 12 144 50 1 1]"}});
}

int K_domApi::testBoxSizingContentBox() {
  // The same document with sizes meaning content: the body grows by its borders to 146 by 52, and
  // the root to 146 + 4 + 16 = 166 by 52 + 4 + 16 = 72.
  return layoutCase(
      u"[kml [style {[marginSize 2] [boxSizing contentBox] [borderSize 8] [widthShrinkToFit true]}] [body [style "
      u"{[boxSizing contentBox] [marginSize 2] [width 144] [height 50] [borderSize 1]}] \"Hello World!\"]]",
      200, {{kBorder, 0, u"[2 2 166 72 8 8]"}, {kBorder, 1, u"[12 12 146 52 1 1]"}});
}

// The line is 1.3 times 10 = 13 high, so the body's border box is 15 and the root's 15 + 4 + 16 =
// 35. The text starts right at the content's top, 13, because the 3 points of leading go below it.
int K_domApi::testHelloWorld() {
  return layoutCase(
      u"[kml [style {[marginSize 2] [boxSizing borderBox] [borderSize 8] [widthShrinkToFit true]}] [body [style "
      u"{[boxSizing borderBox] [marginSize 2] [width 144] [borderSize 1] [lineHeightFraction 1.3]}] "
      u"\"Hello World!\"]]",
      200,
      {{kBorder, 0, u"[2 2 164 35 8 8]"}, {kBorder, 1, u"[12 12 144 15 1 1]"}, {kText, 0, u"[\"Hello World!\" 13 13]"}},
      {{kBorder, 2}});
}

// Without a boxSizing the width of 500 covers the margins too, which leaves 500 - 8 = 492 for the
// border box. An empty div is as high as its two borders, 16.
int K_domApi::testMarginBox() {
  return layoutCase(u"[kml [div [style {[width 500] [marginSize 4] [borderSize 8]}]]]", 1000,
                    {{kBorder, 0, u"[4 4 492 16 8 8]"}});
}

// Half of 800 is 400, margins included, so the border box is 396 wide. A thin border is 1 point,
// which makes the empty body 2 high.
int K_domApi::testBorderSizeThin() {
  return layoutCase(u"[kml [body [style {[marginSize 2] [borderSize thin] [widthFraction 0.5]}]]]", 800,
                    {{kBorder, 0, u"[2 2 396 2 1 1]"}});
}

// ---- Block flow -----------------------------------------------------------------------------

int K_domApi::testNestedDivs() {
  // The inner box starts at 4 + 8 + 4 = 16 and is 500 - 8 - 16 - 8 = 468 wide. Six lines and two
  // borders make it 62 high, and the outer box 62 + 8 + 16 = 86. The sixth line lies 50 below the
  // first, at 67.
  return layoutCase(
      u"[kml [div [style {[marginSize 4] [borderSize 8] [width 500]}] [div [style {[marginSize 4] [borderSize 1]}] "
      u"[div \"a\"] [div \"b\"] [div \"c\"] [div \"d\"] [div \"e\"] [div \"f\"]]]]",
      1000,
      {{kBorder, 0, u"[4 4 492 86 8 8]"},
       {kBorder, 1, u"[16 16 468 62 1 1]"},
       {kText, 0, u"[\"a\" 17 17]"},
       {kText, 5, u"[\"f\" 17 67]"}});
}

// The first text ends at 30. Margins of 10, 25 and 20 then meet, the last from the nested div, and
// only the largest counts: 30 + 25 = 55. The outer div has no border or padding that would keep
// them apart.
int K_domApi::testCollapsingMargins() {
  return layoutCase(
      u"[kml [div [style {[marginSizeRem [2 0 1 0]]}] \"First paragraph\"] [div [style {[marginSizeRem [2.5 0]]}] "
      u"[div [style {[marginSizeRem [2 0 1 0]]}] \"Second paragraph\"]]]",
      200, {{kText, 0, u"[\"First paragraph\" 0 20]"}, {kText, 1, u"[\"Second paragraph\" 0 55]"}});
}

// Between the second and the last text four margins of 20 meet, two of them from the empty div.
// They count once: the second text ends at 60 and the last starts at 80.
int K_domApi::testCollapsingMarginsThrough() {
  return layoutCase(
      u"[kml [div [style {[marginSizeRem [2 0]]}] \"First paragraph\"] [div [style {[marginSizeRem [2 0]]}] "
      u"\"Second paragraph\"] [div [style {[marginSizeRem [2 0]]}]] [div [style {[marginSizeRem [2 0]]}] "
      u"\"Last paragraph\"]]",
      200,
      {{kText, 0, u"[\"First paragraph\" 0 20]"},
       {kText, 1, u"[\"Second paragraph\" 0 50]"},
       {kText, 2, u"[\"Last paragraph\" 0 80]"}});
}

// The margins of 10 and 25 still collapse outside, so the border starts at 55. Inside, the child's
// margins stay within the border: 1 + 20 + 10 + 10 + 1 = 42 high, with the text at 55 + 1 + 20 =
// 76.
int K_domApi::testBorderPreventingCollapsingMargins() {
  return layoutCase(
      u"[kml [div [style {[marginSizeRem [2 0 1 0]]}] \"First paragraph\"] [div [style {[marginSizeRem [2.5 0]] "
      u"[borderSize 1]}] [div [style {[marginSizeRem [2 0 1 0]]}] \"Second paragraph\"]]]",
      200, {{kBorder, 0, u"[0 55 200 42 1 1]"}, {kText, 1, u"[\"Second paragraph\" 1 76]"}});
}

// Five margins of 10 add up to 50 on the left but give only 10 at the top. They leave 400 - 100 =
// 300 for the text, which is 30 characters; the first 29 end at a word and the next word no longer
// fits.
int K_domApi::testTelescopedCollapsingMargins() {
  return layoutCase(
      u"[kml [div [style {[width 400] [marginSizeRem 1]}] [div [style {[marginSizeRem 1]}] [div [style "
      u"{[marginSizeRem 1]}] [div [style {[marginSizeRem 1]}] [div [style {[marginSizeRem 1]}] \"The vertical "
      u"margins collapse into one another while the horizontal ones add up\"]]]]]]",
      1000, {{kText, 0, u"[\"The vertical margins collapse\" 50 10]"}});
}

// Padding separates the margins, so nothing collapses: each of the five levels adds 5 + 5 in both
// directions, 50 in all.
int K_domApi::testNestedMargins() {
  return layoutCase(
      u"[kml [div [style {[paddingSizeRem 0.5] [marginSizeRem 0.5]}] [div [style {[paddingSizeRem 0.5] "
      u"[marginSizeRem 0.5]}] [div [style {[paddingSizeRem 0.5] [marginSizeRem 0.5]}] [div [style {[paddingSizeRem "
      u"0.5] [marginSizeRem 0.5]}] [div [style {[paddingSizeRem 0.5] [marginSizeRem 0.5]}] \"Text\"]]]]]]",
      1000, {{kText, 0, u"[\"Text\" 50 50]"}});
}

// The texts around the inner div sit in anonymous blocks. Each line is 16 high with 3 of its
// leading above the text, so the tops are 3, 16 + 100 + 3 = 119 and 132 + 100 + 3 = 235. The space
// that begins the last text is dropped at the start of its line.
int K_domApi::testDisplayInline() {
  return layoutCase(
      u"[kml [div [style {[width 600] [lineHeightFraction 1.6] [leading splitEvenly]}] \"First text\" [div [style "
      u"{[marginSize 100]}] \"Inner text\"] \" Last text\"]]",
      1000,
      {{kText, 0, u"[\"First text\" 0 3]"},
       {kText, 1, u"[\"Inner text\" 100 119]"},
       {kText, 2, u"[\"Last text\" 0 235]"}});
}

// ---- Inline flow ------------------------------------------------------------------------------

int K_domApi::testBaselineAlignment() {
  // The 20-point text puts the baseline at 15, so the 10-point texts start at 15 - 7.5 = 7.5,
  // printed as 8. The widths are 6 times 10 and 5 times 20, which places the last text at 160.
  return layoutCase(
      u"[kml [span [style {[fontFamily \"Times\"]}] \"Three \" [span [style {[backgroundColor \"f00\"] [fontFamily "
      u"\"Courier\"] [fontSize 20] [fontColor \"0ff\"]}] \"part \"] \"answer\"]]",
      1000,
      {{kText, 0, u"[\"Three \" 0 8]"},
       {kText, 1, u"[\"part \" 60 0]"},
       {kText, 2, u"[\"answer\" 160 8]"},
       {kBorder, 0, u"[60 0 100 20 0 0]"}});
}

// Nine characters need 90 of the 80 points, so the line breaks at the space, which is not drawn.
// The second line starts at 16, its text 3 lower.
int K_domApi::testWordWrap() {
  return layoutCase(u"[kml [body [style {[width 80] [lineHeightFraction 1.6] [leading splitEvenly]}] \"Hello dog\"]]",
                    1000, {{kText, 0, u"[\"Hello\" 0 3]"}, {kText, 1, u"[\"dog\" 0 19]"}}, {{kText, 2}});
}

// Spaces are dropped at the start of the document and again where the second text wraps. That is
// why the two records hold the bare words and no third record exists.
int K_domApi::testLeadingWhitespace() {
  return layoutCase(
      u"[kml [body [style {[width 80] [lineHeightFraction 1.6] [leading splitEvenly]}] \"   Hello\" \"   dog\"]]", 1000,
      {{kText, 0, u"[\"Hello\" 0 3]"}, {kText, 1, u"[\"dog\" 0 19]"}}, {{kText, 2}});
}

// A word longer than the line is cut at the edge: 15 characters fill 150 points and the last two
// go on with their space. The following text then shares the second line, at 30.
int K_domApi::testLineWrapping() {
  return layoutCase(
      u"[kml [span [style {[backgroundColor \"f00\"]}] \"long_dissertation \"] \"answer\"]", 150,
      {{kText, 0, u"[\"long_dissertati\" 0 0]"}, {kText, 1, u"[\"on \" 0 10]"}, {kText, 2, u"[\"answer\" 30 10]"}},
      {{kText, 3}});
}

// A span broken over two lines paints its background once for each line, here 150 and 30 wide, and
// still gives records although its borders are 0.
int K_domApi::testInlineBorders() {
  return layoutCase(u"[kml [span [style {[backgroundColor \"f00\"]}] \"long_dissertation \"] \"answer\"]", 150,
                    {{kBorder, 0, u"[0 0 150 10 0 0]"}, {kBorder, 1, u"[0 10 30 10 0 0]"}}, {{kBorder, 2}});
}

// Inline borders take room along the line but do not make it higher, hence the negative tops: the
// inner box starts at 0 - 10 and the outer at 7.5 - 10 = -2.5. A continued box has no left border
// on its second line, so the rest of the word starts at 0, and the closing border moves the next
// text to 60 + 10 = 70.
int K_domApi::testSnakingInlineBorders() {
  return layoutCase(
      u"[kml [span [style {[borderSize 10.0]}] [span [style {[fontSize 20] [borderSize 10.0]}] "
      u"\"long_dissertation \"] \"answer\"]]",
      320,
      {{kText, 0, u"[\"long_dissertati\" 20 0]"},
       {kText, 1, u"[\"on \" 0 20]"},
       {kText, 2, u"[\"answer\" 70 28]"},
       {kBorder, 0, u"[0 -2 320 30 10 10]"},
       {kBorder, 1, u"[10 -10 310 40 10 10]"},
       {kBorder, 2, u"[0 18 140 30 0 10]"},
       {kBorder, 3, u"[0 10 70 40 0 10]"}});
}

// Whitespace-only texts vanish at both ends of the line but count in the middle: 18 characters end
// at 180, the two spaces fill up to 200 and the last word ends at 240, the width of the
// background.
int K_domApi::testFlowWhitespaceString() {
  return layoutCase(
      u"[kml [span [style {[backgroundColor \"f00\"]}] \"  \" \"long_dissertation \" \"  \" \"here\" \"  \"]]", 250,
      {{kText, 0, u"[\"long_dissertation \" 0 0]"},
       {kText, 1, u"[\"  \" 180 0]"},
       {kText, 2, u"[\"here\" 200 0]"},
       {kBorder, 0, u"[0 0 240 10 0 0]"}},
      {{kText, 3}});
}

// The character is 10 wide and the page 5, so after the dropped spaces nothing is expected to be
// drawn.
int K_domApi::testFlowTextIntoNarrowBox() { return layoutCase(u"[kml \"  M\"]", 5, {}, {{kText, 0}}); }

// The first text leaves 10 points, room for one space but not for the character after the two. It
// moves to the second line, and the spaces before it leave no record.
int K_domApi::testFlowTextAfterWhitespaceIntoNarrowBox() {
  return layoutCase(u"[kml \"abc\" \"  M\"]", 40, {{kText, 0, u"[\"abc\" 0 0]"}, {kText, 1, u"[\"M\" 0 10]"}},
                    {{kText, 2}});
}

// With clip the content stays on one line: the second text goes on at 30, where the page ends, and
// only its spaces are drawn. The text after it is gone altogether.
int K_domApi::testTextOverflow() {
  return layoutCase(u"[kml [style {[textOverflow clip]}] \"abc\" \"  d\" \"e\"]", 30,
                    {{kText, 0, u"[\"abc\" 0 0]"}, {kText, 1, u"[\"  \" 30 0]"}}, {{kText, 2}});
}

// The page is narrower than the first text, which is still drawn whole. Neither the whitespace nor
// the text after it leaves a record.
int K_domApi::testTextOverflowWithWhitespaceString() {
  return layoutCase(u"[kml [style {[textOverflow clip]}] \"abc\" \"  \" \"g\"]", 20, {{kText, 0, u"[\"abc\" 0 0]"}},
                    {{kText, 1}});
}

// Compare the case with whitespace: a second text that starts with a visible character still shows
// that one character past the edge, at 30, and the third text shows nothing.
int K_domApi::testTextOverflowWithNonWhitespace() {
  return layoutCase(u"[kml [style {[textOverflow clip]}] \"abc\" \"def\" \"g\"]", 20,
                    {{kText, 0, u"[\"abc\" 0 0]"}, {kText, 1, u"[\"d\" 30 0]"}}, {{kText, 2}});
}

// The borders leave 142 for a text of 120, so 22 are free; with the border the text starts at 23.
int K_domApi::testTextAlignRight() {
  return layoutCase(u"[kml [body [style {[width 144] [borderSize 1] [textAlign right]}] \"Hello World!\"]]", 1000,
                    {{kText, 0, u"[\"Hello World!\" 23 1]"}});
}

// Half of the 22 free points go to the left: 1 + 11 = 12.
int K_domApi::testTextAlignCenter() {
  return layoutCase(u"[kml [body [style {[width 144] [borderSize 1] [textAlign center]}] \"Hello World!\"]]", 1000,
                    {{kText, 0, u"[\"Hello World!\" 12 1]"}});
}

int K_domApi::testTextAlignRightMultipleSpans() {
  // The content starts at 13 and both runs together are 120 wide in 142. The free 22 points move
  // the first run to 35, half of them to 24, and left alignment leaves it at 13.
  return textAlignCase(u"right", u"[\"Hello \" 35 13]") + textAlignCase(u"center", u"[\"Hello \" 24 13]") +
         textAlignCase(u"left", u"[\"Hello \" 13 13]");
}

// Bordered spans nested in a bordered page: one line on a wide page; on a
// narrow one the inner span's word is cut (the space before it belongs to
// another text) and the rest goes on a second line.
int K_domApi::testReferenceDocumentWidePage() {
  // Along the line the borders add up: 2 + 3 = 5 for the first text, 65 for the inner box, 66 for
  // its word, 117 for the rest. The span ends at 177 + 3 = 180, so it is 178 wide. The root stays
  // 10 + 4 high, as inline borders do not count for the line.
  return layoutCase(
      u"[kml [style {[borderSize 2]}] [span [style {[borderSize 3]}] \"Hello \" [span [style {[borderSize 1]}] "
      u"\"brave\"] \" world\"]]",
      1000,
      {{kBorder, 0, u"[0 0 1000 14 2 2]"},
       {kBorder, 1, u"[2 -1 178 16 3 3]"},
       {kBorder, 2, u"[65 1 52 12 1 1]"},
       {kText, 0, u"[\"Hello \" 5 2]"},
       {kText, 1, u"[\"brave\" 66 2]"},
       {kText, 2, u"[\" world\" 117 2]"}},
      {{kBorder, 3}, {kText, 3}});
}

// The content ends at 98, so three characters from 66 reach 96 and a fourth would not fit. The
// first parts of both boxes have no right border, the second parts no left one: the inner box is
// 20 + 1 wide there and the outer 21 + 60 + 3 = 84.
int K_domApi::testReferenceDocumentNarrowPage() {
  return layoutCase(
      u"[kml [style {[borderSize 2]}] [span [style {[borderSize 3]}] \"Hello \" [span [style {[borderSize 1]}] "
      u"\"brave\"] \" world\"]]",
      100,
      {{kBorder, 0, u"[0 0 100 24 2 2]"},
       {kBorder, 1, u"[2 -1 94 16 3 3]"},
       {kBorder, 2, u"[65 1 31 12 1 1]"},
       {kBorder, 3, u"[2 9 84 16 0 3]"},
       {kBorder, 4, u"[2 11 21 12 0 1]"},
       {kText, 0, u"[\"Hello \" 5 2]"},
       {kText, 1, u"[\"bra\" 66 2]"},
       {kText, 2, u"[\"ve\" 2 12]"},
       {kText, 3, u"[\" world\" 23 12]"}},
      {{kBorder, 5}, {kText, 4}});
}

// ---- Inline-blocks and vertical alignment -----------------------------------------------------------

int K_domApi::testInlineBlockVerticalAlignTop() {
  // The root's content starts at 20 + 5 = 25 and the text after the span's border at 30; 40 points
  // of text put the block at 70. Aligned to the top, text and block both start at 25.
  return verticalAlignCase(u"5", u"5", u"top", u"[\"Text\" 30 25]", u"[70 25 100 100 5 5]");
}

// The block gives the line its height of 100; the text of 10 is centred beside it, 25 + 45 = 70.
int K_domApi::testInlineBlockVerticalAlignMiddle() {
  return verticalAlignCase(u"5", u"5", u"middle", u"[\"Text\" 30 70]", u"[70 25 100 100 5 5]");
}

// The baselines of the text and of the block's own line coincide, so the text beside the block is
// pushed down by the block's border of 7 to 32.
int K_domApi::testInlineBlockWideBordersVerticalAlignBaseline() {
  return verticalAlignCase(u"5", u"7", u"baseline", u"[\"Text\" 30 32]", u"[70 25 100 100 7 7]");
}

int K_domApi::testInlineBlockThinBordersVerticalAlignBaseline() {
  return verticalAlignCase(u"1", u"1", u"baseline", u"[\"Text\" 26 22]", u"[66 21 100 100 1 1]");
}

// The block reaches from 21 to 121, and the text ends where it ends: 121 - 10 = 111.
int K_domApi::testInlineBlockVerticalAlignBottom() {
  return verticalAlignCase(u"1", u"1", u"bottom", u"[\"Text\" 26 111]", u"[66 21 100 100 1 1]");
}

// Without a line inside, the bottom of the block's margin box, at 125, rests on the baseline. The
// text starts 7.5 higher at 117.5, and its descent of 2.5 makes the root 102.5 + 10 high. The
// width of 100 includes the margins, so the border box is 80.
int K_domApi::testInlineBlockMarginBorderPaddingNoInFlowLinesVerticalAlignBaseline() {
  return layoutCase(
      u"[kml [style {[marginSize 20] [borderSize 5]}] [span [style {[backgroundColor \"f00\"]}] \"Apple\" [div "
      u"[style {[display inlineBlock] [marginSize 10.0] [paddingSize 10.0] [width 100] [height 100] [borderSize "
      u"10.0]}]]]]",
      1000,
      {{kBorder, 0, u"[20 20 960 113 5 5]"},
       {kBorder, 1, u"[25 118 150 10 0 0]"},
       {kBorder, 2, u"[85 35 80 80 10 10]"},
       {kText, 0, u"[\"Apple\" 25 118]"}});
}

int K_domApi::testNestedInlineBlockMarginBorderPaddingInFlowLinesVerticalAlignBaseline() {
  // The block's line shares the baseline of the outer line.
  return layoutCase(
      u"[kml [style {[marginSize 20] [borderSize 5]}] [span \"Apple\" [div [style {[display inlineBlock] [marginSize "
      u"10.0] [paddingSize 10.0] [width 100] [borderSize 10.0]}] \"In\"]]]",
      1000, {{kText, 0, u"[\"Apple\" 25 55]"}, {kText, 1, u"[\"In\" 105 55]"}, {kBorder, 1, u"[85 35 80 50 10 10]"}});
}

int K_domApi::testInlineBlockMultipleLinesVerticalAlignBaseline() {
  // The last line of the block gives its baseline.
  return layoutCase(
      u"[kml [style {[marginSize 20] [borderSize 5]}] [span \"Text\" [div [style {[display inlineBlock] [width 30] "
      u"[borderSize 1]}] \"ab cd\"]]]",
      1000, {{kText, 0, u"[\"Text\" 25 36]"}, {kText, 1, u"[\"ab\" 66 26]"}, {kText, 2, u"[\"cd\" 66 36]"}});
}

// The larger text fills the line from 25 to 45 and the smaller is centred on the same middle: 35 -
// 5 = 30.
int K_domApi::testVerticalAlignMiddleSpans() {
  return layoutCase(
      u"[kml [style {[marginSize 20] [borderSize 5]}] \"small\" [span [style {[verticalAlign middle] [fontSize 20]}] "
      u"\"Big\"]]",
      1000, {{kText, 0, u"[\"small\" 25 30]"}, {kText, 1, u"[\"Big\" 75 25]"}, {kBorder, 0, u"[20 20 960 30 5 5]"}});
}

int K_domApi::testVerticalAlignmentOfTextChildrenOfDivs() {
  // Line height 20 for a 10-point font: the leading goes above, is split, or goes below.
  return layoutCase(
      u"[kml [div [style {[lineHeightFraction 2] [leading above]}] \"above\"] [div [style {[lineHeightFraction 2] "
      u"[leading splitEvenly]}] \"split\"] [div [style {[lineHeightFraction 2] [leading below]}] \"below\"]]",
      1000, {{kText, 0, u"[\"above\" 0 10]"}, {kText, 1, u"[\"split\" 0 25]"}, {kText, 2, u"[\"below\" 0 40]"}});
}

// The font is 12 and the middle text 18 points, both centred at 34, so the smaller text starts 3
// below the line's top. Its own line height of 24 counts from there, which makes the box 3 + 24 =
// 27 high.
int K_domApi::testVerticalAlignmentWithUnevenlySplitLeading() {
  return layoutCase(
      u"[kml [style {[marginSize 20] [borderSize 5]}] [div [style {[fontSizeRem 1.2] [lineHeightRem 2.4] [leading "
      u"below] [backgroundColor \"0f0\"]}] \"Hello \" [span [style {[verticalAlign middle] [fontSizeRem 1.8]}] "
      u"\"big\"] \" world\"]]",
      1000,
      {{kBorder, 1, u"[25 25 950 27 0 0]"},
       {kText, 0, u"[\"Hello \" 25 28]"},
       {kText, 1, u"[\"big\" 97 25]"},
       {kText, 2, u"[\" world\" 151 28]"}});
}

int K_domApi::testInlineBlockColumns() {
  const char16_t* block =
      u"[div [style {[boxSizing borderBox] [display inlineBlock] [width 100] [height 100] [backgroundColor "
      u"\"f00\"]}]]";
  // The margin of 25 leaves exactly 300 for three blocks of 100: a content that just fills the
  // line must not wrap.
  std::u16string kml = u"[kml [style {[marginSize 25]}] ";
  for (int i = 0; i < 3; ++i) kml += block;
  kml += u"]";
  return layoutCase(kml.c_str(), 350,
                    {{kBorder, 0, u"[25 25 100 100 0 0]"},
                     {kBorder, 1, u"[125 25 100 100 0 0]"},
                     {kBorder, 2, u"[225 25 100 100 0 0]"}});
}

int K_domApi::testInlineBlockFractionalColumns() {
  const char16_t* block =
      u"[div [style {[display inlineBlock] [widthFraction 0.333333] [height 10] [backgroundColor \"f00\"]}]]";
  // Each block is 99.9999 wide, so the three fit in 300 and their places are printed as 100 and
  // 200.
  std::u16string kml = u"[kml ";
  for (int i = 0; i < 3; ++i) kml += block;
  kml += u"]";
  return layoutCase(
      kml.c_str(), 300,
      {{kBorder, 0, u"[0 0 100 10 0 0]"}, {kBorder, 1, u"[100 0 100 10 0 0]"}, {kBorder, 2, u"[200 0 100 10 0 0]"}});
}

int K_domApi::testInlineBlockCalculatedHeight() {
  // Without an explicit height the block is as high as its content. Its
  // baseline is its last child's as that child reported it (7.5 from the
  // child's own content top), so the text beside it sits at the top.
  return layoutCase(
      u"[kml [div [style {[display inlineBlock] [width 50] [borderSize 1]}] [div \"a\"] [div \"b\"]] \"x\"]", 1000,
      {{kBorder, 0, u"[0 0 50 22 1 1]"}, {kText, 2, u"[\"x\" 50 1]"}});
}

// The text and the block need 60 of 40 points. With clip the block stays on the first line, at 30,
// instead of wrapping; its bottom gives the baseline, so the text starts at 30 - 7.5 = 22.5.
int K_domApi::testInlineBlockOverflow() {
  return layoutCase(
      u"[kml [div [style {[width 40]}] \"abc\" [div [style {[display inlineBlock] [width 30] [height 30] "
      u"[inlineBlockOverflow clip] [backgroundColor \"f00\"]}]]]]",
      1000, {{kBorder, 0, u"[30 0 30 30 0 0]"}, {kText, 0, u"[\"abc\" 0 23]"}});
}

// ---- Painting -----------------------------------------------------------------------------------

int K_domApi::testCanvasBasics() {
  TestWindow w(
      u"[kml [style {[marginSize 20] [borderSize 1]}] [span [style {[borderSize 1]}] \"Inline with \" "
      u"[canvas [style {[width 100] [height 100] [borderSize 1]}]] \"inside\"]]",
      1000);
  // The handler is attached before rendering, since the render itself is what calls it.
  CountingHandler handler;
  U_map* canvas = w.window->findNodeWithTag(nullptr, S::canvas);
  int failures = expectInt(w.window->setNodeCallbackHandler(canvas, 7, &handler), Ok, u"handler attached");
  failures += expectInt(w.render(), Ok, u"render");
  // The canvas stands on the baseline at 21 + 100 = 121 like an inline-block without lines, so the
  // text starts at 113.5. The span covers 1 + 120 + 100 + 60 + 1 = 282, and its record precedes
  // those of its content.
  failures += w.check({{kBorder, 0, u"[20 20 960 105 1 1]"},
                       {kBorder, 1, u"[21 113 282 12 1 1]"},
                       {kBorder, 2, u"[canvas 142 21 100 100]"},
                       {kText, 0, u"[\"Inline with \" 22 114]"},
                       {kText, 1, u"[\"inside\" 242 114]"}});
  failures += expectInt(handler.calls, 1, u"the callback is called once");
  failures += expectInt(handler.id, 7, u"with its id");
  return failures;
}

int K_domApi::testBackgroundImage() {
  TestWindow w(u"[kml [body [style {[marginSize 2] [borderSize 8]}] [div [style {[widthFraction 0.5] [height 12]}]]]]",
               400);
  U_map* div = w.window->findNodeWithTag(nullptr, S::n_div);
  // The image is set on the node after loading and before the only render, so no earlier painting
  // plays a part.
  w.window->setStyleProperty(div, S::backgroundImageData, U_val(U::internSymbol(u"vdl logo.png")), false);
  int failures = expectInt(w.render(), Ok, u"render");
  // The div gets half of the body's content width, (400 - 4 - 16) / 2 = 190. With a background
  // image its record begins with the word canvas and has no border numbers.
  failures += w.check({{kBorder, 0, u"[2 2 396 28 8 8]"}, {kBorder, 1, u"[canvas 10 10 190 12]"}});
  return failures + w.count(kBorder, 2);
}

// A drawing written directly in the style must lead to the same two records as an image named by a
// symbol.
int K_domApi::testBackgroundImageInlineKvg() {
  return layoutCase(
      u"[kml [body [style {[marginSize 2] [borderSize 8]}] [div [style {[widthFraction 0.5] [height 12] "
      u"[backgroundImageData {[kvg [[rect 0 0 10 10]]] [identifier logoDrawing]}]}]]]]",
      400, {{kBorder, 0, u"[2 2 396 28 8 8]"}, {kBorder, 1, u"[canvas 10 10 190 12]"}}, {{kBorder, 2}});
}

int K_domApi::testTripleBufferingBasics() {
  TestWindow w(
      u"[body [style {[textAlign right] [backgroundColor \"00f\"]}] [div [style {[display inlineBlock] "
      u"[width 200] [height 200] [backgroundColor \"f00\"]}]]]",
      1000, 1000);
  w.window->renderMode_ = 3;
  // Records add up over the renders of a window: the counts below are totals since the start, not
  // those of the last render.
  int failures = expectInt(w.window->testAndUpdateContent(), Ok, u"first render");
  failures += w.count(kBorder, 2);
  failures += expectInt(w.window->testAndUpdateContent(), Ok, u"second render");
  // Nothing changed, so the border count stays at 2 and a single copy brings over the body with
  // everything in it.
  failures += w.count(kBorder, 2) + w.count(kCopy, 1);
  failures += w.check({{kCopy, 0, u"[0 0 1000 200 0 0 0 0]"}});
  w.window->setClientSize({900, 1000});
  failures += expectInt(w.window->testAndUpdateContent(), Ok, u"narrower page");
  failures += w.count(kBorder, 3) + w.count(kCopy, 2);
  // Narrowing the page changes the body, which is painted anew at 900, but the block keeps its
  // size and is copied from 1000 - 200 = 800 to 900 - 200 = 700.
  failures += w.check({{kBorder, 2, u"[0 0 900 200 0 0]"}, {kCopy, 1, u"[800 0 200 200 700 0 0 0]"}});
  return failures;
}

int K_domApi::testTripleBufferingLeaveAsIs() {
  TestWindow w(kBackBufferDocument, 1000, 1000);
  w.window->renderMode_ = 3;
  int failures = 0;
  // The first render paints two boxes, the second copies them at once, and the third adds no
  // record.
  for (int i = 0; i < 3; ++i) failures += expectInt(w.window->testAndUpdateContent(), Ok, u"render");
  // The third render finds its buffer showing the current generation.
  return failures + w.count(kBorder, 2) + w.count(kCopy, 1);
}

int K_domApi::testTripleBufferingCopyChildOfMovedParent() {
  TestWindow w(
      u"[body [style {[textAlign right] [backgroundColor \"00f\"]}] [div [style {[display inlineBlock] "
      u"[width 200] [height 200] [textAlign left] [backgroundColor \"f00\"]}] [div [style {[display "
      u"inlineBlock] [width 20] [height 20] [backgroundColor \"0f0\"]}]]]]",
      1000, 1000);
  w.window->renderMode_ = 3;
  int failures = expectInt(w.window->testAndUpdateContent(), Ok, u"first render");
  w.window->setClientSize({900, 1000});
  failures += expectInt(w.window->testAndUpdateContent(), Ok, u"narrower page");
  U_map* outer = w.window->findNodeWithTag(nullptr, S::n_div);
  // Only the outer block changes, which also makes the body dirty through gatherDirtiness; the
  // small block inside stays clean.
  w.window->setStyleProperty(outer, S::backgroundColor, U_val(u"\"ff0\""), true);
  failures += expectInt(w.window->testAndUpdateContent(), Ok, u"new background");
  // The borders are three at first, one more for the narrower body, then two for body and outer
  // block, 6 in all. The first copy moves the outer block with its child from 800 to 700; the
  // second takes the child alone, which keeps its place.
  failures += w.count(kBorder, 6) + w.count(kCopy, 2);
  failures += w.check({{kCopy, 0, u"[800 0 200 200 700 0 0 0]"}, {kCopy, 1, u"[700 0 20 20 700 0 700 0]"}});
  return failures;
}

// ---- Tables ----------------------------------------------------------------------------------------
// A table of width 400 with margin 4 in a 1000-point window; cells hold one
// line of text.

namespace {

// A table with the style and the rows (KML text of the tr elements).
std::u16string tableKml(const char16_t* tableStyle, const char16_t* rows) {
  // A width of 400 with the margins included makes the table's border box 392 wide and places it
  // at 4; the cases below start from these numbers.
  std::u16string kml = u"[kml [table [style {[width 400] [marginSize 4] ";
  kml += tableStyle;
  kml += u"}] ";
  kml += rows;
  kml += u"]]";
  return kml;
}

constexpr const char16_t* kSeparated = u"[borderSize 8] [borderSpacing 10] [borderCollapse false]";

// Two rows of two half-width cells with the given cell styles.
std::u16string twoByTwo(const char16_t* a, const char16_t* b, const char16_t* c, const char16_t* d) {
  // The styles go row by row: a and b form the upper row, c and d the lower one. Each is inserted
  // after the width, so it may hold several properties or none.
  std::u16string rows;
  const char16_t* styles[4] = {a, b, c, d};
  const char16_t* texts[4] = {u"a", u"b", u"c", u"d"};
  for (int row = 0; row < 2; ++row) {
    rows += u"[tr";
    for (int col = 0; col < 2; ++col) {
      rows += u" [td [style {[widthFraction 0.5] ";
      rows += styles[2 * row + col];
      rows += u"}] \"";
      rows += texts[2 * row + col];
      rows += u"\"]";
    }
    rows += u"]";
  }
  return rows;
}

// The records of the lower right cell's style in a collapsed table whose
// other cells have all borders 6.
int collapsedSixes(const char16_t* lowerLeft, const char16_t* lowerRight, std::initializer_list<Expected> expected) {
  std::u16string kml =
      tableKml(u"[borderSize 10]", twoByTwo(u"[borderSize 6]", u"[borderSize 6]", lowerLeft, lowerRight).c_str());
  // Exactly four border records are expected, one for each cell: a collapsed table paints none for
  // itself.
  return layoutCase(kml.c_str(), 1000, expected, {{kBorder, 4}});
}

}  // namespace

int K_domApi::testTableZeroRowsSeparated() {
  // No rows: content height 0, no spacing added.
  return layoutCase(tableKml(kSeparated, u"").c_str(), 1000, {{kBorder, 0, u"[4 4 392 16 8 8]"}}, {{kBorder, 1}});
}

// The cell starts at 4 + 8 + 10 = 22 and gets 392 - 16 - 20 = 356, with spacing on both sides. Its
// height is 16, and the table's 16 + 20 + 16 = 52.
int K_domApi::testTableOneCellSeparated() {
  return layoutCase(
      tableKml(kSeparated, u"[tr [td [style {[widthFraction 1.0] [borderSize 3]}] \"a\"]]").c_str(), 1000,
      {{kBorder, 0, u"[4 4 392 52 8 8]"}, {kBorder, 1, u"[22 22 356 16 3 3]"}, {kText, 0, u"[\"a\" 25 25]"}},
      {{kBorder, 2}});
}

int K_domApi::testTableTwoRowsSeparated() {
  // Three gaps of 10 leave 376 - 30 = 346, which is 173 for each cell, so the second column starts
  // at 22 + 173 + 10 = 205. The second row starts at 22 + 16 + 10 = 48, and the table is 32 + 30 +
  // 16 = 78 high.
  const char16_t* b3 = u"[borderSize 3]";
  return layoutCase(tableKml(kSeparated, twoByTwo(b3, b3, b3, b3).c_str()).c_str(), 1000,
                    {{kBorder, 0, u"[4 4 392 78 8 8]"},
                     {kBorder, 1, u"[22 22 173 16 3 3]"},
                     {kBorder, 2, u"[205 22 173 16 3 3]"},
                     {kBorder, 3, u"[22 48 173 16 3 3]"},
                     {kBorder, 4, u"[205 48 173 16 3 3]"},
                     {kText, 0, u"[\"a\" 25 25]"},
                     {kText, 1, u"[\"b\" 208 25]"},
                     {kText, 2, u"[\"c\" 25 51]"},
                     {kText, 3, u"[\"d\" 208 51]"}},
                    {{kBorder, 5}});
}

int K_domApi::testTableTwoRowsSeparatedDifferentBorders() {
  // Every cell is stretched to the height of its row.
  return layoutCase(
      tableKml(kSeparated,
               twoByTwo(u"[borderSize 3]", u"[borderSize 7]", u"[borderSize [7 thin]]", u"[borderSize 3]").c_str())
          .c_str(),
      1000,
      {{kBorder, 0, u"[4 4 392 94 8 8]"},
       {kBorder, 1, u"[22 22 173 24 3 3]"},
       {kBorder, 2, u"[205 22 173 24 7 7]"},
       {kBorder, 3, u"[22 56 173 24 1 7]"},
       {kBorder, 4, u"[205 56 173 24 3 3]"},
       {kText, 0, u"[\"a\" 25 25]"},
       {kText, 1, u"[\"b\" 212 29]"},
       {kText, 2, u"[\"c\" 23 63]"},
       {kText, 3, u"[\"d\" 208 59]"}});
}

int K_domApi::testTableOneCellCollapsed() {
  // The table's own border is gone; the cell's borders straddle its edge.
  return layoutCase(
      tableKml(u"[borderSize 10]", u"[tr [td [style {[widthFraction 1.0] [borderSize 6]}] \"a\"]]").c_str(), 1000,
      {{kBorder, 0, u"[1 1 398 22 6 6]"}, {kText, 0, u"[\"a\" 7 7]"}}, {{kBorder, 1}});
}

// The middle line lies at 200 and its border starts at 197. It belongs to the later cell, so the
// left cell ends there, 196 wide, and the right one is 202. In the same way the upper row is 16
// high, without a lower border, and the lower row 22.
int K_domApi::testTableTwoRowsCollapsed() {
  return collapsedSixes(u"[borderSize 6]", u"[borderSize 6]",
                        {{kBorder, 0, u"[1 1 196 16 6 6]"},
                         {kBorder, 1, u"[197 1 202 16 6 6]"},
                         {kBorder, 2, u"[1 17 196 22 6 6]"},
                         {kBorder, 3, u"[197 17 202 22 6 6]"},
                         {kText, 0, u"[\"a\" 7 7]"},
                         {kText, 1, u"[\"b\" 203 7]"},
                         {kText, 2, u"[\"c\" 7 23]"},
                         {kText, 3, u"[\"d\" 203 23]"}});
}

int K_domApi::testTableBorderStyleDominance() {
  // Style code 0 on the lower right cell's top and left wins those lines,
  // but they are as wide as the ones it replaces.
  return collapsedSixes(u"[borderSize 6]", u"[borderSize 6] [borderStyle \"ZSSZ\"]",
                        {{kBorder, 0, u"[1 1 196 16 6 6]"},
                         {kBorder, 1, u"[197 1 202 16 6 6]"},
                         {kBorder, 2, u"[1 17 196 22 6 6]"},
                         {kBorder, 3, u"[197 17 202 22 6 6]"},
                         {kText, 3, u"[\"d\" 203 23]"}});
}

// The upper left cell's 6 points win against 2 on the lines to its right and below, so its
// neighbours show 6 on that side. The lines of the lower right cell are 2 wide and start 1 before
// the middle, at 199 and 19, while the wide ones start 3 before, at 197 and 17.
int K_domApi::testTableBorderSizeDominance() {
  const char16_t* b2 = u"[borderSize 2]";
  return layoutCase(tableKml(u"[borderSize 10]", twoByTwo(u"[borderSize 6]", b2, b2, b2).c_str()).c_str(), 1000,
                    {{kBorder, 0, u"[1 1 196 16 6 6]"},
                     {kBorder, 1, u"[197 3 200 16 6 2]"},
                     {kBorder, 2, u"[3 17 196 18 2 6]"},
                     {kBorder, 3, u"[199 19 198 16 2 2]"},
                     {kText, 0, u"[\"a\" 7 7]"},
                     {kText, 1, u"[\"b\" 203 5]"},
                     {kText, 2, u"[\"c\" 5 23]"},
                     {kText, 3, u"[\"d\" 201 21]"}},
                    {{kBorder, 4}});
}

int K_domApi::testTableBorderSizeFromDominantStyle() {
  // The lower cells' tops have style code 0: they keep their own 2 points
  // against the wider bottoms above them.
  const char16_t* b2 = u"[borderSize 2]";
  const char16_t* z2 = u"[borderSize 2] [borderStyle \"ZSSS\"]";
  // With the narrow line between the rows, the lower texts start at 17 + 2 = 19; in the case
  // decided by width alone the left one starts at 23.
  return layoutCase(tableKml(u"[borderSize 10]", twoByTwo(u"[borderSize 6]", b2, z2, z2).c_str()).c_str(), 1000,
                    {{kBorder, 0, u"[1 1 196 16 6 6]"},
                     {kBorder, 1, u"[197 3 200 14 6 2]"},
                     {kBorder, 2, u"[3 17 196 14 2 2]"},
                     {kBorder, 3, u"[199 17 198 14 2 2]"},
                     {kText, 0, u"[\"a\" 7 7]"},
                     {kText, 1, u"[\"b\" 203 5]"},
                     {kText, 2, u"[\"c\" 5 19]"},
                     {kText, 3, u"[\"d\" 201 19]"}},
                    {{kBorder, 4}});
}

int K_domApi::testTablePrpBorders() {
  // At 120 dots per inch one Prp point is 2 device pixels; the line between
  // the cells belongs to the second cell.
  const char16_t* kml =
      u"[kml [table [style {[widthFraction 1.0] [marginSize 10] [borderSizePrp 1]}] [tr [td [style "
      u"{[widthFraction 0.5] [borderSizePrp 1]}] \"a\"] [td [style {[widthFraction 0.5] [borderSizePrp 1]}] "
      u"\"b\"]]]]";
  // The width given here is only provisional: the real size is set after the resolution, so that
  // both belong together.
  TestWindow w(kml, 1);
  w.window->pixelsPerInch_ = 120;
  w.window->setClientSize({1323, 7000000});
  // The verbose record lists the borders side by side, and the second of them is the right one. It
  // is 0 for the first cell, which ends at 16 + 645 = 661, where the second begins.
  w.window->setProperty(S::veryVerboseLogging, U_val(true));
  int failures = expectInt(w.render(), Ok, u"render");
  failures += w.check({{kBorder, 0, u"[16 16 645 20 2 0 2 2 0]"}, {kBorder, 1, u"[661 16 646 20 2 2 2 2 0]"}});
  failures += w.count(kBorder, 2);
  // Ten Prp points are 17 pixels.
  TestWindow wide(u"[kml [table [tr [td [style {[borderSizePrp 10]}] \"a\"]]]]", 1);
  wide.window->pixelsPerInch_ = 120;
  wide.window->setClientSize({1323, 7000000});
  wide.window->setProperty(S::veryVerboseLogging, U_val(true));
  failures += expectInt(wide.render(), Ok, u"render");
  U_array* record = wide.window->renderOpArguments(kBorder, 0);
  failures += expect(record && record->length() == 9, u"one verbose record");
  // The record is checked again on each turn because a failed expect only counts and does not stop
  // the test. Positions 4 to 7 hold the four border widths.
  for (uint32_t i = 4; record && i < 8 && i < record->length(); ++i)
    failures += expectInt(record->valAtIndex(i).u_.i, 17, u"17-pixel border");
  return failures;
}

int K_domApi::testTableKss() {
  // Cells with Prp borders from the rules and backgrounds by class: the
  // first cell lies half a border outside the table's content box.
  TestWindow w(
      u"[kml [head {[styleRules [[table {[marginSize 20] [widthFraction 1.0]}] [td {[borderSizePrp 10] "
      u"[widthFraction 0.5]}] [td [odd] {[backgroundColor \"eee\"]}]]]}] [table [tr [td [class {[odd true]}] "
      u"\"a\"] [td \"b\"]] [tr [td [class {[odd true]}] \"c\"] [td \"d\"]]]]",
      1000);
  int failures = expectInt(w.render(), Ok, u"render");
  U_map* table = w.window->findNodeWithTag(nullptr, S::table);
  U_map* cell = w.window->findNodeWithTag(nullptr, S::td);
  // Filled by the two calls below and compared with each other, so this check does not depend on
  // where the table itself lies.
  glm::dvec2 content, contentSize, border, borderSize;
  failures += expectInt(nodeContentBoxRect(table, &content, &contentSize, 1), Ok, u"table content box");
  failures += expectInt(nodeBorderBoxRect(cell, &border, &borderSize, 1), Ok, u"cell border box");
  failures += expectNear(border.x, content.x - 5, 1e-9, u"half a border to the left");
  failures += expectNear(border.y, content.y - 5, 1e-9, u"half a border above");
  // The table's content spans 20 to 980 with its middle line at 500. The first cell runs from 20 -
  // 5 = 15 to 500 - 5 = 495, which is 480 wide, and its height is one border and one line.
  failures += w.check({{kBorder, 0, u"[15 15 480 20 10 10]"}});
  U_map* odd = w.window->findNodeWithClass(nullptr, U::internSymbol(u"odd"));
  // The three-digit colour is doubled digit by digit and made opaque.
  failures += expectInt(K_nob::of(odd)->style_.backgroundColor, 0xffeeeeee, u"background by class");
  // Cells without a background leave records too, because of their borders: four in all.
  return failures + w.count(kBorder, 4);
}

int K_domApi::testInlineTable() {
  // Two inline tables of width 300 on one line.
  const char16_t* table =
      u"[table [style {[display inlineTable] [width 300] [borderCollapse false] [borderSize 1]}] [tr [td \"x\"]]]";
  // Each table is 300 wide, so the second starts where the first ends. The cell lies inside the
  // border of 1, 298 wide and 10 + 2 high, and the table's borders add 2 more to give 14.
  std::u16string kml = u"[kml ";
  kml += table;
  kml += table;
  kml += u"]";
  return layoutCase(kml.c_str(), 1000,
                    {{kBorder, 0, u"[0 0 300 14 1 1]"},
                     {kBorder, 1, u"[1 1 298 12 1 1]"},
                     {kBorder, 2, u"[300 0 300 14 1 1]"},
                     {kBorder, 3, u"[301 1 298 12 1 1]"},
                     {kText, 0, u"[\"x\" 2 2]"},
                     {kText, 1, u"[\"x\" 302 2]"}},
                    {{kBorder, 4}, {kText, 2}});
}

// Tests are registered one by one by name, so a new test function needs a line of its own here.
U_REGISTER_SELF_TEST(K_domApi, testBoxSizingBorderBox);
U_REGISTER_SELF_TEST(K_domApi, testBoxSizingContentBox);
U_REGISTER_SELF_TEST(K_domApi, testHelloWorld);
U_REGISTER_SELF_TEST(K_domApi, testNestedDivs);
U_REGISTER_SELF_TEST(K_domApi, testCollapsingMargins);
U_REGISTER_SELF_TEST(K_domApi, testCollapsingMarginsThrough);
U_REGISTER_SELF_TEST(K_domApi, testBorderPreventingCollapsingMargins);
U_REGISTER_SELF_TEST(K_domApi, testTelescopedCollapsingMargins);
U_REGISTER_SELF_TEST(K_domApi, testNestedMargins);
U_REGISTER_SELF_TEST(K_domApi, testDisplayInline);
U_REGISTER_SELF_TEST(K_domApi, testBaselineAlignment);
U_REGISTER_SELF_TEST(K_domApi, testLineWrapping);
U_REGISTER_SELF_TEST(K_domApi, testFlowWhitespaceString);
U_REGISTER_SELF_TEST(K_domApi, testFlowTextIntoNarrowBox);
U_REGISTER_SELF_TEST(K_domApi, testFlowTextAfterWhitespaceIntoNarrowBox);
U_REGISTER_SELF_TEST(K_domApi, testTextOverflow);
U_REGISTER_SELF_TEST(K_domApi, testTextOverflowWithWhitespaceString);
U_REGISTER_SELF_TEST(K_domApi, testTextOverflowWithNonWhitespace);
U_REGISTER_SELF_TEST(K_domApi, testInlineBorders);
U_REGISTER_SELF_TEST(K_domApi, testSnakingInlineBorders);
U_REGISTER_SELF_TEST(K_domApi, testReferenceDocumentWidePage);
U_REGISTER_SELF_TEST(K_domApi, testReferenceDocumentNarrowPage);
U_REGISTER_SELF_TEST(K_domApi, testCanvasBasics);
U_REGISTER_SELF_TEST(K_domApi, testInlineBlockVerticalAlignBottom);
U_REGISTER_SELF_TEST(K_domApi, testInlineBlockWideBordersVerticalAlignBaseline);
U_REGISTER_SELF_TEST(K_domApi, testInlineBlockThinBordersVerticalAlignBaseline);
U_REGISTER_SELF_TEST(K_domApi, testNestedInlineBlockMarginBorderPaddingInFlowLinesVerticalAlignBaseline);
U_REGISTER_SELF_TEST(K_domApi, testInlineBlockMarginBorderPaddingNoInFlowLinesVerticalAlignBaseline);
U_REGISTER_SELF_TEST(K_domApi, testVerticalAlignMiddleSpans);
U_REGISTER_SELF_TEST(K_domApi, testInlineBlockMultipleLinesVerticalAlignBaseline);
U_REGISTER_SELF_TEST(K_domApi, testInlineBlockVerticalAlignTop);
U_REGISTER_SELF_TEST(K_domApi, testInlineBlockVerticalAlignMiddle);
U_REGISTER_SELF_TEST(K_domApi, testVerticalAlignmentOfTextChildrenOfDivs);
U_REGISTER_SELF_TEST(K_domApi, testVerticalAlignmentWithUnevenlySplitLeading);
U_REGISTER_SELF_TEST(K_domApi, testInlineBlockColumns);
U_REGISTER_SELF_TEST(K_domApi, testInlineBlockFractionalColumns);
U_REGISTER_SELF_TEST(K_domApi, testInlineBlockCalculatedHeight);
U_REGISTER_SELF_TEST(K_domApi, testBackgroundImage);
U_REGISTER_SELF_TEST(K_domApi, testBackgroundImageInlineKvg);
U_REGISTER_SELF_TEST(K_domApi, testBorderSizeThin);
U_REGISTER_SELF_TEST(K_domApi, testWordWrap);
U_REGISTER_SELF_TEST(K_domApi, testLeadingWhitespace);
U_REGISTER_SELF_TEST(K_domApi, testMarginBox);
U_REGISTER_SELF_TEST(K_domApi, testTextAlignRight);
U_REGISTER_SELF_TEST(K_domApi, testTextAlignCenter);
U_REGISTER_SELF_TEST(K_domApi, testTextAlignRightMultipleSpans);
U_REGISTER_SELF_TEST(K_domApi, testInlineBlockOverflow);
U_REGISTER_SELF_TEST(K_domApi, testTripleBufferingBasics);
U_REGISTER_SELF_TEST(K_domApi, testTripleBufferingCopyChildOfMovedParent);
U_REGISTER_SELF_TEST(K_domApi, testTripleBufferingLeaveAsIs);
U_REGISTER_SELF_TEST(K_domApi, testTableZeroRowsSeparated);
U_REGISTER_SELF_TEST(K_domApi, testTableOneCellSeparated);
U_REGISTER_SELF_TEST(K_domApi, testTableTwoRowsSeparated);
U_REGISTER_SELF_TEST(K_domApi, testTableTwoRowsSeparatedDifferentBorders);
U_REGISTER_SELF_TEST(K_domApi, testTableOneCellCollapsed);
U_REGISTER_SELF_TEST(K_domApi, testTableTwoRowsCollapsed);
U_REGISTER_SELF_TEST(K_domApi, testTablePrpBorders);
U_REGISTER_SELF_TEST(K_domApi, testTableBorderStyleDominance);
U_REGISTER_SELF_TEST(K_domApi, testTableBorderSizeDominance);
U_REGISTER_SELF_TEST(K_domApi, testTableBorderSizeFromDominantStyle);
U_REGISTER_SELF_TEST(K_domApi, testTableKss);
U_REGISTER_SELF_TEST(K_domApi, testInlineTable);
