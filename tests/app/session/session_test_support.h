// What the edit-session tests share: the params of a session of a kind on a
// data map, and reading and setting the selection of a store's rows by index.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "app/session/vey_edit_session.h"
#include "app/show/vey_table_templates.h"
#include "k/table/k_row_store_api.h"
#include "u/array/u_array.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

// A session of the kind on the data map, attached to the script window type.
inline Vey_editSessionParams sessionParamsOfKind(Vey_appApi* app, U_map* dataMap, int kind) {
  Vey_editSessionParams p = Vey_editSessionParams::ofKind(kind, app, dataMap);
  p.appWindowType = S::script.get();
  return p;
}

inline U_map* storedRow(K_rowStoreApi* store, uint32_t i) { return store->rows()->mapAtIndexZ(i); }

inline int32_t storedRowSid(K_rowStoreApi* store, uint32_t i) {
  int32_t s = 0;
  storedRow(store, i)->intAtKeyPermissive(U_val(S::sid.get()), &s);
  return s;
}

// Selects exactly the rows at the indexes.
inline void selectStoredRows(K_rowStoreApi* store, std::initializer_list<uint32_t> indexes) {
  store->unselectAllRows();
  for (uint32_t i : indexes) store->selectRow(storedRow(store, i));
}

// The indexes of the selected stored rows: "0 2".
inline std::string selectedStoredRows(K_rowStoreApi* store) {
  std::string out;
  for (uint32_t i = 0; i < store->rows()->length(); ++i)
    if (K_rowStoreApi::isPlainRowSelected(storedRow(store, i))) out += (out.empty() ? "" : " ") + std::to_string(i);
  return out;
}
