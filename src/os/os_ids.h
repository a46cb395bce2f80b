// Who this process is and where it runs: its process and thread ids, its
// executable, its working directory and its user's home folder. Paths are
// absolute UTF-8 byte strings as the system gives them; empty when the system
// cannot tell.
#pragma once

#include <string>

namespace Os {

int processId();
// The kernel's id of the calling thread: unique among the live threads of
// the system, and what debuggers and the system's tools show.
int threadId();
// The running executable, links resolved.
std::string executablePath();
std::string workingDirectory();
// The home folder in the user database (not $HOME: for processes started
// without an environment).
std::string homeFolder();

}  // namespace Os
