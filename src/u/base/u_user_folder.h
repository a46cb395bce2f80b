// The per-user folder (settings, logs, caches) and its temp/ folder, as
// UTF-8 paths for the operating system.
#pragma once

#include <string>

namespace U {

// $CORVEL3D_USER_DIR when set; else $XDG_DATA_HOME/corvel3d when that is an
// absolute path; else $HOME/.local/share/corvel3d (the passwd entry's home
// when HOME is unset). Empty when none of them can be formed. The folder is not created.
std::string userFolderPath();
// The per-user folder's temp/ folder, created (with its parents) when
// missing; empty when it cannot be created.
std::string userTempFolderPath();
// Creates the folder and its missing parents: 0, or 1 when one cannot be
// made or a file is in the way.
int makeFolders(const std::string& path);

}  // namespace U
