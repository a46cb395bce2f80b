// File services for the platforms that run on Linux, on the os layer: folder
// tests and listings, deletion, memory maps and the advisory lock that marks
// a file as held by a live process. Pathnames are UTF-16 and cross to the
// system as UTF-8.
#pragma once

#include <memory>

#include "k/platform/k_platform_api.h"

namespace K_posix {

bool isDirectory(const char16_t* pathname);
// The names (without folder) in "folder/pattern" that match the wildcard
// pattern, sorted; undefined when none match or the folder cannot be read.
void listDirectory(U_val* out, const char16_t* pattern);
int deleteFile(const char16_t* pathname);
// A file that is not a folder.
bool fileExists(const char16_t* pathname);
// Renames, refusing to replace an existing target: Ok or 1.
int moveFileNoReplace(const char16_t* from, const char16_t* to);
// Copies the bytes (and the permission bits) to a new or, unless
// failIfExists, replaced target; a failed copy leaves no partial target.
int copyFile(const char16_t* from, const char16_t* to, bool failIfExists);
// The size, 1 (and 0) when missing or over 2 GiB.
int fileSize(int32_t* out, const char16_t* pathname);
// The last-write time in 100-nanosecond units since 1601, the unit the
// modification-time cache and stored show files keep.
int modTime(uint64_t* out, const char16_t* pathname);
// Maps length bytes of the file, made (mode 0600) when missing and extended
// when shorter; empty on failure.
std::shared_ptr<K_mmap> mmapFile(const char16_t* pathname, uint32_t length, bool readOnly);
// Opens the file and takes an exclusive flock on it, which stays while the
// descriptor is open: -1 when it cannot.
int openLocked(const char16_t* pathname);
// True when another open descriptor (of this or another process) holds a
// flock on the file.
bool isLockedElsewhere(const char16_t* pathname);

}  // namespace K_posix
