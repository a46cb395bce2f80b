// The run loop's one wait: a poll over the console, the file watch, the
// display connection and the wake-up event, with a time-out.
#pragma once

class K_linuxWaiter {
 public:
  K_linuxWaiter();
  ~K_linuxWaiter();
  K_linuxWaiter(const K_linuxWaiter&) = delete;
  K_linuxWaiter& operator=(const K_linuxWaiter&) = delete;

  // Waits until the input descriptor (ignored when negative) is readable,
  // wake() was called, or the time-out (milliseconds, at least 0) passed.
  // True when the input descriptor is readable.
  bool wait(int inputFd, int timeoutMs) { return wait(inputFd, -1, timeoutMs); }
  // The same, also ending when the notification descriptor (the file watch;
  // ignored when negative) is readable: the caller drains it.
  bool wait(int inputFd, int notificationFd, int timeoutMs) { return wait(inputFd, notificationFd, -1, timeoutMs); }
  // The same, also ending when the display connection (ignored when
  // negative) has something to read.
  bool wait(int inputFd, int notificationFd, int displayFd, int timeoutMs);
  // Ends the current or the next wait early; safe from any thread.
  void wake();

 private:
  int eventFd_ = -1;
};
