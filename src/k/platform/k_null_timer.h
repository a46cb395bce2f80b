// K_nullTimer: the headless platform's timer. It never advances by itself;
// tests set its elapsed time by hand.
#pragma once

#include <cstdint>

#include "k/platform/k_timer_api.h"

class K_nullTimer : public K_timerApi {
 public:
  void release() override;
  void retain() override;
  void reset() override;
  double elapsedSeconds() override;
  ~K_nullTimer() override = default;
  virtual void setElapsedSeconds(double seconds);

 private:
  int32_t referenceCount_ = 1;
  double elapsedSeconds_ = 0;
};
