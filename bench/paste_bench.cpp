// Times row insertion on a show of real sessions: 10,000 event rows pasted
// at one selected position, and 200 positions of 20 events each duplicated
// with their events. Prints the wall time of the best of RUNS runs (default
// 3) of each, each run on a fresh show; the targets are under 1 s and 3 s.
//   corvel_paste_bench [RUNS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/session/vey_edit_session.h"
#include "app/show/vey_show.h"
#include "app/show/vey_table_templates.h"
#include "bench_rows.h"
#include "k/table/k_row_store_api.h"
#include "k/table/k_table.h"
#include "show_doubles.h"
#include "u/array/u_array.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// The duplication starts from 200 * 20 = 4,000 events, and must leave 8,000.
constexpr int kPastedEvents = 10000, kPositions = 200, kEventsPerPosition = 20;

// Makes the sessions real Vey_editSession objects, which the unchecked cast in sessionOf relies
// on.
struct RealSessionsApp : RecordingApp {
  Vey_editSessionApi* newEditSession(const Vey_editSessionParams& params) override {
    return new Vey_editSession(params);
  }
};

Vey_editSession* sessionOf(Vey_show& show, int kind) {
  return static_cast<Vey_editSession*>(show.tables().session(kind));
}

// Ends the whole process with status 1 on the first failure, so no time is printed for work that
// did not succeed.
void check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "%s failed\n", what);
  std::exit(1);
}

double msSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Returns the milliseconds of the paste alone: the show, its single position and the clipboard
// text are made before the clock starts, and the row count is checked after it is read.
double pasteEvents() {
  RealSessionsApp app;
  // Declared after the application it points to, so it is destroyed first.
  Vey_show show(&app, 0, 0, nullptr);
  Vey_editSession* positions = sessionOf(show, Vey_tables::KindPositions);
  U_val rows = U_val::newArray({U_val::newMap(S::position.get(), U_val(U::internSymbol(u"P1")))});
  check(positions->addRows(rows.getArrayZ(), false) == Ok, "adding the position");
  // The selection has to be in place before the paste, which is meant to land on this one
  // position.
  positions->table()->rowStore()->selectAllRows();
  std::u16string text = u"actionTime\tpartNumber\tchainRef\tgroup\n";
  for (int i = 0; i < kPastedEvents; ++i) {
    // Ten events share each whole second, a hundredth apart. Event 57 gives 57 / 10 = 5, then 107
    // cut to "07" and a closing "0", so its time is "5.070"; its part is X1 (57 % 7) and its
    // chainRef 7 (57 % 50).
    std::string line = std::to_string(i / 10) + "." + std::to_string(100 + i % 10).substr(1) + "0\tX" +
                       std::to_string(i % 7) + "\t" + std::to_string(i % 50) + "\tfan\n";
    // Widening char by char is enough because the line holds ASCII only.
    text += std::u16string(line.begin(), line.end());
  }
  Vey_editSession* script = sessionOf(show, Vey_tables::KindScript);
  auto start = std::chrono::steady_clock::now();
  check(script->clipboard().pasteText(text.c_str(), false, 0, 60000, false, false, false) == Ok, "the paste");
  double ms = msSince(start);
  check(script->table()->rowStore()->rows()->length() == uint32_t(kPastedEvents), "the pasted count");
  return ms;
}

// Selects rows in the positions table only; the final count on the script table shows whether
// their events were copied too.
double duplicatePositions() {
  RealSessionsApp app;
  Vey_show show(&app, 0, 0, nullptr);
  Vey_editSession* positions = sessionOf(show, Vey_tables::KindPositions);
  Vey_editSession* script = sessionOf(show, Vey_tables::KindScript);
  U_val places = U_val::newArray(), events = U_val::newArray();
  for (int p = 0; p < kPositions; ++p) {
    U_symbol* name = numbered(u"P", p);
    // Each position gets its own name and x coordinate, and its events refer to it by the same
    // symbol.
    places.getArrayZ()->push(U_val::newMap({S::position.get(), U_val(name), S::coordinates.get(),
                                            U_val::newArray({U_val(double(p)), U_val(0.0), U_val(0.0)})}));
    for (int e = 0; e < kEventsPerPosition; ++e)
      events.getArrayZ()->push(
          U_val::newMap({S::position.get(), U_val(name), S::actionTime.get(), U_val(int32_t(e * 100))}));
  }
  check(positions->addRows(places.getArrayZ(), false) == Ok, "adding the positions");
  check(script->addRows(events.getArrayZ(), false) == Ok, "adding the events");
  positions->table()->rowStore()->selectAllRows();
  auto start = std::chrono::steady_clock::now();
  check(positions->duplicateSelectedRows(true, nullptr, nullptr, false, false, false) == Ok, "the duplication");
  double ms = msSince(start);
  // Originals plus copies: 2 * 200 * 20 = 8,000 rows.
  check(script->table()->rowStore()->rows()->length() == uint32_t(2 * kPositions * kEventsPerPosition),
        "the duplicated count");
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  // Text that is not a number reads as 0 and is raised to one run.
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  // Larger than any real time, so the first run replaces it.
  double paste = 1e300, duplicate = 1e300;
  for (int r = 0; r < runs; ++r) {
    paste = std::min(paste, pasteEvents());
    duplicate = std::min(duplicate, duplicatePositions());
  }
  std::printf("paste %d events at one position: %.1f ms (target < 1000)\n", kPastedEvents, paste);
  std::printf("duplicate %d positions of %d events: %.1f ms (target < 3000)\n", kPositions, kEventsPerPosition,
              duplicate);
  // A missed target shows only in the printed times; the exit status stays 0.
  return 0;
}
