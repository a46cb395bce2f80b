// Render targets: FboInfo, a framebuffer with one color and one depth texture
// of a size and color format, and the render cache, the value map each
// caller of the frame tasks keeps across frames, which holds its named
// targets by group: {group {name [width height format target]}}. A target is
// made once and remade only when its size or format changes.
//
// UI thread only, with the renderer's GL context current.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "k/platform/k_renderer_api.h"
#include "render/gl/k_gl_handles.h"

class U_map;
class U_symbol;

// The canvas host sees a target through its K_renderTarget face, which
// answers from the current GL objects (a remade target keeps its face).
class FboInfo : public K_renderTarget {
 public:
  uint32_t framebuffer() const override { return fbo_ ? fbo_->id_ : 0; }
  uint32_t colourTexture() const override { return colorTexture_ ? colorTexture_->id_ : 0; }
  glm::ivec2 size() const override { return glm::ivec2(width_, height_); }

  std::shared_ptr<GLFramebuffer> fbo_;
  std::shared_ptr<GLTexture> colorTexture_;
  std::shared_ptr<GLTexture> depthTexture_;
  int32_t width_ = 0;
  int32_t height_ = 0;
  // The color texture's internal format as GL reports it.
  uint32_t internalFormat_ = 0;
  // Whether the target has a depth texture: one only drawn into by
  // full-frame passes without a depth test (a tone map read back) needs
  // none.
  bool withDepth_ = true;
  // The format the last allocate asked for: GL reports an unsized format
  // (GL_RGBA) by a sized one, which must not count as a change.
  uint32_t requestedFormat_ = 0;

  // Textures and a framebuffer of that size and color format, cleared: a
  // target that already has them is only bound and cleared; otherwise a new
  // color texture "<name>.color" is made and adopted.
  void allocate(const char16_t* name, int32_t width, int32_t height, uint32_t internalFormat);
  // The same for a target that has a depth texture only with depth.
  void allocate(const char16_t* name, int32_t width, int32_t height, uint32_t internalFormat, bool depth);
  // Adopts the color texture when its size or format differs from the
  // target's, remaking the depth texture "<name>.depth" and the attachments;
  // then binds and clears the target, and binds the caller's framebuffer
  // and 2D texture again (the viewport keeps the target's size).
  void setColorTexture(const char16_t* name, const std::shared_ptr<GLTexture>& colorTexture);
  // The color texels, four floats (RGBA) per texel of level 0's size; a level
  // above 0 makes the mipmaps first. Leaves the color texture bound.
  std::vector<float> readColorPixels(int level);
  // Level 0's color as bytes, 3 (RGB) or 4 (RGBA, the alpha 255) a texel,
  // each channel clamped to 0..1 and rounded to 0..255 by GL, bottom row
  // first, into *bytes (which keeps its room from call to call). A quarter
  // of the floats' bytes, with no conversion pass of our own. Leaves the
  // color texture bound.
  void readColorBytes(bool alpha, std::vector<uint8_t>* bytes);
};

// Two pixel-pack buffers that take turns, so that reading frames back does
// not wait for each one: read() starts copying a target's level-0 colour,
// four bytes a texel (RGBA, each channel clamped and rounded by GL as
// readColorBytes does), bottom row first, into the buffer whose turn it is,
// and take() hands the oldest copy not yet taken to its caller. A caller
// that takes each frame after it has started the next one never waits for
// a frame in flight on a graphics card (a software renderer copies at
// once). At most two copies wait at a time. A target of bytes (GL_RGBA8)
// is copied as it is; one of floats is converted on the way, which a
// software renderer does texel by texel. UI thread only, with the context
// of the targets current; the destructor needs it too.
class FramePackBuffers {
 public:
  // Starts the copy of the target; there must be fewer than two waiting.
  void read(FboInfo& target);
  // How many copies wait to be taken.
  int waiting() const { return waiting_; }
  // Maps the oldest waiting copy and hands it to take (its bytes and their
  // count), unmaps it, and answers take's answer; false when none waits or
  // the buffer cannot be mapped.
  template <class Take>
  bool take(Take&& take) {
    size_t bytes = 0;
    const uint8_t* floats = mapOldest(&bytes);
    if (!floats) return false;
    const bool taken = take(floats, bytes);
    unmapOldest();
    return taken;
  }

 private:
  const uint8_t* mapOldest(size_t* bytes);
  void unmapOldest();

  std::shared_ptr<GLBuffer> buffers_[2];
  size_t bytes_[2] = {0, 0};
  // The buffer the next read fills, and how many copies wait before it.
  int next_ = 0;
  int waiting_ = 0;
};

// Binds the framebuffer and sets the viewport to the target; returns it.
FboInfo& bindFbo(FboInfo& target);
// bindFbo, then clears color to 0 and depth to 1.
FboInfo& bindAndClearFbo(FboInfo& target);

// The target of the name in the group, made (cleared, the caller's
// framebuffer bound again) or remade when the size or format asked for
// changed; a side of 0 counts as 1. Its debug name is "<group>.<name>".
// Without depth the target has no depth texture (and one asked for
// without is remade without).
std::shared_ptr<FboInfo> getOrCreateRenderTarget(U_map* renderCache, U_symbol* group, U_symbol* name, int32_t width,
                                                 int32_t height, uint32_t internalFormat, bool depth = true);
// The stored target; a missing one fails the assertion "BAD U_VERIFY: result".
std::shared_ptr<FboInfo> renderTargetAt(U_map* renderCache, U_symbol* group, U_symbol* name);
