// K_pixmap's image operations: choosing the codec by format code or file
// name, raw square pixel files, and the bilinear resampling of scaledCopy.
// The decoders and encoders themselves are in k_image_jpeg.cpp,
// k_image_png.cpp, k_image_tiff.cpp and k_image_psd.cpp.
#include <IL/il.h>
#include <IL/ilu.h>

#include <algorithm>
#include <cmath>

#include "k/pixmap/k_argb.h"
#include "k/pixmap/k_image_formats.h"
#include "u/text/u_char.h"

namespace {

// Turns image files into pixmaps and back, and resizes pixmaps. A file name is first reduced to
// one signed number: positive selects a codec, negative a raw pixel layout and zero means unknown.
// The named JPEG and PNG functions pass through the same two dispatchers as everything else, so
// the argument checks there cover them too. Raw files carry no dimensions, so their side is worked
// out from the length before the general raw reader runs.
constexpr int kJpegQuality = 99;

// Extensions the decoder knows; raw kinds as their negative.
struct Extension {
  const char16_t* text;
  int format;
};
// The sign picks the reader in newPixmapFromStdFile, and 0 has to stay free because
// formatOfFilename returns it for no match.
constexpr Extension kExtensions[] = {
    {u"jpg", K_pixmap::kFormatJpeg},
    {u"png", K_pixmap::kFormatPng},
    {u"psd", K_pixmap::kFormatPsd},
    {u"tif", K_pixmap::kFormatTiff},
    {u"rgb", -1},
    {u"argb", -2},
    {u"bgra", -3},
    {u"rgba", -4},
    {u"abgr", -5},
};

// Kind 1 is the one layout without an alpha byte; rawPixel fills in 255 for it.
int bytesPerPixel(int kind) { return kind == 1 ? 3 : 4; }

// The pixel of raw kind at p, as 0xAARRGGBB.
uint32_t rawPixel(int kind, const uint8_t* p) {
  switch (kind) {
    case 1: return makeArgb(p[0], p[1], p[2], 255);
    case 2: return makeArgb(p[1], p[2], p[3], p[0]);
    case 3: return makeArgb(p[2], p[1], p[0], p[3]);
    case 4: return makeArgb(p[0], p[1], p[2], p[3]);
    // Reached for kind 5, as the raw readers refuse kinds outside 1 to 5 before any pixel is read.
    default: return makeArgb(p[3], p[2], p[1], p[0]);
  }
}

// The stride must equal the width, so the rows lie one after another without gaps; a pixmap with
// padded rows is refused for encoding and for scaling.
bool encodable(const K_pixmap& p) { return p.pixels_ && p.width_ > 0 && p.height_ > 0 && p.stride_ == p.width_; }

}  // namespace

void initImageCodecs() {
  // A function-local static is initialised once, even when several threads arrive together, so
  // repeated calls start the libraries a single time.
  static const bool started = [] {
    ilInit();
    iluInit();
    return true;
  }();
  (void)started;
}

int K_pixmap::newPixmapFromImageFile(int format, const uint8_t* bytes, uint32_t length, K_pixmap* out) {
  if (!bytes || !length || !out) return 1;
  switch (format) {
    case kFormatJpeg: return K_imageFormats::decodeJpeg(bytes, length, out);
    case kFormatPng: return K_imageFormats::decodePng(bytes, length, out);
    case kFormatPsd: return K_imageFormats::decodePsd(bytes, length, out);
    case kFormatTiff: return K_imageFormats::decodeTiff(bytes, length, out);
    default: return 1;
  }
}

int K_pixmap::convertJpegToPixmap(const uint8_t* bytes, uint32_t length, K_pixmap* out) {
  return newPixmapFromImageFile(kFormatJpeg, bytes, length, out);
}

int K_pixmap::newPixmapFromPng(const uint8_t* bytes, uint32_t length, K_pixmap* out) {
  return newPixmapFromImageFile(kFormatPng, bytes, length, out);
}

int K_pixmap::newImageFileFromPixmap(const K_pixmap& p, int format, uint8_t** outBytes, uint32_t* outLength) {
  if (!outBytes || !outLength || !encodable(p)) return 1;
  switch (format) {
    case kFormatJpeg: return K_imageFormats::encodeJpeg(p, kJpegQuality, outBytes, outLength);
    case kFormatPng: return K_imageFormats::encodePng(p, outBytes, outLength);
    case kFormatPsd: return K_imageFormats::encodePsd(p, outBytes, outLength);
    case kFormatTiff: return K_imageFormats::encodeTiff(p, outBytes, outLength);
    default: return 1;
  }
}

int K_pixmap::convertPixmapToJpeg(const K_pixmap& p, uint8_t** outBytes, uint32_t* outLength) {
  return newImageFileFromPixmap(p, kFormatJpeg, outBytes, outLength);
}

int K_pixmap::newPngFromPixmap(const K_pixmap& p, uint8_t** outBytes, uint32_t* outLength) {
  return newImageFileFromPixmap(p, kFormatPng, outBytes, outLength);
}

// Pixel centres map onto pixel centres; each channel (alpha included) is
// interpolated between the four nearest source pixels, edges clamped.
int K_pixmap::scaledCopy(const K_pixmap& p, int32_t width, int32_t height, K_pixmap* out) {
  if (!out || width <= 0 || height <= 0 || !encodable(p) || !sizeAllowed(width, height)) return 1;
  K_pixmap q = newPixmap(width, height);
  if (!q.pixels_) return 1;
  double fx = double(p.width_) / width, fy = double(p.height_) / height;
  for (int32_t y = 0; y < height; ++y) {
    // The half-pixel shifts align centres: shrinking 4 rows to 2 samples at 0.5 and 2.5, an even
    // blend of each pair. Enlarging 2 rows to 4 starts at -0.25, which the clamp moves to 0.
    double sy = std::clamp((y + 0.5) * fy - 0.5, 0.0, double(p.height_ - 1));
    // On the last source row y1 equals y0, so the blend never reads past the pixels.
    int32_t y0 = int32_t(sy), y1 = std::min(y0 + 1, p.height_ - 1);
    double ty = sy - y0;
    const uint32_t* r0 = p.pixels_ + size_t(y0) * size_t(p.stride_);
    const uint32_t* r1 = p.pixels_ + size_t(y1) * size_t(p.stride_);
    uint32_t* d = q.pixels_ + size_t(y) * size_t(q.stride_);
    for (int32_t x = 0; x < width; ++x) {
      double sx = std::clamp((x + 0.5) * fx - 0.5, 0.0, double(p.width_ - 1));
      int32_t x0 = int32_t(sx), x1 = std::min(x0 + 1, p.width_ - 1);
      double tx = sx - x0;
      uint32_t pixel = 0;
      // Each channel is blended on its own, without weighting by alpha, so the colour of a fully
      // transparent pixel still affects its neighbours.
      for (int shift : {24, 16, 8, 0}) {
        auto c = [shift](uint32_t v) { return double((v >> shift) & 0xFFu); };
        double top = c(r0[x0]) + (c(r0[x1]) - c(r0[x0])) * tx;
        double bottom = c(r1[x0]) + (c(r1[x1]) - c(r1[x0])) * tx;
        // Adding 0.5 before the floor rounds to nearest; plain truncation would darken the result
        // slightly.
        double v = std::floor(top + (bottom - top) * ty + 0.5);
        pixel |= uint32_t(std::clamp(v, 0.0, 255.0)) << shift;
      }
      d[x] = pixel;
    }
  }
  *out = q;
  return 0;
}

int K_pixmap::newPixmapFromRaw(int kind, const uint8_t* bytes, uint32_t length, int32_t width, int32_t height,
                               K_pixmap* out) {
  if (!out || !bytes || length == 0 || kind < 1 || kind > 5) return 1;
  uint32_t b = uint32_t(bytesPerPixel(kind));
  // The length must match the dimensions exactly: 2 x 2 pixels of kind 3 need 16 bytes. The
  // product is taken in 64 bits so that it cannot wrap round to a small count.
  if (length % b != 0 || !sizeAllowed(width, height) || uint64_t(length / b) != uint64_t(width) * uint64_t(height))
    return 1;
  K_pixmap p = newPixmap(width, height);
  if (!p.pixels_) return 1;
  for (size_t i = 0; i < size_t(width) * size_t(height); ++i) p.pixels_[i] = rawPixel(kind, bytes + i * b);
  *out = p;
  return 0;
}

int K_pixmap::newPixmapFromRawFile(int kind, const uint8_t* bytes, uint32_t length, K_pixmap* out) {
  if (kind < 1 || kind > 5) return 1;
  uint32_t b = uint32_t(bytesPerPixel(kind));
  if (length == 0 || length % b != 0) return 1;
  // The square root is only a guess until its square is checked in integers.
  uint64_t count = length / b;
  // Twelve bytes of kind 1 are 4 pixels, so the side is 2. Twelve bytes of kind 2 are 3 pixels:
  // the guess of 2 is lowered to 1, whose square is not 3, and the file is refused.
  uint64_t n = uint64_t(std::llround(std::sqrt(double(count))));
  while (n * n > count) --n;
  while ((n + 1) * (n + 1) <= count) ++n;
  // The limit on the side is also checked before n is narrowed to 32 bits below.
  if (n * n != count || n > uint64_t(kMaxSide)) return 1;
  return newPixmapFromRaw(kind, bytes, length, int32_t(n), int32_t(n), out);
}

int K_pixmap::formatOfFilename(const char16_t* filename) {
  if (!filename) return 0;
  const char16_t* dot = nullptr;
  for (const char16_t* c = filename; *c; ++c) {
    if (*c == u'.') dot = c;
    // A point in a folder name is forgotten at the next separator, so "a.png/b" has no extension.
    if (*c == u'/' || *c == u'\\') dot = nullptr;
  }
  if (!dot) return 0;
  for (const Extension& e : kExtensions)
    if (U_char::wcsCaseCompareAscii(dot + 1, e.text) == 0) return e.format;
  return 0;
}

int K_pixmap::newPixmapFromStdFile(const uint8_t* bytes, uint32_t length, K_pixmap* out, const char16_t* filename) {
  int format = formatOfFilename(filename);
  if (format == 0) return 1;
  // Negating gives back the raw kind: -3 for bgra becomes kind 3.
  if (format < 0) return newPixmapFromRawFile(-format, bytes, length, out);
  return newPixmapFromImageFile(format, bytes, length, out);
}
