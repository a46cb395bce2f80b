// The show's tables: making the data map and the sessions, releasing them,
// the change marks shared by all tables, and the script-row search.
#include "app/show/vey_show_tables.h"

#include "app/show/vey_app_api.h"
#include "app/show/vey_edit_session_api.h"
#include "u/value/u_symbols.h"

namespace {

// Sessions are made in this order (the design window needs them all).
constexpr int kCreationOrder[] = {Vey_tables::KindScript,     Vey_tables::KindCamera,          Vey_tables::KindLayout,
                                  Vey_tables::KindPositions,  Vey_tables::KindModels,          Vey_tables::KindSongs,
                                  Vey_tables::KindBlueprints, Vey_tables::KindPerShowSettings, Vey_tables::KindParts};

}  // namespace

// ---- Making and releasing
// ------------------------------------------------------------------

void Vey_showTables::createDataMap() {
  // The data map holds the only reference to the two undo arrays handed over here. createSessions
  // passes this map to every session, so it has to exist before the first one is made.
  dataMap_ = new U_map;
  dataMap_->setAtKey(S::undoStack.get(), U_val(false, new U_array));
  dataMap_->setAtKey(S::redoStack.get(), U_val(false, new U_array));
  dataMap_->setAtKey(S::undoState.get(), U_val(S::doingForTheFirstTime.get()));
  dataMap_->setAtKey(S::nextSid.get(), U_val(1));
  // The key-index maps, in the data map's order.
  for (int kind : {Vey_tables::KindParts, Vey_tables::KindPositions, Vey_tables::KindBlueprints, Vey_tables::KindModels,
                   Vey_tables::KindLayout, Vey_tables::KindSongs, Vey_tables::KindPerShowSettings}) {
    // The map is referenced twice, by this slot and by the data map under its key, so the
    // accessors reach it without a lookup and releaseMaps gives up both references. Script and
    // camera are not in the list, and their slots stay null.
    keyIndexMaps_[kind] = new U_map;
    dataMap_->setAtKey(Vey_tables::kindInfo(kind).keyIndexMapKey, U_val(keyIndexMaps_[kind]));
  }
  triggeredActions_ = new U_array;
  dataMap_->setAtKey(S::triggeredActions.get(), U_val(triggeredActions_));
}

// Needs createDataMap first. The slots are overwritten without deleting what they held, so a kind
// must have no session when this runs.
void Vey_showTables::createSessions(uint8_t byteArgument, int partsSource) {
  for (int kind : kCreationOrder) {
    Vey_tables::KindInfo info = Vey_tables::kindInfo(kind);
    Vey_editSessionParams params = Vey_editSessionParams::ofKind(kind, app_, dataMap_);
    params.show = show_;
    params.detached = app_->isWindowTypeDetached(info.tableName);
    params.appWindowType = app_->appWindowType();
    params.byteArgument = byteArgument;
    params.partsSourceArgument = partsSource;
    sessions_[kind] = app_->newEditSession(params);
    // The loops over all kinds below use the sessions without a null check, so an empty slot must
    // not get past this point.
    U_VERIFY(sessions_[kind] != nullptr);
  }
}

// Nulling the slot makes session(kind) answer null afterwards. The methods that walk every kind
// can't be called from then on, as they dereference each slot. The kind itself is not
// range-checked here.
void Vey_showTables::deleteSession(int kind) {
  delete sessions_[kind];
  sessions_[kind] = nullptr;
}

void Vey_showTables::releaseMaps() {
  U::releaseMap(&dataMap_);
  for (U_map*& map : keyIndexMaps_) U::releaseMap(&map);
  U::releaseArray(&triggeredActions_);
}

// ---- Access
// ------------------------------------------------------------------

Vey_editSessionApi* Vey_showTables::editSessionOfTable(U_symbol* table) const {
  int kind = Vey_tables::sessionKindFromTableName(table);
  return kind ? sessions_[kind] : nullptr;
}

U_map* Vey_showTables::blueprintNamed(U_symbol* name) const {
  return name && blueprintsMap() ? blueprintsMap()->mapAtKey(name) : nullptr;
}

void Vey_showTables::invalidateTable(int kind, int level) { sessions_[kind]->table()->invalidate(level, false, false); }

int Vey_showTables::scriptUndoStepCount() { return sessions_[Vey_tables::KindScript]->rowStore()->numUndoSteps(); }

// ---- Change marks
// ------------------------------------------------------------------

bool Vey_showTables::hasUnsavedChanges() {
  // Kinds run from 1 to kNumKinds inclusive; slot 0 holds no session and has to be skipped.
  for (int kind = 1; kind <= Vey_tables::kNumKinds; ++kind)
    if (sessions_[kind]->hasUnsavedChanges()) return true;
  return false;
}

bool Vey_showTables::tablesChangedSinceMark() {
  // Any difference counts, not just a higher count. This is separate from the unsaved state: it
  // decides whether the idle backup has something to write.
  for (int kind = 1; kind <= Vey_tables::kNumKinds; ++kind)
    if (sessions_[kind]->dataChangeCount() != sessions_[kind]->changeMark()) return true;
  return false;
}

void Vey_showTables::markSaved() {
  // Read before the loop clears the modified state; asked afterwards, it could no longer tell
  // whether the windows and menus need redrawing.
  const bool unsaved = hasUnsavedChanges();
  // The undo history's saved point moves also when nothing counts as
  // unsaved (undone back to the last save, or a step that changed no row).
  for (int kind = 1; kind <= Vey_tables::kNumKinds; ++kind) sessions_[kind]->setModified(false);
  if (!unsaved) return;
  unsavedShown_ = false;
  app_->invalidateWindows();
  app_->invalidateMenus();
}

void Vey_showTables::markTablesUnchanged() {
  if (!tablesChangedSinceMark()) return;
  for (int kind = 1; kind <= Vey_tables::kNumKinds; ++kind) sessions_[kind]->setChangeMark(false);
}

void Vey_showTables::markModified() {
  if (hasUnsavedChanges()) return;
  // One modified session is enough, since hasUnsavedChanges answers true as soon as any session
  // does; the script session stands for the whole show.
  sessions_[Vey_tables::KindScript]->setModified(true);
  unsavedShown_ = false;
  app_->invalidateWindows();
  app_->invalidateMenus();
}

void Vey_showTables::refreshUnsavedMark() {
  // unsavedShown_ remembers the state last shown, so windows and menus are invalidated only when
  // it flips. A first edit (true against false) redraws, a second one returns here, and undoing to
  // the saved point redraws again.
  if (hasUnsavedChanges() == unsavedShown_) return;
  unsavedShown_ = !unsavedShown_;
  app_->invalidateWindows();
  app_->invalidateMenus();
}

void Vey_showTables::clearTableChangeLists() {
  // Loading a show calls this last, so the rows it inserted are not left as undo steps.
  for (int kind = 1; kind <= Vey_tables::kNumKinds; ++kind) sessions_[kind]->rowStore()->clearUndoStack();
  app_->invalidateWindows();
  app_->invalidateMenus();
}

void Vey_showTables::refreshAllTables() {
  for (int kind = 1; kind <= Vey_tables::kNumKinds; ++kind) {
    // The scope lasts for one pass of the loop, so each table's change is closed before the next
    // table's begins.
    K_tableChangeScope scope(sessions_[kind]->table());
    sessions_[kind]->table()->leaveBox();
  }
}

void Vey_showTables::unselectAllScriptRows() { sessions_[Vey_tables::KindScript]->unselectAll(); }
void Vey_showTables::unselectAllModels() { sessions_[Vey_tables::KindModels]->unselectAll(); }
void Vey_showTables::unselectAllSongs() { sessions_[Vey_tables::KindSongs]->unselectAll(); }

void Vey_showTables::clearHoverInTables() {
  for (int kind :
       {Vey_tables::KindScript, Vey_tables::KindParts, Vey_tables::KindLayout, Vey_tables::KindPositions,
        Vey_tables::KindModels, Vey_tables::KindSongs, Vey_tables::KindPerShowSettings, Vey_tables::KindCamera})
    sessions_[kind]->clearHover();
}

// ---- The script-row search
// ------------------------------------------------------------------

int Vey_showTables::scriptRowIndexOfSid(int sid, uint32_t* outIndex) {
  U_array* rows = sessions_[Vey_tables::KindScript]->table()->assembledRows();
  uint32_t n = rows ? rows->length() : 0;
  // The remembered index is only a hint: rows may have been removed or reordered since, so one
  // past the end falls back to 0 and the sid is compared anew at every row.
  uint32_t start = scriptRowResumeIndex_ < n ? scriptRowResumeIndex_ : 0;
  for (uint32_t i = 0; i < n; ++i) {
    // Visits each row once, wrapping at the end: with n = 5 and start = 3 the order is 3, 4, 0, 1,
    // 2.
    uint32_t index = start + i < n ? start + i : start + i - n;
    U_map* row = rows->mapAtIndexZ(index);
    ++scriptRowSearchSteps_;
    int rowSid = 0;
    if (row && row->intAtKeyPermissive(S::sid.get(), &rowSid) == Ok && rowSid == sid) {
      // The next search begins at this row itself, so asking for the same sid again looks at one
      // row, and for the sid in the row below at two.
      scriptRowResumeIndex_ = index;
      if (outIndex) *outIndex = index;
      return Ok;
    }
  }
  // A miss has looked at all n rows, and *outIndex is left untouched.
  scriptRowResumeIndex_ = 0;
  return 1;
}
