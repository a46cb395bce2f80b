// Starting the bridge with posix_spawn (no shell sees the paths), waiting for
// it with a deadline, and reading and writing the exchange files.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "u/base/u_log.h"
#include "u/script/u_procbridge_support.h"

extern char** environ;

int U_procbridge::spawn(const std::string& program, const char* argv0, const std::string& requestPath, pid_t* pid) {
  std::string first(argv0);
  std::string second(requestPath);
  char* argv[] = {first.data(), second.data(), nullptr};
  return posix_spawn(pid, program.c_str(), nullptr, nullptr, argv, environ);
}

U_procbridge::Ended U_procbridge::waitFor(pid_t pid, double timeoutSeconds, int* exitCode, int* error) {
  double deadline = U::nowSeconds() + timeoutSeconds;
  for (;;) {
    int status = 0;
    pid_t got = waitpid(pid, &status, WNOHANG);
    if (got == pid) {
      *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      return Ended::Exited;
    }
    if (got < 0 && errno != EINTR) {
      *error = errno;
      return Ended::Failed;
    }
    if (U::nowSeconds() >= deadline) {
      kill(pid, SIGKILL);
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      return Ended::TimedOut;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

int U_procbridge::writeUtf16(int fd, const char16_t* units, size_t count) {
  std::string bytes;
  bytes.reserve(count * 2);
  for (size_t i = 0; i < count; ++i) {
    bytes.push_back(char(units[i] & 0xFF));
    bytes.push_back(char(units[i] >> 8));
  }
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return 1;
    done += size_t(n);
  }
  return 0;
}

int U_procbridge::readWholeFile(const std::string& path, std::string* bytes) {
  // A table answer is large, but a file beyond this is no answer at all.
  constexpr off_t kMaxAnswerBytes = off_t(1) << 30;
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 1;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxAnswerBytes) {
    close(fd);
    return 1;
  }
  bytes->clear();
  char buffer[65536];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 || off_t(bytes->size() + size_t(n)) > kMaxAnswerBytes) {
      close(fd);
      return 1;
    }
    if (n == 0) break;
    bytes->append(buffer, size_t(n));
  }
  close(fd);
  return 0;
}

std::u16string U_procbridge::unitsFromUtf16le(const std::string& bytes) {
  std::u16string units;
  units.reserve(bytes.size() / 2);
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    char16_t unit = char16_t(uint8_t(bytes[i]) | (uint8_t(bytes[i + 1]) << 8));
    if (unit == 0) break;
    units.push_back(unit);
  }
  return units;
}
