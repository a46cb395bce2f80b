// Saving without risk: the steps of K_safeSave, replacing a finished file
// over its target, and writing bytes safely. A save never deletes the only
// copy of the user's file: the old one stays in place until the new one is
// complete on the disk and takes its name in a single rename.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "k/files/k_file.h"
#include "k/platform/k_platform_api.h"
#include "k/files/k_safe_save.h"
#include "u/base/u_log.h"
#include "u/text/u_string.h"

namespace {

int closeChecked(int fd, int status) {
  if (close(fd) != 0) status = 1;
  return status;
}

int writeAll(int fd, const uint8_t* bytes, size_t length) {
  while (length > 0) {
    ssize_t n = write(fd, bytes, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return 1;
    bytes += n;
    length -= size_t(n);
  }
  return Ok;
}

std::string parentFolder(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Some file systems cannot flush a folder; the rename itself is still whole.
int syncFolder(const std::string& folder) {
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return 1;
  int status = fsync(fd) == 0 || errno == EINVAL || errno == EROFS ? Ok : 1;
  return closeChecked(fd, status);
}

// Reads the whole file; for moves between file systems.
int readAll(const std::string& path, std::vector<uint8_t>* out) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 1;
  uint8_t buffer[65536];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return closeChecked(fd, 1);
    if (n == 0) break;
    out->insert(out->end(), buffer, buffer + n);
  }
  return closeChecked(fd, Ok);
}

}  // namespace

namespace K_safeSave {

std::string systemPathname(K_platformApi* platform, const char16_t* pathname) {
  char16_t* resolved = platform->newAbsolutePathname(pathname);
  std::string out = U_string::toUtf8String(resolved);
  delete[] resolved;
  return out;
}

std::string temporaryPathname(K_platformApi* platform, const char16_t* destination) {
  char16_t* temporary = K_file::newTemporaryPathname(platform, destination);
  std::string out = systemPathname(platform, temporary);
  delete[] temporary;
  return out;
}

bool exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

int prepareTemporary(const std::string& temporary, const std::string& target) {
  if (!exists(temporary)) return Ok;
  if (!exists(target)) {
    if (moveNoReplace(temporary, target) != Ok) return 1;
    U_LOG(u"restored ~p from an interrupted save", U_val::newTextFromUtf8(target.c_str()));
    return Ok;
  }
  return unlink(temporary.c_str()) == 0 ? Ok : 1;
}

int writeNewFile(const std::string& path, const uint8_t* bytes, size_t length, unsigned mode) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  if (fd < 0) return 1;
  int status = writeAll(fd, bytes, length);
  if (status == Ok && fsync(fd) != 0) status = 1;
  status = closeChecked(fd, status);
  if (status != Ok) unlink(path.c_str());
  return status;
}

int syncFile(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 1;
  return closeChecked(fd, fsync(fd) == 0 ? Ok : 1);
}

int commit(const std::string& from, const std::string& to) {
  if (rename(from.c_str(), to.c_str()) != 0) return 1;
  return syncFolder(parentFolder(to));
}

int moveNoReplace(const std::string& from, const std::string& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) return 1;
  return syncFolder(parentFolder(to));
}

unsigned modeFor(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? unsigned(st.st_mode & 07777) : 0666u;
}

}  // namespace K_safeSave

char16_t* K_file::newTemporaryPathname(K_platformApi* platform, const char16_t* destination) {
  if (!platform || !destination) return nullptr;
  const char16_t* ext = platform->knownExtension(destination);
  std::u16string name = ext ? std::u16string(destination, size_t(ext - 1 - destination)) : destination;
  name += u"_tmp~";
  if (ext) name += std::u16string(u".") + ext;
  return U_string::newWcsFromWchars(name.data(), name.size());
}

int K_file::writeFileSafely(K_platformApi* platform, const uint8_t* bytes, uint32_t length,
                            const char16_t* destination) {
  if (!platform || !destination || !destination[0] || (!bytes && length)) return 1;
  std::string target = K_safeSave::systemPathname(platform, destination);
  std::string temporary = K_safeSave::temporaryPathname(platform, destination);
  if (K_safeSave::prepareTemporary(temporary, target) != Ok) return 1;
  if (K_safeSave::writeNewFile(temporary, bytes, length, K_safeSave::modeFor(target)) != Ok) return 1;
  if (K_safeSave::commit(temporary, target) != Ok) {
    unlink(temporary.c_str());
    return 1;
  }
  return Ok;
}

// The finished file is flushed and renamed over the destination; across file
// systems it is copied to the temporary name beside the destination first.
int K_platformApi::replaceFileSafely(const char16_t* newPath, const char16_t* destination) {
  if (!newPath || !destination || !destination[0]) return 1;
  std::string source = K_safeSave::systemPathname(this, newPath);
  std::string target = K_safeSave::systemPathname(this, destination);
  std::string temporary = K_safeSave::temporaryPathname(this, destination);
  if (source == target || K_safeSave::syncFile(source) != Ok) return 1;
  if (K_safeSave::prepareTemporary(temporary, target) != Ok) return 1;
  if (rename(source.c_str(), target.c_str()) == 0) return syncFolder(parentFolder(target));
  if (errno != EXDEV) return 1;
  std::vector<uint8_t> bytes;
  if (readAll(source, &bytes) != Ok) return 1;
  if (K_safeSave::writeNewFile(temporary, bytes.data(), bytes.size(), K_safeSave::modeFor(target)) != Ok) return 1;
  if (K_safeSave::commit(temporary, target) != Ok) {
    unlink(temporary.c_str());
    return 1;
  }
  // The destination holds the new file; a leftover source is only a copy.
  if (unlink(source.c_str()) != 0)
    U_LOG(u"replaceFileSafely: could not remove ~p", U_val::newTextFromUtf8(source.c_str()));
  return Ok;
}
