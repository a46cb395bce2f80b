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

// A coordinate text in metres: three numbers separated by white space (a
// comma is a decimal mark), optionally inside [ ], each optionally followed
// by "m". Gives a new array of three reals; undefined for an empty or blank
// text, and for an unreadable one unless the mode is :errorIfInvalid (then
// the symbol error). An array value of three numbers passes as it is.
U_val readStandardCoordinatesMeters(const U_val& text, const U_val& mode);

// Time-unit codes of the firing systems (the same numbers name the SMPTE
// time bases 1 to 4): 1 frames at 30 per second, 2 at 29.97 with drop-frame
// numbering, 3 at 25, 4 at 24, 5 tenths, 6 hundredths, 7 milliseconds.
enum TimeUnit : int {
  TimeUnitNone = 0,
  TimeUnit30Fps = 1,
  TimeUnit2997Fps = 2,
  TimeUnit25Fps = 3,
  TimeUnit24Fps = 4,
  TimeUnitTenths = 5,
  TimeUnitHundredths = 6,
  TimeUnitMs = 7,
};

// Splits a frame count at the time base (1 to 4) into hours, minutes, seconds
// and frames; base 2 numbers the frames drop-frame (frames 0 and 1 are
// skipped at the start of every minute but each tenth). A negative count is
// taken as 0. 1 for another time base.
int framesToSmpte(uint32_t* h, uint32_t* m, uint32_t* s, uint32_t* f, int timeBase, int64_t frames);
// The frame count of a time code at the time base (1 to 4). Bases 1, 3 and 4
// take the fields as they are; base 2 inverts the drop-frame numbering, where
// the frame numbers 0 and 1 of a dropped minute fail when strict and count as
// 2 otherwise. 1 for another time base.
int smpteToFrames(int64_t* out, uint32_t h, uint32_t m, uint32_t s, uint32_t f, int timeBase, bool strict);
// The milliseconds of a time code at the time base (1 to 4): its frame count
// (smpteToFrames) back in milliseconds, rounded half up. 1 as smpteToFrames
// fails, and for a count beyond the int range.
int smpteToMs(int64_t* out, uint32_t h, uint32_t m, uint32_t s, uint32_t f, int timeBase, bool strict);
// framesToSmpte of msToTimeUnitCount(ms, timeBase).
int msToSmpte(uint32_t* h, uint32_t* m, uint32_t* s, uint32_t* f, int timeBase, int32_t ms);
// The number of time units (codes above) of a millisecond count: the nearest
// frame, tenth or hundredth (halves up), milliseconds unchanged. 1 for an
// unknown unit (*out untouched).
int msToTimeUnitCount(int64_t* out, int32_t ms, int unit);
// Back from a count of time units to milliseconds; 1 for an unknown unit.
int timeUnitCountToMs(int64_t* out, int32_t count, int unit);
// The nearest whole unit: timeUnitCountToMs of msToTimeUnitCount. Unit 7
// gives the time unchanged, an unknown unit 0. Times are taken within 0 to
// 2,147,483,647.
int64_t roundMsToTimeUnit(int64_t ms, int unit);
// The unit code of a resolution in units per second: 1000, 30, 29.97, 25,
// 24, 10, 100 compared exactly; 0 for any other.
int timeUnitCodeFromResolution(double resolution);

// The colour (ARGB) with red, green and blue multiplied by the factor and
// rounded, each kept within 0..255; alpha kept.
uint32_t scaleArgbRgb(uint32_t argb, double factor);

}  // namespace Vey_showFunctions
