// The session's rows: the table's shown rows and their selected originals,
// the selection and box, and rows added as one undo step.
#include "app/session/core/vey_undo_step_scope.h"
#include "app/session/vey_edit_session.h"

#include "k/dom/k_dom_api.h"
#include "k/table/k_linked_rows.h"
#include "k/table/k_row_store_api.h"
#include "k/table/k_table.h"
#include "u/array/u_array.h"

bool Vey_editSession::isEditingText() {
  // A single boxed cell takes what is typed as the start of its edit: a
  // letter typed there is text, not also the letter's shortcut.
  if (tableView_->hasEditTarget()) return true;
  return dom_ && filterInput_.isMap() && dom_->focusedNode() == filterInput_.getMapZ();
}

void Vey_editSession::setTableBindings(U_map* bindings) {
  tableView_->interfaces().setTableBindingsForScript(bindings);
}

U_array* Vey_editSession::assembledRows() { return tableView_->assembledRows(); }

U_array* Vey_editSession::selectedRows() {
  U_array* selected = new U_array;
  U_array* rows = assembledRows();
  U_array* originals = new U_array;
  for (uint32_t i = 0; rows && i < rows->length(); ++i) {
    U_map* row = rows->mapAtIndexZ(i);
    if (!row) continue;
    originals->setLength(0);
    K_rowStoreApi::appendOriginalRows(originals, row);
    for (uint32_t j = 0; j < originals->length(); ++j) {
      U_map* original = originals->mapAtIndexZ(j);
      // The show's own row: a table shows linked copies of the stored rows.
      if (original && K_rowStoreApi::isPlainRowSelected(original))
        selected->pushMap(K_linkedRows::storedRowOf(original));
    }
  }
  U::releaseArray(&originals);
  return selected;
}

void Vey_editSession::unselectAll() {
  U_val none = U_val::newArray();
  tableView_->interfaces().unselectAllForScript(none.getArrayZ());
}

void Vey_editSession::clearSelection() {
  K_tableChangeScope scope(tableView_);
  tableView_->leaveBox();
}

int Vey_editSession::addRows(U_array* rows, bool replaceAll) {
  if (!rows || rows->length() == 0) return 1;
  K_tableChangeScope scope(tableView_);
  Vey_undoStepScope step(rowStore_);
  if (replaceAll) {
    tableView_->selectAll();
    tableView_->deleteSelection();
  }
  // A text table (row 0 the column names) goes through the kind's fix-ups;
  // row maps are added as they are.
  if (rows->valAtIndex(0).isArray())
    rowInsertion_->insertRows(rows, false, false, false, false, false, nullptr, 0, 0, nullptr, true, false, false,
                              false);
  else insertRowMaps(rows);
  tableView_->unselectAll();
  return Ok;
}

int Vey_editSession::insertRows(U_array* csvRows) {
  if (!csvRows || csvRows->length() == 0 || !csvRows->valAtIndex(0).isArray()) return 1;
  K_tableChangeScope scope(tableView_);
  return tableView_->addRowsFromCsv(csvRows, true, false, false, nullptr, false);
}

int Vey_editSession::insertRowMaps(U_array* rows) {
  if (!rows || rows->length() == 0) return 1;
  U_val added;
  tableView_->addRows(rows, &added);
  return added.isArray() && added.getArrayZ()->length() > 0 ? Ok : 1;
}

void Vey_editSession::clearHover() {
  bool hovered = hoveredRow_ != -1;
  hoverCellColumn_ = hoverCellRow_ = -1;
  hoverCellOrigin_[0] = hoverCellOrigin_[1] = hoverCellSize_[0] = hoverCellSize_[1] = 0;
  hoveredRow_ = previewedRow_ = -1;
  if (hovered) tableView_->invalidate(0, false, false);
}
