// The positions of the selected events in firing order: the first event of
// each group that names a position, with the earliest and latest of their
// times.
#include <string_view>

#include "app/session/chains/vey_event_grouping.h"
#include "app/session/core/vey_session_core.h"
#include "app/session/timing/vey_session_timing.h"
#include "app/session/timing/vey_session_timing_support.h"
#include "app/show/vey_represented_rows.h"
#include "app/show/vey_represented_views.h"

using namespace Vey_timingSupport;

namespace {

// The positions row of the name among the show's represented positions;
// undefined when none.
U_val positionRowNamed(Vey_show* show, U_symbol* name) {
  const std::vector<Vey_representedPosition*>* all = nullptr;
  int generation = 0;
  if (!show) return U_val();
  Vey_show::PositionsView view(show, &all, &generation);
  if (view.status() != Ok || !all) return U_val();
  // The first position whose text equals the name decides. The comparison is of whole UTF-16
  // strings, so case counts, and null entries or entries without text are passed over.
  for (Vey_representedPosition* p : *all) {
    const char16_t* text = p ? p->name.getWcsPermissive() : nullptr;
    if (text && std::u16string_view(text) == name->name_) return p->row;
  }
  return U_val();
}

}  // namespace

// The outputs are reset before the first return, so a result of 1 (no selected rows, or fewer than
// two groups) leaves both times at -1 and both arrays empty. The times come from one row per
// group, not from every selected row.
int Vey_sessionTiming::positionsInFiringOrder(int64_t* earliest, int64_t* latest, U_val* names, U_val* positionRows,
                                              int strategy, bool ignorePositions, bool ignoreAngles, bool ignoreTimes,
                                              bool allAsLeaders, const U_val& positionOrderMap) {
  *earliest = *latest = -1;
  *names = U_val::newArray();
  *positionRows = U_val::newArray();
  U_val selected(false, core_.selectedRows());
  U_array* rows = selected.getArrayZ();
  if (!rows || rows->length() == 0) return 1;
  U_val groups(false, Vey_eventGrouping::groupEvents(rows, strategy, ignorePositions, ignoreAngles, ignoreTimes,
                                                     allAsLeaders, positionOrderMap));
  U_array* list = groups.getArrayZ();
  if (!list || list->length() < 2) return 1;
  U_symbol* previous = nullptr;
  for (uint32_t g = 0; g < list->length(); ++g) {
    U_array* group = list->arrayAtIndexZ(g);
    U_map* first = nullptr;
    for (uint32_t r = 0; group && r < group->length(); ++r) {
      U_map* row = group->mapAtIndexZ(r);
      if (!row || !row->symbolAtKey(S::position.get())) continue;
      // The earliest row with a position stands for the group. At equal times the lower sid wins,
      // so the choice doesn't depend on the order of rows within the group.
      if (!first || actionTimeOf(row) < actionTimeOf(first) ||
          (actionTimeOf(row) == actionTimeOf(first) && sidOf(row) < sidOf(first)))
        first = row;
    }
    // A group without a positioned row is skipped before previous changes, so it doesn't separate
    // two groups of one position.
    if (!first) continue;
    const int64_t t = actionTimeOf(first);
    if (*earliest < 0 || t < *earliest) *earliest = t;
    if (t > *latest) *latest = t;
    U_symbol* name = first->symbolAtKey(S::position.get());
    // Only neighbouring repeats collapse: groups at A, A, B, A give the names A, B, A.
    if (name != previous) {
      names->push(U_val(name));
      U_val row = positionRowNamed(core_.show(), name);
      // A name without a represented position is still listed in names but adds no row, so the two
      // arrays can differ in length and must not be paired by index.
      if (row.isDefined()) positionRows->push(row);
    }
    previous = name;
  }
  return Ok;
}
