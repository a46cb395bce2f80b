// The GDI drawing context on its Cairo layer: GDI's pixel conventions for
// rectangles, pens, lines and text placement, the refusals (no surface,
// locked pixels, a second clip, transform depth), surface reuse, the font
// table (faces chosen per language, aliases, the size cache), measures, and
// rounded boxes.
#include <catch.hpp>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "k/pixmap/k_argb.h"
#include "k/win32/k_win32_corner_drawer.h"
#include "k/win32/k_win32_gdi_context.h"
#include "k/win32/linux/k_linux_fonts.h"
#include "k/win32/linux/k_linux_gdi_surface.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

namespace {

// Draws on small in-memory surfaces and reads single pixels back, so each test states exactly
// which pixels a call may touch. Most tests get a white context from makeContext, set pen, brush
// or font, draw, and then look through helpers that borrow the pixels and give them back. Drawing
// is refused while pixels are borrowed, so every borrow has to be paired with a release before the
// next drawing call. Calls answer 0 when done and 1 when refused. The font tests expect particular
// installed font families, and the last test compares two ways of drawing the same rectangles
// directly on the surface class.
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kBlack = 0xFF000000;
constexpr uint32_t kGrey = 0xFF808080;

// A context of the kind and size, cleared to white.
std::unique_ptr<K_win32GdiContext> makeContext(int32_t w, int32_t h, int32_t kind = 1) {
  // A null slot makes reconfigure create a context. The -5 is a value it would not produce, so the
  // 0 checked below must have been written by the call; 96 is the resolution at scale 1.0.
  K_win32GdiContext* context = nullptr;
  int32_t generation = -5, ppi = 0;
  REQUIRE(K_win32GdiContext::reconfigure(false, &context, &generation, &ppi, {w, h}, kind, false, 1.0) == 0);
  REQUIRE(context != nullptr);
  CHECK(generation == 0);
  CHECK(ppi == 96);
  // Tests start from this state: no pen, a white fill and a white surface. One that wants an
  // outline has to set a pen first.
  context->clearPen();
  context->setFillColor(kWhite);
  context->fillRect(0, 0, w, h);
  // reconfigure hands back a raw pointer, so the unique_ptr takes over deleting it.
  return std::unique_ptr<K_win32GdiContext>(context);
}

// The pixel's colour without its alpha byte.
uint32_t pixel(K_win32GdiContext* context, int32_t x, int32_t y) {
  // Works only on a kind-1 context whose pixels are not already borrowed, as flush refuses
  // otherwise. Rows are stride_ pixels apart, which can be more than the width.
  K_pixmap view;
  REQUIRE(context->flush(&view) == 0);
  uint32_t colour = view.pixels_[y * view.stride_ + x] & 0xFFFFFFu;
  context->releasePixels(&view);
  return colour;
}

// Pixels of the colour in the rectangle.
int countColour(K_win32GdiContext* context, uint32_t rgb, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  // The right and bottom bounds are exclusive, so 0, 0, 10, 10 looks at 100 pixels. Only exact
  // matches count; a blended edge pixel is not included.
  K_pixmap view;
  REQUIRE(context->flush(&view) == 0);
  int n = 0;
  for (int32_t y = y0; y < y1; ++y)
    for (int32_t x = x0; x < x1; ++x)
      if ((view.pixels_[y * view.stride_ + x] & 0xFFFFFFu) == rgb) ++n;
  context->releasePixels(&view);
  return n;
}

U_symbol* sym(const char16_t* name) { return U::internSymbol(name); }

}  // namespace

TEST_CASE("A rectangle covers its box but its right column and bottom row, its pen inside", "[gdi]") {
  auto context = makeContext(200, 60);
  REQUIRE(context->setPen(kBlack, 1) == 0);
  REQUIRE(context->setFillColor(kGrey) == 0);
  // Left, top, width and height: columns 10 to 109 and rows 10 to 29 are covered, so 110 and 30
  // are the first ones outside.
  REQUIRE(context->drawRectangle(10, 10, 100, 20) == 0);
  CHECK(pixel(context.get(), 10, 10) == 0x000000);
  CHECK(pixel(context.get(), 109, 29) == 0x000000);
  CHECK(pixel(context.get(), 50, 20) == 0x808080);
  CHECK(pixel(context.get(), 11, 11) == 0x808080);
  CHECK(pixel(context.get(), 110, 10) == 0xFFFFFF);
  CHECK(pixel(context.get(), 10, 30) == 0xFFFFFF);

  SECTION("a 3-pixel pen stays inside the frame") {
    REQUIRE(context->setPen(kBlack, 3) == 0);
    // The box spans columns 120 to 159 and rows 10 to 39. The pen takes three pixels inward from
    // each side, 120 to 122 and 157 to 159, which leaves 123 to 156 for the fill.
    REQUIRE(context->drawRectangle(120, 10, 40, 30) == 0);
    CHECK(pixel(context.get(), 120, 10) == 0x000000);
    CHECK(pixel(context.get(), 122, 12) == 0x000000);
    CHECK(pixel(context.get(), 123, 13) == 0x808080);
    CHECK(pixel(context.get(), 159, 39) == 0x000000);
    CHECK(pixel(context.get(), 157, 37) == 0x000000);
    CHECK(pixel(context.get(), 156, 36) == 0x808080);
    CHECK(pixel(context.get(), 160, 20) == 0xFFFFFF);
    CHECK(pixel(context.get(), 119, 20) == 0xFFFFFF);
    CHECK(pixel(context.get(), 140, 40) == 0xFFFFFF);
  }
  SECTION("a hollow brush leaves the inside alone, fillRect draws no outline") {
    // The top byte is the alpha, and 0 there means a hollow brush whatever the colour says. The
    // black pen from the start of the test is still selected and draws the frame.
    REQUIRE(context->setFillColor(0x00FF0000) == 0);
    REQUIRE(context->drawRectangle(120, 10, 40, 30) == 0);
    CHECK(pixel(context.get(), 120, 10) == 0x000000);
    CHECK(pixel(context.get(), 140, 25) == 0xFFFFFF);
    REQUIRE(context->setFillColor(0xFF00FF00) == 0);
    // The pen is still black, yet the corner pixels come out green: fillRect ignores it.
    REQUIRE(context->fillRect(170, 10, 10, 10) == 0);
    CHECK(pixel(context.get(), 170, 10) == 0x00FF00);
    CHECK(pixel(context.get(), 179, 19) == 0x00FF00);
    CHECK(pixel(context.get(), 180, 20) == 0xFFFFFF);
  }
  SECTION("non-positive sizes draw nothing") {
    REQUIRE(context->drawRectangle(150, 45, 0, 10) == 0);
    REQUIRE(context->fillRect(150, 45, 10, -1) == 0);
    // Catch runs the test from the top for each section, so the area searched here holds nothing
    // from the other sections. A one-pixel frame from either call would be counted.
    CHECK(countColour(context.get(), 0x000000, 140, 40, 200, 60) == 0);
  }
}

TEST_CASE("Lines come in pairs of points, each pair one segment", "[gdi]") {
  auto context = makeContext(100, 40);
  REQUIRE(context->setPen(kBlack, 1) == 0);
  const glm::ivec2 three[3] = {{0, 0}, {10, 0}, {20, 0}};
  // An odd count is refused as a whole; the first complete pair is not drawn either.
  CHECK(context->drawLines(three, 3) == 1);
  CHECK(countColour(context.get(), 0x000000, 0, 0, 100, 40) == 0);
  const glm::ivec2 two[2] = {{10, 20}, {60, 20}};
  REQUIRE(context->drawLines(two, 2) == 0);
  CHECK(pixel(context.get(), 10, 20) == 0x000000);
  CHECK(pixel(context.get(), 35, 20) == 0x000000);
  // Column 59 must be drawn and 61 must not. The end point's own column, 60, is left unchecked.
  CHECK(pixel(context.get(), 59, 20) == 0x000000);
  CHECK(pixel(context.get(), 35, 19) == 0xFFFFFF);
  CHECK(pixel(context.get(), 35, 21) == 0xFFFFFF);
  CHECK(pixel(context.get(), 61, 20) == 0xFFFFFF);
  const glm::ivec2 one[1] = {{5, 5}};
  // A single point is accepted by drawPolygon, unlike the odd count given to drawLines.
  CHECK(context->drawPolygon(one, 1) == 0);
}

TEST_CASE("Every drawing is refused without a surface and while the pixels are lent out", "[gdi]") {
  // A default-constructed context has no surface: its generation is -1, and setting a colour is
  // refused just as drawing is.
  K_win32GdiContext empty;
  CHECK(empty.generation() == -1);
  CHECK(empty.drawRectangle(0, 0, 10, 10) == 1);
  CHECK(empty.setFillColor(kBlack) == 1);
  CHECK(empty.drawText(0, 0, u"a", 1) == 1);
  K_pixmap view;
  CHECK(empty.flush(&view) == 1);

  SECTION("flush on a kind-0 surface answers 1") {
    // Kind 0 never lends its pixels, so there is nothing to release either. Tests that need to see
    // such a surface copy it to a kind-1 context first.
    auto context = makeContext(20, 20, 0);
    CHECK(context->flush(&view) == 1);
    CHECK(context->releasePixels(&view) == 1);
  }
  SECTION("on kind 1 it locks until releasePixels") {
    auto context = makeContext(20, 20, 1);
    REQUIRE(context->flush(&view) == 0);
    CHECK(view.width_ == 20);
    CHECK(view.height_ == 20);
    // 20 pixels wide but 32 to a row: indexing by width instead of stride would read the wrong
    // pixels from the second row on.
    CHECK(view.stride_ == 32);
    CHECK(context->locked());
    // The lock doesn't nest. A second flush is refused, and so are changes of pen and font, not
    // only drawing.
    CHECK(context->flush(&view) == 1);
    CHECK(context->drawRectangle(0, 0, 5, 5) == 1);
    CHECK(context->setPen(kBlack, 2) == 1);
    CHECK(context->selectFont(S::Helvetica.get(), false, 12) == 1);
    CHECK(context->releasePixels(&view) == 0);
    // Releasing also clears the view's pointer, so the caller can't go on using pixels it no
    // longer holds.
    CHECK(view.pixels_ == nullptr);
    CHECK(context->releasePixels(&view) == 1);
    CHECK(context->drawRectangle(0, 0, 5, 5) == 0);
  }
  SECTION("a GL diagnostic surface is not made") {
    K_win32GdiContext* context = nullptr;
    // Null pointers for the generation and resolution are passed here, and the refusal leaves the
    // slot null.
    CHECK(K_win32GdiContext::reconfigure(false, &context, nullptr, nullptr, {10, 10}, 2, false, 1.0) == 1);
    CHECK(context == nullptr);
  }
}

TEST_CASE("A surface is reused while it is large enough and of the kind, else replaced", "[gdi]") {
  K_win32GdiContext* context = nullptr;
  int32_t generation = 0, ppi = 0;
  REQUIRE(K_win32GdiContext::reconfigure(false, &context, &generation, &ppi, {100, 50}, 0, false, 1.0) == 0);
  K_win32GdiContext* first = context;
  CHECK(generation == 0);
  // 80 by 40 fits in the 100 by 50 already allocated, so the object stays and only its used size
  // shrinks.
  REQUIRE(K_win32GdiContext::reconfigure(false, &context, &generation, &ppi, {80, 40}, 0, false, 1.0) == 0);
  CHECK(context == first);
  CHECK(context->usedSize() == glm::ivec2(80, 40));
  CHECK(context->allocatedSize() == glm::ivec2(100, 50));
  // The size and kind would allow reuse, but with both flags true the call answers 1 and leaves
  // the slot as it was.
  CHECK(K_win32GdiContext::reconfigure(true, &context, &generation, &ppi, {80, 40}, 0, true, 1.0) == 1);
  CHECK(context == first);
  // 120 is wider than the allocated 100, so a new context takes the slot and the generation goes
  // from 0 to 1. The resolution is 96 * 1.5 = 144.
  REQUIRE(K_win32GdiContext::reconfigure(false, &context, &generation, &ppi, {120, 50}, 0, false, 1.5) == 0);
  CHECK(context != first);
  CHECK(generation == 1);
  CHECK(ppi == 144);
  // The size fits this time; the change of kind alone forces the replacement.
  REQUIRE(K_win32GdiContext::reconfigure(false, &context, &generation, &ppi, {120, 50}, 1, false, 1.0) == 0);
  CHECK(generation == 2);
  CHECK(context->kind() == 1);
  // No unique_ptr owns this context, so the test deletes the one left in the slot itself.
  delete context;
}

TEST_CASE("One clip at a time, and clearClip removes it", "[gdi]") {
  auto context = makeContext(60, 20);
  REQUIRE(context->setClipRect(0, 0, 10, 10) == 0);
  // A second clip is refused; it neither replaces the first nor is intersected with it.
  CHECK(context->setClipRect(20, 0, 10, 10) == 1);
  REQUIRE(context->setFillColor(kBlack) == 0);
  REQUIRE(context->fillRect(0, 0, 60, 20) == 0);
  // The fill asks for the whole surface and reaches only the 10 by 10 clip, 100 pixels. Once the
  // clip is gone the same call covers 60 * 20 = 1200.
  CHECK(countColour(context.get(), 0x000000, 0, 0, 60, 20) == 100);
  REQUIRE(context->clearClip() == 0);
  CHECK(context->clearClip() == 1);
  REQUIRE(context->fillRect(0, 0, 60, 20) == 0);
  CHECK(countColour(context.get(), 0x000000, 0, 0, 60, 20) == 1200);
}

TEST_CASE("Transforms stack to 100 entries; scaled rotations are never sheared", "[gdi]") {
  auto context = makeContext(100, 100);
  CHECK(context->pushTransform() == 1);  // advanced mode is off
  REQUIRE(context->setAdvancedMode(true) == 0);
  // The base entry can't be popped.
  CHECK(context->popTransform() == 1);
  int pushed = 0;
  while (context->pushTransform() == 0) ++pushed;
  // The base entry counts towards the 100, so 99 pushes succeed and the last index is 99.
  CHECK(pushed == 99);
  CHECK(context->transformIndex() == 99);
  int popped = 0;
  while (context->popTransform() == 0) ++popped;
  CHECK(popped == 99);
  REQUIRE(context->resetTransforms() == 0);
  REQUIRE(context->translate(10, 0) == 0);
  REQUIRE(context->rotate(90) == 0);
  REQUIRE(context->scale(2) == 0);
  // The first two numbers are where the x axis goes, the next two the y axis, and the last two the
  // offset. A quarter turn scaled by 2 gives 0, 2, -2, 0, and the earlier move leaves the offset
  // at 10, 0.
  double m[6];
  context->transformMatrix(m);
  // The cosine of 90 degrees is not exactly 0 in floating point, hence a small bound instead of
  // equality.
  CHECK(std::abs(m[0]) < 1e-9);
  CHECK(m[1] == Approx(2));
  CHECK(m[2] == Approx(-2));
  CHECK(std::abs(m[3]) < 1e-9);
  CHECK(m[4] == Approx(10));
  // The determinant of a scale s rotation is s squared: no shear.
  CHECK(m[0] * m[3] - m[1] * m[2] == Approx(4));
  SECTION("a translation moves along the turned and scaled frame") {
    // Five units along the turned and doubled x axis are 10 pixels down, so the offset goes from
    // 10, 0 to 10, 10.
    REQUIRE(context->translate(5, 0) == 0);
    context->transformMatrix(m);
    CHECK(m[4] == Approx(10));
    CHECK(m[5] == Approx(10));
  }
  SECTION("a pushed entry keeps the frame it starts in") {
    // A push starts from a copy of the current matrix, not from the identity.
    REQUIRE(context->pushTransform() == 0);
    double inner[6];
    context->transformMatrix(inner);
    CHECK(inner[4] == Approx(10));
    CHECK(inner[1] == Approx(2));
  }
}

TEST_CASE("The en font table: sans, monospace and serif faces for the three families", "[gdi][fonts]") {
  auto context = makeContext(100, 40);
  context->setLanguage(S::en.get());
  CHECK(context->faceNameOf(S::Helvetica.get()) == "Liberation Sans");
  CHECK(context->faceNameOf(S::tx_Helvetica_dash_Bold.get()) == "Liberation Sans");
  CHECK(context->faceNameOf(S::Courier.get()) == "Liberation Mono");
  CHECK(context->faceNameOf(S::tx_Times_dash_Roman.get()) == "Liberation Serif");
  CHECK(context->faceNameOf(S::tx_Times_dash_BoldItalic.get()) == "Liberation Serif");
  // A family that is not in the table has no face here. It gets one only once selectFont has made
  // it an alias, as a later test shows.
  CHECK(context->faceNameOf(sym(u"Palatino")).empty());
}

TEST_CASE("The ja font table holds a face that covers Japanese", "[gdi][fonts]") {
  auto context = makeContext(100, 40);
  context->setLanguage(S::ja.get());
  std::string face = context->faceNameOf(S::Helvetica.get());
  INFO(face);
  CHECK(face.find("CJK") != std::string::npos);
  REQUIRE(context->selectFont(S::tx_Times_dash_Roman.get(), false, 12) == 0);
  double start = -1, end = 0, advance = 0;
  // A count of -1 measures the whole text. Widths are in points, not pixels: the two characters
  // give 24, where 96 pixels per inch would make it 32.
  REQUIRE(context->measureText(&start, &end, &advance, u"\u65e5\u672c", -1) == 0);
  // Two ideographs, each an em of 12 points.
  CHECK(advance == Approx(24).margin(1.5));
}

TEST_CASE("A text the interface font lacks is drawn in a face that has it", "[gdi][fonts]") {
  struct Case {
    const char* text;
    bool cjk;  // needs a face of its own
  };
  // The Language menu's names, each in its own script.
  const Case cases[] = {{"English", false},
                        {"Espa\u00f1ol", false},
                        {"\u0420\u0443\u0441\u0441\u043a\u0438\u0439", false},
                        {"\u7b80\u4f53\u4e2d\u6587", true},
                        {"\u7e41\u9ad4\u4e2d\u6587", true},
                        {"\u65e5\u672c\u8a9e", true}};
  for (const Case& c : cases) {
    // The second argument is the family to prefer. It must come back unchanged when it has all the
    // characters, as it does for the Latin and Cyrillic names.
    const std::string family = K_linuxFonts::familyCovering(c.text, "DejaVu Sans");
    INFO(c.text << " in " << family);
    if (!c.cjk) {
      CHECK(family == "DejaVu Sans");
      continue;
    }
    CHECK(family != "DejaVu Sans");
    // fontconfig may give a Chinese name a Japanese face and the other way
    // round: any face listed for one of the four ideographic languages has
    // the characters.
    bool listed = false;
    for (const char* language : {"zh-cn", "zh-tw", "ja", "ko"})
      for (const K_linuxFace& face : K_linuxFonts::faces(language)) listed = listed || face.family == family;
    CHECK(listed);
  }
}

TEST_CASE("Japanese, Chinese and Korean documents each get a face of their own language", "[gdi][fonts]") {
  // The Noto CJK faces cover all four languages alike (each with the same
  // styles, so they score alike); fontconfig's
  // preference for the language tells them apart, as the desktop system's
  // faces of each character set do.
  struct Case {
    // A reference to the constant, whose symbol is fetched with get() only when the row is used.
    const U_symbolConstant& language;
    const char* sans;
    const char* mono;
    const char* serif;
  };
  const Case cases[] = {
      {S::ja, "Noto Sans CJK JP", "Noto Sans Mono CJK JP", "Noto Serif CJK JP"},
      {S::zhHans, "Noto Sans CJK SC", "Noto Sans Mono CJK SC", "Noto Serif CJK SC"},
      {S::zhHant, "Noto Sans CJK TC", "Noto Sans Mono CJK TC", "Noto Serif CJK TC"},
      // Debian's Korean faces come first for Korean.
      {S::ko, "NanumGothic", "NanumGothicCoding", "NanumMyeongjo"},
  };
  auto context = makeContext(100, 40);
  for (const Case& c : cases) {
    INFO(c.sans);
    // One context goes through all the languages, so each switch must replace the faces of the
    // language before it.
    context->setLanguage(c.language.get());
    CHECK(context->faceNameOf(S::Helvetica.get()) == c.sans);
    CHECK(context->faceNameOf(S::tx_Courier_dash_Bold.get()) == c.mono);
    CHECK(context->faceNameOf(S::tx_Times_dash_Roman.get()) == c.serif);
  }
}

TEST_CASE("Hello in Helvetica 12 pt measures as the metric-compatible Arial does", "[gdi][fonts]") {
  auto context = makeContext(100, 40);
  context->setLanguage(S::en.get());
  REQUIRE(context->selectFont(S::Helvetica.get(), false, 12) == 0);
  double start = -1, end = 0, advance = 0;
  REQUIRE(context->measureText(&start, &end, &advance, u"Hello", -1) == 0);
  // The text starts at 0 and ends at its advance; the ink of the first and last letters doesn't
  // shift either value.
  CHECK(start == 0);
  CHECK(end == advance);
  // Arial's widths for the five letters add up to about 2.28 em, or 27.3 points at 12. The range
  // leaves room for rounding to pixels.
  CHECK(advance >= 26.5);
  CHECK(advance <= 29);
  double part = 0;
  // Outputs that aren't wanted may be null. A count of 1 measures only the H, about 8.7 points and
  // so less than half the word.
  REQUIRE(context->measureText(nullptr, nullptr, &part, u"Hello", 1) == 0);
  CHECK(part > 0);
  CHECK(part < advance / 2);
  double ascent = 0, descent = 0, widest = 0, leading = -1;
  REQUIRE(context->textMetrics(&ascent, &descent, &widest, &leading) == 0);
  // The bounds are in points and allow for pixel rounding around a descent of roughly a fifth of
  // the em.
  CHECK(descent > 1.5);
  CHECK(descent < 4);
  // The face's own ascent, above the em less the descent: room for the
  // accents over capitals.
  CHECK(ascent > 12 - descent);
  CHECK(ascent > 0.85 * 12);
  CHECK(widest > 6);
  CHECK(leading >= 0);
}

TEST_CASE("Families outside the table become aliases of one of its keys", "[gdi][fonts]") {
  auto context = makeContext(100, 40);
  context->setLanguage(S::en.get());
  REQUIRE(context->selectFont(sym(u"Helvetica##bold"), false, 10) == 0);
  CHECK(context->faceNameOf(sym(u"Helvetica##bold")) == "Liberation Sans");
  // The alias and the table's own key report the same cache, so a font made under one name is
  // found under the other.
  CHECK(context->cachedFontCount(sym(u"Helvetica##bold"), false) == 1);
  CHECK(context->cachedFontCount(S::tx_Helvetica_dash_Bold.get(), false) == 1);
  // An unknown ending falls back to the plain family its name begins with.
  REQUIRE(context->selectFont(sym(u"Courier-Whatever"), false, 10) == 0);
  CHECK(context->faceNameOf(sym(u"Courier-Whatever")) == "Liberation Mono");
  REQUIRE(context->selectFont(sym(u"Times##italic"), true, 10) == 0);
  // The flag passed to selectFont is part of the cache's key: the same style without it still has
  // no fonts.
  CHECK(context->cachedFontCount(S::tx_Times_dash_Italic.get(), true) == 1);
  CHECK(context->cachedFontCount(S::tx_Times_dash_Italic.get(), false) == 0);
}

TEST_CASE("An eleventh size of one style empties that style's cache", "[gdi][fonts]") {
  auto context = makeContext(100, 40);
  context->setLanguage(S::en.get());
  for (int size = 1; size <= 10; ++size) REQUIRE(context->selectFont(S::Courier.get(), false, 6 + size) == 0);
  CHECK(context->cachedFontCount(S::Courier.get(), false) == 10);
  // Sizes 7 to 16 have filled the cache with ten fonts. Asking for 16 again finds the existing
  // one, so the count stays.
  REQUIRE(context->selectFont(S::Courier.get(), false, 6 + 10) == 0);
  CHECK(context->cachedFontCount(S::Courier.get(), false) == 10);
  REQUIRE(context->selectFont(S::Courier.get(), false, 30) == 0);
  // Size 30 is the eleventh: the ten old fonts go first and the new one is then stored alone.
  CHECK(context->cachedFontCount(S::Courier.get(), false) == 1);
  CHECK(context->cachedFontCount(S::Helvetica.get(), false) == 0);
  double advance = 0;
  // Measuring right after the cache was emptied shows that the selected font is the new one at 30
  // points, not one that has just been dropped.
  REQUIRE(context->measureText(nullptr, nullptr, &advance, u"ab", -1) == 0);
  // Monospaced at 30 points: 0.6 em a character.
  CHECK(advance == Approx(36).margin(1.5));
}

TEST_CASE("Without any font configured selectFont answers 1", "[gdi][fonts]") {
  auto context = makeContext(100, 40);
  context->setLanguage(S::ru.get());
  // The switch affects more than this context, so the results are stored and it is turned back
  // before anything is checked; otherwise later tests could run without fonts. It is set after
  // setLanguage and still takes effect.
  K_linuxFonts::useEmptyConfiguration(true);
  int status = context->selectFont(S::Helvetica.get(), false, 12);
  std::string face = context->faceNameOf(S::Helvetica.get());
  K_linuxFonts::useEmptyConfiguration(false);
  CHECK(status == 1);
  CHECK(face.empty());
  // The failed selection leaves no font to draw with, so drawText is refused as well.
  CHECK(context->drawText(0, 0, u"x", 1) == 1);
  context->setLanguage(S::en.get());
  CHECK(context->selectFont(S::Helvetica.get(), false, 12) == 0);
}

TEST_CASE("Text sits by its top on kind 1 and by its baseline on kind 0", "[gdi][fonts]") {
  for (int32_t kind : {0, 1}) {
    auto context = makeContext(200, 100, kind);
    context->setLanguage(S::en.get());
    REQUIRE(context->selectFont(S::Helvetica.get(), false, 24) == 0);
    REQUIRE(context->setTextColor(0xFFFF0000) == 0);
    // Unlike measureText, drawText doesn't take -1 for the whole text: the count must be given.
    CHECK(context->drawText(10, 50, u"HHH", -1) == 1);
    REQUIRE(context->drawText(10, 50, u"HHH", 3) == 0);
    // A kind-0 surface lends no pixels: it is read through a copy.
    auto copy = makeContext(200, 100, 1);
    REQUIRE(context->blitTo(copy.get(), 0, 0) == 0);
    if (kind == 1) {
      // Here y is the top of the text, so all 50 rows above it stay white.
      CHECK(countColour(copy.get(), 0xFFFFFF, 0, 0, 200, 50) == 200 * 50);
      CHECK(countColour(copy.get(), 0xFF0000, 0, 50, 200, 100) > 40);
    } else {
      // Here y is the baseline and the capitals stand above it. Row 50 itself is skipped, as
      // smoothing may touch it, which leaves 49 rows that must be white.
      CHECK(countColour(copy.get(), 0xFFFFFF, 0, 51, 200, 100) == 200 * 49);
      CHECK(countColour(copy.get(), 0xFF0000, 0, 0, 200, 50) > 40);
    }
  }
}

TEST_CASE("Gradient brushes run from colour 1 to colour 2 over the box", "[gdi]") {
  auto context = makeContext(100, 100);
  REQUIRE(context->clearPen() == 0);
  // A gradient needs an area: zero width and height are refused, and so is the unknown direction 7
  // in the next call.
  CHECK(context->setGradientBrush(kBlack, kWhite, 0, 0, false) == 1);
  CHECK(context->setFillGradient(kBlack, kWhite, {0, 0}, {10, 10}, 7) == 1);
  REQUIRE(context->setFillGradient(0xFF000000, 0xFFFFFFFF, {10, 10}, {50, 50}, 0) == 0);
  // A gradient takes the place of the solid fill, so the fill colour reads as kNoFill although
  // fillRect will paint.
  CHECK(context->fillColor() == K_win32GdiContext::kNoFill);
  REQUIRE(context->fillRect(10, 10, 50, 50) == 0);
  // Columns 10 and 59 are the first and last of the box. The ends are compared with a tolerance
  // because a pixel's colour is taken a little way into the run.
  uint32_t left = pixel(context.get(), 10, 30), right = pixel(context.get(), 59, 30);
  CHECK(argbRed(left) < 10);
  CHECK(argbRed(right) > 240);
  // Direction 0 runs from left to right, so a column has one colour from top to bottom. Direction
  // 1 below runs downwards, and there a row has one colour.
  CHECK(pixel(context.get(), 30, 10) == pixel(context.get(), 30, 59));
  REQUIRE(context->setFillGradient(0xFF0000FF, 0xFFFF0000, {0, 70}, {100, 30}, 1) == 0);
  REQUIRE(context->fillRect(0, 70, 100, 30) == 0);
  CHECK(argbBlue(pixel(context.get(), 50, 70)) > 240);
  CHECK(argbRed(pixel(context.get(), 50, 99)) > 240);
  CHECK(pixel(context.get(), 0, 80) == pixel(context.get(), 99, 80));
}

TEST_CASE("Rounded boxes: smoothed corners, radius at most half the shorter side, no outline without a border",
          "[gdi]") {
  auto context = makeContext(120, 120);
  // The drawer takes the address of a context pointer, so a plain pointer is needed beside the
  // unique_ptr, which stays the owner.
  K_win32GdiContext* slot = context.get();
  K_win32CornerDrawer drawer;
  // Without an attached window drawing is refused, and a second attach is refused too.
  CHECK(drawer.drawRoundedBox(0, 0, 10, 10, 2, kBlack, kBlack, -1, kBlack, 0) == 1);
  REQUIRE(drawer.attachWindow(&slot) == 0);
  CHECK(drawer.attachWindow(&slot) == 1);
  REQUIRE(drawer.drawRoundedBox(10, 10, 60, 40, 10, 0xFF0000FF, 0, -1, 0xFF000000, 0) == 0);
  // The box covers columns 10 to 69 and rows 10 to 49. With a radius of 10 its corner pixels stay
  // background while the middles of its sides are filled.
  CHECK(pixel(context.get(), 10, 10) == 0xFFFFFF);
  CHECK(pixel(context.get(), 69, 49) == 0xFFFFFF);
  CHECK(pixel(context.get(), 40, 10) == 0x0000FF);
  CHECK(pixel(context.get(), 10, 30) == 0x0000FF);
  CHECK(pixel(context.get(), 40, 30) == 0x0000FF);
  // No border: no dark pixel anywhere, and the arc's edge is smoothed.
  CHECK(countColour(context.get(), 0x000000, 0, 0, 120, 120) == 0);
  K_pixmap view;
  REQUIRE(context->flush(&view) == 0);
  bool between = false;
  // Walks the diagonal from the corner at 10, 10 into the box until a pixel is neither white nor
  // pure blue, which only a blended edge gives. The release after the loop is needed before the
  // sections can draw again.
  for (int32_t i = 0; i < 10 && !between; ++i) {
    uint32_t c = view.pixels_[(10 + i) * view.stride_ + 10 + i] & 0xFFFFFFu;
    between = c != 0xFFFFFF && c != 0x0000FF;
  }
  context->releasePixels(&view);
  CHECK(between);
  SECTION("a huge radius becomes a half-round end; a border outlines it") {
    // The radius of 500 is cut to 20, half the height of 40. The border's alpha byte is 0 and it
    // is drawn red all the same, unlike a fill colour set on the context.
    REQUIRE(drawer.drawRoundedBox(10, 60, 100, 40, 500, 0xFFFFFF00, 0, -1, 0x00FF0000, 3) == 0);
    CHECK(pixel(context.get(), 60, 60) == 0xFF0000);
    CHECK(pixel(context.get(), 60, 99) == 0xFF0000);
    CHECK(pixel(context.get(), 60, 80) == 0xFFFF00);
    CHECK(pixel(context.get(), 11, 61) == 0xFFFFFF);
    // Halfway down the round end the 3-pixel border covers columns 10 to 12, so this is its
    // innermost pixel.
    CHECK(pixel(context.get(), 12, 80) == 0xFF0000);
  }
}

TEST_CASE("The ascent leaves a pixel row above the accents over capitals, at every size", "[gdi][fonts]") {
  // A first line's box is as high as the ascent: accents that reach its top
  // row touch the window's edge and read as cut off ("Ё" as "Е").
  for (double points : {7.0, 8.0, 9.0, 10.0, 11.0, 12.0, 14.0, 18.0, 24.0}) {
    INFO(points << " points");
    auto context = makeContext(200, 80, 0);
    context->setLanguage(S::en.get());
    REQUIRE(context->selectFont(S::Helvetica.get(), false, points) == 0);
    REQUIRE(context->setTextColor(kBlack) == 0);
    const int32_t baseline = 50;
    // On kind 0 the y given is the baseline, so the height of the ink can be counted up from row
    // 50. The four capitals all carry marks above them.
    REQUIRE(context->drawText(10, baseline, u"\u0401\u0419\u00C9\u00C5", 4) == 0);
    auto copy = makeContext(200, 80, 1);
    REQUIRE(context->blitTo(copy.get(), 0, 0) == 0);
    int32_t inkTop = -1;
    // The first row with fewer than 200 white pixels is the top of the ink; even a faintly
    // smoothed pixel counts.
    for (int32_t y = 0; y < baseline && inkTop < 0; ++y)
      if (countColour(copy.get(), 0xFFFFFF, 0, y, 200, y + 1) < 200) inkTop = y;
    // Fails both when no ink was found (-1) and when it begins in row 0, where the surface itself
    // might have cut it.
    REQUIRE(inkTop > 0);
    double ascent = 0;
    REQUIRE(context->textMetrics(&ascent, nullptr, nullptr, nullptr) == 0);
    const double ascentPixels = ascent * 96 / 72;
    // With the ink starting at row 40, ten rows lie above the baseline and the ascent must be at
    // least 11 pixels. The 1e-6 absorbs rounding from the conversion of points to pixels.
    CHECK(ascentPixels >= baseline - inkTop + 1 - 1e-6);
  }
}

TEST_CASE("Solid rectangles drawn straight into the pixels match Cairo's drawing of them", "[gdi]") {
  // A move by a quarter pixel leaves every rectangle on the same pixels but
  // sends it through Cairo; a move by whole pixels (or none) goes straight
  // into the pixels. Both must leave the same picture.
  struct Shape {
    const char* name;
    bool fill;        // fillRect, else rectangle
    int32_t pen;      // 0: no pen
    uint32_t brush;   // 0: hollow
    // Edges, not a width and height as in the context's calls: 5, 6, 40, 20 is 35 wide and 14
    // high.
    int32_t box[4];   // left, top, right, bottom
    int32_t clip[4];  // width 0: no clip
  };
  const std::vector<Shape> shapes = {
      {"a filled box", true, 0, 0x3d6fb4, {5, 6, 40, 20}, {0, 0, 0, 0}},
      {"a box past the surface's corner", true, 0, 0x123456, {-10, -4, 12, 9}, {0, 0, 0, 0}},
      {"a box past the surface's far edges", true, 0, 0x654321, {50, 30, 90, 80}, {0, 0, 0, 0}},
      {"a filled box in a clip", true, 0, 0xff0000, {0, 0, 64, 48}, {10, 12, 20, 9}},
      {"a box outside the clip", true, 0, 0x00ff00, {0, 0, 8, 8}, {20, 20, 5, 5}},
      {"a one-pixel frame round a fill", false, 1, 0x808080, {3, 4, 30, 25}, {0, 0, 0, 0}},
      {"a three-pixel frame, hollow", false, 3, 0, {10, 10, 40, 41}, {0, 0, 0, 0}},
      {"a pen wider than half the box", false, 6, 0xabcdef, {20, 5, 30, 40}, {0, 0, 0, 0}},
      {"a frame cut by the clip", false, 2, 0x0000ff, {5, 5, 60, 45}, {30, 0, 40, 20}},
      {"a fill without a pen by rectangle", false, 0, 0x777777, {1, 2, 3, 4}, {0, 0, 0, 0}},
  };
  for (const Shape& s : shapes) {
    SECTION(s.name) {
      // 0 tests drawing without a move, 3 a move by whole pixels; both must take the direct path.
      for (double shift : {0.0, 3.0}) {
        std::unique_ptr<K_linuxGdiSurface> direct(K_linuxGdiSurface::create(64, 48));
        std::unique_ptr<K_linuxGdiSurface> cairo(K_linuxGdiSurface::create(64, 48));
        REQUIRE(direct);
        REQUIRE(cairo);
        int32_t dx = static_cast<int32_t>(shift);
        for (K_linuxGdiSurface* surface : {direct.get(), cairo.get()}) {
          // Both surfaces get the same white ground before the pen, clip and transform are set, so
          // the background never adds to the difference.
          surface->setNullPen();
          surface->setSolidBrush(0xffffff);
          surface->fillRect(0, 0, 64, 48);
          if (s.pen > 0) surface->setPen(0x101010, s.pen);
          if (s.brush) surface->setSolidBrush(s.brush);
          else surface->setHollowBrush();
          if (s.clip[2] > 0) surface->setClipRect(s.clip[0], s.clip[1], s.clip[2], s.clip[3]);
          // The one difference between the two surfaces is the extra quarter pixel in x. The clip
          // was set before the transform, so it is given in unmoved pixels for both.
          surface->setWorldTransform(1, 0, 0, 1, shift + (surface == cairo.get() ? 0.25 : 0), shift);
          // The move is taken off the box again so that it lands where it was: with a shift of 3,
          // a left edge of 5 is passed as 2.
          if (s.fill) surface->fillRect(s.box[0] - dx, s.box[1] - dx, s.box[2] - dx, s.box[3] - dx);
          else surface->rectangle(s.box[0] - dx, s.box[1] - dx, s.box[2] - dx, s.box[3] - dx);
          surface->resetWorldTransform();
          surface->clearClip();
        }
        const uint32_t* a = direct->flushedPixels();
        const uint32_t* b = cairo->flushedPixels();
        int differing = 0, drawn = 0;
        for (int32_t y = 0; y < 48; ++y)
          for (int32_t x = 0; x < 64; ++x) {
            // The direct surface's stride serves for both, as the two are created with the same
            // size.
            const size_t at = size_t(y) * size_t(direct->stride()) + size_t(x);
            if (a[at] != b[at]) ++differing;
            if ((a[at] & 0xFFFFFFu) != 0xFFFFFFu) ++drawn;
          }
        CHECK(differing == 0);
        // Two blank pictures would also match, so each shape must leave some pixel that isn't
        // white, except the one that lies wholly outside its clip.
        const bool nothing = std::string(s.name) == "a box outside the clip";
        CHECK((drawn == 0) == nothing);
      }
    }
  }
}
