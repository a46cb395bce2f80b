// K_appFolders: the program's folders found through the platform: a named
// folder's pathname, the application folder searched for upwards, the
// per-user temp folders checked at start-up.
#pragma once

class K_platformApi;
class U_symbol;
class U_val;

namespace K_appFolders {

// From the folder in the buffer upwards, the first folder that holds a k_sig
// folder, itself or in one of its app.nw subfolders: Ok with it in the
// buffer, else 1 with the buffer as it was.
int findAppDirectory(K_platformApi& platform, char16_t* buffer, int capacity);
// The platform's folderPathname of the folder, then the relative pathname
// inside it; undefined when no text results.
void newFolderPathname(K_platformApi& platform, U_val* out, U_symbol* folder, const char16_t* relativePathname);
// True when temp, temp/asset_cache and temp/icon_cache of the per-user
// folder can be written; each then holds a 4-byte test.txt. When one cannot,
// its pathname goes to outFailedFolder (when given).
bool checkTempFolders(K_platformApi& platform, U_val* outFailedFolder = nullptr);
// The computer_name entry of the platform's systemInfo, or undefined.
void systemInfoAt(K_platformApi& platform, U_val* out);

}  // namespace K_appFolders
