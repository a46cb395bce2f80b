// Times the application's select-all of the table with represented rows
// (selectAll 10) and the count of the selected represented events on a show
// of EVENTS events (default 10,000) at 50 positions, on the headless
// platform: the median of 21 runs each (the target is under 20 ms each).
//   corvel_edit_selection_bench [EVENTS]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/application/vey_app.h"
#include "app/show/vey_edit_session_api.h"
#include "app/show/vey_show.h"
#include "bench_app_support.h"
#include "bench_rows.h"
#include "bench_timing.h"
#include "k/api/k_capability_apis.h"
#include "k/platform/k_null_platform.h"
#include "k/table/k_row_store_api.h"
#include "u/script/u_evaluator.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// The benchmark drives the application through the interfaces it hands out by name, on a show
// whose rows go straight into the row stores. The two measurements depend on their order: the last
// select-all leaves the events selected, and the count then reads that selection. The count
// doubles as a check, since any figure other than the number of events makes the exit status 1.
template <class Api>
Api* api(Vey_app* app, const char16_t* name) {
  // The cast is unchecked, so the name passed in must be that of the interface given as Api.
  return static_cast<Api*>(app->queryInterface(U::internSymbol(name), app->scriptObjectMap(), app));
}

}  // namespace

int main(int argc, char** argv) {
  // At least 100 events, so each of the 50 positions has two or more.
  const int events = argc > 1 ? std::max(100, std::atoi(argv[1])) : 10000;
  K_platformApi* platform = K_nullPlatform::create();
  int status = 0;
  {
    U_evaluator ev;
    Vey_app* app = newWindowlessBenchApp(platform, ev);
    if (!app) return 1;
    U_val none = U_val::newArray();
    app->shows()->newShow(none.getArrayZ());
    Vey_show* show = app->activeShow();
    U_val positions = U_val::newArray(), rows = U_val::newArray();
    for (int p = 0; p < 50; ++p) {
      U_val row = U_val::newMap();
      row.getMapZ()->setAtKey(S::position.get(), U_val(numbered(u"P-", p)));
      row.getMapZ()->setAtKey(S::coordinates.get(), U_val::newArray({U_val(p * 3.0), U_val(0.0), U_val(0.0)}));
      positions.push(row);
    }
    for (int k = 0; k < events; ++k) {
      U_val row = U_val::newMap();
      row.getMapZ()->setAtKey(S::actionTime.get(), U_val(int32_t(1000 + k * 100)));
      row.getMapZ()->setAtKey(S::position.get(), U_val(numbered(u"P-", k % 50)));
      rows.push(row);
    }
    // Positions go in first, so the places that the events name are already there when the script
    // rows arrive.
    for (auto [table, added] : {std::pair{S::positions.get(), positions}, std::pair{S::script.get(), rows}}) {
      Vey_editSessionApi* session = show->tables().editSessionOfTable(table);
      if (!session || session->rowStore()->addRows(nullptr, added.getArrayZ()) != Ok) {
        std::fprintf(stderr, "could not add the rows\n");
        return 1;
      }
      // Added rows come selected; clearing them here starts both tables with nothing selected.
      session->rowStore()->unselectAllRows();
    }
    K_selectAllApi* selectAll = api<K_selectAllApi>(app, u"selectAllApi");
    K_numRepresentedSelectedEventsApi* count =
        api<K_numRepresentedSelectedEventsApi>(app, u"numRepresentedSelectedEventsApi");
    // Needs no null check, because the loop above has already returned if this session was
    // missing.
    K_rowStoreApi* script = show->tables().editSessionOfTable(S::script.get())->rowStore();
    U_val ten = U_val::newArray({U_val(10)});
    const double selectMs = benchTiming::medianMs(21, [&](int) {
      // Without this, each run after the first would select rows that are already selected. It
      // runs inside the lambda, so the printed time includes the clearing.
      script->unselectAllRows();
      selectAll->selectAllForScript(ten.getArrayZ());
    });
    int32_t counted = 0;
    const double countMs = benchTiming::medianMs(21, [&](int) {
      U_val n = count->numRepresentedSelectedEventsForScript(none.getArrayZ());
      // A result that is not an integer becomes -1, which can never equal the event count and so
      // fails the check below.
      counted = n.isInt() ? n.getIntZ() : -1;
    });
    std::printf("selectAll 10 over %d events: %.2f ms (median of 21)\n", events, selectMs);
    std::printf("numRepresentedSelectedEvents (%d): %.2f ms (median of 21)\n", counted, countMs);
    if (counted != events) status = 1;
    // The evaluator lets go of the application, the queue and the windows while the platform still
    // exists; the block then ends the evaluator before the platform is released.
    ev.setVariable(S::corvel_.get(), U_val(), false);
    ev.setVariable(S::commandQueue_.get(), U_val(), false);
    ev.setVariable(S::appWindows_.get(), U_val(), false);
  }
  K_platformApi::releasePlatform(&platform);
  return status;
}
