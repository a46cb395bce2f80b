// Vey_sessionGeometry: the geometry edits the views make of a session's
// rows (moves, turns, drops on surfaces, reseating on the ground), the
// layout, aiming and timeline drags, and new position rows near a point.
// It answers the views' drag edits (Vey_viewEditsApi) the session hands
// out, passing the timeline's time drag to the timing editor and the end of
// an edit group to the chains editor.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <vector>

#include "app/show/vey_view_edits_api.h"
#include "u/math/u_math.h"
#include "u/value/u_val.h"

class K_table;
class U_array;
class U_map;
class Vey_sessionCore;
struct Vey_representedModel;

class Vey_sessionGeometry : public Vey_viewEditsApi {
 public:
  explicit Vey_sessionGeometry(Vey_sessionCore& core) : core_(core) {}
  Vey_sessionGeometry(const Vey_sessionGeometry&) = delete;
  Vey_sessionGeometry& operator=(const Vey_sessionGeometry&) = delete;

  // count new position rows near the point (avoiding the other positions
  // when asked), named with at least digits digits.
  U_val newPositionRows(int count, int digits, const U_dvec3& point, bool avoidOthers);

  // ---- New positions (vey_session_new_positions.cpp) ---------------------------------
  // count rows as newPositionRow makes them one after the other, each
  // counting the ones before (and assignedBefore) as assigned. Undefined for
  // another kind, a count below 1 or a name that cannot be made.
  U_val newPositionRowsNear(int count, int width, const U_dvec3& point, bool smallSite, U_array* models, bool behind,
                            bool avoidTaken, U_array* assignedBefore);

  // ---- Geometry edits of the design view (vey_session_geometry.cpp) -------------------
  // Each works on the selected rows from their stored values alone and
  // writes one undo step (one setRowsProps, nothing selected), so a view
  // can undo and reapply a whole gesture on every pointer move. Points are
  // rounded to hundredths unless said otherwise. 1, writing nothing, when
  // nothing is selected or an offset, angle, pivot or axis is not finite;
  // a surface query that fails (or answers a height that is not finite)
  // leaves the value it would have set.
  // Models table: a row within 1 of the terrain slides along it when
  // followGround is set and dy is 0; else keepAboveGround stops it at the
  // terrain.
  int moveSelectedModelsBy(const U_dvec3& offset, bool keepAboveGround, bool followGround) override;
  // Positions table: the same over the surface (the terrain alone, or the
  // higher of it and the models given); rows follow it for a dy of 0 or
  // below; a row on a model moves by the plain offset in its frame.
  int moveSelectedPositionsBy(const U_dvec3& offset, bool keepAboveGround, bool followGround, bool terrainOnly,
                              const std::vector<Vey_representedModel*>* models) override;
  // Turns the rows about the pivot: mode 0 by the angle about the axis, 1
  // heading, 2 pitch about the gizmo's own axis, 3 roll (modes 1 to 3 need
  // the gizmo's heading, 2 its roll too). In model frame, only the rows on
  // that model (or, for modelRef 0, the rows on no model) turn, and the
  // rotation is the model's. 1 also when no row qualified.
  int rotateSelected(double angle, int mode, std::optional<double> gizmoHeading, std::optional<double> gizmoRoll,
                     const U_dvec3& pivot, const U_dvec3& axis, bool keepAboveGround, bool followGround,
                     bool terrainOnly, bool inModelFrame, int32_t modelRef, const U_dvec3& modelTranslation,
                     const U_fori& modelRotation, const std::vector<Vey_representedModel*>* models) override;
  // The positions move rigidly with the grab pose carried to the drop pose
  // and land on the target: the site (modelRef 0, terrain heights) or an
  // upward face of the target model, whose frame they are then stored in.
  int dropSelectedPositionsOnSurface(const U_dvec3& grabPoint, const U_dvec3& dropPoint, const U_fori& grabRotation,
                                     const U_fori& dropRotation, const U_dvec3& targetTranslation,
                                     const U_fori& targetRotation, int32_t targetModelRef,
                                     const U_dvec3& surfaceNormal) override;
  // Every row (selected or not) less than the radius from (x, z)
  // horizontally takes the terrain height there (not rounded); with
  // skipRowsOnModels the rows on models stay. 1 when no row is near.
  int reseatOnGroundNear(double x, double z, double radius, bool skipRowsOnModels) override;

  // ---- Layout, aiming and timeline drags (vey_session_drag_edits.cpp) ----------------
  // Same rules as the geometry edits above.
  int translateSelectedBy(const U_dvec3& offset, bool round) override;
  int rotateSelectedAboutPivot(double angle, const U_dvec3& pivot, const U_dvec3& axis, bool roundCoordinates,
                               bool roundAngles) override;
  // rackAngle components with a non-zero increment move and wrap into
  // [-180, 180); snap rounds all three to whole degrees.
  int rotateSelectedRackAngles(double heading, double pitch, double roll, bool snap) override;
  // (pan, tilt, spin) + offset, a turned angle wrapped into [-180, 180),
  // to hundredths; a 0 is stored as undefined.
  int offsetSelectedPanTiltSpin(const U_dvec3& offset) override;
  // 1 for a null name.
  // Every selected event (shown or not) keeps its own position, as one undo
  // step: the zero change of the design view's effect-position drag. 1 with
  // nothing selected.
  int keepPositionsOfSelected() override;
  int setPositionOfSelected(U_symbol* name) override;
  // Songs: the crop's end (or its start, keeping the song in place on the
  // timeline and never before time 0) moves by the offset, within the limit.
  int dragSelectedCrop(int32_t offset, bool endHandle, U_symbol* startKey, U_symbol* endKey, U_symbol* startTimeKey,
                       int32_t limit) override;
  // Songs: the fade-in grows with the offset, the fade-out shrinks.
  int dragSelectedFade(int32_t offset, bool outHandle, U_symbol* inKey, U_symbol* outKey, int32_t limit) override;
  // Script, after the timeline moved the selected events by the offset:
  // removes the empty events a moved event landed on, and the moved empty
  // events that landed on an effect, as one undo step; removed gets those
  // rows, count their number. Always 0.
  int removeEventsOverwrittenByMove(U_array* removed, int32_t* count, const std::set<int32_t>& movedTimes,
                                    const std::set<int32_t>& extraTimes, int32_t offset) override;
  // The timeline's time drag (the timing editor's) and the end of the
  // innermost edit group (the chains editor's).
  int offsetSelectedTimes(int64_t delta, U_symbol* key, bool alignToSnapToFps) override;
  int popEditGroup() override;

 private:
  Vey_sessionCore& core_;
};
