// The emission-time conversion's own case, kept in the product so that the
// console program's test run checks it on the machine it runs on.
#include <catch.hpp>

#include <vector>

#include "render/particles/vey_particle_static_data.h"

// Runs the conversion on 17-sample rate curves, where result k is the time by which k/16 of the
// emission has happened.
TEST_CASE("convert_emit_rate_curve_to_emit_time_curve", "[physics]") {
  auto converted = [](std::vector<float> in) {
    std::vector<float> out(17);
    convert_emit_rate_curve_to_emit_time_curve(in, out);
    return out;
  };
  SECTION("a constant rate gives evenly spaced times, whatever its height") {
    for (float rate : {1.0f, 3.0f}) {
      INFO(rate);
      std::vector<float> out = converted(std::vector<float>(17, rate));
      for (int k = 0; k < 17; ++k) CHECK(out[size_t(k)] == Approx(k / 16.0).margin(1e-6));
      CHECK(out[16] == 1.0f);
    }
  }
  SECTION("a rate that stops early spends its emission before it stops") {
    std::vector<float> in(17, 0.0f);
    // The area is 8 up to sample 8 and gains 0.5 on the slope down to sample 9, so emission ends
    // at 9/16.
    for (int k = 0; k < 9; ++k) in[size_t(k)] = 1.0f;
    std::vector<float> out = converted(in);
    CHECK(out[0] == 0.0f);
    CHECK(out[16] == Approx(9.0 / 16.0).margin(1e-6));
  }
  SECTION("a rate that starts late begins after its zeros") {
    std::vector<float> in(17, 1.0f);
    // The area first grows between samples 7 and 8, which puts the first time at 7/16.
    for (int k = 0; k < 8; ++k) in[size_t(k)] = 0.0f;
    std::vector<float> out = converted(in);
    CHECK(out[0] == Approx(7.0 / 16.0).margin(1e-6));
    CHECK(out[16] == 1.0f);
  }
}
