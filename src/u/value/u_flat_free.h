// Frees shared maps and arrays one after another rather than inside each
// other: a value nested a million deep is freed with a constant stack. While
// an object is being freed, the objects its release drops to zero wait in a
// queue that the outermost free drains before it returns, so every object is
// still freed before the release that doomed it returns. One queue per thread.
//
// A map or array whose values all outlive it starts no chain of frees: it can
// go at once, without the queue (U::releaseFreesNothing tells).
#pragma once

#include <cstdint>

#include "u/value/u_val.h"

namespace U {
// Runs freeFn(object) now, or after the free already running on this thread.
void freeFlat(void* object, void (*freeFn)(void*));

// True when releasing the n values valueAt(0) .. valueAt(n - 1) frees nothing
// and runs no code: none is a shared pointer, and no map or array among them
// loses its last references there (one held by several of them counts each).
template <class ValueAt>
bool releaseFreesNothing(uint32_t n, ValueAt valueAt) {
  for (uint32_t i = 0; i < n; ++i) {
    const U_val& v = valueAt(i);
    int32_t refs;
    if (v.tag_ == U_val::TagMap) {
      refs = v.u_.map->refCount_;
    } else if (v.tag_ == U_val::TagArray) {
      refs = v.u_.array->refCount();
    } else if (v.tag_ == U_val::TagSharedPtr) {
      return false;
    } else {
      continue;
    }
    if (refs <= 1) return false;
    if (static_cast<uint32_t>(refs) > n) continue;  // more holders than these values
    uint32_t held = 0;
    for (uint32_t j = 0; j < n; ++j) {
      const U_val& w = valueAt(j);
      if (w.tag_ == v.tag_ && (v.tag_ == U_val::TagMap ? w.u_.map == v.u_.map : w.u_.array == v.u_.array)) ++held;
    }
    if (held >= static_cast<uint32_t>(refs)) return false;
  }
  return true;
}
}  // namespace U
