// The base host of a 3D canvas: refuses what a platform does not supply.
#include "k/platform/k_render_context_3d_api.h"

int K_renderContext3dApi::pixelSize(int32_t*, int32_t*) { return 1; }
int K_renderContext3dApi::pointSize(double*, double*) { return 1; }
int K_renderContext3dApi::setDrawParams(const DrawParams&) { return 1; }
