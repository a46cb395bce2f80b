// What a show file keeps of how the designer left the show's windows: the
// design view's camera and each table window's column layout, written as
// per-show settings just before a save and put back once the show is open
// again. A show saved before these settings existed opens as it always did.
#pragma once

class Vey_show;

namespace Vey_showViewState {

// The per-show setting of the design view's camera: [target x, y, z,
// distance, heading, pitch].
const char16_t* const kCameraSetting = u"designViewCamera";
// What follows the table's type in the name of its window's layout setting
// ("scriptWindowLayout"); the value is the layout as a blueprint map.
const char16_t* const kLayoutSettingSuffix = u"WindowLayout";

// Writes the settings from the show's design view and table windows; a
// window that is not there writes nothing.
void record(Vey_show* show);
// Puts the camera and the layouts back from the settings; a setting that is
// missing or does not read leaves its window as it is.
void restore(Vey_show* show);

}  // namespace Vey_showViewState
