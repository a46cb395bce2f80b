// The reference show's render scene: the three peonies of
// test/render/reference_events.txt (red, green and blue, side by side, fired
// together) parsed, built and compiled without randomness, in the default
// render scene seen from 200 m south at their mean break height with a
// vertical field of view of 60 degrees. The reference render and the canvas
// host's display test both draw it.
#pragma once

#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "u/value/u_val.h"

class K_platformApi;

struct ReferenceScene {
  U_val scene;
  // The break points, left to right, and the camera's height.
  std::vector<glm::vec3> breaks;
  double height = 0;
  // The first break's show time, seconds.
  double firstBreak = 0;
  // Empty when made, else what went wrong.
  std::string fault;
};

// Over the platform's particle services and the application folder's file.
ReferenceScene newReferenceScene(K_platformApi& platform, const std::string& appFolder);
// Where the point lands in a frame of the size seen from the scene's camera:
// pixels from the left and from the top.
glm::dvec2 referencePixel(const ReferenceScene& reference, const glm::vec3& point, int width, int height);
