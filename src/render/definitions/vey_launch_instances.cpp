// Launch instances and break-flash light.
#include "render/definitions/vey_launch_instances.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

#include "k/platform/support/k_vector_values.h"
#include "render/particles/vey_particle_infos.h"
#include "u/base/u_base.h"
#include "u/base/u_log.h"
#include "u/math/u_math.h"
#include "u/value/u_symbols.h"

namespace {

// An optional number: an int or a real, anything else 0.
double numberAt(const U_val& map, U_symbol* key) {
  U_val v = U_val::access(U_val(0.0), map, {U_val(key)});
  return v.isNumber() ? v.doublePermissiveZ() : 0.0;
}

// A required number: present, read as a number or 0.
double requiredNumber(const U_val& map, U_symbol* key) {
  U_val v = map[U_val(key)];
  return v.isNumber() ? v.doublePermissiveZ() : 0.0;
}

bool switchOn(const U_val& randomness, U_symbol* key) {
  // Only a value that is present and not truthy turns a switch off.
  U_val v = U_val::access(U_val(true), randomness, {U_val(key)});
  return v.isTruthy();
}

// Compares symbol pointers, not their text; a motion other than these five adds no flag.
int32_t risingMotionBits(U_symbol* motion) {
  if (motion == S::serpent.get()) return C_EmitFlag_Serpent;
  if (motion == S::spinner.get()) return C_EmitFlag_Spinner;
  if (motion == S::whirl.get()) return C_EmitFlag_Whirl;
  if (motion == S::meteor.get()) return C_EmitFlag_Meteor;
  if (motion == S::whistle.get()) return C_EmitFlag_Whistle;
  return 0;
}

glm::vec3 rotated(const U_dvec3& v, const U_fori& q) {
  U_dvec3 out;
  U_math::rotateByQuaternion(v, q, out);
  return glm::vec3(float(out.x), float(out.y), float(out.z));
}

}  // namespace

// Only the first state word is set here. operator() works out the others as far as a draw needs
// them, which spares a shot with few draws the full 624-word set-up of a Mersenne Twister.
Vey_shotRandom::Vey_shotRandom(uint32_t seed) : seed_(seed) {
  state_[0] = seed;
  initialised_ = 1;
}

uint32_t Vey_shotRandom::operator()() {
  if (next_ >= kLazy) {
    // Past the lazy range a real engine takes over, made from the same seed and moved past the
    // numbers already given out, so the sequence goes on without a break or repeat.
    if (!whole_) {
      whole_ = std::make_unique<std::mt19937>(seed_);
      whole_->discard(unsigned(next_));
    }
    ++next_;
    return uint32_t((*whole_)());
  }
  const int i = next_++;
  // Draw i reads words i, i + 1 and i + 397, so the first draw fills 398 words and each later one
  // adds a single word. This works only while i + 397 stays below 624, the size of the state;
  // there the words read are still the seeded ones.
  const int need = i + 397 + 1;
  for (; initialised_ < need; ++initialised_) {
    uint32_t prev = state_[initialised_ - 1];
    state_[initialised_] = 1812433253u * (prev ^ (prev >> 30)) + uint32_t(initialised_);
  }
  // The standard MT19937 twist and tempering, so the results equal those of std::mt19937 with the
  // same seed; a changed constant or shift would break the handover to whole_.
  uint32_t y = (state_[i] & 0x80000000u) | (state_[i + 1] & 0x7fffffffu);
  uint32_t x = state_[i + 397] ^ (y >> 1) ^ ((y & 1u) ? 0x9908b0dfu : 0u);
  x ^= x >> 11;
  x ^= (x << 7) & 0x9d2c5680u;
  x ^= (x << 15) & 0xefc60000u;
  x ^= x >> 18;
  return x;
}

double clampedGaussian(std::mt19937& engine, double mean, double sigma) {
  return clampedGaussian([&engine]() { return uint32_t(engine()); }, mean, sigma);
}

double clampedGaussian(const std::function<uint32_t()>& next, double mean, double sigma) {
  auto uniform = [&next]() { return double(next()) * (1.0 / 4294967296.0); };
  // Box-Muller: u1 gives the radius and u2 the angle. A u1 of 0 is drawn again because its
  // logarithm is infinite. A call normally takes two numbers from the engine, and callers that
  // share an engine depend on that order.
  double u1 = uniform();
  while (u1 <= 0.0 || u1 >= 1.0) u1 = uniform();
  double u2 = uniform();
  while (u2 >= 1.0) u2 = uniform();
  // The angle is narrowed to float, so the sine is a single-precision one; computing it in double
  // would slightly change the values a seed gives.
  float angle = float(u2 * 6.283185307179586);
  double z = std::sqrt(-2.0 * std::log(u1)) * double(std::sin(angle));
  double value = z * sigma + mean;
  // Outliers are moved to the limit, not drawn again: mean 2 and sigma 0.1 keep the result within
  // 1.7 to 2.3.
  value = std::max(value, mean - 3.0 * sigma);
  value = std::min(value, mean + 3.0 * sigma);
  return value;
}

CompiledLaunch newCompiledLaunch(const U_val& /*itemDefProps*/, const U_val& itemInstance, const U_val& spawnInfo,
                                 const U_val& launchInstance, int /*launchInstanceIndex*/, int j,
                                 const U_val& randomness) {
  U_dvec3 position;
  if (convert_from_uval(position, itemInstance[S::pos.get()]) != Ok)
    U_PANIC(u"Ok == convert_from_uval( &item_instance_pos, item_instance[ S::pos ] )");
  U_fori orientation;
  if (convert_from_uval(orientation, itemInstance[S::ori.get()]) != Ok)
    U_PANIC(u"Ok == convert_from_uval( &item_instance_ori, item_instance[ S::ori ] )");
  double timeOffset = requiredNumber(itemInstance, S::timeOffset.get());
  U_val itemSeed = itemInstance[S::randomSeed.get()];
  U_VERIFY(itemSeed.isInt());
  U_val seedOffset = launchInstance[S::randomSeedOffset.get()];
  U_VERIFY(seedOffset.isInt());
  double launchTime = requiredNumber(launchInstance, S::launchTime.get());
  double launchTimeDelta = requiredNumber(launchInstance, S::launchTimeDelta.get());
  double launchAngle = requiredNumber(launchInstance, S::launchAngle.get());
  double launchAngleDelta = requiredNumber(launchInstance, S::launchAngleDelta.get());
  U_val motion = spawnInfo[S::risingMotion.get()];
  U_VERIFY(spawnInfo[S::rotateShotAngleOffsetHack.get()].isBool());

  // Unsigned arithmetic, so large seeds wrap around. Item seed 3, offset 2 and shot 4 give 30000 +
  // 2000 + 400 = 32400. The same inputs give the same shot on every compile.
  uint32_t seed = uint32_t(itemSeed.getIntZ()) * 10000u + uint32_t(seedOffset.getIntZ()) * 1000u + uint32_t(j) * 100u;
  Vey_shotRandom random(seed);
  std::function<uint32_t()> engine = [&random]() { return random(); };

  double launchDuration = numberAt(spawnInfo, S::launchDuration.get());
  double launchSpeed = numberAt(spawnInfo, S::launchSpeed.get());
  CompiledLaunch r;
  // The draws run in a fixed order: duration, speed, time shift (not for shot 0), angle. A switch
  // that is off multiplies by 0 but still draws, so turning one off leaves the other random values
  // of the shot as they were.
  r.duration = clampedGaussian(engine, launchDuration,
                               numberAt(spawnInfo, S::launchDurationKappa.get()) * launchDuration *
                                   (switchOn(randomness, S::breakTimeRandomness.get()) ? 1.0 : 0.0));
  r.duration = std::max(r.duration, 0.0);
  double speed = clampedGaussian(engine, launchSpeed,
                                 numberAt(spawnInfo, S::launchSpeedKappa.get()) * launchSpeed *
                                     (switchOn(randomness, S::launchSpeedRandomness.get()) ? 1.0 : 0.0));
  speed = std::max(speed, 0.0);
  r.t0 = launchTime + timeOffset + j * launchTimeDelta;
  if (j != 0) {
    // Later shots shift by at most 0.1 either way. With launch time 1, item offset 10 and delta
    // 0.5, shot 2 is due at 12; sigma is 0.075, its limit of 0.225 is cut to 0.1, and t0 falls
    // within 11.9 to 12.1.
    double g = std::clamp(clampedGaussian(engine, 0.0, 0.15 * launchTimeDelta), -0.1, 0.1);
    r.t0 += g * (switchOn(randomness, S::cakeTimeRandomness.get()) ? 1.0 : 0.0);
  }
  double angle = launchAngle + j * launchAngleDelta +
                 clampedGaussian(engine, 0.0,
                                 numberAt(spawnInfo, S::launchAngleDegreesSigma.get()) *
                                     (switchOn(randomness, S::launchAngleRandomness.get()) ? 1.0 : 0.0)) -
                 numberAt(spawnInfo, S::launchAngleOffset.get());
  U_fori aboutZ, q;
  U_math::quaternionAboutZDegrees(aboutZ, angle);
  U_math::multiplyQuaternions(aboutZ, orientation, q);
  int32_t bits = risingMotionBits(motion.isSymbol() ? motion.getSymbolZ() : nullptr);
  if (speed >= 1e-6) {
    r.vel = rotated(U_dvec3{0, speed, 0}, q);
    r.windFriction = requiredNumber(spawnInfo, S::windFriction.get());
    r.gravityFactor = 1;
    r.motionFlags = bits;
  } else {
    U_LOG(u"C_EmitFlag_MotionStatic");
    // A shot without speed still gets a unit vector, so its direction survives; the flag and the
    // zero factors mark that it does not move.
    r.vel = rotated(U_dvec3{0, 1, 0}, q);
    r.windFriction = 0;
    r.gravityFactor = 0;
    r.motionFlags = bits + C_EmitFlag_MotionStatic;
  }
  r.randomSeed = int32_t(seed);
  r.pos = glm::vec3(float(position.x), float(position.y), float(position.z));
  r.endTime = numberAt(spawnInfo, S::endTime.get());
  r.prefire = numberAt(spawnInfo, S::prefire.get());
  return r;
}

double breakFlashLight(const Vey_particleDefinition& definition, double now, const glm::vec3& point, float near,
                       float far) {
  double sum = 0;
  auto end = definition.break_flashes_.upper_bound(now);
  // Flashes are keyed by start time, so only those that began from one second ago up to now are
  // visited.
  for (auto it = definition.break_flashes_.lower_bound(now - 1.0); it != end; ++it) {
    const BreakFlash& flash = it->second;
    if (now > flash.time + flash.duration) continue;
    float d = glm::distance(point, flash.pos);
    // Full light up to near, none from far on, linear between: near 10 and far 30 give 0.5 at
    // distance 20. The division is reached only when far is greater than near.
    double w = d <= near ? 1.0 : d >= far ? 0.0 : 1.0 - (d - near) / (far - near);
    // The light fades linearly from its start: an intensity of 4 halfway through the duration adds
    // 2 before the distance weight.
    sum += (1.0 - (now - flash.time) / flash.duration) * flash.intensity * w;
  }
  return sum;
}
