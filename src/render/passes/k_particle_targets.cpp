// The frame's targets by the params' reflection flag.
#include "render/passes/k_particle_targets.h"

#include "render/gl/k_fbo_info.h"
#include "u/value/u_symbols.h"

std::shared_ptr<FboInfo> particleTargetFor(const U_val& renderCache, const DrawParams& params, U_symbol* name) {
  return renderTargetAt(renderCache.getMapZ(), params.isInReflection ? S::reflect.get() : S::n_main.get(), name);
}
