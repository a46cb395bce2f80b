// Times the steps of drag gestures on a show of real sessions: each step
// undoes the previous one and applies the whole movement again. A move of
// 1,000 selected positions over a terrain with followGround, and a turn of
// 200 racks about a pivot, 100 steps each. Prints the mean time of a step;
// the target is under 5 ms.
//   corvel_drag_bench [STEPS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/session/vey_edit_session.h"
#include "app/show/vey_show.h"
#include "bench_rows.h"
#include "k/table/k_row_store_api.h"
#include "k/table/k_table.h"
#include "render/terrain/terrain_mesh.h"
#include "show_doubles.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

namespace {

constexpr int kPositions = 1000, kRacks = 200;

struct RealSessionsApp : RecordingApp {
  Vey_editSessionApi* newEditSession(const Vey_editSessionParams& params) override {
    return new Vey_editSession(params);
  }
};

Vey_editSession* sessionOf(Vey_show& show, U_symbol* table) {
  return static_cast<Vey_editSession*>(show.tables().editSessionOfTable(table));
}

// Adds the rows, all selected.
K_rowStoreApi* addSelected(Vey_editSession* session, const U_val& rows) {
  if (session->addRows(rows.getArrayZ(), false) != Ok) {
    std::fprintf(stderr, "could not add the rows\n");
    std::exit(1);
  }
  K_rowStoreApi* store = session->table()->rowStore();
  for (uint32_t i = 0; i < store->rows()->length(); ++i) store->selectRow(store->rows()->mapAtIndexZ(i));
  return store;
}

// The mean milliseconds of a step: undo the last step, then apply.
template <class Step>
double meanStepMs(Vey_editSession* session, int steps, Step step) {
  step(0);
  auto start = std::chrono::steady_clock::now();
  for (int i = 1; i <= steps; ++i) {
    session->table()->undo();
    if (step(i) != Ok) {
      std::fprintf(stderr, "a step failed\n");
      std::exit(1);
    }
  }
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / steps;
}

}  // namespace

int main(int argc, char** argv) {
  const int steps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
  RealSessionsApp app;
  auto show = std::make_unique<Vey_show>(&app, 0, 0, nullptr);
  show->terrain()->reset(0);
  show->terrain()->modify(0, 0, 10, 300, kTerrainBump);

  U_val positions = U_val::newArray();
  for (int i = 0; i < kPositions; ++i)
    positions.push(U_val::newMap(
        {S::position.get(), U_val(numbered(u"P", i)), S::coordinates.get(), point(i % 40 - 20, 0, i / 40 - 12)}));
  Vey_editSession* positionsSession = sessionOf(*show, S::positions.get());
  addSelected(positionsSession, positions);
  const double move = meanStepMs(positionsSession, steps, [&](int i) {
    return positionsSession->viewEdits().moveSelectedPositionsBy({0.1 * i, 0, 0.05 * i}, true, true, true, nullptr);
  });

  U_val racks = U_val::newArray();
  for (int i = 0; i < kRacks; ++i)
    racks.push(U_val::newMap({S::rack.get(), U_val(i + 1), S::coordinates.get(), point(i % 20, 0, i / 20),
                              S::rackAngle.get(), point(i % 90, 0, 0)}));
  Vey_editSession* layout = sessionOf(*show, S::layout.get());
  addSelected(layout, racks);
  const double turn = meanStepMs(layout, steps, [&](int i) {
    return layout->viewEdits().rotateSelectedAboutPivot(0.9 * i, {10, 0, 5}, {0, 1, 0}, true, true);
  });

  std::printf("move 1000 positions %8.3f ms per step\n", move);
  std::printf("turn 200 racks      %8.3f ms per step\n", turn);
  show.reset();
  return 0;
}
