// The terrain tools of the design view: what a click does with the
// application's current terrain tool (its code 1 to 9, as the terrain draw
// mode commands store it). Codes 1 to 5 are the five bump tools (:bump), 6
// and 7 ponds and lakes (:water), 8 and 9 the two flatten tools (:flatten);
// 0 (no tool) and every other code name none. Dips (4) and large flattening
// (9) are kept as codes but enter no interaction mode, so no click applies
// them.
#pragma once

#include <cstdint>

struct U_symbol;

// One tool: the design view's special interaction mode (0 none), the
// terrain operation, and the radius and height of a click. The mountain
// tool's radius and height depend on the distance to the ground (see
// mountainSize), the flatten tool's height is the clicked ground's.
struct Vey_terrainTool {
  uint32_t code = 0;
  int32_t viewMode = 0;
  int32_t radius = 0;
  double height = 0;
  bool distanceSized = false;   // radius R and height 0.3 R
  bool clickedHeight = false;   // the height of the clicked ground
  U_symbol* operation() const;  // :bump, :water or :flatten
};

// Null when the code names no tool.
const Vey_terrainTool* terrainToolOfCode(uint32_t toolCode);
// Null when the code names no terrain operation.
U_symbol* terrainOperationForTool(uint32_t toolCode);
