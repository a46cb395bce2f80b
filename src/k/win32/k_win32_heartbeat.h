// What the platform and its heartbeat monitor thread share. The thread holds
// the record for as long as it runs, so a monitor that outlives its stop (it
// is waited for only a bounded time) never reaches a destroyed platform.
#pragma once

#include <atomic>
#include <memory>

#include "k/win32/k_win32_platform.h"
#include "os/os_named_semaphore.h"

struct K_win32Platform::HeartbeatState {
  // "/CORVEL_heartbeat-<pid>"; null when the system refused it.
  std::unique_ptr<Os::NamedSemaphore> event;
  // The monitor should go on; the monitor thread has not finished.
  std::atomic<bool> running{false};
  std::atomic<bool> alive{false};
  // Hang reports written in full since the start.
  std::atomic<int> reportsWritten{0};
  // The kernel id of the thread that made the platform.
  int mainThreadId = 0;
  K_heartbeatTiming timing;
};
