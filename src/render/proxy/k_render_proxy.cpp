// The proxies' makers and setters.
#include "render/proxy/k_render_proxy.h"

#include <algorithm>
#include <cstring>

#include "k/pixmap/k_pixmap.h"
#include "k/util/k_log_printf.h"

namespace {

// A template because the target is a plain byte vector or a K_texelBytes. The source must not lie
// inside the target, as assign may overwrite or free it while reading.
template <class Bytes>
void copyBytes(Bytes& to, uint32_t size, const void* bytes) {
  const uint8_t* from = static_cast<const uint8_t*>(bytes);
  // A null source empties the target whatever size says.
  if (size == 0 || !from) to.clear();
  else to.assign(from, from + size);
}

// Incremented before use, so the first serial is 1 and 0 stays free to mean "no proxy", as
// updateSparkTextureIntensities uses it. The counter is unsynchronised: proxies must be made by
// one thread at a time.
uint64_t gLastProxySerial = 0;

}  // namespace

uint64_t newRenderProxySerial() { return ++gLastProxySerial; }

void RenderBufferProxy::setData(uint32_t size, const void* bytes) {
  copyBytes(data_, size, bytes);
  ++generation_;
}

void RenderTexture2dProxy::setData(uint32_t internalFormat, int32_t width, int32_t height, uint32_t format,
                                   uint32_t type, uint32_t byteCount, const void* bytes) {
  // Sizes are recorded as given, so byteCount has to match them: 8 x 1 texels of GL_RGBA and
  // GL_FLOAT take 8 * 4 * 4 = 128 bytes. Wrap, filter and mipmap fields survive a refill.
  internalFormat_ = internalFormat;
  width_ = width;
  height_ = height;
  format_ = format;
  type_ = type;
  copyBytes(data_, byteCount, bytes);
  ++generation_;
}

void RenderTexture2dProxy::setImageBgra8(const K_pixmap& pixmap) {
  // Negative sides become 0 before the casts to size_t, where they would turn huge. Without pixels
  // or width both sides are 0, and the image is empty.
  const int32_t width = pixmap.pixels_ && pixmap.width_ > 0 ? pixmap.width_ : 0;
  const int32_t height = width && pixmap.height_ > 0 ? pixmap.height_ : 0;
  internalFormat_ = GL_RGBA8;
  width_ = width;
  height_ = height;
  format_ = GL_BGRA;
  type_ = GL_UNSIGNED_BYTE;
  const size_t rowBytes = size_t(width) * 4;
  data_.resize(rowBytes * size_t(height));
  // Row by row: a view into a larger pixmap has a longer stride than width.
  for (int32_t y = 0; y < height; ++y)
    std::memcpy(data_.data() + rowBytes * size_t(y), pixmap.pixels_ + size_t(y) * size_t(pixmap.stride_), rowBytes);
  ++generation_;
}

void RenderTexture2dArrayProxy::setData(uint32_t internalFormat, int32_t width, int32_t height, int32_t depth,
                                        uint32_t format, uint32_t type, uint32_t byteCount, const void* bytes) {
  internalFormat_ = internalFormat;
  width_ = width;
  height_ = height;
  depth_ = depth;
  format_ = format;
  type_ = type;
  copyBytes(data_, byteCount, bytes);
  ++generation_;
}

void RenderTexture2dArrayProxy::setData(uint32_t internalFormat, int32_t width, int32_t height, int32_t depth,
                                        uint32_t format, uint32_t type, K_texelBytes&& bytes) {
  internalFormat_ = internalFormat;
  width_ = width;
  height_ = height;
  depth_ = depth;
  format_ = format;
  type_ = type;
  // The allocator has no state, so the move hands over the block itself and untouched zero pages
  // stay untouched.
  data_ = std::move(bytes);
  ++generation_;
}

void RenderTexture2dArrayProxy::setSubData(uint32_t offset, uint32_t size, const void* bytes) {
  // In 64 bits: a 32-bit sum could wrap round and pass.
  if (uint64_t(offset) + uint64_t(size) > uint64_t(data_.size())) die("offset + size <= data_.size()");
  // An empty write may come with a null pointer, which memcpy must not be given; the generation
  // moves even so.
  if (size) std::memcpy(data_.data() + offset, bytes, size);
  ++generation_;
}

std::shared_ptr<RenderBufferProxy> newRenderBufferProxy(const char16_t* name) {
  // The serial is drawn by the member initialiser. Copying the struct would copy it too, and two
  // proxies would then share one cache entry.
  auto proxy = std::make_shared<RenderBufferProxy>();
  proxy->name_ = name;
  return proxy;
}

std::shared_ptr<RenderTexture2dProxy> newRenderTexture2dProxy(const char16_t* name) {
  auto proxy = std::make_shared<RenderTexture2dProxy>();
  proxy->name_ = name;
  return proxy;
}

std::shared_ptr<RenderTexture2dArrayProxy> newRenderTexture2dArrayProxy(const char16_t* name) {
  auto proxy = std::make_shared<RenderTexture2dArrayProxy>();
  proxy->name_ = name;
  return proxy;
}

std::vector<float> halvedRgba32fRow(const std::vector<float>& rgba, int32_t width) {
  if (width <= 1) return rgba;
  // An odd last texel is dropped: width 5 gives 2 texels, from 0-1 and 2-3.
  const int32_t w = width / 2;
  std::vector<float> out(size_t(w) * 4);
  for (size_t x = 0; x < size_t(w); ++x)
    for (size_t k = 0; k < 4; ++k) out[x * 4 + k] = (rgba[2 * x * 4 + k] + rgba[(2 * x + 1) * 4 + k]) * 0.5f;
  return out;
}

std::vector<uint8_t> halvedRgba8(const std::vector<uint8_t>& rgba, int32_t width, int32_t height) {
  const int32_t w = std::max(1, width / 2), h = std::max(1, height / 2);
  // A side of 1 is taken once on that axis.
  const int32_t dx = width > 1 ? 1 : 0, dy = height > 1 ? 1 : 0;
  // 4 texels per mean, 2 along a side of 1, or 1 for a 1 x 1 image.
  const uint32_t count = uint32_t(1 + dx) * uint32_t(1 + dy);
  std::vector<uint8_t> out(size_t(w) * size_t(h) * 4);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      for (int k = 0; k < 4; ++k) {
        uint32_t sum = 0;
        for (int32_t j = 0; j <= dy; ++j)
          for (int32_t i = 0; i <= dx; ++i)
            sum += rgba[((size_t(2 * y + j) * size_t(width)) + size_t(2 * x + i)) * 4 + size_t(k)];
        // Adding half the count rounds to nearest, halves upward: 1, 2, 2, 2 sum to 7, and (7 + 2)
        // / 4 gives 2. Four times 255 gives 1022 / 4 = 255, so the byte cannot overflow.
        out[(size_t(y) * size_t(w) + size_t(x)) * 4 + size_t(k)] = uint8_t((sum + count / 2) / count);
      }
  return out;
}
