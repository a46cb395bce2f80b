// Vey_launchDefCompiler: compiles a built definition. Every launch
// definition info without a program gets one (stored into the info, which
// the parse cache shares, so a product compiles once per cache entry); then
// the compiled launches (item instance by item instance, launch instance by
// launch instance, shot by shot) and the break flashes are made again.
// Malformed item infos stop the program: the builder leaves them out, so
// only definitions made by hand reach these stops.
#pragma once

#include <memory>

#include "u/value/u_val.h"

class K_platformApi;
class Vey_particleDefinition;

class Vey_launchDefCompiler {
 public:
  explicit Vey_launchDefCompiler(K_platformApi* platform) : platform_(platform) {}

  // The randomness map's switches count as on when missing.
  void compile(const std::shared_ptr<Vey_particleDefinition>& definition, const U_val& randomness);

 private:
  K_platformApi* platform_;
};
