// The volume curve.
#include <catch.hpp>

#include "u/math/u_volume_curve.h"

// Pins the curve at silence, half and full volume, then checks that volumeFromAmplitude undoes
// amplitudeFromVolume, both ends of the range included.
TEST_CASE("volume curve", "[u_volume_curve]") {
  CHECK(U::volumeCurveConstant == Approx(17.48842588950363).epsilon(1e-15));
  CHECK(U::amplitudeFromVolume(1.0) == Approx(1.0));
  CHECK(U::amplitudeFromVolume(0.0) == 0.0);
  CHECK(U::amplitudeFromVolume(0.5) == Approx(0.188686).epsilon(1e-6));
  for (double v : {0.0, 0.1, 0.5, 0.9, 1.0}) CHECK(U::volumeFromAmplitude(U::amplitudeFromVolume(v)) == Approx(v));
}
