// Times the paint of a GDI window on an X display: a table of ROWS rows of
// ten bordered cells (default 60) in a 1280 x 800 window, drawn into the
// window's surface and shown with XPutImage (the server's work included:
// each paint ends with a round trip). It prints, in milliseconds, the first
// paint (styles and layout included), paints after the whole document was
// invalidated, full paints (both surfaces invalid: every box drawn again,
// the layout kept) and paints that only show the surface again, each as
// the best and the median of RUNS runs (default 30). Needs DISPLAY (for
// example under xvfb-run -s "-screen 0 1280x1024x24").
//   corvel_gdi_paint_bench [ROWS] [RUNS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "k/win32/k_win32_gdi_window.h"
#include "k/win32/k_win32_platform.h"
#include "k/win32/linux/k_linux_display.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kColumns = 10;

std::u16string tableKml(int rows) {
  std::string kml =
      "[kml [body [style {[marginSize 0] [fontSize 9]}] [table [style {[widthFraction 1.0] [borderSize 1] "
      "[borderColor \"808080\"]}]";
  for (int r = 0; r < rows; ++r) {
    kml += " [tr";
    for (int c = 0; c < kColumns; ++c) {
      std::string colour = (r + c) % 2 ? "f0f0ff" : "ffffff";
      kml += " [td [style {[widthFraction 0.1] [borderSize 1] [borderColor \"c0c0c0\"] [backgroundColor \"" + colour +
             "\"]}] \"Row " + std::to_string(r) + " cell " + std::to_string(c) + "\"]";
    }
    kml += "]";
  }
  kml += "]]]";
  return std::u16string(kml.begin(), kml.end());
}

// One paint of what is invalid, up to the server having shown it.
double timedPaint(K_win32GdiWindow* window, K_linuxDisplay* display) {
  Clock::time_point start = Clock::now();
  window->paintIfInvalid();
  display->sync();
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void report(const char* what, std::vector<double> times) {
  std::sort(times.begin(), times.end());
  std::printf("%-34s %8.3f %8.3f\n", what, times.front(), times[times.size() / 2]);
}

}  // namespace

int main(int argc, char** argv) {
  int rows = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
  int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 30;
  K_linuxDisplay* display = K_linuxDisplay::shared();
  if (!display) {
    std::fprintf(stderr, "no display: run with DISPLAY set (xvfb-run)\n");
    return 2;
  }
  K_win32Platform* platform = newWin32Platform();
  if (!platform) return 2;
  auto* window = dynamic_cast<K_win32GdiWindow*>(platform->createWindow(true, 0, nullptr));
  if (!window) return 2;
  window->setClientRect({1280, 800});
  display->sync();
  U_map* root = window->newNodeFromKmlText(tableKml(rows).c_str());
  if (!root || window->setDocument(root, true) != Ok) {
    std::fprintf(stderr, "the table does not build\n");
    return 2;
  }
  K_domApi::releaseNode(&root);
  pumpWindowMessagesFor(200);

  window->invalidateWindow();
  std::vector<double> first{timedPaint(window, display)};
  std::vector<double> full, resized, shown;
  uint32_t drawnFull = 0, drawnResized = 0;
  for (int i = 0; i < runs; ++i) {
    // The document's styles, layout and paint redone.
    uint32_t before = window->statistics().blocksRedrawn;
    window->invalidateAll(true);
    window->invalidateWindow();
    full.push_back(timedPaint(window, display));
    drawnFull = window->statistics().blocksRedrawn - before;
    // Every box drawn again on both surfaces, the layout kept.
    before = window->statistics().blocksRedrawn;
    window->invalidateSurfaces();
    resized.push_back(timedPaint(window, display));
    drawnResized = window->statistics().blocksRedrawn - before;
    window->invalidateWindow();
    shown.push_back(timedPaint(window, display));
  }
  std::printf("table of %d rows x %d cells in a 1280 x 800 window, %d runs\n", rows, kColumns, runs);
  std::printf("%-34s %8s %8s\n", "", "best ms", "median");
  report("first paint (styles, layout)", first);
  report("paint after invalidateAll", full);
  report("full paint (every box, layout kept)", resized);
  report("paint of an unchanged document", shown);
  std::printf("boxes drawn: %u after invalidateAll, %u in a full paint; rendered %d of %d paints\n", drawnFull,
              drawnResized, window->renderedCount(), window->paintCount());
  K_windowApi* base = window;
  K_releaseWindow(&base);
  K_platformApi* p = platform;
  K_platformApi::releasePlatform(&p);
  return 0;
}
