// Symbols and source lines through libdwfl's view of the running process.
#include "k/win32/linux/k_linux_symbols.h"

#include <cxxabi.h>
#include <elfutils/libdwfl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace {

std::mutex gMutex;
Dwfl* gDwfl = nullptr;
int gStatus = -1;

char* gDebuginfoPath = nullptr;
const Dwfl_Callbacks gCallbacks = {
    dwfl_linux_proc_find_elf,
    dwfl_standard_find_debuginfo,
    nullptr,
    &gDebuginfoPath,
};

// The modules mapped now; false when the process's map cannot be read.
bool report(Dwfl* dwfl) {
  dwfl_report_begin(dwfl);
  int error = dwfl_linux_proc_report(dwfl, ::getpid());
  return dwfl_report_end(dwfl, nullptr, nullptr) == 0 && error == 0;
}

int initLocked() {
  if (gStatus >= 0) return gStatus;
  gDwfl = dwfl_begin(&gCallbacks);
  if (!gDwfl) {
    gStatus = ENOMEM;
  } else if (!report(gDwfl)) {
    gStatus = ENOENT;
  } else {
    gStatus = 0;
  }
  return gStatus;
}

std::string demangled(const char* name) {
  int status = 0;
  char* text = abi::__cxa_demangle(name, nullptr, nullptr, &status);
  if (status != 0 || !text) return name;
  std::string out(text);
  std::free(text);
  return out;
}

// The table for signal handlers: entries sorted by start, names in one pool.
// Written once under the mutex, then only read.
struct SafeSymbol {
  uint64_t start;
  uint64_t size;
  size_t name;
};
std::vector<SafeSymbol> gSafeSymbols;
std::string gSafeNames;
std::atomic<int> gSafeStatus{-1};

int collectModule(Dwfl_Module* module, void**, const char*, Dwarf_Addr, void*) {
  int count = dwfl_module_getsymtab(module);
  for (int i = 1; i < count; ++i) {
    GElf_Sym symbol;
    GElf_Addr address = 0;
    const char* name = dwfl_module_getsym_info(module, i, &symbol, &address, nullptr, nullptr, nullptr);
    if (!name || !*name || GELF_ST_TYPE(symbol.st_info) != STT_FUNC || symbol.st_size == 0 || address == 0) continue;
    gSafeSymbols.push_back({uint64_t(address), uint64_t(symbol.st_size), gSafeNames.size()});
    gSafeNames += demangled(name);
    gSafeNames += '\0';
  }
  return DWARF_CB_OK;
}

}  // namespace

int K_linux::prepareSignalSafeSymbols() {
  std::lock_guard<std::mutex> lock(gMutex);
  if (gSafeStatus.load() >= 0) return gSafeStatus.load();
  int status = initLocked();
  // The modules loaded since the first report.
  if (status == 0 && !report(gDwfl)) status = ENOENT;
  if (status == 0 && dwfl_getmodules(gDwfl, collectModule, nullptr, 0) != 0) status = EIO;
  std::sort(gSafeSymbols.begin(), gSafeSymbols.end(),
            [](const SafeSymbol& a, const SafeSymbol& b) { return a.start < b.start; });
  gSafeStatus.store(status);
  return status;
}

const char* K_linux::signalSafeSymbolName(uint64_t address, bool isReturnAddress, uint64_t* offset) {
  if (gSafeStatus.load() != 0 || address == 0) return nullptr;
  uint64_t at = isReturnAddress ? address - 1 : address;
  // The last entry that starts at or before the address.
  size_t low = 0, high = gSafeSymbols.size();
  while (low < high) {
    size_t middle = low + (high - low) / 2;
    if (gSafeSymbols[middle].start <= at) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  // Symbols may nest or overlap (aliases, local copies): look back a little.
  for (size_t i = low, steps = 0; i > 0 && steps < 8; --i, ++steps) {
    const SafeSymbol& symbol = gSafeSymbols[i - 1];
    if (at < symbol.start + symbol.size) {
      *offset = address - symbol.start;
      return gSafeNames.c_str() + symbol.name;
    }
  }
  return nullptr;
}

int K_linux::initSymbols() {
  std::lock_guard<std::mutex> lock(gMutex);
  return initLocked();
}

K_linux::FrameSymbol K_linux::describeAddress(uint64_t address, bool isReturnAddress) {
  FrameSymbol out;
  std::lock_guard<std::mutex> lock(gMutex);
  if (initLocked() != 0 || address == 0) return out;
  Dwarf_Addr at = isReturnAddress ? address - 1 : address;
  Dwfl_Module* module = dwfl_addrmodule(gDwfl, at);
  // A library loaded after the last report.
  if (!module && report(gDwfl)) module = dwfl_addrmodule(gDwfl, at);
  if (!module) return out;
  GElf_Off offset = 0;
  GElf_Sym symbol;
  if (const char* name = dwfl_module_addrinfo(module, at, &offset, &symbol, nullptr, nullptr, nullptr)) {
    out.name = demangled(name);
    out.offset = offset + (address - at);
  }
  if (Dwfl_Line* line = dwfl_module_getsrc(module, at)) {
    int number = 0;
    if (const char* file = dwfl_lineinfo(line, nullptr, &number, nullptr, nullptr, nullptr)) {
      out.file = file;
      out.line = number;
    }
  }
  return out;
}
