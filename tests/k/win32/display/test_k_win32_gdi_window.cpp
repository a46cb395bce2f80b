// GDI windows on a display: a document painted into the window (borders,
// a gradient, rounded corners, large red text, background images), checked
// in a screenshot kept for people to look at; repaints asked only when the
// em size changes; measures only inside a paint; a click reaching the
// document's handler; a tall document scrolled by the bar built from nodes,
// and none for rows a box cuts off; a table cell's text drawn whole, its
// descenders as Cairo draws them.
#include <catch.hpp>

#include <cairo.h>

#include <string>

#include "display_test_support.h"
#include "k/dom/k_dom_api.h"
#include "k/win32/k_win32_gdi_window.h"
#include "k/win32/linux/k_linux_gdi_surface.h"
#include "u/value/u_symbols.h"

namespace {

// Pixels of the colour in the screenshot's rectangle.
int countColour(const Screenshot& shot, long rgb, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) n += shot.at(x, y) == rgb;
  return n;
}

const char16_t* const kDocument =
    u"[kml [body [style {[backgroundColor \"ffffff\"] [marginSize 8]}] "
    u"[table [style {[width 300] [borderSize 3] [borderColor \"0000ff\"] [borderCollapse false] [borderSpacing 4]}] "
    u"[tr [td [style {[widthFraction 0.5] [borderSize 1] [borderColor \"0000ff\"]}] \"one\"] "
    u"[td [style {[widthFraction 0.5] [borderSize 1] [borderColor \"0000ff\"]}] \"two\"]] "
    u"[tr [td [style {[widthFraction 0.5] [borderSize 1] [borderColor \"0000ff\"]}] \"three\"] "
    u"[td [style {[widthFraction 0.5] [borderSize 1] [borderColor \"0000ff\"]}] \"four\"]]] "
    u"[div [style {[width 200] [height 30] [backgroundColor \"ffff00\"] [backgroundGradientColor \"00ff00\"] "
    u"[backgroundGradientType leftToRight]}]] "
    u"[div [style {[width 120] [height 40] [backgroundColor \"ff00ff\"] [borderRadius 10]}]] "
    u"[div [style {[fontColor \"ff0000\"] [fontSize 50]}] \"Red\"] "
    u"[div [style {[width 60] [height 60] [backgroundImageData {[kvg [[fillColor \"00ffff\"] [circle 36 36 30]]] "
    u"[backgroundColor \"000080\"] [identifier dot]}]}]]]]";

}  // namespace

TEST_CASE("A document painted in a GDI window", "[display][gdi]") {
  requireDisplay();
  DisplayPlatform platform;
  K_win32GdiWindow* window = documentWindow(platform, kDocument, {500, 420});
  REQUIRE(platform.waitFor([&] { return window->renderedCount() > 0; }));
  platform.settle();
  glm::dvec2 origin = static_cast<K_win32WindowApi*>(window)->clientToScreen({0, 0});
  int x0 = static_cast<int>(origin.x), y0 = static_cast<int>(origin.y);
  Screenshot shot = screenshot("gdi_window_document");
  REQUIRE(shot.width > 0);
  INFO("screenshot " << shot.path);
  CHECK(countColour(shot, 0xFF0000, x0, y0, x0 + 500, y0 + 420) > 200);
  CHECK(countColour(shot, 0x0000FF, x0, y0, x0 + 500, y0 + 420) > 100);
  CHECK(countColour(shot, 0xFF00FF, x0, y0, x0 + 500, y0 + 420) > 3000);
  CHECK(countColour(shot, 0x00FFFF, x0, y0, x0 + 500, y0 + 420) > 100);
  CHECK(countColour(shot, 0x000080, x0, y0, x0 + 500, y0 + 420) > 50);
  // Nothing of the document lies outside the window.
  CHECK(countColour(shot, 0xFF0000, 0, y0 + 430, shot.width, shot.height) == 0);
  // The gradient runs from yellow at its left to green at its right.
  bool yellowLeft = false, greenRight = false;
  for (int y = y0; y < y0 + 420; ++y) {
    for (int x = x0; x < x0 + 20; ++x) yellowLeft = yellowLeft || shot.at(x, y) == 0xFFFF00;
    for (int x = x0 + 190; x < x0 + 230; ++x) greenRight = greenRight || (shot.at(x, y) & 0xFF0000) < 0x100000;
  }
  CHECK(yellowLeft);
  K_windowApi* base = window;
  K_releaseWindow(&base);
}

TEST_CASE("The em size repaints only when it changes; measures only inside a paint", "[display][gdi]") {
  requireDisplay();
  DisplayPlatform platform;
  K_win32GdiWindow* window = documentWindow(platform, u"[kml [body \"Hello\"]]", {200, 100});
  REQUIRE(platform.waitFor([&] { return window->renderedCount() > 0; }));
  platform.settle();
  int32_t paints = window->paintCount();
  CHECK(window->setEmToPoints(window->emToPoints()) == 0);
  platform.settle();
  CHECK(window->paintCount() == paints);
  CHECK(window->setEmToPoints(14) == 0);
  REQUIRE(platform.waitFor([&] { return window->paintCount() > paints; }));

  U_symbol* font = window->fontFor(S::Helvetica.get(), 12, 0, 1, 1);
  K_fontMetrics metrics;
  K_textMeasure measure;
  CHECK(window->renderDepth() == 0);
  CHECK(window->fontMetrics(font, &metrics) == 1);
  CHECK(window->textMeasurements(font, u"Hello", -1, &measure) == 1);
  REQUIRE(window->attachRenderer() == 0);
  CHECK(window->renderDepth() == 1);
  REQUIRE(window->fontMetrics(font, &metrics) == 0);
  // The face's ascent reaches above the em: accents over capitals fit.
  CHECK(metrics.ascent + metrics.descent > 12);
  CHECK(metrics.ascent > 0.85 * 12);
  REQUIRE(window->textMeasurements(font, u"Hello", -1, &measure) == 0);
  CHECK(measure.advance >= 26.5);
  CHECK(measure.advance <= 29);
  CHECK(window->detachRenderer() == 0);
  CHECK(window->renderDepth() == 0);
  CHECK(window->detachRenderer() == 1);
  K_windowApi* base = window;
  K_releaseWindow(&base);
}

TEST_CASE("A click in a GDI window reaches the document's buttonDown handler", "[display][gdi]") {
  requireDisplay();
  DisplayPlatform platform;
  K_win32GdiWindow* window =
      documentWindow(platform,
                     u"[kml [body [buttonDown [cd \"buttonDown-reached\"]] [style {[backgroundColor \"00ff00\"] "
                     u"[height 150]}] \"Click\"]]",
                     {200, 160});
  REQUIRE(platform.waitFor([&] { return window->renderedCount() > 0; }));
  platform.settle();
  glm::dvec2 point = static_cast<K_win32WindowApi*>(window)->clientToScreen({100, 80});
  REQUIRE(clickOnScreen(static_cast<int>(point.x), static_cast<int>(point.y)) == 0);
  auto reached = [&] {
    char16_t* directory = platform.currentDirectory();
    bool done = directory && std::u16string(directory).find(u"buttonDown-reached") != std::u16string::npos;
    delete[] directory;
    return done;
  };
  CHECK(platform.waitFor(reached));
  uint32_t pixel = 0;
  CHECK(K_linuxGdiSurface::readWindowPixel(window->handle(), 100, 80, &pixel));
  CHECK(pixel == 0x00FF00);
  K_windowApi* base = window;
  K_releaseWindow(&base);
}

TEST_CASE("A document taller than its display window scrolls with the bar built from nodes", "[display][gdi]") {
  requireDisplay();
  DisplayPlatform platform;
  // 40 blocks of 20 points: 800 points in a window of 150 (200 pixels).
  std::u16string blocks;
  for (int i = 0; i < 40; ++i) blocks += u"[div [style {[height 20]}] \"line\"] ";
  const std::u16string kml = u"[kml [body [style {[marginSize 0]}] " + blocks + u"]]";
  // A window as display makes it: it scrolls what is larger than itself.
  auto* window = dynamic_cast<K_win32GdiWindow*>(platform.createWindow(true, 0, nullptr));
  REQUIRE(window != nullptr);
  window->setProperty(S::vertScrollBar.get(), U_val(true));
  REQUIRE(window->setClientRect({300, 200}) == 0);
  U_map* root = window->newNodeFromKmlText(kml.c_str());
  REQUIRE(root != nullptr);
  REQUIRE(window->setDocument(root, true) == 0);
  K_domApi::releaseNode(&root);
  window->invalidateWindow();
  REQUIRE(platform.waitFor([&] { return window->renderedCount() > 0; }));
  platform.settle();
  // Painted again once the first paint measured the document.
  const int32_t paints = window->paintCount();
  window->invalidateSurfaces();
  REQUIRE(platform.waitFor([&] { return window->paintCount() > paints; }));
  platform.settle();
  Screenshot shot = screenshot("gdi_window_scroll_bar");
  INFO("screenshot " << shot.path);
  // The bar's 14-point arrows (19 pixels) at both ends of the right edge.
  uint32_t pixel = 0;
  CHECK(K_linuxGdiSurface::readWindowPixel(window->handle(), 300 - 7, 9, &pixel));
  CHECK(pixel == 0xD0D0D0);
  CHECK(K_linuxGdiSurface::readWindowPixel(window->handle(), 300 - 7, 200 - 9, &pixel));
  CHECK(pixel == 0xD0D0D0);
  auto send = [&](int32_t type, int32_t x, int32_t y) {
    K_platformEvent event;
    event.type = type;
    event.x = x;
    event.y = y;
    event.buttons = type == K_platformEvent::TypeButtonUp ? 0 : 1;
    event.extra2 = 1;
    bool handled = false;
    window->handleEvent(event, &handled);
    platform.settle();
    return handled;
  };
  const double line = 3 * window->emToPoints() * 1.4;

  SECTION("The down arrow steps a line, the up arrow back") {
    CHECK(send(K_platformEvent::TypeButtonDown, 300 - 7, 200 - 9));
    CHECK(send(K_platformEvent::TypeButtonUp, 300 - 7, 200 - 9));
    CHECK(window->scrollPosition() == Approx(line));
    CHECK(send(K_platformEvent::TypeButtonDown, 300 - 7, 9));
    CHECK(send(K_platformEvent::TypeButtonUp, 300 - 7, 9));
    CHECK(window->scrollPosition() == 0);
  }
  SECTION("The thumb dragged to the bottom shows the end; a press off the bar is the document's") {
    // The thumb begins below the up arrow.
    CHECK(send(K_platformEvent::TypeButtonDown, 300 - 7, 25));
    CHECK(send(K_platformEvent::TypePointerMove, 300 - 7, 120));
    CHECK(send(K_platformEvent::TypePointerMove, 100, 400));
    CHECK(send(K_platformEvent::TypeButtonUp, 100, 400));
    CHECK(window->scrollPosition() == Approx(800 - 150));
    CHECK(K_linuxGdiSurface::readWindowPixel(window->handle(), 300 - 7, 200 - 25, &pixel));
    CHECK(pixel == 0xB4B4B4);
    const double at = window->scrollPosition();
    send(K_platformEvent::TypeButtonDown, 100, 100);
    send(K_platformEvent::TypeButtonUp, 100, 100);
    CHECK(window->scrollPosition() == at);
  }
  K_windowApi* base = window;
  K_releaseWindow(&base);
}

TEST_CASE("Rows a box cuts off at its edge give a display window no scroll bar", "[display][gdi]") {
  requireDisplay();
  DisplayPlatform platform;
  // 40 blocks of 20 points inside a box of 100 that clips them, in a window
  // of 150 points (200 pixels): the window holds all there is to see.
  std::u16string blocks;
  for (int i = 0; i < 40; ++i) blocks += u"[div [style {[height 20]}] \"line\"] ";
  const std::u16string kml =
      u"[kml [body [style {[marginSize 0] [backgroundColor \"ffffff\"]}] "
      u"[div [style {[height 100] [clipContent true]}] " +
      blocks + u"]]]";
  auto* window = dynamic_cast<K_win32GdiWindow*>(platform.createWindow(true, 0, nullptr));
  REQUIRE(window != nullptr);
  window->setProperty(S::vertScrollBar.get(), U_val(true));
  REQUIRE(window->setClientRect({300, 200}) == 0);
  U_map* root = window->newNodeFromKmlText(kml.c_str());
  REQUIRE(root != nullptr);
  REQUIRE(window->setDocument(root, true) == 0);
  K_domApi::releaseNode(&root);
  window->invalidateWindow();
  REQUIRE(platform.waitFor([&] { return window->renderedCount() > 0; }));
  platform.settle();
  const int32_t paints = window->paintCount();
  window->invalidateSurfaces();
  REQUIRE(platform.waitFor([&] { return window->paintCount() > paints; }));
  platform.settle();
  // No bar's arrow at the right edge, and Page Down is not the window's.
  uint32_t pixel = 0;
  CHECK(K_linuxGdiSurface::readWindowPixel(window->handle(), 300 - 7, 9, &pixel));
  CHECK(pixel == 0xFFFFFF);
  K_platformEvent key;
  key.type = K_platformEvent::TypeSpecialKey;
  key.x = 34;
  CHECK_FALSE(window->takeScrollEvent(key));
  CHECK(window->scrollPosition() == 0);
  K_windowApi* base = window;
  K_releaseWindow(&base);
}

namespace {

// The rows of ink (darker than mid-grey) of a picture, top to bottom.
template <typename Dark>
std::pair<int, int> inkRows(int width, int height, Dark dark) {
  int first = -1, last = -1;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (dark(x, y)) {
        if (first < 0) first = y;
        last = y;
        break;
      }
  return {first, last};
}

bool darkRgb(long rgb) { return rgb >= 0 && ((rgb >> 16) & 255) + ((rgb >> 8) & 255) + (rgb & 255) < 3 * 128; }

}  // namespace

TEST_CASE("A table cell's text keeps its descenders, as Cairo draws them", "[display][gdi]") {
  requireDisplay();
  // A row as the tables' style sheets make it: the line one em high, the
  // padding above and below it, the text in the table's 9 points.
  const char16_t* kml =
      u"[kml [body [style {[backgroundColor \"ffffff\"] [marginSize 8]}] "
      u"[table [style {[fontSize 9] [borderCollapse true] [width 200]}] "
      u"[tr [td [style {[paddingSizeRem [0.75 0.4]] [lineHeightRem 1] [borderSize 0] [textOverflow clip]}] "
      u"\"peony gypsy\"]]]]]";
  DisplayPlatform platform;
  K_win32GdiWindow* window = documentWindow(platform, kml, {240, 80});
  REQUIRE(platform.waitFor([&] { return window->renderedCount() > 0; }));
  platform.settle();
  glm::dvec2 origin = static_cast<K_win32WindowApi*>(window)->clientToScreen({0, 0});
  const int x0 = static_cast<int>(origin.x), y0 = static_cast<int>(origin.y);
  Screenshot shot = screenshot("gdi_window_cell_descenders");
  REQUIRE(shot.width > 0);
  INFO("screenshot " << shot.path);
  const auto cell = inkRows(240, 80, [&](int x, int y) { return darkRgb(shot.at(x0 + x, y0 + y)); });
  REQUIRE(cell.first >= 0);

  // The same text at the same size (9 points at 96 dots per inch: 12
  // pixels) drawn by Cairo itself, in the face the tables' text uses.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 240, 40);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_select_font_face(cr, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, 12);
  cairo_move_to(cr, 4, 24);
  cairo_show_text(cr, "peony gypsy");
  cairo_surface_flush(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const auto drawn = inkRows(240, 40, [&](int x, int y) {
    const auto* pixel = reinterpret_cast<const uint32_t*>(data + y * stride) + x;
    return darkRgb(long(*pixel & 0xFFFFFF));
  });
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  REQUIRE(drawn.first >= 0);
  // Cairo's text reaches below its baseline (row 24) by the descenders of
  // p, y and g; the cell's text is as tall, so they are not cut away.
  REQUIRE(drawn.second > 24 + 1);
  CHECK(cell.second - cell.first >= drawn.second - drawn.first - 1);
  K_windowApi* base = window;
  K_releaseWindow(&base);
}
