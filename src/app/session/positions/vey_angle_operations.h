// The angle operations of events: mirror, invert, straighten, rotate and
// tilt the pan, tilt and spin of one event (degrees).
#pragma once

namespace Vey_angleOperations {

enum Code {
  Mirror = 1,
  Invert = 2,
  Straighten = 3,
  RotateCakes180 = 4,
  Rotate90CounterClockwise = 5,
  Rotate90Clockwise = 6,
  Tilt5Clockwise = 7,
  Tilt5CounterClockwise = 8,
};

}  // namespace Vey_angleOperations

// The operation of the code applied to the angles (aimable: the event's part
// can be aimed, so straightening points it up at pan 90). 1 for an unknown
// code, with nothing changed.
int applyAngleOperationToAngles(int code, double* pan, double* tilt, double* spin, bool aimable);
