// Image codecs: JPEG, PNG, PSD and TIFF bytes and back, raw
// square files, choosing the codec by file name, size limits, and the
// bilinear scaledCopy.
#include <catch.hpp>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "k/pixmap/k_argb.h"
#include "k/pixmap/k_image_formats.h"
#include "k/pixmap/k_pixmap.h"

namespace {

// Checks the image codecs by encoding pixmaps and decoding them again, by feeding them bytes built
// or damaged by hand, and by exchanging files with ImageMagick's identify and convert. Two small
// owners release what K_pixmap hands out, pixmaps through freePixmap and encoded bytes through
// delete[], also when a REQUIRE ends a test early. Tests of broken files expect status 1, an
// output pixmap still without pixels and an unchanged liveCount. Several tests patch helper-made
// files at fixed offsets, so a helper's layout and those offsets must change together.
struct Owned {
  K_pixmap p;
  Owned() = default;
  Owned(int32_t w, int32_t h) : p(K_pixmap::newPixmap(w, h)) {}
  ~Owned() { K_pixmap::freePixmap(&p); }
};

// Holds the buffer an encoder allocates. After a refused encode data is still null, which delete[]
// accepts. Do not copy one: both destructors would delete the same buffer.
struct Bytes {
  uint8_t* data = nullptr;
  uint32_t length = 0;
  ~Bytes() { delete[] data; }
};

// Callers pass the length themselves, so the bytes may contain a zero, as in "II*\0garbage" with
// its 11 bytes.
const uint8_t* text(const char* s) { return reinterpret_cast<const uint8_t*>(s); }

// Goes through pixelAt row by row. The size is not part of the result: 2 x 8 and 4 x 4 both give
// 16 values, so tests that care check width and height as well.
std::vector<uint32_t> pixelsOf(const K_pixmap& p) {
  std::vector<uint32_t> v;
  for (int32_t y = 0; y < p.height_; ++y)
    for (int32_t x = 0; x < p.width_; ++x) v.push_back(*K_pixmap::pixelAt(p, x, y));
  return v;
}

// A 2 x 2 pixmap of four unlike pixels, with alpha.
void paintFour(const K_pixmap& p) {
  // The third pixel is blue with alpha 0. A codec that multiplied colour by alpha on the way would
  // lose that blue, so an exact round trip shows that it does not.
  p.pixels_[0] = 0xFFFF0000u;
  p.pixels_[1] = 0x8000FF00u;
  p.pixels_[2] = 0x000000FFu;
  p.pixels_[3] = 0x12345678u;
}

}  // namespace

TEST_CASE("Built-in JPEG checks", "[pixmap][codecs]") {
  CHECK(K_pixmap::testConvertJpegToPixmapSimple() == 0);
  CHECK(K_pixmap::testConvertPixmapToJpegChecksArguments() == 0);
  CHECK(K_pixmap::testConvertPixmapToJpegConvertsSimpleImage() == 0);
  CHECK(K_pixmap::testPixmapJpegConversionsRoundtrip() == 0);
}

// A little-endian uncompressed RGBA TIFF of 2 x 2 opaque pixels: red and
// green over blue and white, the fourth sample unassociated alpha.
std::vector<uint8_t> tinyTiff() {
  // Little-endian mark, the number 42, and the offset 8 of the directory, which follows at once.
  std::vector<uint8_t> t = {'I', 'I', 42, 0, 8, 0, 0, 0};
  auto u16 = [&t](uint32_t v) { t.push_back(uint8_t(v)), t.push_back(uint8_t(v >> 8)); };
  auto u32 = [&](uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); };
  // The directory is a 2-byte count, ten 12-byte entries and a 4-byte link, so bitsAt = 8 + 2 +
  // 120 + 4 = 134 and pixelsAt = 142. The bytes pushed below must keep this order, and entries
  // must equal the number of entry calls, or the offsets point elsewhere.
  const uint32_t entries = 10, bitsAt = 8 + 2 + entries * 12 + 4, pixelsAt = bitsAt + 8;
  u16(entries);
  auto entry = [&](uint32_t tag, uint32_t type, uint32_t count, uint32_t value) {
    u16(tag), u16(type), u32(count);
    // A single SHORT (type 3) fills the first two bytes of the 4-byte value field and is padded
    // with zeros. The four sample depths need 8 bytes and do not fit, so their entry holds the
    // offset bitsAt instead.
    if (type == 3 && count == 1) u16(value), u16(0);
    else u32(value);
  };
  // TIFF wants entries in ascending tag order. Tests also find entries by position, tag 273 as the
  // sixth and tag 338 as the tenth.
  entry(256, 3, 1, 2);         // width
  entry(257, 3, 1, 2);         // height
  entry(258, 3, 4, bitsAt);    // 8 bits for each of the four samples
  entry(259, 3, 1, 1);         // no compression
  entry(262, 3, 1, 2);         // RGB
  entry(273, 4, 1, pixelsAt);  // the one strip
  entry(277, 3, 1, 4);         // samples per pixel
  entry(278, 3, 1, 2);         // rows per strip
  entry(279, 4, 1, 16);        // strip bytes
  entry(338, 3, 1, 2);         // the fourth sample is unassociated alpha
  // A next-directory offset of 0 ends the chain.
  u32(0);
  for (int i = 0; i < 4; ++i) u16(8);
  for (uint8_t b : {0xFF, 0, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}) t.push_back(b);
  return t;
}

TEST_CASE("A TIFF file is read through libtiff", "[pixmap][codecs]") {
  std::vector<uint8_t> tiff = tinyTiff();
  Owned o;
  REQUIRE(K_pixmap::newPixmapFromStdFile(tiff.data(), uint32_t(tiff.size()), &o.p, u"tiny.TIF") == 0);
  CHECK(o.p.width_ == 2);
  CHECK(o.p.height_ == 2);
  CHECK(pixelsOf(o.p) == (std::vector<uint32_t>{0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu}));
}

TEST_CASE("A TIFF's alpha reads straight, associated or unassociated", "[pixmap][codecs]") {
  // The tiny file's first pixel made half transparent: unassociated, its
  // colour stands as it is; associated, the colour was multiplied by it.
  struct Case {
    const char* what;
    uint8_t extraSample;
    uint8_t red;
  };
  const Case cases[] = {{"unassociated", 2, 0xFF}, {"associated", 1, 0x80}};
  for (const Case& c : cases) {
    INFO(c.what);
    std::vector<uint8_t> tiff = tinyTiff();
    // The file ends with its 16 pixel bytes, so the first pixel starts at 158 - 16 = 142 and its
    // alpha is three bytes further on.
    const size_t pixels = tiff.size() - 16;
    tiff[pixels] = c.red;
    tiff[pixels + 3] = 0x80;
    // The offset is 8 + 2 + 108 + 8 = 126. One byte is enough, since the value is little-endian
    // and below 256.
    tiff[8 + 2 + 9 * 12 + 8] = c.extraSample;  // the value of the last entry, tag 338
    Owned o;
    REQUIRE(K_pixmap::newPixmapFromStdFile(tiff.data(), uint32_t(tiff.size()), &o.p, u"x.tif") == 0);
    // Both cases must give the same pixel: the associated red 0x80 divided by its alpha 0x80 is
    // full red again.
    CHECK(o.p.pixels_[0] == 0x80FF0000u);
    CHECK(o.p.pixels_[3] == 0xFFFFFFFFu);
  }
}

namespace {

// The edge case of the codecs: 16 x 32 black, a blue 5 x 5 square at (5, 5),
// and pixel (0, 0) half transparent.
void paintEdgeCase(const K_pixmap& p) {
  K_pixmap::fill(p, 0xFF000000u);
  for (int32_t y = 5; y < 10; ++y)
    for (int32_t x = 5; x < 10; ++x) *K_pixmap::pixelAt(p, x, y) = 0xFF0000FFu;
  // Comes after the fill, which would overwrite it. It differs from its black neighbours in alpha
  // alone.
  p.pixels_[0] = 0x80000000u;
}

// The process id keeps test programs running at the same time off each other's files. The caller
// removes the file.
std::string writtenFile(const std::vector<uint8_t>& bytes, const char* name) {
  const std::string path = "/tmp/corvel_codecs_" + std::to_string(getpid()) + "_" + name;
  FILE* f = std::fopen(path.c_str(), "wb");
  REQUIRE(f != nullptr);
  REQUIRE(std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size());
  std::fclose(f);
  return path;
}

// Answers an empty string when the command cannot be started or prints nothing, so a missing tool
// shows up as a failed comparison. The exit status is not looked at.
std::string toolOutput(const std::string& command) {
  std::string out;
  FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  pclose(pipe);
  return out;
}

}  // namespace

TEST_CASE("PNG, PSD and TIFF round trips are exact, alpha kept", "[pixmap][codecs]") {
  for (int format : {K_pixmap::kFormatPng, K_pixmap::kFormatPsd, K_pixmap::kFormatTiff}) {
    INFO("format " << format);
    Owned src(2, 2), back;
    paintFour(src.p);
    Bytes file;
    REQUIRE(K_pixmap::newImageFileFromPixmap(src.p, format, &file.data, &file.length) == 0);
    REQUIRE(K_pixmap::newPixmapFromImageFile(format, file.data, file.length, &back.p) == 0);
    CHECK(back.p.width_ == 2);
    CHECK(back.p.height_ == 2);
    CHECK(pixelsOf(back.p) == pixelsOf(src.p));

    Owned edge(16, 32), edgeBack, opaque(16, 32), opaqueBack;
    paintEdgeCase(edge.p);
    Bytes edgeFile;
    REQUIRE(K_pixmap::newImageFileFromPixmap(edge.p, format, &edgeFile.data, &edgeFile.length) == 0);
    REQUIRE(K_pixmap::newPixmapFromImageFile(format, edgeFile.data, edgeFile.length, &edgeBack.p) == 0);
    CHECK(pixelsOf(edgeBack.p) == pixelsOf(edge.p));
    CHECK(edgeBack.p.pixels_[0] == 0x80000000u);
    paintEdgeCase(opaque.p);
    // Undoes the one transparent pixel, so that each format is also tried with an image that is
    // opaque throughout.
    opaque.p.pixels_[0] = 0xFF000000u;
    Bytes opaqueFile;
    REQUIRE(K_pixmap::newImageFileFromPixmap(opaque.p, format, &opaqueFile.data, &opaqueFile.length) == 0);
    REQUIRE(K_pixmap::newPixmapFromImageFile(format, opaqueFile.data, opaqueFile.length, &opaqueBack.p) == 0);
    CHECK(pixelsOf(opaqueBack.p) == pixelsOf(opaque.p));
    // A view is refused.
    Bytes none;
    // The view is 4 wide over rows of 16, so its pixels are not contiguous.
    CHECK(K_pixmap::newImageFileFromPixmap(K_pixmap::clippedView(edge.p, 0, 0, 4, 4), format, &none.data,
                                           &none.length) == 1);
    CHECK(none.data == nullptr);
  }
  Owned src(3, 5), back;
  K_pixmap::fillVerticalGradient(src.p, 0xFF000000u, 0xFFFFFFFFu);
  Bytes png;
  REQUIRE(K_pixmap::newPngFromPixmap(src.p, &png.data, &png.length) == 0);
  // The literal is split by the compiler into the byte 0x89 and "PNG", the first four bytes of the
  // PNG signature.
  CHECK(std::memcmp(png.data, "\x89PNG", 4) == 0);
  REQUIRE(K_pixmap::newPixmapFromPng(png.data, png.length, &back.p) == 0);
  CHECK(pixelsOf(back.p) == pixelsOf(src.p));
}

TEST_CASE("The TIFF and PSD written are read by other programs with their alpha", "[pixmap][codecs][tools]") {
  Owned edge(16, 32);
  paintEdgeCase(edge.p);
  struct Case {
    int format;
    const char* name;
    const char* expected;
  };
  const Case cases[] = {{K_pixmap::kFormatTiff, "edge.tif", "16 32 srgba"},
                        {K_pixmap::kFormatPsd, "edge.psd", "16 32 srgba"}};
  for (const Case& c : cases) {
    INFO(c.name);
    Bytes file;
    REQUIRE(K_pixmap::newImageFileFromPixmap(edge.p, c.format, &file.data, &file.length) == 0);
    const std::string path = writtenFile(std::vector<uint8_t>(file.data, file.data + file.length), c.name);
    // "[0]" picks the first image in the file, so identify prints one line even where a file holds
    // several. The "a" in srgba shows that the alpha channel was recognised.
    CHECK(toolOutput("identify -format '%w %h %[channels]' '" + path + "[0]'") == c.expected);
    std::remove(path.c_str());
  }
  // Files another program wrote: TIFF compressed with LZW, PSD with layers
  // and run-length merged images, in colour and in grey.
  struct Foreign {
    const char* name;
    const char* arguments;
    uint32_t pixel;
  };
  // convert chooses the format from the extension in the name. A half comes back as 0x7F, both as
  // the grey level and as the alpha of the translucent file.
  const Foreign foreign[] = {
      {"red.tif", "-size 16x32 xc:red -compress lzw", 0xFFFF0000u},
      {"red.psd", "-size 16x32 xc:red", 0xFFFF0000u},
      {"grey.psd", "-size 16x32 xc:gray50 -colorspace gray", 0xFF7F7F7Fu},
      {"translucent.psd", "-size 16x32 xc:'rgba(0,0,255,0.5)'", 0x7F0000FFu},
  };
  for (const Foreign& f : foreign) {
    INFO(f.name);
    const std::string path = "/tmp/corvel_codecs_" + std::to_string(getpid()) + "_" + f.name;
    // Needs ImageMagick on the machine; without it the test stops here.
    REQUIRE(std::system(("convert " + std::string(f.arguments) + " '" + path + "'").c_str()) == 0);
    std::string bytes;
    {
      FILE* file = std::fopen(path.c_str(), "rb");
      REQUIRE(file != nullptr);
      char buffer[4096];
      size_t n = 0;
      while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, n);
      std::fclose(file);
    }
    std::remove(path.c_str());
    // Widening byte by byte is enough because these names are ASCII.
    const std::u16string name(f.name, f.name + std::strlen(f.name));
    Owned read;
    REQUIRE(K_pixmap::newPixmapFromStdFile(reinterpret_cast<const uint8_t*>(bytes.data()), uint32_t(bytes.size()),
                                           &read.p, name.c_str()) == 0);
    CHECK(read.p.width_ == 16);
    CHECK(read.p.height_ == 32);
    CHECK(pixelsOf(read.p) == std::vector<uint32_t>(512, f.pixel));
  }
}

TEST_CASE("Broken or refused image bytes fail and give nothing", "[pixmap][codecs]") {
  Owned src(4, 4);
  K_pixmap::fill(src.p, 0xFF336699u);
  Bytes png, jpeg;
  REQUIRE(K_pixmap::newPngFromPixmap(src.p, &png.data, &png.length) == 0);
  REQUIRE(K_pixmap::convertPixmapToJpeg(src.p, &jpeg.data, &jpeg.length) == 0);
  // Counted after the encoding and while src is alive, so the comparison below covers the decoding
  // attempts alone.
  int32_t live = K_pixmap::liveCount();
  K_pixmap out;
  // The closing IEND chunk takes 12 bytes, so cutting 20 also removes the last 8 bytes of the
  // chunk before it.
  CHECK(K_pixmap::newPixmapFromPng(png.data, png.length - 20, &out) == 1);
  CHECK(K_pixmap::newPixmapFromPng(jpeg.data, jpeg.length, &out) == 1);
  CHECK(K_pixmap::convertJpegToPixmap(jpeg.data, jpeg.length / 2, &out) == 1);
  CHECK(K_pixmap::convertJpegToPixmap(png.data, png.length, &out) == 1);
  CHECK(K_pixmap::newPixmapFromImageFile(K_pixmap::kFormatTiff, text("II*\0garbage"), 11, &out) == 1);
  CHECK(K_pixmap::newPixmapFromImageFile(K_pixmap::kFormatPsd, text("8BPS"), 4, &out) == 1);
  CHECK(K_pixmap::newPixmapFromImageFile(0x1234, png.data, png.length, &out) == 1);
  CHECK(K_pixmap::newPixmapFromImageFile(K_pixmap::kFormatPng, nullptr, 10, &out) == 1);
  CHECK(out.pixels_ == nullptr);
  CHECK(K_pixmap::liveCount() == live);
  // Encoding refuses views and empty pixmaps.
  Bytes none;
  CHECK(K_pixmap::newPngFromPixmap(K_pixmap::clippedView(src.p, 0, 0, 2, 2), &none.data, &none.length) == 1);
  CHECK(K_pixmap::newPngFromPixmap(K_pixmap(), &none.data, &none.length) == 1);
  CHECK(K_pixmap::newImageFileFromPixmap(src.p, 0x1234, &none.data, &none.length) == 1);
  CHECK(none.data == nullptr);
}

TEST_CASE("Images too large are refused before their pixels are made", "[pixmap][codecs]") {
  // The limit of 16384 is inclusive and holds for each side; a side of 0 is refused as well.
  CHECK(K_pixmap::sizeAllowed(16384, 16384));
  CHECK_FALSE(K_pixmap::sizeAllowed(16385, 1));
  CHECK_FALSE(K_pixmap::sizeAllowed(1, 0));
  // A PNG header that declares 20000 x 1: libpng's limit stops it in the header.
  Owned src(1, 1);
  Bytes png;
  REQUIRE(K_pixmap::newPngFromPixmap(src.p, &png.data, &png.length) == 0);
  std::vector<uint8_t> big(png.data, png.data + png.length);
  // The width follows 8 signature bytes, a 4-byte chunk length and the 4-byte name IHDR, hence
  // offset 16, high byte first.
  big[16] = 0, big[17] = 0, big[18] = 0x4E, big[19] = 0x20;  // width 20000 (the CRC is then wrong too)
  K_pixmap out;
  CHECK(K_pixmap::newPixmapFromPng(big.data(), uint32_t(big.size()), &out) == 1);
  // A PSD header is read before the library sees the file.
  uint8_t psd[26] = {'8', 'B', 'P', 'S', 0, 1, 0, 0, 0, 0, 0, 0, 0, 4, 0x50, 0, 0, 0, 0x50, 0, 0, 0, 0, 8, 0, 3};
  int64_t w = 0, h = 0;
  // The sizes are read into 64 bits. 0x50000000 is 5 * 2^28, so width times height is a multiple
  // of 2^32 and would come out as 0 in 32-bit arithmetic.
  CHECK(K_imageFormats::peekPsdSize(psd, 26, &w, &h) == 0);
  CHECK(w == 0x50000000);
  CHECK(h == 0x50000000);
  CHECK(K_pixmap::newPixmapFromImageFile(K_pixmap::kFormatPsd, psd, 26, &out) == 1);
  // A little-endian TIFF with one directory: width 20000 (SHORT), height 2 (LONG).
  std::vector<uint8_t> tiff = {'I', 'I',  42,   0, 8, 0, 0, 0, 2, 0, 0, 1, 3, 0, 1, 0, 0,
                               0,   0x20, 0x4E, 0, 0, 1, 1, 4, 0, 1, 0, 0, 0, 2, 0, 0, 0};
  CHECK(K_pixmap::newPixmapFromImageFile(K_pixmap::kFormatTiff, tiff.data(), uint32_t(tiff.size()), &out) == 1);
  // The low byte of the directory offset; the whole file is 34 bytes long.
  tiff[4] = 200;  // the directory beyond the end
  CHECK(K_pixmap::newPixmapFromImageFile(K_pixmap::kFormatTiff, tiff.data(), uint32_t(tiff.size()), &out) == 1);
  CHECK(out.pixels_ == nullptr);
}

namespace {

// The CRC-32 that PNG chunks carry, computed bit by bit: it starts from all ones, uses the
// reflected polynomial and inverts the end result.
uint32_t crc32Of(const uint8_t* p, size_t n) {
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < n; ++i) {
    c ^= p[i];
    for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
  }
  return ~c;
}

// Overwrites n bytes with x, high byte first, as PNG, JPEG and PSD store numbers: 56 in 2 bytes is
// 00 38. The vector does not grow, so at + n must lie within it.
void putBig(std::vector<uint8_t>* v, size_t at, uint32_t x, int n) {
  for (int i = 0; i < n; ++i) (*v)[at + size_t(i)] = uint8_t(x >> (8 * (n - 1 - i)));
}

// Makes a valid file for a test to damage. Width and height differ, 16 and 32, and the single
// colour is half transparent when withAlpha is set.
std::vector<uint8_t> encoded(int format, bool withAlpha) {
  Owned src(16, 32);
  K_pixmap::fill(src.p, withAlpha ? 0x80336699u : 0xFF336699u);
  Bytes file;
  REQUIRE(K_pixmap::newImageFileFromPixmap(src.p, format, &file.data, &file.length) == 0);
  return std::vector<uint8_t>(file.data, file.data + file.length);
}

// A PSD of the given header fields with no colour data, no resources, and a
// layer section that claims more than the file holds.
std::vector<uint8_t> psdHeader(uint32_t channels, uint32_t depth) {
  // A PSD header is 26 bytes. Starting from zeros leaves the reserved bytes 6 to 11 as the format
  // wants them, and only the named fields are then filled in.
  std::vector<uint8_t> v(26, 0);
  std::memcpy(v.data(), "8BPS", 4);
  putBig(&v, 4, 1, 2);
  putBig(&v, 12, channels, 2);
  putBig(&v, 14, 32, 4);  // height
  putBig(&v, 18, 16, 4);  // width
  putBig(&v, 22, depth, 2);
  putBig(&v, 24, 3, 2);  // RGB
  return v;
}

}  // namespace

TEST_CASE("Hostile image files are refused and leave nothing", "[pixmap][codecs]") {
  struct Case {
    std::string what;
    const char16_t* name;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases;
  const std::vector<uint8_t> png = encoded(K_pixmap::kFormatPng, true);
  // 33 bytes are the 8 of the signature and the 25 of the IHDR chunk, so the header is whole and
  // no pixel data follows.
  cases.push_back({"PNG cut after its header", u"x.png", std::vector<uint8_t>(png.begin(), png.begin() + 33)});
  {
    std::vector<uint8_t> b = png;
    putBig(&b, 16, 100000, 4);
    putBig(&b, 20, 100000, 4);
    // The checksum covers the chunk's name and its 13 data bytes, 17 from offset 12, and is stored
    // at 29. Left as it was, it would get the file refused before the claimed size mattered.
    putBig(&b, 29, crc32Of(b.data() + 12, 17), 4);  // the header's checksum made right again
    cases.push_back({"PNG claiming 100,000 x 100,000", u"x.png", b});
  }
  {
    std::vector<uint8_t> b = encoded(K_pixmap::kFormatJpeg, false);
    // Looks for a start-of-frame marker, FF C0 to FF C2, from behind the two bytes that open the
    // file. After it come a 2-byte length and the sample depth, so the height is at +5 and the
    // width at +7.
    size_t frame = 2;
    while (frame + 9 < b.size() && !(b[frame] == 0xFF && b[frame + 1] >= 0xC0 && b[frame + 1] <= 0xC2)) ++frame;
    REQUIRE(frame + 9 < b.size());
    putBig(&b, frame + 5, 65500, 2);
    putBig(&b, frame + 7, 65500, 2);
    cases.push_back({"JPEG whose frame claims 65,500 x 65,500", u"x.jpg", b});
  }
  {
    std::vector<uint8_t> b = encoded(K_pixmap::kFormatPsd, false);
    // 56 is the highest channel count the PSD format permits, but the data behind the header is
    // still that of the original image.
    putBig(&b, 12, 56, 2);
    cases.push_back({"PSD with 56 channels", u"x.psd", b});
    b = encoded(K_pixmap::kFormatPsd, false);
    putBig(&b, 22, 1, 2);
    cases.push_back({"PSD of depth 1", u"x.psd", b});
  }
  {
    std::vector<uint8_t> b = psdHeader(4, 8);
    // The layer section claims 4096 bytes, while only 40 are added after the three lengths.
    for (uint32_t section : {0u, 0u, 4096u}) {  // colour data, resources, layers
      b.push_back(uint8_t(section >> 24)), b.push_back(uint8_t(section >> 16));
      b.push_back(uint8_t(section >> 8)), b.push_back(uint8_t(section));
    }
    b.resize(b.size() + 40, 0x11);
    cases.push_back({"PSD cut inside its layer section", u"x.psd", b});
  }
  {
    std::vector<uint8_t> b = tinyTiff();
    // The strip's offset, the value of the sixth directory entry.
    const size_t value = 8 + 2 + 5 * 12 + 8;
    // The value is at 78 and its entry begins at 70. Tag 273 is 0x0111, whose low byte is 17, so
    // this stops the test if tinyTiff's entries are ever reordered.
    REQUIRE(b[value - 8] == 17);  // tag 273, low byte
    // Little-endian 0x00100000, or 1,048,576, in a file of 158 bytes.
    b[value] = 0x00, b[value + 1] = 0x00, b[value + 2] = 0x10, b[value + 3] = 0x00;
    cases.push_back({"TIFF whose strip lies beyond the file", u"x.tif", b});
  }
  // 13 bytes are no whole number of three-byte pixels: a 2 x 2 image takes 12 and leaves one over.
  cases.push_back({"13 bytes named x.rgb", u"x.rgb", std::vector<uint8_t>(13, 0x42)});
  for (const char16_t* name :
       {u"x.jpg", u"x.png", u"x.psd", u"x.tif", u"x.rgb", u"x.argb", u"x.bgra", u"x.rgba", u"x.abgr"})
    cases.push_back({"an empty file", name, {}});
  // data() of an empty vector may be null. Pointing at a real byte makes the length of 0 the thing
  // under test, and not a null pointer.
  const uint8_t nothing = 0;
  for (const Case& c : cases) {
    INFO(c.what << " (" << std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name)) << ")");
    // Taken afresh for each case, so a leak is reported under the file that caused it.
    const int32_t live = K_pixmap::liveCount();
    K_pixmap out;
    const uint8_t* bytes = c.bytes.empty() ? &nothing : c.bytes.data();
    CHECK(K_pixmap::newPixmapFromStdFile(bytes, uint32_t(c.bytes.size()), &out, c.name) == 1);
    CHECK(out.pixels_ == nullptr);
    CHECK(out.width_ == 0);
    CHECK(K_pixmap::liveCount() == live);
  }
}

TEST_CASE("Raw square pixel files", "[pixmap][codecs]") {
  CHECK(K_pixmap::testNewPixmapFromRawFile() == 0);
  struct Case {
    int kind;
    uint32_t expected;
  };
  const uint8_t pixel[4] = {1, 2, 3, 4};
  // The kind sets the byte order. For the bytes 1, 2, 3, 4, kind 2 reads A R G B, 3 reads B G R A,
  // 4 reads R G B A and 5 reads A B G R.
  const Case cases[] = {{2, 0x01020304u}, {3, 0x04030201u}, {4, 0x04010203u}, {5, 0x01040302u}};
  for (const Case& c : cases) {
    INFO("kind " << c.kind);
    Owned o;
    REQUIRE(K_pixmap::newPixmapFromRawFile(c.kind, pixel, 4, &o.p) == 0);
    CHECK(o.p.pixels_[0] == c.expected);
  }
  Owned o;
  // Kind 1 has three bytes a pixel and gets full alpha: "def" is 64 65 66. Two pixels use up the 6
  // bytes; the same bytes as a 1 x 1 image are refused below.
  CHECK(K_pixmap::newPixmapFromRaw(1, text("abcdef"), 6, 2, 1, &o.p) == 0);
  CHECK(o.p.pixels_[1] == 0xFF646566u);
  K_pixmap out;
  CHECK(K_pixmap::newPixmapFromRaw(1, text("abcdef"), 6, 1, 1, &out) == 1);
  CHECK(K_pixmap::newPixmapFromRaw(6, text("abcd"), 4, 1, 1, &out) == 1);
  CHECK(K_pixmap::newPixmapFromRawFile(4, text(""), 0, &out) == 1);
  std::vector<uint8_t> eight(8 * 4);
  // The side is derived from the length, so the pixel count must be a square: 8 pixels fail, 9
  // give 3 x 3.
  CHECK(K_pixmap::newPixmapFromRawFile(4, eight.data(), uint32_t(eight.size()), &out) == 1);
  std::vector<uint8_t> nine(9 * 4);
  Owned sq;
  CHECK(K_pixmap::newPixmapFromRawFile(4, nine.data(), uint32_t(nine.size()), &sq.p) == 0);
  CHECK(sq.p.width_ == 3);
  CHECK(out.pixels_ == nullptr);
}

TEST_CASE("The extension at the end of the name chooses the decoder", "[pixmap][codecs]") {
  struct Case {
    const char16_t* name;
    int format;
  };
  // Raw formats are negative, and the number without its sign is the kind newPixmapFromRawFile
  // takes: .rgba is -4 and kind 4 reads R G B A. Case is ignored. The name must end in a known
  // extension with its dot, so "jpg", "a.jpg.txt" and a dot in a folder name give 0.
  const Case cases[] = {
      {u"a.jpg", K_pixmap::kFormatJpeg},
      {u"A.JPG", K_pixmap::kFormatJpeg},
      {u"a.Jpg", K_pixmap::kFormatJpeg},
      {u"a.jPg", K_pixmap::kFormatJpeg},
      {u"icons/x.png", K_pixmap::kFormatPng},
      {u"b.PSD", K_pixmap::kFormatPsd},
      {u"c.tif", K_pixmap::kFormatTiff},
      {u"x.rgba", -4},
      {u"x.rgb", -1},
      {u"x.argb", -2},
      {u"x.bgra", -3},
      {u"x.ABGR", -5},
      {u"a.jpg.txt", 0},
      {u"a.png.bak", 0},
      {u"jpg", 0},
      {u"dir.png/file", 0},
      {u"dir.png\\file", 0},
      {u"a.jpeg", 0},
      {u"", 0},
      {nullptr, 0},
  };
  for (const Case& c : cases) {
    INFO((c.name ? std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name)) : "null"));
    CHECK(K_pixmap::formatOfFilename(c.name) == c.format);
  }
  Owned o;
  K_pixmap out;
  // Twelve bytes would make a 2 x 2 image of three-byte pixels, but the name ends in no known
  // extension, and the content is not used to guess one.
  CHECK(K_pixmap::newPixmapFromStdFile(text("rgbrgbrgbrgb"), 12, &out, u"a.jpg.txt") == 1);
  CHECK(K_pixmap::newPixmapFromStdFile(text("abcd"), 4, &o.p, u"x.rgba") == 0);
  CHECK(o.p.pixels_[0] == 0x64616263u);
}

TEST_CASE("Bilinear scaled copies", "[pixmap][codecs]") {
  Owned src(2, 1), out;
  src.p.pixels_[0] = 0xFF000000u;
  src.p.pixels_[1] = 0xFFFFFFFFu;
  REQUIRE(K_pixmap::scaledCopy(src.p, 4, 2, &out.p) == 0);
  CHECK(out.p.width_ == 4);
  CHECK(out.p.height_ == 2);
  // Centres 0.25 apart from -0.25: clamped ends, a quarter and three quarters between.
  const std::vector<uint32_t> expected = {0xFF000000u, 0xFF404040u, 0xFFBFBFBFu, 0xFFFFFFFFu};
  CHECK(std::vector<uint32_t>(out.p.pixels_, out.p.pixels_ + 4) == expected);
  // Pixel 5 is the second one of the lower row. With a single source row, both output rows must be
  // alike.
  CHECK(out.p.pixels_[5] == out.p.pixels_[1]);
  Owned same;
  REQUIRE(K_pixmap::scaledCopy(src.p, 2, 1, &same.p) == 0);
  CHECK(pixelsOf(same.p) == pixelsOf(src.p));
  K_pixmap none;
  CHECK(K_pixmap::scaledCopy(src.p, 0, 1, &none) == 1);
  CHECK(K_pixmap::scaledCopy(K_pixmap::clippedView(src.p, 0, 0, 1, 1), 1, 1, &none) == 1);  // stride 2, width 1
  CHECK(K_pixmap::scaledCopy(src.p, 1, 1, nullptr) == 1);
  // Freeing a pixmap that no call filled has to work, since Owned's destructor does the same when
  // a test stops before its pixmap is made.
  K_pixmap::freePixmap(&none);
}
