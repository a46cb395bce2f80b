// Rotation of a three-float vector about a unit axis (Rodrigues' formula).
#include "k/platform/support/k_rotation.h"

#include <cmath>
#include <glm/geometric.hpp>

void K::rotateAboutAxis(glm::vec3& out, const glm::vec3& vector, const glm::vec3& unitAxis, float radians) {
  const float c = std::cos(radians);
  const float s = std::sin(radians);
  // Computed in full before out is written: out may be the vector.
  const glm::vec3 turned =
      vector * c + glm::cross(unitAxis, vector) * s + unitAxis * (glm::dot(unitAxis, vector) * (1.0f - c));
  out = turned;
}
