// Times the session menus' refresh for an application with 20 open shows,
// 100 blueprints, 50 position groups, 30 effects files and 200 inventory
// locations (the recording application of the menus' tests), and the
// window's rebuild of the native bar from the refreshed list: on a window
// of the display when DISPLAY is set, else on the headless window. Prints
// the wall time of the best of RUNS runs (default 20) of each; the targets
// are under 2 ms for the refresh and under 10 ms for the rebuild.
//   corvel_menu_refresh_bench [RUNS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/menus/vey_session_menus.h"
#include "k/dom/k_null_window.h"
#include "k/platform/k_null_platform.h"
#include "k/win32/k_win32_platform.h"
#include "k/window/k_window_api.h"
#include "menu_host_double.h"
#include "u/value/u_intern.h"

namespace {

std::u16string numbered(const char16_t* prefix, int n) {
  std::u16string name(prefix);
  for (char c : std::to_string(n)) name += char16_t(c);
  return name;
}

template <class Op>
double bestMs(int runs, Op op) {
  double best = 1e300;
  for (int r = 0; r < runs; ++r) {
    auto start = std::chrono::steady_clock::now();
    op();
    best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

void fill(menusTest::MenuHostDouble& host) {
  host.hasShow = true;
  for (int i = 0; i < 20; ++i) host.shows.push_back(numbered(u"Show ", i) + u".vey");
  host.activeShow = 3;
  const char16_t* types[] = {u"script_report", u"script_labels", u"layout_diagram", u"addressing", u"script_layout"};
  for (int i = 0; i < 100; ++i)
    host.blueprints.push_back(
        U_val::newMap({U_val(U::internSymbol(u"blueprint")), U_val(U::internSymbol(numbered(u"blueprint", i).c_str())),
                       U_val(U::internSymbol(u"type")), U_val(U::internSymbol(types[i % 5]))}));
  for (int i = 0; i < 50; ++i) host.groups.push_back(U_val::newText(numbered(u"Group ", i).c_str()));
  host.currentGroup = host.groups[7];
  for (int i = 0; i < 30; ++i) host.files.push_back({4 + i, numbered(u"Effects file ", i), i % 3 == 0});
  host.hasLocations = true;
  for (int i = 0; i < 200; ++i)
    host.locations.push_back({U::internSymbol(numbered(u"location", i).c_str()), i % 4 != 0});
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
  menusTest::MenuHostDouble host;
  fill(host);
  Vey_sessionMenus menus(&host);
  menus.refresh();  // the first refresh makes the items the later ones update
  const double refreshMs = bestMs(runs, [&] { menus.refresh(); });
  std::printf("refresh: %.3f ms (target 2 ms)\n", refreshMs);

  K_platformApi* platform = std::getenv("DISPLAY") ? static_cast<K_platformApi*>(new K_win32Platform(-1, -1))
                                                   : static_cast<K_platformApi*>(K_nullPlatform::create());
  K_windowApi* window = platform->createWindow(false, 0, nullptr);
  if (!window) {
    std::fprintf(stderr, "no window\n");
    return 1;
  }
  bool error = false;
  const double rebuildMs = bestMs(runs, [&] {
    K_windowApi::setMenuBarItems(window, &error, menus.menuItems(), host.shortcutMap(), host.translationTable());
  });
  std::printf("native bar rebuild (%s window): %.3f ms (target 10 ms)%s\n", std::getenv("DISPLAY") ? "X11" : "headless",
              rebuildMs, error ? ", with an error" : "");
  K_releaseWindow(&window);
  K_platformApi::releasePlatform(&platform);
  return error ? 1 : 0;
}
