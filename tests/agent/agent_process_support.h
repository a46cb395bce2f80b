// Running the built agent as the crash handler starts it, and waiting for it
// afterwards: the test makes itself a child subreaper, so that an agent whose
// parent (the watched program) ended becomes the test's child, and the test
// can wait for it and read its exit code. The watched program is reaped only
// after the agent has ended, so that it can never miss the process it is
// to watch (a zombie can still be watched). Also the form the agent posts,
// taken apart.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <catch.hpp>

#include "agent_test_support.h"

namespace agent_test {

// How long a program or an agent may take before the test gives up on it
// (and kills it): only a hang comes near it.
constexpr int kGiveUpSeconds = 60;

inline void becomeSubreaper() {
  static bool done = false;
  if (!done) REQUIRE(prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) == 0);
  done = true;
}

// The processes whose parent is this one.
inline std::set<int> ownChildren() {
  std::set<int> out;
  DIR* proc = opendir("/proc");
  REQUIRE(proc);
  int self = int(getpid());
  while (dirent* entry = readdir(proc)) {
    if (entry->d_name[0] < '1' || entry->d_name[0] > '9') continue;
    // A process that ends while its stat is read makes the read fail (ESRCH).
    std::string stat;
    try {
      stat = readBytes(std::string("/proc/") + entry->d_name + "/stat");
    } catch (const std::exception&) {
      continue;
    }
    size_t close = stat.rfind(')');
    if (close == std::string::npos) continue;
    int parent = 0;
    char state = 0;
    if (std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &parent) == 2 && parent == self)
      out.insert(std::atoi(entry->d_name));
  }
  closedir(proc);
  return out;
}

// Waits until the child has ended; with reap unset it stays a zombie. The
// status, or a failed test after the time limit (the child is killed).
inline int waitForEnd(int pid, bool reap) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kGiveUpSeconds);
  for (;;) {
    siginfo_t info{};
    int flags = WEXITED | WNOHANG | (reap ? 0 : WNOWAIT);
    if (waitid(P_PID, id_t(pid), &info, flags) == 0 && info.si_pid == pid) {
      return info.si_code == CLD_EXITED ? (info.si_status << 8) : info.si_status;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      int status = 0;
      waitpid(pid, &status, 0);
      FAIL("process " << pid << " did not end");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

struct Watched {
  int programPid = 0;
  int programStatus = 0;   // wait status of the program
  int agentPid = 0;        // 0 when it started none
  int agentStatus = 0;     // wait status of the agent
  std::string stderrText;  // what the program and the agent wrote there

  int agentExit() const { return WIFEXITED(agentStatus) ? WEXITSTATUS(agentStatus) : -1; }
};

// Runs body in a child process (its standard error into errFile, standard
// input from inFile or /dev/null, standard output to /dev/null); body ends
// the child (exec or _exit). Then waits for it and for the agent it started.
// onStarted, when given, runs in the test with the child's id before the
// wait.
inline Watched runWatched(const std::function<void()>& body, const fs::path& errFile,
                          const std::string& inFile = "/dev/null",
                          const std::function<void(int)>& onStarted = nullptr) {
  becomeSubreaper();
  std::set<int> before = ownChildren();
  pid_t pid = fork();
  REQUIRE(pid >= 0);
  if (pid == 0) {
    int in = open(inFile.c_str(), O_RDONLY);
    int out = open("/dev/null", O_WRONLY);
    int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0 || err < 0) _exit(126);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    body();
    _exit(125);
  }
  if (onStarted) onStarted(int(pid));
  Watched run;
  run.programPid = pid;
  run.programStatus = waitForEnd(pid, false);
  // An orphan is adopted before its parent's end can be waited for.
  for (int child : ownChildren()) {
    if (child != pid && !before.count(child)) run.agentPid = child;
  }
  if (run.agentPid) run.agentStatus = waitForEnd(run.agentPid, true);
  waitForEnd(pid, true);
  run.stderrText = readBytes(errFile);
  return run;
}

// The parts of a multipart form body, in order: name and content.
inline std::vector<std::pair<std::string, std::string>> formParts(const std::string& contentType,
                                                                  const std::string& body) {
  std::vector<std::pair<std::string, std::string>> parts;
  size_t at = contentType.find("boundary=");
  REQUIRE(at != std::string::npos);
  std::string boundary = "--" + contentType.substr(at + 9);
  size_t start = body.find(boundary);
  while (start != std::string::npos) {
    start += boundary.size();
    if (body.compare(start, 2, "--") == 0) break;
    size_t next = body.find("\r\n" + boundary, start);
    REQUIRE(next != std::string::npos);
    std::string part = body.substr(start + 2, next - start - 2);
    size_t headersEnd = part.find("\r\n\r\n");
    REQUIRE(headersEnd != std::string::npos);
    std::string headers = part.substr(0, headersEnd);
    size_t name = headers.find("name=\"");
    REQUIRE(name != std::string::npos);
    size_t nameEnd = headers.find('"', name + 6);
    parts.emplace_back(headers.substr(name + 6, nameEnd - name - 6), part.substr(headersEnd + 4));
    start = next + 2;
  }
  return parts;
}

}  // namespace agent_test
