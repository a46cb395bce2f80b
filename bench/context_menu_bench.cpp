// Times two context menus on the recording application of the menus' tests:
// the custom selector of a 10,000-row column holding 5,000 distinct values,
// and the filter bar menu of the script window of a show with 100
// blueprints. Prints the wall time of the best of RUNS runs (default 20) of
// each; the targets are under 30 ms and under 5 ms.
//   corvel_context_menu_bench [RUNS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/menus/vey_session_menus.h"
#include "menu_host_double.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"

namespace {

// The host double answers the menus' queries for cells and columns from two vectors that main
// fills before any timing. main then hands the host's address to the session menus, builds one
// context map per menu and passes each menu call to bestMs as a lambda. Both lambdas write the
// entry count of their last run to one shared variable, so each count is printed before the next
// menu is timed.
std::u16string numbered(const char16_t* prefix, int n) {
  std::u16string name(prefix);
  for (char c : std::to_string(n)) name += char16_t(c);
  return name;
}

template <class Op>
double bestMs(int runs, Op op) {
  // Larger than any real time, so the first run replaces it. With zero runs it would come back
  // unchanged, which main rules out by raising RUNS to at least 1.
  double best = 1e300;
  for (int r = 0; r < runs; ++r) {
    auto start = std::chrono::steady_clock::now();
    op();
    best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

class BenchHost : public menusTest::MenuHostDouble {
 public:
  std::vector<Vey_menuCell> cells;
  std::vector<Vey_menuColumn> columns;
  // Ignores the map and the column asked for. The assignment copies the vector, so the host's
  // cells stay whole for the next run, and a call made while a menu is built adds that copy to the
  // measured time.
  bool selectorCells(U_map*, U_symbol*, std::vector<Vey_menuCell>* out, U_val* outTerm) override {
    *out = cells;
    *outTerm = U_val();
    return true;
  }
  bool tableColumns(U_symbol*, std::vector<Vey_menuColumn>* out) override {
    *out = columns;
    return true;
  }
  U_symbol* scriptRowConsolidation() override { return U::internSymbol(u"chains"); }
};

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
  BenchHost host;
  host.hasShow = true;
  for (int i = 0; i < 10000; ++i) {
    // 7919 shares no factor with 5000, so the first 5,000 rows hit each value once in scattered
    // order and the rest repeat them: i = 1 and i = 5001 both give 2919.
    const int value = (i * 7919) % 5000;
    host.cells.push_back({U_val(value), numbered(u"", value)});
  }
  const char16_t* types[] = {u"script_report", u"script_labels", u"layout_diagram", u"script", u"script_layout"};
  for (int i = 0; i < 100; ++i)
    host.blueprints.push_back(
        U_val::newMap({U_val(U::internSymbol(u"blueprint")), U_val::newText(numbered(u"Blueprint ", i).c_str()),
                       U_val(U::internSymbol(u"type")), U_val(U::internSymbol(types[i % 5]))}));
  for (int j = 0; j < 40; ++j) {
    Vey_menuColumn column;
    column.key = U::internSymbol(numbered(u"column", j).c_str());
    column.displayName = numbered(u"Column ", j);
    column.templateVisible = true;
    // The two remainders mix all four cases: column 0 is hidden but can be a selector, 1 is the
    // reverse, 2 is both and 3 is neither.
    column.shown = j % 3 != 0;
    column.canBeSelector = j % 2 == 0;
    host.columns.push_back(column);
  }
  Vey_sessionMenus menus(&host);
  U_val selector = U_val::newMap();
  selector.getMapZ()->setAtKey(U::internSymbol(u"contextType"), U_val(U::internSymbol(u"size##selector")));
  selector.getMapZ()->setAtKey(U::internSymbol(u"windowType"), U_val(U::internSymbol(u"script")));
  U_val filterBar = U_val::newMap();
  filterBar.getMapZ()->setAtKey(U::internSymbol(u"contextType"), U_val(U::internSymbol(u"filterBar")));
  filterBar.getMapZ()->setAtKey(U::internSymbol(u"windowType"), U_val(U::internSymbol(u"script")));
  size_t items = 0;
  const double selectorMs = bestMs(runs, [&] {
    // The value is destroyed inside the lambda, so the clock also covers letting go of the menu.
    U_val menu(false, menus.customSelectorMenu(selector.getMapZ(), U::internSymbol(u"size")));
    items = menu.isArray() ? menu.getArrayZ()->length() : 0;
  });
  std::printf("custom selector (%zu items): %.3f ms (target 30 ms)\n", items, selectorMs);
  const double filterBarMs = bestMs(runs, [&] {
    U_val menu(false, menus.filterBarMenu(filterBar.getMapZ()));
    items = menu.isArray() ? menu.getArrayZ()->length() : 0;
  });
  std::printf("filter bar (%zu items): %.3f ms (target 5 ms)\n", items, filterBarMs);
  return 0;
}
