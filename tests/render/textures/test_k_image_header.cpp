// Image headers read before decoding: each format's signature and declared
// size, and headers cut short or malformed, which are not trusted.
#include <catch.hpp>

#include <string>
#include <vector>

#include "render/textures/k_image_header.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Takes the left side by value, so a chain of + appends to a copy and leaves shared constants such
// as kPngSignature unchanged.
Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The casts drop everything above the low 16 bits: be16(400) gives 0x01, 0x90.
Bytes be16(uint32_t v) { return {uint8_t(v >> 8), uint8_t(v)}; }
Bytes be32(uint32_t v) { return be16(v >> 16) + be16(v & 0xFFFF); }
Bytes le16(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8)}; }
// Low half first, so a negative number cast to unsigned keeps its two's complement form: -7
// becomes F9 FF FF FF.
Bytes le32(uint32_t v) { return le16(v & 0xFFFF) + le16(v >> 16); }
Bytes zeros(size_t n) { return Bytes(n, 0); }

const Bytes kPngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
const Bytes kIhdr = {'I', 'H', 'D', 'R'};
const Bytes kSoi = {0xFF, 0xD8};
// The length field counts its own two bytes but not the marker, so a 14-byte body declares 16.
Bytes jpegSegment(uint8_t marker, const Bytes& body) {
  return Bytes{0xFF, marker} + be16(uint32_t(body.size() + 2)) + body;
}
// A frame stores height before width. Its body is 15 bytes, so the segment declares 17, the length
// that the cut-short case also claims.
Bytes jpegFrame(uint8_t marker, uint32_t width, uint32_t height) {
  return jpegSegment(marker, Bytes{8} + be16(height) + be16(width) + Bytes{3, 1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1});
}

}  // namespace

TEST_CASE("An image header gives its format and the size it declares", "[render_textures]") {
  using F = K_imageHeaderFormat;
  struct Case {
    const char* what;
    Bytes bytes;
    // Passed straight to the reader. The two TGA rows hold identical bytes and differ only here,
    // since the format has no signature at its start to recognise.
    bool libraryTakesItForTga;
    F format;
    int64_t width, height;
  };
  // Sizes sit where each format keeps them: PSD gives height before width, so 200 then 100 is
  // expected as 100 by 200, and the BMP with the 12-byte header has 16-bit sides where the 40-byte
  // one has 32-bit. A negative BMP height means rows stored top first, so -7 is expected as 7. The
  // progressive JPEG has an extra 0xFF before its frame marker, which is legal fill, and the
  // largest sides 16 bits can hold.
  const Case cases[] = {
      {"png", kPngSignature + be32(13) + kIhdr + be32(7) + be32(9) + zeros(5), false, F::png, 7, 9},
      {"png cut short", kPngSignature + be32(13) + kIhdr + be32(7), false, F::unknown, 0, 0},
      {"png without its header chunk first", kPngSignature + be32(13) + Bytes{'I', 'D', 'A', 'T'} + zeros(13), false,
       F::unknown, 0, 0},
      {"jpeg", kSoi + jpegSegment(0xE0, zeros(14)) + jpegFrame(0xC0, 400, 300), false, F::jpeg, 400, 300},
      {"progressive jpeg after tables",
       kSoi + jpegSegment(0xDB, zeros(65)) + jpegSegment(0xC4, zeros(20)) + Bytes{0xFF} + jpegFrame(0xC2, 65535, 65535),
       false, F::jpeg, 65535, 65535},
      {"jpeg scan before any frame", kSoi + jpegSegment(0xDA, zeros(10)) + jpegFrame(0xC0, 4, 4), false, F::unknown, 0,
       0},
      {"jpeg segment too short", kSoi + Bytes{0xFF, 0xE0, 0, 1} + jpegFrame(0xC0, 4, 4), false, F::unknown, 0, 0},
      {"jpeg frame cut short", kSoi + Bytes{0xFF, 0xC0, 0, 17, 8, 1}, false, F::unknown, 0, 0},
      {"bmp", Bytes{'B', 'M'} + zeros(12) + le32(40) + le32(640) + le32(480) + zeros(28), false, F::bmp, 640, 480},
      {"top-down bmp", Bytes{'B', 'M'} + zeros(12) + le32(40) + le32(5) + le32(uint32_t(-7)) + zeros(28), false, F::bmp,
       5, 7},
      {"os/2 bmp", Bytes{'B', 'M'} + zeros(12) + le32(12) + le16(33) + le16(44) + zeros(4), false, F::bmp, 33, 44},
      {"psd", Bytes{'8', 'B', 'P', 'S'} + be16(1) + zeros(6) + be16(3) + be32(200) + be32(100) + zeros(4), false,
       F::psd, 100, 200},
      {"tga as the library takes it", zeros(12) + le16(640) + le16(480) + zeros(2), true, F::tga, 640, 480},
      {"the same bytes otherwise", zeros(12) + le16(640) + le16(480) + zeros(2), false, F::unknown, 0, 0},
      {"text", Bytes{'h', 'e', 'l', 'l', 'o', '\n'}, false, F::unknown, 0, 0},
      {"nothing", Bytes{}, false, F::unknown, 0, 0},
  };
  for (const Case& c : cases) {
    INFO(c.what);
    K_imageHeader header = readImageHeader(c.bytes.data(), uint32_t(c.bytes.size()), c.libraryTakesItForTga);
    CHECK(int(header.format) == int(c.format));
    // The zero sizes in the unknown rows are only fillers and are not compared.
    if (c.format != F::unknown) {
      CHECK(header.width == c.width);
      CHECK(header.height == c.height);
    }
  }
}
