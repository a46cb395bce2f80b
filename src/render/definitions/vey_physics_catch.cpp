// The physics case, kept in the product so that the console program's test
// run checks the flight model and the launch stream on the machine it runs
// on: a shell's launch speed for a height, and the per-shot random draws.
#include <catch.hpp>

#include <random>

#include "render/definitions/vey_launch_instances.h"
#include "render/particles/vey_particle_infos.h"
#include "u/value/u_symbols.h"
#include "vdl/timing/vdl_shell_ballistics.h"

// Checks the flight model and the random draws against known numbers. The first section tests the
// launch speed for a height, the second the generator and its gaussian, and the third a whole
// compiled launch with time randomness off, so that its fields can be compared exactly.
TEST_CASE("physics", "[physics]") {
  SECTION("a shell for 100 m without drag leaves at about 44.95 m/s and takes 4.49 s") {
    double speed = 0, time = 0;
    // REQUIRE ends the section on a failing status, so the outputs are not compared after an
    // error.
    REQUIRE(shellBallistics::launchSpeedForHeight(100, 0, 0, &speed, &time) == 0);
    CHECK(speed == Approx(44.95).margin(0.02));
    CHECK(time == Approx(4.49).margin(0.02));
  }
  SECTION("the launch stream is the standard generator and a gaussian takes two draws") {
    std::mt19937 engine(0);
    CHECK(engine() == 2357136044u);
    std::mt19937 fresh(0);
    CHECK(clampedGaussian(fresh, 10.0, 1.0) == Approx(9.3966).margin(1e-4));
    std::mt19937 reference(0);
    // Skipping two outputs on an equal engine and then matching the next one shows that the
    // gaussian took exactly two.
    reference.discard(2);
    CHECK(fresh() == reference());
  }
  SECTION("a launch without speed is static, and the nominal values hold without randomness") {
    U_val instance = U_val::newMap({S::pos.get(), U_val::newArray({U_val(0.0), U_val(0.0), U_val(0.0)}), S::ori.get(),
                                    U_val::newArray(1.0, 0.0, 0.0, 0.0), S::timeOffset.get(), U_val(2.0),
                                    S::randomSeed.get(), U_val(0)});
    // No launch speed is given, which makes the launch static; the friction of 0.2 is there to
    // show that it comes out as 0.
    U_val spawn = U_val::newMap({S::risingMotion.get(), U_val(S::serpent.get()), S::rotateShotAngleOffsetHack.get(),
                                 U_val(false), S::windFriction.get(), U_val(0.2), S::launchDuration.get(), U_val(1.5)});
    U_val launch =
        U_val::newMap({S::randomSeedOffset.get(), U_val(0), S::launchTime.get(), U_val(0.5), S::launchTimeDelta.get(),
                       U_val(0.1), S::launchAngle.get(), U_val(0.0), S::launchAngleDelta.get(), U_val(0.0)});
    // The angle and speed switches are left out and so count as on.
    U_val off = U_val::newMap({S::breakTimeRandomness.get(), U_val(false), S::cakeTimeRandomness.get(), U_val(false)});
    CompiledLaunch r = newCompiledLaunch(U_val::newMap(), instance, spawn, launch, 0, 2, off);
    CHECK(r.motionFlags == (C_EmitFlag_Serpent | C_EmitFlag_MotionStatic));
    CHECK(r.vel.y == Approx(1.0f));
    CHECK(r.gravityFactor == 0.0);
    CHECK(r.windFriction == 0.0);
    CHECK(r.duration == 1.5);
    // Launch time, the item's offset and two steps of the delta for shot 2: 0.5 + 2.0 + 0.2 = 2.7
    // s.
    CHECK(r.t0 == 0.5 + 2.0 + 2 * 0.1);
    // The item's seed, the seed offset and the instance index are all 0 here, so the 200 comes
    // from shot 2 alone.
    CHECK(r.randomSeed == 200);
  }
}
