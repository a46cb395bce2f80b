// K_folders: where this user's files live. The per-user folder is
// $CORVEL3D_USER_DIR, else $XDG_DATA_HOME/corvel3d, else
// ~/.local/share/corvel3d; the logs are in its corvel3d-files/logs, and
// settings.db and session.db beside corvel3d-files. Texts are new values.
#pragma once

#include <string>

#include "u/value/u_val.h"

namespace K_folders {

U_val userFolder();
U_val logsFolder();
// The relative pathname inside the per-user folder.
U_val inUserFolder(const char16_t* relativePathname);
// Makes the per-user folder, corvel3d-files and logs (only the owner may
// enter them); Ok when all three exist afterwards.
int makeUserFolders();
// In the logs folder: kind, ".", session id, ".", extension. The session log
// is "log" and "txt", the crash log "crashlog" and "txt".
U_val sessionLogPathname(const char16_t* kind, const char16_t* sessionId, const char16_t* extension);
// The folder followed by a separator and the name.
U_val joined(const U_val& folder, const char16_t* name);
// The folder of the running program (UTF-8, no trailing separator); empty
// when the system cannot say.
std::string programFolder();
// The nearest folder above the running program that holds k_sig (a file or
// a folder), as a UTF-8 path; empty when there is none.
std::string markedFolderAboveProgram();
// The source tree's application folder that the build named, when it still
// holds k_sig; empty otherwise. A build folder outside the tree has no marked
// folder above it, and finds the tree's files through this one.
std::string builtAppFolder();
// The application folder: the marked folder above the program, else the one
// the build named; empty when neither is found. Self-tests find their data
// files through it without a platform.
std::string applicationFolder();

}  // namespace K_folders
