// Helpers of the particle-definition tests: events, a parser double that
// counts its runs, and a platform on the application folder whose particle
// services are the program's own (or a parse cache of the test's choosing).
#pragma once

#include <memory>
#include <vector>

#include "k/platform/k_platform_services.h"
#include "render/definitions/vey_parse_cache.h"
#include "render/definitions/vey_particle_event.h"
#include "render/definitions/vey_particle_services.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"
#include "vdl/vdl_test_support.h"

inline Vey_particleEvent eventOf(const char16_t* description, double caliber = 0.0254, double height = 100) {
  Vey_particleEvent e;
  e.description = description ? U::internSymbol(description) : nullptr;
  e.caliber = caliber;
  e.height = height;
  e.numDevices = 1;
  return e;
}

// Answers the real parser's parse when it has one, else a new map per run
// ({timelineDuration run number}); undefined for the descriptions listed in
// undefinedFor, and the answer of answerFor for its description. Keeps
// every input.
struct CountingParser {
  int runs = 0;
  std::vector<U_val> inputs;
  std::vector<std::u16string> undefinedFor;
  std::shared_ptr<Vdl_parser> real;
  std::u16string answerFor;
  U_val answer;
  Vey_parseCache::ParseFunction function() {
    return [this](const U_val& description, const U_val& input) {
      ++runs;
      inputs.push_back(input);
      for (const std::u16string& text : undefinedFor)
        if (text == description.getWcsPermissive()) return U_val();
      if (!answerFor.empty() && answerFor == description.getWcsPermissive()) return answer;
      if (real) return real->parse(description, input);
      return U_val::newMap({S::timelineDuration.get(), U_val(runs)});
    };
  }
};

// The application folder's platform with the particle services; the parse
// cache is the one given when there is one.
struct ParticlePlatform {
  PlatformScope scope;
  explicit ParticlePlatform(std::shared_ptr<Vey_parseCache> cache = nullptr) {
    installParticleServices(scope.platform->services());
    if (cache) scope.platform->services().makeParseCache = [cache](K_platformApi*) { return cache; };
  }
  K_platformApi* platform() { return scope.platform; }
};
