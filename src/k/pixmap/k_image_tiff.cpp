// TIFF through libtiff, in memory. Reading: 8-bit RGB and RGBA strips are
// read row by row as they stand (an associated alpha is divided out again);
// every other kind goes through libtiff's RGBA interface, whose colours come
// premultiplied and are divided out the same way. The size the directory
// declares is checked before any pixel memory is taken, and libtiff's own
// buffers are held to a limit. Writing: 8-bit RGBA with unassociated alpha,
// LZW-compressed, one directory.
#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "k/pixmap/k_argb.h"
#include "k/pixmap/k_image_formats.h"

namespace {

// No buffer of libtiff's own larger than this (a strip, a tile, a table): a
// directory that asks for more is refused.
constexpr tmsize_t kMaxLibraryAllocation = tmsize_t(256) << 20;

// The file in memory, for reading or for writing.
struct TiffMemory {
  const uint8_t* input = nullptr;
  uint64_t inputLength = 0;
  std::vector<uint8_t>* output = nullptr;
  uint64_t at = 0;
  uint64_t length() const { return output ? output->size() : inputLength; }
};

tmsize_t readProc(thandle_t h, void* buffer, tmsize_t size) {
  auto* m = static_cast<TiffMemory*>(h);
  if (size <= 0 || m->at >= m->length()) return 0;
  const uint64_t n = std::min<uint64_t>(uint64_t(size), m->length() - m->at);
  std::memcpy(buffer, (m->output ? m->output->data() : m->input) + m->at, size_t(n));
  m->at += n;
  return tmsize_t(n);
}

tmsize_t writeProc(thandle_t h, void* buffer, tmsize_t size) {
  auto* m = static_cast<TiffMemory*>(h);
  if (!m->output || size < 0) return -1;
  try {
    if (m->at + uint64_t(size) > m->output->size()) m->output->resize(size_t(m->at + uint64_t(size)));
  } catch (...) {
    return -1;
  }
  std::memcpy(m->output->data() + m->at, buffer, size_t(size));
  m->at += uint64_t(size);
  return size;
}

toff_t seekProc(thandle_t h, toff_t offset, int whence) {
  auto* m = static_cast<TiffMemory*>(h);
  uint64_t base = whence == SEEK_CUR ? m->at : whence == SEEK_END ? m->length() : 0;
  m->at = base + offset;
  return m->at;
}

int closeProc(thandle_t) { return 0; }
toff_t sizeProc(thandle_t h) { return static_cast<TiffMemory*>(h)->length(); }
int mapProc(thandle_t, void**, toff_t*) { return 0; }
void unmapProc(thandle_t, void*, toff_t) {}

int quietHandler(TIFF*, void*, const char*, const char*, va_list) { return 1; }

TIFF* openTiff(TiffMemory* memory, const char* mode) {
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  if (!options) return nullptr;
  TIFFOpenOptionsSetMaxSingleMemAlloc(options, kMaxLibraryAllocation);
  TIFFOpenOptionsSetErrorHandlerExtR(options, quietHandler, nullptr);
  TIFFOpenOptionsSetWarningHandlerExtR(options, quietHandler, nullptr);
  // "m": no memory mapping; the procedures above are the whole file.
  TIFF* tif = TIFFClientOpenExt("memory", mode, memory, readProc, writeProc, seekProc, closeProc, sizeProc, mapProc,
                                unmapProc, options);
  TIFFOpenOptionsFree(options);
  return tif;
}

// The library's process-wide handlers would print to the standard error.
void quietGlobalHandlers() {
  static std::once_flag once;
  std::call_once(once, [] {
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
  });
}

uint8_t undivided(uint32_t c, uint32_t a) { return uint8_t(std::min<uint32_t>(255, (c * 255 + a / 2) / a)); }

// A premultiplied pixel back to straight colour.
uint32_t unpremultiplied(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  if (a == 0) return 0;
  if (a == 255) return makeArgb(r, g, b, 255);
  return makeArgb(undivided(r, a), undivided(g, a), undivided(b, a), a);
}

// 8-bit RGB or RGBA, contiguous, in strips: row by row.
bool readRows(TIFF* tif, uint16_t samples, bool associated, const K_pixmap& p) {
  if (TIFFScanlineSize64(tif) != uint64_t(p.width_) * samples) return false;
  std::vector<uint8_t> row;
  try {
    row.resize(size_t(p.width_) * samples);
  } catch (...) {
    return false;
  }
  for (int32_t y = 0; y < p.height_; ++y) {
    if (TIFFReadScanline(tif, row.data(), uint32_t(y), 0) < 0) return false;
    uint32_t* d = p.pixels_ + size_t(y) * size_t(p.stride_);
    for (int32_t x = 0; x < p.width_; ++x) {
      const uint8_t* s = row.data() + size_t(x) * samples;
      const uint8_t a = samples == 4 ? s[3] : 255;
      d[x] = associated ? unpremultiplied(s[0], s[1], s[2], a) : makeArgb(s[0], s[1], s[2], a);
    }
  }
  return true;
}

// Any other kind libtiff knows, through its RGBA interface.
bool readThroughRgba(TIFF* tif, const K_pixmap& p) {
  char message[1024] = "";
  if (!TIFFRGBAImageOK(tif, message)) return false;
  if (!TIFFReadRGBAImageOriented(tif, uint32_t(p.width_), uint32_t(p.height_), p.pixels_, ORIENTATION_TOPLEFT, 1))
    return false;
  // The raster holds R, G, B, A bytes in that order, premultiplied.
  for (size_t i = 0; i < size_t(p.width_) * size_t(p.height_); ++i) {
    const uint32_t v = p.pixels_[i];
    p.pixels_[i] =
        unpremultiplied(uint8_t(TIFFGetR(v)), uint8_t(TIFFGetG(v)), uint8_t(TIFFGetB(v)), uint8_t(TIFFGetA(v)));
  }
  return true;
}

}  // namespace

int K_imageFormats::decodeTiff(const uint8_t* bytes, uint32_t length, K_pixmap* out) {
  if (!bytes || length < 8 || !out) return 1;
  quietGlobalHandlers();
  TiffMemory memory;
  memory.input = bytes;
  memory.inputLength = length;
  TIFF* tif = openTiff(&memory, "rm");
  if (!tif) return 1;
  uint32_t width = 0, height = 0;
  uint16_t bits = 0, samples = 0, photometric = 0, planar = PLANARCONFIG_CONTIG;
  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
  TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
  TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
  const bool hasPhotometric = TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric) == 1;
  uint16_t extraCount = 0;
  uint16_t* extra = nullptr;
  TIFFGetFieldDefaulted(tif, TIFFTAG_EXTRASAMPLES, &extraCount, &extra);
  const bool associated = extraCount >= 1 && extra && extra[0] == EXTRASAMPLE_ASSOCALPHA;
  int status = 1;
  if (K_pixmap::sizeAllowed(width, height)) {
    K_pixmap p = K_pixmap::newPixmap(int32_t(width), int32_t(height));
    bool ok = p.pixels_ != nullptr;
    const bool plain = hasPhotometric && photometric == PHOTOMETRIC_RGB && bits == 8 &&
                       (samples == 3 || (samples == 4 && extraCount == 1)) && planar == PLANARCONFIG_CONTIG &&
                       !TIFFIsTiled(tif);
    if (ok) ok = plain ? readRows(tif, samples, associated, p) : readThroughRgba(tif, p);
    if (ok) {
      *out = p;
      status = 0;
    } else {
      K_pixmap::freePixmap(&p);
    }
  }
  TIFFClose(tif);
  return status;
}

int K_imageFormats::encodeTiff(const K_pixmap& p, uint8_t** outBytes, uint32_t* outLength) {
  quietGlobalHandlers();
  std::vector<uint8_t> file;
  TiffMemory memory;
  memory.output = &file;
  TIFF* tif = openTiff(&memory, "wm");
  if (!tif) return 1;
  const uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
  bool ok = TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(p.width_)) == 1 &&
            TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(p.height_)) == 1 &&
            TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8) == 1 && TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 4) == 1 &&
            TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB) == 1 &&
            TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) == 1 &&
            TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, extra) == 1 &&
            TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW) == 1 &&
            TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT) == 1 &&
            TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0)) == 1;
  std::vector<uint8_t> row;
  if (ok) {
    try {
      row.resize(size_t(p.width_) * 4);
    } catch (...) {
      ok = false;
    }
  }
  for (int32_t y = 0; ok && y < p.height_; ++y) {
    const uint32_t* s = p.pixels_ + size_t(y) * size_t(p.stride_);
    for (int32_t x = 0; x < p.width_; ++x) {
      uint8_t* d = row.data() + size_t(x) * 4;
      d[0] = uint8_t(s[x] >> 16), d[1] = uint8_t(s[x] >> 8), d[2] = uint8_t(s[x]), d[3] = uint8_t(s[x] >> 24);
    }
    ok = TIFFWriteScanline(tif, row.data(), uint32_t(y), 0) == 1;
  }
  if (ok) ok = TIFFWriteDirectory(tif) == 1;
  TIFFClose(tif);
  if (!ok || file.empty() || file.size() > 0xFFFFFFFFu) return 1;
  uint8_t* bytes = new (std::nothrow) uint8_t[file.size()];
  if (!bytes) return 1;
  std::memcpy(bytes, file.data(), file.size());
  *outBytes = bytes;
  *outLength = uint32_t(file.size());
  return 0;
}
