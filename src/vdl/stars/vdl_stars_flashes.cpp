// The small builders of a star's end: its flash (report, break flash, report
// crackle), the crackle after a report, the puff of smoke a break leaves, the
// transition that hands a star's flight to the star of the next colour, and
// the appends to breakList and emitList. Each changes only the star
// description given; every map it adds is new.
#include "vdl/stars/vdl_stars.h"

#include "u/value/u_symbols.h"
#include "vdl/tokens/vdl_tokens.h"
#include "vdl/vdl_value_access.h"

using Vdl_value::at;
using Vdl_value::numberOr;

namespace {

// The first call for a key makes the list and stores it in the description before the push, so the
// push has to reach the array the map now holds; later calls find that array and add to its end.
// Builders can therefore append in any order without preparing the description.
void append(const U_val& starDescription, U_symbol* key, const U_val& value) {
  U_val list = at(starDescription, key);
  if (list.isUndefined()) {
    list = U_val::newArray();
    starDescription.setAtKey(U_val(key), list);
  }
  list.getArrayZ()->push(value);
}

}  // namespace

void Vdl_stars::appendToBreakList(const U_val& starDescription, const U_val& breakInfo) {
  append(starDescription, S::breakList.get(), breakInfo);
}

void Vdl_stars::appendToEmitList(const U_val& starDescription, const U_val& emitter) {
  append(starDescription, S::emitList.get(), emitter);
}

// The name does two jobs: it picks the property map that describes the flash and is stored in the
// result as the flash's name. A star has one flash key, so a second call replaces the flash of the
// first.
int Vdl_stars::addFlash(const Vdl_vocabulary& vocab, const U_val& starDescription, const U_val& properties,
                        U_symbol* name, double caliber) {
  // Only the flash is read of the merged record: both are cut to it (and
  // the size curves that scale it) before they are merged.
  const auto keys = {name, S::particleSizeCurveTable.get()};
  // The size curves are applied here at the caliber given, after the caller's properties and the
  // system defaults have become one record.
  U_val resolved =
      newProductProps(Vdl_tokens::mergeTokenListProperties(
                          Vdl_tokens::newRecordOfKeys(properties, keys),
                          Vdl_tokens::newRecordOfKeys(vocab.systemRecord(Vdl_vocabulary::SystemDefault), keys)),
                      caliber);
  // The scaling copies nested maps into new ones, so the writes below change neither the caller's
  // properties nor the vocabulary. A name with no map in the merged record stops at the check.
  U_val flash = at(resolved, name);
  U_VERIFY(flash.isMap());
  // The sparkSize read here is a ratio to the caliber: 0.5 at caliber 3 becomes 1.5. A missing
  // ratio counts as 0 and gives a flash of size 0.
  flash.setAtKey(U_val(S::sparkSize.get()), U_val(numberOr(at(flash, S::sparkSize.get()), 0.0) * caliber));
  flash.setAtKey(U_val(S::name.get()), U_val(name));
  starDescription.setAtKey(U_val(S::flash.get()), flash);
  return 0;
}

// The crackle is an ordinary break whose child star is nothing but a flash. The clause tokens give
// the break its count and star size, while a second token list derived from them gives the flash
// its look.
int Vdl_stars::addReportCrackle(const Vdl_vocabulary& vocab, const U_val& starDescription, const U_val& clauseTokens,
                                double caliber) {
  U_val params = U_val::newMap({S::caliber.get(), U_val(caliber), S::breakType.get(), U_val(S::reportCrackle.get()),
                                S::breakStratum.get(), U_val(), S::breakChildDuration.get(), U_val()});
  U_val info = newBreakInfo(vocab, params, Vdl_tokens::computeTokenListProperties(vocab, clauseTokens));
  // A missing count reads as 0, so it and a count of 1 leave the star as it was. The return value
  // is 0 either way and does not tell the caller whether a break was added.
  if (numberOr(at(info, S::breakNumChildren.get()), 0.0) < 2) return 0;
  U_val R = Vdl_tokens::computeTokenListProperties(vocab, Vdl_tokens::newTipTrailAndReportTokens(vocab, clauseTokens));
  U_val child = U_val::newMap();
  const double starSize = numberOr(at(info, S::starSize.get()), 1.0);
  // The child's size is a share of the caliber: starSize 0.5 at caliber 4 makes a flash built for
  // size 2, and addFlash multiplies its sparkSize ratio by that 2.
  addFlash(vocab, child, R, S::reportCrackle.get(), starSize * caliber);
  // One child description stands for the whole crackle; how many stars fly is still the
  // breakNumChildren already in info.
  info.setAtKey(U_val(S::breakChildren.get()), U_val::newArray({child}));
  appendToBreakList(starDescription, info);
  return 0;
}

U_val Vdl_stars::newBreakSmokeChildren(const Vdl_vocabulary& vocab, double startSize, double endSize,
                                       const U_val& duration, U_symbol* puffSizeAnimation,
                                       U_symbol* decimationAnimation) {
  // With smokeIncludesEmitter false, newSmokeInfo returns the bare puff and never reads the emit
  // rate or its curve.
  U_val smoke =
      U_val::newMap({S::smokeDensity.get(), U_val(vocab.breakSmokeDensityDefault()), S::smokeIncludesEmitter.get(),
                     U_val(false), S::smokeEmitRate.get(), U_val(0.0), S::smokeEmitRateAnimation.get(),
                     U_val(S::C_EmitCurve_Linear.get()), S::smokePuffSizeAnimation.get(), U_val(puffSizeAnimation),
                     S::smokeDecimationAnimation.get(), U_val(decimationAnimation), S::smokeStartSize.get(),
                     U_val(startSize), S::smokeEndSize.get(), U_val(endSize), S::smokeDuration.get(), duration});
  U_val child = U_val::newMap();
  // newSmokeInfo reads the smoke keys from the star description itself, not from a nested map, so
  // they have to end up directly on the child.
  setSmokeKeys(child, smoke);
  return U_val::newArray({child});
}

int Vdl_stars::addBreakSmoke(const Vdl_vocabulary& vocab, const U_val& starDescription, double caliber) {
  // The curve holds a ratio, not a size: at caliber 4 a ratio of 1.5 gives a start size of 6, and
  // the end size below is a multiple of that 6.
  const double start =
      caliber * interpolatedCurveValue(caliber, vocab.particleSizeBreakSmokeStartSizeToParticleSizeRatioCurveTable());
  // One duration serves both as the life of the break's children and as the smoke's own duration,
  // which keeps the two equal.
  const U_val duration(interpolatedCurveValue(caliber, vocab.particleSizeBreakSmokeDurationCurveTable()));
  // randomizeBreakPatternOrientation must be among these keys, because newBreakRecord insists on
  // it. Kappas left out, such as that of breakInheritVelocity, read as 0 there.
  U_val info = U_val::newMap();
  auto set = [&](U_symbol* key, const U_val& value) { info.setAtKey(U_val(key), value); };
  set(S::breakChildren.get(),
      newBreakSmokeChildren(vocab, start, start * vocab.breakSmokeEndSizeToStartSizeRatioDefault(), duration,
                            vocab.breakSmokePuffSizeAnimationDefault(), vocab.breakSmokeDecimationAnimationDefault()));
  set(S::breakChildDuration.get(), duration);
  set(S::breakChildDurationKappa.get(), U_val(vocab.breakSmokeDurationKappaDefault()));
  set(S::breakChildWindFriction.get(), U_val(vocab.breakSmokeWindFrictionDefault()));
  set(S::breakChildWindFrictionKappa.get(), U_val(0.0));
  set(S::breakNumChildren.get(), U_val(int(vocab.breakSmokeNumChildrenDefault())));
  set(S::breakSpeed.get(), U_val(caliber * vocab.breakSmokeSpeedToParticleSizeRatioDefault()));
  set(S::breakSpeedKappa.get(), U_val(0.0));
  set(S::randomizeBreakPatternOrientation.get(), U_val(true));
  set(S::breakReorientGravity.get(), U_val(false));
  set(S::breakInheritVelocity.get(), U_val(0.0));
  set(S::breakGhostArgument.get(), U_val(0.0));
  set(S::breakShape.get(), U_val(S::sphere.get()));
  set(S::breakMotion.get(), U_val(S::n_default.get()));
  appendToBreakList(starDescription, info);
  return 0;
}

int Vdl_stars::addTransition(const Vdl_vocabulary&, const U_val& starDescription, double childDuration,
                             double childWindFriction, const U_val& childStarDescription) {
  // The child starts with no speed of its own and the whole velocity of the old star, so the
  // flight goes on unbroken. No duration kappa is set, so a childDuration of 1.5 becomes the
  // gaussian [1.5, 0], without spread. No shape is set either: newBreakRecord takes it for a
  // sphere, and the transition uses up one value of the random tweak counter.
  U_val info = U_val::newMap();
  auto set = [&](U_symbol* key, const U_val& value) { info.setAtKey(U_val(key), value); };
  set(S::breakChildren.get(), U_val::newArray({childStarDescription}));
  set(S::breakChildDuration.get(), U_val(childDuration));
  set(S::breakChildWindFriction.get(), U_val(childWindFriction));
  set(S::breakNumChildren.get(), U_val(1));
  set(S::breakSpeed.get(), U_val(0.0));
  set(S::randomizeBreakPatternOrientation.get(), U_val(false));
  set(S::breakReorientGravity.get(), U_val(false));
  set(S::breakInheritVelocity.get(), U_val(1.0));
  set(S::breakInheritVelocityKappa.get(), U_val(0.0));
  set(S::breakGhostArgument.get(), U_val(0.0));
  appendToBreakList(starDescription, info);
  return 0;
}
