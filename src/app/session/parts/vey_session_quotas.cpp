// Parts in batches: the stored rows brought in line with incoming parts
// (collections, files, the network) without touching the computed and quota
// columns, the parts a table lacks added, and parts replaced from a file.
// Each batch is one undo step. Quota lists are applied by the face every
// parts session shares (app/show/vey_quota_list.cpp).
#include <cmath>
#include <vector>

#include "app/session/core/vey_session_core.h"
#include "app/session/core/vey_undo_step_scope.h"
#include "app/session/parts/vey_session_parts.h"
#include "app/show/parts/vey_part_columns.h"
#include "app/show/parts/vey_part_row_maps.h"
#include "app/show/vey_show.h"
#include "app/show/vey_table_templates.h"
#include "k/files/k_file.h"
#include "k/table/k_row_store_api.h"
#include "k/table/k_table.h"
#include "u/array/u_array.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

bool isBookkeepingOrButton(U_symbol* key) {
  for (const U_symbolConstant* c :
       {&S::sid, &S::k_localSelected, &S::k_originals, &S::k_lineNumber, &S::icon, &S::insertButton})
    if (key == c->get()) return true;
  return false;
}

}  // namespace

int Vey_sessionParts::updatePartRowsFromMap(U_map* parts, int32_t* outCount, U_array* outNumbers, U_map* applied,
                                            U_map* seen, bool completeFromDescription, bool collectOnly) {
  if (completeFromDescription && !core_.show()) {
    if (outCount) *outCount = 0;
    return 1;
  }
  PartCompletion complete;
  if (completeFromDescription)
    complete = [this](U_symbol*, U_map* incoming) {
      U_val completed(false, incoming->newClone());
      core_.show()->parts().fillSuggestedPartFields(completed.getMapZ());
      return completed;
    };
  return updatePartRowsFromMap(parts, outCount, outNumbers, applied, seen, complete, collectOnly);
}

int Vey_sessionParts::updatePartRowsFromMap(U_map* parts, int32_t* outCount, U_array* outNumbers, U_map* applied,
                                            U_map* seen, const PartCompletion& complete, bool collectOnly) {
  if (outCount) *outCount = 0;
  if (!parts || !core_.rowStore()) return Ok;
  K_tableChangeScope scope(core_.table());
  core_.table()->unselectAll();
  U_val tableTemplate(core_.table()->tableTemplate());
  if (!tableTemplate.isMap()) tableTemplate = U_val(false, newTableTemplateForKind(core_.kind()));
  U_val columns(false, newColumnKeySet(tableTemplate.isMap() ? tableTemplate.getMapZ() : nullptr, false, false, false));
  U_map* isColumn = columns.isMap() ? columns.getMapZ() : nullptr;
  auto considered = [&](U_symbol* k) {
    return k && !isBookkeepingOrButton(k) && !isQuotaColumn(k) && isColumn && isColumn->containsKey(k);
  };
  // The values of the incoming part that the row lacks or holds otherwise;
  // without suggested, the fields a completion may write are left out.
  auto differences = [&](U_map* row, U_map* incoming, bool suggested, U_map* change) {
    auto compared = [&](U_symbol* k) {
      return considered(k) && (suggested || !Vey_showParts::isSuggestedPartField(k));
    };
    for (U_mapIterator it = row->begin(); !it.atEnd(); it.next()) {
      U_val key = it.getKey();
      U_symbol* k = key.isSymbol() ? key.getSymbolZ() : nullptr;
      if (compared(k) && !incoming->containsKey(k) && it.getValue().isDefined()) change->setAtKey(k, U_val());
    }
    for (U_mapIterator it = incoming->begin(); !it.atEnd(); it.next()) {
      U_val key = it.getKey();
      U_symbol* k = key.isSymbol() ? key.getSymbolZ() : nullptr;
      if (compared(k) && !partValuesEqual(row->valAtKey(k), it.getValue())) change->setAtKey(k, it.getValue());
    }
  };
  U_val changedRows = U_val::newArray(), changes = U_val::newArray();
  U_array* rows = core_.rowStore()->rows();
  for (uint32_t i = 0; rows && i < rows->length(); ++i) {
    U_map* row = rows->mapAtIndexZ(i);
    U_symbol* number = row ? row->symbolAtKey(S::partNumber.get()) : nullptr;
    if (!number) continue;
    if ((applied && applied->valAtKey(number).isTruthy()) || (seen && seen->valAtKey(number).isTruthy())) continue;
    U_map* incoming = parts->mapAtKey(number);
    if (!incoming) continue;
    if (seen) seen->setAtKey(number, U_val(incoming));
    U_val change = U_val::newMap();
    // Completing means reading the description, the costly part; a
    // question whether the row differs at all is often answered by the
    // fields the completion never writes.
    if (complete && collectOnly) differences(row, incoming, false, change.getMapZ());
    if (change.getMapZ()->length() == 0) {
      U_val completed = complete ? complete(number, incoming) : U_val();
      differences(row, completed.isMap() ? completed.getMapZ() : incoming, true, change.getMapZ());
    }
    if (change.getMapZ()->length() == 0) continue;
    changedRows.getArrayZ()->push(U_val(row));
    changes.getArrayZ()->push(change);
    if (outNumbers) outNumbers->push(U_val(number));
    if (applied) applied->setAtKey(number, U_val(parts->mapAtKey(number)));
  }
  uint32_t n = changedRows.getArrayZ()->length();
  if (!collectOnly && n > 0) core_.rowStore()->setRowsProps(changedRows.getArrayZ(), changes.getArrayZ(), true);
  if (outCount) *outCount = int32_t(n);
  return Ok;
}

int Vey_sessionParts::addMissingParts(U_map* parts, int32_t* outCount, bool unselectFirst) {
  if (outCount) *outCount = 0;
  if (!parts || !core_.rowStore()) return Ok;
  Vey_undoStepScope step(core_.rowStore());
  if (unselectFirst) core_.unselectAll();
  int32_t count = 0;
  for (U_mapIterator it = parts->begin(); !it.atEnd(); it.next()) {
    U_val key = it.getKey();
    U_val value = it.getValue();
    if (!key.isSymbol() || !value.isMap() || core_.kind() != Vey_tables::KindParts) continue;
    bool held = false;
    if (core_.rowStore()->hasRowWithKey(key, &held) == Ok && held) continue;
    if (addPartRow(value.getMapZ(), true) == Ok) ++count;
  }
  if (outCount) *outCount = count;
  return Ok;
}

int Vey_sessionParts::mergeParts(U_map* parts, int32_t* outAdded, int32_t* outChanged, bool completeFromDescription) {
  Vey_undoStepScope step(core_.rowStore());
  int32_t changed = 0, added = 0;
  updatePartRowsFromMap(parts, &changed, nullptr, nullptr, nullptr, completeFromDescription, false);
  addMissingParts(parts, &added, false);
  if (outAdded) *outAdded = added;
  if (outChanged) *outChanged = changed;
  return Ok;
}

int Vey_sessionParts::replacePartsFromTextTable(U_array* textTable) {
  if (!textTable || textTable->length() < 2 || !core_.rowStore()) return 1;
  U_val byNumber(false, K_file::newMapKeyedByColumn(textTable, S::partNumber.get()));
  if (!byNumber.isMap() || byNumber.getMapZ()->length() == 0) return 1;
  Vey_undoStepScope step(core_.rowStore());
  deleteRowsWithValuesIn(S::partNumber.get(), byNumber.getMapZ());
  core_.addRows(textTable, false);
  return Ok;
}
