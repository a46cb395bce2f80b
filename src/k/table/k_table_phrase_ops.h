// K_tablePhraseOps: operations on filter phrases with a table's own columns.
// Each parses the phrase against the table's column keys and its column name
// table, changes the parsed filter with K_filter's rewrites and writes it
// back, with the column keys or, with useDisplayNames, their translated
// names; the answer is 0 and new outputs, or 1 with the outputs untouched.
// The table itself is never changed here: setting the phrase it answers is
// the caller's step, so the operations need of the table only its columns,
// its rows as shown with their selection and box, and its cell texts. The
// table owns one and hands it out (phraseOps()).
#pragma once

#include <cstdint>

#include "u/value/u_val.h"

class K_table;
class U_array;
struct U_symbol;

class K_tablePhraseOps {
 public:
  explicit K_tablePhraseOps(K_table& table) : table_(table) {}
  K_tablePhraseOps(const K_tablePhraseOps&) = delete;
  K_tablePhraseOps& operator=(const K_tablePhraseOps&) = delete;

  // "sort( text )" (a new text).
  static U_array* newSortFilterPhrase(const char16_t* text);
  int reconstructedFilterPhrase(U_array** out, U_array* clauses, bool useDisplayNames);
  int formattedRowFilterOfPhrase(U_array** out, const char16_t* phrase);
  // New arrays of the store's rows that pass; a phrase that does not parse
  // passes every row (vacuous terms are dropped from the phrase).
  U_array* newRowsPassingFilter(U_array* clauses);
  U_array* newRowsPassingFilterPhrase(const char16_t* phrase);
  // The selector columns' value lists (one clause) and the rest; outputs not
  // asked for (null) are released.
  int splitSelectorTerms(const char16_t* phrase, bool removeColliding, bool useDisplayNames, U_array** rest,
                         U_array** restPhrase, U_array** selectorTerms);
  int newPhraseWithSelectorTermsOf(U_array** out, const char16_t* fromPhrase, const char16_t* intoPhrase,
                                   bool removeColliding, bool useDisplayNames);
  // column -1: every column with a symbol key.
  int newPhraseWithoutColumnSelectorTerms(U_array** out, const char16_t* phrase, int32_t column, bool useDisplayNames);
  // The display texts of the key's term in the first clause, joined by spaces.
  int newColumnTermText(U_array** out, U_symbol* key, U_array* clauses);
  // The phrase with its edit group and sort replaced when asked, the values'
  // column set to the values, and the operation (1-9 of the filter bar) done
  // on the cells of the column in the row, the selected rows or the box.
  int newModifiedFilterPhrase(U_array** out, const char16_t* phrase, bool replaceEditGroup, U_array* editGroup,
                              bool replaceSort, U_array* sortKeys, U_array* sortReversals, int operation,
                              int32_t column, int32_t row, U_array* values, U_symbol* valuesKey, bool useDisplayNames);

  // The phrase's parts (vacuous terms kept): the keys are new arrays of
  // column symbols, the reversals of booleans.
  int sortFromFilterPhrase(const char16_t* phrase, U_val* outKeys, U_val* outReversals);
  int editGroupAndSortFromFilterPhrase(const char16_t* phrase, U_val* outEditGroup, U_val* outKeys,
                                       U_val* outReversals);

 private:
  int parsePhraseParts(const char16_t* phrase, U_array** clauses, U_array** keys, U_array** reversals);
  int writePhraseBack(U_array** out, U_array* clauses, U_array* keys, U_array* reversals, bool useDisplayNames);
  int splitSelectorClauses(U_array* clauses, bool removeColliding, U_array** rest, U_array** selectorTerms);
  U_array* newOperationCellTexts(int32_t column, int32_t row, U_symbol* key);

  K_table& table_;
};
