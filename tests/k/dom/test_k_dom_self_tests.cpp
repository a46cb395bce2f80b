// The document model's built-in self-tests: each is registered under its
// catalogue name and passes.
#include <catch.hpp>

#include "k/dom/k_dom_api.h"
#include "k/dom/k_null_window.h"
#include "k/dom/k_platform_script_functions.h"
#include "k/platform/k_platform_api.h"
#include "u/self_test_table.h"

// Runs self-tests that are built into the program's own classes, so that they report through
// Catch. Apart from the last case, each one lists its tests in a table of printed name and
// function and hands the table to checkSelfTests. The cases share no state and pass no fixture, so
// a self-test has to create whatever platform or document it needs. The Catch tags split the list
// by area, which lets one area be run alone.
TEST_CASE("Built-in self-test of the headless platform's printers", "[selfTests][dom]") {
  // The text is the catalogue name and need not match the class that holds the function: here the
  // name says K_nullPlatform while the function is in K_nullWindowSelfTests.
  static const SelfTestEntry kTests[] = {
      {u"K_nullPlatform::testPrinterWindow()", &K_nullWindowSelfTests::testPrinterWindow},
  };
  // The table is passed as a whole with no separate count, so a new row is all it takes to run
  // another test.
  checkSelfTests(kTests);
}

TEST_CASE("Built-in self-tests of the document model", "[selfTests][dom]") {
  // The compiler checks the function of each row but not the text beside it. After renaming, say,
  // testBasics, the build fails until the pointer is changed, while an outdated string would go
  // unnoticed by it.
  static const SelfTestEntry kTests[] = {
      {u"K_domApi::testBasics()", &K_domApi::testBasics},
      {u"K_domApi::testRemoveChild()", &K_domApi::testRemoveChild},
      {u"K_domApi::testReplaceChild()", &K_domApi::testReplaceChild},
      {u"K_domApi::testNoLeaks()", &K_domApi::testNoLeaks},
      {u"K_domApi::testRoundedToNearestPixel()", &K_domApi::testRoundedToNearestPixel},
      {u"K_domApi::testNewDefaultKml()", &K_domApi::testNewDefaultKml},
      {u"K_domApi::testNumCodePointsFittingInMeasure()", &K_domApi::testNumCodePointsFittingInMeasure},
      {u"K_domApi::testStyleRuleBasics()", &K_domApi::testStyleRuleBasics},
      {u"K_domApi::testStyleRuleMacros()", &K_domApi::testStyleRuleMacros},
      {u"K_domApi::testStyleRuleScope()", &K_domApi::testStyleRuleScope},
      {u"K_domApi::testStyleRuleFilterSequence()", &K_domApi::testStyleRuleFilterSequence},
      {u"K_domApi::testStyleRuleFunctionTrOdd()", &K_domApi::testStyleRuleFunctionTrOdd},
      {u"K_domApi::testCompoundStyleRules()", &K_domApi::testCompoundStyleRules},
      {u"K_domApi::testLooksLikeStyleRules()", &K_domApi::testLooksLikeStyleRules},
  };
  checkSelfTests(kTests);
}

// Tagged [layout], as is the table case below, so a filter on that tag runs both, while
// [selfTests] takes in every case here.
TEST_CASE("Built-in self-tests of layout and painting", "[selfTests][dom][layout]") {
  // Some rows wrap onto a second line but remain one entry: a name and its function must stay
  // together inside one pair of braces. All rows belong to a single Catch case, so tags cannot
  // pick out one of them.
  static const SelfTestEntry kTests[] = {
      {u"K_domApi::testBoxSizingBorderBox()", &K_domApi::testBoxSizingBorderBox},
      {u"K_domApi::testBoxSizingContentBox()", &K_domApi::testBoxSizingContentBox},
      {u"K_domApi::testHelloWorld()", &K_domApi::testHelloWorld},
      {u"K_domApi::testNestedDivs()", &K_domApi::testNestedDivs},
      {u"K_domApi::testCollapsingMargins()", &K_domApi::testCollapsingMargins},
      {u"K_domApi::testCollapsingMarginsThrough()", &K_domApi::testCollapsingMarginsThrough},
      {u"K_domApi::testBorderPreventingCollapsingMargins()", &K_domApi::testBorderPreventingCollapsingMargins},
      {u"K_domApi::testTelescopedCollapsingMargins()", &K_domApi::testTelescopedCollapsingMargins},
      {u"K_domApi::testNestedMargins()", &K_domApi::testNestedMargins},
      {u"K_domApi::testDisplayInline()", &K_domApi::testDisplayInline},
      {u"K_domApi::testBaselineAlignment()", &K_domApi::testBaselineAlignment},
      {u"K_domApi::testLineWrapping()", &K_domApi::testLineWrapping},
      {u"K_domApi::testFlowWhitespaceString()", &K_domApi::testFlowWhitespaceString},
      {u"K_domApi::testFlowTextIntoNarrowBox()", &K_domApi::testFlowTextIntoNarrowBox},
      {u"K_domApi::testFlowTextAfterWhitespaceIntoNarrowBox()", &K_domApi::testFlowTextAfterWhitespaceIntoNarrowBox},
      {u"K_domApi::testTextOverflow()", &K_domApi::testTextOverflow},
      {u"K_domApi::testTextOverflowWithWhitespaceString()", &K_domApi::testTextOverflowWithWhitespaceString},
      {u"K_domApi::testTextOverflowWithNonWhitespace()", &K_domApi::testTextOverflowWithNonWhitespace},
      {u"K_domApi::testInlineBorders()", &K_domApi::testInlineBorders},
      {u"K_domApi::testSnakingInlineBorders()", &K_domApi::testSnakingInlineBorders},
      {u"K_domApi::testReferenceDocumentWidePage()", &K_domApi::testReferenceDocumentWidePage},
      {u"K_domApi::testReferenceDocumentNarrowPage()", &K_domApi::testReferenceDocumentNarrowPage},
      {u"K_domApi::testCanvasBasics()", &K_domApi::testCanvasBasics},
      {u"K_domApi::testInlineBlockVerticalAlignBottom()", &K_domApi::testInlineBlockVerticalAlignBottom},
      {u"K_domApi::testInlineBlockWideBordersVerticalAlignBaseline()",
       &K_domApi::testInlineBlockWideBordersVerticalAlignBaseline},
      {u"K_domApi::testInlineBlockThinBordersVerticalAlignBaseline()",
       &K_domApi::testInlineBlockThinBordersVerticalAlignBaseline},
      {u"K_domApi::testNestedInlineBlockMarginBorderPaddingInFlowLinesVerticalAlignBaseline()",
       &K_domApi::testNestedInlineBlockMarginBorderPaddingInFlowLinesVerticalAlignBaseline},
      {u"K_domApi::testInlineBlockMarginBorderPaddingNoInFlowLinesVerticalAlignBaseline()",
       &K_domApi::testInlineBlockMarginBorderPaddingNoInFlowLinesVerticalAlignBaseline},
      {u"K_domApi::testVerticalAlignMiddleSpans()", &K_domApi::testVerticalAlignMiddleSpans},
      {u"K_domApi::testInlineBlockMultipleLinesVerticalAlignBaseline()",
       &K_domApi::testInlineBlockMultipleLinesVerticalAlignBaseline},
      {u"K_domApi::testInlineBlockVerticalAlignTop()", &K_domApi::testInlineBlockVerticalAlignTop},
      {u"K_domApi::testInlineBlockVerticalAlignMiddle()", &K_domApi::testInlineBlockVerticalAlignMiddle},
      {u"K_domApi::testVerticalAlignmentOfTextChildrenOfDivs()", &K_domApi::testVerticalAlignmentOfTextChildrenOfDivs},
      {u"K_domApi::testVerticalAlignmentWithUnevenlySplitLeading()",
       &K_domApi::testVerticalAlignmentWithUnevenlySplitLeading},
      {u"K_domApi::testInlineBlockColumns()", &K_domApi::testInlineBlockColumns},
      {u"K_domApi::testInlineBlockFractionalColumns()", &K_domApi::testInlineBlockFractionalColumns},
      {u"K_domApi::testInlineBlockCalculatedHeight()", &K_domApi::testInlineBlockCalculatedHeight},
      {u"K_domApi::testBackgroundImage()", &K_domApi::testBackgroundImage},
      {u"K_domApi::testBackgroundImageInlineKvg()", &K_domApi::testBackgroundImageInlineKvg},
      {u"K_domApi::testBorderSizeThin()", &K_domApi::testBorderSizeThin},
      {u"K_domApi::testWordWrap()", &K_domApi::testWordWrap},
      {u"K_domApi::testLeadingWhitespace()", &K_domApi::testLeadingWhitespace},
      {u"K_domApi::testMarginBox()", &K_domApi::testMarginBox},
      {u"K_domApi::testTextAlignRight()", &K_domApi::testTextAlignRight},
      {u"K_domApi::testTextAlignCenter()", &K_domApi::testTextAlignCenter},
      {u"K_domApi::testTextAlignRightMultipleSpans()", &K_domApi::testTextAlignRightMultipleSpans},
      {u"K_domApi::testInlineBlockOverflow()", &K_domApi::testInlineBlockOverflow},
      {u"K_domApi::testTripleBufferingBasics()", &K_domApi::testTripleBufferingBasics},
      {u"K_domApi::testTripleBufferingCopyChildOfMovedParent()", &K_domApi::testTripleBufferingCopyChildOfMovedParent},
      {u"K_domApi::testTripleBufferingLeaveAsIs()", &K_domApi::testTripleBufferingLeaveAsIs},
  };
  checkSelfTests(kTests);
}

// The additional [table] tag allows table layout to be run without the longer list above.
TEST_CASE("Built-in self-tests of table layout", "[selfTests][dom][layout][table]") {
  // One cell and two rows are each listed for separated and for collapsed borders, so a change to
  // either border model has a counterpart to compare with. The table without rows is listed for
  // separated borders only.
  static const SelfTestEntry kTests[] = {
      {u"K_domApi::testTableZeroRowsSeparated()", &K_domApi::testTableZeroRowsSeparated},
      {u"K_domApi::testTableOneCellSeparated()", &K_domApi::testTableOneCellSeparated},
      {u"K_domApi::testTableTwoRowsSeparated()", &K_domApi::testTableTwoRowsSeparated},
      {u"K_domApi::testTableTwoRowsSeparatedDifferentBorders()", &K_domApi::testTableTwoRowsSeparatedDifferentBorders},
      {u"K_domApi::testTableOneCellCollapsed()", &K_domApi::testTableOneCellCollapsed},
      {u"K_domApi::testTableTwoRowsCollapsed()", &K_domApi::testTableTwoRowsCollapsed},
      {u"K_domApi::testTablePrpBorders()", &K_domApi::testTablePrpBorders},
      {u"K_domApi::testTableBorderStyleDominance()", &K_domApi::testTableBorderStyleDominance},
      {u"K_domApi::testTableBorderSizeDominance()", &K_domApi::testTableBorderSizeDominance},
      {u"K_domApi::testTableBorderSizeFromDominantStyle()", &K_domApi::testTableBorderSizeFromDominantStyle},
      {u"K_domApi::testTableKss()", &K_domApi::testTableKss},
      {u"K_domApi::testInlineTable()", &K_domApi::testInlineTable},
  };
  checkSelfTests(kTests);
}

// Cases in test_k_dom_focus.cpp carry the [input] tag too, so a filter on it picks up both groups
// when they are built into one program.
TEST_CASE("Built-in self-tests of input to documents", "[selfTests][dom][input]") {
  // These cover events as the document's own self-tests see them; the step by step behaviour of
  // focus, links and checkboxes is checked in test_k_dom_focus.cpp.
  static const SelfTestEntry kTests[] = {
      {u"K_domApi::testButtonDownEvent()", &K_domApi::testButtonDownEvent},
      {u"K_domApi::testSettingRem()", &K_domApi::testSettingRem},
      {u"K_domApi::testSettingRemWithScrollWheel()", &K_domApi::testSettingRemWithScrollWheel},
      {u"K_domApi::testInputElementBasics()", &K_domApi::testInputElementBasics},
      {u"K_domApi::testEventConsolidation()", &K_domApi::testEventConsolidation},
      {u"K_domApi::testInputElementEvents()", &K_domApi::testInputElementEvents},
      {u"K_domApi::testInputElementTabGroup()", &K_domApi::testInputElementTabGroup},
  };
  checkSelfTests(kTests);
}

// Shares the [print] tag with the headless case below, so both run under one filter although only
// this one uses a table.
TEST_CASE("Built-in self-tests of display and print", "[selfTests][dom][print]") {
  // Showing on screen and printing are listed together, each with a row for several style
  // parameters, so a change to how those are passed is checked on both paths.
  static const SelfTestEntry kTests[] = {
      {u"K_domApi::testPrinterApi()", &K_domApi::testPrinterApi},
      {u"K_domApi::testPrintStringNullPrinter()", &K_domApi::testPrintStringNullPrinter},
      {u"K_domApi::testDisplay()", &K_domApi::testDisplay},
      {u"K_domApi::testDisplayWithMultipleKssParameters()", &K_domApi::testDisplayWithMultipleKssParameters},
      {u"K_domApi::testPrintWithMultipleKssParameters()", &K_domApi::testPrintWithMultipleKssParameters},
      {u"K_domApi::testDisplayTableBorders()", &K_domApi::testDisplayTableBorders},
  };
  checkSelfTests(kTests);
}

// The desktop platform's part of K_platformApi::testPrint is tested with that
// platform; the headless part runs here.
TEST_CASE("print on the headless platform", "[selfTests][dom][print]") {
  // Called directly instead of through a table, so the result is compared here: 0 means passed.
  CHECK(K_platformScript::testPrintHeadless() == 0);
}
