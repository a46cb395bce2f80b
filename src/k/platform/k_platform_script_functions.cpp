// The installer slot of the platform script functions (UI thread only).
#include "k/platform/k_platform_script_functions.h"

namespace {
K_platformScriptInstaller gInstaller = nullptr;
}

void installPlatformScriptFunctions(U_evaluator* evaluator, K_platformApi* platform) {
  if (gInstaller && evaluator) gInstaller(evaluator, platform);
}

K_platformScriptInstaller setPlatformScriptInstaller(K_platformScriptInstaller installer) {
  K_platformScriptInstaller previous = gInstaller;
  gInstaller = installer;
  return previous;
}
