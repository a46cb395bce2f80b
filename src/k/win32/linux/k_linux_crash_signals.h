// The crash signals and what a crash report reads of the process while it
// ends. One handler takes SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTRAP, SIGABRT
// and SIGSYS on an alternate stack (so that a thread whose stack ran out can
// still report), hands what the signal says to the caller's function, and
// then ends the process by the same signal with its default action, so a
// parent sees the original signal.
//
// The handler is built for a process in a bad state: everything it reads is
// prepared at installation or read with plain system calls into fixed
// buffers, never through the allocator or stdio. One thread reports at a
// time; a second crashing thread waits for the first (which ends the
// process). A fault inside the report itself goes to the nested-fault
// function, and then the process ends by the first signal.
#pragma once

#include <cstddef>
#include <cstdint>

namespace K_linux {

// What went wrong, decoded from the signal number and its si_code.
enum class CrashKind {
  AccessViolation,
  StackOverflow,
  BusError,
  IllegalInstruction,
  PrivilegedInstruction,
  IntDivideByZero,
  IntOverflow,
  FloatDivideByZero,
  FloatOverflow,
  FloatUnderflow,
  FloatInexact,
  FloatInvalid,
  FloatSubscript,
  Breakpoint,
  Abort,
  BadSystemCall,
};

struct CrashSignal {
  int signal = 0;
  CrashKind kind = CrashKind::Abort;
  // The faulting address (SIGSEGV, SIGBUS, SIGILL, SIGFPE), else 0.
  uint64_t faultAddress = 0;
  // SIGSEGV: the access was a write.
  bool faultIsWrite = false;
  uint64_t instructionAddress = 0;
  uint16_t fpuControlWord = 0;
  uint16_t fpuStatusWord = 0;
  // The handler's ucontext_t, for a stack walk.
  void* context = nullptr;
};

using CrashReporter = void (*)(const CrashSignal& crash);
using NestedFaultReporter = void (*)();

// The least alternate stack the handler runs on.
constexpr size_t kMinimumCrashStackBytes = 64 * 1024;

// Installs the handler for the seven signals and gives the calling thread an
// alternate stack of stackBytes (at least the minimum). Prepares the system
// information below. 0, or the error number.
int installCrashSignals(CrashReporter report, NestedFaultReporter nestedFault, size_t stackBytes);
// Gives the calling thread an alternate signal stack: 0 or the error number.
int giveThreadAlternateStack(size_t stackBytes);
// How a signal is decoded (signal number, si_code, fault address, stack
// pointer); exposed for the tests.
CrashKind crashKindOf(int signal, int code, uint64_t faultAddress, uint64_t stackPointer);

// ---- Safe in a signal handler ---------------------------------------------------------------

int currentThreadId();
// The threads of the process in the system's order, at most capacity:
// answers the count, 0 when the list cannot be read.
int threadIds(int* out, int capacity);
// The scheduling priority (nice value) of the thread: 0, or the error number.
int threadPriority(int threadId, int* priority);

struct ModuleInfo {
  uint64_t base = 0;
  uint64_t size = 0;
  // The pathname as loaded; the program's own pathname for the program.
  const char* path = "";
};
// Calls visit for every module loaded now, the program first.
void forEachModule(void (*visit)(const ModuleInfo& module, void* context), void* context);

struct SystemInfo {
  uint32_t processorArchitecture = 9;
  uint32_t pageSize = 4096;
  uint64_t minimumApplicationAddress = 0;
  uint64_t maximumApplicationAddress = 0;
  uint32_t numberOfProcessors = 1;
  uint32_t processorType = 8664;
  uint32_t allocationGranularity = 4096;
  // CPUID's family and (model << 8 | stepping).
  uint32_t processorLevel = 0;
  uint32_t processorRevision = 0;
};
// Prepared at installation (made on first use before that).
const SystemInfo& systemInfo();
// The processors the process may run on, one bit each for the first 64.
uint64_t activeProcessorMask();
// Seconds since 1970 (UTC) and the local time's offset from UTC as it was at
// installation.
int64_t nowSeconds();
int64_t localTimeOffsetSeconds();

}  // namespace K_linux
