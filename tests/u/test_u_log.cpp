// Assertions and log lines.
#include <catch.hpp>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>

#include "u/u_log.h"

namespace {

// Runs fn in a child process and returns what it wrote to standard error and
// how it ended.
struct ChildResult {
  std::string err;
  int status;
};

template <class F>
ChildResult runInChild(F fn) {
  int fds[2];
  REQUIRE(pipe(fds) == 0);
  pid_t pid = fork();
  REQUIRE(pid >= 0);
  if (pid == 0) {
    close(fds[0]);
    dup2(fds[1], 2);
    fn();
    _exit(0);
  }
  close(fds[1]);
  std::string err;
  char buf[4096];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof buf)) > 0) err.append(buf, size_t(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return {err, status};
}

}  // namespace

TEST_CASE("a failed U_VERIFY logs U_PANIC and the message, then aborts", "[u_log]") {
  ChildResult r = runInChild([] {
    signal(SIGABRT, SIG_DFL);
    U_VERIFY(false);
  });
  REQUIRE(WIFSIGNALED(r.status));
  CHECK(WTERMSIG(r.status) == SIGABRT);
  size_t panicAt = r.err.find("U_PANIC");
  size_t msgAt = r.err.find("BAD U_VERIFY: false\nPut breakpoint in U::triggerAssert().\n");
  REQUIRE(panicAt != std::string::npos);
  REQUIRE(msgAt != std::string::npos);
  CHECK(panicAt < msgAt);
}

TEST_CASE("asserting getters stop the program on another kind", "[u_log]") {
  struct Case {
    const char* check;
    void (*fn)();
  } cases[] = {
      {"BAD U_VERIFY: isInt()", [] { (void)U_val(1.5).getIntZ(); }},
      {"BAD U_VERIFY: isMap()", [] { (void)U_val(3).getMapZ(); }},
      {"BAD U_VERIFY: isArray()", [] { (void)U_val().getArrayZ(); }},
      {"BAD U_VERIFY: Ok == intStrict(&result)", [] { (void)U_val(2.0).intStrictZ(); }},
  };
  for (const Case& c : cases) {
    ChildResult r = runInChild(c.fn);
    INFO(c.check);
    CHECK(WIFSIGNALED(r.status));
    CHECK(r.err.find(c.check) != std::string::npos);
  }
}

TEST_CASE("log line prefix", "[u_log]") {
  struct Case {
    const char* file;
    int line;
    int thread;
    int64_t ms;
    const char* expected;
  } cases[] = {
      {"abcdefghij", 188, 4242, 65432, "[ 4242]   65.432               abcdefghij[  188]"},
      {"123456789012345678901234567890", 7, 1, 5, "[    1]    0.005 789012345678901234567890[    7]"},
      {"f.cpp", 12345, 99999, 1234567, "[99999] 1234.567                    f.cpp[12345]"},
  };
  for (const Case& c : cases) {
    U_logLine line;
    line.file_ = c.file;
    line.line_ = c.line;
    line.threadId_ = c.thread;
    line.milliseconds_ = c.ms;
    char buf[128];
    line.formatPrefix(buf, sizeof buf);
    CHECK(std::string(buf) == c.expected);
  }
}

TEST_CASE("log sink receives the line in four pieces and a retirement notice", "[u_log]") {
  std::string first, second;
  U::setLogSink([&](const char* b, int n) { first.append(b, size_t(n)); });
  U_LOG(u"apple ", 3, u" pie");
  CHECK(first.size() > 3);
  CHECK(first.substr(first.size() - 13) == " apple 3 pie\n");
  first.clear();
  U::setLogSink([&](const char* b, int n) { second.append(b, size_t(n)); });
  CHECK(first == "\nU::setLogSink() called, this sink is being retired\n");
  CHECK(first.size() == 52);
  U_LOG(U_val(u"x"));
  CHECK(second.substr(second.size() - 3) == " x\n");
  U::setLogSink(U_logSink());
}
