// A platform for the renderer's tests whose application folder is a scratch
// folder the test fills (shader files, settings), reading real files and
// their times.
#pragma once

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "k/files/k_posix_files.h"
#include "k/platform/k_platform_api.h"
#include "u/text/u_string.h"

class RenderTestPlatform : public K_platformApi {
 public:
  explicit RenderTestPlatform(const std::string& appFolder) : folder_(U_string::fromUtf8String(appFolder)) {}
  const char16_t* appDirectoryPath() override { return folder_.c_str(); }
  int uncachedFileModTime(uint64_t* out, const char16_t* pathname) override { return K_posix::modTime(out, pathname); }

 private:
  std::u16string folder_;
};

// A new application folder under the tests' user folder, with the five
// common shader files every program starts with; removed when it goes.
class ShaderFolder {
 public:
  ShaderFolder() {
    const char* base = getenv("CORVEL3D_USER_DIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/render_app_XXXXXX";
    std::filesystem::create_directories(std::filesystem::path(pattern).parent_path());
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back(0);
    root_ = mkdtemp(buffer.data()) ? std::string(buffer.data()) : std::string();
    std::filesystem::create_directories(root_ + "/gpu");
    std::filesystem::create_directories(root_ + "/app");
    write("gpu/prelude.glsl", "#version 330 core\n");
    for (const char* name : {"gpu/vertex_defs.glsl", "gpu/oclColor.glsl", "gpu/common.glsl", "gpu/random.glsl"})
      write(name, "// shared by every stage\n");
  }
  ~ShaderFolder() {
    std::error_code ignored;
    if (!root_.empty()) std::filesystem::remove_all(root_, ignored);
  }
  ShaderFolder(const ShaderFolder&) = delete;
  ShaderFolder& operator=(const ShaderFolder&) = delete;
  const std::string& root() const { return root_; }
  std::string path(const std::string& relative) const { return root_ + "/" + relative; }
  void write(const std::string& relative, const std::string& text) const {
    std::ofstream(path(relative), std::ios::binary) << text;
  }
  // Moves the file's time on by seconds, so that a change is seen whatever
  // the file system's time resolution.
  void touchLater(const std::string& relative, int seconds = 5) const {
    auto time = std::filesystem::last_write_time(path(relative));
    std::filesystem::last_write_time(path(relative), time + std::chrono::seconds(seconds));
  }

 private:
  std::string root_;
};
