// Shared helpers of the K_filter units: the operator symbols, texts of
// values and small array builders. Not part of the interface.
#pragma once

#include "k/table/k_filter.h"
#include "u/value/u_intern.h"

namespace K_filterInternal {

// The symbols of the language, interned once.
struct Symbols {
  U_symbol* eq;
  U_symbol* ne;
  U_symbol* lt;
  U_symbol* gt;
  U_symbol* le;
  U_symbol* ge;
  U_symbol* plusEq;
  U_symbol* minusEq;
  U_symbol* bars;
  U_symbol* open;
  U_symbol* close;
  U_symbol* dash;
  U_symbol* sort;
  U_symbol* editGroup;
  U_symbol* all;
  U_symbol* error;
  U_symbol* group;
};
const Symbols& sym();

// The text of a wide text, a text array or a symbol's name; null otherwise.
inline const char16_t* textOf(const U_val& v) {
  if (v.isWcs() || v.isSymbol()) return v.getWcsPermissive();
  if (v.isArray() && v.getArrayZ()->isString()) return v.getArrayZ()->stringBuffer();
  return nullptr;
}
// A text value (not a symbol).
inline bool isText(const U_val& v) { return v.isWcs() || (v.isArray() && v.getArrayZ()->isString()); }
// A list: an array that is not a text.
inline U_array* listOf(const U_val& v) { return v.isArray() && !v.getArrayZ()->isString() ? v.getArrayZ() : nullptr; }
inline U_val newTextVal(const char16_t* wcs) { return U_val(false, new U_array(wcs ? wcs : u"")); }
inline U_val newTextValN(const char16_t* wcs, uint32_t n) { return U_val(false, U_array::newStringFromWcsN(wcs, n)); }
inline U_array* newList() { return new U_array(); }
// One reference less; nothing for null.
inline void releaseZ(U_array* a) {
  if (a) U_array::release(a);
}
// [display, value]; the display text is kept as an interned wide text.
inline U_val newItem(const U_val& display, const U_val& value) {
  U_array* item = newList();
  const char16_t* t = textOf(display);
  item->push(t ? U_val(U::internString(t)) : display);
  item->push(value);
  return U_val(false, item);
}
// Hands a new array out through out (or releases it when out is null).
inline void handOut(U_array** out, U_array* a) {
  if (out) *out = a;
  else releaseZ(a);
}
inline bool sameSymbol(const U_val& v, U_symbol* s) { return v.isSymbol() && v.getSymbolZ() == s; }
// The index of the symbol in the column list, or -1.
int columnIndexOf(U_array* columns, U_symbol* s);

}  // namespace K_filterInternal
