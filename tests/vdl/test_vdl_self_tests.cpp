// The built-in self-tests of the description parser: registered under their
// catalogue names, and passing.
#include <catch.hpp>

#include "u/self_test_table.h"
#include "vdl/vdl_functions.h"
#include "vdl/vdl_parser.h"

// The same entry type takes functions of Vdl_functions here and of Vdl_parser in the cases that
// follow. An entry holds no object to call them on, so a self-test has to be callable without one.
TEST_CASE("the self-tests of the text functions pass", "[vdl_functions][self_test]") {
  // Each entry pairs a catalogue name with the address of the function. The name is typed by hand,
  // with the class in front and empty parentheses at the end, and the compiler does not tie it to
  // the address. An entry copied from its neighbour with only one half changed still builds, so
  // change both halves together.
  const SelfTestEntry table[] = {
      {u"Vdl_functions::testConvertCSlashAndSlashCAndSlashWToWSlash()",
       &Vdl_functions::testConvertCSlashAndSlashCAndSlashWToWSlash},
      {u"Vdl_functions::testMightContainSingletonLetterInShapePhrase()",
       &Vdl_functions::testMightContainSingletonLetterInShapePhrase},
      {u"Vdl_functions::testReplaceSingletonAsciiLettersNotFollowingDigits()",
       &Vdl_functions::testReplaceSingletonAsciiLettersNotFollowingDigits},
      {u"Vdl_functions::testReplaceWcharBetweenSingleLetterNotFollowingDigitsAndCaseInsensitiveWord()",
       &Vdl_functions::testReplaceWcharBetweenSingleLetterNotFollowingDigitsAndCaseInsensitiveWord},
  };
  // No count goes along with the table, so adding an entry above needs no second change here.
  checkSelfTests(table);
}

// The tag [self_test] selects all the cases of this kind at once. Adding [vdl_parser] leaves out
// the text functions above, which carry [vdl_functions] instead. A new case needs both of its tags
// to be found by these filters.
TEST_CASE("the self-tests of the parser object and the normaliser pass", "[vdl_parser][self_test]") {
  // The table is local and constant, as in the other cases. The cases share no data through this
  // file, so each can be run alone by its title.
  const SelfTestEntry table[] = {
      {u"Vdl_parser::testMin()", &Vdl_parser::testMin},
      {u"Vdl_parser::testNewReadyToReadString()", &Vdl_parser::testNewReadyToReadString},
      {u"Vdl_parser::testBlessSlash()", &Vdl_parser::testBlessSlash},
      {u"Vdl_parser::testConvertGreaterThanToTo()", &Vdl_parser::testConvertGreaterThanToTo},
      {u"Vdl_parser::testFixProblematicDots()", &Vdl_parser::testFixProblematicDots},
      {u"Vdl_parser::testAddSpacesAroundLetter()", &Vdl_parser::testAddSpacesAroundLetter},
      {u"Vdl_parser::testInsertSpacesBetweenWordsAndDigits()", &Vdl_parser::testInsertSpacesBetweenWordsAndDigits},
      {u"Vdl_parser::testFixSlashAsterisk()", &Vdl_parser::testFixSlashAsterisk},
  };
  checkSelfTests(table);
}

// Catch refuses to start when two cases have the same name and tags. A group copied from this one
// therefore needs a title of its own before anything runs.
TEST_CASE("the self-tests of the row, label and count rewrites pass", "[vdl_parser][self_test]") {
  // Removing or renaming one of these functions breaks the build here, because its address is
  // taken. The text beside it can go stale without any such warning.
  const SelfTestEntry table[] = {
      {u"Vdl_parser::testFixMissingTubeLabelsInRowDescriptions()",
       &Vdl_parser::testFixMissingTubeLabelsInRowDescriptions},
      {u"Vdl_parser::testFixNByM()", &Vdl_parser::testFixNByM},
      {u"Vdl_parser::testAddShapeToSingletonLettersThatCouldOnlyBeShapes()",
       &Vdl_parser::testAddShapeToSingletonLettersThatCouldOnlyBeShapes},
      {u"Vdl_parser::testFixFirstRowToken()", &Vdl_parser::testFixFirstRowToken},
      {u"Vdl_parser::testAddMissingPlusses()", &Vdl_parser::testAddMissingPlusses},
      {u"Vdl_parser::testConvertCAndTAndLAndDToShotAndMtToM()", &Vdl_parser::testConvertCAndTAndLAndDToShotAndMtToM},
  };
  checkSelfTests(table);
}

// Splitting the self-tests into cases by subject lets Catch report each subject separately, and a
// failure that ends one case does not keep the next from running.
TEST_CASE("the self-tests of token lists and piece tokens pass", "[vdl_parser][self_test]") {
  // One entry has a lower-case n after "test", as its function does. Names are case-sensitive on
  // both sides, so the spelling has to be carried over and not evened out.
  const SelfTestEntry table[] = {
      {u"Vdl_parser::testNewTokenList()", &Vdl_parser::testNewTokenList},
      {u"Vdl_parser::testCompoundTokens()", &Vdl_parser::testCompoundTokens},
      {u"Vdl_parser::testConvertAndToAmpersand()", &Vdl_parser::testConvertAndToAmpersand},
      {u"Vdl_parser::testFixToTo()", &Vdl_parser::testFixToTo},
      {u"Vdl_parser::testFirstTokenWithProperty()", &Vdl_parser::testFirstTokenWithProperty},
      {u"Vdl_parser::testNewSplitOnTokensWithProperty()", &Vdl_parser::testNewSplitOnTokensWithProperty},
      {u"Vdl_parser::testSubstituteForTokensWithProperty()", &Vdl_parser::testSubstituteForTokensWithProperty},
      {u"Vdl_parser::testNewExtractedPieceTokens()", &Vdl_parser::testNewExtractedPieceTokens},
      {u"Vdl_parser::testExtractedQualifiedUintFromFront()", &Vdl_parser::testExtractedQualifiedUintFromFront},
      {u"Vdl_parser::testnewExtractedFixedSizeFromFront()", &Vdl_parser::testnewExtractedFixedSizeFromFront},
      {u"Vdl_parser::testNewPhrasesFromClauseTokens()", &Vdl_parser::testNewPhrasesFromClauseTokens},
  };
  checkSelfTests(table);
}

// A self-test belongs to a case only through its entry in the table. Moving it to another subject
// means moving the whole entry, and leaving it in both tables would run it twice.
TEST_CASE("the self-tests of shot categories, labels and parts pass", "[vdl_parser][self_test]") {
  // The last entry again has the lower-case n of its function, unlike the five before it.
  const SelfTestEntry table[] = {
      {u"Vdl_parser::testNominalShotCategoryFromShotTokens()", &Vdl_parser::testNominalShotCategoryFromShotTokens},
      {u"Vdl_parser::testBlessShotDescLabels()", &Vdl_parser::testBlessShotDescLabels},
      {u"Vdl_parser::testExtractLabelFromShotDesc()", &Vdl_parser::testExtractLabelFromShotDesc},
      {u"Vdl_parser::testNewPartsFromShotDesc()", &Vdl_parser::testNewPartsFromShotDesc},
      {u"Vdl_parser::testNewShotComponents()", &Vdl_parser::testNewShotComponents},
      {u"Vdl_parser::testnewShotDescLabelsFromShotDescs()", &Vdl_parser::testnewShotDescLabelsFromShotDescs},
  };
  checkSelfTests(table);
}

// A self-test that is written but not entered in a table is not run from this file, and nothing
// here reports the gap. Add the entry together with the function.
TEST_CASE("the self-tests of phrases pass", "[vdl_parser][self_test]") {
  const SelfTestEntry table[] = {
      {u"Vdl_parser::testProcessPhrases()", &Vdl_parser::testProcessPhrases},
      {u"Vdl_parser::testConvertCompoundColorsToSameColor()", &Vdl_parser::testConvertCompoundColorsToSameColor},
      {u"Vdl_parser::testFixFatSingletonReportPhrases()", &Vdl_parser::testFixFatSingletonReportPhrases},
      {u"Vdl_parser::testFixSingletonReportClauses()", &Vdl_parser::testFixSingletonReportClauses},
      {u"Vdl_parser::testHoistTrailColorsAndExtras()", &Vdl_parser::testHoistTrailColorsAndExtras},
      {u"Vdl_parser::testNumPrefixPhrases()", &Vdl_parser::testNumPrefixPhrases},
      {u"Vdl_parser::testRemoveTipColorsAndExtras()", &Vdl_parser::testRemoveTipColorsAndExtras},
  };
  checkSelfTests(table);
}

// This is the longest table and its title covers several subjects, so the title of a failed case
// says little. The name in the entry is what tells these self-tests apart.
TEST_CASE("the self-tests of breaks, colours, tips, trails and star descriptions pass", "[vdl_parser][self_test]") {
  const SelfTestEntry table[] = {
      {u"Vdl_parser::testBreakTypeFromClauseTokens()", &Vdl_parser::testBreakTypeFromClauseTokens},
      {u"Vdl_parser::testStratumFromClauseTokens()", &Vdl_parser::testStratumFromClauseTokens},
      {u"Vdl_parser::testCrackling()", &Vdl_parser::testCrackling},
      {u"Vdl_parser::testColorsFromTokens()", &Vdl_parser::testColorsFromTokens},
      {u"Vdl_parser::testSingleTipColorFromTokens()", &Vdl_parser::testSingleTipColorFromTokens},
      {u"Vdl_parser::testnewTrailTokensAndTipExtrasAndSmokeExtras()",
       &Vdl_parser::testnewTrailTokensAndTipExtrasAndSmokeExtras},
      {u"Vdl_parser::testMissingColors()", &Vdl_parser::testMissingColors},
      {u"Vdl_parser::testMoreLikelyHasTrailThanTip()", &Vdl_parser::testMoreLikelyHasTrailThanTip},
      {u"Vdl_parser::testTipPropertiesFromTokens()", &Vdl_parser::testTipPropertiesFromTokens},
      {u"Vdl_parser::testPassiveTrailPropertiesFromTokens()", &Vdl_parser::testPassiveTrailPropertiesFromTokens},
      {u"Vdl_parser::testActiveTrailPropertiesFromTokens()", &Vdl_parser::testActiveTrailPropertiesFromTokens},
      {u"Vdl_parser::testTransitions()", &Vdl_parser::testTransitions},
      {u"Vdl_parser::testShellOfShells()", &Vdl_parser::testShellOfShells},
      {u"Vdl_parser::testCrossette()", &Vdl_parser::testCrossette},
  };
  checkSelfTests(table);
}

// Vdl_rows has functions with the names found in the first two entries, and the cases tagged
// [vdl_rows] and [vdl_multi_shot] call those directly on small vocabularies. After a change to the
// row code, run those tags as well as this case.
TEST_CASE("the self-tests of rows and launch definitions pass", "[vdl_parser][self_test]") {
  const SelfTestEntry table[] = {
      {u"Vdl_parser::testNewRowDescriptionsFromPieceTokens()", &Vdl_parser::testNewRowDescriptionsFromPieceTokens},
      {u"Vdl_parser::testNewEffectDefsAndEffectInstancesFromRows()",
       &Vdl_parser::testNewEffectDefsAndEffectInstancesFromRows},
      {u"Vdl_parser::testIfRisingIsFlower()", &Vdl_parser::testIfRisingIsFlower},
      {u"Vdl_parser::testMinesAndBouquets()", &Vdl_parser::testMinesAndBouquets},
      {u"Vdl_parser::testTailAndPearl()", &Vdl_parser::testTailAndPearl},
  };
  checkSelfTests(table);
}

// Besides the built-in self-tests run here, the cases tagged [partFields] also run whole parses,
// but they compare two results of the parser with each other. A change that alters both results
// alike does not show up there.
TEST_CASE("the self-tests of whole parses pass", "[vdl_parser][self_test]") {
  const SelfTestEntry table[] = {
      {u"Vdl_parser::testCakes()", &Vdl_parser::testCakes},
      {u"Vdl_parser::testCakeRows()", &Vdl_parser::testCakeRows},
      {u"Vdl_parser::testNumInstances()", &Vdl_parser::testNumInstances},
      {u"Vdl_parser::testDemuxColors()", &Vdl_parser::testDemuxColors},
      {u"Vdl_parser::testShotAngles()", &Vdl_parser::testShotAngles},
  };
  checkSelfTests(table);
}

// The title names only two of the subjects. The table also takes in row labels and the language
// table, so look here for those too before adding a new case.
TEST_CASE("the self-tests of term recognition and missing row numbers pass", "[vdl_parser][self_test]") {
  const SelfTestEntry table[] = {
      {u"Vdl_parser::testNewUnrecognizedTokens()", &Vdl_parser::testNewUnrecognizedTokens},
      {u"Vdl_parser::testNewRecognizedTokens()", &Vdl_parser::testNewRecognizedTokens},
      {u"Vdl_parser::testFixPistilWithoutWith()", &Vdl_parser::testFixPistilWithoutWith},
      {u"Vdl_parser::testnewAddMissingRowNumbers()", &Vdl_parser::testnewAddMissingRowNumbers},
      {u"Vdl_parser::testNewReferencedLabelsFromRowDescriptions()",
       &Vdl_parser::testNewReferencedLabelsFromRowDescriptions},
      {u"Vdl_parser::testNewLanguageTranslationTableCsv()", &Vdl_parser::testNewLanguageTranslationTableCsv},
  };
  checkSelfTests(table);
}
