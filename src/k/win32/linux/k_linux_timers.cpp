// Repeating timers by id on a monotonic clock.
#include "k/win32/linux/k_linux_timers.h"

#include <cmath>

uint32_t K_linuxTimers::set(uint32_t periodMs, double nowSeconds) {
  if (periodMs > kMaximumPeriodMs) return 0;
  if (periodMs < kMinimumPeriodMs) periodMs = kMinimumPeriodMs;
  // Ids are not reused while the counter lasts, so a late message of a killed
  // timer never reaches a newer one.
  if (nextId_ == 0) return 0;
  uint32_t id = nextId_++;
  timers_[id] = Timer{periodMs, nowSeconds + periodMs / 1000.0};
  return id;
}

bool K_linuxTimers::kill(uint32_t id) { return timers_.erase(id) > 0; }

uint32_t K_linuxTimers::periodOf(uint32_t id) const {
  auto it = timers_.find(id);
  return it == timers_.end() ? 0 : it->second.periodMs;
}

bool K_linuxTimers::takeDue(double dueBySeconds, double nowSeconds, uint32_t* outId) {
  for (auto& [id, timer] : timers_) {
    if (timer.due > dueBySeconds) continue;
    timer.due = nowSeconds + timer.periodMs / 1000.0;
    *outId = id;
    return true;
  }
  return false;
}

int K_linuxTimers::millisecondsUntilDue(double nowSeconds) const {
  if (timers_.empty()) return -1;
  double soonest = timers_.begin()->second.due;
  for (const auto& [id, timer] : timers_) soonest = std::fmin(soonest, timer.due);
  double ms = std::ceil((soonest - nowSeconds) * 1000.0);
  if (ms <= 0) return 0;
  return ms > kMaximumPeriodMs ? static_cast<int>(kMaximumPeriodMs) : static_cast<int>(ms);
}
