// The deep copier, and the clones of maps and values, one level and deep, and
// the rounded deep copies built the same way (arrays clone in
// u/array/u_array_clone.cpp through the same copier).
#include "u/math/u_math_scalar.h"
#include "u/value/u_deep_walk.h"

namespace U_deep {

namespace {

void roundReals(U_array* a, uint32_t decimals) {
  double* slots = a->doubleSlots();
  for (uint32_t i = 0; i < a->length(); ++i) {
    double& d = slots[a->slotOf(i)];
    d = U_math::roundToDecimals(d, decimals);
  }
}

}  // namespace

U_array* Copier::copyArray(const U_array* a) {
  if (a->kind() == U_array::KindValues) return copyValueArray(a);
  U_array* copy = a->newClone();
  if (round_ && copy->kind() == U_array::KindReals) roundReals(copy, decimals_);
  return copy;
}

// Rebuilt element by element from index 0, so the copy grows by the usual
// rule rather than taking the source's layout.
U_array* Copier::copyValueArray(const U_array* a) {
  if (!path_.enter(a)) return nullptr;
  U_array* copy = new U_array;
  uint32_t n = a->length();
  for (uint32_t i = 0; i < n; ++i) {
    U_val element;
    if (copyValue(a->valAtIndex(i), &element) != Ok) {
      U_array::release(copy);
      copy = nullptr;
      break;
    }
    copy->setAtIndex(i, element);
  }
  path_.leave(a);
  return copy;
}

// The map copy first (a carried object decides what the copy holds), then
// each nested map and array replaced by its own copy in place.
U_map* Copier::copyMap(const U_map* m) {
  if (!path_.enter(m)) return nullptr;
  U_map* copy = m->newClone();
  for (U_mapIterator it = copy->begin(); !it.atEnd(); it.next()) {
    U_val v = it.getValue();
    if (!v.isMap() && !v.isArray() && !(round_ && v.isDouble())) continue;
    U_val replacement;
    if (copyValue(v, &replacement) != Ok) {
      U_map::release(copy);
      copy = nullptr;
      break;
    }
    it.setValue(replacement);
  }
  path_.leave(m);
  return copy;
}

int Copier::copyValue(const U_val& v, U_val* out) {
  if (v.isArray()) {
    U_array* copy = copyArray(v.u_.array);
    if (!copy) return 1;
    *out = U_val(false, copy);
  } else if (v.isMap()) {
    U_map* copy = copyMap(v.u_.map);
    if (!copy) return 1;
    *out = U_val(false, copy);
  } else if (round_ && v.isDouble()) {
    *out = U_val(U_math::roundToDecimals(v.u_.d, decimals_));
  } else {
    *out = v;
  }
  return Ok;
}

}  // namespace U_deep

namespace {

// The map out of a copy, with a reference for the caller.
U_map* takeMap(const U_val& v) {
  if (!v.isMap()) return nullptr;
  ++v.u_.map->refCount_;
  return v.u_.map;
}

}  // namespace

U_val U_deep::deepCopy(const U_val& v, bool round, uint32_t decimals) {
  if (U_deep::checkWalkable(v) != Ok) return U_val();
  U_deep::Path path;
  U_deep::Copier copier(path, round, decimals);
  U_val copy;
  if (copier.copyValue(v, &copy) != Ok) return U_val();
  return copy;
}

// ---- Clones ------------------------------------------------------------------------

U_map* U_map::newCloneDeep() const { return takeMap(U_deep::deepCopy(U_val(const_cast<U_map*>(this)), false, 0)); }

U_val U_val::clone(int depth) const {
  if (isMap()) return U_val(false, depth == 2 ? u_.map->newCloneDeep() : u_.map->newClone());
  if (isArray()) return U_val(false, depth == 2 ? u_.array->newCloneDeep() : u_.array->newClone());
  return *this;
}

// ---- Rounding ------------------------------------------------------------------------

int U_val::round(uint32_t decimals) {
  if (!isDouble()) return 1;
  u_.d = U_math::roundToDecimals(u_.d, decimals);
  return 0;
}

U_map* U_map::newRounded(uint32_t decimals) const {
  return takeMap(U_deep::deepCopy(U_val(const_cast<U_map*>(this)), true, decimals));
}
