// Pausing the calling thread.
#include "k/win32/linux/k_linux_time.h"

#include <cerrno>
#include <ctime>

void K_linux::sleepMilliseconds(int milliseconds) {
  if (milliseconds <= 0) return;
  timespec left{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000L};
  // nanosleep writes the unslept remainder back into left, so a retry after a signal never starts
  // over.
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {}
}
