// The platform's elapsed-time clock.
#include <catch.hpp>

#include <cmath>
#include <thread>

#include "k/win32/k_win32_platform.h"
#include "k/win32/k_win32_timer.h"

TEST_CASE("K_win32Timer counts whole milliseconds from its reset", "[win32][timer]") {
  K_win32Timer* timer = new K_win32Timer();
  // Right after a reset it reads 0, unless a millisecond ended in between:
  // among a few tries one reads exactly 0.
  bool sawZero = false;
  for (int i = 0; i < 20 && !sawZero; ++i) {
    timer->reset();
    sawZero = timer->elapsedSeconds() == 0.0;
  }
  CHECK(sawZero);
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  double elapsed = timer->elapsedSeconds();
  CHECK(elapsed >= 0.005);
  double milliseconds = elapsed * 1000.0;
  CHECK(std::fabs(milliseconds - std::round(milliseconds)) < 1e-6);
  timer->retain();
  timer->release();
  CHECK(timer->elapsedSeconds() >= elapsed);
  timer->release();
}

TEST_CASE("The platform's createTimer gives a running K_win32Timer", "[win32][timer]") {
  K_win32Platform platform(-1, -1);
  K_timerApi* timer = platform.createTimer();
  REQUIRE(dynamic_cast<K_win32Timer*>(timer) != nullptr);
  CHECK(timer->elapsedSeconds() >= 0.0);
  timer->release();
}
