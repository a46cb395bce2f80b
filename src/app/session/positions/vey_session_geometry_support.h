// What the geometry and drag edits of the edit session share: the rows and
// property maps of one setRowsProps call, finiteness checks, and surface
// heights that count a height that is not finite as a failed query.
#pragma once

#include <cmath>
#include <vector>

#include "app/addressing/vey_show_arithmetic.h"
#include "app/show/vey_show.h"
#include "k/table/k_row_store_api.h"
#include "k/table/k_table.h"
#include "u/array/u_array.h"
#include "u/math/u_math.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"
#include "u/value/u_val.h"

namespace Vey_geometryEdits {

inline bool finite(const U_dvec3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }
inline bool finite(const U_fori& q) {
  return std::isfinite(q.w) && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z);
}

// The rows and their property maps, written as one undo record.
struct RowEdits {
  U_val rows = U_val::newArray();
  U_val props = U_val::newArray();
  void add(U_map* row, const U_val& changes) {
    rows.push(U_val(true, row));
    props.push(changes);
  }
  bool empty() const { return rows.getArrayZ()->length() == 0; }
  // One setRowsProps without selecting, then the table view rebuilds.
  void write(K_rowStoreApi* store, K_table* table) const {
    store->setRowsProps(rows.getArrayZ(), props.getArrayZ(), false);
    if (table) table->invalidate(1, false, false);
  }
};

// The stored point; (0, 0, 0) when missing or malformed.
inline U_dvec3 coordinatesOf(U_map* row) { return Vey_functions::newPointFromVal(row->valAtKey(S::coordinates.get())); }

// The stored [heading pitch roll]; no rotation when missing or malformed.
inline U_fori orientationOf(U_map* row, U_symbol* key) {
  U_fori q = U_fori::identity();
  if (Vey_functions::quaternionFromVal(&q, row->valAtKey(key)) != Ok) q = U_fori::identity();
  return q;
}

// The row's integer at the key; 0 when missing.
inline int32_t intOf(U_map* row, U_symbol* key) {
  int32_t v = 0;
  if (row->intAtKeyPermissive(key, &v) != Ok) v = 0;
  return v;
}

// Ok and a finite surface height (never below the floor); 1 otherwise.
inline int surfaceHeight(Vey_show* show, double* out, double x, double z, bool terrainOnly,
                         const std::vector<Vey_representedModel*>* models, U_dvec3* normal = nullptr) {
  double h = 0;
  if (!show || !std::isfinite(x) || !std::isfinite(z)) return 1;
  if (show->surfaceHeightAt(&h, normal, x, z, true, terrainOnly, models, false) != Ok || !std::isfinite(h)) return 1;
  *out = h;
  return Ok;
}

// A * B: the product multiplyQuaternions gives with A first.
inline U_fori product(const U_fori& a, const U_fori& b) {
  U_fori out;
  U_math::multiplyQuaternions(a, b, out);
  return out;
}

inline U_dvec3 rotated(const U_dvec3& v, const U_fori& q) {
  U_dvec3 out;
  U_math::rotateByQuaternion(v, q, out);
  return out;
}

}  // namespace Vey_geometryEdits
