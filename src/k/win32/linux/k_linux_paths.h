// Where the program is: the folder of the running executable and the
// application folder above it.
#pragma once

#include <string>

namespace K_linux {

// The folder that holds the running executable (UTF-8, without a trailing
// separator); empty when the system cannot say.
std::string exeDirectory();
// The process's working directory; empty when it cannot be read.
std::string workingDirectory();

}  // namespace K_linux
