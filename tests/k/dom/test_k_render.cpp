// The headless window as renderer and call log, the render pass's dirty
// tracking, zooming, background placement, selector search and rule filing
// edge cases.
#include <catch.hpp>

#include <memory>
#include <string>
#include <vector>

#include "dom_test_support.h"
#include "k/dom/k_layout.h"
#include "k/dom/k_nob.h"
#include "k/dom/k_null_window.h"
#include "k/dom/k_style_rules.h"
#include "u/text/u_reader.h"
#include "u/text/u_writer.h"
#include "u/value/u_deep_walk.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

namespace {

// The value takes over the new text without adding a reference, so the array is freed with the
// temporary, after its characters have been copied into the string.
std::string printed(const U_val& v) {
  U_array* text = U::newStringifiedText(v);
  std::string s = U_val(false, text).toStdString();
  return s;
}

struct WindowFixture {
  K_platformHolder<K_nullPlatform> platform{K_nullPlatform::create()};
  K_nullWindow* window = new K_nullWindow(platform.get(), false);
  // The body runs before the members are destroyed, so the window is deleted while its platform is
  // still there to receive its records.
  ~WindowFixture() { delete window; }

  // Sets up a document with exactly the given rules plus those in its own head. Old rules are
  // cleared first, and the head's rules are filed last, after the ones passed in.
  void load(const char16_t* kml, std::initializer_list<const char16_t*> rules = {}) {
    U_map* root = window->newNodeFromKmlText(kml);
    REQUIRE(root);
    REQUIRE(window->setDocument(root, false) == Ok);
    // The document holds its own reference by now, so the one from building the tree is given
    // back; the window's root stays usable.
    K_domApi::releaseNode(&root);
    window->clearStyleRules(false);
    for (const char16_t* text : rules) {
      U_val parsed = U::read(text);
      // The next line reads the array straight out of the value, which is valid only once this has
      // passed.
      REQUIRE(parsed.isArray());
      window->addStyleRules(parsed.u_.array, false);
    }
    window->addStyleRulesFromKml(window->root(), false);
  }
  int render() {
    // Rendering outside a scope answers 1, so tests that want a real pass go through this method.
    K_nullWindow::RenderScope scope(window);
    return window->render(nullptr, -1, -1, -1, false);
  }
};

}  // namespace

TEST_CASE("The headless window's answers and records", "[render][nullWindow]") {
  WindowFixture f;
  K_nullWindow& w = *f.window;
  U_symbol* font = w.fontFor(U::internSymbol(u"Helvetica"), 12, 0, 0, 0);

  SECTION("page width, language and pixels per inch") {
    CHECK(w.pageWidth() == 1000);
    // Asking for the width is itself logged, so a check that counts records must allow for the
    // queries made before it.
    CHECK(w.renderOpCount(u"pageWidth") == 1);
    CHECK(printed(U_val(w.renderOpRecording())) == "[[\"pageWidth\"]]");
    CHECK(w.pixelsPerInch() == 72);
    CHECK(w.language() == S::en.get());
    w.pixelsPerInch_ = 144;
    CHECK(w.pageHeight() == 500);
  }
  SECTION("measurement only inside a render scope") {
    K_fontMetrics metrics;
    K_textMeasure m;
    // Outside a scope a measurement is refused with 1 and leaves no record, as the two checks
    // after it show.
    CHECK(w.fontMetrics(font, &metrics) == 1);
    CHECK(w.textMeasurements(font, u"Hello", -1, &m) == 1);
    CHECK(w.renderOpCount(u"fontMetrics") == 0);
    CHECK(w.renderOpRecording()->length() == 0);
    {
      K_nullWindow::RenderScope scope(&w);
      REQUIRE(w.textMeasurements(font, u"Hello", -1, &m) == Ok);
      // The headless font gives a character the width of its size: five letters at size 12 make
      // 60.
      CHECK(m.inkEnd == 60);
      CHECK(m.advance == 60);
      REQUIRE(w.fontMetrics(font, &metrics) == Ok);
      CHECK(metrics.ascent == 9);
      CHECK(metrics.maxCharWidth == 12);
      // Only symbols handed out by fontFor name a font; another symbol is refused even inside the
      // scope.
      CHECK(w.textMeasurements(U::internSymbol(u"never made"), u"Hello", -1, &m) == 1);
    }
    CHECK(printed(U_val(w.renderOpArguments(u"fontMetrics", 0))) == "[Helvetica 12.0]");
    // The scope closed with the block above, so measuring is refused again although the font is
    // the same.
    CHECK(w.fontMetrics(font, &metrics) == 1);
  }
  SECTION("border records in their four forms, colours as signed integers") {
    K_borderRenderOp op;
    op.position = {-2, -2};
    op.size = {1000, 15};
    for (int i = 0; i < 4; ++i) op.borderWidths[i] = 5;
    // One width differs from the rest so that the records show which sides they hold: the short
    // forms print the width at index 3 first, then one of the fives.
    op.borderWidths[3] = 4;
    op.backgroundColor = 0xFFAA0066;
    w.addBorderRenderOp(op);
    // The flags add detail step by step. The plain form has position, size and two widths, verbose
    // adds the colour, and very verbose prints all four widths before the colour.
    w.setProperty(S::verboseLogging, U_val(true));
    w.addBorderRenderOp(op);
    w.setProperty(S::veryVerboseLogging, U_val(true));
    w.addBorderRenderOp(op);
    K_canvasApi canvas;
    op.canvas = &canvas;
    w.addBorderRenderOp(op);
    CHECK(printed(U_val(w.renderOpArguments(u"addBorderRenderOp", 0))) == "[-2 -2 1000 15 4 5]");
    // The colour is logged as a signed 32-bit number: 0xFFAA0066 is 4289331302, and less
    // 4294967296 that gives -5635994.
    CHECK(printed(U_val(w.renderOpArguments(u"addBorderRenderOp", 1))) == "[-2 -2 1000 15 4 5 -5635994]");
    CHECK(printed(U_val(w.renderOpArguments(u"addBorderRenderOp", 2))) == "[-2 -2 1000 15 5 5 5 4 -5635994]");
    // With a canvas set, the record is reduced to the word canvas and the box, even though very
    // verbose logging is still on.
    CHECK(printed(U_val(w.renderOpArguments(u"addBorderRenderOp", 3))) == "[canvas -2 -2 1000 15]");
    // An index past the last record gives an empty array, not null, so callers may print it or
    // take its length at once.
    CHECK(printed(U_val(w.renderOpArguments(u"addBorderRenderOp", 4))) == "[]");
    CHECK(w.renderOpCount(u"addBorderRenderOp") == 4);
    CHECK(w.renderOpCount(u"noSuchCall") == 0);
  }
  SECTION("a text logged from a freed buffer still reads back") {
    std::u16string* buffer = new std::u16string(u"Hello World!");
    K_contentRenderOp op;
    op.text = buffer->c_str();
    // The count ends the text inside the buffer, so only Hello is logged; the plain record below
    // runs to the terminator instead.
    op.count = 5;
    op.position = {13, 14};
    w.addContentRenderOp(op);
    w.recordRenderOp1(u"plain", U_val(buffer->c_str()));
    (*buffer)[0] = u'J';
    // The first letter was changed before the buffer goes, so a log that had kept the pointer
    // would be found out even if the freed memory still held its old contents.
    delete buffer;
    CHECK(printed(U_val(w.renderOpArguments(u"addContentRenderOp", 0))) == "[\"Hello\" 13 14]");
    // The index counts among the records of the given name: this is the second record in the log
    // but number 0 of plain.
    CHECK(printed(U_val(w.renderOpArguments(u"plain", 0))) == "[\"Hello World!\"]");
  }
  SECTION("counting records in a copy") {
    w.recordRenderOp0(u"a");
    w.recordRenderOp2(u"b", U_val(1), U_val(2));
    w.recordRenderOp0(u"a");
    U_val copy = U_val(w.renderOpRecording()).clone(2);
    // The count is a static function over any array of records, so it works on a clone that
    // belongs to no logger; a null array counts as 0.
    CHECK(K_callLoggerApi::countRenderOps(u"a", copy.u_.array) == 2);
    CHECK(K_callLoggerApi::countRenderOps(u"b", copy.u_.array) == 1);
    CHECK(K_callLoggerApi::countRenderOps(u"a", nullptr) == 0);
    CHECK(printed(U_val(w.renderOpArguments(u"a", 1))) == "[]");
  }
}

TEST_CASE("A destroyed headless window leaves its records on the platform", "[render][nullWindow]") {
  K_platformHolder<K_nullPlatform> platform(K_nullPlatform::create());
  // Nothing is left on the platform until a window has been destroyed, so a reader must expect
  // null.
  CHECK(platform->lastWindowRecording() == nullptr);
  K_nullWindow* window = new K_nullWindow(platform.get(), false);
  CHECK(platform->windowCount() == 1);
  window->recordRenderOp1(u"beginPdfDocument", U_val(3));
  window->recordRenderOp0(u"addContentRenderOp");
  delete window;
  CHECK(platform->windowCount() == 0);
  REQUIRE(platform->lastWindowRecording());
  // The window is gone by now and the platform's array is what remains, with the records still in
  // the order they were made.
  CHECK(printed(U_val(platform->lastWindowRecording())) == "[[\"beginPdfDocument\" 3] [\"addContentRenderOp\"]]");
  CHECK(K_callLoggerApi::countRenderOps(u"beginPdfDocument", platform->lastWindowRecording()) == 1);
}

TEST_CASE("The render pass runs only the passes whose inputs moved", "[render]") {
  WindowFixture f;
  K_nullWindow& w = *f.window;
  SECTION("no root answers 1") {
    // The scope is open, so the answer 1 can only come from the missing root. The next section has
    // the root and lacks the scope.
    K_nullWindow::RenderScope scope(&w);
    CHECK(w.render(nullptr, -1, -1, -1, false) == 1);
  }
  SECTION("no renderer answers 1") {
    f.load(u"[kml \"x\"]");
    CHECK(w.render(nullptr, -1, -1, -1, false) == 1);
  }
  SECTION("a second render without a change restyles nothing; a change restyles") {
    f.load(u"[kml [div [style {[borderSizePrp 10]}] \"x\"]]");
    REQUIRE(f.render() == Ok);
    CHECK(w.stylePassCount() == 1);
    // The second render below leaves the style pass count at 1, which is how a spared pass shows.
    CHECK(w.renderOpCount(u"pageWidth") == 1);
    REQUIRE(f.render() == Ok);
    CHECK(w.stylePassCount() == 1);
    CHECK(w.structurePassCount() == 1);
    U_map* div = w.findNodeWithTag(nullptr, S::n_div);
    CHECK(K_nob::of(div)->style_.borderSize[0] == Approx(10));

    w.pixelsPerInch_ = 120;
    REQUIRE(f.render() == Ok);
    CHECK(w.stylePassCount() == 2);
    CHECK(w.structurePassCount() == 1);
    // Sizes snap to whole pixels: 10 points at 120 pixels per inch are 16.67 pixels, rounded to
    // 17, and 17 * 72 / 120 is 10.2. At 72 a point is a pixel, so the first render gave 10.
    CHECK(K_nob::of(div)->style_.borderSize[0] == Approx(10.2));

    w.addClass(div, U::internSymbol(u"picked"));
    REQUIRE(f.render() == Ok);
    // A class no rule names restyles only the div; an attribute, all.
    CHECK(w.stylePassCount() == 2);
    // An attribute may decide which rules match anywhere, so unlike the class above it costs a
    // whole style pass, though no structure pass.
    w.setAttribute(div, S::ignoreFocus.get(), U_val(true));
    REQUIRE(f.render() == Ok);
    CHECK(w.stylePassCount() == 3);
    CHECK(w.structurePassCount() == 1);
    w.appendChild(div, HeldNode(w.newElement(S::span)));
    REQUIRE(f.render() == Ok);
    CHECK(w.structurePassCount() == 2);
    // The text "x" counts as a child beside the new span.
    CHECK(K_nob::of(div)->children_.size() == 2);
  }
  SECTION("the layout is current until something changes") {
    f.load(u"[kml [div \"x\"]]");
    REQUIRE(f.render() == Ok);
    CHECK(w.isLayoutCurrent(w.serial(), w.structureChangeCount(), w.styleChangeCount(), w.layoutChangeCount()));
    // One counter that differs is enough to make the layout stale; here the serial is one ahead.
    CHECK_FALSE(
        w.isLayoutCurrent(w.serial() + 1, w.structureChangeCount(), w.styleChangeCount(), w.layoutChangeCount()));
    w.setClientSize({900, 1000});
    // The counters are read afresh after the resize, so the answer is false because the finished
    // layout is out of date, not because old numbers were passed in.
    CHECK_FALSE(w.isLayoutCurrent(w.serial(), w.structureChangeCount(), w.styleChangeCount(), w.layoutChangeCount()));
  }
  SECTION("the structure pass reads the last integer capture") {
    f.load(u"[kml [div [capture 3] \"a\"] [div [capture true] [span [capture 1] \"b\"]]]");
    REQUIRE(f.render() == Ok);
    REQUIRE(w.capturedNode());
    // In document order the captures are 3, true and 1. The true is no integer and is passed over,
    // and the span's 1 replaces the 3 found earlier.
    CHECK(nodeTag(w.capturedNode()) == S::span.get());
    CHECK(w.captureButtons() == 1);
  }
  SECTION("rows under a trOdd rule never share a style; like cells do") {
    f.load(u"[kml [table [tr [td \"a\"] [td \"b\"]] [tr [td \"c\"]]]]",
           {u"[[tr [trOdd] {[backgroundColor \"6d2\"]}] [td {[borderSize 2]}]]"});
    REQUIRE(f.render() == Ok);
    U_map* table = w.findNodeWithTag(nullptr, S::table);
    // Rows are counted from zero, so the first row is even and stays without a colour while the
    // second is odd. The short colour 6d2 doubles its digits to 66dd22 and gains an opaque alpha
    // byte.
    CHECK(K_nob::of(nodeChildAt(table, 0))->style_.backgroundColor == 0);
    CHECK(K_nob::of(nodeChildAt(table, 1))->style_.backgroundColor == 0xff66dd22);
    CHECK(K_nob::of(nodeChildAt(nodeChildAt(table, 0), 1))->style_.borderSize[0] == 2);
  }
}

TEST_CASE("Zooming steps the renderer's rem size within its limits", "[render][zoom]") {
  WindowFixture f;
  K_nullWindow& w = *f.window;
  // Without an open render scope there is no renderer whose size could change, and both calls
  // answer 1.
  CHECK(w.stepRem(1) == 1);
  CHECK(w.stepRemUp() == 1);
  K_nullWindow::RenderScope scope(&w);
  w.emToPoints_ = 36;
  CHECK(w.stepRem(3) == Ok);
  // Three steps were asked for and one was made: 36 * 1.1 = 39.6, and another would give 43.56,
  // past the upper limit.
  CHECK(w.emToPoints_ == Approx(39.6));
  CHECK(w.stepRemUp() == 1);
  w.emToPoints_ = 5.4;
  // At a limit stepRem answers Ok and changes nothing, whereas stepRemUp and stepRemDown answer 1.
  // Callers that need to know whether the size moved must use the latter.
  CHECK(w.stepRem(-1) == Ok);
  CHECK(w.emToPoints_ == 5.4);
  CHECK(w.stepRemDown() == 1);
  w.emToPoints_ = 10;
  // The smallest integer has no positive counterpart in 32 bits, so a step count must not be found
  // by negating it. The walk also has to end at the lower limit rather than run through two
  // thousand million steps.
  CHECK(w.stepRem(INT32_MIN) == Ok);
  CHECK(w.emToPoints_ >= 5);
  CHECK(w.stepRemDown() == 1);
}

TEST_CASE("Background images are placed in the box", "[render][background]") {
  struct Row {
    uint32_t flags;
    int32_t x, y;
  };
  // Borders of 10 leave 180 by 180 inside, and the 100 by 50 image grows by 1.8 to 180 by 90.
  // Positions are measured on the whole box: centred gives (200 - 180) / 2 = 10 and (200 - 90) / 2
  // = 55, right and bottom give 20 and 110.
  const Row rows[] = {
      {K_style::PositionCentered, 10, 55}, {K_style::PositionRight | K_style::PositionBottom, 20, 110}, {0, 0, 0}};
  for (const Row& row : rows) {
    K_backgroundPlacementInput in;
    in.imageSize = {100, 50};
    in.boxSize = {200, 200};
    for (int32_t& b : in.borders) b = 10;
    in.sizeMode = 1;
    in.positionFlags = row.flags;
    K_backgroundPlacement out = K_domRendererApi::placeBackgroundImage(in);
    INFO(row.flags);
    CHECK(out.size == glm::ivec2(180, 90));
    CHECK(out.position == glm::ivec2(row.x, row.y));
    CHECK(out.needsClip);
    // The image is 90 high in an interior of 180, so the background behind it still shows and has
    // to be painted.
    CHECK_FALSE(out.coversInterior);
  }
  K_backgroundPlacementInput cover;
  cover.imageSize = {100, 50};
  cover.boxSize = {200, 200};
  cover.sizeMode = 2;
  K_backgroundPlacement out = K_domRendererApi::placeBackgroundImage(cover);
  // To cover the box the larger of the two ratios is taken, 200 / 50 = 4 rather than 200 / 100 =
  // 2, and the width overshoots to 400.
  CHECK(out.size == glm::ivec2(400, 200));
  CHECK(out.coversInterior);
  // An image without a size has no ratio to scale by; it falls back to the size of the box.
  cover.imageSize = {0, 0};
  CHECK(K_domRendererApi::placeBackgroundImage(cover).size == glm::ivec2(200, 200));
}

TEST_CASE("Font instances and code point ranges", "[render][fonts]") {
  WindowFixture f;
  K_nullWindow& w = *f.window;
  U_symbol* a = w.fontFor(U::internSymbol(u"Times"), 10, 1, 2, 3);
  CHECK(w.fontFor(U::internSymbol(u"Times"), 10, 1, 2, 3) == a);
  // More instances are added between the two lookups, so a table that moves or grows must still
  // give the first font the same symbol.
  for (int i = 0; i < 5; ++i) w.fontFor(U::internSymbol(u"Courier"), 10 + i, 0, 0, 0);
  CHECK(w.fontFor(U::internSymbol(u"Times"), 10, 1, 2, 3) == a);
  U_symbol* key = nullptr;
  double size = 0;
  int32_t axis = 0, direction = 0;
  uint8_t flag = 0;
  // The results come in another order than fontFor takes them: its third argument comes back as
  // the flag, its fourth as the axis and its fifth as the direction.
  REQUIRE(w.lookupFont(a, &key, &size, &axis, &direction, &flag) == Ok);
  CHECK(key == U::internSymbol(u"Times"));
  CHECK(size == 10);
  CHECK(axis == 2);
  CHECK(direction == 3);
  CHECK(flag == 1);
  CHECK(w.lookupFont(U::internSymbol(u"Times"), &key, &size, &axis, &direction, &flag) == 1);

  // Lifts the rule that measuring needs a render scope, so the calls below work without one.
  w.measureOutsideRender_ = true;
  K_textMeasure m;
  U_symbol* font = w.fontFor(U::internSymbol(u"Times"), 10, 0, 0, 0);
  // The range counts code points, not UTF-16 units. The emoji takes two units but is point 1 and b
  // is point 2, so 1 to 3 holds two characters of width 10.
  REQUIRE(w.measureCodePointRange(font, u"a\U0001F600bc", 1, 3, &m) == Ok);
  CHECK(m.inkEnd == 20);
  CHECK(w.measureCodePointRange(font, u"abc", 2, 1, &m) == 1);
  // The end may be at most the length of the text; 4 is past the three letters. The line above has
  // its start behind its end, which is refused too.
  CHECK(w.measureCodePointRange(font, u"abc", 1, 4, &m) == 1);
}

TEST_CASE("Nodes found by selector, in document order", "[render][selector]") {
  DomFixture f;
  HeldNode root(f.dom.newNodeFromKmlText(
      u"[kml [body [class {[dog true]}] [div [class {[owl true]}] [div [class {[owl true]}] \"a\"]] [div \"b\"]]]"));
  REQUIRE(root.get());
  // Without a document the answer is null, while a valid selector that matches nothing in a
  // document gives an empty array.
  CHECK(f.dom.findNodesMatchingSelector(u"[div]") == nullptr);
  f.dom.setDocument(root, false);
  struct Row {
    const char16_t* selector;
    int count;
  };
  // A bare class must be on the node itself; scope looks for it on an ancestor and antiScope
  // demands its absence there. All three divs lie inside the body of class dog, so the antiScope
  // row finds none.
  const Row rows[] = {
      {u"[div]", 3},        {u"[div [owl]]", 2}, {u"[div [scope dog] [owl]]", 2}, {u"[div [antiScope dog]]", 0},
      {u"[body [dog]]", 1}, {u"[span]", 0}};
  for (const Row& row : rows) {
    U_array* found = f.dom.findNodesMatchingSelector(row.selector);
    REQUIRE(found);
    CHECK(found->length() == static_cast<uint32_t>(row.count));
    // The array comes with a reference for the caller, which has to be given back.
    U_array::release(found);
  }
  U_array* owls = f.dom.findNodesMatchingSelector(u"[div [owl]]");
  U_map* body = nodeChildAt(f.dom.root(), 0);
  // The outer div is listed before the div inside it.
  CHECK(owls->mapAtIndexZ(0) == nodeChildAt(body, 0));
  CHECK(owls->mapAtIndexZ(1) == nodeChildAt(nodeChildAt(body, 0), 0));
  U_array::release(owls);
  // Refused in turn: an unclosed text, a tag that does not exist, a bare symbol, an array in the
  // tag's place and an empty array. A known tag that is not used, such as span above, is no error.
  for (const char16_t* bad : {u"[div", u"[banana]", u"div", u"[[div]]", u"[]"})
    CHECK(f.dom.findNodesMatchingSelector(bad) == nullptr);
}

TEST_CASE("Filing rules: compound, refused and ignored rules", "[render][rules]") {
  DomFixture f;
  U_val rules = U::read(
      u"[[td] [td [a] 3] [banana {[borderSize 1]}] [[td [apple]] 7 [banana] [td [pear]] {[borderSize 2]}] "
      u"[tr [trEven [x]] {}]]");
  REQUIRE(rules.isArray());
  // A rule without a usable style map is refused with 1. An unknown tag is ignored with Ok, so Ok
  // does not mean that a rule was filed.
  const int expected[] = {1, 1, Ok, Ok, Ok};
  for (uint32_t i = 0; i < rules.u_.array->length(); ++i)
    CHECK(f.dom.addStyleRule(rules.u_.array->arrayAtIndexZ(i)) == expected[i]);
  REQUIRE(f.dom.styleRules());
  // Both come from the compound rule, one for apple and one for pear; its 7 and its banana
  // selector were skipped without spoiling the rest.
  CHECK(f.dom.styleRules()->arrayAtKey(S::td.get())->length() == 2);
  CHECK(f.dom.styleRules()->arrayAtKey(U::internSymbol(u"banana")) == nullptr);
  // A tag whose rules use a row function such as trEven is noted here as well, apart from the
  // rules themselves.
  CHECK(f.dom.ruleFunctionTags()->containsKey(S::tr.get()));
  int32_t count = f.dom.styleChangeCount();
  f.dom.clearStyleRules(false);
  CHECK(f.dom.styleRules() == nullptr);
  CHECK(f.dom.ruleFunctionTags() == nullptr);
  // Clearing counts as one change however many rules were filed, and both tables go back to null,
  // not to empty ones.
  CHECK(f.dom.styleChangeCount() == count + 1);
  CHECK(f.dom.addStyleRulesFromKml(nullptr, false) == 1);
}

namespace {

std::u16string repeated(const char16_t* piece, int times) {
  std::u16string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

}  // namespace

TEST_CASE("Hostile documents lay out and paint, or are refused", "[render][hostile]") {
  const std::u16string normal =
      u"[kml [head {[styleRules [[td {[borderSize 9.0]}]]]}] [body [div \"text \" [span \"span\"]]"
      u" [table [tr [td \"x\"] [td \"y\"]]]]]";
  // Starts at 1 because a zero would end the text.
  std::u16string controls;
  for (char16_t c = 1; c < 32; ++c) controls += c;
  const std::u16string deep = u"[kml [body " + repeated(u"[div ", 10000) + u"\"deep\"" + repeated(u"]", 10000) + u"]]";
  const std::u16string deepest = u"[kml [body " + repeated(u"[div ", 790) + u"\"deep\"" + repeated(u"]", 790) + u"]]";
  // The row text is a temporary that lives until the whole expression is done, so its pointer
  // stays good while it is repeated: 1000 rows of 100 cells.
  const std::u16string wideTable =
      u"[kml [body [table " + repeated((u"[tr " + repeated(u"[td \"c\"] ", 100) + u"]").c_str(), 1000) + u"]]]";
  struct Case {
    const char* what;
    std::u16string text;
    bool builds;
  };
  // The flag tells whether a tree is built at all. Cut texts lack closing brackets, and 1e400 is
  // beyond the range of a double. Rules that name each other do build, so styling them has to come
  // to an end by itself.
  const Case cases[] = {
      {"empty", u"", false},
      {"a quarter", normal.substr(0, normal.size() / 4), false},
      {"a half", normal.substr(0, normal.size() / 2), false},
      {"three quarters", normal.substr(0, normal.size() * 3 / 4), false},
      {"a PNG", u"\u0089PNG\r\n\u001a\n", false},
      {"only control characters", controls, false},
      {"not a document", u"[1 2 3]", false},
      {"a number of 10^400", u"[kml [div {[style {[width 1e400]}]} \"x\"]]", false},
      {"style rules naming each other",
       u"[kml [head {[styleRules [[@a {[@b]}] [@b {[@a]}] [div {[@a]}]]]}] [div \"cyclic\"]]", true},
      // The reader refuses texts nested beyond its limit.
      {"nested 10,000 deep", deep, false},
      {"nested to the reader's limit", deepest, true},
      {"a table of 100,000 cells", wideTable, true},
  };
  for (const Case& c : cases) {
    INFO(c.what);
    // A new window for each text, so rules or a document from one case cannot help or hurt the
    // next.
    WindowFixture f;
    U_map* root = f.window->newNodeFromKmlText(c.text.c_str());
    CHECK((root != nullptr) == c.builds);
    // For refused texts the null root is the whole check; the rest needs a document.
    if (!root) continue;
    REQUIRE(f.window->setDocument(root, false) == Ok);
    K_domApi::releaseNode(&root);
    f.window->addStyleRulesFromKml(f.window->root(), false);
    CHECK(f.render() == Ok);
  }
}

TEST_CASE("Document values nested beyond the value library's limit are refused", "[render][hostile]") {
  // Scripts can build what no text may hold: 10,000 levels are refused,
  // and the deepest tree that builds lays out and paints.
  struct Case {
    int levels;
    bool builds;
  };
  // The loop's levels sit between the innermost div and the body and kml around them. Those three
  // account for the 3 taken off, so the second case reaches the limit exactly.
  for (Case c : {Case{10000, false}, Case{int(U_deep::kMaxNesting) - 3, true}}) {
    INFO(c.levels);
    U_val kml = U::read(u"[div \"deep\"]");
    // Builds from the inside out, each turn wrapping what is there in one more div, so the test
    // itself needs no recursion.
    for (int i = 0; i < c.levels; ++i) kml = U_val::newArray({U_val(S::n_div.get()), kml});
    kml = U_val::newArray({U_val(S::kml.get()), U_val::newArray({U_val(S::body.get()), kml})});
    WindowFixture f;
    U_map* root = f.window->newNodeFromKml(kml, true);
    CHECK((root != nullptr) == c.builds);
    if (!root) continue;
    REQUIRE(f.window->setDocument(root, false) == Ok);
    K_domApi::releaseNode(&root);
    CHECK(f.render() == Ok);
  }
}

TEST_CASE("A style sheet of 100,000 rules files and renders", "[render][hostile]") {
  WindowFixture f;
  std::u16string sheet = u"[";
  for (int i = 0; i < 100000; ++i) {
    std::u16string n;
    for (char ch : std::to_string(i % 1000)) n += char16_t(ch);
    sheet += u"[[div span] {[marginLeft " + n + u".0]}] [td {[borderSize 1.0]}] ";
    // Every odd turn adds a named rule. Odd numbers below 1000 give 500 names, so each name is
    // defined 100 times over and the sheet tests repeated definitions as well as sheer size.
    if (i % 2) sheet += u"[@m" + n + u" {[color \"f00\"]}] ";
  }
  sheet += u"]";
  f.load(u"[kml [body [div [span \"a\"]] [table [tr [td \"x\"]]]]]", {sheet.c_str()});
  CHECK(f.render() == Ok);
}

TEST_CASE("call log: a log that only counts keeps the counts of its calls, not the calls", "[dom][render]") {
  K_callLoggerApi log;
  log.recordRenderOp1(u"fill", U_val(int32_t(1)));
  // The record made before this stays in the log and keeps its place; only later calls are reduced
  // to counts.
  log.setCountingOnly(true);
  // The same name from another buffer counts with it.
  const std::u16string fill = u"fill";
  log.recordRenderOp1(fill.c_str(), U_val(int32_t(2)));
  log.recordRenderOp0(u"line");
  log.recordRenderOp1(u"fill", U_val(int32_t(3)));
  // One recorded call and two that were merely counted add up to 3.
  CHECK(log.renderOpCount(u"fill") == 3);
  CHECK(log.renderOpCount(u"line") == 1);
  CHECK(log.renderOpCount(u"none") == 0);
  // Nothing was recorded while it only counted.
  CHECK(log.renderOpRecording()->length() == 1);
  CHECK(log.renderOpArguments(u"fill", 0)->length() == 1);
  // The second fill was counted but has no record, so its arguments read as empty, just like those
  // of a call that was not made.
  CHECK(log.renderOpArguments(u"fill", 1)->length() == 0);
  // Recording again adds to the counts.
  log.setCountingOnly(false);
  log.recordRenderOp0(u"line");
  CHECK(log.renderOpCount(u"line") == 2);
  // The first fill and the last line are recorded; the three calls between them show up in the
  // counts alone.
  CHECK(log.renderOpRecording()->length() == 2);
}

namespace {

// What the last style pass and layout left in the tree, printed in document
// order: each layout node's colours, display, block flag and boxes, each
// anonymous block's text colour, and every text run's place and colour.
void printEntries(const std::vector<std::unique_ptr<K_lineEntry>>& entries, std::string* out) {
  for (const std::unique_ptr<K_lineEntry>& e : entries) {
    *out += " <" + std::to_string(int(e->kind)) + " " + std::to_string(e->x) + " " + std::to_string(e->y) + " " +
            std::to_string(e->w) + " " + std::to_string(e->count) + " " + std::to_string(e->color);
    // Nested entries are printed inside their parent's angle brackets, so the same runs at another
    // depth give another text.
    printEntries(e->nested, out);
    *out += ">";
  }
}

void printLines(const K_nob* nob, std::string* out) {
  for (const K_lineBox* line = nob->lineBoxes_; line; line = line->next) {
    *out += " line " + std::to_string(line->y);
    printEntries(line->entries, out);
  }
}

void printLaidOut(const K_nob* nob, std::string* out) {
  const K_nobStyle& s = nob->style_;
  *out += "\n" + std::string(nob->tag_ ? U_val(nob->tag_).toStdString() : "?") + " " + std::to_string(s.fontColor) +
          " " + std::to_string(s.backgroundColor) + " " + std::to_string(s.borderSize[0]) + " " +
          std::to_string(s.display) + " " + std::to_string(nob->hasBlockChildren_);
  // Numbers are printed with six decimals, so smaller differences between two layouts do not show
  // in a comparison.
  for (double v : nob->marginBox_) *out += " " + std::to_string(v);
  for (double v : nob->contentBox_) *out += " " + std::to_string(v);
  for (uint32_t c : nob->usedBorderColors_) *out += " " + std::to_string(c);
  printLines(nob, out);
  for (const K_nob* block : nob->anonymousBlocks_) {
    // The list can hold null places; they are passed over and leave no trace in the text.
    if (!block) continue;
    *out += "\n anonymous " + std::to_string(block->style_.fontColor);
    printLines(block, out);
  }
  for (const K_nob* child : nob->children_) printLaidOut(child, out);
}

std::string laidOut(K_nullWindow& w) {
  std::string out;
  printLaidOut(K_nob::of(w.root()), &out);
  return out;
}

}  // namespace

TEST_CASE("A change of classes or own style restyles only its subtrees, as the whole pass would", "[render][restyle]") {
  // Every change is made to the nodes of class target, in order; the
  // changed document is then compared with the same document styled and
  // laid out whole from the start.
  struct Change {
    U_symbol* className;  // null: the own style's fontColor
    bool add;
  };
  // The flag coloursOnly is checked against the style pass count, so it has to be false for a
  // change that moves anything.
  struct Case {
    const char* name;
    const char16_t* kml;
    std::vector<Change> changes;
    // Only colours change: the style pass and the layout are spared.
    bool coloursOnly;
  };
  // The picked rules set nothing but colours. The wide rule sets a border, which changes sizes and
  // so forces the whole pass.
  const char16_t* rules =
      u"[[td [picked] [] {[backgroundColor \"3d6fb4\"] [fontColor \"ffffff\"]}]"
      u" [td [wide] {[borderSize 3]}]"
      u" [span [picked] [] {[fontColor \"ff0000\"]}]"
      u" [div [picked] {[fontColor \"00ff00\"]}]]";
  U_symbol* picked = U::internSymbol(u"picked");
  U_symbol* wide = U::internSymbol(u"wide");
  // No rule above mentions this class, so adding it must leave the printed layout as it was.
  U_symbol* unused = U::internSymbol(u"unused");
  const std::vector<Case> cases = {
      {"a cell's colours",
       u"[kml [table [tr [td \"a\"] [td [class {[target true]}] \"b\"]] [tr [td \"c\"] [td \"d\"]]]]",
       {{picked, true}},
       true},
      {"a row's class reaching its cells",
       u"[kml [table [tr [td \"a\"] [td \"b\"]] [tr [class {[target true]}] [td \"c\"] [td \"d\"]]]]",
       {{picked, true}},
       true},
      {"a class added and taken away again",
       u"[kml [table [tr [td [class {[target true]}] \"a\"] [td \"b\"]]]]",
       {{picked, true}, {picked, false}},
       true},
      {"a class no rule names", u"[kml [table [tr [td [class {[target true]}] \"a\"]]]]", {{unused, true}}, true},
      {"an inline box among blocks (its runs in an anonymous block)",
       u"[kml [div [div \"block\"] \"text \" [span [class {[target true]}] \"inner\"] \" after\"]]",
       {{picked, true}},
       true},
      {"a block's inherited text colour",
       u"[kml [div [class {[target true]}] \"x \" [span \"y\"]]]",
       {{picked, true}},
       true},
      {"an own style's text colour", u"[kml [div [span [class {[target true]}] \"y\"]]]", {{nullptr, true}}, true},
      {"two cells at once",
       u"[kml [table [tr [td [class {[target true]}] \"a\"] [td \"b\"]] [tr [td \"c\"] [td [class {[target true]}] "
       u"\"d\"]]]]",
       {{picked, true}},
       true},
      {"a border that moves the rows below",
       u"[kml [table [tr [td [class {[target true]}] \"a\"] [td \"b\"]] [tr [td \"c\"] [td \"d\"]]]]",
       {{wide, true}},
       false},
  };
  U_symbol* target = U::internSymbol(u"target");
  auto change = [&](K_nullWindow& w, const Case& c) {
    // Nodes are gathered by tag and then filtered by class, so a case that puts target on an
    // element of another kind would change nothing; its tag has to be added here.
    U_array tags{U_val(S::td.get()), U_val(S::tr.get()), U_val(S::span.get()), U_val(S::n_div.get())};
    U_array* all = w.findAllNodesWithTagIn(nullptr, &tags);
    // One change reaches all target nodes before the next begins, so a class is on both cells
    // before any later change could take it away.
    for (const Change& ch : c.changes) {
      for (uint32_t i = 0; i < all->length(); ++i) {
        U_map* node = all->mapAtIndexZ(i);
        if (!nodeHasClass(node, target)) continue;
        if (!ch.className) w.setStyleProperty(node, S::fontColor.get(), U_val::newText(u"0000ff"), true);
        else if (ch.add) w.addClass(node, ch.className);
        else w.removeClass(node, ch.className);
      }
    }
    // The search hands over the array, though not the nodes, which belong to the document.
    U_array::release(all);
  };
  for (const Case& c : cases) {
    SECTION(c.name) {
      // Two windows get the same document and rules. One is rendered, changed and rendered again;
      // the other is changed before its first render, so everything in it is styled from scratch
      // and it gives the expected result.
      WindowFixture changed, whole;
      changed.load(c.kml, {rules});
      whole.load(c.kml, {rules});
      REQUIRE(changed.render() == Ok);
      const std::string before = laidOut(*changed.window);
      const uint32_t stylePasses = changed.window->stylePassCount();
      change(*changed.window, c);
      REQUIRE(changed.render() == Ok);
      change(*whole.window, c);
      REQUIRE(whole.render() == Ok);
      CHECK(laidOut(*changed.window) == laidOut(*whole.window));
      // An equal count means that the second render got by without a style pass over the document.
      CHECK((changed.window->stylePassCount() == stylePasses) == c.coloursOnly);
      // Taken from the table as it stands: the one case with several changes undoes itself, and
      // unused matches no rule. A new case with two changes that last would need another test
      // here.
      const bool noEffect = c.changes.size() > 1 || c.changes[0].className == unused;
      CHECK((laidOut(*changed.window) == before) == noEffect);
    }
  }
}

TEST_CASE("Changes the restyled list cannot account for style the whole document", "[render][restyle]") {
  const char16_t* kml = u"[kml [table [tr [td [class {[target true]}] \"a\"] [td \"b\"]]]]";
  const char16_t* rules = u"[[td [picked] [] {[fontColor \"ffffff\"]}] [td [late] [] {[fontColor \"00ff00\"]}]]";
  U_symbol* picked = U::internSymbol(u"picked");
  WindowFixture f;
  K_nullWindow& w = *f.window;
  f.load(kml, {rules});
  REQUIRE(f.render() == Ok);
  U_map* cell = w.findNodeWithClass(nullptr, U::internSymbol(u"target"));
  REQUIRE(cell);
  // Taken after the first render, so each section measures just what its own change costs.
  uint32_t passes = w.stylePassCount();
  SECTION("a class set silently on a node of the document, then one counted") {
    // The last argument false keeps the change out of the counts, so the list of nodes to restyle
    // does not know about it.
    w.setClass(cell, U::internSymbol(u"late"), false);
    // The row's first child is the cell itself, so it ends up with a silent and a counted change.
    w.addClass(nodeChildAt(nodeParent(cell), 0), picked);
    REQUIRE(f.render() == Ok);
    CHECK(w.stylePassCount() == passes + 1);
    // The text colour is held without an alpha byte, unlike the background colours. The rule for
    // late stands after the one for picked, and its green is what shows.
    CHECK(K_nob::of(cell)->style_.fontColor == 0x00ff00);
  }
  SECTION("a class map set silently on a node of the document, then a class counted") {
    // Reaches the classes by another way, replacing the map behind them, and must lead to the same
    // whole pass.
    w.setAttribute(cell, S::n_class.get(), U_val::newMap(U::internSymbol(u"late"), U_val(true)), false);
    w.addClass(nodeChildAt(nodeParent(cell), 0), picked);
    REQUIRE(f.render() == Ok);
    CHECK(w.stylePassCount() == passes + 1);
    CHECK(K_nob::of(cell)->style_.fontColor == 0x00ff00);
  }
  SECTION("new rules") {
    U_val more = U::read(u"[[td [picked] [] {[fontColor \"0000ff\"]}]]");
    // The new rule has the same selector as the first and is filed later, so its blue replaces
    // white. The old list was drawn up under the old rules and no longer suffices.
    w.addStyleRules(more.u_.array, false);
    w.addClass(cell, picked);
    REQUIRE(f.render() == Ok);
    CHECK(w.stylePassCount() == passes + 1);
    CHECK(K_nob::of(cell)->style_.fontColor == 0x0000ff);
  }
  SECTION("a new zoom") {
    w.addClass(cell, picked);
    // The class alone would be a change of colours; the new resolution alters sizes throughout the
    // document, so the list is given up.
    w.pixelsPerInch_ = 120;
    REQUIRE(f.render() == Ok);
    CHECK(w.stylePassCount() == passes + 1);
  }
  SECTION("a node added to the document") {
    w.addClass(cell, picked);
    // The class waiting in the list must not be lost when the structure changes; the last check of
    // this section sees it applied.
    w.appendChild(nodeParent(cell), HeldNode(w.newElement(S::td)));
    REQUIRE(f.render() == Ok);
    CHECK(w.stylePassCount() == passes + 1);
    CHECK(K_nob::of(cell)->style_.fontColor == 0xffffff);
  }
  SECTION("more nodes than the list keeps") {
    // The same cell is changed 200 times and once more below, so the list fills up by changes and
    // not by different nodes. Overflowing costs one whole pass in all, not one per change.
    for (int i = 0; i < 100; ++i) {
      w.addClass(cell, picked);
      w.removeClass(cell, picked);
    }
    w.addClass(cell, picked);
    REQUIRE(f.render() == Ok);
    CHECK(w.stylePassCount() == passes + 1);
    CHECK(K_nob::of(cell)->style_.fontColor == 0xffffff);
  }
  // The counterpart to the sections above: with nothing else changed, the class is applied and the
  // pass count stays where it was.
  SECTION("the list's nodes only") {
    w.addClass(cell, picked);
    REQUIRE(f.render() == Ok);
    CHECK(w.stylePassCount() == passes);
    CHECK(K_nob::of(cell)->style_.fontColor == 0xffffff);
  }
}
