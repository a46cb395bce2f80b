// The per-user folders and the folders of the running program.
#include "k/platform/k_folders.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "os/os_files.h"
#include "os/os_ids.h"
#include "u/base/u_log.h"
#include "u/base/u_user_folder.h"
#include "u/text/u_string.h"
#include "u/u_built_app_folder.h"
#include "u/value/u_symbols.h"

namespace {

// Builds the per-user pathnames by joining names onto the user folder, and finds the application
// folder by climbing from the executable until a folder holds k_sig, with the build's folder as
// fallback. Nothing is cached here, so each call looks again. In the std::string functions an
// empty result means not found.
bool isSeparator(char16_t c) { return c == u'/' || c == u'\\'; }

}  // namespace

// ---- The per-user folders ----------------------------------------------------------

U_val K_folders::userFolder() { return U_val::newTextFromUtf8(U::userFolderPath().c_str()); }

std::string K_folders::programFolder() {
  std::string exe = Os::executablePath();
  size_t slash = exe.rfind('/');
  if (slash == std::string::npos) return std::string();
  // A program directly in the root has its slash at 0, where substr would give an empty text, read
  // as unknown.
  return slash == 0 ? std::string("/") : exe.substr(0, slash);
}

namespace {

bool holdsMarker(const std::string& folder) {
  Os::FileInfo info;
  return Os::stat(folder == "/" ? std::string("/k_sig") : folder + "/k_sig", &info) == 0;
}

}  // namespace

std::string K_folders::markedFolderAboveProgram() {
  // For /a/b/prog this tests /a/b, then /a, then /.
  for (std::string folder = programFolder(); !folder.empty();) {
    if (holdsMarker(folder)) return folder;
    // The root is its own parent here, so without this break the climb would never end.
    if (folder == "/") break;
    size_t slash = folder.rfind('/');
    folder = slash == 0 ? std::string("/") : folder.substr(0, slash);
  }
  return std::string();
}

std::string K_folders::builtAppFolder() {
  const std::string folder(U::kBuiltAppFolder);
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
  // "logs" and "x" give "logs/x". An empty folder gets no separator, which would turn a relative
  // name into one from the root; separators already on both sides both stay.
  if (n && !isSeparator(text[n - 1]) && name && name[0] && !isSeparator(name[0])) out.appendWcs(u"/");
  if (name) out.appendWcs(name);
  return out;
}
