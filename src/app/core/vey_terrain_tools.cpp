// The terrain tool table (see vey_terrain_tools.h).
#include "app/core/vey_terrain_tools.h"

#include "u/value/u_symbols.h"

namespace {

enum Operation { Bump, Water, Flatten };

struct Row {
  Vey_terrainTool tool;
  Operation operation;
};

// clang-format off
const Row kTools[] = {
    //  code mode radius height   sized  clicked
    {{1,   1,   75,    5.625,  false, false}, Bump},     // gentle hills: a small hill
    {{2,   2,   100,   30,     false, false}, Bump},     // hills: a steep hill
    {{3,   3,   0,     0,      true,  false}, Bump},     // mountains
    {{4,   0,   0,     0,      false, false}, Bump},     // dips: no mode
    {{5,   6,   75,    -22.5,  false, false}, Bump},     // valleys
    {{6,   4,   50,    -20,    false, false}, Water},    // ponds: a circle of water
    {{7,   5,   250,   -20,    false, false}, Water},    // lakes: a large body of water
    {{8,   7,   75,    0,      false, true},  Flatten},  // flatten small
    {{9,   0,   0,     0,      false, false}, Flatten},  // flatten large: no mode
};
// clang-format on

const Row* rowOfCode(uint32_t code) {
  for (const Row& row : kTools)
    if (row.tool.code == code) return &row;
  return nullptr;
}

U_symbol* symbolOf(Operation operation) {
  switch (operation) {
    case Bump: return S::kw_bump.get();
    case Water: return S::kw_water.get();
    case Flatten: return S::kw_flatten.get();
  }
  return nullptr;
}

}  // namespace

U_symbol* Vey_terrainTool::operation() const {
  const Row* row = rowOfCode(code);
  return row ? symbolOf(row->operation) : nullptr;
}

const Vey_terrainTool* terrainToolOfCode(uint32_t toolCode) {
  const Row* row = rowOfCode(toolCode);
  return row ? &row->tool : nullptr;
}

U_symbol* terrainOperationForTool(uint32_t toolCode) {
  const Vey_terrainTool* tool = terrainToolOfCode(toolCode);
  return tool ? tool->operation() : nullptr;
}
