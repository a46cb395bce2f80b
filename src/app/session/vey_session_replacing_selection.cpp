// Rows that arrive as the new selection: every row is unselected and the box
// goes before they are added, so what the user sees selected afterwards is
// exactly what was just made (new positions, parts, blueprints, events).
#include "app/session/vey_edit_session.h"

#include "k/table/k_table.h"
#include "u/array/u_array.h"

int Vey_editSession::addRowsReplacingSelection(U_array* rows) { return addRowsReplacingSelection(rows, nullptr); }

int Vey_editSession::addRowsReplacingSelection(U_array* rows, U_val* outAdded) {
  if (!rows) return 1;
  if (rows->length() == 0) return Ok;
  K_tableChangeScope scope(tableView_);
  tableView_->unselectAll();
  tableView_->leaveBox();
  // One undo record; the store selects the rows it adds.
  U_val added;
  tableView_->addRows(rows, &added);
  if (outAdded) *outAdded = added;
  return Ok;
}
