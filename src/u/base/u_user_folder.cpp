// Finding and creating the per-user folder. Tests point CORVEL3D_USER_DIR at
// a folder of their own, so nothing they write reaches the real one.
#include "u/base/u_user_folder.h"

#include <cstdlib>

#include "os/os_files.h"
#include "os/os_ids.h"

namespace {

std::string environment(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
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
    home = Os::homeFolder();
    if (home.empty()) return std::string();
  }
  return home + "/.local/share/corvel3d";
}

int U::makeFolders(const std::string& path) { return Os::makeFolders(path, 0700) == 0 ? 0 : 1; }

std::string U::userTempFolderPath() {
  std::string user = userFolderPath();
  if (user.empty()) return std::string();
  std::string temp = user + "/temp";
  return makeFolders(temp) == 0 ? temp : std::string();
}
