// Times printing 1,000 labels of a script table on sheets of 3 by 10
// labels (34 Letter pages; target under 5 s), and the site layout of a show
// of 200 positions with a rack at each, drawn by the site layout view on one
// page (target under 2 s). The files go to a scratch folder under /tmp,
// removed at the end; the platform is the headless one with the desktop's PDF
// back end, and opens no file.
//   corvel_label_bench
#include <cstdint>
#include <filesystem>
#include <string>

#include "app/layout/vey_layout_gui.h"
#include "app/layout/vey_layout_view_state.h"
#include "app/session/vey_edit_session.h"
#include "app/show/vey_show.h"
#include "app/show/vey_table_templates.h"
#include "print_bench_support.h"
#include "u/array/u_array.h"
#include "u/text/u_reader.h"
#include "u/text/u_string.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

using namespace printBench;

namespace {

// Two timed runs share one Bench and its app, each in a block with a Vey_show of its own, so the
// first show is gone before the second is built. Each run fills tables through edit sessions,
// reads a blueprint from text and starts the clock only when rows, path and blueprint are ready.
// The labels come from the script table; the site layout comes from the rows addSite makes, drawn
// through two factories set on the app beforehand. Every status goes through check.
constexpr int kLabels = 1000;
constexpr int kPositions = 200;

// kPositions positions on a grid 20 m apart, a 10-tube rack at each.
void addSite(Vey_show& show) {
  // The part goes in first because each rack row below names it by its number, RACK10.
  auto* parts = static_cast<Vey_editSession*>(show.tables().session(Vey_tables::KindParts));
  U_val part = U::read(u"[{[partNumber RACK10] [partType rack] [numTubes 10] [size 75000]}]");
  check(parts->addRows(part.getArrayZ(), false) == Ok, "adding the rack part");
  U_val positions = U_val::newArray(), racks = U_val::newArray();
  for (int i = 0; i < kPositions; ++i) {
    // The column is i % 20 and the row i / 20 in integer division, so 200 positions fill 20
    // columns by 10 rows: i = 45 gives x = 100, z = 40.
    const double x = 20.0 * (i % 20), z = 20.0 * (i / 20);
    U_map* position = new U_map;
    position->setAtKey(S::position.get(), U_val(numbered(u"P", i + 1)));
    position->setAtKey(S::coordinates.get(), U_val::newArray({U_val(x), U_val(0.0), U_val(z)}));
    positions.getArrayZ()->push(U_val(false, position));
    U_map* rack = new U_map;
    rack->setAtKey(S::rack.get(), U_val(i + 1));
    rack->setAtKey(S::position.get(), U_val(numbered(u"P", i + 1)));
    rack->setAtKey(S::partNumber.get(), U_val(U::internSymbol(u"RACK10")));
    // Half a metre off its position in x and z, so the two never share a point: the rack at P46
    // stands at 100.5, 0, 40.5.
    rack->setAtKey(S::coordinates.get(), U_val::newArray({U_val(x + 0.5), U_val(0.0), U_val(z + 0.5)}));
    racks.getArrayZ()->push(U_val(false, rack));
  }
  auto* positionsSession = static_cast<Vey_editSession*>(show.tables().session(Vey_tables::KindPositions));
  auto* layout = static_cast<Vey_editSession*>(show.tables().session(Vey_tables::KindLayout));
  check(positionsSession->addRows(positions.getArrayZ(), false) == Ok, "adding the positions");
  check(layout->addRows(racks.getArrayZ(), false) == Ok, "adding the racks");
}

}  // namespace

int main() {
  Bench bench("corvel_label_bench");
  const std::string& folder = bench.folder;
  {
    Vey_show show(&bench.app, 0, 0, nullptr);
    auto* script = static_cast<Vey_editSession*>(show.tables().session(Vey_tables::KindScript));
    U_val rows = U_val::newArray();
    for (int i = 0; i < kLabels; ++i) {
      U_map* row = new U_map;
      row->setAtKey(S::actionTime.get(), U_val(1000 + 250 * i));
      // Part, position and tilt cycle with periods 40, 3 and 7, so a combination returns only
      // after 840 rows; the action time differs on every row.
      row->setAtKey(S::partNumber.get(), U_val(numbered(u"PN-", i % 40)));
      row->setAtKey(S::position.get(), U_val(numbered(u"P", i % 3 + 1)));
      row->setAtKey(S::tilt.get(), U_val(double(i % 7) - 3));
      rows.getArrayZ()->push(U_val(false, row));
    }
    check(script->addRows(rows.getArrayZ(), false) == Ok, "adding the events");
    // Called for its effect alone and ahead of the clock, so what it does is not counted in the
    // label time.
    script->assembledRows();
    U_val blueprint = U::read(
        u"{[labelMeasurements [3 10 66.675 25.4 4.2333 13.4055 11.9944 2.0 2.0 2.0 0.6 0.6 0.12 0.25 0.5 0.25 0.1 "
        u"0.1 0.2]] [labelDesign [partNumber boldBlackTextOnWhite position angleBasedColors actionTime "
        u"countBasedColors tilt sizeBasedColors]]}");
    const std::u16string path = U_string::fromUtf8String(folder + "/labels.pdf");
    Clock::time_point t = Clock::now();
    check(script->printing().printLabelPages(path.c_str(), blueprint.getMapZ()) == Ok, "labels");
    // The page count is worked out from the constants, not read from the PDF: (1000 + 29) / 30
    // rounds up to 34, the last sheet holding 10 labels.
    std::printf("labels: %d labels on %d pages in %.3f s (target 5 s)\n", kLabels, (kLabels + 29) / 30,
                secondsSince(t));
  }
  {
    bench.app.makeLayoutGui = [&bench](int32_t id) { return new Vey_siteLayoutGui(id, &bench.app); };
    bench.app.makeLayoutViewState = [] { return new Vey_siteLayoutViewState(); };
    Vey_show show(&bench.app, 0, 0, nullptr);
    addSite(show);
    auto* layout = static_cast<Vey_editSession*>(show.tables().session(Vey_tables::KindLayout));
    U_val blueprint = U::read(u"{[format siteLayout] [pageOrientation portrait] [pageSize letter]}");
    const std::string file = folder + "/site_layout.pdf";
    const std::u16string path = U_string::fromUtf8String(file);
    Clock::time_point t = Clock::now();
    check(layout->printing().printSiteLayoutPages(path.c_str(), blueprint.getMapZ()) == Ok, "the site layout");
    // Taken before the file is examined, so only the printing is timed.
    const double seconds = secondsSince(t);
    std::error_code sized;
    const auto bytes = std::filesystem::file_size(file, sized);
    // Both tests are needed: on failure file_size sets the error code and returns the largest
    // value of its type, which would pass as a size above 0.
    check(!sized && bytes > 0, "the site layout's file");
    std::printf("site layout: %d positions on 1 page (%ju bytes) in %.3f s (target 2 s)\n", kPositions,
                uintmax_t(bytes), seconds);
    bench.app.makeLayoutGui = nullptr;
    bench.app.makeLayoutViewState = nullptr;
  }
  return 0;
}
