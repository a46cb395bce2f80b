// What lights a star: its tip (the spark at its head), its trails (emitters:
// charcoal, passive, active) and its smoke, built from the token-list
// properties record of its star phrase (starProps) and of its clause
// (clauseProps), with the
// system records (SYSTEM_isInducedTip, SYSTEM_isShell, SYSTEM_isFountain,
// SYSTEM_default) as defaults. Only the star description given changes.
#include "vdl/stars/vdl_stars.h"

#include <cmath>

#include "u/value/u_symbols.h"
#include "vdl/tokens/vdl_tokens.h"
#include "vdl/vdl_value_access.h"

using Vdl_value::at;
using Vdl_value::numberOr;

namespace {

// firstToken.X of a record: the first token whose X is true, or undefined.
U_val firstTokenOf(const U_val& record, U_symbol* property) { return at(record, S::firstToken.get(), property); }
// first.X of a record: X's value on the first token that has it.
U_val firstOf(const U_val& record, U_symbol* property) { return at(record, S::first.get(), property); }

// Takes the S:: entry itself and calls get() here, so the rules below can name properties without
// it. Only whether a first token is defined matters, not which token it is.
bool has(const U_val& record, const auto& property) { return firstTokenOf(record, property.get()).isDefined(); }

}  // namespace

// Any one reason is enough, and the star's own tokens are tried before the clause's. The
// conditional property of the clause counts only when the caller passes conditional, so the same
// records can give different answers for two calls.
bool Vdl_stars::hasTip(const Vdl_vocabulary&, const U_val& starProps, const U_val& clauseProps, bool conditional) {
  if (has(starProps, S::isTipColor) || has(starProps, S::isTipExtra) || has(starProps, S::impliesTip)) return true;
  if (has(clauseProps, S::clauseScopeImpliesTip)) return true;
  return conditional && has(clauseProps, S::clauseScopeImpliesTipConditionally);
}

// The canceller is tested first, so it wins over a charcoal colour in the same star phrase.
bool Vdl_stars::hasCharcoalTrail(const Vdl_vocabulary&, const U_val& starProps, const U_val&) {
  if (has(starProps, S::isTrailCanceller)) return false;
  return has(starProps, S::isCharcoalTrailColor) || has(starProps, S::impliesCharcoalTrail);
}

// The passive trail gives way to a charcoal trail, but not to an active one. After the two
// exclusions, any single reason from the star, the clause or the shell case is enough.
bool Vdl_stars::hasPassiveTrail(const Vdl_vocabulary& vocab, const U_val& starProps, const U_val& clauseProps,
                                bool conditional, bool isFountain, bool isShell) {
  // The canceller needs its own test here: it makes hasCharcoalTrail answer false, so without it a
  // star with both a canceller and a trail colour would pass on to the next line and get a trail.
  if (hasCharcoalTrail(vocab, starProps, clauseProps) || has(starProps, S::isTrailCanceller)) return false;
  if (has(starProps, S::isTrailColor) || has(starProps, S::impliesTrail)) return true;
  if (has(clauseProps, S::clauseScopeImpliesTrail)) return true;
  if (isShell && has(clauseProps, S::impliesTrailForShell)) return true;
  // For a fountain, a trail extra is no reason by itself, but the conditional rule below can still
  // grant the trail.
  if (!isFountain && has(starProps, S::isTrailExtra)) return true;
  return conditional && has(clauseProps, S::clauseScopeImpliesTrailConditionally);
}

// Independent of the other two kinds, so an active trail can stand beside a charcoal or passive
// one. A canceller in the star phrase also overrules an active trail implied by the clause.
bool Vdl_stars::hasActiveTrail(const Vdl_vocabulary&, const U_val& starProps, const U_val& clauseProps) {
  if (has(starProps, S::isTrailCanceller)) return false;
  return has(starProps, S::isActiveTrailColor) || has(starProps, S::impliesActiveTrail) ||
         has(clauseProps, S::clauseScopeImpliesActiveTrail);
}

// Tries the trail colour, then the default. A colour that is undefined or has no usable conversion
// passes the turn to the next, and gold_tip ends the search, so the answer is a symbol in every
// case.
U_val Vdl_stars::tipColorFromTrailColors(const Vdl_vocabulary& vocab, const U_val& trailColor,
                                         const U_val& defaultTrailColor) {
  for (const U_val* color : {&trailColor, &defaultTrailColor}) {
    if (color->isUndefined()) continue;
    U_VERIFY(color->isSymbol());
    U_val converted;
    // S::null is itself a symbol, so isSymbol alone would let it through as a tip colour.
    if (Vdl_tokens::tokenProperty(vocab, *color, S::convertsToTipColor.get(), &converted) == Ok &&
        converted.isSymbol() && converted.getSymbolZ() != S::null.get())
      return converted;
  }
  return U_val(S::gold_tip.get());
}

// From most to least explicit: a tip colour token, then the tip colour a token carries as its
// default, then one converted from the trail colours. Either trail argument may be undefined.
U_val Vdl_stars::tipColorFromProps(const Vdl_vocabulary& vocab, const U_val& starProps) {
  U_val color = firstTokenOf(starProps, S::isTipColor.get());
  if (color.isDefined()) return color;
  color = firstOf(starProps, S::tipColorDefault.get());
  if (color.isDefined()) return color;
  return tipColorFromTrailColors(vocab, firstTokenOf(starProps, S::isTrailColor.get()),
                                 firstOf(starProps, S::trailColorDefault.get()));
}

// Builds the finished tip map, or returns undefined for no tip, which addTip turns into its
// status.
U_val Vdl_stars::newTip(const Vdl_vocabulary& vocab, const U_val& starProps, const U_val& clauseProps, double caliber,
                        bool conditional, bool isFountain, bool isShell) {
  const bool tipAsked = hasTip(vocab, starProps, clauseProps, conditional);
  const bool anyTrail = hasPassiveTrail(vocab, starProps, clauseProps, conditional, isFountain, isShell) ||
                        hasCharcoalTrail(vocab, starProps, clauseProps) ||
                        hasActiveTrail(vocab, starProps, clauseProps);
  // An induced tip is one nobody asked for, given because a shell or a trail needs a head. It
  // brings in one more system record and is exempt from the intensity test at the end.
  const bool induced = (isShell || anyTrail) && !tipAsked;
  // Only the tip is read of the merged record: the records are cut to it
  // (and the size curves that scale it) before they are merged.
  const auto keys = {S::tip.get(), S::particleSizeCurveTable.get()};
  auto merged = [&](const U_val& P, Vdl_vocabulary::SystemRecord which) {
    return Vdl_tokens::mergeTokenListProperties(P, Vdl_tokens::newRecordOfKeys(vocab.systemRecord(which), keys));
  };
  U_val P = Vdl_tokens::newRecordOfKeys(starProps, keys);
  if (induced) P = merged(P, Vdl_vocabulary::SystemIsInducedTip);
  if (isShell) P = merged(P, Vdl_vocabulary::SystemIsShell);
  if (isFountain) P = merged(P, Vdl_vocabulary::SystemIsFountain);
  // SystemDefault is merged for every star and comes last, after the records for the particular
  // cases.
  P = merged(P, Vdl_vocabulary::SystemDefault);
  U_val tip = at(newProductProps(P, caliber), S::tip.get());
  U_VERIFY(tip.isMap());
  // A conditional star with a trail gets a spark of half size: with caliber 2 and a sparkSize of
  // 3, the result is 3 instead of 6. A missing sparkSize counts as 0.
  const double scale = conditional && anyTrail ? 0.5 : 1.0;
  tip.setAtKey(U_val(S::sparkSize.get()), U_val(scale * caliber * numberOr(at(tip, S::sparkSize.get()), 0.0)));
  tip.setAtKey(U_val(S::sparkColor.get()), tipColorFromProps(vocab, starProps));
  for (U_symbol* key : {S::flamePuffStartSize.get(), S::flamePuffEndSize.get(), S::flamePuffSizeCurve.get(),
                        S::flamePuffTempCurve.get(), S::flamePuffAlphaCurve.get()})
    tip.setAtKey(U_val(key), at(tip, key));
  // Written as a negated comparison so that NaN is refused along with zero and negative values; a
  // missing intensity counts as 0. A false hasTip does not by itself withhold the tip: with no
  // shell or trail either, the merged intensity decides.
  if (!induced && !(numberOr(at(tip, S::sparkIntensity.get()), 0.0) > 0)) return U_val();
  return tip;
}

// Returns 0 when a tip was set, and 1 when there is none, in which case starDescription is left
// untouched.
int Vdl_stars::addTip(const Vdl_vocabulary& vocab, const U_val& starDescription, const U_val& starProps,
                      const U_val& clauseProps, double caliber, bool conditional, bool isFountain, bool isShell) {
  U_val tip = newTip(vocab, starProps, clauseProps, caliber, conditional, isFountain, isShell);
  if (tip.isUndefined()) return 1;
  starDescription.setAtKey(U_val(S::tip.get()), tip);
  return 0;
}

U_val Vdl_stars::defaultTrailColor(const Vdl_vocabulary&, const U_val& P) {
  U_val color = firstTokenOf(P, S::trailColorDefault.get());
  if (color.isDefined()) return color;
  // With no trail colour default, the trail follows the tip: silver_tipped, for example, gives
  // silver. Other tip colours, or none, give gold.
  U_val tipColor = firstTokenOf(P, S::isTipColor.get());
  for (U_symbol* white : {S::silver_tip.get(), S::silver_tipped.get(), S::white.get(), S::silver.get()})
    if (tipColor == U_val(white)) return U_val(S::silver.get());
  return U_val(S::gold.get());
}

U_val Vdl_stars::newTrailEmitter(const Vdl_vocabulary& vocab, const U_val& starProps, U_symbol* kind, bool isFountain,
                                 bool, double caliber) {
  // The merged record is read at a few keys only: the emitter's kind (with
  // the size curves that scale it), the trail colour's and the tip colour's
  // first tokens, and the first token of the property naming the colour.
  // The records are cut to those keys before they are merged.
  auto merged = [&](std::initializer_list<U_symbol*> keys) {
    U_val P = Vdl_tokens::newRecordOfKeys(starProps, keys);
    // The fountain record is merged only for fountains and before the default record, which is
    // merged each time.
    for (Vdl_vocabulary::SystemRecord which : {Vdl_vocabulary::SystemIsFountain, Vdl_vocabulary::SystemDefault})
      if (isFountain || which == Vdl_vocabulary::SystemDefault)
        P = Vdl_tokens::mergeTokenListProperties(P, Vdl_tokens::newRecordOfKeys(vocab.systemRecord(which), keys));
    return P;
  };
  // isTipColor is among the keys because defaultTrailColor reads it from this record; without it a
  // silver-tipped star would fall back to a gold trail.
  U_val P = merged({kind, S::particleSizeCurveTable.get(), S::trailColorDefault.get(), S::isTipColor.get()});
  U_val emitter = at(newProductProps(P, caliber), kind);
  U_VERIFY(emitter.isMap());
  // The colour takes two lookups: the first token with this kind of trail names a property, then
  // the first token having that property is the colour. That name is known only now, and P was cut
  // to other keys, so a second merge is needed.
  U_val colorProperty = at(P, S::first.get(), kind, S::explicitColorProperty.get());
  U_val color = colorProperty.isSymbol()
                    ? firstTokenOf(merged({colorProperty.getSymbolZ()}), colorProperty.getSymbolZ())
                    : U_val();
  emitter.setAtKey(U_val(S::emitColor.get()), color.isDefined() ? color : defaultTrailColor(vocab, P));
  return emitter;
}

// Returns 0 once at least one emitter is appended, otherwise 1. Charcoal and passive exclude each
// other, so a star gets at most two emitters, with the active one appended last.
int Vdl_stars::addTrails(const Vdl_vocabulary& vocab, const U_val& starDescription, const U_val& starProps,
                         const U_val& clauseProps, double caliber, bool conditional, bool isFountain, bool isShell) {
  int status = 1;
  auto add = [&](U_symbol* kind) {
    appendToEmitList(starDescription, newTrailEmitter(vocab, starProps, kind, isFountain, isShell, caliber));
    status = 0;
  };
  if (hasCharcoalTrail(vocab, starProps, clauseProps)) add(S::charcoalTrail.get());
  if (hasPassiveTrail(vocab, starProps, clauseProps, conditional, isFountain, isShell)) add(S::passiveTrail.get());
  if (hasActiveTrail(vocab, starProps, clauseProps)) add(S::activeTrail.get());
  return status;
}

// Copies just these keys and overwrites what the star had under them; a new smoke key must be
// added here as well as in addSmoke.
void Vdl_stars::setSmokeKeys(const U_val& starDescription, const U_val& smokeMap) {
  for (U_symbol* key :
       {S::smokeDensity.get(), S::smokeIncludesEmitter.get(), S::smokeEmitRate.get(), S::smokeEmitRateAnimation.get(),
        S::smokePuffSizeAnimation.get(), S::smokeDecimationAnimation.get(), S::smokeStartSize.get(),
        S::smokeEndSize.get(), S::smokeDuration.get()})
    starDescription.setAtKey(U_val(key), smokeMap[U_val(key)]);
}

int Vdl_stars::addSmoke(const Vdl_vocabulary& vocab, const U_val& starDescription, const U_val& starProps, const U_val&,
                        double caliber) {
  // The adjustments of all tokens multiply together, and 1 stands in when there are none: a curve
  // value of 0.4 with a product of 0.5 gives 0.2.
  auto adjustment = [&](U_symbol* key) { return numberOr(at(starProps, S::product.get(), key), 1.0); };
  auto animation = [&](U_symbol* key, U_symbol* dflt) {
    U_val v = at(starProps, S::first.get(), key);
    return v.isDefined() ? v : U_val(dflt);
  };
  auto curve = [&](U_array* table) { return interpolatedCurveValue(caliber, table); };
  const double density =
      curve(vocab.particleSizeSmokeDensityCurveTable()) * adjustment(S::smokeDensityAdjustment.get());
  // Leaves before anything is written, so a star without smoke keeps its description unchanged and
  // the caller sees 1.
  if (density == 0 || std::isnan(density)) return 1;
  // Kept in a variable because the end size is a ratio of it, so a start size adjustment scales
  // both ends of the puff.
  const double start =
      curve(vocab.particleSizeSmokeStartSizeCurveTable()) * adjustment(S::smokeStartSizeAdjustment.get());
  U_val smoke = U_val::newMap({
      S::smokeDensity.get(),
      U_val(density),
      S::smokeIncludesEmitter.get(),
      U_val(true),
      S::smokeEmitRate.get(),
      U_val(curve(vocab.particleSizeSmokeEmitRateCurveTable()) * adjustment(S::smokeEmitRateAdjustment.get())),
      S::smokeEmitRateAnimation.get(),
      animation(S::smokeEmitRateAnimationAdjustment.get(), vocab.smokeEmitRateAnimationDefault()),
      S::smokePuffSizeAnimation.get(),
      animation(S::smokePuffSizeAnimationAdjustment.get(), vocab.smokePuffSizeAnimationDefault()),
      S::smokeDecimationAnimation.get(),
      animation(S::smokeDecimationAnimationAdjustment.get(), vocab.smokeDecimationAnimationDefault()),
      S::smokeStartSize.get(),
      U_val(start),
      S::smokeEndSize.get(),
      U_val(start * vocab.smokeEndSizeToStartSizeRatioDefault()),
      S::smokeDuration.get(),
      U_val(curve(vocab.particleSizeSmokeDurationCurveTable()) * adjustment(S::smokeDurationAdjustment.get())),
  });
  setSmokeKeys(starDescription, smoke);
  return 0;
}
