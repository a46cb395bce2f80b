// Stack traces: a fixed record of return addresses, filled from the calling
// thread or from a signal's context, and printed into the program log one
// frame a line: "    .<16 hex digits> <name> +<offset> (<file>: <line>)",
// " <No_Symbol>" for a frame without a symbol and no line part without line
// information. The symbol lookup is made ready once at start-up
// (initStackTraceSymbols); its status never changes afterwards.
#pragma once

#include <cstdint>
#include <string>

struct K_stackTrace {
  static constexpr int kCapacity = 62;
  // Innermost first; entries at and after count are undefined.
  uint64_t addresses[kCapacity];
  int32_t count = 0;
};

// 0 when symbols can be looked up, else the error of the failed start
// ("SymInitialize failed: %d" is logged once).
int initStackTraceSymbols();
// The status initStackTraceSymbols answered (made on first use).
int stackTraceSymbolStatus();
// From the context of an SA_SIGINFO handler: the interrupted instruction
// first. Async-signal-safe.
K_stackTrace* captureStackTraceFromContext(K_stackTrace* trace, void* signalContext);
// The calling thread, from the caller of this function outward.
K_stackTrace* captureCurrentStackTrace(K_stackTrace* trace);
// The text of one frame without its line end; the first frame of a trace
// taken from a context is the interrupted instruction, the rest return
// addresses.
std::string stackFrameText(uint64_t address, bool isReturnAddress);
// One log line per frame; with a symbol status other than 0 the raw
// addresses under "Error initializing symbols (%d). Dumping unresolved
// backtrace:". firstIsReturnAddress: false for a trace from a context.
void logStackTrace(int symbolStatus, const K_stackTrace& trace, bool firstIsReturnAddress = true);

// The symbol table the crash log reads, made from the modules loaded when it
// starts. Making it takes a good part of a second, so the crash handler's
// installation starts it on a thread of its own and goes on; a crash before
// it is ready logs its frames without names. onFailure (may be null) runs on
// that thread with the error number when the table cannot be made. Later
// calls do nothing.
void startCrashLogSymbols(void (*onFailure)(int status));
// The status of the table while it is being made.
constexpr int kCrashLogSymbolsPending = -1;
// kCrashLogSymbolsPending, 0 once the table is ready, else an error number.
// Safe in a signal handler.
int crashLogSymbolStatus();
// Starts the table if need be and waits for it: its final status.
int waitForCrashLogSymbols();
// For the tests: while held, the table stays pending.
void holdCrashLogSymbolsForTesting(bool held);
// Into the crash log, one line per frame as above but without the line part
// (source lines would need the allocator); with a symbol status other than 0
// the raw addresses under the same header as logStackTrace, or under
// "Symbol table not ready yet. Dumping unresolved backtrace:" while the
// table is pending. Safe in a signal handler.
void writeStackTraceToCrashLog(int symbolStatus, const K_stackTrace& trace, bool firstIsReturnAddress = true);
