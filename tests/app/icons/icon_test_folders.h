// What the icon tests share of the per-user folder.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>

#include "k/platform/k_folders.h"

// Removes what the icon tests make in the per-user temp folder (the icon
// cache, its numbered backups, the shows folder) and nothing else of it.
inline void removeIconTestFolders() {
  const std::filesystem::path temp = K_folders::inUserFolder(u"temp").toStdString();
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(temp, ignored)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("icon_cache", 0) == 0 || name == "icon_test_shows")
      std::filesystem::remove_all(entry.path(), ignored);
  }
}
