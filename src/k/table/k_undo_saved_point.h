// The saved point of an undo history: where a row store's undo stack stood
// when its owner last saved. Undoing back to it (or redoing forward to it)
// gives the rows as they were saved, though every step moved the data change
// count on; an owner asks here whether its rows stand at that point again.
//
// The point lives in the store's state map, so the stores that share one
// history (the nine tables of a show) share one point; a history never
// saved has none (its first save marks it). It is the depth of
// the undo stack at the save, or -1 once that depth can no longer be reached
// by undo and redo: a first-time change made below it (which ends what could
// be redone), steps merged across it, or the stack emptied under it.
#pragma once

#include <cstdint>

class K_rowStoreApi;

namespace K_undoSavedPoint {

// The history as it stands now is the saved one.
void mark(K_rowStoreApi& store);
// The undo stack stands at the saved point. False when none was marked or
// it can no longer be reached.
bool reached(K_rowStoreApi& store);

// What the store tells the point as its undo stack changes (depths and
// positions are undo stack lengths and indices).
// A first-time record is about to go onto the undo stack of this depth.
void beforeFirstTimeRecord(K_rowStoreApi& store, uint32_t depth);
// The records from index from up to depth were merged into one.
void afterMerge(K_rowStoreApi& store, uint32_t from, uint32_t depth);
// The undo stack of this depth is about to be emptied.
void beforeClear(K_rowStoreApi& store, uint32_t depth);

}  // namespace K_undoSavedPoint
