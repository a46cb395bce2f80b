// Times the render pass of a large collapsed table on the headless window:
// a table of ROWS rows of six cells (default 1000) under the application's
// three table sheets, rendered as a double-buffered window renders (mode 3).
// It prints the time of the first render, of the third render without a
// change (its buffer already shows the document: nothing is drawn), and of
// a render after one cell's class changed, each as wall time and as the
// processor time the process spent. The window only counts its drawing
// calls (a recording window spends more on its log than on the layout), so
// what is timed is the layout and the drawing. Up to 10,000 rows the first
// render has a target of 250 ms and the render after a class change one of
// 50 ms, and each prints SLOW when it misses it; run it at 1,000 and 10,000
// rows to see the growth.
//   corvel_layout_bench [ROWS]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>

#include "k/dom/k_null_window.h"
#include "k/platform/k_folders.h"
#include "k/platform/k_null_platform.h"
#include "u/text/u_reader.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kColumns = 6;

double millisecondsSince(Clock::time_point t) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// A render's wall time and the processor time it took (which a busy
// machine does not inflate), in milliseconds.
struct Timing {
  double wall = 0;
  double processor = 0;
};

// The sheet's rules, or undefined when it cannot be read.
U_val readSheet(const std::string& folder, const char* name) {
  std::ifstream in(folder + "/kml/" + name, std::ios::binary);
  if (!in) return U_val();
  std::stringstream text;
  text << in.rdbuf();
  return U::read(text.str().c_str());
}

// [kml [table [tr [th ...]...] [tr [td "r c"]...]...]] with a header row.
U_val tableKml(int rows) {
  std::string kml = "[kml [table [tr";
  for (int c = 0; c < kColumns; ++c)
    kml += " [th [style {[widthFraction 0.1666667]}] \"Column " + std::to_string(c) + "\"]";
  kml += "]";
  for (int r = 0; r < rows; ++r) {
    kml += " [tr";
    for (int c = 0; c < kColumns; ++c) kml += " [td \"" + std::to_string(r) + " " + std::to_string(c) + "\"]";
    kml += "]";
  }
  kml += "]]";
  return U::read(kml.c_str());
}

Timing timedRender(K_nullWindow* window, int* status) {
  Clock::time_point start = Clock::now();
  std::clock_t processorStart = std::clock();
  *status |= window->testAndUpdateContent();
  const double processor = 1000.0 * static_cast<double>(std::clock() - processorStart) / CLOCKS_PER_SEC;
  return Timing{millisecondsSince(start), processor};
}

}  // namespace

int main(int argc, char** argv) {
  int rows = argc > 1 ? std::atoi(argv[1]) : 1000;
  if (rows < 1) rows = 1;
  const std::string folder = K_folders::applicationFolder();
  K_platformHolder<K_nullPlatform> platform(K_nullPlatform::create());
  auto* window = new K_nullWindow(platform.get(), false);
  window->setCountingOnly(true);
  window->setClientSize({1000, 20.0 * (rows + 1)});
  U_map* root = window->newNodeFromKml(tableKml(rows), false);
  if (!root || window->setDocument(root, false) != Ok) {
    std::fprintf(stderr, "the table does not build\n");
    return 2;
  }
  K_domApi::releaseNode(&root);
  for (const char* sheet : {"k_table_style01.kss", "k_table_style01b.kss", "k_table_style01c.kss"}) {
    U_val rules = readSheet(folder, sheet);
    if (!rules.isArray()) {
      std::fprintf(stderr, "cannot read kml/%s below the application folder \"%s\"\n", sheet, folder.c_str());
      return 2;
    }
    window->addStyleRules(rules.u_.array, false);
  }
  window->renderMode_ = 3;

  int status = Ok;
  const Timing first = timedRender(window, &status);
  const int32_t drawnAfterFirst = window->renderOpCount(u"addBorderRenderOp");
  timedRender(window, &status);
  const int32_t drawnBeforeThird = window->renderOpCount(u"addBorderRenderOp");
  const Timing third = timedRender(window, &status);
  const int32_t drawnByThird = window->renderOpCount(u"addBorderRenderOp") - drawnBeforeThird;
  U_array tags{U_val(S::td.get())};
  U_array* cells = window->findAllNodesWithTagIn(nullptr, &tags);
  window->addClass(cells->mapAtIndexZ(cells->length() / 2), S::selected);
  U_array::release(cells);
  const int32_t drawnBeforeChange = window->renderOpCount(u"addBorderRenderOp");
  const Timing changed = timedRender(window, &status);
  const int32_t drawnByChange = window->renderOpCount(u"addBorderRenderOp") - drawnBeforeChange;
  delete window;
  if (status != Ok) {
    std::fprintf(stderr, "a render failed\n");
    return 1;
  }
  std::printf("table of %d rows x %d cells, collapsed, render mode 3\n", rows, kColumns);
  std::printf("%-31s %10s %12s %6s\n", "", "wall ms", "processor ms", "drawn");
  // The targets, up to 10,000 rows; none above.
  auto target = [&](double wall, double ms) {
    if (rows > 10000) return std::string();
    return "  (target < " + std::to_string(int(ms)) + " ms)" + (wall < ms ? "" : "  SLOW");
  };
  std::printf("%-31s %10.3f %12.3f %6d%s\n", "first render", first.wall, first.processor, drawnAfterFirst,
              target(first.wall, 250).c_str());
  std::printf("%-31s %10.3f %12.3f %6d\n", "third render, nothing changed", third.wall, third.processor, drawnByThird);
  std::printf("%-31s %10.3f %12.3f %6d%s\n", "render after a class change", changed.wall, changed.processor,
              drawnByChange, target(changed.wall, 50).c_str());
  return 0;
}
