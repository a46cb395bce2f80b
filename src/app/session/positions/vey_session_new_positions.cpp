// The position rows the show's add-positions command inserts: a batch of
// new rows ("Pos-01", "Pos-02" ...) on free places near a point, each row
// counting the ones made before it as taken, so that names and places are
// distinct. The names and places themselves are the renaming's
// (rows/vey_row_naming.cpp).
#include <vector>

#include "app/session/core/vey_session_core.h"
#include "app/session/positions/vey_session_geometry.h"
#include "app/show/camera/vey_camera_controller.h"
#include "app/show/vey_design_window.h"
#include "app/show/vey_show.h"
#include "app/show/vey_table_templates.h"
#include "u/array/u_array.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// A camera nearer than this to its target looks at a small site.
constexpr double kSmallSiteCameraDistance = 50;

}  // namespace

U_val Vey_sessionGeometry::newPositionRowsNear(int count, int width, const U_dvec3& point, bool smallSite,
                                               U_array* models, bool behind, bool avoidTaken, U_array* assignedBefore) {
  if (core_.kind() != Vey_tables::KindPositions || count < 1) return U_val();
  // Every row made so far counts as assigned for the next one.
  U_val assigned = U_val::newArray();
  for (uint32_t i = 0; assignedBefore && i < assignedBefore->length(); ++i)
    assigned.push(assignedBefore->valAtIndex(i));
  U_val made = U_val::newArray();
  for (int i = 0; i < count; ++i) {
    U_val row =
        core_.rowNaming().newPositionRow(assigned.getArrayZ(), point, smallSite, models, width, behind, avoidTaken);
    if (!row.isMap() || row.getMapZ()->valAtKey(S::position.get()).isUndefined()) return U_val();
    assigned.push(row);
    made.push(row);
  }
  return made;
}

U_val Vey_sessionGeometry::newPositionRows(int count, int digits, const U_dvec3& point, bool avoidOthers) {
  if (core_.kind() != Vey_tables::KindPositions || count < 1) return U_val();
  // A camera close to its target looks at a small site: the places are
  // closer together there, as the show's spacing of the line is.
  Vey_designWindow* design = core_.show() ? core_.show()->designWindow() : nullptr;
  Vey_cameraController* camera = design ? design->cameraController() : nullptr;
  const bool smallSite = camera && camera->distance() < kSmallSiteCameraDistance;
  // Without a point of the user's the rows go clear of the other positions
  // and onto the represented models (their rows: a free place stands on
  // them when there are any).
  U_val models;
  if (avoidOthers) {
    models = U_val::newArray();
    const std::vector<Vey_representedModel*>* represented = nullptr;
    int generation = 0;
    if (core_.show() && core_.show()->representedModels(&represented, &generation) == Ok && represented)
      for (size_t i = 0; i < represented->size(); ++i) models.push(U_val(int32_t(i)));
  }
  return newPositionRowsNear(count, digits, point, smallSite, models.isArray() ? models.getArrayZ() : nullptr,
                             avoidOthers, avoidOthers, nullptr);
}
