// Handing a file, folder or web address to the desktop's handler program.
// The program is started from an argument vector (Os::spawn), never
// through a shell, so no character of a name or address is interpreted.
// The desktop platform's openFileWithDefaultApp, openFolder and openUrl use
// these.
#pragma once

#include <string>
#include <vector>

namespace K_desktopOpen {

// True for an http, https or file address (scheme in any letter case) with
// no control character; http and https need "//" after the colon.
bool isOpenableUrl(const char16_t* address);

// Starts the program found on PATH with the arguments (argv[0] included).
// Ok and the child's id, or 1 when it could not be started.
int spawnProgram(const std::vector<std::string>& argv, int* outPid);

// As spawnProgram, collecting the child's exit in the background.
int spawnDetached(const std::vector<std::string>& argv);

// Opens the target (an absolute pathname, or an address isOpenableUrl
// accepts) with the given handler program (xdg-open on the desktop). 1 for
// an empty target, one that starts with '-', or one that fails to start.
int openWith(const char* handler, const char16_t* target);

}  // namespace K_desktopOpen
