// The log line, its sink and the process clock. Logging takes no lock: each
// call builds its own record and buffers, and standard error gets each line
// in one write. (The text of a line made of values, and the assertions that
// log values, are u/text/u_log_text.cpp's.)
#include "u/base/u_log.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "os/os_ids.h"
#include "os/os_process.h"

namespace {

U_logSink gSink;

}  // namespace

// ---- The debugger ------------------------------------------------------------

void U::breakIfDebugger() { Os::stopIfTraced(); }

// ---- The clock -------------------------------------------------------------------

namespace {

// The steady clock is the system's monotonic clock: never set back, and
// unaffected by changes of the wall-clock time.
int64_t monotonicNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

// The clock's zero is its first reading, whichever thread makes it.
double U::nowMicroseconds() {
  static const int64_t start = monotonicNs();
  return double(monotonicNs() - start) / 1000.0;
}
double U::nowMilliseconds() { return U::nowMicroseconds() * 0.001; }
double U::nowSeconds() { return U::nowMicroseconds() * 1e-6; }
int U::currentThreadId() { return Os::threadId(); }

// ---- Log lines ----------------------------------------------------------------------

U_logLine::U_logLine() : milliseconds_(static_cast<int64_t>(U::nowSeconds() * 1000.0)) {}

int U_logLine::formatPrefix(char* buf, size_t size) const {
  const char* file = file_ ? file_ : "";
  size_t len = std::strlen(file);
  if (len > 24) file += len - 24;
  uint32_t ms = static_cast<uint32_t>(milliseconds_);
  int n = std::snprintf(buf, size, "[%5d] %4u.%03u %*.*s[%5d]", threadId_, ms / 1000, ms % 1000, 24, 24, file, line_);
  if (n < 0) n = 0;
  if (size_t(n) >= size) n = int(size) - 1;
  return n;
}

void U_logLine::write() const {
  char prefix[128];
  int n = formatPrefix(prefix, sizeof prefix);
  const char* text = text_ ? text_ : "";
  // One call per line: a sink written from several threads then keeps every
  // line whole.
  if (gSink) {
    std::string line(prefix, size_t(n));
    line += ' ';
    line += text;
    line += '\n';
    gSink(line.data(), static_cast<int>(line.size()));
  }
  std::fprintf(stderr, "%s %s\n", prefix, text);
}

void U::setLogSink(U_logSink sink) {
  if (gSink) {
    static const char notice[] = "\nU::setLogSink() called, this sink is being retired\n";
    gSink(notice, static_cast<int>(sizeof notice - 1));
  }
  gSink = std::move(sink);
}
