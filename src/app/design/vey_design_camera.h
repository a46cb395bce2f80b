// Vey_designCamera: the camera of the 3D site view and what moves it
// outside a drag: the named views and zoom steps, the preset buttons'
// views, the distance kept from a new piece, the automatic framing of new
// effects, the wheel's walks and zooms over the ground, and the show's
// saved views (the camera table's presets and key frames). It owns the
// camera controller and the framing's state; the picks, the buttons and
// the redraws it reaches through the view that owns it. The commands and
// the framing are in vey_design_camera.cpp, the walks in _walk.cpp and the
// saved views in _presets.cpp. UI thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "app/show/camera/vey_camera_controller.h"
#include "u/math/u_math.h"
#include "u/value/u_val.h"

class U_map;
class U_symbol;
class Vey_appApi;
class Vey_designView;
class Vey_show;

class Vey_designCamera {
 public:
  Vey_designCamera(Vey_designView& view, Vey_appApi* app, Vey_show* show);
  Vey_designCamera(const Vey_designCamera&) = delete;
  Vey_designCamera& operator=(const Vey_designCamera&) = delete;

  Vey_cameraController* controller() { return controller_.get(); }

  // ---- Camera commands (vey_design_camera.cpp) -------------------------------
  // A named view or zoom step (:centerViewOnPoint, :viewUpClose,
  // :viewFromDistance with a point; :front, :side, :top, :initial, :zoomIn,
  // :zoomOut without). Clears the user's camera override and redraws
  // whatever the command; a missing or not finite point, or an unknown
  // command, changes no camera value. Ok.
  int cameraCommand(U_symbol* command, const double* point);
  // A button of the preset column by index: 0 initial, 1 top, 2 side, 3
  // on the show's camera presets.
  void selectViewButton(int32_t previous, int32_t index);
  // The camera backs off to twice the extent (at most 2000) when nearer.
  void ensureCameraDistance(double extent);
  // Starts framing the effects of the sids (a map; copied), or stops it
  // with null.
  void scheduleAutoFrame(U_map* sids);
  void autoFrameStep(bool* outKeepTicking);
  // An effect of the pending map is cut off (true) or fully visible.
  void markAutoFrameEffect(int32_t sid, bool cutOff);
  // One wheel step of zoom: steps > 0 zoom in; at the nearest distance the
  // target moves forward instead.
  void zoomStep(double heading, double distance, const U_dvec3& target, double steps);
  static bool sameOrientation(const float a[4], const float b[4]);
  // The automatic framing's state.
  bool autoFramePending() const { return autoFramePending_.isMap(); }
  // The sids still to be framed (true) or seen in full (false); undefined
  // when no framing is pending.
  const U_val& autoFramePendingSids() const { return autoFramePending_; }
  uint32_t autoFrameCount() const { return autoFrameCount_; }
  double autoFrameStepSize() const { return autoFrameStepSize_; }
  uint32_t autoFrameLimit() const { return autoFrameLimit_; }

  // ---- Walking and zooming (vey_design_camera_walk.cpp) ------------------------
  // The ground walk of a view drag from the eye E and target T at the
  // press, with the grabbed point P and the vertical amount a (pointer
  // movement over the canvas height): 1 when no valid placement is found.
  int walk(const U_dvec3& eye, const U_dvec3& grabbed, const U_dvec3& target, double amount, bool ground);
  void keepTargetAboveSurface();
  // The height of the surface (ground or model top) under the target; NaN
  // when there is none.
  double surfaceUnderTarget();
  // After the ground changed under the target, which had the surface at
  // `before` under it: a target that stood on the ground (within a metre)
  // keeps its height above it, down as well as up, so that undoing a
  // mountain brings the view back over the ground; one higher up rises only
  // when the ground comes up to it. A target that moves lights no preset.
  void followGroundUnderTarget(double before);
  // The wheel turned by the delta (120 a notch) over the point: a walk, a
  // zoom step while the show plays, a dolly with Shift or Control.
  void wheelStep(const double* point, const double* canvasSize, uint32_t modifiers, int32_t delta);

  // ---- Camera presets (vey_design_camera_presets.cpp) -----------------------
  // A new array of the camera table's preset rows (originals of synthetic
  // rows too): those not named like the translated "||Preset" first, each
  // part sorted by name.
  U_val cameraPresets();
  // Selects and lights the preset's button; 1 when no preset has the name.
  int selectPresetByName(U_symbol* name);
  // Deletes the preset of button a, else the selected preset, else the last
  // one; the selection follows the buttons that moved. 1 when there was no
  // preset to delete.
  int deletePreset(int32_t a);
  // Removes the key frame at the timeline's time, else the latest; 1 when
  // the camera table has no key frame.
  int removeKeyFrameAtCurrentTime();
  // The row removed, or renamed to the text; the timeline and the view
  // redrawn. 1 when the view has no camera table or no such row.
  int removeCameraRow(U_map* row);
  int renameCameraRow(U_map* row, const char16_t* text);

 private:
  Vey_designView& view_;
  Vey_appApi* app_;
  Vey_show* show_;
  std::unique_ptr<Vey_cameraController> controller_;
  // Automatic framing.
  uint32_t autoFrameCount_ = 0;
  double autoFrameStepSize_ = 0;
  double autoFrameNextTime_ = 0;
  uint32_t autoFrameLimit_ = 0;
  U_val autoFramePending_;
};
