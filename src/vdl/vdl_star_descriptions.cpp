// The star descriptions of a clause: one map per star its break throws,
// saying what the star shows in flight (tip, trails, smoke) and how its
// flight ends (a report, a transition to the star of the next colour, a
// break into child stars or sub-shells). Recursion is at most two calls
// deep: a shell of shells has sub-shells of another break type, a shell only
// splitting or plain children, and those never call back.
#include "u/base/u_log.h"
#include "u/value/u_symbols.h"
#include "vdl/vdl_parser.h"
#include "vdl/vdl_shots.h"
#include "vdl/vdl_tokens.h"
#include "vdl/vdl_value_access.h"

using Vdl_value::at;
using Vdl_value::numberOr;

namespace {}  // namespace

// Multiplies the values that the words of a phrase carry for one property, so 0.5 and 3.0 give
// 1.5. Values that are not doubles are passed over, integers included. When no word counts, the
// answer is 1 and *out stays untouched, which lets callers preset a neutral factor and ignore the
// status.
int Vdl_parser::productOfTokenProperty(double* out, const U_val& tokens, U_symbol* property) const {
  U_array* words = tokens.getArrayZ();
  double product = 1.0;
  bool found = false;
  for (uint32_t i = 0; i < words->length(); ++i) {
    U_val value;
    if (Vdl_tokens::tokenProperty(vocabulary(), words->valAtIndex(i), property, &value) != Ok || !value.isDouble())
      continue;
    product *= value.getDoubleZ();
    found = true;
  }
  if (!found) return 1;
  *out = product;
  return 0;
}

// For a phrase that still belongs to the leading prefix phrases, answers the first phrase after
// the prefix; later phrases get undefined. With 3 phrases and a prefix of 1, index 0 gives phrase
// 1 and index 1 gives undefined. If the prefix covers all the phrases, the last one is taken, so
// the index stays in range.
U_val Vdl_parser::finalShapePhrase(const U_val& phrases, int phraseIndex) const {
  const int count = int(phrases.length());
  if (count == 0) return U_val();
  const int prefix = Vdl_shots::numPrefixPhrases(vocabulary(), phrases);
  if (phraseIndex >= prefix) return U_val();
  return phrases.getArrayZ()->valAtIndex(uint32_t(prefix < count ? prefix : count - 1));
}

// One phrase can stand for several stars, for instance of different colours. It is first expanded
// into star phrases, taking account of the parent star and the final shape, and each of these then
// becomes a description of its own, in the same order.
U_val Vdl_parser::newStarDescriptionsFromPhrase(int numSegments, double duration, double caliber,
                                                const U_val& parentStarPhrase, int colorIndex,
                                                const U_val& clauseTokens, const U_val& phrases, int phraseIndex,
                                                bool allowPolyColors, bool conditional, bool isFountain,
                                                bool isShell) const {
  U_val starPhrases = newStarPhrasesFromPhrase(parentStarPhrase, finalShapePhrase(phrases, phraseIndex), phrases,
                                               phraseIndex, colorIndex, allowPolyColors, true);
  U_val result = U_val::newArray();
  for (uint32_t i = 0; i < starPhrases.length(); ++i)
    result.push(newStarDescriptionFromStarPhrase(duration, caliber, numSegments, starPhrases.getArrayZ()->valAtIndex(i),
                                                 phrases, phraseIndex, clauseTokens, allowPolyColors, conditional,
                                                 isFountain, isShell));
  return result;
}

// Builds one star and, through recursion, the stars it turns into. Each call moves to phraseIndex
// + 1 and stops at the last phrase or just before a report, so the chain is finite: for red,
// green, report, the red star holds a transition to the green one, and the green one ends in the
// report.
U_val Vdl_parser::newStarDescriptionFromStarPhrase(double duration, double caliber, int numSegments,
                                                   const U_val& starPhrase, const U_val& phrases, int phraseIndex,
                                                   const U_val& clauseTokens, bool allowPolyColors, bool conditional,
                                                   bool isFountain, bool isShell) const {
  U_val description = U_val::newMap(S::tokens.get(), starPhrase);
  U_val starProps = Vdl_tokens::computeTokenListProperties(vocabulary(), starPhrase);
  U_val clauseProps = Vdl_tokens::computeTokenListProperties(vocabulary(), clauseTokens);
  // A status of 0 from addTip or addTrails counts as the star being lit, which decides on its
  // smoke below.
  bool lit = addTip(description, starProps, clauseProps, caliber, conditional, isFountain, isShell) == 0;
  // addTrails stands before the || on purpose: with lit first, a star that has a tip would skip
  // the call and lose its trails.
  lit = (addTrails(description, starProps, clauseProps, caliber, conditional, isFountain, isShell) == 0) || lit;
  const int n = int(phrases.length());
  const int k = phraseIndex;
  const bool nextIsReport =
      k + 1 < n && Vdl_tokens::firstTokenValWithProperty(vocabulary(), phrases.getArrayZ()->valAtIndex(uint32_t(k + 1)),
                                                         S::impliesReport.get())
                       .isDefined();
  // The phrase after this one settles the ending: none means a last star, a report means a flash,
  // anything else a transition.
  const bool transition = k != n - 1 && !nextIsReport;
  if (nextIsReport) {
    addFlash(description, clauseProps, S::report.get(), caliber);
    addReportCrackle(description, clauseTokens, caliber);
    addBreakSmoke(description, caliber);
  } else if (transition) {
    // A star turns into exactly one other, so only the first of the next phrase's star phrases is
    // used, with colour index 0.
    U_val next = at(newStarPhrasesFromPhrase(starPhrase, finalShapePhrase(phrases, k + 1), phrases, k + 1, 0,
                                             allowPolyColors, true),
                    U_val(0));
    if (next.isUndefined()) U::triggerAssert(__FILE__, __LINE__, u"BAD U_VERIFY: childChildStarPhrase.isDefined()");
    // Duration and segment count are handed on unchanged, since the division into segments is done
    // at each transition: 3 seconds over 3 segments give 1 second each time.
    U_val child = newStarDescriptionFromStarPhrase(duration, caliber, numSegments, next, phrases, k + 1, clauseTokens,
                                                   allowPolyColors, conditional, isFountain, isShell);
    addTransition(description, duration / numSegments,
                  interpolatedCurveValue(caliber, particleSizeWindFrictionCurveTable()), child);
  } else if (at(description, S::tip.get()).isUndefined() && at(description, S::emitList.get()).isUndefined()) {
    // Every last star shows something: one that its words leave dark gets
    // the default white tip, and the vocabulary gap goes to the log.
    U_LOG(u"bad = ~p", description);
    // The factors start at 1.0 and stay there when no word of the phrase adjusts the property, so
    // the ignored status is harmless.
    double a = 1.0, b = 1.0, c = 1.0;
    productOfTokenProperty(&a, starPhrase, S::tipIntensityAdjustment.get());
    productOfTokenProperty(&b, starPhrase, S::tipBlurIntensityAdjustment.get());
    productOfTokenProperty(&c, starPhrase, S::tipSizeKappaAdjustment.get());
    // Intensities and size come from curves over the caliber. The size curve gives a scale, hence
    // the further multiplication by the caliber.
    U_val tip = U_val::newMap({S::sparkColor.get(), U_val(S::white.get()), S::sparkIntensity.get(),
                               U_val(interpolatedCurveValue(caliber, particleSizeIntensityCurveTable()) * a),
                               S::sparkBlurIntensity.get(),
                               U_val(interpolatedCurveValue(caliber, particleSizeBlurIntensityCurveTable()) * b),
                               S::sparkAnimation.get(), U_val(tipAnimationDefault()), S::sparkSize.get(),
                               U_val(interpolatedCurveValue(caliber, particleSizeTipSizeScaleCurveTable()) * caliber),
                               S::sparkSizeKappa.get(), U_val(tipSizeKappaDefault() * c)});
    description.setAtKey(U_val(S::tip.get()), tip);
    // The default tip makes the star lit after all, so it gets smoke like the others.
    lit = true;
  }
  // This smoke belongs to the flight. A dark star that ends in a report has just the break smoke
  // added above.
  if (lit && !isFountain) addSmoke(description, starProps, clauseProps, caliber);
  return description;
}

// Chooses by break type: plain stars come straight from the phrases, a salute is a single report,
// and the three bursting types make one particle per parent star phrase with its children inside.
// An unknown type gives undefined, while a bursting one without parent phrases can give an empty
// array when several colours are allowed.
U_val Vdl_parser::newStarDescriptions(const U_val& breakParams, U_symbol* breakType, const U_val& breakStratum,
                                      int colorIndex, const U_val& clauseTokens, const U_val& phrases,
                                      bool allowPolyColors, bool conditional, bool isFountain, bool isShell,
                                      bool skipNumTimes, bool skipBreakFlash) const {
  U_val clauseProps = Vdl_tokens::computeTokenListProperties(vocabulary(), clauseTokens);
  const double caliber = at(breakParams, S::caliber.get()).getDoubleZ();
  // One word in the clause that rules out several colours overrides the caller's permission. This
  // is tested afresh in the nested call.
  const bool poly =
      allowPolyColors && !Vdl_tokens::firstTokenWithProperty(vocabulary(), clauseTokens, S::impliesNotPolyColor.get());

  if (breakType == S::null.get()) {
    const double total = at(breakParams, S::totalDurationAllSegments.get()).getDoubleZ();
    return newStarDescriptionsFromPhrase(Vdl_tokens::numPhrasesBeforeReport(vocabulary(), phrases, 0), total, caliber,
                                         U_val(), colorIndex, clauseTokens, phrases, 0, poly, conditional, isFountain,
                                         isShell);
  }
  if (breakType == S::salute.get()) {
    U_val description = U_val::newMap();
    addFlash(description, clauseProps, S::report.get(), caliber);
    addReportCrackle(description, clauseTokens, caliber);
    addBreakSmoke(description, caliber);
    return U_val::newArray({description});
  }
  const bool mama = breakType == S::mamaShell.get();
  const bool shell = breakType == S::shell.get();
  const bool splitting = breakType == S::splittingStar.get();
  if (!mama && !shell && !splitting) return U_val();

  U_val params =
      U_val::newMap({S::caliber.get(), U_val(caliber), S::breakType.get(), U_val(breakType), S::breakStratum.get(),
                     breakStratum, S::breakChildDuration.get(), at(breakParams, S::breakChildDuration.get())});
  U_val info = newBreakInfo(params, clauseProps);
  U_VERIFY(info.isMap());
  if (!skipNumTimes) {
    // A number of times written in the clause replaces the child count of the outer break. Nested
    // calls pass skipNumTimes, otherwise the same number would also multiply the children of each
    // sub-shell.
    U_val numTimes = at(clauseProps, S::first.get(), S::numTimes.get());
    if (numTimes.isDefined()) info.setAtKey(U_val(S::breakNumChildren.get()), U_val(Vdl_value::intOr(numTimes, 0)));
  }
  // The size of a child particle serves as the caliber one level down.
  const double childSize = numberOr(at(info, S::breakChildParticleSize.get()), 0.0);
  U_symbol* childBreakType = splitting ? S::null.get() : breakTypeFromClauseTokens(clauseTokens, true, shell);

  U_val parents = newStarPhrasesFromPhrase(U_val(), finalShapePhrase(phrases, 0), phrases, 0, colorIndex, poly, true);
  if (!poly) {
    if (parents.length() == 0) U::triggerAssert(__FILE__, __LINE__, u"BAD U_VERIFY: parent_star_phrases.length() != 0");
    // Without several colours a shell or shell of shells keeps its first parent phrase, whereas a
    // splitting star keeps them all.
    if (!splitting) parents = U_val::newArray({parents.getArrayZ()->valAtIndex(0)});
  }
  const uint32_t numParents = parents.length();

  U_val childStratum = mama ? U_val(S::subShellOnPetal.get()) : U_val(S::null.get());
  // numParents is counted after the cut above, so a clause word against several colours also turns
  // this off for a shell.
  const bool childPoly = mama || (shell && allowPolyColors && numParents >= 2);
  // A splitting star needs a phrase after its own for its children; written
  // as a single phrase it splits into stars of its own colour, over one
  // segment.
  const bool singlePhraseSplit = splitting && phrases.length() < 2;
  int divisor = 1;
  if (shell) divisor = Vdl_tokens::numPhrasesBeforeReport(vocabulary(), phrases, 0);
  if (splitting && !singlePhraseSplit) divisor = Vdl_tokens::numPhrasesBeforeReport(vocabulary(), phrases, 1);

  const double g = numberOr(at(info, S::breakChildDuration.get()), 0.0);
  // g is the children's whole duration and f the part spent before the next stage. With g 4 and a
  // divisor of 2, f is 2. If the children are splitting stars, the fraction decides instead: at
  // the default 0.8, f is about 0.8 seconds.
  double f = g / divisor;
  if (childBreakType == S::splittingStar.get()) {
    U_val fraction = at(info, S::splittingStarDurationFraction.get());
    f = (1.0 - (fraction.isDefined() ? fraction.getDoubleZ() : 0.8)) * g;
  }

  U_val result = U_val::newArray();
  for (uint32_t i = 0; i < numParents; ++i) {
    U_val parent = parents.getArrayZ()->valAtIndex(i);
    // Duration and children are set on the info for each parent, so each pass works on its own
    // clone.
    U_val starInfo = info.clone(2);
    starInfo.setAtKey(U_val(S::breakChildDuration.get()), U_val(f));
    if (splitting) {
      // A lone phrase is passed as a list of one, which makes it the last phrase, so no transition
      // is looked for. Otherwise the children start at phrase 1, after the splitting star's own.
      U_val children = singlePhraseSplit
                           ? U_val::newArray({newStarDescriptionFromStarPhrase(
                                 g - f, childSize, 1, parent.clone(2), U_val::newArray({parent}), 0, clauseTokens, poly,
                                 conditional, isFountain, isShell)})
                           : newStarDescriptionsFromPhrase(divisor, g - f, childSize, parent, -1, clauseTokens, phrases,
                                                           1, poly, conditional, isFountain, isShell);
      starInfo.setAtKey(U_val(S::breakChildren.get()), children);
      U_val description = newParticleFromBreakInfo(starInfo);
      U_val parentProps = Vdl_tokens::computeTokenListProperties(vocabulary(), parent);
      // The splitting star is itself seen in flight before it divides, so it gets tip, trails and
      // smoke from its own phrase.
      addTip(description, parentProps, clauseProps, caliber, conditional, isFountain, false);
      addTrails(description, parentProps, clauseProps, caliber, conditional, isFountain, false);
      addSmoke(description, parentProps, clauseProps, caliber);
      result.push(description);
      continue;
    }
    U_val childParams = breakParams.clone(2);
    childParams.setAtKey(U_val(S::caliber.get()), U_val(childSize));
    // A shell's plain stars read the total duration g, while splitting children read
    // breakChildDuration, here f. For a shell of shells that key keeps the caller's value, and the
    // sub-shell's flight lasts as long as the child duration just set.
    if (shell) {
      childParams.setAtKey(U_val(S::totalDurationAllSegments.get()), U_val(g));
      childParams.setAtKey(U_val(S::launchDuration.get()), U_val(f));
      childParams.setAtKey(U_val(S::breakChildDuration.get()), U_val(f));
    } else {
      U_val subShellDuration(at(starInfo, S::breakChildDuration.get()).getDoubleZ());
      childParams.setAtKey(U_val(S::launchDuration.get()), subShellDuration);
      childParams.setAtKey(U_val(S::totalDurationAllSegments.get()), subShellDuration);
    }
    // With several parents each burst keeps to its own colour, parent 1 using index 1; otherwise
    // -1 is passed.
    const int childColorIndex = childPoly && numParents >= 2 ? int(i) : -1;
    starInfo.setAtKey(U_val(S::breakChildren.get()),
                      newStarDescriptions(childParams, childBreakType, childStratum, childColorIndex, clauseTokens,
                                          phrases, childPoly, conditional, isFountain, isShell, true, !mama));
    U_val description = newParticleFromBreakInfo(starInfo);
    // The nested call clears skipBreakFlash for a shell of shells, so its sub-shells show their
    // own breaks. The outer break of such a shell gets smoke but no flash.
    if (!skipBreakFlash) {
      addBreakSmoke(description, caliber);
      if (shell) addFlash(description, clauseProps, S::breakFlash.get(), caliber);
    }
    result.push(description);
  }
  return result;
}
