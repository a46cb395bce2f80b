// Tube geometry: vertical and nearly equal directions. Tube directions,
// angle groups, the tube records of a layout and the pitch and roll solvers
// are checked by the rack self-tests (test_vey_rack_function_self_tests.cpp).
#include <catch.hpp>

#include <cmath>
#include <numbers>

#include "app/addressing/racks/vey_tube_geometry.h"

using namespace Vey_racks;

namespace {

constexpr double kDeg = std::numbers::pi / 180;

bool near(const U_dvec3& a, const U_dvec3& b) { return (a - b).length() < 0.01; }

}  // namespace

TEST_CASE("vertical and nearly equal directions", "[addressing][racks]") {
  CHECK(isVerticalDirection({0, 1, 0}));
  CHECK(isVerticalDirection({std::sin(0.09 * kDeg), std::cos(0.09 * kDeg), 0}));
  CHECK_FALSE(isVerticalDirection({std::sin(0.2 * kDeg), std::cos(0.2 * kDeg), 0}));
  CHECK_FALSE(isVerticalDirection({0, 0, 0}));
  CHECK(pointsNearlyEqual({0, 1, 0}, {0.009, 1, 0}));
  CHECK_FALSE(pointsNearlyEqual({0, 1, 0}, {0.011, 1, 0}));
  U_dvec3 turned = rotateAboutAxis({0, 0, 1}, {0, 1, 0}, 90 * kDeg);
  CHECK(near(turned, {1, 0, 0}));
}
