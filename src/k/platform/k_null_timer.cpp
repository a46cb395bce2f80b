// The headless platform's hand-set timer.
#include "k/platform/k_null_timer.h"

void K_nullTimer::release() {
  // The count starts at 1 for the creator, so the release that matches the creation deletes the
  // timer.
  if (--referenceCount_ <= 0) delete this;
}

void K_nullTimer::retain() { ++referenceCount_; }

void K_nullTimer::reset() { elapsedSeconds_ = 0; }

double K_nullTimer::elapsedSeconds() { return elapsedSeconds_; }

void K_nullTimer::setElapsedSeconds(double seconds) { elapsedSeconds_ = seconds; }
