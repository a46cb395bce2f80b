// Named semaphores: made by one handle, found by name by another, counted,
// waited for with a limit, listed and removed; and whether a process runs.
#include <catch.hpp>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

#include "os/os_named_semaphore.h"
#include "os/os_process.h"

namespace {

// The process id keeps test runs going on at the same time from meeting under one name. The
// result, such as "/os_test_count-1234", has its only slash in front, as open() demands.
std::string uniqueName(const char* word) { return std::string("/os_test_") + word + "-" + std::to_string(getpid()); }

bool listed(const std::string& name) {
  std::vector<std::string> names = Os::namedSemaphores();
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

TEST_CASE("A named semaphore is shared by name and counted", "[os][semaphore]") {
  const std::string name = uniqueName("count");
  // A semaphore outlives its process, so one left under a reused process id would make the ENOENT
  // check below fail.
  Os::unlinkNamedSemaphore(name);
  Os::NamedSemaphore missing;
  CHECK(missing.open(name, false) == ENOENT);
  CHECK_FALSE(missing.isOpen());
  // -1 tells a closed handle from an open one whose count is 0.
  CHECK(missing.value() == -1);
  CHECK(missing.post() != 0);
  CHECK_FALSE(missing.tryWait());

  Os::NamedSemaphore maker;
  REQUIRE(maker.open(name, true) == 0);
  CHECK(maker.value() == 0);
  CHECK(listed(name));
  Os::NamedSemaphore other;
  REQUIRE(other.open(name, false) == 0);
  CHECK(maker.post() == 0);
  CHECK(other.value() == 1);
  CHECK(other.tryWait());
  // The single post was taken through the other handle, so the count both share is back at 0.
  CHECK_FALSE(maker.tryWait());
  // A moved handle keeps the semaphore; the moved-from one is closed.
  Os::NamedSemaphore moved(std::move(other));
  CHECK_FALSE(other.isOpen());
  CHECK(moved.post() == 0);
  CHECK(maker.value() == 1);
  // Unlinked, the name is gone but open handles keep working.
  CHECK(Os::unlinkNamedSemaphore(name) == 0);
  CHECK_FALSE(listed(name));
  CHECK(moved.tryWait());
  CHECK(Os::unlinkNamedSemaphore(name) == ENOENT);
}

TEST_CASE("A named semaphore's mode keeps it to this user", "[os][semaphore]") {
  const std::string name = uniqueName("mode");
  Os::NamedSemaphore made;
  REQUIRE(made.open(name, true) == 0);
  struct stat info = {};
  // The C library on Linux keeps a semaphore named "/x" as the file /dev/shm/sem.x, hence the
  // dropped slash.
  REQUIRE(stat(("/dev/shm/sem." + name.substr(1)).c_str(), &info) == 0);
  CHECK((info.st_mode & 0777) == 0600);
  Os::unlinkNamedSemaphore(name);
}

TEST_CASE("Names that are not one component are refused", "[os][semaphore]") {
  Os::NamedSemaphore event;
  for (const char* bad : {"", "/", "noslash", "/a/b"}) {
    INFO(bad);
    CHECK(event.open(bad, true) == EINVAL);
    CHECK(Os::unlinkNamedSemaphore(bad) == EINVAL);
  }
}

TEST_CASE("A wait on a named semaphore ends when it is posted or the time is up", "[os][semaphore]") {
  const std::string name = uniqueName("wait");
  Os::NamedSemaphore event;
  REQUIRE(event.open(name, true) == 0);
  // Unlinked at once, so that a failing check below leaves no name behind; the open handle is
  // enough for the waits.
  Os::unlinkNamedSemaphore(name);
  CHECK_FALSE(event.timedWait(0));
  CHECK_FALSE(event.timedWait(20));
  // The delay lets the wait below begin first. A post that came earlier would be counted, so the
  // test passes in either order.
  std::thread poster([&event] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    event.post();
  });
  // Generous: only a wait that missed the post would take this long.
  CHECK(event.timedWait(30000));
  poster.join();
  CHECK(event.value() == 0);
}

TEST_CASE("processIsRunning tells live processes from gone ones", "[os][process]") {
  CHECK(Os::processIsRunning(getpid()));
  // Process 1 usually belongs to root: it must count as running even where this user may not
  // signal it.
  CHECK(Os::processIsRunning(1));
  // To kill(), 0 and negative numbers mean process groups, so they must not pass for a live
  // process.
  CHECK_FALSE(Os::processIsRunning(0));
  CHECK_FALSE(Os::processIsRunning(-5));
  pid_t child = fork();
  // _exit skips the exit handlers and buffered output that the child copied from the test program.
  if (child == 0) _exit(0);
  int status = 0;
  REQUIRE(waitpid(child, &status, 0) == child);
  CHECK_FALSE(Os::processIsRunning(int(child)));
}
