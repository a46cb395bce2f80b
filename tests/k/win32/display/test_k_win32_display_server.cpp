// The virtual X server the display tests run on. Tests that run each
// scenario in a child process of its own (the 3D host's) leave the server
// without a client between scenarios; a server that starts over at that
// point drops the connections that come in while it does, and the next
// scenario finds no display. The server must keep its state, atoms
// included, from one client to the next.
//
// The parent process here never connects to the display: each check runs
// in children that are, one after the other, the server's only client.
#include <catch.hpp>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "child_process.h"
// After Catch, whose names Xlib's macros would otherwise rename.
#include <X11/Xlib.h>

namespace {

// Opens the display in a child process, runs the step on it and leaves
// (the connection goes with the process, as it does for a scenario).
// The child's exit status: 0 when the step held, 2 when it did not, 3
// without a display.
int inOnlyClient(bool (*step)(Display*, const std::string&), const std::string& name) {
  ChildResult run = runInChild([step, name] {
    Display* display = XOpenDisplay(nullptr);
    if (!display) std::_Exit(3);
    bool held = step(display, name);
    XSync(display, False);
    std::_Exit(held ? 0 : 2);
  });
  INFO(run.err);
  REQUIRE(WIFEXITED(run.status));
  return WEXITSTATUS(run.status);
}

bool internAtom(Display* display, const std::string& name) { return XInternAtom(display, name.c_str(), False) != None; }

bool atomExists(Display* display, const std::string& name) { return XInternAtom(display, name.c_str(), True) != None; }

}  // namespace

TEST_CASE("The display server keeps its atoms after its only client leaves", "[display][system]") {
  REQUIRE(std::getenv("DISPLAY") != nullptr);
  // A name no one else interns on this server.
  std::string name = "CORVEL_TEST_MARK_" + std::to_string(getpid());
  CHECK(inOnlyClient(atomExists, name) == 2);
  CHECK(inOnlyClient(internAtom, name) == 0);
  CHECK(inOnlyClient(atomExists, name) == 0);
}
