// Offscreen frames on the master GL context, for pictures written to files
// (effect icons, still images, movie frames): a scope that makes the master
// context current and leaves no context current when it ends, and frames of
// the platform's renderer polled to completion and tone mapped as the
// canvases show them. UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "u/value/u_val.h"

struct K_platformServices;
class FboInfo;
class FramePackBuffers;
class Renderer;
class K_glContext;

class Vey_masterContextScope {
 public:
  explicit Vey_masterContextScope(K_platformServices& services);
  ~Vey_masterContextScope();
  Vey_masterContextScope(const Vey_masterContextScope&) = delete;
  Vey_masterContextScope& operator=(const Vey_masterContextScope&) = delete;
  // Whether there is a master context (and it was made current).
  bool current() const { return master_ != nullptr; }

 private:
  K_platformServices& services_;
  K_glContext* master_ = nullptr;
};

// Frames of one picture size, one after the other: the scene rendered at
// the time to completion, divided by the frames a long exposure
// accumulated, with the stars' glow and the 3D interface layer, times the
// exposure gain, tone mapped: 8-bit RGB (or RGBA with alpha), bottom row
// first as the PNG writer takes it.
//
// The renderer's targets (a few float pictures of the size, tens of
// megabytes at 720p) and the read-back buffers are made by the first frame
// and serve every later one, so a movie of any length holds one set. They
// are GL objects of the master context: release() (or the destructor) must
// run with it current.
class Vey_offscreenFrames {
 public:
  Vey_offscreenFrames(int width, int height);
  ~Vey_offscreenFrames();
  Vey_offscreenFrames(const Vey_offscreenFrames&) = delete;
  Vey_offscreenFrames& operator=(const Vey_offscreenFrames&) = delete;

  // The frame's pixels, valid until the next render or release; empty when
  // the renderer could not start or the tone map gave no target of the
  // size. The renderer is started first when nothing has started it. With
  // the master context current.
  const std::vector<uint8_t>& render(Renderer& renderer, const U_val& scene, double time, double exposureGain,
                                     bool alpha);

  // A movie's frames, read back without waiting for each: the frame is
  // rendered as render() does, tone mapped into bytes (the tone map rounds
  // as reading its floats back does, so the bytes are render()'s), and
  // starts its way into one of two pack buffers that take turns; the frame
  // rendered before it, read meanwhile, is then handed to take (RGBA
  // bytes, bottom row first; see pictureOfTexels), valid during the call.
  // The last frame waits for takeRead(). False when the frame could not be
  // rendered or take answered false.
  using Take = std::function<bool(const uint8_t* rgba)>;
  bool renderAndRead(Renderer& renderer, const U_val& scene, double time, double exposureGain, const Take& take);
  // Hands the oldest frame read and not yet taken to take; false when none
  // waits or take answered false.
  bool takeRead(const Take& take);
  int readsWaiting() const;
  // The 8-bit RGB picture, top row first, of a frame handed to take: its
  // rows turned the right way up and its alpha left out.
  static void pictureOfTexels(const uint8_t* rgba, int width, int height, uint8_t* rgb);
  // Lets the targets and buffers go (a frame not yet taken with them).
  void release();

  // What frames of a size hold at their largest, in bytes: the renderer's
  // float targets with their depth, the tone map's, and the read-back
  // buffers.
  static uint64_t bytesNeeded(int width, int height);
  // Whether frames of this size start from the meshes the frame before
  // drew, when the camera stands still (up to 1280 x 720 pixels).
  static bool keepsStillMeshes(int width, int height);
  // The draw calls a frame of this size makes between two flushes (0: the
  // render settings').
  static int32_t drawCallsPerStep(int width, int height);

 private:
  int width_, height_;
  // The renderer's named targets, kept from frame to frame.
  U_val renderState_;
  std::vector<uint8_t> pixels_;
  std::unique_ptr<FramePackBuffers> packs_;

  // The frame rendered, divided and tone mapped (into bytes or floats);
  // null when it could not be.
  std::shared_ptr<FboInfo> renderMapped(Renderer& renderer, const U_val& scene, double time, double exposureGain,
                                        bool bytes);
};

// One frame with targets of its own, let go before it answers (icons and
// stills). With a master context current.
std::vector<uint8_t> vey_renderOffscreenFrame(Renderer& renderer, const U_val& scene, int width, int height,
                                              double time, double exposureGain, bool alpha);
