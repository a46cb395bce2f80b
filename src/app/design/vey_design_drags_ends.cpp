// The 3D view's drags when the button is let go. A drag that moved after
// duplicating its rows folds the copy and the move into one undo step, as
// long as nothing else reached the history meanwhile; a press that never
// moved is a click that narrows a selection to the pressed row; a camera
// drag that moved marks the camera as the user's, so tracking leaves it.
#include "app/design/vey_design_drags.h"
#include "app/design/vey_design_view.h"
#include "app/show/vey_app_api.h"
#include "app/show/vey_edit_session_api.h"
#include "app/show/vey_show.h"
#include "app/show/vey_table_templates.h"
#include "k/table/k_row_store_api.h"
#include "k/table/k_table.h"
#include "u/base/u_base.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// The drag's copy and move, two undo steps, become one when the history
// is as the drag left it.
void mergeCopyAndMove(K_table* table, bool copyFirst, int32_t undoCount) {
  K_rowStoreApi* store = table ? table->rowStore() : nullptr;
  if (copyFirst && store && store->numUndoSteps() == undoCount) store->combineUndoSteps(2);
}

// A click on a row that was selected among others selects it alone.
void narrowToPressed(K_table* table, bool wasSelected, int32_t sid) {
  K_rowStoreApi* store = table ? table->rowStore() : nullptr;
  if (!store || !wasSelected || store->numSelectedRows() <= 1) return;
  K_tableChangeScope scope(table);
  store->unselectAllRows();
  store->setSidSelected(sid, true);
}

}  // namespace

void Vey_designDrags::dragReleaseStep(const double* localPoint, int32_t modifiers) {
  const int32_t state = dragState_;
  switch (state) {
    case 1: endViewDrag(localPoint, (modifiers & 1) != 0); break;
    case 2:
    case 3: endItemDrag(state); break;
    case 4: endEffectPositionDrag(); break;
    case 5: endEffectAngleDrag(); break;
    case 7: endSelectionRectangle(); break;
    default: break;
  }
  editDrag_.end();
  dragProgress_ = DragProgress();
}

void Vey_designDrags::endEffectPositionDrag() {
  view_.clearUserCameraOverride();
  const Vey_viewDragRecord::Effect& r = drag_.effect;
  K_table* script = tableOf(Vey_tables::KindScript);
  if (!r.moved) {
    narrowToPressed(script, r.wasSelected, r.sid);
    return;
  }
  mergeCopyAndMove(script, r.control, r.undoCount);
  // A position the drag made stays: it is in the drag's own undo step with
  // the events that name it, and the show has one history, so undoing "the
  // positions' last step" here would take the effects' move back with it.
  // The positions' selection is as it was at the start: the step that made
  // the position put it back.
}

void Vey_designDrags::endEffectAngleDrag() {
  view_.clearUserCameraOverride();
  const Vey_viewDragRecord::Effect& r = drag_.effect;
  K_table* table = tableOf(Vey_tables::KindScript);
  if (r.moved) mergeCopyAndMove(table, r.control, r.undoCount);
  else narrowToPressed(table, r.wasSelected, r.sid);
}

void Vey_designDrags::endItemDrag(int32_t state) {
  view_.clearUserCameraOverride();
  const bool positions = state == 2;
  K_table* table = tableOf(positions ? Vey_tables::KindPositions : Vey_tables::KindModels);
  const bool moved = positions ? drag_.position.moved : drag_.model.moved;
  const bool copyFirst = positions ? drag_.position.copyFirst : drag_.model.copyFirst;
  const int32_t undoCount = positions ? drag_.position.undoCount : drag_.model.undoCount;
  const int32_t sid = positions ? drag_.position.sid : drag_.model.sid;
  if (moved) {
    mergeCopyAndMove(table, copyFirst, undoCount);
    return;
  }
  narrowToPressed(table, positions ? drag_.position.wasSelected : drag_.model.wasSelected, sid);
  // The widget shows positions only: a model's sid would drop the widget's
  // position target.
  if (positions) view_.setRotationWidgetSid(sid);
  requestRedraw();
}

void Vey_designDrags::endViewDrag(const double* localPoint, bool shift) {
  view_.clearUserCameraOverride();
  if (drag_.camera.moved) {
    view_.setUserCameraOverride(true);
  } else if (show_) {
    // A click that picked nothing: the effects' selection goes first, the
    // positions' at the next click.
    show_->tables().unselectAllModels();
    show_->tables().unselectAllSongs();
    K_table* script = tableOf(Vey_tables::KindScript);
    K_rowStoreApi* store = script ? script->rowStore() : nullptr;
    const int before = store ? store->numSelectedRows() : 0;
    show_->tables().unselectAllScriptRows();
    const int after = store ? store->numSelectedRows() : 0;
    if (before == after)
      if (Vey_editSessionApi* positions = show_->tables().session(Vey_tables::KindPositions)) positions->unselectAll();
  }
  if (dragState_ != 0) {
    enterDragState(0);
    double canvas[2] = {drag_.camera.start.canvasSize.x, drag_.camera.start.canvasSize.y};
    if (view_.canvasSizePointsValid()) canvas[0] = view_.canvasSizePoints()[0], canvas[1] = view_.canvasSizePoints()[1];
    view_.hover().updateHover(localPoint, canvas, shift);
  }
  // Back to the pointer tool, silently.
  view_.setPointerMode(S::pointer.get(), true);
}
