// JPEG through libjpeg. The library reports errors by calling our handler,
// which jumps back out of it (the way the library is made to be left). Each
// protected stage is a function of its own whose locals are not read after a
// jump, and nothing with a destructor lives in them; the pixel memory is
// taken between the stages, after the header has given the size.
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include <jerror.h>
#include <jpeglib.h>

#include "k/pixmap/k_image_formats.h"

namespace {

struct JpegError {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  bool truncated;
};

[[noreturn]] void onJpegError(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }

// Warnings are not printed. A file that ends early would decode with grey
// filling the missing part; it is refused instead (the image is not what was
// saved). Other warnings (stray bytes between markers) leave the image whole.
void onJpegMessage(j_common_ptr) {}

void onJpegWarning(j_common_ptr info, int level) {
  if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) reinterpret_cast<JpegError*>(info->err)->truncated = true;
}

void prepareErrors(JpegError* error) {
  jpeg_std_error(&error->manager);
  error->manager.error_exit = onJpegError;
  error->manager.output_message = onJpegMessage;
  error->manager.emit_message = onJpegWarning;
  error->truncated = false;
}

bool readHeader(jpeg_decompress_struct* d, JpegError* error, const uint8_t* bytes, uint32_t length) {
  if (setjmp(error->jump)) return false;
  jpeg_create_decompress(d);
  jpeg_mem_src(d, bytes, length);
  return jpeg_read_header(d, TRUE) == JPEG_HEADER_OK;
}

bool readPixels(jpeg_decompress_struct* d, JpegError* error, const K_pixmap* p) {
  if (setjmp(error->jump)) return false;
  d->out_color_space = JCS_EXT_BGRA;  // alpha bytes come out as 255
  jpeg_start_decompress(d);
  if (d->output_width != JDIMENSION(p->width_) || d->output_height != JDIMENSION(p->height_) ||
      d->output_components != 4)
    return false;
  while (d->output_scanline < d->output_height) {
    JSAMPROW row = reinterpret_cast<JSAMPROW>(p->pixels_ + size_t(d->output_scanline) * size_t(p->stride_));
    if (jpeg_read_scanlines(d, &row, 1) != 1) return false;
  }
  jpeg_finish_decompress(d);
  return !error->truncated;
}

bool writeJpeg(jpeg_compress_struct* c, JpegError* error, const K_pixmap* p, int quality, unsigned char** buffer,
               unsigned long* size) {
  if (setjmp(error->jump)) return false;
  jpeg_create_compress(c);
  jpeg_mem_dest(c, buffer, size);
  c->image_width = JDIMENSION(p->width_);
  c->image_height = JDIMENSION(p->height_);
  c->input_components = 4;
  c->in_color_space = JCS_EXT_BGRA;
  jpeg_set_defaults(c);
  jpeg_set_quality(c, quality, TRUE);
  jpeg_start_compress(c, TRUE);
  while (c->next_scanline < c->image_height) {
    JSAMPROW row = reinterpret_cast<JSAMPROW>(p->pixels_ + size_t(c->next_scanline) * size_t(p->stride_));
    jpeg_write_scanlines(c, &row, 1);
  }
  jpeg_finish_compress(c);
  return true;
}

}  // namespace

int K_imageFormats::decodeJpeg(const uint8_t* bytes, uint32_t length, K_pixmap* out) {
  if (!bytes || !length || !out) return 1;
  jpeg_decompress_struct d;
  std::memset(&d, 0, sizeof d);
  JpegError error;
  prepareErrors(&error);
  d.err = &error.manager;
  K_pixmap p;
  bool ok = readHeader(&d, &error, bytes, length) && K_pixmap::sizeAllowed(d.image_width, d.image_height);
  if (ok) {
    p = K_pixmap::newPixmap(int32_t(d.image_width), int32_t(d.image_height));
    ok = p.pixels_ && readPixels(&d, &error, &p);
  }
  jpeg_destroy_decompress(&d);
  if (!ok) {
    K_pixmap::freePixmap(&p);
    return 1;
  }
  *out = p;
  return 0;
}

int K_imageFormats::encodeJpeg(const K_pixmap& p, int quality, uint8_t** outBytes, uint32_t* outLength) {
  jpeg_compress_struct c;
  std::memset(&c, 0, sizeof c);
  JpegError error;
  prepareErrors(&error);
  c.err = &error.manager;
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  bool ok = writeJpeg(&c, &error, &p, quality, &buffer, &size);
  jpeg_destroy_compress(&c);
  uint8_t* bytes = ok && buffer && size && size <= 0xFFFFFFFFul ? new (std::nothrow) uint8_t[size] : nullptr;
  if (bytes) std::memcpy(bytes, buffer, size);
  std::free(buffer);  // the library's destination allocates with malloc
  if (!bytes) return 1;
  *outBytes = bytes;
  *outLength = uint32_t(size);
  return 0;
}
