// The canvas host with the real renderer: a window holding a 640 x 360 3D
// host at (20, 20) shows the reference show's break frame after the
// "Initializing 3D graphics" dots. The screenshot is kept as
// renderer_host_break.png in the build folder; inside the host's rectangle
// each third is lit round its projected break point with its own colour
// leading, and none of the signal fills (the message grey, pure red, green,
// blue or magenta) shows.
#include <glad/gl.h>

#include <catch.hpp>

#include <cmath>
#include <memory>
#include <string>

#include "host_frame_checks.h"
#include "k/platform/desktop/k_gl_context.h"
#include "k/platform/k_callback_handler_api.h"
#include "k/platform/k_folders.h"
#include "k/platform/k_platform_services.h"
#include "k/win32/display/display_test_support.h"
#include "k/win32/gl_test_support.h"
#include "k/win32/k_win32_gl_renderer.h"
#include "render/definitions/vey_particle_services.h"
#include "render/renderer/k_reference_scene.h"
#include "render/renderer/k_renderer.h"
#include "render/renderer/k_renderer_host_api.h"
#include "u/value/u_symbols.h"

namespace {

constexpr int kHostX = 20, kHostY = 20, kHostW = 640, kHostH = 360;

}  // namespace

TEST_CASE("A 3D host shows the reference break frame through the real renderer", "[display][gl]") {
  ChildResult run = runInChild([] {
    requireDisplay();
    DisplayPlatform platform;
    K_platformServices& services = platform.services();
    installGlContextServices(services);
    installRendererService(services);
    installRendererHostService(services);
    installParticleServices(services);
    ReferenceScene reference = newReferenceScene(platform, K_folders::applicationFolder());
    printFact("fault", reference.fault);
    if (!reference.fault.empty()) return;

    SceneOwner owner;
    owner.scene = reference.scene;
    owner.time = reference.firstBreak + 0.5;
    K_win32WindowApi* window = newHostWindow(platform, kHostX, kHostY, kHostW, kHostH);
    {
      K_win32GlRenderer host(&platform);
      placeHost(host, window, &owner, kHostX, kHostY, kHostW, kHostH);
      host.update();
      bool shown = platform.waitFor(
          [&] { return host.initDotsCount() > 0 && host.presentCount() > 0 && !host.hasRenderTask(); }, 120.0);
      printFact("shown", shown);
      printFact("dots", host.initDotsCount() > 0);
      printFact("asked", owner.asked > 0);
      platform.settle();
      command("xwd -root -silent | convert xwd:- renderer_host_break.png");
      Screenshot shot = readScreenshot("renderer_host_break.png");
      glm::dvec2 origin = window->clientToScreen({kHostX, kHostY});
      const int x0 = int(origin.x), y0 = int(origin.y);
      printFact("signals", std::to_string(signalFillsIn(shot, x0, y0, kHostW, kHostH)));
      glm::dvec2 breaks[3];
      for (int third = 0; third < 3; ++third)
        breaks[third] = referencePixel(reference, reference.breaks[size_t(third)], kHostW, kHostH);
      printThirdsFacts(shot, x0, y0, kHostW, kHostH, breaks);
    }
    releaseWindows({window});
  });
  INFO(run.err);
  REQUIRE(run.status == 0);
  std::vector<std::string> lines = logLineTexts(run.err);
  REQUIRE(fact(lines, "fault").empty());
  CHECK(fact(lines, "shown") == "1");
  CHECK(fact(lines, "dots") == "1");
  CHECK(fact(lines, "asked") == "1");
  CHECK(fact(lines, "signals") == "0");
  for (int third = 0; third < 3; ++third) {
    INFO("third " << third);
    const std::string name = "third" + std::to_string(third);
    CHECK(fact(lines, name + "Lit") == "1");
    CHECK(fact(lines, name + "Near") == "1");
    CHECK(fact(lines, name + "Leads") == "1");
    // Against the black background, with the star-lit smoke, as the
    // reference render.
    CHECK(fact(lines, name + "Twice") == "1");
  }
  CHECK(countContaining(lines, "render_config.txt needs default") == 0);
}
