// The 3D view's effect drags as the pointer moves. The effect-angle drag:
// the selected effects' pan and tilt follow the pointer around the dragged
// effect's angle ring, in 5-degree steps, each step ticking once. The
// effect position drag: the selected effects go to the position under the
// launch point the pointer carries, or to a new position made where it
// meets the ground or a model. Both apply their change to the rows as they
// were at the press, as one undo step of the show like every edit drag.
#include <set>
#include <vector>

#include "app/design/vey_design_drags.h"
#include "app/design/vey_design_view.h"
#include "app/design/vey_view_picks.h"
#include "app/show/vey_edit_session_api.h"
#include "app/show/vey_show.h"
#include "app/show/vey_table_templates.h"
#include "k/table/k_row_store_api.h"
#include "k/table/k_table.h"
#include "u/array/u_array.h"
#include "u/base/u_base.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

void Vey_designDrags::restoreKeptPositionSelection() {
  K_table* table = tableOf(Vey_tables::KindPositions);
  K_rowStoreApi* store = table ? table->rowStore() : nullptr;
  if (!store || !dragProgress_.positionsKept) return;
  K_tableChangeScope scope(table);
  store->unselectAllRows();
  for (int32_t sid : dragProgress_.keptPositions) store->setSidSelected(sid, true);
}

void Vey_designDrags::updateEffectPositionDrag(const double* localPoint, const double* canvasSize) {
  Vey_viewDragRecord::Effect& r = drag_.effect;
  Vey_editSessionApi* script = show_ ? show_->tables().session(Vey_tables::KindScript) : nullptr;
  Vey_editSessionApi* positions = show_ ? show_->tables().session(Vey_tables::KindPositions) : nullptr;
  if (!script || !positions) return;
  if (!dragProgress_.positionsKept) {
    U_map* kept = positions->rowStore()->newSelectedSidSet();
    for (U_mapIterator it = kept->begin(); !it.atEnd(); it.next())
      if (it.getKey().isInt()) dragProgress_.keptPositions.insert(it.getKey().getIntZ());
    U_map::release(kept);
    dragProgress_.positionsKept = true;
  }
  const bool hadCreated = r.createdPositionSid != -1;
  // Each change runs after the move before it was undone: a position that
  // move made is gone by now.
  auto change = [&](bool zero) {
    r.createdPositionSid = -1;
    if (zero) return script->viewEdits().keepPositionsOfSelected();
    // 1. What lies under the launch point the pointer carries.
    const double at[2] = {localPoint[0] + r.pressOffset[0], localPoint[1] + r.pressOffset[1]};
    const Vey_viewPick pick = pickAt(at, canvasSize, Vey_viewPick::kNoEffects | Vey_viewPick::kNoFigure, false);
    // 2. A position: the events take its name.
    const bool onPosition =
        (pick.kind == Vey_viewPick::Position || pick.kind == Vey_viewPick::RotationHandle) && pick.sid != -1;
    if (onPosition) {
      U_map* row = nullptr;
      U_symbol* name = positions->rowStore()->findRowWithSid(pick.sid, &row) == Ok && row
                           ? row->symbolAtKey(S::position.get())
                           : nullptr;
      if (name && script->viewEdits().setPositionOfSelected(name) == Ok) return int(Ok);
      return script->viewEdits().keepPositionsOfSelected();
    }
    // 3. The ground or a model: a new position there, named by the events.
    if (pick.kind == Vey_viewPick::Ground || pick.kind == Vey_viewPick::Model) {
      U_val rows = positions->newPositionRows(1, 2, pick.hitPoint, false);
      if (!rows.isArray() || positions->addRowsReplacingSelection(rows.getArrayZ()) != Ok) return 1;
      U_array* added = positions->rowStore()->newSelectedRows();
      U_map* row = added->length() == 1 ? added->mapAtIndexZ(0) : nullptr;
      U_symbol* name = row ? row->symbolAtKey(S::position.get()) : nullptr;
      int32_t sid = -1;
      if (!row || row->intAtKeyPermissive(S::sid.get(), &sid) != Ok) sid = -1;
      U_array::release(added);
      // The new position arrives selected; the positions keep what they
      // had. Only this add touches their selection: undoing a step before
      // leaves it, so it is put back here and nowhere else.
      restoreKeptPositionSelection();
      // The new row's step is folded with the renaming by the drag's step;
      // a row the events cannot name goes again, leaving no half step.
      if (!name || script->viewEdits().setPositionOfSelected(name) != Ok) {
        positions->table()->undo();
        return 1;
      }
      r.createdPositionSid = sid;
      return int(Ok);
    }
    // 4. Anything else: the events stay where they were.
    return script->viewEdits().keepPositionsOfSelected();
  };
  const bool going = editDragStep(script->table(), &r.moved, r.control, &r.undoCount, r.localPressPoint, localPoint,
                                  canvasSize, change);
  if (!going) return;
  // 5. A sound as a made position appears or goes.
  if ((r.createdPositionSid != -1) != hadCreated)
    playSound(r.createdPositionSid != -1 ? S::hoverOn.get() : S::hoverOff.get());
  requestRedraw();
}

void Vey_designDrags::updateEffectAngleDrag(const double* localPoint, const double* canvasSize) {
  Vey_viewDragRecord::Effect& r = drag_.effect;
  Vey_editSessionApi* session = show_ ? show_->tables().session(Vey_tables::KindScript) : nullptr;
  if (!session) return;
  // No change when the effect is gone or no ring segment shows.
  double ring[2] = {0, 0};
  angleFromRing(ring, r.angles, localPoint, canvasSize);
  const double pan = ring[0], tilt = ring[1];
  // The ring turns pan and tilt; the spin stays.
  auto change = [&](bool zero) {
    return session->viewEdits().offsetSelectedPanTiltSpin(zero ? U_dvec3{} : U_dvec3{pan, tilt, 0});
  };
  if (!editDragStep(session->table(), &r.moved, r.control, &r.undoCount, r.localPressPoint, localPoint, canvasSize,
                    change))
    return;
  // A tick for every new step of the angle.
  const bool inside = insideCanvas(localPoint, canvasSize);
  const double applied[2] = {inside ? pan : 0, inside ? tilt : 0};
  if (applied[0] != dragProgress_.angleApplied[0] || applied[1] != dragProgress_.angleApplied[1])
    playSound(S::hoverOff.get());
  dragProgress_.angleApplied[0] = applied[0], dragProgress_.angleApplied[1] = applied[1];
  requestRedraw();
}
