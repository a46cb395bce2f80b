// Break infos, flashes, transitions and star descriptions beyond the
// built-in self-tests: star counts, strata, colour lists of shells, the
// default tip's log line and the list appends.
#include "vdl/shots/vdl_shots.h"
#include "vdl/stars/vdl_stars.h"
#include "vdl/tokens/vdl_tokens.h"
#include "vdl/vdl_value_access.h"
#include "vdl_test_support.h"

using Vdl_value::at;

namespace {

// Builds break infos, flashes and star descriptions from short clauses and compares single entries
// of the resulting maps, mostly in printed form. A small dictionary with round numbers serves the
// break infos, so their expected values can be worked out by hand; the other cases use the shipped
// vocabulary. For whole shells a clause becomes tokens, then phrases, and the descriptions made
// from both hold their stars under breakList and breakChildren. Several helpers write into the map
// they are handed, so the tests inspect that map after the call.
U_symbol* sym(const char16_t* name) { return U::internSymbol(name); }

// Makes the parameter map for newBreakInfo. The stratum may be an undefined value, which means
// that no stratum factor applies.
U_val breakParams(double caliber, const char16_t* type, const U_val& stratum) {
  return U_val::newMap(
      {S::caliber.get(), U_val(caliber), S::breakType.get(), U_val(sym(type)), S::breakStratum.get(), stratum});
}

// A vocabulary with one shell break definition, and the settings of strata.
const char16_t* kBreakDictionary =
    u"{[SYSTEM_PROPERTIES {[particleSizeDurationCurveTable [0 2.0 1 2.0]] [pistilNumStarsScaleDefault 0.5]"
    u"   [insidePetalBreakSpeedScaleDefault 0.5] [pistilDurationScaleDefault 0.25]"
    u"   [outsidePetalBreakSpeedScaleDefault 1.5]}]"
    u" [SYSTEM_default {[shell {[breakChildDuration 1.0] [breakSpeed 10.0] [breakNumChildren 75]"
    u"   [pistilScaleResponsiveness 1.0] [defaultBreakShape ring3d] [breakGhostArgument 0.5]}]"
    u"   [reportCrackle {[breakChildDuration 1.0] [breakNumChildren 1] [sparkSize 1.0]}]}]"
    u" [peony {[definesDefaultPetalShape true]}] [stiff {[shell {[pistilScaleResponsiveness 0.0]}]}]"
    u" [fewer {[shell {[breakNumChildren 0.9972]}]}]}";

}  // namespace

TEST_CASE("break infos", "[vdl_breaks]") {
  auto parser = parserOn(kBreakDictionary);
  // Turns a clause into token properties, which the break info combines with the dictionary's
  // SYSTEM_default entry for shells. The caliber is 0.1 throughout, so results differ only by
  // clause and stratum.
  auto infoOf = [&](const char16_t* clause, const U_val& stratum) {
    return Vdl_stars::newBreakInfo(parser->vocabulary(), breakParams(0.1, u"shell", stratum),
                                   Vdl_tokens::computeTokenListProperties(parser->vocabulary(), tokenList(clause)));
  };
  SECTION("a pistil's star count halves to the nearest integer, halves going up") {
    U_val pistil = infoOf(u"peony", U_val(S::insidePetal.get()));
    CHECK(shown(at(pistil, S::breakNumChildren.get())) == "38");  // 75 x 0.5 = 37.5
    // The shell's speed 10 times the pistil scale 0.5, applied in full because
    // pistilScaleResponsiveness is 1.0.
    CHECK(at(pistil, S::breakSpeed.get()).getDoubleZ() == Approx(5.0));
    // The duration 1.0 is doubled by the curve table, which is flat at 2.0, then cut by the pistil
    // scale 0.25 to 0.5 s.
    CHECK(at(pistil, S::breakChildDuration.get()).getDoubleZ() == Approx(2.0 * 0.25));
    // The word fewer multiplies the count: 75 x 0.9972 x 0.5 = 37.4, which gives 37. Rounding
    // 74.79 to 75 before halving would give 38, so the count must be rounded once, after both
    // factors.
    CHECK(shown(at(infoOf(u"peony fewer", U_val(S::insidePetal.get())), S::breakNumChildren.get())) == "37");
    // A definition that does not respond to the pistil scale keeps its speed.
    U_val stiff = infoOf(u"peony stiff", U_val(S::insidePetal.get()));
    CHECK(at(stiff, S::breakSpeed.get()).getDoubleZ() == 10.0);
  }
  SECTION("strata, and the defaults a definition does not set") {
    U_val petal = infoOf(u"peony", U_val(S::onPetal.get()));
    // On the petal itself the count and speed take no pistil factor, so the 75 of the dictionary
    // comes through unchanged.
    CHECK(shown(at(petal, S::breakNumChildren.get())) == "75");
    CHECK(shown(at(petal, S::breakShape.get())) == "ring3d");
    CHECK(shown(at(petal, S::breakGhostArgument.get())) == "0.5");
    // The dictionary sets neither this nor breakInheritVelocityKappa, so both values come from the
    // defaults in newBreakInfo.
    CHECK(shown(at(petal, S::randomizeBreakPatternOrientation.get())) == "true");
    CHECK(shown(at(petal, S::breakInheritVelocityKappa.get())) == "0.2");
    CHECK(shown(at(petal, S::breakType.get())) == "shell");
    // The outside stratum has a factor of its own: 10 x 1.5 = 15.
    CHECK(at(infoOf(u"peony", U_val(S::outsidePetal.get())), S::breakSpeed.get()).getDoubleZ() == Approx(15.0));
    // No stratum: no factor.
    CHECK(at(infoOf(u"peony", U_val()), S::breakSpeed.get()).getDoubleZ() == 10.0);
  }
  SECTION("a break type without a definition gives no info") {
    // SYSTEM_default has entries for shell and reportCrackle only, so mamaShell finds nothing to
    // build from. The result is undefined, not an empty map.
    CHECK(Vdl_stars::newBreakInfo(parser->vocabulary(), breakParams(0.1, u"mamaShell", U_val()),
                                  Vdl_tokens::newEmptyTokenListProperties())
              .isUndefined());
  }
  SECTION("a report crackle of one star adds nothing") {
    U_val star = U_val::newMap();
    // The dictionary gives reportCrackle a breakNumChildren of 1, and with that count the star has
    // to stay as empty as it was.
    Vdl_stars::addReportCrackle(parser->vocabulary(), star, tokenList(u"peony"), 0.1);
    CHECK(shown(star) == "{}");
  }
}

TEST_CASE("flashes, transitions and the list appends", "[vdl_breaks]") {
  ShippedParser shipped;
  Vdl_parser& parser = *shipped.parser;
  U_val star = U_val::newMap();
  // Properties of no tokens at all, so the flash values come from the vocabulary's definitions and
  // the size passed in.
  U_val record = Vdl_tokens::newEmptyTokenListProperties();
  Vdl_stars::addFlash(parser.vocabulary(), star, record, S::report.get(), 0.02);
  // A star holds one flash: this second call replaces the report flash set just before, as the
  // name below shows.
  Vdl_stars::addFlash(parser.vocabulary(), star, record, S::breakFlash.get(), 0.02);
  CHECK(shown(at(star, S::flash.get(), S::name.get())) == "breakFlash");
  // The spark size grows with the last argument: 3.0 x 0.02 = 0.06.
  CHECK(at(star, S::flash.get(), S::sparkSize.get()).getDoubleZ() == Approx(3.0 * 0.02));
  // A transition is stored as a break with a single child and speed 0, so the next star carries on
  // from where this one ends instead of flying off.
  Vdl_stars::addTransition(parser.vocabulary(), star, 1.5, 0.8, U_val::newMap());
  REQUIRE(at(star, S::breakList.get()).length() == 1);
  CHECK(shown(at(star, S::breakList.get(), U_val(0), S::breakNumChildren.get())) == "1");
  CHECK(shown(at(star, S::breakList.get(), U_val(0), S::breakSpeed.get())) == "0.0");
  // The key exists but its value is undefined; the append has to create the list before it can add
  // to it.
  U_val emitting = U_val::newMap({S::emitList.get(), U_val()});
  Vdl_stars::appendToEmitList(emitting, U_val(1));
  CHECK(shown(emitting) == "{[emitList [1]]}");
  // Wraps one break info in a new particle, as the only entry of its breakList.
  U_val particle = Vdl_stars::newParticleFromBreakInfo(parser.vocabulary(), U_val(2));
  CHECK(shown(particle) == "{[breakList [2]]}");
}

TEST_CASE("star descriptions of shells", "[vdl_stars]") {
  ShippedParser shipped;
  Vdl_parser& parser = *shipped.parser;
  U_val params = U_val::newMap({S::caliber.get(), U_val(0.1)});
  // Takes a clause the whole way to star descriptions. processPhrases works on the phrases in
  // place and has to run before they are handed over. The flag poly chooses between one
  // description for all tip colours and one for each.
  auto shell = [&](const char16_t* clause, bool poly) {
    U_val tokens = tokenList(clause);
    U_val phrases = Vdl_tokens::newPhrasesFromClauseTokens(parser.vocabulary(), tokens);
    Vdl_shots::processPhrases(parser.vocabulary(), phrases);
    return Vdl_stars::newStarDescriptions(
        parser.vocabulary(),
        {.breakParams = params, .breakType = S::shell.get(), .breakStratum = U_val(S::onPetal.get())},
        {.tokens = tokens, .phrases = phrases, .conditional = true, .isShell = true}, -1, poly);
  };
  SECTION("two tip colours: one description with two stars, or one description per colour") {
    U_val one = shell(u"red & green peony", false);
    REQUIRE(one.length() == 1);
    // The first entry of breakList is the burst itself, and its breakChildren are the stars, one
    // for each tip colour in the order written.
    U_val children = at(one, U_val(0), S::breakList.get(), U_val(0), S::breakChildren.get());
    REQUIRE(children.length() == 2);
    CHECK(shown(at(children, U_val(0), S::tokens.get())) == "[red]");
    CHECK(shown(at(children, U_val(1), S::tokens.get())) == "[green]");
    U_val two = shell(u"red & green peony", true);
    REQUIRE(two.length() == 2);
    for (int i = 0; i < 2; ++i) {
      U_val stars = at(two, U_val(i), S::breakList.get(), U_val(0), S::breakChildren.get());
      // Each description has only its own colour's star, so a caller that wants both colours must
      // use both descriptions.
      REQUIRE(stars.length() == 1);
      CHECK(shown(at(stars, U_val(0), S::tokens.get())) == (i == 0 ? "[red]" : "[green]"));
    }
    // The break flash and smoke of a shell's own stars.
    CHECK(shown(at(one, U_val(0), S::flash.get(), S::name.get())) == "breakFlash");
    // The second entry is the break smoke; with skipBreakFlash, further down, the list has one
    // entry.
    CHECK(at(one, U_val(0), S::breakList.get()).length() == 2);
  }
  SECTION("a numTimes word sets the star count, cut toward zero") {
    // The word stands for 12.7 stars and gives 12, whereas a pistil's 37.5 is rounded up to 38.
    U_val counted = shell(u"red peony test_num_times_12_7", false);
    CHECK(shown(at(counted, U_val(0), S::breakList.get(), U_val(0), S::breakNumChildren.get())) == "12");
    U_val tokens = tokenList(u"red peony test_num_times_12_7");
    // The same clause with skipNumTimes set: the word stays among the tokens but must no longer
    // decide the star count.
    U_val skipped =
        Vdl_stars::newStarDescriptions(parser.vocabulary(),
                                       {.breakParams = params,
                                        .breakType = S::shell.get(),
                                        .breakStratum = U_val(S::onPetal.get()),
                                        .skipNumTimes = true,
                                        .skipBreakFlash = true},
                                       {.tokens = tokens,
                                        .phrases = Vdl_tokens::newPhrasesFromClauseTokens(parser.vocabulary(), tokens),
                                        .conditional = true,
                                        .isShell = true},
                                       -1, false);
    // The count now comes from the shipped vocabulary, so the test asks only that it is not the
    // word's 12.
    CHECK(shown(at(skipped, U_val(0), S::breakList.get(), U_val(0), S::breakNumChildren.get())) != "12");
    // skipBreakFlash leaves out the shell's own flash and smoke.
    CHECK(at(skipped, U_val(0), S::flash.get()).isUndefined());
    CHECK(at(skipped, U_val(0), S::breakList.get()).length() == 1);
  }
  SECTION("other break types give nothing") {
    // The word peony is a known token but not a break type, and mine gets no description here
    // either. Both give undefined, which callers must tell apart from an empty list.
    for (const char16_t* type : {u"mine", u"peony"})
      CHECK(Vdl_stars::newStarDescriptions(parser.vocabulary(), {.breakParams = params, .breakType = sym(type)},
                                           {.tokens = tokenList(u"red"), .phrases = tokenList(u"[red]")}, -1, false)
                .isUndefined());
  }
}

TEST_CASE("star descriptions of plain stars", "[vdl_stars]") {
  ShippedParser shipped;
  Vdl_parser& parser = *shipped.parser;
  // Builds one plain star from phrases written as text and returns the first description. The
  // break type is the null symbol, which selects stars without a shell around them.
  auto starOf = [&](const char16_t* phrases, bool isFountain) {
    U_val params = U_val::newMap({S::caliber.get(), U_val(0.01), S::totalDurationAllSegments.get(), U_val(2.0)});
    U_val list = U::read(phrases);
    U_val clause = U_val::newArray();
    // The clause is the phrases joined end to end, so tokens and phrases agree: [[red] [green
    // peony]] would give [red green peony].
    for (uint32_t i = 0; i < list.length(); ++i) clause.extend(list[int(i)]);
    return at(Vdl_stars::newStarDescriptions(
                  parser.vocabulary(), {.breakParams = params, .breakType = S::null.get()},
                  {.tokens = clause, .phrases = list, .conditional = true, .isFountain = isFountain}, -1, false),
              U_val(0));
  };
  SECTION("a white-tipped trail is silver, a red-tipped one gold") {
    CHECK(shown(at(starOf(u"[[crackling white]]", false), S::emitList.get(), U_val(0), S::emitColor.get())) ==
          "silver");
    CHECK(shown(at(starOf(u"[[crackling red]]", false), S::emitList.get(), U_val(0), S::emitColor.get())) == "gold");
  }
  SECTION("a dark last star is logged and gets the default white tip; fountains make no smoke") {
    // Has to exist before starOf runs, because the line it looks for is written during that call.
    LogCapture log;
    U_val dark = starOf(u"[[dark]]", false);
    CHECK(log.contains("bad = {[tokens [dark]]}"));
    CHECK(shown(at(dark, S::tip.get(), S::sparkColor.get())) == "white");
    CHECK(at(dark, S::smokeDuration.get()).isDouble());
    // A fountain's dark star still gets the default tip; only the smoke is left out.
    U_val fountain = starOf(u"[[dark]]", true);
    CHECK(at(fountain, S::tip.get()).isMap());
    CHECK(at(fountain, S::smokeDuration.get()).isUndefined());
  }
  SECTION("a smokeless star has no smoke keys") {
    U_val star = U_val::newMap();
    U_val record = Vdl_tokens::computeTokenListProperties(parser.vocabulary(), tokenList(u"smokeless red"));
    // The return tells whether smoke was left out: 1 here, with the star untouched, and 0 below,
    // where the keys are added.
    CHECK(Vdl_stars::addSmoke(parser.vocabulary(), star, record, record, 0.01) == 1);
    CHECK(shown(star) == "{}");
    // The fourth argument still holds the properties of smokeless, yet smoke is added: only the
    // third decides whether there is any.
    CHECK(Vdl_stars::addSmoke(parser.vocabulary(), star,
                              Vdl_tokens::computeTokenListProperties(parser.vocabulary(), tokenList(u"red")), record,
                              0.01) == 0);
    // The star was still empty before the second call, so these nine entries are all smoke keys.
    CHECK(star.getMapZ()->length() == 9);
  }
  SECTION("final-shape phrases and token-property products") {
    U_val phrases = U::read(u"[[red] [green peony]]");
    // Asked from phrase 0, the answer is the later phrase that names a shape. Phrase 1 is itself
    // the last, so nothing follows it, and the same goes for a list of one phrase or none.
    CHECK(shown(Vdl_stars::finalShapePhrase(parser.vocabulary(), phrases, 0)) == "[green peony]");
    CHECK(Vdl_stars::finalShapePhrase(parser.vocabulary(), phrases, 1).isUndefined());
    CHECK(Vdl_stars::finalShapePhrase(parser.vocabulary(), U::read(u"[[red peony]]"), 0).isUndefined());
    CHECK(Vdl_stars::finalShapePhrase(parser.vocabulary(), U::read(u"[]"), 0).isUndefined());
    // Starts at 7 to show whether the call writes its output. A found product replaces it and is
    // not multiplied into it.
    double product = 7;
    CHECK(Vdl_stars::productOfTokenProperty(parser.vocabulary(), &product, tokenList(u"bright red bright"),
                                            S::tipIntensityAdjustment.get()) == 0);
    // The word bright counts each time it occurs, 1.5 x 1.5 = 2.25, and red, which lacks the
    // property, changes nothing.
    CHECK(product == Approx(2.25));
    product = 7;
    // No token here has the property, neither the word nor the number. The call returns 1 and
    // leaves the output alone, so a caller has to set its own default first.
    CHECK(Vdl_stars::productOfTokenProperty(parser.vocabulary(), &product, tokenList(u"red 3"),
                                            S::tipIntensityAdjustment.get()) == 1);
    CHECK(product == 7);
  }
}
