// Interning: the process-wide symbol table (one U_symbol per name) and string
// table (one stable copy per text). Both are maps of U_symbol records keyed by
// themselves, made on first use and never freed, so interning works from any
// start-up initialiser in any order. UI thread only.
#pragma once

#include "u/value/u_val.h"

namespace U {

// The record named by the text in the table *table (made when absent, and the
// table with it); null for a null text.
U_symbol* internInTable(const char16_t* name, U_map** table);
// The one symbol of the name; null for a null name.
U_symbol* internSymbol(const char16_t* name);
// A copy of the text that stays valid and unchanged until the process ends;
// the same text always gives the same pointer. Null for a null text.
const char16_t* internString(const char16_t* text);
// The readable form of the value as an interned text (defined with the
// writer).
const char16_t* internStringified(const U_val& value);
// The symbol of 0-terminated UTF-8 bytes, decoded as text files are (a
// byte-order mark skipped, CR LF and a lone CR read as LF); null for null.
U_symbol* internSymbolFromChars(const char* utf8);
// The symbol of the first min(count, length) units of the text.
U_symbol* internSymbolPrefix(const char16_t* text, uint32_t count);

// The two tables; null until their first interning.
U_map* symbolTable();
U_map* stringTable();
// The value slots the two tables hold (18 per node, inline node included),
// which a count of leaked values leaves out.
uint32_t numInternTableSlots();

// The environment switches, read again on every call: true only when
// CORVEL3D_ADMIN_MODE (CORVEL3D_QUORV_MODE) holds exactly "1".
bool isAdminMode();
bool isQuorvMode();

}  // namespace U
