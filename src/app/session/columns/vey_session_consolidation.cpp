// The consolidation of the session's table (element 0 of the table-format
// slot: groups, chains or both, or the two flags and the keys a table
// reads): whether the one in force consolidates chains, how the flags read
// as a symbol, and which values from a file count as a consolidation at all.
#include "app/session/columns/vey_session_columns.h"
#include "app/session/vey_edit_session.h"
#include "u/array/u_array.h"
#include "u/base/u_base.h"
#include "u/value/u_symbols.h"
#include "u/value/u_val.h"

bool Vey_sessionColumns::consolidatesChains() {
  U_val c = s_.consolidation();
  if (c.isSymbol()) return c.getSymbolZ() == S::chains.get() || c.getSymbolZ() == S::groups_and_chains.get();
  return c.isArray() && c.getArrayZ()->length() > 1 && c.getArrayZ()->valAtIndex(1).isTruthy();
}

void Vey_sessionColumns::consolidationSymbolFromFlags(U_val* out, const U_val& value) {
  U_array* a = value.isArray() ? value.getArrayZ() : nullptr;
  if (!a || a->length() < 2 || !a->valAtIndex(0).isBool() || !a->valAtIndex(1).isBool()) {
    *out = value;
    return;
  }
  const bool groups = a->valAtIndex(0).getBoolZ(), chains = a->valAtIndex(1).getBoolZ();
  *out = groups && chains ? U_val(S::groups_and_chains.get())
         : groups         ? U_val(S::groups.get())
         : chains         ? U_val(S::chains.get())
                          : U_val();
}

U_val Vey_sessionColumns::validConsolidation(const U_val& value) {
  if (value.isSymbol()) {
    U_symbol* s = value.getSymbolZ();
    return s == S::groups.get() || s == S::chains.get() || s == S::groups_and_chains.get() ? value : U_val();
  }
  U_array* a = value.isArray() ? value.getArrayZ() : nullptr;
  if (!a || a->length() < 2 || a->length() > 3 || !a->valAtIndex(0).isBool() || !a->valAtIndex(1).isBool())
    return U_val();
  if (a->length() == 3) {
    U_array* keys = a->valAtIndex(2).isArray() ? a->valAtIndex(2).getArrayZ() : nullptr;
    if (!keys || keys->isString()) return U_val();
    for (uint32_t i = 0; i < keys->length(); ++i)
      if (!keys->valAtIndex(i).isSymbol()) return U_val();
  }
  return value;
}
