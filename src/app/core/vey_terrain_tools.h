// The terrain operation a click of the design view performs with the
// application's current terrain tool: codes 1 to 5 the five bump sizes
// (:bump), 6 and 7 ponds and lakes (:water), 8 and 9 the two flatten tools
// (:flatten); 0 (no tool) and every other code none.
#pragma once

#include <cstdint>

struct U_symbol;

// Null when the code names no terrain operation.
U_symbol* terrainOperationForTool(uint32_t toolCode);
