// The elapsed-time logging scope.
#include "k/platform/k_elapsed_log_scope.h"

#include "k/platform/k_platform_api.h"
#include "k/platform/k_timer_api.h"
#include "u/base/u_log.h"

K_elapsedLogScope::K_elapsedLogScope(K_platformApi* platform, const char16_t* label)
    : platform_(platform), label_(label), timer_(platform ? platform->createTimer() : nullptr), startSeconds_(0) {
  if (timer_) startSeconds_ = timer_->elapsedSeconds();
}

// A platform without timers measures nothing, and nothing is logged.
K_elapsedLogScope::~K_elapsedLogScope() {
  if (!timer_) return;
  double elapsed = timer_->elapsedSeconds() - startSeconds_;
  timer_->release();
  U_LOG(u"~p~p", U_val(label_), U_val(elapsed));
}
