// Render proxies: the CPU-side descriptions of graphics-card resources (a
// byte buffer, a 2D texture, a 2D texture array). Any code fills them without
// a GL context; the renderer's object cache turns them into GL objects while
// drawing and uploads again whenever a proxy's generation has moved on.
//
// The proxies are plain records held by shared pointers; their owners set the
// wrap, filter and mipmap fields directly after construction (and bump the
// generation themselves when they change a field after a setter). Every
// setter replaces the contents and adds exactly 1 to the generation, also
// when the new contents equal the old.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "render/proxy/k_gl_constants.h"
#include "render/proxy/k_texel_bytes.h"

class K_pixmap;

// A number no other proxy of this process has had or will have: the render
// object cache keys its entries by it, since a proxy's address can be taken
// by a new proxy once the old one is gone.
uint64_t newRenderProxySerial();

struct RenderBufferProxy {
  const char16_t* name_ = nullptr;  // debug name; a literal, not owned
  std::vector<uint8_t> data_;
  int32_t generation_ = 0;
  uint64_t serial_ = newRenderProxySerial();

  void setData(uint32_t size, const void* bytes);
};

struct RenderTexture2dProxy {
  const char16_t* name_ = nullptr;
  uint32_t internalFormat_ = 0;
  int32_t width_ = 0;
  int32_t height_ = 0;
  uint32_t format_ = 0;
  uint32_t type_ = 0;
  uint32_t wrapS_ = GL_REPEAT;
  uint32_t wrapT_ = GL_REPEAT;
  uint32_t minFilter_ = GL_LINEAR_MIPMAP_LINEAR;
  uint32_t magFilter_ = GL_NEAREST;
  bool generateMipmaps_ = true;
  std::vector<uint8_t> data_;  // texels in format_ and type_, as glTexImage2D takes them
  int32_t generation_ = 0;
  uint64_t serial_ = newRenderProxySerial();

  void setData(uint32_t internalFormat, int32_t width, int32_t height, uint32_t format, uint32_t type,
               uint32_t byteCount, const void* bytes);
  int32_t getWidth() const { return width_; }
  int32_t getHeight() const { return height_; }
  // GL_RGBA8 from the pixmap's ARGB words (in memory B, G, R, A: GL_BGRA),
  // rows top first; a pixmap whose stride exceeds its width is copied row by
  // row, so only its visible pixels are read.
  void setImageBgra8(const K_pixmap& pixmap);
};

struct RenderTexture2dArrayProxy {
  const char16_t* name_ = nullptr;
  uint32_t internalFormat_ = 0;
  int32_t width_ = 0;
  int32_t height_ = 0;
  int32_t depth_ = 0;  // layers, one after another in data_
  uint32_t format_ = 0;
  uint32_t type_ = 0;
  uint32_t wrapS_ = GL_REPEAT;
  uint32_t wrapT_ = GL_REPEAT;
  uint32_t minFilter_ = GL_LINEAR_MIPMAP_LINEAR;
  uint32_t magFilter_ = GL_NEAREST;
  bool generateMipmaps_ = true;
  K_texelBytes data_;
  int32_t generation_ = 0;
  uint64_t serial_ = newRenderProxySerial();

  void setData(uint32_t internalFormat, int32_t width, int32_t height, int32_t depth, uint32_t format, uint32_t type,
               uint32_t byteCount, const void* bytes);
  // The same, taking the texels over instead of copying them (the spark
  // layers are hundreds of megabytes, mostly zero pages never touched).
  void setData(uint32_t internalFormat, int32_t width, int32_t height, int32_t depth, uint32_t format, uint32_t type,
               K_texelBytes&& bytes);
  // Overwrites size bytes from offset; data_ keeps its length. A range past
  // the end stops the program ("offset + size <= data_.size()") before
  // anything is copied.
  void setSubData(uint32_t offset, uint32_t size, const void* bytes);
};

// The next mipmap level of an image of four bytes a texel (rows of width
// texels, the sides powers of two): half each side (at least 1), each texel
// the rounded mean of the 2 x 2 texels it covers, or of the 2 (or 1) there
// are along a side of 1.
std::vector<uint8_t> halvedRgba8(const std::vector<uint8_t>& rgba, int32_t width, int32_t height);
// A row of width RGBA float texels halved: each texel the mean of the two
// it covers (a row of 1 stays as it is).
std::vector<float> halvedRgba32fRow(const std::vector<float>& rgba, int32_t width);

std::shared_ptr<RenderBufferProxy> newRenderBufferProxy(const char16_t* name);
std::shared_ptr<RenderTexture2dProxy> newRenderTexture2dProxy(const char16_t* name);
std::shared_ptr<RenderTexture2dArrayProxy> newRenderTexture2dArrayProxy(const char16_t* name);
