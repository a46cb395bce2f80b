// Consolidation of rows: printed reports and condensed table views show one
// line for the shells of one group, the rows of one chain, or runs of
// neighbouring rows that agree in chosen columns. The rows array is changed
// in place: merged rows take the place of the first member, the others go.
// Rows merge by the column rules of the row consolidation built-ins.
#pragma once

#include <cstdint>

#include "u/value/u_val.h"

namespace Vey_functions {

// What the merges share: the rules (column to rule symbol: sumRows,
// rangifyRowsStringy ...; a merged row holds exactly the columns they name),
// the module-type flag map (a flagged first row makes the address-range rules
// read hexadecimal parts), the two lookup maps of the grouping rule (or null)
// and the display format code of the angle rules.
struct Vey_consolidation {
  U_map* rules = nullptr;
  U_map* moduleTypeFlags = nullptr;
  U_map* lookup1 = nullptr;
  U_map* lookup2 = nullptr;
  int angleFormat = 3;
};

// [rows, mode, rules, module-type flag map, settings map, optional [map1
// map2]]: mode chains, groups, groups_and_chains (groups first), or an
// options array [byGroups byChains columns]. The rows array, or undefined
// (nothing changed) for a missing argument or another mode.
U_val consolidate(U_array* args);
// Merges the rows of every group (a group array whose first element is a
// symbol) or every chain (an integer chainRef other than -1).
void consolidateByGroupOrChain(U_array* rows, bool byChain, const Vey_consolidation& with);
// Merges runs of neighbouring rows equal in every column listed.
void consolidateEqualRuns(U_array* rows, U_array* columns, const Vey_consolidation& with);
// The built-ins consolidateNonScriptRows and consolidateScriptRows: undefined.
U_val undefinedConsolidation(U_array* args);

}  // namespace Vey_functions
