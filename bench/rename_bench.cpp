// Times renaming 1,000 selected positions as one numbered series while
// 20,000 events and 1,000 racks refer to them (the rename is undone between
// runs), and recognising the blueprint a script table shows among 200
// blueprints. Prints the mean time of each; the targets are under 300 ms and
// under 5 ms.
//   corvel_rename_bench [RUNS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/session/vey_edit_session.h"
#include "app/show/vey_show.h"
#include "bench_rows.h"
#include "k/table/k_row_store_api.h"
#include "k/table/k_table.h"
#include "show_doubles.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

namespace {

// The row loops tie these counts together. Events take their position by remainder, so each of the
// 1,000 names is used by 20 events. Racks take theirs straight from the loop index, so kRacks
// above kPositions would make racks refer to positions that were never added.
constexpr int kPositions = 1000, kEvents = 20000, kRacks = 1000, kBlueprints = 200;

// Handing out a real Vey_editSession is what makes the static_cast in sessionOf valid.
struct RealSessionsApp : RecordingApp {
  Vey_editSessionApi* newEditSession(const Vey_editSessionParams& params) override {
    return new Vey_editSession(params);
  }
};

Vey_editSession* sessionOf(Vey_show& show, U_symbol* table) {
  return static_cast<Vey_editSession*>(show.tables().editSessionOfTable(table));
}

void add(Vey_editSession* session, const U_val& rows) {
  if (session->addRows(rows.getArrayZ(), false) != Ok) {
    std::fprintf(stderr, "could not add the rows\n");
    std::exit(1);
  }
}

U_val text(const char16_t* t) { return U_val::newText(t); }

}  // namespace

int main(int argc, char** argv) {
  // atoi gives 0 for text that is not a number, and max lifts 0 or a negative to 1, so the means
  // below never divide by zero.
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  RealSessionsApp app;
  auto show = std::make_unique<Vey_show>(&app, 0, 0, nullptr);

  U_val positions = U_val::newArray(), events = U_val::newArray(), racks = U_val::newArray();
  for (int i = 0; i < kPositions; ++i) positions.push(U_val::newMap(S::position.get(), U_val(numbered(u"Old", i))));
  // Event 1234 gets action time 12340 and the position numbered 234.
  for (int i = 0; i < kEvents; ++i)
    events.push(U_val::newMap(
        {S::actionTime.get(), U_val(i * 10), S::position.get(), U_val(numbered(u"Old", i % kPositions))}));
  // Rack numbers start at 1 but position numbers at 0, so rack 1 refers to the position numbered
  // 0.
  for (int i = 0; i < kRacks; ++i)
    racks.push(U_val::newMap({S::rack.get(), U_val(i + 1), S::position.get(), U_val(numbered(u"Old", i))}));
  Vey_editSession* positionsSession = sessionOf(*show, S::positions.get());
  add(positionsSession, positions);
  add(sessionOf(*show, S::script.get()), events);
  add(sessionOf(*show, S::layout.get()), racks);
  K_rowStoreApi* store = positionsSession->table()->rowStore();
  store->selectAllRows();

  double renameMs = 0;
  for (int r = 0; r < runs; ++r) {
    auto start = std::chrono::steady_clock::now();
    // Only the rename lies between the two clock readings; undoing it and selecting again are left
    // out of the sum.
    if (positionsSession->rowNaming().renamePosition(u"Shell") != Ok) {
      std::fprintf(stderr, "the rename failed\n");
      return 1;
    }
    renameMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // Undoing brings the old names back, so every run renames the same rows. The selection is then
    // made afresh, whatever the rename and the undo left of it.
    positionsSession->table()->undo();
    store->selectAllRows();
  }

  // The blueprints share type and filter and differ in name and sort. Only number 199 sorts by
  // position, so a search in list order meets it last.
  U_val blueprints = U_val::newArray();
  for (int i = 0; i < kBlueprints; ++i)
    blueprints.push(U_val::newMap({S::blueprint.get(), U_val(numbered(u"B", i)), S::type.get(),
                                   U_val(U::internSymbol(u"script_layout")), S::filter.get(), text(u"shell"),
                                   S::sort.get(), text(i == kBlueprints - 1 ? u"position" : u"actionTime")}));
  add(sessionOf(*show, S::blueprints.get()), blueprints);
  Vey_editSession* script = sessionOf(*show, S::script.get());
  // This must come before the timed loop: it puts the script table in the state that
  // matchingBlueprint has to recognise.
  script->applyBlueprint(blueprints.getArrayZ()->mapAtIndexZ(kBlueprints - 1), true);
  // One match is short, so it is repeated 20 times per run: the default 5 runs give 100 matches,
  // and the printed mean divides by that number.
  const int matches = runs * 20;
  auto start = std::chrono::steady_clock::now();
  U_val name;
  for (int r = 0; r < matches; ++r) script->columns().matchingBlueprint(&name);
  const double matchMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();

  std::printf("rename 1000 positions %8.3f ms\n", renameMs / runs);
  std::printf("match 200 blueprints  %8.3f ms (%s)\n", matchMs / matches, name.isSymbol() ? "found" : "none matched");
  show.reset();
  return 0;
}
