// Built-in self-test of the rotation about an axis: quarter and half turns
// about the main axes and a diagonal, each result of unit length.
#include <cmath>
#include <glm/geometric.hpp>

#include "k/platform/support/k_rotation.h"
#include "u/base/u_log.h"
#include "u/base/u_unit_test.h"
#include "u/value/u_val.h"

namespace {

constexpr float kQuarterTurn = 1.5707963f;
constexpr float kHalfTurn = 3.1415927f;
constexpr float kTolerance = 1e-4f;

bool near(float a, float b) { return std::fabs(a - b) <= kTolerance; }

// 0 when v turned about axis by radians is expected (and of unit length).
int expectTurn(const glm::vec3& v, const glm::vec3& axis, float radians, const glm::vec3& expected) {
  glm::vec3 out;
  K::rotateAboutAxis(out, v, axis, radians);
  if (near(out.x, expected.x) && near(out.y, expected.y) && near(out.z, expected.z) && near(glm::length(out), 1.0f))
    return 0;
  U_LOG(u"testVec3: (~p ~p ~p) turned by ~p gave (~p ~p ~p), expected (~p ~p ~p)", double(v.x), double(v.y),
        double(v.z), double(radians), double(out.x), double(out.y), double(out.z), double(expected.x),
        double(expected.y), double(expected.z));
  return 1;
}

}  // namespace

int K::testVec3() {
  const glm::vec3 x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
  const glm::vec3 diagonal(0.7071f, 0.7071f, 0);
  int failed = expectTurn(y, x, kQuarterTurn, z) | expectTurn(y, x, -kQuarterTurn, -z) |
               expectTurn(x, y, -kQuarterTurn, z) | expectTurn(y, diagonal, 0, y) |
               expectTurn(y, diagonal, kHalfTurn, x);
  // A quarter turn about the diagonal leaves equal x and y.
  glm::vec3 out;
  rotateAboutAxis(out, y, diagonal, kQuarterTurn);
  if (!near(out.x, out.y) || !near(glm::length(out), 1.0f)) {
    U_LOG(u"testVec3: a quarter turn about the diagonal gave (~p ~p ~p)", double(out.x), double(out.y), double(out.z));
    failed = 1;
  }
  return failed;
}

U_REGISTER_SELF_TEST(K, testVec3);
