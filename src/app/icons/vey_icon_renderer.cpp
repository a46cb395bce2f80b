// One effect icon rendered offscreen into a PNG (see vey_icon_renderer.h).
#include "app/icons/vey_icon_renderer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/icons/vey_icon_cache.h"
#include "app/render/vey_offscreen_frame.h"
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

}  // namespace

// The platform is borrowed, not owned, and must outlive this object; the show renderer is made
// only with the first icon.
Vey_iconRenderer::Vey_iconRenderer(K_platformApi* platform) : platform_(platform) {}

// Defined here, where Vey_showRenderer is a complete type; the header only declares it, and
// unique_ptr could not delete it there.
Vey_iconRenderer::~Vey_iconRenderer() = default;

int Vey_iconRenderer::renderIconToFile(const char16_t* pathname, int width, int height, const IconFilenameRec& icon) {
  if (!platform_ || !pathname || width <= 0 || height <= 0) return 1;
  // The size always reaches the scene as a number, so -1 is replaced here; the other numbers are
  // passed as undefined when not given.
  const double size = icon.size == -1 ? 0.0754 : icon.size;
  U_LOG(u"RenderIconToFile size ~p duration ~p height ~p delay ~p numDevices ~p vdl ~s", size, icon.duration,
        icon.height, icon.delay, icon.numDevices, U_val(icon.description));
  U_val params = U_val::newMap({S::caliber.get(), U_val(size), S::duration.get(), givenOrUndefined(icon.duration),
                                S::height.get(), givenOrUndefined(icon.height), S::prefire.get(),
                                givenOrUndefined(icon.delay), S::numDevices.get(), givenOrUndefined(icon.numDevices)});
  if (!showRenderer_) showRenderer_ = std::make_unique<Vey_showRenderer>(platform_);
  U_val scene = showRenderer_->buildRenderSceneForEffect(U_val::newMap(), params, U_val(icon.description));
  // Set on the finished scene, before the frame is drawn from it.
  scene.setAtKey(U::internSymbol(u"R_sparkSpriteMinPixels"), U_val(kIconSparkMinPixels));

  // Stays 1 unless writePngFile runs and replaces it, so a missing renderer or an empty frame is
  // reported as a failure.
  int status = 1;
  {
    // The context is held to the end of this block, covering the drawing, the file write and the
    // emptying of the parse cache.
    Vey_masterContextScope context(platform_->services());
    std::shared_ptr<Renderer> renderer = context.current() ? platform_->getRenderer() : nullptr;
    std::vector<uint8_t> rgb;
    double stops = 0;
    U_val::access(U_val(0.0), scene, S::cameraExposureStops.get()).doublePermissive(&stops);
    double time = 0;
    U_val::access(U_val(0.0), scene, S::n_time.get()).doublePermissive(&time);
    // Exposure stops become a factor by powers of two: 0 gives 1, 2 gives 4 and -1 gives 0.5.
    // Without a renderer rgb stays empty and takes the logged failure path below.
    if (renderer) rgb = vey_renderOffscreenFrame(*renderer, scene, width, height, time, std::pow(2.0, stops), false);
    if (rgb.empty()) U_LOG(u"RenderIconToFile: no frame for ~p", U_val(icon.description));
    else status = writePngFile(pathname, width, height, rgb.data(), false);
    // Counts every attempt that had a renderer, including one whose frame was empty or whose file
    // could not be written.
    if (renderer) {
      ++iconsGenerated_;
      // The count was raised just before, so the cache is first emptied after the 100th icon, then
      // after the 200th.
      if (iconsGenerated_ % kParseCacheSpan == 0)
        if (std::shared_ptr<Vey_parseCache> cache = platform_->parseCache()) cache->clear();
    }
  }
  // The memory report is only logged and has no effect on the status returned.
  U_val memory;
  platform_->processInfo(&memory);
  U_LOG(u"RenderIconToFile done, icons_generated_count_ ~p", int(iconsGenerated_));
  U_LOG(u"RenderIconToFile memory report: ~p", memory);
  return status;
}
