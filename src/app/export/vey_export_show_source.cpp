// The show document behind an export (see vey_export_show_source.h).
#include "app/export/vey_export_show_source.h"

#include "app/show/vey_edit_session_api.h"
#include "app/show/vey_represented_views.h"
#include "app/show/vey_show.h"
#include "app/show/vey_table_templates.h"
#include "u/array/u_array.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// Answers an export's questions from the show's own tables: settings, parts, positions, script
// rows, selection and time texts. The table lookups go through keyIndexMap and scriptStore, which
// give null when the show or the table's data is absent. The callers turn that null into an empty
// container, a null map or no action, depending on what the interface promises.
U_map* keyIndexMap(Vey_show* show, int kind) {
  U_map* data = show ? show->tables().dataMap() : nullptr;
  return data ? data->mapAtKey(Vey_tables::kindInfo(kind).keyIndexMapKey) : nullptr;
}

K_rowStoreApi* scriptStore(Vey_show* show) {
  Vey_editSessionApi* session = show ? show->tables().session(Vey_tables::KindScript) : nullptr;
  return session ? session->rowStore() : nullptr;
}

}  // namespace

// The two empty containers live as long as this object, so the pointers scriptRows and
// partNumbersMap give out in place of a missing table stay valid between calls.
Vey_showExportSource::Vey_showExportSource(Vey_show* show)
    : show_(show), noRows_(U_val::newArray()), noParts_(U_val::newMap()) {}

const Vey_perShowSettingsRecord& Vey_showExportSource::perShowSettings() {
  // One default record serves every instance; being static, it can be returned by reference when
  // there is no show or its settings give no record.
  static const Vey_perShowSettingsRecord kDefaults;
  const Vey_perShowSettingsRecord* record = nullptr;
  int changeCount = 0;
  if (show_ && show_->settings().perShowSettings(&record, &changeCount) == Ok && record) return *record;
  return kDefaults;
}

int Vey_showExportSource::perShowSettingValue(U_symbol* name, U_val* out) {
  return show_ ? show_->settings().perShowSettingValue(name, out) : 1;
}

U_map* Vey_showExportSource::partNumbersMap() {
  U_map* parts = keyIndexMap(show_, Vey_tables::KindParts);
  return parts ? parts : noParts_.getMapZ();
}

U_map* Vey_showExportSource::positionsMap() { return keyIndexMap(show_, Vey_tables::KindPositions); }

std::vector<Vey_exportShowApi::Position> Vey_showExportSource::representedPositions() {
  std::vector<Position> out;
  if (!show_) return out;
  const std::vector<Vey_representedPosition*>* records = nullptr;
  int generation = 0;
  Vey_show::PositionsView view(show_, &records, &generation);
  if (view.status() != Ok || !records) return out;
  for (const Vey_representedPosition* p : *records) {
    U_symbol* name = p->name.isSymbol() ? p->name.getSymbolZ() : nullptr;
    // The fields are copied out, because the records are reached through the view, which ends with
    // this function. A position whose name is not a symbol stays in the list with a null name.
    out.push_back({name, p->point.x, p->point.y, p->point.z, p->size, p->rotation});
  }
  return out;
}

U_array* Vey_showExportSource::scriptRows() {
  K_rowStoreApi* store = scriptStore(show_);
  U_array* rows = store ? store->rows() : nullptr;
  return rows ? rows : noRows_.getArrayZ();
}

void Vey_showExportSource::setRowSelected(U_map* row, bool selected) {
  int32_t sid = 0;
  // Selection goes by sid, not by row pointer, so a row without a readable sid is passed over
  // silently.
  if (K_rowStoreApi* store = scriptStore(show_); store && row && row->intAtKeyPermissive(S::sid.get(), &sid) == Ok)
    store->setSidSelected(sid, selected);
}

void Vey_showExportSource::setRowsSelected(U_array* rows, bool selected) {
  for (uint32_t i = 0; rows && i < rows->length(); ++i) {
    U_map* row = nullptr;
    if (rows->getMapAtIndex(i, &row) == Ok) setRowSelected(row, selected);
  }
}

U_val Vey_showExportSource::actionTimeText(int sid) {
  // A linear search by sid; the first match decides. Without a show the rows are the empty array,
  // so the loop body, and with it show_, is never reached.
  U_array* rows = scriptRows();
  for (uint32_t i = 0; i < rows->length(); ++i) {
    U_map* row = nullptr;
    int32_t rowSid = 0, ms = 0;
    if (rows->getMapAtIndex(i, &row) != Ok || row->intAtKeyPermissive(S::sid.get(), &rowSid) != Ok || rowSid != sid)
      continue;
    if (row->intAtKeyPermissive(S::actionTime.get(), &ms) != Ok) return U_val();
    return U_val(false, show_->settings().newTimeTextInShowFormat(ms, 0));
  }
  return U_val();
}

U_val Vey_showExportSource::timeText(int32_t ms) {
  return U_val(false, show_->settings().newTimeTextInShowFormat(ms, 0));
}
