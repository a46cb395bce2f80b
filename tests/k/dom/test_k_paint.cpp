// Painting on the headless window: what is drawn in which order, canvases and
// background images, clips and layers, copying unchanged boxes from the
// backing buffer, the hit test and the box rectangles of the last layout.
#include <catch.hpp>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "k/dom/k_layout.h"
#include "k/dom/k_nob.h"
#include "k/platform/k_callback_handler_api.h"
#include "layout_test_support.h"
#include "u/value/u_symbols.h"

namespace {

// Records what the painter passes when it asks for a canvas update, so a test can tell a real
// redraw from a copy by the call count. The value argument is ignored. The initial id of -1
// differs from the ids registered below, 42 and 7, so a handler that never ran is recognisable.
struct CountingHandler : K_callbackHandlerApi {
  int calls = 0;
  int32_t lastId = -1;
  U_symbol* lastSubject = nullptr;
  int handleCallback(U_val* out, int32_t id, U_symbol* subject, const U_val&) override {
    ++calls;
    lastId = id;
    lastSubject = subject;
    if (out) *out = U_val(true);
    return Ok;
  }
};

using Strings = std::vector<std::string>;

}  // namespace

// The expected strings start with x, y, width and height. Canvases appear in the same list as
// boxes, so that list fixes their order against each other. Texts are kept in a separate list, so
// the order of a text against a box is not checked here.
TEST_CASE("Painting: boxes, canvases and text runs in order", "[paint]") {
  LayoutWindow w;
  SECTION("a canvas among the texts of a bordered span") {
    w.load(
        u"[kml [style {[marginSize 20] [borderSize 1]}] [span [style {[borderSize 1]}] \"Inline with \" [canvas "
        u"[style {[width 100] [height 100] [borderSize 1]}]] \"inside\"]]");
    CountingHandler handler;
    U_map* canvas = w.window->findNodeWithTag(nullptr, S::canvas);
    REQUIRE(canvas);
    // Registered before the render because painting is what invokes the handler; the id given here
    // comes back as its second argument.
    REQUIRE(w.window->setNodeCallbackHandler(canvas, 42, &handler) == Ok);
    REQUIRE(w.render() == Ok);
    // The text advances 10 per character. The span starts at 21, its border moves the text to 22,
    // twelve characters reach 142 where the canvas starts, and the canvas ends at 242. Six more
    // characters and the right border end the span at 303, which is 21 + 282.
    CHECK(w.borders() == (Strings{"[20 20 960 105 1 1]", "[21 113 282 12 1 1]", "[canvas 142 21 100 100]"}));
    CHECK(w.texts() == (Strings{"[\"Inline with \" 22 114]", "[\"inside\" 242 114]"}));
    CHECK(handler.calls == 1);
    CHECK(handler.lastId == 42);
    CHECK(handler.lastSubject == S::updateCanvas.get());
  }
  SECTION("a background image draws through a temporary canvas without reading a file") {
    w.load(u"[kml [body [style {[marginSize 2] [borderSize 8]}] [div [style {[widthFraction 0.5] [height 12]}]]]]",
           400);
    U_map* div = w.window->findNodeWithTag(nullptr, S::n_div);
    w.window->setStyleProperty(div, S::backgroundImageData, U_val(U::internSymbol(u"vdl logo.png")), false);
    REQUIRE(w.render() == Ok);
    // The body loses 2 of margin on each side of 400, leaving 396. Its 8 wide borders put the
    // content at 10 with a width of 380, and half of that is 190. The height is 12 + 2 * 8 = 28.
    CHECK(w.borders() == (Strings{"[2 2 396 28 8 8]", "[canvas 10 10 190 12]"}));
  }
  SECTION("an inline drawing as background image") {
    w.load(
        u"[kml [body [style {[marginSize 2] [borderSize 8]}] [div [style {[widthFraction 0.5] [height 12] "
        u"[backgroundImageData {[kvg [[rect 0 0 10 10]]] [identifier logoDrawing]}]}]]]]",
        400);
    REQUIRE(w.render() == Ok);
    // The same geometry as with the image symbol, so both kinds of background must end in an
    // identical canvas record.
    CHECK(w.borders() == (Strings{"[2 2 396 28 8 8]", "[canvas 10 10 190 12]"}));
  }
  SECTION("nothing for a node without border, background or canvas, never anything for a tr") {
    w.load(u"[kml [div \"plain\"] [table [tr [style {[backgroundColor \"f00\"] [borderSize 3]}] [td \"cell\"]]]]");
    REQUIRE(w.render() == Ok);
    // Only the cell (thin borders by default) draws a box.
    REQUIRE(w.borders().size() == 1);
    // Both texts are still painted although the div and the tr draw no box of their own.
    CHECK(w.texts().size() == 2);
  }
  SECTION("the children of a clipping box get a clip inside its content box") {
    w.load(
        u"[kml [div [style {[marginSize 10] [borderSize 5] [width 100] [height 40]}] [div [style {[width 300] "
        u"[height 100] [backgroundColor \"f00\"]}]]]]");
    REQUIRE(w.render() == Ok);
    K_nob* outer = K_nob::of(w.window->findNodeWithTag(nullptr, S::n_div));
    K_nob* inner = outer->children_[0];
    // The outer content box is 15, 15, 70 by 10 (the margin box is 100 by 40).
    CHECK(inner->paintedClipRect_[0] == 15);
    CHECK(inner->paintedClipRect_[1] == 15);
    CHECK(inner->paintedClipRect_[2] == 70);
    CHECK(inner->paintedClipRect_[3] == 10);
    // Without clipContent the inner box keeps the outer clip.
    w.window->setStyleProperty(outer->node_, S::clipContent, U_val(false), true);
    REQUIRE(w.render() == Ok);
    // 1000 is the full window width. The same inner pointer is read again, so the test relies on
    // the style change and the render keeping this K_nob.
    CHECK(inner->paintedClipRect_[2] == 1000);
  }
  SECTION("a node asking for a layer begins and ends one, and releases it when the request goes") {
    w.load(
        u"[kml [div [style {[height 30]}]] [p [style {[marginSize 10] [backgroundColor \"f00\"] [height 40]}] "
        u"\"layered\"]]");
    REQUIRE(w.render() == Ok);
    // Despite its name, this variable holds the box of the p node, the one with the margin and the
    // background.
    K_nob* div = K_nob::of(w.window->findNodeWithTag(nullptr, S::p));
    // Set straight on the computed style, not through setStyleProperty, so the request takes
    // effect in the next render.
    div->style_.ownLayer = 1;
    // Restarts the recording. Without it the boxes of the first render would be counted with those
    // of the second.
    w.mark();
    REQUIRE(w.render() == Ok);
    // Exactly one begin, matched by one end below: an unpaired begin would leave later drawing
    // inside the layer's coordinates.
    REQUIRE(w.records(u"addNewBegunTransformation").size() == 1);
    // The layer sits at the margin box; the box inside it is relative to that.
    CHECK(w.records(u"addNewBegunTransformation")[0].find(" 0.0 30.0 0.0 false]") != std::string::npos);
    CHECK(w.records(u"endTransformation").size() == 1);
    CHECK(div->layer_ != nullptr);
    // Inside the layer the box is relative to the layer's corner.
    CHECK(w.borders() == (Strings{"[10 10 980 20 0 0]"}));
    div->style_.ownLayer = 0;
    w.mark();
    REQUIRE(w.render() == Ok);
    CHECK(w.records(u"releaseTransformation").size() == 1);
    CHECK(w.records(u"addNewBegunTransformation").empty());
    CHECK(div->layer_ == nullptr);
    CHECK(w.borders() == (Strings{"[10 40 980 20 0 0]"}));
  }
}

TEST_CASE("Back buffering copies unchanged boxes", "[paint][backBuffer]") {
  LayoutWindow w;
  K_nullWindow& win = *w.window;
  // Each update starts a fresh recording, so the checks after it see the drawing and copying of
  // that single paint.
  auto update = [&]() {
    w.mark();
    REQUIRE(win.testAndUpdateContent() == Ok);
  };
  SECTION("draw, copy once, then nothing; a narrower page draws the body and moves the div") {
    w.load(
        u"[body [style {[textAlign right] [backgroundColor \"00f\"]}] [div [style {[display inlineBlock] [width "
        u"200] [height 200] [backgroundColor \"f00\"]}]]]",
        1000, 1000);
    // Set before the first paint, so that already the first update runs in the mode that copies.
    win.renderMode_ = 3;
    update();
    CHECK(w.borders() == (Strings{"[0 0 1000 200 0 0]", "[800 0 200 200 0 0]"}));
    update();
    CHECK(w.borders().empty());
    // One record covers both boxes, because the div lies inside the copied body. The first six
    // numbers are source x and y, width and height, then target x and y.
    CHECK(w.records(u"copyFromBackingBuffer") == (Strings{"[0 0 1000 200 0 0 0 0]"}));
    update();
    CHECK(w.borders().empty());
    CHECK(w.records(u"copyFromBackingBuffer").empty());
    CHECK(w.texts().empty());

    // The body changes its width and must be drawn. The right-aligned div keeps its size and look
    // and merely moves from 1000 - 200 = 800 to 900 - 200 = 700, so its old pixels can be reused.
    win.setClientSize({900, 1000});
    update();
    CHECK(w.borders() == (Strings{"[0 0 900 200 0 0]"}));
    CHECK(w.records(u"copyFromBackingBuffer") == (Strings{"[800 0 200 200 700 0 0 0]"}));
  }
  SECTION("a child of a moved parent is copied with it, then copied in place when the parent is drawn") {
    w.load(
        u"[body [style {[textAlign right] [backgroundColor \"00f\"]}] [div [style {[display inlineBlock] [width "
        u"200] [height 200] [textAlign left] [backgroundColor \"f00\"]}] [div [style {[display inlineBlock] "
        u"[width 20] [height 20] [backgroundColor \"0f0\"]}]]]]",
        1000, 1000);
    win.renderMode_ = 3;
    w.mark();
    update();
    CHECK(w.borders().size() == 3);
    win.setClientSize({900, 1000});
    update();
    CHECK(w.borders() == (Strings{"[0 0 900 200 0 0]"}));
    // A single copy for two boxes: the small div lies within the 200 by 200 pixels of its parent
    // and needs no record of its own.
    CHECK(w.records(u"copyFromBackingBuffer") == (Strings{"[800 0 200 200 700 0 0 0]"}));
    U_map* outer = win.findNodeWithTag(nullptr, S::n_div);
    // The new colour makes the outer div unfit for copying, while the inner one is unchanged. The
    // inner one must follow after the new background, or that would cover it.
    win.setStyleProperty(outer, S::backgroundColor, U_val(u"\"ff0\""), true);
    update();
    CHECK(w.borders() == (Strings{"[0 0 900 200 0 0]", "[700 0 200 200 0 0]"}));
    // Source and target are the same place, since the inner div sits at its parent's left edge, x
    // 700, before and after.
    CHECK(w.records(u"copyFromBackingBuffer") == (Strings{"[700 0 20 20 700 0 700 0]"}));
  }
  SECTION("an invalidated canvas in an inline run beside a block is drawn again, not copied with its run") {
    // The canvas's run gets an anonymous block; no layout runs between the
    // paints, so that block stays and must take the canvas's dirtiness.
    w.load(
        u"[body [style {[backgroundColor \"00f\"]}] [div [style {[height 20] [backgroundColor \"f00\"]}]] [canvas "
        u"[style {[display inlineBlock] [width 100] [height 50]}]]]",
        1000, 1000);
    CountingHandler handler;
    U_map* canvas = win.findNodeWithTag(nullptr, S::canvas);
    REQUIRE(canvas);
    REQUIRE(win.setNodeCallbackHandler(canvas, 7, &handler) == Ok);
    win.renderMode_ = 3;
    update();
    REQUIRE(handler.calls == 1);
    update();
    // The second update draws nothing, which shows that the canvas counts as unchanged before it
    // is invalidated.
    REQUIRE(w.borders().empty());
    // Remembered to prove that the invalidation causes no layout; a layout could replace the
    // anonymous block and hide a failure to pass the dirtiness on.
    const int layouts = win.layoutChangeCount();
    REQUIRE(win.invalidateNode(canvas) == Ok);
    CHECK(win.layoutChangeCount() == layouts);
    update();
    CHECK(handler.calls == 2);
    // The body around it, then the canvas; only the block beside the run is
    // copied.
    CHECK(w.borders() == (Strings{"[0 0 1000 70 0 0]", "[canvas 0 20 100 50]"}));
    CHECK(w.records(u"copyFromBackingBuffer") == (Strings{"[0 0 1000 20 0 0 0 0]"}));
    // Drawn once, the canvas is clean again: the next paint redraws nothing.
    update();
    // The last paint may still copy, so the test asks just for no drawing and no further callback.
    CHECK(handler.calls == 2);
    CHECK(w.borders().empty());
  }
  SECTION("a change of resolution repaints everything without copying") {
    w.load(
        u"[body [style {[backgroundColor \"00f\"]}] [div [style {[display inlineBlock] [width 200] [height 200] "
        u"[backgroundColor \"f00\"]}]]]",
        1000, 1000);
    win.renderMode_ = 3;
    update();
    update();
    // Makes sure that copying works at the old resolution; otherwise the empty copy list below
    // would prove nothing.
    REQUIRE(w.records(u"copyFromBackingBuffer").size() == 1);
    win.pixelsPerInch_ = 144;
    update();
    // Pixels kept from the old resolution do not fit the new one, so both the body and the div are
    // drawn anew.
    CHECK(w.borders().size() == 2);
    CHECK(w.records(u"copyFromBackingBuffer").empty());
  }
}

TEST_CASE("The hit test", "[paint][hitTest]") {
  LayoutWindow w;
  U_val pathHolder = U_val::newArray({});
  // A plain pointer into the array held by pathHolder, which therefore has to stay alive as long
  // as hit is used.
  U_array* path = pathHolder.u_.array;
  // Runs one hit test and returns the tags on the path from the root down to the deepest node hit.
  // The handling node, or null, goes to the caller's pointer.
  auto hit = [&](double x, double y, U_map** handler) {
    // The array is shared by all calls, so it is emptied to keep nodes of an earlier hit out of
    // the result.
    path->setLength(0);
    *handler = w.window->hitTest(w.window->root(), S::buttonDown.get(), {x, y}, path);
    std::vector<std::string> tags;
    for (uint32_t i = 0; i < path->length(); ++i) tags.push_back(printedValue(U_val(nodeTag(path->mapAtIndexZ(i)))));
    return tags;
  };
  U_map* handler = nullptr;
  SECTION("the margin box holds its left and top edges, not its right and bottom ones") {
    w.load(u"[kml [div [style {[width 100] [height 50]}] [buttonDown [foo]]]]");
    REQUIRE(w.render() == Ok);
    U_map* div = w.window->findNodeWithTag(nullptr, S::n_div);
    CHECK(hit(0, 0, &handler) == (Strings{"kml", "div"}));
    CHECK(handler == div);
    CHECK(hit(99.9, 49.9, &handler) == (Strings{"kml", "div"}));
    // The div covers x from 0 up to but not including 100, so 99.9 hits and 100 misses. Two
    // neighbouring boxes thus never both claim their common edge.
    CHECK(hit(100, 10, &handler) == (Strings{"kml"}));
    CHECK(handler == nullptr);
    CHECK(hit(10, 50, &handler) == (Strings{"kml"}));
    // The root is listed even outside its box.
    CHECK(hit(10, 5000, &handler) == (Strings{"kml"}));
  }
  SECTION("the deepest handling node wins; anonymous blocks are searched but never listed") {
    w.load(u"[kml [buttonDown [outer]] [div [style {[width 100]}] \"ab\" [button \"OK\"] [div \"cd\"]]]");
    REQUIRE(w.render() == Ok);
    U_map* button = w.window->findNodeWithTag(nullptr, S::button);
    // "ab" takes x 0 to 20, so 25 falls on the button. The button has no buttonDown attribute here
    // and still counts as handling.
    CHECK(hit(25, 5, &handler) == (Strings{"kml", "div", "button"}));
    CHECK(handler == button);
    CHECK(hit(5, 5, &handler) == (Strings{"kml", "div"}));
    // Neither the text nor the div handles the event, so it goes up to the root's attribute.
    CHECK(handler == w.window->root());
    CHECK(hit(5, 15, &handler) == (Strings{"kml", "div", "div"}));
  }
  SECTION("a handler attribute that is false does not handle") {
    w.load(u"[kml [div [style {[width 100] [height 50]}] [buttonDown false]]]");
    REQUIRE(w.render() == Ok);
    // Being on the path and handling are separate: the div is still listed as hit.
    CHECK(hit(5, 5, &handler) == (Strings{"kml", "div"}));
    CHECK(handler == nullptr);
  }
}

// The rectangle functions return Ok with a rectangle or 1 without one. With 0 as the last argument
// they report just what the last layout knows; with 1 they first bring a changed page up to date.
TEST_CASE("Box rectangles of the last layout", "[paint][geometry]") {
  LayoutWindow w;
  w.load(
      u"[kml [style {[marginSize 2] [boxSizing borderBox] [borderSize 8] [widthShrinkToFit true]}] [body [style "
      u"{[boxSizing borderBox] [marginSize 2] [width 144] [height 50] [borderSize 1] [paddingSize 3]}] [span "
      u"\"Hello\"]]]",
      200);
  U_map* body = w.window->findNodeWithTag(nullptr, S::body);
  U_map* span = w.window->findNodeWithTag(nullptr, S::span);
  glm::dvec2 position, size;
  K_nullWindow::RenderScope scope(w.window);
  CHECK(nodeBorderBoxRect(body, &position, &size, 0) == 1);  // before the first render
  REQUIRE(w.window->render(nullptr, -1, -1, -1, false) == Ok);
  // Pairs each function with its expected rectangle, from the outside in. The root's margin 2 and
  // border 8 put the margin box at 10. Margin 2 leads to 12, border 1 to 13 and padding 3 to 16.
  // The given 144 by 50 is the border box, so the margin box is 148 wide and the content box 144 -
  // 2 - 6 = 136.
  struct Row {
    int (*rect)(const U_map*, glm::dvec2*, glm::dvec2*, int);
    glm::dvec2 position;
    glm::dvec2 size;
  } rows[] = {
      {nodeMarginBoxRect, {10, 10}, {148, 54}},
      {nodeBorderBoxRect, {12, 12}, {144, 50}},
      {nodePaddingBoxRect, {13, 13}, {142, 48}},
      {nodeContentBoxRect, {16, 16}, {136, 42}},
  };
  for (const Row& row : rows) {
    REQUIRE(row.rect(body, &position, &size, 0) == Ok);
    CHECK(position == row.position);
    CHECK(size == row.size);
  }
  CHECK(nodeContentBoxRect(span, &position, &size, 0) == 1);  // inline boxes have none
  // Asking for an update does not help a text node: it has no such box.
  CHECK(nodeContentBoxRect(w.window->findTextNode(nullptr), &position, &size, 1) == 1);
  // A colour moves nothing, yet it is enough to make the stored rectangle count as outdated.
  w.window->setStyleProperty(body, S::fontColor, U_val(u"\"123\""), true);
  CHECK(nodeBorderBoxRect(body, &position, &size, 0) == 1);  // changed, not rendered yet
  REQUIRE(nodeBorderBoxRect(body, &position, &size, 1) == Ok);
  CHECK(position == glm::dvec2(12, 12));
}

TEST_CASE("Sheets of numbers past any page lay out and paint within device pixels", "[paint][style]") {
  // Each sheet as a file or a script would give it; the reader's numbers go
  // through as they are, the clamping is the style record's.
  // clang-format off
  const char16_t* sheets[] = {
      u"[[div {[width 2147483647] [height 1.0e300] [paddingSize [2147483647 -2147483647]] [borderSize 1.0e300]}]]",
      u"[[div {[widthFraction 1.0e300] [marginSize -1.0e300] [fontSize 1.0e300] [lineHeight 2147483647]}]]",
      u"[[td {[widthDifference 1.0e300] [heightDifferenceRem -1.0e300] [paddingSize 1.0e300]}]"
      u" [table {[borderSpacing [1.0e300 2147483647]] [minHeightRem 2147483647]}]]",
      u"[[span {[fontSizeFraction 2147483647] [lineHeightFraction 1.0e300] [marginSize [-2147483647 0]]}]]",
  };
  // clang-format on
  const char16_t* kml =
      u"[kml [body [div \"A block of text that wraps \" [span \"and a span\"]] [div [div \"inner\"]]"
      u" [table [tr [td \"peony\"] [td \"75\"]] [tr [td \"a longer cell\"] [td \"\"]]]]]";
  for (const char16_t* sheet : sheets) {
    INFO(U_val(sheet).toStdString());
    // A new window for each sheet, so no style or layout carries over from the one before.
    LayoutWindow w;
    w.load(kml, 400, 300, sheet);
    // Extreme numbers must not make the render fail; they are limited, not rejected.
    CHECK(w.render() == Ok);
    // Every number painted fits 32 bits with room for the sums of a page.
    for (const std::vector<std::string>& records : {w.borders(), w.texts()}) {
      for (const std::string& record : records) {
        INFO(record);
        const char* p = record.c_str();
        // Collects every number in the record: where strtod reads nothing the scan moves on by one
        // character, otherwise it jumps behind the number. Digits in the texts, such as 75, are
        // read too and do no harm. Words containing "inf" or "nan" would be read as numbers and
        // fail the check, so keep them out of the page above.
        while (*p) {
          char* end = nullptr;
          double x = std::strtod(p, &end);
          if (end == p) {
            ++p;
            continue;
          }
          // Two values below 1e9 add up to less than 2147483647, the largest 32 bit integer.
          // Infinity and NaN fail this comparison as well.
          CHECK(std::fabs(x) < 1e9);
          p = end;
        }
      }
    }
  }
}
