// The renderer's reset task on EGL surfaceless GL: makes a renderer over the
// source tree's textures, polls the task one step at a time to completion and
// prints the seconds of each step, of the spark intensity tables, of the
// spark array's upload to the card, of the whole, and the peak resident
// memory. Without DISPLAY (env -u DISPLAY) the context is EGL surfaceless.
#include <glad/gl.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "k/platform/desktop/k_gl_context.h"
#include "k/platform/k_platform_api.h"
#include "k/platform/k_platform_services.h"
#include "render/proxy/k_render_object_cache.h"
#include "render/renderer/k_renderer.h"
#include "u/base/u_log.h"
#include "u/script/u_task.h"
#include "u/text/u_string.h"

namespace {

class BenchPlatform : public K_platformApi {
 public:
  const char16_t* appDirectoryPath() override { return folder_.c_str(); }

 private:
  std::u16string folder_ = U_string::fromUtf8String(CORVEL_SOURCE_DIR);
};

std::string peakResident() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return line.substr(6);
  return " ?";
}

}  // namespace

int main() {
  K_platformServices& services = K_platformServices::installed();
  installGlContextServices(services);
  installRendererService(services);
  K_glContext* master = services.masterGlContext ? services.masterGlContext() : nullptr;
  if (!master) {
    std::fprintf(stderr, "no master GL context\n");
    return 1;
  }
  services.makeGlContextCurrent(master);
  K_platformHolder<BenchPlatform> platform(new BenchPlatform());
  std::shared_ptr<Renderer> renderer = platform->getRenderer();
  std::shared_ptr<U_task> task = renderer->getResetTask();
  double start = U::nowSeconds();
  int step = 0;
  for (bool done = false; !done; ++step) {
    double before = U::nowSeconds();
    done = task->promise_->poll(1);
    std::printf("step %2d %8.3f s\n", step, U::nowSeconds() - before);
  }
  std::printf("reset task %8.3f s in %d steps, ok %d\n", U::nowSeconds() - start, step, task->getResult().isOk());
  // The draw-step executor makes the intensity tables before its first draw.
  double tables = U::nowSeconds();
  renderer->updateSparkTextureIntensities(0.001);
  std::printf("spark intensity tables %8.3f s\n", U::nowSeconds() - tables);
  // The spark array reaches the card, mipmaps made, at its first draw.
  double upload = U::nowSeconds();
  renderer->glRenderObjectCache_->texture2dArrayFor(renderer->spark_texture_array_);
  glFinish();
  std::printf("spark array upload %8.3f s\n", U::nowSeconds() - upload);
  std::printf("total %8.3f s\n", U::nowSeconds() - start);
  std::printf("peak resident memory%s\n", peakResident().c_str());
  return 0;
}
