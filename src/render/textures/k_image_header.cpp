// Image headers: signatures and declared sizes of PNG, JPEG, BMP, PSD and TGA.
#include "render/textures/k_image_header.h"

#include <cstdlib>
#include <cstring>

namespace {

// Finds an image's format and declared size from its leading bytes without decoding any pixels.
// readImageHeader tries the signatures in turn and checks the length before reading a format's
// size fields; jpegHeader has to walk the segments to find them. The byte readers check no bounds
// themselves, so callers must do so first.
uint32_t be16(const uint8_t* p) { return uint32_t(p[0]) << 8 | p[1]; }
uint32_t be32(const uint8_t* p) { return be16(p) << 16 | be16(p + 2); }
uint32_t le16(const uint8_t* p) { return uint32_t(p[1]) << 8 | p[0]; }
// The bytes are joined unsigned and then converted, so FE FF FF FF reads as -2.
int32_t le32(const uint8_t* p) { return int32_t(le16(p + 2) << 16 | le16(p)); }

bool startsWith(const uint8_t* bytes, uint32_t length, const char* signature, uint32_t size) {
  return length >= size && std::memcmp(bytes, signature, size) == 0;
}

K_imageHeader sized(K_imageHeaderFormat format, int64_t width, int64_t height) {
  K_imageHeader header;
  header.format = format;
  header.width = width;
  header.height = height;
  return header;
}

// The size of the first frame header (SOFn) before the scan starts.
K_imageHeader jpegHeader(const uint8_t* bytes, uint32_t length) {
  uint32_t at = 2;
  // Each step needs four bytes: the marker's two and the segment length's two.
  while (at + 4 <= length) {
    if (bytes[at] != 0xFF) return K_imageHeader();
    uint8_t marker = bytes[at + 1];
    if (marker == 0xFF) {
      ++at;  // fill byte
      continue;
    }
    // These markers stand alone, with no length field to skip by.
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {
      at += 2;
      continue;
    }
    if (marker == 0xDA || marker == 0xD9) return K_imageHeader();
    uint32_t segment = be16(bytes + at + 2);
    // C4, C8 and CC lie inside the SOF range but are no frame headers.
    bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      if (at + 9 > length) return K_imageHeader();
      return sized(K_imageHeaderFormat::jpeg, be16(bytes + at + 7), be16(bytes + at + 5));
    }
    // The length counts its own two bytes, so a length of 16 moves on by 18 and one below 2 is
    // invalid.
    if (segment < 2) return K_imageHeader();
    at += 2 + segment;
  }
  return K_imageHeader();
}

}  // namespace

K_imageHeader readImageHeader(const uint8_t* bytes, uint32_t length, bool libraryTakesItForTga) {
  if (!bytes) return K_imageHeader();
  if (startsWith(bytes, length, "\x89PNG\r\n\x1a\n", 8)) {
    if (length < 24 || std::memcmp(bytes + 12, "IHDR", 4) != 0) return K_imageHeader();
    return sized(K_imageHeaderFormat::png, be32(bytes + 16), be32(bytes + 20));
  }
  if (startsWith(bytes, length, "\xFF\xD8\xFF", 3)) return jpegHeader(bytes, length);
  if (startsWith(bytes, length, "BM", 2)) {
    if (length < 26) return K_imageHeader();
    // An info header of 12 bytes is the old BMP form, with 16-bit sides.
    if (le32(bytes + 14) == 12) return sized(K_imageHeaderFormat::bmp, le16(bytes + 18), le16(bytes + 20));
    // A negative height is a top-down image of that many rows.
    return sized(K_imageHeaderFormat::bmp, std::llabs(le32(bytes + 18)), std::llabs(le32(bytes + 22)));
  }
  if (startsWith(bytes, length, "8BPS", 4)) {
    if (length < 22) return K_imageHeader();
    // PSD stores the height before the width.
    return sized(K_imageHeaderFormat::psd, be32(bytes + 18), be32(bytes + 14));
  }
  // Tried last, as TGA has no signature to confirm the guess; 18 bytes is its fixed header.
  if (libraryTakesItForTga && length >= 18) return sized(K_imageHeaderFormat::tga, le16(bytes + 12), le16(bytes + 14));
  return K_imageHeader();
}
