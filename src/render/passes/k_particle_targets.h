// Where a pass of the frame draws: the render cache's target of the name in
// the group reflect for the mirrored copy of the frame's params, else in
// the group main.
#pragma once

#include <memory>

#include "k/platform/k_renderer_api.h"
#include "u/value/u_val.h"

class FboInfo;
class U_symbol;

std::shared_ptr<FboInfo> particleTargetFor(const U_val& renderCache, const DrawParams& params, U_symbol* name);
