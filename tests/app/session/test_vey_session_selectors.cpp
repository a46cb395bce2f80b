// The selectors of a session's filter text on real sessions of a show:
// adding a column's selector (every value chosen), removing one or all of
// them, the refusals, the filter input and the tokens that follow the
// phrase, and filtering the script to the positions selected in the
// positions table.
#include <catch.hpp>

#include <string>

#include "app/session/vey_edit_session.h"
#include "k/dom/k_dom_api.h"
#include "k/dom/k_null_window.h"
#include "k/table/k_filter_bar_layout.h"
#include "k/table/k_table.h"
#include "session/real_show_fixture.h"
#include "u/value/u_symbols.h"

using Vey_tables::KindPositions;
using Vey_tables::KindScript;

namespace {

// Checks such as contextType(0) == sym("position##all") compare pointers, so they rely on
// interning giving one symbol per name.
U_symbol* sym(const char* name) { return U::internSymbolFromChars(name); }

// REQUIRE ends the test case when the key is no column, so a caller never goes on with the initial
// 0. The result is signed because the selector operations take int32_t and also accept -1 for no
// column.
int32_t columnOf(Vey_editSession* s, const char* key) {
  uint32_t c = 0;
  REQUIRE(s->table()->columnIndexOfKey(sym(key), &c) == Ok);
  return int32_t(c);
}

// The filter part of the session's phrase.
std::string filterOf(Vey_editSession* s) {
  // The caller owns the array that newFilterTextOfPhrase returns. Its text is copied into a
  // std::string first, since the buffer must not be read after the release.
  U_array* filter = s->tableEditor().newFilterTextOfPhrase();
  std::string out = u8(filter->stringBuffer());
  U::releaseArray(&filter);
  return out;
}

// "key=values;" per selector token of the filter bar.
std::string tokensOf(Vey_editSession* s) {
  std::string out;
  U_array* tokens = s->filterTokens();
  // A null token list and an empty one both give "", so the checks with empty() hold for either.
  for (uint32_t i = 0; tokens && i < tokens->length(); ++i) {
    U_array* token = tokens->arrayAtIndexZ(i);
    // Index 0 of a token holds the column's key and index 1 its chosen values as one text. Two
    // values therefore come out as "position=p2 p1;", in the order the phrase holds them.
    out += nameOf(token->symbolAtIndexZ(0)) + "=" + u8(token->valAtIndex(1).getWcsPermissive()) + ";";
  }
  return out;
}

// Counts over the whole log of the show, not since the last call. A test that expects 1 thus also
// shows that the steps before it played nothing.
int kerchunks(RealShow& f) {
  int n = 0;
  for (const std::string& line : f.app.log.lines)
    if (line == "app playUiSound kerchunk") ++n;
  return n;
}

// A node without a value reads as "" because building a string from a null pointer is not allowed.
// The node itself must exist, which the test requires before its first call.
std::string inputValue(Vey_editSession* s) {
  U_val value = s->filterInputNode()->valAtKey(S::value.get());
  return u8(value.getWcsPermissive() ? value.getWcsPermissive() : u"");
}

// Each position and each part number occurs in exactly two events, and no pair of them repeats.
// The expected row counts rest on this: position p1 leaves 2 rows, part a leaves 2 (at P1 and P2),
// and both together leave 1.
const char16_t* kSixEvents =
    u"[{[position P1] [partNumber A]} {[position P1] [partNumber B]} {[position P2] [partNumber C]}"
    u" {[position P2] [partNumber A]} {[position P3] [partNumber B]} {[position P3] [partNumber C]}]";

}  // namespace

// Catch runs the case from the top for each innermost section, so every section starts from a
// fresh show whose phrase already holds position(all).
TEST_CASE("Adding and removing a column's selector", "[session][selectors]") {
  RealShow f;
  f.add(KindScript, kSixEvents);
  Vey_editSession* s = f.session(KindScript);
  const int32_t position = columnOf(s, "position");
  const int32_t part = columnOf(s, "partNumber");
  // Adding is refused for a column that is no selector column, so this precondition separates a
  // wrong fixture from a failing addSelector.
  REQUIRE(s->table()->isSelectorColumnIndex(uint32_t(position)));

  REQUIRE(s->addSelector(position) == Ok);
  CHECK(tokensOf(s) == "position=all;");
  CHECK(s->tableEditor().hasSelector(sym("position")));
  CHECK_FALSE(s->tableEditor().hasSelector(sym("partNumber")));
  // Every value is chosen: no row goes.
  CHECK(s->assembledRows()->length() == 6);

  SECTION("a second selector joins the first") {
    REQUIRE(s->addSelector(part) == Ok);
    CHECK(tokensOf(s) == "position=all;partNumber=all;");
    SECTION("removing one keeps the other, drops the blueprint and plays the kerchunk") {
      // The label is set by hand only to see it go: a changed filter no longer matches the applied
      // blueprint, and removeSelector must clear it to null.
      s->columns().setAppliedBlueprintLabel(sym("Night layout"));
      REQUIRE(s->removeSelector(position) == Ok);
      CHECK(tokensOf(s) == "partNumber=all;");
      CHECK(s->columns().appliedBlueprintLabel() == nullptr);
      // Two selectors were added before this, so a count of 1 shows that removing plays the sound
      // and adding does not.
      CHECK(kerchunks(f) == 1);
    }
    SECTION("removing all of them") {
      REQUIRE(s->removeAllSelectors() == Ok);
      CHECK(tokensOf(s).empty());
      // Two selectors go here with a single sound, not one for each.
      CHECK(kerchunks(f) == 1);
    }
    SECTION("add or remove by flag") {
      // The flag picks the direction: false removes the column's selector, true adds it back with
      // every value chosen.
      REQUIRE(s->addOrRemoveSelector(part, false) == Ok);
      CHECK(tokensOf(s) == "position=all;");
      REQUIRE(s->addOrRemoveSelector(part, true) == Ok);
      CHECK(tokensOf(s) == "position=all;partNumber=all;");
    }
  }
  SECTION("adding again replaces the column's chosen values by all of them") {
    // The filter is typed in lower case while the rows hold P1. Both P1 rows still match, and the
    // token comes back in lower case.
    REQUIRE(s->tableEditor().applyFilterText(u"position ( p1 ) ", true, true) == Ok);
    REQUIRE(tokensOf(s) == "position=p1;");
    REQUIRE(s->assembledRows()->length() == 2);
    REQUIRE(s->addSelector(position) == Ok);
    CHECK(tokensOf(s) == "position=all;");
    // All six rows return, so the earlier choice of p1 is replaced and not merged with the new
    // selector.
    CHECK(s->assembledRows()->length() == 6);
  }
  SECTION("other filter terms stay") {
    REQUIRE(s->tableEditor().applyFilterText(u"partNumber = a position(all)", true, true) == Ok);
    // The two rows come from the part term alone, as position(all) hides nothing. The same count
    // after the removal shows that the part term is still at work.
    REQUIRE(s->assembledRows()->length() == 2);
    REQUIRE(s->removeSelector(position) == Ok);
    // A plain comparison such as partNumber = a makes no token; only selectors do.
    CHECK(tokensOf(s).empty());
    CHECK(s->assembledRows()->length() == 2);
    // The table writes the phrase back in its own form.
    CHECK(filterOf(s) == "partnumber = a");
  }
  SECTION("the sort clause stays") {
    REQUIRE(s->tableEditor().sortByColumn(part) == Ok);
    const std::string phrase = u8(s->tableEditor().tablePhraseText());
    // Without this check the later search could not tell a kept sort clause from one that was
    // never there.
    REQUIRE(phrase.find("sort") != std::string::npos);
    REQUIRE(s->removeAllSelectors() == Ok);
    CHECK(u8(s->tableEditor().tablePhraseText()).find("sort") != std::string::npos);
    CHECK(tokensOf(s).empty());
  }
}

// The steps run against one session and build on each other, with a plain part term beside the
// selector to show that both filters apply together.
TEST_CASE("Choosing values of a selector", "[session][selectors]") {
  RealShow f;
  f.add(KindScript, kSixEvents);
  Vey_editSession* s = f.session(KindScript);
  const int32_t position = columnOf(s, "position");
  REQUIRE(s->tableEditor().applyFilterText(u"partNumber = a position(all)", true, true) == Ok);
  REQUIRE(s->assembledRows()->length() == 2);
  // Captures by reference, so each call works on the phrase as the previous one left it.
  auto toggle = [&](const char16_t* value, bool add, bool keepOthers) {
    return s->tableEditor().toggleSelectorValue(position, U_val::newText(value), add, keepOthers);
  };
  // Each step on the same selector: the values it then chooses, and the
  // events of both filters together.
  struct Step {
    const char* what;
    const char16_t* value;
    bool add, keepOthers;
    const char* tokens;
    uint32_t rows;
  };
  // The order matters, as each step starts from the values the one before it chose. Part a occurs
  // at P1 and P2 only: p2 alone gives 1 row, p2 and p1 give 2, p1 gives 1, and all gives 2 again.
  // When a value is given up, keepOthers is false and the other value stays all the same. An
  // emptied selector goes back to all instead of hiding every row.
  const Step steps[] = {
      {"a pick shows that value alone", u"P2", true, false, "position=p2;", 1},
      {"a pick keeping the others adds it", u"P1", true, true, "position=p2 p1;", 2},
      {"a value chosen already changes nothing", u"P1", true, true, "position=p2 p1;", 2},
      {"giving one up keeps the rest", u"P2", false, false, "position=p1;", 1},
      {"giving up the last one chooses all", u"P1", false, false, "position=all;", 2},
  };
  for (const Step& step : steps) {
    INFO(step.what);
    CHECK(toggle(step.value, step.add, step.keepOthers) == Ok);
    CHECK(tokensOf(s) == step.tokens);
    CHECK(s->assembledRows()->length() == step.rows);
  }
  // The other filter term stays throughout.
  CHECK(filterOf(s).find("partnumber = a") != std::string::npos);

  SECTION("a value the selector does not hold cannot be given up") {
    const std::string before = u8(s->tableEditor().tablePhraseText());
    // The steps above leave the selector at all. Giving up a value that was not picked answers 1
    // and must not rewrite the phrase.
    CHECK(toggle(u"P9", false, false) == 1);
    CHECK(u8(s->tableEditor().tablePhraseText()) == before);
  }
  SECTION("a column without a selector has nothing to toggle") {
    // The part column is filtered here, but by a plain term. That does not count as a selector, so
    // there is nothing to toggle.
    CHECK(s->tableEditor().toggleSelectorValue(columnOf(s, "partNumber"), U_val::newText(u"B"), true, false) == 1);
    CHECK(s->tableEditor().toggleSelectorValue(-1, U_val::newText(u"B"), true, false) == 1);
  }
  SECTION("the selector menus read the column's term") {
    // All values chosen filter nothing: the row filter holds no term.
    CHECK_FALSE(s->tableEditor().columnFilterTerm(sym("position")).isDefined());
    REQUIRE(toggle(u"P2", true, false) == Ok);
    CHECK(s->tableEditor().columnFilterTerm(sym("position")).isArray());
    // The plain part term is read as an array too, so the term's shape does not tell a selector
    // from a comparison.
    CHECK(s->tableEditor().columnFilterTerm(sym("partNumber")).isArray());
    CHECK_FALSE(s->tableEditor().columnFilterTerm(sym("duration")).isDefined());
    // An unknown key gives undefined, just like a column that has no term.
    CHECK_FALSE(s->tableEditor().columnFilterTerm(sym("noSuchColumn")).isDefined());
  }
}

TEST_CASE("Selector refusals leave the phrase alone", "[session][selectors]") {
  RealShow f;
  f.add(KindScript, kSixEvents);
  Vey_editSession* s = f.session(KindScript);
  REQUIRE(s->addSelector(columnOf(s, "position")) == Ok);
  const std::string before = u8(s->tableEditor().tablePhraseText());
  // Looks for a real column, one with a key, that is not marked as a selector, so the test does
  // not depend on a certain column of the template. Column 0 is not tried.
  uint32_t plain = 0;
  bool found = false;
  for (uint32_t c = 1; c < s->table()->numColumns() && !found; ++c) {
    U_symbol* key = nullptr;
    found = s->table()->columnKeyAt(c, &key) == Ok && key && !s->table()->isSelectorColumnIndex(c);
    if (found) plain = c;
  }
  // If none were found, plain would still be 0 and the first case would test the wrong column.
  REQUIRE(found);
  struct Case {
    const char* what;
    // A plain function pointer, so the lambdas below capture nothing and get the session as a
    // parameter.
    int (*operation)(Vey_editSession*, int32_t);
    int32_t column;
  };
  // -1 is refused for adding, while the refused removals start at -2.
  const Case cases[] = {
      {"a column the template does not mark as a selector",
       [](Vey_editSession* e, int32_t c) { return e->addSelector(c); }, int32_t(plain)},
      {"adding for no column", [](Vey_editSession* e, int32_t c) { return e->addSelector(c); }, -1},
      {"adding past the last column", [](Vey_editSession* e, int32_t c) { return e->addSelector(c); }, 999},
      {"removing past the last column", [](Vey_editSession* e, int32_t c) { return e->removeSelector(c); }, 999},
      {"removing below -1", [](Vey_editSession* e, int32_t c) { return e->removeSelector(c); }, -2},
  };
  for (const Case& c : cases) {
    INFO(c.what);
    CHECK(c.operation(s, c.column) == 1);
    // Checked after each refusal, so the position selector added at the start has to survive all
    // of them.
    CHECK(u8(s->tableEditor().tablePhraseText()) == before);
  }
  // Neither the successful add nor any refusal may play the sound.
  CHECK(kerchunks(f) == 0);
}

TEST_CASE("The filter input and the tokens follow the selectors", "[session][selectors]") {
  RealShow f;
  f.add(KindScript, kSixEvents);
  Vey_editSession* s = f.session(KindScript);
  // The cast gives null if the session's window is of another class, and the test then stops
  // before using it.
  auto* window = dynamic_cast<K_nullWindow*>(s->window());
  REQUIRE(window != nullptr);
  window->setClientSize({1000, 600});
  REQUIRE(K_nullWindow::testAndUpdateContent(window) == Ok);
  REQUIRE(s->filterInputNode() != nullptr);

  REQUIRE(s->addSelector(columnOf(s, "position")) == Ok);
  INFO(inputValue(s));
  // The input is read before the next content update, so its text has to follow the phrase at
  // once. The token nodes are read only after that update.
  CHECK(inputValue(s) == filterOf(s));
  CHECK(inputValue(s) == "position( all )");
  REQUIRE(K_nullWindow::testAndUpdateContent(window) == Ok);
  REQUIRE(s->filterBarLayout() != nullptr);
  REQUIRE(s->filterBarLayout()->numTokenNodes() == 1);
  // The context type joins the column's key, "##" and the chosen value.
  CHECK(s->filterBarLayout()->contextType(0) == sym("position##all"));

  REQUIRE(s->removeSelector(columnOf(s, "position")) == Ok);
  CHECK(inputValue(s) == filterOf(s));
  CHECK(inputValue(s).find("position") == std::string::npos);
  REQUIRE(K_nullWindow::testAndUpdateContent(window) == Ok);
  CHECK(s->filterBarLayout()->numTokenNodes() == 0);

  SECTION("a sort change by hand shows the filter part in the input too") {
    REQUIRE(s->tableEditor().applyFilterText(u"partNumber = a", true, true) == Ok);
    // Puts a wrong text in the input. Without it the last check would pass even if sorting never
    // touched the input.
    s->setFilterInputText(u"stale");
    REQUIRE(s->tableEditor().sortByColumn(columnOf(s, "position")) == Ok);
    CHECK(inputValue(s) == filterOf(s));
  }
}

TEST_CASE("Filtering the script to the selected positions", "[session][selectors]") {
  RealShow f;
  // The row indices 0, 1 and 2 that the sections select stand for P1, P2 and P3.
  f.add(KindPositions, u"[{[position P1]} {[position P2]} {[position P3]}]");
  f.add(KindScript, kSixEvents);
  Vey_editSession* s = f.session(KindScript);

  SECTION("with none selected nothing changes") {
    const std::string before = u8(s->tableEditor().tablePhraseText());
    CHECK(s->tableEditor().filterToSelectedPositions() == 1);
    CHECK(u8(s->tableEditor().tablePhraseText()) == before);
    CHECK(s->assembledRows()->length() == 6);
  }
  SECTION("two selected positions leave their events") {
    f.select(KindPositions, {0, 2});
    s->columns().setAppliedBlueprintLabel(sym("Night layout"));
    REQUIRE(s->tableEditor().filterToSelectedPositions() == Ok);
    CHECK(s->columns().appliedBlueprintLabel() == nullptr);
    // Rows 0 and 2 are P1 and P3, with two events each.
    CHECK(s->assembledRows()->length() == 4);
    CHECK(filterOf(s).find("position") != std::string::npos);
    SECTION("another selection replaces the position filter") {
      f.select(KindPositions, {1});
      REQUIRE(s->tableEditor().filterToSelectedPositions() == Ok);
      // Only the events of P2 remain. Joined with the earlier filter on P1 and P3, the new one
      // would leave no row.
      CHECK(s->assembledRows()->length() == 2);
    }
  }
  SECTION("a position the positions table hides is not taken") {
    f.select(KindPositions, {0, 1});
    Vey_editSession* positions = f.session(KindPositions);
    REQUIRE(positions->tableEditor().applyFilterText(u"position = p2", true, true) == Ok);
    REQUIRE(s->tableEditor().filterToSelectedPositions() == Ok);
    // Both P1 and P2 are selected, but the positions table shows only P2. Taking the hidden P1 as
    // well would give 4 rows.
    CHECK(s->assembledRows()->length() == 2);
  }
  SECTION("only the script table filters by selected positions") {
    f.select(KindPositions, {0});
    // A position is selected, so the answer 1 comes from the kind of table and not from an empty
    // selection.
    CHECK(f.session(KindPositions)->tableEditor().filterToSelectedPositions() == 1);
  }
  SECTION("through the keyword dispatch") {
    f.select(KindPositions, {1});
    // The -1 arguments stand for no column, which this operation and removing all selectors do not
    // need.
    REQUIRE(s->tableEditor().tableOperation(S::kw_filterToSelectedPositions.get(), -1, -1) == Ok);
    CHECK(s->assembledRows()->length() == 2);
    REQUIRE(s->tableEditor().tableOperation(S::kw_addSelector.get(), columnOf(s, "partNumber"), -1) == Ok);
    CHECK(s->tableEditor().hasSelector(sym("partNumber")));
    REQUIRE(s->tableEditor().tableOperation(S::kw_removeAllSelectors.get(), -1, -1) == Ok);
    CHECK_FALSE(s->tableEditor().hasSelector(sym("partNumber")));
    // Removing all selectors leaves the filter on the selected position in place; without it the
    // script would show 6 rows.
    CHECK(s->assembledRows()->length() == 2);
  }
}
