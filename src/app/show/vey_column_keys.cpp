// The classes of column keys a template's columns fall into, and the key
// sets derived from a template (vey_part_columns.h).
#include "app/show/parts/vey_part_columns.h"
#include "u/array/u_array.h"
#include "u/value/u_symbols.h"

namespace {

bool isBookkeepingKey(U_symbol* key) {
  return key == S::sid.get() || key == S::k_localSelected.get() || key == S::k_originals.get() ||
         key == S::k_lineNumber.get();
}

}  // namespace

// Bookkeeping keys count as derived too, so newColumnKeySet drops them under
// withoutDerivedScriptColumns even when withoutBookkeepingKeys is false.
bool isDerivedScriptColumn(U_symbol* key) {
  if (isBookkeepingKey(key)) return true;
  for (const U_symbolConstant* c : {&S::eventTime, &S::internalDelay, &S::size, &S::partType, &S::stdLocation,
                                    &S::manufacturer, &S::stdPrice, &S::category, &S::customPartField})
    if (key == c->get()) return true;
  return false;
}

U_map* newColumnKeySet(U_map* tableTemplate, bool withoutComputedPartsColumns, bool withoutDerivedScriptColumns,
                       bool withoutBookkeepingKeys) {
  // Null means there was no template. A template whose tableColumns is absent or not an array
  // gives an empty map instead, so callers have to tell the two apart. The map is newly made for
  // the caller.
  if (!tableTemplate) return nullptr;
  U_map* keys = new U_map;
  U_val columns = tableTemplate->valAtKey(S::tableColumns.get());
  U_array* list = columns.isArray() ? columns.getArrayZ() : nullptr;
  for (uint32_t i = 0; list && i < list->length(); ++i) {
    U_map* column = list->mapAtIndexZ(i);
    U_symbol* key = column ? column->symbolAtKey(S::propertyKey.get()) : nullptr;
    // The flags add up: a column is left out as soon as one requested class contains its key.
    // Columns without a property key are skipped whatever the flags are.
    if (!key || (withoutComputedPartsColumns && isComputedPartsColumn(key)) ||
        (withoutDerivedScriptColumns && isDerivedScriptColumn(key)) ||
        (withoutBookkeepingKeys && isBookkeepingKey(key)))
      continue;
    keys->setAtKey(key, U_val(true));
  }
  return keys;
}
