// The selected launch positions lined up: in the order of their names, evenly
// along x through their centre over the given total length, facing straight
// ahead, and never below the terrain. Positions standing on a model are
// lined up in that model's frame (the first position's model) and held
// above the terrain in the world. One undo record.
#include <algorithm>
#include <cmath>
#include <vector>

#include "app/addressing/vey_arrangement.h"
#include "app/addressing/vey_point_rounding.h"
#include "app/session/vey_edit_session.h"
#include "app/session/vey_session_geometry_support.h"
#include "app/show/vey_represented_rows.h"
#include "app/show/vey_table_templates.h"
#include "u/text/u_string.h"

using namespace Vey_geometryEdits;

namespace {

// The name as text for the order; rows without one sort first.
const char16_t* positionNameOf(U_map* row) {
  U_symbol* name = row->symbolAtKey(S::position.get());
  return name ? name->name_ : u"";
}

}  // namespace

int Vey_editSession::arrangePositions(double length) {
  if (kind_ != Vey_tables::KindPositions || !std::isfinite(length)) return 1;
  U_val selected(false, selectedRows());
  U_array* rows = selected.getArrayZ();
  std::vector<U_map*> order;
  for (uint32_t i = 0; rows && i < rows->length(); ++i)
    if (U_map* row = rows->mapAtIndexZ(i)) order.push_back(row);
  if (order.empty()) return 1;
  std::stable_sort(order.begin(), order.end(), [](U_map* a, U_map* b) {
    return std::u16string_view(positionNameOf(a)) < std::u16string_view(positionNameOf(b));
  });
  const int32_t n = int32_t(order.size());
  U_dvec3 centre = U_dvec3::zero();
  for (U_map* row : order) centre = centre + coordinatesOf(row);
  centre = centre * (1.0 / n);
  // The frame the positions stand in: the first one's model, when it is
  // represented.
  const int32_t modelRef = intOf(order.front(), S::modelRef.get());
  const Vey_representedModel* model = modelRef != 0 && show_ ? show_->representedModelByRef(modelRef) : nullptr;
  RowEdits edits;
  for (int32_t i = 0; i < n; ++i) {
    U_dvec3 p = coordinatesOf(order[size_t(i)]);
    U_dvec3 hpr{0, 0, 0};
    Vey_functions::arrangedPositionPose(i, n, Vey_functions::ArrangeLine, centre, length / 2, &p, &hpr, centre, centre,
                                        centre, i);
    U_dvec3 world = model ? model->point + rotated(p, model->rotation) : p;
    double ground = 0;
    if (surfaceHeight(show_, &ground, world.x, world.z, true, nullptr) == Ok && ground > world.y) {
      world.y = ground;
      p = model ? rotated(world - model->point, model->rotation.conjugate()) : world;
    }
    roundPointToHundredths(&p);
    // A single position keeps its orientation: only a line turns them.
    U_val changes = U_val::newMap(S::coordinates.get(), Vey_functions::newArrayFromPoint(p));
    if (n >= 2) changes.setAtKey(U_val(S::angle.get()), Vey_functions::newArrayFromPoint(hpr));
    edits.add(order[size_t(i)], changes);
  }
  edits.write(rowStore_, tableView_);
  return Ok;
}
