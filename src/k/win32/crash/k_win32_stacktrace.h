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

// The symbol table the crash log reads, made from the modules loaded now
// (the crash handler's installation makes it): 0 when it is ready, else an
// error number. Later calls answer the first result.
int prepareCrashLogSymbols();
// Into the crash log, one line per frame as above but without the line part
// (source lines would need the allocator); with a symbol status other than 0
// the raw addresses under the same header as logStackTrace. Safe in a signal
// handler.
void writeStackTraceToCrashLog(int symbolStatus, const K_stackTrace& trace, bool firstIsReturnAddress = true);
