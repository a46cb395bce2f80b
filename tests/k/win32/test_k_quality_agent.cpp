// Named process events: set by the program, found set by another process
// that knows only the name; the heartbeat's name lives with the platform;
// names of processes that have gone are removed at start-up.
#include <catch.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "child_process.h"
#include "k/k_test_support.h"
#include "k/win32/crash/k_quality_agent.h"
#include "k/win32/k_win32_platform.h"
#include "os/os_named_semaphore.h"

namespace {

bool nameExists(const std::string& name) {
  std::vector<std::string> names = Os::namedSemaphores();
  return std::find(names.begin(), names.end(), name) != names.end();
}

// 0 when another process opens the name and finds it set, 1 unset, 2 missing.
int stateSeenByAnotherProcess(const std::string& name) {
  ChildResult child = runInChild([&name] {
    Os::NamedSemaphore event;
    if (event.open(name, false) != 0) _exit(2);
    _exit(event.value() > 0 ? 0 : 1);
  });
  return WIFEXITED(child.status) ? WEXITSTATUS(child.status) : -1;
}

// The id of a process that has ended (and been reaped).
int goneProcessId() {
  pid_t pid = fork();
  if (pid == 0) _exit(0);
  int status = 0;
  waitpid(pid, &status, 0);
  return int(pid);
}

}  // namespace

// Another process's start-up removes the names of processes that are not
// running (1234 is likely one): the agent's side is checked with this
// process's id, which no start-up removes.
TEST_CASE("signalProcessEvent logs and sets the event another process opens", "[win32][events]") {
  SECTION("the quality agent's example id") {
    const std::string name = "/CORVEL_clean_shutdown-1234";
    CHECK(processEventName(kCleanShutdownEventWord, 1234) == name);
    // Held open, as the agent holds it.
    auto agent = createProcessEvent(kCleanShutdownEventWord, 1234);
    REQUIRE(agent);
    agent->tryWait();
    LogCapture log;
    signalProcessEvent(kCleanShutdownEventWord, 1234);
    CHECK(log.contains("signalProcessEvent(): CORVEL_clean_shutdown.1234\n"));
    CHECK(agent->value() == 1);
    Os::unlinkNamedSemaphore(name);
  }
  SECTION("found set by another process") {
    const int pid = getpid();
    const std::string name = processEventName(kCleanShutdownEventWord, pid);
    Os::unlinkNamedSemaphore(name);
    signalProcessEvent(kCleanShutdownEventWord, pid);
    CHECK(stateSeenByAnotherProcess(name) == 0);
    // Set is set: a second signal leaves the count at one.
    signalProcessEvent(kCleanShutdownEventWord, pid);
    Os::NamedSemaphore event;
    REQUIRE(event.open(name, false) == 0);
    CHECK(event.value() == 1);
    CHECK(Os::unlinkNamedSemaphore(name) == 0);
    CHECK(stateSeenByAnotherProcess(name) == 2);
  }
}

TEST_CASE("createProcessEvent makes the event unset and hands the handle over", "[win32][events]") {
  const int pid = getpid();
  const std::string name = processEventName(kLastChanceExceptionEventWord, pid);
  Os::unlinkNamedSemaphore(name);
  auto event = createProcessEvent(kLastChanceExceptionEventWord, pid);
  REQUIRE(event);
  CHECK(event->value() == 0);
  CHECK(stateSeenByAnotherProcess(name) == 1);
  // The agent opened it before the crash and finds it set afterwards.
  signalProcessEvent(kLastChanceExceptionEventWord, pid);
  CHECK(event->value() == 1);
  Os::unlinkNamedSemaphore(name);
}

TEST_CASE("The heartbeat event exists while the platform lives", "[win32][events]") {
  const std::string name = "/CORVEL_heartbeat-" + std::to_string(getpid());
  CHECK(K_win32Platform::heartbeatEventName() == name);
  {
    K_win32Platform platform(-1, -1);
    CHECK(nameExists(name));
    CHECK(stateSeenByAnotherProcess(name) == 1);
  }
  CHECK_FALSE(nameExists(name));
}

TEST_CASE("Start-up removes the events of processes that have gone", "[win32][events]") {
  int gone = goneProcessId();
  const std::string stale = processEventName(kHeartbeatEventWord, gone);
  const std::string live = processEventName(kCleanShutdownEventWord, getpid());
  const std::string foreign = "/SOMEONE_ELSE-" + std::to_string(gone);
  // A holder keeps its own handle after the name went.
  Os::NamedSemaphore held;
  REQUIRE(held.open(stale, true) == 0);
  for (const std::string& name : {live, foreign}) {
    Os::NamedSemaphore made;
    REQUIRE(made.open(name, true) == 0);
  }
  // Within the grace period a gone process's event stays.
  removeStaleProcessEvents();
  CHECK(nameExists(stale));
  // Written long ago, it goes (another process's start-up may have removed it
  // first). Only this name is aged: other tests' fresh events of their crashed
  // children must survive this test running beside them.
  const struct timespec longAgo[2] = {{0, UTIME_OMIT}, {::time(nullptr) - 2 * int(kStaleEventGraceSeconds), 0}};
  REQUIRE(::utimensat(AT_FDCWD, ("/dev/shm/sem." + stale.substr(1)).c_str(), longAgo, 0) == 0);
  removeStaleProcessEvents();
  CHECK_FALSE(nameExists(stale));
  CHECK(nameExists(live));
  CHECK(nameExists(foreign));
  CHECK(held.post() == 0);
  CHECK(held.value() == 1);
  Os::unlinkNamedSemaphore(live);
  Os::unlinkNamedSemaphore(foreign);
}
