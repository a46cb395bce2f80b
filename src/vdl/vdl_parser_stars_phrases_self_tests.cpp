// Built-in self-tests of colours, star phrases, tips and trails, on the
// shipped vocabulary.
#include "u/base/u_unit_test.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"
#include "vdl/stars/vdl_stars.h"
#include "vdl/tokens/vdl_tokens.h"
#include "vdl/vdl_self_test_support.h"
#include "vdl/vdl_value_access.h"

using Vdl_selfTest::valueOf;
using Vdl_selfTest::withShippedParser;
using Vdl_value::at;

namespace {

// Turns token text into the property record that the tip and trail functions take in place of raw
// tokens.
U_val record(const Vdl_parser& parser, const char16_t* tokens) {
  return Vdl_tokens::computeTokenListProperties(parser.vocabulary(), valueOf(tokens));
}

// A star description of a clause with no break of its own, over its phrases.
U_val plainStars(const Vdl_parser& parser, const char16_t* clause, const char16_t* phrases, double total) {
  // The caliber is fixed at 0.01, while the total is left to the caller because it covers all the
  // colour stages: the two-stage clause below passes 2.0, the single ones 1.0.
  U_val params = U_val::newMap({S::caliber.get(), U_val(0.01), S::totalDurationAllSegments.get(), U_val(total)});
  return Vdl_stars::newStarDescriptions(
      parser.vocabulary(), {.breakParams = params, .breakType = S::null.get(), .breakStratum = U_val(S::null.get())},
      {.tokens = valueOf(clause), .phrases = valueOf(phrases), .conditional = true}, -1, false);
}

}  // namespace

// Checks the colour list a clause yields: in the order written, without the "&" separators and
// without words such as peony that are no colours.
int Vdl_parser::testColorsFromTokens() {
  return withShippedParser([](Vdl_parser& parser) {
    int failures = 0;
    failures +=
        testStringified(Vdl_stars::colorsFromTokens(parser.vocabulary(), valueOf(u"[red peony]"), false), u"[red]");
    failures +=
        testStringified(Vdl_stars::colorsFromTokens(parser.vocabulary(), valueOf(u"[red & green & blue peony]"), false),
                        u"[red green blue]");
    U_val variegated = Vdl_stars::colorsFromTokens(parser.vocabulary(), valueOf(u"[variegated peony]"), false);
    // The single word variegated stands for several colours. Only their minimum number is checked,
    // not which ones they are.
    failures += U_selfTest::expect(variegated.length() >= 3, u"variegated gives at least three colours");
    // Duplicates are kept, so the length of the list is the number of colour words and not of
    // distinct colours.
    failures += testStringified(Vdl_stars::colorsFromTokens(parser.vocabulary(), valueOf(u"[red red peony]"), false),
                                u"[red red]");
    // No colour gives an empty array and not an undefined value, so callers can take its length.
    failures += testStringified(Vdl_stars::colorsFromTokens(parser.vocabulary(), valueOf(u"[peony]"), false), u"[]");
    return failures;
  });
}

// Checks how a clause is reduced to one tip colour, either for the clause as a whole or for the
// star at a given index.
int Vdl_parser::testSingleTipColorFromTokens() {
  return withShippedParser([](Vdl_parser& parser) {
    struct Case {
      const char16_t* tokens;
      // With -1 the clause must have exactly one colour to give a result. Otherwise the index
      // picks from the colours, counted from 0: 1 gives green out of red, green, blue. Index 5
      // lies past the end and gives blue, which fits both wrapping round (5 mod 3 = 2) and
      // stopping at the last colour.
      int index;
      const char16_t* expected;  // none: no single colour
    } cases[] = {
        {u"[red peony]", -1, u"red"},
        {u"[red & green & blue peony]", -1, u"none"},
        {u"[red & green & blue peony]", 1, u"green"},
        {u"[red & green & blue peony]", 5, u"blue"},
        {u"[variegated peony]", -1, u"none"},
        {u"[variegated peony]", 1, u"green"},
        {u"[peony]", -1, u"none"},
    };
    int failures = 0;
    for (const Case& c : cases) {
      U_val color = Vdl_stars::singleTipColorFromTokens(parser.vocabulary(), valueOf(c.tokens), c.index, false);
      // "No single colour" comes back as an undefined value. It is swapped for the symbol none so
      // that the table can express it as text like any other result.
      failures += testStringified(color.isDefined() ? color : U_val(U::internSymbol(u"none")), c.expected);
    }
    return failures;
  });
}

// Checks the filter that keeps only the words for trails, tip extras and smoke extras.
int Vdl_parser::testnewTrailTokensAndTipExtrasAndSmokeExtras() {
  return withShippedParser([](Vdl_parser& parser) {
    int failures = 0;
    failures += testStringified(
        Vdl_stars::newTrailTokensAndTipExtrasAndSmokeExtras(parser.vocabulary(), valueOf(u"[]")), u"[]");
    // Red is dropped as a mere colour, and so are both nested lists, the empty one and [banana].
    // The words that remain keep their order.
    failures += testStringified(
        Vdl_stars::newTrailTokensAndTipExtrasAndSmokeExtras(
            parser.vocabulary(), valueOf(u"[red bright thick [] chrysanthemum gold crackling [banana]]")),
        u"[bright thick chrysanthemum gold crackling]");
    return failures;
  });
}

// Checks what happens to phrases that name no colour or several, first on the phrases themselves
// and then on finished stars.
int Vdl_parser::testMissingColors() {
  return withShippedParser([](Vdl_parser& parser) {
    struct Case {
      const char16_t* phrases;
      int index;
      // Permits a default colour where the phrase has none: [[peony]] becomes [[gold_tip]].
      // Without permission the result is [[]], one empty phrase, and not an empty list. Crackling
      // is enough on its own to keep the default away, even when it is allowed.
      bool allowDefault;
      const char16_t* expected;
    } cases[] = {
        {u"[[peony]]", -1, true, u"[[gold_tip]]"},
        {u"[[peony]]", -1, false, u"[[]]"},
        {u"[[crackling peony]]", -1, true, u"[[crackling]]"},
        {u"[[crackling red & green peony]]", -1, true, u"[[crackling red] [crackling green]]"},
        {u"[[crackling red & green peony]]", 1, true, u"[[crackling green]]"},
        {u"[[crackling red & green peony]]", 5, true, u"[[crackling green]]"},
    };
    int failures = 0;
    // Several colours split a phrase into one phrase per colour, each with its own copy of the
    // extras: "crackling red & green peony" gives [crackling red] and [crackling green]. An index
    // of 0 or more asks for just one of them, and 5 with two colours still gives the second
    // instead of failing.
    for (const Case& c : cases)
      failures +=
          testStringified(Vdl_stars::newStarPhrasesFromPhrase(parser.vocabulary(), U_val(), U_val(), valueOf(c.phrases),
                                                              0, c.index, false, c.allowDefault),
                          c.expected);
    // A last star its words leave dark gets the default white tip, and smoke.
    U_val dark = at(plainStars(parser, u"[dark]", u"[[dark]]", 1.0), U_val(0));
    failures += testStringified(at(dark, S::tip.get(), S::sparkColor.get()), u"white");
    // Compared with the vocabulary's default and not a literal, so the default can change without
    // breaking the test.
    failures += U_selfTest::expectNear(at(dark, S::tip.get(), S::sparkSizeKappa.get()).getDoubleZ(),
                                       parser.vocabulary().tipSizeKappaDefault(), 1e-12, u"default tip kappa");
    failures += U_selfTest::expect(at(dark, S::smokeDensity.get()).isDefined(), u"the dark star smokes");
    // Not when it is only a stage before another colour.
    U_val staged = at(plainStars(parser, u"[dark to red]", u"[[dark] [red]]", 2.0), U_val(0));
    failures += U_selfTest::expect(at(staged, S::tip.get()).isUndefined(), u"a dark stage has no tip");
    return failures;
  });
}

// Checks that horsetail, a word that suggests a trail, gets a trail as its default where peony
// gets a tip.
int Vdl_parser::testMoreLikelyHasTrailThanTip() {
  return withShippedParser([](Vdl_parser& parser) {
    int failures = 0;
    // The default is gold, a trail word, and not the gold_tip that [[peony]] gets under the same
    // arguments.
    failures += testStringified(Vdl_stars::newStarPhrasesFromPhrase(parser.vocabulary(), U_val(), U_val(),
                                                                    valueOf(u"[[horsetail]]"), 0, -1, false, true),
                                u"[[gold]]");
    // A colour of the phrase's own displaces the default altogether, so no gold is added beside
    // the red.
    failures += testStringified(Vdl_stars::newStarPhrasesFromPhrase(parser.vocabulary(), U_val(), U_val(),
                                                                    valueOf(u"[[horsetail red]]"), 0, -1, false, true),
                                u"[[red]]");
    // The gold trail of such a star, and the tip colour its trail converts to.
    U_val star = at(plainStars(parser, u"[horsetail]", u"[[horsetail]]", 1.0), U_val(0));
    failures += testStringified(at(star, S::tokens.get()), u"[gold]");
    failures += testStringified(at(star, S::emitList.get(), U_val(0), S::emitColor.get()), u"gold");
    // The star now has gold in two forms: the emitter and the tokens keep the trail word gold,
    // while the tip takes the matching tip colour gold_tip.
    failures += testStringified(at(star, S::tip.get(), S::sparkColor.get()), u"gold_tip");
    return failures;
  });
}

// Checks when a star gets a tip and how its size, colour and brightness are found. The tips are
// built straight from property records, without going through a whole star description.
int Vdl_parser::testTipPropertiesFromTokens() {
  return withShippedParser([](Vdl_parser& parser) {
    int failures = 0;
    const double caliber = 0.01;
    // The record of an empty token list, passed as the second record throughout, so that the
    // star's own words alone decide each result.
    U_val C = record(parser, u"[]");
    // An asked-for tip: colour, size scaled by the caliber, flame-puff keys present.
    U_val tip = Vdl_stars::newTip(parser.vocabulary(), record(parser, u"[red]"), C, caliber, false, false, false);
    failures += testStringified(at(tip, S::sparkColor.get()), u"red");
    // The curve reads as pairs of caliber and factor. Caliber 0.01 falls exactly on a point, so
    // the factor is 0.8 and the tip size 0.8 * 0.01 = 0.008. The expected value rests on this
    // literal curve, so a change to the parser's tip sizes has to be made here as well.
    const double size = Vdl_stars::interpolatedCurveValue(caliber, U::read(u"[0.001 1.0 0.01 0.8 0.02 0.6]"));
    failures += U_selfTest::expectNear(at(tip, S::sparkSize.get()).getDoubleZ(), size * caliber, 1e-12, u"tip size");
    failures += U_selfTest::expect(tip.getMapZ()->containsKey(S::flamePuffAlphaCurve.get()), u"flame-puff keys");
    failures += testStringified(at(tip, S::sparkAnimation.get()), u"tipFade");
    // The last argument marks a shell's star. It selects another animation here, and further down
    // it forces a tip on a star that would otherwise have none.
    U_val shellTip = Vdl_stars::newTip(parser.vocabulary(), record(parser, u"[red]"), C, caliber, false, false, true);
    failures += testStringified(at(shellTip, S::sparkAnimation.get()), u"shellTipFade");
    // A trail induces a tip (brighter), half its size when conditional.
    U_val induced = Vdl_stars::newTip(parser.vocabulary(), record(parser, u"[gold]"), C, caliber, true, false, false);
    failures += testStringified(at(induced, S::sparkColor.get()), u"gold_tip");
    // Same caliber and curve as the red tip, so the expected size is 0.5 * 0.008 = 0.004.
    failures += U_selfTest::expectNear(at(induced, S::sparkSize.get()).getDoubleZ(), 0.5 * size * caliber, 1e-12,
                                       u"conditional trail halves the tip");
    failures += U_selfTest::expect(
        at(induced, S::sparkIntensity.get()).getDoubleZ() > at(tip, S::sparkIntensity.get()).getDoubleZ(),
        u"induced tips are brighter");
    // No tip asked, none induced: a tip only with a positive intensity.
    failures += U_selfTest::expect(
        Vdl_stars::newTip(parser.vocabulary(), record(parser, u"[dark]"), C, caliber, false, false, false)
            .isUndefined(),
        u"a dark star has no tip");
    U_val darkShell = Vdl_stars::newTip(parser.vocabulary(), record(parser, u"[dark]"), C, caliber, false, false, true);
    failures += U_selfTest::expect(darkShell.isMap(), u"a shell star always gets its induced tip");
    // Bright only changes a tip that is there for another reason, so it must not bring one about;
    // strobing, below, does.
    failures += U_selfTest::expect(
        Vdl_stars::hasTip(parser.vocabulary(), record(parser, u"[bright]"), C, false) == false, u"bright asks none");
    failures += U_selfTest::expect(Vdl_stars::hasTip(parser.vocabulary(), record(parser, u"[strobing]"), C, false),
                                   u"a tip extra asks one");
    failures +=
        testStringified(Vdl_stars::tipColorFromProps(parser.vocabulary(), record(parser, u"[silver]")), u"white");
    // A real colour wins over the one derived from the trail: silver alone converts to white, but
    // gold with red gives red. With neither, the fallback is gold_tip.
    failures +=
        testStringified(Vdl_stars::tipColorFromProps(parser.vocabulary(), record(parser, u"[gold red]")), u"red");
    failures += testStringified(Vdl_stars::tipColorFromProps(parser.vocabulary(), record(parser, u"[]")), u"gold_tip");
    U_val star = U_val::newMap();
    // addTip returns 1 when there is nothing to add, the same convention the trail test relies on
    // for addTrails. The star must then be left without any new key, not with an undefined tip
    // entry.
    failures += U_selfTest::expectInt(
        Vdl_stars::addTip(parser.vocabulary(), star, record(parser, u"[dark]"), C, caliber, false, false, false), 1,
        u"addTip without a tip");
    failures += U_selfTest::expectInt(star.getMapZ()->length(), 0, u"the star unchanged");
    return failures;
  });
}

// Runs addTrails on each star and compares the colours of the emitters it adds, which shows both
// which trails are chosen and how many.
int Vdl_parser::testPassiveTrailPropertiesFromTokens() {
  return withShippedParser([](Vdl_parser& parser) {
    struct Case {
      const char16_t* star;
      // A fountain doesn't get the trail that crackling brings otherwise: "[crackling red]" has a
      // gold trail when this is false and none when it is true.
      bool isFountain;
      const char16_t* kinds;  // the emitters' colours, in order
    } cases[] = {
        {u"[gold red]", false, u"[gold]"},
        {u"[crackling red]", false, u"[gold]"},
        {u"[crackling white]", false, u"[silver]"},
        {u"[crackling red]", true, u"[]"},
        {u"[charcoal gold red]", false, u"[charcoal]"},
        {u"[no_trail gold red]", false, u"[]"},
        {u"[red]", false, u"[]"},
        {u"[chrysanthemum red]", false, u"[gold]"},
    };
    int failures = 0;
    U_val C = Vdl_tokens::computeTokenListProperties(parser.vocabulary(), valueOf(u"[]"));
    // The star's colour decides which trail crackling brings: gold with red, silver with white.
    // Charcoal replaces gold instead of joining it, and no_trail cancels even a trail that is
    // named outright.
    for (const Case& c : cases) {
      // A fresh map for every row, because addTrails writes into the star and emitters of an
      // earlier row would be counted again.
      U_val star = U_val::newMap();
      int status =
          Vdl_stars::addTrails(parser.vocabulary(), star, record(parser, c.star), C, 0.01, false, c.isFountain, false);
      U_val colors = U_val::newArray();
      U_val list = at(star, S::emitList.get());
      // A star without trails may have no emitList at all. The array test comes first so that
      // length() isn't asked of an undefined value, and the colours then stay [].
      for (uint32_t i = 0; list.isArray() && i < list.length(); ++i)
        colors.push(at(list, U_val(int(i)), S::emitColor.get()));
      failures += testStringified(colors, c.kinds);
      // The status is 0 when trails were added and 1 when there were none. The row's star text
      // serves as the label, so a failure names its row.
      failures += U_selfTest::expectInt(status, colors.length() ? 0 : 1, c.star);
    }
    U_val charcoalStar = record(parser, u"[charcoal gold red]");
    // The charcoal row above still gets an emitter, so hasPassiveTrail being false doesn't mean
    // that the star has no trail.
    failures +=
        U_selfTest::expect(!Vdl_stars::hasPassiveTrail(parser.vocabulary(), charcoalStar, C, false, false, false),
                           u"charcoal excludes passive");
    return failures;
  });
}

// Checks the active trails, which glitter brings, and how they stand beside a passive one in the
// same star.
int Vdl_parser::testActiveTrailPropertiesFromTokens() {
  return withShippedParser([](Vdl_parser& parser) {
    int failures = 0;
    U_val C = record(parser, u"[]");
    failures += U_selfTest::expect(Vdl_stars::hasActiveTrail(parser.vocabulary(), record(parser, u"[glitter red]"), C),
                                   u"glitter");
    // no_trail cancels active trails too, just as it does the passive gold one in the test above.
    failures += U_selfTest::expect(
        !Vdl_stars::hasActiveTrail(parser.vocabulary(), record(parser, u"[no_trail glitter red]"), C), u"cancelled");
    failures += U_selfTest::expect(!Vdl_stars::hasActiveTrail(parser.vocabulary(), record(parser, u"[gold red]"), C),
                                   u"gold is passive");
    U_val star = U_val::newMap();
    Vdl_stars::addTrails(parser.vocabulary(), star, record(parser, u"[gold glitter red]"), C, 0.01, false, false,
                         false);
    U_val list = at(star, S::emitList.get());
    failures += U_selfTest::expectInt(list.length(), 2, u"passive and active");
    // The passive trail is added first, so the active one is at index 1. The checks below would
    // read the gold trail if that order changed.
    U_val active = at(list, U_val(1));
    failures += testStringified(at(active, S::emitStyle.get()), u"turbulent");
    failures += testStringified(at(active, S::emitRateAnimation.get()), u"C_EmitCurve_Taper1");
    // The glitter takes the colour of the gold trail and not the star's red.
    failures += testStringified(at(active, S::emitColor.get()), u"gold");
    return failures;
  });
}

U_REGISTER_SELF_TEST(Vdl_parser, testColorsFromTokens);
U_REGISTER_SELF_TEST(Vdl_parser, testSingleTipColorFromTokens);
U_REGISTER_SELF_TEST(Vdl_parser, testnewTrailTokensAndTipExtrasAndSmokeExtras);
U_REGISTER_SELF_TEST(Vdl_parser, testMissingColors);
U_REGISTER_SELF_TEST(Vdl_parser, testMoreLikelyHasTrailThanTip);
U_REGISTER_SELF_TEST(Vdl_parser, testTipPropertiesFromTokens);
U_REGISTER_SELF_TEST(Vdl_parser, testPassiveTrailPropertiesFromTokens);
U_REGISTER_SELF_TEST(Vdl_parser, testActiveTrailPropertiesFromTokens);
