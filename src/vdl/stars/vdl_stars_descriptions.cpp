// The star descriptions of a clause: one map per star its break throws,
// saying what the star shows in flight (tip, trails, smoke) and how its
// flight ends (a report, a transition to the star of the next colour, a
// break into child stars or sub-shells). Recursion is at most two calls
// deep: a shell of shells has sub-shells of another break type, a shell only
// splitting or plain children, and those never call back.
#include "vdl/stars/vdl_stars.h"

#include "u/base/u_log.h"
#include "u/value/u_symbols.h"
#include "vdl/shots/vdl_shots.h"
#include "vdl/tokens/vdl_tokens.h"
#include "vdl/vdl_value_access.h"

using Vdl_value::at;
using Vdl_value::numberOr;

// Answers 0 with the product in out, or 1 with out untouched when no token carries the property as
// a double; values of other types are skipped. Two tokens with 0.5 and 3.0 give 1.5.
int Vdl_stars::productOfTokenProperty(const Vdl_vocabulary& vocab, double* out, const U_val& tokens,
                                      U_symbol* property) {
  U_array* words = tokens.getArrayZ();
  double product = 1.0;
  bool found = false;
  for (uint32_t i = 0; i < words->length(); ++i) {
    U_val value;
    if (Vdl_tokens::tokenProperty(vocab, words->valAtIndex(i), property, &value) != Ok || !value.isDouble()) continue;
    product *= value.getDoubleZ();
    found = true;
  }
  if (!found) return 1;
  *out = product;
  return 0;
}

// Gives a phrase inside the prefix the phrase that follows the prefix: with 3 phrases and a prefix
// of 1, index 0 gets phrase 1, while indexes 1 and 2 get undefined.
U_val Vdl_stars::finalShapePhrase(const Vdl_vocabulary& vocab, const U_val& phrases, int phraseIndex) {
  const int count = int(phrases.length());
  if (count == 0) return U_val();
  const int prefix = Vdl_shots::numPrefixPhrases(vocab, phrases);
  if (phraseIndex >= prefix) return U_val();
  // When the prefix covers the whole clause no phrase follows it, so the last one is taken and the
  // index stays in range.
  return phrases.getArrayZ()->valAtIndex(uint32_t(prefix < count ? prefix : count - 1));
}

U_val Vdl_stars::newStarDescriptionsFromPhrase(const Vdl_vocabulary& vocab, const StarSegment& segment,
                                               const U_val& parentStarPhrase, const StarClause& clause, int colorIndex,
                                               bool allowPolyColors) {
  // The last argument is allowDefault, so a phrase that names no star of its own still gives at
  // least one description.
  U_val starPhrases =
      newStarPhrasesFromPhrase(vocab, parentStarPhrase, finalShapePhrase(vocab, clause.phrases, segment.phraseIndex),
                               clause.phrases, segment.phraseIndex, colorIndex, allowPolyColors, true);
  U_val result = U_val::newArray();
  for (uint32_t i = 0; i < starPhrases.length(); ++i)
    result.push(newStarDescriptionFromStarPhrase(vocab, segment, starPhrases.getArrayZ()->valAtIndex(i), clause,
                                                 allowPolyColors));
  return result;
}

// Builds the star of phrase k, then calls itself for phrase k + 1 and hangs that star on this one
// as its transition, until it reaches the last phrase or one followed by a report. For the phrases
// red, green, report, red turns into green, green gets the report's flash, and the report phrase
// gets no star of its own.
U_val Vdl_stars::newStarDescriptionFromStarPhrase(const Vdl_vocabulary& vocab, const StarSegment& segment,
                                                  const U_val& starPhrase, const StarClause& clause,
                                                  bool allowPolyColors) {
  const double duration = segment.duration;
  const double caliber = segment.caliber;
  const U_val& phrases = clause.phrases;
  const U_val& clauseTokens = clause.tokens;
  U_val description = U_val::newMap(S::tokens.get(), starPhrase);
  U_val starProps = Vdl_tokens::computeTokenListProperties(vocab, starPhrase);
  U_val clauseProps = Vdl_tokens::computeTokenListProperties(vocab, clauseTokens);
  bool lit = addTip(vocab, description, starProps, clauseProps, caliber, clause.conditional, clause.isFountain,
                    clause.isShell) == 0;
  // addTrails has to stand left of lit: the other way round, a star that already has a tip would
  // short-circuit the call and get no trails.
  lit = (addTrails(vocab, description, starProps, clauseProps, caliber, clause.conditional, clause.isFountain,
                   clause.isShell) == 0) ||
        lit;
  const int n = int(phrases.length());
  const int k = segment.phraseIndex;
  // The bound test must come first; it keeps valAtIndex within the phrases when this is the last
  // one.
  const bool nextIsReport =
      k + 1 < n && Vdl_tokens::firstTokenValWithProperty(vocab, phrases.getArrayZ()->valAtIndex(uint32_t(k + 1)),
                                                         S::impliesReport.get())
                       .isDefined();
  const bool transition = k != n - 1 && !nextIsReport;
  if (nextIsReport) {
    addFlash(vocab, description, clauseProps, S::report.get(), caliber);
    addReportCrackle(vocab, description, clauseTokens, caliber);
    addBreakSmoke(vocab, description, caliber);
  } else if (transition) {
    // Colour index 0 and the first result: a star turns into a single star, so further colours of
    // the next phrase are not used here.
    U_val next = at(newStarPhrasesFromPhrase(vocab, starPhrase, finalShapePhrase(vocab, phrases, k + 1), phrases, k + 1,
                                             0, allowPolyColors, true),
                    U_val(0));
    if (next.isUndefined()) U::triggerAssert(__FILE__, __LINE__, u"BAD U_VERIFY: childChildStarPhrase.isDefined()");
    // The copy keeps the whole duration and numSegments, so each transition gets an equal share:
    // duration 3 over 3 segments gives 1 at each step. Passing on a reduced duration would shorten
    // the later steps.
    StarSegment nextSegment = segment;
    nextSegment.phraseIndex = k + 1;
    U_val child = newStarDescriptionFromStarPhrase(vocab, nextSegment, next, clause, allowPolyColors);
    addTransition(vocab, description, duration / segment.numSegments,
                  interpolatedCurveValue(caliber, vocab.particleSizeWindFrictionCurveTable()), child);
  } else if (at(description, S::tip.get()).isUndefined() && at(description, S::emitList.get()).isUndefined()) {
    // Every last star shows something: one that its words leave dark gets
    // the default white tip, and the vocabulary gap goes to the log.
    U_LOG(u"bad = ~p", description);
    // The presets of 1.0 matter: productOfTokenProperty leaves its output alone when no token has
    // the property, so its answer can be ignored here.
    double a = 1.0, b = 1.0, c = 1.0;
    productOfTokenProperty(vocab, &a, starPhrase, S::tipIntensityAdjustment.get());
    productOfTokenProperty(vocab, &b, starPhrase, S::tipBlurIntensityAdjustment.get());
    productOfTokenProperty(vocab, &c, starPhrase, S::tipSizeKappaAdjustment.get());
    U_val tip =
        U_val::newMap({S::sparkColor.get(), U_val(S::white.get()), S::sparkIntensity.get(),
                       U_val(interpolatedCurveValue(caliber, vocab.particleSizeIntensityCurveTable()) * a),
                       S::sparkBlurIntensity.get(),
                       U_val(interpolatedCurveValue(caliber, vocab.particleSizeBlurIntensityCurveTable()) * b),
                       S::sparkAnimation.get(), U_val(vocab.tipAnimationDefault()), S::sparkSize.get(),
                       U_val(interpolatedCurveValue(caliber, vocab.particleSizeTipSizeScaleCurveTable()) * caliber),
                       S::sparkSizeKappa.get(), U_val(vocab.tipSizeKappaDefault() * c)});
    description.setAtKey(U_val(S::tip.get()), tip);
    // Without this the default tip would get no smoke below.
    lit = true;
  }
  if (lit && !clause.isFountain) addSmoke(vocab, description, starProps, clauseProps, caliber);
  return description;
}

// Plain stars and salutes are answered directly. The other three types make one break info, copy
// it for each parent star phrase and fill in its breakChildren: shells and shells of shells by a
// further call with the child's break type, splitting stars straight from the phrases. An unknown
// break type gives undefined.
U_val Vdl_stars::newStarDescriptions(const Vdl_vocabulary& vocab, const StarBreak& starBreak, const StarClause& clause,
                                     int colorIndex, bool allowPolyColors) {
  const U_val& breakParams = starBreak.breakParams;
  U_symbol* const breakType = starBreak.breakType;
  const U_val& clauseTokens = clause.tokens;
  const U_val& phrases = clause.phrases;
  U_val clauseProps = Vdl_tokens::computeTokenListProperties(vocab, clauseTokens);
  const double caliber = at(breakParams, S::caliber.get()).getDoubleZ();
  const bool poly =
      allowPolyColors && !Vdl_tokens::firstTokenWithProperty(vocab, clauseTokens, S::impliesNotPolyColor.get());

  if (breakType == S::null.get()) {
    const double total = at(breakParams, S::totalDurationAllSegments.get()).getDoubleZ();
    StarSegment segment{total, caliber, Vdl_tokens::numPhrasesBeforeReport(vocab, phrases, 0), 0};
    return newStarDescriptionsFromPhrase(vocab, segment, U_val(), clause, colorIndex, poly);
  }
  // A salute throws no stars, so its one description holds just the report's effects; colorIndex
  // and skipBreakFlash play no part.
  if (breakType == S::salute.get()) {
    U_val description = U_val::newMap();
    addFlash(vocab, description, clauseProps, S::report.get(), caliber);
    addReportCrackle(vocab, description, clauseTokens, caliber);
    addBreakSmoke(vocab, description, caliber);
    return U_val::newArray({description});
  }
  const bool mama = breakType == S::mamaShell.get();
  const bool shell = breakType == S::shell.get();
  const bool splitting = breakType == S::splittingStar.get();
  if (!mama && !shell && !splitting) return U_val();

  U_val params = U_val::newMap({S::caliber.get(), U_val(caliber), S::breakType.get(), U_val(breakType),
                                S::breakStratum.get(), starBreak.breakStratum, S::breakChildDuration.get(),
                                at(breakParams, S::breakChildDuration.get())});
  U_val info = newBreakInfo(vocab, params, clauseProps);
  // newBreakInfo gives undefined for a break the vocabulary does not define, and the writes into
  // info below need a map.
  U_VERIFY(info.isMap());
  // numTimes replaces the count that newBreakInfo worked out, stratum factor included. Child
  // breaks are made with skipNumTimes set, so the number counts the outer break's children and is
  // not applied again inside each sub-shell.
  if (!starBreak.skipNumTimes) {
    U_val numTimes = at(clauseProps, S::first.get(), S::numTimes.get());
    if (numTimes.isDefined()) info.setAtKey(U_val(S::breakNumChildren.get()), U_val(Vdl_value::intOr(numTimes, 0)));
  }
  const double childSize = numberOr(at(info, S::breakChildParticleSize.get()), 0.0);
  // Ruling out mamaShell here, and under a shell also salute and shell, is what ends the
  // recursion: each level reads the same clause tokens and would otherwise find the same type
  // again.
  U_symbol* childBreakType = splitting ? S::null.get() : breakTypeFromClauseTokens(vocab, clauseTokens, true, shell);

  U_val parents =
      newStarPhrasesFromPhrase(vocab, U_val(), finalShapePhrase(vocab, phrases, 0), phrases, 0, colorIndex, poly, true);
  if (!poly) {
    if (parents.length() == 0) U::triggerAssert(__FILE__, __LINE__, u"BAD U_VERIFY: parent_star_phrases.length() != 0");
    // Without poly colours a shell or a shell of shells keeps one parent and gives one
    // description; a splitting star still gives one for each parent phrase.
    if (!splitting) parents = U_val::newArray({parents.getArrayZ()->valAtIndex(0)});
  }
  const uint32_t numParents = parents.length();

  U_val childStratum = mama ? U_val(S::subShellOnPetal.get()) : U_val(S::null.get());
  const bool childPoly = mama || (shell && allowPolyColors && numParents >= 2);
  // A splitting star needs a phrase after its own for its children; written
  // as a single phrase it splits into stars of its own colour, over one
  // segment.
  const bool singlePhraseSplit = splitting && phrases.length() < 2;
  int divisor = 1;
  // A shell's stars start at phrase 0, but a splitting star is phrase 0 itself, so its children's
  // phrases are counted from 1. A shell of shells keeps the divisor 1.
  if (shell) divisor = Vdl_tokens::numPhrasesBeforeReport(vocab, phrases, 0);
  if (splitting && !singlePhraseSplit) divisor = Vdl_tokens::numPhrasesBeforeReport(vocab, phrases, 1);

  const double g = numberOr(at(info, S::breakChildDuration.get()), 0.0);
  double f = g / divisor;
  // A splitting child overrides the share by phrases: g 5 with the default fraction 0.8 gives f =
  // 0.2 * 5 = 1, whatever the divisor.
  if (childBreakType == S::splittingStar.get()) {
    U_val fraction = at(info, S::splittingStarDurationFraction.get());
    f = (1.0 - (fraction.isDefined() ? fraction.getDoubleZ() : 0.8)) * g;
  }

  U_val result = U_val::newArray();
  for (uint32_t i = 0; i < numParents; ++i) {
    U_val parent = parents.getArrayZ()->valAtIndex(i);
    // Each parent needs its own copy, since the duration and the children are written into it and
    // info serves the next round too.
    U_val starInfo = info.clone(2);
    starInfo.setAtKey(U_val(S::breakChildDuration.get()), U_val(f));
    if (splitting) {
      U_val children;
      if (singlePhraseSplit) {
        StarClause single = clause;
        // With the clause cut to the parent phrase, phrase 0 is also the last one, so the star
        // builder adds neither a transition nor a report.
        single.phrases = U_val::newArray({parent});
        children = U_val::newArray({newStarDescriptionFromStarPhrase(vocab, StarSegment{g - f, childSize, 1, 0},
                                                                     parent.clone(2), single, poly)});
      } else {
        children =
            newStarDescriptionsFromPhrase(vocab, StarSegment{g - f, childSize, divisor, 1}, parent, clause, -1, poly);
      }
      starInfo.setAtKey(U_val(S::breakChildren.get()), children);
      U_val description = newParticleFromBreakInfo(vocab, starInfo);
      U_val parentProps = Vdl_tokens::computeTokenListProperties(vocab, parent);
      // The splitting star's own look in flight, at its own caliber; its children were built at
      // childSize.
      addTip(vocab, description, parentProps, clauseProps, caliber, clause.conditional, clause.isFountain, false);
      addTrails(vocab, description, parentProps, clauseProps, caliber, clause.conditional, clause.isFountain, false);
      addSmoke(vocab, description, parentProps, clauseProps, caliber);
      result.push(description);
      continue;
    }
    U_val childParams = breakParams.clone(2);
    childParams.setAtKey(U_val(S::caliber.get()), U_val(childSize));
    if (shell) {
      // The plain-star branch divides this total by the same phrase count again. With g 3 and
      // three phrases, f is 1 for the first colour, and each transition gets 3 / 3 = 1 as well.
      childParams.setAtKey(U_val(S::totalDurationAllSegments.get()), U_val(g));
      childParams.setAtKey(U_val(S::launchDuration.get()), U_val(f));
      childParams.setAtKey(U_val(S::breakChildDuration.get()), U_val(f));
    } else {
      // The sub-shell's flight time goes into its launch and total durations. breakChildDuration
      // stays as the caller gave it, so the sub-shell's own break uses that value, or the
      // vocabulary's when it is undefined.
      U_val subShellDuration(at(starInfo, S::breakChildDuration.get()).getDoubleZ());
      childParams.setAtKey(U_val(S::launchDuration.get()), subShellDuration);
      childParams.setAtKey(U_val(S::totalDurationAllSegments.get()), subShellDuration);
    }
    // With two or more parents, parent i passes its own index, so two colours make two breaks of
    // one colour each. Otherwise -1 puts every colour into the one break.
    const int childColorIndex = childPoly && numParents >= 2 ? int(i) : -1;
    // The two flags are skipNumTimes and skipBreakFlash: the break of a sub-shell shows its own
    // smoke and flash, while the children of a shell go without.
    StarBreak childBreak{childParams, childBreakType, childStratum, true, !mama};
    starInfo.setAtKey(U_val(S::breakChildren.get()),
                      newStarDescriptions(vocab, childBreak, clause, childColorIndex, childPoly));
    U_val description = newParticleFromBreakInfo(vocab, starInfo);
    if (!starBreak.skipBreakFlash) {
      addBreakSmoke(vocab, description, caliber);
      if (shell) addFlash(vocab, description, clauseProps, S::breakFlash.get(), caliber);
    }
    result.push(description);
  }
  return result;
}
