// Times the script session's window on a show of 10,000 events: the first
// build of its document, then a page scroll followed by the window's update
// and render, twenty times; prints the mean update (target under 16 ms).
// Runs on the headless window of the tests' recording application.
//   corvel_session_window_bench
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/session/vey_edit_session.h"
#include "app/show/vey_show.h"
#include "app/show/vey_table_templates.h"
#include "bench_rows.h"
#include "k/dom/k_null_window.h"
#include "k/table/k_row_store_api.h"
#include "k/table/k_table.h"
#include "show_doubles.h"
#include "u/array/u_array.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

constexpr int kEvents = 10000;

// The cast of the script session in main relies on this override returning a Vey_editSession.
struct RealSessionsApp : RecordingApp {
  Vey_editSessionApi* newEditSession(const Vey_editSessionParams& params) override {
    return new Vey_editSession(params);
  }
};

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Ends the program with status 1 at the first failed step, so later lines can use what was
// checked, such as the window pointer.
void check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "%s failed\n", what);
  std::exit(1);
}

}  // namespace

int main() {
  RealSessionsApp app;
  Vey_show show(&app, 0, 0, nullptr);
  auto* script = static_cast<Vey_editSession*>(show.tables().session(Vey_tables::KindScript));
  U_val rows = U_val::newArray();
  for (int i = 0; i < kEvents; ++i) {
    U_map* row = new U_map;
    // Events come every 250 from 1000 on; the last one is at 2500750, which fits an int.
    row->setAtKey(S::actionTime.get(), U_val(1000 + 250 * i));
    row->setAtKey(S::partNumber.get(), U_val(numbered(u"PN-", i % 40)));
    // The remainder is taken before the addition, so the position numbers run 1, 2, 3 and start
    // again.
    row->setAtKey(S::position.get(), U_val(numbered(u"P", i % 3 + 1)));
    rows.getArrayZ()->push(U_val(false, row));
  }
  check(script->addRows(rows.getArrayZ(), false) == Ok, "adding the events");
  // The cast gives null if the session has another kind of window, and the check stops before it
  // is used.
  auto* window = dynamic_cast<K_nullWindow*>(script->window());
  check(window != nullptr, "the session's headless window");
  // The size is set before the first build, so the build and the page height read after it both
  // belong to a 1280 by 800 window.
  window->setClientSize({1280, 800});

  Clock::time_point t = Clock::now();
  check(K_nullWindow::testAndUpdateContent(window) == Ok && script->documentNode() != nullptr, "the first build");
  std::printf("first build of the window: %.2f ms\n", msSince(t));

  K_table* table = script->table();
  const int32_t page = table->interfaces().tableRectYForScript().getIntZ();
  const int steps = 20;
  double total = 0;
  for (int i = 0; i < steps; ++i) {
    // Moving by one less than a page keeps one row of the last view: with a page of 30, row 0 is
    // followed by 29 and then 58.
    table->setFirstVisibleRow(table->firstVisibleRow() + page - 1);
    // Invalidating gives the update work to do even if the scroll alone asked for none. Both
    // happen before the clock is read, so the mean covers the update only.
    script->dom()->invalidate();
    t = Clock::now();
    K_nullWindow::testAndUpdateContent(window);
    total += msSince(t);
  }
  std::printf("page scroll and update (mean of %d): %.2f ms (target 16 ms), %d table builds\n", steps, total / steps,
              script->tableBuildCount());
  return 0;
}
