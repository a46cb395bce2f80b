// Times the session's selection commands on a show of real sessions:
// similar events, a whole group and the missing members of chains over
// 10,000 events at 100 positions, and similar positions over 2,000
// positions. Prints the wall time of the best of RUNS runs (default 5) of
// each; the target is under 20 ms each.
//   corvel_selection_bench [RUNS]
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
#include "show_doubles.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

namespace {

constexpr int kEvents = 10000, kPositions = 100, kManyPositions = 2000;

// sessionOf casts to Vey_editSession without a check, which holds because this override makes no
// other kind. The pointers in made dangle once the show is gone.
struct RealSessionsApp : RecordingApp {
  Vey_editSessionApi* newEditSession(const Vey_editSessionParams& params) override {
    made.push_back(new Vey_editSession(params));
    return made.back();
  }
  std::vector<Vey_editSession*> made;  // owned by the show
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

template <class Op>
double bestMs(int runs, Op op) {
  // The start value is larger than any real time, so the first run replaces it. With runs below 1
  // it would be returned as it is; main passes at least 1.
  double best = 1e300;
  for (int r = 0; r < runs; ++r) {
    // The whole of op is timed, including any selecting it does first to set up its command.
    auto start = std::chrono::steady_clock::now();
    op();
    best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  RealSessionsApp app;
  auto show = std::make_unique<Vey_show>(&app, 0, 0, nullptr);
  U_val positions = U_val::newArray(), events = U_val::newArray();
  for (int i = 0; i < kPositions; ++i)
    positions.getArrayZ()->push(U_val::newMap(S::position.get(), U_val(numbered(u"Pos", i))));
  for (int i = 0; i < kEvents; ++i) {
    U_val row = U_val::newMap();
    U_map* m = row.getMapZ();
    // Integer division gives ten events in a row the same time: events 0 to 9 at 0, events 10 to
    // 19 at 1000.
    m->setAtKey(S::actionTime.get(), U_val(1000 * (i / 10)));
    m->setAtKey(S::position.get(), U_val(numbered(u"Pos", i % kPositions)));
    // 50 divides the 100 positions, so events at one position also share a part: events 7, 107 and
    // 207 all have part index 7.
    m->setAtKey(S::partNumber.get(), U_val(numbered(u"PN-", i % 50)));
    m->setAtKey(S::pan.get(), U_val(double(i % 7)));
    // 20 and 3 have no common factor, so all 60 pairs of names occur. Event 25 gets the names
    // numbered 5 and 1.
    m->setAtKey(S::n_group.get(), U_val::newArray({U_val(numbered(u"g", i % 20)), U_val(numbered(u"h", i % 3))}));
    // Every fourth event joins a chain, ten to a chain: events 0, 4, up to 36 have reference 0,
    // and event 40 starts reference 1. That makes 250 chains.
    if (i % 4 == 0) m->setAtKey(S::chainRef.get(), U_val(i / 40));
    events.getArrayZ()->push(row);
  }
  add(sessionOf(*show, S::positions.get()), positions);
  Vey_editSession* script = sessionOf(*show, S::script.get());
  add(script, events);
  K_rowStoreApi* store = script->table()->rowStore();
  // Clears the selection first, so that rows selected by an earlier run don't add to this one. The
  // rows lie 97 apart: a count of 2 takes rows 0 and 97, and 20 reaches row 1843, well inside the
  // 10,000.
  auto selectFirst = [&](int count) {
    store->unselectAllRows();
    for (int i = 0; i < count; ++i) store->selectRow(store->rows()->mapAtIndexZ(uint32_t(i * 97)));
  };
  // The rows were built without a sid, so it is read back from the store once they are added.
  int32_t firstSid = 0;
  store->rows()->mapAtIndexZ(0)->intAtKeyPermissive(U_val(S::sid.get()), &firstSid);
  double similar = bestMs(runs, [&] {
    selectFirst(2);
    script->selection().selectSimilarEvents();
  });
  // The command gets its event by sid, so no rows are selected beforehand.
  double group = bestMs(runs, [&] { script->selection().selectGroupSubtree(firstSid); });
  double chains = bestMs(runs, [&] {
    selectFirst(20);
    script->selection().selectMissingChainRows();
  });

  // A second show keeps the 100 positions and 10,000 events of the first out of this measurement.
  RealSessionsApp app2;
  auto show2 = std::make_unique<Vey_show>(&app2, 0, 0, nullptr);
  U_val many = U_val::newArray();
  // Odd numbers get one prefix and even numbers the other, 1,000 positions each.
  for (int i = 0; i < kManyPositions; ++i)
    many.getArrayZ()->push(U_val::newMap(S::position.get(), U_val(numbered(i % 2 ? u"Front-" : u"Back ", i))));
  Vey_editSession* positionsSession = sessionOf(*show2, S::positions.get());
  add(positionsSession, many);
  K_rowStoreApi* positionsStore = positionsSession->table()->rowStore();
  double similarPositions = bestMs(runs, [&] {
    positionsStore->unselectAllRows();
    positionsStore->selectRow(positionsStore->rows()->mapAtIndexZ(1));
    positionsSession->selection().selectSimilarPositions();
  });
  std::printf("similar events    %8.2f ms\n", similar);
  std::printf("group subtree     %8.2f ms\n", group);
  std::printf("missing chains    %8.2f ms\n", chains);
  std::printf("similar positions %8.2f ms\n", similarPositions);
  // Both shows go while the apps whose addresses they were given still exist.
  show.reset();
  show2.reset();
  return 0;
}
