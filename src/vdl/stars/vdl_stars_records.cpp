// Star records: the renderer's form of a star description. A record holds
// particle infos (what the particle looks like: a spark, a flame puff or a
// smoke puff), emitter infos (what it emits while it lives, with the star
// record of the emitted particles) and break records (what it bursts into,
// with the children's star records); emitted particles and children are
// records again, so one call builds the whole tree. Gaussians are [mean,
// deviation], the deviation being the description's kappa times the mean.
#include "vdl/stars/vdl_stars.h"

#include "u/base/u_log.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"
#include "vdl/vdl_value_access.h"

using Vdl_value::at;
using Vdl_value::numberOr;
using Vdl_value::valueOr;

namespace {

// The builders' log lines name the parser as their source.
void logFromParser(int line, const U_array& parts) { ::U::log("vdl_parser", line, parts); }

// An integer or a real of the key as a real, else the default.
double number(const U_val& description, U_symbol* key, double dflt) { return numberOr(at(description, key), dflt); }

// A symbol of the key, else the default.
U_val symbolOr(const U_val& description, U_symbol* key, U_symbol* dflt) {
  // A value of another type, such as a number, counts as missing here, while copied passes it
  // through.
  U_val v = at(description, key);
  return v.isSymbol() ? v : U_val(dflt);
}

// The key's value when it holds one, else the default (copied through).
U_val copied(const U_val& description, U_symbol* key, const U_val& dflt) { return valueOr(at(description, key), dflt); }

U_val gaussian(double mean, double deviation) { return U_val::newArray({U_val(mean), U_val(deviation)}); }

// [mean, kappa × mean] of the two keys.
U_val gaussianOf(const U_val& description, U_symbol* meanKey, U_symbol* kappaKey) {
  // A mean of 2 with kappa 0.25 gives [2, 0.5]. As the deviation is relative, a mean of 0 has
  // none, whatever the kappa.
  const double mean = number(description, meanKey, 0.0);
  return gaussian(mean, number(description, kappaKey, 0.0) * mean);
}

// Sizes are diameters: size 3 with kappa 0.2 gives a radius of [1.5, 0.3].
U_val radiusGaussian(double size, double kappa) { return gaussian(size * 0.5, size * 0.5 * kappa); }

// Creates no list itself: it counts on the record having been made with the lists it is asked to
// fill.
void append(const U_val& record, U_symbol* list, const U_val& value) { record[U_val(list)].push(value); }

}  // namespace

// The three lists are there even when nothing goes into them, so code that fills a record can push
// without checking.
U_val Vdl_stars::newEmptyStarRecord(const Vdl_vocabulary&) {
  return U_val::newMap({S::t.get(), U_val(S::StarRecord.get()), S::particle_infos.get(), U_val::newArray(),
                        S::emitter_infos.get(), U_val::newArray(), S::break_infos.get(), U_val::newArray()});
}

// Walks the description depth first, through newEmitterInfo and newBreakRecord and back here. The
// one counter is handed down by reference, and emitters come before breaks, so changing the order
// of these steps would change the tweak numbers in the records. The description must be a finite
// tree, as the recursion has no other end.
U_val Vdl_stars::newStarRecord(const Vdl_vocabulary& vocab, uint32_t& breakRandomTweak, const U_val& description) {
  U_VERIFY(description.isMap());
  U_map* d = description.getMapZ();
  U_val record = newEmptyStarRecord(vocab);
  record.setAtKey(U_val(S::tokens.get()), d->valAtKey(S::tokens.get()));
  // A missing list is fine, but a key that is present must hold an array.
  const bool hasEmitList = d->containsKey(U_val(S::emitList.get()));
  const bool hasBreakList = d->containsKey(U_val(S::breakList.get()));
  U_val tip = d->valAtKey(S::tip.get());
  U_val flash = d->valAtKey(S::flash.get());
  const bool smokes = number(description, S::smokeDensity.get(), 0.0) > 0;
  if (hasEmitList) {
    U_val list = d->valAtKey(S::emitList.get());
    const bool emitList = list.isArray();
    U_VERIFY(emitList);
    for (uint32_t i = 0; i < list.length(); ++i)
      append(record, S::emitter_infos.get(), newEmitterInfo(vocab, breakRandomTweak, list[int(i)]));
  }
  if (hasBreakList) {
    U_val list = d->valAtKey(S::breakList.get());
    const bool breakList = list.isArray();
    U_VERIFY(breakList);
    for (uint32_t i = 0; i < list.length(); ++i) {
      U_val b = newBreakRecord(vocab, breakRandomTweak, list[int(i)]);
      // A break without children comes back undefined and leaves no entry, so positions in
      // break_infos need not match those in breakList.
      if (b.isDefined()) append(record, S::break_infos.get(), b);
    }
  }
  // The flash becomes one more break, after those of the list.
  if (flash.isDefined()) append(record, S::break_infos.get(), newFlashBreakRecord(vocab, flash));
  if (tip.isDefined()) append(record, S::particle_infos.get(), newTipParticleInfo(vocab, tip));
  // The smoke keys lie on the star itself, and a density above 0 is what turns them on.
  if (smokes) {
    U_val smoke = newSmokeInfo(vocab, description);
    // newSmokeInfo answers with either a puff or an emitter, and the type tag decides which list
    // it belongs to.
    U_val kind = at(smoke, S::t.get());
    if (kind == U_val(S::SmokeProps.get())) append(record, S::particle_infos.get(), smoke);
    else if (kind == U_val(S::EmitterInfo.get())) append(record, S::emitter_infos.get(), smoke);
    else U_PANIC(u"unexpected");
  }
  return record;
}

namespace {

// The kind of the particle a tip or flash lights.
U_val litParticleKind(const U_val& tip) {
  // Uses the same default and the same test as newTipParticleInfo; if one changes, the other must
  // follow, or the two trees will disagree on the kind of particle.
  const bool flame = copied(tip, S::sparkColor.get(), U_val(S::pink.get())) == U_val(S::flamecolor_tip.get());
  return U_val::newMap(S::t.get(), U_val(flame ? S::FlameProps.get() : S::SparkProps.get()));
}

// Holds just the life of the children and their records; speed, shape and count are left out.
U_val timingBreakRecord(const U_val& childDuration, const U_val& children) {
  return U_val::newMap({S::break_props.get(), U_val::newMap(S::childDurationGaussian.get(), childDuration),
                        S::break_star_records.get(), children});
}

}  // namespace

// A slimmer newStarRecord that needs neither vocabulary nor counter, so building it does not shift
// any tweak numbers. Emitters and smoke are left out, and particles are reduced to their kind.
// Breaks come in the same order as in the full record, the flash last, so changes to how
// newStarRecord keeps breaks belong here too.
U_val Vdl_stars::newTimingStarRecord(const U_val& description) {
  U_VERIFY(description.isMap());
  U_map* d = description.getMapZ();
  U_val record = U_val::newMap({S::t.get(), U_val(S::StarRecord.get()), S::particle_infos.get(), U_val::newArray(),
                                S::break_infos.get(), U_val::newArray()});
  // The breaks as newBreakRecord keeps them: none without children.
  U_val list = d->valAtKey(S::breakList.get());
  // A breakList that is not an array is passed over here, while newStarRecord stops on it.
  for (uint32_t i = 0; list.isArray() && i < list.length(); ++i) {
    U_val breakInfo = list[int(i)];
    U_VERIFY(breakInfo.isMap());
    U_val count = at(breakInfo, S::breakNumChildren.get());
    const int numChildren = count.isInt()      ? count.getIntZ()
                            : count.isDouble() ? Vdl_value::truncatedInt(count.getDoubleZ())
                                               : 0;
    // The count is read just as in newBreakRecord, so both trees drop the same breaks.
    if (numChildren == 0) continue;
    U_val children = at(breakInfo, S::breakChildren.get());
    U_VERIFY(children.isArray());
    U_val records = U_val::newArray();
    // There is one record per child description, however many stars the break throws.
    for (uint32_t c = 0; c < children.length(); ++c) records.push(newTimingStarRecord(children[int(c)]));
    append(record, S::break_infos.get(),
           timingBreakRecord(gaussianOf(breakInfo, S::breakChildDuration.get(), S::breakChildDurationKappa.get()),
                             records));
  }
  U_val flash = d->valAtKey(S::flash.get());
  if (flash.isDefined()) {
    U_VERIFY(flash.isMap());
    const double duration = number(flash, S::flashDuration.get(), 0.0);
    U_val child = U_val::newMap({S::t.get(), U_val(S::StarRecord.get()), S::particle_infos.get(),
                                 U_val::newArray({litParticleKind(flash)}), S::break_infos.get(), U_val::newArray()});
    // The kappa defaults to 1.0, as in newFlashBreakRecord: a duration of 0.2 without a kappa
    // gives [0.2, 0.2].
    append(record, S::break_infos.get(),
           timingBreakRecord(gaussian(duration, number(flash, S::flashDurationKappa.get(), 1.0) * duration),
                             U_val::newArray({child})));
  }
  U_val tip = d->valAtKey(S::tip.get());
  if (tip.isDefined()) {
    U_VERIFY(tip.isMap());
    append(record, S::particle_infos.get(), litParticleKind(tip));
  }
  return record;
}

// Every property gets a value, so a sparse description still makes complete props. Most numbers
// default to 0, which means that an emitter without an emitRate has a rate of 0; the taper
// defaults to 0.1.
U_val Vdl_stars::newEmitProps(const Vdl_vocabulary&, const U_val& emit) {
  U_VERIFY(emit.isMap());
  return U_val::newMap({
      S::t.get(),
      U_val(S::EmitProps.get()),
      S::childDurationGaussian.get(),
      gaussianOf(emit, S::emitDuration.get(), S::emitDurationKappa.get()),
      S::childWindFrictionGaussian.get(),
      gaussianOf(emit, S::emitWindFriction.get(), S::emitWindFrictionKappa.get()),
      S::childInitialSpeedGaussian.get(),
      gaussianOf(emit, S::emitSpeed.get(), S::emitSpeedKappa.get()),
      S::emitInheritVelocityGaussian.get(),
      gaussianOf(emit, S::emitInheritVelocity.get(), S::emitInheritVelocityKappa.get()),
      S::emitVelTaper.get(),
      U_val(number(emit, S::emitVelTaper.get(), 0.1)),
      S::emitDiscRadius.get(),
      U_val(number(emit, S::emitDiscRadius.get(), 0.0)),
      S::emitAngleDegreesSigma.get(),
      U_val(number(emit, S::emitAngleDegreesSigma.get(), 0.0)),
      S::emitRate.get(),
      U_val(number(emit, S::emitRate.get(), 0.0)),
      S::emitRateAnimation.get(),
      symbolOr(emit, S::emitRateAnimation.get(), S::C_EmitCurve_Linear.get()),
      S::emitHelixSpinRate.get(),
      U_val(number(emit, S::emitHelixSpinRate.get(), 0.0)),
      S::emitStyle.get(),
      symbolOr(emit, S::emitStyle.get(), S::uniform.get()),
  });
}

// What is emitted comes from one of two places: a full star description under emitChildren, or a
// plain spark made from the emitter's own colour and size keys.
U_val Vdl_stars::newEmitterInfo(const Vdl_vocabulary& vocab, uint32_t& breakRandomTweak, const U_val& emit) {
  U_val props = newEmitProps(vocab, emit);
  U_val children = at(emit, S::emitChildren.get());
  U_val emitted;
  if (children.isArray()) {
    // A child array must hold exactly one star; an empty one stops here rather than falling back
    // to the spark.
    U_VERIFY(1 == children.length());
    // The emitted star may have breaks of its own, which draw from the same counter.
    emitted = newStarRecord(vocab, breakRandomTweak, children[0]);
  } else {
    emitted = newEmptyStarRecord(vocab);
    append(emitted, S::particle_infos.get(), newEmittedSparkInfo(vocab, emit));
  }
  return U_val::newMap(
      {S::t.get(), U_val(S::EmitterInfo.get()), S::emit_props.get(), props, S::emit_star_record.get(), emitted});
}

// Returns undefined for a break that throws nothing, and callers must test for that before storing
// the result.
U_val Vdl_stars::newBreakRecord(const Vdl_vocabulary& vocab, uint32_t& breakRandomTweak, const U_val& breakInfo) {
  U_VERIFY(breakInfo.isMap());
  U_map* m = breakInfo.getMapZ();
  bool breakReorientGravity = false;
  // The gravity flag may be missing and is then false. The orientation flag below has no default,
  // so each builder of a break has to set it.
  m->boolAtKeyPermissive(S::breakReorientGravity.get(), &breakReorientGravity);
  bool randomizeBreakPatternOrientation = false;
  U_VERIFY(Ok == m->boolAtKeyPermissive(S::randomizeBreakPatternOrientation.get(), &randomizeBreakPatternOrientation));
  U_val count = at(breakInfo, S::breakNumChildren.get());
  // A count that is missing or not a number is taken as 0 and drops the break.
  const int numChildren = count.isInt()      ? count.getIntZ()
                          : count.isDouble() ? Vdl_value::truncatedInt(count.getDoubleZ())
                                             : 0;
  // Leaves before the counter is touched, so a dropped break does not shift the tweaks of those
  // after it.
  if (numChildren == 0) return U_val();
  U_val children = m->valAtKey(S::breakChildren.get());
  const bool breakChildren = children.isArray();
  U_VERIFY(breakChildren);
  U_val shape = symbolOr(breakInfo, S::breakShape.get(), S::sphere.get());
  // The counter wraps around after 2^32 sphere breaks; the record holds its
  // bits as a 32-bit integer.
  int32_t tweak = 0;
  // Spheres alone take a number; other shapes hold 0. It is taken before the children are built,
  // so a parent comes ahead of its descendants: with the counter at 5, the parent gets 5 and the
  // first sphere break inside it gets 6.
  if (shape == U_val(S::sphere.get())) tweak = static_cast<int32_t>(breakRandomTweak++);
  U_val props = U_val::newMap({
      S::childDurationGaussian.get(),
      gaussianOf(breakInfo, S::breakChildDuration.get(), S::breakChildDurationKappa.get()),
      S::childWindFrictionGaussian.get(),
      gaussianOf(breakInfo, S::breakChildWindFriction.get(), S::breakChildWindFrictionKappa.get()),
      S::childInitialSpeedGaussian.get(),
      gaussianOf(breakInfo, S::breakSpeed.get(), S::breakSpeedKappa.get()),
      S::breakInheritVelocityGaussian.get(),
      gaussianOf(breakInfo, S::breakInheritVelocity.get(), S::breakInheritVelocityKappa.get()),
      S::breakShape.get(),
      shape,
      S::breakGhostArgument.get(),
      U_val(number(breakInfo, S::breakGhostArgument.get(), 0.0)),
      S::breakMotion.get(),
      symbolOr(breakInfo, S::breakMotion.get(), S::n_default.get()),
      S::numChildren.get(),
      U_val(numChildren),
      S::breakReorientGravity.get(),
      U_val(breakReorientGravity),
      S::randomizeBreakPatternOrientation.get(),
      U_val(randomizeBreakPatternOrientation),
      S::breakRandomTweak.get(),
      U_val(int(tweak)),
  });
  // The number of records is that of the child descriptions, not numChildren: a break of 30 stars
  // with one description holds one record.
  U_val records = U_val::newArray();
  for (uint32_t i = 0; i < children.length(); ++i)
    records.push(newStarRecord(vocab, breakRandomTweak, children[int(i)]));
  return U_val::newMap({S::break_props.get(), props, S::break_star_records.get(), records});
}

// A flash is written as a break with a single child that has no speed, friction or inherited
// velocity and lives for the flash's duration. Though its shape is a sphere it holds tweak 0 and
// takes nothing from the counter, so adding a flash leaves the other breaks' numbers alone.
U_val Vdl_stars::newFlashBreakRecord(const Vdl_vocabulary& vocab, const U_val& flash) {
  U_VERIFY(flash.isMap());
  const double duration = number(flash, S::flashDuration.get(), 0.0);
  // Without a kappa the deviation equals the duration itself, unlike other breaks, where a missing
  // kappa means no spread.
  const double kappa = number(flash, S::flashDurationKappa.get(), 1.0);
  U_val props = U_val::newMap({
      S::childDurationGaussian.get(),
      gaussian(duration, kappa * duration),
      S::childWindFrictionGaussian.get(),
      gaussian(0.0, 0.0),
      S::childInitialSpeedGaussian.get(),
      gaussian(0.0, 0.0),
      S::breakInheritVelocityGaussian.get(),
      gaussian(0.0, 0.0),
      S::breakShape.get(),
      U_val(S::sphere.get()),
      S::breakGhostArgument.get(),
      U_val(0.0),
      S::breakMotion.get(),
      U_val(S::n_default.get()),
      S::numChildren.get(),
      U_val(1),
      S::breakReorientGravity.get(),
      U_val(false),
      S::randomizeBreakPatternOrientation.get(),
      U_val(false),
      S::breakRandomTweak.get(),
      U_val(0),
  });
  U_val child = newEmptyStarRecord(vocab);
  // A flash uses the same spark keys as a tip, so the tip's builder makes its particle.
  append(child, S::particle_infos.get(), newTipParticleInfo(vocab, flash));
  return U_val::newMap({S::break_props.get(), props, S::break_star_records.get(), U_val::newArray({child})});
}

// Serves both tips and flashes. The colour chooses between two kinds of record: the flame colour
// gives a flame puff with its own size, temperature and alpha curves, and any other colour gives a
// spark.
U_val Vdl_stars::newTipParticleInfo(const Vdl_vocabulary& vocab, const U_val& tip) {
  U_VERIFY(tip.isMap());
  U_val color = copied(tip, S::sparkColor.get(), U_val(S::pink.get()));
  // On this path sparkSize, sparkIntensity and the colour map play no part; the flamePuff keys or
  // their defaults set the look.
  if (color == U_val(S::flamecolor_tip.get())) {
    logFromParser(__LINE__, U_array{u"build FlameProps from ~p", tip});
    return U_val::newMap({
        S::t.get(),
        U_val(S::FlameProps.get()),
        S::flamePuffStartSize.get(),
        copied(tip, S::flamePuffStartSize.get(), U_val(1.0)),
        S::flamePuffEndSize.get(),
        copied(tip, S::flamePuffEndSize.get(), U_val(4.0)),
        S::flamePuffSizeCurve.get(),
        copied(tip, S::flamePuffSizeCurve.get(), U_val(S::one.get())),
        S::flamePuffTempCurve.get(),
        copied(tip, S::flamePuffTempCurve.get(), U_val(S::one.get())),
        S::flamePuffAlphaCurve.get(),
        copied(tip, S::flamePuffAlphaCurve.get(), U_val(S::one.get())),
    });
  }
  // Animation and intensities are copied whatever their type, so a value other than a plain number
  // or name reaches the record unchanged. The size must be a number: a missing one gives a radius
  // of 0.
  return U_val::newMap({
      S::t.get(),
      U_val(S::SparkProps.get()),
      S::color.get(),
      colorFromName(vocab, color),
      S::animation.get(),
      copied(tip, S::sparkAnimation.get(), U_val(S::constant.get())),
      S::intensity.get(),
      copied(tip, S::sparkIntensity.get(), U_val(1.0)),
      S::blurIntensity.get(),
      copied(tip, S::sparkBlurIntensity.get(), U_val(1.0)),
      S::radiusGaussian.get(),
      radiusGaussian(number(tip, S::sparkSize.get(), 0.0), number(tip, S::sparkSizeKappa.get(), 0.0)),
  });
}

// The counterpart of the tip's spark for emitters, with stricter reading and other defaults: a
// value of the wrong type is replaced, the colour falls back to red, and a missing intensity is 0
// here where a tip's is 1.
U_val Vdl_stars::newEmittedSparkInfo(const Vdl_vocabulary& vocab, const U_val& emit) {
  U_VERIFY(emit.isMap());
  return U_val::newMap({
      S::t.get(),
      U_val(S::SparkProps.get()),
      S::color.get(),
      colorFromName(vocab, symbolOr(emit, S::emitColor.get(), S::red.get())),
      S::animation.get(),
      symbolOr(emit, S::emitSparkAnimation.get(), S::constant.get()),
      S::intensity.get(),
      U_val(number(emit, S::emitIntensity.get(), 0.0)),
      S::blurIntensity.get(),
      U_val(number(emit, S::emitBlurIntensity.get(), 0.0)),
      S::radiusGaussian.get(),
      radiusGaussian(number(emit, S::emitSize.get(), 0.0), number(emit, S::emitSizeKappa.get(), 0.0)),
  });
}

U_val Vdl_stars::newSmokeInfo(const Vdl_vocabulary& vocab, const U_val& star) {
  U_VERIFY(star.isMap());
  // A vocabulary edited by hand may give an animation that is no name (or
  // none): the shipped vocabulary's curves stand in, rather than an abort at
  // the first burst drawn.
  U_val puff = symbolOr(star, S::smokePuffSizeAnimation.get(), U::internSymbol(u"smokePuffGrowth"));
  U_val decimation = symbolOr(star, S::smokeDecimationAnimation.get(), U::internSymbol(u"smokeDecimation"));
  // Used twice: as the smoke's own duration and, when there is an emitter, as the life of the
  // emitted particle, so the two end together.
  const double duration = number(star, S::smokeDuration.get(), 0.0);
  U_val smoke = U_val::newMap({
      S::t.get(),
      U_val(S::SmokeProps.get()),
      S::density.get(),
      U_val(number(star, S::smokeDensity.get(), 0.0)),
      S::startSize.get(),
      U_val(number(star, S::smokeStartSize.get(), 0.0)),
      S::endSize.get(),
      U_val(number(star, S::smokeEndSize.get(), 0.0)),
      S::duration.get(),
      U_val(duration),
      S::puffSizeAnimation.get(),
      puff,
      S::decimationAnimation.get(),
      decimation,
  });
  // Without the emitter flag the star itself is the smoke puff. With it, the same puff is wrapped
  // in an emitter and given off along the star's path; newStarRecord tells the two apart by their
  // type tag.
  if (!at(star, S::smokeIncludesEmitter.get()).isTruthy()) return smoke;
  U_val rateAnimation = symbolOr(star, S::smokeEmitRateAnimation.get(), S::C_EmitCurve_Linear.get());
  // Only the duration, the rate and its curve come from the star; the other emission values are
  // fixed. The deviations are all 0, so emitted puffs do not differ in life, speed or friction.
  U_val props = U_val::newMap({
      S::t.get(),
      U_val(S::EmitProps.get()),
      S::childDurationGaussian.get(),
      gaussian(duration, 0.0),
      S::childWindFrictionGaussian.get(),
      gaussian(0.06, 0.0),
      S::childInitialSpeedGaussian.get(),
      gaussian(1.0, 0.0),
      S::emitInheritVelocityGaussian.get(),
      gaussian(0.0, 0.0),
      S::emitVelTaper.get(),
      U_val(0.1),
      S::emitDiscRadius.get(),
      U_val(0),
      S::emitAngleDegreesSigma.get(),
      U_val(0),
      S::emitRate.get(),
      U_val(number(star, S::smokeEmitRate.get(), 0.0)),
      S::emitRateAnimation.get(),
      rateAnimation,
      S::emitHelixSpinRate.get(),
      U_val(0),
      S::emitStyle.get(),
      U_val(S::turbulent.get()),
  });
  // The puff becomes the sole particle of the emitted star record and is not added to the star's
  // own particles.
  U_val emitted = newEmptyStarRecord(vocab);
  append(emitted, S::particle_infos.get(), smoke);
  return U_val::newMap(
      {S::t.get(), U_val(S::EmitterInfo.get()), S::emit_props.get(), props, S::emit_star_record.get(), emitted});
}

// Looks the name up in the vocabulary's colour map and does not fail: with no properties loaded,
// no name or an unknown name, the lookup counts as a miss.
U_val Vdl_stars::colorFromName(const Vdl_vocabulary& vocab, const U_val& name) {
  U_val color = vocab.vdlProps() && name.isDefined()
                    ? at(U_val(vocab.vdlProps()), S::SYSTEM_PROPERTIES.get(), S::colorMap.get(), name)
                    : U_val();
  if (color.isDefined()) return color;
  logFromParser(__LINE__, U_array{u"no color named '~p'", name});
  // A miss is logged and still returns three numbers, so the spark being built has a colour and
  // the rest of the tree goes on.
  return U_val::newArray({U_val(10.0), U_val(0.0), U_val(10.0)});
}
