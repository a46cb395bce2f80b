// Times effect icons rendered offscreen: the first 50 distinct descriptions
// of the generic effects (translations/generic_effects.txt of the
// application folder) with their size, duration, height and delay, each
// rendered at 256 x 256 into an empty icon cache in a fresh temporary
// folder, on the master GL context (EGL surfaceless without a display).
// Prints the icons per second after the renderer's start-up, which is
// timed apart.
//   corvel_icon_bench
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/core/vey_app_core.h"
#include "app/icons/vey_icon_cache.h"
#include "app/icons/vey_icon_renderer.h"
#include "k/platform/desktop/k_gl_context.h"
#include "k/platform/k_folders.h"
#include "k/platform/k_platform_services.h"
#include "k/win32/k_win32_platform.h"
#include "render/definitions/vey_particle_services.h"
#include "render/renderer/k_renderer.h"
#include "u/script/u_task.h"
#include "u/text/u_string.h"
#include "u/value/u_intern.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr size_t kIcons = 50;

class BenchPlatform : public K_win32Platform {
 public:
  explicit BenchPlatform(const std::string& folder) : folder_(U_string::fromUtf8String(folder)) {
    installGlContextServices(services());
    installRendererService(services());
    installParticleServices(services());
  }
  const char16_t* appDirectoryPath() override { return folder_.c_str(); }
  // The renderer reads its textures relative to the current directory.
  char16_t* currentDirectory() override {
    auto* copy = new char16_t[folder_.size() + 1];
    std::copy(folder_.c_str(), folder_.c_str() + folder_.size() + 1, copy);
    return copy;
  }

 private:
  std::u16string folder_;
};

std::vector<std::string> fields(const std::string& line) {
  std::vector<std::string> out;
  std::stringstream in(line);
  std::string field;
  while (std::getline(in, field, '\t')) out.push_back(field);
  return out;
}

double number(const std::string& text, double otherwise) {
  try {
    return text.empty() ? otherwise : std::stod(text);
  } catch (...) {
    return otherwise;
  }
}

// The effects' records: size in metres from the inches of the size column.
std::vector<IconFilenameRec> genericEffects(const std::string& folder) {
  std::ifstream in(folder + "/translations/generic_effects.txt");
  std::string line;
  std::getline(in, line);
  std::vector<IconFilenameRec> icons;
  std::set<std::string> seen;
  while (icons.size() < kIcons && std::getline(in, line)) {
    std::vector<std::string> f = fields(line);
    if (f.size() < 9 || f[8].empty() || !seen.insert(f[8]).second) continue;
    IconFilenameRec r;
    r.description = U::internSymbol(U_string::fromUtf8String(f[8]).c_str());
    r.size = number(f[2], -1);
    if (r.size != -1) r.size *= 0.0254;
    r.duration = number(f[4], -1);
    r.height = number(f[5], -1);
    r.delay = number(f[6], -1);
    r.numDevices = -1;
    r.filename = Vey_appCore::iconCacheFilename(r.description, r.size, r.duration, r.height, r.delay, -1);
    icons.push_back(r);
  }
  return icons;
}

double since(Clock::time_point begin) { return std::chrono::duration<double>(Clock::now() - begin).count(); }

}  // namespace

int main() {
  const std::string folder = K_folders::applicationFolder();
  std::vector<IconFilenameRec> icons = genericEffects(folder);
  if (icons.empty()) {
    std::fprintf(stderr, "no generic effects under %s\n", folder.c_str());
    return 1;
  }
  auto* platform = new BenchPlatform(folder);
  if (!platform->services().masterGlContext()) {
    std::fprintf(stderr, "no GL context\n");
    return 1;
  }
  const Clock::time_point start = Clock::now();
  std::shared_ptr<Renderer> renderer = platform->getRenderer();
  // The start-up makes GL objects: on the master context, none current after.
  K_platformServices& services = platform->services();
  services.makeGlContextCurrent(services.masterGlContext());
  const bool started = renderer && U::waitForTask(renderer->getResetTask(), 600.0).isOk();
  services.makeGlContextCurrent(nullptr);
  if (!started) {
    std::fprintf(stderr, "the renderer did not start\n");
    return 1;
  }
  const double startup = since(start);
  const std::filesystem::path cache =
      std::filesystem::temp_directory_path() / ("corvel_icon_bench_" + std::to_string(std::random_device()()));
  Vey_iconRenderer iconRenderer(platform);
  int written = 0;
  const Clock::time_point begin = Clock::now();
  for (const IconFilenameRec& icon : icons) {
    const std::filesystem::path file = cache / U_val(icon.filename).toStdString();
    std::filesystem::create_directories(file.parent_path());
    if (iconRenderer.renderIconToFile(U_string::fromUtf8String(file.string()).c_str(), 256, 256, icon) == Ok) ++written;
  }
  const double seconds = since(begin);
  std::filesystem::remove_all(cache);
  std::printf("renderer start-up: %.2f s\n", startup);
  std::printf("icons: %d of %zu written in %.2f s, %.2f icons per second\n", written, icons.size(), seconds,
              double(icons.size()) / seconds);
  K_platformApi* p = platform;
  K_platformApi::releasePlatform(&p);
  return written == int(icons.size()) ? 0 : 1;
}
