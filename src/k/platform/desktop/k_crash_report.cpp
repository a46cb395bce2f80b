// The process's crash report, filled by the platform library that handles crashes.
#include "k/platform/desktop/k_crash_report.h"

#include <cstdlib>

K_crashReport& K_crashReport::installed() {
  static K_crashReport table;
  return table;
}

void K_crashReport::start() {
  if (installed().startHandler) installed().startHandler();
}

void K_crashReport::markCleanShutdown() {
  if (installed().signalCleanShutdown) installed().signalCleanShutdown();
}

void K_crashReport::crashNow(U_symbol* kind, U_symbol* where) {
  if (installed().crash) installed().crash(kind, where);
  std::abort();
}
