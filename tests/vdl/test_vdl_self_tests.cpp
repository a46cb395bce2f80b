// The built-in self-tests of the description parser: registered under their
// catalogue names, and passing.
#include <catch.hpp>

#include "u/self_test_table.h"
#include "vdl/vdl_functions.h"
#include "vdl/vdl_parser.h"

TEST_CASE("the self-tests of the text functions pass", "[vdl_functions][self_test]") {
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
  checkSelfTests(table);
}

TEST_CASE("the self-tests of the parser object and the normaliser pass", "[vdl_parser][self_test]") {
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

TEST_CASE("the self-tests of the row, label and count rewrites pass", "[vdl_parser][self_test]") {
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
