// Terrain tool codes to terrain operations (see vey_terrain_tools.h).
#include "app/core/vey_terrain_tools.h"

#include "u/value/u_symbols.h"

U_symbol* terrainOperationForTool(uint32_t toolCode) {
  if (toolCode >= 1 && toolCode <= 5) return S::kw_bump.get();
  if (toolCode == 6 || toolCode == 7) return S::kw_water.get();
  if (toolCode == 8 || toolCode == 9) return S::kw_flatten.get();
  return nullptr;
}
