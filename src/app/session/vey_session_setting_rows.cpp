// The per-show settings session's one-setting write: the row of the name
// gets the value, or a row of the name and value is added after the others
// and nothing is left selected.
#include "app/session/vey_edit_session.h"
#include "app/show/vey_table_templates.h"
#include "k/table/k_row_store_api.h"
#include "k/table/k_table.h"
#include "u/array/u_array.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

int Vey_editSession::setPerShowSettingRow(U_symbol* name, const U_val& value) {
  if (kind_ != Vey_tables::KindPerShowSettings || !name || !rowStore_) return 1;
  U_array* all = rowStore_->rows();
  U_map* row = nullptr;
  for (uint32_t i = 0; all && i < all->length(); ++i) {
    U_map* r = all->mapAtIndexZ(i);
    if (!r) return 1;
    if (!row && r->symbolAtKey(S::settingName.get()) == name) row = r;
  }
  if (row) {
    U_val rows = U_val::newArray({U_val(row)});
    U_val props = U_val::newArray({U_val::newMap(S::settingValue.get(), value)});
    // The same value again changes no row, and is no failure.
    rowStore_->setRowsProps(rows.getArrayZ(), props.getArrayZ(), false);
    if (tableView_) tableView_->invalidate(1, true, false);
    return Ok;
  }
  int sortIndex = all ? int(all->length()) : 0;
  U_val rows = U_val::newArray(
      {U_val::newMap({S::settingName, U_val(name), S::settingValue, value, S::k_sortIndex, U_val(sortIndex)})});
  U_val added;
  if (tableView_) {
    K_tableChangeScope scope(tableView_);
    tableView_->unselectAll();
    tableView_->leaveBox();
    tableView_->addRows(rows.getArrayZ(), &added);
    // A setting written by a command is no choice of the user's.
    tableView_->unselectAll();
  } else {
    rowStore_->addRows(&added, rows.getArrayZ());
    rowStore_->unselectAllRows();
  }
  return added.isArray() && added.getArrayZ()->length() == 1 ? Ok : 1;
}
