// Vdl_parser: the effect description parser's handle. It holds one
// vocabulary (vdl_vocabulary.h: the term dictionary of app/vdl_props.txt, its
// settings and derived tables), shared and never changed, and answers the
// whole parse on it; everything else is in the stages, namespaces of free
// functions that take the vocabulary (const Vdl_vocabulary&) they read. A
// description's text reaches its parse map through them in this order:
//   vdl_tokens.h        normaliser, rewrites, tokenizer, token properties
//   vdl_shots.h         piece tokens and measurements, shot parts, phrases
//   vdl_stars.h         breaks, flashes, tips, trails, star descriptions, records
//   vdl_launch_defs.h   clause parsers and launch definitions
//   vdl_rows.h          row clauses, firing patterns, the multi-shot layout
//   vdl_timing.h        single shots, chains and the piece timing
//   vdl_parse.h         the whole parse, blobs, editor nodes, item info
// Beside them vdl_descriptions.h (unrecognised words, composite parts, effect
// text, language, colour and subtype of a description) and
// vdl_translation_table.h. The builder (vdl_builder.h) loads the vocabulary
// through a platform and makes parsers.
//
// Invariants: the parser's vocabulary is never null (the empty one when none
// was given) and never changes; setVdlProps puts a new one in its place, so
// whoever holds the old one keeps it. A parse keeps its own count of sphere
// breaks: equal inputs give equal parse maps. The built-in self-tests of
// every stage stay members here, registered by name (src/u/data/
// self_tests.txt). UI thread only.
#pragma once

#include <memory>

#include "u/value/u_val.h"
#include "vdl/vocabulary/vdl_vocabulary.h"

class Vdl_parser {
 public:
  // The parser of the vocabulary (shared, never changed); null gives the
  // empty vocabulary.
  explicit Vdl_parser(std::shared_ptr<const Vdl_vocabulary> vocabulary);
  ~Vdl_parser();
  Vdl_parser(const Vdl_parser&) = delete;
  Vdl_parser& operator=(const Vdl_parser&) = delete;

  // ---- The vocabulary (vdl_parser.cpp) ----------------------------------------------
  const Vdl_vocabulary& vocabulary() const { return *vocabulary_; }
  // The same vocabulary, for a holder that keeps it beyond this parser.
  const std::shared_ptr<const Vdl_vocabulary>& sharedVocabulary() const { return vocabulary_; }
  // Replaces the vocabulary with a new one made of the dictionary (null gives
  // the empty vocabulary). Always 0.
  int setVdlProps(U_map* vdlProps);

  // ---- The whole parse (vdl_parser.cpp; the stages in vdl_parse.h) ------------------
  // The parse map of a description with the measurements the caller knows
  // (Vdl_parse::parse on this parser's vocabulary).
  U_val parse(const U_val& description, const U_val& inputParams) const;

  // ---- Built-in self-tests (vdl_parser_*self_tests.cpp) -----------------------------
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
