// A quota list applied to a parts table: the one operation by which a show's
// quota files and the parts sessions' quota lists set quotas. It lives on the
// face every parts session shares, as it needs only the session's table and
// store, so that a show reaches it whatever session it was made with.
#include <cstdint>

#include "app/show/parts/vey_part_row_maps.h"
#include "app/show/vey_edit_session_api.h"
#include "app/show/vey_table_templates.h"
#include "k/table/k_row_store_api.h"
#include "k/table/k_table.h"
#include "u/array/u_array.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// A quota as a whole number of at least 0: texts, NaN and anything else that
// is not a number count as 0.
int32_t quotaOf(const U_val& v) {
  if (v.isInt()) return v.getIntZ() < 0 ? 0 : v.getIntZ();
  if (!v.isDouble()) return 0;
  double d = v.getDoubleZ();
  if (!(d > 0)) return 0;
  return d >= double(INT32_MAX) ? INT32_MAX : int32_t(d);
}

}  // namespace

int Vey_editSessionApi::applyQuotas(U_array* numbers, U_array* rows, U_array* quotas, bool keepOtherQuotas) {
  K_table* table = kind() == Vey_tables::KindParts ? this->table() : nullptr;
  K_rowStoreApi* store = table ? table->rowStore() : nullptr;
  if (!store || !numbers || !rows || !quotas) return 1;
  uint32_t n = numbers->length();
  if (rows->length() != n || quotas->length() != n) return 1;
  U_val listed = U_val::newMap();
  U_val changedRows = U_val::newArray(), changes = U_val::newArray(), newRows = U_val::newArray();
  U_val tableTemplate(table->tableTemplate());
  if (!tableTemplate.isMap()) tableTemplate = U_val(false, newTableTemplateForKind(Vey_tables::KindParts));
  for (uint32_t i = 0; i < n; ++i) {
    int32_t q = quotaOf(quotas->valAtIndex(i));
    U_symbol* number = numbers->symbolAtIndexZ(i);
    if (!number) continue;
    listed.getMapZ()->setAtKey(number, U_val(true));
    U_map* row = rows->mapAtIndexZ(i);
    if (row) {
      changedRows.getArrayZ()->push(U_val(row));
      changes.getArrayZ()->push(U_val::newMap(S::quota.get(), U_val(q)));
    } else {
      U_val part = U_val::newMap({S::partNumber, U_val(number), S::quota, U_val(q)});
      newRows.getArrayZ()->push(U_val(
          false,
          newPartRowFromTemplate(part.getMapZ(), false, tableTemplate.isMap() ? tableTemplate.getMapZ() : nullptr)));
    }
  }
  U_array* stored = store->rows();
  for (uint32_t i = 0; !keepOtherQuotas && stored && i < stored->length(); ++i) {
    U_map* row = stored->mapAtIndexZ(i);
    U_symbol* number = row ? row->symbolAtKey(S::partNumber.get()) : nullptr;
    if (!number || listed.getMapZ()->containsKey(number)) continue;
    U_val quota = row->valAtKey(S::quota.get());
    if (!quota.isNumber() || numberValue(quota) == 0) continue;
    changedRows.getArrayZ()->push(U_val(row));
    changes.getArrayZ()->push(U_val::newMap(S::quota.get(), U_val(0)));
  }
  if (changedRows.getArrayZ()->length() == 0 && newRows.getArrayZ()->length() == 0) return Ok;
  K_tableChangeScope scope(table);
  table->unselectAll();
  table->leaveBox();
  const int stepsBefore = store->numUndoSteps();
  if (changedRows.getArrayZ()->length() > 0) store->setRowsProps(changedRows.getArrayZ(), changes.getArrayZ(), true);
  if (newRows.getArrayZ()->length() > 0) store->addRows(nullptr, newRows.getArrayZ());
  table->invalidate(1, true, false);
  // One step, however many records the store made of it.
  const int made = store->numUndoSteps() - stepsBefore;
  if (made > 1) store->combineUndoSteps(uint32_t(made));
  return Ok;
}
