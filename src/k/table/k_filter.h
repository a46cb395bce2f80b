// K_filter: the filter-phrase language of table views,
// as stateless operations on U values.
//
// A phrase ("quota > 0 || used > 0", "x // sort( pin )") is lexed into
// tokens, split into its sort part, edit group and clauses, and parsed into a
// row filter:
//   row filter  [clause ... ] optionally followed by  editGroup [group symbols]
//   clause      a non-empty list of text patterns and terms (all must pass);
//               clauses are alternatives
//   text pattern  a symbol, a lower-cased word; "-word" excludes rows holding it
//   term        [column operator item ...]
//     column    an int column index (text form: compares the row's display
//               texts) or the column's symbol (value form: compares cell values)
//     operator  = != < > <= >= += -= (one item) or ( (a value list)
//     item      [display text, value]: text form [#["apple"] apple], value
//               form [#["3"] 3.0] (a real or a boolean read by the reader)
// The column list is the array of the view's column symbols; a column's
// position in it is its column index.
//
// Rows are tested with their row map (value form) and, for text-form terms
// and text patterns, a filter text index: one text array per row,
//   unit 0 the column count n, unit 1 the offset of the whole row text,
//   units 2..n+1 the offsets of the column texts, then the lower-cased column
//   texts separated by TAB DEL and ended by 0.
// An offset at or past the text's length reads as an empty text: an index
// built elsewhere is never read beyond its end.
//
// Conventions: status functions answer 0 (Ok) or 1 and fill their
// out-parameters only on 0; a null out-parameter is not filled. Functions
// named new... hand out new references (the caller releases them); arrays
// given as arguments are borrowed, and the column-value edits
// change the row filter in place. UI thread only.
#pragma once

#include <cstdint>

#include "u/value/u_val.h"

// The value reader: what the filter asks of the table whose columns it
// filters (the table model implements it; tests use
// K_filterCases::TestReader). Columns are named by their index in the column
// list that the filter call was given. The two key operations carry a
// "filter" prefix so that a K_table implementing this interface keeps its own
// K_table::columnIndexOfKey (int32_t, -1 when absent) unambiguous.
class K_filterValueReader {
 public:
  // K_table::cellValueFromText: the cell value that the column's read
  // function makes of the typed text. With errorIfInvalid, the symbol `error`
  // when the text does not read. The filter uses only reals, ints (taken as
  // reals) and booleans; any other result counts as "does not read".
  virtual U_val cellValueFromText(uint32_t columnIndex, const char16_t* text, bool errorIfInvalid) = 0;
  // K_table::formattedCellValue: the column's display text of a cell value,
  // as a value holding a new text array (or a wide text).
  virtual U_val formattedCellValue(uint32_t columnIndex, const U_val& value) = 0;
  // K_table::columnIndexOfKey, status form: Ok and the column index of the
  // property key; 1 when no column shows it.
  virtual int filterColumnIndexOfKey(U_symbol* key, uint32_t* out) = 0;
  // K_table::columnKeyAt, status form: Ok and the property key of the column
  // at the index; 1 when there is none.
  virtual int filterColumnKeyAt(uint32_t columnIndex, U_symbol** out) = 0;
  virtual ~K_filterValueReader() = default;
};

namespace K_filter {

// ---- Syntax ----------------------------------------------------------
// Parses the phrase (always Ok). Outputs: the row filter, the edit-group
// list, the sort keys (column symbols) and the sort reversals (booleans).
// removeVacuous drops value lists holding `all`.
int formattedRowFilter(U_array** rowFilter, U_array** editGroup, U_array** sortKeys, U_array** sortReversals,
                       const char16_t* phrase, U_array* columns, U_map* translationTable, K_filterValueReader* reader,
                       bool removeVacuous);
// A new token list [token type ...]: 2 word (text), 3 operator or keyword
// (symbol), 4 column (symbol).
int newLexTokensAndTypesFromFilterPhrase(U_array** out, const char16_t* phrase, U_map* translationTable,
                                         U_array* columns);
// Appends [text type ...] pieces to the array: 1 unquoted, 2 quoted.
int parseQuotedStringsAndReplaceCommas(U_array* pieces, const char16_t* text, bool keepEscapes);
int newAddSpacesAroundOperators(U_array** out, const char16_t* text);
// Appends the tokens of an unquoted, spaced text; 1 for a null text.
int parseUnknowns(U_array* tokens, const char16_t* text, U_array* columns);
// Ok, the length and the symbol of the operator or keyword at the text. The
// keywords sort and editgroup match only as whole words followed (after
// optional white space) by "(".
int matchOperatorAt(const char16_t* text, uint32_t* length, U_symbol** symbol, bool dashIsOperator);
// The token symbol that a cell's text stands for when written as one word.
U_symbol* lexTokenSymbolFromEditableText(const char16_t* text);
// Appends the word to the text array, quoted when it would not read back as one word.
int appendFilterWord(U_array* text, const char16_t* word, bool forceQuote);
bool needsQuoting(const char16_t* word);
bool isNonDashNonLeftParenthesisRowFilterOperator(U_symbol* symbol);
// Splits a token list into the edit group, the sort keys and reversals and
// the filter tokens (bare values); each output a new array.
int splitFilterTokens(U_array** editGroup, U_array** sortKeys, U_array** sortReversals, U_array** filterTokens,
                      U_array* tokens);
// A new clause (possibly empty) from one clause's bare tokens.
U_array* newTermsFromRowFilterClause(U_array* clauseTokens, U_array* columns, K_filterValueReader* reader);
// Rewrites [column operator value ...] in place into a term; 1 (unchanged) when it cannot.
int termFromTokens(U_array* tokens, U_array* columns, K_filterValueReader* reader);
int removeVacuousClauseTerms(U_array* clause);

// ---- Evaluation -------------------------------------------------
// rowText: the row's filter text index (a text array) or null; row may be null.
bool passesRowFilter(U_map* row, U_array* rowFilter, U_array* rowText);
bool passesRowFilterExpressionTerm(U_map* row, U_array* term, U_array* rowText);
bool passesValueFilter(U_map* row, U_array* term, U_array* rowText);
// Keeps, in order and in place, the rows that pass; rowTexts is parallel to rows or null.
int keepRowsPassingFilter(U_array* rows, U_array* rowFilter, U_array* rowTexts);
// Ok and the left operand: *text the column text (ending at TAB/DEL/0) in
// text form, else null; *value the cell value in value form, else undefined.
int evaluateRowFilterTermLeftOperand(const U_val& column, U_map* row, U_array* rowText, const char16_t** text,
                                     U_val* value);
// Ok and the item's value, with *text its name when it is a symbol (else null).
int evaluateRowFilterTermRightOperand(const U_val& item, const char16_t** text, U_val* value);
int comparableValue(const U_val& value, U_val* out);
bool rowIsInEditGroup(U_map* row, U_array* editGroup);
bool rowFilterUsesRowTexts(U_array* rowFilter);

// ---- Writing back and extraction ---------------------------------------
// The canonical lower-cased phrase of a row filter with its sort; with
// useDisplayNames the columns are named by their display names translated.
int newReconstructedFilterPhraseFromParts(U_array** out, U_array* rowFilter, U_array* sortKeys, U_array* sortReversals,
                                          U_array* columns, U_array* displayNames, U_map* translationTable,
                                          bool useDisplayNames);
int newExtractionFromRowFilterWithExtractables(U_array** extracted, U_array** remaining, U_array* rowFilter,
                                               U_array* extractableSymbols, U_array* extractableIndexes);
int removeCollidingExtractables(U_array* rowFilter, U_array* extractableSymbols, U_array* extractableIndexes);
int removeVacuousValueFilterTerms(U_array* rowFilter);
int appendFirstClauseTerms(U_array* rowFilter, U_array* other);

// ---- Column value filters ------------------------------------------
// value and the other texts: a value holding a text array or a wide text.
// Answers 1 without change when the first clause has no term for the column.
int toggleColumnValueFilter(U_array* rowFilter, K_filterValueReader* reader, U_symbol* columnKey, const U_val& value,
                            bool addValue, bool keepOthers);
int addTermValue(U_array* term, const U_val& value, K_filterValueReader* reader, uint32_t columnIndex, bool replaceAll);
int removeTermValue(U_array* term, uint32_t n, K_filterValueReader* reader, uint32_t columnIndex);
int setTermValue(U_array* term, uint32_t n, const U_val& value, K_filterValueReader* reader, uint32_t columnIndex);
int convertTermToTextForm(U_array* term, uint32_t columnIndex);
int convertTermToValueForm(U_array* term, K_filterValueReader* reader, uint32_t columnIndex);
int readNumericCellText(const char16_t* text, K_filterValueReader* reader, uint32_t columnIndex, U_val* out);
// Borrowed; null when the first clause has no term of the column.
U_array* findColumnTerm(U_array* rowFilter, U_symbol* columnSymbol, uint32_t columnIndex);
bool hasColumnTerm(U_array* rowFilter, U_symbol* columnSymbol, uint32_t columnIndex);
int findTermValue(uint32_t* out, U_array* term, const U_val& value, K_filterValueReader* reader, uint32_t columnIndex);
uint32_t numTermValues(U_array* term);
bool isTermValueAll(U_array* term, uint32_t n);
// *out (when given) and the result: a new text "all".
U_val newAllValue(U_val* out);
uint32_t numFirstClauseTerms(U_array* rowFilter);
U_symbol* columnSymbolOfFirstClauseTerm(uint32_t n, U_array* rowFilter, U_array* columns);
bool hasClauses(U_array* rowFilter);
// Codes 1-9 of the filter bar. *rowFilter may be null (a new one is made).
// The codes that remove the column's terms (2, 4, 6-9) build the new term
// first and answer 1, the row filter unchanged, when it cannot be built.
int modifyRowFilterForOperation(U_array** rowFilter, int code, uint32_t columnIndex, U_symbol* columnSymbol,
                                U_array* values, U_array* columns, K_filterValueReader* reader);
int appendColumnTermToFirstClause(U_array* rowFilter, U_symbol* columnSymbol, U_symbol* op, U_array* values,
                                  U_array* columns, K_filterValueReader* reader);
// Ok and a new term from the values (the first step of the append).
int newColumnTerm(U_array** out, U_symbol* columnSymbol, U_symbol* op, U_array* values, U_array* columns,
                  K_filterValueReader* reader);
int removeColumnTermsFromFirstClause(U_array* rowFilter, uint32_t columnIndex, U_symbol* columnSymbol,
                                     bool keepValueLists);
int newTermValueTexts(U_array** out, U_array* term, const char16_t* allText);
int newTermValuesPhrase(U_array** out, U_array* term, const char16_t* allText);

// ---- Built-in self-tests (k_filter_self_tests.cpp), drawn from the case table ----
int testEvaluateRowFilterTermLeftOperand();
int testEvaluateRowFilterTermRightOperand();
int testPassesValueFilter();
int testPassesRowFilterExpressionTerm();
int testPassesRowFilter();
int testComparableValue();
int testIsNonDashNonLeftParenthesisRowFilterOperator();
int testNewTermsFromRowFilterClause();
int testnewAddSpacesAroundOperators();
int testNewLexTokensAndTypesFromFilterPhrase();
int testParseUnknowns();
int testLexTokenSymbolFromEditableText();
int testParseQuotedStringsAndReplaceCommas();
int testRemoveVacuousValueFilterTerms();
int testNewReconstructedFilterPhraseFromParts();
int testFormattedRowFilter();
int testRemoveCollidingExtractables();
int testNewExtractionFromRowFilterWithExtractables();

}  // namespace K_filter
