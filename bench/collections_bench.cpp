// Times the way of one edited row of a 20,000-part My effects to the queued
// update command while three open shows hold 500 own parts each, and the
// dry-run update of one show's own parts from the collections: warm, cold
// with the shows' parts sharing one description, cold for a show whose 500
// parts carry 500 different descriptions other than their collection rows',
// and cold for a show whose 500 parts carry their collection rows' own 500
// different descriptions (the fields those suggest must be read to tell
// whether the rows differ). Prints the mean time of each; the targets are
// 30 ms and 50 ms.
//   corvel_collections_bench [RUNS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/application/vey_app.h"
#include "app/collections/vey_collections_install.h"
#include "app/core/vey_app_factories.h"
#include "app/session/vey_edit_session.h"
#include "app/show/vey_show.h"
#include "app/show/vey_show_adapters.h"
#include "app/show/vey_table_templates.h"
#include "k/platform/k_folders.h"
#include "k/platform/k_null_platform.h"
#include "k/table/k_row_store_api.h"
#include "k/table/k_table.h"
#include "parts_bench_support.h"
#include "u/array/u_array.h"
#include "u/script/u_evaluator.h"
#include "u/text/u_reader.h"
#include "u/text/u_string.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

using partsBench::distinctDescription;
using partsBench::FolderPlatform;
using partsBench::numbered;
using partsBench::part;

namespace {

constexpr int kMyParts = 20000;
constexpr int kShowParts = 500;
constexpr int kShows = 3;

double msSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  Vey_effectCollections::install(Vey_appFactories::installed());
  K_platformApi* platform = new FolderPlatform();
  U_evaluator ev;
  U_array* queue = new U_array();
  ev.setVariable(S::platform_.get(), U_val(static_cast<void*>(platform)), false);
  ev.setVariable(S::commandQueue_.get(), U_val(false, queue), false);
  U_val args = U::read(u"[noWindow]");
  U_val object = Vey_app::createAndRegister(platform, &ev, args.getArrayZ());
  void* pointer = nullptr;
  if (!object.isMap() || U_map::getObjectPointerOfType(object.getMapZ(), S::corvelApp.get(), &pointer) != Ok) {
    std::fprintf(stderr, "no application\n");
    return 1;
  }
  auto* app = static_cast<Vey_app*>(pointer);
  auto* mine = dynamic_cast<Vey_editSession*>(
      app->collections()->myEffects() ? app->collections()->myEffects()->editSession() : nullptr);
  if (!mine) {
    std::fprintf(stderr, "no my effects\n");
    return 1;
  }
  // The last 1,000 parts differ in their descriptions; a fourth and a fifth
  // show, made after the other figures, hold 500 of them each.
  const int firstDistinct = kMyParts - 2 * kShowParts;
  U_val rows = U_val::newArray();
  for (int i = 0; i < kMyParts; ++i) {
    const bool distinct = i >= firstDistinct;
    rows.push(part(i, distinct ? distinctDescription(i - firstDistinct).c_str() : u"3 in red peony"));
  }
  mine->addRows(rows.getArrayZ(), false);
  Vey_show* last = nullptr;
  for (int s = 0; s < kShows; ++s) {
    U_val none = U::read(u"[]");
    app->shows()->newShow(none.getArrayZ());
    last = app->activeShow();
    U_val own = U_val::newArray();
    for (int i = 0; i < kShowParts; ++i) own.push(part(i * 7, u"3 in green peony"));
    last->tables().session(Vey_tables::KindParts)->insertRowMaps(own.getArrayZ());
  }

  double editMs = 0;
  uint32_t queued = 0;
  for (int r = 0; r < runs; ++r) {
    queue->setLength(0);
    U_val edited = part(7 * (r + 1), r % 2 ? u"4 in blue peony" : u"5 in gold willow");
    auto start = std::chrono::steady_clock::now();
    mine->addPart(edited.getMapZ(), false, true);
    editMs += msSince(start);
    queued += queue->length();
  }
  // The first update reads every source row's description; the later ones
  // find them read while the collections stay unchanged.
  int32_t differing = 0;
  // Each distinct description is read once; its template is kept for the
  // next rows (and runs) that carry it.
  auto* functions = dynamic_cast<Vey_showRackFunctions*>(app->face().rackFunctions());
  const int readsBefore = functions ? functions->templateReads() : 0;
  auto coldStart = std::chrono::steady_clock::now();
  app->collections()->partsRegistry()->updatePerShowEffects(last, &differing, true);
  const double coldMs = msSince(coldStart);
  const int coldReads = functions ? functions->templateReads() - readsBefore : -1;
  double dryMs = 0;
  for (int r = 0; r < runs; ++r) {
    auto start = std::chrono::steady_clock::now();
    app->collections()->partsRegistry()->updatePerShowEffects(last, &differing, true);
    dryMs += msSince(start);
  }
  // The first dry run of a new show holding the rows: its time, how many
  // rows differ and how many descriptions it read.
  struct FirstDryRun {
    double ms = 0;
    int32_t differing = 0;
    int reads = -1;
  };
  U_val none = U::read(u"[]");
  auto firstDryRun = [&](const U_val& showRows) {
    app->shows()->newShow(none.getArrayZ());
    Vey_show* show = app->activeShow();
    show->tables().session(Vey_tables::KindParts)->insertRowMaps(showRows.getArrayZ());
    FirstDryRun run;
    const int before = functions ? functions->templateReads() : 0;
    auto start = std::chrono::steady_clock::now();
    app->collections()->partsRegistry()->updatePerShowEffects(show, &run.differing, true);
    run.ms = msSince(start);
    if (functions) run.reads = functions->templateReads() - before;
    return run;
  };
  // A show of its own for the 500 different descriptions: each is read on
  // the first dry run.
  U_val own = U_val::newArray();
  for (int i = firstDistinct; i < firstDistinct + kShowParts; ++i) own.push(part(i, u"3 in green peony"));
  const FirstDryRun distinct = firstDryRun(own);
  // A show holding its parts as My effects does, unfilled, with the other
  // 500 descriptions, none read yet: each row differs only in the fields its
  // description suggests.
  U_val same = U_val::newArray();
  for (int i = firstDistinct + kShowParts; i < kMyParts; ++i)
    same.push(part(i, distinctDescription(i - firstDistinct).c_str()));
  const FirstDryRun sameRun = firstDryRun(same);

  std::printf("edited row to queued command: %.2f ms (%u commands in %d runs; target 30 ms)\n", editMs / runs, queued,
              runs);
  std::printf(
      "dry-run update of %d own parts: %.2f ms (%d differ; target 50 ms; the first, reading the "
      "descriptions: %.2f ms, %d distinct descriptions read)\n",
      kShowParts, dryMs / runs, differing, coldMs, coldReads);
  std::printf(
      "first dry-run update of %d own parts of %d different descriptions: %.2f ms (%d differ, %d descriptions read; "
      "target 50 ms)\n",
      kShowParts, kShowParts, distinct.ms, distinct.differing, distinct.reads);
  std::printf(
      "first dry-run update of %d own parts with their collection rows' %d different descriptions: %.2f ms (%d "
      "differ, %d descriptions read; target 50 ms)\n",
      kShowParts, kShowParts, sameRun.ms, sameRun.differing, sameRun.reads);
  ev.setVariable(S::corvel_.get(), U_val(), false);
  object = U_val();
  ev.setVariable(S::commandQueue_.get(), U_val(), false);
  K_platformApi::releasePlatform(&platform);
  return 0;
}
