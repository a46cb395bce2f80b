// The selection steps of the application's commands that do more than
// forward to one session operation: the click that selects a cell's box or
// its row, the locations of a network inventory, and the clearing of the
// selections an undo or redo step is about to touch.
#pragma once

#include <cstdint>

#include "u/value/u_val.h"

class Vey_editHostApi;
class Vey_sessionFace;

namespace Vey_editSelection {

// The represented row y of the session's table (1 when there is none):
// nothing when it is selected already; with column 0 or rowOnly the row
// alone selected; otherwise, unless the box holds the cell, the row
// selection cleared and a box started at the cell. One change scope.
int selectBoxOrRowIfUnselected(Vey_sessionFace* session, int32_t x, int32_t y, bool rowOnly);
// The locations of the network inventory with storage locations: :all
// selects every one; else the location is selected alone, or toggled (the
// others kept) while shift or control is held. The rows are reloaded and
// the selection stored as the per-user setting selectedLocations. The menus
// are invalidated in any case; 0.
int selectLocation(Vey_editHostApi* host, U_symbol* location);
// Before an undo (redo false) or redo: kind 1 unselects each of the active
// show's nine tables, in order, whose store the step acts on; kind 2 the
// active parts collection's table. 1 when there is nothing to act on.
int unselectTablesOfNextUndoStep(Vey_editHostApi* host, int kind, bool redo);

}  // namespace Vey_editSelection
