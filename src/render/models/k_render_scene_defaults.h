// What every render scene starts from: the default scene value (camera,
// fog, light, switches) that the show renderer, the 3D design view and the
// effect tests fill in, and the two camera matrices of the frame tasks.
#pragma once

#include <glm/mat4x4.hpp>

#include "u/math/u_math.h"
#include "u/value/u_val.h"

// A new map of the 25 default keys, in their order.
U_val newDefaultRenderScene();
// Column-major; the field of view is vertical, in degrees.
glm::mat4 perspectiveMatrix(float aspect, float fovyDegrees, float zNear, float zFar);
// Maps a world point p to conjugate(orientation) applied to p - position.
glm::mat4 viewMatrix(const U_dvec3& cameraPosition, const U_fori& cameraOrientation);
