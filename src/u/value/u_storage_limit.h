// Storage requests that cannot or should not be met. Where a script runs, a
// request the allocator cannot meet, or one past the limits a script may
// reach, ends that script's evaluation with an error (the evaluator catches
// U_storageRefused around each step); anywhere else it stops the program as
// it always did. The limits sit far above what any real script builds, so
// that a runaway script is stopped long before the machine runs out.
#pragma once

#include <cstddef>
#include <cstdint>

// Thrown by U::refuseStorage inside a U_storageRefusalScope.
struct U_storageRefused {
  const char16_t* what;  // static text
  double amount;
};

// Thrown by U::checkScriptInterrupt inside a U_storageRefusalScope: the user
// asked to stop the command while one long operation of a step ran.
struct U_scriptInterrupted {};

// While one is alive on this thread, refusals throw U_storageRefused rather
// than stop the program, and the script limits apply.
class U_storageRefusalScope {
 public:
  U_storageRefusalScope() { ++depth_; }
  ~U_storageRefusalScope() { --depth_; }
  U_storageRefusalScope(const U_storageRefusalScope&) = delete;
  U_storageRefusalScope& operator=(const U_storageRefusalScope&) = delete;
  static bool active() { return depth_ > 0; }

 private:
  static thread_local inline int depth_ = 0;
};

namespace U {
// The largest single block a script's values may ask for.
constexpr size_t kMaxScriptAllocationBytes = size_t(1) << 30;
// The deepest a script's evaluation stack may grow, in frames.
constexpr uint32_t kMaxEvaluationFrames = uint32_t(1) << 22;

// Throws U_storageRefused inside a refusal scope; else logs and stops the
// program (U_PANIC).
[[noreturn]] void refuseStorage(const char* file, int line, const char16_t* what, double amount);
// A refusal when a block of this size is past the script limit inside a
// refusal scope; nothing otherwise.
void checkScriptAllocation(const char* file, int line, size_t bytes, const char16_t* what);
// A block of memory held back for the way out of a refusal. It is given back
// the moment a script's storage is refused or fails, so that the error text,
// the release of the failed evaluation's frames and the next command find
// memory; it is taken again when an evaluation starts and memory allows.
void holdStorageReserve();
void releaseStorageReserve();
bool holdsStorageReserve();

// For operations that may run long inside one step (a walk over values that
// share their parts): inside a refusal scope, looks for an interrupt request
// (asking the platform to look at its input at most every few hundredths of
// a second) and throws U_scriptInterrupted when there is one. Nothing
// outside a scope.
void checkScriptInterrupt();
}  // namespace U
