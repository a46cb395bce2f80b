// PNG through libpng, in memory. As with JPEG, the library's errors jump out
// of it through our handler: each protected stage is a function of its own
// whose locals are not read after a jump; the pixel memory is taken between
// the stages, after the header has given the size. Any PNG colour type is
// read as 8-bit BGRA (palettes and greys expanded, a missing alpha opaque).
#include <png.h>

#include <cstring>
#include <new>
#include <vector>

#include "k/pixmap/k_image_formats.h"
#include "k/pixmap/k_png_output.h"

namespace {

// The chunks of notes about a picture that do not change its pixels, each
// name followed by a zero, as the library takes them.
// clang-format off
constexpr png_byte kSkippedChunks[] = {'t', 'E', 'X', 't', 0, 'z', 'T', 'X', 't', 0, 'i', 'T', 'X', 't', 0,
                                       'i', 'C', 'C', 'P', 0, 's', 'P', 'L', 'T', 0, 'e', 'X', 'I', 'f', 0,
                                       'p', 'C', 'A', 'L', 0, 's', 'C', 'A', 'L', 0};
// clang-format on

struct PngInput {
  const uint8_t* bytes;
  size_t length;
  size_t at;
};

void readBytes(png_structp png, png_bytep data, png_size_t count) {
  PngInput* input = static_cast<PngInput*>(png_get_io_ptr(png));
  if (count > input->length - input->at) png_error(png, "the file ends early");
  std::memcpy(data, input->bytes + input->at, count);
  input->at += count;
}

[[noreturn]] void onPngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void onPngWarning(png_structp, png_const_charp) {}

bool readHeader(png_structp png, png_infop info, PngInput* input, png_uint_32* width, png_uint_32* height) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_read_fn(png, input, readBytes);
  png_set_user_limits(png, K_pixmap::kMaxSide, K_pixmap::kMaxSide);
  // The texts, profiles and other notes of a picture are read whole into
  // memory of the size their length field claims (a few bytes of a file can
  // ask for gigabytes, which the library only warns of); nothing here reads
  // them, so they are skipped as they come.
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kSkippedChunks, int(sizeof kSkippedChunks / 5));
  png_read_info(png, info);
  *width = png_get_image_width(png, info);
  *height = png_get_image_height(png, info);
  return true;
}

bool readPixels(png_structp png, png_infop info, png_bytepp rows, const K_pixmap* p) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_expand(png);  // palette to RGB, low-bit greys to 8 bits, tRNS to alpha
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_bgr(png);
  png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != size_t(p->width_) * 4) return false;
  png_read_image(png, rows);
  png_read_end(png, nullptr);
  return true;
}

bool writePng(png_structp png, png_infop info, K_pngOutput* output, const K_pixmap* p) {
  if (setjmp(png_jmpbuf(png))) return false;
  output->attach(png);
  png_set_IHDR(png, info, png_uint_32(p->width_), png_uint_32(p->height_), 8, PNG_COLOR_TYPE_RGB_ALPHA,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_set_bgr(png);
  for (int32_t y = 0; y < p->height_; ++y)
    png_write_row(png, reinterpret_cast<png_const_bytep>(p->pixels_ + size_t(y) * size_t(p->stride_)));
  png_write_end(png, info);
  return true;
}

}  // namespace

int K_imageFormats::decodePng(const uint8_t* bytes, uint32_t length, K_pixmap* out) {
  if (!bytes || !length || !out || png_sig_cmp(bytes, 0, length < 8 ? length : 8) != 0) return 1;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, onPngError, onPngWarning);
  if (!png) return 1;
  png_infop info = png_create_info_struct(png);
  PngInput input{bytes, length, 0};
  png_uint_32 width = 0, height = 0;
  K_pixmap p;
  std::vector<png_bytep> rows;
  bool ok = info && readHeader(png, info, &input, &width, &height) && K_pixmap::sizeAllowed(width, height);
  if (ok) {
    p = K_pixmap::newPixmap(int32_t(width), int32_t(height));
    ok = p.pixels_ != nullptr;
  }
  if (ok) {
    try {
      rows.resize(size_t(height));
    } catch (...) {
      ok = false;
    }
  }
  if (ok) {
    for (png_uint_32 y = 0; y < height; ++y)
      rows[y] = reinterpret_cast<png_bytep>(p.pixels_ + size_t(y) * size_t(p.stride_));
    ok = readPixels(png, info, rows.data(), &p);
  }
  png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
  if (!ok) {
    K_pixmap::freePixmap(&p);
    return 1;
  }
  *out = p;
  return 0;
}

int K_imageFormats::encodePng(const K_pixmap& p, uint8_t** outBytes, uint32_t* outLength) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, onPngError, onPngWarning);
  if (!png) return 1;
  png_infop info = png_create_info_struct(png);
  K_pngOutput output;
  bool ok = info && writePng(png, info, &output, &p);
  png_destroy_write_struct(&png, info ? &info : nullptr);
  if (!ok || output.bytes.empty() || output.bytes.size() > 0xFFFFFFFFu) return 1;
  uint8_t* bytes = new (std::nothrow) uint8_t[output.bytes.size()];
  if (!bytes) return 1;
  std::memcpy(bytes, output.bytes.data(), output.bytes.size());
  *outBytes = bytes;
  *outLength = uint32_t(output.bytes.size());
  return 0;
}
