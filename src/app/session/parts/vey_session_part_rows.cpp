// Parts rows one at a time: fresh part numbers, default parts, adding a part
// map as a normalised row or updating the row of its number (computed
// columns never copied, quota only when asked), and the small row
// operations the parts tables share with the others.
#include <cmath>
#include <string>

#include "app/session/core/vey_session_core.h"
#include "app/session/core/vey_undo_step_scope.h"
#include "app/session/parts/vey_session_parts.h"
#include "app/show/parts/vey_part_columns.h"
#include "app/show/parts/vey_part_row_maps.h"
#include "app/show/vey_design_window.h"
#include "app/show/vey_layout_gui.h"
#include "app/show/vey_show.h"
#include "app/show/vey_table_templates.h"
#include "k/table/k_row_store_api.h"
#include "k/table/k_table.h"
#include "u/array/u_array.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// The table's template, or the parts template made for the call.
U_val partsTemplateOf(K_table* table) {
  U_map* own = table ? table->tableTemplate() : nullptr;
  if (own) return U_val(own);
  return U_val(false, newTableTemplateForKind(Vey_tables::KindParts));
}

}  // namespace

U_symbol* Vey_sessionParts::newUniquePartNumber(U_map* avoid) {
  for (int64_t n = 10000;; ++n) {
    std::u16string text;
    for (char c : std::to_string(n)) text += char16_t(c);
    U_symbol* number = U::internSymbol(text.c_str());
    if (avoid && avoid->valAtKey(number).isTruthy()) continue;
    bool held = false;
    if (!core_.rowStore() || core_.rowStore()->hasRowWithKey(U_val(number), &held) != Ok || !held) return number;
  }
}

U_val Vey_sessionParts::newDefaultPartRow() {
  U_val part = U_val::newMap(S::partNumber.get(), U_val(newUniquePartNumber(nullptr)));
  U_val tableTemplate = partsTemplateOf(core_.table());
  return U_val(false,
               newPartRowFromTemplate(part.getMapZ(), true, tableTemplate.isMap() ? tableTemplate.getMapZ() : nullptr));
}

int Vey_sessionParts::addDefaultParts(int count) {
  U_val rows = U_val::newArray();
  U_val avoid = U_val::newMap();
  for (int i = 0; i < count; ++i) {
    // The numbers of this batch are not stored yet: each avoids the ones
    // made before it.
    U_symbol* number = newUniquePartNumber(avoid.getMapZ());
    avoid.getMapZ()->setAtKey(number, U_val(true));
    U_val part = U_val::newMap(S::partNumber.get(), U_val(number));
    rows.getArrayZ()->push(U_val(false, newPartRow(part.getMapZ(), true)));
  }
  if (count > 0) core_.addRowsReplacingSelection(rows.getArrayZ(), nullptr);
  return Ok;
}

int Vey_sessionParts::addPartRow(U_map* part, bool skipQuota) {
  U_symbol* number = part ? part->symbolAtKey(S::partNumber.get()) : nullptr;
  if (!number || !core_.rowStore()) return 1;
  bool held = false;
  if (core_.kind() == Vey_tables::KindParts && core_.rowStore()->hasRowWithKey(U_val(number), &held) == Ok && held)
    return 1;
  U_val tableTemplate = partsTemplateOf(core_.table());
  U_val row(false, newPartRowFromTemplate(part, skipQuota, tableTemplate.isMap() ? tableTemplate.getMapZ() : nullptr));
  if (!row.isMap()) return 1;
  U_val rows = U_val::newArray({row});
  return core_.addRowsReplacingSelection(rows.getArrayZ(), nullptr);
}

int Vey_sessionParts::addPart(U_map* row, bool fillSuggestions, bool quiet) {
  // Parts that reach the show's own table from a collection or an event keep
  // the show's quotas.
  return addPartWithOptions(row, true, fillSuggestions, !quiet);
}

int Vey_sessionParts::addPartWithOptions(U_map* part, bool skipQuota, bool completeFromDescription, bool redraw) {
  if (core_.kind() != Vey_tables::KindParts || !part || !core_.rowStore()) return 1;
  U_val copy;
  if (completeFromDescription) {
    copy = U_val(false, part->newClone());
    part = copy.getMapZ();
    if (core_.show()) core_.show()->parts().fillSuggestedPartFields(part);
  }
  int status = 1;
  U_symbol* number = part->symbolAtKey(S::partNumber.get());
  bool held = false;
  if (!part->valAtKey(S::partNumber.get()).isDefined()) {
    if (!copy.isMap()) {
      copy = U_val(false, part->newClone());
      part = copy.getMapZ();
    }
    part->setAtKey(S::partNumber.get(), U_val(newUniquePartNumber(nullptr)));
    status = addPartRow(part, skipQuota);
  } else if (number && core_.rowStore()->hasRowWithKey(U_val(number), &held) == Ok && held) {
    status = updatePartRow(part, skipQuota);
  } else {
    status = addPartRow(part, skipQuota);
  }
  Vey_designWindow* design = redraw && core_.show() ? core_.show()->designWindow() : nullptr;
  if (design) design->requestDesignViewRedraw();
  return status;
}

int Vey_sessionParts::updatePartRow(U_map* part, bool skipQuota) {
  if (core_.kind() != Vey_tables::KindParts || !part || !core_.rowStore()) return 1;
  U_symbol* number = part->symbolAtKey(S::partNumber.get());
  U_map* row = nullptr;
  if (!number || core_.rowStore()->findRowByKey(U_val(number), &row) != Ok || !row) return 1;
  U_val props = U_val::newMap();
  for (U_mapIterator it = part->begin(); !it.atEnd(); it.next()) {
    U_val key = it.getKey();
    if (!key.isSymbol()) continue;
    U_symbol* k = key.getSymbolZ();
    if (isComputedPartsColumn(k) && !(k == S::quota.get() && !skipQuota)) continue;
    props.getMapZ()->setAtKey(k, it.getValue());
  }
  U_val rows = U_val::newArray({U_val(row)});
  U_val list = U_val::newArray({props});
  return setRowsPropsExceptKey(rows.getArrayZ(), list.getArrayZ(), S::partNumber.get());
}

int Vey_sessionParts::setRowsPropsExceptKey(U_array* rows, U_array* props, U_symbol* key) {
  if (!rows || !props || !core_.rowStore()) return 1;
  K_tableChangeScope scope(core_.table());
  U_val copies = U_val::newArray();
  for (uint32_t i = 0; i < props->length(); ++i)
    copies.getArrayZ()->push(U_val(false, newMapWithoutKey(props->mapAtIndexZ(i), U_val(key))));
  if (rows->length() == 0 || copies.getArrayZ()->length() == 0) return Ok;
  core_.table()->unselectAll();
  core_.table()->leaveBox();
  core_.rowStore()->setRowsProps(rows, copies.getArrayZ(), true);
  core_.table()->invalidate(1, true, false);
  return Ok;
}

int Vey_sessionParts::deleteRowsWithValuesIn(U_symbol* key, U_map* values) {
  if (!core_.rowStore() || !key || !values) return 1;
  K_tableChangeScope scope(core_.table());
  core_.table()->unselectAll();
  U_array* rows = core_.rowStore()->rows();
  for (uint32_t i = 0; rows && i < rows->length(); ++i) {
    U_map* row = rows->mapAtIndexZ(i);
    U_val v = row ? row->valAtKey(key) : U_val();
    if (U_map::isValidKey(v) && values->valAtKey(v).isTruthy()) core_.rowStore()->selectRow(row);
  }
  if (core_.rowStore()->numSelectedRows() > 0) core_.table()->deleteSelection();
  return Ok;
}

int32_t Vey_sessionParts::countRowsWithValuesIn(U_symbol* key, U_map* values) {
  int32_t count = 0;
  U_array* rows = core_.rowStore() && key && values ? core_.rowStore()->rows() : nullptr;
  for (uint32_t i = 0; rows && i < rows->length(); ++i) {
    U_map* row = rows->mapAtIndexZ(i);
    U_val v = row ? row->valAtKey(key) : U_val();
    if (U_map::isValidKey(v) && values->valAtKey(v).isTruthy()) ++count;
  }
  return count;
}

int Vey_sessionParts::selectedEventsWithoutPart(U_array* outTimes, U_array* outRows) {
  if (core_.kind() != Vey_tables::KindScript || !core_.rowStore() || !outTimes || !outRows) return 1;
  U_array* rows = core_.rowStore()->rows();
  for (uint32_t i = 0; rows && i < rows->length(); ++i) {
    U_map* row = rows->mapAtIndexZ(i);
    if (!row || !K_rowStoreApi::isRowLocalSelected(row)) continue;
    U_val number = row->valAtKey(S::partNumber.get());
    bool missing = number.isUndefined() || (number.isSymbol() && number.getSymbolZ()->name_[0] == 0);
    if (!missing) continue;
    U_val time = row->valAtKey(S::actionTime.get());
    if (!time.isNumber()) continue;
    double t = std::trunc(numberValue(time));
    if (!(t >= INT32_MIN && t <= INT32_MAX)) continue;
    outTimes->push(U_val(int32_t(t)));
    outRows->push(U_val(row));
  }
  return Ok;
}

U_symbol* Vey_sessionParts::layoutPositionFilter() {
  return core_.layoutViewState() ? core_.layoutViewState()->positionFilter() : nullptr;
}
