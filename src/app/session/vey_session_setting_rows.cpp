// The per-show settings session's one-setting write: the row of the name
// gets the value, or a row of the name and value is added after the others.
#include "app/session/vey_edit_session.h"
#include "app/show/vey_table_templates.h"
#include "k/table/k_row_store_api.h"
#include "u/array/u_array.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

int Vey_editSession::setPerShowSettingRow(U_symbol* name, const U_val& value) {
  if (kind_ != Vey_tables::KindPerShowSettings || !name || !rowStore_) return 1;
  U_map* index = rowStore_->keyIndex();
  if (U_map* row = index ? index->mapAtKey(name) : nullptr) {
    U_val rows = U_val::newArray({U_val(row)});
    U_val props = U_val::newArray({U_val::newMap(S::settingValue.get(), value)});
    // The same value again changes no row, and is no failure.
    rowStore_->setRowsProps(rows.getArrayZ(), props.getArrayZ(), false);
    return Ok;
  }
  U_array* all = rowStore_->rows();
  int sortIndex = all ? int(all->length()) : 0;
  U_val rows = U_val::newArray(
      {U_val::newMap({S::settingName, U_val(name), S::settingValue, value, S::k_sortIndex, U_val(sortIndex)})});
  U_val added;
  rowStore_->addRows(&added, rows.getArrayZ());
  return added.isArray() && added.getArrayZ()->length() == 1 ? Ok : 1;
}
