// Times one rows callback of the effect chooser with a new filter text each
// run: a show of 500 own parts and an effects file of 20,000 effects,
// filtered, sorted and windowed to 30 rows. Prints the median; the target
// is 50 ms.
//   corvel_effect_chooser_bench [RUNS]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/application/vey_app.h"
#include "app/collections/vey_collections_install.h"
#include "app/collections/vey_effect_chooser_rows.h"
#include "app/core/vey_app_factories.h"
#include "app/session/vey_edit_session.h"
#include "app/show/vey_show.h"
#include "app/show/vey_table_templates.h"
#include "bench_timing.h"
#include "k/platform/k_folders.h"
#include "k/platform/k_null_platform.h"
#include "parts_bench_support.h"
#include "u/array/u_array.h"
#include "u/script/u_evaluator.h"
#include "u/text/u_reader.h"
#include "u/text/u_string.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

using partsBench::FolderPlatform;
using partsBench::numbered;
using partsBench::part;

namespace {

// One map carries each request and its answer: the lambda puts the scroll position, window height
// and filter text in it, the application's rows callback works on it, and the number of assembled
// rows is read back from the same map. Before that, main builds an application without a window,
// adds parts to the show, then creates an effects file, fills it and selects it for the chooser by
// its id. None of this setup is timed.
constexpr int kFileParts = 20000;
constexpr int kShowParts = 500;
constexpr int kWindowRows = 30;

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
  // Done before the application is created, so that the collections' factories are in place when
  // it is built.
  Vey_effectCollections::install(Vey_appFactories::installed());
  K_platformApi* platform = new FolderPlatform();
  U_evaluator ev;
  U_array* queue = new U_array();
  ev.setVariable(S::platform_.get(), U_val(static_cast<void*>(platform)), false);
  ev.setVariable(S::commandQueue_.get(), U_val(false, queue), false);
  U_val args = U::read(u"[noWindow]");
  U_val object = Vey_app::createAndRegister(platform, &ev, args.getArrayZ());
  void* pointer = nullptr;
  // The map test comes first because getMapZ needs a map; the lookup then gives the pointer only
  // under the type corvelApp.
  if (!object.isMap() || U_map::getObjectPointerOfType(object.getMapZ(), S::corvelApp.get(), &pointer) != Ok) {
    std::fprintf(stderr, "no application\n");
    return 1;
  }
  auto* app = static_cast<Vey_app*>(pointer);
  U_val none = U::read(u"[]");
  app->shows()->newShow(none.getArrayZ());
  Vey_show* show = app->activeShow();
  U_val own = U_val::newArray();
  // The numbers run from 0 to 3493 in steps of 7, so each of them also occurs among the file's 0
  // to 19999.
  for (int i = 0; i < kShowParts; ++i) own.push(part(i * 7, i % 2 ? u"3 in green peony" : u"2 in red comet"));
  show->tables().session(Vey_tables::KindParts)->insertRowMaps(own.getArrayZ());
  int32_t id = 0;
  if (app->collections()->partsRegistry()->newPartsCollection(false, &id, false, false) != Ok) {
    std::fprintf(stderr, "no effects file\n");
    return 1;
  }
  // The row calls below need the concrete session class, so the collection's session must be a
  // Vey_editSession.
  auto* file = dynamic_cast<Vey_editSession*>(app->collections()->partsCollectionById(id)->editSession());
  U_val rows = U_val::newArray();
  for (int i = 0; i < kFileParts; ++i) rows.push(part(i, i % 3 ? u"4 in blue peony" : u"5 in gold willow"));
  file->addRows(rows.getArrayZ(), false);
  app->collections()->partsRegistry()->effectChooserSelectParts(id);

  // The words differ widely in how many texts hold them: "peony" is in 13,333 of the file's and
  // 250 of the show's, "gold" in 6,667 of the file's, and "red" in 250 of the show's alone. The
  // median therefore spans short and long lists.
  static const char16_t* const kFilters[] = {u"peony", u"gold", u"P1", u"willow", u"blue", u"red", u"comet"};
  int32_t listed = 0;
  const double ms = benchTiming::medianMs(runs, [&](int run) {
    // Moving the run number on by one changes both the filter and the scroll position, so no run
    // repeats the request just before it. Run 7 filters by "peony" again, as run 0 did, but from
    // row 7.
    U_val map = U_val::newMap({S::scrollPosY, U_val(run), S::rectY, U_val(kWindowRows), S::customFilterString,
                               U_val::newText(kFilters[run % 7])});
    app->testAndUpdateFormattedRows(0, map.getMapZ());
    map.getMapZ()->intAtKeyPermissive(S::numAssembledRows.get(), &listed);
  });
  std::printf(
      "effect chooser rows of %d + %d parts, a new filter, %d rows shown: %.2f ms median of %d (%d listed "
      "last; target 50 ms)\n",
      kFileParts, kShowParts, kWindowRows, ms, runs, listed);
  // The variable and the local object both refer to the application, so both are cleared before
  // the queue and the platform go.
  ev.setVariable(S::corvel_.get(), U_val(), false);
  object = U_val();
  ev.setVariable(S::commandQueue_.get(), U_val(), false);
  K_platformApi::releasePlatform(&platform);
  return 0;
}
