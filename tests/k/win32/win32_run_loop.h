// Turning the desktop platform's run loop in a test until something holds,
// with a generous guard timer so that a broken feature fails the test
// instead of hanging it.
#pragma once

#include <catch.hpp>

#include <cstdint>
#include <functional>

#include "k/platform/k_event_handler_api.h"
#include "k/win32/k_win32_platform.h"
#include "u/base/u_base.h"

// Counts the guard timer's ticks.
class GuardHandler : public K_eventHandlerApi {
 public:
  int calls = 0;
  int handleEvent(const K_platformEvent&, bool*) override {
    ++calls;
    return Ok;
  }
};

// Turns the run loop until the condition holds; false when the guard ran
// out first.
inline bool runLoopUntil(K_win32Platform& platform, const std::function<bool()>& condition,
                         double guardSeconds = 10.0) {
  GuardHandler guard;
  uint32_t id = 0;
  REQUIRE(platform.setTimer(&id, &guard, guardSeconds) == Ok);
  platform.runUntil(nullptr, [&] { return condition() || guard.calls > 0; });
  platform.killTimer(id);
  return condition();
}
