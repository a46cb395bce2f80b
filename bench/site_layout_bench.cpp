// Times the site layout map on a large position: RACKS racks (100 by
// default) of 36 tubes at P1, each tube holding a racked event, the events
// on 20 rails of 128-pin modules, shown on a 1600 x 1000 canvas with the
// rail panel. Prints the median milliseconds of a full build (a new map),
// a build with nothing changed, a hover move (the hit test and the rebuild
// that follows) and painting the drawing through the raster image
// provider. Targets: 30, 0.05, 35 and 50 ms.
//   corvel_site_layout_bench [RACKS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/layout/vey_layout_gui.h"
#include "app/layout/vey_layout_view_state.h"
#include "app/session/vey_edit_session.h"
#include "app/show/vey_show.h"
#include "bench_rows.h"
#include "bench_timing.h"
#include "k/pixmap/k_pixmap.h"
#include "k/table/k_row_store_api.h"
#include "k/win32/k_win32_raster_image_provider.h"
#include "show_doubles.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

namespace {

// An odd number of runs has one run exactly in the middle for the median.
constexpr int kTubes = 36, kRails = 20, kRuns = 21;

// Makes real edit sessions in place of those of the recording application. The cast in add() and
// the layout builds below depend on it.
struct RealSessionsApp : RecordingApp {
  Vey_editSessionApi* newEditSession(const Vey_editSessionParams& params) override {
    return new Vey_editSession(params);
  }
};

// Adds the rows through the table's edit session. The static_cast is valid only because
// RealSessionsApp creates every session as a Vey_editSession; with another application object it
// would be undefined behaviour.
void add(Vey_show& show, int kind, const U_val& rows) {
  auto* session = static_cast<Vey_editSession*>(show.tables().session(kind));
  if (!rows.isArray() || session->addRows(rows.getArrayZ(), false) != Ok) {
    std::fprintf(stderr, "could not add the rows\n");
    std::exit(1);
  }
  // Clears the selection after each table, so that the map is built with no rows selected.
  session->table()->rowStore()->unselectAllRows();
}

// Widens byte by byte, which is right only for ASCII such as the address digits passed here.
U_val text(const std::string& s) {
  std::u16string t(s.begin(), s.end());
  return U_val::newText(t.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  const int racks = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
  RealSessionsApp app;
  // The show keeps a pointer to app, which is declared first and so is destroyed after it.
  auto show = std::make_unique<Vey_show>(&app, 0, 0, nullptr);
  U_symbol* p1 = U::internSymbol(u"P1");
  // The module type goes in before any event, so it is already set when the rail and pin addresses
  // arrive.
  add(*show, Vey_tables::KindPerShowSettings,
      U_val::newArray({U_val::newMap({S::settingName.get(), U_val(S::defaultModuleType.get()), S::settingValue.get(),
                                      U_val(U::internSymbol(u"pirotex_10ms_128_pin_module"))})}));
  add(*show, Vey_tables::KindPositions,
      U_val::newArray({U_val::newMap({S::position.get(), U_val(p1), S::coordinates.get(), point(0, 0, 0)})}));
  U_symbol* part = U::internSymbol(u"RACK36");
  add(*show, Vey_tables::KindParts,
      U_val::newArray({U_val::newMap({S::partNumber.get(), U_val(part), S::partType.get(), U_val(S::rack.get()),
                                      S::numTubes.get(), U_val(kTubes), S::size.get(), U_val(75000)})}));
  U_val layout = U_val::newArray(), events = U_val::newArray();
  // Racks stand ten to a row, 1 apart along the row and 5 between rows, around the origin. Rack
  // index 23 is at (-2, 0, -15). More than 100 racks add further rows on the same side.
  const int side = 10;
  for (int r = 0; r < racks; ++r) {
    layout.push(
        U_val::newMap({S::rack.get(), U_val(r + 1), S::position.get(), U_val(p1), S::partNumber.get(), U_val(part),
                       S::coordinates.get(), point((r % side - side / 2) * 1.0, 0, (r / side - side / 2) * 5.0)}));
    for (int t = 0; t < kTubes; ++t) {
      // Numbers the events through all racks, and the rails take turns: rack index 2, tube 5 is
      // event 77, with time 1770, rail 18 and pin 4. The modulo keeps pins within 1 to 128. Racks
      // are numbered from 1 but tubes from 0.
      const int i = r * kTubes + t;
      events.push(U_val::newMap({S::actionTime.get(), U_val(1000 + i * 10), S::position.get(), U_val(p1),
                                 S::railAddress.get(), text(std::to_string(i % kRails + 1)), S::pinAddress.get(),
                                 text(std::to_string((i / kRails) % 128 + 1)), S::rack.get(), U_val(r + 1),
                                 S::tube.get(), U_val(t)}));
    }
  }
  add(*show, Vey_tables::KindScript, events);
  add(*show, Vey_tables::KindLayout, layout);

  Vey_siteLayoutViewState state;
  state.setPositionFilter(p1);
  state.setViewSize(1600, 1000);
  state.resetZoom();
  // Set after resetZoom, so that the reset cannot replace this scale.
  state.setScale(0.1);
  Vey_editSessionApi* session = show->tables().session(Vey_tables::KindLayout);
  // Every measurement builds through this, with the size and generation thrown away. A failed
  // build ends the program, so that no time is printed for work that was not done.
  auto build = [&](Vey_siteLayoutGui& gui, U_val* drawing) {
    U_val size;
    int32_t generation = 0;
    if (gui.buildDomForShow(&size, drawing, &generation, show.get(), state, true) != Ok) {
      std::fprintf(stderr, "the build failed\n");
      std::exit(1);
    }
  };

  U_val drawing;
  // A new gui in every run has nothing kept from an earlier build, so each run does the whole
  // work.
  const double full = benchTiming::medianMs(kRuns, [&](int) {
    Vey_siteLayoutGui gui(1, &app);
    gui.setEditSession(session);
    build(gui, &drawing);
  });
  Vey_siteLayoutGui gui(1, &app);
  gui.setEditSession(session);
  // This first build is left out of the timing; without it, the first of the unchanged builds
  // would be a full one.
  build(gui, &drawing);
  const double unchanged = benchTiming::medianMs(kRuns, [&](int) { build(gui, &drawing); });
  // The pointer moves between two racks, so that every move changes the
  // hover.
  int move = 0;
  // The points alternate between (-5, -25) and (-4, -25), where the first two racks stand. The
  // counter lives outside the lambda so that it carries on from run to run. The pointer event
  // updates state, and the build after it draws the new hover.
  const double hover = benchTiming::medianMs(kRuns, [&](int) {
    const Vey_siteLayoutGui::Point at = Vey_siteLayoutGui::canvasOf({(move++ % 2) * 1.0 - 5, -25}, state);
    gui.handlePointerEvent(S::cursorPosition.get(), 0, at, {1600, 1000}, &state);
    build(gui, &drawing);
  });
  K_win32RasterImageProvider provider(app.platform());
  // Paints the drawing left by the last hover move, the same one in each run.
  const double paint = benchTiming::medianMs(kRuns, [&](int) {
    K_pixmap pixels;
    bool alpha = false;
    if (!drawing.isMap() || provider.renderDrawing(drawing.getMapZ(), {1600, 1000}, &pixels, &alpha) != Ok) {
      std::fprintf(stderr, "the paint failed\n");
      std::exit(1);
    }
    // Each run gets its own pixels and frees them here, so memory does not grow over the runs.
    K_pixmap::freePixmap(&pixels);
  });
  std::printf(
      "site layout of %d racks, %d events: full build %.3f ms, unchanged build %.4f ms, hover move %.3f ms, "
      "paint %.3f ms (medians of %d)\n",
      racks, racks * kTubes, full, unchanged, hover, paint, kRuns);
  return 0;
}
