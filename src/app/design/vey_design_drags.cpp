// The 3D view's drags as the pointer moves: the camera drags, positions and
// models moved or turned, and the protocol every edit drag shares. An edit
// drag keeps one undo step: its first move applies a zero change and notes
// the table's undo depth; each later move undoes the step before it and
// applies the total change from the press, so a drag never piles up steps
// and ends exactly where the pointer is.
#include <cmath>
#include <optional>

#include "app/design/vey_design_drags.h"
#include "app/design/vey_design_view.h"
#include "app/show/overlay/vey_rotation_widget.h"
#include "app/show/vey_app_api.h"
#include "app/show/vey_edit_session_api.h"
#include "app/show/vey_show.h"
#include "app/show/vey_table_templates.h"
#include "k/table/k_row_store_api.h"
#include "k/table/k_table.h"
#include "u/base/u_base.h"
#include "u/value/u_symbols.h"

namespace {

// The orbit's pan falls back to a dolly above this pitch.
constexpr double kHighestPanPitch = 60;

Vey_editSessionApi* sessionOf(Vey_show* show, int kind) { return show ? show->tables().session(kind) : nullptr; }

// The list stays the show's. The position drag asks for it again on every pointer move instead of
// keeping the pointer, and null means there are no models to work with.
const std::vector<Vey_representedModel*>* representedModelsOf(Vey_show* show) {
  const std::vector<Vey_representedModel*>* models = nullptr;
  int generation = 0;
  if (!show || show->representedModels(&models, &generation) != Ok) return nullptr;
  return models;
}

}  // namespace

Vey_designDrags::Vey_designDrags(Vey_designView& view, Vey_appApi* app, Vey_show* show)
    : view_(view), app_(app), show_(show) {}

// Assigns the state directly, without the view refresh that enterDragState() brings, and leaves
// the drag record as it is.
void Vey_designDrags::setDrag(int32_t state, double pressX, double pressY, double currentX, double currentY,
                              int32_t positionSid) {
  dragState_ = state;
  dragPress_[0] = pressX, dragPress_[1] = pressY;
  dragCurrent_[0] = currentX, dragCurrent_[1] = currentY;
  dragPositionSid_ = positionSid;
}

K_table* Vey_designDrags::tableOf(int kind) { return view_.tableOf(kind); }

void Vey_designDrags::playSound(U_symbol* sound) { view_.playSound(sound); }

void Vey_designDrags::requestRedraw() { view_.requestRedraw(); }

Vey_viewPick Vey_designDrags::pickAt(const double* point, const double* canvasSize, int32_t exclude,
                                     bool skipWhilePlaying) {
  return view_.picking().pickAt(point, canvasSize, exclude, skipWhilePlaying);
}

Vey_cameraController* Vey_designDrags::camera() { return view_.camera(); }

U_fori Vey_designDrags::frameOri() const { return view_.frameOri(); }

U_dvec3 Vey_designDrags::frameEyePoint() const { return view_.frameEyePoint(); }

// States 0 and 6 have no move step and fall to the default. Only the position drag and the
// selection rectangle take the modifiers.
void Vey_designDrags::dragMoveStep(const double* localPoint, const double* canvasSize, int32_t modifiers) {
  switch (dragState_) {
    case 1: updateViewDrag(localPoint, canvasSize); break;
    case 2: updatePositionDrag(localPoint, canvasSize, modifiers); break;
    case 3: updateModelDrag(localPoint, canvasSize); break;
    case 4: updateEffectPositionDrag(localPoint, canvasSize); break;
    case 5: updateEffectAngleDrag(localPoint, canvasSize); break;
    case 7: updateSelectionRectangle(localPoint, canvasSize, modifiers); break;
    default: break;
  }
}

// Resetting the progress clears turnStarted, so the next turn measures its own start angle instead
// of reusing this one's. The hover is refreshed last, once the state is 0 again.
void Vey_designDrags::endDragNow(const double* localPoint, const double* canvasSize) {
  editDrag_.end();
  dragProgress_ = DragProgress();
  enterDragState(0);
  view_.hover().updateHover(localPoint, canvasSize, false);
}

void Vey_designDrags::duplicateForDrag(int kind) {
  Vey_editSessionApi* session = sessionOf(show_, kind);
  if (!session) return;
  if (kind == Vey_tables::KindPositions) session->duplicatePositionsViaClipboard(true, false);
  else session->duplicateSelectedRows(true, nullptr, nullptr, false, false, false);
  playSound(S::operation.get());
}

// True means the drag goes on, which includes a press that hasn't yet moved far enough to start.
// False means endDragNow() has already run or there is no row store, and the caller must leave the
// drag alone.
bool Vey_designDrags::editDragStep(K_table* table, bool* started, bool copyFirst, int32_t* undoCount,
                                   const double* pressPoint, const double* localPoint, const double* canvasSize,
                                   const std::function<int(bool zero)>& change) {
  K_rowStoreApi* store = table ? table->rowStore() : nullptr;
  if (!store) return false;
  // The start: a pointer still near the press inside the canvas is no drag.
  if (!*started) {
    const double d = std::hypot(localPoint[0] - pressPoint[0], localPoint[1] - pressPoint[1]);
    // The distance here is a straight line, and exactly the start distance is still no drag.
    // Leaving the canvas starts it however short the way.
    if (insideCanvas(localPoint, canvasSize) && d <= kViewDragStartDistance) return true;
    // The copies are made before editDrag_.begin(), so they lie outside the step that each move
    // undoes. Made inside it, they would vanish at the next move.
    if (copyFirst)
      duplicateForDrag(dragState_ == 2   ? Vey_tables::KindPositions
                       : dragState_ == 3 ? Vey_tables::KindModels
                                         : Vey_tables::KindScript);
    *started = true;
    editDrag_.begin(table);
    // The zero change gives the first real move a step to replace. Control then runs on into the
    // move below, so the pointer's offset is applied in this same call.
    if (editDrag_.step([&] { return change(true); }) != Ok) {
      endDragNow(localPoint, canvasSize);
      return false;
    }
    *undoCount = store->numUndoSteps();
  }
  // The move: someone else's change in between ends the drag, leaving the
  // last applied step; else the total from the press replaces it.
  if (store->numUndoSteps() != *undoCount) {
    // The depth was noted after the drag's own last step, so any difference comes from elsewhere.
    // If it was 7 and an undo made it 6, replacing the top step now would undo a change that isn't
    // the drag's.
    endDragNow(localPoint, canvasSize);
    return false;
  }
  // Outside the canvas the total is zero, so the rows return to where they were at the press while
  // the drag stays alive. Coming back inside applies the full offset again.
  const bool zero = !insideCanvas(localPoint, canvasSize);
  if (editDrag_.step([&] { return change(zero); }) != Ok) {
    endDragNow(localPoint, canvasSize);
    return false;
  }
  *undoCount = store->numUndoSteps();
  return true;
}

// ---- State 1: the camera -------------------------------------------------------------------

void Vey_designDrags::updateViewDrag(const double* localPoint, const double* canvasSize) {
  Vey_viewDragRecord::Camera& r = drag_.camera;
  const double* press = r.localPressPoint;
  // 1. The drag starts once the pointer left the canvas or went 2.5 points.
  bool startedNow = false;
  if (!r.moved) {
    // Each axis is tested by itself, unlike the edit drags. With a start distance of 2.5, a move
    // of 2 right and 2 down doesn't start a camera drag, though it is about 2.8 points long and
    // would start an edit drag.
    if (insideCanvas(localPoint, canvasSize) && std::fabs(localPoint[0] - press[0]) < kViewDragStartDistance &&
        std::fabs(localPoint[1] - press[1]) < kViewDragStartDistance)
      return;
    r.moved = startedNow = true;
    view_.buttons().clearSelectedPreset();
    view_.overlays().flashLabels().clear();
  }
  // 2. The pointer's move in canvas heights.
  const double height = canvasSize[1] > 0 ? canvasSize[1] : r.start.canvasSize.y;
  // Written as a negation so that a NaN height is refused along with zero, before the divisions
  // below.
  if (!(height > 0)) return;
  // Both axes are divided by the height, so the same pointer movement gives the same amount either
  // way: 60 points on a canvas 600 high are 0.1.
  const double dx = (localPoint[0] - press[0]) / height, dy = (localPoint[1] - press[1]) / height;
  // Runs before the motion is worked out, and may itself lift the camera's target and request a
  // redraw.
  view_.designCamera().keepTargetAboveSurface();
  // 3. The motion of the drag's kind.
  switch (r.kind) {
    case 4:
      // The walk starts from the eye and target of the press on every move, so dy is the whole way
      // and nothing accumulates. A dy of 0.1 makes a ground walk try half the way to the grabbed
      // point, as walk() steps by five times the amount. A refused walk leaves the camera where it
      // is.
      view_.designCamera().walk(r.start.startEye, r.start.pivot, r.start.startTarget, dy, r.start.onObject);
      break;
    case 1: orbitDrag(dx, dy); break;
    case 3:
      // The pitch is read on each move, so a running pan can turn into a dolly. At exactly 60 it
      // still pans.
      if (camera()->pitch() <= kHighestPanPitch) {
        panDrag(dx, dy, localPoint);
        break;
      }
      [[fallthrough]];
    default: dollyDrag(dy, localPoint); break;
  }
  // 4.
  if (startedNow) requestRedraw();
}

// ---- State 2: positions ---------------------------------------------------------------------

void Vey_designDrags::updatePositionDrag(const double* localPoint, const double* canvasSize, int32_t modifiers) {
  Vey_viewDragRecord::Position& r = drag_.position;
  Vey_editSessionApi* session = sessionOf(show_, Vey_tables::KindPositions);
  if (!session) return;
  // Set before the start distance is checked, so positionSid() and rotates() already describe the
  // pressed position while the pointer rests.
  dragPositionSid_ = r.sid;
  dragRotates_ = r.rotate ? 1 : 0;
  const int32_t hoveredBefore = view_.hover().hoveredModel();
  // Cleared so that only a model hovered during this step counts. The value from before is
  // compared after the step, which keeps the hover sounds to real changes.
  view_.hover().setHoveredModel(-1);
  const std::vector<Vey_representedModel*>* models = representedModelsOf(show_);
  // Without a show, positions stick to the terrain alone, as when the setting is off.
  const bool terrainOnly = !(show_ && show_->settings().perShowSettingFlag(S::positionsMoveStickingToModels.get()));
  // The camera values are read once, so the zero change and the real one of a starting drag see
  // the same view.
  const U_dvec3 eye = frameEyePoint();
  const U_fori orientation = frameOri();
  const double fov = camera()->fieldOfView();

  // The changes capture locals by reference and are valid only during this call. editDragStep()
  // runs them before it returns.
  std::function<int(bool)> change;
  if (r.vertical) {
    // Up and down by the pointer's vertical movement.
    change = [&](bool zero) {
      // Stays zero for the zero change. verticalOrPanOffset() answers a moved point, so the start
      // point is subtracted to leave the offset.
      U_dvec3 offset;
      if (!zero)
        offset = verticalOrPanOffset(r.positionPoint, localPoint[0] - r.localPressPoint[0],
                                     localPoint[1] - r.localPressPoint[1], true) -
                 r.positionPoint;
      return session->viewEdits().moveSelectedPositionsBy(offset, true, false, terrainOnly, models);
    };
  } else if (r.rotate) {
    // Turning on the widget's rings: the angle under the pointer against
    // the one under the press, snapped by the ring it is on.
    double heading = r.angles[0], pitch = r.angles[1], roll = r.angles[2];
    const int32_t kind = r.rotateAxis;
    // A position standing on a model turns in the model's frame, as its
    // widget is drawn: its row's coordinates and angles are the model's.
    const Vey_representedModel* target = models && r.modelIndex >= 0 && size_t(r.modelIndex) < models->size()
                                             ? (*models)[size_t(r.modelIndex)]
                                             : nullptr;
    // The turn is applied in the model's frame only in this mode and with a model found. Otherwise
    // the model arguments below are neutral ones.
    const bool inModelFrame = target && view_.modes().specialInteractionMode() == 8;
    U_fori frame = U_fori::identity();
    double current = 0;
    // Works on copies of the angles. Those in the record stay as they were at the press, because
    // snapping and the turn itself start from them.
    Vey_rotationWidget::widgetFrame(&heading, &pitch, &roll, &frame, &current, r.positionOrientation, kind,
                                    target ? target->rotation : U_fori::identity(), heading, pitch, roll);
    Vey_rotationWidget::HitInput hit;
    hit.centre = r.positionPoint;
    if (kind <= 1) {
      U_dvec3 up;
      U_math::rotateByQuaternion(U_dvec3::unitY(), frame, up);
      // The centre is raised along the frame's own up axis, by 0.125 for a marker of size 2.
      hit.centre = hit.centre + up * (0.0625 * r.markerSize);
    }
    hit.axisKind = kind;
    hit.heading = heading, hit.pitch = pitch;
    hit.frame = frame;
    hit.eye = eye;
    hit.orientation = orientation;
    hit.fieldOfView = fov;
    hit.canvas[0] = canvasSize[0], hit.canvas[1] = canvasSize[1];
    hit.planeOffset = 0.0125 * r.markerSize;
    hit.idle = false;
    hit.size = r.markerSize;
    // Measured once per drag, using the press point as the cursor, and so before the cursor is set
    // to the pointer below. The widget's current angle is put in first as the start value.
    if (!dragProgress_.turnStarted) {
      hit.cursor[0] = r.localPressPoint[0], hit.cursor[1] = r.localPressPoint[1];
      int zone = 0;
      dragProgress_.turnStartAngle = current;
      Vey_rotationWidget::ringHit(&dragProgress_.turnStartAngle, &zone, hit);
      dragProgress_.turnStarted = true;
    }
    hit.cursor[0] = localPoint[0], hit.cursor[1] = localPoint[1];
    dragProgress_.turnPointerSet = true;
    dragProgress_.turnPointer[0] = localPoint[0], dragProgress_.turnPointer[1] = localPoint[1];
    double angle = 0;
    int zone = 0;
    // A pointer that misses the rings keeps the turn applied last, so the position doesn't jump
    // back.
    double turn = dragProgress_.turnApplied;
    if (Vey_rotationWidget::ringHit(&angle, &zone, hit) == Ok) {
      const double start = dragProgress_.turnStartAngle;
      // Snapping works on the angle, and the turn is what remains after the start. If an angle of
      // 52 with a start of 10 snaps to 55, the turn is 45.
      turn = Vey_rotationWidget::snapAngle(angle, start, Vey_rotationWidget::snapStep(zone), kind, r.angles[0],
                                           r.angles[1], r.angles[2]) -
             start;
      dragProgress_.turnZone = zone;
    }
    // The turn is captured by value because the zero change of a starting drag resets turnApplied
    // before the real change runs.
    change = [&, turn, kind, target, inModelFrame](bool zero) {
      const double by = zero ? 0 : turn;
      // Ring kind 0 turns as mode 1, and the other kinds pass through unchanged.
      const int mode = kind == 0 ? 1 : kind;
      int status = session->viewEdits().rotateSelected(
          by, mode, r.angles[0], r.angles[2], r.positionPoint, U_dvec3::up(), false, true, terrainOnly, inModelFrame,
          inModelFrame ? target->modelRef : 0, inModelFrame ? target->point : U_dvec3(),
          inModelFrame ? target->rotation : U_fori::identity(), models);
      // A refused turn becomes a zero move, so the drag can go on with a step to replace instead
      // of ending.
      if (status != Ok) status = session->viewEdits().moveSelectedPositionsBy({}, false, false, terrainOnly, models);
      if (status == Ok) dragProgress_.turnApplied = by;
      return status;
    };
  } else {
    // Over the ground or the models (looking down) or on the upright plane
    // facing the camera; with Shift along one axis. A move that finds no
    // plane applies a zero move.
    const bool constrain = (modifiers & 1) != 0;
    // The index is checked against the list as it is now. The sid stays -1 when no model matches,
    // and the move then isn't made in a model's frame.
    const int32_t modelSid = models && r.modelIndex >= 0 && size_t(r.modelIndex) < models->size()
                                 ? (*models)[size_t(r.modelIndex)]->sid
                                 : -1;
    change = [&, constrain, modelSid](bool zero) {
      // Starting from failure sends the zero change straight to the zero move below, the same path
      // as a move that finds no plane.
      int status = 1;
      if (!zero)
        status = positionMoveStep(localPoint, canvasSize, eye, orientation, r.dragPlaneNormal, r.pressSurfacePoint,
                                  modelSid, constrain);
      if (status != Ok) status = session->viewEdits().moveSelectedPositionsBy({}, true, true, terrainOnly, models);
      return status;
    };
  }
  if (!editDragStep(session->table(), &r.moved, r.copyFirst, &r.undoCount, r.localPressPoint, localPoint, canvasSize,
                    change))
    return;
  if (view_.hover().hoveredModel() != hoveredBefore)
    playSound(view_.hover().hoveredModel() >= 0 ? S::hoverOn.get() : S::hoverOff.get());
  view_.overlays().refreshPositionLabels();
  requestRedraw();
}

// ---- State 3: models ------------------------------------------------------------------------

void Vey_designDrags::updateModelDrag(const double* localPoint, const double* canvasSize) {
  Vey_viewDragRecord::Model& r = drag_.model;
  Vey_editSessionApi* session = sessionOf(show_, Vey_tables::KindModels);
  if (!session) return;
  const U_dvec3 eye = frameEyePoint();
  const U_fori orientation = frameOri();
  const double fov = camera()->fieldOfView();
  std::function<int(bool)> change;
  if (r.rotate) {
    // One degree per point of horizontal movement, clockwise to the right.
    const double angle = -(localPoint[0] - r.localPressPoint[0]);
    // The angle is the total since the press, not the change since the last move: 30 points to the
    // right give -30 however many moves it took.
    change = [&, angle](bool zero) {
      int status = session->viewEdits().rotateSelected(zero ? 0 : angle, 0, std::nullopt, std::nullopt, r.modelPoint,
                                                       U_dvec3::up(), false, false, true, false, 0, {},
                                                       U_fori::identity(), nullptr);
      if (status != Ok) status = session->viewEdits().moveSelectedModelsBy({}, false, false);
      return status;
    };
  } else {
    change = [&](bool zero) {
      // The offset is cleared again when no ground point is found, so nothing a failed call wrote
      // is applied. The zero move still goes through and keeps the drag running.
      U_dvec3 offset;
      if (!zero && Vey_dragGeometry::groundPlaneOffset(offset, eye, orientation, fov, r.grabPoint, r.dragPlaneNormal,
                                                       {localPoint[0], localPoint[1]}, {canvasSize[0], canvasSize[1]},
                                                       false, 0, &r.grabPoint) != Ok)
        offset = {};
      return session->viewEdits().moveSelectedModelsBy(offset, true, true);
    };
  }
  // A drag that ended needs no redraw from here, since endDragNow() has already entered state 0.
  if (editDragStep(session->table(), &r.moved, r.copyFirst, &r.undoCount, r.localPressPoint, localPoint, canvasSize,
                   change))
    requestRedraw();
}
