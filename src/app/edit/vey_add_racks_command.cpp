// addRacks, in its seven steps.
#include "app/edit/vey_add_racks_command.h"

#include "app/addressing/racks/vey_add_racks.h"
#include "app/addressing/racks/vey_rack_matching.h"
#include "app/edit/vey_edit_arguments.h"
#include "app/edit/vey_edit_host.h"
#include "app/edit/vey_edit_targets.h"
#include "app/session/core/vey_session_core.h"
#include "app/session/positions/vey_session_choreography.h"
#include "app/session/racks/vey_session_racks.h"
#include "app/show/vey_show.h"
#include "app/show/vey_table_templates.h"
#include "k/table/k_row_store_api.h"
#include "k/table/k_table.h"
#include "u/array/u_array.h"
#include "u/base/u_base.h"
#include "u/text/u_format.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace Vey_addRacksCommand {

namespace {

using namespace Vey_editArguments;

// Takes one request from choosing the events, through removing old racks and matching the rest to
// rack parts, to either a report or the racks added to the layout. The small helpers supply texts,
// a map of positions by name, arrays that are never missing, and the rack rows of the collection.
// The reports are answered after the matching, so they describe the same racks that the plain call
// would add. The undo count is taken before the first change, and the exits that may follow a
// change go through finish, which merges the steps made since.
U_val formatted(const char16_t* format, int32_t count) { return U_val(false, U::format(format, count)); }
U_val text(const char16_t* phrase) { return U_val(false, U::format(phrase)); }

// Position name to its row, for the selected-position tests.
U_val newPositionsByName(Vey_sessionCore* positions) {
  // Rows without a position name are left out, and a null core gives an empty map, so the caller
  // can always take its map.
  U_val map = U_val::newMap();
  U_array* rows = positions ? positions->table()->rowStore()->rows() : nullptr;
  for (uint32_t i = 0; rows && i < rows->length(); ++i)
    if (U_map* row = rows->mapAtIndexZ(i); row && row->symbolAtKey(S::position.get()))
      map.getMapZ()->setAtKey(row->symbolAtKey(S::position.get()), U_val(row));
  return map;
}

// Callers take getArrayZ of the result without testing it, which needs an array even when the show
// has no rows to give.
U_val rowsOrEmpty(U_val rows) { return rows.isArray() ? rows : U_val::newArray(); }

}  // namespace

int collectRackParts(Vey_editHostApi* host, U_array* out, bool onlySelected) {
  Vey_sessionCore* parts = Vey_editTargets::coreByNumber(host, Vey_tables::KindParts, false);
  if (!parts || !out) return 1;
  // The selected rows come as a new array that is released below; rows() is the store's own array
  // and must not be released.
  U_array* rows = onlySelected ? parts->table()->rowStore()->newSelectedRows() : parts->table()->rowStore()->rows();
  for (uint32_t i = 0; rows && i < rows->length(); ++i)
    if (U_map* row = rows->mapAtIndexZ(i); row && row->valAtKey(S::partType.get()).toSymbol() == S::rack.get())
      out->push(U_val(row));
  if (onlySelected) U_array::release(rows);
  return Ok;
}

U_val addRacks(Vey_editHostApi* host, U_array* args) {
  Vey_show* show = host->activeShow();
  Vey_sessionCore* script = Vey_editTargets::showCore(host, Vey_tables::KindScript);
  Vey_sessionCore* layout = Vey_editTargets::showCore(host, Vey_tables::KindLayout);
  Vey_sessionCore* positions = Vey_editTargets::showCore(host, Vey_tables::KindPositions);
  if (!show || !script || !layout || !positions) return error();
  auto flag = [args](const U_symbolConstant& keyword) { return hasFlag(args, keyword.get()); };
  const bool usingSelected = flag(S::kw_usingSelected);
  const bool forSelectedPositions = flag(S::kw_forSelectedPositions);

  // 1. What this call changes becomes one undo step at the end.
  K_rowStoreApi* history = script->table()->rowStore();
  // The script's row store serves as the undo counter for the whole call. If it stands at 7 here
  // and at 10 in finish, three steps are combined; a single step needs no merging.
  const int stepsBefore = history->numUndoSteps();
  auto finish = [&](const U_val& result) {
    const int made = history->numUndoSteps() - stepsBefore;
    if (made > 1) history->combineUndoSteps(uint32_t(made));
    return result;
  };

  // 2. The events to rack.
  U_val events;
  // Works through the selection: the old one is cleared first, or its events would be racked too,
  // then the events without a tube are selected and read back with code 2, the selected rows.
  if (flag(S::kw_forUnrackedEvents)) {
    show->tables().unselectAllScriptRows();
    script->racks().selectEventsWithoutTubeAssignment();
    events = show->scriptRowsForRacks(2);
  } else {
    // :forSelectedEvents wins when both flags are given; with neither, code 4 takes the events of
    // the whole show.
    events = show->scriptRowsForRacks(flag(S::kw_forSelectedEvents) ? 2 : forSelectedPositions ? 3 : 4);
  }
  events = rowsOrEmpty(events);

  // 3. Removing and adding needs a collection to add from.
  const bool removeAndAdd = flag(S::kw_removeAndAdd);
  // Tested before the removal, because failing only in step 5 would leave the old racks gone and
  // no new ones added.
  if (removeAndAdd && !Vey_editTargets::coreByNumber(host, Vey_tables::KindParts, false)) return finish(error());

  // 4. Removal.
  if (removeAndAdd || flag(S::kw_remove)) {
    U_val byName = newPositionsByName(positions);
    // The removal is judged against all events of the show, not just those chosen in step 2.
    U_val allEvents = rowsOrEmpty(show->scriptRowsForRacks(4));
    U_val toRemove = U_val::newArray();
    Vey_racks::collectRacksToRemove(flag(S::kw_all), forSelectedPositions, layout->table()->rowStore()->rows(),
                                    byName.getMapZ(), allEvents.getArrayZ(), toRemove.getArrayZ());
    // The warning asks first: nothing changed, nothing merged.
    if (flag(S::kw_getWarningMessage)) return formatted(kRemovalWarning, int32_t(toRemove.getArrayZ()->length()));
    {
      K_tableChangeScope scope(layout->table());
      if (toRemove.getArrayZ()->length() > 0) layout->table()->rowStore()->removeRows(toRemove.getArrayZ());
      // Only the events chosen in step 2 lose their tubes, within the same change scope as the
      // removal of the racks.
      script->racks().clearTubeAssignmentsOfRows(events.getArrayZ());
    }
    if (!removeAndAdd) return finish(ok());
    // Fetched again so that the matching works on the rows as they stand after the removal.
    events = rowsOrEmpty(show->scriptRowsForRacks(flag(S::kw_forSelectedEvents) ? 2 : forSelectedPositions ? 3 : 4));
  }

  // 5. Matching.
  U_val rackParts = U_val::newArray();
  // The removal may already have made undo steps, so this error has to go through finish as well.
  if (collectRackParts(host, rackParts.getArrayZ(), usingSelected) != Ok) return finish(error());
  int32_t unmatched = 0;
  U_val leftovers = U_val::newArray();
  U_val newRacks(false, Vey_racks::newMatchedRacks(events.getArrayZ(), rackParts.getArrayZ(), &unmatched,
                                                   show->tables().partNumbersMap(), leftovers.getArrayZ()));
  if (!newRacks.isArray()) newRacks = U_val::newArray();
  // The new racks are moved apart while they are still loose rows; they join the layout only in
  // addRacksFromRows.
  layout->choreography().spreadNewLayoutItemsApart(newRacks.getArrayZ());
  U_val rackMap = U_val::newMap();
  for (uint32_t i = 0; i < rackParts.getArrayZ()->length(); ++i)
    if (U_map* part = rackParts.getArrayZ()->mapAtIndexZ(i); part && part->symbolAtKey(S::partNumber.get()))
      rackMap.getMapZ()->setAtKey(part->symbolAtKey(S::partNumber.get()), U_val(part));

  // 6. One answer.
  const uint32_t numRackParts = rackParts.getArrayZ()->length();
  // The report flags are tested in a fixed order and the first one found answers alone. An
  // undefined answer means there is nothing to report.
  if (flag(S::kw_getErrorMessage)) {
    if (numRackParts > 0) return finish(U_val());
    return finish(text(usingSelected ? kNoSelectedRacks : kNoRacks));
  }
  if (flag(S::kw_getWarningMessage)) return finish(unmatched > 0 ? formatted(kLeftoverWarning, unmatched) : U_val());
  if (flag(S::kw_getDetailsMessage))
    return finish(U_val(false, Vey_racks::explainRackMismatches(nullptr, rackMap.getMapZ(), leftovers.getArrayZ(),
                                                                rackParts.getArrayZ())));
  if (flag(S::kw_getPreflightMessage))
    return finish(U_val(
        false, Vey_racks::addRacksSummary(nullptr, newRacks.getArrayZ(), unmatched, usingSelected, rackMap.getMapZ())));
  if (flag(S::kw_selectLeftovers)) {
    K_tableChangeScope scope(script->table());
    script->table()->rowStore()->unselectAllRows();
    U_val selection = U_val::newMap();
    for (uint32_t i = 0; i < leftovers.getArrayZ()->length(); ++i) {
      // A row whose sid does not read is passed over, so it stays unselected.
      int32_t sid = 0;
      if (U_map* row = leftovers.getArrayZ()->mapAtIndexZ(i); row && row->intAtKeyPermissive(S::sid.get(), &sid) == Ok)
        selection.getMapZ()->setAtKey(sid, U_val(true));
    }
    // The sids are gathered first and applied in one go, and the call ends without adding racks.
    script->table()->applySelectionMap(selection.getMapZ());
    return finish(U_val());
  }
  // The total counts the matched racks and is put into text before their rows are handed to the
  // show.
  U_val result = formatted(kTotalAdded, int32_t(newRacks.getArrayZ()->length()));
  show->addRacksFromRows(newRacks.getArrayZ(), rackMap.getMapZ());
  host->activateWindowType(S::layout.get(), S::layoutScriptParts.get());
  return finish(result);
}

}  // namespace Vey_addRacksCommand
