// The crash report as the application reaches it: the handler that leaves a
// crash log beside the session log, started once that log is open; the mark
// that the program ends in order, so that the quality agent sends no report;
// and the crash on purpose of the developer menu. The desktop platform's
// crash handler fills the table when the program loads; without it nothing is
// started or marked, and a crash on purpose aborts.
#pragma once

#include <functional>

class U_symbol;

struct K_crashReport {
  std::function<void()> startHandler;
  std::function<void()> signalCleanShutdown;
  // Never returns: the kind names the fault to raise, where the place.
  std::function<void(U_symbol* kind, U_symbol* where)> crash;

  static K_crashReport& installed();
  // Through the table's entries; each does nothing when its entry is empty.
  static void start();
  static void markCleanShutdown();
  [[noreturn]] static void crashNow(U_symbol* kind, U_symbol* where);
};
