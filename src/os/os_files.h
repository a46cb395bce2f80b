// Files and folders by UTF-8 pathname: state, opening, creating, renaming,
// flushing, listing and removing. Every descriptor opened here carries
// O_CLOEXEC, so a program started later (a bridge, the desktop's handler)
// never inherits one; a file that must not replace another is renamed with
// RENAME_NOREPLACE, so that the check and the rename are one step and no
// other process can slip a file in between.
//
// Status results: 0, or the system's error number (see os_io.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Os {

struct FileInfo {
  bool isFolder = false;
  bool isRegular = false;
  int64_t size = 0;
  // The last write, from 1970 in UTC.
  int64_t modifiedSeconds = 0;
  int32_t modifiedNanoseconds = 0;
  // The permission bits (07777).
  unsigned mode = 0;
};

// What the pathname names, following symbolic links (stat), or the link
// itself (lstat).
int stat(const std::string& path, FileInfo* out);
int lstat(const std::string& path, FileInfo* out);
int fstat(int fd, FileInfo* out);

// A descriptor for reading.
int openRead(const std::string& path, int* fd);
// A new file for writing, with the permission bits (less the umask); EEXIST
// when the name is taken, whatever it names: a symbolic link there is neither
// followed nor replaced, so a name taken from outside cannot aim the write
// at another file.
int createNew(const std::string& path, unsigned mode, int* fd);
// The file for writing, made with the permission bits or emptied when it
// exists. Takes a plain text and allocates nothing: safe in a signal handler.
int createOrTruncate(const char* path, unsigned mode, int* fd);
// A new file under the pattern, whose six X's before the last suffixLength
// bytes become a unique part (mode 0600); the pattern then holds the name.
int makeTemporaryFile(std::string* pattern, size_t suffixLength, int* fd);
// A new folder (mode 0700) under the pattern, which ends in six X's.
int makeTemporaryFolder(std::string* pattern);
int setMode(int fd, unsigned mode);

// Flushes the file's data and state to the disk.
int syncFile(int fd);
int syncPath(const std::string& path);
// Flushes the folder's entries, so that a rename in it survives a crash; a
// file system that cannot flush a folder counts as done (the rename itself is
// still whole).
int syncFolder(const std::string& path);

// Replaces an existing target.
int rename(const std::string& from, const std::string& to);
// EEXIST when the target exists; never replaces it.
int renameNoReplace(const std::string& from, const std::string& to);
// A file or a link, never a folder.
int removeFile(const std::string& path);
// Everything under the folder and the folder; links are removed, not
// followed.
int removeTree(const std::string& path);

// One level; 0 also when a folder of that name is already there.
int makeFolder(const std::string& path, unsigned mode);
// The folder and its missing parents; ENOTDIR when a file is in the way.
int makeFolders(const std::string& path, unsigned mode);
// The names in the folder, without "." and "..", sorted bytewise.
int listFolder(const std::string& path, std::vector<std::string>* names);
// Shell wildcard matching (* ? [...]) of a single name; a leading '.' must be
// matched by a '.' in the pattern.
bool wildcardMatches(const std::string& pattern, const std::string& name);

// The whole regular file: EISDIR for a folder, EINVAL for another kind,
// EFBIG past limit bytes.
int readWholeFile(const std::string& path, std::string* out, size_t limit);
// Copies the bytes and permission bits through a temporary file beside the
// target that is flushed and then renamed over it (or, unless replace, next
// to it with RENAME_NOREPLACE): a failed copy leaves no partial target.
int copyFile(const std::string& from, const std::string& to, bool replace);

}  // namespace Os
