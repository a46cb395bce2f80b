// The small value and time conversions the show's camera and exports share
// with the racks-and-addressing and firing-script subsystems: points from
// three-number values, coordinate texts in metres, and splitting frame
// counts into hours, minutes, seconds and frames. Outputs come first; status
// answers are Ok (0) or 1, leaving the outputs untouched on failure.
#pragma once

#include <cstdint>

#include "u/math/u_math.h"
#include "u/value/u_val.h"

namespace Vey_showFunctions {

// Ok with the three numbers of an array of three numbers (integers or reals).
int pointFromVal(U_dvec3* out, const U_val& value);
// The point of an array of three numbers; (0, 0, 0) for anything else.
U_dvec3 newPointFromVal(const U_val& value);
// A coordinate text in metres: three numbers separated by white space (a
// comma is a decimal mark), optionally inside [ ], each optionally followed
// by "m". Gives a new array of three reals; undefined for an empty or blank
// text, and for an unreadable one unless the mode is :errorIfInvalid (then
// the symbol error). An array value of three numbers passes as it is.
U_val readStandardCoordinatesMeters(const U_val& text, const U_val& mode);

// Splits a frame count at the time base's rate (1: 30 frames per second)
// into hours, minutes, seconds and frames. A negative count is taken as 0.
// 1 for an unknown time base.
int framesToSmpte(uint32_t* h, uint32_t* m, uint32_t* s, uint32_t* f, int timeBase, int64_t frames);
// The number of time units of a millisecond count: unit 1 is frames at 30
// per second (the nearest frame, as the show's 30 fps timecode counts).
// 1 for an unknown unit.
int msToTimeUnitCount(int64_t* out, int32_t ms, int unit);

// The colour (ARGB) with red, green and blue multiplied by the factor and
// rounded, each kept within 0..255; alpha kept.
uint32_t scaleArgbRgb(uint32_t argb, double factor);

}  // namespace Vey_showFunctions
