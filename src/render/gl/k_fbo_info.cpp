// Render targets and the render cache.
#include "render/gl/k_fbo_info.h"

#include <glad/gl.h>

#include "render/gl/k_render_values.h"
#include "u/base/u_base.h"
#include "u/value/u_val.h"

namespace {

// The caller's framebuffer and 2D texture, bound again at the end of a scope,
// unless the work in between deleted them (a target's old color texture, once
// replaced): binding a deleted name is an error in a core context.
class SavedBindings {
 public:
  // Reads the 2D texture of the active texture unit, so that unit must still be active when the
  // destructor runs, or the texture is bound to another one.
  SavedBindings() {
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer_);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture_);
  }
  ~SavedBindings() {
    // Name 0 is the default framebuffer, for which glIsFramebuffer answers false, so it is tested
    // apart; texture 0 below is the same case.
    if (framebuffer_ == 0 || glIsFramebuffer(GLuint(framebuffer_)))
      glBindFramebuffer(GL_FRAMEBUFFER, GLuint(framebuffer_));
    if (texture_ == 0 || glIsTexture(GLuint(texture_))) glBindTexture(GL_TEXTURE_2D, GLuint(texture_));
  }
  SavedBindings(const SavedBindings&) = delete;
  SavedBindings& operator=(const SavedBindings&) = delete;

 private:
  GLint framebuffer_ = 0;
  GLint texture_ = 0;
};

// Replaces the repeat wrap set by allocateGLTexture2d, so that filtering at an edge does not reach
// across to the opposite one. Leaves the texture bound; setColorTexture's SavedBindings puts the
// caller's back.
void clampAndFilter(const GLTexture& texture) {
  glBindTexture(GL_TEXTURE_2D, texture.id_);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
}

}  // namespace

void FboInfo::allocate(const char16_t* name, int32_t width, int32_t height, uint32_t internalFormat) {
  allocate(name, width, height, internalFormat, true);
}

void FboInfo::allocate(const char16_t* name, int32_t width, int32_t height, uint32_t internalFormat, bool depth) {
  // Either format may match: after a request for GL_RGBA that GL reports as GL_RGBA8, asking for
  // either one takes this short path.
  if (width_ == width && height_ == height && withDepth_ == depth &&
      (internalFormat_ == internalFormat || requestedFormat_ == internalFormat)) {
    bindAndClearFbo(*this);
    return;
  }
  U_val colorName = U_val::newFormatted(u"~p.color", U_val(name));
  std::shared_ptr<GLTexture> color;
  // The holder is empty, so this makes a new texture and leaves the target's present one alone
  // until setColorTexture adopts the new one.
  allocateGLTexture2d(colorName.stringOrArrayStringBuffer(), color, width, height, internalFormat);
  if (withDepth_ != depth) {
    // Made again with the attachments.
    withDepth_ = depth;
    // A size of 0 differs from the new texture's, so setColorTexture remakes the attachments even
    // when only the depth choice has changed.
    width_ = height_ = 0;
  }
  setColorTexture(name, color);
  // Must follow setColorTexture, which puts this back to 0 when it adopts a texture.
  requestedFormat_ = internalFormat;
}

// Size and format are read back from GL, not taken from the caller. A texture that matches the
// target in all three is not adopted: the target keeps the one it has and is only bound and
// cleared.
void FboInfo::setColorTexture(const char16_t* name, const std::shared_ptr<GLTexture>& colorTexture) {
  SavedBindings saved;
  glBindTexture(GL_TEXTURE_2D, colorTexture->id_);
  GLint width = 0, height = 0, format = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
  if (width != width_ || height != height_ || uint32_t(format) != internalFormat_) {
    width_ = width;
    height_ = height;
    internalFormat_ = uint32_t(format);
    requestedFormat_ = 0;
    // The framebuffer handle still holds the old texture; attachGLFramebuffer lets it go, and it
    // is deleted there if nobody else holds it.
    colorTexture_ = colorTexture;
    if (withDepth_) {
      U_val depthName = U_val::newFormatted(u"~p.depth", U_val(name));
      // A depth texture that is already there keeps its GL name and gets new storage, so color and
      // depth stay the same size.
      allocateGLTexture2d(depthName.stringOrArrayStringBuffer(), depthTexture_, width_, height_, GL_DEPTH_COMPONENT32);
    } else {
      depthTexture_.reset();
    }
    clampAndFilter(*colorTexture_);
    if (depthTexture_) clampAndFilter(*depthTexture_);
    attachGLFramebuffer(name, fbo_, colorTexture_, depthTexture_);
  }
  bindAndClearFbo(*this);
}

std::vector<float> FboInfo::readColorPixels(int level) {
  glBindTexture(GL_TEXTURE_2D, colorTexture_->id_);
  if (level != 0) glGenerateMipmap(GL_TEXTURE_2D);
  // Sized for level 0 whatever the level: for an 8x8 target, level 1 fills the first 4 * 4 * 4 =
  // 64 of 256 floats and the rest stay 0.
  std::vector<float> texels(size_t(width_) * size_t(height_) * 4);
  glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_FLOAT, texels.data());
  return texels;
}

void FboInfo::readColorBytes(bool alpha, std::vector<uint8_t>* bytes) {
  const size_t count = size_t(width_) * size_t(height_);
  const size_t channels = alpha ? 4 : 3;
  bytes->resize(count * channels);
  glBindTexture(GL_TEXTURE_2D, colorTexture_->id_);
  // Rows of 3-byte texels are packed, not padded to 4 bytes.
  GLint packAlignment = 4;
  glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
  // With an alignment of 4, a row of 5 RGB texels would take 16 bytes instead of 15, and GL would
  // write past the end of the vector.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, alpha ? GL_RGBA : GL_RGB, GL_UNSIGNED_BYTE, bytes->data());
  glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
  // The pictures written to files are opaque, whatever the target's alpha.
  if (alpha)
    for (size_t i = 3; i < bytes->size(); i += 4) (*bytes)[i] = 255;
}

void FramePackBuffers::read(FboInfo& target) {
  // With two copies waiting, the buffer whose turn it is holds the oldest one, which this read
  // would overwrite.
  U_VERIFY(waiting_ < 2);
  const size_t bytes = size_t(target.width_) * size_t(target.height_) * 4;
  std::shared_ptr<GLBuffer>& buffer = buffers_[next_];
  // Storage of the frame's size, made again only when the size changes;
  // the contents are GL's to write.
  if (!buffer || bytes_[next_] != bytes)
    uploadGLBuffer(u"FramePackBuffers::buffers_", buffer, GL_STREAM_READ, int64_t(bytes), nullptr);
  bytes_[next_] = bytes;
  GLint packAlignment = 4;
  glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glBindBuffer(GL_PIXEL_PACK_BUFFER, buffer->id_);
  glBindTexture(GL_TEXTURE_2D, target.colorTexture_->id_);
  // With a pack buffer bound, the pointer is an offset into it: null writes from its first byte,
  // and the call need not wait for the copy.
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  // Left bound, it would make GL take the client pointers of readColorPixels and readColorBytes
  // for buffer offsets.
  glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
  glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
  next_ = 1 - next_;
  ++waiting_;
}

const uint8_t* FramePackBuffers::mapOldest(size_t* bytes) {
  if (waiting_ == 0) return nullptr;
  // The first read fills buffer 0 and leaves next_ 1, waiting_ 1: the oldest is 1 - 1 = 0. A
  // second read leaves next_ 0, waiting_ 2: the oldest is next_, again 0. Once that is taken,
  // waiting_ is 1 and the oldest is 1 - 0 = 1.
  const int oldest = waiting_ == 2 ? next_ : 1 - next_;
  glBindBuffer(GL_PIXEL_PACK_BUFFER, buffers_[oldest]->id_);
  const void* mapped = glMapBufferRange(GL_PIXEL_PACK_BUFFER, 0, GLsizeiptr(bytes_[oldest]), GL_MAP_READ_BIT);
  // The mapping belongs to the buffer, not to the binding, so the pointer stays valid until
  // unmapOldest.
  glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
  if (!mapped) {
    // Nothing to unmap: the copy is let go all the same.
    --waiting_;
    return nullptr;
  }
  *bytes = bytes_[oldest];
  return static_cast<const uint8_t*>(mapped);
}

void FramePackBuffers::unmapOldest() {
  // Gives the index mapOldest used, because waiting_ is lowered only after the unmapping.
  const int oldest = waiting_ == 2 ? next_ : 1 - next_;
  glBindBuffer(GL_PIXEL_PACK_BUFFER, buffers_[oldest]->id_);
  glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
  glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
  --waiting_;
}

FboInfo& bindFbo(FboInfo& target) {
  // A target without a framebuffer handle stands for the default framebuffer, name 0.
  glBindFramebuffer(GL_FRAMEBUFFER, target.fbo_ ? target.fbo_->id_ : 0);
  glViewport(0, 0, target.width_, target.height_);
  return target;
}

FboInfo& bindAndClearFbo(FboInfo& target) {
  bindFbo(target);
  glClearColor(0, 0, 0, 0);
  glClearDepth(1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  return target;
}

// A target that still fits is returned as it is, not cleared, so its picture from an earlier frame
// is still there.
std::shared_ptr<FboInfo> getOrCreateRenderTarget(U_map* renderCache, U_symbol* group, U_symbol* name, int32_t width,
                                                 int32_t height, uint32_t internalFormat, bool depth) {
  U_val debugName = U_val::newFormatted(u"~p.~p", U_val(group), U_val(name));
  U_map* targets = nullptr;
  if (renderCache->getMapAtKey(U_val(group), &targets) != Ok) {
    targets = new U_map();
    renderCache->setAtKey(group, U_val(false, targets));
  }
  // A texture with a side of 0 would leave the framebuffer incomplete, which stops the program in
  // attachGLFramebuffer.
  if (width == 0) width = 1;
  if (height == 0) height = 1;
  U_val entry;
  targets->getValAtKey(U_val(name), &entry);
  bool current = entry.isArray() && entry.length() >= 4 && entry[0] == U_val(width) && entry[1] == U_val(height) &&
                 entry[2] == U_val(int(internalFormat));
  if (current) {
    std::shared_ptr<FboInfo> kept;
    // The entry does not record the depth choice, so the target itself is asked.
    current = fboInfoFromVal(entry[3], &kept) == Ok && kept && kept->withDepth_ == depth;
  }
  if (!current) {
    // A new object instead of a new allocate on the old one: whoever still holds the old target
    // keeps its textures and size unchanged.
    auto target = std::make_shared<FboInfo>();
    target->allocate(debugName.stringOrArrayStringBuffer(), width, height, internalFormat, depth);
    // Stores the format asked for, not the one GL reports, so that the same request matches in the
    // next frame.
    targets->setAtKey(name, U_val::newArray({U_val(width), U_val(height), U_val(int(internalFormat)), U_val(target)}));
  }
  return renderTargetAt(renderCache, group, name);
}

// Only looks up, never makes: getOrCreateRenderTarget must have stored the name in this cache
// before.
std::shared_ptr<FboInfo> renderTargetAt(U_map* renderCache, U_symbol* group, U_symbol* name) {
  std::shared_ptr<FboInfo> result;
  U_val entry = U_val::access(U_val(), U_val(true, renderCache), U_val(group), U_val(name));
  if (entry.isArray() && entry.length() >= 4) fboInfoFromVal(entry[3], &result);
  U_VERIFY(result);
  return result;
}
