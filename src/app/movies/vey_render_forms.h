// The movie and soundtrack render forms over a show's per-show settings:
// the fields they open with, read afresh from the settings each time, and
// the entered values written back. The render jobs read the same settings.
// UI thread only.
#pragma once

#include <cstdint>
#include <functional>

#include "u/value/u_val.h"

class U_array;
class U_map;
class Vey_show;

namespace Vey_renderForms {

// Reads a time value (seconds as a number, or a text in the show's time
// format) as milliseconds; Ok or 1.
using TimeReader = std::function<int(const U_val& value, int32_t* outMs)>;

// The movie form's own fields: output format, resolution, frames per
// second, begin and end, slow motion and the subtitle of the render
// settings (whose fields the caller appends).
void appendMovieFields(U_array* fields, Vey_show* show);
// The soundtrack form: always 0 to the show's duration, format WAV.
void appendSoundTrackFields(U_array* fields, Vey_show* show);

// The values present in the map written into the show's settings; a value
// that does not read leaves its setting as it was. Every undo step they add
// is merged into one. Ok, or 1 when the show's settings cannot be read.
int applyMovieValues(Vey_show* show, U_map* values, const TimeReader& readTime);
int applySoundTrackValues(Vey_show* show, U_map* values, const TimeReader& readTime);

}  // namespace Vey_renderForms
