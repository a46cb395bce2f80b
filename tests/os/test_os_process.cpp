// Starting programs and waiting for them: exit statuses, the time-out that
// kills and reaps a hung child, and descriptors that never leak into a child.
#include <catch.hpp>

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
