// Deep membership in nested arrays, and boolean maps built from the elements
// of arrays.
#include <unordered_set>
#include <vector>

#include "u/value/u_intern.h"
#include "u/value/u_object_api.h"

// Each nested array is searched once, without recursion: membership does not
// depend on how often or how deep an array occurs, and a cycle ends the same.
bool U_array::containsDeep(const U_val& v) const {
  std::vector<const U_array*> pending{this};
  std::unordered_set<const U_array*> seen{this};
  while (!pending.empty()) {
    const U_array* a = pending.back();
    pending.pop_back();
    for (uint32_t i = 0; i < a->length(); ++i) {
      U_val element = a->valAtIndex(i);
      if (U_val::equalShallow(element, v)) return true;
      if (element.isArray() && seen.insert(element.u_.array).second) pending.push_back(element.u_.array);
    }
  }
  return false;
}

namespace {

// Stores every element of a as a key with the value true: Ok, or 1 at the
// first element that is not a key. A wide text is kept as its interned copy,
// since the map outlives whatever the array borrowed it from.
int addKeys(const U_array* a, U_map* m) {
  uint32_t n = a->length();
  for (uint32_t i = 0; i < n; ++i) {
    U_val key = a->valAtIndex(i);
    if (!U_map::isValidKey(key) || U::isReservedObjectKey(key)) return 1;
    if (key.isWcs()) key = U_val(U::internString(key.u_.wcs));
    m->setAtKey(key, U_val(true));
  }
  return Ok;
}

}  // namespace

U_map* U_array::newBooleanMap() const {
  U_map* m = new U_map;
  if (addKeys(this, m) == Ok) return m;
  U_map::release(m);
  return nullptr;
}

U_map* U_array::newBooleanMap(const U_array* arrays) {
  if (!arrays) return nullptr;
  U_map* m = new U_map;
  for (uint32_t i = 0; i < arrays->length(); ++i) {
    U_array* inner = arrays->arrayAtIndexZ(i);
    if (!inner || addKeys(inner, m) != Ok) {
      U_map::release(m);
      return nullptr;
    }
  }
  return m;
}
