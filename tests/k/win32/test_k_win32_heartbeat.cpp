// The heartbeat monitor, with its times shortened: a main thread that stops
// turning its run loop for longer than the limit is reported once, with its
// stack; a shorter stop is not; stopping ends the monitor promptly.
#include <catch.hpp>

#include <pthread.h>
#include <signal.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "k/util/log_lines.h"
#include "k/win32/k_win32_platform.h"
#include "k/win32/linux/k_linux_thread_sampler.h"
#include "u/base/u_log.h"

namespace {

using Clock = std::chrono::steady_clock;

// Keeps the log lines of every thread (the monitor logs on its own).
class ThreadSafeLog {
 public:
  ThreadSafeLog() {
    U::setLogSink([this](const char* bytes, int count) {
      std::lock_guard<std::mutex> lock(mutex_);
      text_.append(bytes, size_t(count));
    });
  }
  ~ThreadSafeLog() { U::setLogSink(nullptr); }
  std::vector<std::string> lines() {
    std::lock_guard<std::mutex> lock(mutex_);
    return logLineTexts(text_);
  }

 private:
  std::mutex mutex_;
  std::string text_;
};

// The main thread stops turning its run loop; only the monitor runs.
__attribute__((noinline)) void blockMainThread(double seconds) {
  Clock::time_point end =
      Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  while (Clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  asm volatile("" ::: "memory");
}

// Blocks for at least the given time and on until the monitor has written
// the given number of hang reports in full: on a busy machine reading the
// stack's symbols can take seconds, and a hang that ends while the monitor
// still writes the previous one is rightly not reported.
void blockMainThreadUntilReported(K_win32Platform& platform, double seconds, int reports) {
  Clock::time_point end = Clock::now() + std::chrono::seconds(120);
  blockMainThread(seconds);
  while (platform.heartbeatReportsWritten() < reports && Clock::now() < end) blockMainThread(0.05);
}

// Turns the run loop (the beat is one of its timers) for a while.
void pump(K_win32Platform& platform, double seconds) {
  Clock::time_point end =
      Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  platform.runUntil(nullptr, [end] { return Clock::now() >= end; });
}

struct Platform : K_win32Platform {
  explicit Platform(double limitSeconds) : K_win32Platform(-1, -1) {
    K_heartbeatTiming timing;
    timing.beatSeconds = 0.02;
    timing.limitSeconds = limitSeconds;
    timing.sliceMilliseconds = 20;
    setHeartbeatTiming(timing);
  }
};

const char* const kHang = "possible hang on the main thread detected";

// The lines after each hang report up to the next one.
std::vector<std::vector<std::string>> reports(const std::vector<std::string>& lines) {
  std::vector<std::vector<std::string>> out;
  for (const std::string& line : lines) {
    if (line == kHang) {
      out.emplace_back();
    } else if (!out.empty()) {
      out.back().push_back(line);
    }
  }
  return out;
}

}  // namespace

TEST_CASE("A hang longer than the limit is reported once, with the blocking function", "[win32][heartbeat]") {
  ThreadSafeLog log;
  // 2.5 times the limit, as 25 s are to the shipped 10 s.
  const double limit = 0.5;
  Platform platform(limit);
  platform.startHeartbeatMonitor();
  pump(platform, 0.2);
  blockMainThreadUntilReported(platform, 2.5 * limit, 1);
  // A beat re-arms the report for the next hang.
  pump(platform, 0.3);
  blockMainThreadUntilReported(platform, 2.5 * limit, 2);
  pump(platform, 0.3);
  platform.stopHeartbeatMonitor();
  std::vector<std::string> lines = log.lines();
  CHECK(countContaining(lines, "startHeartbeatMonitor()") == 1);
  CHECK(countContaining(lines, "starting heartbeat monitor thread") == 1);
  CHECK(countContaining(lines, "stopping heartbeat monitor thread") == 1);
  std::vector<std::vector<std::string>> hangs = reports(lines);
  REQUIRE(hangs.size() == 2);
  for (const std::vector<std::string>& frames : hangs) {
    CHECK(countContaining(frames, "GetThreadContext() failed") == 0);
    CHECK(countContaining(frames, "blockMainThread(double)") == 1);
    CHECK(countContaining(frames, "test_k_win32_heartbeat.cpp: ") >= 1);
  }
}

TEST_CASE("A stop shorter than the limit is not reported", "[win32][heartbeat]") {
  ThreadSafeLog log;
  // A smaller share of the limit than 9 s of 10 s: the margin must cover a
  // busy machine's scheduling, which does not shrink with the limit.
  const double limit = 2.5;
  Platform platform(limit);
  platform.startHeartbeatMonitor();
  pump(platform, 0.1);
  blockMainThread(0.8 * limit);
  pump(platform, 0.2);
  platform.stopHeartbeatMonitor();
  CHECK(countContaining(log.lines(), kHang) == 0);
  CHECK(countContaining(log.lines(), "stopping heartbeat monitor thread") == 1);
}

TEST_CASE("A main thread that cannot answer the stack sample is reported as such", "[win32][heartbeat]") {
  ThreadSafeLog log;
  Platform platform(0.3);
  platform.startHeartbeatMonitor();
  pump(platform, 0.1);
  sigset_t sampling, previous;
  sigemptyset(&sampling);
  sigaddset(&sampling, K_linux::samplingSignal());
  REQUIRE(pthread_sigmask(SIG_BLOCK, &sampling, &previous) == 0);
  // The monitor waits a second for the answer, then gives up.
  blockMainThreadUntilReported(platform, 1.8, 1);
  // The late signal arrives now and finds nothing asked of it.
  REQUIRE(pthread_sigmask(SIG_SETMASK, &previous, nullptr) == 0);
  pump(platform, 0.1);
  platform.stopHeartbeatMonitor();
  std::vector<std::vector<std::string>> hangs = reports(log.lines());
  REQUIRE(hangs.size() == 1);
  CHECK(countContaining(hangs[0], "    GetThreadContext() failed: ") == 1);
  CHECK(countContaining(hangs[0], "blockMainThread") == 0);
}

TEST_CASE("Stopping the heartbeat monitor", "[win32][heartbeat]") {
  // The platform logs its scale factor as it is made: the lines that count
  // come after.
  K_win32Platform platform(-1, -1);
  ThreadSafeLog log;
  SECTION("without a start logs nothing") {
    platform.stopHeartbeatMonitor();
    CHECK(log.lines().empty());
  }
  SECTION("a running monitor with the shipped times ends within about a second") {
    platform.startHeartbeatMonitor();
    pump(platform, 0.05);
    Clock::time_point start = Clock::now();
    platform.stopHeartbeatMonitor();
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // Woken at once rather than after its 10 s limit; the margin is for a
    // busy machine's scheduling.
    CHECK(seconds < 5.0);
    CHECK(countContaining(log.lines(), "stopHeartbeatMonitor()") == 1);
    CHECK(countContaining(log.lines(), "stopping heartbeat monitor thread") == 1);
    // A second stop finds nothing running.
    platform.stopHeartbeatMonitor();
    CHECK(countContaining(log.lines(), "stopHeartbeatMonitor()") == 1);
  }
  SECTION("the platform's destruction stops a running monitor") {
    {
      K_win32Platform second(-1, -1);
      second.startHeartbeatMonitor();
    }
    CHECK(countContaining(log.lines(), "stopping heartbeat monitor thread") == 1);
  }
}
