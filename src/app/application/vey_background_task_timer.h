// Vey_backgroundTaskTimer: a platform timer that runs one of the
// application's background steps while it has work: kind 1 the idle backups
// (every 10 s, kept alive 30000 ms after the last step with work), kind 2
// the effect-icon requests (every 0.25 s, kept alive 2500 ms). Arming it
// again renews the keep-alive; once that has passed without work the timer
// stops until it is armed again. UI thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "app/core/vey_app_factories.h"
#include "k/platform/k_event_handler_api.h"

class Vey_app;

class Vey_backgroundTaskTimer : public Vey_backgroundTaskTimerApi, public K_eventHandlerApi {
 public:
  explicit Vey_backgroundTaskTimer(int kind) : kind_(kind) {}
  ~Vey_backgroundTaskTimer() override;
  Vey_backgroundTaskTimer(const Vey_backgroundTaskTimer&) = delete;
  Vey_backgroundTaskTimer& operator=(const Vey_backgroundTaskTimer&) = delete;

  void attachApplication(Vey_app* app) override { app_ = app; }
  void setActive(bool active) override;
  // A tick of its timer: the step, and the timer's end once the keep-alive
  // has passed.
  int handleEvent(const K_platformEvent& event, bool* handled) override;

  double periodSeconds() const { return kind_ == 1 ? 10.0 : 0.25; }
  int64_t keepAliveMs() const { return kind_ == 1 ? 30000 : 2500; }
  bool armed() const { return timerId_ != 0; }

 private:
  void stop();
  int kind_;
  Vey_app* app_ = nullptr;
  uint32_t timerId_ = 0;
  int64_t keepAliveUntilMs_ = 0;
};

// Fills the factory table's background task timer entry.
void installBackgroundTaskTimers(Vey_appFactories& factories);
