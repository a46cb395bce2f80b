// Finding and creating the per-user folder. Tests point CORVEL3D_USER_DIR at
// a folder of their own, so nothing they write reaches the real one.
#include "u/base/u_user_folder.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace {

std::string environment(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

bool isFolder(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::string U::userFolderPath() {
  std::string own = environment("CORVEL3D_USER_DIR");
  if (!own.empty()) return own;
  // The base directory specification says relative values are to be ignored.
  std::string data = environment("XDG_DATA_HOME");
  if (!data.empty() && data[0] == '/') return data + "/corvel3d";
  std::string home = environment("HOME");
  if (home.empty()) {
    // Services started without an environment still have a passwd entry.
    const passwd* entry = getpwuid(getuid());
    if (!entry || !entry->pw_dir || !*entry->pw_dir) return std::string();
    home = entry->pw_dir;
  }
  return home + "/.local/share/corvel3d";
}

int U::makeFolders(const std::string& path) {
  if (path.empty()) return 1;
  for (size_t at = path.find('/', 1);; at = path.find('/', at + 1)) {
    std::string prefix = path.substr(0, at);
    if (!prefix.empty() && prefix.back() != '/' && mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) return 1;
    if (at == std::string::npos) break;
  }
  return isFolder(path) ? 0 : 1;
}

std::string U::userTempFolderPath() {
  std::string user = userFolderPath();
  if (user.empty()) return std::string();
  std::string temp = user + "/temp";
  return makeFolders(temp) == 0 ? temp : std::string();
}
