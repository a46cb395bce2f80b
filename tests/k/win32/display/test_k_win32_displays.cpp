// What the platform reads of the virtual server's screen: its displays and
// the automatic scale factor the constructor computes from probe windows.
#include <catch.hpp>

#include <sstream>

#include "display_test_support.h"
#include "u/array/u_array.h"

TEST_CASE("The virtual server's one screen is one primary display at scale 1", "[display][system]") {
  requireDisplay();
  DisplayPlatform platform;
  U_val displays(false, platform.displays());
  REQUIRE(displays.getArrayZ()->length() == 1);
  std::ostringstream printed;
  printed << displays.getArrayZ()->valAtIndex(0);
  CHECK(printed.str() == "[0.0 0.0 1280.0 1024.0 true]");
  // 1280 x 1024 pixels at 96 per inch are 960 x 768 points: more than the
  // layout needs, so the factor stays at its top.
  CHECK(platform.automaticPixelsPerInchScaleFactor() == 1.0);
  double factor = -1;
  CHECK(platform.computeAutomaticPixelsPerInchScaleFactor(&factor) == Ok);
  CHECK(factor == 1.0);
  CHECK(platform.numWin32Windows_ == 0);
}
