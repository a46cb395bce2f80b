// writePngFile: the image is encoded in memory by libpng, whose errors come
// back here through its own error handler (a jump out of the library, the
// way it is made to be left), then written beside the target, flushed and
// renamed over it. A failure at any step leaves the target as it was.
#include <png.h>

#include <csetjmp>
#include <string>
#include <vector>

#include "k/files/k_safe_save.h"
#include "k/pixmap/k_png_output.h"
#include "k/util/k_fireworks_util.h"
#include "os/os_files.h"
#include "os/os_io.h"
#include "u/text/u_string.h"

namespace {

// Logs in a frame of its own, so that nothing of ours is alive when the
// handler jumps.
void logLibpngMessage(const char* kind, const char* message) {
  K_LOG_PRINTF("writePngFile(): libpng %s: %s", kind, message ? message : "");
}

[[noreturn]] void onLibpngError(png_structp png, png_const_charp message) {
  logLibpngMessage("error", message);
  png_longjmp(png, 1);
}

void onLibpngWarning(png_structp, png_const_charp message) { logLibpngMessage("warning", message); }

// The encoded file in output; false (logged by the handler) on a libpng error.
bool encode(K_pngOutput* output, int width, int height, const uint8_t* pixels, bool alpha) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, onLibpngError, onLibpngWarning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  // Nothing of ours is made between here and the end: a jump skips no
  // destructor, and no local changed after setjmp is read after a jump.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  output->attach(png);
  png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8,
               alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_sRGB_gAMA_and_cHRM(png, info, PNG_sRGB_INTENT_ABSOLUTE);
  png_write_info(png, info);
  // The rows from the last to the first: the buffer is bottom-up.
  size_t stride = size_t(width) * (alpha ? 4 : 3);
  for (int y = height - 1; y >= 0; --y) png_write_row(png, pixels + size_t(y) * stride);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

// Written in full beside the target, flushed, then renamed over it.
int writeBeside(const std::string& target, const std::vector<uint8_t>& bytes) {
  std::string temporary = target + ".XXXXXX";
  int fd = -1;
  if (Os::makeTemporaryFile(&temporary, 0, &fd) != 0) return 1;
  bool written = Os::setMode(fd, K_safeSave::modeFor(target)) == 0 &&
                 Os::writeAll(fd, bytes.data(), bytes.size()) == 0 && Os::syncFile(fd) == 0;
  written = Os::closeFd(fd) == 0 && written;
  if (!written || Os::rename(temporary, target) != 0) {
    Os::removeFile(temporary);
    return 1;
  }
  return Ok;
}

}  // namespace

int writePngFile(const char16_t* pathname, int width, int height, const uint8_t* pixels, bool alpha) {
  std::string target = pathname ? U_string::toUtf8String(pathname) : std::string();
  if (target.empty() || !pixels || width <= 0 || height <= 0 || width > 0x7fffffff / 4) {
    K_LOG_PRINTF("writePngFile(): no image to write to %s (%d x %d)", target.c_str(), width, height);
    return 1;
  }
  K_pngOutput output;
  if (!encode(&output, width, height, pixels, alpha)) {
    K_LOG_PRINTF("writePngFile(): libpng %s could not encode %s", PNG_LIBPNG_VER_STRING, target.c_str());
    return 1;
  }
  if (writeBeside(target, output.bytes) != Ok) {
    K_LOG_PRINTF("writePngFile(): cannot create %s", target.c_str());
    return 1;
  }
  return Ok;
}
