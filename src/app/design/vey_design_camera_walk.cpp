// Walking the camera over the ground: the view drag and the wheel that walk
// it towards a grabbed point, the wheel's dolly and zoom, and the camera
// target kept above the surface and on the ground it stood on. The ground
// a walk ray meets is the picking's.
#include <algorithm>
#include <cmath>
#include <limits>

#include "app/design/vey_design_camera.h"
#include "app/design/vey_design_view.h"
#include "app/show/vey_app_api.h"
#include "u/base/u_base.h"

namespace {

constexpr double kFloorHeight = -0.5;
// The walk keeps this much between the eye and the ground it meets.
constexpr double kWalkClearance = 5.1;
constexpr double kNearest = 5, kFarthest = 2000;
// The start eye stays this far above the surface.
constexpr double kEyeAboveSurface = 0.6;
constexpr int kBisectionSteps = 20;
// A target this near the surface stands on the ground (a walk leaves it
// 0.6 above).
constexpr double kTargetOnGround = 1;

double horizontalDistance(const U_dvec3& a, const U_dvec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

}  // namespace

int Vey_designCamera::walk(const U_dvec3& eye, const U_dvec3& grabbed, const U_dvec3& target, double amount,
                           bool ground) {
  // 1. The step, and the ground walk only for a grabbed point near enough.
  const double b = 5 * amount;
  if (horizontalDistance(grabbed, eye) > 10 * std::fabs(grabbed.y - eye.y) + 200) ground = false;
  // 2. The start above the surface; walking back pulls the target in.
  U_dvec3 start = eye;
  double height = 0;
  if (view_.picking().picks()->surfaceHeight(&height, eye.x, eye.z) == Ok && start.y < height + kEyeAboveSurface)
    start.y = height + kEyeAboveSurface;
  U_dvec3 towards = target;
  if (amount < 0) {
    const double f = 0.2 * std::fabs(amount);
    towards.x += (start.x - towards.x) * f;
    towards.z += (start.z - towards.z) * f;
  }
  // 3. The direction.
  const double k = (towards - start).length();
  if (!(k >= 0.000001)) return 1;
  const U_dvec3 d = (towards - start) / k;
  // 4. The flat walk.
  if (!ground) {
    view_.buttons().clearSelectedPreset();
    controller_->setTarget({towards.x + d.x * 200 * amount, towards.y, towards.z + d.z * 200 * amount});
    view_.requestRedraw();
    return Ok;
  }
  // 5.1 The height to walk to.
  double grabbedSurface = 0;
  if (view_.picking().picks()->surfaceHeight(&grabbedSurface, grabbed.x, grabbed.z) != Ok)
    grabbedSurface = kFloorHeight;
  const double goal = std::max(grabbed.y, grabbedSurface + (b > 0 ? 0.6 : 0.1));
  // 5.2 The base placement along the view.
  U_dvec3 base = start, hit;
  double distance = 0, limit = 0;
  if (view_.picking().walkGroundPoint(&hit, start, d) != Ok) {
    distance = std::clamp(k, kNearest, kFarthest);
    limit = kFarthest + 0.1;
  } else {
    const double u = (hit - start).length();
    limit = std::max(u, kFarthest) + 0.1;
    if (u >= kWalkClearance) {
      distance = u;
    } else {
      base = hit - d * kWalkClearance;
      distance = kWalkClearance;
    }
  }
  if (!view_.picking().isClearOfSurface(distance, base + d * distance, limit)) return 1;
  // 5.3 The placement that moves the base a fraction of the way.
  const U_dvec3 goalPoint{grabbed.x, goal, grabbed.z};
  auto placementAt = [&](double fraction, U_dvec3* outTarget, double* outDistance) {
    const U_dvec3 candidate = base + (goalPoint - base) * fraction;
    U_dvec3 met;
    if (view_.picking().walkGroundPoint(&met, candidate, d) == Ok) {
      *outTarget = met;
      *outDistance = (met - candidate).length();
    } else {
      *outTarget = candidate + d * distance;
      *outDistance = distance;
    }
    return view_.picking().isClearOfSurface(*outDistance, *outTarget, limit);
  };
  const double full = std::min(b, 1.0);
  U_dvec3 newTarget = base + d * distance;
  double newDistance = distance;
  U_dvec3 tried;
  double triedDistance = 0;
  if (placementAt(full, &tried, &triedDistance)) {
    newTarget = tried, newDistance = triedDistance;
  } else {
    // 5.4 The largest fraction that still keeps clear.
    double good = 0, bad = full;
    bool found = false;
    for (int i = 0; i < kBisectionSteps; ++i) {
      const double middle = (good + bad) / 2;
      if (placementAt(middle, &tried, &triedDistance)) {
        good = middle;
        newTarget = tried, newDistance = triedDistance;
        found = true;
      } else {
        bad = middle;
      }
    }
    if (!found) newTarget = base + d * distance, newDistance = distance;
  }
  // 5.5 The camera moves.
  controller_->setDistance(newDistance);
  controller_->setTarget(newTarget);
  view_.buttons().clearSelectedPreset();
  view_.requestRedraw();
  return Ok;
}

void Vey_designCamera::wheelStep(const double* point, const double* canvasSize, uint32_t modifiers, int32_t delta) {
  if (modifiers & 3) {
    // With Shift or Control the wheel dollies alone.
    if (delta == 0) return;
    const double distance = controller_->distance();
    const double next = std::clamp(distance + (0.001 * distance + 0.01) * -delta, kNearest, kFarthest);
    if (next == distance) return;
    controller_->setDistance(next);
    view_.requestRedraw();
    return;
  }
  keepTargetAboveSurface();
  const double amount = delta * 0.0002;
  if (app_ && app_->isPlaying()) {
    zoomStep(controller_->heading(), controller_->distance(), controller_->target(), amount);
    return;
  }
  // A walk towards what lies under the pointer, over the ground when it is
  // near enough.
  const U_dvec3 eye = controller_->eyePosition(), target = controller_->target();
  const Vey_viewPick pick = view_.picking().pickAt(point, canvasSize, Vey_viewPick::kNoFigure, false);
  const bool picked = pick.kind != Vey_viewPick::Nothing;
  const U_dvec3 grabbed = picked ? pick.hitPoint : target;
  const bool ground = picked && horizontalDistance(grabbed, eye) <= 10 * std::fabs(grabbed.y - eye.y) + 200;
  // A point in the air (a burst, a flight path) may leave the ground walk no
  // placement clear of the surface: the wheel then walks flat, as over the
  // sky, rather than turning nothing.
  if (walk(eye, grabbed, target, amount, ground) != Ok && ground) walk(eye, grabbed, target, amount, false);
}

double Vey_designCamera::surfaceUnderTarget() {
  const U_dvec3 target = controller_->target();
  double height = 0;
  if (view_.picking().picks()->surfaceHeight(&height, target.x, target.z) != Ok || !std::isfinite(height))
    return std::numeric_limits<double>::quiet_NaN();
  return height;
}

void Vey_designCamera::followGroundUnderTarget(double before) {
  const U_dvec3 target = controller_->target();
  const double now = surfaceUnderTarget();
  if (!std::isfinite(now)) return;
  double y = target.y;
  const double above = target.y - before;
  if (std::isfinite(before) && above >= -kTargetOnGround && above <= kTargetOnGround) y = now + std::max(above, 0.0);
  y = std::max(y, now);
  if (y == target.y) return;
  controller_->setTarget({target.x, y, target.z});
  view_.buttons().clearSelectedPreset();
  view_.requestRedraw();
}

void Vey_designCamera::keepTargetAboveSurface() {
  const U_dvec3 target = controller_->target();
  double height = 0;
  if (view_.picking().picks()->surfaceHeight(&height, target.x, target.z) != Ok || !(height > target.y)) return;
  controller_->setTarget({target.x, height, target.z});
  view_.requestRedraw();
}
