// Image files as textures for the graphics card: the material textures of
// imported models, the renderer's image textures and the show's sky and
// ground. Any format whose header can be checked first (PNG, JPEG, BMP, PSD,
// TGA) is decoded by the image library (DevIL), each side made a power of two
// no larger than a limit (Lanczos filtering), and delivered as RGBA bytes with
// the bottom row first.
//
// Model textures come from users' files: a file that cannot be read, does not
// decode, declares more pixels than K_pixmap::sizeAllowed, or makes the image
// library fail gives the empty image (width 0) and one log line, and the
// program runs on. UI thread only (the image library's state is
// process-wide).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class K_platformApi;

struct ModelTextureImage {
  int32_t width = 0;  // 0: the file could not be used
  int32_t height = 0;
  std::vector<uint8_t> rgba;  // width * height * 4, rows from the bottom up
};

// The path is resolved by the caller; a limit of -1 means 2048.
std::shared_ptr<ModelTextureImage> loadModelTexture(K_platformApi* platform, const char16_t* path, int32_t limit);
