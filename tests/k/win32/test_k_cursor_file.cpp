// The cursor file parser: bitmap and PNG entries, and files that lie about
// their sizes and offsets.
#include <catch.hpp>

#include <cstring>
#include <string>
#include <vector>

#include "k/pixmap/k_image_formats.h"
#include "k/pixmap/k_pixmap.h"
#include "k/win32/k_cursor_file.h"
#include "os/os_files.h"
#include "test_support.h"

namespace {

void put16(std::vector<uint8_t>* v, uint32_t x) {
  v->push_back(uint8_t(x));
  v->push_back(uint8_t(x >> 8));
}
void put32(std::vector<uint8_t>* v, uint32_t x) {
  put16(v, x & 0xffff);
  put16(v, x >> 16);
}

// A cursor file of one entry holding the image bytes.
std::vector<uint8_t> cursorFile(const std::vector<uint8_t>& image, int side, int hotX, int hotY) {
  std::vector<uint8_t> f;
  put16(&f, 0);
  put16(&f, 2);
  put16(&f, 1);
  f.push_back(uint8_t(side));
  f.push_back(uint8_t(side));
  f.push_back(0);
  f.push_back(0);
  put16(&f, uint32_t(hotX));
  put16(&f, uint32_t(hotY));
  put32(&f, uint32_t(image.size()));
  put32(&f, 22);
  f.insert(f.end(), image.begin(), image.end());
  return f;
}

std::vector<uint8_t> bitmapHeader(int w, int h, int bits, int colors) {
  std::vector<uint8_t> b;
  put32(&b, 40);
  put32(&b, uint32_t(w));
  put32(&b, uint32_t(2 * h));
  put16(&b, 1);
  put16(&b, uint32_t(bits));
  for (int i = 0; i < 4; ++i) put32(&b, 0);
  put32(&b, uint32_t(colors));
  put32(&b, 0);
  return b;
}

// 8 x 8, one bit a pixel, palette black and white: the top row white, the
// rest black; the mask hides the left half of every row.
std::vector<uint8_t> oneBitImage() {
  std::vector<uint8_t> b = bitmapHeader(8, 8, 1, 2);
  put32(&b, 0x000000);
  put32(&b, 0xffffff);
  for (int row = 7; row >= 0; --row) put32(&b, row == 0 ? 0xff : 0x00);  // bottom row first
  for (int row = 7; row >= 0; --row) put32(&b, 0xf0);
  return b;
}

// 4 x 2, 32 bits with alpha: the colours say what shows, the mask is ignored.
std::vector<uint8_t> alphaImage() {
  std::vector<uint8_t> b = bitmapHeader(4, 2, 32, 0);
  const uint32_t bottom[4] = {0xff0000ff, 0x80ff0000, 0x00000000, 0xff00ff00};
  const uint32_t top[4] = {0xffffffff, 0xff000000, 0x00ffffff, 0x40404040};
  for (uint32_t p : bottom) put32(&b, p);
  for (uint32_t p : top) put32(&b, p);
  for (int row = 0; row < 2; ++row) put32(&b, 0xffffffff);
  return b;
}

std::vector<uint8_t> pngImage(int w, int h) {
  K_pixmap p = K_pixmap::newPixmap(w, h);
  for (int i = 0; i < w * h; ++i) p.pixels_[i] = i == 0 ? 0xff102030 : 0x80ff0000;
  uint8_t* bytes = nullptr;
  uint32_t length = 0;
  REQUIRE(K_imageFormats::encodePng(p, &bytes, &length) == 0);
  std::vector<uint8_t> v(bytes, bytes + length);
  delete[] bytes;
  K_pixmap::freePixmap(&p);
  return v;
}

int parse(const std::vector<uint8_t>& f, K_cursorImage* out) { return K_cursorFile::parse(f.data(), f.size(), out); }

}  // namespace

TEST_CASE("cursor files: a one-bit bitmap with its AND mask", "[cursor]") {
  K_cursorImage image;
  REQUIRE(parse(cursorFile(oneBitImage(), 8, 5, 6), &image) == 0);
  CHECK(image.width == 8);
  CHECK(image.height == 8);
  CHECK(image.hotX == 5);
  CHECK(image.hotY == 6);
  REQUIRE(image.pixels.size() == 64);
  CHECK(image.pixels[0] == 0);           // masked
  CHECK(image.pixels[4] == 0xffffffff);  // top row, shown, white
  CHECK(image.pixels[8 + 4] == 0xff000000);
  CHECK(image.pixels[8 * 7 + 3] == 0);
}

TEST_CASE("cursor files: a 32-bit bitmap keeps its alpha, premultiplied", "[cursor]") {
  K_cursorImage image;
  REQUIRE(parse(cursorFile(alphaImage(), 4, 0, 0), &image) == 0);
  REQUIRE(image.pixels.size() == 8);
  const std::vector<uint32_t> expected = {0xffffffff, 0xff000000, 0x00000000, 0x40101010,
                                          0xff0000ff, 0x80800000, 0x00000000, 0xff00ff00};
  CHECK(image.pixels == expected);
}

TEST_CASE("cursor files: a PNG entry", "[cursor]") {
  K_cursorImage image;
  REQUIRE(parse(cursorFile(pngImage(24, 20), 24, 23, 19), &image) == 0);
  CHECK(image.width == 24);
  CHECK(image.height == 20);
  CHECK(image.hotX == 23);
  CHECK(image.hotY == 19);
  REQUIRE(image.pixels.size() == 24 * 20);
  CHECK(image.pixels[0] == 0xff102030);
  CHECK(image.pixels[1] == 0x80800000);
}

TEST_CASE("cursor files: damaged and hostile files are refused", "[cursor]") {
  const std::vector<uint8_t> good = cursorFile(oneBitImage(), 8, 1, 1);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases;
  cases.push_back({"empty", {}});
  for (size_t cut : {size_t(5), size_t(6), size_t(21), size_t(22 + 39), good.size() - 1})
    cases.push_back({"truncated", std::vector<uint8_t>(good.begin(), good.begin() + long(cut))});
  {
    std::vector<uint8_t> b = good;
    b[2] = 1;  // an icon, not a cursor
    cases.push_back({"wrong type", b});
  }
  {
    std::vector<uint8_t> b = good;
    b[4] = 0;
    cases.push_back({"no entries", b});
  }
  {
    std::vector<uint8_t> b = good;
    b[4] = 0xff;
    b[5] = 0xff;
    cases.push_back({"more entries than the file holds", b});
  }
  {
    std::vector<uint8_t> b = good;
    b[18] = 0xf0;  // offset far beyond the end
    b[21] = 0x7f;
    cases.push_back({"offset outside the file", b});
  }
  {
    std::vector<uint8_t> b = good;
    b[14] = 0xff;  // size beyond the end
    b[15] = 0xff;
    b[16] = 0xff;
    b[17] = 0xff;
    cases.push_back({"size outside the file (wrapping)", b});
  }
  {
    std::vector<uint8_t> b = good;
    b[18] = 2;  // offset inside the directory
    cases.push_back({"offset inside the directory", b});
  }
  {
    std::vector<uint8_t> b = good;
    b[10] = 8;  // hot spot off the image
    cases.push_back({"hot spot outside the image", b});
  }
  {
    std::vector<uint8_t> image = bitmapHeader(300, 300, 1, 2);
    image.resize(image.size() + 8 + 2 * 300 * 40, 0);
    cases.push_back({"bitmap over 256 x 256", cursorFile(image, 0, 0, 0)});
  }
  {
    std::vector<uint8_t> image = bitmapHeader(257, 8, 32, 0);
    image.resize(image.size() + 257 * 8 * 4 + 8 * 36, 0);
    cases.push_back({"bitmap 257 wide", cursorFile(image, 0, 0, 0)});
  }
  {
    std::vector<uint8_t> image = oneBitImage();
    image[32] = 200;  // a palette larger than one bit allows
    cases.push_back({"palette too large", cursorFile(image, 8, 0, 0)});
  }
  {
    std::vector<uint8_t> image = oneBitImage();
    image[0] = 0xff;  // header larger than the entry
    cases.push_back({"header size outside the entry", cursorFile(image, 8, 0, 0)});
  }
  {
    std::vector<uint8_t> image = oneBitImage();
    image[16] = 1;  // run-length compressed
    cases.push_back({"compressed bitmap", cursorFile(image, 8, 0, 0)});
  }
  {
    std::vector<uint8_t> image = oneBitImage();
    image.resize(image.size() - 4);  // the last mask row missing
    cases.push_back({"mask rows missing", cursorFile(image, 8, 0, 0)});
  }
  {
    std::vector<uint8_t> image = oneBitImage();
    image[4] = image[5] = 0xff;                       // width 65,535
    image[8] = 0xfe, image[9] = 0xff, image[10] = 1;  // height 2 x 65,535, colour and mask rows
    cases.push_back({"bitmap claiming 65,535 x 65,535", cursorFile(image, 0, 0, 0)});
  }
  cases.push_back({"PNG over 256 x 256", cursorFile(pngImage(257, 1), 0, 0, 0)});
  {
    std::vector<uint8_t> png = pngImage(8, 8);
    png[16] = png[20] = 0, png[17] = png[21] = 0, png[18] = png[22] = 0xff, png[19] = png[23] = 0xff;
    cases.push_back({"PNG claiming 65,535 x 65,535", cursorFile(png, 0, 0, 0)});
  }
  {
    std::vector<uint8_t> png = pngImage(8, 8);
    png.resize(png.size() / 2);
    cases.push_back({"truncated PNG", cursorFile(png, 8, 0, 0)});
  }
  for (const Case& c : cases) {
    INFO(c.what);
    K_cursorImage image;
    image.width = 77;
    CHECK(K_cursorFile::parse(c.bytes.data(), c.bytes.size(), &image) == 1);
    CHECK(image.width == 77);  // untouched
  }
}

TEST_CASE("cursor files: the program's own cursors are 32 x 32 with the hot spot on them", "[cursor]") {
  // The application folder of the tree, wherever the build folder lies.
  const std::string folder = sourceTreeFile("icons");
  REQUIRE(!folder.empty());
  for (const char* name : {"back_of_hand", "rotate_y", "translate_xz", "up_arrow", "up_arrow_with_box",
                           "up_arrow_with_triangle", "up_arrow_with_x_axis", "download", "download_target_cursor"}) {
    INFO(name);
    std::string bytes;
    REQUIRE(Os::readWholeFile(folder + "/" + name + ".cur", &bytes, 1 << 20) == 0);
    K_cursorImage image;
    REQUIRE(K_cursorFile::parse(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &image) == 0);
    CHECK(image.width == 32);
    CHECK(image.height == 32);
    // Something shows, and something does not.
    size_t shown = 0;
    for (uint32_t p : image.pixels) shown += (p >> 24) != 0;
    CHECK(shown > 50);
    CHECK(shown < 32 * 32);
  }
}
