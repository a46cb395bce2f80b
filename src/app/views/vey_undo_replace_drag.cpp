// Vey_undoReplaceDrag: one undo step per drag, each move replacing the
// change of the move before it.
#include "app/views/vey_undo_replace_drag.h"

#include "k/table/k_row_store_api.h"
#include "k/table/k_table.h"
#include "u/base/u_base.h"

void Vey_undoReplaceDrag::begin(K_table* table) {
  table_ = table;
  applied_ = ownStep_ = false;
  depth_ = -1;
}

void Vey_undoReplaceDrag::end() {
  table_ = nullptr;
  applied_ = ownStep_ = false;
  depth_ = -1;
}

int Vey_undoReplaceDrag::step(const std::function<int()>& change) {
  K_rowStoreApi* store = table_ ? table_->rowStore() : nullptr;
  if (!store) return 1;
  if (applied_) {
    // Someone else's change in between: undoing now would undo theirs.
    // The depth alone would miss an undo followed by another change.
    if (store->numUndoSteps() != depth_ || store->dataChangeCount() != changes_) return 1;
    // A change that left no step of its own has nothing to take back.
    if (ownStep_ && table_->undo() != Ok) return 1;
  }
  const int before = store->numUndoSteps();
  if (change() != Ok) {
    applied_ = false;
    return 1;
  }
  const int pushed = store->numUndoSteps() - before;
  if (pushed > 1) store->combineUndoSteps(uint32_t(pushed));
  ownStep_ = pushed > 0;
  applied_ = true;
  depth_ = store->numUndoSteps();
  changes_ = store->dataChangeCount();
  return Ok;
}
