// Undo and redo of a row store: records are script expressions that the
// store's private evaluator runs; the operations they call write their own
// inverse records onto the other stack, and the finishing step folds those
// into one step. Records of a shared state map may name sibling stores.
#include "k/table/k_row_store_api.h"

#include "k/table/k_undo_saved_point.h"
#include "u/base/u_base.h"
#include "u/script/u_evaluator.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

bool isProgn(const U_val& record) {
  return record.isArray() && record.getArrayZ()->symbolAtIndexZ(0) == S::progn.get();
}

// The interface each verb of a record asks its store for.
U_symbol* interfaceOfVerb(U_symbol* verb) {
  if (verb == S::addRows.get()) return S::addRowsApi.get();
  if (verb == S::removeRows.get()) return S::removeRowsApi.get();
  if (verb == S::setRowsProps.get()) return S::setRowsPropsApi.get();
  return nullptr;
}

// Adds to set (keyed by map address) every row the record takes out of the
// store: the rows of its removeRows records for that store.
void collectRowsRemoved(const U_val& record, const U_map* storeObject, U_map* set) {
  if (!record.isArray()) return;
  U_array* a = record.getArrayZ();
  if (isProgn(record)) {
    for (uint32_t i = 1; i < a->length(); ++i) collectRowsRemoved(a->valAtIndex(i), storeObject, set);
    return;
  }
  if (a->symbolAtIndexZ(0) != S::removeRows.get() || a->mapAtIndexZ(1) != storeObject) return;
  U_array* quoted = a->arrayAtIndexZ(2);
  U_array* rows = quoted && quoted->symbolAtIndexZ(0) == S::quote.get() ? quoted->arrayAtIndexZ(1) : nullptr;
  for (uint32_t i = 0; rows && i < rows->length(); ++i)
    if (U_map* row = rows->mapAtIndexZ(i)) set->setAtKey(static_cast<void*>(row), U_val(true));
}

// The records inside the record (itself when it is no progn) whose store no
// longer answers their verb.
int countLostRecords(const U_val& record) {
  if (!record.isArray()) return 0;
  U_array* a = record.getArrayZ();
  if (isProgn(record)) {
    int n = 0;
    for (uint32_t i = 1; i < a->length(); ++i) n += countLostRecords(a->valAtIndex(i));
    return n;
  }
  U_symbol* api = interfaceOfVerb(a->symbolAtIndexZ(0));
  if (!api) return 0;
  return U::apiFromObjectMap(a->mapAtIndexZ(1), api) ? 0 : 1;
}

// A short name of a record for the log: its verb and how many records or
// rows it holds (a record may quote thousands of rows).
U_val newRecordDescription(const U_val& record) {
  U_array* a = record.isArray() ? record.getArrayZ() : nullptr;
  U_symbol* verb = a ? a->symbolAtIndexZ(0) : nullptr;
  if (!verb) return U_val(u"(not a record)");
  if (isProgn(record)) return U_val::newFormatted(u"[progn] of ~p records", {U_val(int(a->length()) - 1)});
  U_array* quote = a->arrayAtIndexZ(2);
  U_array* rows = quote ? quote->arrayAtIndexZ(1) : nullptr;
  return U_val::newFormatted(u"[~p] of ~p rows", {U_val(verb), U_val(rows ? int(rows->length()) : 0)});
}

}  // namespace

int K_rowStoreApi::undoAndRedoStacks(U_array** outFrom, U_array** outTo, bool redo) {
  U_array* undo = stackAt(undoStackKey_);
  U_array* redoStack = stackAt(redoStackKey_);
  if (outFrom) *outFrom = redo ? redoStack : undo;
  if (outTo) *outTo = redo ? undo : redoStack;
  return Ok;
}

void K_rowStoreApi::finishUndoStep(U_val& value, const U_val& datum, U_evaluator*) {
  value = U_val(S::ok.get());
  U_array* d = datum.isArray() ? datum.getArrayZ() : nullptr;
  int start = 0;
  if (!d || d->getIntAtIndex(0, &start) != Ok) return;
  U_map* stateMap = d->mapAtIndexZ(1);
  U_array* target = d->arrayAtIndexZ(2);
  if (target && start >= 0 && target->length() >= uint32_t(start) + 2) {
    U_val progn = U_val::newArray({U_val(S::progn.get())});
    for (uint32_t i = target->length(); i > uint32_t(start); --i) progn.getArrayZ()->push(target->valAtIndex(i - 1));
    target->setLength(uint32_t(start));
    target->push(progn);
  }
  // The state key is the store's; the finishing step knows it from the
  // datum's fourth element.
  if (stateMap) {
    U_symbol* stateKey = d->symbolAtIndexZ(3);
    stateMap->setAtKey(stateKey ? stateKey : S::undoState.get(), U_val(S::doingForTheFirstTime.get()));
  }
}

// The step ends the same way whatever the record did: the undo state is back
// to doingForTheFirstTime and the inverses pushed so far are one step, so no
// later change lands on the wrong stack after a failed record.
void K_rowStoreApi::unselectRowsStaying(const U_val& record) {
  U_val removed = U_val::newMap();
  collectRowsRemoved(record, objectMap_, removed.getMapZ());
  U_array* all = rows();
  int changed = 0;
  for (uint32_t i = 0; all && i < all->length(); ++i) {
    U_map* row = all->mapAtIndexZ(i);
    if (!row || !row->valAtKey(S::k_localSelected.get()).isTruthy()) continue;
    if (removed.getMapZ()->containsKey(U_val(static_cast<void*>(row)))) continue;
    row->setAtKey(S::k_localSelected.get(), U_val(false));
    ++changed;
  }
  if (changed) {
    setSelectedCount(numSelectedRows() - changed);
    noteChange();
  }
}

int K_rowStoreApi::undoOrRedo(bool redo) {
  U_array* from = nullptr;
  U_array* to = nullptr;
  undoAndRedoStacks(&from, &to, redo);
  if (!from || from->length() == 0 || !to) return 1;
  U_val record = from->valAtIndex(from->length() - 1);
  // The step's rows alone are to be selected afterwards: every other row is
  // unselected first. The rows the step takes out keep their selection, so
  // that undoing the step again gives them back exactly as they were.
  if (undoStepTargetsStore(record, this)) unselectRowsStaying(record);
  int start = int(to->length());
  stateMap_->setAtKey(undoStateKey_, U_val(redo ? S::redoing.get() : S::undoing.get()));
  U_val datum = U_val::newArray({U_val(start), U_val(stateMap_), U_val(to), U_val(undoStateKey_)});
  from->setLength(from->length() - 1);
  int lost = countLostRecords(record);
  U_val result;
  U_val error;
  evaluator_->evaluateReportingError(&result, record, &error);
  U_val finished;
  finishUndoStep(finished, datum, evaluator_);
  if (error.isDefined()) {
    U_LOG(u"~p failed: the record ~p stopped with ~p", redo ? u"redo" : u"undo", newRecordDescription(record), error);
    return 1;
  }
  if (lost) {
    U_LOG(u"~p lost ~p step(s) of a table that is gone in the record ~p", redo ? u"redo" : u"undo", lost,
          newRecordDescription(record));
    return 1;
  }
  return Ok;
}

int K_rowStoreApi::combineUndoSteps(uint32_t n) {
  U_array* undo = stackAt(undoStackKey_);
  uint32_t length = undo ? undo->length() : 0;
  if (n > length) n = length;
  if (n < 2) return int(n);
  uint32_t from = length - n;
  U_val combined = U_val::newArray({U_val(S::progn.get())});
  for (uint32_t i = length; i > from; --i) {
    U_val record = undo->valAtIndex(i - 1);
    if (isProgn(record)) {
      U_array* inner = record.getArrayZ();
      for (uint32_t j = 1; j < inner->length(); ++j) combined.getArrayZ()->push(inner->valAtIndex(j));
    } else {
      combined.getArrayZ()->push(record);
    }
  }
  undo->setLength(from);
  undo->push(combined);
  K_undoSavedPoint::afterMerge(*this, from, length);
  return int(n);
}

int K_rowStoreApi::clearUndoStack() {
  if (U_array* undo = stackAt(undoStackKey_)) {
    K_undoSavedPoint::beforeClear(*this, undo->length());
    undo->setLength(0);
  }
  return Ok;
}

bool K_rowStoreApi::lastUndoStepTargets(K_rowStoreApi* store, bool redo) {
  U_array* stack = stackAt(redo ? redoStackKey_ : undoStackKey_);
  if (!stack || stack->length() == 0) return false;
  return undoStepTargetsStore(stack->valAtIndex(stack->length() - 1), store);
}

bool K_rowStoreApi::undoStepTargetsStore(const U_val& record, K_rowStoreApi* store) {
  if (!record.isArray() || !store) return false;
  U_array* a = record.getArrayZ();
  if (isProgn(record)) {
    for (uint32_t i = 1; i < a->length(); ++i)
      if (undoStepTargetsStore(a->valAtIndex(i), store)) return true;
    return false;
  }
  return a->symbolAtIndexZ(0) && a->mapAtIndexZ(1) == store->objectMap_;
}
