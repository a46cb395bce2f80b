// Times the comparison of two network inventories of 20,000 rows and 30
// columns of which 1 % of the rows changed, as a synchronisation compares
// an inventory with its cached text (chunks of 100). Prints the median; the
// target is 200 ms.
//   corvel_inventory_sync_bench [RUNS]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/network/vey_sync_manager.h"
#include "bench_timing.h"
#include "u/value/u_symbols.h"
#include "u/value/u_val.h"

namespace {

constexpr int kRows = 20000;
constexpr int kColumns = 30;

std::u16string ascii(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// The inventory text; rows whose index is a multiple of changedEvery (when
// not 0) carry another description.
std::u16string inventory(int changedEvery) {
  std::string text = "partNumber";
  for (int c = 1; c < kColumns; ++c) text += "\tcolumn" + std::to_string(c);
  text += '\n';
  for (int r = 0; r < kRows; ++r) {
    text += "P" + std::to_string(r);
    for (int c = 1; c < kColumns; ++c) {
      bool changed = c == 1 && changedEvery && r % changedEvery == 0;
      text += '\t' + (changed ? std::string("changed") : "value" + std::to_string(r % 97) + "_" + std::to_string(c));
    }
    text += '\n';
  }
  return ascii(text);
}

}  // namespace

int main(int argc, char** argv) {
  int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  U_val oldText = U_val::newText(inventory(0).c_str());
  U_val newText = U_val::newText(inventory(100).c_str());
  int mods = 0;
  double ms = benchTiming::medianMs(runs, [&](int) {
    U_val changes;
    if (Vey_syncManager::diffInventoryTexts(oldText, newText, 100, &changes) != 0) std::exit(1);
    U_val n = U_val::access(U_val(), changes, U_val(S::mod_count.get()));
    mods = n.isInt() ? n.getIntZ() : -1;
  });
  std::printf("diffInventoryTexts %d x %d, %d changed rows: %.1f ms (target 200 ms)\n", kRows, kColumns, mods, ms);
  return mods == kRows / 100 ? 0 : 1;
}
