// What the desktop platform's self-tests share: a platform of their own on a
// scratch application folder, so that the running program's platform is
// left alone.
#pragma once

#include <memory>
#include <string>

#include "k/platform/support/k_self_test_support.h"
#include "k/win32/k_win32_platform.h"
#include "os/os_files.h"

// A scratch application folder (k_sig, app/) and a platform on it without a
// console.
struct K_win32ScratchApp {
  K_selfTestScratch scratch;
  std::unique_ptr<K_win32Platform> platform;
  K_win32ScratchApp() {
    if (!scratch.ok() || !scratch.write("k_sig", "") || !scratch.write("a.txt", "abc")) return;
    std::u16string folder = scratch.wideFolder();
    if (Os::makeFolder(scratch.path("app"), 0700) != 0) return;
    platform = std::make_unique<K_win32Platform>(-1, -1, folder.c_str());
  }
  bool ok() const { return platform != nullptr; }
};
