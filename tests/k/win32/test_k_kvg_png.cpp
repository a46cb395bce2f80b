// A vector image drawn by the small pixmap back end and written with
// writePngFile: the file reads back as a PNG with the square's red inside and
// its black outline on the edge. A second file shows every glyph of the
// built-in font, for a person to look at.
#include <catch.hpp>

#include <cstdlib>
#include <string>
#include <vector>

#include "k/pixmap/k_argb.h"
#include "k/pixmap/k_kvg_renderer_api.h"
#include "k/pixmap/k_pixmap.h"
#include "k/pixmap/kvg_test_renderers.h"
#include "k/platform/k_platform_api.h"
#include "k/util/k_fireworks_util.h"
#include "u/text/u_reader.h"

namespace {

std::string outputFolder() {
  const char* folder = std::getenv("CORVEL3D_USER_DIR");
  return folder && *folder ? folder : ".";
}

// writePngFile takes RGBA rows from the bottom one up.
int writePixmapPng(const std::string& path, const K_pixmap& p) {
  std::vector<uint8_t> rgba;
  for (int32_t y = p.height_ - 1; y >= 0; --y)
    for (int32_t x = 0; x < p.width_; ++x) {
      uint32_t v = *K_pixmap::pixelAt(p, x, y);
      rgba.insert(rgba.end(),
                  {uint8_t(argbRed(v)), uint8_t(argbGreen(v)), uint8_t(argbBlue(v)), uint8_t(argbAlpha(v))});
    }
  std::u16string wide(path.begin(), path.end());
  return writePngFile(wide.c_str(), p.width_, p.height_, rgba.data(), true);
}

K_pixmap readPng(const std::string& path) {
  K_platformApi platform;
  std::u16string wide(path.begin(), path.end());
  uint8_t* bytes = nullptr;
  uint32_t length = 0;
  K_pixmap p;
  if (platform.newReadBinaryFile(&bytes, &length, wide.c_str()) == Ok) K_pixmap::newPixmapFromPng(bytes, length, &p);
  delete[] bytes;
  return p;
}

}  // namespace

TEST_CASE("A red square drawn into a pixmap and written as PNG", "[pixmap][kvg]") {
  K_pixmap p = K_pixmap::newPixmap(40, 40);
  K_pixmap::fill(p, 0xFFFFFFFFu);
  PixmapKvgRenderer renderer(p);
  U_reader reader(u"[[fillColor \"ff0000\"] [rect 1 1 2 2]]");
  U_val image;
  reader.readValue(&image);
  REQUIRE(K_kvgRendererApi::drawKvg(&renderer, image, false, 10, 1, {40, 40}) == 0);
  std::string path = outputFolder() + "/red_square.png";
  REQUIRE(writePixmapPng(path, p) == Ok);
  K_pixmap back = readPng(path);
  REQUIRE(back.width_ == 40);
  REQUIRE(back.height_ == 40);
  CHECK(*K_pixmap::pixelAt(back, 20, 20) == 0xFFFF0000u);  // the centre
  CHECK(*K_pixmap::pixelAt(back, 10, 20) == 0xFF000000u);  // on the left edge
  CHECK(*K_pixmap::pixelAt(back, 20, 29) == 0xFF000000u);  // the bottom edge, 5 pixels below it
  CHECK(*K_pixmap::pixelAt(back, 2, 2) == 0xFFFFFFFFu);    // outside the outline
  K_pixmap::freePixmap(&back);
  K_pixmap::freePixmap(&p);
}

TEST_CASE("Every glyph of the built-in font in one picture", "[pixmap][font]") {
  // 16 characters a row, 8 pixels apart, 10 pixels a line, scaled by 4.
  K_pixmap sheet = K_pixmap::newPixmap(16 * 8 + 4, 14 * 10 + 4);
  K_pixmap::fill(sheet, 0xFFFFFFFFu);
  for (uint32_t code = 32; code <= 255; ++code) {
    uint32_t i = code - 32;
    K_pixmap::drawGlyph(sheet, int32_t(2 + 8 * (i % 16)), int32_t(2 + 10 * (i / 16)), code, 0xFF000000u);
  }
  K_pixmap big = K_pixmap::newPixmap(sheet.width_ * 4, sheet.height_ * 4);
  K_pixmap::drawScaledTo(sheet, big, 0, 0, 4, 1);
  CHECK(writePixmapPng(outputFolder() + "/font_sheet.png", big) == Ok);
  K_pixmap::freePixmap(&sheet);
  K_pixmap::freePixmap(&big);
}
