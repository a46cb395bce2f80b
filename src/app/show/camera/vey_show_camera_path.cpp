// The show's camera path: the interpolator over the camera table's key
// frames, the design view's camera put on the path or on an eye and target,
// and the commands that add and remove key frames and presets.
#include "app/show/camera/vey_show_camera_path.h"

#include <cmath>

#include "app/addressing/vey_show_arithmetic.h"
#include "app/show/camera/vey_camera_controller.h"
#include "app/show/vey_show.h"
#include "u/text/u_format.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

namespace {

// Builds the sampled path once from the represented key frames and answers from it until it is
// dropped. Playback takes an eye and a look-at point from that path and passes them to
// setViewCamera, which also serves points given as values. The other way round, adding key frames
// or presets reads the view's present eye and target, rounds them and writes them as camera rows
// through the table's session. The window and timeline are fetched from the show on each call and
// may be null.
double roundToHundredths(double x) { return std::floor(x * 100.0 + 0.5) / 100.0; }

// Camera rows keep their points to the centimetre.
U_val pointValue(const U_dvec3& p) {
  return U_val::newArray({U_val(roundToHundredths(p.x)), U_val(roundToHundredths(p.y)), U_val(roundToHundredths(p.z))});
}

}  // namespace

// ---- The path and the view's camera
// ------------------------------------------------------------------------

Vey_cameraInterpolator* Vey_showCameraPath::cameraInterpolator() {
  if (interpolator_) return interpolator_.get();
  interpolator_ = std::make_unique<Vey_cameraInterpolator>();
  const std::vector<Vey_representedCameraKeyFrame*>* keys = nullptr;
  // If the key frames can't be had, the interpolator stays empty but is kept all the same, and
  // evaluating it answers 1 until dropInterpolator lets the next call build a new one.
  if (show_->representedCameraKeyFrames(&keys, nullptr) == Ok) {
    interpolator_->setKeyFrameCount(uint32_t(keys->size()));
    for (uint32_t i = 0; i < keys->size(); ++i) {
      const Vey_representedCameraKeyFrame* k = (*keys)[i];
      interpolator_->setKeyFrame(i, k->keyFrameTime, k->cameraPoint, k->lookAtPoint, k->options);
    }
  }
  // Has to follow the loop, so that the samples cover all the key frames just set.
  interpolator_->ensureSamples();
  return interpolator_.get();
}

int Vey_showCameraPath::setViewCamera(const U_dvec3& eye, const U_dvec3& target) {
  Vey_designWindow* window = show_->designWindow();
  Vey_cameraController* camera = window ? window->cameraController() : nullptr;
  // Checked before the first setter, so an answer of 1 leaves the view as it was.
  if (!camera) return 1;
  Vey_cameraController::AimParameters aim = Vey_cameraController::aimParametersFromEyeAndTarget(eye, target);
  // The controller is steered by target, distance, heading and pitch, so the eye is turned into
  // those. An eye at {3, 4, 4} over the origin becomes distance 6.40, heading 36.87 and pitch
  // 38.66. The redraw is asked for once all four are set.
  camera->setTarget(target);
  camera->setDistance((eye - target).length());
  camera->setHeading(aim.headingDegrees);
  camera->setPitch(aim.pitchDegrees);
  window->requestDesignViewRedraw();
  return Ok;
}

int Vey_showCameraPath::setViewCameraFromValues(const U_val& eye, const U_val& target) {
  U_dvec3 e, t;
  // Both points are read before anything moves, so a bad target can't leave the view half changed.
  if (Vey_functions::pointFromVal(&e, eye) != Ok || Vey_functions::pointFromVal(&t, target) != Ok) return 1;
  return setViewCamera(e, t);
}

int Vey_showCameraPath::moveViewCameraToPlaybackTime() {
  Vey_timelineApi* t = show_->timeline();
  if (!t) return 1;
  U_dvec3 eye, lookAt;
  if (cameraInterpolator()->evaluate(t->currentTimeMs(), &eye, &lookAt) != Ok) return 1;
  return setViewCamera(eye, lookAt);
}

// ---- Key frames and presets
// ------------------------------------------------------------------------

U_symbol* Vey_showCameraPath::presetOrKeyFrame(U_symbol* kind) {
  // Compares symbols by pointer; a null kind counts as a key frame.
  return kind == S::preset.get() ? S::preset.get() : S::key_frame.get();
}

int Vey_showCameraPath::addCameraKeyFramesOrPresets(int count, U_symbol* kind, U_symbol* name) {
  Vey_editSessionApi* session = show_->tables().session(Vey_tables::KindCamera);
  Vey_designWindow* window = show_->designWindow();
  Vey_timelineApi* timeline = show_->timeline();
  U_symbol* type = presetOrKeyFrame(kind);
  bool preset = type == S::preset.get();
  Vey_cameraController* camera = window ? window->cameraController() : nullptr;
  U_val rows = U_val::newArray();
  for (int i = 0; i < count; ++i) {
    U_val row = session->newRow();
    if (!row.isMap()) row = U_val::newMap();
    U_map* r = row.getMapZ();
    r->setAtKey(S::type.get(), U_val(type));
    if (name) r->setAtKey(S::name.get(), U_val(name));
    // Rows made in one call share the same time and the same view points. Without a timeline a key
    // frame is placed at 0.
    r->setAtKey(S::keyFrameTime.get(), U_val(preset ? 0 : (timeline ? timeline->currentTimeMs() : 0)));
    if (camera) {
      r->setAtKey(S::cameraCoordinates.get(), pointValue(camera->eyePosition()));
      r->setAtKey(S::lookAtCoordinates.get(), pointValue(camera->target()));
    }
    rows.getArrayZ()->push(row);
  }
  int status = session->addRowsReplacingSelection(rows.getArrayZ());
  // The preset list is refreshed before the selection, so that the new name is there to be
  // selected.
  if (preset && name && window) {
    window->refreshCameraPresets();
    window->selectCameraPreset(name);
  }
  return status;
}

U_symbol* Vey_showCameraPath::newCameraPresetName() {
  U_array* word = app_->newLocalized(u"||Preset");
  U_array* rows = show_->tables().session(Vey_tables::KindCamera)->rowStore()->rows();
  U_symbol* name = nullptr;
  // Ends after at most one more try than there are rows. Names are interned, so comparing pointers
  // compares texts. With 01 and 03 taken the answer is 02, and names of key frames count as taken
  // too.
  for (int n = 1;; ++n) {
    U_array* text = U::format(u"~p ~00d", word->stringBuffer(), n);
    name = U::internSymbol(text->stringBuffer());
    U_array::release(text);
    bool taken = false;
    for (uint32_t i = 0; rows && i < rows->length() && !taken; ++i)
      taken = rows->mapAtIndexZ(i) && rows->mapAtIndexZ(i)->symbolAtKey(S::name.get()) == name;
    if (!taken) break;
  }
  U_array::release(word);
  return name;
}

int Vey_showCameraPath::removeCameraKeyFrame() {
  Vey_designWindow* window = show_->designWindow();
  return window ? window->removeCameraKeyFrame() : 1;
}

int Vey_showCameraPath::removeCameraPreset() {
  Vey_designWindow* window = show_->designWindow();
  return window ? window->removeCameraPreset() : 1;
}
