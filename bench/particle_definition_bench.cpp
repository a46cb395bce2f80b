// Times the particle road from events to compiled launches: 1,000 events
// cycling through the sample descriptions (default
// bench/data/vdl_descriptions.txt of the application folder), built and
// compiled with an empty parse cache (every product parsed, given its item
// info and compiled), then again into a new definition with the cache warm
// (parses and programs reused). Prints the launches, the products and the
// times, with distinct descriptions per second cold and launches per second
// warm.
//   corvel_particle_definition_bench [FILE]
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_descriptions.h"
#include "k/platform/k_platform_api.h"
#include "k/win32/k_win32_platform.h"
#include "render/definitions/vey_launch_def_compiler.h"
#include "render/definitions/vey_parse_cache.h"
#include "render/definitions/vey_particle_definition.h"
#include "render/definitions/vey_particle_definition_builder.h"
#include "render/definitions/vey_particle_event.h"
#include "render/definitions/vey_particle_services.h"
#include "u/text/u_string.h"
#include "u/value/u_intern.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Pass {
  double seconds;
  size_t launches;
};

Pass buildAndCompile(K_platformApi* platform, const std::vector<const Vey_particleEvent*>& events) {
  const Clock::time_point begin = Clock::now();
  auto definition = Vey_particleDefinition::make();
  platform->particleDefinitionBuilder()->addEvents(definition, events);
  platform->launchDefCompiler()->compile(definition, U_val::newMap());
  return Pass{std::chrono::duration<double>(Clock::now() - begin).count(), definition->compiled_launches_.size()};
}

}  // namespace

int main(int argc, char** argv) {
  const char* path = argc > 1 && *argv[1] ? argv[1] : nullptr;
  K_platformApi* platform = newWin32Platform();
  if (!platform) {
    std::fprintf(stderr, "no platform\n");
    return 1;
  }
  int status = 0;
  {
    installParticleServices(platform->services());
    std::vector<std::u16string> descriptions = readDescriptions(platform, path);
    if (descriptions.empty() || !platform->parseCache()) {
      std::fprintf(stderr, "no descriptions or no parse cache\n");
      status = 1;
    } else {
      std::vector<Vey_particleEvent> events(1000);
      std::vector<const Vey_particleEvent*> pointers;
      for (size_t k = 0; k < events.size(); ++k) {
        Vey_particleEvent& e = events[k];
        e.description = U::internSymbol(descriptions[k % descriptions.size()].c_str());
        e.caliber = 0.075;
        e.actionTime = uint32_t(k * 250);
        e.position = U_dvec3{double(k % 40), 0, double(k / 40)};
        e.randomSeed = int32_t(k);
        pointers.push_back(&e);
      }
      const size_t products = std::min(descriptions.size(), events.size());
      platform->parseCache()->clear();
      const Pass cold = buildAndCompile(platform, pointers);
      const Pass warm = buildAndCompile(platform, pointers);
      std::printf("%zu events, %zu products, %zu launches\n", events.size(), products, warm.launches);
      std::printf("cold: %.3f s, %.0f products per second\n", cold.seconds, double(products) / cold.seconds);
      std::printf("warm: %.3f s, %.0f launches per second\n", warm.seconds, double(warm.launches) / warm.seconds);
    }
  }
  K_platformApi::releasePlatform(&platform);
  return status;
}
