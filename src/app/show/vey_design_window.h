// Vey_designWindow and Vey_timelineApi: what the show asks of its design window
// (the 3D design view with its timeline and layout view). The show makes its
// design window through the application (Vey_appApi::newDesignWindow) and
// destroys it.
#pragma once

#include "app/show/camera/vey_camera_controller.h"
#include "app/show/vey_show_command_neighbours.h"
#include "u/value/u_val.h"

class K_domApi;
class K_modifyTerrainApi;
class K_windowApi;
class Vey_appApi;
class Vey_show;

// The timeline's face to the show: the real one is Vey_timeline
// (app/timeline/), whose operations these are.
class Vey_timelineApi {
 public:
  // The current show time in ms.
  virtual int currentTimeMs() = 0;
  virtual void requestRedraw() = 0;
  // The span and start again, allowed beyond the show's ends (after a table
  // of the show changed).
  virtual void reapplyVisibleRangeAllowingOverscroll() = 0;
  // The span (clamped to 500..86400000 ms) from the start time, allowed
  // beyond the show's ends when allow is set.
  virtual int setVisibleRange(int32_t spanMs, int32_t startTimeMs, bool allow) = 0;
  // What lies under the pointer on the timeline (left as it is when
  // nothing does).
  virtual void hover(Vey_hoverResult* result) = 0;
  // The timeline's drag mode (0 none, 1 current-time cursor, 2 range, 3
  // events, 4 to 6 song start, crop and fade, 7 camera key, 8 pan).
  virtual int interactionMode() = 0;
  // New arrays of sids: the events at the latest event time not after the
  // time (one per chain), and the events at the time.
  virtual U_val lastTriggeredEventSids(int32_t timeMs) = 0;
  virtual U_val eventSidsAtTime(int32_t timeMs) = 0;
  // The visible span divided (steps < 0) or multiplied by 1.1 per step.
  virtual void zoomBySteps(int) {}
  // The visible span (clamped to 500..86400000 ms) from the present start;
  // 1 for a timeline without it.
  virtual int setVisibleSpanMs(int32_t) { return 1; }
  // The current time moved to the time (snapped to the show's frame rate
  // when snap is set; mode 1 nearest, 2 up, 3 down) and kept visible with
  // the fractions of the span as margins on the left and right; the show is
  // notified. A timeline without it only redraws.
  virtual int setCurrentTimeAnchored(int64_t, bool, int, double, double) {
    requestRedraw();
    return 0;
  }
  // Where the current time stands in the visible span, as a fraction of
  // the span (0 when before it).
  virtual double playheadFraction() { return 0; }
  // Whether the current time has reached the show's end.
  virtual bool isAtEnd() { return false; }
  // The visible span computed again after a jump of the current time.
  virtual void refreshSpan() {}
  // From the last drawing: the events, the unplaced rows, the selected
  // events and the events' price sum (all 0 for a timeline without them).
  virtual void eventCounts(int* outEvents, int* outUnplacedRows, int* outSelectedEvents, double* outPriceSum) const {
    *outEvents = *outUnplacedRows = *outSelectedEvents = 0;
    *outPriceSum = 0;
  }
  virtual ~Vey_timelineApi() = default;
};

struct Vey_designWindowParams {
  Vey_appApi* app = nullptr;
  Vey_show* show = nullptr;
  U_map* dataMap = nullptr;
  bool scriptWindowDetached = false;
  U_symbol* appWindowType = nullptr;
  uint8_t byteArgument = 0;
  int partsSourceArgument = 0;
};

class Vey_designWindow {
 public:
  virtual Vey_timelineApi* timeline() = 0;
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
  // What lies under the pointer in the 3D view (left as it is when nothing
  // does), and the 3D view's interaction-mode number.
  virtual void hover(Vey_hoverResult* result) = 0;
  virtual int designViewInteractionMode() = 0;
  // The 3D view shows the events of these sids (a set) as just added.
  virtual void setNewEventSids(U_map* sids) = 0;
  // The 3D view and the timeline advance for one tick of the application.
  virtual void tick() = 0;
  // The 3D view's camera presets: the list refreshed, one made current by
  // name; the removal of the key frame at (or last before) the timeline's
  // time and of the current preset.
  virtual void refreshCameraPresets() = 0;
  virtual void selectCameraPreset(U_symbol* name) = 0;
  virtual int removeCameraKeyFrame() = 0;
  virtual int removeCameraPreset() = 0;
  // The 3D view takes the application's current show renderer (after the
  // application made a new one, so that changed render settings apply).
  virtual void reacquireShowRenderer() {}

  // ---- What the application's windows use
  // The node the design window's views are laid out in (null before it has
  // one), and the layout of its views in a window's document.
  virtual U_map* documentNode() = 0;
  virtual int layoutViews(K_domApi* document) = 0;
  // The window of the 3D view (null while it has none); whether the 3D view
  // or the timeline reports something under the pointer.
  virtual K_windowApi* designViewWindow() = 0;
  virtual bool hasHoverTarget() = 0;
  // Whether a mouse button is held on the 3D view, and whether the 3D view
  // or the timeline is in a mouse drag.
  virtual bool designViewMouseHeld() = 0;
  virtual bool viewDragging() = 0;
  // The 3D view's current position: the sid of the position last clicked
  // in the positions table (the view resets it to -1 when that position is
  // gone). A window without a 3D view keeps none.
  virtual void setCurrentPosition(int32_t sid) { (void)sid; }
  // Forgets a button press pending on the 3D view (a shortcut took the
  // key that would have ended it).
  virtual void clearDesignViewMouseHeld() {}
  // The 3D view's special interaction mode (0: none), which the closing of
  // the popups resets.
  virtual void setSpecialInteractionMode(int mode) { (void)mode; }
  // The mode with its sub-mode (for mode 8, rotating positions: 0 around the
  // local up axis, 1 heading, 2 pitch, 3 roll); 0 when the view took it.
  virtual int setSpecialInteractionMode(int mode, int subMode) {
    (void)subMode;
    setSpecialInteractionMode(mode);
    return 0;
  }
  // A camera command of the 3D view by keyword (:zoomIn, :front,
  // :centerViewOnPoint ...); point null or three doubles x, y, z. 0 on
  // success.
  virtual int cameraCommand(U_symbol* command, const double* point) {
    (void)command, (void)point;
    return 1;
  }
  // The navigation mode (pointer, selectionRectPointer, rotate, translate);
  // 1 for other symbols or while the view refuses the change.
  virtual int setNavigationMode(U_symbol* mode) {
    (void)mode;
    return 1;
  }
  // The special interaction mode of a terrain draw mode (1 to 9, the
  // application's codes); 0: no terrain tool.
  virtual int terrainModeOf(int drawMode) {
    (void)drawMode;
    return 0;
  }
  // The camera table's row removed as one change, the timeline and the
  // view redrawn; 1 when the view could not.
  virtual int deleteCameraRow(U_map* row) {
    (void)row;
    return 1;
  }
  // The 3D view's terrain command (one undoable terrain change), or null
  // while the window has no 3D view.
  virtual K_modifyTerrainApi* modifyTerrainApi() { return nullptr; }
  // Whether the hint window of a special interaction mode (its mode-quit
  // panel) is open over the view.
  virtual bool showsModeHint() { return false; }
  // The camera preset of the camera table row's sid is renamed; 1 when the
  // view has no such preset.
  virtual int renameCameraPreset(int32_t, const char16_t*) { return 1; }
  // The 3D view's camera backs off to see something of that extent (m).
  virtual void ensureCameraDistance(double extentMetres) { (void)extentMetres; }
  virtual ~Vey_designWindow() = default;
};
