// The renderer's render object cache: it turns render proxies into GL
// objects while drawing. A lookup makes the GL object on first use, uploads
// the proxy's contents, and uploads again whenever the proxy's generation has
// moved; the cache refers to proxies only weakly, so the GL objects of a
// proxy that is gone are let go at the next cleanup (or stay while a caller
// holds them). Entries are keyed by the proxies' serials, never by their
// addresses, so a new proxy cannot take over a dead one's entry.
//
// Vertex layouts: a mesh vertex is 48 bytes (position, normal, texture
// coordinate, colour), a line vertex 32 (colour, position, stroke width).
// UI thread only, with the renderer's GL context current.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "render/gl/k_gl_handles.h"
#include "render/proxy/k_render_proxy.h"

// Levels 1 to the last (1 x 1) of the bound GL_TEXTURE_2D, each halved on
// the processor from the one before (halvedRgba8), level 0 being the image
// of four bytes a texel given. The driver's own mipmaps cost llvmpipe a
// shader compiled for them at the first one, a tenth of a second of the
// first 3D frame, for images a few milliseconds halve.
void uploadHalvedRgba8Levels(const std::vector<uint8_t>& rgba, int32_t width, int32_t height, uint32_t internalFormat,
                             uint32_t format);
// The same for a one-row image of RGBA floats (a colour ramp), halved by
// halvedRgba32fRow; the driver's first float mipmap compiles a program of
// its own, 70-90 ms of the first frame that draws flames.
void uploadHalvedRgba32fRowLevels(const std::vector<uint8_t>& texels, int32_t width, uint32_t internalFormat);

class GlRenderObjectCache {
 public:
  GlRenderObjectCache() = default;
  GlRenderObjectCache(const GlRenderObjectCache&) = delete;
  GlRenderObjectCache& operator=(const GlRenderObjectCache&) = delete;

  std::shared_ptr<GLBuffer> bufferFor(const std::shared_ptr<RenderBufferProxy>& proxy);
  std::shared_ptr<GLTexture> texture2dFor(const std::shared_ptr<RenderTexture2dProxy>& proxy);
  std::shared_ptr<GLTexture> texture2dArrayFor(const std::shared_ptr<RenderTexture2dArrayProxy>& proxy);
  // A GL_TEXTURE_BUFFER view of the proxy's GL buffer in the format.
  std::shared_ptr<GLTexture> bufferTextureFor(const std::shared_ptr<RenderBufferProxy>& proxy, uint32_t internalFormat);
  // One vertex array per buffer: whichever layout is asked for first.
  std::shared_ptr<GLVertexArray> meshVertexArrayFor(const std::shared_ptr<RenderBufferProxy>& proxy);
  std::shared_ptr<GLVertexArray> lineVertexArrayFor(const std::shared_ptr<RenderBufferProxy>& proxy);

  // Forgets the proxies that are gone, logging how many of each kind.
  void cleanup();
  // Drops every GL object, also of living proxies (their next lookup uploads
  // again), unbinds textures, framebuffers, the vertex array and buffers, and
  // runs the GL object audit.
  void release_gl_objects();

  // Also log the debug names of the proxies a cleanup forgets.
  bool log_names_ = false;

 private:
  struct TextureEntry {
    std::weak_ptr<void> proxy;
    const char16_t* name = nullptr;
    std::shared_ptr<GLTexture> texture;
    int32_t generation = -1;
  };
  struct BufferEntry {
    std::weak_ptr<RenderBufferProxy> proxy;
    const char16_t* name = nullptr;
    std::shared_ptr<GLBuffer> buffer;
    std::shared_ptr<GLTexture> bufferTexture;
    uint32_t bufferTextureFormat = 0;
    std::shared_ptr<GLVertexArray> vertexArray;
    int32_t generation = -1;
  };

  BufferEntry& bufferEntry(const std::shared_ptr<RenderBufferProxy>& proxy);
  std::shared_ptr<GLVertexArray> vertexArrayFor(const std::shared_ptr<RenderBufferProxy>& proxy, bool mesh);

  std::map<uint64_t, TextureEntry> textures2d_;
  std::map<uint64_t, TextureEntry> textureArrays_;
  std::map<uint64_t, BufferEntry> buffers_;
};
