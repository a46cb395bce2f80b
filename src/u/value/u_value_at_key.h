// The value a container element holds at a key, for the comparators, testers
// and searches: undefined when the element is not a map, the key cannot be a
// map key, or the map lacks it. Reads without adding a key or a reference.
#pragma once

#include "u/value/u_val.h"

namespace U {

inline U_val valueAtKeyOf(const U_val& element, const U_val& key) {
  if (!element.isMap()) return U_val();
  U_mapKey k;
  if (!U_mapKey::fromVal(key, &k)) return U_val();
  const U_mapSlot* slot = element.u_.map->findSlot(k);
  return slot ? slot->value : U_val();
}

}  // namespace U
