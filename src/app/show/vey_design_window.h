// Vey_designWindow and Vey_timeline: what the show asks of its design window
// (the 3D design view with its timeline and layout view). The show makes its
// design window through the application (Vey_app::newDesignWindow) and
// destroys it.
#pragma once

#include "app/show/vey_camera_controller.h"
#include "u/value/u_val.h"

class Vey_app;
class Vey_show;

class Vey_timeline {
 public:
  virtual int currentTimeMs() = 0;
  virtual void requestRedraw() = 0;
  // Re-applies the time range after the show's settings changed.
  virtual void applyTimeRange() = 0;
  // Clamped to 500..86400000 ms; redraws when it changed (and redraw is set).
  virtual int setDuration(int32_t ms, int32_t start, bool redraw) = 0;
  virtual ~Vey_timeline() = default;
};

struct Vey_designWindowParams {
  Vey_app* app = nullptr;
  Vey_show* show = nullptr;
  U_map* dataMap = nullptr;
  bool scriptWindowDetached = false;
  U_symbol* appWindowType = nullptr;
  uint8_t byteArgument = 0;
  int partsSourceArgument = 0;
};

class Vey_designWindow {
 public:
  virtual Vey_timeline* timeline() = 0;
  // Redraws the timeline and the 3D view.
  virtual void invalidate() = 0;
  // The 3D view alone (Vey_designView::requestRedraw).
  virtual void requestDesignViewRedraw() = 0;
  // The time the 3D view last drew, in ms.
  virtual int lastDrawnTimeMs() = 0;
  // The layout view's document is rebuilt on its next draw.
  virtual void invalidateLayoutDocument() = 0;
  // The 3D view's camera (the window keeps it as long as it lives).
  virtual Vey_cameraController* cameraController() = 0;
  virtual ~Vey_designWindow() = default;
};
