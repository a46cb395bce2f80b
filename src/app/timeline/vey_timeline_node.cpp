// Vey_timeline: the script table following the current time, and the row
// caches with their freeze while rows are dragged.
#include <cmath>

#include "app/show/vey_represented_views.h"
#include "app/show/vey_show.h"
#include "app/timeline/vey_timeline.h"
#include "k/dom/k_dom_api.h"
#include "k/dom/k_input_event.h"
#include "k/platform/k_platform_api.h"
#include "k/table/k_table.h"
#include "u/array/u_array.h"
#include "u/base/u_base.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

// Of the latest events at the current time, the last in the list decides which row is shown.
// Without events or a table nothing scrolls.
void Vey_timeline::revealCurrentEventsInTable() {
  U_val sids = cachedLatestEventSids(int32_t(currentTime_));
  U_array* list = sids.isArray() ? sids.getArrayZ() : nullptr;
  K_table* table = scriptTable();
  if (!list || list->length() == 0 || !table) return;
  const int sid = list->valAtIndex(list->length() - 1).getIntZ();
  U_array* rows = table->assembledRows();
  for (uint32_t i = 0; rows && i < rows->length(); ++i) {
    U_map* row = rows->mapAtIndexZ(i);
    int32_t rowSid = -1;
    // The loop index, not the sid, is what the table scrolls to, so the row is looked up in the
    // assembled order. A sid without a row there leaves the table as it is.
    if (row && row->intAtKeyPermissive(S::sid.get(), &rowSid) == Ok && rowSid == sid) {
      K_tableChangeScope scope(table);
      table->scrollRowIntoView(int32_t(i), false);
      return;
    }
  }
}

int Vey_timeline::updateRowCaches() { return ensureRows(); }

int Vey_timeline::refreshSpanCache() {
  const Events* events = nullptr;
  int generation = -1;
  Vey_show::EventsView view(show_, &events, &generation);
  if (view.status() != Ok || !events) return 1;
  // Only the spans are asked for; the null arguments leave the other layout results out. The
  // generation noted next tells which events they were made from.
  layoutRows(nullptr, &spanOfKey_, nullptr, *events);
  spansGeneration_ = generation;
  return Ok;
}

void Vey_timeline::freezeRows() {
  // Freezing again while frozen renews the spans and keeps the rows.
  if (rowsFrozen_) {
    refreshSpanCache();
    return;
  }
  // The rows are brought up to date before the flag goes up, so the frozen state starts from
  // current ones.
  ensureRows();
  rowsFrozen_ = true;
}

void Vey_timeline::unfreezeRows() {
  if (!rowsFrozen_) return;
  rowsFrozen_ = false;
  requestRedraw();
}

void Vey_timeline::suspendLatestSidsCache() {
  latestCache_.valid = false;
  // Clearing the value lets go of the old list as well as marking it invalid.
  latestCache_.sids = U_val();
  latestCache_.frozen = true;
}
