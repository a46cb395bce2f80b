// K_rowStoreApi: the rows of one table and their edit history. A store keeps
// its state in a state map that may be shared: the nine tables of a show keep
// their rows under their own rows keys of the show's one data map and share
// its undoStack, redoStack, undoState and nextSid, so the show has one undo
// history and sids unique across its tables.
//
// Invariants every store keeps: each stored row is a map with an integer sid
// taken from the state map's nextSid and never reused; the key-index map (when
// the table has a key property) maps each indexed key value to its row; the
// selection count stored under the selection-count key equals the number of
// rows whose k_localSelected is true. dataChangeCount moves on every change
// of rows (add, remove, change, undo, redo); changeCount moves on those and on
// selection changes.
//
// Every change pushes one undo record: a script expression that makes the
// inverse change when the store's private evaluator runs it. Records name the
// store by its object map (a map of type rowStore carrying the script facade)
// and hold the very row maps, so a removed row lives while a record names it.
#pragma once

#include "k/api/k_capability_apis.h"
#include "u/value/u_object_api.h"
#include "u/value/u_val.h"

class U_evaluator;

class K_rowStoreApi {
 public:
  // What scripts reach of a store: addRowsApi, removeRowsApi and
  // setRowsPropsApi. It holds a plain pointer to its store; the store cuts
  // its object map off before it goes.
  class K_objectHandler : public U_objectApi, public K_addRowsApi, public K_removeRowsApi, public K_setRowsPropsApi {
   public:
    explicit K_objectHandler(K_rowStoreApi* store) : store_(store) {}
    void* queryInterface(U_symbol* interfaceName, U_map* map, void* object) override;
    U_val addRowsForScript(U_array* rows) override;
    U_val removeRowsForScript(U_array* rows) override;
    U_val setRowsPropsForScript(U_array* rows, U_array* propsList) override;

   private:
    K_rowStoreApi* store_;
  };

  K_rowStoreApi();
  K_rowStoreApi(const K_rowStoreApi&) = delete;
  K_rowStoreApi& operator=(const K_rowStoreApi&) = delete;

  // ---- Life ------------------------------------------------------------------
  // The store is counted: it starts at 1 and is deleted when release brings
  // the count to 0.
  virtual void release();
  virtual void retain();
  virtual ~K_rowStoreApi();

  // ---- Set-up ----------------------------------------------------------------
  // A store on a shared map is set up in the order constructor, setStateMap,
  // init, initState.
  // The outside state map to use (one reference kept), or null for the
  // store's own map again. Copies and initialises nothing.
  int setStateMap(U_map* stateMap);
  // The seven state-map keys; keyIndexKey and keyProperty are null for a
  // table without a key property. Touches no map.
  int init(U_symbol* rowsKey, U_symbol* numSelectedRowsKey, U_symbol* keyIndexKey, U_symbol* keyProperty,
           U_symbol* undoStackKey, U_symbol* redoStackKey, U_symbol* undoStateKey);
  // initStateMap on the state map in use.
  int initState();
  // Adds each missing entry (rows, selected count, both stacks, undo state,
  // nextSid) with its default; present entries stay.
  void initStateMap(U_map* map);

  // ---- Reading ---------------------------------------------------------------
  // The rows array (borrowed); never null after initState.
  U_array* rows();
  int nextSid();
  int numSelectedRows();
  int numUndoSteps();
  int dataChangeCount() const { return dataChangeCount_; }
  int changeCount() const { return changeCount_; }
  int rowsAndChangeCount(U_array** outRows, int* outCount);
  U_map* stateMap() const { return stateMap_; }
  // The map scripts and undo records hold for this store (borrowed).
  U_map* objectMap() const { return objectMap_; }
  // The first row whose sid equals: 0, or 1 when none.
  int findRowWithSid(int sid, U_map** out);
  // The row as a map value, or the symbol error.
  U_val rowWithSid(int sid);
  int isSidSelected(int sid, bool* out);
  // Keyed look-ups: 1 when the store is not keyed or the key is no usable key.
  int findRowByKey(const U_val& key, U_map** out);
  int hasRowWithKey(const U_val& key, bool* out);
  // The key index when the store is keyed (borrowed), else null.
  U_map* keyIndex() const;
  U_symbol* keyProperty() const { return keyProperty_; }
  bool isKeyed() const { return keyIndex() != nullptr; }
  // The owner of the store (its table) hears of every change of rows,
  // properties or selection, after the change counts moved; null stops it.
  using ChangeObserver = void (*)(void* context);
  void setChangeObserver(ChangeObserver observer, void* context) {
    observer_ = observer;
    observerContext_ = context;
  }

  // ---- Changing rows (one undo record each, even when nothing changed) ------
  // Adds deep copies of the rows with new sids, selected; a keyed store skips
  // rows without a usable key or whose key is indexed. *out (when given) is a
  // new array of the rows as stored. Always 0.
  int addRows(U_val* out, U_array* rows);
  // As addRows for rows the caller hands over: a plain row map that only
  // the given array holds, and whose texts and lists nobody else holds, is
  // stored itself rather than copied (anything else is copied as addRows
  // copies it). The caller uses none of the given rows afterwards. Always 0.
  int takeRows(U_val* out, U_array* rows);
  // Re-adds the very maps (each keeping its integer sid) at the end,
  // selected; the number re-added.
  int restoreRows(U_array* rows);
  // Removes the maps given (by identity, not sid); the number removed.
  int removeRows(U_array* rows);
  // Sets on row i the props of map i (the last map for the rest); undefined
  // clears a property. A keyed store moves the index with a new key and skips
  // a row whose new key another row holds. With selectChanged the changed rows
  // become selected. The number of rows changed.
  int setRowsProps(U_array* rows, U_array* propsList, bool selectChanged);
  int setRowProps(U_map* row, U_map* props, bool selectChanged);

  // ---- Selection (changeCount moves when a flag changed) ---------------------
  int selectAllRows();
  int unselectAllRows();
  int setRowsSelected(U_array* rows, bool selected);
  int setRowSelected(U_map* row, bool selected);
  int selectRow(U_map* row) { return setRowSelected(row, true); }
  int unselectRow(U_map* row) { return setRowSelected(row, false); }
  // The rows whose sid the set holds truthily (all rows for a null set).
  int setRowsWithSidsSelected(U_map* sidSet, bool selected);
  int setSidSelected(int sid, bool selected);
  // Each row with an entry for its sid takes the entry's truth; a null map
  // selects every row.
  int applySelectionMap(U_map* selectionMap);
  // Each original of the rows takes the truth of the set at its sid.
  int applySidSetSelection(U_array* rows, U_map* sidSet, bool* outChanged);
  int setRowSelectionFromSidSet(U_map* row, U_map* sidSet, bool* outChanged);
  // A new array of the stored rows that are selected, in row order.
  U_array* newSelectedRows();
  // A new map from the sid of every selected row to true.
  U_map* newSelectedSidSet();

  // ---- One row, plain or synthetic (a map carrying k_originals) -------------
  static bool isRowSelected(U_map* row);
  static bool isPlainRowSelected(U_map* row);
  static bool isRowFullySelected(U_map* row);
  static bool isRowLocalSelected(U_map* row);
  static bool hasRowSelectionFlag(U_map* row);
  static int numSelectedOriginals(U_map* row);
  static U_array* newSelectedOriginalRows(U_map* row);
  static int appendOriginalRows(U_array* array, U_map* row);
  static U_array* newOriginalRows(U_map* row);
  // For a plain row: scratch becomes [row] and is *out (no new array). For a
  // synthetic row: a new copy of the originals, both *outNew and *out.
  static int originalRowsOrSelf(U_array** outNew, U_array* scratch, U_array** out, U_map* row);
  static U_map* firstOriginalRow(U_map* row);
  static U_map* firstSelectedOriginalRow(U_map* row);
  static int appendRowSids(U_array* intArray, U_map* row);
  static int addSidsWithSelection(U_map* sidMap, bool selected, U_map* row);
  static int rowHasSid(U_map* row, int sid, bool* out);
  static int rowCoversRow(U_map* row, U_map* other, bool* out);
  static U_map* firstSyntheticOrUnselectedRow(U_array* rows);

  // ---- Change tracking ---------------------------------------------------
  // The keyed rows changed or added since the counts the caller keeps (key
  // to the data change count it last saw); 1 when the store is not keyed.
  int getNextChangedOrAddedRows(U_map* outRows, U_map* changeCounts, bool peekOnly);

  // ---- Undo and redo (k_row_store_undo.cpp) --------------------------------
  // Runs the newest record of the undo (or redo) stack in the private
  // evaluator; its inverse records land on the other stack as one step.
  // 0; 1 when the stack is empty, when the record's evaluation failed or when
  // a store it names is gone (the rest of the step is still undone).
  int undoOrRedo(bool redo);
  // (undo, redo) for an undo, (redo, undo) for a redo.
  int undoAndRedoStacks(U_array** outFrom, U_array** outTo, bool redo);
  // Merges the newest n records into one progn record; the number merged.
  int combineUndoSteps(uint32_t n);
  // Empties the undo stack; the redo stack stays.
  int clearUndoStack();
  // Whether the next undo (or redo) touches the store.
  bool lastUndoStepTargets(K_rowStoreApi* store, bool redo);
  static bool undoStepTargetsStore(const U_val& record, K_rowStoreApi* store);
  // Before an undo or redo step: unselects every row but those the step's
  // record takes out of this store.
  void unselectRowsStaying(const U_val& record);
  // Folds the records pushed onto the target stack since start (datum [start,
  // state map, target stack]) into one progn, newest first, and returns the
  // undo state to doingForTheFirstTime; the value becomes ok.
  static void finishUndoStep(U_val& value, const U_val& datum, U_evaluator* ev);

  // ---- Registered self-tests (k_row_store_self_tests.cpp) ------------------
  static int testBasics();
  static int testOriginals();

 private:
  U_array* stackAt(U_symbol* key);
  void pushUndoRecord(const U_val& record);
  U_val quotedRecord(U_symbol* verb, U_array* rows, U_array* oldProps);
  void setSelectedCount(int count);
  enum class AddKind { Copy, Take, Restore };
  int addOrRestore(U_val* out, U_array* rows, AddKind kind);
  void noteChange() {
    ++changeCount_;
    if (observer_) observer_(observerContext_);
  }

  K_objectHandler* objectHandler_ = nullptr;
  U_map* objectMap_ = nullptr;
  int32_t refCount_ = 1;
  U_map* ownStateMap_ = nullptr;
  U_map* outsideStateMap_ = nullptr;
  U_map* stateMap_ = nullptr;
  U_evaluator* evaluator_ = nullptr;
  U_symbol* rowsKey_ = nullptr;
  U_symbol* keyIndexKey_ = nullptr;
  U_symbol* keyProperty_ = nullptr;
  int32_t dataChangeCount_ = 0;
  int32_t changeCount_ = 0;
  U_map* keyChangeCounts_ = nullptr;
  U_symbol* numSelectedRowsKey_ = nullptr;
  U_symbol* undoStackKey_ = nullptr;
  U_symbol* redoStackKey_ = nullptr;
  U_symbol* undoStateKey_ = nullptr;
  ChangeObserver observer_ = nullptr;
  void* observerContext_ = nullptr;
};
