// The design view's geometry edits of positions and site models: moving
// over the terrain, rotating about a pivot (also inside a model's frame),
// dropping onto the ground or a model's roof, and reseating rows after the
// terrain changed. Each call is a pure function of the stored rows and its
// arguments and writes one undo record, because the view undoes its last
// step and reapplies the whole gesture on every pointer move.
#include <cmath>

#include "app/addressing/vey_arrangement.h"
#include "app/addressing/vey_point_rounding.h"
#include "app/session/core/vey_session_core.h"
#include "app/session/positions/vey_session_geometry.h"
#include "app/session/positions/vey_session_geometry_support.h"
#include "app/show/vey_represented_rows.h"
#include "app/show/vey_represented_views.h"
#include "u/math/u_math_scalar.h"

using namespace Vey_geometryEdits;

namespace {

// A row stands on the surface when the height under it is known and within
// 1 of its own.
bool onSurface(Vey_show* show, const U_dvec3& c, bool terrainOnly, const std::vector<Vey_representedModel*>* models) {
  // The height is read only after the lookup succeeded, so an unknown height means not on the
  // surface. Over a height of 10, a row at 10.8 stands on it and one at 11.2 does not.
  double h = 0;
  return surfaceHeight(show, &h, c.x, c.z, terrainOnly, models) == Ok && std::fabs(c.y - h) <= 1;
}

// The offset of one row after the surface rules: sliding along the surface
// (followGround and a dy that allows it, row on the surface), else kept
// above it.
U_dvec3 surfaceOffset(Vey_show* show, const U_dvec3& c, U_dvec3 d, bool keepAboveGround, bool follow, bool terrainOnly,
                      const std::vector<Vey_representedModel*>* models) {
  double h = 0;
  // The test looks at where the row stands now, the height below at where it is going. A row at 5
  // on ground of 5 that moves to ground of 7 gets a dy of 2. If the height there is unknown, the
  // offset stays as given.
  if (follow && onSurface(show, c, terrainOnly, models)) {
    if (surfaceHeight(show, &h, c.x + d.x, c.z + d.z, terrainOnly, models) == Ok) d.y = h - c.y;
  } else if (keepAboveGround && surfaceHeight(show, &h, c.x + d.x, c.z + d.z, terrainOnly, models) == Ok &&
             c.y + d.y < h) {
    // This branch only ever raises a row; one that ends above the surface keeps its own height.
    d.y = h - c.y;
  }
  return d;
}

U_val hundredthsAngles(const U_fori& q) { return Vey_functions::newAnglesArrayFromQuaternion(q, true); }

// Rotations about a single axis, kept apart so that rotateSelected can chain them in an order of
// its own.
U_fori headingOnly(double a) {
  U_fori q;
  U_math::quaternionFromHprDegrees(q, a, 0, 0);
  return q;
}
U_fori pitchOnly(double a) {
  U_fori q;
  U_math::quaternionFromHprDegrees(q, 0, a, 0);
  return q;
}
U_fori rollOnly(double a) {
  U_fori q;
  U_math::quaternionFromHprDegrees(q, 0, 0, a);
  return q;
}

}  // namespace

// Models are measured against the terrain alone, not against other models, and follow it only when
// the offset has no vertical part at all. Positions also follow it on a downward offset.
int Vey_sessionGeometry::moveSelectedModelsBy(const U_dvec3& offset, bool keepAboveGround, bool followGround) {
  if (!finite(offset)) return 1;
  U_val selected(false, core_.selectedRows());
  U_array* rows = selected.getArrayZ();
  RowEdits edits;
  for (uint32_t i = 0; rows && i < rows->length(); ++i) {
    U_map* row = rows->mapAtIndexZ(i);
    if (!row) continue;
    const U_dvec3 c = coordinatesOf(row);
    U_dvec3 moved =
        c + surfaceOffset(core_.show(), c, offset, keepAboveGround, followGround && offset.y == 0, true, nullptr);
    // Rounding comes after the surface rule, so the stored height can differ from the surface by a
    // fraction of a hundredth, far inside the tolerance of onSurface for the next move.
    roundPointToHundredths(&moved);
    edits.add(row, U_val::newMap(S::coordinates.get(), Vey_functions::newArrayFromPoint(moved)));
  }
  // With no row to change nothing is written, so a failed call leaves no undo record behind.
  if (edits.empty()) return 1;
  edits.write(core_.rowStore(), core_.table());
  return Ok;
}

int Vey_sessionGeometry::moveSelectedPositionsBy(const U_dvec3& offset, bool keepAboveGround, bool followGround,
                                                 bool terrainOnly, const std::vector<Vey_representedModel*>* models) {
  if (!finite(offset)) return 1;
  U_val selected(false, core_.selectedRows());
  U_array* rows = selected.getArrayZ();
  RowEdits edits;
  for (uint32_t i = 0; rows && i < rows->length(); ++i) {
    U_map* row = rows->mapAtIndexZ(i);
    if (!row) continue;
    const U_dvec3 c = coordinatesOf(row);
    // The coordinates of a row on a model are in that model's frame, where heights of the terrain
    // mean nothing, so it takes the plain offset.
    U_dvec3 moved = intOf(row, S::modelRef.get()) != 0
                        ? c + offset
                        : c + surfaceOffset(core_.show(), c, offset, keepAboveGround, followGround && offset.y <= 0,
                                            terrainOnly, models);
    roundPointToHundredths(&moved);
    edits.add(row, U_val::newMap(S::coordinates.get(), Vey_functions::newArrayFromPoint(moved)));
  }
  if (edits.empty()) return 1;
  edits.write(core_.rowStore(), core_.table());
  return Ok;
}

// Turns the selected rows about a pivot given in world coordinates. Mode 0 turns about the given
// axis, 1 about the vertical, 2 about the pitch axis as turned by the gizmo's heading and roll,
// and 3 about the roll axis as turned by its heading. Rows on a model are taken into the world,
// turned there, and taken back.
int Vey_sessionGeometry::rotateSelected(double angle, int mode, std::optional<double> gizmoHeading,
                                        std::optional<double> gizmoRoll, const U_dvec3& pivot, const U_dvec3& axis,
                                        bool keepAboveGround, bool followGround, bool terrainOnly, bool inModelFrame,
                                        int32_t modelRef, const U_dvec3& modelTranslation, const U_fori& modelRotation,
                                        const std::vector<Vey_representedModel*>* models) {
  if (!std::isfinite(angle) || !finite(pivot) || !finite(axis)) return 1;
  // The model's pose is checked only when it is going to be used.
  if (inModelFrame && (!finite(modelTranslation) || !finite(modelRotation))) return 1;
  // Modes 1 to 3 need the gizmo's heading, and mode 2 its roll as well.
  if (mode < 0 || mode > 3 || (mode != 0 && !gizmoHeading) || (mode == 2 && !gizmoRoll)) return 1;
  const double f = gizmoHeading.value_or(0), g = gizmoRoll.value_or(0);
  if (!std::isfinite(f) || !std::isfinite(g)) return 1;

  U_fori q = U_fori::identity();
  bool groundPossible = true;
  switch (mode) {
    case 0: {
      const double length = axis.length();
      // An axis of length zero has no direction, and the divisions below would fail on it.
      if (!(length > 0)) return 1;
      U_math::quaternionFromAxisAngleDegrees(q, U_dvec3{axis.x / length, axis.y / length, axis.z / length}, angle);
      // Following the ground makes sense only for a turn about a nearly upright axis: (0, 1, 0.5)
      // gives about 0.89 and passes, (0, 1, 1) gives about 0.71 and does not. An axis pointing
      // down never passes.
      groundPossible = axis.y / length >= 0.8;
      break;
    }
    case 1: q = headingOnly(angle); break;
    case 2:
      // The left factor of a product acts first: the gizmo's heading and roll are undone, the
      // pitch is applied, and roll and heading are put back in reverse order.
      q = product(product(product(product(headingOnly(-f), rollOnly(-g)), pitchOnly(angle)), rollOnly(g)),
                  headingOnly(f));
      break;
    default:
      q = product(product(headingOnly(-f), rollOnly(angle)), headingOnly(f));
      // This turn tips rows up or down, so they do not slide along the ground, though they can
      // still be kept above it.
      groundPossible = false;
      break;
  }
  // The conjugate is the inverse only for a unit quaternion, so the model's rotation has to be
  // one.
  const U_fori m = modelRotation, mInverse = modelRotation.conjugate();
  // The turn was built along the model's own axes; this restates it in world axes, where the rows
  // are turned below.
  if (inModelFrame) q = product(product(mInverse, q), m);

  U_val selected(false, core_.selectedRows());
  U_array* rows = selected.getArrayZ();
  RowEdits edits;
  for (uint32_t i = 0; rows && i < rows->length(); ++i) {
    U_map* row = rows->mapAtIndexZ(i);
    if (!row) continue;
    const int32_t rowModel = intOf(row, S::modelRef.get());
    // For a modelRef of 0 the rows already hold world coordinates and need no conversion, though
    // the turn still follows the given frame's axes.
    const bool inFrame = inModelFrame && modelRef != 0;
    if (inModelFrame && rowModel != modelRef) continue;
    U_fori a = orientationOf(row, S::angle.get());
    U_dvec3 c = coordinatesOf(row);
    if (inFrame) {
      // Rotation first, then translation; the way back below undoes them in the opposite order.
      c = rotated(c, m) + modelTranslation;
      a = product(a, m);
    }
    U_dvec3 v = rotated(c - pivot, q);
    double h = 0;
    // Whether the row stands on the surface is judged at its place before the turn, the new height
    // at its place after it.
    if (groundPossible && followGround && onSurface(core_.show(), c, terrainOnly, models)) {
      // Heights are kept relative to the pivot, so adding the pivot back gives exactly the surface
      // height.
      if (surfaceHeight(core_.show(), &h, pivot.x + v.x, pivot.z + v.z, terrainOnly, models) == Ok) v.y = h - pivot.y;
    } else if (keepAboveGround &&
               surfaceHeight(core_.show(), &h, pivot.x + v.x, pivot.z + v.z, terrainOnly, models) == Ok &&
               pivot.y + v.y < h) {
      v.y = h - pivot.y;
    }
    U_dvec3 point = pivot + v;
    U_fori orientation = product(a, q);
    if (inFrame) {
      point = rotated(point - modelTranslation, mInverse);
      orientation = product(orientation, mInverse);
    }
    // Rounding is left to the end, in the frame the row is stored in, so no rounding error passes
    // through the rotations.
    roundPointToHundredths(&point);
    edits.add(row, U_val::newMap({S::angle.get(), hundredthsAngles(orientation), S::coordinates.get(),
                                  Vey_functions::newArrayFromPoint(point)}));
  }
  if (edits.empty()) return 1;
  edits.write(core_.rowStore(), core_.table());
  return Ok;
}

// Carries the selected positions rigidly from the grab pose to the drop pose, then settles them on
// the ground, on a model's upward face, or on a steep face as they are. The result is stored in
// the frame of the target.
int Vey_sessionGeometry::dropSelectedPositionsOnSurface(const U_dvec3& grabPoint, const U_dvec3& dropPoint,
                                                        const U_fori& grabRotation, const U_fori& dropRotation,
                                                        const U_dvec3& targetTranslation, const U_fori& targetRotation,
                                                        int32_t targetModelRef, const U_dvec3& surfaceNormal) {
  if (!finite(grabPoint) || !finite(dropPoint) || !finite(grabRotation) || !finite(dropRotation) ||
      !finite(targetTranslation) || !finite(targetRotation) || !finite(surfaceNormal))
    return 1;
  U_val selected(false, core_.selectedRows());
  U_array* rows = selected.getArrayZ();
  if (!rows || rows->length() == 0) return 1;
  double dropHeight = 0;
  // True when the drop point lies more than 1 beneath the surface above it, such as a point at 3
  // under a roof at 10.
  const bool below = surfaceHeight(core_.show(), &dropHeight, dropPoint.x, dropPoint.z, false, nullptr) == Ok &&
                     dropHeight - 1 > dropPoint.y;
  const std::vector<Vey_representedModel*>* models = nullptr;
  // The list is filled through this view and read in the loop below, so the view has to live to
  // the end of the method.
  Vey_show::ModelsView modelsView(core_.show(), &models, nullptr);
  // For a unit normal, 0.5 means a face tilted by at most 60 degrees from level; steeper faces
  // count as walls.
  const bool ontoFace = targetModelRef != 0 && surfaceNormal.y >= 0.5;
  const bool several = rows->length() > 1;
  const U_fori grabInverse = grabRotation.conjugate(), targetInverse = targetRotation.conjugate();

  RowEdits edits;
  for (uint32_t i = 0; i < rows->length(); ++i) {
    U_map* row = rows->mapAtIndexZ(i);
    if (!row) continue;
    // The world pose, through the model the position sits on.
    U_dvec3 p = coordinatesOf(row);
    U_fori a = orientationOf(row, S::angle.get());
    const int32_t rowModel = intOf(row, S::modelRef.get());
    // When the model cannot be found, the row's coordinates are taken as they stand.
    const Vey_representedModel* carrier =
        rowModel != 0 && core_.show() ? core_.show()->representedModelByRef(rowModel) : nullptr;
    if (carrier) {
      p = rotated(p, carrier->rotation) + carrier->point;
      a = product(a, carrier->rotation);
    }
    // Kept from before the move, because the ground rule below asks where the row stood, not where
    // it lands.
    const U_dvec3 worldBefore = p;
    // Carried rigidly from the grab pose to the drop pose.
    U_dvec3 moved = rotated(rotated(p - grabPoint, grabInverse), dropRotation) + dropPoint;
    // The same two rotations as for the point, so that the row turns together with its place.
    U_fori movedOrientation = product(product(a, grabInverse), dropRotation);
    U_dvec3 point = moved;
    U_fori orientation = movedOrientation;
    if (targetModelRef == 0) {
      // The terrain is looked up at the converted point, so this has to come first.
      Vey_functions::toFrameOf(&point, &orientation, targetTranslation, targetRotation);
      double terrain = 0;
      const bool known = surfaceHeight(core_.show(), &terrain, point.x, point.z, true, nullptr) == Ok;
      double before = 0;
      const bool stoodOnGround =
          surfaceHeight(core_.show(), &before, worldBefore.x, worldBefore.z, true, nullptr) == Ok &&
          std::fabs(worldBefore.y - before) <= 1;
      // A row that hung free of the ground keeps its carried height and is only lifted out of the
      // terrain: over terrain of 2, a height of 12 stays and 1 becomes 2. A row that stood on the
      // ground or comes off a model is set onto the terrain.
      if (rowModel == 0 && !stoodOnGround) {
        if (known && point.y < terrain) point.y = terrain;
      } else if (known) {
        point.y = terrain;
      }
    } else if (ontoFace) {
      // Several rows each look up the height under their own place, as a face need not be level; a
      // single row keeps its carried height.
      if (several) {
        double h = 0;
        int sid = -1;
        // Beneath an overhead surface the lookup is given the row's own height plus 0.5; otherwise
        // it gets only x and z.
        const int status =
            below ? core_.show()->surfaceHeightAtImpl(&h, nullptr, &sid, moved.x, moved.y + 0.5, moved.z, true, false,
                                                      true, models, false)
                  : core_.show()->surfaceHeightAt(&h, nullptr, moved.x, moved.z, true, false, models, false);
        // A failed lookup leaves the row at the height it was carried to.
        if (status == Ok && std::isfinite(h)) moved.y = h;
      }
      // Changes the orientation in place, so it must come before the conversion into the target's
      // frame.
      U_math::lookRotation(movedOrientation);
      point = rotated(moved - targetTranslation, targetInverse);
      orientation = product(movedOrientation, targetInverse);
    } else {
      Vey_functions::toFrameOf(&point, &orientation, targetTranslation, targetRotation);
    }
    // The model reference is written together with the coordinates and angles, since these are in
    // that model's frame and would be misread under the old reference. No model is stored as an
    // empty value.
    edits.add(row, U_val::newMap({S::angle.get(), hundredthsAngles(orientation), S::coordinates.get(),
                                  Vey_functions::newArrayFromPoint(point), S::modelRef.get(),
                                  targetModelRef != 0 ? U_val(targetModelRef) : U_val()}));
  }
  if (edits.empty()) return 1;
  edits.write(core_.rowStore(), core_.table());
  return Ok;
}

// Goes through all stored rows, not just the selected ones, and sets those near the point onto the
// terrain.
int Vey_sessionGeometry::reseatOnGroundNear(double x, double z, double radius, bool skipRowsOnModels) {
  if (!std::isfinite(x) || !std::isfinite(z) || !std::isfinite(radius)) return 1;
  U_array* stored = core_.rowStore()->rows();
  RowEdits edits;
  for (uint32_t i = 0; stored && i < stored->length(); ++i) {
    U_map* row = stored->mapAtIndexZ(i);
    if (!row) continue;
    U_dvec3 c = coordinatesOf(row);
    // The comparison is strict, so a row exactly at the radius stays as it is and a radius of 0
    // touches none.
    if (!(std::hypot(c.x - x, c.z - z) < radius)) continue;
    if (skipRowsOnModels && intOf(row, S::modelRef.get()) != 0) continue;
    double h = 0;
    // Where the terrain height is unknown the row keeps its own, but it is still among the edits
    // and so counts towards success.
    if (surfaceHeight(core_.show(), &h, c.x, c.z, true, nullptr) == Ok) c.y = h;
    edits.add(row, U_val::newMap(S::coordinates.get(), Vey_functions::newArrayFromPoint(c)));
  }
  if (edits.empty()) return 1;
  edits.write(core_.rowStore(), core_.table());
  return Ok;
}
