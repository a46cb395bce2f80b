// Interning shortcuts: build a text (by ~ formatting, by printing a value, or
// by lower-casing) and intern it in the symbol table or the string table in
// one call. The temporary text is released before returning. A null text or
// format gives null. UI thread only, like the tables.
#pragma once

#include "u/value/u_intern.h"

namespace U {

// ---- Into the symbol table -----------------------------------------------------
// The text lower-cased (A-Z and the letters of the case tables), interned in
// *table. Texts shorter than 10000 units are lowered in one shared buffer.
U_symbol* internInTableLowerCase(const char16_t* text, U_map** table);
U_symbol* internSymbolLowerCase(const char16_t* text);
// The format expanded with the values.
U_symbol* internSymbolFormat(const char16_t* format, const U_val& a);
U_symbol* internSymbolFormat(const char16_t* format, const U_val& a, const U_val& b);
U_symbol* internSymbolFormat(const char16_t* format, const U_val& a, const U_val& b, const U_val& c);
U_symbol* internSymbolFormat(const char16_t* format, const U_val& a, const U_val& b, const U_val& c, const U_val& d,
                             const U_val& e);

// ---- Into the string table (stable texts) ----------------------------------------
// The text interned and released; null for a null text.
const char16_t* internStringReleasing(U_array* text);
// The display form of the value (its readable form is internStringified).
const char16_t* internPrintified(const U_val& value);
const char16_t* internFormat(const char16_t* format, const U_val& a, const U_val& b, const U_val& c);
const char16_t* internFormatArray(const char16_t* format, const U_array& args);

}  // namespace U
