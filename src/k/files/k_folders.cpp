// The per-user folders, the platform's named folders, the search for the
// application folder and the start-up check of the temp folders.
#include "k/files/k_folders.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "k/platform/k_platform_api.h"
#include "os/os_files.h"
#include "os/os_ids.h"
#include "u/base/u_log.h"
#include "u/base/u_user_folder.h"
#include "u/text/u_string.h"
#include "u/u_built_app_folder.h"
#include "u/value/u_symbols.h"

namespace {

// Builds per-user pathnames by joining text onto userFolder, and finds the application folder by
// climbing until a folder holds k_sig. That climb exists twice: over UTF-8 paths from the
// executable's folder, with the compiled-in folder as second choice, and in findAppDirectory over
// UTF-16 pathnames through the platform's own services. Nothing is remembered between calls, so
// each one works its answer out again.
bool isSeparator(char16_t c) { return c == u'/' || c == u'\\'; }

// The part appended to the pathname through the platform's pathname services
// (normalised: ".." drops a part); false when that fails.
bool appended(K_platformApi& platform, std::u16string* pathname, const char16_t* part) {
  // The service edits a U_array in place, so the text passes through a temporary one, released on
  // success and failure alike; *pathname changes only on success.
  U_array* text = new U_array(pathname->c_str());
  bool ok = platform.appendPathnameComponent(text, part) == Ok;
  if (ok) *pathname = text->stringBuffer();
  U_array::release(text);
  return ok;
}

// Tried in this order at each level of findAppDirectory's climb; a match in a nearer folder wins
// over one higher up.
const char16_t* const kMarkerCandidates[] = {u"", u"app.nw", u"Resources/app.nw", u"dev/davudevir2/app.nw"};

}  // namespace

// ---- The per-user folders ----------------------------------------------------------

U_val K_folders::userFolder() { return U_val::newTextFromUtf8(U::userFolderPath().c_str()); }

std::string K_folders::programFolder() {
  std::string exe = Os::executablePath();
  size_t slash = exe.rfind('/');
  if (slash == std::string::npos) return std::string();
  // A program directly under the root, "/prog", has its slash at 0 and must give "/", since an
  // empty result means no folder and ends the search before it starts.
  return slash == 0 ? std::string("/") : exe.substr(0, slash);
}

namespace {

bool holdsMarker(const std::string& folder) {
  Os::FileInfo info;
  // The root is handled apart so that the path does not become "//k_sig". A file or a folder of
  // that name will do.
  return Os::stat(folder == "/" ? std::string("/k_sig") : folder + "/k_sig", &info) == 0;
}

}  // namespace

std::string K_folders::markedFolderAboveProgram() {
  for (std::string folder = programFolder(); !folder.empty();) {
    if (holdsMarker(folder)) return folder;
    // The root's parent comes out as "/" again, so without this break the loop would not end. From
    // "/opt/x" the folders tested are "/opt/x", "/opt" and "/".
    if (folder == "/") break;
    size_t slash = folder.rfind('/');
    folder = slash == 0 ? std::string("/") : folder.substr(0, slash);
  }
  return std::string();
}

std::string K_folders::builtAppFolder() {
  const std::string folder(U::kBuiltAppFolder);
  // The compiled-in path counts only while it holds the marker on this machine.
  return !folder.empty() && holdsMarker(folder) ? folder : std::string();
}

std::string K_folders::applicationFolder() {
  std::string folder = markedFolderAboveProgram();
  return folder.empty() ? builtAppFolder() : folder;
}

U_val K_folders::logsFolder() { return joined(userFolder(), u"corvel3d-files/logs"); }

U_val K_folders::inUserFolder(const char16_t* relativePathname) { return joined(userFolder(), relativePathname); }

int K_folders::makeUserFolders() { return U::makeFolders(logsFolder().toStdString()); }

U_val K_folders::sessionLogPathname(const char16_t* kind, const char16_t* sessionId, const char16_t* extension) {
  return joined(logsFolder(),
                U_val::newFormatted(u"~p.~p.~p", U_val(kind), U_val(sessionId), U_val(extension)).getWcsPermissive());
}

U_val K_folders::joined(const U_val& folder, const char16_t* name) {
  U_val out = U_val::newText(folder.getWcsPermissive());
  const char16_t* text = out.getWcsPermissive();
  size_t n = text ? std::char_traits<char16_t>::length(text) : 0;
  // An empty folder gets no separator, so a relative name stays relative: "" and "a" give "a",
  // while "/u" and "a" give "/u/a".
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
    // The folder is made before its name is handed out; the method returns no status, so a failure
    // panics.
    if (U::makeFolders(path.toStdString()) != Ok) U_PANIC(u"cannot make the per-user folder ~p", path);
    *out = path;
  } else {
    U_PANIC(u"unhandled folder_name ~p", U_val(folder));
  }
}

void K_platformApi::newFolderPathname(U_val* out, U_symbol* folder, const char16_t* relativePathname) {
  U_val base;
  folderPathname(&base, folder);
  char16_t* text = newPathnameInDirectory(base.getWcsPermissive(), relativePathname);
  *out = text ? U_val::newText(text) : U_val();
  // The block belongs to this method; deleting null does nothing.
  delete[] text;
}

int K_platformApi::findAppDirectory(char16_t* buffer, int capacity) {
  // The buffer carries the starting folder in and the found folder out, and keeps its old text on
  // failure. The capacity counts the terminator: a path of 10 units needs 11.
  if (!buffer || capacity <= 0) return 1;
  std::u16string dir;
  if (!appended(*this, &dir, buffer)) return 1;
  for (;;) {
    for (const char16_t* candidate : kMarkerCandidates) {
      std::u16string found = dir;
      if (!appended(*this, &found, candidate)) continue;
      std::u16string marker = found;
      // The marker is a folder in installed copies and a file in the source tree.
      if (!appended(*this, &marker, u"k_sig") || !(isDirectory(marker.c_str()) || fileExists(marker.c_str()))) continue;
      // A directory that does not fit leaves the buffer as it was.
      if (found.size() + 1 > size_t(capacity)) return 1;
      std::char_traits<char16_t>::copy(buffer, found.c_str(), found.size() + 1);
      return Ok;
    }
    if (dir.empty()) return 1;
    std::u16string parent = dir;
    // At the top, ".." either fails or leaves the path unchanged; the comparison stops the climb
    // there.
    if (!appended(*this, &parent, u"..") || parent == dir) return 1;
    dir = parent;
  }
}

// The caches live in the per-user folder: the application folder may be
// read-only.
bool K_platformApi::checkTempFolders() {
  U::makeFolders(K_folders::userFolder().toStdString());
  // The parent comes first, as the other two folders lie inside it.
  for (const char16_t* folder : {u"temp", u"temp/asset_cache", u"temp/icon_cache"}) {
    U_val path = K_folders::inUserFolder(folder);
    makeDirectory(path.getWcsPermissive());
    U_val test = K_folders::joined(path, u"test.txt");
    // Writing is the real test: it fails whether the folder could not be made or does not accept
    // files.
    if (writeBinaryFile(reinterpret_cast<const uint8_t*>("test"), 4, test.getWcsPermissive()) != Ok) return false;
  }
  return true;
}

void K_platformApi::systemInfoAt(U_val* out) {
  U_val info;
  systemInfo(&info);
  // The slot points into info's map, so its value is taken while info is still alive.
  const U_mapSlot* slot = info.isMap() ? info.getMapZ()->findSlot(U_mapKey(S::computer_name.get())) : nullptr;
  *out = slot ? slot->value : U_val();
}
