// The renderer object: its members, the count of live renderers, the reset
// task's chain of steps, and the default particle draw step.
#include "render/renderer/k_renderer.h"

#include <glad/gl.h>

#include <future>
#include <system_error>

#include "k/files/k_file_val_provider.h"
#include "k/platform/desktop/k_gl_context.h"
#include "k/platform/k_event_bus.h"
#include "k/platform/k_pathname.h"
#include "k/platform/k_platform_api.h"
#include "k/platform/k_platform_services.h"
#include "k/util/k_log_printf.h"
#include "render/gl/k_fullscreen_quad.h"
#include "render/gl/k_gl_handles.h"
#include "render/gl/k_hot_reload_program.h"
#include "render/gl/k_render_values.h"
#include "render/proxy/k_render_object_cache.h"
#include "render/proxy/k_render_proxy.h"
#include "render/renderer/k_builtin_textures.h"
#include "u/script/u_task.h"
#include "u/value/u_symbols.h"

int32_t gRendererCount = 0;

Renderer::Renderer(K_platformApi* platform)
    : platform_(platform),
      hotReloadCache_(std::make_shared<HotReloadCache>()),
      glRenderObjectCache_(std::make_shared<GlRenderObjectCache>()) {
  ++gRendererCount;
  K_glContext current = K_glContext::getCurrent(true);
  K_LOG_PRINTF("Renderer::Renderer() this: %p gRendererCount: %d ctx: %s", static_cast<void*>(this), gRendererCount,
               current.describe().c_str());
  // One renderer is the design: a second one doubles every GL resource.
  if (gRendererCount > 1) K_LOG_PRINTF("WARNING: gRendererCount %d is > 2", gRendererCount);
}

Renderer::~Renderer() { --gRendererCount; }

K_platformApi* Renderer::passPlatform() { return platform_; }
GlRenderObjectCache& Renderer::renderObjectCache() { return *glRenderObjectCache_; }
const std::vector<std::shared_ptr<GLTexture>>& Renderer::waterNormalMaps() { return glTextures_; }
const std::shared_ptr<RenderTexture2dProxy>& Renderer::puffTexture() { return puff_texture_; }
const std::shared_ptr<RenderTexture2dProxy>& Renderer::smokePuffTexture() { return smoke_puff_texture_; }
const std::shared_ptr<RenderTexture2dProxy>& Renderer::smokeFlipbookTexture() { return smoke_flipbook_texture_; }

bool Renderer::resetTaskComplete() const { return resetTask_ && resetTask_->isComplete(); }

std::shared_ptr<U_task> Renderer::getResetTask() {
  if (resetTask_) return resetTask_;
  resetTask_ = U_task::makeShared();
  std::shared_ptr<U_promise> chain = U::makePromise();
  chain->complete(Result2::Ok(U_val()));
  auto step = [&chain, this](void (*work)(Renderer&)) {
    chain = chain->then([this, work]() {
      work(*this);
      return Result2::Ok(U_val());
    });
  };
  // The impulse listeners are registered below, before any step runs: the
  // list is emptied here rather than in the first step, which would drop
  // them and leave edits of the impulse files unseen.
  changeListeners_.setLength(0);
  step([](Renderer& r) {
    RendererFullscreenQuad quad{r.mFullscreenVertexGlBuffer, r.mFullscreenQuadVao, r.empty_vao_};
    makeFullscreenQuad(quad);
    r.mFullscreenVertexGlBuffer = quad.mFullscreenVertexGlBuffer;
    r.mFullscreenQuadVao = quad.mFullscreenQuadVao;
    r.empty_vao_ = quad.empty_vao_;
  });
  step(loadPuffTexture);
  step(loadSmokeFlipbookTexture);
  step(loadSmokePuffTexture);
  step(loadBlackbodyTexture);
  step(loadSpectralRgbTexture);
  step(loadWaterTexture);
  // The spark layers need no GL: they are made on a thread of their own
  // from now on, beside the steps before theirs, and their step takes them
  // over. Without a thread to be had they are made in their step.
  std::shared_ptr<std::future<SparkLayers>> layers = std::make_shared<std::future<SparkLayers>>();
  try {
    *layers = std::async(std::launch::async, computeSparkLayers);
  } catch (const std::system_error&) {
    *layers = std::async(std::launch::deferred, computeSparkLayers);
  }
  chain = chain->then([this, layers]() {
    installSparkTextureArray(*this, layers->get());
    return Result2::Ok(U_val());
  });
  for (int32_t layer = 4; layer <= 6; ++layer) {
    U_val path = U_val::newFormatted(u"textures/impulse_texture_~p.exr", U_val(layer - 4));
    const char16_t* text = path.getWcsPermissive();
    // The watch takes the file's full path; a folder that cannot be watched
    // only means edits are not seen.
    char16_t* full = K_pathname::newAppRelativePathname(*platform_, text);
    if (full) K_fileProviders::watchFile(*platform_, full);
    delete[] full;
    std::shared_ptr<int32_t> subject = platform_->fileChangeSubject(text);
    ImpulseLoader loader{this, path, kSparkLayerFloats, layer};
    changeListeners_.push(
        platform_->eventBus()->listen(subject, S::change.get(), [loader](const U_val&) { loader(); }));
    chain = chain->then([loader]() {
      loader();
      return Result2::Ok(U_val());
    });
  }
  // The task steps its last promise, which steps the chain before it.
  std::shared_ptr<U_promise> last = chain;
  resetTask_->promise_ = last;
  return resetTask_;
}

U_val Renderer::defaultParticleDrawStep() {
  U_val enables = U_val::newMap({S::GL_BLEND_.get(), U_val(true), S::GL_DEPTH_TEST_.get(), U_val(true),
                                 S::GL_PROGRAM_POINT_SIZE_.get(), U_val(true), S::GL_CLIP_DISTANCE0_.get(),
                                 U_val(false), S::GL_CULL_FACE_.get(), U_val(false)});
  U_val states = U_val::newMap({S::BlendFunc.get(), U_val::newArray({U_val(1), U_val(1)}), S::DepthMask.get(), U_val(0),
                                S::PolygonOffset.get(), U_val::newArray({U_val(0), U_val(0)})});
  return U_val::newMap({S::uniforms.get(), U_val::newArray(), S::textures.get(), U_val::newArray(), S::enables.get(),
                        enables, S::states.get(), states, S::draw_calls.get(), U_val::newArray(), S::vao.get(),
                        valFromVertexArray(empty_vao_)});
}

std::shared_ptr<HotReloadProgramInfo> Renderer::programInfo(const U_val& files, const U_val& varyings) {
  return hotReloadCache_->programInfo(platform_, files, varyings);
}

void Renderer::release_gl_objects() { glRenderObjectCache_->cleanup(); }

void installRendererService(K_platformServices& services) {
  services.makeRenderer = [](K_platformApi* platform) { return std::make_shared<Renderer>(platform); };
}
