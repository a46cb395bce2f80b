// Starting programs and waiting for them: exit statuses, the time-out that
// kills and reaps a hung child, and descriptors that never leak into a child.
#include <catch.hpp>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "os/os_files.h"
#include "os/os_io.h"
#include "os/os_process.h"
#include "os_test_support.h"

namespace {

// Runs sh -c script and waits up to a minute: the exit code, or -1.
int shellExit(const std::string& script) {
  int pid = 0;
  if (Os::spawn("/bin/sh", {"sh", "-c", script}, false, &pid) != 0) return -1;
  int code = -1, error = 0;
  return Os::waitFor(pid, 60.0, &code, &error) == Os::Ended::Exited ? code : -1;
}

}  // namespace

TEST_CASE("waitFor reports how a child ended", "[os][process]") {
  struct Case {
    const char* script;
    int exitCode;
  };
  const Case cases[] = {
      {"exit 0", 0},
      {"exit 7", 7},
      {"kill -TERM $$", 128 + 15},
      {"kill -KILL $$", 128 + 9},
  };
  for (const Case& c : cases) {
    INFO(c.script);
    CHECK(shellExit(c.script) == c.exitCode);
  }
}

TEST_CASE("A child that outlives its time-out is killed and reaped", "[os][process]") {
  int pid = 0;
  REQUIRE(Os::spawn("sleep", {"sleep", "600"}, true, &pid) == 0);
  int code = -1, error = 0;
  CHECK(Os::waitFor(pid, 0.1, &code, &error) == Os::Ended::TimedOut);
  // Reaped: no zombie is left for anyone to wait for.
  int status = 0;
  errno = 0;
  CHECK(waitpid(pid, &status, WNOHANG) == -1);
  CHECK(errno == ECHILD);
}

TEST_CASE("Waiting for what is no child fails with the error number", "[os][process]") {
  int code = -1, error = 0;
  CHECK(Os::waitFor(1, 1.0, &code, &error) == Os::Ended::Failed);
  CHECK(error == ECHILD);
}

TEST_CASE("Starting fails with the error number for bad programs", "[os][process]") {
  OsScratch scratch;
  int pid = -5;
  CHECK(Os::spawn("", {"x"}, true, &pid) == EINVAL);
  CHECK(Os::spawn("true", {}, true, &pid) == EINVAL);
  CHECK(Os::spawn("corvel-no-such-program-here", {"x"}, true, &pid) == ENOENT);
  // Without the search a bare name is a path in the working directory.
  CHECK(Os::spawn(scratch.path("missing"), {"missing"}, false, &pid) == ENOENT);
  CHECK(pid == -5);
}

TEST_CASE("Descriptors the os layer opens are not inherited by a child", "[os][process]") {
  OsScratch scratch;
  writeText(scratch.path("f"), "x");
  int own = -1;
  REQUIRE(Os::openRead(scratch.path("f"), &own) == 0);
  // dup() gives a copy without the close-on-exec flag: the control case.
  int inherited = dup(own);
  REQUIRE(inherited >= 0);
  auto visibleInChild = [](int fd) { return shellExit("[ -e /proc/$$/fd/" + std::to_string(fd) + " ]") == 0; };
  CHECK(visibleInChild(inherited));
  CHECK_FALSE(visibleInChild(own));
  int temporary = -1;
  std::string pattern = scratch.path("t-XXXXXX");
  REQUIRE(Os::makeTemporaryFile(&pattern, 0, &temporary) == 0);
  CHECK_FALSE(visibleInChild(temporary));
  Os::closeFd(temporary);
  Os::closeFd(inherited);
  Os::closeFd(own);
}

TEST_CASE("A process watch tells the end of its own process", "[os][process]") {
  // A child that waits for a byte on a pipe: it ends only when told to.
  int toChild[2];
  REQUIRE(pipe(toChild) == 0);
  pid_t pid = fork();
  REQUIRE(pid >= 0);
  if (pid == 0) {
    close(toChild[1]);
    char byte = 0;
    _exit(read(toChild[0], &byte, 1) == 1 ? 7 : 8);
  }
  close(toChild[0]);
  int watch = -1;
  REQUIRE(Os::openProcessWatch(int(pid), &watch) == 0);
  CHECK(watch >= 0);
  REQUIRE(write(toChild[1], "x", 1) == 1);
  close(toChild[1]);
  // Returns once the child has ended, before it is reaped: a zombie has
  // ended.
  CHECK(Os::waitProcessEnd(watch) == 0);
  siginfo_t info{};
  REQUIRE(waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0);
  CHECK(info.si_pid == pid);
  // A second wait on an ended process returns at once, as well.
  CHECK(Os::waitProcessEnd(watch) == 0);
  // The watch of a zombie can still be opened.
  int second = -1;
  CHECK(Os::openProcessWatch(int(pid), &second) == 0);
  if (second >= 0) Os::closeFd(second);
  int status = 0;
  REQUIRE(waitpid(pid, &status, 0) == pid);
  CHECK(WEXITSTATUS(status) == 7);
  Os::closeFd(watch);
}

TEST_CASE("A process watch of no process fails with the error number", "[os][process]") {
  int fd = -1;
  CHECK(Os::openProcessWatch(0, &fd) == EINVAL);
  CHECK(Os::openProcessWatch(-5, &fd) == EINVAL);
  // Reaped: the id names nothing any more.
  pid_t pid = fork();
  if (pid == 0) _exit(0);
  int status = 0;
  waitpid(pid, &status, 0);
  int gone = Os::openProcessWatch(int(pid), &fd);
  // 0 only when the system gave the id to a new process meanwhile.
  CHECK((gone == ESRCH || gone == 0));
  if (gone == 0) Os::closeFd(fd);
  CHECK(Os::waitProcessEnd(-1) == EBADF);
}

TEST_CASE("A program run to its end hands back its output and exit status", "[os][process]") {
  std::string output = "old";
  int exitCode = -1;
  REQUIRE(Os::runCollectingOutput({"sh", "-c", "printf 'a b\\n'; echo err >&2; exit 3"}, 1024, &output, &exitCode) ==
          0);
  CHECK(output == "a b\n");
  CHECK(exitCode == 3);
  // What is beyond the limit is read and dropped: the program still ends.
  REQUIRE(Os::runCollectingOutput({"sh", "-c", "head -c 100000 /dev/zero | tr '\\0' x"}, 10, &output, &exitCode) == 0);
  CHECK(output == "xxxxxxxxxx");
  CHECK(exitCode == 0);
  CHECK(Os::runCollectingOutput({"corvel-no-such-program-here"}, 10, &output, &exitCode) == ENOENT);
  CHECK(Os::runCollectingOutput({}, 10, &output, &exitCode) == EINVAL);
}
