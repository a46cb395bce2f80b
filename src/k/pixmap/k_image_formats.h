// The codecs behind K_pixmap's image operations, one file per library:
// libjpeg (k_image_jpeg.cpp), libpng (k_image_png.cpp), libtiff
// (k_image_tiff.cpp) and our own PSD reader and writer (k_image_psd.cpp).
// Each decoder refuses an image beyond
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
int decodeTiff(const uint8_t* bytes, uint32_t length, K_pixmap* out);
int encodeTiff(const K_pixmap& p, uint8_t** outBytes, uint32_t* outLength);
int decodePsd(const uint8_t* bytes, uint32_t length, K_pixmap* out);
// Four channels, the fourth the alpha.
int encodePsd(const K_pixmap& p, uint8_t** outBytes, uint32_t* outLength);

// The width and height a PSD header declares; 1 when the header cannot be
// read or declares what the reader does not take (the file is then refused
// before the library sees it).
int peekPsdSize(const uint8_t* bytes, uint32_t length, int64_t* width, int64_t* height);

}  // namespace K_imageFormats
