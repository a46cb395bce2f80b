// The filter bar's selector tokens: read from filter texts by the table's
// selector columns, laid out beside the filter input in a headless
// document, each with the context type of its menu, and taken out again.
#include <catch.hpp>

#include <string>

#include "k/dom/k_dom_api.h"
#include "k/k_test_support.h"
#include "k/platform/k_null_platform.h"
#include "k/table/k_filter_bar_layout.h"
#include "k/table/k_table.h"
#include "test_support.h"
#include "u/array/u_array.h"
#include "u/text/u_reader.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// kind can be a selector, fruit cannot.
constexpr char16_t kTemplate[] =
    u"{[tableColumns [{[name \"kind\"] [propertyKey kind] [canBeSelector true]} {[name \"fruit\"] [propertyKey "
    u"fruit]}]]}";

// Owns one reference to a K_table for the length of a test and gives it back through release().
// Copying is deleted because two owners would each release the same table.
struct FruitTable {
  K_table* t = new K_table();
  FruitTable() {
    U_val tmpl = U::read(kTemplate);
    // The template is parsed at run time, so a mistake in the literal stops the test here, before
    // its map goes to the table.
    REQUIRE(tmpl.isMap());
    t->setTableTemplate(tmpl.getMapZ());
  }
  ~FruitTable() { t->release(); }
  FruitTable(const FruitTable&) = delete;
  FruitTable& operator=(const FruitTable&) = delete;
};

// "key=values;" per token.
std::string tokensOf(U_array* tokens) {
  std::string out;
  // A null array prints as the empty string just as an empty one does, so the case table can
  // expect "" for both.
  for (uint32_t i = 0; tokens && i < tokens->length(); ++i) {
    U_array* token = tokens->arrayAtIndexZ(i);
    // Element 0 of a token is its key symbol and element 1 its values as one text, so [kind "berry
    // pome"] prints as "kind=berry pome;".
    out += u8(token->symbolAtIndexZ(0)->name_) + "=" + u8(token->valAtIndex(1).getWcsPermissive()) + ";";
  }
  return out;
}

U_symbol* sym(const char16_t* name) { return U::internSymbol(name); }

// A filter group holding its input, in a headless document.
struct Bar {
  // Members are built in the order they are declared: the dom needs the platform, and the nodes
  // below need the dom. Moving one above what it uses would read an unbuilt member.
  K_platformHolder<K_nullPlatform> platform{K_nullPlatform::create()};
  K_domApi dom{platform.get()};
  U_val scriptObject = U_val::newMap();
  U_map* group = dom.newElementWithClass(S::span.get(), S::filterGroup.get());
  U_map* input = dom.newElementWithClass(S::input.get(), S::filter.get());
  U_map* selector = dom.newElementWithClass(S::span.get(), S::blueprint.get());
  Bar() {
    // The input goes in first and the selector second, at indexes 0 and 1. The layout test relies
    // on this when it later finds the selector at index 2, behind the token container.
    dom.appendChild(group, input);
    dom.appendChild(group, selector);
    dom.setDocument(group, false);
  }
  ~Bar() {
    // The document lets go of the group before the nodes are released, and the two children are
    // released before their parent.
    dom.setDocument(nullptr, false);
    for (U_map** n : {&input, &selector, &group}) K_domApi::releaseNode(n);
  }
  Bar(const Bar&) = delete;
  Bar& operator=(const Bar&) = delete;
  double width(U_map* node) { return nodeStyleProperty(node, S::widthFraction.get()).doublePermissiveZ(); }
};

U_val read(const char16_t* text) { return U::read(text); }

}  // namespace

TEST_CASE("The selector tokens of a filter text", "[table][filterBar]") {
  FruitTable f;
  struct Case {
    const char16_t* text;
    const char* tokens;
  };
  // A token needs a selector column followed by parentheses. Bare words and an "=" clause give
  // none, and the spaces around the parentheses do not reach the values: "kind ( berry pome )
  // fruit = apple" gives just "kind=berry pome;".
  const Case cases[] = {
      {u"", ""},
      {u"apple", ""},
      {u"fruit = apple", ""},
      {u"kind(all)", "kind=all;"},
      {u"kind ( berry pome ) fruit = apple", "kind=berry pome;"},
      // A column that cannot select values makes no token.
      {u"fruit ( apple pear )", ""},
  };
  for (const Case& c : cases) {
    INFO(u8(c.text));
    // Reset for each case so that a result of the case before cannot pass for a new one. The array
    // made belongs to the caller, who releases it at the end of the pass.
    U_array* tokens = nullptr;
    REQUIRE(K_filterBarLayout::newSelectorTokens(&tokens, f.t, c.text) == Ok);
    CHECK(tokensOf(tokens) == c.tokens);
    U::releaseArray(&tokens);
  }
  SECTION("without a table nothing is made") {
    U_array* tokens = nullptr;
    // The status is 1 instead of Ok and the out pointer stays null, so the caller has nothing to
    // release.
    CHECK(K_filterBarLayout::newSelectorTokens(&tokens, nullptr, u"kind(all)") == 1);
    CHECK(tokens == nullptr);
  }
  SECTION("token arrays compare by key and values") {
    CHECK(K_filterBarLayout::sameTokens(read(u"[[kind all]]"), read(u"[[kind all]]")));
    CHECK_FALSE(K_filterBarLayout::sameTokens(read(u"[[kind all]]"), read(u"[[kind berry]]")));
    CHECK_FALSE(K_filterBarLayout::sameTokens(read(u"[[kind all]]"), read(u"[[fruit all]]")));
    CHECK_FALSE(K_filterBarLayout::sameTokens(read(u"[[kind all]]"), read(u"[]")));
    // An undefined value counts as no tokens and so equals an empty array.
    CHECK(K_filterBarLayout::sameTokens(U_val(), read(u"[]")));
  }
}

TEST_CASE("The filter bar lays out its tokens beside the input", "[table][filterBar]") {
  Bar b;
  // Keys and names are parallel arrays. Index 1 pairs fruit with an empty name, which is the case
  // where the token text falls back to the key.
  U_val keys = read(u"[kind fruit]");
  U_val names = U_val::newArray({U_val::newText(u"Kind"), U_val::newText(u"")});
  // Made with new so that one section can delete the layout early and still look at the group,
  // which b keeps alive.
  auto* bar = new K_filterBarLayout(b.scriptObject.getMapZ(), b.group, b.input, 1, &b.dom);
  U_val two = U_val::newArray({U_val::newArray({U_val(sym(u"kind")), U_val::newText(u"all")}),
                               U_val::newArray({U_val(sym(u"fruit")), U_val::newText(u"apple pear")})});
  // 0.67 is the width the tokens and the input have to share, and the null stands for no open
  // menu.
  REQUIRE(bar->layout(0.67, two.getArrayZ(), nullptr, keys.getArrayZ(), names.getArrayZ()) == Ok);

  REQUIRE(bar->numTokenNodes() == 2);
  // The context type is the key, "##" and the values, interned as one symbol, so it can be
  // compared by pointer.
  CHECK(bar->contextType(0) == sym(u"kind##all"));
  CHECK(bar->contextType(1) == sym(u"fruit##apple pear"));
  // A column without a display name shows its key.
  CHECK(u8(bar->tokenText(0).c_str()) == "Kind: all");
  CHECK(u8(bar->tokenText(1).c_str()) == "fruit: apple pear");
  // The tokens sit between the input and the selector, and share the width.
  U_map* container = nodeParent(bar->tokenNode(0));
  REQUIRE(container != nullptr);
  CHECK(nodeParent(container) == b.group);
  CHECK(nodeIndexInParent(container) == 1);
  CHECK(nodeIndexInParent(b.selector) == 2);
  // The test fixes the sum and not the split, so the proportions may change. The next check rules
  // out a container of no width, which would also satisfy the sum.
  CHECK(b.width(container) + b.width(b.input) == Approx(0.67));
  CHECK(b.width(container) > 0);
  // A press on a token reaches the script object's handleDomEvent.
  U_val action;
  REQUIRE(nodeAttribute(bar->tokenNode(0), S::buttonDown.get(), &action) == Ok);
  CHECK(action.isArray());
  // The way back from a node to its context type. A node that is no token, and a null node, both
  // give nullptr.
  CHECK(bar->contextTypeOfNode(bar->tokenNode(1)) == sym(u"fruit##apple pear"));
  CHECK(bar->contextTypeOfNode(b.input) == nullptr);
  CHECK(bar->contextTypeOfNode(nullptr) == nullptr);

  SECTION("the same layout again keeps the nodes") {
    U_map* first = bar->tokenNode(0);
    REQUIRE(bar->layout(0.67, two.getArrayZ(), nullptr, keys.getArrayZ(), names.getArrayZ()) == Ok);
    CHECK(bar->tokenNode(0) == first);
  }
  SECTION("the token whose menu is open shows as being changed") {
    // Only the third argument differs from the first call. Equal tokens must therefore not keep
    // the layout from updating which of them is marked.
    REQUIRE(bar->layout(0.67, two.getArrayZ(), sym(u"fruit##apple pear"), keys.getArrayZ(), names.getArrayZ()) == Ok);
    CHECK_FALSE(nodeHasClass(bar->tokenNode(0), S::beingChanged.get()));
    CHECK(nodeHasClass(bar->tokenNode(1), S::beingChanged.get()));
  }
  SECTION("without tokens the input gets its whole share back") {
    U_val none = U_val::newArray();
    // The container goes along with its tokens: the group falls from three children to two, and
    // the input's width returns to the full 0.67.
    REQUIRE(bar->layout(0.67, none.getArrayZ(), nullptr, keys.getArrayZ(), names.getArrayZ()) == Ok);
    CHECK(bar->numTokenNodes() == 0);
    CHECK(nodeNumChildren(b.group) == 2);
    CHECK(b.width(b.input) == Approx(0.67));
  }
  SECTION("released, it takes its tokens out of the group") {
    delete bar;
    // Deleting a null pointer does nothing, so the delete at the end of the test stays valid for
    // this section too.
    bar = nullptr;
    CHECK(nodeNumChildren(b.group) == 2);
    CHECK(nodeChildAt(b.group, 0) == b.input);
  }
  delete bar;
}

TEST_CASE("A filter bar that never showed a token leaves the input's width alone", "[table][filterBar]") {
  Bar b;
  K_filterBarLayout bar(b.scriptObject.getMapZ(), b.group, b.input, 1, &b.dom);
  U_val none = U_val::newArray();
  REQUIRE(bar.layout(1, none.getArrayZ(), nullptr, nullptr, nullptr) == Ok);
  // With no tokens now or before, the layout must not write a width at all. This differs from the
  // section above, where tokens had narrowed the input and its share had to be set again.
  CHECK(nodeStyleProperty(b.input, S::widthFraction.get()).isUndefined());
  CHECK(nodeNumChildren(b.group) == 2);
  // With no group and no input there is nothing to lay out, and layout answers 1.
  K_filterBarLayout detached(nullptr, nullptr, nullptr, 1, &b.dom);
  CHECK(detached.layout(1, none.getArrayZ(), nullptr, nullptr, nullptr) == 1);
}
