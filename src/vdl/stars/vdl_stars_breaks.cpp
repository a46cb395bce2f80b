// How a clause breaks: its break type (none, a report, sub-shells, stars,
// splitting stars) and stratum (petal, ring, pistil, sub-shell), and the
// break info that turns a type, a stratum and a caliber into the break's
// numbers. Break definitions are vocabulary data under the type's name.
#include "vdl/stars/vdl_stars.h"

#include <cmath>

#include "u/base/u_log.h"
#include "u/value/u_symbols.h"
#include "vdl/tokens/vdl_tokens.h"
#include "vdl/vdl_value_access.h"

using Vdl_value::at;
using Vdl_value::numberOr;
using Vdl_value::valueOr;

namespace {

// Multipliers that a break stratum puts on the definition's numbers. At 1 they change nothing,
// which is the case for stars on the petal and for break types other than shell.
struct StratumFactors {
  double speed = 1.0;
  double count = 1.0;
  double duration = 1.0;
};

}  // namespace

// The order of the tests is the precedence: a clause that implies both a salute and a petal shape
// is a salute, unless skipSaluteAndShell rules both out. The skip flags let newStarDescriptions
// ask for the type of a break's children without getting the parent's type again. The fallback is
// the symbol null, not a null pointer.
U_symbol* Vdl_stars::breakTypeFromClauseTokens(const Vdl_vocabulary& vocab, const U_val& tokens, bool skipShellOfShells,
                                               bool skipSaluteAndShell) {
  auto has = [&](U_symbol* property) {
    return Vdl_tokens::firstTokenValWithProperty(vocab, tokens, property).isTruthy();
  };
  if (!skipShellOfShells && has(S::impliesShellOfShells.get())) return S::mamaShell.get();
  if (!skipSaluteAndShell && has(S::impliesSalute.get())) return S::salute.get();
  if (!skipSaluteAndShell && (has(S::definesDefaultPetalShape.get()) || has(S::definesFinalPetalShape.get())))
    return S::shell.get();
  if (has(S::impliesSplittingStar.get())) return S::splittingStar.get();
  return S::null.get();
}

// The first match in this order wins, so words for both outside and inside the petal give
// outsidePetal. subShellOnPetal does not come from words: newStarDescriptions sets it for the
// sub-shells of a shell of shells.
U_symbol* Vdl_stars::stratumFromClauseTokens(const Vdl_vocabulary& vocab, const U_val& tokens) {
  for (U_symbol* stratum : {S::outsidePetal.get(), S::onPetal.get(), S::insidePetal.get()})
    if (Vdl_tokens::hasTokenWithProperty(vocab, tokens, stratum)) return stratum;
  return S::onPetal.get();
}

bool Vdl_stars::impliesInclusionBreak(const Vdl_vocabulary&, const U_val& properties) {
  U_val firstToken = at(properties, S::firstToken.get());
  for (U_symbol* p :
       {S::definesDefaultPetalShape.get(), S::definesFinalPetalShape.get(), S::impliesMineConditionally.get()})
    if (at(firstToken, p).isTruthy()) return false;
  return true;
}

U_val Vdl_stars::newBreakInfo(const Vdl_vocabulary& vocab, const U_val& breakParams, const U_val& properties) {
  const double caliber = at(breakParams, S::caliber.get()).getDoubleZ();
  U_val breakType = at(breakParams, S::breakType.get());
  U_val stratum = at(breakParams, S::breakStratum.get());
  // Only the break type's definition and the wind friction are read of the
  // merged record: a break type the records are cut to (with the size
  // curves that scale them) before they are merged.
  U_val P;
  if (breakType.isSymbol()) {
    const auto keys = {breakType.getSymbolZ(), S::windFriction.get(), S::particleSizeCurveTable.get()};
    auto cut = [&](Vdl_vocabulary::SystemRecord which) {
      return Vdl_tokens::newRecordOfKeys(vocab.systemRecord(which), keys);
    };
    P = Vdl_tokens::mergeTokenListProperties(Vdl_tokens::newRecordOfKeys(properties, keys),
                                             cut(Vdl_vocabulary::SystemDefault));
    // Tested on the full properties record, because the cut one keeps just the three keys above
    // and would lose the petal and mine properties the test looks up.
    if (impliesInclusionBreak(vocab, properties))
      P = Vdl_tokens::mergeTokenListProperties(P, cut(Vdl_vocabulary::SystemIsInclusionBreak));
  } else {
    P = Vdl_tokens::mergeTokenListProperties(properties, vocab.systemRecord(Vdl_vocabulary::SystemDefault));
    if (impliesInclusionBreak(vocab, properties))
      P = Vdl_tokens::mergeTokenListProperties(P, vocab.systemRecord(Vdl_vocabulary::SystemIsInclusionBreak));
  }
  // The merged record is scaled twice: D at the break's own caliber for its speed and count, Dc at
  // the children's size for their wind friction. starSize must be read from D first because it
  // sets that second size: starSize 0.2 at caliber 6 gives children of size 1.2.
  U_val D = newProductProps(P, caliber);
  const double starSize = numberOr(U_val::access(U_val(), D, breakType, S::starSize.get()), 1.0);
  const double childSize = starSize * caliber;
  U_val Dc = newProductProps(P, childSize);
  const double durationCurve = interpolatedCurveValue(childSize, vocab.particleSizeDurationCurveTable());
  U_val definition = at(D, breakType);
  if (definition.isUndefined()) return U_val();
  U_val childDefinition = at(Dc, breakType);
  const double definitionDuration = at(definition, S::breakChildDuration.get()).getDoubleZ();
  U_val info = definition.clone(2);
  U_val responsiveness = at(definition, S::pistilScaleResponsiveness.get());
  const double r = responsiveness.isDefined() ? responsiveness.getDoubleZ() : 1.0;

  StratumFactors f;
  // A shell needs a known stratum or undefined; the symbol null would end in the assert below.
  // newStarDescriptions passes that symbol for the children of a shell, whose break type is not
  // shell, so they skip this block.
  if (breakType == U_val(S::shell.get()) && stratum.isDefined()) {
    if (stratum == U_val(S::onPetal.get())) {
    } else if (stratum == U_val(S::outsidePetal.get())) {
      f.speed = vocab.outsidePetalBreakSpeedScaleDefault();
    } else if (stratum == U_val(S::insidePetal.get())) {
      // r sets how much of the scale applies: with a default of 0.6, r 1 gives speed 0.6, r 0.5
      // gives 1 - 0.4 * 0.5 = 0.8, and r 0 leaves 1. Count and duration take their pistil scales
      // in full.
      f.speed = 1.0 - (1.0 - vocab.insidePetalBreakSpeedScaleDefault()) * r;
      f.count = vocab.pistilNumStarsScaleDefault();
      f.duration = vocab.pistilDurationScaleDefault();
    } else if (stratum == U_val(S::subShellOnPetal.get())) {
      f.speed = vocab.subShellOnPetalBreakSpeedScaleDefault();
      f.duration = vocab.subShellDurationScaleDefault();
    } else {
      U_val message = U_val::newFormatted(u"unexpected breakStratum ~s", stratum);
      U::triggerAssert(__FILE__, __LINE__, message.getWcsPermissive());
    }
  }
  // set replaces what the definition holds, while keep fills in what it lacks. The child count is
  // rounded to the nearest whole number, halves up: 25 children at a factor of 0.5 make 12.5,
  // stored as 13.
  auto set = [&](U_symbol* key, const U_val& value) { info.setAtKey(U_val(key), value); };
  auto keep = [&](U_symbol* key, const U_val& dflt) {
    if (at(info, key).isUndefined()) set(key, dflt);
  };
  set(S::breakSpeed.get(), U_val(numberOr(at(definition, S::breakSpeed.get()), 1.0) * f.speed));
  set(S::breakNumChildren.get(),
      U_val(int(std::floor(numberOr(at(definition, S::breakNumChildren.get()), 1.0) * f.count + 0.5))));
  set(S::breakChildDurationKappa.get(), U_val(numberOr(at(definition, S::breakChildDurationKappa.get()), 1.0)));
  set(S::breakType.get(), breakType);
  U_val givenDuration = at(breakParams, S::breakChildDuration.get());
  // A duration from the caller replaces both the curve and the definition's value, but the stratum
  // factor still applies: 3.0 given with a factor of 0.5 is stored as 1.5.
  double duration = givenDuration.isDefined() ? givenDuration.getDoubleZ() : durationCurve * definitionDuration;
  set(S::breakChildDuration.get(), U_val(duration * f.duration));
  set(S::breakChildWindFriction.get(), U_val(numberOr(at(childDefinition, S::breakChildWindFriction.get()), 1.0) *
                                             numberOr(at(Dc, S::windFriction.get()), 1.0)));
  set(S::breakChildParticleSize.get(), U_val(childSize));
  keep(S::breakShape.get(), at(info, S::defaultBreakShape.get()));
  keep(S::randomizeBreakPatternOrientation.get(), U_val(true));
  keep(S::breakReorientGravity.get(), U_val(false));
  keep(S::breakInheritVelocity.get(), U_val(1.0));
  keep(S::breakInheritVelocityKappa.get(), U_val(0.2));
  keep(S::breakGhostArgument.get(), U_val(0.0));
  return info;
}
