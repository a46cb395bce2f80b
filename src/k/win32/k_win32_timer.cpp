// The platform's timer on the process clock (the system's monotonic clock).
#include "k/win32/k_win32_timer.h"

#include <cmath>

#include "u/base/u_log.h"

uint32_t K_win32Timer::nowMilliseconds() {
  return static_cast<uint32_t>(static_cast<uint64_t>(std::floor(U::nowMilliseconds())));
}

K_win32Timer::K_win32Timer() : start_(nowMilliseconds()) {}

void K_win32Timer::release() {
  if (--referenceCount_ == 0) delete this;
}

void K_win32Timer::retain() { ++referenceCount_; }

void K_win32Timer::reset() { start_ = nowMilliseconds(); }

// Unsigned subtraction: right across the wrap of the 32-bit count.
double K_win32Timer::elapsedSeconds() { return double(uint32_t(nowMilliseconds() - start_)) * 0.001; }
