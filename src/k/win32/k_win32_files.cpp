// The desktop platform's file operations: existence, size and time queries,
// move, copy and delete, folder listings and memory maps, on POSIX calls.
#include "k/files/k_posix_files.h"
#include "k/win32/k_win32_platform.h"
#include "u/base/u_log.h"

std::shared_ptr<K_mmap> K_win32Platform::mmapFile(const char16_t* pathname, uint32_t length, bool readOnly) {
  return K_posix::mmapFile(pathname, length, readOnly);
}

bool K_win32Platform::isDirectory(const char16_t* pathname) { return K_posix::isDirectory(pathname); }

void K_win32Platform::listDirectory(U_val* out, const char16_t* pattern) { K_posix::listDirectory(out, pattern); }

bool K_win32Platform::fileExists(const char16_t* pathname) { return K_posix::fileExists(pathname); }

// Like the system call it stands for, a move never replaces an existing file.
int K_win32Platform::moveFile(const char16_t* from, const char16_t* to) { return K_posix::moveFileNoReplace(from, to); }

// Both ways of copying end in the same checked copy: reading through memory
// only mattered to a system whose own copy call kept attributes we did not
// want.
int K_win32Platform::copyFile(const char16_t* from, const char16_t* to, bool failIfExists, bool) {
  return K_posix::copyFile(from, to, failIfExists);
}

int K_win32Platform::deleteFile(const char16_t* pathname) { return K_posix::deleteFile(pathname); }

int K_win32Platform::fileSize(int32_t* out, const char16_t* pathname) { return K_posix::fileSize(out, pathname); }

int K_win32Platform::uncachedFileModTime(uint64_t* out, const char16_t* pathname) {
  if (K_posix::modTime(out, pathname) == Ok) return Ok;
  U_LOG(u"uncachedFileModTime() file not found: ~p", U_val(pathname ? pathname : u""));
  return 1;
}
