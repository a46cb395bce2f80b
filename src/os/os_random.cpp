// Random bytes on getrandom(2).
#include "os/os_random.h"

#include <sys/random.h>

#include <cerrno>

// A request above 256 bytes may be answered in part; a signal may cut one.
int Os::randomBytes(void* buffer, size_t length) {
  char* at = static_cast<char*>(buffer);
  while (length > 0) {
    ssize_t n = ::getrandom(at, length, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 ? errno : EIO;
    at += n;
    length -= size_t(n);
  }
  return 0;
}
