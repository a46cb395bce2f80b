// Vey_showCameraPath: a show's camera path as its camera table holds it, the
// key frames and presets. It keeps the interpolator built from the key
// frames (on first use, until the table changes), adds and removes key
// frames and presets, and puts the design view's camera on the path or on
// any eye and target.
//
// The show owns it; it reaches the camera table, the represented key frames,
// the timeline and the design window through the show.
#pragma once

#include <memory>

#include "app/show/camera/vey_camera_interpolator.h"
#include "u/math/u_math.h"

class U_symbol;
class U_val;
class Vey_appApi;
class Vey_show;

class Vey_showCameraPath {
 public:
  Vey_showCameraPath(Vey_appApi* app, Vey_show* show) : app_(app), show_(show) {}
  Vey_showCameraPath(const Vey_showCameraPath&) = delete;
  Vey_showCameraPath& operator=(const Vey_showCameraPath&) = delete;

  // The camera path of the camera table, built on first use and kept until
  // the camera table changes (dropInterpolator).
  Vey_cameraInterpolator* cameraInterpolator();
  void dropInterpolator() { interpolator_.reset(); }
  // The design view looks from the eye at the target, and redraws.
  int setViewCamera(const U_dvec3& eye, const U_dvec3& target);
  // The same from two arrays of three numbers; 1 (nothing moved) otherwise.
  int setViewCameraFromValues(const U_val& eye, const U_val& target);
  // The design view takes the camera path's eye and look-at at the
  // timeline's current time; 1 when the path has none.
  int moveViewCameraToPlaybackTime();

  // kind preset makes presets (keyFrameTime 0), anything else key frames
  // at the timeline's time; name may be null. One undo step.
  int addCameraKeyFramesOrPresets(int count, U_symbol* kind, U_symbol* name);
  // "<Preset> 01", the first number no camera row's name uses.
  U_symbol* newCameraPresetName();
  static U_symbol* presetOrKeyFrame(U_symbol* kind);
  int removeCameraKeyFrame();
  int removeCameraPreset();

 private:
  Vey_appApi* app_;
  Vey_show* show_;
  std::unique_ptr<Vey_cameraInterpolator> interpolator_;
};
