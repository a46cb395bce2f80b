// K_string, address ranges, references and row grouping: condensing a column
// of rail or pin addresses into a range text ("3-10 3-12..3-15"), expanding
// ranges back into addresses, finding the position group that covers a set
// of rows, and reading row references ("#234"). Stateless; UI thread.
#pragma once

#include <cstdint>

#include "u/value/u_val.h"

namespace K_string {

// A range expands to at most this many values.
constexpr int32_t kMaxRangeSpan = 100;

// "123" or "#234" (white space allowed after the "#"); no "-" anywhere.
int readReferenceNumber(const char16_t* text, int32_t* out);
// The script functions: mode is the keyword :errorIfInvalid or
// :defaultIfInvalid (readOptionalReference ignores it).
U_val readReference(const U_val& value, const U_val& mode);
U_val readOptionalReference(const U_val& value, const U_val& mode);

// Appends to texts every element from first to last that present (a map
// keyed by interned texts) does not hold yet, entering it there. 1 (nothing
// added) for a backward, empty, mixed or too long range.
int addConsolidationRange(U_array* texts, U_map* present, const char16_t* first, const char16_t* last,
                          bool hexadecimal);
bool isNextConsolidationRangeElement(const char16_t* a, const char16_t* b, bool hexadecimal);

// Rows are maps; the rows from first up to (not including) end are read at key.
U_val rangifyRowsOptionalStringy(const U_array* rows, uint32_t first, uint32_t end, const U_val& key, bool hexadecimal);
U_val groupifyRowsOptionalSymbol(const U_array* rows, uint32_t first, uint32_t end, const U_val& key,
                                 const U_map* groupsByHash, const U_map* groupsByName);

// Order-independent group hash: element count in the high 16 bits, the sum
// of the folded symbol hashes modulo 65,536 in the low 16.
int32_t addElementToOrderIndependentGroupHash(int32_t hash, const U_symbol* symbol);
int32_t groupHashElementCount(int32_t hash);
int32_t groupHashOfMapKeys(const U_map* map);

// Built-in self-tests (k_string_self_tests.cpp).
int testIsNextConsolidationRangeElement();
int testAddConsolidationRange();
int testRangifyRowsOptionalStringy();
int testAddElementToOrderIndependentGroupHash();
int testGroupifyRowsOptionalSymbol();

}  // namespace K_string

namespace K {
// Built-in self-test of readReference and readOptionalReference (k_names_self_tests.cpp).
int testReadReference();
}  // namespace K
