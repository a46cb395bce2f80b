// K_win32Timer: the platform's elapsed-time clock (createTimer), counting
// whole milliseconds of the monotonic clock in 32 bits, so that a
// difference stays right across the counter's wrap (about 49.7 days).
// Counted by its holders; starts counting when made.
#pragma once

#include <cstdint>

#include "k/platform/k_timer_api.h"

class K_win32Timer : public K_timerApi {
 public:
  K_win32Timer();
  void release() override;
  void retain() override;
  void reset() override;
  double elapsedSeconds() override;
  ~K_win32Timer() override = default;

  // The monotonic clock's milliseconds, modulo 2^32.
  static uint32_t nowMilliseconds();

 private:
  int32_t referenceCount_ = 1;
  uint32_t start_;
};
