// Undo and redo of the application: a show's nine tables share one history
// (their row stores live in the show's data map), each effects collection
// keeps its own. The table number of the command picks the history; box
// selections are left and the tables the next step touches unselected
// before the step runs on the history's table.
#pragma once

#include <cstdint>

#include "u/value/u_val.h"

class U_evaluator;
class Vey_editHostApi;
class K_table;

namespace Vey_historyCommands {

// History kinds: the active show's, the active effects collection's.
constexpr int kShowHistory = 1;
constexpr int kCollectionHistory = 2;

// The history of the table number: 0 the show's (without a show the
// collection's), 9 the collection's unless the show's own parts are
// active, 1 to 8 and 10 the show's; 0 for any other number or when the
// history's owner is missing.
int historyKindOfTable(Vey_editHostApi* host, int32_t number);
// The table that runs the history's steps (the show's script table for its
// shared history); null when there is none.
K_table* historyTable(Vey_editHostApi* host, int kind);
// Box mode off in the show's eight tables and its own parts (kind 1), or
// in the active collection's table (kind 2). 1 when there is nothing.
int clearBoxSelections(Vey_editHostApi* host, int kind);
// [tableNumber]: the step's answer on the evaluator; error for a number
// that names no history.
void undo(Vey_editHostApi* host, U_evaluator* evaluator, U_array* args);
void redo(Vey_editHostApi* host, U_evaluator* evaluator, U_array* args);

}  // namespace Vey_historyCommands
