// The queue behind U::freeFlat (see u_flat_free.h).
#include "u/value/u_flat_free.h"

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
    pending.push_back({object, freeFn});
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
