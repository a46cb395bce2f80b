// Ordering items and the dot patterns of letters, checked against the
// built-in 5 x 8 pixmap font.
#include <catch.hpp>

#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "app/addressing/vey_letter_patterns.h"
#include "k/pixmap/k_pixmap_font.h"
#include "test_support.h"
#include "u/array/u_array.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

using namespace Vey_functions;

namespace {

using Dot = std::tuple<long, long>;  // row, column of a lit dot

// The dots of a glyph of the font, shifted as the patterns centre it.
std::set<Dot> fontDots(uint32_t code) {
  const K_glyphMetrics& m = K_pixmapFont::metrics(code);
  int shift = m.advance <= 2 ? 2 : m.advance == 3 ? 1 : 0;
  const uint32_t* pixels = K_pixmapFont::glyphPixels(code);
  std::set<Dot> dots;
  for (int r = 0; r < K_pixmapFont::kGlyphHeight; ++r)
    for (int c = 0; c + shift < K_pixmapFont::kGlyphWidth; ++c)
      if (pixels[r * K_pixmapFont::kGlyphWidth + c]) dots.insert({r, c + shift});
  return dots;
}

// The dots of points made with width 4 and height 6: y = r - 3, z = -(c - 2).
std::set<Dot> dotsOf(const U_val& points) {
  std::set<Dot> dots;
  for (uint32_t i = 0; i < points.length(); ++i) {
    U_val p = points[int(i)];
    REQUIRE(p.length() == 3);
    CHECK(p[0].doublePermissiveZ() == 0);
    dots.insert({std::lround(p[1].doublePermissiveZ() + 3), std::lround(2 - p[2].doublePermissiveZ())});
  }
  return dots;
}

std::set<Dot> pointsOf(char32_t c, bool mirrorColumns, bool mirrorRows) {
  U_val points(false, new U_array());
  REQUIRE(letterDotPoints(c, 4, 6, points.getArrayZ(), mirrorColumns, mirrorRows) == 0);
  return dotsOf(points);
}

U_map* ordered(const std::vector<OrderedItem>& items, int kind, U_map* selection, int32_t offset,
               const U_dvec3& viewer = {0, 0, -10}) {
  return newOrderIndexMap(items, kind, selection, viewer, U_fori::identity(), offset);
}

int indexOf(U_map* map, const char16_t* name) {
  int32_t index = -1;
  map->intAtKeyPermissive(U::internSymbol(name), &index);
  return index;
}

}  // namespace

TEST_CASE("order kinds", "[addressing][letters]") {
  CHECK(orderKindFromSymbol(S::alphabeticalOrder.get()) == 1);
  CHECK(orderKindFromSymbol(S::selectionOrder.get()) == 2);
  CHECK(orderKindFromSymbol(S::leftToRight.get()) == 3);
  CHECK(orderKindFromSymbol(S::clockwise.get()) == 4);
  CHECK(orderKindFromSymbol(U::internSymbol(u"backwards")) == 0);
  CHECK(orderKindFromSymbol(nullptr) == 0);
}

TEST_CASE("ordering items", "[addressing][letters]") {
  const std::vector<OrderedItem> items = {
      {{5, 0, 0}, 30, U::internSymbol(u"b")},
      {{-5, 0, 0}, 10, U::internSymbol(u"c")},
      {{0, 5, 0}, 20, U::internSymbol(u"a")},
  };
  U_map* alphabetical = ordered(items, OrderAlphabetical, nullptr, 0);
  CHECK(indexOf(alphabetical, u"a") == 0);
  CHECK(indexOf(alphabetical, u"b") == 1);
  CHECK(indexOf(alphabetical, u"c") == 2);
  U_map::release(alphabetical);

  // A start offset of 1 moves the first sorted item to the end.
  U_map* shifted = ordered(items, OrderAlphabetical, nullptr, 1);
  CHECK(indexOf(shifted, u"a") == 2);
  CHECK(indexOf(shifted, u"b") == 0);
  U_map::release(shifted);

  U_map* selection = new U_map();
  selection->setAtKey(U_val(10), U_val(1));
  selection->setAtKey(U_val(30), U_val(2));
  U_map* bySelection = ordered(items, OrderSelection, selection, 0);
  CHECK(indexOf(bySelection, u"a") == 0);  // not selected: 0
  CHECK(indexOf(bySelection, u"c") == 1);
  CHECK(indexOf(bySelection, u"b") == 2);
  U_map::release(bySelection);
  U_map::release(selection);

  // Seen from (0, 0, -10) with the identity rotation, right is +x.
  U_map* leftToRight = ordered(items, OrderLeftToRight, nullptr, 0);
  CHECK(indexOf(leftToRight, u"c") == 0);
  CHECK(indexOf(leftToRight, u"a") == 1);
  CHECK(indexOf(leftToRight, u"b") == 2);
  U_map::release(leftToRight);

  // Clockwise as the viewer sees the plane, from the first item.
  const std::vector<OrderedItem> ring = {
      {{0, 10, 0}, 1, U::internSymbol(u"top")},
      {{0, -10, 0}, 2, U::internSymbol(u"bottom")},
      {{10, 0, 0}, 3, U::internSymbol(u"right")},
      {{-10, 0, 0}, 4, U::internSymbol(u"left")},
  };
  U_map* clockwiseFront = ordered(ring, OrderClockwise, nullptr, 0, {0, 0, 10});
  U_map* clockwiseBack = ordered(ring, OrderClockwise, nullptr, 0, {0, 0, -10});
  CHECK(indexOf(clockwiseFront, u"top") == 0);
  CHECK(indexOf(clockwiseBack, u"top") == 0);
  CHECK(indexOf(clockwiseFront, u"bottom") == 2);
  // From the other side of the plane the turn runs the other way.
  CHECK(indexOf(clockwiseFront, u"right") != indexOf(clockwiseBack, u"right"));
  CHECK(indexOf(clockwiseFront, u"right") + indexOf(clockwiseFront, u"left") == 4);
  U_map::release(clockwiseFront);
  U_map::release(clockwiseBack);

  U_map* none = ordered(items, OrderNone, nullptr, 0);
  CHECK(indexOf(none, u"b") == 0);
  CHECK(indexOf(none, u"a") == 2);
  U_map::release(none);
  U_map* empty = ordered({}, OrderAlphabetical, nullptr, 1);
  CHECK(empty->count_ == 0);
  U_map::release(empty);
}

TEST_CASE("letter dots follow the built-in font", "[addressing][letters]") {
  for (char32_t c : {U'A', U'g', U'!', U'I', U'1', U'W', U'\u00e9', U'\u20ac'}) {
    INFO(uint32_t(c));
    uint32_t code = c == U'\u20ac' ? 0x80 : uint32_t(c);
    std::set<Dot> dots = pointsOf(c, false, false);
    CHECK(!dots.empty());
    CHECK(dots == fontDots(code));
    // Both mirrors turn the pattern half a turn.
    std::set<Dot> turned;
    for (auto [r, col] : dots) turned.insert({7 - r, 4 - col});
    CHECK(pointsOf(c, true, true) == turned);
    std::set<Dot> columnsMirrored;
    for (auto [r, col] : dots) columnsMirrored.insert({r, 4 - col});
    CHECK(pointsOf(c, true, false) == columnsMirrored);
  }
  // The narrow "!" is centred: its dots stand in column 1 or 2.
  for (auto [r, col] : pointsOf(U'!', false, false)) CHECK((col == 1 || col == 2));

  U_array* points = new U_array();
  for (char32_t refused : {U' ', U'\t', U'\n', char32_t(7), U'\u0101', U'\U0001F600'})
    CHECK(letterDotPoints(refused, 1, 1, points, false, false) == 1);
  CHECK(points->length() == 0);
  U_array::release(points);

  // Coordinates: row 0 column 0 of the cell at width 2, height 12.
  U_array* scaled = new U_array();
  REQUIRE(letterDotPoints(U'T', 2, 12, scaled, false, false) == 0);
  U_val first = scaled->valAtIndex(0);
  CHECK(first[1].doublePermissiveZ() == Approx(-6));
  CHECK(first[2].doublePermissiveZ() == Approx(1));
  U_array::release(scaled);
}

TEST_CASE("letter patterns of texts", "[addressing][letters]") {
  std::u16string glyphs;
  U_array* texts = new U_array();
  U_array* patterns = newLetterPatternPoints(u"Hi A\u00e9", 4, 6, true, &glyphs, texts, false, false);
  CHECK(patterns->length() == 4);
  CHECK(u8(glyphs) == "HIA\xc3\xa9");
  REQUIRE(texts->length() == 4);
  CHECK(u8(texts->valAtIndex(1).stringOrArrayStringBuffer()) == "I");
  CHECK(dotsOf(patterns->valAtIndex(1)) == fontDots('I'));
  U_array::release(patterns);
  U_array::release(texts);

  // A lone surrogate ends the text; nothing is needed of the outputs.
  const char16_t broken[] = {u'a', 0xD800, u'b', 0};
  U_array* cut = newLetterPatternPoints(broken, 1, 1, false, nullptr, nullptr, false, false);
  CHECK(cut->length() == 1);
  U_array::release(cut);
  U_array* spaces = newLetterPatternPoints(u"  ", 1, 1, false, nullptr, nullptr, false, false);
  CHECK(spaces->length() == 0);
  U_array::release(spaces);
}
