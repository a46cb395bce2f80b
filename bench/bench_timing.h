// The benchmarks' timing: the median, in milliseconds, of a step run a given
// number of times (the step gets the run's index).
#pragma once

#include <algorithm>
#include <chrono>
#include <vector>

namespace benchTiming {

template <class F>
double medianMs(int runs, F step) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const auto begin = std::chrono::steady_clock::now();
    step(i);
    times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace benchTiming
