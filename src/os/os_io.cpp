// The EINTR-safe loops: the only read() and write() loops of the program
// outside the console and the run loop's wake-up descriptor.
#include "os/os_io.h"

#include <unistd.h>

#include <cerrno>

int Os::readSome(int fd, void* buffer, size_t capacity, size_t* got) {
  *got = 0;
  for (;;) {
    ssize_t n = ::read(fd, buffer, capacity);
    if (n >= 0) {
      *got = size_t(n);
      return 0;
    }
    if (errno != EINTR) return errno;
  }
}

int Os::writeAll(int fd, const void* bytes, size_t length) {
  const char* at = static_cast<const char*>(bytes);
  while (length > 0) {
    ssize_t n = ::write(fd, at, length);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return EIO;
    at += n;
    length -= size_t(n);
  }
  return 0;
}

int Os::readToEnd(int fd, std::string* out, size_t limit) {
  char buffer[65536];
  size_t start = out->size();
  for (;;) {
    size_t got = 0;
    if (int error = readSome(fd, buffer, sizeof buffer, &got)) return error;
    if (got == 0) return 0;
    if (out->size() - start + got > limit) return EFBIG;
    out->append(buffer, got);
  }
}

int Os::closeFd(int fd) { return ::close(fd) == 0 ? 0 : errno; }
