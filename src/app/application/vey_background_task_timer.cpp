// The application's background task timers (see vey_background_task_timer.h).
#include "app/application/vey_background_task_timer.h"

#include "app/application/vey_app.h"
#include "k/platform/k_platform_api.h"

// The platform holds a pointer to this object as the timer's handler, so the timer must end before
// the object does.
Vey_backgroundTaskTimer::~Vey_backgroundTaskTimer() { stop(); }

void Vey_backgroundTaskTimer::stop() {
  if (timerId_ != 0 && app_ && app_->platform()) app_->platform()->killTimer(timerId_);
  // The id is cleared even when no platform could be reached, so armed() turns false and a second
  // stop does nothing.
  timerId_ = 0;
}

void Vey_backgroundTaskTimer::setActive(bool active) {
  if (!active) {
    stop();
    return;
  }
  K_platformApi* platform = app_ ? app_->platform() : nullptr;
  if (!platform) return;
  // A timer already running is kept and only its keep-alive moves. A failed start leaves the id 0,
  // so the next arming tries again.
  if (timerId_ == 0 && platform->setTimer(&timerId_, this, periodSeconds()) != Ok) timerId_ = 0;
  keepAliveUntilMs_ = app_->nowMs() + keepAliveMs();
}

int Vey_backgroundTaskTimer::handleEvent(const K_platformEvent& event, bool* handled) {
  // Every event reaching the timer is its own to swallow; only its own
  // ticks do work.
  if (handled) *handled = true;
  if (event.type != K_platformEvent::TypeTimer || !app_ || timerId_ == 0 || uint32_t(event.x) != timerId_) return Ok;
  bool more = false;
  if (kind_ == 1) app_->shows()->stepIdleBackup(&more);
  else app_->icons()->stepIconRequests(&more);
  int64_t now = app_->nowMs();
  if (more) keepAliveUntilMs_ = now + keepAliveMs();
  // For kind 2, work last reported at 1000 ms sets the limit to 3500 ms; a tick at 3500 without
  // work stops the timer.
  if (now >= keepAliveUntilMs_) stop();
  return Ok;
}

void installBackgroundTaskTimers(Vey_appFactories& factories) {
  factories.backgroundTaskTimer = [](int kind) -> std::unique_ptr<Vey_backgroundTaskTimerApi> {
    return std::make_unique<Vey_backgroundTaskTimer>(kind);
  };
}
