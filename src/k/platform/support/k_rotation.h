// K::rotateAboutAxis: a three-float vector turned about a unit axis through
// the origin, by Rodrigues' formula in float arithmetic. A positive angle
// turns counter-clockwise seen from the axis' positive end (about X it takes
// Y toward Z). The axis must have unit length; the vector's length is kept.
#pragma once

#include <glm/vec3.hpp>

namespace K {

// out may be the vector itself.
void rotateAboutAxis(glm::vec3& out, const glm::vec3& vector, const glm::vec3& unitAxis, float radians);

// Built-in self-test (k_rotation_self_tests.cpp).
int testVec3();

}  // namespace K
