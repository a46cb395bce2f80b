// The 3D view's effect-angle drag as the pointer moves: the selected
// effects' pan and tilt follow the pointer around the dragged effect's angle
// ring, in 5-degree steps, each step ticking once. The change is applied to
// the angles the rows had at the press, as one undo step of the script
// table like every edit drag.
#include <cmath>
#include <vector>

#include "app/design/vey_design_view.h"
#include "app/show/vey_edit_session_api.h"
#include "app/show/vey_show.h"
#include "app/show/vey_table_templates.h"
#include "k/table/k_row_store_api.h"
#include "k/table/k_table.h"
#include "u/array/u_array.h"
#include "u/base/u_base.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// The selected script rows turned by the pan and tilt changes (wrapped into
// [-180, 180)), as one undo step; 1 with nothing selected or nothing to
// change.
int turnSelectedEvents(K_rowStoreApi* store, double panChange, double tiltChange) {
  if (!store || !std::isfinite(panChange) || !std::isfinite(tiltChange)) return 1;
  U_val selected(false, store->newSelectedRows());
  U_array* rows = selected.isArray() ? selected.getArrayZ() : nullptr;
  if (!rows || rows->length() == 0) return 1;
  U_val props = U_val::newArray();
  for (uint32_t i = 0; i < rows->length(); ++i) {
    U_map* row = rows->mapAtIndexZ(i);
    double pan = 0, tilt = 0;
    if (!row || row->doubleAtKeyPermissive(S::pan.get(), &pan) != Ok) pan = 0;
    if (!row || row->doubleAtKeyPermissive(S::tilt.get(), &tilt) != Ok) tilt = 0;
    props.push(U_val::newMap({S::pan.get(), U_val(U_math::wrapDegrees180(pan + panChange)), S::tilt.get(),
                              U_val(U_math::wrapDegrees180(tilt + tiltChange))}));
  }
  store->setRowsProps(rows, props.getArrayZ(), false);
  return Ok;
}

}  // namespace

void Vey_designView::updateEffectAngleDrag(const double* localPoint, const double* canvasSize) {
  Vey_viewDragRecord::Effect& r = drag_.effect;
  Vey_editSessionApi* session = show_ ? show_->session(Vey_tables::KindScript) : nullptr;
  if (!session) return;
  // No change when the effect is gone or no ring segment shows.
  double ring[2] = {0, 0};
  angleFromRing(ring, r.angles, localPoint, canvasSize);
  const double pan = ring[0], tilt = ring[1];
  K_rowStoreApi* store = session->table()->rowStore();
  auto change = [&](bool zero) { return turnSelectedEvents(store, zero ? 0 : pan, zero ? 0 : tilt); };
  if (!editDragStep(session->table(), &r.moved, r.control, &r.undoCount, r.localPressPoint, localPoint, canvasSize,
                    change))
    return;
  // A tick for every new step of the angle.
  const bool inside =
      localPoint[0] >= 0 && localPoint[1] >= 0 && localPoint[0] < canvasSize[0] && localPoint[1] < canvasSize[1];
  const double applied[2] = {inside ? pan : 0, inside ? tilt : 0};
  if (applied[0] != dragProgress_.angleApplied[0] || applied[1] != dragProgress_.angleApplied[1])
    playSound(S::hoverOff.get());
  dragProgress_.angleApplied[0] = applied[0], dragProgress_.angleApplied[1] = applied[1];
  requestRedraw();
}
