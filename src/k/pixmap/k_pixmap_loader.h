// K_pixmapLoader: a fixed list of image files (icons, markers, textures of
// the 2D views) relative to one folder, loaded into pixmaps on the first
// request and kept until clear. Images that fail stay empty pixmaps, so
// indices keep their meaning. Once loaded the loader is frozen: every setter
// answers 1 and changes nothing. UI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "k/pixmap/k_pixmap.h"

class K_platformApi;

class K_pixmapLoader {
 public:
  // Flag bits of an image.
  static constexpr uint32_t kPowerOfTwo = 1;         // both sides rescaled down to powers of two
  static constexpr uint32_t kPowerOfTwoNear = 2;     // with 1: chosen for 1.5 times the side
  static constexpr uint32_t kAtMost1024 = 4;         // no side above 1024
  static constexpr uint32_t kWhiteMask = 8;          // white, alpha = brightness
  static constexpr uint32_t kAlphaCompanion = 0x10;  // name_alpha.ext gives the alpha
  static constexpr size_t kMaxDirectory = 2047;

  K_pixmapLoader() = default;
  ~K_pixmapLoader() { clear(); }
  K_pixmapLoader(const K_pixmapLoader&) = delete;
  K_pixmapLoader& operator=(const K_pixmapLoader&) = delete;

  // Empty and not loaded.
  void init();
  int setPlatform(K_platformApi* platform);
  // 1 for a folder of more than 2047 characters (or null).
  int setDirectory(const char16_t* directory);
  int setFilenames(const char16_t* const* names, uint32_t count);
  // One word per file name; names beyond the words load without flags.
  int setFlags(const uint32_t* words, uint32_t count);
  // Loads every image once; 1 when already loaded.
  int loadAll();
  // Loads first if needed; a copy of the record, the loader keeps the pixels.
  // 1 for an index out of range.
  int getPixmap(uint32_t index, K_pixmap* out);
  uint32_t count() const { return uint32_t(filenames_.size()); }
  bool loaded() const { return loaded_; }
  // Frees the pixmaps, the names and the flags.
  void clear();

  // The decoded file, relative to the folder (a name beginning with "temp/"
  // relative to the per-user folder, where the caches are), with its alpha
  // companion merged when one can be read (hasAlpha says whether). No flags
  // apply. 1 when the file cannot be read or decoded.
  int loadFile(const char16_t* filename, K_pixmap* out, bool* outHasAlpha);

  // "icons/glow.png" -> "icons/glow_alpha.png": "_alpha" before the last dot
  // of the last path part; 1 when that part has no dot.
  static int alphaCompanionName(const std::u16string& filename, std::u16string* out);
  // The size the flags give an image of w x h (the image's own when they
  // ask nothing).
  static void targetSize(uint32_t flags, int32_t w, int32_t h, int32_t* outW, int32_t* outH);

 private:
  // Joined to the folder, read through the platform and decoded by name.
  int readAndDecode(const std::u16string& filename, K_pixmap* out, bool logDecodeFailure);

  std::vector<uint32_t> flags_;
  std::u16string directory_;
  K_platformApi* platform_ = nullptr;
  std::vector<std::u16string> filenames_;
  std::vector<K_pixmap> pixmaps_;
  bool loaded_ = false;
};

// One further image relative to the loader's folder (see loadFile); the
// caller owns the result. A decode failure is logged.
int newPixmapFromFilename(K_pixmapLoader* loader, const char16_t* filename, K_pixmap* out, bool* outHasAlpha);
