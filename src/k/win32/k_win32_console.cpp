// The desktop platform's part in the console conversation: the terminal's
// mode while the loop runs (the conversation itself is K_console's).
#include "k/win32/k_win32_platform.h"

// Piped input is read in blocks by the one console of the standard streams:
// the lines after the loop's end stay in it for the next reader (the menu).
void K_win32Platform::setConsoleInputMode(bool ctrlCAsInput) {
  console_->streams().setRaw(ctrlCAsInput);
  consoleRaw_ = ctrlCAsInput;
}
