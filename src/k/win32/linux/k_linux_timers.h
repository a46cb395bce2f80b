// The system side of the platform's timers: repeating timers by id, due on a
// monotonic clock. A due timer is one pending message; a timer that falls
// behind delivers once, not once per missed period.
#pragma once

#include <cstdint>
#include <map>

class K_linuxTimers {
 public:
  // Shorter periods are raised to this, as the desktop system does.
  static constexpr uint32_t kMinimumPeriodMs = 10;
  static constexpr uint32_t kMaximumPeriodMs = 0x7FFFFFFF;

  // A new timer first due one period after now; its id (never 0), or 0 when
  // the period is beyond the maximum or the ids ran out.
  uint32_t set(uint32_t periodMs, double nowSeconds);
  // False when no timer has the id.
  bool kill(uint32_t id);
  // The period the timer runs with, or 0 for an unknown id.
  uint32_t periodOf(uint32_t id) const;
  // Takes one timer due at the time (the lowest id first) and schedules its
  // next delivery one period after now. False when none is due.
  bool takeDue(double dueBySeconds, double nowSeconds, uint32_t* outId);
  // Milliseconds until the next timer is due (0 when one is due), or -1
  // without timers.
  int millisecondsUntilDue(double nowSeconds) const;
  bool empty() const { return timers_.empty(); }

 private:
  struct Timer {
    uint32_t periodMs;
    double due;
  };
  std::map<uint32_t, Timer> timers_;
  uint32_t nextId_ = 1;
};
