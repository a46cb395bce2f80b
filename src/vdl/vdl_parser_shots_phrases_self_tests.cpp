// Built-in self-tests of phrases: the transition, report and colour rewrites
// of a clause's phrases, on the shipped vocabulary.
#include "u/base/u_unit_test.h"
#include "vdl/shots/vdl_shots.h"
#include "vdl/tokens/vdl_tokens.h"
#include "vdl/vdl_self_test_support.h"

using Vdl_selfTest::checkInPlace;
using Vdl_selfTest::ListCase;
using Vdl_selfTest::valueOf;
using Vdl_selfTest::withShippedParser;

namespace {

// Taking the table by reference lets the compiler deduce its length, so a case can be added
// without a count to update. The failures are summed, so one bad case does not hide those after
// it.
template <size_t N, class Operation>
int checkAll(const ListCase (&cases)[N], Operation operation) {
  int failures = 0;
  for (const ListCase& c : cases) failures += checkInPlace(c, operation);
  return failures;
}

}  // namespace

int Vdl_parser::testProcessPhrases() {
  return withShippedParser([](Vdl_parser& parser) {
    // A crossette standing alone gets a phase before it that repeats its colour, while one that
    // already follows a phrase is left as it is. When a phrase follows the effect, the effect word
    // moves into that phrase: [red crossette] [crackling] becomes [red] [crackling crossette]. A
    // lone shuttle gets a dark phase instead of a coloured one. A cycas wants thick in the phrase
    // before it, where it replaces a tip colour such as red but joins crackling and gold.
    const ListCase cases[] = {
        {u"[]", u"[]"},
        {u"[[red] [blue peony]]", u"[[red] [blue peony]]"},
        {u"[[red] [blue crossette]]", u"[[red] [blue crossette]]"},
        {u"[[red crossette]]", u"[[red] [red crossette]]"},
        {u"[[red crossette] [crackling]]", u"[[red] [crackling crossette]]"},
        {u"[[variegated crossette]]", u"[[variegated] [same_color crossette]]"},
        {u"[[blue] [red shuttle]]", u"[[blue] [red shuttle]]"},
        {u"[[red shuttle]]", u"[[dark] [red shuttle]]"},
        {u"[[red shuttle] [crackling]]", u"[[red] [crackling shuttle]]"},
        {u"[[variegated shuttle]]", u"[[dark] [variegated shuttle]]"},
        {u"[[red] [green] [blue crossette]]", u"[[red] [green] [blue crossette]]"},
        {u"[[yellow cycas]]", u"[[thick] [yellow cycas]]"},
        {u"[[red] [yellow cycas]]", u"[[thick] [yellow cycas]]"},
        {u"[[crackling] [yellow cycas]]", u"[[crackling thick] [yellow cycas]]"},
        {u"[[red] [crackling gold yellow cycas]]", u"[[thick crackling gold] [yellow cycas]]"},
        {u"[[yellow cycas] [red]]", u"[[thick] [red cycas]]"},
        // A lone report gets a dark phase; a transition before a report ends there.
        {u"[[report]]", u"[[dark] [report]]"},
        {u"[[red] [report]]", u"[[red] [report]]"},
        {u"[[red crossette] [report]]", u"[[red] [red crossette] [report]]"},
    };
    // The operation returns nothing and edits the list it is given. The const reference protects
    // only the handle, not the array behind it, and the same holds for the other in-place
    // operations below.
    return checkAll(cases, [&](const U_val& phrases) { Vdl_shots::processPhrases(parser.vocabulary(), phrases); });
  });
}

int Vdl_parser::testConvertCompoundColorsToSameColor() {
  return withShippedParser([](Vdl_parser& parser) {
    // Two or more colours joined by ampersands shrink to the one word same_color, however long the
    // run is. A single colour is kept, and so is an ampersand with no colour before it.
    const ListCase cases[] = {
        {u"[red & blue crossette]", u"[same_color crossette]"},
        {u"[red & blue & green crossette]", u"[same_color crossette]"},
        {u"[red crossette]", u"[red crossette]"},
        {u"[crossette]", u"[crossette]"},
        {u"[& red crossette]", u"[& red crossette]"},
    };
    return checkAll(
        cases, [&](const U_val& phrase) { Vdl_shots::convertCompoundColorsToSameColor(parser.vocabulary(), phrase); });
  });
}

int Vdl_parser::testFixFatSingletonReportPhrases() {
  return withShippedParser([](Vdl_parser& parser) {
    // The report word is taken out wherever it stands and becomes a last phrase of its own; the
    // other words keep their order, so [peony crackle_flowers red] gives [peony red]. A colour
    // alone is enough to cause the split, but banana, ring or pistil alone is not, and the phrase
    // then stays whole.
    const ListCase cases[] = {
        {u"[[red peony crackle_flowers]]", u"[[red peony] [crackle_flowers]]"},
        {u"[[crackle_flowers peony red]]", u"[[peony red] [crackle_flowers]]"},
        {u"[[peony crackle_flowers red]]", u"[[peony red] [crackle_flowers]]"},
        {u"[[crackle_flowers gold]]", u"[[gold] [crackle_flowers]]"},
        {u"[[crackle_flowers banana]]", u"[[crackle_flowers banana]]"},
        {u"[[crackle_flowers ring]]", u"[[crackle_flowers ring]]"},
        {u"[[crackle_flowers pistil]]", u"[[crackle_flowers pistil]]"},
        {u"[]", u"[]"},
    };
    return checkAll(
        cases, [&](const U_val& phrases) { Vdl_shots::fixFatSingletonReportPhrases(parser.vocabulary(), phrases); });
  });
}

int Vdl_parser::testFixSingletonReportClauses() {
  return withShippedParser([](Vdl_parser& parser) {
    // A clause that is only a report, with or without words such as big and fat, is joined to the
    // clause before it by "to", so two clauses become one. It stays apart when it has a transition
    // or a pistil of its own, and a lone report has no clause to join.
    const ListCase cases[] = {
        {u"[[red peony] [report]]", u"[[red peony to report]]"},
        {u"[[red peony] [dark to report]]", u"[[red peony] [dark to report]]"},
        {u"[[red peony] [crackle_flowers pistil]]", u"[[red peony] [crackle_flowers pistil]]"},
        {u"[[red peony] [big fat crackle_flowers]]", u"[[red peony to big fat crackle_flowers]]"},
        {u"[]", u"[]"},
        {u"[[report]]", u"[[report]]"},
    };
    return checkAll(cases,
                    [&](const U_val& clauses) { Vdl_shots::fixSingletonReportClauses(parser.vocabulary(), clauses); });
  });
}

int Vdl_parser::testHoistTrailColorsAndExtras() {
  return withShippedParser([](Vdl_parser& parser) {
    // The operation changes two lists at once, so these cases need two inputs and cannot use the
    // one-list helper of the other tests. Trail words such as silver, crackling and thick go to
    // the end of the previous phrase in their old order; blue and strobing stay.
    struct Case {
      const char16_t* previous;
      const char16_t* phrase;
      const char16_t* expected;
    } cases[] = {
        {u"[]", u"[]", u"[[] []]"},
        {u"[red gold]", u"[blue silver crackling]", u"[[red gold silver crackling] [blue]]"},
        {u"[red]", u"[thick strobing blue]", u"[[red thick] [strobing blue]]"},
    };
    int failures = 0;
    for (const Case& c : cases) {
      // Both lists need a name of their own, since the call edits them and the check afterwards
      // reads the edited values.
      U_val previous = valueOf(c.previous);
      U_val phrase = valueOf(c.phrase);
      Vdl_shots::hoistTrailColorsAndExtras(parser.vocabulary(), previous, phrase);
      failures += testStringified(U_val::newArray({previous, phrase}), c.expected);
    }
    return failures;
  });
}

int Vdl_parser::testNumPrefixPhrases() {
  return withShippedParser([](Vdl_parser& parser) {
    // The count is of the phrases before the one with the star word: [red to blue to green peony]
    // has two. With no star word at all, as in [red to blue to green], the count is 0, however
    // many transitions there are. Phrases after the star word add nothing, so [red to blue
    // chrysanthemum to red thick gold] has one. No_trail beside peony, or thick beside
    // chrysanthemum, brings the count to 0.
    struct Case {
      const char16_t* clause;
      int expected;
    } cases[] = {
        {u"[]", 0},
        {u"[red to blue peony]", 1},
        {u"[red to blue to green peony]", 2},
        {u"[red to blue to green]", 0},
        {u"[red to blue to green gold]", 0},
        {u"[red to report]", 0},
        {u"[red]", 0},
        {u"[red to red no_trail peony]", 0},
        {u"[red to red peony ring]", 1},
        {u"[red banana to blue banana to red banana peony ring]", 2},
        {u"[red to chrysanthemum]", 0},
        {u"[red to blue thick chrysanthemum]", 0},
        {u"[red to blue chrysanthemum to red thick gold]", 1},
    };
    int failures = 0;
    // The clause must first be cut into phrases at each "to", because the count works on phrases
    // and not on a flat token list. The clause text also serves as the label of a failed check.
    for (const Case& c : cases)
      failures += U_selfTest::expectInt(
          Vdl_shots::numPrefixPhrases(parser.vocabulary(),
                                      Vdl_tokens::newPhrasesFromClauseTokens(parser.vocabulary(), valueOf(c.clause))),
          c.expected, c.clause);
    return failures;
  });
}

int Vdl_parser::testRemoveTipColorsAndExtras() {
  return withShippedParser([](Vdl_parser& parser) {
    // The colours red, blue and green go, and with them strobing and flashing, while crackling and
    // gold are kept as trail words. This matches the split in testHoistTrailColorsAndExtras, where
    // crackling moves to the trail and strobing stays. Ampersands are not removed with the colours
    // they joined, so three colours leave two of them behind.
    const ListCase cases[] = {
        {u"[]", u"[]"},
        {u"[red & blue & green strobing crossette]", u"[& & crossette]"},
        {u"[red & blue & green strobing flashing crackling gold crossette]", u"[& & crackling gold crossette]"},
    };
    return checkAll(cases,
                    [&](const U_val& phrase) { Vdl_shots::removeTipColorsAndExtras(parser.vocabulary(), phrase); });
  });
}

U_REGISTER_SELF_TEST(Vdl_parser, testProcessPhrases);
U_REGISTER_SELF_TEST(Vdl_parser, testConvertCompoundColorsToSameColor);
U_REGISTER_SELF_TEST(Vdl_parser, testFixFatSingletonReportPhrases);
U_REGISTER_SELF_TEST(Vdl_parser, testFixSingletonReportClauses);
U_REGISTER_SELF_TEST(Vdl_parser, testHoistTrailColorsAndExtras);
U_REGISTER_SELF_TEST(Vdl_parser, testNumPrefixPhrases);
U_REGISTER_SELF_TEST(Vdl_parser, testRemoveTipColorsAndExtras);
