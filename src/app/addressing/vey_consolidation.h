// Consolidation of rows: printed reports and condensed table views show one
// line for the shells of one group, the rows of one chain, or runs of
// neighbouring rows that agree in chosen columns. The rows array is changed
// in place: merged rows take the place of the first member, the others go.
#pragma once

#include <cstdint>

#include "u/value/u_val.h"

namespace Vey_functions {

// The merge of rows [start, end) into one new row holding exactly the
// columns the rules (column to rule symbol: sumRows, rangifyRowsStringy ...)
// name, each computed over the rows by its rule. The script built-ins supply
// it; hex tells the address-range rules that addresses hold hexadecimal parts.
class Vey_rowMerger {
 public:
  virtual U_val newConsolidatedRow(U_array* rows, uint32_t start, uint32_t end, U_map* rules, bool hex, U_map* lookup1,
                                   U_map* lookup2, int angleFormat) = 0;
  virtual ~Vey_rowMerger() = default;
};

// What the merges share: the rules, the module-type flag map, the two lookup
// maps of the grouping rule (or null) and the display format code.
struct Vey_consolidation {
  Vey_rowMerger* merger = nullptr;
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
U_val consolidate(U_array* args, Vey_rowMerger* merger);
// Merges the rows of every group (a group array whose first element is a
// symbol) or every chain (an integer chainRef other than -1).
void consolidateByGroupOrChain(U_array* rows, bool byChain, const Vey_consolidation& with);
// Merges runs of neighbouring rows equal in every column listed.
void consolidateEqualRuns(U_array* rows, U_array* columns, const Vey_consolidation& with);
// The built-ins consolidateNonScriptRows and consolidateScriptRows: undefined.
U_val undefinedConsolidation(U_array* args);

}  // namespace Vey_functions
