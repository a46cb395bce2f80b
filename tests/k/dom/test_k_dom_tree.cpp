// The document's tree: building nodes, the change counters of each mutation,
// the edge cases of inserting, removing and replacing, trees that would put a
// node into two places or below itself, releasing, searching and reading.
#include <catch.hpp>

#include <functional>
#include "dom_test_support.h"
#include "k/dom/k_kml.h"
#include "k/platform/k_callback_handler_api.h"
#include "k/platform/k_canvas_api.h"
#include "u/value/u_symbols.h"

namespace {

// A snapshot of a document's four change counters. The tests take one before a mutation and one
// after, and the defaulted comparison covers all four at once. A counter that rises without need
// therefore fails a test just as one that stays behind does.
struct Counters {
  int32_t structure, style, layout, invalidation;
  bool operator==(const Counters&) const = default;
};

// The values are filled in by position and all have the same type, so swapping two of them would
// compile and mix up the counters unnoticed.
Counters countersOf(const K_domApi& dom) {
  return {dom.structureChangeCount(), dom.styleChangeCount(), dom.layoutChangeCount(), dom.nodeInvalidationCount()};
}

// Turns a snapshot into the expected one: a rise of 1 on a fresh counter of -1 gives 0, and a 0
// demands that the counter stays put.
Counters plus(Counters c, int s, int st, int l, int n) {
  return {c.structure + s, c.style + st, c.layout + l, c.invalidation + n};
}

}  // namespace

TEST_CASE("newElement makes element nodes only", "[dom]") {
  DomFixture f;
  for (U_symbol* tag : {S::kml.get(), S::body.get(), S::n_div.get(), S::table.get(), S::input.get(), S::canvas.get()}) {
    HeldNode node(f.dom.newElement(tag));
    REQUIRE(node.get());
    CHECK(nodeTag(node) == tag);
    K_nob* nob = K_nob::of(node);
    REQUIRE(nob);
    // The layout node points back to both its map and its document, so either can be reached from
    // it.
    CHECK(nob->node_ == node.get());
    CHECK(nob->dom_ == &f.dom);
    // A new node has not been painted yet and starts dirty.
    CHECK(nob->paintDirty_ == 1);
  }
  // Refused are head, the tag of text nodes, an unknown tag and null. The cast gives the null
  // entry the same type as the others, which the braced list needs.
  for (U_symbol* tag :
       {S::head.get(), S::tx_hash_hash_text.get(), U::internSymbol(u"foo"), static_cast<U_symbol*>(nullptr)})
    CHECK(f.dom.newElement(tag) == nullptr);
  // A null class fails the whole call, so no element without a class is handed out.
  CHECK(f.dom.newElementWithClass(S::n_div, nullptr) == nullptr);
  HeldNode withClass(f.dom.newElementWithClass(S::n_div, S::focus));
  CHECK(nodeHasClass(withClass, S::focus));
}

TEST_CASE("A canvas element holds the platform's canvas", "[dom]") {
  DomFixture f;
  HeldNode canvas(f.dom.newElement(S::canvas));
  K_nob* nob = K_nob::of(canvas);
  // Required and not merely checked, because the calls below go through this pointer.
  REQUIRE(nob->canvas_ == static_cast<K_canvasApi*>(f.platform.get()));
  // The headless platform's canvas is inert: it refuses drawing and accepts a host.
  int32_t w = 0, h = 0;
  CHECK(nob->canvas_->canvasSize(&w, &h) == 1);
  CHECK(nob->canvas_->fillRect(0, 0, 1, 1) == 1);
  CHECK(nob->canvas_->releaseGlResources(U_val()) == 0);
  // Releasing the canvas does not end the platform behind it, which is asked for a canvas again
  // below.
  CHECK(nob->canvas_->release() == 1);
  // A copy of the node gets a canvas from the platform, never the original's pointer by sharing.
  U_map* copy = canvas.get()->newClone();
  K_nob* copied = K_nob::of(copy);
  REQUIRE(copied);
  // The copy has a layout node of its own. Both canvases are still the same address, because the
  // headless platform hands out itself.
  CHECK(copied != nob);
  CHECK(copied->canvas_ == static_cast<K_canvasApi*>(f.platform.get()));
  // The HeldNode covers only the original, so the copy has to be released by hand.
  K_domApi::releaseNode(&copy);
}

TEST_CASE("newTextNode copies text arrays and refuses other values", "[dom]") {
  DomFixture f;
  U_val text(false, U_array::newStringFromWcs(u"abc"));
  HeldNode node(f.dom.newTextNode(text));
  REQUIRE(node.get());
  CHECK(nodeTag(node) == S::tx_hash_hash_text.get());
  U_val data = node.get()->valAtKey(S::data.get());
  REQUIRE(data.isArray());
  CHECK(data.u_.array != text.u_.array);
  // Changing the source afterwards shows that the node is independent of it, both in its data
  // attribute and in the text kept by the layout node.
  text.u_.array->appendWcs(u"def");
  CHECK(shown(data) == "#[\"abc\"]");
  CHECK(shown(K_nob::of(node)->text_) == "#[\"abc\"]");
  HeldNode literal(f.dom.newTextNode(U_val(u"lit")));
  CHECK(shown(literal.get()->valAtKey(S::data.get())) == "\"lit\"");
  // Being an array is not enough: one that holds a number is refused like a plain number, a
  // symbol, undefined or a map.
  for (const U_val& v : {U_val(1), U_val(S::p.get()), U_val(), U_val::newArray({U_val(1)}), U_val::newMap()})
    CHECK(f.dom.newTextNode(v) == nullptr);
}

TEST_CASE("Each mutation raises the counters of its row", "[dom]") {
  // Each mutation gets a fresh input and div.
  using Mutation = std::function<int(K_domApi&, U_map * input, U_map * div)>;
  // A row gives the expected rise of each counter and the change that causes it. The mutation has
  // to return 0 in total, so rows with two calls add up their results, and the invalidateNode row
  // subtracts the 1 it gets for the missing renderer.
  struct Case {
    const char* what;
    int structure, style, layout, invalidation;
    Mutation mutate;
  };
  // Focus and value on an input count as structure, while other classes and attributes count as
  // style. The flag for notifying silences setClass and setAttribute, but setStyleProperty counts
  // either way. The removeClass rows first add the class without notice, so that only the removal
  // is counted.
  const Case cases[] = {
      {"notified focus on an input", 1, 0, 0, 0,
       [](K_domApi& d, U_map* in, U_map*) { return d.setClass(in, S::focus, true); }},
      {"notified other class on an input", 0, 1, 0, 0,
       [](K_domApi& d, U_map* in, U_map*) { return d.setClass(in, S::a, true); }},
      {"notified focus on a div", 0, 1, 0, 0,
       [](K_domApi& d, U_map*, U_map* div) { return d.setClass(div, S::focus, true); }},
      {"unnotified class", 0, 0, 0, 0, [](K_domApi& d, U_map* in, U_map*) { return d.setClass(in, S::focus, false); }},
      {"removeClass focus on an input", 1, 0, 0, 0,
       [](K_domApi& d, U_map* in, U_map*) { return d.setClass(in, S::focus, false) + d.removeClass(in, S::focus); }},
      {"removeClass other", 0, 1, 0, 0,
       [](K_domApi& d, U_map* in, U_map*) { return d.setClass(in, S::a, false) + d.removeClass(in, S::a); }},
      {"removeClass without classes", 0, 0, 0, 0,
       [](K_domApi& d, U_map* in, U_map*) { return d.removeClass(in, S::a); }},
      {"setStyleProperty notified", 0, 1, 0, 0,
       [](K_domApi& d, U_map*, U_map* div) { return d.setStyleProperty(div, S::width, U_val(3), true); }},
      {"setStyleProperty unnotified", 0, 1, 0, 0,
       [](K_domApi& d, U_map*, U_map* div) { return d.setStyleProperty(div, S::width, U_val(3), false); }},
      {"structure attribute", 1, 0, 0, 0,
       [](K_domApi& d, U_map* in, U_map*) { return d.setAttribute(in, S::value, U_val(u"x")); }},
      {"other attribute", 0, 1, 0, 0,
       [](K_domApi& d, U_map* in, U_map*) { return d.setAttribute(in, S::name, U_val(u"x")); }},
      {"unnotified attribute", 0, 0, 0, 0,
       [](K_domApi& d, U_map* in, U_map*) { return d.setAttribute(in, S::value, U_val(u"x"), false); }},
      {"invalidateNode", 0, 0, 0, 1, [](K_domApi& d, U_map*, U_map* div) { return d.invalidateNode(div) - 1; }},
      {"invalidateAll", 1, 1, 1, 1, [](K_domApi& d, U_map*, U_map*) { return d.invalidateAll(false); }},
      {"appendChild", 1, 1, 1, 1, [](K_domApi& d, U_map* in, U_map* div) { return d.appendChild(div, in); }},
      {"insertChild without counting", 0, 0, 0, 0,
       [](K_domApi& d, U_map* in, U_map* div) { return d.insertChild(div, in, false, true, false); }},
      {"setDocument", 1, 1, 1, 1, [](K_domApi& d, U_map*, U_map* div) { return d.setDocument(div, false); }},
  };
  for (const Case& c : cases) {
    // Names the row in a failure message, since all rows share the same checks.
    INFO(c.what);
    // A new document per row, so no change carries over and the counters start at -1.
    DomFixture f;
    HeldNode input(f.dom.newElement(S::input));
    HeldNode div(f.dom.newElement(S::n_div));
    CHECK((countersOf(f.dom) == Counters{-1, -1, -1, -1}));
    Counters before = countersOf(f.dom);
    CHECK(c.mutate(f.dom, input, div) == 0);
    CHECK(countersOf(f.dom) == plus(before, c.structure, c.style, c.layout, c.invalidation));
    // Lets go of the root that the last row sets. It comes after the comparison because setting a
    // document raises the counters itself.
    f.dom.setDocument(nullptr, false);
  }
}

TEST_CASE("Refused mutations change nothing", "[dom]") {
  DomFixture f;
  HeldNode div(f.dom.newElement(S::n_div));
  HeldNode text(f.dom.newTextNode(U_val(u"t")));
  Counters before = countersOf(f.dom);
  CHECK(f.dom.setAttribute(div, U::internSymbol(u"foo"), U_val(1)) == 1);
  // The attribute is known but does not belong on a div; the button below accepts it.
  CHECK(f.dom.setAttribute(div, S::tabGroup, U_val(1)) == 1);
  // A text node's data cannot be changed through setAttribute.
  CHECK(f.dom.setAttribute(text, S::data, U_val(u"x")) == 1);
  CHECK(f.dom.setAttribute(nullptr, S::id, U_val(1)) == 1);
  CHECK(f.dom.setStyleProperty(text, S::width, U_val(1), true) == 1);
  CHECK(f.dom.setStyleProperty(div, nullptr, U_val(1), true) == 1);
  CHECK(f.dom.setClass(nullptr, S::a, true) == 1);
  CHECK(f.dom.setClass(div, nullptr, true) == 1);
  // None of the eight refused calls may leave a trace, since a raised counter would announce a
  // change that did not happen.
  CHECK(countersOf(f.dom) == before);
  CHECK_FALSE(div.get()->containsKey(U::internSymbol(u"foo")));
  HeldNode button(f.dom.newElement(S::button));
  CHECK(f.dom.setAttribute(button, S::tabGroup, U_val(1)) == 0);
  // A name such as data-row is accepted without being a known attribute, where foo was refused.
  CHECK(f.dom.setAttribute(div, U::internSymbol(u"data-row"), U_val(4)) == 0);
}

TEST_CASE("A node goes into one tree once and never below itself", "[dom]") {
  DomFixture f;
  HeldNode a(f.dom.newElement(S::n_div));
  HeldNode b(f.dom.newElement(S::n_div));
  HeldNode c(f.dom.newElement(S::n_div));
  REQUIRE(f.dom.appendChild(a, b) == 0);
  REQUIRE(f.dom.appendChild(b, c) == 0);
  // Taken once the chain a, b, c stands, so that only the refused calls lie between the two
  // snapshots.
  Counters before = countersOf(f.dom);
  CHECK(f.dom.appendChild(a, c) == 1);  // still attached to b
  CHECK(f.dom.insertChildAt(a, c, 0) == 1);
  // Accepting this would close a loop from a through b and c back to a, and a walk down the tree
  // would not end.
  CHECK(f.dom.appendChild(c, a) == 1);  // a is c's ancestor
  CHECK(f.dom.insertChildAt(c, a, 0) == 1);
  CHECK(f.dom.appendChild(a, a) == 1);  // itself
  CHECK(f.dom.appendChild(nullptr, a) == 1);
  U_val plain = U_val::newMap();
  CHECK(f.dom.appendChild(plain.getMapZ(), c) == 1);  // no layout node
  CHECK(countersOf(f.dom) == before);
  // The node a still has b alone, and c has gained nothing.
  CHECK(nodeNumChildren(a) == 1);
  CHECK(nodeNumChildren(c) == 0);
  // Detached, it may go elsewhere.
  U_map* variable = c.get();
  REQUIRE(f.dom.removeChild(b, &variable) == 0);
  CHECK(f.dom.appendChild(a, c) == 0);
  // b is already at 0, so c comes in behind it at 1.
  CHECK(nodeIndexInParent(c) == 1);
}

TEST_CASE("insertChildAt takes indexes up to the number of children", "[dom]") {
  DomFixture f;
  HeldNode table(f.dom.newElement(S::table));
  HeldNode r0(f.dom.newElement(S::tr)), r1(f.dom.newElement(S::tr)), r2(f.dom.newElement(S::tr));
  // The highest valid index equals the number of children: 0 for an empty table, so 1 is refused.
  CHECK(f.dom.insertChildAt(table, r0, 1) == 1);  // no childNodes counts as 0
  CHECK(f.dom.insertChildAt(table, r0, 0) == 0);
  // The order grows from r0 to r1, r0 and then, with index 2, to r1, r0, r2.
  CHECK(f.dom.insertChildAt(table, r1, 0) == 0);  // in front
  CHECK(f.dom.insertChildAt(table, r2, 2) == 0);  // at the count: appends
  CHECK(nodeIndexInParent(r1) == 0);
  CHECK(nodeIndexInParent(r0) == 1);
  CHECK(nodeIndexInParent(r2) == 2);
  CHECK(nodeParent(r2) == table.get());
  CHECK(K_nob::of(table)->paintDirty_ == 1);
}

TEST_CASE("removeChildAt detaches and frees a child that only the tree held", "[dom]") {
  DomFixture f;
  // Other nodes may be alive in the process, so the counts below are relative to this one.
  int32_t live = K_nob::liveCount();
  {
    HeldNode table(f.dom.newElement(S::table));
    U_map* row = f.dom.newElement(S::tr);
    f.dom.appendChild(table, row);
    K_domApi::releaseNode(&row);  // attached: only the tree holds it now
    CHECK(K_nob::liveCount() == live + 2);
    // With one child the only index to remove is 0. Unlike inserting, the count itself is out of
    // range.
    CHECK(f.dom.removeChildAt(table, 1) == 1);
    CHECK(f.dom.removeChildAt(table, 0) == 0);
    CHECK(nodeNumChildren(table) == 0);
    CHECK(table.get()->arrayAtKey(S::childNodes.get()) != nullptr);  // kept empty
    // Table and row made two; with its last reference gone the row is freed at once, which leaves
    // the table.
    CHECK(K_nob::liveCount() == live + 1);
  }
  CHECK(K_nob::liveCount() == live);
}

TEST_CASE("replaceChild refuses what it cannot place and changes nothing", "[dom]") {
  DomFixture f;
  HeldNode table(f.dom.newElement(S::table));
  HeldNode row(f.dom.newElement(S::tr));
  HeldNode other(f.dom.newElement(S::tr));
  f.dom.appendChild(table, row);
  // replaceChild gets the address of this variable, so the test passes a copy and can see
  // afterwards whether it was touched.
  U_map* variable = other.get();
  CHECK(f.dom.replaceChild(table, &variable, row) == 1);  // other is no child
  variable = row.get();
  // The table would become its own child.
  CHECK(f.dom.replaceChild(table, &variable, table) == 1);  // would go below itself
  CHECK(f.dom.replaceChild(table, &variable, nullptr) == 1);
  // After the refusals both the variable and the tree still show the old row.
  CHECK(variable == row.get());
  CHECK(nodeFirstChild(table) == row.get());
}

TEST_CASE("Searches go in pre-order and the first match wins", "[dom]") {
  DomFixture f;
  HeldNode tree(
      f.dom.newNodeFromKmlText(u"[kml [body [div [id one] [class {[x true]}] [p [class {[x true]}] \"a\"]] "
                               u"[div [id two] [span \"b\"] [input [value \"v\"]]]]]"));
  REQUIRE(tree.get());
  U_symbol* x = U::internSymbol(u"x");
  U_map* first = f.dom.findNodeWithClass(tree, x);
  CHECK(nodeTag(first) == S::n_div.get());
  // The div has the class too but the wrong tag, so the match is its first child, the p.
  CHECK(f.dom.findNodeWithTagAndClass(tree, S::p, x) == nodeFirstChild(first));
  U_val all(false, f.dom.findAllNodesWithClass(tree, x));
  CHECK(all.length() == 2);
  U_val tags = U_val::newArray({U_val(S::input.get()), U_val(S::span.get())});
  // The position in the tree decides, not the order of the list: input is named first, but span
  // comes earlier in the page.
  CHECK(nodeTag(f.dom.findNodeWithTagIn(tree, tags.u_.array)) == S::span.get());
  U_val both(false, f.dom.findAllNodesWithTagIn(tree, tags.u_.array));
  CHECK(both.length() == 2);
  CHECK(shown(f.dom.findTextNode(tree)->valAtKey(S::data.get())) == "\"a\"");
  // By id only from the root, and only with a root.
  CHECK(f.dom.findNodeWithId(U::internSymbol(u"two")) == nullptr);
  f.dom.setDocument(tree, false);
  // The div with the id two is the second child of body, hence index 1.
  CHECK(nodeIndexInParent(f.dom.findNodeWithId(U::internSymbol(u"two"))) == 1);
  CHECK(f.dom.findNodeWithId(nullptr) == nullptr);
  // A null start node means the document's root, so the same call finds nothing once the root is
  // cleared below.
  CHECK(f.dom.findNodeWithTag(nullptr, S::input) != nullptr);
  f.dom.setDocument(nullptr, false);
  CHECK(f.dom.findNodeWithTag(nullptr, S::input) == nullptr);
}

TEST_CASE("Reading nodes answers null, 0 or undefined for what is missing", "[dom]") {
  DomFixture f;
  HeldNode div(f.dom.newElement(S::n_div));
  CHECK(nodeTag(nullptr) == nullptr);
  CHECK(nodeParent(div) == nullptr);
  CHECK(nodeFirstChild(div) == nullptr);
  // An index past the end gives null and does not read outside the children.
  CHECK(nodeChildAt(div, 3) == nullptr);
  CHECK(nodeNumChildren(div) == 0);
  // No parent is -1, because 0 would be the place of a first child.
  CHECK(nodeIndexInParent(div) == -1);
  // Preset so that the failed reads below can be seen to leave it alone.
  U_val out(7);
  CHECK(nodeAttribute(div, S::id, &out) == 1);
  CHECK(nodeAttribute(nullptr, S::id, &out) == 1);
  CHECK(out == U_val(7));
  CHECK(nodeStyleProperty(div, S::width).isUndefined());
  // A missing property name gives the symbol error, which sets it apart from a property that is
  // merely unset and reads undefined.
  CHECK(nodeStyleProperty(div, nullptr) == U_val(S::error.get()));
  f.dom.setStyleProperty(div, S::width, U_val(5), false);
  CHECK(nodeStyleProperty(div, S::width) == U_val(5));
  CHECK_FALSE(nodeHasClass(div, nullptr));
}

TEST_CASE("Node callback handlers are set once per layout node", "[dom]") {
  struct Handler : K_callbackHandlerApi {
    int handleCallback(U_val*, int32_t, U_symbol*, const U_val&) override { return 0; }
  } handler;
  // Declared after the handler, so the document with its pointer to the handler is destroyed
  // first.
  DomFixture f;
  HeldNode canvas(f.dom.newElement(S::canvas));
  CHECK(f.dom.setNodeCallbackHandler(canvas, 7, &handler) == 0);
  CHECK(K_nob::of(canvas)->callbackHandler_ == static_cast<K_callbackHandlerApi*>(&handler));
  CHECK(K_nob::of(canvas)->callbackId_ == 7);
  // The second call is refused even for the same handler, and the first id, 7, stays in force.
  CHECK(f.dom.setNodeCallbackHandler(canvas, 8, &handler) == 1);
  CHECK(K_nob::of(canvas)->callbackId_ == 7);
  CHECK(f.dom.setNodeCallbackHandler(nullptr, 8, &handler) == 1);
  U_val plain = U_val::newMap();
  CHECK(f.dom.setNodeCallbackHandler(plain.getMapZ(), 8, &handler) == 1);
}

TEST_CASE("setDocument keeps one reference on the root, also when set again", "[dom]") {
  DomFixture f;
  int32_t live = K_nob::liveCount();
  U_map* root = f.dom.newElement(S::kml);
  CHECK(f.dom.setDocument(root, false) == 0);
  // Setting the same root again must neither add a second reference nor drop the one that is held.
  CHECK(f.dom.setDocument(root, false) == 0);  // the same root again
  K_domApi::releaseNode(&root);
  // releaseNode also clears the caller's variable, so the released pointer cannot be used by
  // accident. The tree lives on through the document's reference.
  CHECK(root == nullptr);
  REQUIRE(f.dom.root() != nullptr);
  CHECK(nodeTag(f.dom.root()) == S::kml.get());
  CHECK(f.dom.setDocument(nullptr, false) == 0);
  CHECK(f.dom.root() == nullptr);
  // Had the repeated call kept an extra reference, the root would still be alive here and the
  // count one too high.
  CHECK(K_nob::liveCount() == live);
  // A null address and an address of a null variable are both refused with 1, so releasing twice
  // through the same variable does no harm.
  CHECK(K_domApi::releaseNode(nullptr) == 1);
  U_map* none = nullptr;
  CHECK(K_domApi::releaseNode(&none) == 1);
}
