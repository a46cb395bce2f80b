// The selected launch positions arranged: in a circle, square, line or
// grid, spread or gathered, at one height, facing their neighbours, their
// centre, a point or the camera, oriented, turned, or straightened along
// their longest span. The order is that of their names. Positions standing
// on a model are arranged in that model's frame (the first position's
// model) and held above the terrain in the world; laying them flat puts
// each on the surface below it, moving it onto the model found there.
// One undo record.
#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

#include "app/addressing/vey_arrangement.h"
#include "app/addressing/vey_point_rounding.h"
#include "app/session/core/vey_session_core.h"
#include "app/session/positions/vey_session_choreography.h"
#include "app/session/positions/vey_session_geometry_support.h"
#include "app/show/camera/vey_camera_controller.h"
#include "app/show/vey_design_window.h"
#include "app/show/vey_represented_rows.h"
#include "app/show/vey_table_templates.h"
#include "u/text/u_string.h"
#include "u/value/u_intern.h"

using namespace Vey_geometryEdits;

namespace {

// The name as text for the order; rows without one sort first.
const char16_t* positionNameOf(U_map* row) {
  U_symbol* name = row->symbolAtKey(S::position.get());
  return name ? name->name_ : u"";
}

// The keywords in the order they are looked for: the first one present
// chooses the arrangement.
constexpr const char16_t* kModeKeywords[] = {
    u":square",
    u":line",
    u":expand",
    u":contract",
    u":alignHeights",
    u":layFlat",
    u":grid",
    u":facingNext",
    u":facingCenter",
    u":orientVertically",
    u":orientFlat",
    u":resetOrientation",
    u":rotateLeft",
    u":rotateRight",
    u":rotateLeft90Degrees",
    u":rotateRight90Degrees",
    u":alignOrientations",
    u":rotateSlightlyTowardView",
    u":rotateToFaceView",
    u":rotateToFaceViewOrthographically",
    u":straighten",
    u":facingThisPoint",
    u":facingThisPointInParallel",
};

bool hasKeyword(U_array* args, U_symbol* keyword) {
  for (uint32_t i = 0; args && i < args->length(); ++i) {
    U_val v = args->valAtIndex(i);
    if (v.isSymbol() && v.getSymbolZ() == keyword) return true;
  }
  return false;
}

// A number that is not finite counts as absent.
bool finiteNumber(const U_val& v, double* out) {
  if (!v.isNumber() || !std::isfinite(v.doublePermissiveZ())) return false;
  *out = v.doublePermissiveZ();
  return true;
}

// The point of a map with keys x, y and z (0 when missing or not finite).
U_dvec3 pointOfMap(U_map* map) {
  U_dvec3 p{0, 0, 0};
  double* parts[] = {&p.x, &p.y, &p.z};
  U_symbol* keys[] = {U::internSymbol(u"x"), U::internSymbol(u"y"), U::internSymbol(u"z")};
  for (int k = 0; k < 3; ++k) {
    double v = 0;
    if (map && finiteNumber(map->valAtKey(keys[k]), &v)) *parts[k] = v;
  }
  return p;
}

U_dvec3 hprOfRow(U_map* row) {
  U_array* a = row->arrayAtKey(S::angle.get());
  U_dvec3 hpr{0, 0, 0};
  if (a && a->length() == 3) hpr = {a->doubleAtIndex(0), a->doubleAtIndex(1), a->doubleAtIndex(2)};
  if (!finite(hpr)) hpr = {0, 0, 0};
  return hpr;
}

U_fori rotationOfHpr(const U_dvec3& hpr) {
  U_fori q;
  U_math::quaternionFromHprDegrees(q, hpr.x, hpr.y, hpr.z);
  return q;
}

U_dvec3 roundedHprOf(const U_fori& q) {
  U_dvec3 hpr;
  U_math::hprDegreesFromQuaternion(q, hpr.x, hpr.y, hpr.z);
  roundPointToHundredths(&hpr);
  return hpr;
}

bool isViewMode(int mode) {
  return mode == Vey_functions::ArrangeRotateSlightlyTowardView || mode == Vey_functions::ArrangeRotateToFaceView ||
         mode == Vey_functions::ArrangeRotateToFaceViewOrthographically;
}

}  // namespace

int Vey_sessionChoreography::arrangePositions(double length) {
  if (!std::isfinite(length)) return 1;
  return arrangePositions(U_val::newArray({U_val(length), U_val(U::internSymbol(u":line"))}));
}

int Vey_sessionChoreography::arrangePositions(const U_val& arguments) {
  using namespace Vey_functions;
  if (core_.kind() != Vey_tables::KindPositions) return 1;
  U_array* args = arguments.getArrayZ();
  int mode = ArrangeCircle;
  U_symbol* modeKeyword = nullptr;
  for (const char16_t* name : kModeKeywords)
    if (hasKeyword(args, U::internSymbol(name))) {
      modeKeyword = U::internSymbol(name);
      mode = arrangeShapeFromOption(modeKeyword);
      break;
    }
  U_val selected(false, core_.selectedRows());
  U_array* rows = selected.getArrayZ();
  std::vector<U_map*> order;
  for (uint32_t i = 0; rows && i < rows->length(); ++i)
    if (U_map* row = rows->mapAtIndexZ(i)) order.push_back(row);
  if (order.empty()) return 1;
  std::stable_sort(order.begin(), order.end(), [](U_map* a, U_map* b) {
    return std::u16string_view(positionNameOf(a)) < std::u16string_view(positionNameOf(b));
  });
  const int32_t n = int32_t(order.size());
  std::vector<U_dvec3> points;
  U_dvec3 centre = U_dvec3::zero();
  double highest = -INFINITY;
  for (U_map* row : order) {
    points.push_back(coordinatesOf(row));
    centre = centre + points.back();
    highest = std::max(highest, points.back().y);
  }
  centre = centre * (1.0 / n);
  // The size: the mean distance from the centre, the factor of spreading,
  // half a number given first, or the highest height.
  double size = 0;
  for (const U_dvec3& p : points) size += (p - centre).length();
  size /= n;
  if (mode == ArrangeScale) size = modeKeyword == U::internSymbol(u":contract") ? 0.95 : 1.05;
  double given = 0;
  if (args && args->length() > 0 && finiteNumber(args->valAtIndex(0), &given)) size = given / 2;
  if (mode == ArrangeAlignHeights) size = highest;
  // The models as the table holds them now: the represented rows are
  // brought up to date before any model is looked up by its reference.
  const std::vector<Vey_representedModel*>* models = nullptr;
  int generation = 0;
  if (core_.show() && core_.show()->representedModels(&models, &generation) != Ok) models = nullptr;
  // The frame the positions stand in: the first one's model, when it is
  // represented.
  const int32_t modelRef = intOf(order.front(), S::modelRef.get());
  const Vey_representedModel* model =
      modelRef != 0 && core_.show() ? core_.show()->representedModelByRef(modelRef) : nullptr;
  // The point faced: a given point or the camera, in the model's frame.
  U_dvec3 target = centre;
  if (mode == ArrangeFacingThisPoint || mode == ArrangeFacingThisPointInParallel) {
    U_map* map = args && args->length() > 0 ? args->mapAtIndexZ(0) : nullptr;
    target = pointOfMap(map);
  } else if (isViewMode(mode) && core_.show() && core_.show()->designWindow()) {
    if (Vey_cameraController* camera = core_.show()->designWindow()->cameraController()) target = camera->eyePosition();
  }
  if (model && (mode == ArrangeFacingThisPoint || mode == ArrangeFacingThisPointInParallel || isViewMode(mode)))
    target = rotated(target - model->point, model->rotation.conjugate());
  const U_dvec3 firstHpr = hprOfRow(order.front());
  U_dvec3 spanA = centre, spanB = centre;
  std::vector<int32_t> ranks(size_t(n), 0);
  if (mode == ArrangeStraighten) {
    U_val list = U_val::newArray();
    for (const U_dvec3& p : points) list.push(newArrayFromPoint(p));
    if (orderAlongLongestSpan(list, &spanA, &spanB, &ranks, nullptr) != Ok) ranks.assign(size_t(n), 0);
  }
  RowEdits edits;
  for (int32_t i = 0; i < n; ++i) {
    U_map* row = order[size_t(i)];
    U_dvec3 p = points[size_t(i)];
    U_dvec3 hpr = hprOfRow(row);
    const U_dvec3 before = hpr;
    const bool needsMore = (mode == ArrangeSquare && n < 4) || (mode == ArrangeGrid && n < 4) ||
                           (mode == ArrangeLine && n < 2) || (mode == ArrangeStraighten && n < 2);
    U_dvec3 previous = spanA, next = spanB, reference = centre, faced = centre;
    if (mode == ArrangeFacingNext) {
      previous = points[size_t((i + n - 1) % n)];
      next = points[size_t((i + 1) % n)];
    } else if (mode == ArrangeAlignOrientations) {
      reference = firstHpr;
    } else if (mode == ArrangeFacingThisPoint || mode == ArrangeFacingThisPointInParallel || isViewMode(mode)) {
      faced = target;
    }
    arrangedPositionPose(i, n, mode, mode == ArrangeFacingNext ? centre : faced, size, &p, &hpr, previous, next,
                         reference, ranks[size_t(i)]);
    U_dvec3 world = model ? model->point + rotated(p, model->rotation) : p;
    U_val changes = U_val::newMap();
    if (mode == ArrangeLayFlat) {
      double h = 0;
      int sid = -1;
      if (core_.show() &&
          core_.show()->surfaceHeightAtImpl(&h, nullptr, &sid, world.x, world.y + 1, world.z, true, false, true, models,
                                            false) == Ok &&
          std::isfinite(h))
        world.y = h;
      Vey_representedModel* found = nullptr;
      if (sid > 0 && models)
        for (Vey_representedModel* m : *models)
          if (m && m->sid == sid) found = m;
      const int32_t own = intOf(row, S::modelRef.get());
      const Vey_representedModel* ownModel =
          own != 0 && core_.show() ? core_.show()->representedModelByRef(own) : nullptr;
      if (found != ownModel || (found && found->modelRef != own)) {
        // Onto the model found there, or onto the ground.
        U_fori q = rotationOfHpr(hpr);
        if (model) q = product(q, model->rotation);
        U_dvec3 point = world;
        if (found) toFrameOf(&point, &q, found->point, found->rotation);
        p = point;
        hpr = roundedHprOf(q);
        changes.setAtKey(U_val(S::modelRef.get()), found && found->modelRef != 0 ? U_val(found->modelRef) : U_val());
      } else {
        p = ownModel ? rotated(world - ownModel->point, ownModel->rotation.conjugate()) : world;
      }
    } else {
      double ground = 0;
      if (surfaceHeight(core_.show(), &ground, world.x, world.z, true, nullptr) == Ok && ground > world.y) {
        world.y = ground;
        p = model ? rotated(world - model->point, model->rotation.conjugate()) : world;
      }
    }
    roundPointToHundredths(&p);
    if (!finite(p) || !finite(hpr)) return 1;
    changes.setAtKey(U_val(S::coordinates.get()), newArrayFromPoint(p));
    // A position left where it stands keeps its orientation.
    if (!needsMore || !(hpr == before)) changes.setAtKey(U_val(S::angle.get()), newArrayFromPoint(hpr));
    edits.add(row, changes);
  }
  edits.write(core_.rowStore(), core_.table());
  return Ok;
}
