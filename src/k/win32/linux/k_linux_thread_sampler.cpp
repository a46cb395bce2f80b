// The stack-sampling signal and its handler. The record is a process-wide
// buffer whose state word hands it between the asker and the handler:
// idle → requested (asker) → writing (handler) → written (handler) → idle
// (asker). An asker that gives up takes requested back to idle, so a handler
// that runs late finds nothing requested and leaves the buffer alone.
#include "k/win32/linux/k_linux_thread_sampler.h"

#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <thread>

#include "k/win32/linux/k_linux_stack_walk.h"

namespace {

enum State : int { Idle, Requested, Writing, Written };

constexpr int kCapacity = 64;

std::atomic<int> gState{Idle};
std::atomic<int> gTarget{0};
uint64_t gAddresses[kCapacity];
int gCount = 0;
std::once_flag gInstalled;
bool gInstallOk = false;

void onSample(int, siginfo_t*, void* context) {
  int savedErrno = errno;
  int expected = Requested;
  if (int(::syscall(SYS_gettid)) == gTarget.load() && gState.compare_exchange_strong(expected, Writing)) {
    gCount = K_linux::walkStackFromContext(context, gAddresses, kCapacity);
    gState.store(Written);
  }
  errno = savedErrno;
}

void install() {
  struct sigaction action = {};
  action.sa_sigaction = onSample;
  // Restarted system calls: a sample must not disturb what the thread was
  // doing. The alternate stack, where a thread has one, spares a thread
  // deep in its own stack.
  action.sa_flags = SA_SIGINFO | SA_RESTART | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  gInstallOk = ::sigaction(K_linux::samplingSignal(), &action, nullptr) == 0;
}

bool waitForState(int wanted, std::chrono::steady_clock::time_point deadline) {
  while (gState.load() != wanted) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace

// A real-time signal of the application range: nothing else of the program
// or the C library uses it, and real-time signals queue instead of merging.
int K_linux::samplingSignal() { return SIGRTMIN + 4; }

bool K_linux::prepareThreadSampler() {
  std::call_once(gInstalled, install);
  return gInstallOk;
}

K_linux::SampleResult K_linux::sampleThreadStack(int threadId, uint64_t* out, int capacity, int* count,
                                                 int timeoutMilliseconds) {
  *count = 0;
  std::call_once(gInstalled, install);
  int expected = Idle;
  if (!gInstallOk || !gState.compare_exchange_strong(expected, Requested)) return SampleResult::Refused;
  gTarget.store(threadId);
  if (::syscall(SYS_tgkill, ::getpid(), threadId, samplingSignal()) != 0) {
    gState.store(Idle);
    return SampleResult::Refused;
  }
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMilliseconds);
  if (!waitForState(Written, deadline)) {
    expected = Requested;
    if (gState.compare_exchange_strong(expected, Idle)) return SampleResult::NoAnswer;
    // The handler began just now: a walk is short, but never wait for ever.
    // A walk that does not end leaves the buffer taken: later samples are
    // refused rather than racing with it.
    if (!waitForState(Written, std::chrono::steady_clock::now() + std::chrono::seconds(1)))
      return SampleResult::Refused;
  }
  int n = gCount < capacity ? gCount : capacity;
  for (int i = 0; i < n; ++i) out[i] = gAddresses[i];
  *count = n;
  gState.store(Idle);
  return SampleResult::Done;
}
