// POSIX folder listing, deletion, memory maps and flock probes.
#include "k/files/k_posix_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "u/text/u_string.h"

namespace {

std::string utf8(const char16_t* text) { return text ? U_string::toUtf8String(text) : std::string(); }

class PosixMmap : public K_mmap {
 public:
  PosixMmap(void* data, size_t length) : data_(data), length_(length) {}
  ~PosixMmap() override { munmap(data_, length_); }
  void* data() override { return data_; }

 private:
  void* data_;
  size_t length_;
};

// The descriptor sized for the mapping, or -1.
int openForMapping(const std::string& path, uint32_t length, bool readOnly) {
  int fd = readOnly ? open(path.c_str(), O_RDONLY | O_CLOEXEC) : open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return -1;
  struct stat st;
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  // Touching a mapped page past the end of the file would raise SIGBUS.
  if (ok && st.st_size < off_t(length)) ok = !readOnly && ftruncate(fd, off_t(length)) == 0;
  if (!ok) {
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

bool K_posix::isDirectory(const char16_t* pathname) {
  struct stat st;
  return pathname && stat(utf8(pathname).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void K_posix::listDirectory(U_val* out, const char16_t* pattern) {
  if (!out) return;
  *out = U_val();
  std::string full = utf8(pattern);
  size_t slash = full.find_last_of('/');
  std::string folder = slash == std::string::npos ? "." : full.substr(0, slash ? slash : 1);
  std::string wildcard = slash == std::string::npos ? full : full.substr(slash + 1);
  DIR* dir = opendir(folder.c_str());
  if (!dir) return;
  std::vector<std::string> names;
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name != "." && name != ".." && fnmatch(wildcard.c_str(), name.c_str(), FNM_PERIOD) == 0) names.push_back(name);
  }
  closedir(dir);
  if (names.empty()) return;
  std::sort(names.begin(), names.end());
  U_array* list = new U_array();
  for (const std::string& name : names) list->setAtIndex(list->length(), U_val::newTextFromUtf8(name.c_str()));
  *out = U_val(false, list);
}

int K_posix::deleteFile(const char16_t* pathname) {
  return pathname && unlink(utf8(pathname).c_str()) == 0 ? Ok : 1;
}

bool K_posix::fileExists(const char16_t* pathname) {
  struct stat st;
  return pathname && stat(utf8(pathname).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

int K_posix::moveFileNoReplace(const char16_t* from, const char16_t* to) {
  if (!from || !to) return 1;
  return renameat2(AT_FDCWD, utf8(from).c_str(), AT_FDCWD, utf8(to).c_str(), RENAME_NOREPLACE) == 0 ? Ok : 1;
}

int K_posix::copyFile(const char16_t* from, const char16_t* to, bool failIfExists) {
  if (!from || !to) return 1;
  std::string source = utf8(from), target = utf8(to);
  int in = open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return 1;
  struct stat st;
  if (fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(in);
    return 1;
  }
  // Written beside the target and renamed over it, so that a failure half
  // way never leaves a truncated target.
  std::string temporary = target + ".copy~XXXXXX";
  std::vector<char> name(temporary.begin(), temporary.end());
  name.push_back(0);
  int out = mkostemp(name.data(), O_CLOEXEC);
  if (out < 0) {
    close(in);
    return 1;
  }
  bool ok = fchmod(out, st.st_mode & 07777) == 0;
  char buffer[65536];
  while (ok) {
    ssize_t n = read(in, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      ok = errno == EINTR;
      continue;
    }
    for (ssize_t done = 0; ok && done < n;) {
      ssize_t w = write(out, buffer + done, size_t(n - done));
      if (w < 0 && errno == EINTR) continue;
      ok = w > 0;
      if (ok) done += w;
    }
  }
  close(in);
  ok = ok && fsync(out) == 0;
  ok = close(out) == 0 && ok;
  if (ok) {
    int flags = failIfExists ? RENAME_NOREPLACE : 0;
    ok = renameat2(AT_FDCWD, name.data(), AT_FDCWD, target.c_str(), flags) == 0;
  }
  if (!ok) unlink(name.data());
  return ok ? Ok : 1;
}

int K_posix::fileSize(int32_t* out, const char16_t* pathname) {
  if (out) *out = 0;
  struct stat st;
  if (!pathname || stat(utf8(pathname).c_str(), &st) != 0 || S_ISDIR(st.st_mode) || st.st_size > INT32_MAX) return 1;
  if (out) *out = int32_t(st.st_size);
  return Ok;
}

int K_posix::modTime(uint64_t* out, const char16_t* pathname) {
  struct stat st;
  if (!pathname || stat(utf8(pathname).c_str(), &st) != 0 || st.st_mtim.tv_sec < -11644473600LL) return 1;
  const uint64_t secondsFrom1601To1970 = 11644473600ULL;
  if (out)
    *out = (uint64_t(st.st_mtim.tv_sec) + secondsFrom1601To1970) * 10000000ULL + uint64_t(st.st_mtim.tv_nsec) / 100;
  return Ok;
}

std::shared_ptr<K_mmap> K_posix::mmapFile(const char16_t* pathname, uint32_t length, bool readOnly) {
  if (!pathname || length == 0) return nullptr;
  int fd = openForMapping(utf8(pathname), length, readOnly);
  if (fd < 0) return nullptr;
  int protection = readOnly ? PROT_READ : PROT_READ | PROT_WRITE;
  void* data = mmap(nullptr, length, protection, MAP_SHARED, fd, 0);
  close(fd);
  if (data == MAP_FAILED) return nullptr;
  return std::make_shared<PosixMmap>(data, length);
}

int K_posix::openLocked(const char16_t* pathname) {
  if (!pathname) return -1;
  int fd = open(utf8(pathname).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

bool K_posix::isLockedElsewhere(const char16_t* pathname) {
  if (!pathname) return false;
  int fd = open(utf8(pathname).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool held = flock(fd, LOCK_EX | LOCK_NB) != 0;
  close(fd);
  return held;
}
