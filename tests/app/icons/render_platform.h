// The desktop platform the offscreen render tests share: on the application
// folder, with the renderer, the GL contexts and the particle services of
// its own.
#pragma once

#include <algorithm>
#include <string>

#include "icon_render_support.h"
#include "k/platform/k_folders.h"
#include "k/win32/k_win32_platform.h"
#include "u/text/u_string.h"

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
