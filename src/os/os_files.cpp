// Files and folders on the POSIX calls. The one place that turns -1 and errno
// into the error numbers the rest of the program sees.
#include "os/os_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <ftw.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "os/os_io.h"

namespace {

// Wraps the POSIX file calls so that each failure comes back as an error number, read from errno
// before another call can change it. The three stat variants share one conversion into FileInfo,
// and the larger operations are built from the small ones here and from the descriptor loops of
// os_io. Functions that open a descriptor for their own use close it on success and failure alike,
// while the opening functions hand it to the caller.
int errorOf(int result) { return result == 0 ? 0 : errno; }

void fill(const struct stat& st, Os::FileInfo* out) {
  out->isFolder = S_ISDIR(st.st_mode);
  out->isRegular = S_ISREG(st.st_mode);
  out->size = int64_t(st.st_size);
  out->modifiedSeconds = int64_t(st.st_mtim.tv_sec);
  out->modifiedNanoseconds = int32_t(st.st_mtim.tv_nsec);
  // Drops the file type bits: 0100644 becomes 0644, which setMode can take as it is.
  out->mode = unsigned(st.st_mode & 07777);
}

// remove() unlinks files and links and calls rmdir on folders, so one callback serves both. A
// nonzero result stops the walk.
int removeEntry(const char* path, const struct stat*, int, struct FTW*) { return ::remove(path); }

}  // namespace

int Os::stat(const std::string& path, FileInfo* out) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return errno;
  fill(st, out);
  return 0;
}

int Os::lstat(const std::string& path, FileInfo* out) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return errno;
  fill(st, out);
  return 0;
}

int Os::fstat(int fd, FileInfo* out) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return errno;
  fill(st, out);
  return 0;
}

int Os::openRead(const std::string& path, int* fd) {
  *fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  return *fd < 0 ? errno : 0;
}

int Os::createNew(const std::string& path, unsigned mode, int* fd) {
  *fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode_t(mode));
  return *fd < 0 ? errno : 0;
}

int Os::createOrTruncate(const char* path, unsigned mode, int* fd) {
  *fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode_t(mode));
  return *fd < 0 ? errno : 0;
}

// The unique characters are written into the string's own buffer, so its length stays the same.
// For "aXXXXXX.png" suffixLength is 4.
int Os::makeTemporaryFile(std::string* pattern, size_t suffixLength, int* fd) {
  *fd = mkostemps(pattern->data(), int(suffixLength), O_CLOEXEC);
  return *fd < 0 ? errno : 0;
}

int Os::makeTemporaryFolder(std::string* pattern) { return mkdtemp(pattern->data()) ? 0 : errno; }

int Os::setMode(int fd, unsigned mode) { return errorOf(::fchmod(fd, mode_t(mode))); }

int Os::syncFile(int fd) { return errorOf(::fsync(fd)); }

int Os::syncPath(const std::string& path) {
  int fd = -1;
  if (int error = openRead(path, &fd)) return error;
  int error = syncFile(fd);
  int closed = closeFd(fd);
  // The descriptor is closed in either case, and a flush error outranks a close error.
  return error ? error : closed;
}

int Os::syncFolder(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  int error = errorOf(::fsync(fd));
  if (error == EINVAL || error == EROFS) error = 0;
  int closed = closeFd(fd);
  return error ? error : closed;
}

int Os::rename(const std::string& from, const std::string& to) { return errorOf(::rename(from.c_str(), to.c_str())); }

int Os::renameNoReplace(const std::string& from, const std::string& to) {
  return errorOf(::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE));
}

int Os::removeFile(const std::string& path) { return errorOf(::unlink(path.c_str())); }

int Os::removeTree(const std::string& path) {
  // FTW_DEPTH visits a folder after its contents, since rmdir needs it empty. A failure part way
  // leaves the rest of the tree in place.
  return ::nftw(path.c_str(), removeEntry, 8, FTW_DEPTH | FTW_PHYS) == 0 ? 0 : (errno ? errno : EIO);
}

int Os::makeFolder(const std::string& path, unsigned mode) {
  if (::mkdir(path.c_str(), mode_t(mode)) == 0) return 0;
  int error = errno;
  FileInfo info;
  // The error was saved because stat may overwrite errno. A link to a folder also counts as a
  // folder here.
  return error == EEXIST && stat(path, &info) == 0 && info.isFolder ? 0 : error;
}

int Os::makeFolders(const std::string& path, unsigned mode) {
  if (path.empty()) return ENOENT;
  // A parent that is a file shows in the last step, whose name then cannot
  // be a folder either.
  for (size_t at = path.find('/', 1);; at = path.find('/', at + 1)) {
    std::string prefix = path.substr(0, at);
    // For "/a//b" the prefixes are "/a", "/a/" and "/a//b"; the one ending in a slash is skipped
    // as already made.
    if (!prefix.empty() && prefix.back() != '/' && ::mkdir(prefix.c_str(), mode_t(mode)) != 0 && errno != EEXIST)
      return errno;
    if (at == std::string::npos) break;
  }
  FileInfo info;
  if (int error = stat(path, &info)) return error;
  return info.isFolder ? 0 : ENOTDIR;
}

int Os::listFolder(const std::string& path, std::vector<std::string>* names) {
  DIR* dir = ::opendir(path.c_str());
  if (!dir) return errno;
  names->clear();
  while (dirent* entry = ::readdir(dir)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names->push_back(name);
  }
  ::closedir(dir);
  std::sort(names->begin(), names->end());
  return 0;
}

bool Os::wildcardMatches(const std::string& pattern, const std::string& name) {
  // Without FNM_PATHNAME a '*' would match a slash too, hence single names only. "*.txt" matches
  // "a.txt" but not ".txt".
  return ::fnmatch(pattern.c_str(), name.c_str(), FNM_PERIOD) == 0;
}

int Os::readWholeFile(const std::string& path, std::string* out, size_t limit) {
  int fd = -1;
  if (int error = openRead(path, &fd)) return error;
  FileInfo info;
  int error = fstat(fd, &info);
  if (!error && !info.isRegular) error = info.isFolder ? EISDIR : EINVAL;
  // Refuses early, with out untouched. readToEnd checks the limit again, because a file can grow
  // or report size 0, as those in /proc do.
  if (!error && uint64_t(info.size) > limit) error = EFBIG;
  if (!error) {
    out->clear();
    error = readToEnd(fd, out, limit);
  }
  closeFd(fd);
  return error;
}

int Os::copyFile(const std::string& from, const std::string& to, bool replace) {
  int in = -1;
  if (int error = openRead(from, &in)) return error;
  FileInfo info;
  int error = fstat(in, &info);
  if (!error && !info.isRegular) error = info.isFolder ? EISDIR : EINVAL;
  // Beside the target, because rename cannot cross file systems.
  std::string temporary = to + ".copy~XXXXXX";
  int out = -1;
  if (!error) error = makeTemporaryFile(&temporary, 0, &out);
  if (error) {
    closeFd(in);
    return error;
  }
  // Replaces the temporary file's 0600, unaffected by the umask. Even a mode of 0444 does not stop
  // the writes below, as the descriptor is already open.
  error = setMode(out, info.mode);
  char buffer[65536];
  while (!error) {
    size_t got = 0;
    error = readSome(in, buffer, sizeof buffer, &got);
    if (error || got == 0) break;
    error = writeAll(out, buffer, got);
  }
  closeFd(in);
  // Flushed before the rename, so that after a crash the target's name does not stand for data
  // that never reached the disk.
  if (!error) error = syncFile(out);
  int closed = closeFd(out);
  if (!error) error = closed;
  if (!error) error = replace ? rename(temporary, to) : renameNoReplace(temporary, to);
  // After a failed rename, such as EEXIST without replace, the temporary file still exists and is
  // removed here.
  if (error) removeFile(temporary);
  return error;
}
