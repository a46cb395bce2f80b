// Memory maps on mmap(2).
#include "os/os_mmap.h"

#include <fcntl.h>
#include <malloc.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string>

namespace {

// The descriptor sized for the mapping: 0, or the error number.
int openForMapping(const std::string& path, size_t length, bool readOnly, int* fd) {
  *fd =
      readOnly ? ::open(path.c_str(), O_RDONLY | O_CLOEXEC) : ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (*fd < 0) return errno;
  struct stat st;
  int error = ::fstat(*fd, &st) == 0 ? 0 : errno;
  if (!error && !S_ISREG(st.st_mode)) error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
  if (!error && st.st_size < off_t(length))
    error = readOnly ? EINVAL : (::ftruncate(*fd, off_t(length)) == 0 ? 0 : errno);
  if (error) {
    ::close(*fd);
    *fd = -1;
  }
  return error;
}

size_t wholePages(size_t bytes) {
  size_t page = size_t(::sysconf(_SC_PAGESIZE));
  return (bytes + page - 1) / page * page;
}

}  // namespace

Os::Mapping::~Mapping() { ::munmap(data_, length_); }

std::unique_ptr<Os::Mapping> Os::mapFile(const std::string& path, size_t length, bool readOnly, int* error) {
  int ignored = 0;
  int& status = error ? *error : ignored;
  status = 0;
  if (length == 0) {
    status = EINVAL;
    return nullptr;
  }
  int fd = -1;
  if ((status = openForMapping(path, length, readOnly, &fd)) != 0) return nullptr;
  int protection = readOnly ? PROT_READ : PROT_READ | PROT_WRITE;
  void* data = ::mmap(nullptr, length, protection, MAP_SHARED, fd, 0);
  if (data == MAP_FAILED) status = errno;
  ::close(fd);
  if (data == MAP_FAILED) return nullptr;
  return std::make_unique<Mapping>(data, length);
}

void* Os::mapAnonymous(size_t bytes, bool adviseHugePages) {
  if (bytes == 0 || bytes > SIZE_MAX / 2 - kAnonymousAlignment) return nullptr;
  size_t length = wholePages(bytes);
  // Map enough to hold an aligned run of the length, then give back the
  // parts before and after it.
  size_t reserved = length + kAnonymousAlignment;
  void* data = ::mmap(nullptr, reserved, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (data == MAP_FAILED) return nullptr;
  auto start = reinterpret_cast<uintptr_t>(data);
  uintptr_t aligned = (start + kAnonymousAlignment - 1) & ~uintptr_t(kAnonymousAlignment - 1);
  if (aligned > start) ::munmap(data, aligned - start);
  uintptr_t end = start + reserved;
  if (end > aligned + length) ::munmap(reinterpret_cast<void*>(aligned + length), end - aligned - length);
  auto* memory = reinterpret_cast<void*>(aligned);
  if (adviseHugePages) (void)::madvise(memory, length, MADV_HUGEPAGE);
  return memory;
}

void Os::unmapAnonymous(void* data, size_t bytes) {
  if (data && bytes) ::munmap(data, wholePages(bytes));
}

uint64_t Os::physicalMemoryBytes() {
  long pages = ::sysconf(_SC_PHYS_PAGES), page = ::sysconf(_SC_PAGESIZE);
  return pages > 0 && page > 0 ? uint64_t(pages) * uint64_t(page) : 0;
}

namespace {

uint64_t mappedBytes() {
  // The first number of statm is the mapped size in pages.
  uint64_t pages = 0;
  int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    char text[64] = {};
    ssize_t n = ::read(fd, text, sizeof text - 1);
    for (ssize_t i = 0; i < n && text[i] >= '0' && text[i] <= '9'; ++i) pages = pages * 10 + uint64_t(text[i] - '0');
    ::close(fd);
  }
  return pages * uint64_t(::sysconf(_SC_PAGESIZE));
}

}  // namespace

int Os::limitAddressSpaceRoom(uint64_t bytes) {
  struct rlimit limit {};
  if (::getrlimit(RLIMIT_AS, &limit) != 0) return errno;
  limit.rlim_cur = rlim_t(mappedBytes() + bytes);
  return ::setrlimit(RLIMIT_AS, &limit) == 0 ? 0 : errno;
}

namespace {

// The whole text of a small file of /proc or /sys; empty when it cannot be
// read.
std::string smallFile(const char* path) {
  std::string text;
  int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return text;
  char buffer[4096];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, size_t(n));
  ::close(fd);
  return text;
}

// The decimal number at the start of the text (after blanks); false when
// there is none ("max" of a control group without a limit).
bool leadingNumber(const std::string& text, size_t at, uint64_t* out) {
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
  if (at >= text.size() || text[at] < '0' || text[at] > '9') return false;
  uint64_t value = 0;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) value = value * 10 + uint64_t(text[at] - '0');
  *out = value;
  return true;
}

uint64_t kernelAvailableBytes() {
  const std::string info = smallFile("/proc/meminfo");
  const size_t at = info.find("MemAvailable:");
  uint64_t kb = 0;
  if (at == std::string::npos || !leadingNumber(info, at + 13, &kb)) return UINT64_MAX;
  return kb * 1024;
}

// Under control groups of version 2 with memory limits (a systemd scope
// with MemoryMax, a container), the least room any group above the process
// leaves: its limit less what it uses.
uint64_t groupRoomBytes() {
  const std::string self = smallFile("/proc/self/cgroup");
  // The version 2 line is "0::/path".
  const size_t at = self.find("0::");
  if (at == std::string::npos) return UINT64_MAX;
  const size_t end = self.find('\n', at);
  std::string group = self.substr(at + 3, end == std::string::npos ? end : end - at - 3);
  uint64_t room = UINT64_MAX;
  for (;;) {
    const std::string folder = "/sys/fs/cgroup" + group;
    uint64_t limit = 0, used = 0;
    if (leadingNumber(smallFile((folder + "/memory.max").c_str()), 0, &limit) &&
        leadingNumber(smallFile((folder + "/memory.current").c_str()), 0, &used))
      room = std::min(room, used < limit ? limit - used : 0);
    const size_t cut = group.find_last_of('/');
    if (cut == std::string::npos || group.size() <= 1) break;
    group = cut == 0 ? "/" : group.substr(0, cut);
    if (group == "/") break;
  }
  return room;
}

}  // namespace

void Os::releaseFreeHeapMemory() { ::malloc_trim(0); }

void Os::keepLargeBlocksOutOfTheHeap() { ::mallopt(M_MMAP_THRESHOLD, 1 << 20); }

uint64_t Os::availableMemoryBytes() {
  uint64_t room = kernelAvailableBytes();
  room = std::min(room, groupRoomBytes());
  return std::min(room, addressSpaceRoomBytes());
}

uint64_t Os::addressSpaceRoomBytes() {
  struct rlimit limit {};
  if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return UINT64_MAX;
  uint64_t mapped = mappedBytes();
  return mapped < limit.rlim_cur ? uint64_t(limit.rlim_cur) - mapped : 0;
}
