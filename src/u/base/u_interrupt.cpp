// The interrupt request flag (see u_interrupt.h).
#include "u/base/u_interrupt.h"

#include <atomic>

namespace {

// Setting and taking are single atomic operations, so one request is never taken twice, and
// several requests made before a take count as one.
std::atomic<bool> requested{false};
U::InterruptPoll gPoll = nullptr;

}  // namespace

void U::requestInterrupt() { requested.store(true, std::memory_order_relaxed); }

bool U::takeInterruptRequest() { return requested.exchange(false, std::memory_order_relaxed); }

void U::setInterruptPoll(InterruptPoll poll) { gPoll = poll; }

void U::pollForInterrupt() {
  if (gPoll) gPoll();
}
