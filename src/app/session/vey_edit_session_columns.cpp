// The choices of a column selector: the session's columns by key and
// translated heading; the consolidation in force.
#include "app/session/vey_edit_session.h"

#include "app/show/parts/vey_part_columns.h"
#include "app/show/vey_app_api.h"
#include "k/table/k_table.h"
#include "u/array/u_array.h"
#include "u/base/u_base.h"
#include "u/value/u_symbols.h"

// Builds one pair per offered column, its key symbol first and its heading text second, in the
// table's own column order. With withBlank set, a pair of the blank symbol and "---" comes before
// them.
U_val Vey_editSession::columnChoices(bool withBlank) {
  U_val choices = U_val::newArray();
  U_array* out = choices.getArrayZ();
  if (withBlank) out->push(U_val::newArray({U_val(S::blank.get()), U_val::newText(u"---")}));
  uint32_t n = tableView_->numColumns();
  for (uint32_t i = 0; i < n; ++i) {
    U_symbol *key = nullptr, *heading = nullptr;
    // A column that fails either lookup, lacks a key or heading, or is a computed parts column is
    // left out, so a choice's index need not equal its column index.
    if (tableView_->columnKeyAt(i, &key) != Ok || tableView_->columnNameAt(i, &heading) != Ok || !key || !heading ||
        isComputedPartsColumn(key))
      continue;
    U_array* translated = app_ ? app_->newLocalized(heading->name_) : U_array::newStringFromWcs(heading->name_);
    out->push(U_val::newArray({U_val(key), translated ? U_val(false, translated) : U_val::newText(heading->name_)}));
  }
  return choices;
}

U_val Vey_editSession::consolidation() {
  U_array* slot = tableFormatSlot();
  U_VERIFY(slot);
  // An empty slot gives an empty value.
  return slot->length() ? slot->valAtIndex(0) : U_val();
}
