// Vey_particleEvent: one effect event as the particle road reads it, filled
// by the application from a show's represented event (the renderer does not
// see the show model). -1 stands for a measurement the row does not give.
#pragma once

#include <cstdint>

#include "u/math/u_math.h"

class U_symbol;

struct Vey_particleEvent {
  U_dvec3 position;
  double height = -1;          // metres
  double caliber = -1;         // metres
  U_fori orientation;          // the row's rotation, then its position's
  uint32_t actionTime = 0;     // milliseconds
  int32_t internalDelay = -1;  // milliseconds from firing to launch
  int32_t duration = -1;       // milliseconds
  int32_t numDevices = -1;
  int32_t randomSeed = 0;
  U_symbol* description = nullptr;  // the product's effect description
};
