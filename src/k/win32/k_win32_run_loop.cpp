// The run loop, the bounded message pump and the platform timers.
#include <algorithm>
#include <cmath>

#include "k/files/k_file_val_provider.h"
#include "k/platform/k_event_bus.h"
#include "k/win32/k_win32_gl_renderer.h"
#include "k/win32/k_win32_platform.h"
#include "k/win32/k_win32_window.h"
#include "k/win32/linux/k_linux_display.h"
#include "u/base/u_interrupt.h"
#include "u/base/u_log.h"
#include "u/text/u_char.h"
#include "u/text/u_string.h"
#include "u/value/u_symbols.h"

uint32_t K_win32Platform::timerPeriodMilliseconds(double seconds) {
  double ms = std::floor(seconds * 1000.0 + 0.5);
  // NaN, negative and huge periods name no timer the system can run.
  if (!(ms >= 0) || ms > K_linuxTimers::kMaximumPeriodMs) return 0;
  uint32_t period = static_cast<uint32_t>(ms);
  return period < K_linuxTimers::kMinimumPeriodMs ? K_linuxTimers::kMinimumPeriodMs : period;
}

int K_win32Platform::setTimer(uint32_t* outTimerId, K_eventHandlerApi* handler, double intervalSeconds) {
  if (!outTimerId || !handler) return 1;
  uint32_t period = timerPeriodMilliseconds(intervalSeconds);
  if (period == 0) return 1;
  uint32_t id = systemTimers_.set(period, U::nowSeconds());
  if (id == 0) return 1;
  timerIds_.push_back(id);
  timerHandlers_.push_back(handler);
  *outTimerId = id;
  return Ok;
}

int K_win32Platform::killTimer(uint32_t timerId) {
  for (size_t i = 0; i < timerIds_.size(); ++i) {
    if (timerIds_[i] != timerId) continue;
    systemTimers_.kill(timerId);
    timerIds_.erase(timerIds_.begin() + static_cast<std::ptrdiff_t>(i));
    timerHandlers_.erase(timerHandlers_.begin() + static_cast<std::ptrdiff_t>(i));
    return Ok;
  }
  return 1;
}

// A killed timer's late message finds no entry and is dropped.
void K_win32Platform::dispatchTimer(uint32_t timerId) {
  for (size_t i = 0; i < timerIds_.size(); ++i) {
    if (timerIds_[i] != timerId) continue;
    K_platformEvent event;
    nowSeconds(&event.time);
    event.type = K_platformEvent::TypeTimer;
    event.x = static_cast<int32_t>(timerId);
    timerHandlers_[i]->handleEvent(event, nullptr);
    return;
  }
}

void K_win32Platform::pumpMessage(int milliseconds) {
  // Ctrl-C typed while a command runs asks for the command to stop; other
  // keys typed meanwhile wait for the prompt.
  if (console_->takeInterruptKey()) U::requestInterrupt();
  double start = U::nowSeconds();
  auto overBudget = [&] {
    double now = U::nowSeconds();
    if (now < start + milliseconds / 1000.0) return false;
    U_LOG(u"K_win32Platform::pumpMessage() timeout dt ~0fms", (now - start) * 1000.0);
    return true;
  };
  // Window input first, then timers, then paints, as the desktop ranks them.
  if (K_linuxDisplay* display = K_linuxDisplay::shared()) {
    display->flush();
    K_linuxEvent event;
    while (display->nextEvent(&event)) {
      dispatchDisplayEvent(event);
      if (overBudget()) return;
    }
  }
  uint32_t id = 0;
  // Only what was due when the pump began: a handler slower than its timer's
  // period cannot keep the pump busy beyond its budget.
  while (systemTimers_.takeDue(start, U::nowSeconds(), &id)) {
    dispatchTimer(id);
    if (overBudget()) return;
  }
  if (K_linuxDisplay::shared() && K_win32WindowApi::paintPendingWindows()) overBudget();
}

void K_win32Platform::waitForMessages(int milliseconds) {
  int timeout = std::max(milliseconds, 0);
  int untilTimer = systemTimers_.millisecondsUntilDue(U::nowSeconds());
  if (untilTimer >= 0 && untilTimer < timeout) timeout = untilTimer;
  K_linuxDisplay* display = K_linuxDisplay::shared();
  // Events Xlib has read already would not wake the poll.
  if (display) {
    display->flush();
    if (display->hasQueuedEvents() || K_win32GlRenderer::anyPaintPending()) timeout = 0;
  }
  waiter_.wait(-1, -1, display ? display->fd() : -1, timeout);
  pumpMessage(milliseconds);
}

int K_win32Platform::pumpMessagesUntil(const std::function<bool()>& done) { return runUntil(console_, done); }

int K_win32Platform::runUntil(K_console* console, const std::function<bool()>& predicate) {
  bool useConsole = console && console->streams().hasInput();
  for (;;) {
    // Timers that are due run before more input is taken: piped input that
    // keeps arriving would otherwise starve them (and with them the writes of
    // the session events). Only what was due as the pass began runs, so
    // input is not starved either.
    double dueStart = U::nowSeconds();
    uint32_t dueId = 0;
    while (systemTimers_.takeDue(dueStart, U::nowSeconds(), &dueId)) {
      dispatchTimer(dueId);
      if (predicate()) return Ok;
    }
    // Saved files are re-read by their providers' listeners.
    int changes = K_fileProviders::processFileWatchNotifications(*this);
    changes += postPendingFileChanges();
    if (changes > 0 && predicate()) return Ok;
    // Window input, each event followed by a look at the predicate; due
    // timers and paints after it, as the desktop gives them lower priority.
    K_linuxDisplay* display = K_linuxDisplay::shared();
    if (display) {
      display->flush();
      K_linuxEvent event;
      while (display->nextEvent(&event)) {
        dispatchDisplayEvent(event);
        if (predicate()) return Ok;
      }
    }
    // Console lines after the window input already received: a key pressed
    // before a command was typed is handled before that command runs.
    if (useConsole) {
      bool ended = false;
      if (console->takeInput(*this, predicate, &ended)) return Ok;
      if (ended) return 1;
    }
    double passStart = U::nowSeconds();
    uint32_t id = 0;
    while (systemTimers_.takeDue(passStart, U::nowSeconds(), &id)) {
      dispatchTimer(id);
      if (predicate()) return Ok;
    }
    if (display && K_win32WindowApi::paintPendingWindows() && predicate()) return Ok;
    int listeners = eventBus()->notify(eventSubject(), S::animation.get(), U_val());
    if (listeners > 0) {
      if (predicate()) return Ok;
      continue;
    }
    // Without console input, timers, a watched file or animation listeners nothing is left
    // that could make the predicate hold: waiting would never end. The
    // application folder's watch alone keeps nobody waiting.
    // Live windows can still be given input.
    bool windows = display && numWin32Windows_ > 0;
    if (!useConsole && timerIds_.empty() && K_fileProviders::activeFileWatchDescriptor(*this) < 0 && !windows) return 1;
    int timeout = kIdleWaitMs;
    int untilTimer = systemTimers_.millisecondsUntilDue(U::nowSeconds());
    if (untilTimer >= 0 && untilTimer < timeout) timeout = untilTimer;
    // Events Xlib has already read would not wake the poll, and a window
    // that asks to be painted again paints on the next turn: no wait then.
    if (display) {
      display->flush();
      if (display->hasQueuedEvents() || K_win32GlRenderer::anyPaintPending()) timeout = 0;
    }
    waiter_.wait(useConsole ? console->streams().inputFd() : -1, fileWatchDescriptorToPoll(),
                 display ? display->fd() : -1, timeout);
    if (predicate()) return Ok;
  }
}
