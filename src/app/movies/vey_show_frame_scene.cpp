// The render jobs' scene of a show (see vey_show_frame_scene.h).
#include "app/movies/vey_show_frame_scene.h"

#include "app/core/vey_app_factories.h"
#include "app/show/camera/vey_camera_controller.h"
#include "app/show/camera/vey_camera_interpolator.h"
#include "app/show/vey_design_window.h"
#include "app/show/vey_show.h"
#include "render/models/k_render_scene_defaults.h"
#include "u/array/u_array.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// The camera of the show's key frames at the time when it has any, else
// the one the 3D view stands at, else (a show without a design window, as
// in the console program) the one a new 3D view starts with: the scene's
// default camera stands on the ground, which it would see edge on.
void placeCamera(const U_val& scene, Vey_show* show, double timeSeconds) {
  U_dvec3 eye;
  U_fori ori;
  bool placed = false;
  if (Vey_cameraInterpolator* keys = show->cameraPath().cameraInterpolator(); keys && keys->keyFrameCount() > 0)
    placed = keys->cameraAtTime(int32_t(timeSeconds * 1000), &eye, &ori) == Ok;
  if (!placed) {
    Vey_cameraController fresh;
    fresh.setTarget(U_dvec3::zero());
    Vey_designWindow* design = show->designWindow();
    Vey_cameraController* camera = design && design->cameraController() ? design->cameraController() : &fresh;
    eye = camera->eyePosition();
    ori = camera->orientation();
    scene.setAtKey(S::camera_fovy.get(), U_val(camera->fieldOfView()));
  }
  scene.setAtKey(S::cameraPos.get(), U_val::newArray({U_val(eye.x), U_val(eye.y), U_val(eye.z)}));
  scene.setAtKey(S::cameraOri.get(), U_val::newArray({U_val(double(ori.w)), U_val(double(ori.x)), U_val(double(ori.y)),
                                                      U_val(double(ori.z))}));
}

}  // namespace

U_val vey_jobErrorMap(U_array* message) {
  U_val map = U_val::newMap();
  map.setAtKey(S::errorMessageBig.get(), U_val(false, message));
  return map;
}
U_val vey_jobErrorMap(const char16_t* message) { return vey_jobErrorMap(new U_array(message)); }

double vey_showNumberSetting(Vey_show* show, U_symbol* name) {
  U_val value;
  show->settingValueOf(&value, name);
  if (value.isInt()) return value.getIntZ();
  if (value.isDouble()) return value.getDoubleZ();
  return 0;
}

U_val vey_showFrameScene(Vey_show* show, Vey_showRendererApi* showRenderer, double timeSeconds) {
  U_val scene = newDefaultRenderScene();
  scene.setAtKey(S::rect2ds.get(), U_val::newMap());
  scene.setAtKey(S::representedPositions.get(), U_val::newArray());
  if (!show) return scene;
  if (showRenderer) showRenderer->buildRenderSceneForShow(scene, show->settings().renderSettings(true), show);
  placeCamera(scene, show, timeSeconds);
  return scene;
}

void vey_placeFrameCamera(const U_val& scene, Vey_show* show, double timeSeconds) {
  if (show) placeCamera(scene, show, timeSeconds);
}
