// Where the process is: its working directory.
#pragma once

#include <string>

namespace K_linux {

// The process's working directory; empty when it cannot be read.
std::string workingDirectory();

}  // namespace K_linux
