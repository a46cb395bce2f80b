// Inline flow on the headless window at 72 dots per inch (font size 10,
// ascent 0.75 and descent 0.25 of it, every character as wide as the font
// size): baselines, wrap and clip, whitespace, inline boxes that snake over
// lines, text alignment, inline-blocks and vertical alignment.
#include <catch.hpp>

#include "layout_test_support.h"

TEST_CASE("Inline flow: baselines, wrap, clip and whitespace", "[layout][inline]") {
  // Expected positions are whole numbers. In the first row the baseline is 15 below the top of the
  // line because of the size 20 text; the size 10 text rises 7.5, so its top at 7.5 is expected as
  // 8. A width of 150 holds 15 characters, which cuts the long word after "dissertati". In the
  // snaking row two left borders take 20 of the 320 and leave 15 characters of 20; the borders
  // reach over the line, as the y of -10 shows, and do not make it higher. Spaces at the start of
  // a line are left out of both texts and backgrounds.
  checkCases({
      {"baseline alignment of a larger span",
       1000,
       u"[kml [span [style {[fontFamily \"Times\"]}] \"Three \" [span [style {[backgroundColor \"f00\"] [fontFamily "
       u"\"Courier\"] [fontSize 20] [fontColor \"0ff\"]}] \"part \"] \"answer\"]]",
       {"[60 0 100 20 0 0]"},
       {"[\"Three \" 0 8]", "[\"part \" 60 0]", "[\"answer\" 160 8]"},
       true},
      {"word wrap",
       1000,
       u"[kml [body [style {[width 80] [lineHeightFraction 1.6] [leading splitEvenly]}] \"Hello dog\"]]",
       {},
       {"[\"Hello\" 0 3]", "[\"dog\" 0 19]"},
       true},
      {"leading whitespace of a line is not drawn",
       1000,
       u"[kml [body [style {[width 80] [lineHeightFraction 1.6] [leading splitEvenly]}] \"   Hello\" \"   dog\"]]",
       {},
       {"[\"Hello\" 0 3]", "[\"dog\" 0 19]"},
       true},
      {"a long word is cut",
       150,
       u"[kml [span [style {[backgroundColor \"f00\"]}] \"long_dissertation \"] \"answer\"]",
       {"[0 0 150 10 0 0]", "[0 10 30 10 0 0]"},
       {"[\"long_dissertati\" 0 0]", "[\"on \" 0 10]", "[\"answer\" 30 10]"},
       true},
      {"snaking borders",
       320,
       u"[kml [span [style {[borderSize 10.0]}] [span [style {[fontSize 20] [borderSize 10.0]}] "
       u"\"long_dissertation \"] \"answer\"]]",
       {"[0 -2 320 30 10 10]", "[10 -10 310 40 10 10]", "[0 18 140 30 0 10]", "[0 10 70 40 0 10]"},
       {"[\"long_dissertati\" 20 0]", "[\"on \" 0 20]", "[\"answer\" 70 28]"},
       true},
      {"clip: the next characters are drawn partly",
       30,
       u"[kml [style {[textOverflow clip]}] \"abc\" \"  d\" \"e\"]",
       {},
       {"[\"abc\" 0 0]", "[\"  \" 30 0]"},
       true},
      {"clip: a second text is cut",
       20,
       u"[kml [style {[textOverflow clip]}] \"abc\" \"def\" \"g\"]",
       {},
       {"[\"abc\" 0 0]", "[\"d\" 30 0]"},
       true},
      {"clip: whitespace that does not fit ends the line",
       20,
       u"[kml [style {[textOverflow clip]}] \"abc\" \"  \" \"g\"]",
       {},
       {"[\"abc\" 0 0]"},
       true},
      {"a narrow box draws nothing", 5, u"[kml \"  M\"]", {}, {}, true},
      {"whitespace before a letter that does not fit",
       40,
       u"[kml \"abc\" \"  M\"]",
       {},
       {"[\"abc\" 0 0]", "[\"M\" 0 10]"},
       true},
      {"whitespace strings",
       250,
       u"[kml [span [style {[backgroundColor \"f00\"]}] \"  \" \"long_dissertation \" \"  \" \"here\" \"  \"]]",
       {"[0 0 240 10 0 0]"},
       {"[\"long_dissertation \" 0 0]", "[\"  \" 180 0]", "[\"here\" 200 0]"},
       true},
  });
}

namespace {
const char16_t* alignedDocument(const char16_t* align) {
  // Static so that the returned pointer outlives the call. The next call overwrites the text, so a
  // caller must load the document before it asks for another.
  static std::u16string text;
  text =
      u"[kml [style {[marginSize 2] [boxSizing borderBox] [borderSize 8] [widthShrinkToFit true]}] [body [style "
      u"{[boxSizing borderBox] [marginSize 2] [width 144] [height 50] [borderSize 1] [textAlign ";
  text += align;
  text += u"]}] \"Hello World!\"]]";
  return text.c_str();
}
}  // namespace

// The text is 120 wide in a content width of 144 - 2 = 142, which leaves 22. Starting from 13,
// center adds 11 and right adds 22.
TEST_CASE("Text alignment", "[layout][inline]") {
  struct Row {
    const char16_t* align;
    const char* expected;
  } rows[] = {{u"left", "[\"Hello World!\" 13 13]"},
              {u"center", "[\"Hello World!\" 24 13]"},
              {u"right", "[\"Hello World!\" 35 13]"}};
  for (const Row& row : rows) {
    LayoutWindow w;
    w.load(alignedDocument(row.align), 200);
    REQUIRE(w.render() == Ok);
    CHECK(w.texts() == std::vector<std::string>{row.expected});
  }
}

TEST_CASE("Inline-blocks on lines", "[layout][inline]") {
  // Three widths of 100 fill the 300 between the margins exactly, so a fit test that wanted spare
  // room would break the line. In the "Apple" row the inline-block has no text, so the bottom of
  // its margin box, 25 + 100 = 125, is the baseline, and the text starts 7.5 above it, expected as
  // 118. The last two rows differ in inlineBlockOverflow alone: after 30 of 40 a block 30 wide
  // stays at x 30 when clipping and otherwise moves down to y 10.
  checkCases({
      {"three blocks fill a line exactly",
       350,
       u"[kml [style {[marginSize 25]}] [div [style {[boxSizing borderBox] [display inlineBlock] [width 100] [height "
       u"100] [backgroundColor \"f00\"]}]] [div [style {[boxSizing borderBox] [display inlineBlock] [width 100] "
       u"[height 100] [backgroundColor \"f00\"]}]] [div [style {[boxSizing borderBox] [display inlineBlock] [width "
       u"100] [height 100] [backgroundColor \"f00\"]}]]]",
       {"[25 25 100 100 0 0]", "[125 25 100 100 0 0]", "[225 25 100 100 0 0]"},
       {}},
      {"fractional columns stay on one line",
       300,
       u"[kml [div [style {[display inlineBlock] [widthFraction 0.333333] [height 10] [backgroundColor \"f00\"]}]] "
       u"[div [style {[display inlineBlock] [widthFraction 0.333333] [height 10] [backgroundColor \"f00\"]}]] [div "
       u"[style {[display inlineBlock] [widthFraction 0.333333] [height 10] [backgroundColor \"f00\"]}]]]",
       {"[0 0 100 10 0 0]", "[100 0 100 10 0 0]", "[200 0 100 10 0 0]"},
       {}},
      {"an inline-block without lines sits on the baseline with its margin box",
       1000,
       u"[kml [style {[marginSize 20] [borderSize 5]}] [span [style {[backgroundColor \"f00\"]}] \"Apple\" [div "
       u"[style {[display inlineBlock] [marginSize 10.0] [paddingSize 10.0] [width 100] [height 100] [borderSize "
       u"10.0]}]]]]",
       {"[20 20 960 113 5 5]", "[25 118 150 10 0 0]", "[85 35 80 80 10 10]"},
       {"[\"Apple\" 25 118]"},
       true},
      {"a clipping inline-block that does not fit stays on its line",
       1000,
       u"[kml [div [style {[width 40]}] \"abc\" [div [style {[display inlineBlock] [width 30] [height 30] "
       u"[inlineBlockOverflow clip] [backgroundColor \"f00\"]}]]]]",
       {"[30 0 30 30 0 0]"},
       {"[\"abc\" 0 23]"},
       true},
      {"a wrapping inline-block that does not fit goes to the next line",
       1000,
       u"[kml [div [style {[width 40]}] \"abc\" [div [style {[display inlineBlock] [width 30] [height 30] "
       u"[backgroundColor \"f00\"]}]]]]",
       {"[0 10 30 30 0 0]"},
       {"[\"abc\" 0 0]"},
       true},
  });
}

namespace {
// Returns the string by value, so the caller has to keep it alive for as long as the pointer from
// c_str is in use.
std::u16string verticalDocument(const char16_t* rootBorder, const char16_t* blockBorder, const char16_t* align) {
  std::u16string text = u"[kml [style {[marginSize 20] [borderSize ";
  text += rootBorder;
  text +=
      u"]}] [span [style {[borderSize 5]}] \"Text\" [div [style {[display inlineBlock] [boxSizing borderBox] "
      u"[width 100] [height 100] [borderSize ";
  text += blockBorder;
  text += u"] [verticalAlign ";
  text += align;
  text += u"]}] \"Block\"]]]";
  return text;
}
}  // namespace

// The block is 100 high and begins inside the root's margin and border, at 25 or 21. The outer
// text sits at its top for top, at 25 + 50 - 5 = 70 for middle, and at 21 + 100 - 10 = 111 for
// bottom. For baseline it lines up with the text inside the block, which lies below a border of 7:
// 25 + 7 = 32.
TEST_CASE("Vertical alignment of an inline-block with text in a bordered span", "[layout][inline]") {
  struct Row {
    const char16_t* rootBorder;
    const char16_t* blockBorder;
    const char16_t* align;
    int textY;
    int blockY;
  } rows[] = {
      {u"5", u"5", u"top", 25, 25},
      {u"5", u"5", u"middle", 70, 25},
      {u"5", u"7", u"baseline", 32, 25},
      {u"1", u"1", u"bottom", 111, 21},
  };
  for (const Row& row : rows) {
    std::u16string kml = verticalDocument(row.rootBorder, row.blockBorder, row.align);
    LayoutWindow w;
    w.load(kml.c_str());
    REQUIRE(w.render() == Ok);
    INFO(printedValue(U_val(row.align)));
    std::vector<std::string> texts = w.texts();
    std::vector<std::string> borders = w.borders();
    // The indexes below rely on document order: "Text" comes before "Block", and the block's box
    // comes after those of the root and the span.
    REQUIRE(texts.size() == 2);
    REQUIRE(borders.size() == 3);  // root, span, block
    // The space and the bracket around the number tie the match to a whole y at the end of the
    // entry, so 25 cannot match inside 125.
    CHECK(texts[0].find(" " + std::to_string(row.textY) + "]") != std::string::npos);
    CHECK(borders[2].find(" " + std::to_string(row.blockY) + " 100 100 ") != std::string::npos);
  }
}

TEST_CASE("Uneven leading: a middle-aligned span with the leading below", "[layout][inline]") {
  // The texts are 12 and 18 large, so "big" starts at 25 + 6 * 12 = 97 and " world" at 97 + 3 * 18
  // = 151. The larger span begins at the top of the line, 25, and pushes the smaller text down to
  // 28. Those 3 and the line height of 24 make 27, and with the root's borders 37.
  checkCases({
      {"the line is 27 high",
       1000,
       u"[kml [style {[marginSize 20] [borderSize 5]}] [div [style {[fontSizeRem 1.2] [lineHeightRem 2.4] [leading "
       u"below] [backgroundColor \"0f0\"]}] \"Hello \" [span [style {[verticalAlign middle] [fontSizeRem 1.8]}] "
       u"\"big\"] \" world\"]]",
       {"[20 20 960 37 5 5]", "[25 25 950 27 0 0]"},
       {"[\"Hello \" 25 28]", "[\"big\" 97 25]", "[\" world\" 151 28]"},
       true},
  });
}
