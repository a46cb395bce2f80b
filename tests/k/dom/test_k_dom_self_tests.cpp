// The document model's built-in self-tests: each is registered under its
// catalogue name and passes.
#include <catch.hpp>

#include "k/dom/k_dom_api.h"
#include "u/self_test_table.h"

TEST_CASE("Built-in self-tests of the document model", "[selfTests][dom]") {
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
