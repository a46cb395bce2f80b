// The style record's defaults, inheritance, tag defaults, finishing step, font
// keys and comparisons. The property rules are in k_style_properties.cpp.
#include "k/dom/k_nob_style.h"

#include <cmath>

#include "k/pixmap/k_argb.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

// Builds a node's style record in steps and then compares finished records. A record starts from
// defaults, takes the parent's inherited fields and the tag's own defaults in prepareNodeStyle,
// and ends in finishStyle, which derives the font key and the border-or-background flag from the
// other fields. Derived fields go stale when their sources change, so finishStyle has to run after
// the last change. The comparisons read both plain and derived fields, and so expect finished
// records on both sides.
K_styleUnits K_styleUnits::forDevice(double emToPoints, double pixelsPerInch) {
  K_styleUnits units;
  units.emToPoints = emToPoints;
  units.pixelsPerInch = pixelsPerInch;
  // At 96 pixels per inch this is one pixel, 72 / 96 = 0.75 points; at 600 it is two pixels, 2 *
  // 72 / 600 = 0.24 points. A zero, negative or tiny resolution gives 1 point instead of a
  // division by almost nothing.
  units.thinWidth = pixelsPerInch > 1e-6 ? std::ceil(pixelsPerInch / 300) * 72 / pixelsPerInch : 1;
  return units;
}

// Fields not set here keep their initialisers from the struct. finishStyle comes last because the
// font key is made from the family, style and weight set above it.
K_nobStyle K_nobStyle::defaults(const K_styleUnits& units) {
  K_nobStyle style;
  style.backgroundImageRepeat = S::noRepeat;
  style.backgroundImageOrigin = S::contentBox;
  style.fontSize = units.emToPoints;
  style.fontFamily = S::Helvetica;
  style.fontStyle = S::normal;
  style.fontWeight = S::normal;
  style.boxSizing = S::marginBox;
  finishStyle(&style);
  return style;
}

namespace {

// Compares pointers, which is enough because equal interned symbols are the same object.
bool isTag(U_symbol* tag, std::initializer_list<U_symbol*> tags) {
  for (U_symbol* t : tags)
    if (tag == t) return true;
  return false;
}

int32_t displayOfTag(U_symbol* tag) {
  using namespace K_style;
  if (isTag(tag, {S::tx_hash_hash_text, S::span, S::button, S::n_link, S::checkbox, S::checkboxAlias, S::focusbox}))
    return DisplayInline;
  if (isTag(tag, {S::th, S::td})) return DisplayTableCell;
  if (isTag(tag, {S::input, S::canvas})) return DisplayInlineBlock;
  if (tag == S::table) return DisplayTable;
  if (tag == S::tr) return DisplayTableRow;
  if (tag == S::tbody) return DisplayTableRowGroup;
  // Any tag not listed above, known or not, is laid out as a block.
  return DisplayBlock;
}

}  // namespace

void prepareNodeStyle(K_nobStyle* style, U_symbol* tag, const K_nobStyle* parent, U_symbol* parentTag,
                      double thinWidth) {
  // Inheritance comes first so that the tag defaults below can override it. Without a parent the
  // record keeps the values it came in with. Fields not copied here, such as width, margins and
  // background, do not inherit.
  if (parent) {
    style->borderSpacing[0] = parent->borderSpacing[0];
    style->borderSpacing[1] = parent->borderSpacing[1];
    style->lineHeight = parent->lineHeight;
    style->fontSize = parent->fontSize;
    style->fontKey = parent->fontKey;
    style->fontFamily = parent->fontFamily;
    style->fontStyle = parent->fontStyle;
    style->fontWeight = parent->fontWeight;
    style->fontColor = parent->fontColor;
    style->fontFlag = parent->fontFlag;
    style->leading = parent->leading;
    style->borderCollapse = parent->borderCollapse;
    style->noTrim = parent->noTrim;
    style->textAlign = parent->textAlign;
    style->textOverflow = parent->textOverflow;
    style->flowAxis = parent->flowAxis;
    style->lineAxis = parent->lineAxis;
    style->lineProgressionAxis = parent->lineProgressionAxis;
  }
  // The span that shows an input's selected text.
  if (tag == S::span && parentTag == S::input) {
    // The background is ARGB and needs its FF alpha byte to be seen, while the font colour is
    // 24-bit and has none.
    style->backgroundColor = 0xFF4070C0u;
    style->fontColor = 0xFFFFFFu;
  }
  // noTrim and textOverflow are inherited fields, so what is set here for an input also reaches
  // its children, which copy them from their parent.
  if (tag == S::input) style->noTrim = 1;
  style->display = displayOfTag(tag);
  if (isTag(tag, {S::th, S::td, S::input})) {
    // One style byte for each side, all four being 3, the code for S.
    style->borderStyle = 0x03030303;
    for (double& side : style->borderSize) side = thinWidth;
  }
  if (isTag(tag, {S::table, S::tbody, S::tr})) style->clipContent = 0;
  if (tag == S::input) style->textOverflow = 1;
  // A cell no rule gives a width is sized by the table's automatic layout,
  // by its content: the block default (the whole width) would hand the
  // first column everything and hide the others.
  if (isTag(tag, {S::th, S::td})) style->width = K_style::kAutomaticWidth;
}

void finishStyle(K_nobStyle* style) {
  bool table = style->display == K_style::DisplayTable || style->display == K_style::DisplayInlineTable;
  // This must come before the border test below. A collapsed table with 1 point borders and no
  // background then ends with hasBorderOrBackground 0, since its borders are already zero when
  // they are looked at.
  if (table && style->borderCollapse) {
    for (int i = 0; i < 4; ++i) style->borderSize[i] = style->paddingSize[i] = 0;
  }
  bool border = false;
  for (double side : style->borderSize) border = border || side != 0;
  // Only the alpha byte decides whether a colour counts: 0x00FF0000 is no background. Gradient
  // type 0 is a real gradient, so the test is against -1 and not against zero.
  style->hasBorderOrBackground =
      border || argbAlpha(style->backgroundColor) != 0 || style->backgroundGradientType != -1;
  style->fontKey = fontKeyFor(style->fontFamily, style->fontStyle, style->fontWeight);
}

namespace {

// The last key of one form with the inputs it was made from (UI thread only).
struct FontKeyMemo {
  U_symbol* a = nullptr;
  U_symbol* b = nullptr;
  U_symbol* c = nullptr;
  // Null until the first key is made, which marks the memo as empty.
  U_symbol* key = nullptr;
};

// Remembers one key only: other inputs replace it. A run of nodes in the same font skips the
// formatting and interning, and a miss costs time but gives the same symbol.
U_symbol* memoKey(FontKeyMemo* memo, const char16_t* format, std::initializer_list<U_symbol*> parts) {
  // Two-part forms leave the third slot null, so the comparison below works for both forms. There
  // is room for three parts at most.
  U_symbol* in[3] = {nullptr, nullptr, nullptr};
  int i = 0;
  for (U_symbol* p : parts) in[i++] = p;
  if (memo->key && memo->a == in[0] && memo->b == in[1] && memo->c == in[2]) return memo->key;
  U_val text = parts.size() == 2 ? U_val::newFormatted(format, U_val(in[0]), U_val(in[1]))
                                 : U_val::newFormatted(format, U_val(in[0]), U_val(in[1]), U_val(in[2]));
  *memo = FontKeyMemo{in[0], in[1], in[2], U::internSymbol(text.getWcsPermissive())};
  return memo->key;
}

}  // namespace

U_symbol* fontKeyFor(U_symbol* family, U_symbol* style, U_symbol* weight) {
  // Each form has its own memo, so that a page mixing bold and italic text does not make the forms
  // push out each other's last key.
  static FontKeyMemo weightOnly, styleOnly, both;
  bool normalStyle = style == S::normal.get();
  bool normalWeight = weight == S::normal.get();
  // For Helvetica, a bold weight alone gives Helvetica##bold, an italic style alone
  // Helvetica##italic, and both together Helvetica##italic##bold.
  if (normalStyle && normalWeight) return family;
  if (normalStyle) return memoKey(&weightOnly, u"~p##~p", {family, weight});
  if (normalWeight) return memoKey(&styleOnly, u"~p##~p", {family, style});
  return memoKey(&both, u"~p##~p##~p", {family, style, weight});
}

U_symbol* backgroundImageIdentifier(const U_val& data) {
  if (data.isSymbol()) return data.getSymbolZ();
  // The map member of the value may be read only once isMap has held. A map without an array under
  // kvg counts as no image, even if it has an identifier.
  if (data.isMap() && data.u_.map->arrayAtKey(S::kvg.get())) return data.u_.map->symbolAtKey(S::identifier.get());
  return nullptr;
}

namespace {

// N is deduced from both arguments, so arrays of different lengths do not compile.
template <class T, size_t N>
bool arraysDiffer(const T (&a)[N], const T (&b)[N]) {
  for (size_t i = 0; i < N; ++i)
    if (a[i] != b[i]) return true;
  return false;
}

// Inline drawings compare by identifier and generation (their owner raises
// the generation when the drawing changes); other values as values.
bool imagesDiffer(const U_val& a, const U_val& b) {
  if (a.isMap() && b.isMap()) {
    U_map* m = a.u_.map;
    U_map* n = b.u_.map;
    // Identifiers are symbols and compare by pointer. With equal identifiers only the generation
    // decides, so a drawing changed in place without a new generation counts as unchanged.
    if (m->symbolAtKey(S::identifier.get()) != n->symbolAtKey(S::identifier.get())) return true;
    return !U_val::equalShallow(m->valAtKey(S::generation.get()), n->valAtKey(S::generation.get()));
  }
  // From here on at most one side is a map, and a map never equals a plain value.
  if (a.isMap() || b.isMap()) return true;
  if (a.isUndefined() && b.isUndefined()) return false;
  return !U_val::equalShallow(a, b);
}

}  // namespace

// False does not mean that the records are equal: minHeight, the axes, textOverflow, clipContent
// and the layer fields, among others, are not looked at here.
bool appearanceDiffers(const K_nobStyle& a, const K_nobStyle& b) {
  return a.width != b.width || a.height != b.height || a.textAlign != b.textAlign ||
         arraysDiffer(a.backgroundImageSize, b.backgroundImageSize) ||
         arraysDiffer(a.backgroundImagePosition, b.backgroundImagePosition) ||
         imagesDiffer(a.backgroundImageData, b.backgroundImageData) ||
         a.backgroundImageRepeat != b.backgroundImageRepeat || a.backgroundImageSizeMode != b.backgroundImageSizeMode ||
         a.backgroundImagePositionFlags != b.backgroundImagePositionFlags ||
         a.backgroundImageOrigin != b.backgroundImageOrigin || arraysDiffer(a.marginSize, b.marginSize) ||
         arraysDiffer(a.borderSize, b.borderSize) || arraysDiffer(a.innerBorderSize, b.innerBorderSize) ||
         arraysDiffer(a.paddingSize, b.paddingSize) || arraysDiffer(a.borderColor, b.borderColor) ||
         arraysDiffer(a.innerBorderColor, b.innerBorderColor) || arraysDiffer(a.borderSpacing, b.borderSpacing) ||
         a.lineHeight != b.lineHeight || a.fontSize != b.fontSize || a.borderRadius != b.borderRadius ||
         a.fontKey != b.fontKey || a.hasBorderOrBackground != b.hasBorderOrBackground || a.fontFamily != b.fontFamily ||
         a.fontStyle != b.fontStyle || a.fontWeight != b.fontWeight || a.fontColor != b.fontColor ||
         a.fontFlag != b.fontFlag || a.borderStyle != b.borderStyle || a.backgroundColor != b.backgroundColor ||
         a.backgroundGradientType != b.backgroundGradientType ||
         a.backgroundGradientColor != b.backgroundGradientColor || a.leading != b.leading || a.display != b.display ||
         a.verticalAlign != b.verticalAlign || a.borderCollapse != b.borderCollapse || a.noTrim != b.noTrim;
}

// Looks at the layer's position and transformation only; ownLayer and layerRequest are left to
// differsBeyondColours.
bool layerDiffers(const K_nobStyle& a, const K_nobStyle& b) {
  return a.transformAngle != b.transformAngle || a.transformScale != b.transformScale || a.layerX != b.layerX ||
         a.layerY != b.layerY || a.transformFlag != b.transformFlag;
}

bool differsBeyondColours(const K_nobStyle& a, const K_nobStyle& b) {
  // Works on a copy of b that takes over a's colours, so the colour fields compare equal and
  // appearanceDiffers can be used as it is. A new style field has to be added to one of the
  // comparisons, or a change in it goes unnoticed here.
  K_nobStyle c = b;
  c.fontColor = a.fontColor;
  c.backgroundColor = a.backgroundColor;
  c.backgroundGradientType = a.backgroundGradientType;
  c.backgroundGradientColor = a.backgroundGradientColor;
  // Derived from the background, so it has to follow it: going from transparent to opaque turns
  // the flag from 0 to 1 and would otherwise count as more than a colour change. A changed border
  // still shows through borderSize.
  c.hasBorderOrBackground = a.hasBorderOrBackground;
  // The fields neither comparison above looks at.
  return appearanceDiffers(a, c) || layerDiffers(a, c) || a.minHeight != c.minHeight || a.flowAxis != c.flowAxis ||
         a.lineAxis != c.lineAxis || a.lineProgressionAxis != c.lineProgressionAxis ||
         a.backgroundUnderTransparencyConstant != c.backgroundUnderTransparencyConstant ||
         a.textOverflow != c.textOverflow || a.clipContent != c.clipContent ||
         a.inlineBlockOverflow != c.inlineBlockOverflow || a.ownLayer != c.ownLayer ||
         a.layerRequest != c.layerRequest || a.boxSizing != c.boxSizing;
}
