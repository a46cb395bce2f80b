// The per-user folders, the platform's named folders, the search for the
// application folder and the start-up check of the temp folders.
#include "k/k_folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "k/k_platform_api.h"
#include "u/u_log.h"
#include "u/u_string.h"
#include "u/u_symbols.h"

namespace {

std::string homeFolder() {
  const char* home = std::getenv("HOME");
  if (home && *home) return home;
  const passwd* entry = getpwuid(getuid());
  return entry && entry->pw_dir ? entry->pw_dir : "/tmp";
}

std::string userFolderUtf8() {
  const char* own = std::getenv("CORVEL3D_USER_DIR");
  if (own && *own) return own;
  // The base directory specification asks to ignore a relative value.
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data && data[0] == '/') return std::string(data) + "/corvel3d";
  return homeFolder() + "/.local/share/corvel3d";
}

// Every missing folder of the path, mode 0700; Ok when it is a folder after.
int makeFolders(const std::string& path) {
  for (size_t i = 1; i <= path.size(); ++i) {
    if (i < path.size() && path[i] != '/') continue;
    std::string prefix = path.substr(0, i);
    if (mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) return 1;
  }
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? Ok : 1;
}

bool isSeparator(char16_t c) { return c == u'/' || c == u'\\'; }

// The parts of a pathname between separators, as the pathname services
// split them (no empty first or last part for a leading or trailing one).
std::vector<std::u16string> splitPathname(const std::u16string& text) {
  std::vector<std::u16string> parts;
  size_t start = !text.empty() && isSeparator(text[0]) ? 1 : 0;
  while (start < text.size()) {
    size_t end = start;
    while (end < text.size() && !isSeparator(text[end])) ++end;
    parts.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// The part appended to the pathname, normalised (".." drops a part); false
// for an empty part or ".." above a drive.
bool appendNormalised(std::u16string* pathname, const std::u16string& part, char16_t separator, char16_t drive) {
  std::u16string copy = *pathname;
  if (!copy.empty() && isSeparator(copy.back())) copy.pop_back();
  // Appended to nothing, a leading separator is the root and stays.
  std::u16string rest = !copy.empty() && !part.empty() && isSeparator(part[0]) ? part.substr(1) : part;
  if (!copy.empty() && !rest.empty()) copy += separator;
  copy += rest;
  std::vector<std::u16string> kept;
  for (std::u16string p : splitPathname(copy)) {
    size_t a = p.find_first_not_of(u" \t\n"), b = p.find_last_not_of(u" \t\n");
    p = a == std::u16string::npos ? std::u16string() : p.substr(a, b - a + 1);
    if (p.empty()) return false;
    if (p == u".." && !kept.empty()) {
      if (kept.size() == 1 && kept[0].back() == drive) return false;
      kept.pop_back();
    } else {
      kept.push_back(p);
    }
  }
  std::u16string out;
  if (!kept.empty() && !copy.empty() && isSeparator(copy[0]) && kept[0].find(drive) == std::u16string::npos)
    out += separator;
  for (size_t i = 0; i < kept.size(); ++i) out += (i ? std::u16string(1, separator) : u"") + kept[i];
  *pathname = out;
  return true;
}

const char16_t* const kMarkerCandidates[] = {u"", u"app.nw", u"Resources/app.nw", u"dev/davudevir2/app.nw"};

}  // namespace

// ---- The per-user folders ----------------------------------------------------------

U_val K_folders::userFolder() { return U_val::newTextFromUtf8(userFolderUtf8().c_str()); }

U_val K_folders::logsFolder() { return joined(userFolder(), u"corvel3d-files/logs"); }

U_val K_folders::inUserFolder(const char16_t* relativePathname) { return joined(userFolder(), relativePathname); }

int K_folders::makeUserFolders() { return makeFolders(logsFolder().toStdString()); }

U_val K_folders::sessionLogPathname(const char16_t* kind, const char16_t* sessionId, const char16_t* extension) {
  return joined(logsFolder(), U_val::newFormatted(u"~p.~p.~p", U_val(kind), U_val(sessionId), U_val(extension))
                                  .getWcsPermissive());
}

U_val K_folders::joined(const U_val& folder, const char16_t* name) {
  U_val out = U_val::newText(folder.getWcsPermissive());
  const char16_t* text = out.getWcsPermissive();
  size_t n = text ? std::char_traits<char16_t>::length(text) : 0;
  if (n && !isSeparator(text[n - 1]) && name && name[0] && !isSeparator(name[0])) out.appendWcs(u"/");
  if (name) out.appendWcs(name);
  return out;
}

// ---- The platform's folders ------------------------------------------------------------

void K_platformApi::folderPathname(U_val* out, U_symbol* folder) {
  if (folder == S::appDir.get()) {
    *out = U_val::newText(appDirectoryPath());
  } else if (folder == S::appDataRoamingCorvel3d.get()) {
    U_val path = K_folders::userFolder();
    if (makeFolders(path.toStdString()) != Ok) U_PANIC(u"cannot make the per-user folder ~p", path);
    *out = path;
  } else {
    U_PANIC(u"unhandled folder_name ~p", U_val(folder));
  }
}

void K_platformApi::newFolderPathname(U_val* out, U_symbol* folder, const char16_t* relativePathname) {
  U_val base;
  folderPathname(&base, folder);
  std::u16string path = base.getWcsPermissive() ? base.getWcsPermissive() : u"";
  if (relativePathname && isSeparator(relativePathname[0])) path.clear();
  if (!appendNormalised(&path, relativePathname ? relativePathname : u"", pathSeparator(), driveSeparator())) {
    *out = U_val();
    return;
  }
  *out = U_val::newText(path.c_str());
}

int K_platformApi::findAppDirectory(char16_t* buffer, int capacity) {
  if (!buffer || capacity <= 0) return 1;
  std::u16string dir;
  if (!appendNormalised(&dir, buffer, pathSeparator(), driveSeparator())) return 1;
  for (;;) {
    for (const char16_t* candidate : kMarkerCandidates) {
      std::u16string found = dir;
      if (!appendNormalised(&found, candidate, pathSeparator(), driveSeparator())) continue;
      std::u16string marker = found;
      if (!appendNormalised(&marker, u"k_sig", pathSeparator(), driveSeparator()) || !isDirectory(marker.c_str()))
        continue;
      // A directory that does not fit leaves the buffer as it was.
      if (found.size() + 1 > size_t(capacity)) return 1;
      std::char_traits<char16_t>::copy(buffer, found.c_str(), found.size() + 1);
      return Ok;
    }
    if (dir.empty()) return 1;
    std::u16string parent = dir;
    if (!appendNormalised(&parent, u"..", pathSeparator(), driveSeparator()) || parent == dir) return 1;
    dir = parent;
  }
}

// The caches live in the per-user folder: the application folder may be
// read-only.
bool K_platformApi::checkTempFolders() {
  for (const char16_t* folder : {u"temp", u"temp/asset_cache", u"temp/icon_cache"}) {
    U_val path = K_folders::inUserFolder(folder);
    makeFolders(K_folders::userFolder().toStdString());
    makeDirectory(path.getWcsPermissive());
    U_val test = K_folders::joined(path, u"test.txt");
    if (writeBinaryFile(reinterpret_cast<const uint8_t*>("test"), 4, test.getWcsPermissive()) != Ok) return false;
  }
  return true;
}

void K_platformApi::systemInfoAt(U_val* out) {
  U_val info;
  systemInfo(&info);
  const U_mapSlot* slot = info.isMap() ? info.getMapZ()->findSlot(U_mapKey(S::computer_name.get())) : nullptr;
  *out = slot ? slot->value : U_val();
}
