// Vey_appSelection: the application's selection commands, the ones scripts
// call by name (selectSimilar, selectAll, the counts of selected rows ...)
// and the targets the edit commands share (a session by table number, the
// one holding the selection, the first that represents rows). Each finds its
// table of the active show and calls one operation of that table's edit
// session; it knows the application only through Vey_appSelectionHost.
#pragma once

#include <cstdint>

#include "u/value/u_val.h"

class U_array;
struct U_symbol;
class Vey_editHostApi;
class Vey_sessionFace;
class Vey_editSessionApi;
class Vey_show;

// What the selection commands ask of the application.
class Vey_appSelectionHost {
 public:
  virtual ~Vey_appSelectionHost() = default;
  virtual Vey_show* activeShow() = 0;
  // The session of a table symbol (see Vey_app::editSessionOfKind).
  virtual Vey_editSessionApi* editSessionOfKind(U_symbol* table) = 0;
  // The edit commands' face; null before the interfaces are registered.
  virtual Vey_editHostApi* editHost() = 0;
};

class Vey_appSelection {
 public:
  explicit Vey_appSelection(Vey_appSelectionHost& host) : host_(host) {}
  Vey_appSelection(const Vey_appSelection&) = delete;
  Vey_appSelection& operator=(const Vey_appSelection&) = delete;

  // The active show's edit session of the kind; null without a show or when
  // the table's session is not an edit session.
  Vey_sessionFace* activeShowEditSession(int kind);
  // By an item keyword (:event, :position, :model, :song) or a table symbol.
  Vey_sessionFace* editSessionOfTableOrItem(const U_val& tableOrItem);
  U_val selectSimilarForScript(U_array* rest);
  // [tableOperation app table keyword … :cell {[x column] [y row]}]: one
  // operation of the table's session; ok, or error without the table.
  U_val tableOperationForScript(U_array* rest);
  // The session's table shows the rows of the positions selected in the
  // positions table (a position selector); 1 when none is selected or the
  // table has no position column.
  int filterToSelectedPositions(Vey_sessionFace* session);
  U_val selectAllAtPositionForScript(U_array* rest);
  U_val selectAllAtModelForScript(U_array* rest);
  U_val invertSelectionOfEventsForScript(U_array* rest);
  U_val selectGroupSubtreeNoFilterForScript(U_array* rest);
  U_val selectMissingChainRowsForScript(U_array* rest);
  U_val unselectChainRowsForScript(U_array* rest);
  U_val numSelectedFlightsForScript(U_array* rest);
  U_val numSelectedFlightsOrChainsForScript(U_array* rest);
  U_val numRepresentedSelectedEventsForScript(U_array* rest);
  U_val numRepresentedSelectedPositionsForScript(U_array* rest);
  U_val selectAllRepresentedEventsForScript(U_array* rest);
  U_val selectAllRepresentedPositionsForScript(U_array* rest);
  U_val selectIfUnselectedForScript(U_array* rest);
  U_val selectIfUnselectedAndSelectGroupsNoFilterForScript(U_array* rest);
  U_val convertBoxToRowSelectionForScript(U_array* rest);
  // [table :rowOnly :cell {[x column] [y row]}]: the represented row's cell
  // boxed or its row selected, unless selected already; error without the
  // table or the cell.
  U_val selectBoxOrRowIfUnselectedForScript(U_array* rest);
  // The selectAll target: a table symbol, or a table number (10: the first
  // of the script, positions, models and songs tables that represents rows).
  Vey_sessionFace* selectAllTarget(U_array* rest);
  // The edit commands' targets and helpers (app/edit).
  // 1 to 8 the active show's session of that kind; 9 the show's own parts
  // while collection 2 is active, else the active collection's; 10 (when
  // allowed) the session with the selection. Null when nothing fits.
  Vey_sessionFace* editSessionByNumber(int32_t number, bool allowSelectionTable);
  // The first of the script, songs, positions and models sessions with a
  // selected row.
  Vey_sessionFace* editSessionWithSelection();
  // The active show's session of the table symbol, never a collection's.
  Vey_sessionFace* showEditSessionOfTable(U_symbol* table);
  // The first of script, songs, positions and models the array names.
  Vey_sessionFace* editSessionOfFirstTableNamed(U_array* tables);
  // The first of the script, positions, models and songs sessions that
  // represents rows.
  Vey_sessionFace* firstEditSessionWithRows();
  // Appends the rack parts of the active collection (the selected ones when
  // asked); 1 without a collection.
  int collectRackParts(U_array* out, bool onlySelected);
  // The network inventory's locations chosen (app/edit/vey_edit_selection.h);
  // 0.
  int selectLocation(U_symbol* location);
  // Before an undo or redo: kind 1 the show's tables the step acts on lose
  // their selection, kind 2 the active collection's table.
  int unselectTablesOfNextUndoStep(int kind, bool redo);
  U_val selectAllForScript(U_array* rest);
  U_val unselectAllForScript(U_array* rest);

 private:
  Vey_appSelectionHost& host_;
};
