// One drawn trajectory as the pointer tests see it: its burst and launch
// points in the world and on the screen (points of the canvas), their
// distances from the eye, and the effect it belongs to.
#pragma once

#include <cstdint>

struct Vey_trajectoryPickRecord {
  double topPoint[3] = {0, 0, 0};
  double launchPoint[3] = {0, 0, 0};
  double launchScreen[2] = {0, 0};
  double launchDistance = 0;
  double topScreen[2] = {0, 0};
  double topDistance = 0;
  // Whether the burst point was projected: until then the top is the
  // launch point, which is no burst point to test against.
  bool burstShown = false;
  int32_t sid = -1;
  bool selected = false;
  int32_t valid = 0;
};
