// The renderer base: the base answers of its slots, font instances with their
// four-entry cache, the check that a layout is current, device-pixel
// conversions and the placement of a background image.
#include "k/dom/k_dom_renderer_api.h"

#include <cmath>

#include "k/dom/k_dom_api.h"
#include "u/text/u_char.h"
#include "u/value/u_intern.h"

namespace {
// The process-wide count of renderers made.
uint32_t gRendererCount = 0;

// Halves go up for negative values too: 2.5 gives 3 and -2.5 gives -2. Shifting a box by whole
// pixels therefore never changes how its edges round, which a cast or std::round would not keep
// across zero.
int32_t roundHalfUp(double v) { return static_cast<int32_t>(std::floor(v + 0.5)); }
}  // namespace

K_domRendererApi::K_domRendererApi() : fontTable_(U_val::newMap()), rendererNumber_(gRendererCount++) {}

K_domRendererApi::~K_domRendererApi() {
  // The document in the slot holds a plain pointer to its renderer. It is cleared here when it
  // points to this one, so that it doesn't outlive the renderer.
  if (K_domApi** holder = currentDomHolder(); holder && *holder && (*holder)->renderer() == this)
    clearCurrentDom(holder);
}

// ---- Base answers ----------------------------------------------------------------------

K_windowApi* K_domRendererApi::window() { return nullptr; }
int K_domRendererApi::reservedSlot7() { return 1; }
glm::dvec2 K_domRendererApi::pageOrigin() { return glm::dvec2(0, 0); }
int K_domRendererApi::copyFromBackingBuffer(glm::ivec2, glm::ivec2, glm::ivec2, glm::ivec2, glm::ivec2) { return 1; }
int K_domRendererApi::updateTransformation(void*, glm::dvec2, double, double, bool) { return 1; }
int K_domRendererApi::releaseTransformation(void*) { return 1; }
int K_domRendererApi::fontMetrics(U_symbol*, K_fontMetrics*) { return 1; }
int K_domRendererApi::textMeasurements(U_symbol*, const char16_t*, int32_t, K_textMeasure*) { return 1; }
void* K_domRendererApi::backEndFor(U_symbol*) { return nullptr; }
K_canvasApi* K_domRendererApi::temporaryCanvas() { return nullptr; }
int K_domRendererApi::releaseTemporaryCanvas(K_canvasApi**) { return 1; }

bool K_domRendererApi::isLayoutCurrent(uint32_t serial, int32_t structureCount, int32_t styleCount,
                                       int32_t layoutCount) {
  // The comparisons of doubles are exact on purpose: the stored values are what the last render
  // saw, and any change, however small, makes the layout stale. serialKnown_ is needed because
  // serialSeen_ starts at 0, which could equal a real serial.
  return serialKnown_ && serial == serialSeen_ && structureCount == structureSeen_ && styleCount == styleSeen_ &&
         layoutCount == layoutSeen_ && language() == language_ && emToPoints() == units_.emToPoints &&
         pixelsPerInch() == units_.pixelsPerInch && glm::dvec2(pageWidth(), pageHeight()) == pageSize_ &&
         pageOrigin() == pageOrigin_;
}

// ---- Font instances ----------------------------------------------------------------------

U_symbol* K_domRendererApi::fontFor(U_symbol* fontKey, double size, uint8_t flag, int32_t axis, int32_t direction) {
  // The cache spares the formatting and interning below for repeated requests. A null instance
  // marks an entry not yet filled, and sizes must match exactly.
  for (const FontCacheEntry& e : fontCache_)
    if (e.instance && e.key == fontKey && e.size == size && e.axis == axis && e.direction == direction &&
        e.flag == flag)
      return e.instance;
  U_val key = fontKey ? U_val(fontKey) : U_val();
  U_val text = U_val::newFormatted(u"~s##~s##~s##~s##~s",
                                   {key, U_val(size), U_val(axis), U_val(direction), U_val(static_cast<int>(flag))});
  U_symbol* instance = U::internSymbol(text.getWcsPermissive());
  // Entries are replaced in turn: with four places, the fifth different font overwrites the first.
  fontCache_[fontCacheNext_] = FontCacheEntry{fontKey, size, axis, direction, flag, instance};
  fontCacheNext_ = (fontCacheNext_ + 1) % kFontCacheSize;
  U_map* table = fontTable_.getMapZ();
  // Unlike the cache, the table keeps each instance, so lookupFont still answers after the cache
  // entry is gone. The order of the five values is what lookupFont reads back by index.
  if (instance && !table->containsKey(instance)) {
    table->setAtKey(instance,
                    U_val::newArray({key, U_val(size), U_val(axis), U_val(direction), U_val(static_cast<int>(flag))}));
  }
  return instance;
}

int K_domRendererApi::lookupFont(U_symbol* font, U_symbol** outKey, double* outSize, int32_t* outAxis,
                                 int32_t* outDirection, uint8_t* outFlag) const {
  U_array* entry = font ? fontTable_.getMapZ()->arrayAtKey(font) : nullptr;
  if (!entry || entry->length() < 5) return 1;
  // A null key was stored as an undefined value and comes back as null. Every out pointer may be
  // null, and none is written when the answer is 1.
  if (outKey) outKey[0] = entry->valAtIndex(0).isSymbol() ? entry->symbolAtIndexZ(0) : nullptr;
  if (outSize) *outSize = entry->valAtIndex(1).doublePermissiveZ();
  if (outAxis) *outAxis = entry->intAtIndex(2);
  if (outDirection) *outDirection = entry->intAtIndex(3);
  if (outFlag) *outFlag = static_cast<uint8_t>(entry->intAtIndex(4));
  return Ok;
}

int K_domRendererApi::measureCodePointRange(U_symbol* font, const char16_t* text, int32_t first, int32_t last,
                                            K_textMeasure* out) {
  if (!text || !out || first < 0 || last < first) return 1;
  // Unit offsets of the two code points; the text must hold them.
  int32_t unit = 0, codePoint = 0, start = -1;
  // Walks the text once, counting code points. For the units a, high, low, b and the range [1, 2),
  // start is 1 and the walk ends at unit 3, so two units are measured.
  while (true) {
    if (codePoint == first) start = unit;
    if (codePoint == last) break;
    // Tested after the check for last, so a range may end exactly at the terminator: for "abc" [1,
    // 3) is measured and [1, 4) answers 1.
    if (!text[unit]) return 1;
    // Reading one unit ahead stays within the text, since the current unit is not the terminator.
    // A surrogate without its partner counts as one code point.
    unit += (U_char::isHighSurrogate(text[unit]) && U_char::isLowSurrogate(text[unit + 1])) ? 2 : 1;
    ++codePoint;
  }
  return textMeasurements(font, text + start, unit - start, out);
}

// ---- Device pixels --------------------------------------------------------------------------

glm::ivec2 K_domRendererApi::pointToPixels(glm::dvec2 point) {
  double s = pixelsPerInch() / 72;
  return glm::ivec2(roundHalfUp(point.x * s), roundHalfUp(point.y * s));
}

int32_t K_domRendererApi::lengthToPixels(double length) { return roundHalfUp(length * pixelsPerInch() / 72); }

void K_domRendererApi::lengthsToPixels(const double lengths[4], int32_t out[4]) {
  for (int i = 0; i < 4; ++i) out[i] = lengthToPixels(lengths[i]);
}

void K_domRendererApi::rectToPixels(glm::dvec2 position, glm::dvec2 size, glm::ivec2* outPosition,
                                    glm::ivec2* outSize) {
  // The size is the difference of rounded edges, not a rounded length, so neighbouring boxes meet
  // without gap or overlap. At 96 pixels per inch a box from 0 to 1 point covers pixels 0 to 1,
  // and one from 1 to 2 points covers 1 to 3. The tiny addend rounds up a far edge that arithmetic
  // left just short of a half.
  double s = pixelsPerInch() / 72;
  glm::ivec2 origin(roundHalfUp(position.x * s), roundHalfUp(position.y * s));
  glm::ivec2 far(roundHalfUp((position.x + size.x + 0.00000001) * s),
                 roundHalfUp((position.y + size.y + 0.00000001) * s));
  *outPosition = origin;
  *outSize = far - origin;
}

void K_domRendererApi::borderWidthsToPixels(glm::dvec2 position, glm::dvec2 size, const double widths[4],
                                            int32_t out[4]) {
  double s = pixelsPerInch() / 72;
  auto px = [s](double v) { return roundHalfUp(v * s); };
  // Every edge but the box's own corner is a far edge, rounded like the far
  // edges of a rectangle (a half pixel short by the last bit still rounds up).
  const double e = 0.00000001;
  double left = position.x, top = position.y, right = position.x + size.x + e, bottom = position.y + size.y + e;
  // The same width can differ by a pixel with its position: at 96 pixels per inch a 1 point top
  // border is 1 pixel at y = 0, but 3 - 1 = 2 pixels at y = 1.
  out[0] = px(top + widths[0] + e) - px(top);
  out[1] = px(right) - px(right - widths[1]);
  out[2] = px(bottom) - px(bottom - widths[2]);
  out[3] = px(left + widths[3] + e) - px(left);
  // A thin border must not vanish: 0.1 points at 96 pixels per inch rounds to 0 and is raised to
  // 1. Widths below the threshold count as no border.
  for (int i = 0; i < 4; ++i)
    if (widths[i] >= 0.000001 && out[i] < 1) out[i] = 1;
}

// ---- Background images ----------------------------------------------------------------------

K_backgroundPlacement K_domRendererApi::placeBackgroundImage(const K_backgroundPlacementInput& in) {
  using namespace K_style;
  const double wi = in.imageSize.x, hi = in.imageSize.y;
  const int32_t W = in.boxSize.x, H = in.boxSize.y;
  const int32_t t = in.borders[0], r = in.borders[1], b = in.borders[2], l = in.borders[3];
  const int32_t Wi = W - l - r, Hi = H - t - b;
  const double ppi = in.pixelsPerInch;
  // The full box, borders included, is the size for mode 3, and stays so in modes 1, 2 and 5 when
  // their guards against dividing by zero fail.
  int32_t w = W, h = H;
  switch (in.sizeMode) {
    case 1:
    case 2:
      if (wi > 0 && hi > 0) {
        // Mode 1 fits the whole image into the inner area, mode 2 covers that area. For a 100 by
        // 100 image in 200 by 100, the scale is 1 in mode 1 and 2 in mode 2.
        double s = in.sizeMode == 1 ? std::min(Wi / wi, Hi / hi) : std::max(Wi / wi, Hi / hi);
        w = roundHalfUp(wi * s);
        h = roundHalfUp(hi * s);
      }
      break;
    case 3: break;
    case 5: {
      double sw = in.size.x, sh = in.size.y;
      if (sw >= 0.000001 && sh >= 0.000001 && wi / sw > 0 && hi / sh > 0) {
        // In mode 5 the size counts cells in the image, and one cell is fitted to the inner area.
        // A 400 by 100 image with size 4 by 1 has 100 by 100 cells; in a 50 by 50 area the scale
        // is 0.5 and the whole image becomes 200 by 50.
        double s = std::min(Wi / (wi / sw), Hi / (hi / sh));
        w = roundHalfUp(wi * s);
        h = roundHalfUp(hi * s);
      }
      break;
    }
    default:
      w = roundHalfUp(in.size.x * ppi / 72);
      h = roundHalfUp(in.size.y * ppi / 72);
      break;
  }
  const uint32_t f = in.positionFlags;
  const double px = in.position.x, py = in.position.y;
  int32_t x, y;
  // The first matching flag wins. Right alignment is against the outer box, centring within the
  // inner area. Units are multiples of the drawn width: with w = 200, a position of -0.25 from the
  // left gives x = -50, and 0 from the right gives W - w.
  if (f & PositionRight) x = W - w;
  else if (f & PositionCenteredHorizontally) x = l + (Wi - w) / 2;
  else if (f & PositionUnitsFromLeft) x = roundHalfUp(w * px);
  else if (f & PositionUnitsFromRight) x = W - roundHalfUp((px + 1) * w);
  else x = roundHalfUp(px * ppi / 72);
  if (f & PositionBottom) y = H - h;
  else if (f & PositionCenteredVertically) y = t + (Hi - h) / 2;
  else if (f & PositionUnitsFromTop) y = roundHalfUp(h * py);
  else if (f & PositionUnitsFromBottom) y = H - roundHalfUp((py + 1) * h);
  else y = roundHalfUp(py * ppi / 72);
  K_backgroundPlacement out;
  out.position = glm::ivec2(x, y);
  out.size = glm::ivec2(w, h);
  // The image must reach all four inner edges. In a box 100 wide with side borders of 2, an image
  // at x = 2 and 96 wide just does, as 2 + 96 = 98.
  out.coversInterior = x <= l && x + w >= W - r && y <= t && y + h >= H - b;
  out.needsClip = t != 0 || r != 0 || b != 0 || l != 0;
  return out;
}
