// Times the show renderer: the first scene of a 1,000-event show (products
// cycling through the sample descriptions, default
// bench/data/vdl_descriptions.txt of the application folder) from an empty
// parse cache, then 100 more scenes with the events unchanged, which keep
// the definition and rebuild only the small maps. Prints both times.
//   corvel_show_scene_bench [FILE]
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "app/render/vey_show_renderer.h"
#include "app/render/vey_show_scene_source.h"
#include "bench_descriptions.h"
#include "k/platform/k_platform_api.h"
#include "k/win32/k_win32_platform.h"
#include "render/definitions/vey_parse_cache.h"
#include "render/definitions/vey_particle_services.h"
#include "render/renderer/vey_show_settings_api.h"
#include "render/terrain/terrain_mesh.h"
#include "u/value/u_intern.h"

namespace {

using Clock = std::chrono::steady_clock;

// A show of fixed events on the flat site, with no settings.
class BenchShow : public Vey_showSceneSource, public Vey_showSettingsApi {
 public:
  // The mesh is created here and handed to the reference, which keeps it alive as long as the
  // show.
  explicit BenchShow(std::vector<Vey_particleEvent> events)
      : events_(std::move(events)), terrain_(TerrainMeshRef::adopt(new TerrainMesh(20))) {}
  // Both forms of the setting lookup answer an empty value, whatever the name.
  void settingValueOf(U_val* out, U_symbol*) override { *out = U_val(); }
  Vey_showSettingsApi* settingsFace() override { return this; }
  U_val settingValueOf(U_symbol*) override { return U_val(); }
  // The generation stays at 1, which is what lets the renderer treat the events of later scenes as
  // unchanged; a bench of edited events would have to raise it. The list is copied only for a
  // caller that passes outEvents, so asking for the generation alone costs nothing.
  int events(int* outGeneration, std::vector<Vey_particleEvent>* outEvents) override {
    *outGeneration = 1;
    if (outEvents) *outEvents = events_;
    return 0;
  }
  // The pointer is lent: terrain_ keeps the reference, and the caller must not outlive the show
  // with it.
  TerrainMesh* terrain() override { return terrain_.get(); }
  void appendModelEntries(const U_val&, int, bool, const U_val&) override {}
  U_val originManEntries(bool, const U_val&) override { return U_val(); }
  bool drawsOriginMan() override { return true; }
  // A fixed time, so that the repeated scenes all show the same moment.
  double currentTimeSeconds() override { return 0; }
  Vey_sceneOverlayApi* overlay() override { return nullptr; }

 private:
  std::vector<Vey_particleEvent> events_;
  TerrainMeshRef terrain_;
};

double since(Clock::time_point begin) { return std::chrono::duration<double>(Clock::now() - begin).count(); }

}  // namespace

int main(int argc, char** argv) {
  // An empty argument counts as none, and the null path stands for the default file.
  const char* path = argc > 1 && *argv[1] ? argv[1] : nullptr;
  K_platformApi* platform = newWin32Platform();
  if (!platform) {
    std::fprintf(stderr, "no platform\n");
    return 1;
  }
  int status = 0;
  {
    // This block closes before releasePlatform, so the renderer, the show and the scene values are
    // destroyed while the platform still exists.
    installParticleServices(platform->services());
    std::vector<std::u16string> descriptions = readDescriptions(platform, path);
    if (descriptions.empty() || !platform->parseCache()) {
      std::fprintf(stderr, "no descriptions or no parse cache\n");
      status = 1;
    } else {
      std::vector<Vey_particleEvent> events(1000);
      // The events stand on a grid 40 wide and start a quarter of a second apart. Event 85 is at
      // (5, 0, 2), starts at 21250 and has seed 85. Descriptions repeat when the file has fewer
      // than 1,000; the check above rules out an empty list, which the modulo could not take.
      for (size_t k = 0; k < events.size(); ++k) {
        Vey_particleEvent& e = events[k];
        e.description = U::internSymbol(descriptions[k % descriptions.size()].c_str());
        e.caliber = 0.075;
        e.actionTime = uint32_t(k * 250);
        e.position = U_dvec3{double(k % 40), 0, double(k / 40)};
        e.orientation = U_fori::identity();
        e.randomSeed = int32_t(k);
      }
      BenchShow show(events);
      std::shared_ptr<Vey_showRenderer> renderer = newShowRenderer(platform);
      // Emptied just before the clock starts, so that the first scene pays for parsing its
      // descriptions.
      platform->parseCache()->clear();
      U_val scene = U_val::newMap();
      Clock::time_point begin = Clock::now();
      renderer->buildRenderSceneForShow(scene, U_val::newMap(), show);
      const double first = since(begin);
      begin = Clock::now();
      // The same renderer, show and scene map are used again, since a new one of them would bring
      // back first-scene work. Only the second argument is a fresh map each time.
      for (int i = 0; i < 100; ++i) renderer->buildRenderSceneForShow(scene, U_val::newMap(), show);
      // This is the mean of the 100 scenes, so one slow scene raises it a little.
      const double again = since(begin) / 100;
      std::printf("%zu events: first scene %.3f s (within 1 s), unchanged scene %.3f ms (within 2 ms)\n", events.size(),
                  first, again * 1000);
    }
  }
  // Both the timed path and the failed setup end here, so the platform is released either way.
  K_platformApi::releasePlatform(&platform);
  return status;
}
