// The star-record compiler: a star record (emitters, particles and breaks,
// nested) becomes one LifetimeProgram whose five instruction lists multiply
// out the whole tree's particle counts, with every record it meets stored
// once in the compile's infos block. Sparks at depth 1 or more draw in the
// spark kind, below in the trail kind; emitted stars compile at depth 0, and
// a break of more than 4 children passes its depth on lowered by one.
#pragma once

#include <memory>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "render/particles/vey_lifetime_program.h"
#include "u/value/u_val.h"

class Vey_particleStaticData;

struct StarRecordCompile {
  // Resolves curve names to ids.
  const Vey_particleStaticData* staticData = nullptr;
  std::shared_ptr<InfosBlockManager> infos = std::make_shared<InfosBlockManager>();
  // The linear light of the burning stars round the smoke compiled now: the
  // star's own for the smoke it trails, and all the stars of the break it
  // flies in (each star's light times its number of directions).
  glm::vec3 smokeStarLight = glm::vec3(0.0f);
  glm::vec3 smokeBurstLight = glm::vec3(0.0f);
  // How the burst's stars fly out from the break point: the speed, wind
  // friction and burning seconds (mean, deviation) of the brightest break.
  glm::vec4 smokeBurstStars = glm::vec4(0.0f);
};

// The linear light a star record's own sparks give (their display colours
// decoded, times their intensities; the brightest when there are several),
// zero for a record without sparks.
glm::vec3 starRecordLight(const U_val& star);

std::shared_ptr<LifetimeProgram> compileStarRecord(StarRecordCompile& compile, float speed, float duration,
                                                   const U_val& star, int depth);
std::shared_ptr<LifetimeProgram> compileParticleInfoToLifetimeProgram(StarRecordCompile& compile, float speed,
                                                                      float duration, const U_val& info, int depth);
int32_t getParticleInfoId(StarRecordCompile& compile, const U_val& info);
std::shared_ptr<LifetimeProgram> newDrawProgram(StarRecordCompile& compile, const U_val& info, int kind);
// Appends the other program's lists and directions to the target's, behind a
// branch where both hold instructions.
void mergeProgram(LifetimeProgram& target, const LifetimeProgram& other);
// An empty program on the compile's infos block.
std::shared_ptr<LifetimeProgram> newEmptyProgram(StarRecordCompile& compile);
