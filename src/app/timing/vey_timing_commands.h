// The timing commands of the application that do more than forward: moving
// the selected events by an offset, or so that the earliest starts at a
// time, the timeline's zoom steps, and the arrangement of the selected
// positions with its typed distances. Each answers ok or error and needs an
// active show.
#pragma once

#include <cstdint>

#include "u/value/u_val.h"

class Vey_editHostApi;
class Vey_show;
class Vey_timelineApi;

namespace Vey_timingCommands {

// The zoom of adjustTimeline: six steps of 1.1 in or out, or a span asked
// of the timeline (which keeps it between 500 and 86,400,000 ms).
constexpr int kZoomSteps = 6;
constexpr int32_t kZoomInMaxSpanMs = 1;
constexpr int32_t kZoomOutMaxSpanMs = 86400000;
constexpr int32_t kZoomNormalSpanMs = 30000;

// A time value in ms: a real is seconds (rounded half up), a text or symbol
// a time in the show's format, where leading white space and a leading "-"
// (a negative time) are allowed. 1 for any other value or a text that does
// not read.
int readSignedTimeValueMs(Vey_show* show, const U_val& value, int32_t* outMs);

// [offset :absolute :alignToSnapToFps]: the offset an integer in ms or a
// text read by readSignedTimeValueMs; with :absolute the new time of the
// earliest selected event (error when negative or nothing is selected).
U_val offsetTimes(Vey_editHostApi* host, U_array* args);

// [:zoomIn | :zoomOut | :zoomInMax | :zoomOutMax | :zoomNormal] on the
// active show's timeline, the first of them present (in that order) wins;
// error without one or without a timeline.
U_val adjustTimeline(Vey_editHostApi* host, U_array* args);
U_val adjustTimelineOf(Vey_timelineApi* timeline, U_array* args);

// The arrangement arguments with every text read as a distance and put as
// its metres (a bare number metres when metric, else feet; "'" or "ft"
// feet, "m" metres); the other elements as they are. 1 (out untouched)
// when a text is no distance.
int distancesInMetres(U_array* args, bool metric, U_val* out);

// [arrangement keyword and its values]: the selected positions arranged by
// the positions session, the texts among the values read as distances by
// the station's units. Error without a show, for a text that is no
// distance (nothing moves) or when the session arranges nothing.
U_val arrangePositions(Vey_editHostApi* host, U_array* args);

}  // namespace Vey_timingCommands
