// The tests' child-process helper: how a child ends is handed back, and an
// exception in the child (a failed requirement among them) ends the child
// there instead of unwinding into the child's copy of the test run, and a
// failed check that does not end the child still fails it.
#include <catch.hpp>

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "child_process.h"

TEST_CASE("runInChild: how the child ended and what it wrote come back", "[child_process]") {
  SECTION("a child that returns ends with status 0") {
    ChildResult run = runInChild([] { std::fputs("said", stderr); });
    CHECK(WIFEXITED(run.status));
    CHECK(WEXITSTATUS(run.status) == 0);
    CHECK(run.err == "said");
  }
  SECTION("an abort is seen as one") {
    ChildResult run = runInChild([] { std::abort(); });
    CHECK(run.aborted());
  }
  SECTION("an exception ends the child with its own status and message") {
    ChildResult run = runInChild([] { throw std::runtime_error("boom"); });
    REQUIRE(WIFEXITED(run.status));
    CHECK(WEXITSTATUS(run.status) == kChildThrew);
    CHECK(run.err == "the child threw: boom\n");
  }
  SECTION("an exception of another kind ends the child the same way") {
    ChildResult run = runInChild([] { throw 7; });
    REQUIRE(WIFEXITED(run.status));
    CHECK(WEXITSTATUS(run.status) == kChildThrew);
    CHECK(run.err == "the child ended at a failed requirement or another exception\n");
  }
}

namespace {

// The child's copy of the run reports its own failures on standard output:
// these children fail on purpose, so that report is not wanted in this log.
void quietChildOutput() {
  std::fflush(stdout);
  std::freopen("/dev/null", "w", stdout);
}

}  // namespace

TEST_CASE("runInChild: a failed check in the child is the child's status", "[child_process]") {
  SECTION("a failed CHECK lets the child go on, and then ends it with its own status") {
    ChildResult run = runInChild([] {
      quietChildOutput();
      CHECK_NOFAIL(false);  // counted as no failure
      CHECK(2 + 2 == 5);
      std::fputs("went on; ", stderr);
    });
    REQUIRE(WIFEXITED(run.status));
    CHECK(WEXITSTATUS(run.status) == kChildCheckFailed);
    CHECK(run.err == "went on; a check failed in the child\n");
  }
  SECTION("a failed REQUIRE ends the child at once") {
    ChildResult run = runInChild([] {
      quietChildOutput();
      REQUIRE(2 + 2 == 5);
      std::fputs("went on", stderr);
    });
    REQUIRE(WIFEXITED(run.status));
    CHECK(WEXITSTATUS(run.status) == kChildThrew);
    CHECK(run.err == "the child ended at a failed requirement or another exception\n");
  }
  SECTION("checks that pass end the child normally") {
    ChildResult run = runInChild([] { CHECK(1 + 1 == 2); });
    REQUIRE(WIFEXITED(run.status));
    CHECK(WEXITSTATUS(run.status) == 0);
  }
}
