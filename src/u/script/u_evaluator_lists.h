// The lists the machine keeps for reuse (argument lists, working copies and
// the forms' own data): a list is taken from the spare ones when one has room,
// else made new in value storage.
#pragma once

#include <cstdint>

#include "u/array/u_array.h"

namespace U_evaluatorLists {

// A list of room for n values: the last spare list when it has that room,
// else a new one (of room for at least four values; an empty one for n = 0).
[[gnu::always_inline]] inline U_array* takeList(U_array** spare, uint32_t& numSpare, uint32_t n) {
  if (n > 0 && numSpare > 0) [[likely]] {
    U_array* a = spare[numSpare - 1];
    if (a->physicalLength() >= n) {
      --numSpare;
      return a;
    }
  }
  auto* a = new U_array;
  if (n > 0) {
    a->toValueStorage();
    a->reserve(n < 4 ? 4 : n);
  }
  return a;
}

}  // namespace U_evaluatorLists
