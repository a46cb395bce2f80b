// Vdl_parser: the effect description parser. One object holds the effect
// vocabulary (the term dictionary read from app/vdl_props.txt), the settings
// taken from its SYSTEM_PROPERTIES, and the tables derived from it once when
// the dictionary is set; every operation on descriptions is a member. This
// header holds what is built so far: the vocabulary and its settings
// (vdl_parser.cpp), token properties and their merge
// (vdl_token_properties.cpp), the text normaliser (vdl_text_normaliser.cpp,
// vdl_text_rewrites.cpp), the row, label and count rewrites
// (vdl_row_rewrites.cpp), token lists and the measures, shots, shot parts and
// phrases read from them, and the effect builders of a clause's stars:
// launch entries, breaks, flashes, colours, tips, trails and star
// descriptions (the files named with each group below).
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
#include <optional>
#include <vector>

#include "u/value/u_val.h"
#include "vdl/vdl_launch_defs.h"
#include "vdl/vdl_parse.h"
#include "vdl/vdl_rows.h"
#include "vdl/vdl_shots.h"
#include "vdl/vdl_stars.h"
#include "vdl/vdl_timing.h"
#include "vdl/vdl_tokens.h"
#include "vdl/vdl_vocabulary.h"

class K_platformApi;

class Vdl_parser {
 public:
  // The parser of the vocabulary (shared, never changed); null gives the
  // empty vocabulary.
  explicit Vdl_parser(std::shared_ptr<const Vdl_vocabulary> vocabulary);
  ~Vdl_parser();
  Vdl_parser(const Vdl_parser&) = delete;
  Vdl_parser& operator=(const Vdl_parser&) = delete;

  // ---- The vocabulary (vdl_parser.cpp) ---------------------------------------------
  const Vdl_vocabulary& vocabulary() const { return *vocabulary_; }
  const std::shared_ptr<const Vdl_vocabulary>& sharedVocabulary() const { return vocabulary_; }
  // Replaces the vocabulary with a new one made of the dictionary (null gives
  // the empty vocabulary). Always 0.
  int setVdlProps(U_map* vdlProps);
  U_map* vdlProps() const { return vocabulary_->vdlProps(); }
  U_map* compoundTermTable() const { return vocabulary_->compoundTermTable(); }
  U_map* nominalColorTable() const { return vocabulary_->nominalColorTable(); }
  U_array* cakeTermList() const { return vocabulary_->cakeTermList(); }
  U_array* letterLabels() const { return vocabulary_->letterLabels(); }
  U_symbol* letterLabel(int index) const { return vocabulary_->letterLabel(index); }
  using SystemRecord = Vdl_vocabulary::SystemRecord;
  const U_val& systemRecord(SystemRecord which) const { return vocabulary_->systemRecord(which); }

  // The vocabulary's settings, each under its key's name.
#define VDL_INT_SETTING(name) \
  int32_t name() const { return vocabulary_->name(); }
#define VDL_REAL_SETTING(name) \
  double name() const { return vocabulary_->name(); }
#define VDL_SYMBOL_SETTING(name) \
  U_symbol* name() const { return vocabulary_->name(); }
#define VDL_LIST_SETTING(name) \
  U_array* name() const { return vocabulary_->name(); }
#define VDL_CURVE_SETTING(name) \
  U_array* name() const { return vocabulary_->name(); }
#include "vdl/vdl_vocabulary_settings.inc"
#undef VDL_INT_SETTING
#undef VDL_REAL_SETTING
#undef VDL_SYMBOL_SETTING
#undef VDL_LIST_SETTING
#undef VDL_CURVE_SETTING

  // ---- The whole parse (vdl_parser.cpp; the stages in vdl_parse.h) ------------------
  // The parse map of a description with the measurements the caller knows
  // (Vdl_parse::parse on this parser's vocabulary).
  U_val parse(const U_val& description, const U_val& inputParams) const;

  // ---- Term recognition (vdl_term_recognition.cpp) ----------------------------------
  // The words the parser cannot use, as the user typed them, each once, then
  // "(x)" for a shot label that no row uses or a row letter that no shot
  // labels; ready says the text is normalised already. A new list.
  U_val newUnrecognizedTokens(bool ready, const char16_t* text);
  // The token list without those words (when dropUnrecognized), lower case,
  // without slashes before the first row word.
  U_val newRecognizedTokens(bool ready, const char16_t* text, bool dropUnrecognized, bool translateLanguageTagged,
                            int translationMode);
  // Puts "wi" before a pistil named without a with-word, in place.
  void fixPistilWithoutWith(const U_val& tokens) const;
  bool describesStarColorOrExtra(const U_val& token) const;
  bool definesPetalShape(const U_val& token) const;
  // The symbol "(x)" of a tube label.
  static U_symbol* tubeLabelToken(char16_t letter);
  static void appendTubeLabelMismatches(const U_val& list, const U_val& labels, const U_val& rows);
  static void addTubeLabelTokens(U_map* typedForms, const U_val& rows);

  // ---- Composite descriptions and effect text (vdl_composite_text.cpp) ---------------
  // The lower-cased text holds a term whose impliesCake is true.
  bool descriptionImpliesCake(const char16_t* text) const;
  // Each tube-label letter the row descriptions name, once, in order of
  // first appearance; a new text.
  static U_val newTubeLabelLettersFromRowDescriptions(const U_val& rowDescriptions);
  // The index of the token that starts the row descriptions (a row word
  // that starts them, or a number before one); the length when none does.
  uint32_t rowDescriptionBoundary(const U_val& tokens) const;
  // Label letters a, b, ... for the parts (split at "+") of a list that
  // names none of its labels itself, in place. Always 0.
  int addTubeLabelsToParts(const U_val& tokens, const char16_t* labelLetters) const;
  // The letters no part carries go to unlabelled parts in turn, then to new
  // parts "+ x placeholder" before the rows, in place. Always 0.
  int addMissingTubeLabelParts(const U_val& tokens, const char16_t* labelLetters) const;
  // The readable text of a token list; with unitMarks "3 in" reads 3".
  static U_val newTextFromTokens(const U_val& tokens, bool englishWords, bool capitalise, bool unitMarks);

  // ---- Description facts (vdl_description_facts.cpp) --------------------------------
  // The term's property map; null for a token without one.
  U_map* termPropertyMap(const U_val& token) const;
  // The language most words name (english never counted; a tie goes to the
  // language counted first); english without any.
  U_symbol* languageGuessFromTokens(const U_val& tokens) const;
  // The first tip colour, else trail colour, else implied nominal colour,
  // else other, named in the language.
  U_symbol* colorFromTokens(const U_val& tokens, U_symbol* language) const;
  // The first subtype the words give, named in the language; else cake for
  // a cake part type and other for the rest.
  U_symbol* subtypeFromTokens(const U_val& tokens, U_symbol* language, U_symbol* partType) const;
  // The nominalDuration (seconds) the parse gives the description at the
  // caliber (metres) and height; 0 without one.
  double nominalDurationOfDescription(double caliber, const U_val& description, const U_val& height);

  // ---- Translation table and vocabulary checks (vdl_translation_table.cpp) ---------
  // The table for the people who keep the vocabulary: a header row (VDL,
  // the languages in the order met, video, notes) and a row of texts for
  // every base term and subtype, sorted by label. Logs every term that
  // breaks a rule between language, correction and reformulation terms (an
  // "ERROR" line each, counted into *errorCount when given) and builds the
  // table all the same.
  U_val newLanguageTranslationTableCsv(bool includeDoNotTranslateTerms, int* errorCount = nullptr) const;
  // Per cell undefined or {backgroundColor 0xRRGGBB}: filled video and notes
  // cells, and blank language cells from the third column on.
  static U_val newTranslationTableCellFormats(const U_val& table);
  int appendTranslationTableRows(const U_val& rowMap, const U_val& languages, const U_val& rows) const;
  void fillTranslationTableColumn(const U_val& rowMap, U_symbol* column) const;
  bool isDoNotTranslateTerm(U_symbol* term) const;
  // "wi" reads "with"; the literal-word markers between delimiters their
  // letters ("feu_litdapos_artifice" -> "feu_d'_artifice"). A new text.
  static U_val translationTableText(const char16_t* text);
  // Logs each property some translation has and the language term lacks;
  // the number logged. The other two answer the number of ERROR lines too.
  int checkLanguageTermProperties(const U_val& translations, U_map* properties, U_symbol* term,
                                  const std::vector<U_symbol*>& propertyList) const;

  // ---- Missing row numbers (vdl_missing_row_numbers.cpp) ----------------------------
  // The description text with a row word and number before every compact
  // row word of a cake or candle, and the row count made to match; a new
  // text array.
  U_array* newAddMissingRowNumbers(const char16_t* text) const;
  // The word the token stands for, following translation lists by their
  // first element; a cycle stops after kMaxTranslationPasses steps.
  U_val translatedWord(const U_val& token) const;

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
  static int testNewTokenList();
  static int testCompoundTokens();
  static int testConvertAndToAmpersand();
  static int testFixToTo();
  static int testFirstTokenWithProperty();
  static int testNewSplitOnTokensWithProperty();
  static int testSubstituteForTokensWithProperty();
  static int testNewExtractedPieceTokens();
  static int testExtractedQualifiedUintFromFront();
  static int testnewExtractedFixedSizeFromFront();
  static int testNominalShotCategoryFromShotTokens();
  static int testBlessShotDescLabels();
  static int testExtractLabelFromShotDesc();
  static int testNewPartsFromShotDesc();
  static int testNewShotComponents();
  static int testnewShotDescLabelsFromShotDescs();
  static int testProcessPhrases();
  static int testConvertCompoundColorsToSameColor();
  static int testFixFatSingletonReportPhrases();
  static int testFixSingletonReportClauses();
  static int testHoistTrailColorsAndExtras();
  static int testNumPrefixPhrases();
  static int testRemoveTipColorsAndExtras();
  static int testNewPhrasesFromClauseTokens();
  static int testBreakTypeFromClauseTokens();
  static int testStratumFromClauseTokens();
  static int testColorsFromTokens();
  static int testSingleTipColorFromTokens();
  static int testnewTrailTokensAndTipExtrasAndSmokeExtras();
  static int testTipPropertiesFromTokens();
  static int testPassiveTrailPropertiesFromTokens();
  static int testActiveTrailPropertiesFromTokens();
  static int testMoreLikelyHasTrailThanTip();
  static int testMissingColors();
  static int testTransitions();
  static int testShellOfShells();
  static int testCrossette();
  static int testCrackling();
  static int testNewRowDescriptionsFromPieceTokens();
  static int testNewEffectDefsAndEffectInstancesFromRows();
  static int testIfRisingIsFlower();
  static int testMinesAndBouquets();
  static int testTailAndPearl();
  static int testCakes();
  static int testCakeRows();
  static int testNumInstances();
  static int testDemuxColors();
  static int testShotAngles();
  static int testNewUnrecognizedTokens();
  static int testNewRecognizedTokens();
  static int testFixPistilWithoutWith();
  static int testnewAddMissingRowNumbers();
  static int testNewLanguageTranslationTableCsv();
  static int testNewReferencedLabelsFromRowDescriptions();

 private:
  std::shared_ptr<const Vdl_vocabulary> vocabulary_;
};

// The description holds a word that makes its devices a chain (any length,
// compared lower-cased).
bool descriptionImpliesChain(const char16_t* text);
// 0 and the n-th part (from 0) of a composite description split at "+",
// without a chain word; a large n gives the last part. 1 (out untouched)
// for an empty text or an empty part.
int nthCompositeDescriptionPart(U_symbol** out, int n, const char16_t* text);
