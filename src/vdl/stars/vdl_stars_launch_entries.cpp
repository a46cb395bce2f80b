// What every clause parser ends with: properties resolved at a size (numbers
// scaled along their curves), the launch speed and flight time of the shot,
// and the launch entry {spawn_info particle} with its sounds. Launch keys the
// caller already set are never overwritten.
#include "vdl/stars/vdl_stars.h"

#include <algorithm>
#include <cmath>

#include "u/value/u_symbols.h"
#include "vdl/timing/vdl_shell_ballistics.h"
#include "vdl/tokens/vdl_tokens.h"
#include "vdl/vdl_value_access.h"

using Vdl_value::at;
using Vdl_value::numberOr;
using Vdl_value::valueOr;

namespace {

// The null symbol is how a property says "no sound". It differs from an undefined value, which for
// the shot sound still leaves the standard sound in place.
bool isNullSymbol(const U_val& v) { return v.isSymbol() && v.getSymbolZ() == S::null.get(); }

U_val newSoundInfo(const U_val& name, double delay, double delayRandomScale, double duration, const U_val& soundType,
                   const U_val& secondaryType, const U_val& caliber) {
  U_val info = U_val::newMap();
  // The name is the one optional key: the action sound has none, and its info then lacks the key.
  if (name.isDefined()) info.setAtKey(U_val(S::name.get()), name);
  info.setAtKey(U_val(S::delay.get()), U_val(delay));
  info.setAtKey(U_val(S::delayRandomScale.get()), U_val(delayRandomScale));
  info.setAtKey(U_val(S::duration.get()), U_val(duration));
  info.setAtKey(U_val(S::soundType.get()), soundType);
  info.setAtKey(U_val(S::secondaryType.get()), secondaryType);
  info.setAtKey(U_val(S::caliber.get()), caliber);
  return info;
}

}  // namespace

// Lets the vocabulary's curve pointers be used directly; a null curve stops here instead of inside
// the lookup.
double Vdl_stars::interpolatedCurveValue(double x, U_array* curve) {
  U_VERIFY(curve != nullptr);
  return interpolatedCurveValue(x, U_val(curve));
}

// A curve is a flat list x0, y0, x1, y1 and so on, with x ascending. Values between points are
// interpolated and those outside are held at the end points: for [1, 10, 3, 20], x = 2 gives 10 +
// 10 * 1 / 2 = 15, x = 0 gives 10 and x = 9 gives 20.
double Vdl_stars::interpolatedCurveValue(double x, const U_val& curve) {
  U_array* points = curve.getArrayZ();
  // Integer division drops an odd last element. An empty curve yields 0, which as a factor turns
  // the scaled property into 0.
  const uint32_t numPoints = points->length() / 2;
  if (numPoints == 0) return 0.0;
  auto readAt = [&](uint32_t i, double* out) { return points->getDoubleAtIndex(i, out) == Ok; };
  auto y = [&](uint32_t k) {
    double v = 0;
    readAt(2 * k + 1, &v);
    return v;
  };
  double x0 = 0;
  if (readAt(0, &x0) && x <= x0) return y(0);
  for (uint32_t k = 1; k < numPoints; ++k) {
    double xk = 0;
    // The first point at or beyond x ends the search. The points before it were below x, so with
    // readable coordinates the divisor is above zero, even where two points share an x. A point
    // whose x cannot be read is passed over, and a NaN x matches no point and ends at the last y.
    if (!readAt(2 * k, &xk) || !(x <= xk)) continue;
    double previousX = 0;
    readAt(2 * (k - 1), &previousX);
    return y(k - 1) + (y(k) - y(k - 1)) * (x - previousX) / (xk - previousX);
  }
  return y(numPoints - 1);
}

// Three passes whose order matters: numbers are copied first, the curves then multiply them, and
// the remaining values go in last. The result is a new map, so callers may write to it.
U_val Vdl_stars::newCaliberScaledProps(const U_val& properties, double size) {
  U_map* props = properties.getMapZ();
  U_val result = U_val::newMap();
  for (U_mapIterator it = props->begin(); !it.atEnd(); it.next()) {
    double d = 0;
    if (it.getValue().isNumber() && it.getValue().doublePermissive(&d) == Ok) result.setAtKey(it.getKey(), U_val(d));
  }
  U_val curves = props->valAtKey(S::particleSizeCurveTable.get());
  if (curves.isDefined()) {
    for (U_mapIterator it = curves.getMapZ()->begin(); !it.atEnd(); it.next()) {
      // A key that has a curve but no number starts from 1.0, so the curve supplies the value
      // itself. With a curve value of 1.5, a property of 2 becomes 3 and a missing one becomes
      // 1.5.
      double value = numberOr(at(result, it.getKey()), 1.0);
      result.setAtKey(it.getKey(), U_val(value * interpolatedCurveValue(size, it.getValue())));
    }
  }
  for (U_mapIterator it = props->begin(); !it.atEnd(); it.next()) {
    U_val key = it.getKey();
    U_val value = it.getValue();
    // Numbers are skipped so that the scaled ones are not overwritten by the originals. The curve
    // table is left out of the result, so scaling that result again would not apply its curves
    // twice.
    if (value.isNumber() || key == U_val(S::particleSizeCurveTable.get())) continue;
    // A nested map is scaled by its own curve table, at the same size; the outer table does not
    // reach into it.
    result.setAtKey(key, value.isMap() ? newCaliberScaledProps(value, size) : value);
  }
  return result;
}

// Just the product and first parts of the record count, and a missing part is taken as empty. They
// are merged before scaling, so a curve table from either part works on numbers from both.
U_val Vdl_stars::newProductProps(const U_val& record, double size) {
  U_val product = valueOr(at(record, S::product.get()), U_val::newMap());
  U_val first = valueOr(at(record, S::first.get()), U_val::newMap());
  return newCaliberScaledProps(Vdl_tokens::mergePropertyMaps(product, first, Vdl_tokens::MergeFirst), size);
}

// Writes its results into params, where newLaunchEntry looks for them, so it has to run first. The
// category, height and caliber are read without defaults and must already be set.
void Vdl_stars::addShotBallistics(const Vdl_vocabulary& vocab, const U_val& params, const U_val& productProps) {
  U_val category = at(params, S::shot_category.get());
  U_VERIFY(category.isDefined());
  const double height = at(params, S::height.get()).getDoubleZ();
  const double caliber = at(params, S::caliber.get()).getDoubleZ();
  // The friction is stored before it is read back, so the ballistics below and the launch entry
  // later use the same value.
  if (at(params, S::windFriction.get()).isUndefined())
    params.setAtKey(U_val(S::windFriction.get()),
                    U_val(interpolatedCurveValue(caliber, vocab.particleSizeWindFrictionCurveTable())));
  const double windFriction = at(params, S::windFriction.get()).getDoubleZ();
  U_val launch = at(productProps, category);
  const double durationKappa = numberOr(at(launch, S::launchDurationKappa.get()), 0.0);
  const double speedKappa = numberOr(at(launch, S::launchSpeedKappa.get()), 0.0);
  const double durationScale = numberOr(at(launch, S::launchDurationScale.get()), 1.0);
  // What is passed on is the share left after the reduction: 0.8 passes 0.2, and a missing value
  // counts as a full reduction and passes 0. The clamp keeps that share between 0 and 1.
  const double reduction = std::clamp(numberOr(at(launch, S::speedReductionAtApogee.get()), 1.0), 0.0, 1.0);
  double speed = 0, time = 0;
  shellBallistics::launchSpeedForHeight(height, windFriction, 1.0 - reduction, &speed, &time);
  // The scale stretches the computed time but not the speed, and an explicit time replaces the
  // product: a time of 2.5 with scale 1.2 gives 3.0, while a prefire of 4 gives 4.
  double duration = time * durationScale;
  U_val timing = at(params, category == U_val(S::shell.get()) ? S::prefire.get() : S::duration.get());
  if (timing.isDefined()) {
    const double t = timing.getDoubleZ();
    // A time of zero or less counts as not given. With a positive one the speed is worked out
    // again, since height and time together now determine it.
    if (t > 0) {
      duration = t;
      shellBallistics::launchSpeedForHeightWithin(height, t, windFriction, &speed);
    }
  }
  // Each key is judged by itself, so a launchSpeed set by the caller stays even when the durations
  // beside it are computed here.
  auto fill = [&](U_symbol* key, double value) {
    if (at(params, key).isUndefined()) params.setAtKey(U_val(key), U_val(value));
  };
  fill(S::totalDurationAllSegments.get(), duration);
  fill(S::launchDuration.get(), duration);
  fill(S::launchDurationKappa.get(), durationKappa);
  fill(S::launchSpeedKappa.get(), speedKappa);
  fill(S::launchSpeed.get(), speed);
}

U_val Vdl_stars::newLaunchEntry(const Vdl_vocabulary&, const U_val& params, const U_val& productProps,
                                const U_val& particle) {
  U_val category = at(params, S::shot_category.get());
  auto is = [&](const auto& symbol) { return category == U_val(symbol.get()); };
  U_val launch = productProps.isMap() ? at(productProps, category) : U_val();
  const bool shell = is(S::shell);
  U_val caliber = valueOr(at(params, S::caliber.get()), U_val(0.0));
  U_val spawn = U_val::newMap();
  auto set = [&](U_symbol* key, const U_val& value) { spawn.setAtKey(U_val(key), value); };
  set(S::shot_category.get(), category);
  set(S::caliber.get(), caliber);
  // Missing flight values become 0.0, so the entry has these four keys even if addShotBallistics
  // did not run.
  for (U_symbol* key :
       {S::launchDuration.get(), S::launchDurationKappa.get(), S::launchSpeed.get(), S::launchSpeedKappa.get()})
    set(key, valueOr(at(params, key), U_val(0.0)));
  set(S::rotateShotAngleOffsetHack.get(), at(params, S::rotateShotAngleOffsetHack.get()));
  set(S::launchAngleOffset.get(), valueOr(at(params, S::launchAngleOffset.get()), U_val(0.0)));
  set(S::launchAngleDegreesSigma.get(), valueOr(at(launch, S::launchAngleDegreesSigma.get()), U_val(0.0)));
  set(S::height.get(), valueOr(at(params, S::height.get()), U_val(0.0)));
  set(S::windFriction.get(), valueOr(at(params, S::windFriction.get()), U_val(0.0)));
  set(S::randomGroupId.get(), valueOr(at(params, S::randomGroupId.get()), U_val(0)));
  set(S::breakFlashIntensity.get(), U_val(shell ? 1.0 : 0.0));
  set(S::breakFlashDuration.get(), U_val(shell ? 1.0 / 24.0 : 0.0));
  // Shells and mines keep the default motion even if the product names another; the other
  // categories take the product's.
  U_val risingMotion = U_val(S::n_default.get());
  if (!shell && !is(S::mine)) risingMotion = valueOr(at(productProps, S::risingMotion.get()), risingMotion);
  set(S::risingMotion.get(), risingMotion);

  // L is the moment of the break, seen from launch. Sounds tied to the break are delayed by L with
  // a random scale of a tenth of it: L = 3 gives 3 and 0.3.
  const double L = numberOr(at(params, S::launchDuration.get()), 0.0);
  U_val shotSound = at(productProps, S::shotSound.get());
  U_val breakSound = at(launch, S::breakSound.get());
  U_val actionSound = at(launch, S::actionTimeSound.get());
  U_val dflt(S::n_default.get());
  U_val sounds = U_val::newArray();
  // An undefined shotSound still gives the launch sound; it takes the null symbol to silence it.
  if (!isNullSymbol(shotSound) && (shell || is(S::mine) || is(S::rising)))
    sounds.push(newSoundInfo(U_val(u"launch"), 0.0, 0.01, 0.0, U_val(S::launch.get()), dflt, caliber));
  // A ground piece sounds for as long as it burns, so this is the one sound with a duration.
  if (!isNullSymbol(shotSound) && is(S::ground))
    sounds.push(newSoundInfo(U_val(u"fountain"), 0.0, 0.01, L, U_val(S::fountain.get()), dflt, caliber));
  // Unlike the launch sound, this one has no default: it must be named, and the name travels as
  // the secondary type.
  if (breakSound.isDefined() && !isNullSymbol(breakSound) && (shell || is(S::rocket)))
    sounds.push(newSoundInfo(U_val(u"shell break"), L, 0.1 * L, 0.0, U_val(S::n_break.get()), breakSound, caliber));
  if (is(S::rising) && at(productProps, S::impliesReport.get()).isTruthy())
    sounds.push(newSoundInfo(U_val(u"rising report"), L, 0.1 * L, 0.0, U_val(S::n_break.get()), dflt, caliber));
  // The action sound begins at the break for a shell and at once for other categories. With L = 3
  // that is a delay of 3 and a random scale of 0.3, against 0 and 0.01.
  if (actionSound.isDefined() && !isNullSymbol(actionSound))
    sounds.push(newSoundInfo(U_val(), shell ? L : 0.0, shell ? 0.1 * L : 0.01, 0.0, actionSound, dflt, caliber));
  set(S::sound_infos.get(), sounds);
  return U_val::newMap({S::spawn_info.get(), spawn, S::particle.get(), particle});
}

// Gives a break that has no star of its own a carrier: a description without tip, flash or smoke,
// which just bursts.
U_val Vdl_stars::newParticleFromBreakInfo(const Vdl_vocabulary&, const U_val& breakInfo) {
  U_val description = U_val::newMap();
  appendToBreakList(description, breakInfo);
  return description;
}
