// The process's working directory.
#include "k/win32/linux/k_linux_paths.h"

#include <unistd.h>

#include <climits>
#include <vector>

// Reads the path through getcwd into a buffer of PATH_MAX + 1 bytes, terminator included.
std::string K_linux::workingDirectory() {
  std::vector<char> path(PATH_MAX + 1);
  return getcwd(path.data(), path.size()) ? std::string(path.data()) : std::string();
}
