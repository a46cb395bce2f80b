// Mouse cursor files (.cur): a directory of images, each a bottom-up
// bitmap with its AND mask (1, 4, 8, 24 or 32 bits a pixel, no compression)
// or a PNG stream, with the hot spot in the directory entry. The parser
// trusts nothing in the file: every count, size and offset is checked
// against the file's length before it is read, and an image wider or
// taller than 256 pixels is refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct K_cursorImage {
  int32_t width = 0;
  int32_t height = 0;
  int32_t hotX = 0;
  int32_t hotY = 0;
  // width x height pixels 0xAARRGGBB with premultiplied colour (the X
  // cursor library's form), row 0 at the top.
  std::vector<uint32_t> pixels;
};

namespace K_cursorFile {

constexpr int32_t kMaxSide = 256;
// The size the program draws its cursors at: of several entries, the one
// closest to it is taken (the first of equals).
constexpr int32_t kPreferredSide = 32;

// 0 with the chosen entry's image in *out; 1 (and *out untouched) for a
// file that is not a sound cursor file.
int parse(const uint8_t* bytes, size_t length, K_cursorImage* out);

}  // namespace K_cursorFile
