// Vey_undoStepScope: one user action, one undo step. A compound operation
// of the edit session opens one on the show's shared store at its start; on
// leaving, every undo record pushed since is merged into one step (the merge
// splices records that nested operations merged already, so an outer scope
// still leaves one step).
#pragma once

#include "k/table/k_row_store_api.h"

class Vey_undoStepScope {
 public:
  explicit Vey_undoStepScope(K_rowStoreApi* store) : store_(store), before_(store ? store->numUndoSteps() : 0) {}
  ~Vey_undoStepScope() {
    if (!store_) return;
    int recorded = store_->numUndoSteps() - before_;
    if (recorded > 1) store_->combineUndoSteps(uint32_t(recorded));
  }
  Vey_undoStepScope(const Vey_undoStepScope&) = delete;
  Vey_undoStepScope& operator=(const Vey_undoStepScope&) = delete;

 private:
  K_rowStoreApi* store_;
  int before_;
};
