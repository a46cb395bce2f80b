// The 3D model importer's memo of whether an element or layer is visible,
// keyed by the importer's handle: compute runs on a miss and its answer stays
// for the program's life.
#pragma once

#include <functional>

namespace U {

bool memoElementVisible(const void* handle, const std::function<bool()>& compute);

}  // namespace U
