// The canvas host in the diffraction debug mode with the real renderer, over
// a scratch copy of the application folder whose configuration asks for a
// 16-texel detector: the host shows the status image (kept as
// diffraction_host_status.png in the build folder), neither black nor a
// signal fill, writes textures/impulse_texture_1.exr, and starts again from
// the first rectangle when a diffraction key of the configuration changes.
#include <glad/gl.h>

#include <catch.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "host_frame_checks.h"
#include "k/files/k_file_val_provider.h"
#include "k/platform/desktop/k_gl_context.h"
#include "k/platform/k_callback_handler_api.h"
#include "k/platform/k_folders.h"
#include "k/platform/k_platform_services.h"
#include "k/win32/display/display_test_support.h"
#include "k/win32/gl_test_support.h"
#include "k/win32/k_win32_gl_renderer.h"
#include "render/definitions/vey_particle_services.h"
#include "render/renderer/k_renderer.h"
#include "render/renderer/k_renderer_host_api.h"
#include "test_support.h"
#include "u/text/u_string.h"
#include "u/value/u_symbols.h"

namespace {

constexpr int kHostX = 20, kHostY = 20, kHostW = 320, kHostH = 320;

// A platform whose application folder is the scratch copy.
struct ScratchAppPlatform : DisplayPlatform {
  // The path is converted to UTF-16 and kept as a member because appDirectoryPath() hands out a
  // pointer into it. That pointer holds as long as the platform lives and folder_ is not changed.
  explicit ScratchAppPlatform(const std::string& folder) : folder_(U_string::fromUtf8String(folder)) {}
  const char16_t* appDirectoryPath() override { return folder_.c_str(); }
  std::u16string folder_;
};

struct SizeOwner : K_callbackHandlerApi {
  // Subjects other than updateCanvas are answered with Ok and left alone.
  int handleCallback(U_val*, int32_t, U_symbol* subject, const U_val& argument) override {
    if (subject != S::updateCanvas.get()) return Ok;
    auto* host = static_cast<K_renderContext3dApi*>(argument.getPointerZ());
    int32_t w = 0, h = 0;
    host->pixelSize(&w, &h);
    // Height goes in the upper 32 bits and width in the lower: 320 by 320 packs to
    // 0x0000014000000140. The casts through uint32_t keep a negative width from spreading its sign
    // bits into the height.
    host->setDrawParams(DrawParams((uint64_t(uint32_t(h)) << 32) | uint32_t(w)));
    return Ok;
  }
};

// Replaces the first occurrence. A missing key fails the test here instead of letting it run on
// with an unchanged configuration. The text is taken by value, so the caller's string stays as it
// was.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  size_t at = text.find(from);
  REQUIRE(at != std::string::npos);
  return text.replace(at, from.size(), to);
}

}  // namespace

TEST_CASE("A 3D host in the diffraction mode shows the status and restarts on a changed key", "[display][gl]") {
  const char* userDir = getenv("CORVEL3D_USER_DIR");
  // An unset or empty variable falls back to /tmp, and the process id keeps runs going on at the
  // same time apart.
  const std::string folder =
      std::string(userDir && *userDir ? userDir : "/tmp") + "/diffraction_app_" + std::to_string(getpid());
  std::filesystem::remove_all(folder);
  // The recursive copies below create their own last directory but not its parent.
  std::filesystem::create_directories(folder);
  const std::string source = K_folders::applicationFolder();
  REQUIRE_FALSE(source.empty());
  for (const char* sub : {"gpu", "textures", "app"})
    std::filesystem::copy(source + "/" + sub, folder + "/" + sub, std::filesystem::copy_options::recursive);
  // A copied image would satisfy written() before the host had drawn anything.
  std::filesystem::remove(folder + "/textures/impulse_texture_1.exr");
  const std::string config = folder + "/app/render_config.txt";
  std::string text = fileText(config);
  text = replaced(text, "[R_diffraction_detector_texture_width 64]", "[R_diffraction_detector_texture_width 16]");
  text = replaced(text, "[R_diffraction_aperture_samples 64]", "[R_diffraction_aperture_samples 16]");
  // text keeps the shrunken settings; the later change is made from it, so the two versions differ
  // in the wavelength steps alone.
  writeText(config, text);
  const std::string impulse = folder + "/textures/impulse_texture_1.exr";

  // The child reports through "fact" lines, which the parent reads back from run.err and checks.
  ChildResult run = runInChild([&] {
    requireDisplay();
    ScratchAppPlatform platform(folder);
    K_platformServices& services = platform.services();
    installGlContextServices(services);
    installRendererService(services);
    installRendererHostService(services);
    installParticleServices(services);
    K_fileProviders::setRenderConfigOverride(platform, S::debug_draw_diffraction_image.get(), U_val(true));

    // Declared before the host, so it outlives it.
    SizeOwner owner;
    K_win32WindowApi* window = newHostWindow(platform, kHostX, kHostY, kHostW, kHostH);
    {
      K_win32GlRenderer host(&platform);
      placeHost(host, window, &owner, kHostX, kHostY, kHostW, kHostH);
      host.update();
      auto written = [&] { return std::filesystem::exists(impulse); };
      // The file alone is not enough: a frame must also have been presented before the screenshot.
      // Once the file exists the predicate stops calling update() and just waits for that frame.
      bool first = platform.waitFor(
          [&] {
            if (!written()) host.update();
            return written() && host.presentCount() > 0;
          },
          120.0);
      printFact("firstWritten", first);
      host.update();
      platform.settle();
      command("xwd -root -silent | convert xwd:- diffraction_host_status.png");
      Screenshot shot = readScreenshot("diffraction_host_status.png");
      // The screenshot covers the whole root window, so the host's corner is needed in screen
      // coordinates.
      glm::dvec2 origin = window->clientToScreen({kHostX, kHostY});
      const int x0 = int(origin.x), y0 = int(origin.y);
      // The grey intensity quarter passes through the message grey in a
      // ring; the message itself would fill the host.
      int signals = 0, grey = 0, lit = 0;
      for (int y = 0; y < kHostH; ++y)
        for (int x = 0; x < kHostW; ++x) {
          long c = shot.at(x0 + x, y0 + y);
          if (c == 0xff0000 || c == 0x00ff00 || c == 0x0000ff || c == 0xff00ff) ++signals;
          if (c == 0x808080) ++grey;
          if (c > 0) ++lit;
        }
      printFact("signals", std::to_string(signals));
      // The host has 102400 pixels: grey must stay at or below 25600 of them, and more than 12800
      // must be lit.
      printFact("greyFill", grey > kHostW * kHostH / 4);
      printFact("lit", lit > kHostW * kHostH / 8);

      // A changed key: the parameters are new and the run starts over.
      std::filesystem::remove(impulse);
      // Printed before the file is rewritten, so the restart's log lines come after this marker.
      std::fprintf(stderr, "fact changing=1\n");
      writeText(config, replaced(text, "[R_diffraction_wavelength_steps 8]", "[R_diffraction_wavelength_steps 4]"));
      // Five seconds ahead, the modification time differs from the first version's even where file
      // times are coarse.
      auto later = std::filesystem::last_write_time(config) + std::chrono::seconds(5);
      std::filesystem::last_write_time(config, later);
      bool again = platform.waitFor(
          [&] {
            if (!written()) host.update();
            return written();
          },
          120.0);
      printFact("secondWritten", again);
    }
    // The host's block has ended, so the host is gone before its window is released.
    releaseWindows({window});
  });
  // Removed before the checks, so a failing one does not leave the folder behind.
  std::filesystem::remove_all(folder);
  INFO(run.err);
  REQUIRE(run.status == 0);
  std::vector<std::string> lines = logLineTexts(run.err);
  CHECK(fact(lines, "firstWritten") == "1");
  CHECK(fact(lines, "signals") == "0");
  CHECK(fact(lines, "greyFill") == "0");
  CHECK(fact(lines, "lit") == "1");
  CHECK(fact(lines, "secondWritten") == "1");
  // After the change: the new parameters, then a run from rectangle 0.
  size_t changing = 0;
  while (changing < lines.size() && lines[changing] != "fact changing=1") ++changing;
  REQUIRE(changing < lines.size());
  // Starting at the marker skips the parameters logged by the first run.
  size_t fresh = changing;
  while (fresh < lines.size() && lines[fresh].rfind("new diffraction_parms ", 0) != 0) ++fresh;
  REQUIRE(fresh < lines.size());
  CHECK(lines[fresh].find("R_diffraction_wavelength_steps 4") != std::string::npos);
  // Searching on from the parameters also checks the order: the state must be logged after them.
  size_t initial = fresh;
  while (initial < lines.size() && lines[initial].rfind("initial diffraction_state ", 0) != 0) ++initial;
  REQUIRE(initial < lines.size());
  CHECK(lines[initial].find("dst_tile 0") != std::string::npos);
  CHECK(countContaining(lines, "can't satisfy uniform") == 0);
  CHECK(countContaining(lines, "unhandled texture_filter") == 0);
}
