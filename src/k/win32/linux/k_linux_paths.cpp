// The executable's folder and the application folder.
#include "k/win32/linux/k_linux_paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <vector>

std::string K_linux::exeDirectory() {
  std::vector<char> path(PATH_MAX + 1);
  ssize_t n = readlink("/proc/self/exe", path.data(), path.size() - 1);
  if (n <= 0 || static_cast<size_t>(n) >= path.size() - 1) return std::string();
  std::string exe(path.data(), static_cast<size_t>(n));
  size_t slash = exe.rfind('/');
  if (slash == std::string::npos) return std::string();
  return slash == 0 ? std::string("/") : exe.substr(0, slash);
}

std::string K_linux::findMarkedFolder(const std::string& start, const char* marker) {
  std::string folder = start;
  while (!folder.empty()) {
    struct stat info;
    std::string candidate = (folder == "/" ? std::string() : folder) + "/" + marker;
    if (stat(candidate.c_str(), &info) == 0) return folder;
    if (folder == "/") break;
    size_t slash = folder.rfind('/');
    if (slash == std::string::npos) break;
    folder = slash == 0 ? std::string("/") : folder.substr(0, slash);
  }
  return std::string();
}

std::string K_linux::workingDirectory() {
  std::vector<char> path(PATH_MAX + 1);
  return getcwd(path.data(), path.size()) ? std::string(path.data()) : std::string();
}
