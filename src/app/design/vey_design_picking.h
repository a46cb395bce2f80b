// Vey_designPicking: what lies under the pointer in the 3D site view. The
// combined pick decides between an effect, a model, a position (or its
// rotation handle), the origin figure and the ground by their distances
// from the eye; the single tests it is made of, the ground a walk ray or a
// drag meets, and the effect under the pointer from the trajectory pass's
// pick records. Every test works in local points of the canvas with the
// camera of the last drawn frame, which it reads from the view that owns
// it; the show's hits come from a pick source (the show's own unless one
// is set). The effect picks are in vey_design_picking_effects.cpp. UI
// thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "app/design/vey_trajectory_pick_record.h"
#include "app/design/vey_view_picks.h"
#include "u/math/u_math.h"

class U_symbol;
class Vey_appApi;
class Vey_designView;
class Vey_show;
struct Vey_representedPosition;

class Vey_designPicking {
 public:
  Vey_designPicking(Vey_designView& view, Vey_appApi* app, Vey_show* show);
  Vey_designPicking(const Vey_designPicking&) = delete;
  Vey_designPicking& operator=(const Vey_designPicking&) = delete;

  // ---- Picking (vey_design_picking.cpp, _effects.cpp) ------------------------
  // Points are local points of the canvas (points, origin top-left); the
  // camera is the last drawn frame's. The pick ray through a point: Ok, or
  // 1 for a degenerate view.
  int pickRay(U_dvec3* outOrigin, U_dvec3* outDirection, const double* point, const double* canvasSize);
  // The combined pick with the exclusion flags of Vey_viewPick; nothing at
  // all while the show plays when skipWhilePlaying is set.
  Vey_viewPick pickAt(const double* point, const double* canvasSize, int32_t exclude, bool skipWhilePlaying);
  // The position under the point: Ok with its sid and point, whether only
  // its caption was hit and whether its rotation handle was; 1 for none.
  int pickPosition(int32_t* outSid, U_dvec3* outPoint, bool* outByCaption, bool* outOnHandle, const double* point,
                   const double* canvasSize, int32_t rotateAxis);
  // The rotation widget's handle of the position: Ok with its point.
  int pickRotationHandle(U_dvec3* outPoint, const double* point, const Vey_representedPosition& position,
                         const double* canvasSize, int32_t rotateAxis, int32_t draggedSid);
  int pickOriginFigure(U_dvec3* outPoint, const double* point, const double* canvasSize);
  int pickModelAt(int32_t* outSid, int32_t* outPart, U_dvec3* outPoint, U_dvec3* outNormal, const double* point,
                  const double* canvasSize);
  // The show's surface under the point lies within the tolerance of its
  // height.
  bool isNearSurface(const U_dvec3& point, double tolerance);
  // The last frame's camera looks level or up.
  bool cameraLevelOrUp();
  // The camera placement with the target and distance keeps clear of the
  // surface: the distance in [5, limit] and the target 0.5 above it.
  bool isClearOfSurface(double distance, const U_dvec3& target, double limit);
  // The effect under the pointer (points of the canvas, as the pick records
  // hold them): Ok with its sid, description (null without one), part (1
  // the burst point, 2 the flight line), point, group and chain; 1 for
  // none. The records are the trajectory pass's unless given.
  int pickEffect(int32_t* outSid, U_symbol** outDescription, int32_t* outPart, U_dvec3* outPoint, U_symbol** outGroup,
                 int32_t* outChain, const double* pointer);
  int pickEffectIn(const std::vector<Vey_trajectoryPickRecord>& records, Vey_viewPick* out, const double* pointer);
  // Another source of the show's hits (the show's own when null).
  void setPickSource(Vey_viewPickSource* source) { pickSource_ = source; }
  // The source of the show's hits: the show's own unless one is set.
  Vey_viewPickSource* picks();
  // The position whose rotation widget shows: the dragged one during a
  // position drag, else the widget target; -1 for none.
  int32_t widgetTargetSid();

  // ---- The ground under a ray or the pointer ----------------------------------
  // Where a walk ray meets the models, the terrain or the floor at -0.5:
  // Ok, or 1 when it meets nothing.
  int walkGroundPoint(U_dvec3* outPoint, const U_dvec3& origin, const U_dvec3& direction);
  // The pointer ray on the plane y = height within +-20000: Ok, 1 on a miss.
  int pickHorizontalPlane(U_dvec3* outPoint, double height, const double* point, const double* canvasSize);
  // The point under the pointer for a position drag: a model unless
  // skipped, else the terrain (raised to the floor at -0.5 with
  // belowZero). Ok, or 1 on a miss.
  int pickGroundUnderCursor(U_dvec3* outPoint, U_dvec3* outNormal, const double* point, const double* canvasSize,
                            bool belowZero, bool skipModels);

 private:
  Vey_designView& view_;
  Vey_appApi* app_;
  Vey_show* show_;
  std::unique_ptr<Vey_showPickSource> showPicks_;
  Vey_viewPickSource* pickSource_ = nullptr;
};
