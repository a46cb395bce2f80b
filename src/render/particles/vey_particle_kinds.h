// The particle kinds, in the order of lifetime programs, info counts, debug
// texts and the particle pass: emitter particles, sparks, smoke puffs, flame
// puffs, and sparks drawn as trails (which use spark records).
#pragma once

#include <cstdint>

enum Vey_particleKind : int32_t {
  C_ParticleKind_Emitr = 0,
  C_ParticleKind_Spark = 1,
  C_ParticleKind_Smoke = 2,
  C_ParticleKind_Flame = 3,
  C_ParticleKind_Trail = 4,
  C_NumParticleKinds = 5,
};

// "emitr", "spark", "smoke", "flame", "trail".
const char* particleKindName(int32_t kind);
