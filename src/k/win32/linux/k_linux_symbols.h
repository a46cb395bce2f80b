// Symbol names, offsets, source files and lines of code addresses in this
// process (libdw): the modules loaded when init runs are reported, and those
// loaded later are found by reporting again on the first miss. Calls are
// serialised (libdw's session is not thread-safe); not for signal handlers,
// except the lookups in the table prepared for them, which has a session of
// its own.
#pragma once

#include <cstdint>
#include <string>

namespace K_linux {

struct FrameSymbol {
  // Demangled; empty when the address lies in no known symbol.
  std::string name;
  uint64_t offset = 0;
  // Empty when there is no line information.
  std::string file;
  int line = 0;
};

// 0 when symbols can be looked up, else an error number. Runs once; later
// calls answer the first result.
int initSymbols();
// What is known of the address. A return address is looked up one byte back,
// inside the call that it returns from (a call at the end of a function that
// never returns would otherwise be taken for the next function).
FrameSymbol describeAddress(uint64_t address, bool isReturnAddress);

// A table of the function symbols (demangled) of the modules loaded when it
// starts, for lookups from a signal handler, where the allocator may be
// damaged. It takes a while (many modules, many symbols), so it is made on a
// thread of its own; the first call starts it, later calls do nothing.
// onFailure (may be null) runs on that thread with the error number when the
// table cannot be made.
void startSignalSafeSymbols(void (*onFailure)(int status));
// The status while the table is being made.
constexpr int kSignalSafeSymbolsPending = -1;
// kSignalSafeSymbolsPending, 0 once the table is ready, else an error
// number; never changes after it leaves pending. Safe in a signal handler.
int signalSafeSymbolStatus();
// Starts the table if need be and waits until it is made: its final status.
int waitForSignalSafeSymbols();
// For the tests: while held, a finished table is not published (the status
// stays pending); releasing publishes it.
void holdSignalSafeSymbolsForTesting(bool held);
// The name of the function that holds the address, and the offset into it;
// null when the table holds none (or is not ready). Allocates nothing and
// takes no lock.
const char* signalSafeSymbolName(uint64_t address, bool isReturnAddress, uint64_t* offset);

}  // namespace K_linux
