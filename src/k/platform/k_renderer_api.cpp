#include "k/platform/k_renderer_api.h"

#include "u/base/u_base.h"

std::shared_ptr<K_renderTarget> K_rendererApi::requireFbo(U_map* state, U_symbol* owner, U_symbol* name) {
  std::shared_ptr<K_renderTarget> result = findFbo(state, owner, name);
  U_VERIFY(result);
  return result;
}
