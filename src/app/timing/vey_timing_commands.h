// The timing commands of the application that do more than forward: moving
// the selected events by an offset, or so that the earliest starts at a
// time. Each answers ok or error and needs an active show.
#pragma once

#include <cstdint>

#include "u/value/u_val.h"

class Vey_editHostApi;
class Vey_show;

namespace Vey_timingCommands {

// A time value in ms: a real is seconds (rounded half up), a text or symbol
// a time in the show's format, where leading white space and a leading "-"
// (a negative time) are allowed. 1 for any other value or a text that does
// not read.
int readSignedTimeValueMs(Vey_show* show, const U_val& value, int32_t* outMs);

// [offset :absolute :alignToSnapToFps]: the offset an integer in ms or a
// text read by readSignedTimeValueMs; with :absolute the new time of the
// earliest selected event (error when negative or nothing is selected).
U_val offsetTimes(Vey_editHostApi* host, U_array* args);

}  // namespace Vey_timingCommands
