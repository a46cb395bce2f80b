// The steps of saving without risk, on operating-system pathnames (UTF-8):
// a new file is written in full beside its target and flushed to the disk,
// then renamed over the target in one step, so a failure at any point leaves
// the user's previous file as it was. Every step answers Ok or 1.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class K_platformApi;

namespace K_safeSave {

// The pathname resolved against the platform's current directory, as UTF-8.
std::string systemPathname(K_platformApi* platform, const char16_t* pathname);
// The temporary name beside the destination ("show.vey" -> "show_tmp~.vey").
std::string temporaryPathname(K_platformApi* platform, const char16_t* destination);

bool exists(const std::string& path);
// Readies the temporary name. A temporary file without its target is the
// last good copy an interrupted save left: it goes back to the target's
// name. One beside an existing target is stale and goes.
int prepareTemporary(const std::string& temporary, const std::string& target);
// Creates the file (it must not exist), writes every byte and flushes it;
// removes what it wrote on failure.
int writeNewFile(const std::string& path, const uint8_t* bytes, size_t length, unsigned mode);
// Flushes an existing file's contents to the disk.
int syncFile(const std::string& path);
// Renames from over to in one step and flushes the folder entry.
int commit(const std::string& from, const std::string& to);
// Renames only when nothing has the target name.
int moveNoReplace(const std::string& from, const std::string& to);
// The permission bits of an existing file, else those of a new one.
unsigned modeFor(const std::string& path);

// Moves the finished file (pathnames resolved against the platform's current
// directory) over the destination in one step after flushing it to the
// disk; 1 with both files as they were on failure.
int replaceFileSafely(K_platformApi* platform, const char16_t* newPath, const char16_t* destination);

}  // namespace K_safeSave
