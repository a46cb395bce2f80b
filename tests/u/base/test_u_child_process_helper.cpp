// The tests' child-process helper: how a child ends is handed back, and an
// exception in the child (a failed requirement among them) ends the child
// there instead of unwinding into the child's copy of the test run.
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
