// Vey_timelineHost: what the timeline's mouse input asks of the window and
// the application around it beyond the show and the application's face:
// pausing playback, the 3D view's modes and camera, the insert button's
// command, holding the table windows' redraws during edit drags and the
// tick timer. The design window gives one; without it (the display harness,
// the tests that need none) these requests are skipped.
#pragma once

#include "u/value/u_val.h"

class Vey_timelineHost {
 public:
  // A press pauses playback and ends the 3D view's special interaction mode.
  virtual void pausePlayback() {}
  virtual void endSpecialInteractionMode() {}
  // The 3D view's camera follows the show's time again.
  virtual void clearDesignViewCameraOverride() {}
  // The application's addEvent operation with these arguments.
  virtual void addEventApi(const U_val& /*arguments*/) {}
  // While hold is set the table windows keep their redraws; released, they
  // redraw what they held back.
  virtual void holdTableRedraws(bool /*hold*/) {}
  // The application's tick timer (the pointer moved).
  virtual void armTickTimer() {}
  // The 3D view drops its trajectory cache and hover label and redraws.
  virtual void invalidateTimeOverlays() {}
  virtual ~Vey_timelineHost() = default;
};
