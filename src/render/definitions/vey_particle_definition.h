// Vey_particleDefinition: everything the particle pass needs to show a set of
// fireworks. The builder fills its item infos and instances (shared with the
// parse cache), the launch-definition compiler replaces its compiled launches
// (one per fired shot) and its break flashes. Always owned by a shared
// pointer; read only once compiled.
#pragma once

#include <cstdint>
#include <glm/vec3.hpp>
#include <map>
#include <memory>
#include <vector>

#include "u/value/u_val.h"

struct LifetimeProgram;
class Vey_particleStaticData;

struct CompiledLaunch {
  int32_t randomSeed = 0;
  glm::vec3 pos = glm::vec3(0.0f);
  glm::vec3 vel = glm::vec3(0.0f);  // the unit direction for a launch without motion
  double t0 = 0;                    // seconds
  double duration = 0;              // seconds from launch to break
  double windFriction = 0;
  double gravityFactor = 0;
  int32_t motionFlags = 0;
  double endTime = 0;
  double prefire = 0;
  std::shared_ptr<LifetimeProgram> program;

  bool operator==(const CompiledLaunch&) const = default;
};

struct BreakFlash {
  double time = 0;  // the break: the launch's t0 plus its duration
  double intensity = 0;
  double duration = 0;
  glm::vec3 pos = glm::vec3(0.0f);

  bool operator==(const BreakFlash&) const = default;
};

class Vey_particleDefinition : public std::enable_shared_from_this<Vey_particleDefinition> {
 public:
  static std::shared_ptr<Vey_particleDefinition> make() {
    return std::shared_ptr<Vey_particleDefinition>(new Vey_particleDefinition());
  }

  std::vector<U_val> item_infos_;
  std::shared_ptr<Vey_particleStaticData> particle_static_data_;
  std::vector<U_val> item_instances_;
  std::vector<CompiledLaunch> compiled_launches_;
  // Equal times keep insertion order (a multimap inserts after its equals).
  std::multimap<double, BreakFlash> break_flashes_;

 private:
  Vey_particleDefinition() = default;
};

// Definitions ride in values (a render scene's particle_definition) boxed by
// U_val's own constructor from a shared pointer; the status form answers 1
// for a value that holds none and leaves its output alone.
int particleDefinitionFromVal(const U_val& value, std::shared_ptr<Vey_particleDefinition>* out);

// The static data of the effect properties: the built-in curves and every
// array of SYSTEM_PROPERTIES namedCurves that is a name followed by points
// of two numbers (and the word looping) as a named curve (other elements
// are skipped). Without such a list (the vocabulary missing or damaged) the
// built-in curves alone.
std::shared_ptr<Vey_particleStaticData> newParticleStaticData(const U_val& vdlProps);
