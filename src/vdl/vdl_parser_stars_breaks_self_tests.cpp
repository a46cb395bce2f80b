// Built-in self-tests of break types, strata and the report crackle, on the
// shipped vocabulary.
#include "u/base/u_unit_test.h"
#include "u/value/u_symbols.h"
#include "vdl/stars/vdl_stars.h"
#include "vdl/vdl_self_test_support.h"
#include "vdl/vdl_value_access.h"

using Vdl_selfTest::valueOf;
using Vdl_selfTest::withShippedParser;
using Vdl_value::at;

// Runs each clause of the table through Vdl_stars::breakTypeFromClauseTokens and compares the
// printed result. As in the other tests here, the checks' results are added up rather than
// returned at once, so one bad row doesn't hide the rows after it.
int Vdl_parser::testBreakTypeFromClauseTokens() {
  return withShippedParser([](Vdl_parser& parser) {
    struct Case {
      const char16_t* clause;
      // Passes over the shell_of_shells word: "[shell_of_shells salute peony]" then drops from
      // mamaShell to the next match, salute, and without the salute word to shell.
      bool skipShellOfShells;
      // Rules out both salute and shell. "[red to report peony]" then has nothing left and gives
      // the symbol null, while "[peony splitting]" falls through to splittingStar.
      bool skipSaluteAndShell;
      const char16_t* expected;
    } cases[] = {
        {u"[]", false, false, u"null"},
        {u"[salute]", false, false, u"salute"},
        {u"[red to report peony]", false, false, u"shell"},
        {u"[red to report peony]", false, true, u"null"},
        {u"[shell_of_shells salute peony]", false, false, u"mamaShell"},
        {u"[shell_of_shells salute peony]", true, false, u"salute"},
        {u"[shell_of_shells peony]", true, false, u"shell"},
        {u"[salute peony]", false, false, u"salute"},
        {u"[red ring]", false, false, u"shell"},
        {u"[red splitting]", false, false, u"splittingStar"},
        {u"[peony splitting]", false, false, u"shell"},
        {u"[peony splitting]", true, true, u"splittingStar"},
    };
    int failures = 0;
    // Together the rows fix the precedence: shell_of_shells, then salute, then shell, then
    // splitting. "[peony splitting]" is a shell as long as shells are allowed, and "[red
    // splitting]", which has no shell word, is a splitting star at once.
    for (const Case& c : cases)
      failures +=
          testStringified(U_val(Vdl_stars::breakTypeFromClauseTokens(parser.vocabulary(), valueOf(c.clause),
                                                                     c.skipShellOfShells, c.skipSaluteAndShell)),
                          c.expected);
    return failures;
  });
}

// Checks which stratum a clause's words select. A clause without any stratum word, the empty one
// included, must give onPetal and not an undefined value.
int Vdl_parser::testStratumFromClauseTokens() {
  return withShippedParser([](Vdl_parser& parser) {
    struct Case {
      const char16_t* clause;
      const char16_t* expected;
    } cases[] = {
        {u"[]", u"onPetal"},
        {u"[ring]", u"outsidePetal"},
        {u"[red]", u"onPetal"},
        {u"[red pistil]", u"insidePetal"},
        {u"[pistil red ring]", u"outsidePetal"},
    };
    int failures = 0;
    // In "[pistil red ring]" the ring wins although the pistil comes first, so the result is not
    // simply that of the first matching word.
    for (const Case& c : cases)
      failures += testStringified(U_val(Vdl_stars::stratumFromClauseTokens(parser.vocabulary(), valueOf(c.clause))),
                                  c.expected);
    return failures;
  });
}

// Builds crackles, reports, salutes and smoke directly through Vdl_stars and reads the resulting
// maps back. The order of a star's breakList matters here, because the checks address the breaks
// by index.
int Vdl_parser::testCrackling() {
  return withShippedParser([](Vdl_parser& parser) {
    int failures = 0;
    const double caliber = 0.02;
    // The shipped report crackle throws several stars: one break whose only
    // child holds nothing but the crackle's flash, sized at its star size.
    U_val star = U_val::newMap();
    // The crackle is written into the star passed in. The star starts as an empty map, so the
    // length check below counts nothing but what this call added.
    Vdl_stars::addReportCrackle(parser.vocabulary(), star, valueOf(u"[red to report]"), caliber);
    // at() follows a path of keys and indices, so this reads breakList, then its element 0.
    U_val crackle = at(star, S::breakList.get(), U_val(0));
    failures += U_selfTest::expectInt(at(star, S::breakList.get()).length(), 1, u"one crackle break");
    failures += U_selfTest::expect(at(crackle, S::breakNumChildren.get()).isInt(), u"an integer star count");
    // Only a lower bound is checked, so the number of crackle stars can be tuned without touching
    // this test.
    failures += U_selfTest::expect(at(crackle, S::breakNumChildren.get()).getIntZ() >= 2, u"several stars");
    U_val child = at(crackle, S::breakChildren.get(), U_val(0));
    failures += U_selfTest::expectInt(at(crackle, S::breakChildren.get()).length(), 1, u"one child");
    // The child must have exactly one key. Any further property, such as a tip or tokens, would
    // fail here even if the flash is right.
    failures += U_selfTest::expectInt(child.getMapZ()->length(), 1, u"the child holds only its flash");
    failures += testStringified(at(child, S::flash.get(), S::name.get()), u"reportCrackle");
    // A break without a star size counts as 1.0, which makes the expected flash size 2.0 * 1.0 *
    // 0.02 = 0.04. The flash's own fallback of 0 makes a missing spark size fail instead of pass.
    const double starSize = Vdl_value::numberOr(at(crackle, S::starSize.get()), 1.0);
    failures += U_selfTest::expectNear(Vdl_value::numberOr(at(child, S::flash.get(), S::sparkSize.get()), 0),
                                       2.0 * starSize * caliber, 1e-12, u"crackle flash size");
    // "red to report": the red star ends in a report, its crackle and a puff
    // of smoke; the report phrase makes no star of its own.
    U_val phrases = valueOf(u"[[red] [report]]");
    // The salute below uses the same parameters, so both stars are built with caliber 0.02 and a
    // total duration of 2.0.
    U_val params = U_val::newMap({S::caliber.get(), U_val(caliber), S::totalDurationAllSegments.get(), U_val(2.0)});
    U_val stars = Vdl_stars::newStarDescriptions(
        parser.vocabulary(), {.breakParams = params, .breakType = S::null.get(), .breakStratum = U_val(S::null.get())},
        {.tokens = valueOf(u"[red to report]"), .phrases = phrases, .conditional = true}, -1, false);
    failures += U_selfTest::expectInt(stars.length(), 1, u"one star");
    U_val red = at(stars, U_val(0));
    // The star keeps only the words of its own phrase; "to report" shows up as its flash and
    // breaks, not among its tokens.
    failures += testStringified(at(red, S::tokens.get()), u"[red]");
    failures += testStringified(at(red, S::flash.get(), S::name.get()), u"report");
    failures += U_selfTest::expectInt(at(red, S::breakList.get()).length(), 2, u"crackle and smoke");
    // Index 1 is the smoke, added after the crackle at index 0. Swapping the two would break this
    // check and the salute's one below.
    failures += testStringified(at(red, S::breakList.get(), U_val(1), S::breakShape.get()), u"sphere");
    // A salute: one star description, the report flash and its breaks.
    U_val salute = Vdl_stars::newStarDescriptions(
        parser.vocabulary(), {.breakParams = params, .breakType = S::salute.get()},
        {.tokens = valueOf(u"[salute]"), .phrases = valueOf(u"[[salute]]"), .isShell = true}, -1, false);
    failures += U_selfTest::expectInt(salute.length(), 1, u"one salute star");
    failures += testStringified(at(salute, U_val(0), S::flash.get(), S::name.get()), u"report");
    failures += testStringified(at(salute, U_val(0), S::breakList.get(), U_val(1), S::breakMotion.get()), u"default");
    // Break smoke at the caliber.
    U_val puff = U_val::newMap();
    Vdl_stars::addBreakSmoke(parser.vocabulary(), puff, caliber);
    U_val smoke = at(puff, S::breakList.get(), U_val(0));
    // The expected speed is worked out from the vocabulary's default ratio, 0.02 times that ratio,
    // so a new default needs no change here.
    failures += U_selfTest::expectNear(at(smoke, S::breakSpeed.get()).getDoubleZ(),
                                       caliber * parser.vocabulary().breakSmokeSpeedToParticleSizeRatioDefault(), 1e-12,
                                       u"smoke break speed");
    // The two durations are compared with each other and not with a number, so whoever changes one
    // has to change the other with it.
    failures += U_selfTest::expect(
        at(smoke, S::breakChildren.get(), U_val(0), S::smokeDuration.get()) == at(smoke, S::breakChildDuration.get()),
        u"smoke lasts the break's child duration");
    failures += testStringified(at(smoke, S::breakChildren.get(), U_val(0), S::smokeIncludesEmitter.get()), u"false");
    return failures;
  });
}

// A new test method needs its own registration line here besides its definition.
U_REGISTER_SELF_TEST(Vdl_parser, testBreakTypeFromClauseTokens);
U_REGISTER_SELF_TEST(Vdl_parser, testStratumFromClauseTokens);
U_REGISTER_SELF_TEST(Vdl_parser, testCrackling);
