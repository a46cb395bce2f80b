// Launch instances: one CompiledLaunch per fired shot, from the placed item,
// the launch definition's spawn info and the launch instance, varied by a
// random stream seeded per shot (so a show renders the same way every time);
// and the light recent break flashes cast at a point.
#pragma once

#include <cstdint>
#include <functional>
#include <glm/vec3.hpp>
#include <memory>
#include <random>

#include "render/definitions/vey_particle_definition.h"
#include "u/value/u_val.h"

// The standard 32-bit Mersenne Twister's outputs from one seed, made one at a
// time: a shot draws only a few, so the state is twisted only as far as they
// need (the first 227 outputs need no twisted word; later ones fall back to
// the whole engine).
class Vey_shotRandom {
 public:
  explicit Vey_shotRandom(uint32_t seed);
  uint32_t operator()();

 private:
  static constexpr int kWords = 624;
  static constexpr int kLazy = kWords - 397;
  uint32_t seed_;
  int next_ = 0;
  int initialised_ = 0;  // words of the seeded state made so far
  uint32_t state_[kWords];
  std::unique_ptr<std::mt19937> whole_;
};

// A gaussian draw from two outputs of the engine, clamped to three sigmas
// about the mean. A first output of 0 is drawn again (its logarithm is
// infinite), as is one that rounds to 1.
double clampedGaussian(std::mt19937& engine, double mean, double sigma);
// The same on any source of 32-bit outputs.
double clampedGaussian(const std::function<uint32_t()>& next, double mean, double sigma);

// The shot j of the launch instance; the program is left null. The
// randomness map's switches (breakTimeRandomness, cakeTimeRandomness,
// launchAngleRandomness, launchSpeedRandomness) count as on when missing.
CompiledLaunch newCompiledLaunch(const U_val& itemDefProps, const U_val& itemInstance, const U_val& spawnInfo,
                                 const U_val& launchInstance, int launchInstanceIndex, int j, const U_val& randomness);

// The light at the point of the flashes of the last second still within
// their duration, fading linearly over it, full within near and none beyond
// far.
double breakFlashLight(const Vey_particleDefinition& definition, double now, const glm::vec3& point, float near,
                       float far);
