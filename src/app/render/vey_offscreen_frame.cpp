// Offscreen frames on the master GL context (see vey_offscreen_frame.h).
#include "app/render/vey_offscreen_frame.h"

#include <algorithm>
#include <cmath>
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

std::vector<uint8_t> vey_renderOffscreenFrame(Renderer& renderer, const U_val& scene, int width, int height,
                                              double time, double exposureGain, bool alpha) {
  if (width <= 0 || height <= 0) return {};
  // A program without a 3D canvas (the console program) has not started the
  // renderer yet: its GL objects are made here, on the master context, once.
  if (!renderer.resetTaskComplete() && !U::waitForTask(renderer.getResetTask(), kStartSeconds).isOk()) {
    U_LOG(u"the renderer did not start");
    return {};
  }
  DrawParams params((uint64_t(uint32_t(height)) << 32) | uint32_t(width));
  params.render_scene = scene;
  params.time = time;
  U_val renderState = U_val::newMap();
  U_LOG(u"createRenderSceneTask");
  std::shared_ptr<U_task> task = renderer.createFrameTask(params, renderState);
  while (!task->promise_->poll(1000)) {}
  U_val frameCount = U_val::access(U_val(), task->state_, U_val(S::accumulated_frame_count.get()));
  const int frames = frameCount.isInt() ? std::max(1, frameCount.getIntZ()) : 1;
  U_val inputs = U_val::newArray({task->state_[U_val(S::output_fbo.get())]});
  U_val scales = U_val::newArray({U_val(1.0 / frames)});
  // The stars' glow and the 3D interface layer join as the canvases show
  // them: small pictures' stars are a few pixels each.
  for (U_symbol* name : {S::ui3d.get(), S::small_blur_out.get()}) {
    U_val entry = U_val::access(U_val(), renderState, U_val(S::n_main.get()), U_val(name));
    if (entry.isArray() && entry.length() >= 4) {
      inputs.push(entry[3]);
      scales.push(U_val(1.0));
    }
  }
  U_val mapped = renderer.tonemap(renderState, inputs, scales, exposureGain);
  std::shared_ptr<FboInfo> out;
  if (fboInfoFromVal(mapped[U_val(S::output_fbo.get())], &out) != Ok || !out || out->width_ != width ||
      out->height_ != height)
    return {};
  std::vector<float> texels = out->readColorPixels(0);
  const size_t count = size_t(width) * size_t(height);
  if (texels.size() < count * 4) return {};
  const size_t channels = alpha ? 4 : 3;
  std::vector<uint8_t> pixels(count * channels, 255);
  for (size_t i = 0; i < count; ++i)
    for (size_t c = 0; c < 3; ++c)
      pixels[i * channels + c] = uint8_t(std::lround(std::clamp(texels[i * 4 + c], 0.0f, 1.0f) * 255.0f));
  return pixels;
}
