/*
 * Turns the bytes of a Windows cursor file into one image of premultiplied ARGB pixels, top row
 * first, with its hot spot. K_cursorFile::parse checks the directory, picks the entry nearest the
 * preferred size and hands its bytes to parsePng or parseBitmap, depending on the PNG signature.
 * Both check sizes against the input before they read pixels, and both answer 0 for success and 1
 * for failure. The caller's image is assigned only after the last check, so a refused file leaves
 * it as it was.
 */
#include "k/win32/k_cursor_file.h"

#include <cstdlib>
#include <cstring>

#include "k/pixmap/k_image_formats.h"
#include "k/pixmap/k_pixmap.h"

namespace {

uint32_t le16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
uint32_t le32(const uint8_t* p) { return le16(p) | le16(p + 2) << 16; }
uint32_t be32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// Scales the colours by alpha, rounding down: 0x80FF0000 has alpha 128, so red becomes 255 * 128 /
// 255 = 128 and the result is 0x80800000. Alpha 0 gives 0 whatever the colour.
uint32_t premultiplied(uint32_t argb) {
  const uint32_t a = argb >> 24;
  if (a == 255) return argb;
  const uint32_t r = ((argb >> 16) & 0xff) * a / 255;
  const uint32_t g = ((argb >> 8) & 0xff) * a / 255;
  const uint32_t b = (argb & 0xff) * a / 255;
  return a << 24 | r << 16 | g << 8 | b;
}

constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a};

// A PNG entry: the header's size is checked before the decoder sees it.
int parsePng(const uint8_t* data, size_t size, K_cursorImage* out) {
  // 24 bytes reach to the end of the height: signature 8, chunk length 4, "IHDR" 4, width 4 and
  // height 4.
  if (size < 24 || std::memcmp(data + 12, "IHDR", 4) != 0) return 1;
  const uint32_t w = be32(data + 16);
  const uint32_t h = be32(data + 20);
  if (w == 0 || h == 0 || w > uint32_t(K_cursorFile::kMaxSide) || h > uint32_t(K_cursorFile::kMaxSide)) return 1;
  // The decoder takes a 32-bit length, so a larger size would be cut by the cast.
  if (size > UINT32_MAX) return 1;
  K_pixmap pixmap;
  if (K_imageFormats::decodePng(data, uint32_t(size), &pixmap) != 0) return 1;
  // The pixel vector is sized from the header and filled by the decoded size, so the two must
  // agree.
  const bool fits = pixmap.width_ == int32_t(w) && pixmap.height_ == int32_t(h);
  if (fits) {
    out->width = pixmap.width_;
    out->height = pixmap.height_;
    out->pixels.resize(size_t(w) * h);
    // Rows are stride_ pixels apart in the source, which may be more than the width, but lie
    // without gaps in the result.
    for (int32_t y = 0; y < pixmap.height_; ++y)
      for (int32_t x = 0; x < pixmap.width_; ++x)
        out->pixels[size_t(y) * w + size_t(x)] =
            premultiplied(pixmap.pixels_[size_t(y) * size_t(pixmap.stride_) + size_t(x)]);
  }
  K_pixmap::freePixmap(&pixmap);
  return fits ? 0 : 1;
}

// A bitmap entry: header, palette, colour rows and AND mask rows, bottom up.
int parseBitmap(const uint8_t* data, size_t size, K_cursorImage* out) {
  if (size < 40) return 1;
  const uint32_t headerSize = le32(data);
  if (headerSize < 40 || headerSize > size) return 1;
  const int32_t w = int32_t(le32(data + 4));
  const int32_t doubledHeight = int32_t(le32(data + 8));
  const uint32_t planes = le16(data + 12);
  const uint32_t bits = le16(data + 14);
  const uint32_t compression = le32(data + 16);
  const uint32_t colorsUsed = le32(data + 32);
  // The height covers the colour rows and the mask rows.
  if (w <= 0 || w > K_cursorFile::kMaxSide || doubledHeight <= 0 || doubledHeight % 2 != 0 ||
      doubledHeight / 2 > K_cursorFile::kMaxSide || planes != 1 || compression != 0)
    return 1;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return 1;
  const int32_t h = doubledHeight / 2;
  uint64_t paletteCount = 0;
  if (bits <= 8) {
    // A count of 0 stands for the full palette, 16 colours at 4 bits. A larger count than the bits
    // can address is refused.
    paletteCount = colorsUsed != 0 ? colorsUsed : (uint64_t(1) << bits);
    if (paletteCount > (uint64_t(1) << bits)) return 1;
  }
  // Rows are padded to whole groups of 4 bytes: 33 pixels at 1 bit give (33 + 31) / 32 * 4 = 8
  // bytes.
  const uint64_t colorStride = (uint64_t(w) * bits + 31) / 32 * 4;
  const uint64_t maskStride = (uint64_t(w) + 31) / 32 * 4;
  const uint64_t paletteAt = headerSize;
  const uint64_t colorsAt = paletteAt + paletteCount * 4;
  const uint64_t maskAt = colorsAt + colorStride * uint64_t(h);
  // This one check covers the palette, colour and mask reads below, and the 64-bit sums keep it
  // from wrapping. The mask rows must be there even when the alpha makes them unneeded.
  if (maskAt + maskStride * uint64_t(h) > size) return 1;

  std::vector<uint32_t> pixels(size_t(w) * size_t(h));
  bool anyAlpha = false;
  for (int32_t row = 0; row < h; ++row) {
    // The last stored row is the top of the image, so row 0 reads line h - 1.
    const uint8_t* line = data + colorsAt + colorStride * uint64_t(h - 1 - row);
    for (int32_t x = 0; x < w; ++x) {
      uint32_t argb = 0;
      if (bits == 32) {
        const uint8_t* p = line + 4 * x;
        argb = le32(p);
        anyAlpha = anyAlpha || (argb >> 24) != 0;
      } else if (bits == 24) {
        const uint8_t* p = line + 3 * x;
        argb = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
      } else {
        const uint32_t perByte = 8 / bits;
        const uint32_t byte = line[uint32_t(x) / perByte];
        // The leftmost pixel sits in the highest bits: at 4 bits, x = 0 shifts by 4 and x = 1 by
        // 0.
        const uint32_t shift = 8 - bits * (uint32_t(x) % perByte + 1);
        const uint32_t index = (byte >> shift) & ((1u << bits) - 1);
        // The palette may be shorter than the bits allow, and an index past its end would read
        // colour rows as palette entries.
        if (index >= paletteCount) return 1;
        // The fourth byte of a palette entry is dropped, so that the alpha stays 0 until the mask
        // decides it.
        argb = le32(data + paletteAt + 4 * uint64_t(index)) & 0xffffff;
      }
      pixels[size_t(row) * size_t(w) + size_t(x)] = argb;
    }
  }
  // Without alpha in the colours (32 bits all zero, or fewer bits) the AND
  // mask says what shows: a set bit is transparent.
  if (!anyAlpha) {
    for (int32_t row = 0; row < h; ++row) {
      const uint8_t* line = data + maskAt + maskStride * uint64_t(h - 1 - row);
      for (int32_t x = 0; x < w; ++x) {
        const bool transparent = (line[x / 8] >> (7 - x % 8)) & 1;
        uint32_t& p = pixels[size_t(row) * size_t(w) + size_t(x)];
        p = transparent ? 0 : (p | 0xff000000u);
      }
    }
  }
  // Must come after the mask step: premultiplying while the alpha is still 0 would turn the
  // colours black.
  for (uint32_t& p : pixels) p = premultiplied(p);
  out->width = w;
  out->height = h;
  out->pixels = std::move(pixels);
  return 0;
}

}  // namespace

int K_cursorFile::parse(const uint8_t* bytes, size_t length, K_cursorImage* out) {
  if (!bytes || !out || length < 6) return 1;
  if (le16(bytes) != 0 || le16(bytes + 2) != 2) return 1;
  const uint32_t count = le16(bytes + 4);
  // The directory has 6 bytes of header and 16 for each entry, and must fit whole before the loop
  // reads it.
  if (count == 0 || 6 + uint64_t(count) * 16 > length) return 1;
  // The entry closest to the preferred size; entries say 0 for 256.
  uint32_t chosen = 0;
  int32_t bestDistance = INT32_MAX;
  for (uint32_t i = 0; i < count; ++i) {
    const int32_t side = bytes[6 + 16 * i] == 0 ? 256 : bytes[6 + 16 * i];
    const int32_t distance = std::abs(side - kPreferredSide);
    // Strictly less, so the first of several equally close entries wins.
    if (distance < bestDistance) {
      bestDistance = distance;
      chosen = i;
    }
  }
  const uint8_t* entry = bytes + 6 + 16 * chosen;
  // The hot spot is read as unsigned 16 bits and cannot be negative, so only its upper limits are
  // checked later.
  const int32_t hotX = int32_t(le16(entry + 4));
  const int32_t hotY = int32_t(le16(entry + 6));
  const uint64_t size = le32(entry + 8);
  const uint64_t offset = le32(entry + 12);
  // The data must begin behind the directory and end within the file. The sum is made in 64 bits,
  // so two large 32-bit values cannot wrap past the check.
  if (size == 0 || offset < 6 + uint64_t(count) * 16 || offset + size > length) return 1;
  const uint8_t* data = bytes + offset;
  K_cursorImage image;
  const bool png = size >= 8 && std::memcmp(data, kPngSignature, 8) == 0;
  if ((png ? parsePng(data, size_t(size), &image) : parseBitmap(data, size_t(size), &image)) != 0) return 1;
  // The hot spot lies on the image.
  if (hotX >= image.width || hotY >= image.height) return 1;
  image.hotX = hotX;
  image.hotY = hotY;
  *out = std::move(image);
  return 0;
}
