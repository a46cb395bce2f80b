// Offscreen frames on the master GL context (see vey_offscreen_frame.h).
#include "app/render/vey_offscreen_frame.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "k/platform/k_platform_services.h"
#include "render/gl/k_fbo_info.h"
#include "render/gl/k_render_values.h"
#include "render/renderer/k_renderer.h"
#include "u/base/u_log.h"
#include "u/script/u_task.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// The renderer's start-up on llvmpipe takes a few seconds at most.
constexpr double kStartSeconds = 300.0;

}  // namespace

Vey_masterContextScope::Vey_masterContextScope(K_platformServices& services) : services_(services) {
  master_ = services_.masterGlContext ? services_.masterGlContext() : nullptr;
  if (master_ && services_.makeGlContextCurrent) services_.makeGlContextCurrent(master_);
}

Vey_masterContextScope::~Vey_masterContextScope() {
  if (services_.makeGlContextCurrent) services_.makeGlContextCurrent(nullptr);
}

Vey_offscreenFrames::Vey_offscreenFrames(int width, int height) : width_(width), height_(height) {}

Vey_offscreenFrames::~Vey_offscreenFrames() { release(); }

const std::vector<uint8_t>& Vey_offscreenFrames::render(Renderer& renderer, const U_val& scene, double time,
                                                        double exposureGain, bool alpha) {
  pixels_.clear();
  std::shared_ptr<FboInfo> out = renderMapped(renderer, scene, time, exposureGain, false);
  if (!out) return pixels_;
  // Read back as bytes: the floats were four times the bytes, made and let
  // go each frame, and a pass of our own to convert.
  out->readColorBytes(alpha, &pixels_);
  return pixels_;
}

bool Vey_offscreenFrames::renderAndRead(Renderer& renderer, const U_val& scene, double time, double exposureGain,
                                        const Take& take) {
  // Tone mapped into bytes: a quarter of the floats' memory in the target
  // and in each pack buffer, without depth (some 80 MB less at 1080p),
  // and copied into the buffer as they are.
  std::shared_ptr<FboInfo> out = renderMapped(renderer, scene, time, exposureGain, true);
  if (!out) return false;
  if (!packs_) packs_ = std::make_unique<FramePackBuffers>();
  packs_->read(*out);
  // The frame before this one was read while this one rendered.
  return packs_->waiting() < 2 || takeRead(take);
}

bool Vey_offscreenFrames::takeRead(const Take& take) {
  if (!packs_ || packs_->waiting() == 0) return false;
  const size_t expected = size_t(width_) * size_t(height_) * 4;
  return packs_->take([&](const uint8_t* rgba, size_t bytes) { return bytes == expected && take(rgba); });
}

int Vey_offscreenFrames::readsWaiting() const { return packs_ ? packs_->waiting() : 0; }

void Vey_offscreenFrames::pictureOfTexels(const uint8_t* rgba, int width, int height, uint8_t* rgb) {
  const size_t texels = size_t(width);
  for (int y = 0; y < height; ++y) {
    const uint8_t* from = rgba + size_t(height - 1 - y) * texels * 4;
    uint8_t* to = rgb + size_t(y) * texels * 3;
    for (size_t x = 0; x < texels; ++x) {
      to[3 * x] = from[4 * x];
      to[3 * x + 1] = from[4 * x + 1];
      to[3 * x + 2] = from[4 * x + 2];
    }
  }
}

std::shared_ptr<FboInfo> Vey_offscreenFrames::renderMapped(Renderer& renderer, const U_val& scene, double time,
                                                           double exposureGain, bool bytes) {
  if (width_ <= 0 || height_ <= 0) return nullptr;
  // A program without a 3D canvas (the console program) has not started the
  // renderer yet: its GL objects are made here, on the master context, once.
  if (!renderer.resetTaskComplete() && !U::waitForTask(renderer.getResetTask(), kStartSeconds).isOk()) {
    U_LOG(u"the renderer did not start");
    return nullptr;
  }
  // The renderer makes its targets in the state map on the first frame and
  // clears them on the next: a new map a frame would make a new set each
  // time, and the GL objects of the old ones outlive the map.
  if (!renderState_.isMap()) renderState_ = U_val::newMap();
  DrawParams params((uint64_t(uint32_t(height_)) << 32) | uint32_t(width_));
  params.render_scene = scene;
  params.time = time;
  // A layer with nothing to draw (a movie's, an icon's) makes no targets.
  params.layerTargetsWhenDrawn = true;
  // A still camera's frames start from a copy of the meshes the frame
  // before drew (the base target and its reflection's, some 25 bytes a
  // pixel): up to the 720p preview's size, where it saves a third of a
  // frame. A bigger movie spends that memory on its own frames, so that a
  // 1080p movie stays within the preview's bound.
  params.keepsStillMeshes = keepsStillMeshes(width_, height_);
  params.drawCallsPerStep = drawCallsPerStep(width_, height_);
  std::shared_ptr<U_task> task = renderer.createFrameTask(params, renderState_);
  while (!task->promise_->poll(1000)) {}
  U_val frameCount = U_val::access(U_val(), task->state_, U_val(S::accumulated_frame_count.get()));
  const int frames = frameCount.isInt() ? std::max(1, frameCount.getIntZ()) : 1;
  U_val inputs = U_val::newArray({task->state_[U_val(S::output_fbo.get())]});
  U_val scales = U_val::newArray({U_val(1.0 / frames)});
  // The stars' glow and the 3D interface layer join as the canvases show
  // them: small pictures' stars are a few pixels each.
  for (U_symbol* name : {S::ui3d.get(), S::small_blur_out.get()}) {
    U_val entry = U_val::access(U_val(), renderState_, U_val(S::n_main.get()), U_val(name));
    if (entry.isArray() && entry.length() >= 4) {
      inputs.push(entry[3]);
      scales.push(U_val(1.0));
    }
  }
  U_val mapped = renderer.tonemap(renderState_, inputs, scales, exposureGain, bytes);
  // The frame's task and scene go now: what they hold of this frame must
  // not wait for the next one.
  task.reset();
  std::shared_ptr<FboInfo> out;
  if (fboInfoFromVal(mapped[U_val(S::output_fbo.get())], &out) != Ok || !out || out->width_ != width_ ||
      out->height_ != height_)
    return nullptr;
  return out;
}

void Vey_offscreenFrames::release() {
  packs_.reset();
  renderState_ = U_val();
  std::vector<uint8_t>().swap(pixels_);
}

bool Vey_offscreenFrames::keepsStillMeshes(int width, int height) {
  return width > 0 && height > 0 && int64_t(width) * height <= int64_t(1280) * 720;
}

int32_t Vey_offscreenFrames::drawCallsPerStep(int width, int height) {
  // The frame is polled to its end, and a step ends with a flush, which on
  // llvmpipe bins and rasterises what the step drew: one draw call a step
  // (the canvas's setting) made a 480p frame of a show's sparks some 15 %
  // slower than 32. From 1080p on a flush after every draw keeps what the
  // driver holds of the busiest frames down (some 30 MB at 1080p).
  return keepsStillMeshes(width, height) ? 32 : 0;
}

uint64_t Vey_offscreenFrames::bytesNeeded(int width, int height) {
  if (width <= 0 || height <= 0) return 0;
  // Measured on llvmpipe: the base, glow, aura, interface-layer, tone-map
  // and accumulation targets (16 bytes a pixel each, with 4 of depth), the
  // reflection and blur levels below them, the driver's copies when a
  // target is read back, and the read-back buffer; with a still camera,
  // the kept copy of the meshes (the base target and its reflection's).
  const uint64_t bytesPerPixel = 220 + (keepsStillMeshes(width, height) ? 25 : 0);
  return uint64_t(width) * uint64_t(height) * bytesPerPixel;
}

std::vector<uint8_t> vey_renderOffscreenFrame(Renderer& renderer, const U_val& scene, int width, int height,
                                              double time, double exposureGain, bool alpha) {
  Vey_offscreenFrames frames(width, height);
  return frames.render(renderer, scene, time, exposureGain, alpha);
}
