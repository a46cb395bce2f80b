// libFuzzer target for the image decoders, as the pixmap loader reaches them:
// the first byte chooses the file name's extension, and so the decoder; the
// rest is the file. A decoder answers 0 with a pixmap within
// K_pixmap::sizeAllowed whose pixels all lie in its memory, or 1 with the
// pixmap untouched; it never takes memory for more pixels than that allows
// (the run's -malloc_limit_mb reports it) and never leaves a pixmap alive.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "k/pixmap/k_pixmap.h"

namespace {

const char16_t* const kNames[] = {u"x.jpg",  u"x.png",  u"x.psd",  u"x.tif", u"x.rgb",
                                  u"x.argb", u"x.bgra", u"x.rgba", u"x.abgr"};
constexpr size_t kNameCount = sizeof kNames / sizeof kNames[0];

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 0xFFFFFFFFu) return 0;
  const char16_t* name = kNames[data[0] % kNameCount];
  const int32_t live = K_pixmap::liveCount();
  K_pixmap out;
  const int status = K_pixmap::newPixmapFromStdFile(data + 1, uint32_t(size - 1), &out, name);
  if (status != 0 && status != 1) fail("status neither 0 nor 1");
  if (status == 1) {
    if (out.pixels_ || out.width_ || out.height_) fail("a refused image left a pixmap");
    if (K_pixmap::liveCount() != live) fail("a refused image left pixels alive");
    return 0;
  }
  if (!out.pixels_ || !K_pixmap::sizeAllowed(out.width_, out.height_) || out.stride_ != out.width_)
    fail("a decoded pixmap outside the limits");
  // Every pixel is read, so that memory the decoder did not fill shows.
  uint32_t all = 0;
  for (size_t i = 0; i < size_t(out.width_) * size_t(out.height_); ++i) all |= out.pixels_[i];
  static volatile uint32_t sink;
  sink = all;
  K_pixmap::freePixmap(&out);
  if (K_pixmap::liveCount() != live) fail("a decoded pixmap was not the only one made");
  return 0;
}
