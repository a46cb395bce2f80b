// The renderer's start-up for the icon render test (see icon_render_support.h).
#include "icon_render_support.h"

#include "k/platform/desktop/k_gl_context.h"
#include "k/platform/k_platform_api.h"
#include "k/platform/k_platform_services.h"
#include "render/definitions/vey_particle_services.h"
#include "render/renderer/k_renderer.h"
#include "u/script/u_task.h"

// The start-up makes the renderer's GL objects: on the master context, as
// the 3D canvases step it; none is current afterwards.
bool rendererStarted(K_platformApi* platform, double timeoutSeconds) {
  std::shared_ptr<Renderer> renderer = platform ? platform->getRenderer() : nullptr;
  K_platformServices& services = platform->services();
  K_glContext* master = services.masterGlContext ? services.masterGlContext() : nullptr;
  if (!renderer || !master) return false;
  services.makeGlContextCurrent(master);
  const bool started = U::waitForTask(renderer->getResetTask(), timeoutSeconds).isOk();
  services.makeGlContextCurrent(nullptr);
  return started;
}

void installRenderServices(K_platformServices& services) {
  installGlContextServices(services);
  installRendererService(services);
  installParticleServices(services);
}
