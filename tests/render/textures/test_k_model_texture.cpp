// Texture files: sides made powers of two under the limit, the bottom row
// first, the load's log line, and files that cannot be used (unreadable,
// undecodable, or claiming more pixels than allowed), each of which gives the
// empty image and one log line while the program runs on.
#include <catch.hpp>

#include <regex>
#include <string>
#include <vector>

#include "k/pixmap/k_argb.h"
#include "k/pixmap/k_pixmap.h"
#include "k/util/log_lines.h"
#include "render/textures/k_model_texture.h"
#include "render_test_platform.h"
#include "u/base/u_log.h"
#include "u/text/u_string.h"

namespace {

enum class Kind { png, jpeg };

// Both encoders hand over an array that the caller must delete[], so the bytes are copied into a
// vector first. A failed status ends the test before the pointer is read.
std::vector<uint8_t> encoded(const K_pixmap& pixmap, Kind kind) {
  uint8_t* bytes = nullptr;
  uint32_t length = 0;
  int status = kind == Kind::png ? K_pixmap::newPngFromPixmap(pixmap, &bytes, &length)
                                 : K_pixmap::convertPixmapToJpeg(pixmap, &bytes, &length);
  REQUIRE(status == 0);
  std::vector<uint8_t> out(bytes, bytes + length);
  delete[] bytes;
  return out;
}

// One opaque colour throughout, so scaling has no edges to blend and any texel of the result can
// stand for the whole image.
std::vector<uint8_t> solidImage(int32_t width, int32_t height, Kind kind) {
  K_pixmap pixmap = K_pixmap::newPixmap(width, height);
  REQUIRE(pixmap.pixels_);
  K_pixmap::fill(pixmap, makeArgb(40, 120, 200, 255));
  std::vector<uint8_t> out = encoded(pixmap, kind);
  // Freed only after encoding, which still reads the pixels.
  K_pixmap::freePixmap(&pixmap);
  return out;
}

uint32_t crc32Of(const uint8_t* bytes, size_t length) {
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < length; ++i) {
    crc ^= bytes[i];
    // Subtracting the low bit from zero gives a mask of all ones when it is set and zero when it
    // is clear, so the polynomial is applied without a branch.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

void putBe32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift : {24, 16, 8, 0}) out.push_back(uint8_t(v >> shift));
}

// A PNG signature and a well-formed header chunk (its CRC right) declaring
// the size, then an end chunk: what a decoder would trust.
std::vector<uint8_t> pngHeaderClaiming(uint32_t width, uint32_t height) {
  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> chunk = {'I', 'H', 'D', 'R'};
  putBe32(chunk, width);
  putBe32(chunk, height);
  // Eight bits a channel, colour with alpha, then the standard compression and filter methods and
  // no interlacing.
  for (uint8_t b : {8, 6, 0, 0, 0}) chunk.push_back(b);
  // The length counts the data alone (4 + 4 + 5 = 13), while the CRC below also covers the four
  // type letters, 17 bytes in all.
  putBe32(out, 13);
  out.insert(out.end(), chunk.begin(), chunk.end());
  putBe32(out, crc32Of(chunk.data(), chunk.size()));
  const uint8_t end[] = {'I', 'E', 'N', 'D'};
  putBe32(out, 0);
  out.insert(out.end(), end, end + 4);
  putBe32(out, crc32Of(end, 4));
  return out;
}

// Only the 14-byte file header and the 40-byte info header, 54 bytes with no pixel data after
// them. A negative height marks rows stored top first and is written in two's complement: -20000
// becomes E0 B1 FF FF.
std::vector<uint8_t> bmpHeaderClaiming(int32_t width, int32_t height) {
  std::vector<uint8_t> out(54, 0);
  out[0] = 'B';
  out[1] = 'M';
  auto le32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + size_t(i)] = uint8_t(v >> (8 * i));
  };
  le32(2, 54);
  // Pixel data would start right after the headers, which here is the end of the file.
  le32(10, 54);
  le32(14, 40);
  le32(18, uint32_t(width));
  le32(22, uint32_t(height));
  out[26] = 1;
  out[28] = 24;
  return out;
}

// A load and the texts of the lines it logged (the sink's own retirement
// notice left out).
struct Loaded {
  // The tests read this without a null check even for failed loads, so a failure has to give an
  // image of width 0 and not a null pointer.
  std::shared_ptr<ModelTextureImage> image;
  std::vector<std::string> log;
};

// Writes image files into a folder of its own and loads them through one platform, capturing the
// log of each load separately. Loads by the same object share that platform, which lets a test see
// whether a bad file disturbs the next load.
class TextureFolder {
 public:
  TextureFolder() : platform_(new RenderTestPlatform(folder_.root())) {}
  std::string write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    std::string path = folder_.path(name);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before anyone loads it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
  }
  Loaded load(const std::string& path, int32_t limit = -1) {
    std::string log;
    // The sink writes into a local string by reference, so it must be replaced before this
    // function returns.
    U::setLogSink([&](const char* b, int n) { log.append(b, size_t(n)); });
    // Kept in a named variable so that the pointer passed to the loader stays valid during the
    // call.
    std::u16string wide = U_string::fromUtf8String(path);
    Loaded loaded{loadModelTexture(platform_.get(), wide.c_str(), limit), {}};
    U::setLogSink(U_logSink());
    // Split only after the sink is replaced, because replacing it can add a notice to the same
    // string. That notice is recognised by its prefix and dropped, leaving the loader's own lines
    // to be counted.
    for (const std::string& line : logLineTexts(log))
      if (!line.empty() && line.rfind("U::setLogSink()", 0) != 0) loaded.log.push_back(line);
    return loaded;
  }

 private:
  // Must stay declared before platform_, whose construction uses this folder's root; members are
  // built in this order and destroyed in reverse.
  ShaderFolder folder_;
  K_platformHolder<RenderTestPlatform> platform_;
};

}  // namespace

TEST_CASE("Texture sides become powers of two no larger than the limit", "[render_textures]") {
  struct Case {
    const char* name;
    Kind kind;
    int32_t width, height, limit;
    int32_t expectedWidth, expectedHeight;
    const char* sizes;
  };
  // Sides are expected to round up and not to the nearest power: 300 becomes 512 although 256 is
  // closer, and 500 becomes 512. The cap then wins over rounding up, so 3000 becomes 2048 and not
  // 4096, even with -1 passed as the limit. The log shows the size before and after, padded to
  // four places.
  const Case cases[] = {
      {"wide.jpg", Kind::jpeg, 3000, 500, -1, 2048, 512, "[ 3000 x  500 ] -> [ 2048 x  512 ]"},
      {"wide.png", Kind::png, 3000, 500, -1, 2048, 512, "[ 3000 x  500 ] -> [ 2048 x  512 ]"},
      {"dot.png", Kind::png, 1, 1, -1, 1, 1, "[    1 x    1 ] -> [    1 x    1 ]"},
      {"square.jpg", Kind::jpeg, 300, 300, -1, 512, 512, "[  300 x  300 ] -> [  512 x  512 ]"},
      {"huge.png", Kind::png, 4096, 4096, 2048, 2048, 2048, "[ 4096 x 4096 ] -> [ 2048 x 2048 ]"},
  };
  TextureFolder folder;
  for (const Case& c : cases) {
    INFO(c.name);
    std::string path = folder.write(c.name, solidImage(c.width, c.height, c.kind));
    Loaded loaded = folder.load(path, c.limit);
    CHECK(loaded.image->width == c.expectedWidth);
    CHECK(loaded.image->height == c.expectedHeight);
    CHECK(loaded.image->rgba.size() == size_t(c.expectedWidth) * size_t(c.expectedHeight) * 4);
    REQUIRE(loaded.log.size() == 1);
    // The time varies, so the line is matched as a pattern. The brackets in the sizes are escaped,
    // as they would otherwise be read as character classes.
    std::regex line("loaded image [0-9]+\\.[0-9][0-9]ms " +
                    std::regex_replace(c.sizes, std::regex("[\\[\\]]"), "\\$&") + " " + path);
    CHECK(std::regex_match(loaded.log[0], line));
    // The colour survives decoding and scaling (JPEG within its loss).
    CHECK(std::abs(int(loaded.image->rgba[0]) - 40) <= 3);
    CHECK(std::abs(int(loaded.image->rgba[2]) - 200) <= 3);
    // Exact for JPEG too: it stores no alpha, so the loader has to supply full coverage.
    CHECK(loaded.image->rgba[3] == 255);
  }
}

TEST_CASE("A texture's first byte is the red of its bottom-left texel", "[render_textures]") {
  K_pixmap pixmap = K_pixmap::newPixmap(2, 2);
  *K_pixmap::pixelAt(pixmap, 0, 0) = makeArgb(0, 0, 255, 255);      // top left: blue
  *K_pixmap::pixelAt(pixmap, 1, 0) = makeArgb(0, 255, 0, 255);      // top right: green
  *K_pixmap::pixelAt(pixmap, 0, 1) = makeArgb(255, 0, 0, 255);      // bottom left: red
  *K_pixmap::pixelAt(pixmap, 1, 1) = makeArgb(255, 255, 255, 128);  // bottom right: white, half covered
  // PNG is lossless and 2 by 2 needs no scaling, so each texel can be compared exactly.
  std::vector<uint8_t> png = encoded(pixmap, Kind::png);
  K_pixmap::freePixmap(&pixmap);
  TextureFolder folder;
  Loaded loaded = folder.load(folder.write("corners.png", png));
  REQUIRE(loaded.image->width == 2);
  // Bottom row first, left to right: red, half-covered white, then blue and green from the top.
  // White stays 255 beside its alpha of 128, so colours are not multiplied by alpha.
  const std::vector<uint8_t> expected = {255, 0, 0, 255, 255, 255, 255, 128, 0, 0, 255, 255, 0, 255, 0, 255};
  CHECK(loaded.image->rgba == expected);
}

TEST_CASE("A file that cannot be used gives the empty image and one log line, and loading goes on",
          "[render_textures]") {
  TextureFolder folder;
  std::vector<uint8_t> good = solidImage(20, 10, Kind::png);
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* logStart;
  };
  // The first three fail as unusable data; the last two have well-formed headers and must be
  // refused for the size alone. 100000 x 100000 is ten billion pixels, more than 32 bits can
  // count. The BMP's height of -20000 is expected in the log as 20000.
  const Case cases[] = {
      {"empty.png", {}, "failed to load texture: "},
      {"truncated.png", std::vector<uint8_t>(good.begin(), good.begin() + long(good.size() / 2)),
       "failed to load texture: "},
      {"notes.jpg", std::vector<uint8_t>({'j', 'u', 's', 't', ' ', 't', 'e', 'x', 't', '\n'}),
       "failed to load texture: "},
      {"claims.png", pngHeaderClaiming(100000, 100000),
       "texture refused: its header declares [ 100000 x 100000 ] pixels: "},
      {"claims.bmp", bmpHeaderClaiming(20000, -20000),
       "texture refused: its header declares [ 20000 x 20000 ] pixels: "},
  };
  for (const Case& c : cases) {
    INFO(c.name);
    std::string path = folder.write(c.name, c.bytes);
    Loaded loaded = folder.load(path);
    CHECK(loaded.image->width == 0);
    CHECK(loaded.image->rgba.empty());
    REQUIRE(loaded.log.size() == 1);
    CHECK(loaded.log[0] == c.logStart + path);
    // A valid file is loaded after each bad one through the same platform, to show that the
    // failure left nothing behind. Its 20 by 10 pixels round up to 32 by 16.
    Loaded after = folder.load(folder.write("good.png", good));
    CHECK(after.image->width == 32);
    CHECK(after.image->height == 16);
  }
  // Only gone.png is written; the suffix makes a path where no file exists, so this covers a
  // failed open and not bad contents.
  Loaded missing = folder.load(folder.write("gone.png", good) + ".missing");
  CHECK(missing.image->width == 0);
  REQUIRE(missing.log.size() == 1);
  CHECK(missing.log[0].rfind("failed to load texture: ", 0) == 0);
}
