// Console line input.
#include "k/platform/k_console.h"

#include "u/base/u_console.h"
#include "u/value/u_val.h"

// Screens out null pointers and capacities below 1, then maps the reader's bool to a status.
int K_console::readLine(std::FILE* in, char16_t* buffer, int capacity) {
  if (!in || !buffer || capacity < 1) return 1;
  return U::readConsoleLineFrom(in, buffer, capacity) ? Ok : 1;
}
