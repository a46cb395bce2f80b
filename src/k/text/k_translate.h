// K_translate: turning user-interface texts ("||File", with {{...}} holes)
// into the current language through a translation table, and translating
// free phrases sequence of words by sequence of words. A table is a map from
// phrase symbols to interned texts plus k_keyMaxWords; lookups also cache
// their results in it, so a table belongs to one thread (the UI thread).
#pragma once

#include <cstdint>

#include "u/value/u_val.h"

namespace K_translate {

// A new table (one reference) from a map of phrase texts to translations;
// entries without a text translation translate to the phrase (bars dropped).
U_map* newTranslationTable(const U_map* phrases);
// A new table read from a translations file (UTF-8 or detected encoding) in
// the text form of values. A file that is missing or does not read as a map
// is logged and gives an empty table.
U_map* newTranslationTableFromFile(const char* pathname);

// The translation of text (interned; stable). Without a table: the text.
const char16_t* translate(const char16_t* text, U_map* table);
const char16_t* translateWithHoles(U_symbol* symbol, U_map* table);
// With fill, a "||" text without an entry comes back without its bars.
const char16_t* translateSymbol(U_symbol* symbol, U_map* table, bool fill);
// A new text: the phrase with every translatable sequence of words replaced,
// spaces kept as they were.
U_array* translatePhrase(const char16_t* phrase, U_map* table);
// Words are runs of units other than U+0020.
int32_t countWords(const char16_t* text);

// The language codes the program has texts and faces for: ja, zhHans,
// zhHant, ru, de, fr, es, pt, it, qc, en, fi, mt, nl, tr and pl (compared as
// interned symbols). False for a null symbol.
bool isSupportedLanguageCode(const U_symbol* code);

// Script functions.
U_val localizeWithTable(const U_val& text, U_map* table);
U_val translatePhrase(const U_val& text, const U_val& table);
U_val translationTable(const U_val& phrases);

// Built-in self-tests (k_translate_self_tests.cpp).
int testTranslation();
int testTranslationHoles();
int testFindingLongestTranslatedSequence();
int testMultiWordSequnce();
int testWordAtEnd();

}  // namespace K_translate
