// A program that starts as the console program does and then crashes on
// purpose, for the crash handler's tests:
//   corvel_crash_trigger [options] KIND [PLACE]
// KIND and PLACE are crash kinds and places without their colon
// (dereference_null, call_die, ..., new_thread), or one of the kinds of this
// program: pure_call, recurse. Options:
//   --before-session    install the crash handler before the session id
//                       exists, without the rest of the start-up
//   --threads N         first start N threads that block in
//                       blockedThreadOfCrashTest
//   --fault-in-handler  the report itself faults while it writes
//   --symbols-pending   crash while the crash log's symbol table is still
//                       being made (by default the crash waits for it, so
//                       that the log names its frames)
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/application/startup/vey.h"
#include "k/win32/crash/k_crash.h"
#include "k/win32/crash/k_win32_crash_handler.h"
#include "k/win32/crash/k_win32_stacktrace.h"
#include "u/value/u_intern.h"

struct Pure;
// Read at run time, and the classes outside an anonymous namespace: the
// compiler can neither know which class the object is of nor, knowing every
// overrider, take the pure slot's call for the one other overrider.
Pure* volatile gUnderConstruction = nullptr;

struct Pure {
  Pure();
  virtual ~Pure() = default;
  virtual void step() = 0;
};

// While Pure's constructor runs the object is a Pure: step is its pure slot.
Pure::Pure() {
  gUnderConstruction = this;
  gUnderConstruction->step();
}

struct Impure : Pure {
  void step() override {}
};

namespace {

std::mutex gHeld;
std::atomic<int> gStarted{0};

// noinline and something after the wait: the crash log must find this
// function in each thread's stack.
__attribute__((noinline)) int blockedThreadOfCrashTest() {
  gStarted.fetch_add(1);
  std::lock_guard<std::mutex> lock(gHeld);
  return gStarted.load();
}

// Endless on purpose: only the stack's end stops it.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winfinite-recursion"
__attribute__((noinline)) int recurse(int depth) {
  volatile char pad[512];
  pad[depth % 512] = char(depth);
  return recurse(depth + 1) + pad[0];
}
#pragma GCC diagnostic pop

U_symbol* keyword(const char* name) { return U::internSymbolFromChars((std::string(":") + name).c_str()); }

}  // namespace

int main(int argc, char** argv) {
  bool beforeSession = false, faultInHandler = false, symbolsPending = false;
  int threads = 0;
  std::vector<const char*> words;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--before-session") == 0) {
      beforeSession = true;
    } else if (std::strcmp(argv[i], "--fault-in-handler") == 0) {
      faultInHandler = true;
    } else if (std::strcmp(argv[i], "--symbols-pending") == 0) {
      symbolsPending = true;
    } else if (std::strcmp(argv[i], "--threads") == 0 && i + 1 < argc) {
      threads = std::atoi(argv[++i]);
    } else {
      words.push_back(argv[i]);
    }
  }
  if (words.empty()) return 2;
  if (symbolsPending) holdCrashLogSymbolsForTesting(true);
  if (beforeSession) {
    init_win32_crash_handler();
  } else if (!Vey::startForTests()) {
    return 3;
  }
  if (!symbolsPending) waitForCrashLogSymbols();
  setCrashLogFaultForTesting(faultInHandler);
  std::unique_lock<std::mutex> hold(gHeld);
  for (int i = 0; i < threads; ++i) std::thread(blockedThreadOfCrashTest).detach();
  while (gStarted.load() < threads) std::this_thread::yield();
  std::string kind = words[0];
  if (kind == "pure_call") {
    Impure object;
  } else if (kind == "recurse") {
    return recurse(0);
  }
  CRASH(keyword(words[0]), words.size() > 1 ? keyword(words[1]) : nullptr);
}
