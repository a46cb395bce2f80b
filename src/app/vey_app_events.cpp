// The application object's events, its tick and tick timer, and the
// command queue.
#include "app/vey_app.h"
#include "k/platform/k_platform_api.h"
#include "k/platform/k_timer_api.h"
#include "k/window/k_window_api.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

constexpr double kTickSeconds = 0.01;
// Any activity keeps the tick running this long.
constexpr int64_t kTickKeepAliveMs = 5000;

constexpr int32_t kEventMenuCommand = 7;
constexpr int32_t kEventCloseRequested = 8;
constexpr int32_t kEventMenuLoop = 12;
constexpr int32_t kEventMoveOrSize = 13;
constexpr int32_t kEventResized = 15;

}  // namespace

int Vey_app::handleEvent(const K_platformEvent& event, bool* handled) {
  bool consumed = false;
  switch (event.type) {
    case K_platformEvent::TypeTimer:
      tick();
      consumed = true;
      break;
    case kEventMenuCommand:
      handleMenuCommand(event);
      consumed = true;
      break;
    case kEventCloseRequested:
      // For a close request, event.x carries the id of the window rather than a coordinate.
      requestSafeQuit(event.x);
      consumed = true;
      break;
    // Popups close when a menu opens or a window moves; none are made yet,
    // and later handlers still see the menu loop and frame presses.
    case kEventMenuLoop:
    // Leaving consumed false is what lets later handlers see these two events.
    case K_platformEvent::TypeFrameButtonDown: break;
    case kEventMoveOrSize:
    case K_platformEvent::TypeButtonDownWhileHeld: consumed = true; break;
    case kEventResized:
      if (appWindow_) {
        double width = appWindow_->clientRect().x;
        if (width != lastAppWindowClientWidth_) lastAppWindowClientWidth_ = width;
      }
      invalidateMenus();
      consumed = true;
      break;
    default: break;
  }
  if (handled) *handled = consumed;
  return Ok;
}

void Vey_app::requestSafeQuit(int32_t windowId) {
  // Close requests for windows other than the app window queue nothing, though handleEvent still
  // reports them as handled.
  if (!appWindow_ || static_cast<uint32_t>(windowId) != appWindow_->id()) return;
  enqueueCommand(U_val::newArray({U_val(S::safeQuit.get())}));
}

int64_t Vey_app::nowMs() { return clock_ ? static_cast<int64_t>(clock_->elapsedSeconds() * 1000.0) : 0; }

void Vey_app::setClock(K_timerApi* clock) {
  if (clock_) clock_->release();
  clock_ = clock;
}

// Repeated activation keeps the one timer and only moves the deadline: activity at 12000 ms sets
// it to 17000, and more at 15000 moves it to 20000.
void Vey_app::setTickTimerActive(bool active) {
  if (!platform_) return;
  if (!active) {
    if (tickTimerId_ != 0) platform_->killTimer(tickTimerId_);
    tickTimerId_ = 0;
    return;
  }
  // A failed start leaves the id at 0, which means "not armed", so the next activation tries
  // again.
  if (tickTimerId_ == 0 && platform_->setTimer(&tickTimerId_, this, kTickSeconds) != Ok) tickTimerId_ = 0;
  tickKeepAliveMs_ = nowMs() + kTickKeepAliveMs;
}

// Only marks the windows and makes sure a tick will come; the refresh itself happens in tick, so
// several calls between two ticks share it.
void Vey_app::invalidateWindows() {
  windowsUpToDate_ = false;
  setTickTimerActive(true);
}

void Vey_app::invalidateMenus() {
  menusStale_ = true;
  if (menuSet_) menuSet_->markStale();
  setTickTimerActive(true);
}

void Vey_app::stopBackgroundTaskTimers() {
  if (idleBackupTimer_) idleBackupTimer_->setActive(false);
  if (iconRequestTimer_) iconRequestTimer_->setActive(false);
}

void Vey_app::tick() {
  if (!windowsUpToDate_) refreshWindows();
  if (menuSet_) menuSet_->refreshIfStale();
  menusStale_ = false;
  // The deadline is tested after the refreshes, so an invalidation they cause has already renewed
  // it and the timer keeps running.
  if (tickTimerId_ != 0 && nowMs() >= tickKeepAliveMs_) setTickTimerActive(false);
}

int Vey_app::enqueueCommand(const U_val& command) {
  if (!commandQueue_ || !command.isArray()) return 1;
  // The insertion works on a copy, leaving the caller's array unchanged. The script object goes in
  // at index 1, right behind the command's name: [safeQuit] is queued as [safeQuit object], and
  // [name a b] as [name object a b].
  U_val queued = U_val(false, new U_array(*command.getArrayZ()));
  queued.getArrayZ()->insertAtIndex(1, U_val(true, scriptObject_));
  commandQueue_->push(queued);
  return Ok;
}
