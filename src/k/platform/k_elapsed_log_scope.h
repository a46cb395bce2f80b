// K_elapsedLogScope: logs, when it ends, a label followed by the seconds
// that passed since it began, measured with a timer of the platform.
#pragma once

#include "u/value/u_val.h"

class K_platformApi;
class K_timerApi;

class K_elapsedLogScope {
 public:
  // The label must outlive the scope (a literal, or an interned text).
  K_elapsedLogScope(K_platformApi* platform, const char16_t* label);
  ~K_elapsedLogScope();
  K_elapsedLogScope(const K_elapsedLogScope&) = delete;
  K_elapsedLogScope& operator=(const K_elapsedLogScope&) = delete;

 private:
  K_platformApi* platform_;
  const char16_t* label_;
  K_timerApi* timer_;
  double startSeconds_;
};
