// The application object's events, its tick and tick timer, and the
// command queue.
#include "app/application/vey_app.h"
#include "app/popups/vey_transient_windows.h"
#include "app/show/vey_show.h"
#include "k/platform/k_platform_api.h"
#include "k/platform/k_timer_api.h"
#include "k/window/k_window_api.h"
#include "u/script/u_evaluator.h"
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
    case K_platformEvent::TypeSpecialKey:
      // Only presses reach the shortcuts (extra1 holds the key-down flag).
      if (event.extra1 != 0) windows_.handleKeyPress(event, &consumed);
      break;
    case kEventMenuCommand:
      handleMenuCommand(event);
      consumed = true;
      break;
    case kEventCloseRequested:
      requestSafeQuit(event.x);
      consumed = true;
      break;
    // Popups close when a menu opens or a window moves; later handlers still
    // see the menu loop and frame presses.
    case kEventMenuLoop:
    case K_platformEvent::TypeFrameButtonDown:
      if (transients_) transients_->closeContextMenuOrChooserOrPreviewer();
      break;
    case kEventMoveOrSize:
      if (transients_) transients_->closeTransientsAndLeaveEditing();
      consumed = true;
      break;
    case K_platformEvent::TypeButtonDownWhileHeld: consumed = true; break;
    case kEventResized:
      if (K_windowApi* appWindow = windows_.appWindow()) {
        double width = appWindow->clientRect().x;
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
  if (!windows_.appWindow() || static_cast<uint32_t>(windowId) != windows_.appWindow()->id()) return;
  enqueueCommand(U_val::newArray({U_val(S::safeQuit.get())}));
}

int64_t Vey_app::nowMs() { return clock_ ? static_cast<int64_t>(clock_->elapsedSeconds() * 1000.0) : 0; }

void Vey_app::setClock(K_timerApi* clock) {
  if (clock_) clock_->release();
  clock_ = clock;
}

void Vey_app::setTickTimerActive(bool active) {
  if (!platform_) return;
  if (!active) {
    if (tickTimerId_ != 0) platform_->killTimer(tickTimerId_);
    tickTimerId_ = 0;
    return;
  }
  if (tickTimerId_ == 0 && platform_->setTimer(&tickTimerId_, this, kTickSeconds) != Ok) tickTimerId_ = 0;
  tickKeepAliveMs_ = nowMs() + kTickKeepAliveMs;
}

void Vey_app::invalidateWindows() {
  windows_.markOutOfDate();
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
  // A drag whose view no longer reports it (or whose show went) ends here.
  Vey_designWindow* design = activeShow() ? activeShow()->designWindow() : nullptr;
  if (windows_.viewDragActive() && !(design && design->viewDragging())) windows_.setViewDragActive(false);
  bool showChanged = false;
  if (activeShow()) activeShow()->tick(&showChanged);
  bool soundTestMore = false;
  if (face_.perUserSettingValue(S::soundSystemTest.get()).isTruthy()) sound_.stepSoundSystemTest(&soundTestMore);
  bool previewerMore = false;
  windows_.updateVdlPreviewers(&previewerMore);
  if (!windows_.upToDate()) windows_.refreshWindows();
  if (menuSet_) menuSet_->refreshIfStale();
  menusStale_ = false;
  sound_.updateSoundListener();
  dropClosedPopups();
  const bool playing = playback_ && playback_->step();
  if (showChanged || soundTestMore || previewerMore || playing) setTickTimerActive(true);
  if (tickTimerId_ != 0 && nowMs() >= tickKeepAliveMs_) setTickTimerActive(false);
}

int Vey_app::enqueueCommand(const U_val& command) {
  if (!commandQueue_ || !command.isArray()) return 1;
  U_val queued = U_val(false, new U_array(*command.getArrayZ()));
  queued.getArrayZ()->insertAtIndex(1, U_val(true, scriptObject_));
  commandQueue_->push(queued);
  return Ok;
}
