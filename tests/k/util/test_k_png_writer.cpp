// PNG files from bottom-up pixel buffers, read back with libpng.
#include <catch.hpp>

#include <png.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "k/k_test_support.h"
#include "k/util/k_fireworks_util.h"

namespace {

struct Image {
  // Stays false when libpng fails at either step. The other fields count only when it is true, so
  // the tests require it first.
  bool read = false;
  uint32_t width = 0;
  uint32_t height = 0;
  // RGBA, the top row first.
  std::vector<uint8_t> rgba;
  bool fileHasAlpha = false;
};

Image readPng(const std::string& path) {
  Image image;
  png_image png = {};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) return image;
  // Has to be read here: up to this point the format describes the file, after the next line the
  // format wanted in the buffer.
  image.fileHasAlpha = (png.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  // Everything is asked for as RGBA, so the pixels of a file without alpha come back with 255.
  png.format = PNG_FORMAT_RGBA;
  image.width = png.width;
  image.height = png.height;
  // The size follows from the format and the dimensions set above: 3 by 2 pixels of 4 bytes make
  // 24.
  image.rgba.resize(PNG_IMAGE_SIZE(png));
  image.read = png_image_finish_read(&png, nullptr, image.rgba.data(), 0, nullptr) != 0;
  return image;
}

// The rendering intent byte of the file's sRGB chunk, or -1.
int srgbIntent(const std::string& bytes) {
  // The intent is the single data byte right after the chunk's name. The unsigned cast below keeps
  // a byte from 0x80 up from turning negative and looking like -1.
  size_t at = bytes.find("sRGB");
  return at == std::string::npos || at + 4 >= bytes.size() ? -1 : static_cast<unsigned char>(bytes[at + 4]);
}

}  // namespace

TEST_CASE("writePngFile turns the bottom-up buffer into a top-down image", "[win32][png]") {
  std::string folder = newScratchFolder();
  std::string path = folder + "/out.png";
  // Row 0 (the bottom row) red and green, row 1 blue and white.
  const uint8_t rgb[] = {255, 0, 0, 0, 255, 0, 9, 9, 9, 0, 0, 255, 255, 255, 255, 7, 7, 7};
  // Rows are packed: 3 pixels of 3 bytes take 9 bytes, with no padding to a multiple of 4. A row
  // length of 12 would pick up wrong pixels from the second row on.
  REQUIRE(writePngFile(wide(path).c_str(), 3, 2, rgb, false) == Ok);
  Image image = readPng(path);
  REQUIRE(image.read);
  CHECK(image.width == 3);
  CHECK(image.height == 2);
  CHECK_FALSE(image.fileHasAlpha);
  const std::vector<uint8_t> expected = {
      0,   0, 255, 255, 255, 255, 255, 255, 7, 7, 7, 255,  // top: the buffer's last row
      255, 0, 0,   255, 0,   255, 0,   255, 9, 9, 9, 255,  // bottom: its first
  };
  CHECK(image.rgba == expected);
  CHECK(srgbIntent(fileText(path)) == 3);
  // Beside the file nothing is left over.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  CHECK(names == std::vector<std::string>{"out.png"});
}

TEST_CASE("writePngFile keeps the alpha of an RGBA buffer", "[win32][png]") {
  std::string path = newScratchFolder() + "/alpha.png";
  // One pixel per row. The one with alpha 0 must come back with its colour 10, 20, 30, so the
  // colour is neither cleared nor multiplied by the alpha.
  const uint8_t rgba[] = {10, 20, 30, 0, 40, 50, 60, 128};
  REQUIRE(writePngFile(wide(path).c_str(), 1, 2, rgba, true) == Ok);
  Image image = readPng(path);
  REQUIRE(image.read);
  CHECK(image.fileHasAlpha);
  const std::vector<uint8_t> expected = {40, 50, 60, 128, 10, 20, 30, 0};
  CHECK(image.rgba == expected);
}

TEST_CASE("writePngFile answers 1 and logs when it cannot write", "[win32][png]") {
  std::string folder = newScratchFolder();
  const uint8_t rgb[] = {1, 2, 3};
  SECTION("a folder that does not exist") {
    LogCapture log;
    CHECK(writePngFile(wide(folder + "/missing/out.png").c_str(), 1, 1, rgb, false) == 1);
    CHECK(log.contains("writePngFile(): cannot create"));
  }
  SECTION("an empty image or no pixels") {
    LogCapture log;
    CHECK(writePngFile(wide(folder + "/a.png").c_str(), 0, 1, rgb, false) == 1);
    CHECK(writePngFile(wide(folder + "/a.png").c_str(), 1, 1, nullptr, false) == 1);
    CHECK(writePngFile(nullptr, 1, 1, rgb, false) == 1);
    CHECK(log.contains("writePngFile(): no image"));
  }
  SECTION("a size libpng refuses leaves the old file as it was") {
    std::string path = folder + "/kept.png";
    writeText(path, "previous");
    LogCapture log;
    // libpng takes at most 2^31 - 1 rows; the buffer is never reached.
    CHECK(writePngFile(wide(path).c_str(), 1, 0x7fffffff, rgb, false) == 1);
    CHECK(log.contains("libpng error"));
    CHECK(log.contains(PNG_LIBPNG_VER_STRING));
    // The old content can only stand if the target is not emptied before libpng has accepted the
    // image.
    CHECK(fileText(path) == "previous");
  }
}
