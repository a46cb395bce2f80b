// The style properties: one table row per property name (in the order of the
// property index) saying which field of K_nobStyle it sets and in which unit,
// and the rules that turn a value into that field. A value of a kind a
// property does not take, or a symbol it does not know, changes nothing.
#include <algorithm>
#include <cmath>

#include "k/dom/k_nob_style.h"
#include "k/pixmap/k_argb.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

namespace {

enum class Field : uint8_t {
  Width,
  Height,
  MinHeight,
  LineHeight,
  FontSize,
  BorderRadius,
  MarginSize,
  BorderSize,
  PaddingSize,
  InnerBorderSize,
  BorderSpacing,
  BackgroundImageSize,
  BackgroundImagePosition,
  BackgroundImageData,
  TextAlign,
  VerticalAlign,
  Leading,
  Display,
  TextOverflow,
  InlineBlockOverflow,
  BoxSizing,
  FontFamily,
  FontStyle,
  FontWeight,
  FontColor,
  BackgroundColor,
  BackgroundGradientColor,
  BackgroundGradientType,
  BorderColor,
  InnerBorderColor,
  BorderStyle,
  BorderCollapse,
  ClipContent,
  NoTrim,
  BackgroundUnderTransparencyConstant,
};

// The suffix of a property name. Difference* take the containing size minus
// a length in the unit after Difference.
enum class Unit : uint8_t {
  Points,
  Rem,
  Remp,
  Prp,
  Fraction,
  Difference,
  DifferenceRem,
  DifferenceRemp,
  DifferencePrp,
  ShrinkToFit,
};

struct PropertyRow {
  const U_symbolConstant* name;
  Field field;
  Unit unit;
};

using F = Field;
using N = Unit;

const PropertyRow kProperties[] = {
    {&S::textAlign, F::TextAlign, N::Points},
    {&S::width, F::Width, N::Points},
    {&S::widthFraction, F::Width, N::Fraction},
    {&S::verticalAlign, F::VerticalAlign, N::Points},
    {&S::leading, F::Leading, N::Points},
    {&S::lineHeight, F::LineHeight, N::Points},
    {&S::lineHeightFraction, F::LineHeight, N::Fraction},
    {&S::lineHeightRem, F::LineHeight, N::Rem},
    {&S::fontFamily, F::FontFamily, N::Points},
    {&S::fontStyle, F::FontStyle, N::Points},
    {&S::fontWeight, F::FontWeight, N::Points},
    {&S::fontSize, F::FontSize, N::Points},
    {&S::fontSizeRem, F::FontSize, N::Rem},
    {&S::fontSizeFraction, F::FontSize, N::Fraction},
    {&S::borderCollapse, F::BorderCollapse, N::Points},
    {&S::borderSpacing, F::BorderSpacing, N::Points},
    {&S::display, F::Display, N::Points},
    {&S::fontColor, F::FontColor, N::Points},
    {&S::backgroundColor, F::BackgroundColor, N::Points},
    {&S::backgroundGradientColor, F::BackgroundGradientColor, N::Points},
    {&S::backgroundGradientType, F::BackgroundGradientType, N::Points},
    {&S::borderColor, F::BorderColor, N::Points},
    {&S::borderRadius, F::BorderRadius, N::Points},
    {&S::borderRadiusRem, F::BorderRadius, N::Rem},
    {&S::borderRadiusFraction, F::BorderRadius, N::Fraction},
    {&S::borderStyle, F::BorderStyle, N::Points},
    {&S::widthRem, F::Width, N::Rem},
    {&S::widthShrinkToFit, F::Width, N::ShrinkToFit},
    {&S::height, F::Height, N::Points},
    {&S::heightFraction, F::Height, N::Fraction},
    {&S::heightRem, F::Height, N::Rem},
    {&S::heightShrinkToFit, F::Height, N::ShrinkToFit},
    {&S::borderSize, F::BorderSize, N::Points},
    {&S::borderSizeRem, F::BorderSize, N::Rem},
    {&S::paddingSize, F::PaddingSize, N::Points},
    {&S::paddingSizeRem, F::PaddingSize, N::Rem},
    {&S::marginSize, F::MarginSize, N::Points},
    {&S::marginSizeRem, F::MarginSize, N::Rem},
    {&S::boxSizing, F::BoxSizing, N::Points},
    {&S::lineHeightRemp, F::LineHeight, N::Remp},
    {&S::fontSizeRemp, F::FontSize, N::Remp},
    {&S::borderRadiusRemp, F::BorderRadius, N::Remp},
    {&S::widthRemp, F::Width, N::Remp},
    {&S::heightRemp, F::Height, N::Remp},
    {&S::borderSizeRemp, F::BorderSize, N::Remp},
    {&S::paddingSizeRemp, F::PaddingSize, N::Remp},
    {&S::marginSizeRemp, F::MarginSize, N::Remp},
    {&S::lineHeightPrp, F::LineHeight, N::Prp},
    {&S::fontSizePrp, F::FontSize, N::Prp},
    {&S::borderRadiusPrp, F::BorderRadius, N::Prp},
    {&S::widthPrp, F::Width, N::Prp},
    {&S::heightPrp, F::Height, N::Prp},
    {&S::borderSizePrp, F::BorderSize, N::Prp},
    {&S::paddingSizePrp, F::PaddingSize, N::Prp},
    {&S::marginSizePrp, F::MarginSize, N::Prp},
    {&S::borderSpacingPrp, F::BorderSpacing, N::Prp},
    {&S::borderSpacingRemp, F::BorderSpacing, N::Remp},
    {&S::borderSpacingRem, F::BorderSpacing, N::Rem},
    {&S::widthDifference, F::Width, N::Difference},
    {&S::heightDifference, F::Height, N::Difference},
    {&S::widthDifferenceRemp, F::Width, N::DifferenceRemp},
    {&S::heightDifferenceRemp, F::Height, N::DifferenceRemp},
    {&S::widthDifferenceRem, F::Width, N::DifferenceRem},
    {&S::heightDifferenceRem, F::Height, N::DifferenceRem},
    {&S::widthDifferencePrp, F::Width, N::DifferencePrp},
    {&S::heightDifferencePrp, F::Height, N::DifferencePrp},
    {&S::textOverflow, F::TextOverflow, N::Points},
    {&S::backgroundUnderTransparencyConstant, F::BackgroundUnderTransparencyConstant, N::Points},
    {&S::inlineBlockOverflow, F::InlineBlockOverflow, N::Points},
    {&S::clipContent, F::ClipContent, N::Points},
    {&S::innerBorderSizePrp, F::InnerBorderSize, N::Prp},
    {&S::innerBorderSizeRemp, F::InnerBorderSize, N::Remp},
    {&S::innerBorderColor, F::InnerBorderColor, N::Points},
    {&S::noTrim, F::NoTrim, N::Points},
    {&S::minHeight, F::MinHeight, N::Points},
    {&S::minHeightFraction, F::MinHeight, N::Fraction},
    {&S::minHeightRem, F::MinHeight, N::Rem},
    {&S::minHeightRemp, F::MinHeight, N::Remp},
    {&S::minHeightPrp, F::MinHeight, N::Prp},
    {&S::backgroundImageSize, F::BackgroundImageSize, N::Points},
    {&S::backgroundImageSizeFraction, F::BackgroundImageSize, N::Fraction},
    {&S::backgroundImageSizePrp, F::BackgroundImageSize, N::Prp},
    {&S::backgroundImageSizeRem, F::BackgroundImageSize, N::Rem},
    {&S::backgroundImageSizeRemp, F::BackgroundImageSize, N::Remp},
    {&S::backgroundImageData, F::BackgroundImageData, N::Points},
    {&S::backgroundImagePosition, F::BackgroundImagePosition, N::Points},
    {&S::backgroundImagePositionPrp, F::BackgroundImagePosition, N::Prp},
    {&S::backgroundImagePositionRem, F::BackgroundImagePosition, N::Rem},
    {&S::backgroundImagePositionRemp, F::BackgroundImagePosition, N::Remp},
    {&S::innerBorderSize, F::InnerBorderSize, N::Points},
    {&S::innerBorderSizeRem, F::InnerBorderSize, N::Rem},
};

constexpr int kNumProperties = sizeof kProperties / sizeof kProperties[0];
static_assert(kNumProperties == 91, "the property index has 91 entries");

// The symbols a keyword property takes, with the value each stores.
struct Keyword {
  const U_symbolConstant* name;
  int32_t value;
};

const Keyword kTextAligns[] = {{&S::left, 1}, {&S::center, 2}, {&S::right, 3}};
const Keyword kVerticalAligns[] = {{&S::top, 1}, {&S::middle, 2}, {&S::baseline, 3}, {&S::bottom, 4}};
const Keyword kLeadings[] = {{&S::above, 1}, {&S::below, 2}, {&S::splitEvenly, 3}};
const Keyword kDisplays[] = {{&S::block, 1},     {&S::n_inline, 2},      {&S::inlineBlock, 3},
                             {&S::table, 4},     {&S::inlineTable, 5},   {&S::tableRow, 6},
                             {&S::tableCell, 7}, {&S::tableRowGroup, 8}, {&S::tableCaption, 9}};
const Keyword kOverflows[] = {{&S::clip, 1}, {&S::wrap, 2}};
const Keyword kGradientTypes[] = {{&S::none, -1},     {&S::leftToRight, 0},    {&S::topToBottom, 1}, {&S::n_auto, 2},
                                  {&S::lightAuto, 3}, {&S::horizontalAuto, 4}, {&S::verticalAuto, 5}};
const Keyword kBoxSizings[] = {{&S::borderBox, 0}, {&S::contentBox, 0}, {&S::marginBox, 0}};
const Keyword kFontStyles[] = {{&S::normal, 0}, {&S::italic, 0}, {&S::oblique, 0}};
const Keyword kFontWeights[] = {{&S::normal, 0}, {&S::bold, 0}, {&S::light, 0}};
const Keyword kImageSizeModes[] = {{&S::contain, 1}, {&S::cover, 2}, {&S::n_auto, 3}};
const Keyword kPositions[] = {{&S::left, 0},
                              {&S::top, 0},
                              {&S::right, K_style::PositionRight},
                              {&S::centeredHorizontally, K_style::PositionCenteredHorizontally},
                              {&S::unitsFromLeft, K_style::PositionUnitsFromLeft},
                              {&S::unitsFromRight, K_style::PositionUnitsFromRight},
                              {&S::bottom, K_style::PositionBottom},
                              {&S::centeredVertically, K_style::PositionCenteredVertically},
                              {&S::unitsFromTop, K_style::PositionUnitsFromTop},
                              {&S::unitsFromBottom, K_style::PositionUnitsFromBottom},
                              {&S::centered, K_style::PositionCentered}};

template <size_t N>
bool findKeyword(const Keyword (&table)[N], const U_val& v, int32_t* out) {
  if (!v.isSymbol()) return false;
  for (const Keyword& k : table)
    if (k.name->get() == v.u_.sym) {
      *out = k.value;
      return true;
    }
  return false;
}

struct Context {
  K_nobStyle* style;
  const K_nobStyle* parent;
  const K_styleUnits& units;
};

// round(v) = floor(v + 0.5), in device pixels and back.
double toWholePixels(double points, double pixelsPerInch) {
  double scale = pixelsPerInch / 72;
  if (!(scale > 0)) return points;
  return std::floor(points * scale + 0.5) / scale;
}

// The number held to [lo, hi] (infinities to the nearer end); false for a
// value that is no number, NaN included.
bool numberWithin(const U_val& v, double lo, double hi, double* out) {
  double x = 0;
  if (v.doublePermissive(&x) != Ok || std::isnan(x)) return false;
  *out = std::clamp(x, lo, hi);
  return true;
}

// A number in the unit (Points, Rem, Remp, Prp; the Difference units use
// their length unit), held to the lengths layout can take; false for a
// value that is not a number.
bool lengthOf(const U_val& v, Unit unit, const K_styleUnits& units, double* out) {
  double x = 0;
  if (!numberWithin(v, -HUGE_VAL, HUGE_VAL, &x)) return false;
  double length = x;
  switch (unit) {
    case Unit::Rem:
    case Unit::DifferenceRem: length = x * units.emToPoints; break;
    case Unit::Remp:
    case Unit::DifferenceRemp: length = toWholePixels(x * units.emToPoints, units.pixelsPerInch); break;
    case Unit::Prp:
    case Unit::DifferencePrp: length = toWholePixels(x, units.pixelsPerInch); break;
    default: break;
  }
  if (std::isnan(length)) return false;  // inf times a zero em
  *out = std::clamp(length, K_style::kMinLength, K_style::kMaxLength);
  return true;
}

// An element of a side or spacing list: a number in the unit, or thin.
bool sideLength(const U_val& v, Unit unit, const K_styleUnits& units, double* out) {
  if (v.isSymbol() && v.u_.sym == S::thin.get()) {
    *out = units.thinWidth;
    return true;
  }
  return lengthOf(v, unit, units, out);
}

// The shorthand of four-side values: [a] all, [a b] top/bottom a and
// right/left b, [a b c] top a, right/left b, bottom c, [a b c d] each.
template <class T>
void spreadFourSides(T (&sides)[4], const T* got, int n) {
  switch (n) {
    case 1: sides[0] = sides[1] = sides[2] = sides[3] = got[0]; break;
    case 2: sides[0] = sides[2] = got[0], sides[1] = sides[3] = got[1]; break;
    case 3: sides[0] = got[0], sides[1] = sides[3] = got[1], sides[2] = got[2]; break;
    case 4:
      for (int i = 0; i < 4; ++i) sides[i] = got[i];
      break;
    default: break;
  }
}

// Up to max elements of a value (itself when not an array) that the reader
// takes; the first must be taken, a later one that is not ends the list.
template <class T, class Reader>
int readList(const U_val& v, int max, T* got, Reader read) {
  if (!v.isArray()) return read(v, &got[0]) ? 1 : 0;
  U_array* a = v.u_.array;
  int n = 0;
  for (uint32_t i = 0; i < a->length() && n < max; ++i) {
    if (!read(a->valAtIndex(i), &got[n])) break;
    ++n;
  }
  return n;
}

void setFourSides(double (&sides)[4], const U_val& v, Unit unit, const K_styleUnits& units) {
  double got[4];
  int n = readList(v, 4, got, [&](const U_val& e, double* out) { return sideLength(e, unit, units, out); });
  spreadFourSides(sides, got, n);
}

void setTwoValues(double (&pair)[2], const U_val& v, Unit unit, const K_styleUnits& units, bool thin) {
  double got[2];
  auto read = [&](const U_val& e, double* out) {
    return thin ? sideLength(e, unit, units, out) : lengthOf(e, unit, units, out);
  };
  int n = readList(v, 2, got, read);
  if (n == 1) pair[0] = pair[1] = got[0];
  if (n == 2) pair[0] = got[0], pair[1] = got[1];
}

bool isText(const U_val& v) { return v.isWcs() || (v.isArray() && v.u_.array->isString()); }

// A colour text or a number; false for any other value.
bool colourOf(const U_val& v, bool alpha, uint32_t* out) {
  if (isText(v)) {
    const char16_t* text = v.getWcsPermissive();
    int status = alpha ? argbFromHexText(out, text) : rgbFromHexText(out, text);
    if (status != Ok) *out = alpha ? 0xFF808080u : 0x808080u;
    return true;
  }
  double x = 0;
  if (v.doublePermissive(&x) != Ok) return false;
  *out = alpha ? grayArgbFromUnit(x) : grayRgbFromUnit(x);
  return true;
}

double* encodedField(K_nobStyle* s, Field f) {
  switch (f) {
    case Field::Width: return &s->width;
    case Field::Height: return &s->height;
    case Field::MinHeight: return &s->minHeight;
    case Field::LineHeight: return &s->lineHeight;
    case Field::BorderRadius: return &s->borderRadius;
    default: return nullptr;
  }
}

double (*sideField(K_nobStyle* s, Field f))[4] {
  switch (f) {
    case Field::MarginSize: return &s->marginSize;
    case Field::BorderSize: return &s->borderSize;
    case Field::PaddingSize: return &s->paddingSize;
    case Field::InnerBorderSize: return &s->innerBorderSize;
    default: return nullptr;
  }
}

// The width and height families, and the unit variants of the other encoded
// lengths and of fontSize, ignore inherit.
bool acceptsInherit(const PropertyRow& row) {
  if (row.field == Field::Width || row.field == Field::Height) return false;
  bool variantsRefuse = row.field == Field::LineHeight || row.field == Field::FontSize ||
                        row.field == Field::BorderRadius || row.field == Field::MinHeight;
  return !(variantsRefuse && row.unit != Unit::Points);
}

void inheritField(Field f, K_nobStyle* s, const K_nobStyle& p) {
  if (double* d = encodedField(s, f)) {
    *d = *encodedField(const_cast<K_nobStyle*>(&p), f);
    return;
  }
  if (auto sides = sideField(s, f)) {
    for (int i = 0; i < 4; ++i) (*sides)[i] = (*sideField(const_cast<K_nobStyle*>(&p), f))[i];
    return;
  }
  switch (f) {
    case Field::FontSize: s->fontSize = p.fontSize; break;
    case Field::BorderSpacing:
      s->borderSpacing[0] = p.borderSpacing[0], s->borderSpacing[1] = p.borderSpacing[1];
      break;
    case Field::BackgroundImageSize:
      s->backgroundImageSize[0] = p.backgroundImageSize[0], s->backgroundImageSize[1] = p.backgroundImageSize[1];
      s->backgroundImageSizeMode = p.backgroundImageSizeMode;
      break;
    case Field::BackgroundImagePosition:
      s->backgroundImagePosition[0] = p.backgroundImagePosition[0];
      s->backgroundImagePosition[1] = p.backgroundImagePosition[1];
      s->backgroundImagePositionFlags = p.backgroundImagePositionFlags;
      break;
    case Field::BackgroundImageData: s->backgroundImageData = p.backgroundImageData; break;
    case Field::TextAlign: s->textAlign = p.textAlign; break;
    case Field::VerticalAlign: s->verticalAlign = p.verticalAlign; break;
    case Field::Leading: s->leading = p.leading; break;
    case Field::Display: s->display = p.display; break;
    case Field::TextOverflow: s->textOverflow = p.textOverflow; break;
    case Field::InlineBlockOverflow: s->inlineBlockOverflow = p.inlineBlockOverflow; break;
    case Field::BoxSizing: s->boxSizing = p.boxSizing; break;
    case Field::FontFamily: s->fontFamily = p.fontFamily; break;
    case Field::FontStyle: s->fontStyle = p.fontStyle; break;
    case Field::FontWeight: s->fontWeight = p.fontWeight; break;
    case Field::FontColor: s->fontColor = p.fontColor; break;
    case Field::BackgroundColor: s->backgroundColor = p.backgroundColor; break;
    case Field::BackgroundGradientColor: s->backgroundGradientColor = p.backgroundGradientColor; break;
    case Field::BackgroundGradientType: s->backgroundGradientType = p.backgroundGradientType; break;
    case Field::BorderColor:
      for (int i = 0; i < 4; ++i) s->borderColor[i] = p.borderColor[i];
      break;
    case Field::InnerBorderColor:
      for (int i = 0; i < 4; ++i) s->innerBorderColor[i] = p.innerBorderColor[i];
      break;
    case Field::BorderStyle: s->borderStyle = p.borderStyle; break;
    case Field::BorderCollapse: s->borderCollapse = p.borderCollapse; break;
    case Field::ClipContent: s->clipContent = p.clipContent; break;
    case Field::NoTrim: s->noTrim = p.noTrim; break;
    case Field::BackgroundUnderTransparencyConstant:
      s->backgroundUnderTransparencyConstant = p.backgroundUnderTransparencyConstant;
      break;
    default: break;
  }
}

void setEncodedLength(double* field, const U_val& v, Unit unit, const K_styleUnits& units) {
  double x = 0;
  switch (unit) {
    case Unit::ShrinkToFit:
      if (v.isTruthy()) *field = K_style::kShrinkToFit;
      return;
    case Unit::Fraction:
      if (numberWithin(v, 0, K_style::kMaxFraction, &x)) *field = x + K_style::kFractionBase;
      return;
    case Unit::Difference:
    case Unit::DifferenceRem:
    case Unit::DifferenceRemp:
    case Unit::DifferencePrp:
      if (lengthOf(v, unit, units, &x)) *field = std::clamp(x, 0.0, K_style::kMaxDifference) + K_style::kDifferenceBase;
      return;
    default:
      if (lengthOf(v, unit, units, &x)) *field = x;
      return;
  }
}

// Letters D 1, P 2, S 3, A 4, T 5 (either case), others 0; an empty text is
// "Z"; fewer than four letters repeat like the four-side shorthand.
void setBorderStyle(K_nobStyle* s, const U_val& v) {
  if (!isText(v)) return;
  const char16_t* text = v.getWcsPermissive();
  uint32_t got[4];
  int n = 0;
  for (; n < 4 && text[n]; ++n) {
    switch (text[n] | 0x20) {
      case u'd': got[n] = 1; break;
      case u'p': got[n] = 2; break;
      case u's': got[n] = 3; break;
      case u'a': got[n] = 4; break;
      case u't': got[n] = 5; break;
      default: got[n] = 0; break;
    }
  }
  if (n == 0) got[n++] = 0;
  uint32_t sides[4];
  // Three letters x y z mean x y z y.
  spreadFourSides(sides, got, n);
  s->borderStyle = sides[0] | sides[1] << 8 | sides[2] << 16 | sides[3] << 24;
}

void setImageSize(K_nobStyle* s, const U_val& v, Unit unit, const K_styleUnits& units) {
  int32_t mode = 0;
  if (v.isSymbol()) {
    if (!findKeyword(kImageSizeModes, v, &mode)) return;
    s->backgroundImageSizeMode = mode;
    s->backgroundImageSize[0] = s->backgroundImageSize[1] = 0;
    return;
  }
  if (!v.isNumber() && !v.isArray()) return;
  bool fraction = unit == Unit::Fraction;
  s->backgroundImageSizeMode = fraction ? 5 : 4;
  s->backgroundImageSize[0] = s->backgroundImageSize[1] = 0;
  setTwoValues(s->backgroundImageSize, v, fraction ? Unit::Points : unit, units, false);
}

// Position symbols add their bits; a number is x when it comes first or after
// a horizontal units symbol, else y (and then the last one taken).
void setImagePosition(K_nobStyle* s, const U_val& v) {
  int32_t bits = 0;
  if (v.isSymbol()) {
    findKeyword(kPositions, v, &bits);
    s->backgroundImagePositionFlags = static_cast<uint32_t>(bits);
    s->backgroundImagePosition[0] = s->backgroundImagePosition[1] = 0;
    return;
  }
  if (!v.isArray()) return;
  U_array* a = v.u_.array;
  uint32_t flags = 0;
  double position[2] = {0, 0};
  int taken = 0;
  bool horizontalExpected = false;
  for (uint32_t i = 0; i < a->length(); ++i) {
    U_val e = a->valAtIndex(i);
    double x = 0;
    if (e.isSymbol()) {
      if (findKeyword(kPositions, e, &bits)) flags |= static_cast<uint32_t>(bits);
      if (e.u_.sym == S::unitsFromLeft.get() || e.u_.sym == S::unitsFromRight.get()) horizontalExpected = true;
    } else if (taken < 2 && numberWithin(e, -K_style::kMaxLength, K_style::kMaxLength, &x)) {
      if (taken == 1) {
        position[1] = x, taken = 2;
      } else if (i == 0 || horizontalExpected) {
        position[0] = x, taken = 1;
      } else {
        position[1] = x, taken = 2;
      }
    }
  }
  s->backgroundImagePositionFlags = flags;
  s->backgroundImagePosition[0] = position[0];
  s->backgroundImagePosition[1] = position[1];
}

void applyProperty(const PropertyRow& row, const U_val& v, const Context& c) {
  K_nobStyle* s = c.style;
  if (v.isSymbol() && v.u_.sym == S::inherit.get()) {
    if (acceptsInherit(row) && c.parent) inheritField(row.field, s, *c.parent);
    return;
  }
  if (double* field = encodedField(s, row.field)) return setEncodedLength(field, v, row.unit, c.units);
  if (auto sides = sideField(s, row.field)) return setFourSides(*sides, v, row.unit, c.units);
  int32_t k = 0;
  uint32_t colour = 0;
  switch (row.field) {
    case Field::FontSize:
      if (row.unit == Unit::Fraction) {
        double x = 0;
        if (c.parent && numberWithin(v, 0, K_style::kMaxFraction, &x))
          s->fontSize = std::clamp(x * c.parent->fontSize, 0.0, K_style::kMaxFontSize);
      } else {
        double size = 0;
        if (lengthOf(v, row.unit, c.units, &size)) s->fontSize = std::clamp(size, 0.0, K_style::kMaxFontSize);
      }
      break;
    case Field::BorderSpacing: setTwoValues(s->borderSpacing, v, row.unit, c.units, true); break;
    case Field::BackgroundImageSize: setImageSize(s, v, row.unit, c.units); break;
    case Field::BackgroundImagePosition:
      if (row.unit == Unit::Points) {
        setImagePosition(s, v);
      } else if (v.isNumber() || v.isArray()) {
        s->backgroundImagePositionFlags = 0;
        setTwoValues(s->backgroundImagePosition, v, row.unit, c.units, false);
      }
      break;
    case Field::BackgroundImageData:
      if (v.isSymbol() || (v.isMap() && v.u_.map->arrayAtKey(S::kvg.get()))) s->backgroundImageData = v;
      else s->backgroundImageData = U_val();
      break;
    case Field::TextAlign:
      if (findKeyword(kTextAligns, v, &k)) s->textAlign = k;
      break;
    case Field::VerticalAlign:
      if (findKeyword(kVerticalAligns, v, &k)) s->verticalAlign = k;
      break;
    case Field::Leading:
      if (findKeyword(kLeadings, v, &k)) s->leading = k;
      break;
    case Field::Display:
      if (findKeyword(kDisplays, v, &k)) s->display = k;
      break;
    case Field::TextOverflow:
      if (findKeyword(kOverflows, v, &k)) s->textOverflow = k;
      break;
    case Field::InlineBlockOverflow:
      if (findKeyword(kOverflows, v, &k)) s->inlineBlockOverflow = k;
      break;
    case Field::BackgroundGradientType:
      if (findKeyword(kGradientTypes, v, &k)) s->backgroundGradientType = k;
      break;
    case Field::BoxSizing:
      if (findKeyword(kBoxSizings, v, &k)) s->boxSizing = v.u_.sym;
      break;
    case Field::FontStyle:
      if (findKeyword(kFontStyles, v, &k)) s->fontStyle = v.u_.sym;
      break;
    case Field::FontWeight:
      if (findKeyword(kFontWeights, v, &k)) s->fontWeight = v.u_.sym;
      break;
    case Field::FontFamily:
      if (isText(v)) s->fontFamily = U::internSymbol(v.getWcsPermissive());
      break;
    case Field::FontColor:
      if (colourOf(v, false, &colour)) s->fontColor = colour;
      break;
    case Field::BackgroundColor:
    case Field::BackgroundGradientColor: {
      uint32_t* field = row.field == Field::BackgroundColor ? &s->backgroundColor : &s->backgroundGradientColor;
      if (v.isSymbol() && v.u_.sym == S::transparent.get()) *field = 0;
      else if (colourOf(v, true, &colour)) *field = colour;
      break;
    }
    case Field::BorderColor:
    case Field::InnerBorderColor: {
      uint32_t got[4];
      int n = readList(v, 4, got, [](const U_val& e, uint32_t* out) { return colourOf(e, false, out); });
      spreadFourSides(row.field == Field::BorderColor ? s->borderColor : s->innerBorderColor, got, n);
      break;
    }
    case Field::BorderStyle: setBorderStyle(s, v); break;
    case Field::BorderCollapse:
    case Field::ClipContent:
    case Field::NoTrim: {
      if (v.isSymbol()) break;
      uint8_t truth = v.isTruthy() ? 1 : 0;
      if (row.field == Field::BorderCollapse) s->borderCollapse = truth;
      if (row.field == Field::ClipContent) s->clipContent = truth;
      if (row.field == Field::NoTrim) s->noTrim = truth;
      break;
    }
    case Field::BackgroundUnderTransparencyConstant:
      if (v.isBool()) s->backgroundUnderTransparencyConstant = v.u_.b ? 1 : 0;
      break;
    default: break;
  }
}

// Property symbol -> position in kProperties; made on first use, kept.
const U_map* propertyIndex() {
  static U_map* index = [] {
    U_map* m = new U_map;
    for (int i = 0; i < kNumProperties; ++i) m->setAtKey(kProperties[i].name->get(), U_val(i));
    return m;
  }();
  return index;
}

}  // namespace

int stylePropertyCount() { return kNumProperties; }

U_symbol* stylePropertyName(int index) {
  return index >= 0 && index < kNumProperties ? kProperties[index].name->get() : nullptr;
}

int stylePropertyIndex(U_symbol* name) {
  int32_t i = -1;
  if (!name || propertyIndex()->intAtKeyPermissive(name, &i) != Ok) return -1;
  return i;
}

void applyStyleProperties(const U_map* properties, K_nobStyle* style, const K_nobStyle* parent,
                          const K_styleUnits& units) {
  if (!properties || !style) return;
  Context c{style, parent, units};
  for (U_mapIterator it = properties->begin(); !it.atEnd(); it.next()) {
    U_val key = it.getKey();
    int i = key.isSymbol() ? stylePropertyIndex(key.u_.sym) : -1;
    if (i >= 0) applyProperty(kProperties[i], it.getValue(), c);
  }
}
