// What a change of one table means for the rest of the show: which tables are
// invalidated, which caches go stale, what redraws, and when the title gains
// its " *" and the idle backup is due. Seen counts remember, per table, the
// data change count (and for some tables the change count that includes
// selection) the show last acted on.
#include "app/show/vey_show.h"

#include "u/value/u_recursion_guard.h"
#include "u/value/u_symbols.h"

// Turns reports from the timeline and from the tables' edit sessions into invalidations and
// redraws. An edit session report is judged by comparing the session's live counts with the seen
// counts, and the counts acted on are then stored so that one change is not handled twice. The
// script session takes a longer path that compares all the tables at once. After either path the
// unsaved mark is refreshed and the backup timer considered; timeline reports end before that
// step.
int Vey_show::handleCallback(U_val* out, int32_t id, U_symbol* subject, const U_val& argument) {
  if (out) *out = U_val();
  // An edit session's id is its table kind and later indexes the seen counts, so an id outside 1
  // to kNumKinds is turned away with 1.
  bool heard =
      subject == S::timeline.get() || (subject == S::editSession.get() && id >= 1 && id <= Vey_tables::kNumKinds);
  if (!heard) return 1;
  // Reports that arrive before construction has finished are accepted but change nothing.
  if (!constructed_) return Ok;
  // A refresh the handler causes reports back here; only the outermost call
  // acts.
  U_recursionGuard guard(this);
  if (!U_recursionGuard::isOutermost(this)) return Ok;

  if (subject == S::timeline.get()) {
    Vey_timelineApi* t = timeline();
    if (t && t->currentTimeMs() != designWindow_->lastDrawnTimeMs()) designWindow_->requestDesignViewRedraw();
    return Ok;
  }
  handleEditSessionChange(id, argument);

  // The title's " *" comes with the first unsaved change and goes again
  // when undo or redo bring the tables back to the saved point.
  tables_.refreshUnsavedMark();
  // Reached even when the report found no count moved, so the timer depends on the tables'
  // distance from the mark and not on this one report.
  if (tables_.tablesChangedSinceMark()) app_->armBackgroundTaskTimer();
  return Ok;
}

void Vey_show::handleEditSessionChange(int kind, const U_val& argument) {
  using namespace Vey_tables;
  Vey_editSessionApi* s = tables_.session(kind);
  int data = s->dataChangeCount();
  int change = s->changeCount();
  // Tested for difference, not growth, so a count that goes down is noticed too.
  bool dataMoved = data != seenDataCounts_[kind];
  bool changeMoved = change != seenChangeCounts_[kind];
  switch (kind) {
    case KindScript:
      // With another argument the script's seen counts stay as they were, and the difference waits
      // for the next change report; handleScriptChange stores them itself.
      if (argument.isSymbol() && argument.getSymbolZ() == S::change.get()) handleScriptChange();
      break;
    case KindLayout:
      if (dataMoved) {
        seenDataCounts_[kind] = data;
        tables_.invalidateTable(KindScript, InvalidateRows);
      }
      break;
    case KindPositions:
      // A selection can move the change count alone. That refreshes menus, events and the design
      // view, but leaves the script rows, position labels and layout document as they are.
      if (changeMoved) {
        seenChangeCounts_[kind] = change;
        app_->invalidateMenus();
        markEventsStale();
        if (designWindow_) designWindow_->requestDesignViewRedraw();
      }
      if (dataMoved) {
        tables_.invalidateTable(KindScript, InvalidateRowsDeep);
        seenDataCounts_[kind] = data;
        clearPositionLabels();
        if (Vey_timelineApi* t = timeline()) t->requestRedraw();
        if (designWindow_) designWindow_->invalidateLayoutDocument();
      }
      break;
    case KindModels:
      if (changeMoved) {
        seenChangeCounts_[kind] = change;
        if (designWindow_) designWindow_->requestDesignViewRedraw();
      }
      if (dataMoved) {
        seenDataCounts_[kind] = data;
        // Positions go stale here as well as events, which a change of the positions table itself
        // does not cause.
        markPositionsStale();
        markEventsStale();
        clearPositionLabels();
        if (Vey_timelineApi* t = timeline()) t->requestRedraw();
        if (designWindow_) designWindow_->invalidateLayoutDocument();
      }
      break;
    case KindSongs:
      if (changeMoved) {
        seenChangeCounts_[kind] = change;
        if (Vey_timelineApi* t = timeline()) t->requestRedraw();
      }
      // Song data invalidates no table here, but storing the count keeps the next script change
      // from invalidating the songs table for a change already seen.
      if (dataMoved) seenDataCounts_[kind] = data;
      break;
    case KindBlueprints:
      if (changeMoved) seenChangeCounts_[kind] = change;
      if (dataMoved) {
        seenDataCounts_[kind] = data;
        tables_.clearHoverInTables();
        app_->invalidateMenus();
      }
      break;
    case KindPerShowSettings:
      if (dataMoved) {
        seenDataCounts_[kind] = data;
        tables_.invalidateTable(KindScript, InvalidateRows);
        if (Vey_timelineApi* t = timeline()) t->requestRedraw();
        if (designWindow_) designWindow_->requestDesignViewRedraw();
      }
      break;
    case KindCamera:
      // The interpolator is dropped for data changes only; a selection change just redraws the
      // timeline. Both counts are stored below without a test, since storing an equal count
      // changes nothing.
      if (dataMoved) {
        dropCameraInterpolator();
        if (designWindow_) designWindow_->invalidate();
      } else if (changeMoved) {
        if (Vey_timelineApi* t = timeline()) t->requestRedraw();
      }
      seenDataCounts_[kind] = data;
      seenChangeCounts_[kind] = change;
      break;
    case KindParts:
      if (dataMoved) {
        seenDataCounts_[kind] = data;
        markEventsStale();
        tables_.invalidateTable(KindScript, InvalidateRows);
        tables_.invalidateTable(KindLayout, InvalidateRows);
        if (designWindow_) designWindow_->invalidate();
        app_->invalidateAuxPartsExtendedRows(2);
      }
      break;
    default: break;
  }
}

// The script session also reports changes of the other tables that its undo
// and redo made (they share one history), so every table is compared here.
void Vey_show::handleScriptChange() {
  using namespace Vey_tables;
  // Events go stale on each script change, before any count is compared.
  markEventsStale();
  // Kinds start at 1, so slot 0 stays unused. The counts are read once, before anything is
  // invalidated, so a change caused by the work below still differs from the stored count at the
  // next report.
  int data[kNumKinds + 1] = {};
  int change[kNumKinds + 1] = {};
  bool dataMoved[kNumKinds + 1] = {};
  bool changeMoved[kNumKinds + 1] = {};
  for (int kind = 1; kind <= kNumKinds; ++kind) {
    data[kind] = tables_.session(kind)->dataChangeCount();
    change[kind] = tables_.session(kind)->changeCount();
    dataMoved[kind] = data[kind] != seenDataCounts_[kind];
    changeMoved[kind] = change[kind] != seenChangeCounts_[kind];
  }
  bool scriptOrParts = dataMoved[KindScript] || dataMoved[KindParts];

  if (scriptOrParts || dataMoved[KindLayout]) tables_.invalidateTable(KindLayout, InvalidateRows);
  if (dataMoved[KindPositions]) {
    // Here the moved table itself is invalidated too. The single-table path refreshes only the
    // other tables that depend on it.
    tables_.invalidateTable(KindPositions, InvalidateTable);
    tables_.invalidateTable(KindScript, InvalidateRowsDeep);
    if (designWindow_) designWindow_->invalidateLayoutDocument();
  }
  if (dataMoved[KindModels]) {
    tables_.invalidateTable(KindModels, InvalidateTable);
    markPositionsStale();
  }
  if (dataMoved[KindSongs]) tables_.invalidateTable(KindSongs, InvalidateTable);
  if (dataMoved[KindBlueprints]) {
    tables_.invalidateTable(KindBlueprints, InvalidateTable);
    app_->invalidateMenus();
  }
  if (dataMoved[KindPerShowSettings]) {
    tables_.invalidateTable(KindPerShowSettings, InvalidateTable);
    tables_.invalidateTable(KindScript, InvalidateRows);
    clearPositionLabels();
    app_->invalidateMenus();
    if (Vey_timelineApi* t = timeline()) t->reapplyVisibleRangeAllowingOverscroll();
    if (designWindow_) designWindow_->invalidate();
  }
  if (dataMoved[KindCamera]) {
    tables_.invalidateTable(KindCamera, InvalidateTable);
    dropCameraInterpolator();
  }
  if (scriptOrParts) tables_.invalidateTable(KindParts, InvalidateTable);

  // Moved script or parts data always invalidates the design window. Otherwise one of the listed
  // tables must have moved: an undo that touched only layout data refreshes the layout rows above
  // and leaves the window alone.
  if (!scriptOrParts) {
    bool viewsMoved = changeMoved[KindScript] || changeMoved[KindPositions] || changeMoved[KindModels] ||
                      changeMoved[KindSongs] || dataMoved[KindPerShowSettings] || dataMoved[KindCamera];
    if (viewsMoved && designWindow_) designWindow_->invalidate();
  } else {
    clearPositionLabels();
    if (designWindow_) designWindow_->invalidate();
    app_->invalidateAuxPartsExtendedRows(2);
  }
  // Stored from the snapshot and for every kind, so the tables' own reports of the same undo find
  // nothing new.
  for (int kind = 1; kind <= kNumKinds; ++kind) {
    seenDataCounts_[kind] = data[kind];
    seenChangeCounts_[kind] = change[kind];
  }
}
