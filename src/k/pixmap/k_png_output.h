// libpng's output into memory, shared by the pixmap codec and the PNG file
// writer: the encoded bytes collect in a vector.
#pragma once

#include <png.h>

#include <cstdint>
#include <vector>

struct K_pngOutput {
  std::vector<uint8_t> bytes;

  // No exception may cross libpng's C frames: a failed allocation becomes a
  // libpng error.
  static void append(png_structp png, png_bytep data, png_size_t length) {
    auto* output = static_cast<K_pngOutput*>(png_get_io_ptr(png));
    bool appended = true;
    try {
      output->bytes.insert(output->bytes.end(), data, data + length);
    } catch (...) {
      appended = false;
    }
    if (!appended) png_error(png, "out of memory");
  }
  static void flush(png_structp) {}
  // Makes png write into this.
  void attach(png_structp png) { png_set_write_fn(png, this, append, flush); }
};
