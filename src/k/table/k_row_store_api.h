// K_rowStoreApi: the rows of one table and their edit history. A store keeps
// its state in a state map that may be shared: the nine tables of a show keep
// their rows under their own rows keys of the show's one data map and share
// its undoStack, redoStack and undoState, so the show has one undo history.
//
// Invariants every store keeps: each row is a map with a unique integer sid
// taken from the state map's nextSid; the key-index map (when the table has a
// key property) maps each indexed key value to its row; the selection count
// stored under the selection-count key equals the number of selected rows
// (k_localSelected). dataChangeCount moves on every change of rows (add,
// remove, change, undo, redo); changeCount moves on those and on selection
// changes.
#pragma once

#include "u/value/u_val.h"

class K_rowStoreApi {
 public:
  // The state-map keys of this store. keyIndexMapKey and keyProperty are
  // null for a table without a key property (script, camera).
  virtual void init(U_symbol* rowsKey, U_symbol* selectionCountKey, U_symbol* keyIndexMapKey, U_symbol* keyProperty,
                    U_symbol* undoStackKey, U_symbol* redoStackKey, U_symbol* undoStateKey) = 0;
  // The map the store keeps its state in (one reference added).
  virtual void setStateMap(U_map* stateMap) = 0;

  // The rows array under the rows key (not a copy), or null when the state
  // map holds none yet.
  virtual U_array* rows() = 0;
  virtual int changeCount() = 0;
  virtual int dataChangeCount() = 0;

  // The length of the shared undo stack.
  virtual int numUndoSteps() = 0;
  // Empties the shared undo stack; the redo stack stays.
  virtual void clearUndoStack() = 0;
  // Merges the last n undo steps into one; answers the number merged.
  virtual int combineUndoSteps(int n) = 0;

  // Adds copies of the rows with new sids, selected, as one undo step. A row
  // whose key property value is already indexed is skipped. *out is the
  // array of the rows added.
  virtual int addRows(U_val* out, U_array* rows) = 0;
  // Sets on row i the properties of map i (the last map for the rest); an
  // undefined property clears the key. Keeps the key index, selects the
  // changed rows when asked, one undo step.
  virtual int setRowsProps(U_array* rows, U_array* propertyMaps, bool select) = 0;
  // Removes the rows and their key-index entries, one undo step; answers the
  // number removed.
  virtual int removeRows(U_array* rows) = 0;

  virtual int numSelectedRows() = 0;
  // A new array of the selected rows (count 1, the caller's).
  virtual U_array* newSelectedRows() = 0;
  virtual int setSidSelected(int sid, bool selected) = 0;
  // The rows whose sid is a key of the set (all rows for a null set).
  virtual int setRowsWithSidsSelected(U_map* sids, bool selected) = 0;

  virtual ~K_rowStoreApi() = default;
};
