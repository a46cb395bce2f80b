// Child processes on posix_spawn and waitpid.
#include "os/os_process.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

// Starts children with this process's environment and collects their ends, so that none is left a
// zombie. A child from spawn() still has to be reaped once, through waitFor or reapInBackground,
// while runCollectingOutput starts, drains and reaps its own. Processes that are not children are
// followed through a pidfd: openProcessWatch makes it and waitProcessEnd blocks on it. Failures
// come back as error numbers.
extern char** environ;

namespace {

void reap(pid_t pid) {
  int status = 0;
  // Only a signal repeats the wait; another error, such as ECHILD for a child already reaped, ends
  // it.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
}

}  // namespace

int Os::spawn(const std::string& program, const std::vector<std::string>& argv, bool searchPath, int* pid) {
  if (program.empty() || argv.empty()) return EINVAL;
  std::vector<char*> args;
  // The pointers borrow the strings of argv, which outlive the call; the list must end with a
  // null.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t child = 0;
  int error = searchPath ? ::posix_spawnp(&child, program.c_str(), nullptr, nullptr, args.data(), environ)
                         : ::posix_spawn(&child, program.c_str(), nullptr, nullptr, args.data(), environ);
  if (error == 0) *pid = int(child);
  return error;
}

int Os::runCollectingOutput(const std::vector<std::string>& argv, size_t maxOutput, std::string* output,
                            int* exitCode) {
  if (argv.empty() || argv[0].empty() || !output || !exitCode) return EINVAL;
  int fds[2];
  // Close-on-exec keeps both pipe ends out of the new program; the copy that dup2 makes as
  // descriptor 1 does not carry the flag.
  if (::pipe2(fds, O_CLOEXEC) != 0) return errno;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t child = 0;
  int error = ::posix_spawnp(&child, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  if (error != 0) {
    ::close(fds[0]);
    return error;
  }
  output->clear();
  char buffer[4096];
  // End of file comes only when no write end is open, which is why the parent closed its own copy
  // above. The wait for the child follows the drain: a child blocked on a full pipe would never
  // exit.
  for (;;) {
    ssize_t n = ::read(fds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    // With maxOutput 5000 and two reads of 4096 bytes, the first is kept whole, the second gives
    // 904, and later ones add nothing but still empty the pipe.
    size_t room = maxOutput > output->size() ? maxOutput - output->size() : 0;
    output->append(buffer, std::min(room, size_t(n)));
  }
  ::close(fds[0]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return errno;
  }
  *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return 0;
}

// Polls rather than blocking in waitpid: a blocked wait could not notice the
// deadline.
Os::Ended Os::waitFor(int pid, double timeoutSeconds, int* exitCode, int* error) {
  using Clock = std::chrono::steady_clock;
  Clock::time_point deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
                                                  timeoutSeconds > 0 ? timeoutSeconds : 0));
  // The child is asked before the clock, so one that has already ended counts as Exited even with
  // a time-out of 0.
  for (;;) {
    int status = 0;
    pid_t got = ::waitpid(pid_t(pid), &status, WNOHANG);
    if (got == pid_t(pid)) {
      *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      return Ended::Exited;
    }
    if (got < 0 && errno != EINTR) {
      *error = errno;
      return Ended::Failed;
    }
    if (Clock::now() >= deadline) {
      ::kill(pid_t(pid), SIGKILL);
      // Until this wait the id cannot pass to another process, so the kill above hits the child or
      // its zombie.
      reap(pid_t(pid));
      return Ended::TimedOut;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

void Os::reapInBackground(int pid) {
  // This thread takes the exit status, so nothing else may wait for the same child.
  std::thread([pid] { reap(pid_t(pid)); }).detach();
}

bool Os::processIsRunning(int pid) {
  // kill() takes 0 and negative ids as process groups.
  if (pid <= 0) return false;
  return ::kill(pid_t(pid), 0) == 0 || errno != ESRCH;
}

int Os::openProcessWatch(int pid, int* fd) {
  if (pid <= 0) return EINVAL;
  // The system call itself: the C library's header for it has no C linkage
  // for C++ here.
  int handle = int(::syscall(SYS_pidfd_open, pid_t(pid), 0u));
  if (handle < 0) return errno;
  *fd = handle;
  return 0;
}

int Os::waitProcessEnd(int fd) {
  // poll skips a negative descriptor, and would then wait for ever.
  if (fd < 0) return EBADF;
  // A pidfd is readable once its process has ended; it never becomes
  // readable for another reason, so one ready poll is the end.
  pollfd watch{fd, POLLIN, 0};
  for (;;) {
    int ready = ::poll(&watch, 1, -1);
    if (ready > 0) return (watch.revents & POLLIN) ? 0 : (watch.revents & POLLNVAL) ? EBADF : EIO;
    if (ready < 0 && errno != EINTR) return errno;
  }
}

void Os::exitNow(int status) { ::_exit(status); }

int Os::tracerProcessId() {
  std::FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return 0;
  char line[256];
  int tracer = 0;
  while (std::fgets(line, sizeof line, f)) {
    if (std::strncmp(line, "TracerPid:", 10) == 0) {
      tracer = std::atoi(line + 10);
      break;
    }
  }
  std::fclose(f);
  return tracer;
}

void Os::stopIfTraced() {
  // Without a tracer, SIGTRAP would by default end the process.
  if (tracerProcessId() != 0) ::raise(SIGTRAP);
}
