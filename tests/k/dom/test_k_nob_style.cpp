// Style records: units and thin widths, the value forms of the style
// properties, inheritance and tag defaults, finishing, font keys, background
// images, and the comparisons the style pass uses.
#include <catch.hpp>

#include <cmath>
#include <functional>

#include "k/dom/k_nob_style.h"
#include "u/value/u_symbols.h"
#include "u/value_test_support.h"

namespace {

// A rem of 10, and at 72 dots per inch one device pixel is one point. Thin widths are therefore 1
// and rem values ten times their number, which keeps the expected values below whole.
const K_styleUnits kAt72 = K_styleUnits::forDevice(10, 72);

// The record of the default for the units after applying the properties
// (a map in the text form) under the parent.
K_nobStyle styled(const char16_t* properties, const K_styleUnits& units = kAt72, const K_nobStyle* parent = nullptr) {
  K_nobStyle style = K_nobStyle::defaults(units);
  U_val map = U::read(properties);
  // The map member of the union is read next, so a text that is no map has to end the test here.
  REQUIRE(map.isMap());
  applyStyleProperties(map.u_.map, &style, parent, units);
  return style;
}

// The properties applied over what the record holds already.
K_nobStyle& applied(K_nobStyle& style, const char16_t* properties) {
  U_val map = U::read(properties);
  REQUIRE(map.isMap());
  // No parent is passed, so the record is treated as one at the root and inherit has nothing to
  // copy.
  applyStyleProperties(map.u_.map, &style, nullptr, kAt72);
  // Returns the record it was given, not a copy. Checks that follow on the same variable see the
  // change.
  return style;
}

// Colours are compared as eight hex digits so that a failure shows the bytes; eight digits and the
// terminator fit the buffer.
std::string hex(uint32_t v) {
  char buf[16];
  snprintf(buf, sizeof buf, "%08x", v);
  return buf;
}

}  // namespace

TEST_CASE("The thin width is whole device pixels of at least 1/300 inch", "[dom][style]") {
  // Lengths are in points, and 1/300 inch is 0.24 of them. At 96 dots one pixel is 0.75 and is
  // enough. At 600 dots a pixel is 0.12, so two are needed and the width stays 0.24.
  const double cases[][2] = {{72, 1}, {96, 0.75}, {120, 0.6}, {300, 0.24}, {600, 0.24}};
  for (const auto& c : cases) {
    INFO(c[0]);
    CHECK(K_styleUnits::forDevice(10, c[0]).thinWidth == Approx(c[1]));
  }
}

TEST_CASE("The default record", "[dom][style]") {
  K_nobStyle s = K_nobStyle::defaults(K_styleUnits::forDevice(12, 96));
  CHECK(s.fontSize == 12);
  CHECK(s.fontKey == S::Helvetica.get());
  // Negative codes stand for sizes that depend on something else: -1999 is the fraction 1.0 on the
  // base -2000, thus the full containing width, and -3000 is shrink to fit.
  CHECK(s.width == -1999);
  CHECK(s.height == -3000);
  CHECK(s.lineHeight == -1999);
  // Holds one byte for each side, all four with the style 3.
  CHECK(s.borderStyle == 0x03030303u);
  CHECK(s.display == K_style::DisplayBlock);
  CHECK(s.boxSizing == S::marginBox.get());
  CHECK(s.backgroundImageRepeat == S::noRepeat.get());
  CHECK(s.backgroundImageOrigin == S::contentBox.get());
  CHECK(s.borderCollapse == 1);
  CHECK(s.hasBorderOrBackground == 0);
  CHECK(s.backgroundGradientType == -1);
  // The count and the indexes at the start, middle and end pin the order of the property table. A
  // property inserted in between shifts the later indexes and has to be followed up here.
  CHECK(stylePropertyCount() == 91);
  CHECK(stylePropertyName(0) == S::textAlign.get());
  CHECK(stylePropertyName(90) == S::innerBorderSizeRem.get());
  CHECK(stylePropertyIndex(S::borderSizePrp) == 52);
  // A symbol that is no style property gives -1, and an index one past the end gives null, so both
  // directions of the lookup have a defined failure.
  CHECK(stylePropertyIndex(S::tag) == -1);
  CHECK(stylePropertyName(91) == nullptr);
}

TEST_CASE("Encoded lengths of width and height", "[dom][style]") {
  struct Case {
    const char16_t* properties;
    double width, height;
  };
  // A fraction is stored as -2000 plus its value and a difference as -14000 plus its length, so 20
  // and 2 rem both give -13980. Properties apply in order and the last one wins: 144 and then 3
  // rem leaves 30. heightShrinkToFit false does not undo a height set before it, and a string or
  // an unknown symbol leaves the default.
  const Case cases[] = {
      {u"{[widthFraction 0.5]}", -1999.5, -3000},
      {u"{[widthDifference 20]}", -13980, -3000},
      {u"{[widthDifferenceRem 2]}", -13980, -3000},
      {u"{[heightShrinkToFit true] [height 5]}", -1999, 5},
      {u"{[height 5] [heightShrinkToFit true]}", -1999, -3000},
      {u"{[height 5] [heightShrinkToFit false]}", -1999, 5},
      {u"{[width 144] [widthRem 3]}", 30, -3000},
      {u"{[width inherit]}", -1999, -3000},
      {u"{[width \"3\"] [height red]}", -1999, -3000},
      {u"{[heightFraction 1.0]}", -1999, -1999},
  };
  for (const Case& c : cases) {
    INFO(u8(c.properties));
    K_nobStyle s = styled(c.properties);
    CHECK(s.width == Approx(c.width));
    CHECK(s.height == Approx(c.height));
  }
  K_nobStyle parent = styled(u"{[width 100]}");
  // Even with a parent that is 100 wide, width does not take inherit and keeps its default.
  CHECK(styled(u"{[width inherit]}", kAt72, &parent).width == -1999);
}

TEST_CASE("Pixel-rounded and rem lengths", "[dom][style]") {
  // A pixel is 0.6 points at 120 dots per inch, which makes the rounding visible: 10 / 0.6 is
  // 16.67, so 17 pixels or 10.2 points. The 1.01 rem is first turned into 10.1 and then rounded to
  // the same 17 pixels.
  K_styleUnits at120 = K_styleUnits::forDevice(10, 120);
  CHECK(styled(u"{[borderSizePrp 10]}", at120).borderSize[0] == Approx(10.2));
  CHECK(styled(u"{[marginSizeRemp 1.01]}", at120).marginSize[2] == Approx(10.2));
  CHECK(styled(u"{[paddingSizeRem 1.5]}", at120).paddingSize[3] == Approx(15));
  CHECK(styled(u"{[lineHeightPrp 10]}", at120).lineHeight == Approx(10.2));
}

TEST_CASE("Four-side values and their shorthand", "[dom][style]") {
  struct Case {
    const char16_t* properties;
    double top, right, bottom, left;
  };
  // The order is top, right, bottom, left, and missing sides come from the opposite one: [1 2 3]
  // gives the left side 2. Reading ends at the first item that is no length, so [1 2 x 4] counts
  // as [1 2] and [x 2] sets nothing. A fifth item is ignored. In the rem form thin keeps its own
  // width of 1 and is not multiplied by 10.
  const Case cases[] = {
      {u"{[borderSize [7 thin]]}", 7, 1, 7, 1},
      {u"{[borderSize 3]}", 3, 3, 3, 3},
      {u"{[borderSize thin]}", 1, 1, 1, 1},
      {u"{[borderSize [1 2 3]]}", 1, 2, 3, 2},
      {u"{[borderSize [1 2 3 4 5]]}", 1, 2, 3, 4},
      {u"{[borderSize [4]]}", 4, 4, 4, 4},
      {u"{[borderSize [1 2 x 4]]}", 1, 2, 1, 2},
      {u"{[borderSize [x 2]]}", 0, 0, 0, 0},
      {u"{[borderSize []]}", 0, 0, 0, 0},
      {u"{[borderSize \"2\"]}", 0, 0, 0, 0},
      {u"{[borderSizeRem [1 thin]]}", 10, 1, 10, 1},
  };
  for (const Case& c : cases) {
    INFO(u8(c.properties));
    K_nobStyle s = styled(c.properties);
    CHECK(s.borderSize[0] == c.top);
    CHECK(s.borderSize[1] == c.right);
    CHECK(s.borderSize[2] == c.bottom);
    CHECK(s.borderSize[3] == c.left);
  }
  K_nobStyle spacing = styled(u"{[borderSpacing [3 thin]]}");
  CHECK(spacing.borderSpacing[0] == 3);
  CHECK(spacing.borderSpacing[1] == 1);
  // A single number fills both directions.
  CHECK(styled(u"{[borderSpacing 2]}").borderSpacing[1] == 2);
}

TEST_CASE("Colours of style properties", "[dom][style]") {
  struct Case {
    const char16_t* properties;
    std::function<uint32_t(const K_nobStyle&)> field;
    uint32_t expected;
  };
  // Each row picks the field it checks through a function, because background and font colours are
  // stored differently: a background carries the alpha byte ff, a font colour has 00 there.
  auto bg = [](const K_nobStyle& s) { return s.backgroundColor; };
  auto fc = [](const K_nobStyle& s) { return s.fontColor; };
  // Three digits are doubled one by one, so "a06" becomes aa0066. A number is a grey level from 0
  // to 1, and 0.5 gives 80 in each part. A string that is no hex colour also ends as that grey
  // instead of being ignored.
  const Case cases[] = {
      {u"{[backgroundColor \"a06\"]}", bg, 0xffaa0066},
      {u"{[backgroundColor \"eee\"]}", bg, 0xffeeeeee},
      {u"{[backgroundColor 0.5]}", bg, 0xff808080},
      {u"{[backgroundColor 0]}", bg, 0xff000000},
      {u"{[backgroundColor \"nothex\"]}", bg, 0xff808080},
      {u"{[fontColor \"0ff\"]}", fc, 0x00ffff},
      {u"{[fontColor \"123456\"]}", fc, 0x123456},
      {u"{[fontColor \"xyz\"]}", fc, 0x808080},
      {u"{[fontColor #[\"f00\"]]}", fc, 0xff0000},
      {u"{[fontColor 1]}", fc, 0xffffff},
      {u"{[fontColor transparent]}", fc, 0},
      {u"{[backgroundGradientColor \"f00\"]}", [](const K_nobStyle& s) { return s.backgroundGradientColor; },
       0xffff0000},
  };
  for (const Case& c : cases) {
    INFO(u8(c.properties));
    CHECK(hex(c.field(styled(c.properties))) == hex(c.expected));
  }
  // A value a colour does not take leaves the colour; transparent clears it.
  K_nobStyle kept = styled(u"{[backgroundColor \"a06\"]}");
  // A symbol other than transparent is not taken as a colour, unlike the unreadable strings above
  // that turn grey. The call changes the record itself, and the next check starts from that.
  CHECK(hex(applied(kept, u"{[backgroundColor red]}").backgroundColor) == "ffaa0066");
  CHECK(hex(applied(kept, u"{[backgroundColor transparent]}").backgroundColor) == "00000000");
  // A list of two colours spreads over the sides like two lengths do: items 0 and 2 get the red,
  // item 1 the black. Border colours carry no alpha byte.
  K_nobStyle borders = styled(u"{[borderColor [\"f00\" 0]] [innerBorderColor \"00f\"]}");
  CHECK(hex(borders.borderColor[0]) == "00ff0000");
  CHECK(hex(borders.borderColor[1]) == "00000000");
  CHECK(hex(borders.borderColor[2]) == "00ff0000");
  CHECK(hex(borders.innerBorderColor[3]) == "000000ff");
}

TEST_CASE("Border styles, one letter per side", "[dom][style]") {
  struct Case {
    const char16_t* text;
    uint32_t top, right, bottom, left;
  };
  // The letters stand for Z 0, D 1, P 2, S 3, A 4 and T 5, in either case. Missing sides are
  // filled as for lengths, so "tsp" gives the left side the 3 of the right, and a fifth letter is
  // ignored. An empty string sets 0 on all sides and does not keep the default 3.
  const Case cases[] = {{u"ZSSS", 0, 3, 3, 3}, {u"DP", 1, 2, 1, 2},  {u"", 0, 0, 0, 0},
                        {u"a", 4, 4, 4, 4},    {u"tsp", 5, 3, 2, 3}, {u"DPSAT", 1, 2, 3, 4}};
  for (const Case& c : cases) {
    INFO(u8(c.text));
    U_val map(false, new U_map);
    map.u_.map->setAtKey(S::borderStyle.get(), U_val(c.text));
    K_nobStyle s = K_nobStyle::defaults(kAt72);
    applyStyleProperties(map.u_.map, &s, nullptr, kAt72);
    CHECK(K_style::borderStyleSide(s.borderStyle, 0) == c.top);
    CHECK(K_style::borderStyleSide(s.borderStyle, 1) == c.right);
    CHECK(K_style::borderStyleSide(s.borderStyle, 2) == c.bottom);
    CHECK(K_style::borderStyleSide(s.borderStyle, 3) == c.left);
  }
  // A value that is no string leaves the default style.
  CHECK(styled(u"{[borderStyle 3]}").borderStyle == 0x03030303u);
}

TEST_CASE("Font sizes, families and keys", "[dom][style]") {
  K_nobStyle parent = styled(u"{[fontSize 10]}");
  // The fraction multiplies the parent's size, 10 * 1.5 = 15, and not the size the record holds.
  // Without a parent there is nothing to multiply and the size stays.
  CHECK(styled(u"{[fontSizeFraction 1.5]}", kAt72, &parent).fontSize == 15);
  CHECK(styled(u"{[fontSizeFraction 1.5]}").fontSize == 10);  // at the root nothing changes
  CHECK(styled(u"{[fontSizeRem 2]}").fontSize == 20);
  K_nobStyle bold = styled(u"{[fontFamily \"Courier\"] [fontWeight bold]}");
  // Applying properties stores family, style and weight separately; the key that joins them is
  // made here, so it must not be read before finishing. Parts that are normal are left out: bold
  // Courier gives "Courier##bold", without a word for the style.
  finishStyle(&bold);
  CHECK(bold.fontKey == U::internSymbol(u"Courier##bold"));
  K_nobStyle italicLight = styled(u"{[fontFamily \"Courier\"] [fontStyle italic] [fontWeight light]}");
  finishStyle(&italicLight);
  CHECK(italicLight.fontKey == U::internSymbol(u"Courier##italic##light"));
  CHECK(fontKeyFor(S::Courier, S::oblique, S::normal) == U::internSymbol(u"Courier##oblique"));
  // The remembered result answers only for the same inputs.
  CHECK(fontKeyFor(S::Helvetica, S::normal, S::bold) == U::internSymbol(u"Helvetica##bold"));
  // Differs from the call before it in the family alone, and the next call in the weight alone, so
  // a remembered key that ignored either input would show.
  CHECK(fontKeyFor(S::Courier, S::normal, S::bold) == U::internSymbol(u"Courier##bold"));
  CHECK(fontKeyFor(S::Courier, S::normal, S::normal) == S::Courier.get());
  // Here courier is a symbol, while the family is taken from a string, so Helvetica stays. An
  // unknown weight and a number as style are passed over in the same way.
  K_nobStyle unknown = styled(u"{[fontWeight heavy] [fontStyle 3] [fontFamily courier]}");
  CHECK(unknown.fontWeight == S::normal.get());
  CHECK(unknown.fontStyle == S::normal.get());
  CHECK(unknown.fontFamily == S::Helvetica.get());
}

TEST_CASE("Keyword properties and truths", "[dom][style]") {
  // Keywords are stored as small numbers, checked below as such because other code may switch on
  // them. The truths accept more than true and false: 1 switches noTrim on and an empty string
  // switches clipContent off.
  K_nobStyle s = styled(
      u"{[textAlign center] [verticalAlign bottom] [leading splitEvenly] [display tableCaption] [textOverflow clip] "
      u"[inlineBlockOverflow clip] [boxSizing borderBox] [backgroundGradientType verticalAuto] [noTrim 1] "
      u"[clipContent \"\"] [borderCollapse false] [backgroundUnderTransparencyConstant false]}");
  CHECK(s.textAlign == 2);
  CHECK(s.verticalAlign == 4);
  CHECK(s.leading == 3);
  CHECK(s.display == 9);
  CHECK(s.textOverflow == 1);
  CHECK(s.inlineBlockOverflow == 1);
  CHECK(s.boxSizing == S::borderBox.get());
  CHECK(s.backgroundGradientType == 5);
  CHECK(s.noTrim == 1);
  CHECK(s.clipContent == 0);
  CHECK(s.borderCollapse == 0);
  CHECK(s.backgroundUnderTransparencyConstant == 0);
  // The number 3 is what right is stored as, but the property takes keywords only, so textAlign
  // stays at center. An unknown display leaves the 9 from before.
  CHECK(applied(s, u"{[display nothing] [textAlign 3]}").display == 9);
  CHECK(s.textAlign == 2);
  // The symbol yes does not switch noTrim on, and 0 does not switch the last truth off, which
  // false did above. An unknown property is passed over without disturbing its neighbours.
  K_nobStyle kept = styled(u"{[noTrim yes] [backgroundUnderTransparencyConstant 0] [unknownProperty 3]}");
  CHECK(kept.noTrim == 0);
  CHECK(kept.backgroundUnderTransparencyConstant == 1);
}

TEST_CASE("inherit copies the parent's field where the property takes it", "[dom][style]") {
  K_nobStyle parent = styled(
      u"{[lineHeight 12] [fontSize 14] [marginSize [1 2 3 4]] [textAlign right] "
      u"[backgroundImageSize [5 6]] [backgroundImagePosition [unitsFromRight 7 8]]}");
  // A copied field brings along what belongs to it: the image size comes with its mode and the
  // image position with its flags, since the numbers mean nothing without them. marginSizeRem
  // copies the parent's finished lengths and does not multiply them again.
  K_nobStyle s = styled(
      u"{[lineHeight inherit] [fontSize inherit] [marginSizeRem inherit] [textAlign inherit] "
      u"[backgroundImageSize inherit] [backgroundImagePosition inherit]}",
      kAt72, &parent);
  CHECK(s.lineHeight == 12);
  CHECK(s.fontSize == 14);
  CHECK(s.marginSize[3] == 4);
  CHECK(s.textAlign == 3);
  CHECK(s.backgroundImageSizeMode == 4);
  CHECK(s.backgroundImageSize[1] == 6);
  CHECK(s.backgroundImagePositionFlags == K_style::PositionUnitsFromRight);
  CHECK(s.backgroundImagePosition[0] == 7);
  // These variants do not take inherit although lineHeight and fontSize do. The values below are
  // the defaults, not the parent's 12 and 14.
  K_nobStyle variants =
      styled(u"{[lineHeightRem inherit] [fontSizeFraction inherit] [heightShrinkToFit inherit]}", kAt72, &parent);
  CHECK(variants.lineHeight == -1999);
  CHECK(variants.fontSize == 10);
  CHECK(variants.height == -3000);
  // Without a parent, inherit leaves the default instead of reading through a null pointer.
  CHECK(styled(u"{[textAlign inherit]}").textAlign == 1);  // at the root
}

TEST_CASE("Background image size, position and data", "[dom][style]") {
  // A later keyword replaces the mode and also clears the sizes of the earlier value, so no stale
  // 4 and 5 remain.
  K_nobStyle cover = styled(u"{[backgroundImageSize [4 5]] [backgroundImageSize cover]}");
  CHECK(cover.backgroundImageSizeMode == 2);
  CHECK(cover.backgroundImageSize[0] == 0);
  K_nobStyle fraction = styled(u"{[backgroundImageSizeFraction 0.5]}");
  CHECK(fraction.backgroundImageSizeMode == 5);
  // One number serves for both directions, and the fraction is stored as it is, told apart from a
  // length by mode 5.
  CHECK(fraction.backgroundImageSize[1] == 0.5);
  CHECK(styled(u"{[backgroundImageSizeRem [1 2]]}").backgroundImageSize[1] == 20);
  CHECK(styled(u"{[backgroundImageSize huge]}").backgroundImageSizeMode == 1);

  struct Case {
    const char16_t* properties;
    uint32_t flags;
    double x, y;
  };
  // A list fills two places, x and then y. A plain keyword uses up a place and leaves 0 there, so
  // [bottom 4 5] puts 4 into y and drops the 5. The unitsFrom keywords only set a flag for the
  // number behind them. An item that is neither number nor keyword is skipped: in [right "x" 2]
  // the 2 still reaches y. A later position starts again without the earlier flags, as the row
  // with centered and then 3 shows.
  const Case positions[] = {
      {u"{[backgroundImagePosition centered]}", 132, 0, 0},
      {u"{[backgroundImagePosition [3 4]]}", 0, 3, 4},
      {u"{[backgroundImagePosition [bottom 4]]}", 64, 0, 4},
      {u"{[backgroundImagePosition [bottom 4 5]]}", 64, 0, 4},
      {u"{[backgroundImagePosition [unitsFromRight 7 unitsFromBottom 8]]}", 16 | 512, 7, 8},
      {u"{[backgroundImagePosition [right \"x\" 2]]}", 2, 0, 2},
      {u"{[backgroundImagePositionRem [1 2]]}", 0, 10, 20},
      {u"{[backgroundImagePosition centered] [backgroundImagePositionPrp 3]}", 0, 3, 3},
      {u"{[backgroundImagePosition wobbly]}", 0, 0, 0},
  };
  for (const Case& c : positions) {
    INFO(u8(c.properties));
    K_nobStyle s = styled(c.properties);
    CHECK(s.backgroundImagePositionFlags == c.flags);
    CHECK(s.backgroundImagePosition[0] == c.x);
    CHECK(s.backgroundImagePosition[1] == c.y);
  }

  K_nobStyle symbol = styled(u"{[backgroundImageData logo]}");
  CHECK(backgroundImageIdentifier(symbol.backgroundImageData) == U::internSymbol(u"logo"));
  K_nobStyle drawing = styled(u"{[backgroundImageData {[width 100] [height 100] [identifier testKvg] [kvg []]}]}");
  CHECK(backgroundImageIdentifier(drawing.backgroundImageData) == U::internSymbol(u"testKvg"));
  // A map with nothing but an identifier is no drawing. It does not just fail to apply, it also
  // clears the symbol set before it.
  K_nobStyle cleared = styled(u"{[backgroundImageData logo] [backgroundImageData {[identifier x]}]}");
  CHECK(cleared.backgroundImageData.isUndefined());
  // The identifier of data that names no image is null, so a caller has to expect that.
  CHECK(backgroundImageIdentifier(styled(u"{[backgroundImageData 3]}").backgroundImageData) == nullptr);
}

TEST_CASE("Inheritance and the defaults of tags", "[dom][style]") {
  // The border of 9 is there to show what is not inherited: no row below gets it, while font
  // family, font colour and text alignment come through for each tag.
  K_nobStyle parent = styled(u"{[fontFamily \"Times\"] [fontColor \"0ff\"] [borderSize 9] [textAlign right]}");
  finishStyle(&parent);
  struct Case {
    U_symbol* tag;
    int32_t display;
    double border;
    uint8_t clip;
  };
  const Case cases[] = {{S::tx_hash_hash_text, 2, 0, 1},
                        {S::span, 2, 0, 1},
                        {S::n_link, 2, 0, 1},
                        {S::th, 7, 1, 1},
                        {S::td, 7, 1, 1},
                        {S::input, 3, 1, 1},
                        {S::canvas, 3, 0, 1},
                        {S::table, 4, 0, 0},
                        {S::tr, 6, 0, 0},
                        {S::tbody, 8, 0, 0},
                        {S::n_div, 1, 0, 1},
                        {S::kml, 1, 0, 1}};
  for (const Case& c : cases) {
    INFO(u8(c.tag->name_));
    K_nobStyle s = K_nobStyle::defaults(kAt72);
    // The last argument is the thin width for tags that have a border by default: th, td and input
    // get 1 from it here, and the input below gets 0.75. The tag also decides display and
    // clipping, and the rows, bodies and tables do not clip.
    prepareNodeStyle(&s, c.tag, &parent, S::n_div, 1);
    CHECK(s.display == c.display);
    CHECK(s.borderSize[2] == c.border);
    CHECK(s.clipContent == c.clip);
    CHECK(s.fontFamily == U::internSymbol(u"Times"));
    CHECK(s.fontColor == 0x00ffffu);
    CHECK(s.textAlign == 3);
  }
  K_nobStyle input = K_nobStyle::defaults(kAt72);
  // Both the parent record and the parent tag may be null, as for a root.
  prepareNodeStyle(&input, S::input, nullptr, nullptr, 0.75);
  CHECK(input.noTrim == 1);
  CHECK(input.textOverflow == 1);
  CHECK(input.borderSize[0] == 0.75);
  K_nobStyle selection = K_nobStyle::defaults(kAt72);
  // The parent tag matters beyond the parent's style: a span directly in an input starts with the
  // colours of a selection, which the spans above did not get.
  prepareNodeStyle(&selection, S::span, &input, S::input, 1);
  CHECK(selection.backgroundColor == 0xff4070c0u);
  CHECK(selection.fontColor == 0xffffffu);

  // A span inside a span: the inner one's font does not reach the outer's text.
  K_nobStyle inner = K_nobStyle::defaults(kAt72);
  prepareNodeStyle(&inner, S::span, &parent, S::span, 1);
  U_val own = U::read(u"{[fontFamily \"Courier\"] [fontColor \"f00\"]}");
  // The order is fixed: prepare brings in inherited values and tag defaults, the node's own
  // properties go over them, and finishing makes the font key from the outcome. Preparing after
  // applying would overwrite the node's own values.
  applyStyleProperties(own.u_.map, &inner, &parent, kAt72);
  finishStyle(&inner);
  K_nobStyle text = K_nobStyle::defaults(kAt72);
  prepareNodeStyle(&text, S::tx_hash_hash_text, &parent, S::span, 1);
  CHECK(inner.fontKey == S::Courier.get());
  CHECK(text.fontFamily == U::internSymbol(u"Times"));
  CHECK(text.fontColor == 0x00ffffu);
}

TEST_CASE("Finishing: collapsed tables, borders or backgrounds, font keys", "[dom][style]") {
  struct Case {
    const char16_t* properties;
    double border, padding;
    uint8_t hasBorderOrBackground;
  };
  // Collapsing is on by default, so a table or inline table loses border and padding in finishing
  // unless borderCollapse is false. The flag is worked out after that, hence 0 for a collapsed
  // table with a border of 3. Padding alone is no reason for the flag, a gradient type is, and a
  // transparent background is not.
  const Case cases[] = {
      {u"{[display table] [borderSize 3] [paddingSize 2]}", 0, 0, 0},
      {u"{[display inlineTable] [borderSize 3] [paddingSize 2]}", 0, 0, 0},
      {u"{[display table] [borderCollapse false] [borderSize 3] [paddingSize 2]}", 3, 2, 1},
      {u"{[borderSize 3] [paddingSize 2]}", 3, 2, 1},
      {u"{[backgroundColor \"a06\"]}", 0, 0, 1},
      {u"{[backgroundColor transparent]}", 0, 0, 0},
      {u"{[backgroundGradientType auto]}", 0, 0, 1},
  };
  for (const Case& c : cases) {
    INFO(u8(c.properties));
    K_nobStyle s = styled(c.properties);
    finishStyle(&s);
    CHECK(s.borderSize[1] == c.border);
    CHECK(s.paddingSize[3] == c.padding);
    CHECK(s.hasBorderOrBackground == c.hasBorderOrBackground);
  }
}

TEST_CASE("Which differences repaint and which make a new layer", "[dom][style]") {
  K_nobStyle base = K_nobStyle::defaults(kAt72);
  struct Case {
    const char* what;
    std::function<void(K_nobStyle&)> change;
    bool appearance, layer;
  };
  // Each row changes one field of a copy of the defaults and states both answers. Fields such as
  // minHeight, clipContent and boxSizing count for neither comparison, so a change in one of them
  // has to be noticed some other way. Transforms and the layer position ask for a layer without
  // asking for a repaint. A new field in the record should get a row here.
  const Case cases[] = {
      {"width", [](K_nobStyle& s) { s.width = 3; }, true, false},
      {"text align", [](K_nobStyle& s) { s.textAlign = 2; }, true, false},
      {"border colour", [](K_nobStyle& s) { s.borderColor[3] = 1; }, true, false},
      {"no trim", [](K_nobStyle& s) { s.noTrim = 1; }, true, false},
      {"font flag", [](K_nobStyle& s) { s.fontFlag = 1; }, true, false},
      {"min height", [](K_nobStyle& s) { s.minHeight = 4; }, false, false},
      {"clip content", [](K_nobStyle& s) { s.clipContent = 0; }, false, false},
      {"box sizing", [](K_nobStyle& s) { s.boxSizing = S::borderBox; }, false, false},
      {"layer request", [](K_nobStyle& s) { s.layerRequest = 1; }, false, false},
      {"transform angle", [](K_nobStyle& s) { s.transformAngle = 1; }, false, true},
      {"transform flag", [](K_nobStyle& s) { s.transformFlag = 1; }, false, true},
      {"layer x", [](K_nobStyle& s) { s.layerX = 0; }, false, true},
      {"image symbol", [](K_nobStyle& s) { s.backgroundImageData = U_val(S::a.get()); }, true, false},
  };
  for (const Case& c : cases) {
    INFO(c.what);
    // A fresh copy for each row, so that differences do not pile up.
    K_nobStyle changed = base;
    c.change(changed);
    CHECK(appearanceDiffers(base, changed) == c.appearance);
    CHECK(layerDiffers(base, changed) == c.layer);
  }
  CHECK_FALSE(appearanceDiffers(base, base));
  // Drawings compare by identifier and generation.
  K_nobStyle a = base, b = base;
  a.backgroundImageData = U::read(u"{[identifier d] [generation 1] [kvg []]}");
  b.backgroundImageData = U::read(u"{[identifier d] [generation 1] [kvg [1]]}");
  // The contents differ, but identifier and generation agree, and that counts as equal. A drawing
  // changed in place therefore has to get a new generation to be painted again.
  CHECK_FALSE(appearanceDiffers(a, b));
  b.backgroundImageData = U::read(u"{[identifier d] [generation 2] [kvg []]}");
  CHECK(appearanceDiffers(a, b));
  b.backgroundImageData = U_val(U::internSymbol(u"d"));
  // A symbol and a drawing with the same identifier are still different images.
  CHECK(appearanceDiffers(a, b));
}

TEST_CASE("Style numbers are held to the ranges layout can take as they are read", "[dom][style]") {
  // big is the largest int32_t, so the casts below are exact; the other two lie far beyond it and
  // reach the same limits as doubles.
  const double huge = 1e300, inf = HUGE_VAL, big = 2147483647;
  struct Case {
    const char* what;
    U_symbol* property;
    U_val value;
    std::function<double(const K_nobStyle&)> field;
    double expected;
  };
  auto width = [](const K_nobStyle& s) { return s.width; };
  auto height = [](const K_nobStyle& s) { return s.height; };
  auto font = [](const K_nobStyle& s) { return s.fontSize; };
  auto padding = [](const K_nobStyle& s) { return s.paddingSize[0]; };
  // Looks at side 3 because the list below carries its oversized number as the fourth item, after
  // three ordinary ones. The spacing function reads index 1 for the same reason.
  auto margin = [](const K_nobStyle& s) { return s.marginSize[3]; };
  auto spacing = [](const K_nobStyle& s) { return s.borderSpacing[1]; };
  // clang-format off
  const Case cases[] = {
      {"a whole number past any page", S::width.get(), U_val(int32_t(big)), width, K_style::kMaxLength},
      {"1e300", S::height.get(), U_val(huge), height, K_style::kMaxLength},
      {"-inf", S::width.get(), U_val(-inf), width, K_style::kMinLength},
      {"inf in rem", S::heightRem.get(), U_val(inf), height, K_style::kMaxLength},
      {"1e300 in device pixels", S::widthRemp.get(), U_val(huge), width, K_style::kMaxLength},
      {"a fraction past its code", S::widthFraction.get(), U_val(huge), width,
       K_style::kFractionBase + K_style::kMaxFraction},
      {"a negative fraction", S::widthFraction.get(), U_val(-big), width, K_style::kFractionBase},
      {"a difference past its code", S::widthDifference.get(), U_val(big), width,
       K_style::kDifferenceBase + K_style::kMaxDifference},
      {"a negative difference", S::heightDifferenceRem.get(), U_val(-huge), height, K_style::kDifferenceBase},
      {"a font size of 1e300", S::fontSize.get(), U_val(huge), font, K_style::kMaxFontSize},
      {"a negative font size", S::fontSizeRem.get(), U_val(-inf), font, 0},
      {"a font fraction of the parent's", S::fontSizeFraction.get(), U_val(big), font, K_style::kMaxFontSize},
      {"padding", S::paddingSize.get(), U_val(int32_t(big)), padding, K_style::kMaxLength},
      {"margins in a list", S::marginSize.get(), U::read(u"[1 2 3 -1.0e300]"), margin, K_style::kMinLength},
      {"border spacing", S::borderSpacing.get(), U::read(u"[0 1.0e300]"), spacing, K_style::kMaxLength},
      {"an ordinary length stays", S::width.get(), U_val(120.5), width, 120.5},
      {"an ordinary fraction stays", S::widthFraction.get(), U_val(0.25), width, K_style::kFractionBase + 0.25},
  };
  // clang-format on
  K_nobStyle parent = K_nobStyle::defaults(kAt72);
  for (const Case& c : cases) {
    INFO(c.what);
    K_nobStyle style = K_nobStyle::defaults(kAt72);
    U_val map = U_val::newMap({U_val(c.property), c.value});
    // The parent is needed for the row with the font fraction, which has no effect at the root.
    // Limits matter most for the coded values: a fraction of 1e300 added to its negative base
    // would come out as a huge positive number and read as a plain length.
    applyStyleProperties(map.u_.map, &style, &parent, kAt72);
    CHECK(c.field(style) == Approx(c.expected));
  }
  SECTION("NaN is no number and changes nothing") {
    // One property of each kind, a length, a fraction, a font size and a difference, since each
    // takes its own way from the value to the field.
    for (U_symbol* property : {S::width.get(), S::widthFraction.get(), S::fontSize.get(), S::heightDifference.get()}) {
      K_nobStyle style = K_nobStyle::defaults(kAt72), before = style;
      U_val map = U_val::newMap({U_val(property), U_val(std::nan(""))});
      applyStyleProperties(map.u_.map, &style, &parent, kAt72);
      // NaN is unequal to everything, itself included, so one that had slipped into the record
      // would fail these comparisons.
      CHECK(style.width == before.width);
      CHECK(style.height == before.height);
      CHECK(style.fontSize == before.fontSize);
    }
  }
}
