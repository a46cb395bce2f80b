// The run loop's wait.
#include "k/win32/linux/k_linux_wait.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

// If eventfd fails, eventFd_ is negative: wait() then polls without it and wake() does nothing.
K_linuxWaiter::K_linuxWaiter() : eventFd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

K_linuxWaiter::~K_linuxWaiter() {
  if (eventFd_ >= 0) close(eventFd_);
}

bool K_linuxWaiter::wait(int inputFd, int notificationFd, int displayFd, int timeoutMs) {
  pollfd fds[4];
  nfds_t n = 0;
  int inputSlot = -1;
  if (inputFd >= 0) {
    inputSlot = static_cast<int>(n);
    fds[n++] = pollfd{inputFd, POLLIN, 0};
  }
  if (notificationFd >= 0) fds[n++] = pollfd{notificationFd, POLLIN, 0};
  if (displayFd >= 0) fds[n++] = pollfd{displayFd, POLLIN, 0};
  int wakeSlot = -1;
  if (eventFd_ >= 0) {
    wakeSlot = static_cast<int>(n);
    fds[n++] = pollfd{eventFd_, POLLIN, 0};
  }
  // poll would take a negative time-out as endless, so it becomes 0. A time-out and a failed poll,
  // including one interrupted by a signal, both give false.
  if (poll(fds, n, timeoutMs < 0 ? 0 : timeoutMs) <= 0) return false;
  if (wakeSlot >= 0 && (fds[wakeSlot].revents & POLLIN)) {
    uint64_t count = 0;
    // Reading resets the counter, so several wakes end one wait; left unread, it would make every
    // later poll return at once.
    ssize_t ignored = read(eventFd_, &count, sizeof count);
    (void)ignored;
  }
  // End of input and errors count as readable: the reader then sees them.
  return inputSlot >= 0 && (fds[inputSlot].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
}

void K_linuxWaiter::wake() {
  if (eventFd_ < 0) return;
  uint64_t one = 1;
  ssize_t ignored = write(eventFd_, &one, sizeof one);
  (void)ignored;
}
