// Built-in self-tests of the document model: building and searching trees,
// the change counters, removing and replacing children, that detached trees
// and copied node maps free everything, pixel rounding, and the default
// document of a plain text. Each answers the number of checks that failed
// (0: passed); a failing check logs what it expected.
#include <cmath>

#include "k/dom/k_dom_api.h"
#include "k/dom/k_kml.h"
#include "k/dom/k_nob.h"
#include "k/platform/k_null_platform.h"
#include "u/base/u_unit_test.h"
#include "u/text/u_self_test_checks.h"
#include "u/text/u_writer.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

using namespace U_selfTest;

namespace {

using PlatformHolder = K_platformHolder<K_nullPlatform>;

// Comparing the whole printed text lets one check cover tags, nesting and attribute order
// together.
int expectPrint(const U_val& v, const char16_t* expected, const char16_t* label) {
  return expectNewText(U::newStringifiedText(v), expected, label);
}

// Builds [table [tr] [tr] ...] with rows row0, row1, ... (class rowN) and
// hands the caller a reference on each row.
U_map* newTable(K_domApi& dom, U_map** rows, int count) {
  // Row i takes class i from this list, so count may be at most 4, and rows needs room for count
  // pointers.
  static const U_symbolConstant* const kClasses[] = {&S::a, &S::b, &S::c, &S::d};
  U_map* table = dom.newElement(S::table);
  for (int i = 0; i < count; ++i) {
    rows[i] = dom.newElementWithClass(S::tr, kClasses[i]->get());
    // The tree takes a reference of its own on the row, so the one from creation stays with the
    // caller, who must release each row as well as the table.
    dom.appendChild(table, rows[i]);
  }
  return table;
}

}  // namespace

int K_domApi::testBasics() {
  // Declared before the document so that it is destroyed after it; the document uses the platform
  // while it lives.
  PlatformHolder platform(K_nullPlatform::create());
  K_domApi dom(platform.get());
  int failures = 0;
  failures += expectInt(dom.structureChangeCount(), -1, u"counters start at -1");
  failures += expect(
      !dom.newElement(S::head) && !dom.newElement(S::tx_hash_hash_text) && !dom.newElement(U::internSymbol(u"foo")),
      u"head, ##text and foo are no elements");

  // Round trip through text: style moves behind the other attributes.
  const char16_t* kml =
      u"[kml [table [style {[widthFraction 1.0] [marginSize 4] [borderSize 8] [borderColor \"f06\"] "
      u"[borderCollapse true]}] [tr [td [style {[widthFraction 0.5] [borderColor \"47f\"] [borderSize 6]}] "
      u"\"Big\"]]]]";
  U_map* tree = dom.newNodeFromKmlText(kml);
  failures += expect(tree != nullptr, u"the KML text builds");
  failures += expectPrint(newKmlFromNode(tree), kml, u"round trip");

  // Searching and reading.
  U_map* td = dom.findNodeWithTag(tree, S::td);
  // The searches hand out borrowed pointers: td lives as long as the tree and is not released
  // here.
  failures += expect(td && nodeIndexInParent(td) == 0 && nodeTag(nodeParent(td)) == S::tr.get(), u"td found");
  failures += expect(dom.findTextNode(tree) == nodeFirstChild(td), u"the text node");
  failures += expectPrint(nodeStyleProperty(td, S::borderSize), u"6", u"style property");
  // Null nodes answer the error symbol, whereas a property that is merely unset answers undefined,
  // so callers can tell the two apart.
  failures += expect(nodeStyleProperty(nullptr, S::borderSize) == U_val(S::error.get()), u"error for a null node");

  // Setting the root: a map without a layout node is refused.
  failures += expectInt(dom.setDocument(tree, false), Ok, u"setDocument");
  U_val plain = U_val::newMap();
  // The refusal comes before the root is touched, which the next check relies on.
  failures += expectInt(dom.setDocument(plain.getMapZ(), false), 1, u"setDocument of a plain map");
  failures += expect(dom.root() == tree, u"the root stays");
  failures += expect(dom.findNodeWithTag(nullptr, S::tr) == nodeParent(td), u"a null start searches the root");

  // Classes: removing keeps the key with undefined.
  dom.addClass(td, S::focus);
  failures += expect(dom.focusedNode() == td && nodeHasClass(td, S::focus), u"focused node");
  dom.removeClass(td, S::focus);
  // removeClass stores undefined under the class name instead of deleting the key, so nodeHasClass
  // alone cannot show the difference and the class map is inspected directly.
  failures += expect(!nodeHasClass(td, S::focus) && td->mapAtKey(S::n_class.get())->containsKey(S::focus.get()),
                     u"removed class keeps its key");
  failures += expect(dom.focusedNode() == nullptr, u"nothing focused");

  // findNodeWithAttribute skips false and undefined, stops at 0.
  U_map* tr = nodeParent(td);
  U_symbol* dataX = U::internSymbol(u"data-x");
  // The walk meets the nodes in this order: the root with false, then tr with undefined, then td
  // with 0. Only the last value stops it.
  dom.setAttribute(tree, dataX, U_val(false));
  dom.setAttribute(tr, dataX, U_val());
  dom.setAttribute(td, dataX, U_val(0));
  failures += expect(dom.findNodeWithAttribute(nullptr, dataX) == td, u"attribute 0 is found");

  // insertChildAt: at the count appends, beyond it refuses.
  U_map* extra = dom.newElement(S::td);
  // The row has one child, td, so 3 is refused and 1 appends. The refusal leaves the node
  // unattached, which the second call needs.
  failures += expectInt(dom.insertChildAt(tr, extra, 3), 1, u"index beyond the count");
  failures += expectInt(dom.insertChildAt(tr, extra, 1), Ok, u"index at the count");
  failures += expectInt(nodeIndexInParent(extra), 1, u"appended");
  // Gives back only the reference from creation; the row still holds the node.
  releaseNode(&extra);

  // The document drops its reference on the root first, then the test drops its own. Parent and
  // child refer to each other, so the last release has to collect cycles, which releaseNode does
  // for an unattached node.
  failures += expectInt(dom.setDocument(nullptr, false), Ok, u"setDocument null");
  releaseNode(&tree);
  return failures;
}

int K_domApi::testRemoveChild() {
  PlatformHolder platform(K_nullPlatform::create());
  // Counts are compared with this starting value rather than 0, so layout nodes alive elsewhere do
  // not disturb the test.
  int32_t liveBefore = K_nob::liveCount();
  int failures = 0;
  {
    K_domApi dom(platform.get());
    U_map* rows[2];
    U_map* table = newTable(dom, rows, 2);
    dom.setDocument(table, false);
    // Read after setDocument, because that call counts a change too.
    int32_t structure = dom.structureChangeCount();
    // removeChild clears the variable it is given. Passing a copy keeps rows[0], and the reference
    // it stands for, usable in the checks below.
    U_map* variable = rows[0];
    failures += expectInt(dom.removeChild(table, &variable), Ok, u"removeChild");
    failures += expect(variable == nullptr, u"the variable is cleared");
    failures += expectInt(nodeNumChildren(table), 1, u"one child left");
    failures += expect(nodeFirstChild(table) == rows[1], u"the second row stays");
    failures += expect(nodeParent(rows[0]) == nullptr, u"the removed row is detached");
    failures += expectInt(dom.structureChangeCount(), structure + 1, u"counted");
    // The row is detached by now, so its index is not found and the call returns before it clears
    // the variable or counts anything.
    U_map* notChild = rows[0];
    failures += expectInt(dom.removeChild(table, &notChild), 1, u"a node that is no child");
    failures += expect(notChild == rows[0] && nodeNumChildren(table) == 1, u"refusal changes nothing");
    releaseNode(&rows[0]);
    releaseNode(&rows[1]);
    releaseNode(&table);
    // Still the root, the table survived its release above; this drops the last reference, and the
    // second row goes with it.
    dom.setDocument(nullptr, false);
    failures += expectInt(K_nob::liveCount(), liveBefore, u"the tree is freed");
  }
  return failures;
}

int K_domApi::testReplaceChild() {
  PlatformHolder platform(K_nullPlatform::create());
  K_domApi dom(platform.get());
  int failures = 0;
  U_map* rows[3];
  U_map* table = newTable(dom, rows, 3);
  U_map* middle = dom.newElement(S::tr);
  U_map* variable = rows[1];
  // The old row sat at index 1 and two rows remain after its removal, so the new one goes in
  // through insertChildAt.
  failures += expectInt(dom.replaceChild(table, &variable, middle), Ok, u"replace the middle row");
  failures += expectInt(nodeIndexInParent(middle), 1, u"the new row at index 1");
  U_map* last = dom.newElement(S::tr);
  variable = rows[2];
  // Here the index is 2 and two rows remain, so index and count agree and the new row goes through
  // appendChild instead.
  failures += expectInt(dom.replaceChild(table, &variable, last), Ok, u"replace the last row");
  failures += expectInt(nodeIndexInParent(last), 2, u"the new row appended");
  failures += expectInt(nodeNumChildren(table), 3, u"still three rows");
  U_map* first = rows[0];
  // The new row already has a parent, which is checked before anything is removed, so the first
  // row stays in place.
  failures += expectInt(dom.replaceChild(table, &first, middle), 1, u"a row attached already");
  // By reference, because releaseNode sets the pointer to null. Two of these rows are detached and
  // the first is still in the table; each holds one reference of the test's.
  for (U_map*& row : rows) releaseNode(&row);
  releaseNode(&middle);
  releaseNode(&last);
  releaseNode(&table);
  return failures;
}

int K_domApi::testNoLeaks() {
  PlatformHolder platform(K_nullPlatform::create());
  int32_t liveBefore = K_nob::liveCount();
  int failures = 0;
  {
    K_domApi dom(platform.get());
    // Remove, then release everything.
    U_map* rows[2];
    U_map* table = newTable(dom, rows, 2);
    U_map* text = dom.newTextNode(U_val(u"cell"));
    dom.appendChild(rows[1], text);
    dom.setDocument(table, true);
    U_map* variable = rows[0];
    dom.removeChild(table, &variable);
    // The text and the second row are still attached, so their releases only give up the test's
    // references; the removed first row is unattached and is collected at its release.
    releaseNode(&text);
    releaseNode(&rows[0]);
    releaseNode(&rows[1]);
    releaseNode(&table);
    dom.setDocument(nullptr, true);
    failures += expectInt(K_nob::liveCount(), liveBefore, u"remove and release");

    // A copy of a node map has a layout node of its own with the same style.
    U_map* div = dom.newElement(S::n_div);
    // Set on the layout node directly, not through the style attribute, so the check below shows
    // that cloning carries the layout style over.
    K_nob::of(div)->style_.fontSize = 17;
    U_map* copy = div->newClone();
    K_nob* copied = K_nob::of(copy);
    // The copy's layout node must point back at the copy; pointing at the source would tie it to a
    // map with another lifetime.
    failures += expect(copied && copied != K_nob::of(div) && copied->node_ == copy, u"the copy's own layout node");
    failures += expect(copied && copied->style_.fontSize == 17 && copied->children_.empty(), u"same style");
    releaseNode(&div);
    releaseNode(&copy);
    failures += expectInt(K_nob::liveCount(), liveBefore, u"copies freed");

    // A tree that fails to build leaves nothing.
    U_map* bad = dom.newNodeFromKmlText(u"[div [p \"a\"] [span [foo 1]]]");
    failures += expect(bad == nullptr && K_nob::liveCount() == liveBefore, u"a failed build");
  }
  // Taken after the inner scope has closed, so anything the document itself kept alive would show
  // here.
  failures += expectInt(K_nob::liveCount(), liveBefore, u"the document is gone");
  return failures;
}

int K_domApi::testRoundedToNearestPixel() {
  int failures = 0;
  // 10.3 points are 10.3 * 96 / 72 = 13.73 pixels, rounded to 14, which is 14 * 72 / 96 = 10.5
  // points.
  failures += expectNear(roundedToNearestPixel(10.3, 96), 10.5, 1e-12, u"10.3 points at 96 dpi");
  // At 72 dpi a pixel is a point, so the results are whole: 0.2 gives 0, 0.5 gives 1, 11.7 gives
  // 12 and 71.49 gives 71.
  for (double length : {0.2, 0.5, 10.3, 11.7, 71.49})
    failures += expectNear(roundedToNearestPixel(length, 72), std::floor(length + 0.5), 1e-12, u"whole points");
  // A value no conversion below produces, so a write by the refused call would show.
  glm::dvec2 out(-1, -1);
  failures += expectInt(pixelsToPoints(&out, glm::dvec2(96, 48), 0), 1, u"resolution 0");
  failures += expect(out == glm::dvec2(-1, -1), u"out untouched");
  failures += expectInt(pixelsToPoints(&out, glm::dvec2(96, 48), 96), Ok, u"pixelsToPoints");
  failures += expect(out == glm::dvec2(72, 36), u"72, 36 points");
  // The way back at another resolution: 72 * 144 / 72 = 144 and 36 * 144 / 72 = 72.
  pointsToPixels(&out, glm::dvec2(72, 36), 144);
  failures += expect(out == glm::dvec2(144, 72), u"pointsToPixels");
  return failures;
}

int K_domApi::testNewDefaultKml() {
  int failures = 0;
  const char16_t* text = u"Big\tBlue\nLittle\tBlack";
  // Lines become rows and tabs separate cells. The first line gives header cells, and two columns
  // get a width of 1 / 2 = 0.5 each.
  failures += expectPrint(newDefaultKml(text, true),
                          u"[kml [body [table [tr [th [style {[widthFraction 0.5]}] #[\"Big\"]] "
                          u"[th [style {[widthFraction 0.5]}] #[\"Blue\"]]] "
                          u"[tr [td #[\"Little\"]] [td #[\"Black\"]]]]]]",
                          u"table");
  // With the flag off, each line becomes a paragraph and keeps its tab as text.
  failures += expectPrint(newDefaultKml(text, false), u"[kml [body [p #[\"Big\\tBlue\"]] [p #[\"Little\\tBlack\"]]]]",
                          u"paragraphs");
  // Even with the flag on, a single line with tabs stays a paragraph.
  failures += expectPrint(newDefaultKml(u"Big\tBlue\tOld", true), u"[kml [body [p #[\"Big\\tBlue\\tOld\"]]]]",
                          u"one line is no table");
  // An empty text still gives one paragraph holding an empty text, not an empty body.
  failures += expectPrint(newDefaultKml(u"", true), u"[kml [body [p #[\"\"]]]]", u"empty text");
  return failures;
}

// A test added above needs a line of its own here, since the tests do not call one another.
U_REGISTER_SELF_TEST(K_domApi, testBasics);
U_REGISTER_SELF_TEST(K_domApi, testRemoveChild);
U_REGISTER_SELF_TEST(K_domApi, testReplaceChild);
U_REGISTER_SELF_TEST(K_domApi, testNoLeaks);
U_REGISTER_SELF_TEST(K_domApi, testRoundedToNearestPixel);
U_REGISTER_SELF_TEST(K_domApi, testNewDefaultKml);
