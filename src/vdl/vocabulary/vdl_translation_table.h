// Vdl_translationTable: the vocabulary's translation table for the people
// who keep it, with the rule checks between its language, correction and
// reformulation terms (vdl_translation_table.cpp). Reads the vocabulary it
// is given. UI thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "u/value/u_val.h"
#include "vdl/vocabulary/vdl_vocabulary.h"

namespace Vdl_translationTable {

// ---- Translation table and vocabulary checks (vdl_translation_table.cpp) ------------
// The table for the people who keep the vocabulary: a header row (VDL,
// the languages in the order met, video, notes) and a row of texts for
// every base term and subtype, sorted by label. Logs every term that
// breaks a rule between language, correction and reformulation terms (an
// "ERROR" line each, counted into *errorCount when given) and builds the
// table all the same.
U_val newLanguageTranslationTableCsv(const Vdl_vocabulary& vocab, bool includeDoNotTranslateTerms,
                                     int* errorCount = nullptr);
// Per cell undefined or {backgroundColor 0xRRGGBB}: filled video and notes
// cells, and blank language cells from the third column on.
U_val newTranslationTableCellFormats(const U_val& table);
int appendTranslationTableRows(const Vdl_vocabulary& vocab, const U_val& rowMap, const U_val& languages,
                               const U_val& rows);
void fillTranslationTableColumn(const Vdl_vocabulary& vocab, const U_val& rowMap, U_symbol* column);
bool isDoNotTranslateTerm(const Vdl_vocabulary& vocab, U_symbol* term);
// "wi" reads "with"; the literal-word markers between delimiters their
// letters ("feu_litdapos_artifice" -> "feu_d'_artifice"). A new text.
U_val translationTableText(const char16_t* text);
// Logs each property some translation has and the language term lacks;
// the number logged. The other two answer the number of ERROR lines too.
int checkLanguageTermProperties(const Vdl_vocabulary& vocab, const U_val& translations, U_map* properties,
                                U_symbol* term, const std::vector<U_symbol*>& propertyList);

}  // namespace Vdl_translationTable
