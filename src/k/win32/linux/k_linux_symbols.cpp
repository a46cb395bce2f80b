// Symbols and source lines through libdwfl's view of the running process.
#include "k/win32/linux/k_linux_symbols.h"

#include <cxxabi.h>
#include <elfutils/libdwfl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace {

std::mutex gMutex;
Dwfl* gDwfl = nullptr;
int gStatus = -1;

char* gDebuginfoPath = nullptr;
// Separate debug files are looked for on this machine only, by build ID.
// The standard search also asks a debuginfod server when the environment
// names one: that would mean network requests (and the web client's own
// start-up) at every start, from the crash log's symbol thread, and from a
// crash handler.
const Dwfl_Callbacks gCallbacks = {
    dwfl_linux_proc_find_elf,
    dwfl_build_id_find_debuginfo,
    nullptr,
    &gDebuginfoPath,
};

// The modules mapped now; false when the process's map cannot be read.
bool report(Dwfl* dwfl) {
  dwfl_report_begin(dwfl);
  int error = dwfl_linux_proc_report(dwfl, ::getpid());
  return dwfl_report_end(dwfl, nullptr, nullptr) == 0 && error == 0;
}

// A libdw session with the modules mapped now: 0, ENOMEM without a session,
// ENOENT when the map cannot be read (the session is made even then).
int beginReported(Dwfl** out) {
  *out = dwfl_begin(&gCallbacks);
  if (!*out) return ENOMEM;
  return report(*out) ? 0 : ENOENT;
}

int initLocked() {
  if (gStatus >= 0) return gStatus;
  gStatus = beginReported(&gDwfl);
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
// Made whole on a thread of its own, then published through one pointer and
// never changed or freed: a signal handler reads it without a lock.
struct SafeSymbol {
  uint64_t start;
  uint64_t size;
  size_t name;
};
struct SafeTable {
  std::vector<SafeSymbol> symbols;
  std::string names;
};
std::atomic<const SafeTable*> gSafeTable{nullptr};
std::atomic<int> gSafeStatus{K_linux::kSignalSafeSymbolsPending};
// A signal handler may read only what never waits for a lock.
static_assert(std::atomic<const SafeTable*>::is_always_lock_free && std::atomic<int>::is_always_lock_free);
// Guards the start, the hold for tests and the waits; never the lookups.
// Never destroyed: the maker may still run, or wait, while the program ends.
struct SafeSync {
  std::mutex mutex;
  std::condition_variable done;
};
SafeSync& safeSync() {
  static SafeSync* sync = new SafeSync();
  return *sync;
}
bool gSafeStarted = false;
bool gSafeHeld = false;

int collectModule(Dwfl_Module* module, void**, const char*, Dwarf_Addr, void* arg) {
  SafeTable* table = static_cast<SafeTable*>(arg);
  int count = dwfl_module_getsymtab(module);
  for (int i = 1; i < count; ++i) {
    GElf_Sym symbol;
    GElf_Addr address = 0;
    const char* name = dwfl_module_getsym_info(module, i, &symbol, &address, nullptr, nullptr, nullptr);
    if (!name || !*name || GELF_ST_TYPE(symbol.st_info) != STT_FUNC || symbol.st_size == 0 || address == 0) continue;
    table->symbols.push_back({uint64_t(address), uint64_t(symbol.st_size), table->names.size()});
    table->names += demangled(name);
    table->names += '\0';
  }
  return DWARF_CB_OK;
}

// The modules mapped now, read in a libdw session of this thread's own: the
// lookups of the shared session go on meanwhile, and nothing here waits for
// them.
int makeSafeTable(SafeTable* table) {
  Dwfl* dwfl = nullptr;
  int status = beginReported(&dwfl);
  if (!dwfl) return status;
  if (status == 0 && dwfl_getmodules(dwfl, collectModule, table, 0) != 0) status = EIO;
  dwfl_end(dwfl);
  std::sort(table->symbols.begin(), table->symbols.end(),
            [](const SafeSymbol& a, const SafeSymbol& b) { return a.start < b.start; });
  return status;
}

void buildAndPublish(void (*onFailure)(int)) {
  auto* table = new SafeTable();
  int status = makeSafeTable(table);
  {
    std::unique_lock<std::mutex> lock(safeSync().mutex);
    safeSync().done.wait(lock, [] { return !gSafeHeld; });
    // The table before the status: whoever reads status 0 finds it whole.
    if (status == 0) {
      gSafeTable.store(table, std::memory_order_release);
    } else {
      delete table;
    }
    gSafeStatus.store(status, std::memory_order_release);
  }
  safeSync().done.notify_all();
  if (status != 0 && onFailure) onFailure(status);
}

}  // namespace

void K_linux::startSignalSafeSymbols(void (*onFailure)(int status)) {
  {
    std::lock_guard<std::mutex> lock(safeSync().mutex);
    if (gSafeStarted) return;
    gSafeStarted = true;
  }
  try {
    // Detached: a program that ends first just never uses the table.
    // At the lowest priority: the table is made while the program starts,
    // and on a busy machine it takes only the time the start leaves. Linux
    // gives each thread a nice value of its own.
    std::thread([onFailure] {
      setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 19);
      buildAndPublish(onFailure);
    }).detach();
  } catch (const std::system_error&) {
    // No thread to spare: made here, as it would have been without one.
    buildAndPublish(onFailure);
  }
}

int K_linux::waitForSignalSafeSymbols() {
  startSignalSafeSymbols(nullptr);
  std::unique_lock<std::mutex> lock(safeSync().mutex);
  safeSync().done.wait(lock, [] { return gSafeStatus.load(std::memory_order_acquire) != kSignalSafeSymbolsPending; });
  return gSafeStatus.load(std::memory_order_acquire);
}

int K_linux::signalSafeSymbolStatus() { return gSafeStatus.load(std::memory_order_acquire); }

void K_linux::holdSignalSafeSymbolsForTesting(bool held) {
  {
    std::lock_guard<std::mutex> lock(safeSync().mutex);
    gSafeHeld = held;
  }
  safeSync().done.notify_all();
}

const char* K_linux::signalSafeSymbolName(uint64_t address, bool isReturnAddress, uint64_t* offset) {
  const SafeTable* table = gSafeTable.load(std::memory_order_acquire);
  if (!table || address == 0) return nullptr;
  const std::vector<SafeSymbol>& symbols = table->symbols;
  uint64_t at = isReturnAddress ? address - 1 : address;
  // The last entry that starts at or before the address.
  size_t low = 0, high = symbols.size();
  while (low < high) {
    size_t middle = low + (high - low) / 2;
    if (symbols[middle].start <= at) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  // Symbols may nest or overlap (aliases, local copies): look back a little.
  for (size_t i = low, steps = 0; i > 0 && steps < 8; --i, ++steps) {
    const SafeSymbol& symbol = symbols[i - 1];
    if (at < symbol.start + symbol.size) {
      *offset = address - symbol.start;
      return table->names.c_str() + symbol.name;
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
