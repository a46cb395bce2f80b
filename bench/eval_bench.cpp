// Evaluates a script file a number of times on fresh evaluators and prints
// the steps per second and the wall time per run.
//   corvel_eval_bench SCRIPT [RUNS]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "u/script/u_evaluator.h"
#include "u/text/u_reader.h"
#include "u/text/u_writer.h"

namespace {

using Clock = std::chrono::steady_clock;

// The script is read into a value once, and that same value is started on a new evaluator for each
// run, so reading costs nothing in the figures and no evaluator state carries over. Each run steps
// its evaluator until it is done, counting the steps, and the totals give the averages at the end.
// The first script error ends the program with status 1.
double secondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

std::string resultText(const U_val& v) {
  U_val text(false, U::newStringifiedText(v));
  return text.toStdString();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s SCRIPT [RUNS]\n", argv[0]);
    return 2;
  }
  int runs = argc > 2 ? std::atoi(argv[2]) : 5;
  if (runs < 1) runs = 1;
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 2;
  }
  std::stringstream buffer;
  buffer << in.rdbuf();
  U_val form = U::read(buffer.str().c_str());
  if (form.isUndefined()) {
    std::fprintf(stderr, "%s does not read as a value\n", argv[1]);
    return 2;
  }
  double totalSeconds = 0;
  uint64_t totalSteps = 0;
  for (int r = 0; r < runs; ++r) {
    auto* ev = new U_evaluator;
    // The clock starts after the evaluator is built, so its construction is left out while start()
    // is counted.
    Clock::time_point t = Clock::now();
    ev->start(form);
    uint64_t steps = 0;
    for (; !ev->isDone(); ++steps) ev->step();
    double seconds = secondsSince(t);
    totalSeconds += seconds;
    totalSteps += steps;
    if (ev->hasError()) {
      U_val message(ev->errorText());
      std::fprintf(stderr, "error: %s\n", message.toStdString().c_str());
      ev->release();
      return 1;
    }
    // The result is turned into text before the release below, while the evaluator that holds it
    // still exists.
    std::printf("run %d: %llu steps, %.3f ms, result %s\n", r + 1, static_cast<unsigned long long>(steps),
                seconds * 1e3, resultText(ev->value_).substr(0, 60).c_str());
    ev->release();
  }
  // The test avoids dividing by zero when the clock saw no time pass. Two runs of 1,000 steps
  // taking 0.5 s together print 4000 steps/s and 250 ms per run.
  std::printf("%s: %d runs, %.0f steps/s, %.3f ms per run\n", argv[1], runs,
              totalSeconds > 0 ? totalSteps / totalSeconds : 0.0, totalSeconds / runs * 1e3);
  return 0;
}
