// Rotation of a three-float vector about a unit axis: the built-in self-test,
// and a table of turns about the main axes and a diagonal.
#include <catch.hpp>

#include <cmath>
#include <glm/geometric.hpp>

#include "k/platform/support/k_rotation.h"

namespace {

constexpr float kQuarter = 1.57079632679f;

bool near(const glm::vec3& a, const glm::vec3& b) { return glm::length(a - b) < 1e-5f; }

}  // namespace

TEST_CASE("The rotation self-test passes", "[rotation]") { CHECK(K::testVec3() == 0); }

TEST_CASE("Vectors turn counter-clockwise seen from the axis' positive end", "[rotation]") {
  const glm::vec3 x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
  const glm::vec3 diagonal = glm::normalize(glm::vec3(1, 1, 0));
  struct Case {
    glm::vec3 v;
    glm::vec3 axis;
    float radians;
    glm::vec3 expected;
  };
  // clang-format off
  const Case cases[] = {
      {y, x, kQuarter, z},      {z, x, kQuarter, -y},          {y, x, -kQuarter, -z},
      {z, y, kQuarter, x},      {x, y, kQuarter, -z},          {x, y, -kQuarter, z},
      {x, z, kQuarter, y},      {y, z, 2 * kQuarter, -y},      {x, x, 1.0f, x},  // on the axis: unchanged
      {y, diagonal, 0, y},      {y, diagonal, 2 * kQuarter, x}, {glm::vec3(2, 0, 0), z, kQuarter, glm::vec3(0, 2, 0)},
      {y, diagonal, kQuarter, glm::vec3(0.5f, 0.5f, 0.70710678f)},
  };
  // clang-format on
  for (const Case& c : cases) {
    INFO("(" << c.v.x << " " << c.v.y << " " << c.v.z << ") by " << c.radians);
    glm::vec3 out(9, 9, 9);
    K::rotateAboutAxis(out, c.v, c.axis, c.radians);
    CHECK(near(out, c.expected));
    CHECK(std::fabs(glm::length(out) - glm::length(c.v)) < 1e-5f);
  }
  // The output may be the vector itself.
  glm::vec3 v = y;
  K::rotateAboutAxis(v, v, x, kQuarter);
  CHECK(near(v, z));
}
