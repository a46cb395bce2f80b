// Times arranging 1,000 selected positions in a grid and turning them to
// face their centre, fanning 10,000 selected events left to right, and
// duplicating 100 of them into flights of 10 fanned 5 degrees apart (each
// undone between runs). Prints the mean time of each; the targets are under
// 30 ms for each of the first three and under 1 s for the flights.
//   corvel_choreography_bench [RUNS]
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

constexpr int kPositions = 1000, kEvents = 10000, kFlights = 100, kDevicesPerFlight = 10;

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

// The mean milliseconds of the operation, undone and reselected each run:
// the first rows of the store when a count is given, else all of them.
template <class Op>
double timed(int runs, Vey_editSession* session, Op op, uint32_t selectFirst = 0) {
  K_rowStoreApi* store = session->table()->rowStore();
  double ms = 0;
  for (int r = 0; r < runs; ++r) {
    if (selectFirst == 0) {
      store->selectAllRows();
    } else {
      store->unselectAllRows();
      for (uint32_t i = 0; i < selectFirst && i < store->rows()->length(); ++i)
        store->selectRow(store->rows()->mapAtIndexZ(i));
    }
    auto start = std::chrono::steady_clock::now();
    if (op() != Ok) {
      std::fprintf(stderr, "the operation failed\n");
      std::exit(1);
    }
    ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    session->table()->undo();
  }
  return ms / runs;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  RealSessionsApp app;
  auto show = std::make_unique<Vey_show>(&app, 0, 0, nullptr);
  U_val positions = U_val::newArray(), events = U_val::newArray();
  for (int i = 0; i < kPositions; ++i)
    positions.push(U_val::newMap({S::position.get(), U_val(numbered(u"P", i)), S::coordinates.get(),
                                  U_val::newArray({U_val(double(i % 37)), U_val(0.0), U_val(double(i / 37))})}));
  for (int i = 0; i < kEvents; ++i)
    events.push(
        U_val::newMap({S::actionTime.get(), U_val(i * 10), S::position.get(), U_val(numbered(u"P", i % kPositions))}));
  Vey_editSession* positionsSession = sessionOf(*show, S::positions.get());
  Vey_editSession* script = sessionOf(*show, S::script.get());
  add(positionsSession, positions);
  add(script, events);

  const U_val grid = U_val::newArray({U_val(200.0), U_val(U::internSymbol(u":grid"))});
  const U_val facing = U_val::newArray(U_val(U::internSymbol(u":facingCenter")));
  const U_val fan = U_val::newArray({U_val(U::internSymbol(u":angleInterval")), U_val(0.01)});
  const double gridMs =
      timed(runs, positionsSession, [&] { return positionsSession->choreography().arrangePositions(grid); });
  const double facingMs =
      timed(runs, positionsSession, [&] { return positionsSession->choreography().arrangePositions(facing); });
  const double fanMs = timed(runs, script, [&] { return script->choreography().fanOut(fan.getArrayZ()); });
  const double flightsMs = timed(
      runs, script,
      [&] {
        return script->choreography().duplicateIntoFlights(kDevicesPerFlight - 1, false, 0, 0, 0, 0, 5, true, false);
      },
      kFlights);
  std::printf("grid of 1000 positions    %8.3f ms\n", gridMs);
  std::printf("1000 facing their centre  %8.3f ms\n", facingMs);
  std::printf("fan of 10000 events       %8.3f ms\n", fanMs);
  std::printf("100 flights of 10 events  %8.3f ms\n", flightsMs);
  show.reset();
  return 0;
}
