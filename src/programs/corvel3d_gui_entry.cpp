// The interactive program's entry: its arguments are ignored, and it needs
// an X display for its windows.
#include <cstdio>
#include <cstdlib>

#include "app/application/startup/vey.h"
#include "k/console/k_console.h"
#include "k/win32/crash/k_win32_crash_handler.h"

int main(int, char**) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) {
    std::fputs("corvel3d-gui needs an X display; run corvel3d-console\n", stderr);
    return 1;
  }
  // Commands come from the windows, never from standard input.
  K_console::standard().streams().detachInput();
  Vey::main(0, nullptr);
  // The program ends in order: the quality agent sends no report.
  signalCleanShutdown();
  return 0;
}
