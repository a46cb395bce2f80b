// Vey_viewEditsApi: the edits the timeline, the layout map and the design
// view make by dragging the selected rows of one edit session, each one undo
// step computed from the stored rows, so that a view can undo and reapply a
// whole gesture on every pointer move. The session hands them out
// (Vey_editSessionApi::viewEdits); its geometry editor (app/session) answers
// them, and these bodies, which answer 1 changing nothing, stand for a
// session without them.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <vector>

#include "u/math/u_math.h"

class U_array;
class U_symbol;
struct Vey_representedModel;

class Vey_viewEditsApi {
 public:
  // The timeline's drags: the value at the key of every selected row moves
  // by delta (never below 0), snapped when asked.
  virtual int offsetSelectedTimes(int64_t /*delta*/, U_symbol* /*key*/, bool /*alignToSnapToFps*/) { return 1; }
  // Songs: the crop's end (or start) and the fades move by the offset,
  // within the limit.
  virtual int dragSelectedCrop(int32_t /*offset*/, bool /*endHandle*/, U_symbol* /*startKey*/, U_symbol* /*endKey*/,
                               U_symbol* /*startTimeKey*/, int32_t /*limit*/) {
    return 1;
  }
  virtual int dragSelectedFade(int32_t /*offset*/, bool /*outHandle*/, U_symbol* /*inKey*/, U_symbol* /*outKey*/,
                               int32_t /*limit*/) {
    return 1;
  }
  // Script, after the selected events moved by the offset: removes the
  // part-less events that a moved moment now covers (and the moved part-less
  // events that landed on an effect) as one undo step; removed gets those
  // rows, count their number.
  virtual int removeEventsOverwrittenByMove(U_array* /*removed*/, int32_t* /*count*/,
                                            const std::set<int32_t>& /*movedTimes*/,
                                            const std::set<int32_t>& /*extraTimes*/, int32_t /*offset*/) {
    return 1;
  }
  // The layout map's drags (the session's own, app/session): the selected
  // rows' coordinates move by the offset, turn about the pivot, or their
  // rackAngle components move by the increments; 1 changing nothing when
  // nothing is selected or a value is not finite.
  virtual int translateSelectedBy(const U_dvec3& /*offset*/, bool /*round*/) { return 1; }
  virtual int rotateSelectedAboutPivot(double /*angle*/, const U_dvec3& /*pivot*/, const U_dvec3& /*axis*/,
                                       bool /*roundCoordinates*/, bool /*roundAngles*/) {
    return 1;
  }
  virtual int rotateSelectedRackAngles(double /*heading*/, double /*pitch*/, double /*roll*/, bool /*snap*/) {
    return 1;
  }
  // The design view's drags (the session's own, app/session): the selected
  // positions or models move by the offset, turn about the pivot or land
  // rigidly on a surface, as one undo step each. 1 changing nothing when
  // nothing is selected or a value is not finite.
  virtual int moveSelectedPositionsBy(const U_dvec3& /*offset*/, bool /*keepAboveGround*/, bool /*followGround*/,
                                      bool /*terrainOnly*/, const std::vector<Vey_representedModel*>* /*models*/) {
    return 1;
  }
  virtual int dropSelectedPositionsOnSurface(const U_dvec3& /*grabPoint*/, const U_dvec3& /*dropPoint*/,
                                             const U_fori& /*grabRotation*/, const U_fori& /*dropRotation*/,
                                             const U_dvec3& /*targetTranslation*/, const U_fori& /*targetRotation*/,
                                             int32_t /*targetModelRef*/, const U_dvec3& /*surfaceNormal*/) {
    return 1;
  }
  virtual int moveSelectedModelsBy(const U_dvec3& /*offset*/, bool /*keepAboveGround*/, bool /*followGround*/) {
    return 1;
  }
  virtual int rotateSelected(double /*angle*/, int /*mode*/, std::optional<double> /*gizmoHeading*/,
                             std::optional<double> /*gizmoRoll*/, const U_dvec3& /*pivot*/, const U_dvec3& /*axis*/,
                             bool /*keepAboveGround*/, bool /*followGround*/, bool /*terrainOnly*/,
                             bool /*inModelFrame*/, int32_t /*modelRef*/, const U_dvec3& /*modelTranslation*/,
                             const U_fori& /*modelRotation*/, const std::vector<Vey_representedModel*>* /*models*/) {
    return 1;
  }
  // Script: the selected events' pan, tilt and spin move by the offset's x,
  // y and z degrees, as one undo step (the design view's angle drag turns
  // pan and tilt with a spin offset of 0).
  virtual int offsetSelectedPanTiltSpin(const U_dvec3& /*offset*/) { return 1; }
  // Script: the selected events take the position name, as one undo step;
  // 1 changing nothing for a null name or no selected event.
  virtual int setPositionOfSelected(U_symbol* /*name*/) { return 1; }
  // Script: every selected event keeps the position it has, as one undo
  // step (the position drag's change when the pointer rests); 1 with no
  // selected event.
  virtual int keepPositionsOfSelected() { return 1; }
  // Script: the session leaves its innermost edit group (plays collapse).
  virtual int popEditGroup() { return 1; }
  // Every row (selected or not) less than the radius from (x, z)
  // horizontally takes the ground's height there, as one undo step; with
  // skipRowsOnModels the rows on models stay. 1 when no row is near (no
  // step then).
  virtual int reseatOnGroundNear(double /*x*/, double /*z*/, double /*radius*/, bool /*skipRowsOnModels*/) { return 1; }

  virtual ~Vey_viewEditsApi() = default;
};
