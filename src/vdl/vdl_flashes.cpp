// The small builders of a star's end: its flash (report, break flash, report
// crackle), the crackle after a report, the puff of smoke a break leaves, the
// transition that hands a star's flight to the star of the next colour, and
// the appends to breakList and emitList. Each changes only the star
// description given; every map it adds is new.
#include "u/value/u_symbols.h"
#include "vdl/vdl_parser.h"
#include "vdl/vdl_tokens.h"
#include "vdl/vdl_value_access.h"

using Vdl_value::at;
using Vdl_value::numberOr;

namespace {

// The push goes through the local handle after a new list has been stored, so it relies on both
// handles naming one array. Only an undefined entry is replaced: any other value under the key is
// taken to be an array already.
void append(const U_val& starDescription, U_symbol* key, const U_val& value) {
  U_val list = at(starDescription, key);
  if (list.isUndefined()) {
    list = U_val::newArray();
    starDescription.setAtKey(U_val(key), list);
  }
  list.getArrayZ()->push(value);
}

}  // namespace

void Vdl_parser::appendToBreakList(const U_val& starDescription, const U_val& breakInfo) {
  append(starDescription, S::breakList.get(), breakInfo);
}

void Vdl_parser::appendToEmitList(const U_val& starDescription, const U_val& emitter) {
  append(starDescription, S::emitList.get(), emitter);
}

// Lays the given properties over the system default record, resolves them for the caliber and
// takes the map found under the name as the flash. A star holds one flash, so a second call
// replaces the first.
int Vdl_parser::addFlash(const U_val& starDescription, const U_val& properties, U_symbol* name, double caliber) const {
  U_val resolved = newProductProps(
      Vdl_tokens::mergeTokenListProperties(properties, systemRecord(Vdl_vocabulary::SystemDefault)), caliber);
  U_val flash = at(resolved, name);
  // The name must pick a map out of the resolved properties, since the next lines write into it.
  U_VERIFY(flash.isMap());
  // Until here the spark size is a ratio to the caliber: 0.5 at caliber 3 is stored as 1.5. A
  // missing size counts as 0.
  flash.setAtKey(U_val(S::sparkSize.get()), U_val(numberOr(at(flash, S::sparkSize.get()), 0.0) * caliber));
  flash.setAtKey(U_val(S::name.get()), U_val(name));
  starDescription.setAtKey(U_val(S::flash.get()), flash);
  return 0;
}

// Adds a break whose one child description holds nothing but a flash. The break itself is worked
// out from the whole clause, the flash from the tokens that newTipTrailAndReportTokens derives
// from it.
int Vdl_parser::addReportCrackle(const U_val& starDescription, const U_val& clauseTokens, double caliber) const {
  U_val params = U_val::newMap({S::caliber.get(), U_val(caliber), S::breakType.get(), U_val(S::reportCrackle.get()),
                                S::breakStratum.get(), U_val(), S::breakChildDuration.get(), U_val()});
  U_val info = newBreakInfo(params, Vdl_tokens::computeTokenListProperties(vocabulary(), clauseTokens));
  // A count of 0 or 1, or none at all, adds no break. The result is 0 here too, so a caller cannot
  // tell from it whether anything was appended.
  if (numberOr(at(info, S::breakNumChildren.get()), 0.0) < 2) return 0;
  U_val R = Vdl_tokens::computeTokenListProperties(vocabulary(),
                                                   Vdl_tokens::newTipTrailAndReportTokens(vocabulary(), clauseTokens));
  U_val child = U_val::newMap();
  const double starSize = numberOr(at(info, S::starSize.get()), 1.0);
  // The star size scales the caliber before addFlash scales the spark size by it: star size 0.5 at
  // caliber 4 gives 2, and a spark size of 0.5 then ends as 1. Without a star size the caliber is
  // used as it is.
  addFlash(child, R, S::reportCrackle.get(), starSize * caliber);
  info.setAtKey(U_val(S::breakChildren.get()), U_val::newArray({child}));
  appendToBreakList(starDescription, info);
  return 0;
}

U_val Vdl_parser::newBreakSmokeChildren(double startSize, double endSize, const U_val& duration,
                                        U_symbol* puffSizeAnimation, U_symbol* decimationAnimation) const {
  U_val smoke =
      U_val::newMap({S::smokeDensity.get(), U_val(breakSmokeDensityDefault()), S::smokeIncludesEmitter.get(),
                     U_val(false), S::smokeEmitRate.get(), U_val(0.0), S::smokeEmitRateAnimation.get(),
                     U_val(S::C_EmitCurve_Linear.get()), S::smokePuffSizeAnimation.get(), U_val(puffSizeAnimation),
                     S::smokeDecimationAnimation.get(), U_val(decimationAnimation), S::smokeStartSize.get(),
                     U_val(startSize), S::smokeEndSize.get(), U_val(endSize), S::smokeDuration.get(), duration});
  U_val child = U_val::newMap();
  setSmokeKeys(child, smoke);
  return U_val::newArray({child});
}

// The caliber counts twice in the start size: it looks up the ratio in the curve table and then
// multiplies it. With a ratio of 2 at caliber 3 the puff starts at 6, and an end ratio of 4 lets
// it grow to 24.
int Vdl_parser::addBreakSmoke(const U_val& starDescription, double caliber) const {
  const double start =
      caliber * interpolatedCurveValue(caliber, particleSizeBreakSmokeStartSizeToParticleSizeRatioCurveTable());
  // One value serves as both the smoke duration and the child duration, so the puff and the star
  // that carries it last equally long.
  const U_val duration(interpolatedCurveValue(caliber, particleSizeBreakSmokeDurationCurveTable()));
  U_val info = U_val::newMap();
  auto set = [&](U_symbol* key, const U_val& value) { info.setAtKey(U_val(key), value); };
  set(S::breakChildren.get(),
      newBreakSmokeChildren(start, start * breakSmokeEndSizeToStartSizeRatioDefault(), duration,
                            breakSmokePuffSizeAnimationDefault(), breakSmokeDecimationAnimationDefault()));
  set(S::breakChildDuration.get(), duration);
  set(S::breakChildDurationKappa.get(), U_val(breakSmokeDurationKappaDefault()));
  set(S::breakChildWindFriction.get(), U_val(breakSmokeWindFrictionDefault()));
  set(S::breakChildWindFrictionKappa.get(), U_val(0.0));
  set(S::breakNumChildren.get(), U_val(int(breakSmokeNumChildrenDefault())));
  set(S::breakSpeed.get(), U_val(caliber * breakSmokeSpeedToParticleSizeRatioDefault()));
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

// The single child leaves with break speed 0 and inherits the whole velocity (1.0), so it goes on
// along the flight of the star before it; addBreakSmoke inherits 0.0 instead. Another speed or
// inheritance would make the star jump off its path at the colour change.
int Vdl_parser::addTransition(const U_val& starDescription, double childDuration, double childWindFriction,
                              const U_val& childStarDescription) const {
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
  // Breaks already in the list stay, and this one goes behind them.
  appendToBreakList(starDescription, info);
  return 0;
}
