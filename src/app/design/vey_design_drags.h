// Vey_designDrags: the drags of the 3D site view. A press on the canvas
// starts one (a camera drag, a position or a model moved or turned, an
// effect moved to another position or turned on its angle ring, the
// selection rectangle, a terrain press), its moves step it and its release
// ends it. The drag owns its state and record; what it reads or changes of
// the view (the last frame's camera, the hover, the tables' selections, the
// pick under the pointer) it reaches through the view that owns it. The
// starts are in vey_design_drags_starts.cpp, the camera drags and their
// geometry in _camera.cpp, the moves in vey_design_drags.cpp, _effects.cpp
// and _rectangle.cpp, the releases in _ends.cpp. UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <set>

#include "app/design/vey_design_view_drag_record.h"
#include "app/design/vey_view_picks.h"
#include "app/views/vey_undo_replace_drag.h"
#include "u/math/u_math.h"

class K_table;
class U_symbol;
class Vey_appApi;
class Vey_cameraController;
class Vey_designView;
class Vey_show;
struct Vey_representedEvent;

class Vey_designDrags {
 public:
  Vey_designDrags(Vey_designView& view, Vey_appApi* app, Vey_show* show);
  Vey_designDrags(const Vey_designDrags&) = delete;
  Vey_designDrags& operator=(const Vey_designDrags&) = delete;

  // ---- The running drag ------------------------------------------------------
  // 0 none, 1 the camera, 2 a position, 3 a model, 4 an effect to another
  // position, 5 an effect's angles, 6 a terrain press, 7 the selection
  // rectangle.
  int32_t state() const { return dragState_; }
  // Stores a new drag state (nothing when it is the current one) and
  // refreshes the view.
  void enterDragState(int32_t state);
  // A drag state with its press and current points (points of the
  // canvas) and, for a launch drag, the dragged position's sid.
  void setDrag(int32_t state, double pressX, double pressY, double currentX, double currentY, int32_t positionSid);
  // The drawn drag's press and current points, and the dragged position.
  const double* pressPoint() const { return dragPress_; }
  const double* currentPoint() const { return dragCurrent_; }
  int32_t positionSid() const { return dragPositionSid_; }
  // The position drag turns the position rather than moving it.
  bool rotates() const { return dragRotates_ != 0; }
  // The kind of a running view drag (drag state 1): 1 orbit, 3 pan.
  int32_t viewDragKind() const { return viewDragKind_; }
  void setViewDragKind(int32_t kind) { viewDragKind_ = kind; }
  // The axis of an effect-angle drag (1 the tilt, else the pan).
  int32_t angleDragAxis() const { return angleDragAxis_; }
  // The record the presses fill and the moves read.
  Vey_viewDragRecord& record() { return drag_; }

  // ---- Drag starts (vey_design_drags_starts.cpp) -------------------------------
  // Points are canvas points (the press point the document's); each start
  // enters its drag state and fills its part of the drag record.
  void beginPositionDrag(const double* pressPoint, const double* localPoint, const double* canvasSize, bool shiftHeld,
                         const double* canvasOrigin, int32_t sid, bool rotate, bool copyFirst, bool vertical,
                         int32_t rotateAxis);
  void beginModelDrag(const double* pressPoint, const double* localPoint, const double* canvasSize, bool shiftOrMode9,
                      bool controlOrMode9, const U_dvec3& grabPoint, const double* canvasOrigin, int32_t sid);
  void beginSelectionRectangle(const double* localPoint, const double* canvasSize, bool addToSelection);
  // The effect part of the record from the represented event: its angles,
  // its ring and its launch point. 1 when there is no such event.
  int loadEffectDragRecord(int32_t sid);
  // The ring an effect's angle drag turns it on (0 or 2 the tilt, 1 the
  // pan) and its pan, tilt and spin; 1 without such an event.
  int chooseRingAxis(double* outAngles, int32_t* outAxis, int32_t sid);
  // The angle changes (pan, tilt) that bring the dragged effect to the point
  // of its ring nearest the pointer; both 0 when no ring segment shows.
  void angleFromRing(double* outChange, const double* angles, const double* pointer, const double* canvasSize);
  // The ring of the dragged effect as the pointer follows it and its guide
  // circle shows it, about the event's launch point.
  Vey_dragGeometry::EffectRing effectDragRing(const Vey_representedEvent& event) const;
  // The plain move of the selected positions by the pointer (drag plane
  // through the start point; the model's frame when modelSid is not -1):
  // the positions session's answer, 1 when there was nothing to do.
  int positionMoveStep(const double* pointer, const double* canvasSize, const U_dvec3& eye, const U_fori& orientation,
                       const U_dvec3& dragPlaneNormal, const U_dvec3& startPoint, int32_t modelSid, bool constrain);

  // ---- Camera drags and drag geometry (vey_design_drags_camera.cpp) ---------
  using DragRecord = Vey_viewDragRecord;
  const DragRecord& dragRecord() const { return drag_; }
  // Starts a camera drag (state 1) of the kind (1 orbit, 2 dolly, 3 pan, 4
  // walk) from the camera as it is: points are canvas points, the pivot is
  // the picked point under the press (onObject false: nothing picked).
  void beginViewDrag(const U_dvec3& pivot, const double* pressPoint, const double* localPoint, const double* canvasSize,
                     int32_t kind, bool onObject);
  // The camera motions, from the record of the press: dx and dy are the
  // pointer's move since the press over the canvas height.
  void orbitDrag(double dx, double dy);
  void panDrag(double dx, double dy, const double* localPoint);
  void dollyDrag(double dy, const double* localPoint);
  // The plane normals of a drag for the last frame's eye.
  U_dvec3 dragPlaneNormal(const U_dvec3& point);
  U_dvec3 panPlaneNormal(const U_fori& orientation);
  // Metres of the per-show positionSnapToResolution; 0: no snapping.
  double positionSnapStep();
  // A point moved by a pointer movement (points) with the camera's axes.
  U_dvec3 verticalOrPanOffset(const U_dvec3& point, double moveX, double moveY, bool vertical);

  // ---- Drag moves and ends (vey_design_drags.cpp) ---------------
  // The per-move step of drag states 1 to 5 and 7, with the pointer's canvas
  // point, the canvas size and the event's modifier bits.
  void dragMoveStep(const double* localPoint, const double* canvasSize, int32_t modifiers);
  // The release work of drag states 1 to 5 and 7 (the drag's end); the
  // caller then returns the view to state 0.
  void dragReleaseStep(const double* localPoint, int32_t modifiers);
  // Each state's move step. The edit drags (2 to 5) start once the pointer
  // is 2.5 points from the press (or leaves the canvas) and keep the whole
  // drag as one undo step of their table: each move undoes the step before
  // it and applies the total from the press. A drag whose table changed
  // otherwise, or whose undo failed, ends.
  void updateViewDrag(const double* localPoint, const double* canvasSize);
  void updatePositionDrag(const double* localPoint, const double* canvasSize, int32_t modifiers);
  void updateModelDrag(const double* localPoint, const double* canvasSize);
  void updateEffectPositionDrag(const double* localPoint, const double* canvasSize);
  void updateEffectAngleDrag(const double* localPoint, const double* canvasSize);
  void updateSelectionRectangle(const double* localPoint, const double* canvasSize, int32_t modifiers);
  // The ends of a release (vey_design_drags_ends.cpp): a drag that
  // moved folds a duplication into its own undo step; one that did not is
  // a click that narrows the selection to the pressed row.
  void endEffectPositionDrag();
  void endEffectAngleDrag();
  void endItemDrag(int32_t state);
  void endViewDrag(const double* localPoint, bool shift);
  void endSelectionRectangle();
  // The effect position drag gives the positions the selection they had
  // when it started.
  void restoreKeptPositionSelection();
  // A drag ends early: state 0, the application's pointer drag let go, the
  // cursor and hover refreshed at the point.
  void endDragNow(const double* localPoint, const double* canvasSize);
  // What the moves of the running drag keep beside its record.
  struct DragProgress {
    // The position drag's turn: the ring angle under the press, the snapped
    // turn applied last, and the ring the pointer is on (0 none).
    bool turnStarted = false;
    double turnStartAngle = 0;
    double turnApplied = 0;
    int32_t turnZone = 0;
    // Where the pointer turning the widget was last (canvas points).
    bool turnPointerSet = false;
    double turnPointer[2] = {0, 0};
    // The effect-angle drag's offset applied last (pan, tilt).
    double angleApplied[2] = {0, 0};
    // The rectangle's positions and effects of its last move.
    std::set<int32_t> rectanglePositions, rectangleEffects;
    // The effect position drag: the positions selected when it started,
    // which every move gives back (a new position arrives selected).
    bool positionsKept = false;
    std::set<int32_t> keptPositions;
  };
  const DragProgress& dragProgress() const { return dragProgress_; }
  // For tests: the record as a press would fill it.
  DragRecord& dragRecordForTest() { return drag_; }
  void enterDragStateForTest(int32_t state) { enterDragState(state); }

 private:
  // The view's services the drags use.
  K_table* tableOf(int kind);
  void playSound(U_symbol* sound);
  void requestRedraw();
  Vey_viewPick pickAt(const double* point, const double* canvasSize, int32_t exclude, bool skipWhilePlaying);
  Vey_cameraController* camera();
  U_fori frameOri() const;
  U_dvec3 frameEyePoint() const;
  // The edit drag's start and move rules on the table: the change runs with
  // the total offset (zero at the start). false when the drag ended.
  bool editDragStep(K_table* table, bool* started, bool copyFirst, int32_t* undoCount, const double* pressPoint,
                    const double* localPoint, const double* canvasSize, const std::function<int(bool zero)>& change);
  // The selected rows of the session's table duplicated (positions through
  // the clipboard), with the sound operation.
  void duplicateForDrag(int kind);

  Vey_designView& view_;
  Vey_appApi* app_;
  Vey_show* show_;
  Vey_undoReplaceDrag editDrag_;
  DragProgress dragProgress_;
  int32_t dragState_ = 0;
  // The drag record's press and current points and dragged position.
  double dragPress_[2] = {0, 0};
  double dragCurrent_[2] = {0, 0};
  int32_t dragPositionSid_ = -1;
  DragRecord drag_;
  // The drag's rotate flag during a position drag.
  uint8_t dragRotates_ = 0;
  int32_t viewDragKind_ = 0;
  int32_t angleDragAxis_ = 0;
};
