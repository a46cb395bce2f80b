// The 3D view's discrete camera moves: the named views and zoom steps the
// application passes on, the preset column's buttons, the distance check
// after a model is added, and the automatic zoom-out that makes newly added
// effects visible. The view keeps the camera between distance 5 and 2000.
#include <algorithm>
#include <cmath>

#include "app/design/vey_design_camera.h"
#include "app/design/vey_design_view.h"
#include "app/show/vey_app_api.h"
#include "app/show/vey_show.h"
#include "k/table/k_row_store_api.h"
#include "k/table/k_table.h"
#include "u/array/u_array.h"
#include "u/math/u_math_scalar.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

constexpr double kNearest = 5;
constexpr double kFarthest = 2000;
// The platform's wheel step: one zoom command is one notch.
constexpr double kWheelStep = 120;
// Automatic framing: the first step, the largest, the interval and the
// most steps.
constexpr double kFrameFirstStep = 0.01;
constexpr double kFrameLargestStep = 0.1;
constexpr double kFrameInterval = 0.03;
constexpr uint32_t kFrameMostSteps = 200;

// Ok and the three finite numbers of an array value.
int pointOf(const U_val& value, U_dvec3* out) {
  if (!value.isArray() || value.length() < 3) return 1;
  double c[3];
  for (int i = 0; i < 3; ++i) {
    const U_val v = value[i];
    if (!v.isNumber()) return 1;
    c[i] = v.doublePermissiveZ();
    if (!std::isfinite(c[i])) return 1;
  }
  *out = U_dvec3{c[0], c[1], c[2]};
  return Ok;
}

}  // namespace

Vey_designCamera::Vey_designCamera(Vey_designView& view, Vey_appApi* app, Vey_show* show)
    : view_(view), app_(app), show_(show), controller_(std::make_unique<Vey_cameraController>()) {
  // The camera looks at the origin.
  controller_->setTarget(U_dvec3::zero());
}

bool Vey_designCamera::sameOrientation(const float a[4], const float b[4]) {
  return a[0] == b[0] && a[1] == b[1] && a[2] == b[2] && a[3] == b[3];
}

int Vey_designCamera::cameraCommand(U_symbol* command, const double* point) {
  view_.clearUserCameraOverride();
  // A point from a script may be anything: only a finite one moves the
  // camera.
  const bool pointGood = point && std::isfinite(point[0]) && std::isfinite(point[1]) && std::isfinite(point[2]);
  const U_dvec3 at = pointGood ? U_dvec3{point[0], point[1], point[2]} : U_dvec3::zero();
  const double d = controller_->distance();
  auto aim = [this](const U_dvec3& target, double distance, double pitch, double heading) {
    controller_->setTarget(target);
    controller_->setDistance(distance);
    controller_->setPitch(pitch);
    controller_->setHeading(heading);
  };
  auto zoomTo = [this, d](double distance) {
    distance = std::clamp(distance, kNearest, kFarthest);
    if (distance != d) controller_->setDistance(distance);
  };
  if (command == S::kw_centerViewOnPoint.get()) {
    if (pointGood) controller_->setTarget(at);
  } else if (command == S::kw_viewUpClose.get()) {
    if (pointGood) {
      controller_->setTarget(at);
      controller_->setDistance(20);
      controller_->setPitch(5);
    }
  } else if (command == S::kw_viewFromDistance.get()) {
    if (pointGood) {
      controller_->setTarget(at);
      controller_->setDistance(300);
      controller_->setPitch(5);
    }
  } else if (command == S::kw_front.get()) {
    controller_->setPitch(10);
    controller_->setHeading(0);
  } else if (command == S::kw_side.get()) {
    aim(U_dvec3::zero(), 120, 10, 90);
  } else if (command == S::kw_top.get()) {
    aim(U_dvec3::zero(), 120, 80, 0);
  } else if (command == S::kw_initial.get()) {
    aim(U_dvec3::zero(), 120, 5, 0);
  } else if (command == S::kw_zoomIn.get()) {
    zoomTo(d - (0.001 * d + 0.01) * kWheelStep);
  } else if (command == S::kw_zoomOut.get()) {
    zoomTo(d + (0.001 * d + 0.01) * kWheelStep);
  }
  view_.requestRedraw();
  return Ok;
}

void Vey_designCamera::selectViewButton(int32_t previous, int32_t index) {
  if (previous == index) return;
  if (index == 0) {
    cameraCommand(S::kw_initial.get(), nullptr);
  } else if (index == 1) {
    cameraCommand(S::kw_top.get(), nullptr);
  } else if (index == 2) {
    cameraCommand(S::kw_side.get(), nullptr);
  } else if (index >= 3 && index <= int32_t(view_.buttons().presetButtons().size()) - 2) {
    // The show's camera presets in the column's order, which is not the
    // camera table's.
    U_val presets = cameraPresets();
    U_map* preset = presets.getArrayZ()->mapAtIndexZ(uint32_t(index - 3));
    U_dvec3 eye, target;
    if (!preset || pointOf(preset->valAtKey(S::cameraCoordinates.get()), &eye) != Ok ||
        pointOf(preset->valAtKey(S::lookAtCoordinates.get()), &target) != Ok)
      return;
    const Vey_cameraController::AimParameters aim = Vey_cameraController::aimParametersFromEyeAndTarget(eye, target);
    if (!std::isfinite(aim.distance) || !std::isfinite(aim.pitchDegrees) || !std::isfinite(aim.headingDegrees)) return;
    controller_->setTarget(target);
    controller_->setDistance(aim.distance);
    controller_->setPitch(aim.pitchDegrees);
    controller_->setHeading(aim.headingDegrees);
  } else {
    return;
  }
  view_.requestRedraw();
  view_.redrawIfStatisticsHoverChanged();
}

void Vey_designCamera::ensureCameraDistance(double extent) {
  if (!std::isfinite(extent) || controller_->distance() >= 2 * extent) return;
  controller_->setDistance(std::min(2 * extent, kFarthest));
  view_.requestRedraw();
}

void Vey_designCamera::scheduleAutoFrame(U_map* sids) {
  autoFrameCount_ = 0;
  autoFrameStepSize_ = kFrameFirstStep;
  autoFrameLimit_ = 0;
  autoFrameNextTime_ = view_.nowSeconds() + kFrameInterval;
  autoFramePending_ = sids ? U_val(sids).clone(1) : U_val();
  // The next frame checks the new effects' flight paths even when it would
  // draw the paths it drew last (the rows arrived with a frame of their
  // own): only an effect seen cut off moves the camera.
  if (sids) view_.invalidateTimeOverlays();
}

void Vey_designCamera::markAutoFrameEffect(int32_t sid, bool cutOff) {
  if (!autoFramePending_.isMap()) return;
  if (cutOff) {
    autoFrameLimit_ = autoFrameCount_ + 1;
  } else {
    autoFramePending_.setAtKey(U_val(sid), U_val(false));
  }
}

void Vey_designCamera::autoFrameStep(bool* outKeepTicking) {
  // 1. Nothing to frame.
  if (!autoFramePending_.isMap()) return;
  // 2. Ten steps after the last cut-off effect, or at the most steps.
  if (autoFrameCount_ > autoFrameLimit_ + 10 || autoFrameCount_ >= kFrameMostSteps) {
    autoFramePending_ = U_val();
    return;
  }
  // 3. One zoom-out step when it is due: faster while an effect is cut off,
  // slower once all are visible. New effects that were in the picture from
  // the start move nothing: without that, every add would push the camera
  // a little farther out, and a designer adding effect after effect would
  // watch the site shrink.
  const double now = view_.nowSeconds();
  if (now >= autoFrameNextTime_) {
    autoFrameNextTime_ = now + kFrameInterval;
    if (autoFrameLimit_ != 0) {
      if (autoFrameCount_ < autoFrameLimit_) autoFrameStepSize_ = std::min(autoFrameStepSize_ * 2, kFrameLargestStep);
      else autoFrameStepSize_ /= 2;
      zoomStep(controller_->heading(), controller_->distance(), controller_->target(), -autoFrameStepSize_);
    }
    ++autoFrameCount_;
  }
  // 4. The application keeps ticking.
  if (outKeepTicking) *outKeepTicking = true;
  if (app_) app_->setTickTimerActive(true);
}

void Vey_designCamera::zoomStep(double heading, double distance, const U_dvec3& target, double steps) {
  U_dvec3 newTarget = target;
  if (distance > kNearest || steps <= 0) {
    const double rate = U_math::interp(kNearest, kFarthest, 20, 3000, std::clamp(distance, kNearest, kFarthest));
    distance = std::clamp(distance - rate * steps, kNearest, kFarthest);
  } else {
    // At the nearest distance zooming in walks forward along the heading.
    const double h = heading * M_PI / 180;
    newTarget = target + U_dvec3{std::sin(h), 0, std::cos(h)} * (-20 * steps);
  }
  controller_->setDistance(distance);
  controller_->setTarget(newTarget);
  view_.requestRedraw();
}
