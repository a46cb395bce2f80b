// The particle kinds' names.
#include "render/particles/vey_particle_kinds.h"

// Looks up a kind's short name, with a placeholder for numbers outside 0 to 4.
const char* particleKindName(int32_t kind) {
  static const char* const names[C_NumParticleKinds] = {"emitr", "spark", "smoke", "flame", "trail"};
  return kind >= 0 && kind < C_NumParticleKinds ? names[kind] : "<unknown kind>";
}
