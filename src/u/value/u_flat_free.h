// Frees shared maps and arrays one after another rather than inside each
// other: a value nested a million deep is freed with a constant stack. While
// an object is being freed, the objects its release drops to zero wait in a
// queue that the outermost free drains before it returns, so every object is
// still freed before the release that doomed it returns. One queue per thread.
//
// A map or array whose values all outlive it starts no chain of frees: it can
// go at once, without the queue (U::dropReferencesFreeingNothing).
#pragma once

#include <cstdint>

#include "u/value/u_val.h"

namespace U {
// Runs freeFn(object) now, or after the free already running on this thread.
void freeFlat(void* object, void (*freeFn)(void*));

// Takes one reference off each of the n values valueAt(0) .. valueAt(n - 1),
// in one pass, as long as that frees nothing and runs no code: true when all
// are let go so (the values are then left as they were, owning nothing). At
// the first that would free something (a last reference, a shared pointer)
// it stops and gives false: the values before it, already let go, are left
// undefined, and it and those after it still hold their references, for the
// container's own end (through freeFlat) to let go.
template <class ValueAt>
bool dropReferencesFreeingNothing(uint32_t n, ValueAt valueAt) {
  // Values without a count (ints, symbols, texts...) pass with one test.
  for (uint32_t i = 0; i < n; ++i) {
    U_val& v = valueAt(i);
    if (!v.holdsCount()) continue;
    if (v.tag_ == U_val::TagMap) {
      if (v.u_.map->refCount_ > 1) {
        --v.u_.map->refCount_;
        continue;
      }
    } else if (v.tag_ == U_val::TagArray && v.u_.array->refCount() > 1) {
      v.u_.array->dropReferences(1);
      continue;
    }
    for (uint32_t j = 0; j < i; ++j) valueAt(j).tag_ = U_val::TagUndefined;
    return false;
  }
  return true;
}
}  // namespace U
