// The pixmap loader: reading through the platform, decoding by file name,
// the alpha companion, and the size rules of the flags.
#include "k/pixmap/k_pixmap_loader.h"

#include <algorithm>

#include "k/platform/k_folders.h"
#include "k/platform/k_pathname.h"
#include "k/platform/k_platform_api.h"
#include "u/base/u_log.h"

namespace {

// A power of two has a single bit set, which v & (v - 1) clears: 64 & 63 is 0, 96 & 95 is 64. The
// test for v > 0 keeps out 0, which would pass the bit test.
bool isPowerOfTwo(int32_t v) { return v > 0 && (v & (v - 1)) == 0; }

// The largest power of two not above v; 1 for v below 1.
int32_t powerOfTwoNotAbove(int64_t v) {
  // The bound on p ends the doubling at 1 << 30, the largest power of two an int32_t holds; the
  // comparison is 64 bits wide so that p * 2 cannot overflow.
  int32_t p = 1;
  while (p <= (1 << 29) && int64_t(p) * 2 <= v) p *= 2;
  return p;
}

}  // namespace

void K_pixmapLoader::init() {
  // clear() leaves platform_, directory_ and loaded_ as they are, so after clear() alone a loaded
  // loader still refuses its setters; only init() opens it again.
  clear();
  platform_ = nullptr;
  directory_.clear();
  loaded_ = false;
}

int K_pixmapLoader::setPlatform(K_platformApi* platform) {
  if (loaded_) return 1;
  platform_ = platform;
  return 0;
}

int K_pixmapLoader::setDirectory(const char16_t* directory) {
  if (loaded_ || !directory) return 1;
  std::u16string text(directory);
  if (text.size() > kMaxDirectory) return 1;
  directory_ = text;
  return 0;
}

int K_pixmapLoader::setFilenames(const char16_t* const* names, uint32_t count) {
  // Null names are accepted with a count of 0, which empties the list.
  if (loaded_ || (!names && count)) return 1;
  filenames_.clear();
  // A null entry becomes an empty name rather than being skipped, so later names keep their
  // indices.
  for (uint32_t i = 0; i < count; ++i) filenames_.emplace_back(names[i] ? names[i] : u"");
  return 0;
}

int K_pixmapLoader::setFlags(const uint32_t* words, uint32_t count) {
  if (loaded_) return 1;
  flags_.clear();
  if (words && count) flags_.assign(words, words + count);
  return 0;
}

void K_pixmapLoader::clear() {
  // The pixels are freed here by hand. Records copied out by getPixmap share them and must not be
  // used afterwards.
  for (K_pixmap& p : pixmaps_) K_pixmap::freePixmap(&p);
  pixmaps_.clear();
  filenames_.clear();
  flags_.clear();
}

int K_pixmapLoader::alphaCompanionName(const std::u16string& filename, std::u16string* out) {
  size_t dot = filename.find_last_of(u'.');
  size_t separator = filename.find_last_of(u"/\\");
  // A dot before the last separator belongs to a folder: "a.b/glow" has its dot at 1 and its
  // separator at 3, so it has no companion name and *out stays untouched.
  if (dot == std::u16string::npos || (separator != std::u16string::npos && dot < separator)) return 1;
  *out = filename.substr(0, dot) + u"_alpha" + filename.substr(dot);
  return 0;
}

void K_pixmapLoader::targetSize(uint32_t flags, int32_t w, int32_t h, int32_t* outW, int32_t* outH) {
  bool tooBig = (flags & kAtMost1024) && (w > 1024 || h > 1024);
  bool notPow2 = (flags & kPowerOfTwo) && !(isPowerOfTwo(w) && isPowerOfTwo(h));
  *outW = w, *outH = h;
  if (notPow2) {
    auto side = [flags](int32_t v) {
      // With kPowerOfTwoNear a side may grow: 700 gives 1050 and so 1024, where kPowerOfTwo alone
      // gives 512; 300 gives 450 and so 256. A side that is already a power of two stays as it is.
      // The product is 64 bits wide against overflow.
      int32_t p = powerOfTwoNotAbove((flags & kPowerOfTwoNear) ? int64_t(v) * 3 / 2 : v);
      // 1024 is itself a power of two, so the cap keeps the power-of-two rule.
      return (flags & kAtMost1024) ? std::min(p, 1024) : p;
    };
    *outW = side(w), *outH = side(h);
  } else if (tooBig) {
    *outW = std::min(w, 1024), *outH = std::min(h, 1024);
  }
}

int K_pixmapLoader::readAndDecode(const std::u16string& filename, K_pixmap* out, bool logDecodeFailure) {
  if (!platform_) return 1;
  // The program's caches (the effect icons among them) live under temp/ of
  // the per-user folder, not beside the program's own images.
  const bool cached = filename.rfind(u"temp/", 0) == 0;
  const U_val userFolder = cached ? K_folders::userFolder() : U_val();
  U_array* path = new U_array(cached ? userFolder.getWcsPermissive() : directory_.c_str());
  bool joined = K_pathname::appendPathnameComponent(*platform_, path, filename.c_str()) == Ok;
  // The text is copied out before the array that holds it is released.
  std::u16string pathname = joined ? path->stringBuffer() : u"";
  U_array::release(path);
  uint8_t* bytes = nullptr;
  uint32_t length = 0;
  // A failed join skips the read. Neither failure is logged here; logDecodeFailure covers decoding
  // alone.
  if (!joined || platform_->newReadBinaryFile(&bytes, &length, pathname.c_str()) != Ok) return 1;
  int status = K_pixmap::newPixmapFromStdFile(bytes, length, out, filename.c_str());
  if (status != Ok && logDecodeFailure)
    U_LOG(u"newPixmapFromFilename() failed for newPixmapFromStdFile() for loaded file of length = ~p", int(length));
  delete[] bytes;
  return status;
}

int K_pixmapLoader::loadFile(const char16_t* filename, K_pixmap* out, bool* outHasAlpha) {
  if (!filename || !out) return 1;
  K_pixmap image;
  // Decoding goes into a local, so *out is unchanged on failure. The loader's own list is not
  // touched, and this works before and after loadAll().
  if (readAndDecode(filename, &image, true) != Ok) return 1;
  bool merged = false;
  std::u16string companionName;
  K_pixmap companion;
  // A companion that is absent or unreadable is no error: the image keeps its own alpha and merged
  // stays false.
  if (alphaCompanionName(filename, &companionName) == Ok && readAndDecode(companionName, &companion, false) == Ok) {
    K_pixmap::takeAlphaFrom(companion, image);
    K_pixmap::freePixmap(&companion);
    merged = true;
  }
  *out = image;
  if (outHasAlpha) *outHasAlpha = merged;
  return 0;
}

int K_pixmapLoader::loadAll() {
  if (loaded_) return 1;
  // Each name gets an empty pixmap first, so every continue below leaves an empty slot at the
  // right index.
  pixmaps_.assign(filenames_.size(), K_pixmap());
  for (size_t i = 0; i < filenames_.size(); ++i) {
    uint32_t flags = i < flags_.size() ? flags_[i] : 0;
    K_pixmap image;
    if (readAndDecode(filenames_[i], &image, false) != Ok) {
      // The image stays empty; its index keeps its place.
      U_LOG(u"K_pixmapLoader::loadAll(): cannot load ~p", filenames_[i].c_str());
      continue;
    }
    std::u16string companionName;
    K_pixmap companion;
    // Here the companion is tried only when its flag is set, while loadFile() tries it for every
    // image.
    if ((flags & kAlphaCompanion) && alphaCompanionName(filenames_[i], &companionName) == Ok &&
        readAndDecode(companionName, &companion, false) == Ok) {
      K_pixmap::takeAlphaFrom(companion, image);
      K_pixmap::freePixmap(&companion);
    }
    int32_t w = 0, h = 0;
    // The companion's alpha is already merged, so colour and alpha are scaled together.
    targetSize(flags, image.width_, image.height_, &w, &h);
    if (w != image.width_ || h != image.height_) {
      K_pixmap scaled;
      int status = K_pixmap::scaledCopy(image, w, h, &scaled);
      // The source is freed before the status is checked, so a failed scaling leaks nothing and
      // leaves the slot empty.
      K_pixmap::freePixmap(&image);
      if (status != Ok) continue;
      image = scaled;
    }
    if (flags & kWhiteMask) K_pixmap::toAlphaMask(image, 0xFFFFFFFFu);
    pixmaps_[i] = image;
  }
  // Set even when images failed, so they are not tried again on later requests.
  loaded_ = true;
  return 0;
}

int K_pixmapLoader::getPixmap(uint32_t index, K_pixmap* out) {
  // The result is not needed: an image that failed is answered below as an empty pixmap with
  // status 0, so callers must allow for one.
  if (!loaded_) loadAll();
  if (!out || index >= pixmaps_.size()) return 1;
  *out = pixmaps_[index];
  return 0;
}

int newPixmapFromFilename(K_pixmapLoader* loader, const char16_t* filename, K_pixmap* out, bool* outHasAlpha) {
  return loader ? loader->loadFile(filename, out, outHasAlpha) : 1;
}
