// The vector image commands, through a renderer that records every call: the
// starting state, colours and the white flag, outlines, text placement, the
// shapes and their argument rules, groups and their state, font keys.
#include <catch.hpp>

#include <string>
#include <vector>

#include "k/pixmap/k_kvg_renderer_api.h"
#include "k/pixmap/kvg_test_renderers.h"
#include "u/text/u_reader.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

namespace {

using Calls = std::vector<std::string>;

// Parses one value from the literal and hands it back. A literal that doesn't parse ends the test
// case here through REQUIRE, so a typing slip in an image isn't mistaken for a drawing failure.
U_val readValue(const char16_t* text) {
  U_reader reader(text);
  U_val v;
  reader.readValue(&v);
  REQUIRE_FALSE(reader.hasError());
  return v;
}

// The calls after the starting state (setFillColor, setStroke, setTextColor,
// selectFont, fontMetrics), at scale 10 with minimum stroke 1.
Calls drawn(const char16_t* image, bool white = false, RecordingKvgRenderer* renderer = nullptr) {
  // The local recorder serves callers that only want the calls. Passing a renderer lets the caller
  // keep the full recording, including the five starting calls that the result leaves out.
  RecordingKvgRenderer own;
  RecordingKvgRenderer* r = renderer ? renderer : &own;
  CHECK(K_kvgRendererApi::drawKvg(r, readValue(image), white, 10, 1, {400, 300}) == 0);
  // This has to be a REQUIRE: with fewer than five calls, begin() + 5 below would point past the
  // end.
  REQUIRE(r->calls.size() >= 5);
  return Calls(r->calls.begin() + 5, r->calls.end());
}

}  // namespace

TEST_CASE("The starting state and a red square", "[pixmap][kvg]") {
  RecordingKvgRenderer r;
  K_kvgRendererApi::drawKvg(&r, readValue(u"[[fillColor \"ff0000\"] [rect 1 1 2 2]]"), false, 10, 1, {40, 40});
  // Six hex digits give an opaque fill, so ff0000 becomes ffff0000, while the starting stroke and
  // text colours carry 00 in the alpha byte. Lengths are multiplied by the scale: 1 and 2 become
  // 10 and 20.
  CHECK(r.calls == (Calls{"setFillColor ff000000", "setStroke 00000000 10", "setTextColor 00000000",
                          "selectFont Helvetica 0 100.0", "fontMetrics", "setFillColor ffff0000", "rect 10 10 20 20"}));
  RecordingKvgRenderer w;
  K_kvgRendererApi::drawKvg(&w, readValue(u"[[fillColor \"ff0000\"] [rect 1 1 2 2] [fillColor transparent]]"), true, 10,
                            1, {40, 40});
  // With the white flag the red fill comes out as opaque white, yet transparent still comes out as
  // 00000000. The flag replaces a colour without making a transparent fill visible.
  CHECK(w.calls == (Calls{"setFillColor ffffffff", "setStroke 00ffffff 10", "setTextColor 00ffffff",
                          "selectFont Helvetica 0 100.0", "fontMetrics", "setFillColor ffffffff", "rect 10 10 20 20",
                          "setFillColor 00000000"}));
  // The starting stroke is at least the minimum; the font size keeps one decimal.
  RecordingKvgRenderer small;
  K_kvgRendererApi::drawKvg(&small, readValue(u"[]"), false, 0.234, 3, {1, 1});
  // The starting stroke of 1 scales to 0.234, which the minimum lifts to 3. The font size of 10
  // has no such floor and becomes 2.34, recorded as 2.3.
  CHECK(small.calls[1] == "setStroke 00000000 3");
  CHECK(small.calls[3] == "selectFont Helvetica 0 2.3");
  CHECK(K_kvgRendererApi::drawKvg(nullptr, readValue(u"[]"), false, 1, 1, {1, 1}) == 1);
}

TEST_CASE("Colours and outlines", "[pixmap][kvg]") {
  struct Case {
    const char16_t* image;
    Calls calls;
  };
  // Widths scale, round and then meet the minimum: 0.26 gives 2.6 and so 3, 0.04 gives 0.4 and so
  // 1. A negative or absent width falls back to 1, drawn as 10. The number 2131829299 is
  // 0x7f112233; a fill keeps its 7f, a text colour has the alpha byte cleared. Fill and text
  // colours that can't be read make no call, but a bad stroke colour still repeats setStroke. In
  // the last image only [rect] is a usable command; its absent arguments count as 0.
  const Case cases[] = {
      {u"[[strokeWidth 0] [rect 1 1 2 2]]", {"noStroke", "rect 10 10 20 20"}},
      {u"[[strokeColor transparent] [rect 1 1 2 2]]", {"noStroke", "rect 10 10 20 20"}},
      {u"[[strokeColor \"0f0\"] [strokeWidth 0.04]]", {"setStroke 0000ff00 10", "setStroke 0000ff00 1"}},
      {u"[[strokeWidth 0.26]]", {"setStroke 00000000 3"}},
      {u"[[strokeWidth -1] [strokeWidth]]", {"setStroke 00000000 10", "setStroke 00000000 10"}},
      {u"[[strokeColor \"zz\"]]", {"setStroke 00000000 10"}},
      {u"[[strokeColor 255]]", {"setStroke 000000ff 10"}},
      {u"[[fillColor 2131829299] [fillColor \"abc\"] [fillColor \"12\"] [fillColor red]]",
       {"setFillColor 7f112233", "setFillColor ffaabbcc"}},
      {u"[[textColor \"123456\"] [textColor 2130772483] [textColor 1.5]]",
       {"setTextColor 00123456", "setTextColor 00010203"}},
      {u"[fillColor [rect] 7 [\"rect\" 1 1 1 1] [unknownCommand 1]]", {"rect 0 0 0 0"}},
  };
  for (const Case& c : cases) {
    INFO(RecordingKvgRenderer::utf8(c.image, int32_t(std::char_traits<char16_t>::length(c.image))));
    CHECK(drawn(c.image) == c.calls);
  }
  CHECK(drawn(u"[[strokeColor \"0f0\"] [textColor \"123\"]]", true) ==
        (Calls{"setStroke 00ffffff 10", "setTextColor 00ffffff"}));
}

TEST_CASE("Texts are placed by their alignment", "[pixmap][kvg]") {
  // Leading 2, font height nearest(72 x 100 / 72) = 100, measured 1 to 11 points.
  struct Case {
    const char16_t* image;
    Calls calls;
  };
  // Left alignment needs no measuring. Right alignment moves x = 10 back by 11 to -1, and centring
  // by (1 + 11) / 2 = 6 to 4. Vertically, top gives -2, bottom -100, and middle lies halfway at
  // -51. A line step of 10 puts the second line at -2 + 100 = 98. An empty line uses up its step
  // without a drawText call. One command can hold several texts, and the lone 5 left at the end is
  // ignored.
  const Case cases[] = {
      {u"[[text \"a\\nb\" 0 0 0 10]]", {"drawText 0 -2 a", "drawText 0 98 b"}},
      {u"[[text \"a\\n\\nc\\nd\" 0 0 0 1 0 2]]", {"drawText 0 -2 a", "drawText 0 18 c"}},
      {u"[[text 1 2 \"x\" 3 4 \"y\" 5]]", {"drawText 10 18 x", "drawText 30 38 y"}},
      {u"[[textAlign right] [text 1 0 \"x\"]]", {"measureText x", "drawText -1 -2 x"}},
      {u"[[textAlign center] [verticalAlign middle] [text 1 0 \"x\"]]", {"measureText x", "drawText 4 -51 x"}},
      {u"[[verticalAlign bottom] [textAlign sideways] [text 0 0 \"x\"]]", {"drawText 0 -100 x"}},
      {u"[[textWithBackground 1 1 \"ab\"] [textWithBackground 1 1 \"\"]]",
       {"measureText ab", "rect 10 8 110 130", "drawText 10 8 ab"}},
  };
  for (const Case& c : cases) {
    INFO(RecordingKvgRenderer::utf8(c.image, int32_t(std::char_traits<char16_t>::length(c.image))));
    CHECK(drawn(c.image) == c.calls);
  }
}

TEST_CASE("Shapes and their argument rules", "[pixmap][kvg]") {
  struct Case {
    const char16_t* image;
    Calls calls;
  };
  // An absent size counts as 0 for rect, but a circle without a radius isn't drawn. Squares are
  // given by their centre: 20 less half of side 20 is 10. Polygon drops a pair holding a
  // non-number and needs two points, while lines draws nothing unless the points pair up into
  // segments. A grid's last pair is a size: 3 by 2 at step 20 spans (3 - 1) x 20 = 40 by (2 - 1) x
  // 20 = 20, or the whole 400 by 300 surface when the argument is true.
  const Case cases[] = {
      {u"[[rect 1 2]]", {"rect 10 20 0 0"}},
      {u"[[circle 1 2 0.35] [circle 1 2]]", {"circle 10 20 4"}},
      {u"[[circles 1 1 1 2 1 0] [circles 1 1 1 0 1 0]]", {"circle 10 10 10", "circle 20 10 10"}},
      {u"[[squares 2 2 2 2 0 3]]", {"rect 10 10 20 20", "rect 10 40 20 20"}},
      {u"[[polygon 0 0 10]]", {}},
      {u"[[polygon 0 0 10 0]]", {"polygon (0 0) (100 0)"}},
      {u"[[polygon 0 0 \"x\" 1 2 2]]", {"polygon (0 0) (20 20)"}},
      {u"[[lines 0 0 1 1 2 2]]", {}},
      {u"[[lines 0 0 1 1 2 2 3 3]]", {"lines (0 0) (10 10) (20 20) (30 30)"}},
      {u"[[grid 1 1 2 2 3 2 true]]", {"grid 10 10 20 20 3 2 (0 0) (400 300) no flags"}},
      {u"[[grid 1 1 2 2 3 3 false 1 0]]", {"grid 10 10 20 20 3 3 (10 10) (40 40) flags 1 0 0 0"}},
      {u"[[grid 1 1 2 2 3 2 false 1.5]]", {"grid 10 10 20 20 3 2 (10 10) (40 20) no flags"}},
      {u"[[grid]]", {"grid 0 0 0 0 0 0 (0 0) (0 0) no flags"}},
      {u"[[gridCell 1.04 1 0.25 2 1 2 true] [gridCell]]", {"gridCell 10 10 2.5 20 1 2 1", "gridCell 0 0 0 0 0 0 0"}},
  };
  for (const Case& c : cases) {
    INFO(RecordingKvgRenderer::utf8(c.image, int32_t(std::char_traits<char16_t>::length(c.image))));
    CHECK(drawn(c.image) == c.calls);
  }
}

TEST_CASE("Groups work on a copy of the state", "[pixmap][kvg]") {
  // The right alignment set inside the group shifts "a" by 11 to the left, but "b" is drawn after
  // restoreState at x = 0 without measuring, so the setting ended with the group.
  CHECK(drawn(u"[[transform 1 2 90 [[textAlign right] [text 0 0 \"a\"]]] [text 0 0 \"b\"]]") ==
        (Calls{"saveState", "translate 10 20", "rotate 90", "measureText a", "drawText -11 -2 a", "restoreState",
               "drawText 0 -2 b"}));
  // After the first group no setStroke call follows restoreState: bringing back the outline is
  // left to the renderer's own saved state.
  CHECK(drawn(u"[[translate 1 1 [[strokeWidth 0]]] [rotate 45 [[rect 0 0 1 1]]] [rect 0 0 1 1]]") ==
        (Calls{"saveState", "translate 10 10", "noStroke", "restoreState", "saveState", "rotate 45", "rect 0 0 10 10",
               "restoreState", "rect 0 0 10 10"}));
  // A group without its command list, or with an argument missing before it, makes no call at all,
  // not even saveState.
  CHECK(drawn(u"[[rotate 45] [translate 1 [[rect]]]]").empty());
  // A group that holds itself stops at a fixed depth instead of recursing on.
  U_val group = readValue(u"[rotate 1 []]");
  U_val image = U_val::newArray({group});
  // Index 2 is the group's command list, after the name and the angle. The image holds the group,
  // and from here the group holds the image.
  group.u_.array->setAtIndex(2, image);
  RecordingKvgRenderer r;
  K_kvgRendererApi::drawKvg(&r, image, false, 1, 1, {1, 1});
  // Each level adds saveState, rotate and restoreState, so 64 levels after the five starting calls
  // make 197. The saves and restores stay paired even where the descent is cut off.
  CHECK(r.calls.size() == 5 + 64 * 3);
  group.u_.array->setAtIndex(2, U_val());  // break the cycle
}

TEST_CASE("Fonts", "[pixmap][kvg]") {
  RecordingKvgRenderer r;
  // A font command doesn't build on the one before: bold is gone once italic times is chosen. The
  // light weight has no font key, so that command selects nothing, and the later size change still
  // uses Times-Italic, at 2 x 10 = 20.
  CHECK(drawn(u"[[font bold courier] [font italic times] [font light] [fontSize 2] [text 0 0 \"a\"]]", false, &r) ==
        (Calls{"selectFont Courier-Bold 0 100.0", "fontMetrics", "selectFont Times-Italic 0 100.0", "fontMetrics",
               "selectFont Times-Italic 0 20.0", "fontMetrics", "drawText 0 -2 a"}));
  struct Case {
    U_symbol *style, *weight, *family;
    const char16_t* key;
  };
  // Italic and oblique are both spelled Oblique for Helvetica and Courier but Italic for Times,
  // and plain Times needs the suffix Roman where plain Helvetica has none.
  const Case cases[] = {
      {S::normal, S::normal, S::Helvetica, u"Helvetica"},
      {S::italic, S::bold, S::Helvetica, u"Helvetica-BoldOblique"},
      {S::oblique, S::normal, S::Courier, u"Courier-Oblique"},
      {S::normal, S::normal, S::Times, u"Times-Roman"},
      {S::italic, S::bold, S::Times, u"Times-BoldItalic"},
  };
  for (const Case& c : cases) {
    U_symbol* key = nullptr;
    CHECK(lookupFontKey(&key, c.style, c.weight, c.family) == 0);
    // Comparing pointers is enough because interning the same spelling yields the same symbol.
    CHECK(key == U::internSymbol(c.key));
  }
  // The start value only has to differ from a font key, so that a failed lookup writing to its
  // output would show. An unknown weight and an unknown family both return 1.
  U_symbol* untouched = S::top;
  CHECK(lookupFontKey(&untouched, S::normal, S::light, S::Helvetica) == 1);
  CHECK(lookupFontKey(&untouched, S::normal, S::normal, S::top) == 1);
  CHECK(untouched == S::top.get());
}
