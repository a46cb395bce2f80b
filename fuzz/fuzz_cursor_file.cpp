// libFuzzer target for the mouse-cursor file parser: any bytes answer 1 with
// the image untouched, or 0 with an image of at most the parser's largest
// side whose pixels fill it and whose hot spot lies on it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "k/win32/k_cursor_file.h"

namespace {

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  K_cursorImage image;
  image.width = -7;
  const int status = K_cursorFile::parse(data, size, &image);
  if (status == 1) {
    if (image.width != -7 || !image.pixels.empty()) fail("a refused file changed the image");
    return 0;
  }
  if (status != 0) fail("status neither 0 nor 1");
  if (image.width <= 0 || image.height <= 0 || image.width > K_cursorFile::kMaxSide ||
      image.height > K_cursorFile::kMaxSide)
    fail("an image outside the sides allowed");
  if (image.pixels.size() != size_t(image.width) * size_t(image.height)) fail("pixels do not fill the image");
  if (image.hotX < 0 || image.hotY < 0 || image.hotX >= image.width || image.hotY >= image.height)
    fail("the hot spot lies off the image");
  // Premultiplied: no colour channel above the alpha.
  for (uint32_t p : image.pixels) {
    const uint32_t a = p >> 24;
    if (((p >> 16) & 0xff) > a || ((p >> 8) & 0xff) > a || (p & 0xff) > a) fail("a pixel not premultiplied");
  }
  return 0;
}
