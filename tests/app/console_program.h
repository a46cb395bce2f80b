// Runs the console program (corvel3d-console console) as a child process on
// a given standard input, as people pipe commands into it, and hands back
// what it wrote and how it ended. A crash shows as a status that is not a
// normal exit; a run that does not end is killed after a generous limit.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <catch.hpp>

struct ConsoleRun {
  std::string out;  // standard output: the prompts and results
  std::string err;  // standard error: the log lines
  int status = 0;
  bool exitedCleanly() const { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }
};

// The built console program: beside the test program or in a folder above it.
inline std::string consoleProgram() {
  char buffer[4096];
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  std::string dir = n > 0 ? std::string(buffer, size_t(n)) : std::string();
  while (dir.find('/') != std::string::npos) {
    dir = dir.substr(0, dir.rfind('/'));
    std::string candidate = dir + "/corvel3d-console";
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "corvel3d-console";
}

inline std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A scratch file name in the test's per-user folder (or the temporary folder).
inline std::string consoleScratch(const char* name) {
  const char* base = getenv("CORVEL3D_USER_DIR");
  std::string dir = base && *base ? base : "/tmp";
  return dir + "/" + std::to_string(getpid()) + "-" + name;
}

// Starts the console on the input file (or, with an empty path, on the
// descriptor inputFd); answers the child's id. Session events go to a
// loopback port where nothing listens. A limit of the address space, when
// given, makes the machine's memory run out early.
inline pid_t startConsole(const std::string& inputPath, const std::string& outPath, const std::string& errPath,
                          int inputFd = -1, rlim_t addressSpaceBytes = 0) {
  std::string program = consoleProgram();
  std::fflush(nullptr);
  pid_t pid = fork();
  REQUIRE(pid >= 0);
  if (pid == 0) {
    int in = inputPath.empty() ? inputFd : open(inputPath.c_str(), O_RDONLY);
    int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0 || err < 0) _exit(125);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    setenv("CORVEL3D_API_BASE", "http://127.0.0.1:9", 1);
    if (addressSpaceBytes) {
      const struct rlimit limit = {addressSpaceBytes, addressSpaceBytes};
      if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(124);
    }
    execl(program.c_str(), program.c_str(), "console", static_cast<char*>(nullptr));
    _exit(126);
  }
  return pid;
}

// Runs the console on the input to its end. A run still going after
// limitSeconds is killed (and then shows as killed, never as a pass).
inline ConsoleRun runConsole(const std::string& input, int limitSeconds = 600, rlim_t addressSpaceBytes = 0) {
  std::string inputPath = consoleScratch("console.in");
  std::string outPath = consoleScratch("console.out");
  std::string errPath = consoleScratch("console.err");
  {
    std::ofstream file(inputPath, std::ios::binary);
    file << input;
  }
  pid_t pid = startConsole(inputPath, outPath, errPath, -1, addressSpaceBytes);
  ConsoleRun run;
  for (int waited = 0;; waited += 20) {
    pid_t done = waitpid(pid, &run.status, WNOHANG);
    if (done == pid) break;
    if (waited >= limitSeconds * 1000) {
      kill(pid, SIGKILL);
      waitpid(pid, &run.status, 0);
      break;
    }
    usleep(20 * 1000);
  }
  run.out = slurp(outPath);
  run.err = slurp(errPath);
  unlink(inputPath.c_str());
  unlink(outPath.c_str());
  unlink(errPath.c_str());
  return run;
}
