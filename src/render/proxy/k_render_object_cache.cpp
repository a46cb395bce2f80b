// The render object cache: lookups, uploads, cleanup and release.
#include "render/proxy/k_render_object_cache.h"

#include <glad/gl.h>

#include <algorithm>
#include <cstring>

#include "k/platform/k_platform_services.h"
#include "render/gl/k_vertex_attributes.h"
#include "u/base/u_base.h"
#include "u/value/u_val.h"

namespace {

// Texture parameters and uploads shared by the 2D textures and the arrays.
template <class Proxy>
void setSampling(GLenum target, const Proxy& proxy) {
  // These calls act on the texture bound to the target on the active unit, so the caller binds its
  // texture first.
  glTexParameteri(target, GL_TEXTURE_WRAP_S, GLint(proxy.wrapS_));
  glTexParameteri(target, GL_TEXTURE_WRAP_T, GLint(proxy.wrapT_));
  glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GLint(proxy.minFilter_));
  glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GLint(proxy.magFilter_));
}

template <class Bytes>
const void* dataOrNull(const Bytes& data) {
  // An empty image becomes null, with which glTexImage2D and glTexImage3D allocate the storage and
  // leave its texels undefined.
  return data.empty() ? nullptr : data.data();
}

// The 8-bit images of four channels whose sides are powers of two get
// their smaller levels halved here (uploadHalvedRgba8Levels).
bool halvesOnTheCpu(const RenderTexture2dProxy& proxy) {
  // A power of two has a single bit set: 8 & 7 is 0, while 6 & 5 is 4. The test for a positive
  // side keeps 0 out, which would otherwise pass.
  auto powerOfTwo = [](int32_t side) { return side > 0 && (side & (side - 1)) == 0; };
  // The byte count must match exactly, as the halving reads the whole image: 4 by 2 needs 32
  // bytes. An image without data fails here and leaves its levels to glGenerateMipmap.
  return proxy.internalFormat_ == GL_RGBA8 && (proxy.format_ == GL_RGBA || proxy.format_ == GL_BGRA) &&
         proxy.type_ == GL_UNSIGNED_BYTE && powerOfTwo(proxy.width_) && powerOfTwo(proxy.height_) &&
         proxy.data_.size() == size_t(proxy.width_) * size_t(proxy.height_) * 4;
}

// One-row images of RGBA floats whose width is a power of two (the colour
// ramps) likewise (uploadHalvedRgba32fRowLevels).
bool halvesRowOnTheCpu(const RenderTexture2dProxy& proxy) {
  auto powerOfTwo = [](int32_t side) { return side > 0 && (side & (side - 1)) == 0; };
  // Four floats make 16 bytes a texel, so a row 256 wide must hold 4096 bytes.
  return proxy.internalFormat_ == GL_RGBA32F && proxy.format_ == GL_RGBA && proxy.type_ == GL_FLOAT &&
         proxy.height_ == 1 && powerOfTwo(proxy.width_) && proxy.data_.size() == size_t(proxy.width_) * 16;
}

// How many names a cleanup forgot of one kind, and which.
struct Released {
  std::vector<const char16_t*> names;
  int count() const { return int(names.size()); }
};

// Entries hold their proxies weakly, so an expired one shows that no owner is left. Erasing the
// entry drops the cache's hold on its GL objects; erase returns the next entry, which keeps the
// loop valid.
template <class Map>
Released forgetDead(Map& map) {
  Released released;
  for (auto entry = map.begin(); entry != map.end();) {
    if (entry->second.proxy.expired()) {
      released.names.push_back(entry->second.name);
      entry = map.erase(entry);
    } else {
      ++entry;
    }
  }
  return released;
}

U_val namesValue(const Released& released) {
  U_val names = U_val::newArray();
  for (const char16_t* name : released.names) names.setAtIndex(names.length(), U_val::newText(name));
  return names;
}

}  // namespace

// The first lookup creates an empty entry under the serial, whose weak pointer counts as expired
// and is filled here. Without it, cleanup would take the entry for dead.
GlRenderObjectCache::BufferEntry& GlRenderObjectCache::bufferEntry(const std::shared_ptr<RenderBufferProxy>& proxy) {
  BufferEntry& entry = buffers_[proxy->serial_];
  if (entry.proxy.expired()) entry.proxy = proxy;
  return entry;
}

// Uploads only when the proxy's generation differs from the one last uploaded, so changed data
// reaches the card only if the generation changes with it.
std::shared_ptr<GLBuffer> GlRenderObjectCache::bufferFor(const std::shared_ptr<RenderBufferProxy>& proxy) {
  BufferEntry& entry = bufferEntry(proxy);
  if (proxy->generation_ != entry.generation) {
    uploadGLBuffer(proxy->name_, entry.buffer, GL_DYNAMIC_DRAW, int64_t(proxy->data_.size()), dataOrNull(proxy->data_));
    // Dropped so that bufferTextureFor attaches the new contents afresh on its next call.
    entry.bufferTexture.reset();
    entry.generation = proxy->generation_;
    entry.name = proxy->name_;
  }
  return entry.buffer;
}

std::shared_ptr<GLTexture> GlRenderObjectCache::texture2dFor(const std::shared_ptr<RenderTexture2dProxy>& proxy) {
  TextureEntry& entry = textures2d_[proxy->serial_];
  if (proxy->generation_ != entry.generation) {
    ensureGLTexture(proxy->name_, entry.texture);
    // The caller's binding on the active unit is saved and put back below, so a lookup in the
    // middle of a draw doesn't disturb its textures.
    GLint saved = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &saved);
    glBindTexture(GL_TEXTURE_2D, entry.texture->id_);
    // The full-size level comes first; the smaller levels are then halved on the processor where
    // the image qualifies, otherwise generated from this one by GL.
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(proxy->internalFormat_), proxy->width_, proxy->height_, 0, proxy->format_,
                 proxy->type_, dataOrNull(proxy->data_));
    if (proxy->generateMipmaps_ && halvesOnTheCpu(*proxy))
      uploadHalvedRgba8Levels(proxy->data_, proxy->width_, proxy->height_, proxy->internalFormat_, proxy->format_);
    else if (proxy->generateMipmaps_ && halvesRowOnTheCpu(*proxy))
      uploadHalvedRgba32fRowLevels(proxy->data_, proxy->width_, proxy->internalFormat_);
    else if (proxy->generateMipmaps_) glGenerateMipmap(GL_TEXTURE_2D);
    setSampling(GL_TEXTURE_2D, *proxy);
    glBindTexture(GL_TEXTURE_2D, GLuint(saved));
    entry.proxy = proxy;
    // Noted after the upload, so later lookups of the same generation return the texture without
    // touching GL.
    entry.generation = proxy->generation_;
    entry.name = proxy->name_;
  }
  return entry.texture;
}

std::shared_ptr<GLTexture> GlRenderObjectCache::texture2dArrayFor(
    const std::shared_ptr<RenderTexture2dArrayProxy>& proxy) {
  TextureEntry& entry = textureArrays_[proxy->serial_];
  if (proxy->generation_ != entry.generation) {
    ensureGLTexture(proxy->name_, entry.texture);
    GLint saved = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D_ARRAY, &saved);
    glBindTexture(GL_TEXTURE_2D_ARRAY, entry.texture->id_);
    // The depth is the number of layers; the mipmaps below shrink width and height but keep every
    // layer.
    glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GLint(proxy->internalFormat_), proxy->width_, proxy->height_, proxy->depth_, 0,
                 proxy->format_, proxy->type_, dataOrNull(proxy->data_));
    if (proxy->generateMipmaps_) glGenerateMipmap(GL_TEXTURE_2D_ARRAY);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_R, GLint(proxy->wrapS_));
    setSampling(GL_TEXTURE_2D_ARRAY, *proxy);
    glBindTexture(GL_TEXTURE_2D_ARRAY, GLuint(saved));
    entry.proxy = proxy;
    entry.generation = proxy->generation_;
    entry.name = proxy->name_;
  }
  return entry.texture;
}

std::shared_ptr<GLTexture> GlRenderObjectCache::bufferTextureFor(const std::shared_ptr<RenderBufferProxy>& proxy,
                                                                 uint32_t internalFormat) {
  // Must run before the test below: an upload in it resets the buffer texture, which then reads as
  // missing and is made again.
  std::shared_ptr<GLBuffer> buffer = bufferFor(proxy);
  BufferEntry& entry = bufferEntry(proxy);
  // An entry keeps one buffer texture, so asking for the same buffer in two formats by turns
  // attaches it again each time.
  if (!entry.bufferTexture || entry.bufferTextureFormat != internalFormat) {
    ensureGLTexture(proxy->name_, entry.bufferTexture);
    entry.bufferTextureFormat = internalFormat;
    GLint saved = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_BUFFER, &saved);
    glBindTexture(GL_TEXTURE_BUFFER, entry.bufferTexture->id_);
    glTexBuffer(GL_TEXTURE_BUFFER, internalFormat, buffer->id_);
    glBindTexture(GL_TEXTURE_BUFFER, GLuint(saved));
  }
  return entry.bufferTexture;
}

std::shared_ptr<GLVertexArray> GlRenderObjectCache::vertexArrayFor(const std::shared_ptr<RenderBufferProxy>& proxy,
                                                                   bool mesh) {
  std::shared_ptr<GLBuffer> buffer = bufferFor(proxy);
  BufferEntry& entry = bufferEntry(proxy);
  // The layout is chosen once, when the array is made; later calls get that array whatever mesh
  // says. A proxy's vertices must therefore stay in one layout.
  if (!entry.vertexArray) {
    ensureGLVertexArray(proxy->name_, entry.vertexArray);
    GLint saved = 0;
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &saved);
    glBindVertexArray(entry.vertexArray->id_);
    if (mesh) {
      // Mesh vertices take 48 bytes: position 12, normal 12, texture coordinates 8 and colour 16,
      // which gives the offsets 0, 12, 24 and 32.
      setupVertexAttributes({{"aPos0", buffer, 3, GL_FLOAT, 48, 0},
                             {"aNormal", buffer, 3, GL_FLOAT, 48, 12},
                             {"aDiffuseUV", buffer, 2, GL_FLOAT, 48, 24},
                             {"aColor", buffer, 4, GL_FLOAT, 48, 32}});
    } else {
      // Line vertices take 32 bytes: colour 16, position 12 and stroke width 4.
      setupVertexAttributes({{"aColor", buffer, 4, GL_FLOAT, 32, 0},
                             {"aPos", buffer, 3, GL_FLOAT, 32, 16},
                             {"aStrokeWidth", buffer, 1, GL_FLOAT, 32, 28}});
    }
    glBindVertexArray(GLuint(saved));
  }
  return entry.vertexArray;
}

std::shared_ptr<GLVertexArray> GlRenderObjectCache::meshVertexArrayFor(
    const std::shared_ptr<RenderBufferProxy>& proxy) {
  return vertexArrayFor(proxy, true);
}

std::shared_ptr<GLVertexArray> GlRenderObjectCache::lineVertexArrayFor(
    const std::shared_ptr<RenderBufferProxy>& proxy) {
  return vertexArrayFor(proxy, false);
}

// Goes by the proxies' lifetimes, not by use: an entry stays while anyone still owns its proxy,
// even if it is no longer drawn.
void GlRenderObjectCache::cleanup() {
  Released textures = forgetDead(textures2d_);
  Released arrays = forgetDead(textureArrays_);
  Released buffers = forgetDead(buffers_);
  if (textures.count() + arrays.count() + buffers.count() == 0) return;
  U_LOG(
      u"cleanup() released render proxies.  If this happens every frame, set log_names=true to debug.  tex ~p "
      u"tex2d ~p buf ~p",
      textures.count(), arrays.count(), buffers.count());
  if (log_names_)
    U_LOG(u"cleanup() released names: tex ~p tex2d ~p buf ~p", namesValue(textures), namesValue(arrays),
          namesValue(buffers));
}

// Drops the GL objects but keeps the entries. The proxies still hold their data, so the next
// lookup of each builds its objects again.
void GlRenderObjectCache::release_gl_objects() {
  U_LOG(u"release_gl_objects()");
  for (auto* map : {&textures2d_, &textureArrays_})
    for (auto& [serial, entry] : *map) {
      entry.texture.reset();
      // Set to -1 so that the next lookup sees a different generation and uploads.
      entry.generation = -1;
    }
  for (auto& [serial, entry] : buffers_) {
    entry.buffer.reset();
    entry.bufferTexture.reset();
    entry.vertexArray.reset();
    entry.generation = -1;
  }
  // Clears units 0 to 15 and leaves unit 15 active, so later code must select its own unit.
  for (GLenum unit = 0; unit < 16; ++unit) {
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindTexture(GL_TEXTURE_2D_ARRAY, 0);
    glBindTexture(GL_TEXTURE_BUFFER, 0);
    glBindTexture(GL_TEXTURE_3D, 0);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  // Comes before the element buffer is unbound, since that binding would otherwise be cleared
  // inside whichever vertex array was bound.
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  // Runs last, when the cache has let go of its objects and the bindings are cleared; the service
  // is optional.
  if (const auto& audit = K_platformServices::installed().auditGlObjects) audit();
}

// Fills the levels below the full-size one of the texture bound to GL_TEXTURE_2D: a width of 8
// gives levels 1 to 3 with widths 4, 2 and 1.
void uploadHalvedRgba32fRowLevels(const std::vector<uint8_t>& texels, int32_t width, uint32_t internalFormat) {
  std::vector<float> level(size_t(std::max(0, width)) * 4);
  // Too few bytes for the width leave the smaller levels unset rather than read past the end.
  if (texels.size() < level.size() * sizeof(float)) return;
  std::memcpy(level.data(), texels.data(), level.size() * sizeof(float));
  for (GLint l = 1; width > 1; ++l) {
    // The halving takes the width of the level it reads, so width is halved only afterwards.
    level = halvedRgba32fRow(level, width);
    width /= 2;
    glTexImage2D(GL_TEXTURE_2D, l, GLint(internalFormat), width, 1, 0, GL_RGBA, GL_FLOAT, level.data());
  }
}

// Works like the row version, but each side stops at 1 on its own: 8 by 2 gives 4 by 1, 2 by 1 and
// 1 by 1. The loop ends when both sides are 1.
void uploadHalvedRgba8Levels(const std::vector<uint8_t>& rgba, int32_t width, int32_t height, uint32_t internalFormat,
                             uint32_t format) {
  std::vector<uint8_t> level = rgba;
  for (GLint l = 1; width > 1 || height > 1; ++l) {
    level = halvedRgba8(level, width, height);
    width = std::max(1, width / 2);
    height = std::max(1, height / 2);
    // Four bytes a texel keep every row a multiple of 4, which suits GL's default unpack alignment
    // even at width 1.
    glTexImage2D(GL_TEXTURE_2D, l, GLint(internalFormat), width, height, 0, format, GL_UNSIGNED_BYTE, level.data());
  }
}
