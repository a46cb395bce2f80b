// Vdl_parser: the effect description parser. One object holds the effect
// vocabulary (the term dictionary read from app/vdl_props.txt), the settings
// taken from its SYSTEM_PROPERTIES, and the tables derived from it once when
// the dictionary is set; every operation on descriptions is a member. This
// header holds what is built so far: the vocabulary and its settings
// (vdl_parser.cpp), token properties and their merge
// (vdl_token_properties.cpp), the text normaliser (vdl_text_normaliser.cpp,
// vdl_text_rewrites.cpp) and the row, label and count rewrites
// (vdl_row_rewrites.cpp).
//
// Invariants: the dictionary, settings and derived tables never change after
// setVdlProps; the curve tables and tailPhraseDefault are borrowed from the
// dictionary the parser holds. Text rewrites work in place on a buffer whose
// capacity (in units, terminator included) the caller gives, never write past
// it, and answer 0 (done, or nothing to do) or 1 (not applicable or no room,
// text unchanged) unless they say otherwise. UI thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "u/value/u_val.h"

class K_platformApi;
class U_valProvider;

class Vdl_parser {
 public:
  explicit Vdl_parser(std::shared_ptr<U_valProvider> provider);
  ~Vdl_parser();
  Vdl_parser(const Vdl_parser&) = delete;
  Vdl_parser& operator=(const Vdl_parser&) = delete;

  // ---- The vocabulary (vdl_parser.cpp) ---------------------------------------------
  // Drops the previous dictionary; with a map, derives the settings, the
  // compound-term table, the nominal-colour table, the cake-term list and the
  // six system records from it. Always 0.
  int setVdlProps(U_map* vdlProps);
  U_map* vdlProps() const { return vdlProps_.isMap() ? vdlProps_.getMapZ() : nullptr; }

  // First word of every multi-word term -> [tail term tail term ...], longest
  // tails first (a one-word tail a symbol, a longer one a list of words).
  // Logs keys that are not lower case. With a platform and a path, also
  // writes the unexpanded table there (a path under temp/ goes to the
  // per-user folder). A new map, not yet expanded.
  static U_map* newCompoundTermTable(K_platformApi* platform, U_map* vdlProps, const char16_t* path);
  // Each tail followed by its full term symbol, in place.
  static void expandCompoundTermTable(U_map* table);
  static U_symbol* compoundTermSymbol(U_symbol* firstWord, const U_val& tail);
  // Colour term -> {language localised-name ...}, and other -> {language word}.
  static U_map* newNominalColorTable(U_map* vdlProps);
  // The terms whose impliesCake is true, written with blanks, as symbols.
  static U_array* newCakeTermList(U_map* vdlProps);

  U_map* compoundTermTable() const { return mapOf(compoundTermTable_); }
  U_map* nominalColorTable() const { return mapOf(nominalColorTable_); }
  U_array* cakeTermList() const { return arrayOf(cakeTermList_); }
  U_array* letterLabels() const { return arrayOf(letterLabels_); }
  const std::shared_ptr<U_valProvider>& provider() const { return provider_; }

  // The six system records: the token-list properties of the one-term lists
  // SYSTEM_default ... SYSTEM_isCakeOrCandle; undefined until set.
  enum SystemRecord { SystemDefault, SystemIsShell, SystemIsFountain, SystemIsInclusionBreak,
                      SystemIsInducedTip, SystemIsCakeOrCandle, NumSystemRecords };
  const U_val& systemRecord(SystemRecord which) const { return systemRecords_[which]; }

  // The settings, each under its key's name.
#define VDL_INT_SETTING(name) int32_t name() const { return name##_; }
#define VDL_REAL_SETTING(name) double name() const { return name##_; }
#define VDL_SYMBOL_SETTING(name) U_symbol* name() const { return name##_; }
#define VDL_LIST_SETTING(name) U_array* name() const { return name##_; }
#define VDL_CURVE_SETTING(name) U_array* name() const { return name##_; }
#include "vdl/vdl_parser_settings.inc"
#undef VDL_INT_SETTING
#undef VDL_REAL_SETTING
#undef VDL_SYMBOL_SETTING
#undef VDL_LIST_SETTING
#undef VDL_CURVE_SETTING

  int32_t breakRandomTweakCounter_ = 0;

  // ---- Token properties (vdl_token_properties.cpp) ---------------------------------
  // The record {product first firstToken tokens} of one term: the empty
  // record when the dictionary holds no map under it.
  U_val termProperties(U_symbol* term) const;
  static U_val newEmptyTokenListProperties();
  // Earlier record, later record -> a new record: products multiplied, first
  // values kept, token lists joined.
  static U_val mergeTokenListProperties(const U_val& earlier, const U_val& later);
  // Mode 1 multiplies numbers, mode 2 keeps the earlier value. Stops the
  // program when one key holds a number (or a map) on one side and another
  // kind on the other: the vocabulary check keeps that from happening.
  static U_val mergePropertyMaps(const U_val& earlier, const U_val& later, int mode);
  static constexpr int MergeProduct = 1;
  static constexpr int MergeFirst = 2;
  static U_val newNumericProperties(U_map* properties);
  static U_val newFirstTokenProperties(U_map* properties, U_symbol* term);

  // ---- Text normalisation (vdl_text_normaliser.cpp, vdl_text_rewrites.cpp) --------
  // The description as one line of blank-separated words ready for the value
  // reader; a new text array. Never fails.
  U_array* newReadyToReadString(bool keepSlashGroups, const char16_t* text, bool markSingleLetters,
                                bool lowerCase);
  static int convertLoneWToWithSlash(char16_t* buffer, size_t capacity);
  static int fixSlashAsterisk(char16_t* buffer, size_t capacity);
  static int convertMSlashMToMm(char16_t* buffer, size_t capacity);
  // 1 when it rewrote, 0 when the letter stands alone nowhere.
  static int markLoneLetter(char16_t* buffer, size_t capacity, char16_t letter, const char16_t* marker);
  static int convertGreaterThanToTo(char16_t* buffer, size_t capacity);
  static int blessSlash(char16_t* out, size_t capacity, const char16_t* source);
  static int blessWithSlash(char16_t* out, size_t capacity, const char16_t* source);
  static int convertDecimalCommasToDots(char16_t* buffer, size_t capacity);
  static int fixProblematicDots(char16_t* buffer, size_t capacity);
  static int convertSecondsWordsToS(char16_t* buffer, size_t capacity);
  // "w/" or "W/" starting the text or a word: the slash becomes "i". Always 0.
  static int convertWSlashToWi(char16_t* text);
  static int convertQuoteMarks(char16_t* buffer, size_t capacity);
  static int dropSecondsSuffixBeforePrefireWords(char16_t* buffer, size_t capacity);
  static int addSpacesAroundLetter(char16_t* buffer, size_t capacity, char16_t c);
  static int insertSpacesBetweenWordsAndDigits(char16_t* buffer, size_t capacity, const char16_t* word);

  // ---- Row, label and count rewrites (vdl_row_rewrites.cpp) ------------------------
  // Writes the source with the default tube label "a/" put before bare
  // firing-pattern codes of parenthesised groups, cut to capacity - 1
  // units. 1 only for a capacity of 0.
  static int fixMissingTubeLabelsInRowDescriptions(char16_t* out, size_t capacity, const char16_t* source);
  static int bareFiringPatternCodePosition(const char16_t* group, size_t length, size_t* position);
  static int fixNByM(char16_t* buffer, size_t capacity);
  static int addShapeToSingletonLettersThatCouldOnlyBeShapes(char16_t* buffer, size_t capacity);
  static int fixFirstRowToken(char16_t* buffer, size_t capacity);
  static int addMissingPlusses(char16_t* buffer, size_t capacity);
  // On the text array the value holds (any other value stops the program).
  static int convertCAndTAndLAndDToShotAndMtToM(const U_val& text);

  // ---- Built-in self-tests (vdl_parser_self_tests.cpp, vdl_text_self_tests.cpp,
  //      vdl_row_rewrites_self_tests.cpp) ---------------------------------------------
  static int testMin();
  static int testNewReadyToReadString();
  static int testBlessSlash();
  static int testConvertGreaterThanToTo();
  static int testFixProblematicDots();
  static int testAddSpacesAroundLetter();
  static int testInsertSpacesBetweenWordsAndDigits();
  static int testFixSlashAsterisk();
  static int testFixMissingTubeLabelsInRowDescriptions();
  static int testFixNByM();
  static int testAddShapeToSingletonLettersThatCouldOnlyBeShapes();
  static int testFixFirstRowToken();
  static int testAddMissingPlusses();
  static int testConvertCAndTAndLAndDToShotAndMtToM();

 private:
  static U_map* mapOf(const U_val& v) { return v.isMap() ? v.getMapZ() : nullptr; }
  static U_array* arrayOf(const U_val& v) { return v.isArray() ? v.getArrayZ() : nullptr; }
  void readSettings(U_map* systemProperties);
  void readCurveTables(U_map* systemProperties);

  std::shared_ptr<U_valProvider> provider_;
  U_val vdlProps_;
  U_val letterLabels_;
  U_val compoundTermTable_;
  U_val nominalColorTable_;
  U_val cakeTermList_;
  U_val systemRecords_[NumSystemRecords];

#define VDL_INT_SETTING(name) int32_t name##_ = 0;
#define VDL_REAL_SETTING(name) double name##_ = 0;
#define VDL_SYMBOL_SETTING(name) U_symbol* name##_ = nullptr;
#define VDL_LIST_SETTING(name) U_array* name##_ = nullptr;
#define VDL_CURVE_SETTING(name) U_array* name##_ = nullptr;
#include "vdl/vdl_parser_settings.inc"
#undef VDL_INT_SETTING
#undef VDL_REAL_SETTING
#undef VDL_SYMBOL_SETTING
#undef VDL_LIST_SETTING
#undef VDL_CURVE_SETTING
};

// The token-list properties record of the list (an array, or undefined for
// none): the terms' properties merged in text order; other tokens pass.
U_val computeTokenListProperties(const Vdl_parser* parser, const U_val& tokenList);
