// Times the positions panel of 2,000 selected positions fired by 20,000
// events (rails, pins and parts of their own), on a show of real sessions
// whose tables format their cells with the built-in column functions. Prints
// the wall time of the best of RUNS runs (default 5); the target is under
// 50 ms. The addressing blueprint's shared text writes its trace lines to
// the log (three per position), which is part of what is timed; send
// standard error away.
//   corvel_panel_bench [RUNS] 2>/dev/null
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/session/vey_edit_session.h"
#include "app/show/vey_show.h"
#include "bench_rows.h"
#include "k/dom/k_platform_script_functions.h"
#include "k/table/k_row_store_api.h"
#include "k/table/k_table.h"
#include "show_doubles.h"
#include "u/script/u_evaluator.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

namespace {

constexpr int kPositions = 2000, kEvents = 20000, kParts = 40;

struct RealSessionsApp : RecordingApp {
  Vey_editSessionApi* newEditSession(const Vey_editSessionParams& params) override {
    return new Vey_editSession(params);
  }
};

std::u16string digits(int n) {
  std::u16string out;
  for (char c : std::to_string(n)) out += char16_t(c);
  return out;
}

Vey_editSession* sessionOf(Vey_show& show, U_symbol* table) {
  return static_cast<Vey_editSession*>(show.tables().editSessionOfTable(table));
}

void add(Vey_editSession* session, const U_val& rows) {
  if (session->addRows(rows.getArrayZ(), false) != Ok) {
    std::fprintf(stderr, "could not add the rows\n");
    std::exit(1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  U_evaluator evaluator;
  installPlatformScriptFunctions(&evaluator);
  RealSessionsApp app;
  app.evaluator_ = &evaluator;
  auto show = std::make_unique<Vey_show>(&app, 0, 0, nullptr);
  show->refreshScriptContexts(false, false);

  U_val parts = U_val::newArray(), positions = U_val::newArray(), events = U_val::newArray();
  for (int i = 0; i < kParts; ++i) {
    U_val row = U_val::newMap(S::partNumber.get(), U_val(numbered(u"PN-", i)));
    row.getMapZ()->setAtKey(S::internalDelay.get(), U_val(100 * (i % 5)));
    row.getMapZ()->setAtKey(S::numDevices.get(), U_val(1 + i % 3));
    parts.push(row);
  }
  for (int i = 0; i < kPositions; ++i) {
    U_val row = U_val::newMap(S::position.get(), U_val(numbered(u"Pos", i)));
    row.getMapZ()->setAtKey(S::coordinates.get(), U_val::newArray({U_val(double(i)), U_val(0.0), U_val(5.0)}));
    row.getMapZ()->setAtKey(S::moduleType.get(), U_val(U::internSymbol(u"m18")));
    positions.push(row);
  }
  for (int i = 0; i < kEvents; ++i) {
    U_val row = U_val::newMap();
    U_map* m = row.getMapZ();
    m->setAtKey(S::actionTime.get(), U_val(500 * (i / 20)));
    m->setAtKey(S::position.get(), U_val(numbered(u"Pos", i % kPositions)));
    m->setAtKey(S::partNumber.get(), U_val(numbered(u"PN-", i % kParts)));
    m->setAtKey(S::railAddress.get(), U_val::newText(digits(1 + (i / 7) % 60).c_str()));
    m->setAtKey(S::pinAddress.get(), U_val::newText(digits(1 + i % 18).c_str()));
    events.push(row);
  }
  add(sessionOf(*show, S::parts.get()), parts);
  Vey_editSession* positionsSession = sessionOf(*show, S::positions.get());
  add(positionsSession, positions);
  add(sessionOf(*show, S::script.get()), events);
  K_rowStoreApi* store = positionsSession->table()->rowStore();
  store->unselectAllRows();
  U_array* rows = store->rows();
  for (uint32_t i = 0; i < rows->length(); ++i) store->selectRow(rows->mapAtIndexZ(i));

  double best = 1e300;
  uint32_t fields = 0;
  for (int r = 0; r < runs; ++r) {
    auto start = std::chrono::steady_clock::now();
    U_val panel = positionsSession->properties().positionsSelectedPanel(-1);
    best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    fields = panel.isArray() ? panel.getArrayZ()->length() : 0;
  }
  // Its parts: a text the selection shares, one it does not (the walk
  // ends at the second row), and the totals.
  U_val shared = U_val::newArray({U_val(-1), U_val(S::moduleType.get())});
  U_val differing = U_val::newArray({U_val(-1), U_val(S::position.get())});
  double sharedMs = 1e300, differingMs = 1e300;
  for (int r = 0; r < runs; ++r) {
    auto start = std::chrono::steady_clock::now();
    positionsSession->properties().propertyValueEditableText(shared.getArrayZ());
    auto middle = std::chrono::steady_clock::now();
    positionsSession->properties().propertyValueEditableText(differing.getArrayZ());
    auto end = std::chrono::steady_clock::now();
    sharedMs = std::min(sharedMs, std::chrono::duration<double, std::milli>(middle - start).count());
    differingMs = std::min(differingMs, std::chrono::duration<double, std::milli>(end - middle).count());
  }
  std::printf("positions panel (%d positions, %d events, %u fields) %8.2f ms\n", kPositions, kEvents, fields, best);
  std::printf("  a text the selection shares                       %8.2f ms\n", sharedMs);
  std::printf("  a text the selection does not share               %8.2f ms\n", differingMs);
  show.reset();
  return fields > 0 ? 0 : 1;
}
