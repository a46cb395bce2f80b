// PSD and TIFF through the DevIL image library. The library keeps global
// state (the bound image, the origin setting), so every use binds an image of
// its own under one lock and deletes it before it returns. The size a file
// declares is read from its header first: an image beyond
// K_pixmap::sizeAllowed never reaches the library, which would otherwise
// take its memory before we could look.
#include <IL/il.h>

#include <cstring>
#include <mutex>
#include <new>

#include "k/pixmap/k_image_formats.h"

namespace {

std::mutex devilLock;

uint32_t bigEndian(const uint8_t* p, int n) {
  uint32_t v = 0;
  for (int i = 0; i < n; ++i) v = v << 8 | p[i];
  return v;
}

uint32_t littleEndian(const uint8_t* p, int n) {
  uint32_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = v << 8 | p[i];
  return v;
}

// One library image, bound while the object lives. Its user holds devilLock.
class BoundImage {
 public:
  BoundImage() {
    ilGenImages(1, &id_);
    ilBindImage(id_);
  }
  ~BoundImage() { ilDeleteImages(1, &id_); }
  BoundImage(const BoundImage&) = delete;
  BoundImage& operator=(const BoundImage&) = delete;

 private:
  ILuint id_ = 0;
};

}  // namespace

void K_imageFormats::initDevil() {
  static std::once_flag once;
  std::call_once(once, [] { ilInit(); });
}

int K_imageFormats::peekPsdSize(const uint8_t* bytes, uint32_t length, int64_t* width, int64_t* height) {
  // "8BPS", version 1 (2 is the large-document form the library does not
  // read), six reserved bytes, channels, then height and width.
  if (!bytes || length < 26 || std::memcmp(bytes, "8BPS", 4) != 0 || bigEndian(bytes + 4, 2) != 1) return 1;
  *height = bigEndian(bytes + 14, 4);
  *width = bigEndian(bytes + 18, 4);
  return 0;
}

int K_imageFormats::peekTiffSize(const uint8_t* bytes, uint32_t length, int64_t* width, int64_t* height) {
  if (!bytes || length < 8) return 1;
  bool little = bytes[0] == 'I' && bytes[1] == 'I';
  if (!little && !(bytes[0] == 'M' && bytes[1] == 'M')) return 1;
  auto read = [&](uint32_t at, int n) { return little ? littleEndian(bytes + at, n) : bigEndian(bytes + at, n); };
  if (read(2, 2) != 42) return 1;  // 43 is the 64-bit form, which the library does not read
  uint32_t ifd = read(4, 4);
  if (ifd < 8 || ifd > length - 2) return 1;
  uint32_t count = read(ifd, 2);
  if (uint64_t(count) * 12 > uint64_t(length) - ifd - 2) return 1;
  int64_t w = -1, h = -1;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t entry = ifd + 2 + 12 * i;
    uint32_t tag = read(entry, 2), type = read(entry + 2, 2);
    if (tag != 256 && tag != 257) continue;
    int64_t v = type == 3 ? read(entry + 8, 2) : type == 4 ? read(entry + 8, 4) : -1;
    (tag == 256 ? w : h) = v;
  }
  if (w < 0 || h < 0) return 1;
  *width = w;
  *height = h;
  return 0;
}

int K_imageFormats::decodeWithDevil(int format, const uint8_t* bytes, uint32_t length, K_pixmap* out) {
  if (!bytes || !length || !out) return 1;
  int64_t declaredW = 0, declaredH = 0;
  int peeked = format == K_pixmap::kFormatPsd    ? peekPsdSize(bytes, length, &declaredW, &declaredH)
               : format == K_pixmap::kFormatTiff ? peekTiffSize(bytes, length, &declaredW, &declaredH)
                                                 : 1;
  if (peeked != 0 || !K_pixmap::sizeAllowed(declaredW, declaredH)) return 1;
  initDevil();
  std::lock_guard<std::mutex> hold(devilLock);
  BoundImage image;
  ilEnable(IL_ORIGIN_SET);
  ilOriginFunc(IL_ORIGIN_UPPER_LEFT);
  if (!ilLoadL(ILenum(format), bytes, length)) return 1;
  ILint width = ilGetInteger(IL_IMAGE_WIDTH), height = ilGetInteger(IL_IMAGE_HEIGHT);
  if (!K_pixmap::sizeAllowed(width, height)) return 1;
  K_pixmap p = K_pixmap::newPixmap(width, height);
  if (!p.pixels_) return 1;
  if (ilCopyPixels(0, 0, 0, ILuint(width), ILuint(height), 1, IL_BGRA, IL_UNSIGNED_BYTE, p.pixels_) == 0) {
    K_pixmap::freePixmap(&p);
    return 1;
  }
  *out = p;
  return 0;
}

int K_imageFormats::encodeWithDevil(const K_pixmap& p, int format, uint8_t** outBytes, uint32_t* outLength) {
  // The library's in-memory TIFF writer crashes (DevIL 1.7.8): TIFF is read only.
  if (format != K_pixmap::kFormatPsd) return 1;
  initDevil();
  std::lock_guard<std::mutex> hold(devilLock);
  BoundImage image;
  if (!ilTexImage(ILuint(p.width_), ILuint(p.height_), 1, 4, IL_BGRA, IL_UNSIGNED_BYTE, p.pixels_)) return 1;
  ilRegisterOrigin(IL_ORIGIN_UPPER_LEFT);
  // The PSD writer leaves the alpha channel's data unset (DevIL 1.7.8): the
  // file is written without alpha, as opaque RGB.
  if (!ilConvertImage(IL_RGB, IL_UNSIGNED_BYTE)) return 1;
  // The buffer is the bound of the uncompressed pixels, their run-length
  // worst case and the headers; the save answers what it wrote.
  uint64_t bound = uint64_t(p.width_) * uint64_t(p.height_) * 5 + 65536;
  if (bound > 0xFFFFFFFFu) return 1;
  ILuint size = ILuint(bound);
  uint8_t* bytes = new (std::nothrow) uint8_t[size];
  if (!bytes) return 1;
  ILuint written = ilSaveL(ILenum(format), bytes, size);
  if (written == 0 || written > size) {
    delete[] bytes;
    return 1;
  }
  *outBytes = bytes;
  *outLength = written;
  return 0;
}
