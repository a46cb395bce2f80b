// Consolidation of rows by group, by chain and by runs of equal columns.
#include "app/addressing/vey_consolidation.h"

#include <map>
#include <vector>

#include "app/addressing/racks/vey_rack_layout.h"
#include "app/addressing/vey_derived_columns.h"
#include "k/script/k_row_consolidation.h"
#include "u/value/u_symbols.h"

namespace Vey_functions {

namespace {

// The group key (a symbol) or chain key (an integer other than -1) of a row.
bool keyOfRow(const U_val& row, bool byChain, U_val* out) {
  if (!row.isMap()) return false;
  U_map* map = row.getMapZ();
  if (byChain) {
    int32_t chain = 0;
    if (map->valAtKey(S::chainRef.get()).intStrict(&chain) != Ok || chain == -1) return false;
    *out = U_val(chain);
    return true;
  }
  U_array* group = map->arrayAtKey(S::n_group.get());
  if (!group || group->isString() || group->length() == 0 || !group->valAtIndex(0).isSymbol()) return false;
  *out = group->valAtIndex(0);
  return true;
}

U_val mergeRange(U_array* rows, uint32_t start, uint32_t end, const Vey_consolidation& with) {
  K_rowConsolidation::Context context;
  context.hexadecimal = moduleTypeFlagOfRow(with.moduleTypeFlags, Vey_racks::mapOrNull(rows->valAtIndex(start)));
  context.groupTable = with.lookup1;
  context.groupMembership = with.lookup2;
  context.angleFormat = with.angleFormat;
  return U_val(false, K_rowConsolidation::consolidateRows(rows, start, end, with.rules, context));
}

// Numbers by value and texts by content; arrays that are not texts element
// by element, without descending further.
bool valuesAgree(const U_val& a, const U_val& b, bool descend) {
  if (descend && a.isArray() && b.isArray() && !a.getArrayZ()->isString() && !b.getArrayZ()->isString()) {
    U_array* x = a.getArrayZ();
    U_array* y = b.getArrayZ();
    if (x->length() != y->length()) return false;
    for (uint32_t i = 0; i < x->length(); ++i)
      if (!valuesAgree(x->valAtIndex(i), y->valAtIndex(i), false)) return false;
    return true;
  }
  const bool aText = a.isWcs() || (a.isArray() && a.getArrayZ()->isString());
  const bool bText = b.isWcs() || (b.isArray() && b.getArrayZ()->isString());
  // Below the first level arrays and maps agree only with themselves.
  if ((a.isArray() && !aText) || (b.isArray() && !bText) || a.isMap() || b.isMap())
    return a.isArray() == b.isArray() && a.isMap() == b.isMap() &&
           (a.isArray() ? a.getArrayZ() == b.getArrayZ() : a.getMapZ() == b.getMapZ());
  return U_val::compareWithFlags(a, b, 3) == 0;
}

bool rowsAgree(const U_val& a, const U_val& b, U_array* columns) {
  U_map* x = Vey_racks::mapOrNull(a);
  U_map* y = Vey_racks::mapOrNull(b);
  if (!x || !y) return x == y;
  for (uint32_t i = 0; i < columns->length(); ++i) {
    U_val key = columns->valAtIndex(i);
    if (!valuesAgree(x->valAtKey(key), y->valAtKey(key), true)) return false;
  }
  return true;
}

}  // namespace

void consolidateByGroupOrChain(U_array* rows, bool byChain, const Vey_consolidation& with) {
  if (!rows || rows->length() < 2) return;
  const uint32_t n = rows->length();
  std::map<U_val, uint32_t, bool (*)(const U_val&, const U_val&)> opened(
      [](const U_val& a, const U_val& b) { return U_val::compare(a, b) < 0; });
  std::vector<std::vector<uint32_t>> members(n);
  std::vector<bool> absorbed(n, false);
  bool anyAbsorbed = false;
  for (uint32_t i = 0; i < n; ++i) {
    U_val key;
    if (!keyOfRow(rows->valAtIndex(i), byChain, &key)) continue;
    auto found = opened.find(key);
    if (found == opened.end()) {
      opened.emplace(key, i);
      members[i].push_back(i);
    } else {
      members[found->second].push_back(i);
      absorbed[i] = anyAbsorbed = true;
    }
  }
  if (!anyAbsorbed) return;
  U_val kept = U_val::newArray();
  for (uint32_t i = 0; i < n; ++i) {
    if (absorbed[i]) continue;
    if (members[i].size() < 2) {
      kept.push(rows->valAtIndex(i));
      continue;
    }
    U_val list = U_val::newArray();
    for (uint32_t m : members[i]) list.push(rows->valAtIndex(m));
    kept.push(mergeRange(list.getArrayZ(), 0, list.getArrayZ()->length(), with));
  }
  for (uint32_t i = 0; i < kept.getArrayZ()->length(); ++i) rows->setAtIndex(i, kept.getArrayZ()->valAtIndex(i));
  rows->setLength(kept.getArrayZ()->length());
}

void consolidateEqualRuns(U_array* rows, U_array* columns, const Vey_consolidation& with) {
  if (!rows || rows->length() < 2 || !columns) return;
  const uint32_t n = rows->length();
  U_val kept = U_val::newArray();
  uint32_t start = 0;
  for (uint32_t i = 1; i <= n; ++i) {
    if (i < n && rowsAgree(rows->valAtIndex(start), rows->valAtIndex(i), columns)) continue;
    kept.push(i - start == 1 ? rows->valAtIndex(start) : mergeRange(rows, start, i, with));
    start = i;
  }
  for (uint32_t i = 0; i < kept.getArrayZ()->length(); ++i) rows->setAtIndex(i, kept.getArrayZ()->valAtIndex(i));
  rows->setLength(kept.getArrayZ()->length());
}

U_val consolidate(U_array* args) {
  auto arg = [&](uint32_t i) { return args && i < args->length() ? args->valAtIndex(i) : U_val(); };
  U_array* rows = Vey_racks::arrayOrNull(arg(0));
  U_val mode = arg(1);
  Vey_consolidation with;
  with.rules = Vey_racks::mapOrNull(arg(2));
  with.moduleTypeFlags = Vey_racks::mapOrNull(arg(3));
  U_map* settings = Vey_racks::mapOrNull(arg(4));
  if (!rows || mode.isUndefined() || !with.rules || !with.moduleTypeFlags || !settings) return U_val();
  bool byGroups = false, byChains = false;
  U_array* columns = nullptr;
  if (mode.isSymbol()) {
    U_symbol* m = mode.getSymbolZ();
    byGroups = m == S::groups.get() || m == S::groups_and_chains.get();
    byChains = m == S::chains.get() || m == S::groups_and_chains.get();
    if (!byGroups && !byChains) return U_val();
  } else if (mode.isArray() && !mode.getArrayZ()->isString()) {
    U_array* options = mode.getArrayZ();
    byGroups = options->valAtIndex(0).isTruthy();
    byChains = options->length() > 1 && options->valAtIndex(1).isTruthy();
    columns = options->length() > 2 ? Vey_racks::arrayOrNull(options->valAtIndex(2)) : nullptr;
  } else {
    return U_val();
  }
  if (U_array* lookups = Vey_racks::arrayOrNull(arg(5))) {
    with.lookup1 = lookups->length() > 0 ? Vey_racks::mapOrNull(lookups->valAtIndex(0)) : nullptr;
    with.lookup2 = lookups->length() > 1 ? Vey_racks::mapOrNull(lookups->valAtIndex(1)) : nullptr;
  }
  with.angleFormat = angleFormatOfSettings(settings);
  addShowModuleTypeFlags(with.moduleTypeFlags, settings);
  if (byGroups) consolidateByGroupOrChain(rows, false, with);
  if (byChains) consolidateByGroupOrChain(rows, true, with);
  if (columns && columns->length() > 0) consolidateEqualRuns(rows, columns, with);
  return arg(0);
}

U_val undefinedConsolidation(U_array* args) {
  // Bound to the two-argument built-ins: any other count is refused.
  if (!args || args->length() != 2) return U_val(S::error.get());
  return U_val();
}

}  // namespace Vey_functions
