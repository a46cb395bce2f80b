// The console program's entry: its arguments, as UTF-16, go to the menu.
#include <cstdio>
#include <vector>

#include "app/application/startup/vey.h"
#include "k/win32/crash/k_win32_crash_handler.h"
#include "u/text/u_char.h"

int main(int argc, char** argv) {
  // The menu and the platform's console both read standard input; without a
  // buffer neither takes lines meant for the other.
  std::setvbuf(stdin, nullptr, _IONBF, 0);
  std::vector<char16_t*> wide;
  for (int i = 0; i < argc; ++i) wide.push_back(U_char::newWcsFromUtf8(argv[i]));
  Vey::main(argc, wide.data());
  for (char16_t* w : wide) delete[] w;
  // The program ends in order: the quality agent sends no report.
  signalCleanShutdown();
  return 0;
}
