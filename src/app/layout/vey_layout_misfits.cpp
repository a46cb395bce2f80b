// The tube mismatch marks of one position: per rack number, the tubes whose
// script event the rack cannot take (its part type, size class or rack type
// do not fit the tube, or another event already holds the tube). Rebuilt only
// while no drag is shown and only when the items, the events or the filter
// changed: the check runs for every racked event of the position.
#include <set>
#include <utility>

#include "app/addressing/racks/vey_rack_matching.h"
#include "app/addressing/racks/vey_tube_geometry.h"
#include "app/layout/vey_layout_gui.h"
#include "app/show/vey_represented_rows.h"
#include "app/show/vey_show.h"
#include "u/value/u_symbols.h"

namespace {

constexpr int32_t kMostTubes = 4096;

}  // namespace

void Vey_siteLayoutGui::rebuildMisfitTubes(U_symbol* position,
                                           const std::vector<Vey_representedPlacedEquipment*>* items,
                                           const std::vector<Vey_representedEvent*>* events, Vey_show* show) {
  if (misfitTubes_) U_map::release(misfitTubes_);
  misfitTubes_ = new U_map();
  misfitPosition_ = position;
  if (!editSession_ || !position || position == S::vey_allPositions.get() || !show || !items || !events) return;

  // The racks of the position and their rows.
  std::set<int32_t> racks;
  U_val rows = U_val::newArray();
  for (const Vey_representedPlacedEquipment* item : *items) {
    if (!item || item->positionName != position || !item->row.isMap()) continue;
    racks.insert(item->rack);
    rows.push(item->row);
  }
  U_map* parts = show->tables().partNumbersMap();
  U_val tubesOfRacks(false, Vey_racks::newRackInfoFromRows(rows.getArrayZ(), parts));

  std::set<std::pair<int32_t, int32_t>> taken;
  for (const Vey_representedEvent* e : *events) {
    if (!e || !e->row.isMap()) continue;
    U_map* row = e->row.getMapZ();
    int32_t rack = -1, tube = -1;
    if (row->valAtKey(S::position.get()).toSymbol() != position) continue;
    if (row->valAtKey(S::rack.get()).intPermissive(&rack) != Ok || rack == -1) continue;
    if (row->valAtKey(S::tube.get()).intPermissive(&tube) != Ok || tube == -1) continue;
    if (!racks.count(rack)) continue;
    // A tube the rack does not have, or one another event holds, does not
    // fit either.
    U_array* tubes = tubesOfRacks.getMapZ()->arrayAtKey(U_val(rack));
    U_val tubeRecord =
        tubes && tube >= 0 && uint32_t(tube) < tubes->length() ? tubes->valAtIndex(uint32_t(tube)) : U_val();
    U_map* record = tubeRecord.isMap() ? tubeRecord.getMapZ() : nullptr;
    const bool free = taken.insert({rack, tube}).second;
    if (record && free && Vey_racks::tubeRejectsEvent(row, record, parts) == Ok) continue;
    // A number from a damaged file makes no mark array of its size.
    if (tube < 0 || tube >= kMostTubes) continue;
    U_array* marks = misfitTubes_->arrayAtKey(U_val(rack));
    if (!marks) {
      U_val created = U_val::newArray();
      misfitTubes_->setAtKey(rack, created);
      marks = created.getArrayZ();
    }
    marks->setBoolAtIndex(uint32_t(tube), true);
  }
}

bool Vey_siteLayoutGui::tubeMisfits(int32_t rack, int32_t tube) const {
  U_array* marks = misfitTubes_ ? misfitTubes_->arrayAtKey(U_val(rack)) : nullptr;
  if (!marks || tube < 0 || uint32_t(tube) >= marks->length()) return false;
  return marks->valAtIndex(uint32_t(tube)).isTruthy();
}
