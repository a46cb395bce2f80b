// The row store: set-up, reading, the changing operations and their undo
// records, selection, the one-row operations over plain and synthetic rows,
// change tracking, and the script facade.
#include "k/table/k_row_store_api.h"

#include "k/table/k_linked_rows.h"
#include "k/table/k_undo_saved_point.h"
#include "u/base/u_base.h"
#include "u/script/u_evaluator.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// Keeps a table's rows in a state map, together with the next sid, the number of selected rows, an
// optional index by key and the undo and redo stacks. Adding, removing and setting props change
// the rows first and then push a record that calls the opposite operation; an undone step comes
// back in through K_objectHandler, which calls the same methods. Selection changes write
// k_localSelected on the row and adjust the stored number by the difference, without an undo
// record. Methods that take rows tell stored, linked and synthetic ones apart with storedRowNamed
// and originalsOf.
bool isSelectedValue(const U_val& v) { return v.isTruthy(); }

bool hasIntSid(const U_map* row) { return row && row->valAtKey(S::sid.get()).isInt(); }

int sidOf(const U_map* row) { return row->valAtKey(S::sid.get()).getIntZ(); }

U_map* linkedOriginal(const U_map* row) { return K_linkedRows::originalOf(row); }

// The stored row a change or a question names: a linked copy stands for its
// original, so what is done through the rows a table shows lands in the store,
// and the copy's selection is its original's.
U_map* storedRowNamed(U_map* row) {
  U_map* original = linkedOriginal(row);
  return original ? original : row;
}

// A linked copy has no flag of its own, so the flag is read from its original. A null row counts
// as not selected.
bool isSelected(const U_map* row) {
  if (U_map* original = linkedOriginal(row)) row = original;
  return row && isSelectedValue(row->valAtKey(S::k_localSelected.get()));
}

// The k_originals of a synthetic row, or null for a plain row; a linked copy
// is plain, being one row itself (with the derived columns its original
// lacks).
U_array* originalsOf(const U_map* row) {
  return row && !linkedOriginal(row) ? row->arrayAtKey(S::k_originals.get()) : nullptr;
}

// True when storing the row itself gives what its deep copy would: only the
// caller's array holds it, it carries no object (whose copy the object
// decides), and each text or list in it is flat and held by the row alone.
bool takeableRow(const U_map* row) {
  if (row->refCount_ != 1 || row->symbolAtKey(U::objectTypeKey())) return false;
  for (U_mapIterator it = row->begin(); !it.atEnd(); it.next()) {
    const U_val v = it.getValue();  // a second holder while it is looked at
    if (v.isMap()) return false;
    // The row holds one reference and v another, so 2 means that nobody else shares the array; at
    // 3 another holder could change a stored row's list from outside.
    if (v.isArray() && (v.getArrayZ()->refCount() != 2 || v.getArrayZ()->kind() == U_array::KindValues)) return false;
  }
  return true;
}

int intAt(U_map* map, U_symbol* key, int fallback) {
  int value = fallback;
  if (map) map->intAtKeyPermissive(key, &value);
  return value;
}

}  // namespace

// ---- Life -------------------------------------------------------------------

K_rowStoreApi::K_rowStoreApi() {
  // The key fields are set before initStateMap runs, because it reads them to decide which entries
  // to create. No key index is named here; init does that.
  rowsKey_ = S::rows.get();
  numSelectedRowsKey_ = S::numSelectedRows.get();
  undoStackKey_ = S::undoStack.get();
  redoStackKey_ = S::redoStack.get();
  undoStateKey_ = S::undoState.get();
  ownStateMap_ = new U_map;
  stateMap_ = ownStateMap_;
  initStateMap(ownStateMap_);
  keyChangeCounts_ = new U_map;
  evaluator_ = new U_evaluator();
  evaluator_->definePlatformFunctions();
  objectHandler_ = new K_objectHandler(this);
  objectMap_ = U_map::newObjectMap(S::rowStore.get(), objectHandler_, objectHandler_);
}

void K_rowStoreApi::retain() { ++refCount_; }

void K_rowStoreApi::release() {
  if (--refCount_ == 0) delete this;
}

// The object map goes last but one: a record or a script still holding it
// reaches nothing once its pointer is cleared.
K_rowStoreApi::~K_rowStoreApi() {
  if (evaluator_) evaluator_->release();
  evaluator_ = nullptr;
  U::releaseMap(&outsideStateMap_);
  U::releaseMap(&ownStateMap_);
  stateMap_ = nullptr;
  U::releaseMap(&keyChangeCounts_);
  U_map::setObjectPointer(objectMap_, nullptr);
  U::releaseMap(&objectMap_);
  delete objectHandler_;
  objectHandler_ = nullptr;
}

// ---- Set-up -------------------------------------------------------------------

int K_rowStoreApi::setStateMap(U_map* stateMap) {
  // The new map is retained before the old one is released, so handing in the map already in use
  // cannot free it in between. Null switches back to ownStateMap_. Missing entries are not created
  // here; that takes a call of initState.
  if (stateMap) ++stateMap->refCount_;
  U::releaseMap(&outsideStateMap_);
  outsideStateMap_ = stateMap;
  stateMap_ = outsideStateMap_ ? outsideStateMap_ : ownStateMap_;
  return Ok;
}

int K_rowStoreApi::init(U_symbol* rowsKey, U_symbol* numSelectedRowsKey, U_symbol* keyIndexKey, U_symbol* keyProperty,
                        U_symbol* undoStackKey, U_symbol* redoStackKey, U_symbol* undoStateKey) {
  // Only the names change: entries stored under the old names stay where they are, and initState
  // has to run to create what is absent under the new ones. A null keyIndexKey or keyProperty
  // turns the key index off.
  rowsKey_ = rowsKey;
  numSelectedRowsKey_ = numSelectedRowsKey;
  keyIndexKey_ = keyIndexKey;
  keyProperty_ = keyProperty;
  undoStackKey_ = undoStackKey;
  redoStackKey_ = redoStackKey;
  undoStateKey_ = undoStateKey;
  return Ok;
}

int K_rowStoreApi::initState() {
  initStateMap(stateMap_);
  return Ok;
}

// Only absent entries are written, so running it over a map that already holds rows, stacks or a
// nextSid keeps them. The key index gets no entry here; until the state map holds a map under
// keyIndexKey_, keyIndex gives null.
void K_rowStoreApi::initStateMap(U_map* map) {
  if (!map) return;
  auto ensure = [map](U_symbol* key, const U_val& value) {
    if (key && !map->containsKey(U_val(key))) map->setAtKey(key, value);
  };
  ensure(rowsKey_, U_val::newArray());
  ensure(numSelectedRowsKey_, U_val(0));
  ensure(undoStackKey_, U_val::newArray());
  ensure(redoStackKey_, U_val::newArray());
  ensure(undoStateKey_, U_val(S::doingForTheFirstTime.get()));
  ensure(S::nextSid.get(), U_val(1));
}

// ---- Reading ------------------------------------------------------------------

U_array* K_rowStoreApi::rows() { return stateMap_ ? stateMap_->arrayAtKey(rowsKey_) : nullptr; }

int K_rowStoreApi::nextSid() { return intAt(stateMap_, S::nextSid.get(), 1); }

int K_rowStoreApi::numSelectedRows() { return intAt(stateMap_, numSelectedRowsKey_, 0); }

U_array* K_rowStoreApi::stackAt(U_symbol* key) { return stateMap_ ? stateMap_->arrayAtKey(key) : nullptr; }

int K_rowStoreApi::numUndoSteps() {
  U_array* undo = stackAt(undoStackKey_);
  return undo ? int(undo->length()) : 0;
}

int K_rowStoreApi::rowsAndChangeCount(U_array** outRows, int* outCount) {
  if (outRows) *outRows = rows();
  if (outCount) *outCount = changeCount_;
  return Ok;
}

// Walks the rows from the start, so the cost grows with their number and the first match wins. A
// result of 1 means not found and leaves *out as it was.
int K_rowStoreApi::findRowWithSid(int sid, U_map** out) {
  U_array* all = rows();
  for (uint32_t i = 0; all && i < all->length(); ++i) {
    U_map* row = all->mapAtIndexZ(i);
    if (hasIntSid(row) && sidOf(row) == sid) {
      if (out) *out = row;
      return Ok;
    }
  }
  return 1;
}

U_val K_rowStoreApi::rowWithSid(int sid) {
  U_map* row = nullptr;
  return findRowWithSid(sid, &row) == Ok ? U_val(row) : U_val(S::error.get());
}

int K_rowStoreApi::isSidSelected(int sid, bool* out) {
  U_map* row = nullptr;
  if (findRowWithSid(sid, &row) != Ok) return 1;
  if (out) *out = isSelected(row);
  return Ok;
}

// Callers take null as "no unique keys": rows are then added and changed without key checks or
// change stamps.
U_map* K_rowStoreApi::keyIndex() const {
  if (!keyIndexKey_ || !keyProperty_ || !stateMap_) return nullptr;
  return stateMap_->mapAtKey(keyIndexKey_);
}

int K_rowStoreApi::findRowByKey(const U_val& key, U_map** out) {
  U_map* index = keyIndex();
  if (!index || !U_map::isValidKey(key)) return 1;
  U_map* row = index->mapAtKey(key);
  if (!row) return 1;
  if (out) *out = row;
  return Ok;
}

// A key that no row holds is Ok with *out false here, while findRowByKey gives 1 for it. Here 1 is
// kept for a missing index or an invalid key.
int K_rowStoreApi::hasRowWithKey(const U_val& key, bool* out) {
  U_map* index = keyIndex();
  if (!index || !U_map::isValidKey(key)) return 1;
  if (out) *out = index->valAtKey(key).isTruthy();
  return Ok;
}

// ---- Undo records -------------------------------------------------------------

// Undoing writes onto the redo stack, redoing onto the undo stack; a change
// made for the first time goes onto the undo stack and ends what could be
// redone.
void K_rowStoreApi::pushUndoRecord(const U_val& record) {
  U_symbol* state = stateMap_ ? stateMap_->symbolAtKey(undoStateKey_) : nullptr;
  U_array* undo = stackAt(undoStackKey_);
  U_array* redo = stackAt(redoStackKey_);
  if (state == S::undoing.get()) {
    if (redo) redo->push(record);
  } else if (state == S::redoing.get()) {
    if (undo) undo->push(record);
  } else {
    if (undo) {
      // This call comes before the push, so the length passed is the number of steps without the
      // new record: with 3 steps on the stack it is 3.
      K_undoSavedPoint::beforeFirstTimeRecord(*this, undo->length());
      undo->push(record);
    }
    if (redo) redo->setLength(0);
  }
}

// A record reads like a call: the verb, the store's object map, then each list wrapped as [quote,
// list] so that it is taken as data. For a props change that is [setRowsProps, object, [quote,
// rows], [quote, oldProps]].
U_val K_rowStoreApi::quotedRecord(U_symbol* verb, U_array* rowsList, U_array* oldProps) {
  U_val record =
      U_val::newArray({U_val(verb), U_val(objectMap_), U_val::newArray({U_val(S::quote.get()), U_val(rowsList)})});
  if (oldProps) record.getArrayZ()->push(U_val::newArray({U_val(S::quote.get()), U_val(oldProps)}));
  return record;
}

void K_rowStoreApi::setSelectedCount(int count) {
  if (stateMap_ && numSelectedRowsKey_) stateMap_->setAtKey(numSelectedRowsKey_, U_val(count));
}

// ---- Changing rows ------------------------------------------------------------

int K_rowStoreApi::addOrRestore(U_val* out, U_array* given, AddKind kind) {
  const bool restore = kind == AddKind::Restore;
  U_array* all = rows();
  U_map* index = keyIndex();
  U_val added = U_val::newArray();
  int sid = nextSid();
  int count = 0, selected = 0;
  for (uint32_t i = 0; all && given && i < given->length(); ++i) {
    U_map* source = given->mapAtIndexZ(i);
    if (!source || (restore && !hasIntSid(source))) continue;
    // A pasted or duplicated linked copy becomes a row of its own: its
    // columns without the link.
    U_val unlinked;
    if (!restore && linkedOriginal(source)) {
      unlinked = U_val::newMap();
      for (U_mapIterator it = source->begin(); !it.atEnd(); it.next())
        if (!(it.getKey() == U_val(S::k_originals.get()))) unlinked.getMapZ()->setAtKey(it.getKey(), it.getValue());
      // source now points into the map that unlinked holds. unlinked is declared outside this
      // block so that the map lives until row has taken or copied it.
      source = unlinked.getMapZ();
    }
    U_val key;
    if (index) {
      key = source->valAtKey(keyProperty_);
      // The index is filled as the loop runs, so a duplicate within one call is refused too: of
      // two new rows with key 7, the first is stored and the second skipped.
      if (!U_map::isValidKey(key) || index->valAtKey(key).isTruthy()) continue;
    }
    // A restored row must be the same map and not a copy, because undo records name rows by their
    // maps and removeRows matches them by address.
    U_val row = restore || (kind == AddKind::Take && takeableRow(source)) ? U_val(source)
                                                                          : U_val(false, source->newCloneDeep());
    if (!row.isMap()) continue;  // a row that contains itself cannot be copied
    U_map* stored = row.getMapZ();
    if (index) index->setAtKey(key, row);
    // New rows come in selected; a restored row comes back as it was taken
    // out, selected or not, so an undo gives back exactly the old rows.
    if (!restore) {
      stored->setAtKey(S::k_localSelected.get(), U_val(true));
      // The sid overwrites one that came along with the copied columns. With nextSid at 5, three
      // new rows get 5, 6 and 7, and 8 is saved for the next call; a refused row uses up no
      // number.
      stored->setAtKey(S::sid.get(), U_val(sid++));
    }
    if (isSelected(stored)) ++selected;
    all->push(row);
    added.getArrayZ()->push(row);
    // dataChangeCount_ is raised once, after the loop, so the stamp is the value it will have
    // then: at 4, each row stored by this call is stamped 5.
    if (index) keyChangeCounts_->setAtKey(key, U_val(dataChangeCount_ + 1));
    ++count;
  }
  // Restored rows keep their sids, so the counter stays. Removing rows does not lower it either,
  // so an add made in between has not handed out a removed row's sid again.
  if (!restore && stateMap_) stateMap_->setAtKey(S::nextSid.get(), U_val(sid));
  pushUndoRecord(quotedRecord(S::removeRows.get(), added.getArrayZ(), nullptr));
  if (count) {
    setSelectedCount(numSelectedRows() + selected);
    ++dataChangeCount_;
    noteChange();
  }
  if (out) *out = added;
  return count;
}

int K_rowStoreApi::addRows(U_val* out, U_array* given) {
  addOrRestore(out, given, AddKind::Copy);
  return Ok;
}

// Spares the deep copy where takeableRow allows it. The caller's map then becomes the stored row
// and gets a sid and the selection flag written into it, while addRows writes them into a copy.
int K_rowStoreApi::takeRows(U_val* out, U_array* given) {
  addOrRestore(out, given, AddKind::Take);
  return Ok;
}

int K_rowStoreApi::restoreRows(U_array* given) { return addOrRestore(nullptr, given, AddKind::Restore); }

// A row named twice, or once directly and once through a linked copy, meets itself in the set and
// is removed once. The record lists the removed rows in the store's order, not in the order of
// gone.
int K_rowStoreApi::removeRows(U_array* gone) {
  U_array* all = rows();
  U_map* index = keyIndex();
  // The maps to remove, keyed by their address: an equal copy is not one.
  U_val set = U_val::newMap();
  for (uint32_t i = 0; gone && i < gone->length(); ++i)
    if (U_map* row = storedRowNamed(gone->mapAtIndexZ(i)))
      set.getMapZ()->setAtKey(static_cast<void*>(row), U_val(true));
  U_val removed = U_val::newArray();
  int removedSelected = 0;
  uint32_t kept = 0;
  for (uint32_t i = 0; all && i < all->length(); ++i) {
    U_val element = all->valAtIndex(i);
    U_map* row = element.isMap() ? element.getMapZ() : nullptr;
    if (row && set.getMapZ()->containsKey(U_val(static_cast<void*>(row)))) {
      removed.getArrayZ()->push(element);
      if (isSelected(row)) ++removedSelected;
      if (index) {
        U_val key = row->valAtKey(keyProperty_);
        // The freed key gets an empty value, which the truth tests in addOrRestore and
        // setRowsProps read as not taken, so another row can use the key.
        if (U_map::isValidKey(key)) index->setAtKey(key, U_val());
      }
      continue;
    }
    // Kept rows move down over the gaps in one pass: when B is removed from A, B, C, row C goes
    // from index 2 to 1 and the length becomes 2. Rows before the first gap are not rewritten.
    if (kept != i) all->setAtIndex(kept, element);
    ++kept;
  }
  uint32_t count = removed.getArrayZ()->length();
  if (all) all->setLength(kept);
  pushUndoRecord(quotedRecord(S::addRows.get(), removed.getArrayZ(), nullptr));
  if (count) {
    setSelectedCount(numSelectedRows() - removedSelected);
    ++dataChangeCount_;
    noteChange();
  }
  return int(count);
}

int K_rowStoreApi::setRowsProps(U_array* given, U_array* propsList, bool selectChanged) {
  uint32_t numProps = propsList ? propsList->length() : 0;
  uint32_t numRows = given ? given->length() : 0;
  // With rows but no props the call ends before a record is pushed. This also guards numProps - 1
  // in the loop, which would wrap round at 0.
  if (numProps == 0 && numRows > 0) return 0;
  U_map* index = keyIndex();
  U_val changedRows = U_val::newArray();
  U_val oldPropsList = U_val::newArray();
  int count = 0;
  int newlySelected = 0;
  for (uint32_t i = 0; i < numRows; ++i) {
    U_map* row = storedRowNamed(given->mapAtIndexZ(i));
    if (!hasIntSid(row)) continue;
    // The last props map serves the remaining rows: with 2 maps and 4 rows, the rows get maps 0,
    // 1, 1 and 1. A single map thus applies to all the rows.
    U_map* props = propsList->mapAtIndexZ(i < numProps ? i : numProps - 1);
    U_val key;
    if (index) {
      key = row->valAtKey(keyProperty_);
      if (props && props->containsKey(U_val(keyProperty_))) {
        U_val newKey = props->valAtKey(keyProperty_);
        if (!U_map::isValidKey(newKey)) continue;
        // Restating the row's own key is no key change; only a key another
        // row holds refuses the row.
        U_map* holder = index->mapAtKey(newKey);
        // The key is the row's own if the index points to this very map, or if it holds no map
        // there and the key equals the present one. A refused row is left before anything is
        // written, so it enters neither changedRows nor oldPropsList.
        bool own = holder == row || (holder == nullptr && U_val::equalShallow(newKey, key));
        if (!own && index->valAtKey(newKey).isTruthy()) continue;
        if (!U_val::equalShallow(newKey, key)) {
          // The old key is freed only while it still leads to this row, or another row's entry
          // would be wiped. Rows are handled in order, so a later row in the same call can take
          // the key freed here.
          if (U_map::isValidKey(key) && index->mapAtKey(key) == row) index->setAtKey(key, U_val());
          index->setAtKey(newKey, U_val(row));
        }
        key = newKey;
      }
    }
    changedRows.getArrayZ()->pushMap(row);
    U_val oldProps = U_val::newMap();
    for (U_mapIterator it = props ? props->begin() : U_mapIterator(); props && !it.atEnd(); it.next()) {
      U_val k = it.getKey();
      if (!k.isSymbol()) continue;
      // The old value has to be read before the new one is written. A key the row lacks is
      // recorded as undefined, and undoing passes that through this same loop, where the branch
      // below clears the key again.
      oldProps.getMapZ()->setAtKey(k, row->valAtKey(k));
      U_val v = it.getValue();
      if (v.isUndefined()) row->clearAtKey(k, false);
      else row->setAtKey(k, v);
    }
    if (selectChanged && !isSelected(row)) {
      row->setAtKey(S::k_localSelected.get(), U_val(true));
      ++newlySelected;
    }
    // One entry for each changed row keeps this list in step with changedRows; undoing pairs row i
    // with props i.
    oldPropsList.getArrayZ()->push(oldProps);
    ++count;
    // After a key change, key is the new one, so the stamp lands where the index now finds the
    // row.
    if (index && U_map::isValidKey(key)) keyChangeCounts_->setAtKey(key, U_val(dataChangeCount_ + 1));
  }
  if (newlySelected) setSelectedCount(numSelectedRows() + newlySelected);
  pushUndoRecord(quotedRecord(S::setRowsProps.get(), changedRows.getArrayZ(), oldPropsList.getArrayZ()));
  if (count) {
    ++dataChangeCount_;
    noteChange();
  }
  return count;
}

int K_rowStoreApi::setRowProps(U_map* row, U_map* props, bool selectChanged) {
  U_val rowsList = U_val::newArray({U_val(row)});
  U_val propsList = U_val::newArray({U_val(props)});
  return setRowsProps(rowsList.getArrayZ(), propsList.getArrayZ(), selectChanged);
}

// ---- Selection ----------------------------------------------------------------

int K_rowStoreApi::selectAllRows() {
  U_array* all = rows();
  int changed = 0;
  for (uint32_t i = 0; all && i < all->length(); ++i) {
    U_map* row = all->mapAtIndexZ(i);
    if (!row || row->valAtKey(S::k_localSelected.get()).isTruthy()) continue;
    row->setAtKey(S::k_localSelected.get(), U_val(true));
    ++changed;
  }
  if (changed) {
    setSelectedCount(numSelectedRows() + changed);
    noteChange();
  }
  return Ok;
}

int K_rowStoreApi::unselectAllRows() {
  U_array* all = rows();
  int changed = 0;
  for (uint32_t i = 0; all && i < all->length(); ++i) {
    U_map* row = all->mapAtIndexZ(i);
    if (!row || !row->valAtKey(S::k_localSelected.get()).isTruthy()) continue;
    row->setAtKey(S::k_localSelected.get(), U_val(false));
    ++changed;
  }
  if (changed) {
    setSelectedCount(numSelectedRows() - changed);
    noteChange();
  }
  return Ok;
}

// A synthetic row passes the selection on to its originals; a plain row is touched only if it
// already holds a boolean flag. A row reached twice counts once, because the second visit finds
// the flag as wanted.
int K_rowStoreApi::setRowsSelected(U_array* given, bool selected) {
  int changed = 0;
  auto visit = [&](U_map* original) {
    original = storedRowNamed(original);
    if (!hasIntSid(original) || isSelected(original) == selected) return;
    original->setAtKey(S::k_localSelected.get(), U_val(selected));
    ++changed;
  };
  for (uint32_t i = 0; given && i < given->length(); ++i) {
    U_map* row = storedRowNamed(given->mapAtIndexZ(i));
    if (!row) continue;
    if (U_array* originals = originalsOf(row)) {
      for (uint32_t j = 0; j < originals->length(); ++j) visit(originals->mapAtIndexZ(j));
    } else if (row->valAtKey(S::k_localSelected.get()).isBool()) {
      visit(row);
    }
  }
  if (changed) {
    setSelectedCount(numSelectedRows() + (selected ? changed : -changed));
    noteChange();
  }
  return Ok;
}

int K_rowStoreApi::setRowSelected(U_map* row, bool selected) {
  U_val one = U_val::newArray({U_val(row)});
  return setRowsSelected(one.getArrayZ(), selected);
}

// A null set means all rows. A row without an integer sid cannot be named in a set, so it follows
// the call whatever the set holds. Of rows with sids 1, 2 and 3 and the set {2}, only row 2 can
// change.
int K_rowStoreApi::setRowsWithSidsSelected(U_map* sidSet, bool selected) {
  U_array* all = rows();
  int changed = 0;
  for (uint32_t i = 0; all && i < all->length(); ++i) {
    U_map* row = all->mapAtIndexZ(i);
    if (!row) continue;
    bool affected = !sidSet || !hasIntSid(row) || sidSet->valAtKey(sidOf(row)).isTruthy();
    if (!affected || isSelected(row) == selected) continue;
    row->setAtKey(S::k_localSelected.get(), U_val(selected));
    ++changed;
  }
  if (changed) {
    setSelectedCount(numSelectedRows() + (selected ? changed : -changed));
    noteChange();
  }
  return Ok;
}

int K_rowStoreApi::setSidSelected(int sid, bool selected) {
  U_val set = U_val::newMap();
  set.getMapZ()->setAtKey(sid, U_val(true));
  return setRowsWithSidsSelected(set.getMapZ(), selected);
}

// An entry for the row's sid sets the flag to the entry's truth, and a missing entry leaves the
// row alone. Rows without an integer sid become selected, as do all rows when the map is null.
int K_rowStoreApi::applySelectionMap(U_map* selectionMap) {
  U_array* all = rows();
  int delta = 0;
  bool any = false;
  for (uint32_t i = 0; all && i < all->length(); ++i) {
    U_map* row = all->mapAtIndexZ(i);
    if (!row) continue;
    bool target = true;
    if (selectionMap && hasIntSid(row)) {
      U_val entry;
      if (selectionMap->getValAtKey(U_val(sidOf(row)), &entry) != Ok) continue;
      target = entry.isTruthy();
    }
    if (isSelected(row) == target) continue;
    row->setAtKey(S::k_localSelected.get(), U_val(target));
    delta += target ? 1 : -1;
    // delta alone cannot tell whether something changed: one row selected and another unselected
    // give 0, yet the change has to be noted.
    any = true;
  }
  if (any) {
    setSelectedCount(numSelectedRows() + delta);
    noteChange();
  }
  return Ok;
}

// Makes the selection of the given rows match the set: sids in it are selected, the others
// unselected, and a null set unselects them all. Rows outside given keep their flags, and so does
// a plain row without a boolean flag.
int K_rowStoreApi::applySidSetSelection(U_array* given, U_map* sidSet, bool* outChanged) {
  int delta = 0;
  bool any = false;
  auto visit = [&](U_map* original) {
    original = storedRowNamed(original);
    if (!hasIntSid(original)) return;
    bool target = sidSet && sidSet->valAtKey(sidOf(original)).isTruthy();
    if (isSelected(original) == target) return;
    original->setAtKey(S::k_localSelected.get(), U_val(target));
    delta += target ? 1 : -1;
    any = true;
  };
  for (uint32_t i = 0; given && i < given->length(); ++i) {
    U_map* row = storedRowNamed(given->mapAtIndexZ(i));
    if (!row) continue;
    if (U_array* originals = originalsOf(row)) {
      for (uint32_t j = 0; j < originals->length(); ++j) visit(originals->mapAtIndexZ(j));
    } else if (row->valAtKey(S::k_localSelected.get()).isBool()) {
      visit(row);
    }
  }
  if (any) {
    setSelectedCount(numSelectedRows() + delta);
    noteChange();
  }
  if (outChanged) *outChanged = any;
  return Ok;
}

int K_rowStoreApi::setRowSelectionFromSidSet(U_map* row, U_map* sidSet, bool* outChanged) {
  U_val one = U_val::newArray({U_val(row)});
  return applySidSetSelection(one.getArrayZ(), sidSet, outChanged);
}

// Synthetic rows are left out even when their own flag is set. A row without an integer sid is
// included here, but newSelectedSidSet has to pass it over.
U_array* K_rowStoreApi::newSelectedRows() {
  U_array* out = new U_array;
  U_array* all = rows();
  for (uint32_t i = 0; all && i < all->length(); ++i)
    if (U_map* row = all->mapAtIndexZ(i); row && !originalsOf(row) && isSelected(row)) out->pushMap(row);
  return out;
}

U_map* K_rowStoreApi::newSelectedSidSet() {
  U_map* out = new U_map;
  U_array* all = rows();
  for (uint32_t i = 0; all && i < all->length(); ++i)
    if (U_map* row = all->mapAtIndexZ(i); isSelected(row) && hasIntSid(row)) out->setAtKey(sidOf(row), U_val(true));
  return out;
}

// ---- One row, plain or synthetic -----------------------------------------------

bool K_rowStoreApi::isRowSelected(U_map* row) {
  U_array* originals = originalsOf(row);
  if (!originals) return isSelected(row);
  for (uint32_t i = 0; i < originals->length(); ++i)
    if (isSelected(originals->mapAtIndexZ(i))) return true;
  return false;
}

bool K_rowStoreApi::isPlainRowSelected(U_map* row) { return !originalsOf(row) && isSelected(row); }

bool K_rowStoreApi::isRowFullySelected(U_map* row) {
  U_array* originals = originalsOf(row);
  if (!originals) return isSelected(row);
  for (uint32_t i = 0; i < originals->length(); ++i)
    if (!isSelected(originals->mapAtIndexZ(i))) return false;
  return true;
}

// A synthetic row answers by its own flag here, whatever its originals hold; a linked copy still
// answers by its original's.
bool K_rowStoreApi::isRowLocalSelected(U_map* row) { return isSelected(row); }

// Asks whether a flag is there, not whether it is set, so false counts as well as true.
// setRowsSelected and applySidSetSelection touch a plain row under the same condition.
bool K_rowStoreApi::hasRowSelectionFlag(U_map* row) {
  U_array* originals = originalsOf(row);
  if (!originals) return row && storedRowNamed(row)->valAtKey(S::k_localSelected.get()).isBool();
  for (uint32_t i = 0; i < originals->length(); ++i)
    if (U_map* o = storedRowNamed(originals->mapAtIndexZ(i)); o && o->valAtKey(S::k_localSelected.get()).isBool())
      return true;
  return false;
}

int K_rowStoreApi::numSelectedOriginals(U_map* row) {
  U_array* originals = originalsOf(row);
  if (!originals) return isSelected(row) ? 1 : 0;
  int n = 0;
  for (uint32_t i = 0; i < originals->length(); ++i)
    if (isSelected(originals->mapAtIndexZ(i))) ++n;
  return n;
}

U_array* K_rowStoreApi::newSelectedOriginalRows(U_map* row) {
  U_array* out = new U_array;
  if (U_array* originals = originalsOf(row)) {
    for (uint32_t i = 0; i < originals->length(); ++i)
      if (U_map* o = originals->mapAtIndexZ(i); isSelected(o)) out->pushMap(o);
  } else if (isSelected(row) && hasIntSid(row)) {
    out->pushMap(row);
  }
  return out;
}

// A linked copy counts as one plain row, so the copy itself is appended, derived columns included,
// and not the stored row behind it.
int K_rowStoreApi::appendOriginalRows(U_array* array, U_map* row) {
  if (!array || !row) return 1;
  if (U_array* originals = originalsOf(row)) {
    array->extend(originals);
    return Ok;
  }
  if (!hasIntSid(row)) return 1;
  array->pushMap(row);
  return Ok;
}

U_array* K_rowStoreApi::newOriginalRows(U_map* row) {
  U_array* out = new U_array;
  appendOriginalRows(out, row);
  return out;
}

// A synthetic row yields a new array, also reported in *outNew so that the caller can tell it has
// one to release. A plain row yields scratch, emptied first, and leaves *outNew untouched, so the
// caller should set that to null beforehand. The scratch result lasts until scratch is used again.
int K_rowStoreApi::originalRowsOrSelf(U_array** outNew, U_array* scratch, U_array** out, U_map* row) {
  if (U_array* originals = originalsOf(row)) {
    U_array* copy = originals->newClone();
    if (outNew) *outNew = copy;
    if (out) *out = copy;
    return Ok;
  }
  if (!hasIntSid(row) || !scratch) return 1;
  scratch->setLength(0);
  scratch->pushMap(row);
  if (out) *out = scratch;
  return Ok;
}

U_map* K_rowStoreApi::firstOriginalRow(U_map* row) {
  if (U_array* originals = originalsOf(row)) return originals->mapAtIndexZ(0);
  return hasIntSid(row) ? row : nullptr;
}

U_map* K_rowStoreApi::firstSelectedOriginalRow(U_map* row) {
  U_array* originals = originalsOf(row);
  if (!originals) return isSelected(row) ? row : nullptr;
  // An original that is synthetic itself is passed over, so the result stands for one row.
  for (uint32_t i = 0; i < originals->length(); ++i)
    if (U_map* o = originals->mapAtIndexZ(i); o && !originalsOf(o) && isSelected(o)) return o;
  return nullptr;
}

// Originals without an integer sid are skipped and the result is still Ok; a plain row without one
// gives 1.
int K_rowStoreApi::appendRowSids(U_array* intArray, U_map* row) {
  if (!intArray || !row) return 1;
  if (U_array* originals = originalsOf(row)) {
    for (uint32_t i = 0; i < originals->length(); ++i)
      if (U_map* o = originals->mapAtIndexZ(i); hasIntSid(o)) intArray->pushInt(sidOf(o));
    return Ok;
  }
  if (!hasIntSid(row)) return 1;
  intArray->pushInt(sidOf(row));
  return Ok;
}

// Sids are added to what sidMap already holds, so calls for several rows build one set, in which a
// sid shared by two synthetic rows appears once.
int K_rowStoreApi::addSidsWithSelection(U_map* sidMap, bool selected, U_map* row) {
  if (!sidMap || !row) return 1;
  auto add = [&](U_map* o) {
    if (hasIntSid(o) && isSelected(o) == selected) sidMap->setAtKey(sidOf(o), U_val(true));
  };
  if (U_array* originals = originalsOf(row)) {
    for (uint32_t i = 0; i < originals->length(); ++i) add(originals->mapAtIndexZ(i));
    return Ok;
  }
  if (!hasIntSid(row)) return 1;
  add(row);
  return Ok;
}

// Originals are checked in order, and the first without an integer sid ends the search with 1. If
// the originals have sid 4, no sid and sid 9, asking for 4 gives true, but asking for 9 gives 1
// and leaves *out alone.
int K_rowStoreApi::rowHasSid(U_map* row, int sid, bool* out) {
  if (!row) return 1;
  if (U_array* originals = originalsOf(row)) {
    for (uint32_t i = 0; i < originals->length(); ++i) {
      U_map* o = originals->mapAtIndexZ(i);
      if (!hasIntSid(o)) return 1;
      if (sidOf(o) == sid) {
        if (out) *out = true;
        return Ok;
      }
    }
    if (out) *out = false;
    return Ok;
  }
  if (!hasIntSid(row)) return 1;
  if (out) *out = sidOf(row) == sid;
  return Ok;
}

// Rows are compared by sid and not by address, so a linked copy passed as other matches wherever
// its stored row would.
int K_rowStoreApi::rowCoversRow(U_map* row, U_map* other, bool* out) {
  if (!hasIntSid(other)) return 1;
  return rowHasSid(row, sidOf(other), out);
}

// Null means that the rows given are all plain and selected; null entries are passed over, and an
// empty list gives null too.
U_map* K_rowStoreApi::firstSyntheticOrUnselectedRow(U_array* given) {
  for (uint32_t i = 0; given && i < given->length(); ++i) {
    U_map* row = given->mapAtIndexZ(i);
    if (row && (originalsOf(row) || !isSelected(row))) return row;
  }
  return nullptr;
}

// ---- Change tracking ------------------------------------------------------------

int K_rowStoreApi::getNextChangedOrAddedRows(U_map* outRows, U_map* changeCounts, bool peekOnly) {
  U_map* index = keyIndex();
  if (!index || !changeCounts) return 1;
  U_LOG(u"getNextChangedOrAddedRows() passing in ~p changeCounts", int(changeCounts->length()));
  for (U_mapIterator it = changeCounts->begin(); !it.atEnd(); it.next()) {
    U_val seen = it.getValue();
    if (!seen.isInt()) continue;
    U_val key = it.getKey();
    U_val now = keyChangeCounts_->valAtKey(key);
    if (!now.isInt() || now.getIntZ() == seen.getIntZ()) continue;
    U_map* row = index->mapAtKey(key);
    // A removed row has no map in the index and is not reported. If its key is added again later,
    // the new stamp differs from the one the caller kept, and the new row is reported.
    if (!row) continue;
    if (outRows) outRows->setAtKey(key, U_val(row));
    if (!peekOnly) it.setValue(now);
  }
  for (U_mapIterator it = keyChangeCounts_->begin(); !it.atEnd(); it.next()) {
    U_val key = it.getKey();
    // Keys with a number belong to the first pass; the rest are new to the caller. An empty
    // changeCounts therefore reports each stamped row that the index still holds.
    if (changeCounts->valAtKey(key).isNumber()) continue;
    U_map* row = index->mapAtKey(key);
    if (!row) continue;
    if (outRows) outRows->setAtKey(key, U_val(row));
    if (!peekOnly) changeCounts->setAtKey(key, it.getValue());
  }
  return Ok;
}

// ---- The script facade ------------------------------------------------------------

void* K_rowStoreApi::K_objectHandler::queryInterface(U_symbol* interfaceName, U_map*, void*) {
  if (!store_) return nullptr;
  // The result travels as void*, so each branch casts to the exact interface first; the bases of
  // one object can lie at different addresses.
  if (interfaceName == S::addRowsApi.get()) return static_cast<K_addRowsApi*>(this);
  if (interfaceName == S::removeRowsApi.get()) return static_cast<K_removeRowsApi*>(this);
  if (interfaceName == S::setRowsPropsApi.get()) return static_cast<K_setRowsPropsApi*>(this);
  return nullptr;
}

// The addRows verb restores instead of adding: rows from a removal record come back with their old
// sid and flag. The value returned is the number put back.
U_val K_rowStoreApi::K_objectHandler::addRowsForScript(U_array* rowsList) {
  return U_val(store_->restoreRows(rowsList));
}

U_val K_rowStoreApi::K_objectHandler::removeRowsForScript(U_array* rowsList) {
  return U_val(store_->removeRows(rowsList));
}

// Undoing and redoing pass true for selectChanged, so the rows whose props they set end up
// selected.
U_val K_rowStoreApi::K_objectHandler::setRowsPropsForScript(U_array* rowsList, U_array* propsList) {
  return U_val(store_->setRowsProps(rowsList, propsList, true));
}
