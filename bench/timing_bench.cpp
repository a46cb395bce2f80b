// Times the timing operations on a show of real sessions: spreading evenly,
// randomizing and easing 10,000 selected events in 2,000 units (five events
// at each time), and sequencing 2,000 groups (one position each). Each
// operation runs on the stored rows after undoing the previous run. Prints
// the mean time of a run; the target is under 50 ms each.
//   corvel_timing_bench [RUNS]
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
#include "u/text/u_reader.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

namespace {

constexpr int kUnits = 2000, kEventsPerUnit = 5;

struct RealSessionsApp : RecordingApp {
  Vey_editSessionApi* newEditSession(const Vey_editSessionParams& params) override {
    return new Vey_editSession(params);
  }
};

// The mean milliseconds of a run: undo the last run, then run again.
template <class Run>
double meanRunMs(Vey_editSession* session, int runs, Run run) {
  double total = 0;
  for (int i = 0; i < runs; ++i) {
    auto start = std::chrono::steady_clock::now();
    if (run() != Ok) {
      std::fprintf(stderr, "a run failed\n");
      std::exit(1);
    }
    total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    session->table()->undo();
  }
  return total / runs;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
  RealSessionsApp app;
  auto show = std::make_unique<Vey_show>(&app, 0, 0, nullptr);
  auto* script = static_cast<Vey_editSession*>(show->tables().editSessionOfTable(S::script.get()));
  U_val rows = U_val::newArray();
  for (int u = 0; u < kUnits; ++u)
    for (int e = 0; e < kEventsPerUnit; ++e)
      rows.push(U_val::newMap({S::actionTime.get(), U_val(u * 37 % 100000), S::position.get(),
                               U_val(numbered(u"P", e + kEventsPerUnit * (u % 3)))}));
  if (script->addRows(rows.getArrayZ(), false) != Ok) {
    std::fprintf(stderr, "could not add the rows\n");
    return 1;
  }
  K_rowStoreApi* store = script->table()->rowStore();
  for (uint32_t i = 0; i < store->rows()->length(); ++i) store->selectRow(store->rows()->mapAtIndexZ(i));
  U_val grouped = U::read(u"[60 :grouping true :characteristic 5]");
  const double even = meanRunMs(script, runs, [&] {
    return script->timing().spreadOutSelectedEvents(3, grouped.getArrayZ()) == U_val(S::ok.get()) ? Ok : 1;
  });
  U_val random = U::read(u"[:grouping true]");
  const double shuffle = meanRunMs(script, runs, [&] { return script->timing().randomizeOrder(random.getArrayZ()); });
  const double ease = meanRunMs(script, runs, [&] {
    return script->timing().spreadOutSelectedEvents(14, grouped.getArrayZ()) == U_val(S::ok.get()) ? Ok : 1;
  });

  // 2,000 groups: one event at each of 2,000 positions, in a show of its own.
  auto other = std::make_unique<Vey_show>(&app, 0, 0, nullptr);
  auto* sequenced = static_cast<Vey_editSession*>(other->tables().editSessionOfTable(S::script.get()));
  U_val groups = U_val::newArray();
  for (int g = 0; g < kUnits; ++g)
    groups.push(U_val::newMap({S::actionTime.get(), U_val(1000), S::position.get(), U_val(numbered(u"P", g))}));
  if (sequenced->addRows(groups.getArrayZ(), false) != Ok) {
    std::fprintf(stderr, "could not add the groups\n");
    return 1;
  }
  K_rowStoreApi* groupStore = sequenced->table()->rowStore();
  for (uint32_t i = 0; i < groupStore->rows()->length(); ++i) groupStore->selectRow(groupStore->rows()->mapAtIndexZ(i));
  U_val options = U::read(u"[:timeInterval 0.1 :pattern outsideToCenter :intoChain]");
  const double sequence =
      meanRunMs(sequenced, runs, [&] { return sequenced->timing().makeIntoSequence(options.getArrayZ()); });

  std::printf("spread 10000 events evenly %8.3f ms\n", even);
  std::printf("randomize 2000 units       %8.3f ms\n", shuffle);
  std::printf("ease 2000 units            %8.3f ms\n", ease);
  std::printf("sequence 2000 groups       %8.3f ms\n", sequence);
  other.reset();
  show.reset();
  return 0;
}
