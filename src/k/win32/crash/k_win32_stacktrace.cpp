// Stack traces over the desktop layer's stack walks and symbol lookup.
#include "k/win32/crash/k_win32_stacktrace.h"

#include <cinttypes>
#include <cstdio>

#include "k/util/k_log_printf.h"
#include "k/win32/crash/k_win32_crash_log.h"
#include "k/win32/linux/k_linux_stack_walk.h"
#include "k/win32/linux/k_linux_symbols.h"

// The lambda initialises a function-local static, so it runs once: callers that arrive meanwhile
// wait, and later ones read the stored status. A failed start is therefore not tried again.
int initStackTraceSymbols() {
  static const int status = [] {
    int s = K_linux::initSymbols();
    if (s != 0) K_LOG_PRINTF("SymInitialize failed: %d", s);
    return s;
  }();
  return status;
}

int stackTraceSymbolStatus() { return initStackTraceSymbols(); }

K_stackTrace* captureStackTraceFromContext(K_stackTrace* trace, void* signalContext) {
  trace->count = K_linux::walkStackFromContext(signalContext, trace->addresses, K_stackTrace::kCapacity);
  return trace;
}

// noinline: the walk's first frame is then this function's caller.
__attribute__((noinline)) K_stackTrace* captureCurrentStackTrace(K_stackTrace* trace) {
  // One slot more than the trace holds, since the first entry is dropped below: a full walk of 63
  // addresses still leaves 62.
  uint64_t addresses[K_stackTrace::kCapacity + 1];
  int n = K_linux::walkCurrentStack(addresses, K_stackTrace::kCapacity + 1);
  // The walk starts in this function; its caller is the capture point.
  trace->count = 0;
  for (int i = 1; i < n; ++i) trace->addresses[trace->count++] = addresses[i];
  return trace;
}

// Builds std::string values and so may allocate, which is why writeStackTraceToCrashLog formats
// its frames itself. Address 0x401a2b, 27 bytes into main and without line information, gives "
// .0000000000401a2b main +27".
std::string stackFrameText(uint64_t address, bool isReturnAddress) {
  K_linux::FrameSymbol symbol = K_linux::describeAddress(address, isReturnAddress);
  char head[64];
  std::snprintf(head, sizeof head, "    .%016" PRIx64, address);
  std::string text = head;
  if (symbol.name.empty()) {
    text += " <No_Symbol>";
  } else {
    text += " " + symbol.name + " +" + std::to_string(symbol.offset);
  }
  if (!symbol.file.empty()) text += " (" + symbol.file + ": " + std::to_string(symbol.line) + ")";
  return text;
}

void logStackTrace(int symbolStatus, const K_stackTrace& trace, bool firstIsReturnAddress) {
  // The count is a public field, so it is limited here to keep the loops inside addresses.
  int count = trace.count < K_stackTrace::kCapacity ? trace.count : K_stackTrace::kCapacity;
  if (symbolStatus != 0) {
    K_LOG_PRINTF("Error initializing symbols (%d). Dumping unresolved backtrace:\n", symbolStatus);
    for (int i = 0; i < count; ++i) K_LOG_PRINTF("    0x%" PRIx64 "\n", trace.addresses[i]);
    return;
  }
  for (int i = 0; i < count; ++i) {
    // A return address points behind its call and may already lie in the next line or function, so
    // the lookup is told which kind it gets. Only frame 0 can be the interrupted instruction
    // itself.
    std::string text = stackFrameText(trace.addresses[i], i > 0 || firstIsReturnAddress);
    K_LOG_PRINTF("%s", text.c_str());
  }
}

// The symbol layer's status is passed on unchanged and compared with kCrashLogSymbolsPending
// below, so the two constants must stay equal.
static_assert(kCrashLogSymbolsPending == K_linux::kSignalSafeSymbolsPending);

void startCrashLogSymbols(void (*onFailure)(int status)) { K_linux::startSignalSafeSymbols(onFailure); }

int crashLogSymbolStatus() { return K_linux::signalSafeSymbolStatus(); }

int waitForCrashLogSymbols() { return K_linux::waitForSignalSafeSymbols(); }

void holdCrashLogSymbolsForTesting(bool held) { K_linux::holdSignalSafeSymbolsForTesting(held); }

// The status is a parameter, so one trace keeps one form throughout, even if the table becomes
// ready while the lines are being written. Each line is built in a K_crashText on the stack.
void writeStackTraceToCrashLog(int symbolStatus, const K_stackTrace& trace, bool firstIsReturnAddress) {
  int count = trace.count < K_stackTrace::kCapacity ? trace.count : K_stackTrace::kCapacity;
  if (symbolStatus != 0) {
    K_crashText header;
    // Pending is a state and not an error number; without this case it would be reported as error
    // -1.
    if (symbolStatus == kCrashLogSymbolsPending) {
      header.text("Symbol table not ready yet. Dumping unresolved backtrace:\n");
    } else {
      header.text("Error initializing symbols (").dec(symbolStatus).text("). Dumping unresolved backtrace:\n");
    }
    crashLogPrint(header);
    for (int i = 0; i < count; ++i) {
      K_crashText line;
      line.text("    0x").hex(trace.addresses[i]).character('\n');
      crashLogPrint(line);
    }
    return;
  }
  for (int i = 0; i < count; ++i) {
    uint64_t address = trace.addresses[i];
    uint64_t offset = 0;
    // Without a name the frame still gets its line with the bare address, so no frame is missing
    // from the log.
    const char* name = K_linux::signalSafeSymbolName(address, i > 0 || firstIsReturnAddress, &offset);
    K_crashText line;
    line.text("    .").hex(address, 16);
    if (name) {
      line.character(' ').text(name).text(" +").dec(int64_t(offset));
    } else {
      line.text(" <No_Symbol>");
    }
    line.character('\n');
    crashLogPrint(line);
  }
}
