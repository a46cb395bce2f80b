// Linked copies of stored rows.
#include "k/table/k_linked_rows.h"

#include "u/array/u_array.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace K_linkedRows {

namespace {

// Makes linked copies of stored rows and finds the way back from a copy to its row. The link lives
// in the copy itself: a k_originals array of one row whose integer sid equals the copy's own, so
// no outside table is needed.
bool hasIntSid(const U_map* row) { return row && row->valAtKey(S::sid.get()).isInt(); }

}  // namespace

U_map* originalOf(const U_map* row) {
  U_array* originals = row ? row->arrayAtKey(S::k_originals.get()) : nullptr;
  if (!originals || originals->length() != 1 || !hasIntSid(row)) return nullptr;
  U_map* original = originals->mapAtIndexZ(0);
  // An original that has k_originals itself is refused, so a link is one step deep and does not
  // lead to another copy or a synthetic row.
  if (!hasIntSid(original) || original->arrayAtKey(S::k_originals.get())) return nullptr;
  return original->valAtKey(S::sid.get()).getIntZ() == row->valAtKey(S::sid.get()).getIntZ() ? original : nullptr;
}

U_map* storedRowOf(U_map* row) {
  U_map* original = originalOf(row);
  return original ? original : row;
}

U_array* newCopies(U_array* stored) {
  auto* copies = new U_array;
  for (uint32_t i = 0; stored && i < stored->length(); ++i) {
    U_map* row = stored->mapAtIndexZ(i);
    if (!hasIntSid(row) || row->arrayAtKey(S::k_originals.get())) {
      copies->push(stored->valAtIndex(i));
      continue;
    }
    U_val copy(false, row->newClone());
    // The original's flag is the one selecting moves (a cleared key stays,
    // undefined).
    copy.getMapZ()->clearAtKey(S::k_localSelected.get(), false);
    copy.getMapZ()->setAtKey(S::k_originals.get(), U_val::newArray({U_val(row)}));
    copies->push(copy);
  }
  return copies;
}

}  // namespace K_linkedRows
