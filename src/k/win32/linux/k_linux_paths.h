// Where the program is: the folder of the running executable and the
// application folder above it.
#pragma once

#include <string>

namespace K_linux {

// The folder that holds the running executable (UTF-8, without a trailing
// separator); empty when the system cannot say.
std::string exeDirectory();
// The nearest of start and its ancestors that holds a file with the marker's
// name; empty when none does.
std::string findMarkedFolder(const std::string& start, const char* marker);
// The process's working directory; empty when it cannot be read.
std::string workingDirectory();

}  // namespace K_linux
