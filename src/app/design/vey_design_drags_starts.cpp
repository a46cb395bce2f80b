// The drags a press in the 3D view starts: a position or a model moved or
// turned, the selection rectangle and the effect drags. Each start enters
// its drag state and records what the per-move steps and the release read:
// the press, the camera of the last frame and the grabbed thing as it was.
// Also the geometry the position and effect-angle drags run on each move:
// the plain position move and the angle picked on an effect's ring.
#include <cmath>
#include <vector>

#include "app/design/vey_design_drags.h"
#include "app/design/vey_design_view.h"
#include "app/show/vey_app_api.h"
#include "app/show/vey_edit_session_api.h"
#include "app/show/vey_represented_rows.h"
#include "app/show/vey_show.h"
#include "app/show/vey_table_templates.h"
#include "k/table/k_table.h"
#include "u/array/u_array.h"
#include "u/base/u_base.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

void copy2(double* to, const double* from) { to[0] = from[0], to[1] = from[1]; }

// The three numbers of a row's value (zeros where missing).
void threeNumbers(double* out, const U_val& value) {
  out[0] = out[1] = out[2] = 0;
  if (!value.isArray()) return;
  for (uint32_t i = 0; i < 3 && i < value.length(); ++i) value.getArrayZ()->valAtIndex(i).doublePermissive(&out[i]);
}

double rowNumber(const U_val& row, U_symbol* key) {
  double v = 0;
  if (row.isMap()) row.getMapZ()->doubleAtKeyPermissive(key, &v);
  return v;
}

bool projectsInto(glm::dvec2& out, double fieldOfView, const double* canvas, const U_dvec3& eye,
                  const U_fori& orientation, const U_dvec3& point) {
  return U_math::viewportPosFromPoint(out, fieldOfView, glm::dvec2(canvas[0], canvas[1]), eye, orientation, point) ==
             Ok &&
         out.x >= 0 && out.y >= 0 && out.x < canvas[0] && out.y < canvas[1];
}

U_dvec3 normalised(const U_dvec3& v, const U_dvec3& fallback) {
  const double n = v.length();
  return n > 1e-9 ? v / n : fallback;
}

// The frame whose y axis is the given up and whose z axis follows the
// forward direction laid into the plane across it.
U_fori frameAround(const U_dvec3& up, const U_dvec3& forward) {
  const U_dvec3 y = normalised(up, U_dvec3::up());
  U_dvec3 z = forward - y * forward.dot(y);
  z = normalised(z, std::fabs(y.x) < 0.9 ? normalised(U_dvec3::unitX().cross(y), U_dvec3::unitZ())
                                         : normalised(U_dvec3::unitZ().cross(y), U_dvec3::unitX()));
  const U_dvec3 x = y.cross(z);
  U_fori q;
  U_math::quaternionFromAxes(q, x, y, z);
  return q;
}

}  // namespace

// ---- Positions ---------------------------------------------------------------------------

void Vey_designDrags::beginPositionDrag(const double* pressPoint, const double* localPoint, const double* canvasSize,
                                        bool shiftHeld, const double* canvasOrigin, int32_t sid, bool rotate,
                                        bool copyFirst, bool vertical, int32_t rotateAxis) {
  (void)shiftHeld, (void)canvasOrigin;  // the cursor shape is the hover's
  // 1. The press and the position as they are.
  dragPositionSid_ = sid;
  dragRotates_ = rotate ? 1 : 0;
  enterDragState(2);
  DragRecord::Position& r = drag_.position;
  r = DragRecord::Position();
  r.handleIndex = 1;
  copy2(r.canvasSize, canvasSize);
  copy2(r.canvasPress, localPoint);
  copy2(r.pressPoint, pressPoint);
  copy2(r.localPressPoint, localPoint);
  r.copyFirst = copyFirst, r.vertical = vertical, r.rotate = rotate;
  r.sid = sid;
  r.rotateAxis = rotateAxis;
  r.startEye = frameEyePoint();
  r.startOrientation = frameOri();
  Vey_representedPosition* position = nullptr;
  int generation = 0;
  if (show_ && show_->representedPositionBySid(sid, &position, &generation) == Ok && position) {
    r.positionPoint = position->point;
    r.markerSize = position->size;
    r.positionOrientation = position->rotation;
    if (position->row.isMap()) threeNumbers(r.angles, position->row.getMapZ()->valAtKey(S::angle.get()));
  }
  // 3. The surface under the position, where it shows.
  const bool stick = show_ && show_->settings().perShowSettingFlag(S::positionsMoveStickingToModels.get());
  glm::dvec2 screen;
  if (position &&
      projectsInto(screen, camera()->fieldOfView(), canvasSize, r.startEye, r.startOrientation, r.positionPoint)) {
    const double at[2] = {screen.x, screen.y};
    U_dvec3 origin, direction, hit, normal;
    if (view_.picking().pickRay(&origin, &direction, at, canvasSize) == Ok) {
      int modelSid = -1, part = 0;
      if (stick && view_.picking().picks()->pickModel(&modelSid, &part, &hit, &normal, origin, direction) == Ok) {
        r.surfacePoint = hit;
      } else if (view_.picking().picks()->terrainHit(&hit, &normal, origin, direction) == Ok) {
        r.surfacePoint = hit;
        if (r.surfacePoint.y < -0.5) r.surfacePoint.y = -0.5;
      } else if (U_math::rayPlaneIntersection(hit, origin, direction, {0, -0.5, 0}, U_dvec3::up()) == 0) {
        r.surfacePoint = hit;
      }
    }
  }
  // 4. The surface under the pointer and the plane the position moves in.
  U_dvec3 pressSurface, pressNormal{0, 1, 0};
  if (view_.picking().pickGroundUnderCursor(&pressSurface, &pressNormal, localPoint, canvasSize, true, !stick) == Ok) {
    r.pressSurfacePoint = pressSurface;
    r.pressSurfaceNormal = pressNormal;
  }
  r.dragPlaneNormal = dragPlaneNormal(r.positionPoint);
  // 5. The model the position stands on.
  r.modelIndex = -1;
  int32_t modelRef = 0;
  if (position && position->row.isMap()) {
    const U_val ref = position->row.getMapZ()->valAtKey(S::modelRef.get());
    const std::vector<Vey_representedModel*>* models = nullptr;
    if (ref.isNumber() && ref.intPermissive(&modelRef) == Ok && show_->representedModels(&models, &generation) == Ok &&
        models)
      for (size_t i = 0; i < models->size(); ++i)
        if ((*models)[i]->modelRef == modelRef) r.modelIndex = int32_t(i);
  }
  // 6. An unselected position becomes the only selection.
  r.wasSelected = view_.positionSelected(sid);
  if (!r.wasSelected) {
    view_.setRowSelected(Vey_tables::KindPositions, sid, true, true);
    playSound(S::mouseDown.get());
  }
}

// ---- Models ------------------------------------------------------------------------------

void Vey_designDrags::beginModelDrag(const double* pressPoint, const double* localPoint, const double* canvasSize,
                                     bool shiftOrMode9, bool controlOrMode9, const U_dvec3& grabPoint,
                                     const double* canvasOrigin, int32_t sid) {
  (void)canvasSize, (void)canvasOrigin;
  const U_dvec3 normal = dragPlaneNormal(grabPoint);
  enterDragState(3);
  DragRecord::Model& r = drag_.model;
  r = DragRecord::Model();
  r.grabPoint = grabPoint;
  r.undoCount = 0;
  r.moved = false;
  copy2(r.pressPoint, pressPoint);
  copy2(r.localPressPoint, localPoint);
  r.copyFirst = controlOrMode9 && !shiftOrMode9;
  r.rotate = controlOrMode9 && shiftOrMode9;
  Vey_representedModel* model = nullptr;
  int generation = 0;
  if (show_ && show_->representedModelBySid(sid, &model, &generation) == Ok && model) r.modelPoint = model->point;
  r.sid = sid;
  r.startEye = frameEyePoint();
  r.startOrientation = frameOri();
  r.dragPlaneNormal = normal;
  r.wasSelected = view_.modelSelected(sid);
  if (!r.wasSelected) {
    view_.setRowSelected(Vey_tables::KindModels, sid, true, true);
    playSound(S::mouseDown.get());
  }
}

// ---- The selection rectangle -------------------------------------------------------------

void Vey_designDrags::beginSelectionRectangle(const double* localPoint, const double* canvasSize, bool addToSelection) {
  // 1. Models and songs let go; the effects unless the rectangle adds.
  int32_t unselected = 0;
  if (show_) {
    show_->tables().unselectAllModels();
    show_->tables().unselectAllSongs();
  }
  if (!addToSelection) {
    unselected = view_.selectedEventCount();
    if (K_table* script = tableOf(Vey_tables::KindScript)) {
      K_tableChangeScope scope(script);
      script->unselectAll();
    }
  }
  // 2. The rectangle, both corners at the press.
  enterDragState(7);
  DragRecord::Rectangle& r = drag_.rectangle;
  r = DragRecord::Rectangle();
  r.unselectedAtStart = unselected;
  r.startRotationWidgetSid = view_.rotationWidgetSid();
  r.addToSelection = addToSelection;
  copy2(r.canvasSize, canvasSize);
  r.drawn = false;
  copy2(r.anchor, localPoint);
  copy2(r.corner, localPoint);
  setDrag(7, localPoint[0], localPoint[1], localPoint[0], localPoint[1], -1);
  // 3. What was selected when the rectangle started.
  r.eventsAtStart = U_val::newMap();
  r.positionsAtStart = U_val::newMap();
  const std::vector<Vey_representedEvent*>* events = nullptr;
  const std::vector<Vey_representedPosition*>* positions = nullptr;
  int generation = 0;
  if (show_ && show_->representedEvents(&events, &generation) == Ok && events)
    for (const Vey_representedEvent* e : *events)
      if (e->selected) r.eventsAtStart.getMapZ()->setAtKey(int32_t(e->sid), U_val(true));
  if (show_ && show_->representedPositions(&positions, &generation) == Ok && positions)
    for (const Vey_representedPosition* p : *positions)
      if (p->selected) r.positionsAtStart.getMapZ()->setAtKey(int32_t(p->sid), U_val(true));
  r.eventsWorking = U_val::newMap();
  r.positionsWorking = U_val::newMap();
  for (U_mapIterator it = r.eventsAtStart.getMapZ()->begin(); !it.atEnd(); it.next())
    r.eventsWorking.getMapZ()->setAtKey(it.getKey(), it.getValue());
  for (U_mapIterator it = r.positionsAtStart.getMapZ()->begin(); !it.atEnd(); it.next())
    r.positionsWorking.getMapZ()->setAtKey(it.getKey(), it.getValue());
  // 4.
  requestRedraw();
}

// ---- Effects -----------------------------------------------------------------------------

int Vey_designDrags::loadEffectDragRecord(int32_t sid) {
  Vey_representedEvent* event = nullptr;
  int generation = 0;
  if (!show_ || show_->representedEventBySid(sid, &event, &generation) != Ok || !event) return 1;
  DragRecord::Effect& r = drag_.effect;
  r.sid = sid;
  r.createdPositionSid = -1;
  int32_t axis = 0;
  chooseRingAxis(r.angles, &axis, sid);
  r.ring.choice = axis;
  r.ring.pan = r.angles[0];
  r.ring.tilt = r.angles[1];
  r.ring.orientation = event->positionRotation;
  r.ring.point = event->positionPoint;
  r.launchPoint = event->positionPoint;
  // The hover label of the dragged effect shows the angle the ring turns.
  angleDragAxis_ = axis == 1 ? 0 : 1;
  return Ok;
}

int Vey_designDrags::chooseRingAxis(double* outAngles, int32_t* outAxis, int32_t sid) {
  Vey_representedEvent* event = nullptr;
  int generation = 0;
  if (!show_ || show_->representedEventBySid(sid, &event, &generation) != Ok || !event) return 1;
  outAngles[0] = rowNumber(event->row, S::pan.get());
  outAngles[1] = rowNumber(event->row, S::tilt.get());
  outAngles[2] = rowNumber(event->row, S::spin.get());
  *outAxis =
      Vey_dragGeometry::chooseRingAxis(frameEyePoint(), event->positionPoint, event->positionRotation, outAngles[0]);
  return Ok;
}

Vey_dragGeometry::EffectRing Vey_designDrags::effectDragRing(const Vey_representedEvent& event) const {
  // Every ring turns about the launch point, the burst height out: the
  // burst point lies on it. (A pan ring raised by the burst's height as
  // well stood twice as high as the burst, out of the picture seen from
  // above.)
  Vey_dragGeometry::EffectRing ring = drag_.effect.ring;
  ring.point = event.positionPoint;
  return ring;
}

void Vey_designDrags::angleFromRing(double* outChange, const double* angles, const double* pointer,
                                    const double* canvasSize) {
  outChange[0] = outChange[1] = 0;
  Vey_representedEvent* event = nullptr;
  int generation = 0;
  if (!show_ || show_->representedEventBySid(drag_.effect.sid, &event, &generation) != Ok || !event) return;
  // 1. The ring runs through the burst point: its radius is the burst
  // height.
  const double h = view_.trajectories().burstHeight(*event);
  const Vey_dragGeometry::EffectRing ring = effectDragRing(*event);
  // 2. The ring's samples on the screen.
  constexpr int32_t kSamples = 72;
  std::vector<glm::dvec2> projected(kSamples + 1);
  std::vector<bool> valid(kSamples + 1, false);
  double ringTilt = ring.tilt;
  const glm::dvec2 canvas(canvasSize[0], canvasSize[1]);
  for (int32_t i = 0; i <= kSamples; ++i) {
    U_dvec3 point;
    double pitch = 0;
    if (Vey_dragGeometry::effectRingPoint(point, pitch, i, kSamples, h, ring) != Ok) continue;
    ringTilt = pitch;
    valid[size_t(i)] = U_math::viewportPosFromPoint(projected[size_t(i)], camera()->fieldOfView(), canvas,
                                                    frameEyePoint(), frameOri(), point) == Ok;
  }
  // 3. and 4. The nearest segment's angle, as changes of pan and tilt.
  double angle = 0;
  if (!Vey_dragGeometry::ringAngleUnderPointer(angle, projected, valid, glm::dvec2(pointer[0], pointer[1]))) return;
  Vey_dragGeometry::angleChangeFromRing(outChange[0], outChange[1], ring.choice, angle, angles, ringTilt);
}

// ---- The plain position move ---------------------------------------------------------------

int Vey_designDrags::positionMoveStep(const double* pointer, const double* canvasSize, const U_dvec3& eye,
                                      const U_fori& orientation, const U_dvec3& planeNormal, const U_dvec3& startPoint,
                                      int32_t modelSid, bool constrain) {
  Vey_editSessionApi* session = show_ ? show_->tables().session(Vey_tables::KindPositions) : nullptr;
  if (!session) return 1;
  // 1. What lies under the pointer: the ground, and models only when the
  // positions stick to them.
  const bool stick = show_->settings().perShowSettingFlag(S::positionsMoveStickingToModels.get());
  const int32_t exclude = Vey_viewPick::kNoPositions | Vey_viewPick::kNoEffects | Vey_viewPick::kNoFigure |
                          (stick ? 0 : Vey_viewPick::kNoModels);
  const Vey_viewPick pick = pickAt(pointer, canvasSize, exclude, false);
  // 2. The camera, and how far the pointer went from the press.
  U_dvec3 right, up, forward;
  U_math::axesFromQuaternion(orientation, right, up, forward);
  double heading = 0, pitch = 0, roll = 0;
  U_math::hprDegreesFromQuaternion(orientation, heading, pitch, roll);
  const double* press = drag_.position.canvasPress;
  const bool movedFar = std::hypot(pointer[0] - press[0], pointer[1] - press[1]) >= 4;
  Vey_representedModel* model = nullptr;
  int generation = 0;
  if (modelSid != -1) show_->representedModelBySid(modelSid, &model, &generation);
  const std::vector<Vey_representedModel*>* models = nullptr;
  show_->representedModels(&models, &generation);
  // 3. Onto a model's surface (or back onto the ground of the model's site).
  const bool onModel = pick.kind == Vey_viewPick::Model;
  const bool backToGround =
      pick.kind == Vey_viewPick::Ground && !movedFar && pitch < 0 && modelSid != -1 && model != nullptr;
  if (onModel || backToGround) {
    Vey_representedModel* target = nullptr;
    if (onModel) {
      view_.hover().setHoveredModel(pick.sid);
      show_->representedModelBySid(pick.sid, &target, &generation);
    }
    const U_fori grab = frameAround(U_dvec3::up(), forward);
    const U_fori targetRotation = target ? target->rotation : U_fori::identity();
    U_dvec3 modelForward;
    U_math::rotateByQuaternion(U_dvec3::unitZ(), targetRotation, modelForward);
    const U_fori drop = frameAround(pick.hitNormal, modelForward);
    return session->viewEdits().dropSelectedPositionsOnSurface(startPoint, pick.hitPoint, grab, drop,
                                                               target ? target->point : U_dvec3(), targetRotation,
                                                               target ? target->modelRef : 0, pick.hitNormal);
  }
  // 4. Over the ground, or on the upright plane when the camera looks level.
  U_dvec3 offset;
  const bool inside = insideCanvas(pointer, canvasSize);
  if (inside) {
    const glm::dvec2 at(pointer[0], pointer[1]), canvas(canvasSize[0], canvasSize[1]);
    int status = 0;
    if (pitch >= 0)
      status = Vey_dragGeometry::verticalPlaneOffset(offset, eye, orientation, camera()->fieldOfView(), startPoint, at,
                                                     canvas, true, constrain);
    else
      status = Vey_dragGeometry::groundPlaneOffset(offset, eye, orientation, camera()->fieldOfView(), startPoint,
                                                   planeNormal, at, canvas, constrain, positionSnapStep(), &startPoint);
    if (status != Ok) offset = U_dvec3();
  }
  // 5. A position on a model moves in the model's frame.
  if (model) U_math::rotateByQuaternion(offset, model->rotation.conjugate(), offset);
  // 6. One step of the positions session.
  return session->viewEdits().moveSelectedPositionsBy(offset, true, true, !stick, models);
}
