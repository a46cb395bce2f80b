// Built-in self-tests of style rules and text fitting, on a headless window:
// rules are added, the document rendered, and the computed styles of the
// layout nodes read. Each answers the number of checks that failed.
#include "k/dom/k_dom_api.h"
#include "k/dom/k_nob.h"
#include "k/dom/k_null_window.h"
#include "k/dom/k_style_rules.h"
#include "k/platform/k_null_platform.h"
#include "u/base/u_unit_test.h"
#include "u/text/u_reader.h"
#include "u/text/u_self_test_checks.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

using namespace U_selfTest;

namespace {

using PlatformHolder = K_platformHolder<K_nullPlatform>;

// The document of the KML text with the rule arrays (value texts) added in
// order and then its head rules, rendered once; 1 when something failed.
int renderWithRules(K_nullWindow& window, const char16_t* kml, std::initializer_list<const char16_t*> rules) {
  U_map* root = window.newNodeFromKmlText(kml);
  if (!root) return 1;
  window.setDocument(root, false);
  // The local reference goes once the document is set; from here on the tree is reached through
  // window.root().
  K_domApi::releaseNode(&root);
  // Tests render several documents on one window, so the rules, macros and row-parity tags of the
  // previous call must go first. Otherwise the [scope dog owl] rule of testStyleRuleScope would
  // still give border 1 in its second half, where 0 is expected.
  window.clearStyleRules(false);
  for (const char16_t* text : rules) {
    U_val parsed = U::read(text);
    if (!parsed.isArray()) return 1;
    // Each text is an array of rules, hence the double outer brackets. The status of a single
    // refused rule is not reported here, so it shows up only in the computed styles.
    window.addStyleRules(parsed.u_.array, false);
  }
  // Filed last, the head rules win over the given ones where both match and set the same property,
  // because order alone decides precedence.
  window.addStyleRulesFromKml(window.root(), false);
  K_nullWindow::RenderScope scope(&window);
  return window.render(nullptr, -1, -1, -1, false);
}

// Every node of the tag in document order.
std::vector<K_nob*> nobsWithTag(K_domApi& dom, U_symbol* tag) {
  U_array tags{U_val(tag)};
  U_array* found = dom.findAllNodesWithTagIn(nullptr, &tags);
  std::vector<K_nob*> nobs;
  // The layout nodes belong to the window's current document, so the list must be fetched again
  // after another renderWithRules. A search without a result gives an empty vector, which is why
  // callers check the size before indexing.
  for (uint32_t i = 0; found && i < found->length(); ++i) nobs.push_back(K_nob::of(found->mapAtIndexZ(i)));
  U_array::release(found);
  return nobs;
}

int expectColour(const K_nob* nob, uint32_t argb, const char16_t* label) {
  // A failed null check answers non-zero, so the || stops before the node is read. The result is 0
  // or 1, one failure at most per call.
  return expect(nob != nullptr, label) || expectInt(nob->style_.backgroundColor, argb, label);
}

int expectBorder(const K_nob* nob, double size, const char16_t* label) {
  // Only entry 0 of the border sizes is compared.
  return expect(nob != nullptr, label) || expectNear(nob->style_.borderSize[0], size, 1e-9, label);
}

}  // namespace

int K_domApi::testStyleRuleBasics() {
  // Declared before the window, which holds its pointer, so that it is destroyed after it.
  PlatformHolder platform(K_nullPlatform::create());
  K_nullWindow window(platform.get(), false);
  int failures = 0;
  // Two rule arrays given one after the other both apply.
  failures += renderWithRules(window, u"[kml [table [tr [td \"Big\"] [td \"Dog\"]] [tr [td \"Little\"] [td \"Cat\"]]]]",
                              {u"[[td {[borderSize 5.0]}]]", u"[[td {[backgroundColor \"a06\"]}]]"});
  std::vector<K_nob*> cells = nobsWithTag(window, S::td);
  failures += expectInt(static_cast<int64_t>(cells.size()), 4, u"four cells");
  // In each row the second cell meets the sharing conditions of applyStyleRules: same tag, same
  // (no) classes, and no style map on the cell before it. Checking all four cells therefore covers
  // matched and shareable styles alike.
  for (K_nob* cell : cells) {
    failures += expectBorder(cell, 5, u"border of the first array");
    // Three-digit colours double each digit and a background gets full alpha: a06 becomes aa 00
    // 66, read back as 0xffaa0066.
    failures += expectColour(cell, 0xffaa0066, u"background of the second array");
  }
  // The head rules, then the node's own style.
  failures +=
      renderWithRules(window,
                      u"[kml [head {[styleRules [[div {[borderSize 1.0]}]]]}] [div [style {[widthFraction 0.5]}] "
                      u"\"x\"]]",
                      {});
  std::vector<K_nob*> divs = nobsWithTag(window, S::n_div);
  failures += expect(divs.size() == 1, u"one div");
  if (divs.size() == 1) {
    failures += expectBorder(divs[0], 1, u"head rule border");
    // The fraction lands in the ordinary width field as a negative number: 0.5 reads back as
    // -1999.5. The own style map is applied after the rules and sets another property, so the
    // border from the head rule survives beside it.
    failures += expectNear(divs[0]->style_.width, -1999.5, 1e-9, u"own style width fraction");
  }
  // An inner span's font does not reach the text after it.
  failures += renderWithRules(window,
                              u"[kml [style {[fontFamily \"Times\"]}] [p \"before \" [span [style {[fontFamily "
                              u"\"Courier\"] [fontColor \"0ff\"]}] \"inner\"] \" after\"]]",
                              {});
  U_map* p = window.findNodeWithTag(nullptr, S::p);
  // The paragraph has three children: text 0, the span 1, text 2. The styled text is the first
  // child of the span, not the span itself.
  K_nob* inner = K_nob::of(nodeFirstChild(nodeChildAt(p, 1)));
  K_nob* after = K_nob::of(nodeChildAt(p, 2));
  failures += expect(inner && after, u"the texts");
  if (inner && after) {
    failures += expect(inner->style_.fontFamily == U::internSymbol(u"Courier"), u"inner text in Courier");
    // Unlike the background colours above, a font colour is compared without alpha bits: 0ff gives
    // 0x00ffff.
    failures += expectInt(inner->style_.fontColor, 0x00ffff, u"inner text colour");
    failures += expect(after->style_.fontFamily == U::internSymbol(u"Times"), u"text after keeps Times");
    // The document sets no colour outside the span, so the test only demands that the span's
    // colour has not leaked and leaves the default open.
    failures += expect(after->style_.fontColor != 0x00ffff, u"text after keeps its colour");
  }
  return failures;
}

// Files rules straight through addStyleRule, without rendering, and inspects the rule table.
int K_domApi::testStyleRuleMacros() {
  PlatformHolder platform(K_nullPlatform::create());
  K_nullWindow window(platform.get(), false);
  int failures = 0;
  // Expansion happens when a rule is filed, so both macros must precede the div rule. borderBag
  // with _frac = 0.5 yields [borderSize _borderSize] [widthFraction 0.5], and the result is
  // expanded in turn, making _borderSize 1.
  U_val rules = U::read(
      u"[[macro [borderBag _frac] [borderSize _borderSize] [widthFraction _frac]] [macro _borderSize 1] "
      u"[div {[borderBag [0.5]]}]]");
  failures += expect(rules.isArray(), u"rules read");
  if (!rules.isArray()) return failures;
  for (uint32_t i = 0; i < rules.u_.array->length(); ++i)
    failures += expectInt(window.addStyleRule(rules.u_.array->arrayAtIndexZ(i)), Ok, u"rule filed");
  // Macro definitions go to a table of their own, so the three arrays leave a single entry, under
  // div.
  U_array* filed = window.styleRules() ? window.styleRules()->arrayAtKey(S::n_div.get()) : nullptr;
  failures += expect(filed && filed->length() == 1, u"one div rule");
  if (filed && filed->length() == 1) {
    failures += expect(U_val::equalDeep(filed->valAtIndex(0), U::read(u"[div {[borderSize 1] [widthFraction 0.5]}]")),
                       u"the macro rule expands");
  }
  // Two elements pass the length check, so this refusal comes from U_macros::defineMacro; the
  // one-element rule below is turned away before macros are looked at.
  U_array malformed{U_val(S::macro.get()), U_val(1)};
  failures += expectInt(window.addStyleRule(&malformed), 1, u"a malformed macro is refused");
  U_array tooShort{U_val(S::n_div.get())};
  failures += expectInt(window.addStyleRule(&tooShort), 1, u"a one-element rule is refused");
  return failures;
}

int K_domApi::testStyleRuleScope() {
  PlatformHolder platform(K_nullPlatform::create());
  K_nullWindow window(platform.get(), false);
  // The scope counts classes over the whole path, the node included: dog comes from the body and
  // owl from the div itself.
  int failures = renderWithRules(window, u"[kml [body [class {[dog true]}] [div [class {[owl true]}] \"x\"]]]",
                                 {u"[[div [scope dog owl] {[borderSize 1.0]}]]"});
  std::vector<K_nob*> divs = nobsWithTag(window, S::n_div);
  failures += expect(divs.size() == 1, u"one div");
  if (divs.size() == 1) failures += expectBorder(divs[0], 1, u"scope matches");
  failures += renderWithRules(window, u"[kml [body [class {[dog true]}] [div [class {[owl true]}] \"x\"]]]",
                              {u"[[div [antiScope dog] {[borderSize 1.0]}]]"});
  divs = nobsWithTag(window, S::n_div);
  // The body puts dog on the path, which rules the div out, and its border stays at 0.
  if (divs.size() == 1) failures += expectBorder(divs[0], 0, u"anti-scope refuses");
  return failures;
}

// The last filter must match the node itself, while earlier ones may match from there upwards. For
// the owl div at depth 2, [owl] matches at 2, then [dog] is tried at 2 and found on the body at
// depth 1.
int K_domApi::testStyleRuleFilterSequence() {
  PlatformHolder platform(K_nullPlatform::create());
  K_nullWindow window(platform.get(), false);
  int failures = renderWithRules(window,
                                 u"[kml [body [class {[dog true]}] [div [class {[owl true]}] [div [class {[bird "
                                 u"true]}] \"b\"]] [div [class {[banana true]}] \"n\"]]]",
                                 {u"[[div [dog] [owl] {[borderSize 1.0]}]]"});
  std::vector<K_nob*> divs = nobsWithTag(window, S::n_div);
  failures += expectInt(static_cast<int64_t>(divs.size()), 3, u"three divs");
  if (divs.size() == 3) {
    failures += expectBorder(divs[0], 1, u"the owl div");
    // Its parent carries owl, but the last filter never looks at ancestors, so the nested div is
    // refused.
    failures += expectBorder(divs[1], 0, u"the bird div");
    failures += expectBorder(divs[2], 0, u"the banana div");
  }
  return failures;
}

int K_domApi::testStyleRuleFunctionTrOdd() {
  PlatformHolder platform(K_nullPlatform::create());
  K_nullWindow window(platform.get(), false);
  int failures = renderWithRules(
      window,
      u"[kml [table [class {[dog true]}] [tr [td \"a\"] [td \"b\"]] [tr [td \"c\"] [td [style {[backgroundColor "
      u"\"f88\"]}] \"d\"]]]]",
      {u"[[tr [scope dog] {[backgroundColor \"eee\"]}] [tr [trOdd] {[backgroundColor \"6d2\"]}] [td "
       u"{[backgroundColor inherit]}]]"});
  std::vector<K_nob*> cells = nobsWithTag(window, S::td);
  std::vector<K_nob*> rows = nobsWithTag(window, S::tr);
  failures += expectInt(static_cast<int64_t>(cells.size()), 4, u"four cells");
  if (cells.size() == 4) {
    // Row indexes start at 0, so the first row is even and keeps the eee of the scope rule; its
    // cells take that through inherit.
    failures += expectColour(cells[0], 0xffeeeeee, u"first row, first cell");
    failures += expectColour(cells[1], 0xffeeeeee, u"first row, second cell");
    // The second row has index 1 and 1 % 2 == 1, so trOdd matches and, filed later, overrides eee.
    // Without the tr entry in ruleFunctionTags this row could copy the first row's style, as both
    // have the same tag and no classes.
    failures += expectColour(cells[2], 0xff66dd22, u"second row, first cell");
    failures += expectColour(cells[3], 0xffff8888, u"the cell with its own colour");
  }
  if (rows.size() == 2) failures += expectColour(rows[1], 0xff66dd22, u"the odd row");
  failures += expect(window.ruleFunctionTags() && window.ruleFunctionTags()->containsKey(S::tr.get()),
                     u"rows depend on their position");
  return failures;
}

// Filing splits the compound rule into [td [apple] {...}] and [td [pear] {...}], both with the
// same properties and placed after the plain td rule, so they win over it.
int K_domApi::testCompoundStyleRules() {
  PlatformHolder platform(K_nullPlatform::create());
  K_nullWindow window(platform.get(), false);
  int failures = renderWithRules(window,
                                 u"[kml [table [class {[x true]}] [tr [class {[apple true]}] [td [class {[apple "
                                 u"true]}] \"a\"] [td [class {[pear true]}] \"p\"] [td \"n\"]]]]",
                                 {u"[[td {[backgroundColor \"eee\"]}] [[td [apple]] [td [pear]] {[backgroundColor "
                                  u"\"281\"]}]]"});
  std::vector<K_nob*> cells = nobsWithTag(window, S::td);
  failures += expectInt(static_cast<int64_t>(cells.size()), 3, u"three cells");
  if (cells.size() == 3) {
    failures += expectColour(cells[0], 0xff228811, u"apple cell");
    failures += expectColour(cells[1], 0xff228811, u"pear cell");
    // The row carries apple too, yet this cell stays eee, since a lone filter has to match the
    // cell itself.
    failures += expectColour(cells[2], 0xffeeeeee, u"plain cell");
  }
  return failures;
}

int K_domApi::testLooksLikeStyleRules() {
  struct Row {
    const char16_t* text;
    bool expected;
  };
  // An empty list passes because no element contradicts it, whereas [[]] holds a rule that starts
  // with neither a tag nor a selector. A macro definition also fails, as macro is not an element
  // tag.
  static const Row kRows[] = {
      {u"[[div [scope mypage] [selected] {}]]", true},
      {u"[[]]", false},
      {u"[[banana [scope mypage] [selected] {}]]", false},
      {u"[[[div [mypage]] [div [selected]] {}]]", true},
      {u"[[[banana [mypage]] [div [selected]] {}]]", false},
      {u"[]", true},
      {u"[[macro RED 123]]", false},
  };
  int failures = expect(!looksLikeStyleRules(U_val()), u"null");
  for (const Row& row : kRows) failures += expect(looksLikeStyleRules(U::read(row.text)) == row.expected, row.text);
  return failures;
}

int K_domApi::testNumCodePointsFittingInMeasure() {
  PlatformHolder platform(K_nullPlatform::create());
  K_nullWindow window(platform.get(), false);
  // Lets text be measured although nothing is being rendered; the last check switches it off and
  // expects a refusal.
  window.measureOutsideRender_ = true;
  U_symbol* font = window.fontFor(U::internSymbol(u"Helvetica"), 10, 0, 0, 0);
  struct Row {
    const char16_t* text;
    int32_t count;  // -2: the whole text
    double measure;
    bool wrap;
    // All but codePoints count UTF-16 units, in which each emoji of the table takes two: seven
    // code points with three emoji make ten units.
    int32_t codePoints, drawn, consumed, rawFit;
    double inkEnd;
  };
  // Each code point is 10 wide here. "Hello World" in 80 fits 8 units raw, but wrapping goes back
  // to the space: 5 are drawn, 6 consumed with the space, and the ink ends at 50. In 50 the space
  // is consumed as well, though only 5 units fit.
  static const Row kRows[] = {
      {u"HelloWorld", 5, 1000, true, 5, 5, 5, 5, 50},
      {u"HelloWorldThisIsAVeryLongLineAtLeastComparedToTheFirstWord", -2, 30, true, 3, 3, 3, 3, 30},
      {u"HelloWorldThisIsAVeryLongLineAtLeastComparedToTheFirstWord", 0, 30, true, 0, 0, 0, 0, 0},
      {u"HelloWorldThisIsAVeryLongLineAtLeastComparedToTheFirstWord", -2, 0, true, 0, 0, 0, 0, 0},
      {u"Hello World", -2, 60, true, 5, 5, 6, 6, 50},
      {u"Hello World", -2, 50, true, 5, 5, 6, 5, 50},
      {u"Hello World", -2, 80, true, 5, 5, 6, 8, 50},
      {u"Hello    World", -2, 70, true, 5, 5, 9, 7, 50},
      {u"Hi World", -2, 70, true, 7, 7, 7, 7, 70},
      {u"HelloThereThereThere HelloThereThere", -2, 350, true, 35, 35, 35, 35, 350},
      {u"Hello ", -2, 60, true, 6, 6, 6, 6, 60},
      {u"Hello ", -2, 50, true, 5, 5, 6, 5, 50},
      {u"Hell  ", -2, 50, true, 4, 4, 6, 5, 40},
      {u"Hi \U0001F600\U0001F600\U0001F600World", -2, 70, true, 7, 10, 10, 10, 70},
      {u"\U0001F600i  \U0001F600\U0001F600World", -2, 60, true, 2, 3, 5, 9, 20},
      {u"Hello World", -2, 60, false, 6, 6, 6, 6, 60},
  };
  int failures = 0;
  for (const Row& row : kRows) {
    // The -2 is a mark of this table and is replaced by the length in units; it never reaches the
    // measuring call.
    int32_t count = row.count == -2 ? static_cast<int32_t>(std::char_traits<char16_t>::length(row.text)) : row.count;
    K_textFit fit;
    if (expectInt(window.numCodePointsFittingInMeasure(row.measure, row.wrap, font, row.text, count, &fit), Ok,
                  row.text)) {
      // A failed call is counted once and its row skipped, so that an unfilled result does not add
      // further failures.
      ++failures;
      continue;
    }
    failures += expectInt(fit.codePoints, row.codePoints, row.text);
    failures += expectInt(fit.unitsDrawn, row.drawn, row.text);
    failures += expectInt(fit.unitsConsumed, row.consumed, row.text);
    failures += expectInt(fit.rawFitUnits, row.rawFit, row.text);
    failures += expectNear(fit.measure.inkEnd, row.inkEnd, 1e-9, row.text);
  }
  K_textFit fit;
  // A negative count is answered with status 1, even while measuring is allowed.
  failures += expectInt(window.numCodePointsFittingInMeasure(50, true, font, u"Hello", -1, &fit), 1, u"n = -1");
  window.measureOutsideRender_ = false;
  failures += expectInt(window.numCodePointsFittingInMeasure(50, true, font, u"Hello", 5, &fit), 1,
                        u"no measuring outside a render");
  return failures;
}

// The tests that need a window build their own, so no rules or documents pass from one to the
// next.
U_REGISTER_SELF_TEST(K_domApi, testNumCodePointsFittingInMeasure);
U_REGISTER_SELF_TEST(K_domApi, testStyleRuleBasics);
U_REGISTER_SELF_TEST(K_domApi, testStyleRuleMacros);
U_REGISTER_SELF_TEST(K_domApi, testStyleRuleScope);
U_REGISTER_SELF_TEST(K_domApi, testStyleRuleFilterSequence);
U_REGISTER_SELF_TEST(K_domApi, testStyleRuleFunctionTrOdd);
U_REGISTER_SELF_TEST(K_domApi, testCompoundStyleRules);
U_REGISTER_SELF_TEST(K_domApi, testLooksLikeStyleRules);
