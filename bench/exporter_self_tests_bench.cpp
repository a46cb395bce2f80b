// Times the exporters' built-in self-tests (the registered Vey_exporter
// tests) run together, REPEAT times (default 5), as `corvel3d-console all`
// runs them: in memory, on the cases of test/export in the application
// folder. Prints each round's wall time and failures, and the slowest round
// against the 2 s the set should stay within.
//   corvel_exporter_self_tests_bench [REPEAT]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "u/base/u_unit_test.h"
#include "u/text/u_string.h"

int main(int argc, char** argv) {
  const int repeat = argc > 1 ? std::atoi(argv[1]) : 5;
  double slowest = 0;
  int tests = 0, failures = 0;
  for (int round = 0; round < repeat; ++round) {
    tests = failures = 0;
    const auto start = std::chrono::steady_clock::now();
    for (const U_unitTest* t = U_unitTest::first_; t; t = t->next_) {
      if (U_string::toUtf8String(t->name_).rfind("Vey_exporter::", 0) != 0) continue;
      ++tests;
      if (t->function_() != 0) ++failures;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (seconds > slowest) slowest = seconds;
    std::printf("round %d: %d tests, %d failed, %.3f s\n", round + 1, tests, failures, seconds);
  }
  std::printf("slowest round %.3f s (target 2 s): %s\n", slowest, slowest < 2.0 ? "within" : "OVER");
  return failures == 0 && tests > 0 ? 0 : 1;
}
