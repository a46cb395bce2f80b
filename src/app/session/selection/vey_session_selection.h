// Vey_sessionSelection: the selection commands of an edit session over its own rows and over the show's events;
// selection lives in the rows' flags, so none records an undo step. It reaches its session through the session's
// own accessors (row store, table, window, show, undo steps) and is reached through the session, which forwards the
// members outside callers name.
#pragma once

#include <cstdint>

#include "app/session/core/vey_sibling_editors.h"
#include "u/value/u_val.h"

class Vey_editSession;

class Vey_sessionSelection : public Vey_coreSelection {
 public:
  explicit Vey_sessionSelection(Vey_editSession& session) : s_(session) {}
  Vey_sessionSelection(const Vey_sessionSelection&) = delete;
  Vey_sessionSelection& operator=(const Vey_sessionSelection&) = delete;

  // ---- Selection (vey_session_selection.cpp) -------------------------------------------
  // Each runs in one change scope of its table and never records an undo
  // step. 0 for success, 1 for failure (a kind the operation is not for
  // changes nothing).
  // Selects every shown row's originals, or unselects them when asked and
  // all are already selected; rows the filter hides keep their state.
  int selectAll(bool invertIfAllSelected);
  int endBoxSelection();
  // [... :singleSelected ... :sid <sid> ...]: a click selection.
  int selectIfUnselected(U_array* args);
  // A row already selected keeps the selection as it is; else the box
  // becomes the selection when the sid is in it, or the row alone is
  // selected. 1 when no row has the sid.
  int selectSidIfUnselected(int32_t sid, bool notifyDesignView);
  // The click selection at the sid (without the design view), widened to
  // the whole groups of the selected events; [... :sid <sid> ...] is the
  // argument form (1 without a sid).
  int selectSidIfUnselectedAndSelectGroups(int32_t sid);
  int selectIfUnselectedAndSelectGroups(U_array* args);
  // Script session only: every row of a subgroup (under the edit group) that
  // holds a selected event is selected, the rows of other subgroups and
  // outside the edit group unselected; rows in the edit group itself keep
  // their selection.
  int selectGroupsOfSelectedEvents() override;
  int convertBoxToRowSelectionAtSid(int32_t sid, bool* applied);
  // 1 without a box or with an empty one.
  int convertBoxToRowSelection();
  // The selected flights (chains whole unless asked not to).
  int numSelectedFlights(int32_t* out, bool doNotKeepChainsAtomic);
  // Chains of two or more selected rows plus flights of unchained rows.
  int numSelectedFlightsOrChains(int32_t* out);
  // The selected originals of the shown rows.
  int32_t numRepresentedSelectedRows() override;
  // Every row without a numeric tube selected, every other one unselected.
  int selectEventsMissingTubeAssignments();
  // Rows whose position name has the stem of a selected one's.
  int selectSimilarPositions();
  // Unselects the selected chain rows.
  int unselectChainRows();
  // The first original of the box's first row; 1 without a box or past the
  // last row.
  int boxedRow(U_map** out);
  // The first selected plain original of the shown rows; 1 when none.
  int firstSelectedPlainRow(U_map** out);
  // The first shown row that counts as selected (borrowed), or null.
  U_map* firstSelectedRow();
  // Scrolls the first shown row that counts as selected into view, centred;
  // 1 when no shown row is selected.
  int scrollToFirstSelectedRow();
  // True when the row has no part number symbol or an empty one.
  static bool rowLacksPartNumber(U_map* row);
  // A new map from the part number of every selected row (not blank) to true.
  U_map* selectedPartNumbers();
  // ---- Selection over the show's events (vey_session_selection_events.cpp) ------------
  // Script session only (1 for any other, or when the show's events cannot
  // be taken); script rows the show does not represent keep their state.
  // Events at from <= actionTime < to (-1: no end) join the selection.
  int selectEventsInTimeRange(int32_t from, int32_t to);
  int invertSelectionOfEvents();
  // All events, or none when asked and all are selected already.
  int selectAllRepresentedEvents(bool invertIfAllSelected);
  // Unselected events matching the first selected one in every property the
  // selected ones share, and always in the group.
  int selectSimilarEvents();
  // Exactly the rows under the edit group and the event's subgroup (the
  // first selected event's when no event has the sid); 1 without a subgroup.
  int selectGroupSubtree(int32_t sid) override;
  // Every row from the box's first row or the first selected row down.
  int selectEventsDown();
  // The other members of the selected rows' chains join the selection.
  int selectMissingChainRows() override;
  // The events of the part join the selection (after unselecting all when
  // asked); the count is the number of such events.
  int selectAllEventsUsingPart(U_symbol* partNumber, int32_t* outCount, bool clearFirst);
  // Positions session only: all positions, or none when asked and all are
  // selected already.
  int selectAllRepresentedPositions(bool invertIfAllSelected);
  // Positions session only: the script table's selection becomes the events
  // at the selected positions.
  int selectAllAtPosition();
  // Models session only: the positions table's selection becomes the
  // positions standing on the selected models.
  int selectAllAtModel();

 private:
  Vey_editSession& s_;
};
