// Vdl_tokens: the first stage of the parser, from a description's text to
// its token list, and what the later stages ask of tokens. Token properties
// and their merge (vdl_tokens_properties.cpp), the text normaliser that
// turns a description into one line of words (vdl_tokens_normaliser.cpp)
// with its rewrites (vdl_tokens_text_rewrites.cpp) and the row, label and
// count rewrites (vdl_tokens_row_rewrites.cpp), the tokenizer and the
// queries of token lists (vdl_tokens_lists.cpp), and the token-list
// operations of the clause parsers (vdl_tokens_clauses.cpp). Every function
// reads the vocabulary it is given and changes nothing but the lists and
// buffers it is handed.
//
// Text rewrites work in place on a buffer whose capacity (in units,
// terminator included) the caller gives, never write past it, and answer 0
// (done, or nothing to do) or 1 (not applicable or no room, text unchanged)
// unless they say otherwise. UI thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include <initializer_list>

#include "u/value/u_val.h"
#include "vdl/vocabulary/vdl_vocabulary.h"

namespace Vdl_tokens {

// ---- Token properties (vdl_tokens_properties.cpp) -----------------------------------
// The record {product first firstToken tokens} of one term: the empty
// record when the dictionary holds no map under it.
U_val termProperties(const Vdl_vocabulary& vocab, U_symbol* term);
U_val newEmptyTokenListProperties();
// Earlier record, later record -> a new record: products multiplied, first
// values kept, token lists joined.
U_val mergeTokenListProperties(const U_val& earlier, const U_val& later);
// The record cut down to the keys given in each of its maps (product, first,
// firstToken; the values and the token list shared). Every key is merged on
// its own, so merges of cut records hold at those keys what merges of the
// whole records hold, and a reader of a few keys need not merge the rest.
U_val newRecordOfKeys(const U_val& record, std::initializer_list<U_symbol*> keys);
// Mode 1 multiplies numbers, mode 2 keeps the earlier value. Stops the
// program when one key holds a number (or a map) on one side and another
// kind on the other: the vocabulary check keeps that from happening.
U_val mergePropertyMaps(const U_val& earlier, const U_val& later, int mode);
constexpr int MergeProduct = 1;
constexpr int MergeFirst = 2;
U_val newNumericProperties(U_map* properties);
U_val newFirstTokenProperties(U_map* properties, U_symbol* term);
// The token-list properties record of the list (an array, or undefined for
// none): the terms' properties merged in text order; other tokens pass.
U_val computeTokenListProperties(const Vdl_vocabulary& vocab, const U_val& tokenList);

// ---- Text normalisation (vdl_tokens_normaliser.cpp, vdl_tokens_text_rewrites.cpp) ---
// The description as one line of blank-separated words ready for the value
// reader; a new text array. Never fails.
U_array* newReadyToReadString(const Vdl_vocabulary& vocab, bool keepSlashGroups, const char16_t* text,
                              bool markSingleLetters, bool lowerCase);
int convertLoneWToWithSlash(char16_t* buffer, size_t capacity);
int fixSlashAsterisk(char16_t* buffer, size_t capacity);
int convertMSlashMToMm(char16_t* buffer, size_t capacity);
// 1 when it rewrote, 0 when the letter stands alone nowhere.
int markLoneLetter(char16_t* buffer, size_t capacity, char16_t letter, const char16_t* marker);
int convertGreaterThanToTo(char16_t* buffer, size_t capacity);
int blessSlash(char16_t* out, size_t capacity, const char16_t* source);
int blessWithSlash(char16_t* out, size_t capacity, const char16_t* source);
int convertDecimalCommasToDots(char16_t* buffer, size_t capacity);
int fixProblematicDots(char16_t* buffer, size_t capacity);
int convertSecondsWordsToS(char16_t* buffer, size_t capacity);
// "w/" or "W/" starting the text or a word: the slash becomes "i". Always 0.
int convertWSlashToWi(char16_t* text);
int convertQuoteMarks(char16_t* buffer, size_t capacity);
int dropSecondsSuffixBeforePrefireWords(char16_t* buffer, size_t capacity);
int addSpacesAroundLetter(char16_t* buffer, size_t capacity, char16_t c);
int insertSpacesBetweenWordsAndDigits(char16_t* buffer, size_t capacity, const char16_t* word);

// ---- Row, label and count rewrites (vdl_tokens_row_rewrites.cpp) --------------------
// Writes the source with the default tube label "a/" put before bare
// firing-pattern codes of parenthesised groups, cut to capacity - 1
// units. 1 only for a capacity of 0.
int fixMissingTubeLabelsInRowDescriptions(char16_t* out, size_t capacity, const char16_t* source);
int bareFiringPatternCodePosition(const char16_t* group, size_t length, size_t* position);
int fixNByM(char16_t* buffer, size_t capacity);
int addShapeToSingletonLettersThatCouldOnlyBeShapes(char16_t* buffer, size_t capacity);
int fixFirstRowToken(char16_t* buffer, size_t capacity);
int addMissingPlusses(char16_t* buffer, size_t capacity);
// On the text array the value holds (any other value stops the program).
int convertCAndTAndLAndDToShotAndMtToM(const U_val& text);

// ---- Token lists (vdl_tokens_lists.cpp) ---------------------------------------------
// A token list is an array value of tokens in text order: symbols (words,
// multi-word terms joined with "_", "/", "+", "&"), numbers and bracketed
// property lists. A list argument that is not an array stops the program.
// The description's token list, a new array: normalised first unless ready,
// read, multi-word terms joined (swallowed words put into consumedWords
// when it is a map), translated, and-words and to-word runs rewritten. A
// text that does not read gives the empty list.
U_val newTokenList(const Vdl_vocabulary& vocab, bool ready, const char16_t* text, const U_val& consumedWords,
                   bool translateLanguageTagged, int translationMode);
// newTokenList in two steps, for callers that make several lists of one
// text: the text read and its multi-word terms joined (a new array), then
// the rest done to that list in place.
U_val newReadTokens(const Vdl_vocabulary& vocab, bool ready, const char16_t* text, const U_val& consumedWords);
void finishTokenList(const Vdl_vocabulary& vocab, const U_val& tokens, bool translateLanguageTagged,
                     int translationMode);
void compoundTokens(const Vdl_vocabulary& vocab, const U_val& tokens, U_map* consumedWords);
// Passes until one translates nothing; a vocabulary whose translations lead
// back to their start is cut off after kMaxTranslationPasses (or once the
// list outgrows kMaxTranslatedTokens) with one logged ERROR.
void translateTokens(const Vdl_vocabulary& vocab, const U_val& tokens, bool translateLanguageTagged,
                     int translationMode);
constexpr int kMaxTranslationPasses = 16;
constexpr uint32_t kMaxTranslatedTokens = 4096;
void convertAndToAmpersand(const Vdl_vocabulary& vocab, const U_val& tokens);
void fixToTo(const Vdl_vocabulary& vocab, const U_val& tokens);
// Terms default to the term dictionary.
bool tokenHasProperty(const Vdl_vocabulary& vocab, const U_val& token, U_symbol* property, U_map* terms = nullptr);
int tokenProperty(const Vdl_vocabulary& vocab, const U_val& token, U_symbol* property, U_val* out,
                  U_map* terms = nullptr);
U_symbol* firstTokenWithProperty(const Vdl_vocabulary& vocab, const U_val& tokens, U_symbol* property);
U_val firstTokenValWithProperty(const Vdl_vocabulary& vocab, const U_val& tokens, U_symbol* property);
bool hasTokenWithProperty(const Vdl_vocabulary& vocab, const U_val& tokens, U_symbol* property);
bool hasSoleRemainingTokensImplier(const Vdl_vocabulary& vocab, const U_val& tokens);
bool startsRowDescriptions(const Vdl_vocabulary& vocab, const U_val& token, bool soleImplier, const U_val& next);
U_val newSplitOnTokensWithProperty(const Vdl_vocabulary& vocab, const U_val& tokens, U_symbol* property);
int substituteForTokensWithProperty(const Vdl_vocabulary& vocab, const U_val& tokens, U_symbol* property,
                                    const U_val& value);
int extractTokenWithProperty(const Vdl_vocabulary& vocab, U_val* out, const U_val& tokens, U_symbol* property);

// ---- Token-list operations of the clause parsers (vdl_tokens_clauses.cpp) -----------
U_val newExtractedTokensWithProperty(const Vdl_vocabulary& vocab, const U_val& tokens, U_symbol* property);
int getFirstPropertyValue(const Vdl_vocabulary& vocab, U_val* out, const U_val& tokens, U_symbol* property);
U_val firstPropertyValue(const Vdl_vocabulary& vocab, const U_val& tokens, U_symbol* property);
int numPhrasesBeforeReport(const Vdl_vocabulary& vocab, const U_val& phrases, int start);
void convertCountedSalutes(const Vdl_vocabulary& vocab, const U_val& clauses);
bool clauseImpliesTrail(const Vdl_vocabulary& vocab, const U_val& clause);
void convertToTipColors(const Vdl_vocabulary& vocab, const U_val& phrases);
U_val newTipTrailAndReportTokens(const Vdl_vocabulary& vocab, const U_val& tokens);
// The clause (behind its prependPhrase, if any) cut at to-words.
U_val newPhrasesFromClauseTokens(const Vdl_vocabulary& vocab, const U_val& clause);

}  // namespace Vdl_tokens
