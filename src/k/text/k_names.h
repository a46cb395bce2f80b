// K_string, names, symbols and text utilities: reading standard names and
// symbol lists from typed text, unique name variations ("banana100"), stem
// and count of "name(12)", property keys from a text of column names, and
// the small text operations the scripts use. Stateless; UI thread.
#pragma once

#include <cstdint>

#include "u/value/u_val.h"

namespace K_string {

// Longest standard name, in code units.
constexpr uint32_t kMaxStandardNameLength = 16384;

// Leading white space dropped, trailing spaces dropped, no unit below U+0020,
// not empty, at most kMaxStandardNameLength units: its interned symbol.
int readStandardNameSymbol(const char16_t* text, U_symbol** out);
// A new text without leading and trailing white space.
U_array* newTrimmedString(const char16_t* text);
// Words at white space, each lower-cased and interned. No words: Ok, *out
// null and *empty true. A word with a refused plain-symbol character fails.
int newReadSymbolArray(const char16_t* text, U_array** out, bool* empty);
// The symbols' names joined by one space; 1 for a missing or empty array or
// an element that is not a symbol.
int newFormatSymbolArray(const U_array* array, U_array** out);
// Property keys named by a text of column names (see k_names.cpp). Always Ok.
int newPropertyKeyArrayFromString(const char16_t* text, U_map* translationTable, const U_array* knownKeys,
                                  bool acceptNumbers, const U_array* extraKeys, U_array** out);
// The name, or the first variation name+counter (name-counter after a
// digit) the taken map lacks. 1 when the variation would be too long.
int newUniqueStandardNameSymbolVariation(U_symbol* name, const U_map* taken, int32_t firstCounter,
                                         int32_t firstCounterAfterDigit, bool force, U_symbol** out);
// "box(0010)": stem "box" (into the buffer) and count 10.
int nameStemAndCount(const char16_t* text, char16_t* stem, uint32_t capacity, int32_t* count);
bool isPlainSymbolText(const char16_t* text);
bool isRefusedPlainSymbolChar(char16_t c);
// The trimmed, lower-cased text interned when it is not empty, at most
// kMaxStandardNameLength units, and free of white space, control characters
// and refused plain-symbol characters; 1 otherwise (nothing interned).
int readLowerCasePlainSymbol(const char16_t* text, U_symbol** out);
int32_t lastIndexOf(const char16_t* text, char16_t c);

// Script functions; mode is :errorIfInvalid or :defaultIfInvalid.
U_val readString(const U_val& value, const U_val& mode);
U_val readOptionalString(const U_val& value, const U_val& mode);
U_val readStandardNameSymbol(const U_val& value, const U_val& mode);
U_val readOptionalStandardNameSymbol(const U_val& value, const U_val& mode);
U_val readOptionalRestrictedNameSymbol(const U_val& value, const U_val& mode);
U_val readOptionalSymbolArray(const U_val& value, const U_val& mode);
U_val formatSymbolArraySpecial(const U_val& value);
U_val formatBoolAsCheckmark(const U_val& value);
U_val isWhitespace(const U_val& value);
U_val removeWchars(const U_val& text, const U_val& characters);
U_val readVal(const U_val& value, const U_val& mode);

// Built-in self-tests (k_string_self_tests.cpp).
int testReadStandardNameSymbol();
int testLastIndexOf();
int testNameStemAndCount();
int testNewUniqueStandardNameSymbolVariation();
int testNewPropertyKeyArrayFromString();

}  // namespace K_string

namespace K {
// Texts that end at their terminating 0 or at their first stop character,
// whichever comes first: compared as plain texts (-1, 0 or 1), and the first
// position of the needle in the text (null when none). An empty needle
// matches at the start of the text.
int wcsCompareUntil(const char16_t* a, const char16_t* b, char16_t stop);
const char16_t* wcsFindFirstOfUntil(const char16_t* text, const char16_t* needle, char16_t stop);
// Built-in self-test of readString and readOptionalString (k_names_self_tests.cpp).
int testReadString();
// The stop-character functions above.
int testStringFunctions();
// Nothing to check: it passes.
int testBasics();
}  // namespace K
