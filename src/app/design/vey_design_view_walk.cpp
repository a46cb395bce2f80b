// Walking over the ground and the points on it: the view drag and the
// wheel that walk the camera towards a grabbed point, the ground a walk ray meets, the
// camera target kept above the surface, the pointer on a horizontal plane
// and on the ground for the terrain tools and drags, and the interaction
// mode of each terrain draw mode.
#include <algorithm>
#include <cmath>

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

double horizontalDistance(const U_dvec3& a, const U_dvec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

}  // namespace

void Vey_designView::clearSelectedPreset() {
  if (selectedPreset_ == -1) return;
  selectedPreset_ = litPreset_ = -1;
  requestRedraw();
}

int Vey_designView::walkGroundPoint(U_dvec3* outPoint, const U_dvec3& origin, const U_dvec3& direction) {
  // 1. The models, and the terrain raised to the floor.
  int sid = -1, part = 0;
  U_dvec3 model, normal, terrain;
  const bool hasModel = picks()->pickModel(&sid, &part, &model, &normal, origin, direction) == Ok;
  bool hasTerrain = picks()->terrainHit(&terrain, &normal, origin, direction) == Ok && terrain.y >= kFloorHeight;
  if (!hasTerrain)
    hasTerrain = U_math::rayPlaneIntersection(terrain, origin, direction, {0, kFloorHeight, 0}, U_dvec3::up()) == Ok;
  // 2. Which of them.
  if (!hasModel && !hasTerrain) return 1;
  if (hasModel != hasTerrain) {
    *outPoint = hasModel ? model : terrain;
    return Ok;
  }
  const double m = std::max(4.0, 1.5 * (model - origin).length());
  *outPoint = (terrain - origin).length() < m ? terrain : origin + direction * m;
  return Ok;
}

int Vey_designView::walk(const U_dvec3& eye, const U_dvec3& grabbed, const U_dvec3& target, double amount,
                         bool ground) {
  // 1. The step, and the ground walk only for a grabbed point near enough.
  const double b = 5 * amount;
  if (horizontalDistance(grabbed, eye) > 10 * std::fabs(grabbed.y - eye.y) + 200) ground = false;
  // 2. The start above the surface; walking back pulls the target in.
  U_dvec3 start = eye;
  double height = 0;
  if (picks()->surfaceHeight(&height, eye.x, eye.z) == Ok && start.y < height + kEyeAboveSurface)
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
    clearSelectedPreset();
    camera_->setTarget({towards.x + d.x * 200 * amount, towards.y, towards.z + d.z * 200 * amount});
    requestRedraw();
    return Ok;
  }
  // 5.1 The height to walk to.
  double grabbedSurface = 0;
  if (picks()->surfaceHeight(&grabbedSurface, grabbed.x, grabbed.z) != Ok) grabbedSurface = kFloorHeight;
  const double goal = std::max(grabbed.y, grabbedSurface + (b > 0 ? 0.6 : 0.1));
  // 5.2 The base placement along the view.
  U_dvec3 base = start, hit;
  double distance = 0, limit = 0;
  if (walkGroundPoint(&hit, start, d) != Ok) {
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
  if (!isClearOfSurface(distance, base + d * distance, limit)) return 1;
  // 5.3 The placement that moves the base a fraction of the way.
  const U_dvec3 goalPoint{grabbed.x, goal, grabbed.z};
  auto placementAt = [&](double fraction, U_dvec3* outTarget, double* outDistance) {
    const U_dvec3 candidate = base + (goalPoint - base) * fraction;
    U_dvec3 met;
    if (walkGroundPoint(&met, candidate, d) == Ok) {
      *outTarget = met;
      *outDistance = (met - candidate).length();
    } else {
      *outTarget = candidate + d * distance;
      *outDistance = distance;
    }
    return isClearOfSurface(*outDistance, *outTarget, limit);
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
  camera_->setDistance(newDistance);
  camera_->setTarget(newTarget);
  clearSelectedPreset();
  requestRedraw();
  return Ok;
}

void Vey_designView::wheelStep(const double* point, const double* canvasSize, uint32_t modifiers, int32_t delta) {
  if (modifiers & 3) {
    // With Shift or Control the wheel dollies alone.
    if (delta == 0) return;
    const double distance = camera_->distance();
    const double next = std::clamp(distance + (0.001 * distance + 0.01) * -delta, kNearest, kFarthest);
    if (next == distance) return;
    camera_->setDistance(next);
    requestRedraw();
    return;
  }
  keepTargetAboveSurface();
  const double amount = delta * 0.0002;
  if (app_ && app_->isPlaying()) {
    zoomStep(camera_->heading(), camera_->distance(), camera_->target(), amount);
    return;
  }
  // A walk towards what lies under the pointer, over the ground when it is
  // near enough.
  const U_dvec3 eye = camera_->eyePosition(), target = camera_->target();
  const Vey_viewPick pick = pickAt(point, canvasSize, Vey_viewPick::kNoFigure, false);
  const bool picked = pick.kind != Vey_viewPick::Nothing;
  const U_dvec3 grabbed = picked ? pick.hitPoint : target;
  const bool ground = picked && horizontalDistance(grabbed, eye) <= 10 * std::fabs(grabbed.y - eye.y) + 200;
  walk(eye, grabbed, target, amount, ground);
}

void Vey_designView::keepTargetAboveSurface() {
  const U_dvec3 target = camera_->target();
  double height = 0;
  if (picks()->surfaceHeight(&height, target.x, target.z) != Ok || !(height > target.y)) return;
  camera_->setTarget({target.x, height, target.z});
  requestRedraw();
}

int Vey_designView::pickHorizontalPlane(U_dvec3* outPoint, double height, const double* point,
                                        const double* canvasSize) {
  U_dvec3 origin, direction;
  if (pickRay(&origin, &direction, point, canvasSize) != Ok) return 1;
  constexpr double e = 20000;
  const U_dvec3 a{-e, height, -e}, b{-e, height, e}, c{e, height, e}, f{e, height, -e};
  if (U_math::rayTriangleIntersection(*outPoint, origin, direction, a, b, c, false) == Ok) return Ok;
  return U_math::rayTriangleIntersection(*outPoint, origin, direction, a, c, f, false) == Ok ? Ok : 1;
}

int32_t Vey_designView::mountainRadius(const U_dvec3& eye, const U_dvec3& point) {
  return int32_t(U_math::interp(800, 10000, 400, 1500, (point - eye).length()) + 0.5);
}

int Vey_designView::pickGroundUnderCursor(U_dvec3* outPoint, U_dvec3* outNormal, const double* point,
                                          const double* canvasSize, bool belowZero, bool skipModels) {
  int32_t sid = -1, part = 0;
  if (!skipModels && pickModelAt(&sid, &part, outPoint, outNormal, point, canvasSize) == Ok) return Ok;
  U_dvec3 origin, direction, hit, normal;
  if (pickRay(&origin, &direction, point, canvasSize) != Ok) return 1;
  if (picks()->terrainHit(&hit, &normal, origin, direction) != Ok) return 1;
  if (belowZero && hit.y < kFloorHeight &&
      U_math::rayPlaneIntersection(hit, origin, direction, {0, kFloorHeight, 0}, U_dvec3::up()) == Ok)
    normal = U_dvec3::up();
  *outPoint = hit;
  if (outNormal) *outNormal = normal;
  return Ok;
}
