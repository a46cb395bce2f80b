// The saved point of an undo history (see k_undo_saved_point.h).
#include "k/table/k_undo_saved_point.h"

#include "k/table/k_row_store_api.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"

namespace {

constexpr int32_t kUnreachable = -1;

// The state map's key of the point. Not a key any table or file uses: the
// owners' data maps are never written out whole.
U_symbol* pointKey() {
  static U_symbol* key = U::internSymbol(u"savedUndoDepth");
  return key;
}

// The point, or kUnreachable when none is marked.
int32_t pointOf(K_rowStoreApi& store) {
  U_map* state = store.stateMap();
  int32_t depth = kUnreachable;
  if (!state || state->intAtKeyPermissive(pointKey(), &depth) != 0) return kUnreachable;
  return depth;
}

void setPoint(K_rowStoreApi& store, int32_t depth) {
  if (U_map* state = store.stateMap()) state->setAtKey(pointKey(), U_val(depth));
}

}  // namespace

namespace K_undoSavedPoint {

void mark(K_rowStoreApi& store) { setPoint(store, store.numUndoSteps()); }

bool reached(K_rowStoreApi& store) {
  const int32_t point = pointOf(store);
  return point != kUnreachable && point == store.numUndoSteps();
}

void beforeFirstTimeRecord(K_rowStoreApi& store, uint32_t depth) {
  // The records above depth (undone since the save) can never be redone.
  const int32_t point = pointOf(store);
  if (point != kUnreachable && uint32_t(point) > depth) setPoint(store, kUnreachable);
}

void afterMerge(K_rowStoreApi& store, uint32_t from, uint32_t depth) {
  const int32_t point = pointOf(store);
  if (point == kUnreachable || uint32_t(point) <= from) return;
  // Saved right after the last merged record: the merged step ends there.
  setPoint(store, uint32_t(point) == depth ? int32_t(from) + 1 : kUnreachable);
}

void beforeClear(K_rowStoreApi& store, uint32_t depth) {
  const int32_t point = pointOf(store);
  if (point == kUnreachable) return;
  setPoint(store, uint32_t(point) == depth ? 0 : kUnreachable);
}

}  // namespace K_undoSavedPoint
