// The heartbeat monitor: the main thread sets the heartbeat event from a
// platform timer, so only while its run loop turns; a second thread waits on
// the event in slices and, after the limit without a beat, logs "possible
// hang on the main thread detected" with the main thread's stack, once per
// hang. The stack is sampled by a signal the main thread answers from where
// it is blocked (k_linux_thread_sampler); a thread that cannot answer within
// a second is reported as such.
#include <cerrno>
#include <chrono>
#include <thread>

#include "k/util/k_fireworks_util.h"
#include "k/win32/crash/k_quality_agent.h"
#include "k/win32/crash/k_win32_stacktrace.h"
#include "k/win32/k_win32_heartbeat.h"
#include "k/win32/linux/k_linux_thread_sampler.h"
#include "os/os_ids.h"
#include "u/base/u_log.h"

namespace {

using State = K_win32Platform::HeartbeatState;

constexpr int kSampleTimeoutMs = 1000;

void logHangReport(const State& state) {
  K_LOG_PRINTF("possible hang on the main thread detected");
  K_stackTrace trace;
  int count = 0;
  K_linux::SampleResult result = K_linux::sampleThreadStack(state.mainThreadId, trace.addresses,
                                                            K_stackTrace::kCapacity, &count, kSampleTimeoutMs);
  if (result != K_linux::SampleResult::Done) {
    int code = result == K_linux::SampleResult::NoAnswer ? ETIMEDOUT : EBUSY;
    U_LOG(u"    GetThreadContext() failed: ~p", double(code));
    return;
  }
  trace.count = count;
  // The first address is where the thread was interrupted, not a return.
  logStackTrace(stackTraceSymbolStatus(), trace, false);
}

// Takes every pending beat: the event is set once however often it was set.
void resetEvent(Os::NamedSemaphore* event) {
  while (event->tryWait()) {}
}

void monitor(std::shared_ptr<State> state) {
  K_LOG_PRINTF("starting heartbeat monitor thread");
  double lastBeat = U::nowSeconds();
  bool reported = false;
  while (state->running.load()) {
    if (state->event->timedWait(state->timing.sliceMilliseconds)) {
      lastBeat = U::nowSeconds();
      resetEvent(state->event.get());
      reported = false;
    }
    if (!state->running.load()) break;
    if (U::nowSeconds() - lastBeat > state->timing.limitSeconds && !reported) {
      logHangReport(*state);
      reported = true;
      state->reportsWritten.fetch_add(1);
    }
  }
  state->alive.store(false);
  K_LOG_PRINTF("stopping heartbeat monitor thread");
}

}  // namespace

int K_win32Platform::heartbeatReportsWritten() const { return heartbeat_->reportsWritten.load(); }

std::string K_win32Platform::heartbeatEventName() { return processEventName(kHeartbeatEventWord, Os::processId()); }

void K_win32Platform::startHeartbeatMonitor() {
  K_LOG_PRINTF("startHeartbeatMonitor()");
  // One monitor at a time, and none without the event it waits on.
  stopHeartbeatMonitor();
  if (!heartbeat_->event) {
    K_LOG_PRINTF("startHeartbeatMonitor(): no heartbeat event, the monitor stays off");
    return;
  }
  initStackTraceSymbols();
  // A fresh record: a monitor that outlived its stop keeps the old one.
  auto state = std::make_shared<HeartbeatState>();
  state->event = std::move(heartbeat_->event);
  state->mainThreadId = heartbeat_->mainThreadId;
  state->timing = heartbeatTiming_;
  state->running.store(true);
  state->alive.store(true);
  resetEvent(state->event.get());
  heartbeat_ = state;
  Os::NamedSemaphore* event = state->event.get();
  heartbeatTimer_ = newRepeatingTimer(state->timing.beatSeconds, [event, state](const K_platformEvent&) {
    if (event->value() == 0) event->post();
  });
  heartbeatThread_ = std::thread(monitor, state);
}

void K_win32Platform::stopHeartbeatMonitor() {
  std::shared_ptr<HeartbeatState> state = heartbeat_;
  if (!state->alive.load()) {
    if (heartbeatThread_.joinable()) heartbeatThread_.join();
    return;
  }
  K_LOG_PRINTF("stopHeartbeatMonitor()");
  double start = U::nowSeconds();
  state->running.store(false);
  // Wakes the monitor from its wait at once.
  state->event->post();
  // At most 100 s, as a monitor caught in a hang report may take a while.
  for (int i = 0; i < 10000 && state->alive.load(); ++i) {
    double elapsed = U::nowSeconds() - start;
    if (elapsed > 5.0)
      U_LOG(u"WARNING: this shouldn't happen, have waited ~0fms for heartbeat thread to shut down", elapsed * 1000.0);
    std::this_thread::sleep_for(std::chrono::milliseconds(state->alive.load() ? 10 : 0));
  }
  if (!heartbeatThread_.joinable()) return;
  // A monitor that did not finish keeps its own record and is let go.
  if (state->alive.load()) {
    heartbeatThread_.detach();
  } else {
    heartbeatThread_.join();
  }
}

void K_win32Platform::logCurrentStackTrace() {
  K_stackTrace trace;
  captureCurrentStackTrace(&trace);
  logStackTrace(stackTraceSymbolStatus(), trace);
}
