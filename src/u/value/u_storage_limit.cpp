// Refused storage requests (see u_storage_limit.h).
#include "u/value/u_storage_limit.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "u/base/u_interrupt.h"
#include "u/base/u_log.h"
#include "u/value/u_val.h"

namespace {

constexpr size_t kReserveBytes = size_t(8) << 20;
void* gReserve = nullptr;

// Appends the ASCII form of the text (other units as '?') and the amount to
// the buffer, NUL-terminated, as far as it holds.
void describe(char* buffer, size_t size, const char16_t* what, double amount) {
  size_t n = 0;
  for (const char16_t* c = what; c && *c && n + 1 < size; ++c) buffer[n++] = *c < 128 ? char(*c) : '?';
  buffer[n] = 0;
  if (amount > 0 && n + 1 < size) std::snprintf(buffer + n, size - n, "%.0f", amount);
}

}  // namespace

void U::holdStorageReserve() {
  if (gReserve) return;
  gReserve = std::malloc(kReserveBytes);
  // Touched, so that it is memory the system has really given.
  if (gReserve) std::memset(gReserve, 0, kReserveBytes);
}

void U::releaseStorageReserve() {
  std::free(gReserve);
  gReserve = nullptr;
}

bool U::holdsStorageReserve() { return gReserve != nullptr; }

// Outside a script the program stops, and the way there asks for no memory:
// the request refused may have been the last there was, and a log line built
// of values would only come back here.
void U::refuseStorage(const char* file, int line, const char16_t* what, double amount) {
  if (U_storageRefusalScope::active()) {
    releaseStorageReserve();
    throw U_storageRefused{what, amount};
  }
  static thread_local bool refusing = false;
  if (!refusing) {
    refusing = true;
    releaseStorageReserve();
    char text[256] = "U_PANIC ";
    describe(text + 8, sizeof text - 8, what, amount);
    U_logLine record;
    record.file_ = file;
    record.line_ = line;
    record.threadId_ = U::currentThreadId();
    record.text_ = text;
    try {
      record.write();
    } catch (...) {
      std::fprintf(stderr, "%s\n", text);
    }
  }
  std::abort();
}

void U::checkScriptAllocation(const char* file, int line, size_t bytes, const char16_t* what) {
  if (bytes > kMaxScriptAllocationBytes && U_storageRefusalScope::active())
    refuseStorage(file, line, what, double(bytes));
}

void U::checkScriptInterrupt() {
  if (!U_storageRefusalScope::active()) return;
  static double lastPoll = 0;
  double now = U::nowSeconds();
  if (now - lastPoll >= 0.02) {
    lastPoll = now;
    U::pollForInterrupt();
  }
  if (U::takeInterruptRequest()) throw U_scriptInterrupted{};
}
