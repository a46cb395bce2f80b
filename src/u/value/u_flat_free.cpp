// The queue behind U::freeFlat (see u_flat_free.h).
#include "u/value/u_flat_free.h"

#include <new>
#include <vector>

namespace {

struct Pending {
  void* object;
  void (*freeFn)(void*);
};

thread_local bool freeing = false;
thread_local std::vector<Pending> pending;

}  // namespace

void U::freeFlat(void* object, void (*freeFn)(void*)) {
  if (freeing) {
    // Without room in the queue the object is freed inside the free that
    // doomed it: deeper on the stack, but never a throw out of a release.
    try {
      pending.push_back({object, freeFn});
    } catch (const std::bad_alloc&) {
      freeFn(object);
    }
    return;
  }
  freeing = true;
  freeFn(object);
  while (!pending.empty()) {
    Pending next = pending.back();
    pending.pop_back();
    next.freeFn(next.object);
  }
  freeing = false;
}
