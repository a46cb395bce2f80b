// Process identity on getpid, gettid, readlink, getcwd and getpwuid_r.
#include "os/os_ids.h"

#include <pwd.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <climits>
#include <vector>

int Os::processId() { return int(::getpid()); }

int Os::threadId() { return int(::syscall(SYS_gettid)); }

// A path that fills the buffer may have been cut: it counts as unknown.
std::string Os::executablePath() {
  std::vector<char> path(PATH_MAX + 1);
  ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size() - 1);
  if (n <= 0 || size_t(n) >= path.size() - 1) return std::string();
  return std::string(path.data(), size_t(n));
}

std::string Os::workingDirectory() {
  std::vector<char> path(PATH_MAX + 1);
  return ::getcwd(path.data(), path.size()) ? std::string(path.data()) : std::string();
}

// getpwuid_r: getpwuid's static result could be overwritten by another thread.
std::string Os::homeFolder() {
  long hint = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(hint > 0 ? size_t(hint) : 16384);
  passwd entry;
  passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir)
    return std::string();
  return std::string(found->pw_dir);
}
