// K_nobStyle: the computed style record of a layout node, and the steps that
// build it: the default record of a unit context, inheritance and tag
// defaults (prepareNodeStyle), the style properties of a rule or a style map
// (applyStyleProperties, k_style_properties.cpp), and the derived fields
// (finishStyle). Also the comparisons the style pass uses to find what must
// be painted again.
//
// Lengths are points (1/72 inch). The encoded lengths (width, height,
// minHeight, lineHeight, borderRadius): 0 or more a length; -2000 to -1000
// the fraction value + 2000 of the containing size; -14000 to -4000 the
// containing size minus (value + 14000); -3000 shrink to fit; anything else
// behaves like shrink to fit. Four-side fields are top, right, bottom, left.
// Records are copied by value; the background image value is shared.
#pragma once

#include <cstdint>

#include "u/value/u_val.h"

// What the conversions of a render read from its renderer.
struct K_styleUnits {
  double emToPoints = 10;
  double pixelsPerInch = 72;
  // The thinnest line the device draws well, in points.
  double thinWidth = 1;

  // The context of a device: thin is ceil(pixelsPerInch / 300) device pixels.
  static K_styleUnits forDevice(double emToPoints, double pixelsPerInch);
};

namespace K_style {
// Encoded-length codes.
constexpr double kFractionBase = -2000;
constexpr double kDifferenceBase = -14000;
constexpr double kShrinkToFit = -3000;

// The ranges style numbers are held to as they are read (a sheet or a
// script's rule may say 2147483647, 1e300 or -inf): lengths in points, far
// beyond any page or screen yet small enough that layout's sums and paint's
// device pixels stay within 32 bits; the negative end keeps clear of the
// encoded-length codes above. Fractions and differences keep to the ranges
// their codes hold, font sizes to what a font can be drawn at. NaN is no
// number and changes nothing.
constexpr double kMinLength = -500;
constexpr double kMaxLength = 10000;
constexpr double kMaxFraction = 1000;
constexpr double kMaxDifference = 10000;
constexpr double kMaxFontSize = 1000;

enum Display : int32_t {
  DisplayBlock = 1,
  DisplayInline = 2,
  DisplayInlineBlock = 3,
  DisplayTable = 4,
  DisplayInlineTable = 5,
  DisplayTableRow = 6,
  DisplayTableCell = 7,
  DisplayTableRowGroup = 8,
  DisplayTableCaption = 9,
};

// Background image position flags (no horizontal bit: points from the left;
// no vertical bit: points from the top).
enum PositionFlags : uint32_t {
  PositionRight = 2,
  PositionCenteredHorizontally = 4,
  PositionUnitsFromLeft = 8,
  PositionUnitsFromRight = 16,
  PositionBottom = 64,
  PositionCenteredVertically = 128,
  PositionUnitsFromTop = 256,
  PositionUnitsFromBottom = 512,
  PositionCentered = 132,
};

// Whether an encoded length is a fraction or a difference of the containing size.
// A width no rule set, left to the layout (table cells): neither a length,
// nor a fraction, nor a difference.
constexpr double kAutomaticWidth = -1;
inline bool isFraction(double v) { return v >= kFractionBase && v <= kFractionBase + 1000; }
inline bool isDifference(double v) { return v >= kDifferenceBase && v <= kDifferenceBase + 10000; }

// One border-style byte per side, top in the lowest byte: D 1, P 2, S 3, A 4,
// T 5, other letters 0.
inline uint32_t borderStyleSide(uint32_t styles, int side) { return (styles >> (8 * side)) & 0xFF; }
}  // namespace K_style

struct K_nobStyle {
  // First: every pass over the tree asks it of each node.
  int32_t display = K_style::DisplayBlock;
  double width = -1999;
  double height = K_style::kShrinkToFit;
  // The layer group: two reals no property sets (unset), and the parameters a
  // layer is made with.
  double layerX = -10000000000.0;
  double layerY = -10000000000.0;
  double transformAngle = 0;
  double transformScale = 1.0;
  double minHeight = 0;
  double backgroundImageSize[2] = {0, 0};
  double backgroundImagePosition[2] = {0, 0};
  U_val backgroundImageData;
  U_symbol* backgroundImageRepeat = nullptr;  // always noRepeat
  // 1 contain, 2 cover, 3 auto, 4 explicit size, 5 fraction of the box.
  int32_t backgroundImageSizeMode = 1;
  uint32_t backgroundImagePositionFlags = 0;
  U_symbol* backgroundImageOrigin = nullptr;  // always contentBox
  double marginSize[4] = {0, 0, 0, 0};
  double borderSize[4] = {0, 0, 0, 0};
  double innerBorderSize[4] = {0, 0, 0, 0};
  double paddingSize[4] = {0, 0, 0, 0};
  uint32_t borderColor[4] = {0, 0, 0, 0};       // 24-bit
  uint32_t innerBorderColor[4] = {0, 0, 0, 0};  // 24-bit
  double borderSpacing[2] = {0, 0};             // horizontal, vertical
  double lineHeight = -1999;
  double fontSize = 10;
  double borderRadius = 0;
  U_symbol* fontKey = nullptr;
  uint8_t hasBorderOrBackground = 0;
  U_symbol* fontFamily = nullptr;
  U_symbol* fontStyle = nullptr;
  U_symbol* fontWeight = nullptr;
  uint32_t fontColor = 0;  // 24-bit
  uint8_t fontFlag = 0;
  uint32_t borderStyle = 0x03030303;
  uint32_t backgroundColor = 0;  // ARGB
  // -1 none, 0 leftToRight, 1 topToBottom, 2 auto, 3 lightAuto,
  // 4 horizontalAuto, 5 verticalAuto.
  int32_t backgroundGradientType = -1;
  uint32_t backgroundGradientColor = 0;  // ARGB
  int32_t leading = 2;                   // 1 above, 2 below, 3 splitEvenly
  int32_t verticalAlign = 3;             // 1 top, 2 middle, 3 baseline, 4 bottom
  uint8_t borderCollapse = 1;
  uint8_t noTrim = 0;
  // The flow axis of the children and the two line axes: children from top
  // to bottom, lines left to right, then top to bottom.
  int32_t flowAxis = 3;
  int32_t lineAxis = 1;
  int32_t lineProgressionAxis = 1;
  int32_t textAlign = 1;  // 1 left, 2 center, 3 right
  uint8_t backgroundUnderTransparencyConstant = 1;
  int32_t textOverflow = 2;  // 1 clip, 2 wrap
  uint8_t clipContent = 1;
  int32_t inlineBlockOverflow = 2;  // 1 clip, 2 wrap
  uint8_t transformFlag = 0;
  uint8_t ownLayer = 0;
  uint8_t layerRequest = 0;
  U_symbol* boxSizing = nullptr;  // contentBox, borderBox or marginBox

  // Every field at its default for the units, fontSize = emToPoints, then
  // finished (fontKey Helvetica).
  static K_nobStyle defaults(const K_styleUnits& units);
};

// Inherited fields from the parent (when there is one), then the defaults of
// the tag (display, input and cell borders, table clipping).
void prepareNodeStyle(K_nobStyle* style, U_symbol* tag, const K_nobStyle* parent, U_symbol* parentTag,
                      double thinWidth);
// The entries of a map of style properties, in the map's order: a name that
// is no style property is skipped, a value a property does not take leaves
// the record alone.
void applyStyleProperties(const U_map* properties, K_nobStyle* style, const K_nobStyle* parent,
                          const K_styleUnits& units);
// The derived fields: a collapsed table's own borders and padding go,
// hasBorderOrBackground, fontKey.
void finishStyle(K_nobStyle* style);

// The family itself for normal style and weight, else family##weight,
// family##style or family##style##weight (display forms, interned).
U_symbol* fontKeyFor(U_symbol* family, U_symbol* style, U_symbol* weight);
// The symbol itself, the identifier of a map holding an array under kvg, or
// null (no background image).
U_symbol* backgroundImageIdentifier(const U_val& data);

// Whether two records paint differently, and whether their layers differ.
bool appearanceDiffers(const K_nobStyle& a, const K_nobStyle& b);
bool layerDiffers(const K_nobStyle& a, const K_nobStyle& b);
// Whether two records differ in anything but their text and background
// colours (which layout only copies into text runs and anonymous blocks).
bool differsBeyondColours(const K_nobStyle& a, const K_nobStyle& b);

// The 91 property names in the order of the property index.
int stylePropertyCount();
U_symbol* stylePropertyName(int index);
// The index of a property name, or -1.
int stylePropertyIndex(U_symbol* name);
