// Launch instances: the per-shot random stream, the spreads and their
// switches, launches without motion, and the break-flash light.
#include <catch.hpp>

#include <cmath>
#include <glm/geometric.hpp>

#include "k/k_test_support.h"
#include "render/definitions/vey_launch_instances.h"
#include "render/particles/vey_particle_infos.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

namespace {

// Gives all four switches the same value. A test that wants a single one on starts from the
// all-off map and sets that key afterwards, as the cake jitter section does.
U_val allRandomness(bool on) {
  return U_val::newMap({S::breakTimeRandomness.get(), U_val(on), S::cakeTimeRandomness.get(), U_val(on),
                        S::launchAngleRandomness.get(), U_val(on), S::launchSpeedRandomness.get(), U_val(on)});
}

// Inputs with known numbers, from which the expected values below are worked out. Catch runs a
// test case afresh for each section, so a section may change these maps without touching the
// others.
struct LaunchInputs {
  U_val instance = U_val::newMap({S::pos.get(), U_val::newArray({U_val(1.0), U_val(2.0), U_val(3.0)}), S::ori.get(),
                                  U_val::newArray({U_val(1.0), U_val(0.0), U_val(0.0), U_val(0.0)}),
                                  S::timeOffset.get(), U_val(10.0), S::randomSeed.get(), U_val(3)});
  U_val spawn = U_val::newMap({S::risingMotion.get(),
                               U_val(S::serpent.get()),
                               S::rotateShotAngleOffsetHack.get(),
                               U_val(false),
                               S::windFriction.get(),
                               U_val(0.25),
                               S::launchDuration.get(),
                               U_val(2.0),
                               S::launchDurationKappa.get(),
                               U_val(0.1),
                               S::launchSpeed.get(),
                               U_val(40),
                               S::launchSpeedKappa.get(),
                               U_val(0.05),
                               S::launchAngleDegreesSigma.get(),
                               U_val(3.0),
                               S::launchAngleOffset.get(),
                               U_val(5.0),
                               S::endTime.get(),
                               U_val(4.5),
                               S::prefire.get(),
                               U_val(1.25)});
  U_val launch =
      U_val::newMap({S::randomSeedOffset.get(), U_val(2), S::launchTime.get(), U_val(0.5), S::launchTimeDelta.get(),
                     U_val(0.25), S::launchAngle.get(), U_val(30.0), S::launchAngleDelta.get(), U_val(10.0)});
  // Only the shot index j and the switches vary between calls, so two records differ through these
  // alone unless a test has edited the maps.
  CompiledLaunch shot(int j, const U_val& randomness) const {
    return newCompiledLaunch(U_val::newMap(), instance, spawn, launch, 0, j, randomness);
  }
};

// The launch angle in degrees about z of a velocity in the x-y plane.
double angleOf(const glm::vec3& v) { return std::atan2(-double(v.x), double(v.y)) * 180.0 / M_PI; }

}  // namespace

TEST_CASE("The random stream is the standard Mersenne Twister and a gaussian takes two outputs", "[launch]") {
  std::mt19937 engine(0);
  CHECK(engine() == 2357136044u);
  std::mt19937 fresh(0);
  // The two outputs scaled to 0..1 are 0.5488 and 0.5928. The sine form of Box-Muller gives
  // sqrt(-2 ln 0.5488) * sin(2 pi * 0.5928) = -0.6034, hence 10 - 0.6034 = 9.3966.
  CHECK(clampedGaussian(fresh, 10.0, 1.0) == Approx(9.3966).margin(1e-4));
  std::mt19937 reference(0);
  // The next outputs agree only if the gaussian took exactly two. One more or fewer would shift
  // every later draw of a shot.
  reference.discard(2);
  CHECK(fresh() == reference());

  SECTION("the shot's own stream gives the same outputs, past its lazy part too") {
    // The seeds include both ends of the 32-bit range, and 32100, which is what shot 1 of
    // LaunchInputs gets.
    for (uint32_t seed : {0u, 1u, 32100u, 4294967295u}) {
      Vey_shotRandom shot(seed);
      std::mt19937 whole(seed);
      // The twister keeps 624 words of state, so 700 draws run past the first block. The cast is
      // there because the standard engine's result type may be wider than 32 bits.
      for (int k = 0; k < 700; ++k) REQUIRE(shot() == uint32_t(whole()));
    }
  }
  SECTION("a first output of 0 is drawn again instead of giving an infinite value") {
    // Two zeros, then the first two outputs of seed 0. Both zeros are dropped, since the logarithm
    // of 0 is infinite, and the remaining pair gives the same 9.3966 after four draws in all.
    std::vector<uint32_t> outputs = {0, 0, 2357136044u, 2546248239u};
    size_t at = 0;
    double value = clampedGaussian([&]() { return outputs[at++]; }, 10.0, 1.0);
    CHECK(std::isfinite(value));
    CHECK(value == Approx(9.3966).margin(1e-4));
    CHECK(at == 4);
  }
  SECTION("the result stays within three sigmas, and sigma 0 gives the mean") {
    // The bounds are 5 - 3 * 2 = -1 and 5 + 3 * 2 = 11. An unclamped gaussian leaves them about
    // once in 370 draws, so 2000 draws would be expected to show a missing clamp.
    std::mt19937 many(7);
    for (int k = 0; k < 2000; ++k) {
      double v = clampedGaussian(many, 5.0, 2.0);
      REQUIRE(v >= -1.0);
      REQUIRE(v <= 11.0);
    }
    CHECK(clampedGaussian(many, 5.0, 0.0) == 5.0);
  }
}

TEST_CASE("A shot's launch follows its inputs, its seed and the randomness switches", "[launch]") {
  LaunchInputs in;
  SECTION("equal inputs give equal records; shots are seeded 100 apart") {
    CompiledLaunch a = in.shot(1, U_val::newMap());
    CHECK(a == in.shot(1, U_val::newMap()));
    // The instance's seed counts 10000, the launch's seed offset 1000 and the shot index 100,
    // which makes 32100 for shot 1.
    CHECK(a.randomSeed == 3 * 10000 + 2 * 1000 + 100);
    CHECK(in.shot(2, U_val::newMap()).randomSeed - a.randomSeed == 100);
    CHECK(in.shot(0, U_val::newMap()).randomSeed == 32000);
  }
  SECTION("with every switch off the launch takes the nominal values exactly") {
    U_val off = allRandomness(false);
    for (int j : {0, 1, 3}) {
      CompiledLaunch r = in.shot(j, off);
      INFO(j);
      CHECK(r.duration == 2.0);
      CHECK(glm::length(r.vel) == Approx(40.0f));
      // Exact comparison works because 0.5, 10.0 and multiples of 0.25 have exact binary forms.
      // Shot 3 starts at 11.25.
      CHECK(r.t0 == 0.5 + 10.0 + j * 0.25);
      // The spawn's offset of 5 is subtracted after the per-shot step, so shots 0, 1 and 3 leave
      // at 25, 35 and 55 degrees.
      CHECK(angleOf(r.vel) == Approx(30.0 + j * 10.0 - 5.0));
      CHECK(r.pos == glm::vec3(1, 2, 3));
      CHECK(r.windFriction == 0.25);
      CHECK(r.gravityFactor == 1.0);
      CHECK(r.motionFlags == C_EmitFlag_Serpent);
      CHECK(r.endTime == 4.5);
      CHECK(r.prefire == 1.25);
      CHECK_FALSE(r.program);
    }
  }
  SECTION("an empty randomness map acts as every switch on") {
    CHECK(in.shot(2, U_val::newMap()) == in.shot(2, allRandomness(true)));
    // Without this check the section would also pass if the switches had no effect at all.
    CHECK_FALSE(in.shot(2, U_val::newMap()) == in.shot(2, allRandomness(false)));
  }
  SECTION("the cake jitter stays within 0.1 s and never moves the first shot") {
    U_val onlyCake = allRandomness(false);
    onlyCake.setAtKey(S::cakeTimeRandomness.get(), U_val(true));
    in.launch.setAtKey(S::launchTimeDelta.get(), U_val(2.0));
    CHECK(in.shot(0, onlyCake).t0 == 10.5);
    bool moved = false;
    for (int j = 1; j < 60; ++j) {
      double nominal = 10.5 + j * 2.0;
      double t0 = in.shot(j, onlyCake).t0;
      // The small extra allowance covers rounding in the sum, not a larger jitter.
      REQUIRE(std::abs(t0 - nominal) <= 0.1 + 1e-12);
      moved = moved || t0 != nominal;
    }
    // A jitter that was constantly 0 would satisfy the bound above, so at least one shot must
    // really have moved.
    CHECK(moved);
  }
  SECTION("a negative duration gives 0") {
    in.spawn.setAtKey(S::launchDuration.get(), U_val(-3.0));
    CHECK(in.shot(0, allRandomness(false)).duration == 0.0);
  }
  SECTION("a launch without speed is static: flag 64, the unit direction, no wind and no gravity") {
    in.spawn.setAtKey(S::launchSpeed.get(), U_val(0));
    // At 90 degrees with no offset the direction is (-sin 90, cos 90) = (-1, 0), which the checks
    // on vel expect. A zero vector would lose the direction.
    in.launch.setAtKey(S::launchAngle.get(), U_val(90.0));
    in.spawn.setAtKey(S::launchAngleOffset.get(), U_val(0));
    LogCapture log;
    CompiledLaunch r = in.shot(0, allRandomness(false));
    CHECK(r.motionFlags == (C_EmitFlag_Serpent | C_EmitFlag_MotionStatic));
    CHECK(r.vel.x == Approx(-1.0f));
    CHECK(r.vel.y == Approx(0.0f).margin(1e-6));
    CHECK(r.windFriction == 0.0);
    CHECK(r.gravityFactor == 0.0);
    size_t first = log.text().find("C_EmitFlag_MotionStatic");
    REQUIRE(first != std::string::npos);
    // Searching again from just after the first hit shows that the static launch is logged once
    // only.
    CHECK(log.text().find("C_EmitFlag_MotionStatic", first + 1) == std::string::npos);
  }
  SECTION("a missing optional spawn key reads as 0") {
    U_val spawn = U_val::newMap({S::risingMotion.get(), U_val(S::whistle.get()), S::rotateShotAngleOffsetHack.get(),
                                 U_val(true), S::windFriction.get(), U_val(0.1), S::launchSpeed.get(), U_val(5.0)});
    // The empty map turns all randomness on, yet the results are exact: the sigmas and kappas are
    // missing too and read as 0, so nothing spreads.
    CompiledLaunch r = newCompiledLaunch(U_val::newMap(), in.instance, spawn, in.launch, 0, 0, U_val::newMap());
    CHECK(r.duration == 0.0);
    CHECK(r.endTime == 0.0);
    CHECK(r.motionFlags == C_EmitFlag_Whistle);
    CHECK(angleOf(r.vel) == Approx(30.0));
  }
}

TEST_CASE("The break-flash light fades over the flash and with distance", "[launch]") {
  auto definition = Vey_particleDefinition::make();
  // Starts at 10 with strength 4 and lasts 2 seconds. At 10.5 a quarter has passed, so 4 * (1 -
  // 0.5 / 2) = 3 remains; at distance 20, midway between 10 and 30, half of that is left.
  BreakFlash flash{10.0, 4.0, 2.0, glm::vec3(0, 0, 0)};
  definition->break_flashes_.emplace(flash.time, flash);
  struct Row {
    double now;
    glm::vec3 point;
    double light;
  } rows[] = {
      {10.5, glm::vec3(1, 0, 0), 3.0},   // nearer than near
      {11.5, glm::vec3(1, 0, 0), 0.0},   // older than a second, though within its duration
      {10.5, glm::vec3(20, 0, 0), 1.5},  // halfway between near and far
      {10.5, glm::vec3(40, 0, 0), 0.0},  // beyond far
      {9.5, glm::vec3(0, 0, 0), 0.0},    // not yet
      {10.0, glm::vec3(0, 0, 0), 4.0},
  };
  for (const Row& row : rows) {
    INFO(row.now << " " << row.point.x);
    CHECK(breakFlashLight(*definition, row.now, row.point, 10.0f, 30.0f) == Approx(row.light));
  }
  // A second flash under the same time key must be kept beside the first and not dropped as a
  // duplicate. It adds 2 * (1 - 0.5 / 1) = 1 to the 3 of the first.
  definition->break_flashes_.emplace(10.0, BreakFlash{10.0, 2.0, 1.0, glm::vec3(0, 0, 0)});
  CHECK(breakFlashLight(*definition, 10.5, glm::vec3(0, 0, 0), 10.0f, 30.0f) == Approx(3.0 + 1.0));
}
