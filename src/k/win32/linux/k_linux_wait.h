// The run loop's one wait: a poll over the console, the wake-up event and
// (later) the display connection, with a time-out.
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
  bool wait(int inputFd, int timeoutMs);
  // Ends the current or the next wait early; safe from any thread.
  void wake();

 private:
  int eventFd_ = -1;
};
