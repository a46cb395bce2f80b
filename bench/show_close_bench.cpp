// Times closing a show: a show of EVENTS events (default 1,000 and then
// 10,000) at 50 positions with 300 parts is loaded from its tables text and
// closed, ten times in one process. Prints each size's median close against
// the target (50 ms) and the medians of the first and last three cycles
// (the last within 20% of the first), SLOW when either is missed.
//   corvel_show_close_bench [EVENTS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/show/vey_show.h"
#include "app_windows_fixture.h"
#include "bench_show_tables.h"
#include "u/text/u_string.h"

namespace {

namespace fs = std::filesystem;

double msSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Ten open/close cycles of one size; false when a show did not load or did
// not close.
bool runSize(appWindowsTest::AppFixture& f, int events, int cycles) {
  std::vector<double> times;
  for (int cycle = 0; cycle < cycles; ++cycle) {
    Vey_show* show = nullptr;
    {
      U_val rows = benchShowTables::tablesRows(events, false);
      if (f.app->shows()->loadShowFile(u"", rows.getArrayZ(), &show, true, 0, false) != Ok || !show) {
        std::fprintf(stderr, "the show of %d events did not load\n", events);
        return false;
      }
    }
    const int32_t id = show->instanceNumber();
    const auto start = std::chrono::steady_clock::now();
    if (f.app->shows()->removeShow(id) != Ok) {
      std::fprintf(stderr, "the show of %d events did not close\n", events);
      return false;
    }
    times.push_back(msSince(start));
  }
  auto medianOf = [](std::vector<double> t) {
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
  };
  const double median = medianOf(times);
  // Single closes vary with the machine's load: the first three cycles'
  // median against the last three's.
  const double early = medianOf({times.begin(), times.begin() + 3});
  const double late = medianOf({times.end() - 3, times.end()});
  const double target = 50;
  const bool steady = late <= early * 1.2;
  std::printf("%d events: close median %.1f ms (target < %.0f ms); cycles 1-3 %.1f ms, %d-%d %.1f ms (within 20%%)%s\n",
              events, median, target, early, cycles - 2, cycles, late, median < target && steady ? "" : "  SLOW");
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> sizes = {1000, 10000};
  if (argc > 1) sizes = {std::max(1, std::atoi(argv[1]))};
  fs::path folder = fs::temp_directory_path() / ("corvel_show_close_bench_" + std::to_string(getpid()));
  fs::create_directories(folder);
  setenv("CORVEL3D_USER_DIR", folder.c_str(), 1);
  int status = 0;
  {
    appWindowsTest::AppFixture f(true);
    for (int events : sizes)
      if (!runSize(f, events, 10)) status = 1;
  }
  fs::remove_all(folder);
  return status;
}
