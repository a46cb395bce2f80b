// A small show through the show renderer, shown in a 3D host of a real
// window: the reference peonies on three positions, default settings, the
// flat site with one water operation, seen from the reference camera. The
// host shows the frame before the firing and the break frame; the
// screenshots are kept as show_scene_host_before.png and
// show_scene_host_break.png in the build folder. Inside the host the top
// rows show the sky (facing north, its image as the presentation's gain
// exposes it), the rows under the horizon the green ground, what the break
// adds to each third is lit round its break point in its own colour, and
// none of the signal fills shows.
#include <glad/gl.h>

#include <catch.hpp>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/render/vey_show_renderer.h"
#include "host_frame_checks.h"
#include "k/platform/desktop/k_gl_context.h"
#include "k/platform/k_callback_handler_api.h"
#include "k/platform/k_folders.h"
#include "k/platform/k_platform_services.h"
#include "k/win32/display/display_test_support.h"
#include "k/win32/gl_test_support.h"
#include "k/win32/k_win32_gl_renderer.h"
#include "render/authored_sky.h"
#include "render/definitions/vey_particle_services.h"
#include "render/renderer/k_reference_scene.h"
#include "render/renderer/k_renderer.h"
#include "render/renderer/k_renderer_host_api.h"
#include "render/show_renderer_support.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

constexpr int kHostX = 20, kHostY = 20, kHostW = 640, kHostH = 360;

// The mean of each channel over the columns [from, to) of the rows
// [fromRow, toRow) of the host at (x0, y0).
void meanOf(const Screenshot& shot, int x0, int y0, int from, int to, int fromRow, int toRow, double mean[3]) {
  mean[0] = mean[1] = mean[2] = 0;
  for (int y = fromRow; y < toRow; ++y)
    for (int x = from; x < to; ++x) {
      long c = shot.at(x0 + x, y0 + y);
      if (c < 0) continue;
      for (int k = 0; k < 3; ++k) mean[k] += double((c >> (16 - 8 * k)) & 0xff);
    }
  for (int k = 0; k < 3; ++k) mean[k] /= double(toRow - fromRow) * double(to - from);
}

// The mean of each channel over rows of the host.
void meanOfRows(const Screenshot& shot, int x0, int y0, int from, int to, double mean[3]) {
  meanOf(shot, x0, y0, 0, kHostW, from, to, mean);
}

}  // namespace

TEST_CASE("A 3D host shows a small show with its sky, ground and bursts", "[display][gl]") {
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

    SceneShowDouble show;
    show.eventRecords = {peonyAt(u"red peony", -120, 0, 1), peonyAt(u"green peony", 0, 0, 2),
                         peonyAt(u"blue peony", 120, 0, 3)};
    printFact("water", show.terrain()->modify(0, -3000, -5, 200, 3) == 0);
    Vey_showRenderer showRenderer(&platform);
    U_val scene = U_val::newMap();
    for (U_symbol* k : {S::cameraPos.get(), S::cameraOri.get(), S::camera_fovy.get()})
      scene.setAtKey(k, U_val::access(U_val(), reference.scene, U_val(k)));
    showRenderer.buildRenderSceneForShow(scene, U_val::newMap(), show);
    U_val full = reference.scene.clone(1);
    full.mergeDeep(scene);

    SceneOwner owner;
    owner.scene = full;
    K_win32WindowApi* window = newHostWindow(platform, kHostX, kHostY, kHostW, kHostH);
    {
      K_win32GlRenderer host(&platform);
      placeHost(host, window, &owner, kHostX, kHostY, kHostW, kHostH);
      glm::dvec2 origin = window->clientToScreen({kHostX, kHostY});
      const int x0 = int(origin.x), y0 = int(origin.y);

      // Shows the frame at the time and takes the screenshot of that name.
      auto shoot = [&](double time, const char* name) {
        owner.time = time;
        const int presented = host.presentCount();
        host.update();
        bool shown = platform.waitFor([&] { return host.presentCount() > presented && !host.hasRenderTask(); }, 120.0);
        platform.settle();
        command(std::string("xwd -root -silent | convert xwd:- ") + name);
        return std::make_pair(shown, readScreenshot(name));
      };
      auto [shownBefore, before] = shoot(-0.5, "show_scene_host_before.png");
      auto [shownBreak, burst] = shoot(reference.firstBreak + 0.5, "show_scene_host_break.png");
      printFact("shown", shownBefore && shownBreak);
      printFact("asked", owner.asked >= 2);
      printFact("signals", std::to_string(signalFillsIn(burst, x0, y0, kHostW, kHostH)));

      double top[3], ground[3];
      meanOfRows(before, x0, y0, 0, 8, top);
      meanOfRows(before, x0, y0, kHostH - 40, kHostH, ground);
      printFact("skyLit", top[0] + top[1] + top[2] > 30);
      printFact("groundGreen", ground[1] > ground[0] && ground[1] > ground[2]);

      // Facing north, the top rows show the sky's image as the
      // presentation's gain (2 to the scene's stops) exposes it.
      AuthoredSky sky(&platform, K_folders::applicationFolder());
      printFact("skyImage", sky.loaded());
      if (sky.loaded()) {
        const double gain =
            std::pow(2.0, U_val::access(U_val(0.0), full, S::cameraExposureStops.get()).doublePermissiveZ());
        const glm::dvec3 want = sky.shownMean(glm::dvec3(0, reference.height, 200), 60, kHostW, kHostH, kHostW / 2 - 20,
                                              kHostW / 2 + 20, 0, 8, gain);
        double north[3];
        meanOf(before, x0, y0, kHostW / 2 - 20, kHostW / 2 + 20, 0, 8, north);
        bool near = true;
        for (int k = 0; k < 3; ++k) near = near && std::fabs(north[k] - want[k]) <= 10.0;
        printFact("skyAsAuthored", near);
        char seen[96];
        std::snprintf(seen, sizeof seen, "%.0f %.0f %.0f for %.0f %.0f %.0f", north[0], north[1], north[2], want[0],
                      want[1], want[2]);
        printFact("skySeen", seen);
      }

      glm::dvec2 breaks[3];
      for (int third = 0; third < 3; ++third)
        breaks[third] = referencePixel(reference, reference.breaks[size_t(third)], kHostW, kHostH);
      printThirdsFacts(burst, x0, y0, kHostW, kHostH, breaks, &before);
    }
    releaseWindows({window});
  });
  INFO(run.err);
  REQUIRE(run.status == 0);
  std::vector<std::string> lines = logLineTexts(run.err);
  REQUIRE(fact(lines, "fault").empty());
  CHECK(fact(lines, "water") == "1");
  CHECK(fact(lines, "shown") == "1");
  CHECK(fact(lines, "asked") == "1");
  CHECK(fact(lines, "signals") == "0");
  CHECK(fact(lines, "skyLit") == "1");
  CHECK(fact(lines, "groundGreen") == "1");
  INFO("sky " << fact(lines, "skySeen"));
  CHECK(fact(lines, "skyImage") == "1");
  CHECK(fact(lines, "skyAsAuthored") == "1");
  for (int third = 0; third < 3; ++third) {
    INFO("third " << third);
    const std::string name = "third" + std::to_string(third);
    CHECK(fact(lines, name + "Lit") == "1");
    CHECK(fact(lines, name + "Near") == "1");
    CHECK(fact(lines, name + "Leads") == "1");
  }
}
