// K_insertionPoint: the platform's caret blinker. After a window painted, it
// shows the caret of that window's focused input (the renderer's caret
// rectangle) for 600 ms, hides it for 600 ms and so on, restarting visible
// whenever the caret moves; a 0.05 s platform timer repaints the caret when
// the phase turns, and stops 2000 ms after the last caret disappeared. Only
// the platform's active window blinks. UI thread only.
#pragma once

#include <cstdint>

#include <glm/vec2.hpp>

#include "k/platform/k_event_handler_api.h"

class K_platformApi;
class K_timerApi;
class K_windowApi;

class K_insertionPoint : public K_eventHandlerApi {
 public:
  // The timer tick.
  int handleEvent(const K_platformEvent& event, bool* handled) override;
  // Kills the timer and releases the clock.
  ~K_insertionPoint() override;

  // Stores the platform and makes the clock; 1 when already attached.
  int attach(K_platformApi* platform);
  // After the window painted its buffer (the device context it drew into).
  void paintCaret(K_windowApi* window, void* deviceContext);
  // The window was activated or deactivated.
  void restart(K_windowApi* window);

  uint32_t timerId() const { return timerId_; }
  bool visible() const { return visible_ != 0; }

  static constexpr int32_t kPhaseMs = 600;
  static constexpr int32_t kLingerMs = 2000;

 private:
  int32_t nowMs() const;
  bool phaseVisible() const;
  void startTimer();
  // The window's caret in device pixels; false when it has none.
  static bool caretOf(K_windowApi* window, glm::ivec2* position, glm::ivec2* size);

  K_platformApi* platform_ = nullptr;
  uint32_t timerId_ = 0;
  K_timerApi* clock_ = nullptr;
  int32_t stopMs_ = 0;
  glm::ivec2 lastPosition_{-1, -1};
  uint8_t visible_ = 0;
  int32_t phaseStartMs_ = 0;
};
