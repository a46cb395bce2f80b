// KML values and texts: round trips through node trees, which values build,
// the share flag, writing style back, the default document of a text, the
// predicates on KML values, and the single-line text functions.
#include <catch.hpp>

#include <memory>

#include "dom_test_support.h"
#include "k/dom/k_kml.h"
#include "u/value/u_symbols.h"

// The comparison is of characters, so each text here already has the form the writer prints: one
// space between items, style behind the other attributes, 1.0 kept apart from 1. A new text with
// other spacing or order would fail although its tree is right. In the third text the undefined
// entry of the class map must survive, and a plain string and a #["y"] string each come back in
// their own form.
TEST_CASE("KML texts come back exactly through a node tree", "[dom][kml]") {
  const char16_t* texts[] = {
      u"[kml [table [style {[widthFraction 1.0] [marginSize 4] [borderSize 8] [borderColor \"f06\"] "
      u"[borderCollapse true]}] [tr [td [style {[widthFraction 0.5] [borderColor \"47f\"] [borderSize 6]}] "
      u"\"Big\"]]]]",
      u"[kml [style {[marginSize 2] [boxSizing borderBox] [borderSize 8] [widthShrinkToFit true]}] [body [style "
      u"{[boxSizing borderBox] [marginSize 2] [width 144] [borderSize 1] [lineHeightFraction 1.3]}] "
      u"\"Hello World!\"]]",
      u"[div [id one] [class {[a true] [b undefined]}] [#<\"data-row\"> 3] [p \"x\" #[\"y\"]] [input [value \"v\"] "
      u"[tabGroup 1]]]",
      u"[kml [head {[styleRules []]}] [body]]",
  };
  for (const char16_t* text : texts) {
    INFO(u8(text));
    DomFixture f;
    HeldNode tree(f.dom.newNodeFromKmlText(text));
    // Ends the case at a null tree, which the writer would otherwise turn into undefined and
    // report as a mere difference of text.
    REQUIRE(tree.get());
    CHECK(shown(K_domApi::newKmlFromNode(tree)) == u8(text));
  }
}

// The steps build on one another: each expected string holds the result of the changes above it,
// so a step moved or removed changes the strings below.
TEST_CASE("Style moves behind the other attributes and undefined entries are not written", "[dom][kml]") {
  DomFixture f;
  HeldNode div(f.dom.newNodeFromKmlText(u"[div [style {[width 3]}] [id x] \"t\"]"));
  CHECK(shown(K_domApi::newKmlFromNode(div)) == "[div [id x] [style {[width 3]}] \"t\"]");
  // An undefined value takes width out. It was the one entry of the map, and the whole style
  // attribute then goes from the text instead of staying as an empty map.
  f.dom.setStyleProperty(div, S::width, U_val(), false);
  CHECK(shown(K_domApi::newKmlFromNode(div)) == "[div [id x] \"t\"]");
  f.dom.setAttribute(div, S::capture, U_val(true));
  f.dom.setStyleProperty(div, S::height, U_val(4), false);
  CHECK(shown(K_domApi::newKmlFromNode(div)) == "[div [id x] [capture true] [style {[height 4]}] \"t\"]");
  CHECK(K_domApi::newKmlFromNode(nullptr).isUndefined());
  U_val plain = U_val::newMap();
  // A map that was never built as a node gives undefined, just as null does, so the writer has to
  // recognise a node before it reads one.
  CHECK(K_domApi::newKmlFromNode(plain.getMapZ()).isUndefined());
}

TEST_CASE("Only well-formed KML builds, and a failed build leaves nothing", "[dom][kml]") {
  struct Case {
    const char16_t* text;
    bool builds;
  };
  // Most rows break a single rule, so a row that starts to build points at the check that was
  // lost. The rows that must build mark the limits of those checks, for example [id] without a
  // value next to the refused [div 3].
  const Case cases[] = {
      {u"[div [foo 1]]", false},         // no attribute of div
      {u"[p \"a\" [style {}]]", false},  // an attribute after a child
      {u"[link [tabGroup 1]]", false},   // link takes no tabGroup
      {u"[checkbox [value 1]]", false},  // nor checkbox a value
      {u"[div [style 3]]", false},       // style must be a map
      {u"[div [class [a]]]", false},
      {u"[div 3]", false},  // neither pair, element nor text
      {u"[div {[a 1]}]", false},
      {u"[div [[a] 1]]", false},
      {u"[head]", false},  // no element tag
      {u"[foo [p \"x\"]]", false},
      {u"[]", false},
      {u"3", false},
      {u"[div [p [span [foo 1]]]]", false},  // a subtree failing fails all
      {u"[div [tag p]]", false},             // node keys are no attributes
      {u"[div [childNodes []]]", false},
      {u"[div [u_objectPointer 1]]", false},
      {u"[div [#<\"data-foo\"> 1]]", true},  // symbols with a dash are written so
      {u"[button [tabGroup 1]]", true},
      {u"[div [id]]", true},  // a pair without a value: undefined
      {u"\"just text\"", true},
      {u"[canvas [canvasType canvasType2d] [renderer x]]", true},
  };
  for (const Case& c : cases) {
    INFO(u8(c.text));
    DomFixture f;
    // Taken after the fixture exists, so nodes that the fixture itself may hold are in the
    // baseline and do not disturb the comparison below.
    int32_t live = K_nob::liveCount();
    U_map* tree = f.dom.newNodeFromKmlText(c.text);
    CHECK((tree != nullptr) == c.builds);
    // Runs for failed builds too, so the function must accept the address of a null pointer.
    K_domApi::releaseNode(&tree);
    // For a refused text this shows that the nodes made before the error are gone: in [div [p
    // [span [foo 1]]]] the error sits three elements deep. For an accepted text it shows that one
    // release of the root frees the whole tree.
    CHECK(K_nob::liveCount() == live);
  }
  DomFixture f;
  HeldNode dataFoo(f.dom.newNodeFromKmlText(u"[div [#<\"data-foo\"> 1]]"));
  REQUIRE(dataFoo.get());
  CHECK(shown(dataFoo.get()->valAtKey(U::internSymbol(u"data-foo"))) == "1");
  // Text that cannot be read, here an unclosed bracket, ends in null just like a readable value
  // that is no KML.
  CHECK(f.dom.newNodeFromKmlText(u"[div") == nullptr);
  CHECK(f.dom.newNodeFromKmlText(nullptr) == nullptr);
}

TEST_CASE("The share flag decides whether later changes reach the caller's value", "[dom][kml]") {
  for (bool share : {false, true}) {
    INFO(share);
    DomFixture f;
    // One value with each kind of part that can change in place: a style map, a class map, a list
    // under a data- attribute and a text array.
    U_val kml = U::read(u"[div [style {[width 1]}] [class {[a true]}] [#<\"data-list\"> [1 2]] #[\"text\"]]");
    HeldNode div(f.dom.newNodeFromKml(kml, share));
    REQUIRE(div.get());
    f.dom.setStyleProperty(div, S::height, U_val(2), true);
    f.dom.addClass(div, S::b);
    // Pushes straight into the array the node holds, without a call on the DOM, so the caller's
    // list grows exactly when node and caller hold the same array.
    div.get()->arrayAtKey(U::internSymbol(u"data-list"))->push(U_val(3));
    std::string expected =
        share
            ? "[div [style {[width 1] [height 2]}] [class {[a true] [b true]}] [#<\"data-list\"> [1 2 3]] #[\"text\"]]"
            : "[div [style {[width 1]}] [class {[a true]}] [#<\"data-list\"> [1 2]] #[\"text\"]]";
    // Prints the caller's value and not the node. Without sharing all three changes must be
    // missing from it, with sharing all three must show.
    CHECK(shown(kml) == expected);
    // A text node never shares the caller's text array.
    U_val data = nodeFirstChild(div)->valAtKey(S::data.get());
    // Index 4 is the text, behind the tag, style, class and data-list. The pointers are compared,
    // since equal contents would not tell a copy from the original.
    CHECK(data.u_.array != kml.u_.array->arrayAtIndexZ(4));
  }
}

TEST_CASE("Building counts the children it appends", "[dom][kml]") {
  DomFixture f;
  HeldNode tree(f.dom.newNodeFromKmlText(u"[div [p \"a\"] [p]]"));
  // Three insertions: two paragraphs and one text.
  CHECK(f.dom.structureChangeCount() == 2);
  CHECK(f.dom.layoutChangeCount() == 2);
}

TEST_CASE("The default document of a text", "[dom][kml]") {
  struct Case {
    const char16_t* text;
    bool table;
    const char* kml;
  };
  // With the flag set, a table needs at least two lines and a separator, a tab or a comma: one
  // line with a tab stays a paragraph, and so do two lines without one. The first line becomes
  // header cells that share the width, 1/2 or 1/3 each, and short rows are filled with empty
  // cells. In "a,b,c\n1,2\n\n" the blank line makes a row but the final newline does not, whereas
  // in paragraphs the final newline of "a\n\nb\n" adds an empty one.
  const Case cases[] = {
      {u"Big\tBlue\nLittle\tBlack", true,
       "[kml [body [table [tr [th [style {[widthFraction 0.5]}] #[\"Big\"]] [th [style {[widthFraction 0.5]}] "
       "#[\"Blue\"]]] [tr [td #[\"Little\"]] [td #[\"Black\"]]]]]]"},
      {u"Big\tBlue\nLittle\tBlack", false, "[kml [body [p #[\"Big\\tBlue\"]] [p #[\"Little\\tBlack\"]]]]"},
      {u"Big\tBlue", true, "[kml [body [p #[\"Big\\tBlue\"]]]]"},
      {u"", true, "[kml [body [p #[\"\"]]]]"},
      {u"", false, "[kml [body [p #[\"\"]]]]"},
      {u"a\n\nb\n", false, "[kml [body [p #[\"a\"]] [p #[\"\"]] [p #[\"b\"]] [p #[\"\"]]]]"},
      {u"a,b,c\n1,2\n\n", true,
       "[kml [body [table [tr [th [style {[widthFraction 0.333333333333333]}] #[\"a\"]] [th [style {[widthFraction "
       "0.333333333333333]}] #[\"b\"]] [th [style {[widthFraction 0.333333333333333]}] #[\"c\"]]] [tr [td "
       "#[\"1\"]] [td #[\"2\"]] [td #[\"\"]]] [tr [td #[\"\"]] [td #[\"\"]] [td #[\"\"]]]]]]"},
      {u"one\ntwo", true, "[kml [body [p #[\"one\"]] [p #[\"two\"]]]]"},
  };
  for (const Case& c : cases) {
    INFO(u8(c.text) << " table " << c.table);
    U_val kml = newDefaultKml(c.text, c.table);
    CHECK(shown(kml) == c.kml);
    CHECK(isKmlDocument(kml));
  }
  // The result builds as a document.
  DomFixture f;
  HeldNode tree(f.dom.newNodeFromKml(newDefaultKml(u"Big\tBlue\nLittle\tBlack", true), true));
  CHECK(tree.get() != nullptr);
  // Null text still gives an array, so callers need no check for undefined.
  CHECK(newDefaultKml(nullptr, true).isArray());
}

TEST_CASE("KML predicates", "[dom][kml]") {
  CHECK(isKmlDocument(U::read(u"[kml [body]]")));
  CHECK_FALSE(isKmlDocument(U::read(u"[body]")));
  CHECK_FALSE(isKmlDocument(U::read(u"kml")));
  CHECK(isKmlValue(U::read(u"[body]")));
  // A list of elements counts as well, although it begins with no tag; each item must then be an
  // element, which is why [[head]] fails below.
  CHECK(isKmlValue(U::read(u"[[p \"a\"] [p \"b\"]]")));
  CHECK_FALSE(isKmlValue(U::read(u"[head]")));
  CHECK_FALSE(isKmlValue(U::read(u"[[head]]")));
  CHECK_FALSE(isKmlValue(U_val(3)));
  CHECK(isElementTag(S::checkboxAlias));
  CHECK_FALSE(isElementTag(S::tx_hash_hash_text));
  CHECK(isKnownAttribute(S::tx_hash_hash_text, S::data));
  CHECK(isKnownAttribute(S::tx_hash_hash_text, S::buttonDown));
  CHECK_FALSE(isKnownAttribute(S::p, S::data));
  CHECK(isKnownAttribute(S::focusbox, S::menuItemHeightRemp));
  // An unknown tag has no attributes at all, not even id, which a div takes.
  CHECK_FALSE(isKnownAttribute(U::internSymbol(u"foo"), S::id));
  CHECK_FALSE(isKnownAttribute(S::n_div, U::internSymbol(u"data")));
  // The prefix is matched with its dash: "data" alone is refused, while "data-" with nothing
  // behind it passes.
  CHECK(isKnownAttribute(S::n_div, U::internSymbol(u"data-")));
  CHECK(isEventHandlerAttribute(S::losingFocus));
  CHECK_FALSE(isEventHandlerAttribute(S::inputAction));
  CHECK(isStructureAttribute(S::input, S::textScrollPosition));
  CHECK(isStructureAttribute(S::span, S::capture));
  CHECK_FALSE(isStructureAttribute(S::focusbox, S::value));
}

TEST_CASE("Single-line prefixes and fits count code points", "[dom][kml]") {
  struct PrefixCase {
    const char16_t* text;
    uint32_t count;
    const char16_t* expected;
  };
  // A code point outside the basic plane takes two char16_t units but counts once, so a count of 1
  // must return both halves of the emoji. Tabs and newlines turn into one space each and use up
  // one of the count: three code points of "a\tb\nc" give "a b".
  const PrefixCase prefixes[] = {
      {u"a\tb\nc", 3, u"a b"},
      {u"a\tb\nc", 10, u"a b c"},
      {u"abc", 0, u""},
      {u"\U0001F600x", 1, u"\U0001F600"},
      {u"x\U0001F600y", 2, u"x\U0001F600"},
      {u"", 4, u""},
  };
  for (const PrefixCase& c : prefixes) {
    INFO(u8(c.text) << " " << c.count);
    // The function returns an array the caller owns and must free with delete[], hence the array
    // form of unique_ptr.
    std::unique_ptr<char16_t[]> prefix(textPrefixAsSingleLine(c.text, c.count));
    CHECK(u8(prefix.get()) == u8(c.expected));
  }
  std::unique_ptr<char16_t[]> none(textPrefixAsSingleLine(nullptr, 3));
  // Null gives an owned empty string, not a null pointer, so the result can be read without a
  // check.
  CHECK(int(none[0]) == 0);
  struct FitCase {
    const char16_t* text;
    uint32_t count;
    bool fits;
  };
  // A text of exactly the count fits. A tab or a newline refuses the text however large the count
  // is, because here nothing is replaced by spaces.
  const FitCase fits[] = {{u"abc", 3, true},     {u"abc", 2, false},       {u"a\tb", 100, false},
                          {u"a\nb", 100, false}, {u"\U0001F600", 1, true}, {u"\U0001F600a", 1, false},
                          {u"", 0, true}};
  for (const FitCase& c : fits) {
    INFO(u8(c.text) << " " << c.count);
    CHECK(fitsAsSingleLine(c.text, c.count) == c.fits);
  }
}
