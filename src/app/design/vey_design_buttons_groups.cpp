// The position groups behind the 3D view's group column: deleting a group
// from its button with the selection following the buttons that moved,
// applying the chosen group to the positions' selection, and the add-group
// button making a group of the selected positions. Groups are names in the
// positions' tags; every change is one undoable change of the positions
// table, made by the show.
#include "app/design/vey_design_buttons.h"
#include "app/design/vey_design_view.h"
#include "app/show/vey_app_api.h"
#include "app/show/vey_edit_session_api.h"
#include "app/show/vey_represented_rows.h"
#include "app/show/vey_show.h"
#include "k/table/k_row_store_api.h"
#include "k/table/k_table.h"
#include "u/array/u_array.h"
#include "u/base/u_log.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

int Vey_designButtons::deleteGroup(int32_t a) {
  U_val names = show_ ? show_->positionGroupNames(nullptr) : U_val();
  const int32_t count = names.isArray() ? int32_t(names.getArrayZ()->length()) : 0;
  if (count == 0) return 1;
  int32_t k;
  bool shift = false;
  if (a > 0 && a - 1 < count) {
    k = a - 1;
    shift = a < selectedGroup_ && selectedGroup_ != -1;
  } else if (selectedGroup_ > 0 && selectedGroup_ - 1 < count) {
    k = selectedGroup_ - 1;
  } else {
    k = count - 1;
  }
  show_->deletePositionGroup(names.getArrayZ()->symbolAtIndexZ(uint32_t(k)));
  if (k == selectedGroup_ - 1) {
    selectedGroup_ = litGroup_ = -1;
  } else if (shift) {
    selectedGroup_ = litGroup_ = selectedGroup_ - 1;
  }
  view_.requestRedraw();
  return Ok;
}

void Vey_designButtons::applyGroupChoice(int32_t a, int32_t b) {
  if (a == b || !show_) return;
  if (b == 0) {
    selectAllRepresentedPositions();
    U_LOG(u"SELECT ALL POSITIONS -- IMPLEMENT ME");
  } else if (b > 0 && b < int32_t(groupButtons_.size()) - 1) {
    U_val names = show_->positionGroupNames(nullptr);
    U_symbol* group = names.isArray() ? names.getArrayZ()->symbolAtIndexZ(uint32_t(b - 1)) : nullptr;
    if (group) {
      U_val out;
      show_->selectPositionGroup(&out, group);
    }
    U_LOG(u"SELECT POSITIONS IN GROUP -- IMPLEMENT ME");
  } else {
    return;
  }
  view_.requestRedraw();
  view_.redrawIfStatisticsHoverChanged();
}

void Vey_designButtons::selectAllRepresentedPositions() {
  Vey_editSessionApi* session = show_ ? show_->tables().session(Vey_tables::KindPositions) : nullptr;
  K_table* table = session ? session->table() : nullptr;
  const std::vector<Vey_representedPosition*>* positions = nullptr;
  int generation = 0;
  if (!table || !table->rowStore() || show_->representedPositions(&positions, &generation) != Ok || !positions) return;
  U_val rows = U_val::newArray();
  for (const Vey_representedPosition* p : *positions)
    if (p->row.isMap()) rows.push(p->row);
  K_tableChangeScope scope(table);
  table->rowStore()->setRowsSelected(rows.getArrayZ(), true);
}

int Vey_designButtons::addGroupOfSelectedPositions() {
  U_LOG(u"ADD POSITION GROUP BUTTON -- IMPLEMENT ME!");
  Vey_editSessionApi* session = show_ ? show_->tables().session(Vey_tables::KindPositions) : nullptr;
  K_rowStoreApi* store = session && session->table() ? session->table()->rowStore() : nullptr;
  int status = 1;
  if (store) {
    U_array* selected = store->newSelectedRows();
    status = show_->autoCreatePositionGroup(selected);
    U_array::release(selected);
  }
  view_.playSound(status == Ok ? S::pickupBright.get() : S::cancel.get());
  return status;
}
