// The interrupt request flag (see u_interrupt.h).
#include "u/base/u_interrupt.h"

#include <atomic>

namespace {

std::atomic<bool> requested{false};

}  // namespace

void U::requestInterrupt() { requested.store(true, std::memory_order_relaxed); }

bool U::takeInterruptRequest() { return requested.exchange(false, std::memory_order_relaxed); }
