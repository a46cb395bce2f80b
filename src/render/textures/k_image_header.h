// What an image file's header says before any decoder reads it: its format
// (by its signature) and the size it declares. Files from outside (model
// textures come from users' files) are refused on this alone when they claim
// more pixels than K_pixmap::sizeAllowed, so that a crafted header cannot make
// the image library take gigabytes.
#pragma once

#include <cstdint>

enum class K_imageHeaderFormat { unknown, png, jpeg, bmp, psd, tga };

struct K_imageHeader {
  K_imageHeaderFormat format = K_imageHeaderFormat::unknown;
  int64_t width = 0;
  int64_t height = 0;
};

// The format by signature (a TGA file, which has none, only when the caller
// says the image library took it for one) and the declared size; format
// unknown when the signature is not known or the header is cut short.
K_imageHeader readImageHeader(const uint8_t* bytes, uint32_t length, bool libraryTakesItForTga);
