// The members the show and the windows call whose operations come with the
// session's later work (the window's content and its input): until then each gives its failure answer, so its
// callers take the path they take when the operation does not apply.
#include "app/session/vey_edit_session.h"

#include "k/table/k_row_store_api.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

// A keyed table's blank row carries a key no stored row holds and no row
// handed out since the store last changed: the add commands make several
// rows before they add them.
U_val Vey_editSession::newRow() {
  U_val row = U_val::newMap();
  K_rowStoreApi* store = rowStore_;
  U_symbol* key = store ? store->keyProperty() : nullptr;
  if (!key) return row;
  if (!newRowKeys_.isArray() || newRowKeysChangeCount_ != store->dataChangeCount()) {
    newRowKeys_ = U_val::newArray();
    newRowKeysChangeCount_ = store->dataChangeCount();
  }
  U_array* handedOut = newRowKeys_.getArrayZ();
  U_val value;
  if (key == S::rack.get() || key == S::modelRef.get() || key == S::songRef.get()) {
    value = U_val(Vey_rowNaming::firstFreeNumber(handedOut, store, key));
  } else {
    const char16_t* prefix = key == S::blueprint.get() ? u"Blueprint " : key == S::position.get() ? u"P" : u"New ";
    U_symbol* name = Vey_rowNaming::uniqueNumberedName(prefix, true, handedOut, 1, 1, this, key);
    if (!name) return row;
    value = U_val(name);
  }
  row.getMapZ()->setAtKey(key, value);
  U_val issued = U_val::newMap();
  issued.getMapZ()->setAtKey(key, value);
  handedOut->push(issued);
  return row;
}
void Vey_editSession::redrawDocument() {}
