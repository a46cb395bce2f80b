// POSIX named semaphores, the events one process sets and another, knowing
// only the name, opens and waits for. A name is "/" and one path component
// (the system keeps them as files "sem.<name>" in /dev/shm); it lives until
// it is unlinked, an open handle keeps its semaphore alive after that.
// Semaphores are made with mode 0600: only this user's processes may open
// them.
#pragma once

#include <string>
#include <vector>

namespace Os {

class NamedSemaphore {
 public:
  NamedSemaphore() = default;
  NamedSemaphore(const NamedSemaphore&) = delete;
  NamedSemaphore& operator=(const NamedSemaphore&) = delete;
  NamedSemaphore(NamedSemaphore&& other) noexcept;
  NamedSemaphore& operator=(NamedSemaphore&& other) noexcept;
  // Closes the handle; the name stays.
  ~NamedSemaphore();

  // Opens the semaphore of the name, made with the count 0 when create is
  // set and it does not exist: 0, or the error number (ENOENT for a missing
  // one without create, EINVAL for a name that is not "/" and a component).
  int open(const std::string& name, bool create);
  bool isOpen() const { return handle_ != nullptr; }
  void close();

  // Adds one to the count (async-signal-safe): 0 or the error number.
  int post();
  // Takes one from the count when it is above 0, without waiting.
  bool tryWait();
  // Takes one, waiting at most that many milliseconds (on the monotonic
  // clock, never ended early by a signal): false when the time ran out.
  bool timedWait(int milliseconds);
  // The count now, -1 when closed.
  int value() const;

 private:
  void* handle_ = nullptr;
};

// Removes the name (handles open elsewhere keep working): 0 or the error
// number.
int unlinkNamedSemaphore(const std::string& name);
// The names ("/" included) of the semaphores that exist now, unordered.
std::vector<std::string> namedSemaphores();
// Seconds since the semaphore of the name was made or last written (its file's
// modification time), -1 when there is none.
double namedSemaphoreAgeSeconds(const std::string& name);

}  // namespace Os
