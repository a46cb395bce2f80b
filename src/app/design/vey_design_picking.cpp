// What lies under the pointer in the 3D view: the combined pick that
// decides between an effect, a model, a position (or its rotation handle),
// the origin figure and the ground by their distances from the eye, and
// the single tests it is made of; the ground a walk ray meets and the
// pointer on a horizontal plane and on the ground for the terrain tools and
// drags. Every test works in local points of the canvas with the camera of
// the last drawn frame.
#include <algorithm>
#include <cmath>

#include "app/addressing/vey_show_arithmetic.h"
#include "app/design/vey_design_picking.h"
#include "app/design/vey_design_view.h"
#include "app/show/overlay/vey_rotation_widget.h"
#include "app/show/overlay/vey_scene_overlay.h"
#include "app/show/vey_app_api.h"
#include "app/show/vey_represented_rows.h"
#include "app/show/vey_show.h"
#include "u/base/u_base.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// A terrain hit below the floor is taken where the ray meets the floor.
constexpr double kFloorHeight = -0.5;

double distanceBetween(const U_dvec3& a, const U_dvec3& b) { return (a - b).length(); }

// The ray's hit on the floor plane: Ok, or 1 when it never reaches it.
int floorHit(U_dvec3* out, const U_dvec3& origin, const U_dvec3& direction) {
  // The plane passes through (0, -0.5, 0) with its normal straight up, so it extends without
  // limit, also where there is no terrain.
  return U_math::rayPlaneIntersection(*out, origin, direction, {0, kFloorHeight, 0}, U_dvec3::up());
}

}  // namespace

// The view is held by reference and must outlive this object. The application and the show may be
// null: pickAt then skips the playing test, and pickPosition finds no positions.
Vey_designPicking::Vey_designPicking(Vey_designView& view, Vey_appApi* app, Vey_show* show)
    : view_(view), app_(app), show_(show) {}

Vey_viewPickSource* Vey_designPicking::picks() {
  // A source set from outside is used but not owned. The show's own source is built on first need
  // and kept, so setting the outside one back to null returns to the same object.
  if (pickSource_) return pickSource_;
  if (!showPicks_) showPicks_ = std::make_unique<Vey_showPickSource>(show_);
  return showPicks_.get();
}

// The direction handed back has length 1, which walkGroundPoint relies on when it steps a distance
// along such a ray. On failure neither output is written.
int Vey_designPicking::pickRay(U_dvec3* outOrigin, U_dvec3* outDirection, const double* point,
                               const double* canvasSize) {
  // Written as !(x > 0) so that a NaN size is refused along with zero and negative ones.
  if (!point || !canvasSize || !(canvasSize[0] > 0) || !(canvasSize[1] > 0)) return 1;
  U_dvec3 ray;
  if (U_math::rayFromCameraAndViewportPos(ray, glm::dvec2(point[0], point[1]), view_.camera()->fieldOfView(),
                                          glm::dvec2(canvasSize[0], canvasSize[1]), view_.frameEyePoint(),
                                          view_.frameOri()) != Ok)
    return 1;
  const double length = ray.length();
  if (!(length > 0) || !std::isfinite(length)) return 1;
  *outOrigin = view_.frameEyePoint();
  *outDirection = ray / length;
  return Ok;
}

// All candidates are gathered first and compared afterwards. Distances and margins are in world
// units from the eye, while the position and effect tests decide by closeness on the canvas.
Vey_viewPick Vey_designPicking::pickAt(const double* point, const double* canvasSize, int32_t exclude,
                                       bool skipWhilePlaying) {
  Vey_viewPick result;
  // 1. Nothing while the show plays.
  if (skipWhilePlaying && app_ && app_->isPlaying()) return result;
  const U_dvec3 eye = view_.frameEyePoint();
  U_dvec3 origin, direction;
  // Without a ray the model and ground tests are skipped, but positions and effects can still be
  // found because they are tested by their projected screen places.
  const bool hasRay = pickRay(&origin, &direction, point, canvasSize) == Ok;
  // 2. The origin figure.
  U_dvec3 figurePoint;
  const bool figure = !(exclude & Vey_viewPick::kNoFigure) && pickOriginFigure(&figurePoint, point, canvasSize) == Ok;
  // 3. Models.
  int32_t modelSid = -1, modelPart = 0;
  U_dvec3 modelPoint, modelNormal;
  const bool model = !(exclude & Vey_viewPick::kNoModels) && hasRay &&
                     picks()->pickModel(&modelSid, &modelPart, &modelPoint, &modelNormal, origin, direction) == Ok;
  // 4. Positions.
  int32_t positionSid = -1;
  U_dvec3 positionPoint;
  bool byCaption = false, onHandle = false;
  // The rotate axis counts only in special interaction mode 8. In other modes 0 is passed, which
  // makes pickRotationHandle use the heading ring.
  const bool position =
      !(exclude & Vey_viewPick::kNoPositions) &&
      pickPosition(&positionSid, &positionPoint, &byCaption, &onHandle, point, canvasSize,
                   view_.modes().specialInteractionMode() == 8 ? view_.modes().rotateAxis() : 0) == Ok;
  // 5. Effects.
  Vey_viewPick effect;
  const bool hasEffect =
      !(exclude & Vey_viewPick::kNoEffects) && pickEffectIn(view_.trajectories().picks(), &effect, point) == Ok;

  auto takePosition = [&] {
    result.kind = onHandle ? Vey_viewPick::RotationHandle : Vey_viewPick::Position;
    result.sid = positionSid;
    result.hitPoint = positionPoint;
  };
  // 6. A caption wins outright.
  if (position && byCaption) {
    // pickPosition reports a caption only when no marker or handle was hit. Returning here keeps
    // the caption ahead of the origin figure and the ground too, however near they are.
    takePosition();
    return result;
  }
  const double ee = hasEffect ? distanceBetween(effect.hitPoint, eye) : 0;
  const double em = model ? distanceBetween(modelPoint, eye) : 0;
  const double ep = position ? distanceBetween(positionPoint, eye) : 0;
  enum { None, Effect, Model, Position } winner = None;
  // A position may lie up to 3 units behind its rivals and still win. With the effect at 10 and
  // the model at 11, a position at 12 wins (12 < 13 and 12 < 14); at 14 it loses, and the effect
  // wins since 11 <= 10 is false. At exactly 3 units behind it loses, as in the two-way cases
  // below.
  if (position && model && hasEffect) {
    winner = ep < ee + 3 && ep < em + 3 ? Position : em <= ee ? Model : Effect;
  } else if (position && hasEffect) {
    winner = ep >= ee + 3 ? Effect : Position;
  } else if (position && model) {
    winner = ep >= em + 3 ? Model : Position;
  } else if (model && hasEffect) {
    // At equal distance the model goes before the effect.
    winner = em <= ee ? Model : Effect;
  } else if (position) {
    winner = Position;
  } else if (model) {
    winner = Model;
  } else if (hasEffect) {
    winner = Effect;
  }
  double e = 0;
  switch (winner) {
    case Position:
      takePosition();
      e = ep;
      break;
    case Model:
      result.kind = Vey_viewPick::Model;
      result.sid = modelSid;
      result.hitPoint = modelPoint;
      result.hitNormal = modelNormal;
      result.modelPart = modelPart;
      e = em;
      break;
    case Effect:
      // The whole effect pick is copied, so its item, part, line fraction, group, chain and
      // description reach the caller along with the point.
      result = effect;
      result.kind = Vey_viewPick::Effect;
      e = ee;
      break;
    case None: break;
  }
  // 7. The origin figure, when nearer.
  if (figure) {
    const double ef = distanceBetween(figurePoint, eye);
    // The figure gets no margin: it must be strictly nearer than the winner. The result is rebuilt
    // from empty so that no field of the beaten candidate stays behind.
    if (winner == None || ef < e) {
      result = Vey_viewPick();
      result.kind = Vey_viewPick::Figure;
      result.hitPoint = figurePoint;
      e = ef;
    }
  }
  // 8. The ground, clearly in front of the winner.
  U_dvec3 ground, groundNormal;
  // The floor is tried only after a terrain hit below it, so a ray that misses the terrain gives
  // no ground here, unlike in walkGroundPoint.
  if (hasRay && picks()->terrainHit(&ground, &groundNormal, origin, direction) == Ok) {
    bool have = true;
    if (ground.y < kFloorHeight) have = floorHit(&ground, origin, direction) == Ok;
    const double eg = distanceBetween(ground, eye);
    // The ground must be nearer by this margin to win. Against a position at 40 it wins at 34 but
    // not at 36; against a model at 40 it already wins at 39.
    const double margin = result.kind == Vey_viewPick::Model ? 0.5 : 5;
    // With no winner so far e is still 0 and no ground could beat it, so that case is let through
    // by the kind instead.
    if (have && (result.kind == Vey_viewPick::Nothing || eg < e - margin)) {
      result = Vey_viewPick();
      result.kind = Vey_viewPick::Ground;
      result.hitPoint = ground;
    }
  }
  return result;
}

int32_t Vey_designPicking::widgetTargetSid() {
  return view_.dragState() == 2 && view_.drags().positionSid() >= 0 ? view_.drags().positionSid()
                                                                    : view_.rotationWidgetSid();
}

// Handles and markers are tried first in one pass over the represented positions, captions only if
// that pass finds nothing. The outputs are written only on success.
int Vey_designPicking::pickPosition(int32_t* outSid, U_dvec3* outPoint, bool* outByCaption, bool* outOnHandle,
                                    const double* point, const double* canvasSize, int32_t rotateAxis) {
  if (!point || !canvasSize) return 1;
  // 1. The handle test.
  double heading = 0, pitch = 0, roll = 0;
  U_math::hprDegreesFromQuaternion(view_.frameOri(), heading, pitch, roll);
  // The handle can be hit only while the camera looks down, or at any pitch in mode 8.
  const bool handles = pitch < 0 || view_.modes().specialInteractionMode() == 8;
  const int32_t draggedSid = view_.dragState() == 2 ? view_.drags().positionSid() : -1;
  const int32_t widgetSid = widgetTargetSid();
  const std::vector<Vey_representedPosition*>* positions = nullptr;
  int generation = 0;
  if (show_) show_->representedPositions(&positions, &generation);
  // 2. The best candidate.
  struct Best {
    const Vey_representedPosition* position = nullptr;
    U_dvec3 point;
    double d = 0, r = 0;
    bool handle = false;
  } best;
  const U_dvec3 eye = view_.frameEyePoint();
  const glm::dvec2 viewport(canvasSize[0], canvasSize[1]);
  const double fov = view_.camera()->fieldOfView();
  for (size_t i = 0; positions && i < positions->size(); ++i) {
    const Vey_representedPosition& p = *(*positions)[i];
    if (handles && p.selected && p.sid == widgetSid) {
      U_dvec3 handlePoint;
      if (pickRotationHandle(&handlePoint, point, p, canvasSize, rotateAxis, draggedSid) == Ok) {
        const double d = distanceBetween(handlePoint, eye);
        // The handle competes by its own distance, though the position's point is what gets
        // returned. Its r of 0 makes it count as an inner hit, so a marker tested later, even that
        // of the same position, replaces it only if it is an inner hit, selected and nearer.
        if (!best.position || d < best.d) best = {&p, p.point, d, 0, true};
      }
    }
    glm::dvec2 at;
    double scale = 0;
    if (U_math::viewportPosFromPoint(at, fov, viewport, eye, view_.frameOri(), p.point) != Ok) continue;
    if (U_math::pixelsPerUnitAtPoint(scale, p.point, viewport.y, eye, view_.frameOri(), fov) != Ok) continue;
    // The hit radius in points of the canvas, with the size held between 0.1 and 100 so that tiny
    // markers stay hittable and huge ones bounded. Size 2 at 10 points per unit gives 2 * 10 * 0.6
    // = 12; a pointer 3 points away then has r = 0.25, one 9 away r = 0.75.
    const double t = std::min(std::max(p.size, 0.1), 100.0) * scale * 0.6;
    const double u = std::hypot(point[0] - at.x, point[1] - at.y);
    if (!(u < t)) continue;
    const double r = u / t, d = distanceBetween(p.point, eye);
    if (!best.position) {
      best = {&p, p.point, d, r, false};
      continue;
    }
    // A hit in the inner half of a marker beats one in the outer half at whatever distance: r =
    // 0.3 at 50 units wins over r = 0.7 at 10. Between two inner hits a selected position goes
    // first, then the nearer; between two outer hits only nearness counts. On a tie the earlier in
    // the list stays.
    const bool inner = r < 0.5, bestInner = best.r < 0.5;
    bool replace = false;
    if (inner != bestInner) {
      replace = inner;
    } else if (!inner) {
      replace = d < best.d;
    } else if (p.selected != best.position->selected) {
      replace = p.selected;
    } else {
      replace = d < best.d;
    }
    if (replace) best = {&p, p.point, d, r, false};
  }
  // 3. A marker or a handle.
  if (best.position) {
    *outSid = best.position->sid;
    *outPoint = best.point;
    *outByCaption = false;
    *outOnHandle = best.handle;
    return Ok;
  }
  // 4. Else a caption of a position that still exists.
  Vey_designOverlays::ToolTip* label = nullptr;
  if (view_.overlays().labelAt(point, view_.overlays().positionLabels(), &label) != Ok || !label) return 1;
  // The label holds only a sid, so it is looked up among the current positions; a caption whose
  // position is gone counts as a miss.
  for (size_t i = 0; positions && i < positions->size(); ++i) {
    const Vey_representedPosition& p = *(*positions)[i];
    if (p.sid != label->sid) continue;
    *outSid = p.sid;
    *outPoint = p.point;
    *outByCaption = true;
    *outOnHandle = false;
    return Ok;
  }
  return 1;
}

// The handle's place is computed in the world, then projected and compared with the pointer. point
// and canvasSize are read without a null check, so the caller must have checked them, as
// pickPosition does.
int Vey_designPicking::pickRotationHandle(U_dvec3* outPoint, const double* point,
                                          const Vey_representedPosition& position, const double* canvasSize,
                                          int32_t rotateAxis, int32_t) {
  // The handle is the needle's arrowhead, as the widget draws it: half its
  // length back from the needle's end.
  const std::vector<Vey_representedModel*>* models = nullptr;
  int generation = 0;
  if (show_) show_->representedModels(&models, &generation);
  const U_fori modelFrame = Vey_sceneOverlay::modelFrame(position, models);
  double heading = 0, pitch = 0, roll = 0;
  if (position.row.isMap())
    Vey_functions::tripleFromVal(U_val::access(U_val(), position.row, U_val(S::angle.get())), &heading, &pitch, &roll);
  U_fori frame = modelFrame;
  double current = heading;
  // For axis 0 the frame keeps the position's pitch and roll but has its heading set to 0; the
  // row's heading goes to ringPoint as the current angle instead. Other axes use the model frame,
  // with pitch for 2, roll for 3 and heading otherwise.
  if (rotateAxis == 0) {
    double h = 0, p = 0, r = 0;
    U_math::hprDegreesFromQuaternion(position.rotation, h, p, r);
    U_math::quaternionFromHprDegrees(frame, 0, p, r);
  } else {
    current = rotateAxis == 2 ? pitch : rotateAxis == 3 ? roll : heading;
  }
  const double a = position.size;
  U_dvec3 centre = position.point;
  // The heading rings (axis 0 and 1) sit a sixteenth of the size above the position along the
  // frame's up axis: 0.5 units for size 8.
  if (rotateAxis <= 1) {
    U_dvec3 up;
    U_math::rotateByQuaternion(U_dvec3::unitY(), frame, up);
    centre = centre + up * (0.0625 * a);
  }
  const Vey_rotationWidget::Radii radii = Vey_rotationWidget::widgetRadii(a);
  const U_dvec3 handle = Vey_rotationWidget::ringPoint(centre, frame, heading, pitch, rotateAxis, current,
                                                       radii.needle - radii.arrowLength / 2);
  glm::dvec2 at;
  double scale = 0;
  const glm::dvec2 viewport(canvasSize[0], canvasSize[1]);
  const double fov = view_.camera()->fieldOfView();
  if (U_math::viewportPosFromPoint(at, fov, viewport, view_.frameEyePoint(), view_.frameOri(), handle) != Ok) return 1;
  if (U_math::pixelsPerUnitAtPoint(scale, handle, viewport.y, view_.frameEyePoint(), view_.frameOri(), fov) != Ok)
    return 1;
  // The reach is one and a half arrowhead lengths, turned into points of the canvas: a length of
  // 0.2 at 50 points per unit gives 15.
  if (!(std::hypot(point[0] - at.x, point[1] - at.y) < 1.5 * radii.arrowLength * scale)) return 1;
  *outPoint = handle;
  return Ok;
}

int Vey_designPicking::pickOriginFigure(U_dvec3* outPoint, const double* point, const double* canvasSize) {
  U_dvec3 origin, direction;
  if (pickRay(&origin, &direction, point, canvasSize) != Ok) return 1;
  return picks()->pickOriginFigure(outPoint, origin, direction);
}

int Vey_designPicking::pickModelAt(int32_t* outSid, int32_t* outPart, U_dvec3* outPoint, U_dvec3* outNormal,
                                   const double* point, const double* canvasSize) {
  U_dvec3 origin, direction;
  if (pickRay(&origin, &direction, point, canvasSize) != Ok) return 1;
  int sid = -1, part = 0;
  U_dvec3 hit, normal;
  // The hit goes into locals first, so a miss leaves the caller's values alone. Only the normal
  // may be left out with a null pointer.
  if (picks()->pickModel(&sid, &part, &hit, &normal, origin, direction) != Ok) return 1;
  *outSid = sid;
  *outPart = part;
  *outPoint = hit;
  if (outNormal) *outNormal = normal;
  return Ok;
}

bool Vey_designPicking::isNearSurface(const U_dvec3& point, double tolerance) {
  double height = 0;
  if (picks()->surfaceHeight(&height, point.x, point.z) != Ok) return false;
  // The gap is measured straight up or down, not at right angles to the surface, and a gap equal
  // to the tolerance still counts. Where no surface is found the answer is false.
  return std::fabs(height - point.y) <= tolerance;
}

bool Vey_designPicking::cameraLevelOrUp() {
  double heading = 0, pitch = 0, roll = 0;
  U_math::hprDegreesFromQuaternion(view_.frameOri(), heading, pitch, roll);
  return pitch >= 0;
}

// A missing surface under the target counts as clear, the opposite of isNearSurface. A NaN
// distance is refused by the negated comparisons. Over a surface at height 2 the target must be at
// 2.5 or higher.
bool Vey_designPicking::isClearOfSurface(double distance, const U_dvec3& target, double limit) {
  if (!(distance >= 5) || !(distance <= limit)) return false;
  double height = 0;
  if (picks()->surfaceHeight(&height, target.x, target.z) != Ok) return true;
  return target.y >= height + 0.5;
}

int Vey_designPicking::walkGroundPoint(U_dvec3* outPoint, const U_dvec3& origin, const U_dvec3& direction) {
  // 1. The models, and the terrain raised to the floor.
  int sid = -1, part = 0;
  U_dvec3 model, normal, terrain;
  const bool hasModel = picks()->pickModel(&sid, &part, &model, &normal, origin, direction) == Ok;
  // A terrain hit below the floor is treated as a miss, so the floor plane is tried next, as it is
  // where the ray meets no terrain at all.
  bool hasTerrain = picks()->terrainHit(&terrain, &normal, origin, direction) == Ok && terrain.y >= kFloorHeight;
  if (!hasTerrain)
    hasTerrain = U_math::rayPlaneIntersection(terrain, origin, direction, {0, kFloorHeight, 0}, U_dvec3::up()) == Ok;
  // 2. Which of them.
  if (!hasModel && !hasTerrain) return 1;
  if (hasModel != hasTerrain) {
    *outPoint = hasModel ? model : terrain;
    return Ok;
  }
  // With both hit, the terrain point is taken only if it lies within 1.5 times the model's
  // distance, and at least within 4 units. For a model 10 away the limit is 15: terrain at 12 is
  // returned, while terrain at 40 gives the point 15 along the ray. That step is right only for a
  // direction of length 1.
  const double m = std::max(4.0, 1.5 * (model - origin).length());
  *outPoint = (terrain - origin).length() < m ? terrain : origin + direction * m;
  return Ok;
}

int Vey_designPicking::pickHorizontalPlane(U_dvec3* outPoint, double height, const double* point,
                                           const double* canvasSize) {
  U_dvec3 origin, direction;
  if (pickRay(&origin, &direction, point, canvasSize) != Ok) return 1;
  constexpr double e = 20000;
  // The four corners of a square around the world's origin, split along the diagonal from a to c.
  // Both triangles are needed: x = 100, z = 50 lies in the second one.
  const U_dvec3 a{-e, height, -e}, b{-e, height, e}, c{e, height, e}, f{e, height, -e};
  if (U_math::rayTriangleIntersection(*outPoint, origin, direction, a, b, c, false) == Ok) return Ok;
  return U_math::rayTriangleIntersection(*outPoint, origin, direction, a, c, f, false) == Ok ? Ok : 1;
}

int Vey_designPicking::pickGroundUnderCursor(U_dvec3* outPoint, U_dvec3* outNormal, const double* point,
                                             const double* canvasSize, bool belowZero, bool skipModels) {
  int32_t sid = -1, part = 0;
  // A model hit is returned at once, without comparing its distance with the terrain's as pickAt
  // does.
  if (!skipModels && pickModelAt(&sid, &part, outPoint, outNormal, point, canvasSize) == Ok) return Ok;
  U_dvec3 origin, direction, hit, normal;
  if (pickRay(&origin, &direction, point, canvasSize) != Ok) return 1;
  if (picks()->terrainHit(&hit, &normal, origin, direction) != Ok) return 1;
  // Raising the point to the floor also replaces the terrain's normal with straight up, so point
  // and normal belong to the same surface.
  if (belowZero && hit.y < kFloorHeight &&
      U_math::rayPlaneIntersection(hit, origin, direction, {0, kFloorHeight, 0}, U_dvec3::up()) == Ok)
    normal = U_dvec3::up();
  *outPoint = hit;
  if (outNormal) *outNormal = normal;
  return Ok;
}
