// Vey_designTimelineHost: the design window's services to its timeline's
// mouse input. A press pauses the application's playback and ends the 3D
// view's special interaction mode; the insert button reaches the
// application's addEvent capability; pointer moves keep the application's
// tick timer running; drags make the 3D view drop its time overlays and
// redraw; an edit drag holds the table windows' redraws through the
// application's view drag, released (with one redraw of what was held) when
// the drag ends. UI thread only.
#pragma once

#include "app/timeline/vey_timeline_host.h"

class Vey_appApi;
class Vey_designView;

class Vey_designTimelineHost final : public Vey_timelineHost {
 public:
  // Either may be null; then what it serves is skipped. Both outlive the
  // host (the design window owns all three).
  Vey_designTimelineHost(Vey_appApi* app, Vey_designView* view) : app_(app), view_(view) {}

  void pausePlayback() override;
  void endSpecialInteractionMode() override;
  void clearDesignViewCameraOverride() override;
  // Calls the application's addEventApi with the arguments (an array);
  // skipped when the application does not answer it.
  void addEventApi(const U_val& arguments) override;
  void holdTableRedraws(bool hold) override;
  void armTickTimer() override;
  void invalidateTimeOverlays() override;

 private:
  Vey_appApi* app_;
  Vey_designView* view_;
};
