// The codecs behind K_pixmap's image operations, one file per library:
// libjpeg (k_image_jpeg.cpp), libpng (k_image_png.cpp) and DevIL for PSD and
// TIFF (k_image_devil.cpp). Each decoder refuses an image beyond
// K_pixmap::sizeAllowed before it takes pixel memory, gives BGRA pixels with
// row 0 at the top, and leaves *out alone on failure. Each encoder takes a
// pixmap whose stride equals its width and gives a new[] buffer.
#pragma once

#include <cstdint>

#include "k/pixmap/k_pixmap.h"

namespace K_imageFormats {

int decodeJpeg(const uint8_t* bytes, uint32_t length, K_pixmap* out);
int encodeJpeg(const K_pixmap& p, int quality, uint8_t** outBytes, uint32_t* outLength);
int decodePng(const uint8_t* bytes, uint32_t length, K_pixmap* out);
int encodePng(const K_pixmap& p, uint8_t** outBytes, uint32_t* outLength);
// format is K_pixmap::kFormatPsd or kFormatTiff.
int decodeWithDevil(int format, const uint8_t* bytes, uint32_t length, K_pixmap* out);
int encodeWithDevil(const K_pixmap& p, int format, uint8_t** outBytes, uint32_t* outLength);
void initDevil();

// The width and height a PSD or TIFF header declares; 1 when the header
// cannot be read (the file is then refused before the library sees it).
int peekPsdSize(const uint8_t* bytes, uint32_t length, int64_t* width, int64_t* height);
int peekTiffSize(const uint8_t* bytes, uint32_t length, int64_t* width, int64_t* height);

}  // namespace K_imageFormats
