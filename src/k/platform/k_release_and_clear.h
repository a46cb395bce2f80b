// Release-and-clear of a slot that holds a reference-counted interface object
// (one whose release operation drops a reference): the shape destructors use
// to let go of what they hold.
#pragma once

namespace K {

// 1 for a null slot address, nothing done. Otherwise the object in the slot,
// if any, is released once and the slot set to null; 0.
template <class T>
int releaseAndClear(T** slot) {
  if (!slot) return 1;
  if (T* object = *slot) {
    *slot = nullptr;
    object->release();
  }
  return 0;
}

}  // namespace K
