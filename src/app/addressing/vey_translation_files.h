// Translation files of translators: reading and checking one (a first line
// naming the language, then pairs of an English line "label||phrase" and
// its translation), installing a finished file as a language's translation
// table, and merging the application's template into a translator's file.
#pragma once

#include "u/value/u_val.h"

class K_platformApi;

namespace Vey_functions {

// What the translation file tools take of the application: the languages
// that have a translation table (language symbol -> table) and the table
// that translates the tools' own messages (may be null).
struct Vey_translationContext {
  U_map* languageTables = nullptr;
  U_map* messageTable = nullptr;
};

enum TranslationReadMode { TranslationLenient = 0, TranslationStrict = 1 };

// The phrase map of the file text, with *language its first line's
// language; or a text of the first ten problems found, with *language
// null. Lenient: phrase symbol -> translation symbol. Strict: NON-MATCHING
// entries skipped, phrases cut at "???", "||" + English piece -> piece,
// both interned texts with "\n" turned into line feeds.
U_val readTranslationFile(int mode, U_symbol** language, const char16_t* text, const Vey_translationContext& context);

// The application-relative path of the language's translation file;
// undefined for a language without one.
U_val translationFilePath(U_symbol* language);

// Reads the chosen file strictly and writes its phrase table as the
// language's translation file (replacing the previous one only once the new
// one is complete). The result map {result message} with ok also data (the
// table) and data2 (the language).
U_val installTranslationFile(const char16_t* path, const Vey_translationContext& context, K_platformApi* platform);

// Adds the template's phrases the translator's file lacks, marks those the
// template no longer has, and rewrites the file numbered and sorted
// (replacing it only once the new text is complete).
U_val mergeTranslationTemplate(const char16_t* path, const Vey_translationContext& context, K_platformApi* platform);

}  // namespace Vey_functions
