// The click selection of a cell, inventory locations, and the selections
// cleared before an undo or redo.
#include "app/edit/vey_edit_selection.h"

#include "app/collections/vey_effect_collection.h"
#include "app/edit/vey_edit_host.h"
#include "app/edit/vey_edit_targets.h"
#include "app/session/vey_session_face.h"
#include "app/show/vey_show.h"
#include "app/show/vey_table_templates.h"
#include "k/table/k_row_store_api.h"
#include "k/table/k_table.h"
#include "u/array/u_array.h"
#include "u/base/u_base.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace Vey_editSelection {

// Turns a click into a row or box selection, applies a choice of storage location, and clears the
// tables an undo or redo step will touch. The three functions share no state: the first works on
// the session it is given, the other two find their target through the host on each call. A click
// on a row that is already selected changes nothing, so a selection of several rows survives it.
int selectBoxOrRowIfUnselected(Vey_sessionFace* session, int32_t x, int32_t y, bool rowOnly) {
  K_table* table = session ? session->table() : nullptr;
  U_array* rows = table ? table->assembledRows() : nullptr;
  if (!rows || y < 0 || uint32_t(y) >= rows->length()) return 1;
  U_map* row = rows->mapAtIndexZ(uint32_t(y));
  if (!row) return 1;
  if (K_rowStoreApi::isRowSelected(row)) return Ok;
  // Opened only after the early returns, so that clearing the old selection and making the new one
  // fall into one change.
  K_tableChangeScope scope(table);
  if (x == 0 || rowOnly) {
    table->unselectAll();
    return table->selectRowAt(row, y, true);
  }
  if (table->hasBox() && table->isCellInBox(x, y)) return Ok;
  table->unselectAll();
  table->setBoxCell(x, y, true);
  table->setBoxActive(true);
  return Ok;
}

int selectLocation(Vey_editHostApi* host, U_symbol* location) {
  auto* inventory = dynamic_cast<Vey_effectCollection*>(host->networkInventoryCollection());
  U_map* locations = inventory ? inventory->selectedLocations() : nullptr;
  if (locations) {
    const bool all = location == S::kw_all.get();
    // Mask 3 covers both keys: modifier bits 1, 2 or 3 count as held.
    const bool modifier = (host->modifierKeys() & 3) != 0;
    // The keys are gathered first: the map changes under the walk otherwise.
    U_val keys = U_val::newArray();
    for (U_mapIterator it = locations->begin(); !it.atEnd(); it.next()) keys.push(it.getKey());
    for (uint32_t i = 0; i < keys.getArrayZ()->length(); ++i) {
      U_val key = keys.getArrayZ()->valAtIndex(i);
      const bool selected = locations->valAtKey(key).isTruthy();
      // With A selected, choosing B gives B alone; with a modifier held it gives A and B, and
      // choosing A again then drops A.
      bool now = selected;
      if (all) now = true;
      else if (key.isSymbol() && key.getSymbolZ() == location) now = modifier ? !selected : true;
      else if (!modifier) now = false;
      if (now != selected) locations->setAtKey(key, U_val(now));
    }
    inventory->reloadRows();
    // The setting receives a clone, not the live map that later clicks go on changing.
    host->setPerUserSetting(S::selectedLocations.get(), U_val(false, locations->newClone()));
  }
  host->invalidateMenus();
  return Ok;
}

int unselectTablesOfNextUndoStep(Vey_editHostApi* host, int kind, bool redo) {
  // Kind 2 asks no history: the parts table is cleared whatever the step touches, and redo plays
  // no part.
  if (kind == 2) {
    Vey_sessionFace* parts = Vey_editTargets::editSessionByNumber(host, Vey_tables::KindParts, false);
    if (!parts) return 1;
    parts->table()->unselectAll();
    return Ok;
  }
  Vey_show* show = host->activeShow();
  if (kind != 1 || !show) return 1;
  K_rowStoreApi* history = show->tables().session(Vey_tables::KindScript)->rowStore();
  // clang-format off
  static const int kOrder[] = {
      Vey_tables::KindScript, Vey_tables::KindLayout, Vey_tables::KindPositions, Vey_tables::KindModels,
      Vey_tables::KindSongs, Vey_tables::KindBlueprints, Vey_tables::KindPerShowSettings, Vey_tables::KindCamera,
      Vey_tables::KindParts};
  // clang-format on
  for (int table : kOrder) {
    Vey_editSessionApi* session = show->tables().session(table);
    // The script store's history answers for all nine tables; a table the step leaves alone keeps
    // its selection.
    if (session && history->lastUndoStepTargets(session->rowStore(), redo)) session->table()->unselectAll();
  }
  return Ok;
}

}  // namespace Vey_editSelection
