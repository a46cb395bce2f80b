// Ordering items, the dot-matrix patterns of letters and the shots that
// write them in the sky.
#include "app/addressing/vey_letter_patterns.h"

#include <cmath>
#include <numeric>
#include <string>
#include <string_view>

#include "k/pixmap/k_pixmap.h"
#include "k/pixmap/k_pixmap_font.h"
#include "u/array/u_array.h"
#include "u/text/u_char.h"
#include "u/value/u_key_sort.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace Vey_functions {

namespace {

constexpr double kTwoPi = 6.28318530718;
constexpr double kDegenerate = 0.000001;
constexpr uint32_t kLit = 0xFFFFFFFF;

U_dvec3 unitOr(const U_dvec3& v, const U_dvec3& fallback) {
  double length = v.length();
  return length < kDegenerate ? fallback : v / length;
}

// The reference axes of the clockwise order: the first of two directions
// from the centroid that are neither short nor nearly parallel, and the
// direction a quarter turn clockwise from it as the viewer sees the plane.
void clockwiseAxes(const std::vector<OrderedItem>& items, const U_dvec3& centroid, const U_dvec3& viewer,
                   U_dvec3* first, U_dvec3* second) {
  std::vector<U_dvec3> found;
  for (const OrderedItem& item : items) {
    U_dvec3 d = item.point - centroid;
    if (d.length() <= 0.1) continue;
    d = d / d.length();
    if (!found.empty() && std::fabs(d.dot(found[0])) >= 0.9) continue;
    found.push_back(d);
    if (found.size() == 2) break;
  }
  if (found.size() < 2) {
    *first = U_dvec3::unitX();
    *second = U_dvec3::unitY();
    return;
  }
  U_dvec3 normal = unitOr(found[0].cross(found[1]), U_dvec3::unitY());
  if (normal.dot(viewer - centroid) < 0) normal = -normal;
  *first = found[0];
  *second = found[0].cross(normal);
}

// The code page 1252 byte of a code point; false when it has none.
bool codePage1252Byte(char32_t c, uint32_t* out) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return *out = uint32_t(c), true;
  for (uint32_t i = 0; i < 32; ++i)
    if (U_char::codePage1252High[i] != 0 && char32_t(U_char::codePage1252High[i]) == c) return *out = 0x80 + i, true;
  return false;
}

}  // namespace

int orderKindFromSymbol(U_symbol* order) {
  if (order == S::alphabeticalOrder.get()) return OrderAlphabetical;
  if (order == S::selectionOrder.get()) return OrderSelection;
  if (order == S::leftToRight.get()) return OrderLeftToRight;
  if (order == S::clockwise.get()) return OrderClockwise;
  return OrderNone;
}

U_map* newOrderIndexMap(const std::vector<OrderedItem>& items, int kind, U_map* selection,
                        const U_dvec3& viewerPosition, const U_fori& viewerRotation, int32_t startOffset) {
  U_map* result = new U_map();
  const uint32_t n = uint32_t(items.size());
  if (n == 0) return result;
  U_dvec3 centroid;
  for (const OrderedItem& item : items) centroid = centroid + item.point;
  centroid = centroid / double(n);

  std::vector<uint64_t> order(n);
  std::iota(order.begin(), order.end(), 0);
  if (kind == OrderAlphabetical) {
    std::vector<const char16_t*> keys(n);
    for (uint32_t i = 0; i < n; ++i) keys[i] = items[i].name ? items[i].name->name_ : u"";
    U::sortWordsByWcsKeys(order.data(), keys.data(), n);
  } else if (kind >= OrderSelection && kind <= OrderClockwise) {
    std::vector<double> keys(n, 0);
    U_dvec3 right, up, back, first, second;
    U_math::axesFromQuaternion(viewerRotation, right, up, back);
    if (kind == OrderClockwise) clockwiseAxes(items, centroid, viewerPosition, &first, &second);
    for (uint32_t i = 0; i < n; ++i) {
      const OrderedItem& item = items[i];
      if (kind == OrderSelection) {
        double index = 0;
        if (selection) selection->valAtKey(U_val(int(item.sid))).doublePermissive(&index);
        keys[i] = index;
      } else if (kind == OrderLeftToRight) {
        keys[i] = unitOr(item.point - viewerPosition, U_dvec3::unitY()).dot(right);
      } else {
        U_dvec3 d = unitOr(item.point - centroid, U_dvec3::unitY());
        double angle = std::atan2(d.dot(second), d.dot(first));
        keys[i] = angle < -0.01 ? angle + kTwoPi : angle;
      }
    }
    U::sortWordsByDoubleKeys(order.data(), keys.data(), n);
  }
  const int64_t count = n;
  for (uint32_t j = 0; j < n; ++j) {
    int64_t index = ((int64_t(j) - startOffset) % count + count) % count;
    result->setAtKey(U_val(items[order[j]].name), U_val(int(index)));
  }
  return result;
}

int letterDotPoints(char32_t character, double width, double height, U_array* points, bool mirrorColumns,
                    bool mirrorRows) {
  uint32_t code = 0;
  if (character < 32 || character == u' ' || !codePage1252Byte(character, &code)) return 1;
  constexpr int32_t kColumns = K_pixmapFont::kGlyphWidth, kRows = K_pixmapFont::kGlyphHeight;
  K_pixmap cell = K_pixmap::newPixmap(kColumns, kRows);
  if (!cell.pixels_) return 1;
  int glyphWidth = K_pixmap::drawChar(cell, 0, 0, 8, code, 0);
  int shift = glyphWidth <= 2 ? 2 : glyphWidth == 3 ? 1 : 0;
  K_pixmap::drawChar(cell, shift, 0, 8, code, kLit);
  for (int32_t r = 0; r < kRows; ++r)
    for (int32_t c = 0; c < kColumns; ++c) {
      int32_t x = mirrorColumns ? kColumns - 1 - c : c;
      int32_t y = mirrorRows ? kRows - 1 - r : r;
      if (*K_pixmap::pixelAt(cell, x, y) == 0) continue;
      points->push(U_val::newArray({U_val(0.0), U_val((r - 3) / 6.0 * height), U_val((c - 2) * -0.25 * width)}));
    }
  K_pixmap::freePixmap(&cell);
  return Ok;
}

U_array* newLetterPatternPoints(const char16_t* text, double width, double height, bool upperCase,
                                std::u16string* glyphs, U_array* glyphTexts, bool mirrorColumns, bool mirrorRows) {
  U_array* result = new U_array();
  const size_t count = U_char::wcsLength(text);
  for (size_t pos = 0; pos < count;) {
    char32_t c = 0;
    size_t used = 0;
    if (U_char::readUtf16CodePoint(text, pos, count, &c, &used) != Ok || used == 0) break;
    pos += used;
    if (upperCase && c >= U'a' && c <= U'z') c = c - U'a' + U'A';
    U_array* points = new U_array();
    if (letterDotPoints(c, width, height, points, mirrorColumns, mirrorRows) != Ok) {
      U_array::release(points);
      continue;
    }
    result->push(U_val(false, points));
    char16_t one[3] = {};
    size_t written = 0;
    U_char::writeUtf16CodePoint(one, 3, c, &written);
    if (glyphs) glyphs->append(one, written);
    if (glyphTexts) glyphTexts->push(U_val::newText(one, int(written)));
  }
  return result;
}

// The dots of a letter in a cell of breadth by height degrees are the
// angles of its shots.
U_array* newLetterShotDirections(const char16_t* text, double breadth, double height, bool capitals,
                                 bool flipHorizontal, bool flipVertical, U_array* labels) {
  return newLetterPatternPoints(text, breadth, height, capitals, nullptr, labels, flipHorizontal, flipVertical);
}

}  // namespace Vey_functions
