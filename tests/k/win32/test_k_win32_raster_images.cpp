// The desktop platform's raster images: drawings rendered with their
// opacity and background, the sizes and generations they are kept by, files
// that fail (remembered until forgotten, ".." and absolute names refused),
// and the image cache of the GDI windows on top of it.
#include <catch.hpp>

#include <fstream>
#include <string>

#include "k/k_test_support.h"
#include "k/pixmap/k_argb.h"
#include "k/pixmap/k_pixmap.h"
#include "k/util/log_lines.h"
#include "k/win32/k_win32_gdi_context.h"
#include "k/win32/k_win32_gdi_image_drawer.h"
#include "k/win32/k_win32_platform.h"
#include "k/win32/k_win32_raster_image_provider.h"
#include "u/text/u_reader.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// An application folder of its own with a 4 x 4 red PNG, a drawing file and
// a file that is no drawing.
struct ImageFolder {
  // The initializer runs before the constructor's body, so the folder exists when the files are
  // written into it.
  std::string root = newScratchFolder();
  ImageFolder() {
    K_pixmap red = K_pixmap::newPixmap(4, 4);
    K_pixmap::fill(red, 0xFFFF0000);
    uint8_t* bytes = nullptr;
    uint32_t length = 0;
    // The encoder hands over a new byte array, which is released with delete[] once written; the
    // pixmap has its own freePixmap.
    REQUIRE(K_pixmap::newPngFromPixmap(red, &bytes, &length) == 0);
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before a test reads it. The other two files are written the same way.
    std::ofstream(root + "/red.png", std::ios::binary).write(reinterpret_cast<char*>(bytes), length);
    delete[] bytes;
    K_pixmap::freePixmap(&red);
    std::ofstream(root + "/square.kvg")
        << "{[kvg [[fillColor \"00ff00\"] [rect 0 0 72 72]]] [backgroundColor \"000\"]}";
    // This parses, but as a list and not a map, so it tests the check on the content rather than a
    // syntax error.
    std::ofstream(root + "/broken.kvg") << "[not a map]";
  }
};

// A platform on such a folder and a provider of its own.
struct ProviderFixture {
  // The order of these members matters: platform is built from the folder's path and provider from
  // the platform's address. Destruction runs the other way, so the provider goes first.
  ImageFolder folder;
  K_win32Platform platform{-1, -1, wide(folder.root).c_str()};
  K_win32RasterImageProvider provider{&platform};
};

U_val drawing(const char* text) { return U::read(text); }
U_symbol* sym(const char16_t* name) { return U::internSymbol(name); }

// The stride counts pixels, not bytes, and may differ from the width. Nothing checks x and y, so
// they must lie inside the picture.
uint32_t pixelAt(const K_pixmap* p, int32_t x, int32_t y) { return p->pixels_[y * p->stride_ + x]; }

}  // namespace

TEST_CASE("A drawing without a background takes its alpha from its shapes and its opacity", "[images]") {
  ProviderFixture fixture;
  K_win32RasterImageProvider& provider = fixture.provider;
  U_val map = drawing("{[kvg [[fillColor \"ff0000\"] [rect 10 10 20 20]]] [opacity 0.5] [identifier half]}");
  K_pixmap* image = nullptr;
  bool hasAlpha = false;
  REQUIRE(provider.rasterImage(map, sym(u"half"), {100, 100}, &image, &hasAlpha, U_val(S::en.get())) == 0);
  // A request for 100 x 100 comes back at twice the size. The drawing's default side is 72, so the
  // rectangle from 10 to 30 covers about pixels 28 to 83: 55 is inside, 2 and 190 are outside.
  REQUIRE(image->width_ == 200);
  REQUIRE(image->height_ == 200);
  CHECK(hasAlpha);
  CHECK(argbAlpha(pixelAt(image, 2, 2)) == 0);
  CHECK(argbAlpha(pixelAt(image, 190, 190)) == 0);
  uint32_t inside = pixelAt(image, 55, 55);
  // Half of 255 is 127.5, so either neighbour is accepted. The colour part is expected at full red
  // even at this alpha.
  CHECK((argbAlpha(inside) == 127 || argbAlpha(inside) == 128));
  CHECK(argbRgbPart(inside) == 0xFF0000);

  SECTION("an opaque background and opacity 1: every pixel opaque, no alpha") {
    U_val solid =
        drawing("{[kvg [[fillColor \"ff0000\"] [rect 10 10 20 20]]] [backgroundColor \"fff\"] [identifier s]}");
    // This map gives no opacity, which counts as 1. hasAlpha still holds true from the first
    // drawing, so the call must write false to it.
    REQUIRE(provider.rasterImage(solid, sym(u"s"), {50, 40}, &image, &hasAlpha, U_val(S::en.get())) == 0);
    CHECK_FALSE(hasAlpha);
    // Gathers the whole picture into one flag, so a failure gives one report and not one for each
    // pixel.
    bool allOpaque = true;
    for (int32_t y = 0; y < image->height_; ++y)
      for (int32_t x = 0; x < image->width_; ++x) allOpaque = allOpaque && argbAlpha(pixelAt(image, x, y)) == 255;
    CHECK(allOpaque);
    CHECK(argbRgbPart(pixelAt(image, 0, 0)) == 0xFFFFFF);
  }
}

TEST_CASE("Drawings are kept per size, generation and owner key", "[images]") {
  ProviderFixture fixture;
  K_win32RasterImageProvider& provider = fixture.provider;
  U_val map = drawing("{[kvg [[rect 0 0 10 10]]] [generation 1] [identifier d]}");
  U_symbol* key = sym(u"d");
  K_pixmap* image = nullptr;
  REQUIRE(provider.rasterImage(map, key, {100, 100}, &image, nullptr, U_val(S::en.get())) == 0);
  CHECK(image->width_ == 200);
  // Same key, size, generation and owner as before, so the kept picture answers and the count
  // stays at 1.
  REQUIRE(provider.rasterImage(map, key, {100, 100}, &image, nullptr, U_val(S::en.get())) == 0);
  CHECK(provider.renderCount() == 1);
  REQUIRE(provider.rasterImage(map, key, {300, 300}, &image, nullptr, U_val(S::en.get())) == 0);
  // This size is not doubled, unlike 100 x 100 above and 20 x 10 below, which comes back 40 wide.
  CHECK(image->width_ == 300);
  CHECK(provider.renderCount() == 2);
  // The 200 x 200 rendering weighs more than the budget of a key's line.
  CHECK(provider.drawingLineLength(key) == 1);
  REQUIRE(provider.rasterImage(map, key, {300, 300}, &image, nullptr, U_val(S::en.get())) == 0);
  CHECK(provider.renderCount() == 2);
  REQUIRE(provider.rasterImage(map, key, {20, 10}, &image, nullptr, U_val(S::en.get())) == 0);
  CHECK(image->width_ == 40);
  CHECK(provider.renderCount() == 3);
  REQUIRE(provider.rasterImage(map, key, {10, 10}, &image, nullptr, U_val(S::en.get())) == 0);
  CHECK(provider.renderCount() == 4);
  // Small renderings stay side by side.
  CHECK(provider.drawingLineLength(key) == 2);

  // Catch runs the test from the top for each section, so each starts with four renderings made
  // and two kept.
  SECTION("a new generation renders again and drops the old renderings") {
    // Changes the map in place, with key, size and owner as in the last call, so the generation
    // alone causes the fifth rendering.
    map.getMapZ()->setAtKey(S::generation.get(), U_val(2));
    REQUIRE(provider.rasterImage(map, key, {10, 10}, &image, nullptr, U_val(S::en.get())) == 0);
    CHECK(provider.renderCount() == 5);
    CHECK(provider.drawingLineLength(key) == 1);
  }
  SECTION("another owner key renders everything again") {
    REQUIRE(provider.rasterImage(map, key, {10, 10}, &image, nullptr, U_val(S::ja.get())) == 0);
    CHECK(provider.renderCount() == 5);
    CHECK(provider.drawingLineLength(key) == 1);
  }
  SECTION("without an owner key, or at no size, nothing") {
    // The owner key is required for a drawing, while the PNG file in the next test is loaded with
    // an empty one. A side of zero and a null key are refused as well.
    CHECK(provider.rasterImage(map, key, {100, 100}, &image, nullptr, U_val()) == 1);
    CHECK(provider.rasterImage(map, key, {0, 100}, &image, nullptr, U_val(S::en.get())) == 1);
    CHECK(provider.rasterImage(map, nullptr, {10, 10}, &image, nullptr, U_val(S::en.get())) == 1);
  }
}

TEST_CASE("Image files: decoded once at their own size; a missing one is remembered until forgotten", "[images]") {
  ProviderFixture fixture;
  K_win32RasterImageProvider& provider = fixture.provider;
  U_symbol* red = sym(u"red.png");
  K_pixmap* image = nullptr;
  // Starts as true so that the check below proves the call wrote false for the opaque PNG.
  bool hasAlpha = true;
  REQUIRE(provider.rasterImage(U_val(red), red, {50, 50}, &image, &hasAlpha, U_val()) == 0);
  // The request was for 50 x 50, but a PNG keeps its own 4 x 4 pixels; fitting it to the size is
  // left to whoever draws it.
  CHECK(image->width_ == 4);
  CHECK_FALSE(hasAlpha);
  CHECK(argbRgbPart(pixelAt(image, 1, 1)) == 0xFF0000);
  glm::ivec2 size(0, 0);
  REQUIRE(provider.rasterImageSize(U_val(red), &size) == 0);
  CHECK(size == glm::ivec2(4, 4));

  U_symbol* missing = sym(u"missing.png");
  LogCapture log;
  // The first try fails, logs and remembers the name. The second try and the size query are both
  // answered from that memory, which makes two hits but a single log line.
  CHECK(provider.rasterImage(U_val(missing), missing, {10, 10}, &image, nullptr, U_val()) == 1);
  CHECK(provider.rasterImage(U_val(missing), missing, {10, 10}, &image, nullptr, U_val()) == 1);
  CHECK(provider.rasterImageSize(U_val(missing), &size) == 1);
  CHECK(countContaining(logLineTexts(log.text()), "Adding to badfilenamesmap: missing.png") == 1);
  CHECK(provider.badNameHits() == 2);
  // After this the next request tries the file again, fails again and logs a second line, so a
  // file that has appeared meanwhile would get its chance.
  provider.forgetRasterImage(missing);
  CHECK_FALSE(provider.isBadName(missing));
  CHECK(provider.rasterImage(U_val(missing), missing, {10, 10}, &image, nullptr, U_val()) == 1);
  CHECK(countContaining(logLineTexts(log.text()), "Adding to badfilenamesmap: missing.png") == 2);

  SECTION("names that leave the application folder are refused like unreadable files") {
    // The second name goes down one folder and up two, so it ends outside the root although it
    // does not begin with "..".
    for (const char16_t* name : {u"../red.png", u"textures/../../red.png", u"/tmp/red.png"}) {
      U_symbol* bad = sym(name);
      CHECK(provider.rasterImage(U_val(bad), bad, {10, 10}, &image, nullptr, U_val()) == 1);
      CHECK(provider.isBadName(bad));
    }
    // Two dots inside a file name are no step to the parent folder, so the check has to look at
    // whole path parts.
    CHECK(K_win32RasterImageProvider::isSafeRelativeName(u"textures/a..b.png"));
  }
}

TEST_CASE("Drawing files and the sizes of drawing maps", "[images]") {
  ProviderFixture fixture;
  K_win32RasterImageProvider& provider = fixture.provider;
  U_symbol* square = sym(u"square.kvg");
  K_pixmap* image = nullptr;
  bool hasAlpha = true;
  REQUIRE(provider.rasterImage(U_val(square), square, {200, 150}, &image, &hasAlpha, U_val(S::en.get())) == 0);
  CHECK(image->width_ == 200);
  CHECK_FALSE(hasAlpha);
  // The shape covers the full 72 x 72 of the drawing, so the middle of the 200 x 150 picture must
  // be its green and not the black background.
  CHECK(argbRgbPart(pixelAt(image, 100, 75)) == 0x00FF00);
  glm::ivec2 size(0, 0);
  // A drawing file's name has no size to report, though a PNG's name and a drawing map do.
  CHECK(provider.rasterImageSize(U_val(square), &size) == 1);

  U_symbol* broken = sym(u"broken.kvg");
  CHECK(provider.rasterImage(U_val(broken), broken, {20, 20}, &image, nullptr, U_val(S::en.get())) == 1);
  CHECK(provider.isBadName(broken));
  // The second request is answered from the remembered name, which is the one hit counted below.
  CHECK(provider.rasterImage(U_val(broken), broken, {20, 20}, &image, nullptr, U_val(S::en.get())) == 1);
  CHECK(provider.badNameHits() == 1);

  REQUIRE(provider.rasterImageSize(drawing("{[kvg []]}"), &size) == 0);
  // Without width and height a drawing measures 72 x 72.
  CHECK(size == glm::ivec2(72, 72));
  REQUIRE(provider.rasterImageSize(drawing("{[kvg []] [width 30] [height 12.5]}"), &size) == 0);
  // The fraction is dropped: 12.5 becomes 12.
  CHECK(size == glm::ivec2(30, 12));
  // This is a text value and not a symbol, so it does not count as a file name.
  CHECK(provider.rasterImageSize(U_val(u"text"), &size) == 1);
  REQUIRE(provider.rasterImageSize(drawing("{[kvg []] [width -5] [height 90000000000.5]}"), &size) == 0);
  // Sizes are held within 0 and kMaxSide: -5 becomes 0, and the height, far beyond what 32 bits
  // hold, becomes the maximum instead of overflowing.
  CHECK(size == glm::ivec2(0, K_pixmap::kMaxSide));
  // A drawing too large to be made fails without a picture.
  U_val huge = drawing("{[kvg [[rect 0 0 10 10]]] [identifier huge]}");
  CHECK(provider.rasterImage(huge, sym(u"huge"), {20000, 20000}, &image, nullptr, U_val(S::en.get())) == 1);
}

TEST_CASE("The provider loads the application's icon", "[images]") {
  K_win32Platform platform(-1, -1);
  K_win32RasterImageProvider provider(&platform);
  CHECK(provider.icon().width_ == 32);
  CHECK(provider.icon().height_ == 32);
}

TEST_CASE("The image cache builds a request once, keyed by file name or drawing identifier", "[images][cache]") {
  ImageFolder folder;
  K_win32Platform platform(-1, -1, wide(folder.root).c_str());
  K_win32GdiImageDrawer drawer(&platform);
  K_win32GdiContext* target = nullptr;
  // With target null this makes a new context, which the test owns and deletes at its end.
  REQUIRE(K_win32GdiContext::reconfigure(false, &target, nullptr, nullptr, {100, 100}, 1, false, 1.0) == 0);
  // White all over, so a pixel that is still white later shows that nothing was drawn there.
  target->setFillColor(0xFFFFFFFF);
  target->fillRect(0, 0, 100, 100);
  auto pixel = [&](int32_t x, int32_t y) {
    K_pixmap view;
    REQUIRE(target->flush(&view) == 0);
    // Read before releasePixels, as the view is valid only between flush and release. The mask
    // drops the top byte, so the checks compare colour alone.
    uint32_t c = view.pixels_[y * view.stride_ + x] & 0xFFFFFFu;
    target->releasePixels(&view);
    return c;
  };
  K_win32ImageRequest request;
  request.size = {20, 20};
  request.image = U_val(sym(u"red.png"));
  REQUIRE(drawer.drawImage(request, target, 10, 10, S::en.get()) == 0);
  // The position is not part of what the cache compares, so the second draw reuses the first one's
  // buffer and the build count stays at 1.
  REQUIRE(drawer.drawImage(request, target, 40, 10, S::en.get()) == 0);
  CHECK(drawer.liveBuffers() == 1);
  CHECK(drawer.buildCounter() == 1);
  CHECK(pixel(15, 15) == 0xFF0000);
  CHECK(pixel(45, 15) == 0xFF0000);
  // The pictures are 20 wide and cover columns 10 to 29 and 40 to 59, so column 35 lies in the
  // gap.
  CHECK(pixel(35, 15) == 0xFFFFFF);

  SECTION("a map without kvg, or a text, has no line key: logged, nothing drawn") {
    LogCapture log;
    K_win32ImageRequest other = request;
    other.image = drawing("{[identifier x]}");
    CHECK(drawer.drawImage(other, target, 70, 70, S::en.get()) == 1);
    // The same spelling as the file that worked above, but as a text and not a symbol, so it gives
    // no key.
    other.image = U_val(u"red.png");
    CHECK(drawer.drawImage(other, target, 70, 70, S::en.get()) == 1);
    CHECK(countContaining(logLineTexts(log.text()), "MISSING CACHE LINE KEY!") == 2);
    CHECK(pixel(75, 75) == 0xFFFFFF);
  }
  SECTION("a changed drawing under the same identifier rebuilds its line") {
    K_win32ImageRequest inline1 = request;
    inline1.image = drawing("{[kvg [[fillColor \"0000ff\"] [rect 0 0 72 72]]] [identifier pic] [generation 1]}");
    REQUIRE(drawer.drawImage(inline1, target, 60, 60, S::en.get()) == 0);
    CHECK(argbBlue(pixel(70, 70)) > 240);
    CHECK(argbRed(pixel(70, 70)) < 16);
    CHECK(drawer.buildCounter() == 2);
    inline1.image.getMapZ()->setAtKey(S::generation.get(), U_val(2));
    REQUIRE(drawer.drawImage(inline1, target, 60, 60, S::en.get()) == 0);
    CHECK(drawer.buildCounter() == 3);
    int32_t images = 0, lines = 0;
    drawer.countCache(&images, &lines);
    // One image for red.png and one for pic: the new generation replaced the old picture of pic
    // instead of joining it.
    CHECK(images == 2);
    CHECK(lines == 2);
  }
  SECTION("another owner key empties the cache first") {
    REQUIRE(drawer.drawImage(request, target, 10, 10, S::ja.get()) == 0);
    CHECK(drawer.buildCounter() == 2);
    // Two builds but one live buffer, so the buffer made for the first owner has been let go.
    CHECK(drawer.liveBuffers() == 1);
  }
  SECTION("an unreadable file is a green box, nothing cached") {
    K_win32ImageRequest gone = request;
    gone.image = U_val(sym(u"gone.png"));
    // The missing file still answers 0, because the box is drawn in its place. It starts at 70 and
    // is 20 wide, so 89 is its last pixel and 90 is white again.
    REQUIRE(drawer.drawImage(gone, target, 70, 70, S::en.get()) == 0);
    CHECK(pixel(75, 75) == 0x00FF00);
    CHECK(pixel(89, 89) == 0x00FF00);
    CHECK(pixel(90, 90) == 0xFFFFFF);
    int32_t images = 0, lines = 0;
    drawer.countCache(&images, &lines);
    // The one image is that of red.png, so the failed file took no place in the cache.
    CHECK(images == 1);
  }
  delete target;
}
