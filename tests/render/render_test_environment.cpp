// The renderer's test program: GL on an EGL surfaceless context without an X
// display and without Mesa's shader cache, through the desktop platform's
// context services, with GL errors fatal. Set before any case runs, the
// product's own Catch cases included.
#include <stdlib.h>

#include "k/platform/desktop/k_gl_context.h"
#include "k/platform/k_platform_services.h"

namespace {

struct RenderTestEnvironment {
  RenderTestEnvironment() {
    unsetenv("DISPLAY");
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
    installGlContextServices(K_platformServices::installed());
    setDieOnGlError(true);
  }
};

const RenderTestEnvironment gEnvironment;

}  // namespace
