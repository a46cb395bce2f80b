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
#include "vdl/vdl_descriptions.h"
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

  // ---- Built-in self-tests (vdl_parser_*self_tests.cpp) ----------------------------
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
