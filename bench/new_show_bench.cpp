// Times a new show in the application object, with its initial blueprints,
// the default blueprints applied and its nine launch positions, on the real
// platform and sessions. Prints the wall time of the best of RUNS runs
// (default 5) and of the first; the target is under 200 ms.
//   corvel_new_show_bench [RUNS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "app/application/vey_app.h"
#include "k/platform/k_platform_api.h"
#include "k/win32/k_win32_platform.h"
#include "u/script/u_evaluator.h"
#include "u/text/u_reader.h"
#include "u/value/u_symbols.h"

int main(int argc, char** argv) {
  int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  K_platformApi* platform = newWin32Platform();
  U_evaluator ev;
  ev.setVariable(S::platform_.get(), U_val(static_cast<void*>(platform)), false);
  double best = 1e300, first = 0;
  {
    Vey_app app(&ev, true);
    U_val options = U::read(u"[:addInitialBlueprints :applyDefaultBlueprints :addInitialLaunchPosition]");
    for (int r = 0; r < runs; ++r) {
      auto start = std::chrono::steady_clock::now();
      int32_t id = app.shows()->newShow(options.getArrayZ());
      double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      if (id == 0) {
        std::fprintf(stderr, "no show was made\n");
        return 1;
      }
      if (r == 0) first = ms;
      best = std::min(best, ms);
      app.shows()->removeShow(id);
    }
  }
  std::printf("newShow with blueprints and launch positions: best %.2f ms, first %.2f ms (target < 200 ms)\n", best,
              first);
  K_platformApi::releasePlatform(&platform);
  return 0;
}
