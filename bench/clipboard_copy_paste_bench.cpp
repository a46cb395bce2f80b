// Times a show copy and its paste back through the application's clipboard
// commands: EVENTS selected events (default 10,000) at 50 positions using
// 200 of the show's parts, copied as marked lines with the parts they use
// and pasted back into the same show, on the headless platform (its
// clipboard is the program's own). Prints the wall time of each and of both
// together; the target is under 2 s together.
//   corvel_clipboard_copy_paste_bench [EVENTS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/application/vey_app.h"
#include "app/clipboard/vey_clipboard_commands.h"
#include "app/show/vey_edit_session_api.h"
#include "app/show/vey_show.h"
#include "app/show/vey_table_templates.h"
#include "bench_app_support.h"
#include "bench_rows.h"
#include "k/platform/k_null_platform.h"
#include "k/table/k_row_store_api.h"
#include "u/script/u_evaluator.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

constexpr int kPositions = 50, kParts = 200;

double msSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

bool isOk(const U_val& v) { return v.isSymbol() && v.getSymbolZ() == S::ok.get(); }

int addRows(Vey_show* show, int kind, const U_val& rows) {
  Vey_editSessionApi* session = show->tables().session(kind);
  if (!session || session->rowStore()->addRows(nullptr, rows.getArrayZ()) != Ok) return 1;
  session->rowStore()->unselectAllRows();
  return Ok;
}

}  // namespace

int main(int argc, char** argv) {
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
    U_val positions = U_val::newArray(), parts = U_val::newArray(), rows = U_val::newArray();
    for (int p = 0; p < kPositions; ++p) {
      U_val row = U_val::newMap();
      row.getMapZ()->setAtKey(S::position.get(), U_val(numbered(u"P-", p)));
      row.getMapZ()->setAtKey(S::coordinates.get(), U_val::newArray({U_val(p * 3.0), U_val(0.0), U_val(0.0)}));
      positions.push(row);
    }
    for (int p = 0; p < kParts; ++p) parts.push(U_val::newMap(S::partNumber.get(), U_val(numbered(u"X", p))));
    for (int k = 0; k < events; ++k) {
      U_val row = U_val::newMap();
      row.getMapZ()->setAtKey(S::actionTime.get(), U_val(int32_t(1000 + k * 100)));
      row.getMapZ()->setAtKey(S::position.get(), U_val(numbered(u"P-", k % kPositions)));
      row.getMapZ()->setAtKey(S::partNumber.get(), U_val(numbered(u"X", k % kParts)));
      rows.push(row);
    }
    if (!show || addRows(show, Vey_tables::KindPositions, positions) != Ok ||
        addRows(show, Vey_tables::KindParts, parts) != Ok || addRows(show, Vey_tables::KindScript, rows) != Ok) {
      std::fprintf(stderr, "could not add the rows\n");
      return 1;
    }
    K_rowStoreApi* script = show->tables().session(Vey_tables::KindScript)->rowStore();
    script->selectAllRows();
    U_val copyArgs = U_val::newArray({U_val(1), U_val(S::kw_noBox.get())});
    U_val pasteArgs = U_val::newArray({U_val(10), U_val(S::kw_eventsAtOriginalTimes.get())});
    auto start = std::chrono::steady_clock::now();
    const bool copied = isOk(Vey_clipboardCommands::copy(app->editHost(), platform, copyArgs.getArrayZ()));
    const double copyMs = msSince(start);
    start = std::chrono::steady_clock::now();
    const bool pasted = isOk(Vey_clipboardCommands::paste(app->editHost(), platform, pasteArgs.getArrayZ()));
    const double pasteMs = msSince(start);
    const uint32_t count = script->rows() ? script->rows()->length() : 0;
    std::printf("copy of %d events with their parts: %.1f ms\n", events, copyMs);
    std::printf("paste back: %.1f ms (%u events now)\n", pasteMs, count);
    std::printf("together: %.1f ms (target 2000 ms)\n", copyMs + pasteMs);
    if (!copied || !pasted || count != uint32_t(2 * events)) {
      std::fprintf(stderr, "the copy or the paste failed\n");
      status = 1;
    }
    ev.setVariable(S::corvel_.get(), U_val(), false);
    ev.setVariable(S::commandQueue_.get(), U_val(), false);
    ev.setVariable(S::appWindows_.get(), U_val(), false);
  }
  K_platformApi::releasePlatform(&platform);
  return status;
}
