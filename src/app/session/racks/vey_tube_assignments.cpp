// Clearing what addressing and rack matching wrote on the script's events
// (universe and section, module type and addresses, rack and tube), and
// selecting the events that still lack a tube. Each clearing is one
// setRowsProps call, so one undo step.
#include <cstdint>

#include "app/session/core/vey_session_core.h"
#include "app/session/racks/vey_session_racks.h"
#include "app/show/vey_table_templates.h"
#include "k/table/k_row_store_api.h"
#include "k/table/k_table.h"
#include "u/array/u_array.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// A key present in the map is overwritten in each row it is applied to, with an undefined value or
// an empty text; a key left out is not touched. With the three flags false the map is empty.
U_val clearingProps(bool universeAndSection, bool moduleAndAddresses, bool rackAndTube) {
  U_val props = U_val::newMap();
  U_map* m = props.getMapZ();
  if (universeAndSection) {
    m->setAtKey(S::universe.get(), U_val());
    m->setAtKey(S::section.get(), U_val());
  }
  if (moduleAndAddresses) {
    m->setAtKey(S::moduleType.get(), U_val());
    m->setAtKey(S::railAddress.get(), U_val::newText(u""));
    m->setAtKey(S::pinAddress.get(), U_val::newText(u""));
  }
  if (rackAndTube) {
    m->setAtKey(S::rack.get(), U_val());
    m->setAtKey(S::tube.get(), U_val());
  }
  return props;
}

// Only an integer counts: a real, a text or an undefined value is taken as no assignment.
bool hasInteger(U_map* row, U_symbol* key) { return row->valAtKey(key).isInt(); }

}  // namespace

int Vey_sessionRacks::clearAddressFields(U_array* rows, bool universeAndSection, bool moduleAndAddresses,
                                         bool rackAndTube, bool onlySelected) {
  if (!rows || rows->length() == 0) return Ok;
  // The scope lasts until the method returns, so the store's change and the invalidation both fall
  // within it.
  K_tableChangeScope scope(core_.table());
  U_val props = clearingProps(universeAndSection, moduleAndAddresses, rackAndTube);
  // Only the affected rows go to the store: an unaffected row changes
  // nothing and stays as selected as it was.
  U_val affected = U_val::newArray();
  for (uint32_t i = 0; i < rows->length(); ++i) {
    U_map* row = rows->mapAtIndexZ(i);
    if (row && (!onlySelected || K_rowStoreApi::isPlainRowSelected(row))) affected.getArrayZ()->pushMap(row);
  }
  U_val list = U_val::newArray({props});
  // The list holds one map for however many rows there are. The final true has the changed rows
  // selected.
  if (affected.getArrayZ()->length()) core_.rowStore()->setRowsProps(affected.getArrayZ(), list.getArrayZ(), true);
  core_.table()->invalidate(1, false, false);
  return Ok;
}

int Vey_sessionRacks::clearAddressFieldsOfAllRows(bool universeAndSection, bool moduleAndAddresses, bool rackAndTube,
                                                  bool onlySelected) {
  return clearAddressFields(core_.rowStore()->rows(), universeAndSection, moduleAndAddresses, rackAndTube,
                            onlySelected);
}

int Vey_sessionRacks::clearTubeAssignmentsOfRows(U_array* rows) {
  if (!rows || rows->length() == 0) return Ok;
  K_tableChangeScope scope(core_.table());
  U_val props = U_val::newArray({clearingProps(false, false, true)});
  core_.rowStore()->setRowsProps(rows, props.getArrayZ(), true);
  core_.table()->invalidate(1, false, false);
  return Ok;
}

// Works in two passes: the rack numbers of the layout table's selected rows are gathered as map
// keys, then the events carrying one of them are cleared in one call. With racks 3 and 7 selected,
// an event on rack 7 loses its rack and tube and one on rack 5 is left alone.
int Vey_sessionRacks::clearTubeAssignmentsOfSelectedRacks() {
  Vey_sessionCore* layout = core_.siblingCore(Vey_tables::KindLayout);
  if (!layout) return Ok;
  U_val racks = U_val::newMap();
  U_array* placed = layout->rowStore()->rows();
  for (uint32_t i = 0; placed && i < placed->length(); ++i) {
    U_map* row = placed->mapAtIndexZ(i);
    if (row && K_rowStoreApi::isRowLocalSelected(row) && hasInteger(row, S::rack.get()))
      racks.getMapZ()->setAtKey(row->valAtKey(S::rack.get()).getIntZ(), U_val(true));
  }
  U_val on = U_val::newArray();
  U_array* events = core_.rowStore()->rows();
  // An empty rack set ends the loop at once, so no event is read when no numbered rack is
  // selected.
  for (uint32_t i = 0; events && i < events->length() && racks.getMapZ()->length(); ++i) {
    U_map* row = events->mapAtIndexZ(i);
    if (row && hasInteger(row, S::rack.get()) && racks.getMapZ()->containsKey(row->valAtKey(S::rack.get())))
      on.getArrayZ()->pushMap(row);
  }
  if (on.getArrayZ()->length() == 0) return Ok;
  U_val props = U_val::newArray({clearingProps(false, false, true)});
  // Passes false, unlike the other clearings: the selection being worked on is in the layout
  // table, and the events' own selection is not changed.
  core_.rowStore()->setRowsProps(on.getArrayZ(), props.getArrayZ(), false);
  return Ok;
}

int Vey_sessionRacks::selectEventsWithoutTubeAssignment() {
  K_tableChangeScope scope(core_.table());
  U_val sids = U_val::newMap();
  U_array* rows = core_.rowStore()->rows();
  for (uint32_t i = 0; rows && i < rows->length(); ++i) {
    U_map* row = rows->mapAtIndexZ(i);
    // Both numbers are needed: an event with rack 4 and no tube is selected too.
    if (!row || (hasInteger(row, S::rack.get()) && hasInteger(row, S::tube.get()))) continue;
    U_val sid = row->valAtKey(S::sid.get());
    // Rows are selected by sid, so a row without an integer sid is passed over.
    if (sid.isInt()) sids.getMapZ()->setAtKey(sid.getIntZ(), U_val(true));
  }
  if (sids.getMapZ()->length()) core_.rowStore()->setRowsWithSidsSelected(sids.getMapZ(), true);
  return Ok;
}
