// Symbol names, offsets, source files and lines of code addresses in this
// process (libdw): the modules loaded when init runs are reported, and those
// loaded later are found by reporting again on the first miss. Calls are
// serialised (libdw's session is not thread-safe); not for signal handlers,
// except the lookups in the table prepared for them.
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

// A table of the function symbols (demangled) of the modules loaded now,
// made once for lookups from a signal handler, where the allocator may be
// damaged: 0 when it is ready, else an error number. Later calls answer the
// first result.
int prepareSignalSafeSymbols();
// The name of the function that holds the address, and the offset into it;
// null when the table holds none (or is not made). Allocates nothing and
// takes no lock.
const char* signalSafeSymbolName(uint64_t address, bool isReturnAddress, uint64_t* offset);

}  // namespace K_linux
