// Times merging a map of 10,000 incoming parts (half of them changed) into a
// parts table of 10,000, and applying a quota list of 10,000 parts (the
// table is rebuilt between runs). Prints the mean time of each; the targets
// are under 300 ms each.
//   corvel_parts_bench [RUNS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/session/vey_edit_session.h"
#include "app/show/vey_show.h"
#include "k/table/k_row_store_api.h"
#include "k/table/k_table.h"
#include "show_doubles.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

namespace {

constexpr int kParts = 10000;

// Makes the sessions real Vey_editSession objects, which the static_cast in main relies on: with
// another session type behind the parts table, that cast would be undefined behaviour.
struct RealSessionsApp : RecordingApp {
  Vey_editSessionApi* newEditSession(const Vey_editSessionParams& params) override {
    return new Vey_editSession(params);
  }
};

// The digits are ASCII, so widening them one char at a time gives correct UTF-16: 12 becomes P12.
U_symbol* numbered(int n) {
  std::u16string name(u"P");
  for (char c : std::to_string(n)) name += char16_t(c);
  return U::internSymbol(name.c_str());
}

U_val part(int n, const char16_t* description) {
  return U_val::newMap({S::partNumber.get(), U_val(numbered(n)), S::description.get(), U_val::newText(description),
                        S::color.get(), U_val(U::internSymbol(u"red")), S::duration.get(), U_val(2000)});
}

}  // namespace

int main(int argc, char** argv) {
  // Zero, a negative count or text that is not a number becomes 1, so the means below never divide
  // by zero.
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  RealSessionsApp app;
  auto show = std::make_unique<Vey_show>(&app, 0, 0, nullptr);
  auto* parts = static_cast<Vey_editSession*>(show->tables().editSessionOfTable(S::parts.get()));
  K_rowStoreApi* store = parts->table()->rowStore();
  U_val rows = U_val::newArray();
  for (int i = 0; i < kParts; ++i) rows.push(part(i, u"3 in peony"));
  if (parts->addRows(rows.getArrayZ(), false) != Ok) {
    std::fprintf(stderr, "could not add the parts\n");
    return 1;
  }
  U_val incoming = U_val::newMap();
  // Keys match the stored part numbers, so nothing is new; odd n carry another description and
  // even n the stored one, which makes 5,000 of the 10,000 rows differ.
  for (int i = 0; i < kParts; ++i)
    incoming.getMapZ()->setAtKey(numbered(i), part(i, i % 2 ? u"4 in peony" : u"3 in peony"));

  double mergeMs = 0;
  int32_t changed = 0, added = 0;
  for (int r = 0; r < runs; ++r) {
    auto start = std::chrono::steady_clock::now();
    parts->parts().mergeParts(incoming.getMapZ(), &added, &changed, false);
    mergeMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // Undone after the clock is read, so the cost stays out of the mean and the next run again
    // meets the unmerged rows.
    parts->table()->undo();
  }

  // Three parallel arrays: index i holds one part's number, its stored row (a default U_val if the
  // lookup leaves row null) and its quota. Filled before timing starts, so the lookups are not
  // measured.
  U_val numbers = U_val::newArray(), stored = U_val::newArray(), quotas = U_val::newArray();
  for (int i = 0; i < kParts; ++i) {
    U_map* row = nullptr;
    store->findRowByKey(U_val(numbered(i)), &row);
    numbers.push(U_val(numbered(i)));
    stored.push(row ? U_val(row) : U_val());
    // Quotas cycle through 0 to 6: part 13 gets 6, part 14 gets 0.
    quotas.push(U_val(i % 7));
  }
  double quotaMs = 0;
  for (int r = 0; r < runs; ++r) {
    auto start = std::chrono::steady_clock::now();
    parts->applyQuotas(numbers.getArrayZ(), stored.getArrayZ(), quotas.getArrayZ(), false);
    quotaMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    parts->table()->undo();
  }

  std::printf("merge 10000 parts   %8.3f ms (%d changed)\n", mergeMs / runs, int(changed));
  std::printf("apply 10000 quotas  %8.3f ms\n", quotaMs / runs);
  show.reset();
  return 0;
}
