// The walk over a parsed effect's sound infos.
#include "app/sound/vey_vdl_sound_player.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "app/sound/vey_sound_player.h"
#include "k/platform/support/k_dice_bag.h"
#include "u/base/u_base.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

double numberOr(const U_val& v, double otherwise) {
  double d = otherwise;
  return v.doublePermissive(&d) == Ok ? d : otherwise;
}

// The value under the key of a map; undefined for anything else.
U_val at(const U_val& base, U_symbolConstant& key) {
  return base.isMap() ? base.getMapZ()->valAtKey(key.get()) : U_val();
}

// The element at the index of an array; undefined for anything else.
U_val element(const U_val& base, uint32_t i) {
  return base.isArray() && i < base.getArrayZ()->length() ? base.getArrayZ()->valAtIndex(i) : U_val();
}

// The elements of an array value; none for anything else.
uint32_t lengthOf(const U_val& v) { return v.isArray() ? v.getArrayZ()->length() : 0; }

// Calls fn with each launch definition of an effect definition and its
// 0-based number, in order: those of every launch description of every
// shot part.
template <class F>
void forEachLaunch(const U_val& definition, F fn) {
  uint32_t j = 0;
  U_val parts = at(at(definition, S::shot_desc), S::shot_part_descs);
  for (uint32_t p = 0; p < lengthOf(parts); ++p) {
    U_val descs = at(element(parts, p), S::launch_descs);
    for (uint32_t d = 0; d < lengthOf(descs); ++d) {
      U_val defs = at(element(descs, d), S::launch_defs);
      for (uint32_t l = 0; l < lengthOf(defs); ++l) fn(element(defs, l), j++);
    }
  }
}

// Milliseconds as a 32-bit count, rounded half up; what lies outside wraps
// no further than the ends.
int32_t roundedMs(double seconds) {
  double ms = std::floor(seconds * 1000 + 0.5);
  if (!(ms > -2147483648.0)) return INT32_MIN;
  if (ms > 2147483647.0) return INT32_MAX;
  return int32_t(ms);
}

}  // namespace

int Vey_vdlSoundPlayer::playEffectSounds(int32_t relativeMs, const U_val& parse, const double position[3],
                                         uint32_t seed, bool skipLate) {
  U_val sequences = at(parse, S::effectInstanceSequences);
  U_val definitions = at(parse, S::effectDefs);
  if (!sequences.isArray() || definitions.isUndefined()) return 1;
  const uint32_t x = seed + 1;
  for (uint32_t i = 0; i < lengthOf(sequences); ++i) {
    U_val sequence = sequences.getArrayZ()->valAtIndex(i);
    if (!sequence.isArray()) continue;
    int index = 0;
    if (element(sequence, 2).intStrict(&index) != Ok) continue;
    U_val definition = U_val::access(U_val(), definitions, U_val(index));
    if (definition.isUndefined()) continue;
    double countValue = numberOr(element(sequence, 5), 1);
    uint32_t count = countValue >= 1 ? uint32_t(std::min(countValue, 4294967295.0)) : 0;
    double interval = numberOr(element(sequence, 3), 0);
    double start = numberOr(element(sequence, 0), 0);
    forEachLaunch(definition, [&](const U_val& launch, uint32_t j) {
      U_val infos = at(at(launch, S::spawn_info), S::sound_infos);
      U_LOG(u"sound_infos ~p", infos);
      if (!player_) return;
      for (uint32_t k = 0; k < count; ++k) {
        for (uint32_t m = 0; m < lengthOf(infos); ++m) {
          U_val info = element(infos, m);
          U_val type = at(info, S::soundType), secondary = at(info, S::secondaryType);
          if (!type.isSymbol() || !secondary.isSymbol()) continue;
          uint32_t dice = x * (1603 * i + 1211 * j + 791 * k + 5572 + 1967 * m);
          uint32_t soundSeed = x * (229 * i + 173 * j + 113 * k + 796 + 281 * m);
          double delay = numberOr(at(info, S::delay), 0) + start +
                         K_diceBag::nthHalfBellCurve(dice) * numberOr(at(info, S::delayRandomScale), 0) + k * interval;
          int32_t t = roundedMs(delay);
          player_->playEffectSound(int32_t(uint32_t(relativeMs) + uint32_t(t)), type.getSymbolZ(),
                                   secondary.getSymbolZ(), numberOr(at(info, S::caliber), 0) * 1000,
                                   numberOr(at(info, S::duration), 0), position, skipLate, soundSeed);
        }
      }
    });
  }
  return 0;
}
