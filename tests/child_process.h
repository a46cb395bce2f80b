// Runs code that must stop the program (a failed assertion, a panic) in a
// child process, and hands back what it wrote to standard error and how it
// ended.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <iostream>
#include <string>

#include <catch.hpp>

#include "u/text/u_test_runners.h"

struct ChildResult {
  std::string err;
  int status;
  bool aborted() const { return WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT; }
};

// The exit status of a child that a failed requirement (or another exception)
// ended.
constexpr int kChildThrew = 9;
// The exit status of a child in which a check (a CHECK, which does not end
// the child) failed.
constexpr int kChildCheckFailed = 10;

// A failed requirement in the child ends the child there: Catch's exception
// must not unwind into the child's copy of the test run, which would go on
// to run the remaining cases (and fork their children) a second time.

inline ChildResult runInChild(const std::function<void()>& fn) {
  int fds[2];
  REQUIRE(pipe(fds) == 0);
  pid_t pid = fork();
  REQUIRE(pid >= 0);
  if (pid == 0) {
    close(fds[0]);
    dup2(fds[1], 2);
    signal(SIGABRT, SIG_DFL);
    const int failedBefore = U::numFailedCatchAssertions();
    try {
      fn();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "the child threw: %s\n", e.what());
      std::fflush(nullptr);
      std::_Exit(kChildThrew);
    } catch (...) {
      // Catch has reported the failed requirement on standard output.
      std::cout.flush();
      std::fprintf(stderr, "the child ended at a failed requirement or another exception\n");
      std::fflush(nullptr);
      std::_Exit(kChildThrew);
    }
    if (U::numFailedCatchAssertions() != failedBefore) {
      // Catch has reported the failed checks on standard output.
      std::cout.flush();
      std::fprintf(stderr, "a check failed in the child\n");
      std::fflush(nullptr);
      std::_Exit(kChildCheckFailed);
    }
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
