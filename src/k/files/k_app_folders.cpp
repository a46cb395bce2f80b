// The folders of the program as the platform sees them: a named folder's
// pathname, the search for the application folder and the start-up check of
// the temp folders.
#include "k/files/k_app_folders.h"

#include <string>

#include "k/platform/k_folders.h"
#include "k/platform/k_pathname.h"
#include "k/platform/k_platform_api.h"
#include "u/base/u_log.h"
#include "u/base/u_user_folder.h"
#include "u/value/u_symbols.h"

namespace {

// The part appended to the pathname through the platform's pathname services
// (normalised: ".." drops a part); false when that fails.
bool appended(K_platformApi& platform, std::u16string* pathname, const char16_t* part) {
  U_array* text = new U_array(pathname->c_str());
  bool ok = K_pathname::appendPathnameComponent(platform, text, part) == Ok;
  if (ok) *pathname = text->stringBuffer();
  U_array::release(text);
  return ok;
}

const char16_t* const kMarkerCandidates[] = {u"", u"app.nw", u"Resources/app.nw", u"dev/davudevir2/app.nw"};

}  // namespace

void K_appFolders::newFolderPathname(K_platformApi& platform, U_val* out, U_symbol* folder,
                                     const char16_t* relativePathname) {
  U_val base;
  platform.folderPathname(&base, folder);
  char16_t* text = K_pathname::newPathnameInDirectory(platform, base.getWcsPermissive(), relativePathname);
  *out = text ? U_val::newText(text) : U_val();
  delete[] text;
}

int K_appFolders::findAppDirectory(K_platformApi& platform, char16_t* buffer, int capacity) {
  if (!buffer || capacity <= 0) return 1;
  std::u16string dir;
  if (!appended(platform, &dir, buffer)) return 1;
  for (;;) {
    for (const char16_t* candidate : kMarkerCandidates) {
      std::u16string found = dir;
      if (!appended(platform, &found, candidate)) continue;
      std::u16string marker = found;
      // The marker is a folder in installed copies and a file in the source tree.
      if (!appended(platform, &marker, u"k_sig") ||
          !(platform.isDirectory(marker.c_str()) || platform.fileExists(marker.c_str())))
        continue;
      // A directory that does not fit leaves the buffer as it was.
      if (found.size() + 1 > size_t(capacity)) return 1;
      std::char_traits<char16_t>::copy(buffer, found.c_str(), found.size() + 1);
      return Ok;
    }
    if (dir.empty()) return 1;
    std::u16string parent = dir;
    if (!appended(platform, &parent, u"..") || parent == dir) return 1;
    dir = parent;
  }
}

// The caches live in the per-user folder: the application folder may be
// read-only.
bool K_appFolders::checkTempFolders(K_platformApi& platform, U_val* outFailedFolder) {
  U::makeFolders(K_folders::userFolder().toStdString());
  for (const char16_t* folder : {u"temp", u"temp/asset_cache", u"temp/icon_cache"}) {
    U_val path = K_folders::inUserFolder(folder);
    platform.makeDirectory(path.getWcsPermissive());
    U_val test = K_folders::joined(path, u"test.txt");
    if (platform.writeBinaryFile(reinterpret_cast<const uint8_t*>("test"), 4, test.getWcsPermissive()) != Ok) {
      if (outFailedFolder) *outFailedFolder = path;
      return false;
    }
  }
  return true;
}

void K_appFolders::systemInfoAt(K_platformApi& platform, U_val* out) {
  U_val info;
  platform.systemInfo(&info);
  const U_mapSlot* slot = info.isMap() ? info.getMapZ()->findSlot(U_mapKey(S::computer_name.get())) : nullptr;
  *out = slot ? slot->value : U_val();
}
