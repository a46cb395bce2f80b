// Part maps as the parts tables store them (vey_part_row_maps.h).
#include "app/show/parts/vey_part_row_maps.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>

#include "app/show/parts/vey_part_columns.h"
#include "app/show/vey_table_templates.h"
#include "u/array/u_array.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

// The basic fields go in first, so a part without internalDelay, numDevices or duration still gets
// 0, 1 and 0. A template column of the same name then replaces the default with the part's own
// value. Without a template the row holds those four fields alone.
U_map* newPartRowFromTemplate(U_map* part, bool skipQuota, U_map* tableTemplate) {
  U_symbol* number = part ? part->symbolAtKey(S::partNumber.get()) : nullptr;
  if (!number) return nullptr;
  U_map* row = new U_map;
  row->setAtKey(S::partNumber.get(), U_val(number));
  row->setAtKey(S::internalDelay.get(), U_val(0));
  row->setAtKey(S::numDevices.get(), U_val(1));
  row->setAtKey(S::duration.get(), U_val(0));
  U_val columns = tableTemplate ? tableTemplate->valAtKey(S::tableColumns.get()) : U_val();
  U_array* list = columns.isArray() ? columns.getArrayZ() : nullptr;
  for (uint32_t i = 0; list && i < list->length(); ++i) {
    U_map* column = list->mapAtIndexZ(i);
    U_symbol* key = column ? column->symbolAtKey(S::propertyKey.get()) : nullptr;
    if (!key || key == S::partNumber.get()) continue;
    // quota is itself a computed column, so it needs its own way past the test. The containsKey
    // check then keeps a column the part lacks out of the row, rather than storing an undefined
    // value.
    bool copied = !isComputedPartsColumn(key) || (key == S::quota.get() && !skipQuota);
    if (!copied || !part->containsKey(key)) continue;
    row->setAtKey(key, part->valAtKey(key));
  }
  return row;
}

U_map* newPartRow(U_map* part, bool skipQuota) {
  U_val tableTemplate(false, newTableTemplateForKind(Vey_tables::KindParts));
  return newPartRowFromTemplate(part, skipQuota, tableTemplate.isMap() ? tableTemplate.getMapZ() : nullptr);
}

U_map* newMapWithoutKey(U_map* map, const U_val& key) {
  U_map* out = new U_map;
  if (!map) return out;
  for (U_mapIterator it = map->begin(); !it.atEnd(); it.next()) {
    U_val k = it.getKey();
    // Two numeric keys are compared as reals, so asking for 4 also drops 4.0. For other keys the
    // comparison must answer 0 and both must agree on being numbers, so a text never matches a
    // number.
    bool same = (k.isNumber() && key.isNumber())
                    ? numberValue(k) == numberValue(key)
                    : U_val::compareWithFlags(k, key, 0) == 0 && k.isNumber() == key.isNumber();
    if (!same) out->setAtKey(k, it.getValue());
  }
  return out;
}

bool partValuesEqual(const U_val& a, const U_val& b) {
  // Settled first, so an undefined value equals nothing but another undefined one. Each later test
  // needs both sides to be of its kind.
  if (a.isUndefined() || b.isUndefined()) return a.isUndefined() && b.isUndefined();
  if (a.isNumber() && b.isNumber()) return numberValue(a) == numberValue(b);
  if (a.isBool() && b.isBool()) return a.getBoolZ() == b.getBoolZ();
  if (a.isWcs() && b.isWcs()) {
    const char16_t *x = a.stringOrArrayStringBuffer(), *y = b.stringOrArrayStringBuffer();
    // A null buffer reads as the empty text here, as constructing a view from null is undefined.
    return std::u16string_view(x ? x : u"") == std::u16string_view(y ? y : u"");
  }
  if (a.isSymbol() && b.isSymbol()) return a.getSymbolZ() == b.getSymbolZ();
  if (a.isMap() && b.isMap()) return a.getMapZ() == b.getMapZ();
  if (a.isArray() && b.isArray()) {
    U_array *x = a.getArrayZ(), *y = b.getArrayZ();
    if (x == y) return true;
    // A part read anew holds new text objects of the same characters.
    if (!x->isString() || !y->isString()) return false;
    uint32_t n = a.stringLength();
    if (n != b.stringLength()) return false;
    // The lengths are known to be equal here, so memcmp reads n units from both buffers. Empty
    // texts are equal even when a buffer is null.
    const char16_t *p = a.stringOrArrayStringBuffer(), *q = b.stringOrArrayStringBuffer();
    return n == 0 || (p && q && std::memcmp(p, q, n * sizeof(char16_t)) == 0);
  }
  // Pointers and other references: the very same one.
  return !a.isNumber() && !b.isNumber() && U_val::equalShallow(a, b);
}

bool isQuotaColumn(U_symbol* key) {
  for (const U_symbolConstant* c :
       {&S::used, &S::quota, &S::qoh, &S::available, &S::remainingQuota, &S::remainingQoh, &S::remainingAvailable})
    if (key == c->get()) return true;
  return false;
}

double numberValue(const U_val& v) {
  if (v.isInt()) return v.getIntZ();
  if (v.isDouble()) return v.getDoubleZ();
  // NaN compares unequal to everything, itself included, so something that is not a number can't
  // pass for one in a comparison by value.
  return std::numeric_limits<double>::quiet_NaN();
}
