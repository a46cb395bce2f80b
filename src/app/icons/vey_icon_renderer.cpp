// One effect icon rendered offscreen into a PNG (see vey_icon_renderer.h).
#include "app/icons/vey_icon_renderer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/icons/vey_icon_cache.h"
#include "app/render/vey_show_renderer.h"
#include "k/platform/k_platform_api.h"
#include "k/platform/k_platform_services.h"
#include "k/platform/k_renderer_api.h"
#include "k/util/k_fireworks_util.h"
#include "render/definitions/vey_parse_cache.h"
#include "render/gl/k_fbo_info.h"
#include "render/gl/k_render_values.h"
#include "render/renderer/k_renderer.h"
#include "u/base/u_log.h"
#include "u/script/u_task.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// Icons between two emptyings of the parse cache.
constexpr uint32_t kParseCacheSpan = 100;

// The smallest point a spark is drawn as in an icon, in pixels: at 256
// pixels a burst's stars would be single dots (the frames' own is 2).
constexpr double kIconSparkMinPixels = 4.0;

// -1 stands for a number not given.
U_val givenOrUndefined(double value) { return value == -1 ? U_val() : U_val(value); }

// The master context current for the scope, none after it.
class MasterContextScope {
 public:
  explicit MasterContextScope(K_platformServices& services) : services_(services) {
    master_ = services_.masterGlContext ? services_.masterGlContext() : nullptr;
    if (master_ && services_.makeGlContextCurrent) services_.makeGlContextCurrent(master_);
  }
  ~MasterContextScope() {
    if (services_.makeGlContextCurrent) services_.makeGlContextCurrent(nullptr);
  }
  MasterContextScope(const MasterContextScope&) = delete;
  MasterContextScope& operator=(const MasterContextScope&) = delete;
  bool current() const { return master_ != nullptr; }

 private:
  K_platformServices& services_;
  K_glContext* master_ = nullptr;
};

// The frame to completion, tone mapped: 8-bit RGB, bottom row first as the
// PNG writer takes it. Empty when the tone map gave no target of the size.
std::vector<uint8_t> renderedPixels(Renderer& renderer, const U_val& scene, int width, int height) {
  DrawParams params((uint64_t(uint32_t(height)) << 32) | uint32_t(width));
  params.render_scene = scene;
  U_val::access(U_val(0.0), scene, S::n_time.get()).doublePermissive(&params.time);
  U_val renderState = U_val::newMap();
  U_LOG(u"createRenderSceneTask");
  std::shared_ptr<U_task> task = renderer.createFrameTask(params, renderState);
  while (!task->promise_->poll(1000)) {}
  double stops = 0;
  U_val::access(U_val(0.0), scene, S::cameraExposureStops.get()).doublePermissive(&stops);
  U_val inputs = U_val::newArray({task->state_[U_val(S::output_fbo.get())]});
  U_val scales = U_val::newArray({U_val(1.0)});
  // The stars' glow and the 3D interface layer join as the canvases show
  // them: a small icon's stars are a few pixels each.
  for (U_symbol* name : {S::ui3d.get(), S::small_blur_out.get()}) {
    U_val entry = U_val::access(U_val(), renderState, U_val(S::n_main.get()), U_val(name));
    if (entry.isArray() && entry.length() >= 4) {
      inputs.push(entry[3]);
      scales.push(U_val(1.0));
    }
  }
  U_val mapped = renderer.tonemap(renderState, inputs, scales, std::pow(2.0, stops));
  std::shared_ptr<FboInfo> out;
  if (fboInfoFromVal(mapped[U_val(S::output_fbo.get())], &out) != Ok || !out || out->width_ != width ||
      out->height_ != height)
    return {};
  std::vector<float> texels = out->readColorPixels(0);
  if (texels.size() < size_t(width) * size_t(height) * 4) return {};
  std::vector<uint8_t> rgb(size_t(width) * size_t(height) * 3);
  for (size_t i = 0, n = size_t(width) * size_t(height); i < n; ++i)
    for (size_t c = 0; c < 3; ++c)
      rgb[i * 3 + c] = uint8_t(std::lround(std::clamp(texels[i * 4 + c], 0.0f, 1.0f) * 255.0f));
  return rgb;
}

}  // namespace

Vey_iconRenderer::Vey_iconRenderer(K_platformApi* platform) : platform_(platform) {}

Vey_iconRenderer::~Vey_iconRenderer() = default;

int Vey_iconRenderer::renderIconToFile(const char16_t* pathname, int width, int height, const IconFilenameRec& icon) {
  if (!platform_ || !pathname || width <= 0 || height <= 0) return 1;
  const double size = icon.size == -1 ? 0.0754 : icon.size;
  U_LOG(u"RenderIconToFile size ~p duration ~p height ~p delay ~p numDevices ~p vdl ~s", size, icon.duration,
        icon.height, icon.delay, icon.numDevices, U_val(icon.description));
  U_val params = U_val::newMap({S::caliber.get(), U_val(size), S::duration.get(), givenOrUndefined(icon.duration),
                                S::height.get(), givenOrUndefined(icon.height), S::prefire.get(),
                                givenOrUndefined(icon.delay), S::numDevices.get(), givenOrUndefined(icon.numDevices)});
  if (!showRenderer_) showRenderer_ = std::make_unique<Vey_showRenderer>(platform_);
  U_val scene = showRenderer_->buildRenderSceneForEffect(U_val::newMap(), params, U_val(icon.description));
  scene.setAtKey(U::internSymbol(u"R_sparkSpriteMinPixels"), U_val(kIconSparkMinPixels));

  int status = 1;
  {
    MasterContextScope context(platform_->services());
    std::shared_ptr<Renderer> renderer = context.current() ? platform_->getRenderer() : nullptr;
    std::vector<uint8_t> rgb;
    if (renderer) rgb = renderedPixels(*renderer, scene, width, height);
    if (rgb.empty()) U_LOG(u"RenderIconToFile: no frame for ~p", U_val(icon.description));
    else status = writePngFile(pathname, width, height, rgb.data(), false);
    if (renderer) {
      ++iconsGenerated_;
      if (iconsGenerated_ % kParseCacheSpan == 0)
        if (std::shared_ptr<Vey_parseCache> cache = platform_->parseCache()) cache->clear();
    }
  }
  U_val memory;
  platform_->processInfo(&memory);
  U_LOG(u"RenderIconToFile done, icons_generated_count_ ~p", int(iconsGenerated_));
  U_LOG(u"RenderIconToFile memory report: ~p", memory);
  return status;
}
