// The desktop platform the offscreen render tests share: on the application
// folder, with the renderer, the GL contexts and the particle services of
// its own.
#pragma once

#include <algorithm>
#include <string>

#include "icon_render_support.h"
#include "k/platform/k_folders.h"
#include "k/platform/k_platform_api.h"
#include "k/platform/k_platform_services.h"
#include "k/win32/k_win32_platform.h"
#include "u/script/u_evaluator.h"
#include "u/text/u_string.h"
#include "u/value/u_symbols.h"

class RenderPlatform : public K_win32Platform {
 public:
  RenderPlatform() : folder_(U_string::fromUtf8String(K_folders::applicationFolder())) {
    installRenderServices(services());
  }
  const char16_t* appDirectoryPath() override { return folder_.c_str(); }
  // The renderer reads its textures relative to the current directory,
  // which the program's start-up makes the application folder.
  char16_t* currentDirectory() override {
    auto* copy = new char16_t[folder_.size() + 1];
    std::copy(folder_.c_str(), folder_.c_str() + folder_.size() + 1, copy);
    return copy;
  }

 private:
  std::u16string folder_;
};

// A render platform installed as the evaluator's platform for as long as it
// lives, then taken out and released (also when a check stops the test).
class InstalledRenderPlatform {
 public:
  explicit InstalledRenderPlatform(U_evaluator& ev) : ev_(ev), platform_(new RenderPlatform()) {
    ev_.setVariable(S::platform_.get(), U_val(static_cast<void*>(static_cast<K_platformApi*>(platform_))), false);
  }
  ~InstalledRenderPlatform() {
    ev_.setVariable(S::platform_.get(), U_val(), false);
    K_platformApi* p = platform_;
    K_platformApi::releasePlatform(&p);
  }
  InstalledRenderPlatform(const InstalledRenderPlatform&) = delete;
  InstalledRenderPlatform& operator=(const InstalledRenderPlatform&) = delete;
  RenderPlatform* platform() { return platform_; }
  K_platformServices& services() { return platform_->services(); }
  // Whether the machine gave the platform a GL context to render with.
  bool hasGlContext() { return services().masterGlContext() != nullptr; }

 private:
  U_evaluator& ev_;
  RenderPlatform* platform_;
};
