// Built-in self-tests of star descriptions: transitions between colours,
// shells of shells and crossettes (splitting stars), on the shipped
// vocabulary.
#include "u/base/u_unit_test.h"
#include "u/value/u_symbols.h"
#include "vdl/shots/vdl_shots.h"
#include "vdl/stars/vdl_stars.h"
#include "vdl/tokens/vdl_tokens.h"
#include "vdl/vdl_self_test_support.h"
#include "vdl/vdl_value_access.h"

using Vdl_selfTest::valueOf;
using Vdl_selfTest::withShippedParser;
using Vdl_value::at;

namespace {

// Makes a new map on each call, so tests don't share parameters. The total is the time for all
// colour segments together, not for each one.
U_val breakParams(double caliber, double total) {
  return U_val::newMap({S::caliber.get(), U_val(caliber), S::totalDurationAllSegments.get(), U_val(total)});
}

}  // namespace

// Checks that a star changing colour is one star with the later colours nested inside it: each
// stage holds a break whose only child is the next stage.
int Vdl_parser::testTransitions() {
  return withShippedParser([](Vdl_parser& parser) {
    int failures = 0;
    U_val stars = Vdl_stars::newStarDescriptions(
        parser.vocabulary(),
        {.breakParams = breakParams(0.01, 3.0), .breakType = S::null.get(), .breakStratum = U_val(S::null.get())},
        {.tokens = valueOf(u"[red to green to blue]"),
         .phrases = valueOf(u"[[red] [green] [blue]]"),
         .conditional = true},
        -1, false);
    failures += U_selfTest::expectInt(stars.length(), 1, u"one star over three colours");
    U_val star = at(stars, U_val(0));
    // Walks down the chain from red to blue. The star variable moves one level deeper at the end
    // of each pass, so the colours must be listed in the order of the clause.
    for (const char16_t* color : {u"[red]", u"[green]", u"[blue]"}) {
      failures += testStringified(at(star, S::tokens.get()), color);
      U_val breaks = at(star, S::breakList.get());
      // The string object makes this a comparison of text; comparing the two char16_t pointers
      // would only compare addresses.
      if (std::u16string(color) == u"[blue]") {
        failures += U_selfTest::expect(breaks.isUndefined(), u"the last star has no transition");
        // Leaves before the transition checks, since the last star has no breakList whose length
        // or first element could be read.
        break;
      }
      failures += U_selfTest::expectInt(breaks.length(), 1, u"one transition");
      U_val transition = at(breaks, U_val(0));
      // One child at speed 0.0 that inherits the full velocity carries on exactly where its parent
      // ends, so the break looks like a change of colour. The comparison is on printed text, so
      // the count must be an integer ("1") and the speed a floating-point value ("0.0").
      failures += testStringified(at(transition, S::breakNumChildren.get()), u"1");
      failures += testStringified(at(transition, S::breakSpeed.get()), u"0.0");
      failures += testStringified(at(transition, S::breakInheritVelocity.get()), u"1.0");
      // The total of 3.0 is split evenly over the three colours, which gives 1.0 each.
      failures += testStringified(at(transition, S::breakChildDuration.get()), u"1.0");
      star = at(transition, S::breakChildren.get(), U_val(0));
    }
    // A same-colour word continues the star it follows.
    U_val same = Vdl_stars::newStarDescriptions(parser.vocabulary(),
                                                {.breakParams = breakParams(0.01, 2.0), .breakType = S::null.get()},
                                                {.tokens = valueOf(u"[crackling red to same_color]"),
                                                 .phrases = valueOf(u"[[crackling red] [same_color]]"),
                                                 .conditional = true},
                                                -1, false);
    // The child takes over the whole phrase before it, the effect word crackling included, and not
    // just the colour.
    failures += testStringified(
        at(same, U_val(0), S::breakList.get(), U_val(0), S::breakChildren.get(), U_val(0), S::tokens.get()),
        u"[crackling red]");
    // Segments end at a report: two colours before it share the duration.
    U_val reported = Vdl_stars::newStarDescriptions(parser.vocabulary(),
                                                    {.breakParams = breakParams(0.01, 3.0), .breakType = S::null.get()},
                                                    {.tokens = valueOf(u"[red to green to report]"),
                                                     .phrases = valueOf(u"[[red] [green] [report]]"),
                                                     .conditional = true},
                                                    -1, false);
    U_val first = at(reported, U_val(0), S::breakList.get(), U_val(0));
    // The report isn't a segment of its own: 3.0 over red and green gives 1.5, where counting
    // three phrases would give 1.0.
    failures += testStringified(at(first, S::breakChildDuration.get()), u"1.5");
    // The report flash belongs to the last colour, green, which is the child of red's transition
    // and not the outer star.
    failures += testStringified(at(first, S::breakChildren.get(), U_val(0), S::flash.get(), S::name.get()), u"report");
    return failures;
  });
}

// Checks the nesting of a shell whose stars are shells themselves, from the outer break down to
// the coloured stars.
int Vdl_parser::testShellOfShells() {
  return withShippedParser([](Vdl_parser& parser) {
    int failures = 0;
    // Takes a clause through the steps in the order they depend on each other: tokens, phrases,
    // processPhrases, star descriptions. processPhrases works on the phrases in place, so it has
    // to run before they are handed on. The break type comes from the same tokens with nothing
    // skipped, so that shell_of_shells is recognised.
    auto mama = [&](const char16_t* clause) {
      U_val tokens = valueOf(clause);
      U_val phrases = Vdl_tokens::newPhrasesFromClauseTokens(parser.vocabulary(), tokens);
      Vdl_shots::processPhrases(parser.vocabulary(), phrases);
      return Vdl_stars::newStarDescriptions(
          parser.vocabulary(),
          {.breakParams = breakParams(0.15, 4.0),
           .breakType = Vdl_stars::breakTypeFromClauseTokens(parser.vocabulary(), tokens, false, false),
           .breakStratum = U_val(S::onPetal.get())},
          {.tokens = tokens, .phrases = phrases, .conditional = true, .isShell = true}, -1, false);
    };
    U_val stars = mama(u"[shell_of_shells red peony]");
    failures += U_selfTest::expectInt(stars.length(), 1, u"one star description");
    U_val info = at(stars, U_val(0), S::breakList.get(), U_val(0));
    failures += testStringified(at(info, S::breakType.get()), u"mamaShell");
    // Its sub-shells break as shells on their own petal, each with its break
    // smoke and flash.
    U_val subShell = at(info, S::breakChildren.get(), U_val(0));
    // The sub-shell's own break is at index 0 and its smoke at index 1, so the order of its
    // breakList matters to the checks below.
    U_val subInfo = at(subShell, S::breakList.get(), U_val(0));
    failures += testStringified(at(subInfo, S::breakType.get()), u"shell");
    failures += testStringified(at(subShell, S::flash.get(), S::name.get()), u"breakFlash");
    failures += testStringified(at(subShell, S::breakList.get(), U_val(1), S::breakShape.get()), u"sphere");
    failures += testStringified(at(subInfo, S::breakChildren.get(), U_val(0), S::tokens.get()), u"[red]");
    // A shell of shells throwing splitting stars: its sub-shells carry their
    // own tip and no break flash.
    U_val splitting = mama(u"[shell_of_shells red splitting]");
    // The same path as for the peony: outer star, its first break, that break's first child. Only
    // the word splitting differs, and it turns the child's break from shell into splittingStar.
    U_val splitter = at(splitting, U_val(0), S::breakList.get(), U_val(0), S::breakChildren.get(), U_val(0));
    failures += testStringified(at(splitter, S::breakList.get(), U_val(0), S::breakType.get()), u"splittingStar");
    failures += U_selfTest::expect(at(splitter, S::tip.get()).isMap(), u"a splitting sub-shell has a tip");
    failures += U_selfTest::expect(at(splitter, S::flash.get()).isUndefined(), u"and no break flash");
    return failures;
  });
}

// Checks stars that split into pieces, first thrown by a shell and then as a splitting star on its
// own, with the time shared between star and pieces.
int Vdl_parser::testCrossette() {
  return withShippedParser([](Vdl_parser& parser) {
    int failures = 0;
    // A crossette shell: its stars split; the shell's stars live the part
    // of the break's child duration the split fraction leaves them.
    U_val tokens = valueOf(u"[red crossette]");
    U_val phrases = Vdl_tokens::newPhrasesFromClauseTokens(parser.vocabulary(), tokens);
    Vdl_shots::processPhrases(parser.vocabulary(), phrases);
    // The one phrase of the clause has become two: [red crossette] for the star that splits and a
    // plain [red]. The pieces found at the end of the chain below are plain red as well.
    failures += testStringified(phrases, u"[[red] [red crossette]]");
    U_val params = breakParams(0.1, 4.0);
    U_val stars = Vdl_stars::newStarDescriptions(
        parser.vocabulary(),
        {.breakParams = params,
         .breakType = S::shell.get(),
         .breakStratum = U_val(S::onPetal.get()),
         .skipBreakFlash = true},
        {.tokens = tokens, .phrases = phrases, .conditional = true, .isShell = true}, -1, false);
    failures += U_selfTest::expectInt(stars.length(), 1, u"one star description");
    U_val shellInfo = at(stars, U_val(0), S::breakList.get(), U_val(0));
    // A reference break with the same caliber, type, stratum and words, made without the star
    // step. Its child duration is the full time, before any of it is set aside for the pieces.
    U_val whole =
        Vdl_stars::newBreakInfo(parser.vocabulary(),
                                U_val::newMap({S::caliber.get(), U_val(0.1), S::breakType.get(), U_val(S::shell.get()),
                                               S::breakStratum.get(), U_val(S::onPetal.get())}),
                                Vdl_tokens::computeTokenListProperties(parser.vocabulary(), tokens));
    // The vocabulary's crossette splits its stars half way (the fraction
    // of the break's child duration left to the pieces; 0.8 when a word
    // gives none).
    U_val fraction = at(whole, S::splittingStarDurationFraction.get());
    // The fallback of 0.8 differs from the expected 0.5, so this also fails if the crossette word
    // no longer gives a fraction of its own.
    failures += U_selfTest::expectNear(fraction.isDefined() ? fraction.getDoubleZ() : 0.8, 0.5, 1e-9,
                                       u"the crossette's split fraction");
    // The stars live 1 - fraction of the full time, here 1 - 0.5 = 0.5. Should the vocabulary's
    // fraction change, this factor must change with it: a fraction of 0.8 would leave the stars
    // 0.2.
    failures += U_selfTest::expectNear(at(shellInfo, S::breakChildDuration.get()).getDoubleZ(),
                                       0.5 * at(whole, S::breakChildDuration.get()).getDoubleZ(), 1e-9,
                                       u"crossette stars split half way");
    U_val splitter = at(shellInfo, S::breakChildren.get(), U_val(0));
    failures += testStringified(at(splitter, S::breakList.get(), U_val(0), S::breakType.get()), u"splittingStar");
    // The pieces carry no crossette word, so they don't split again.
    failures += testStringified(
        at(splitter, S::breakList.get(), U_val(0), S::breakChildren.get(), U_val(0), S::tokens.get()), u"[red]");
    // A splitting star written as a single phrase splits into stars of its
    // own colour.
    U_val single = Vdl_stars::newStarDescriptions(
        parser.vocabulary(), {.breakParams = params, .breakType = S::splittingStar.get(), .skipBreakFlash = true},
        {.tokens = valueOf(u"[green splitting]"), .phrases = valueOf(u"[[green splitting]]"), .conditional = true}, 0,
        true);
    failures += U_selfTest::expectInt(single.length(), 1, u"one splitting star");
    U_val singleInfo = at(single, U_val(0), S::breakList.get(), U_val(0));
    failures += testStringified(at(singleInfo, S::breakChildren.get(), U_val(0), S::tokens.get()), u"[green]");
    // Only a positive duration is asked for; pieces with a duration of 0 would never be seen.
    failures += U_selfTest::expect(at(singleInfo, S::breakChildDuration.get()).getDoubleZ() > 0, u"its children live");
    return failures;
  });
}

U_REGISTER_SELF_TEST(Vdl_parser, testTransitions);
U_REGISTER_SELF_TEST(Vdl_parser, testShellOfShells);
U_REGISTER_SELF_TEST(Vdl_parser, testCrossette);
