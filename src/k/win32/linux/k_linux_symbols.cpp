// Symbols and source lines through libdwfl's view of the running process.
#include "k/win32/linux/k_linux_symbols.h"

#include <cxxabi.h>
#include <elfutils/libdwfl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>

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

}  // namespace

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
