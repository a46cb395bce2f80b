// The glow blur and the frame copy on EGL surfaceless GL over the source
// tree's shader files: a 1920 x 1080 float frame blurred with two stages and
// copied (plain, flipped, added) FRAMES times each (default 100), printing
// the milliseconds per pass (glFinish after each) and how many textures the
// warm frames made (none is the aim). Run with env -u DISPLAY:
//   renderer_passes_bench [FRAMES]
#include <glad/gl.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

#include "k/platform/desktop/k_gl_census.h"
#include "k/platform/desktop/k_gl_context.h"
#include "k/platform/k_platform_api.h"
#include "k/platform/k_platform_services.h"
#include "render/gl/k_fbo_info.h"
#include "render/gl/k_fullscreen_quad.h"
#include "render/gl/k_gl_handles.h"
#include "render/renderer/k_renderer.h"
#include "u/base/u_log.h"
#include "u/script/u_task.h"
#include "u/text/u_string.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

namespace {

class BenchPlatform : public K_platformApi {
 public:
  const char16_t* appDirectoryPath() override { return folder_.c_str(); }

 private:
  std::u16string folder_ = U_string::fromUtf8String(CORVEL_SOURCE_DIR);
};

U_val stage(int downsamples, double radius, double tint) {
  return U_val::newMap(
      {S::t, S::BlurStage, S::downsamples, U_val(downsamples), S::radius, U_val(radius), S::tint, U_val(tint)});
}

size_t liveTextures() {
  size_t count = 0;
  K::glHolderRegistry(kGlKindTexture).forEachLive([&count](const K_glHolder&) { ++count; });
  return count;
}

double millisecondsPer(int frames, const std::function<void()>& pass) {
  glFinish();
  double start = U::nowSeconds();
  for (int i = 0; i < frames; ++i) {
    pass();
    glFinish();
  }
  return (U::nowSeconds() - start) * 1000.0 / frames;
}

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
  K_platformServices& services = K_platformServices::installed();
  installGlContextServices(services);
  K_glContext* master = services.masterGlContext ? services.masterGlContext() : nullptr;
  if (!master) {
    std::fprintf(stderr, "no master GL context\n");
    return 1;
  }
  services.makeGlContextCurrent(master);
  K_platformHolder<BenchPlatform> platform(new BenchPlatform());
  Renderer renderer(platform.get());
  // Only the quad: the passes need none of the reset task's textures.
  RendererFullscreenQuad quad;
  makeFullscreenQuad(quad);
  renderer.mFullscreenVertexGlBuffer = quad.mFullscreenVertexGlBuffer;
  renderer.mFullscreenQuadVao = quad.mFullscreenQuadVao;
  renderer.empty_vao_ = quad.empty_vao_;
  renderer.resetTask_ = U_task::makeShared();
  renderer.resetTask_->promise_ = U::makePromise();
  renderer.resetTask_->promise_->complete(Result2::Ok(U_val()));

  U_val cache = U_val::newMap();
  auto target = [&cache](const char16_t* name) {
    return getOrCreateRenderTarget(cache.getMapZ(), S::n_main.get(), U::internSymbol(name), 1920, 1080, GL_RGBA32F);
  };
  std::shared_ptr<FboInfo> in = target(u"ui3d"), out = target(u"small_blur_out"), frame = target(u"frame");
  U_val config = U_val::newMap({S::stages, U_val::newArray({stage(0, 2.0, 1.0), stage(2, 4.0, 0.5)})});

  renderer.blur(cache, S::n_main.get(), out, in, config);
  size_t texturesBefore = liveTextures();
  double blur = millisecondsPer(frames, [&] { renderer.blur(cache, S::n_main.get(), out, in, config); });
  size_t texturesAfter = liveTextures();
  bindFbo(*frame);
  double copy = millisecondsPer(frames, [&] { renderer.drawFboTexture(out, false, true); });
  double flipped = millisecondsPer(frames, [&] { renderer.drawFboTexture(out, true, true); });
  double added = millisecondsPer(frames, [&] { renderer.drawFboTexture(out, false, false); });
  std::printf("1920 x 1080, %d frames each\n", frames);
  std::printf("blur, 2 stages  %8.3f ms\n", blur);
  std::printf("copy            %8.3f ms\n", copy);
  std::printf("copy, flipped   %8.3f ms\n", flipped);
  std::printf("copy, added     %8.3f ms\n", added);
  std::printf("textures made by the warm blurs: %zd\n", texturesAfter - texturesBefore);
  return 0;
}
