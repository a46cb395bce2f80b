// The layout map's palette in the application itself: the application's own
// factory entries give the racks table its map, the palette offers the
// rack parts the application lists for the show, and a release on an entry
// adds a rack through the application's addRack, one undo step of the
// show's history.
#include <catch.hpp>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "app/core/vey_app_factories.h"
#include "app/layout/vey_layout_gui.h"
#include "app/layout/vey_layout_install.h"
#include "app/layout/vey_layout_palette.h"
#include "app/layout/vey_layout_view_state.h"
#include "app/show/vey_represented_rows.h"
#include "app_windows_fixture.h"
#include "edit/edit_test_support.h"
#include "k/dom/k_platform_script_functions.h"
#include "k/files/k_file.h"
#include "k/text/k_number_text.h"
#include "show/show_doubles.h"
#include "u/text/u_string.h"

using namespace editTest;
using Vey_tables::KindLayout;
using Vey_tables::KindParts;
using Vey_tables::KindPositions;

namespace {

// The application made with the layout views' factory entries, the table
// as it was put back after.
struct LayoutAppFixture {
  Vey_appFactories saved = Vey_appFactories::installed();
  bool installed = (Vey_layoutViews::install(Vey_appFactories::installed()), true);
  appWindowsTest::AppFixture f{true};
  ~LayoutAppFixture() { Vey_appFactories::installed() = saved; }
};

std::string layoutColumn(Vey_app* app, const char* key) {
  std::string out;
  U_array* rows = storeOf(app, KindLayout)->rows();
  for (uint32_t i = 0; rows && i < rows->length(); ++i) {
    U_val v = rows->mapAtIndexZ(i)->valAtKey(U::internSymbolFromChars(key));
    out += std::string(i ? " " : "") + (v.isSymbol() ? nameOf(v.getSymbolZ()) : stringified(v));
  }
  return out;
}

}  // namespace

TEST_CASE("layout palette in the application: a rack entry released adds a second rack", "[layout][input]") {
  LayoutAppFixture fixture;
  Vey_app* app = fixture.f.app;
  REQUIRE(app);
  REQUIRE(app->shows()->newShow(U::read(u"[]").getArrayZ()) != 0);
  Vey_show* show = app->activeShow();
  REQUIRE(show);
  addRows(app, KindPositions, u"[{[coordinates [0.0 0.0 0.0]] [size 3]} {[coordinates [20.0 0.0 0.0]] [size 3]}]",
          {u"P1", u"P2"});
  REQUIRE(sessionOf(app, KindParts)
              ->addRows(U::read(u"[{[partNumber RACK10] [description \"10-tube 75mm rack\"] [partType rack] "
                                u"[numTubes 10] [size 75000]}]")
                            .getArrayZ(),
                        false) == Ok);
  addRows(app, KindLayout, u"[{[rack 1] [partNumber RACK10] [coordinates [0.5 0 0.5]] [rackAngle [0 0 0]]}]", {u"P1"});
  Vey_editSession* racks = sessionOf(app, KindLayout);
  auto* gui = dynamic_cast<Vey_siteLayoutGui*>(racks->layoutGui());
  auto* state = dynamic_cast<Vey_siteLayoutViewState*>(racks->layoutViewState());
  REQUIRE(gui);
  REQUIRE(state);
  REQUIRE(racks->setLayoutPositionFilter(U::internSymbol(u"P1")) == Ok);
  const Vey_siteLayoutGui::Point size{1000, 600};
  state->setViewSize(size.x, size.y);
  U_val drawingSize, drawing;
  int32_t generation = -1;
  REQUIRE(gui->buildDomForShow(&drawingSize, &drawing, &generation, show, *state, true) == Ok);

  // The palette as the application lists its racks for the show: the
  // show's RACK10 among them.
  U_array *generic = nullptr, *other = nullptr;
  REQUIRE(app->face().rackParts(show->instanceNumber(), &generic, nullptr, &other, nullptr) == Ok);
  std::vector<U_val> rows;
  for (uint32_t i = 0; i < storeOf(app, KindLayout)->rows()->length(); ++i)
    rows.push_back(U_val(storeOf(app, KindLayout)->rows()->mapAtIndexZ(i)));
  Vey_rackTypesPanel panel;
  Vey_layoutPalette::layOutRackTypesPanel(&panel, size.x, size.y, generic, other, state->genericRacksHidden_, rows,
                                          state->positionFilter_);
  int32_t entry = -1;
  for (size_t i = 0; i < panel.entries.size(); ++i)
    if (panel.entries[i].partNumber.toSymbol() == U::internSymbol(u"RACK10")) entry = int32_t(i);
  REQUIRE(entry >= 0);
  const Vey_rackTypesPanel::Entry& e = panel.entries[size_t(entry)];
  const Vey_siteLayoutGui::Point at{panel.x + e.x + e.width / 2, panel.y + e.y + e.height / 2};
  CHECK(gui->hitTestPalette(at, size, *state).entry == entry);

  const int steps = storeOf(app, KindLayout)->numUndoSteps();
  REQUIRE(gui->handlePointerEvent(S::buttonDown.get(), 0, at, size, state).isTruthy());
  CHECK(gui->dragMode() == 5);
  REQUIRE(gui->handlePointerEvent(S::buttonStateUp.get(), 0, at, size, state).isTruthy());
  CHECK(gui->dragMode() == 0);
  REQUIRE(rowCount(app, KindLayout) == 2);
  CHECK(layoutColumn(app, "position") == "P1 P1");
  CHECK(layoutColumn(app, "partNumber") == "RACK10 RACK10");
  // P1 alone is the positions' selection the rack was placed by.
  CHECK(selectedStoredRows(storeOf(app, KindPositions)) == "0");

  // The application's undo takes the new rack back.
  CHECK(storeOf(app, KindLayout)->numUndoSteps() > steps);
  auto* undo = fixture.f.api<K_undoApi>(u"undoApi");
  REQUIRE(undo);
  U_val rest = args(u"[0]");
  undo->undoForScript(&fixture.f.ev, rest.getArrayZ());
  CHECK(rowCount(app, KindLayout) == 1);
  CHECK(layoutColumn(app, "rack") == "1");
}

namespace {

// The parts rows' size cells of a tables text, by part number.
std::map<std::string, std::string> sizeCells(const U_array* rows) {
  std::map<std::string, std::string> out;
  int32_t numberAt = -1, sizeAt = -1;
  auto cell = [](U_array* row, int32_t at) {
    const char16_t* t =
        at >= 0 && uint32_t(at) < row->length() ? K_file::fieldText(row->valAtIndex(uint32_t(at))) : nullptr;
    return t ? U_string::toUtf8String(t) : std::string();
  };
  for (uint32_t r = 0; rows && r < rows->length(); ++r) {
    U_array* row = rows->arrayAtIndexZ(r);
    if (!row || row->length() == 0) continue;
    const std::string marker = cell(row, 0);
    if (marker == "##partsHeader")
      for (uint32_t c = 1; c < row->length(); ++c) {
        if (cell(row, int32_t(c)) == "partNumber") numberAt = int32_t(c);
        if (cell(row, int32_t(c)) == "size") sizeAt = int32_t(c);
      }
    if (marker == "##partsRow") out[cell(row, numberAt)] = cell(row, sizeAt);
  }
  return out;
}

}  // namespace

TEST_CASE("layout palette in the application: rack sizes typed in millimetres and inches, read from a tables text",
          "[layout][palette]") {
  // A show's tables text carries a rack's size as it was typed: with its
  // unit ("75mm", "3\"") or as a bare number, millimetres from 12 up and
  // inches below. Each must reach the palette as that many metres of tube;
  // read in the wrong unit, a 75 mm rack would cover the whole map.
  struct Case {
    const char* partNumber;
    const char* sizeText;
    double tube;              // metres
    int unit;                 // 1 inches, 2 millimetres
    const char* writtenBack;  // as the show writes it again
  } cases[] = {
      {"R75MM", "75mm", 0.075, 2, "75mm"},     {"R3IN", "3\"", 0.0762, 1, "3\""},
      {"RBARE100", "100", 0.1, 2, "100mm"},    {"RBARE4", "4", 0.1016, 1, "4\""},
      {"R2_5IN", "2.5\"", 0.0635, 1, "2.5\""},
  };
  std::u16string text =
      u"##positionsHeader\tposition\tcoordinates\tsize\n##positionsRow\tP1\t0 0 0\t3\n"
      u"##partsHeader\tpartNumber\tdescription\tpartType\tsize\tnumTubes\n";
  for (const Case& c : cases)
    text += U_string::fromUtf8String(std::string("##partsRow\t") + c.partNumber + "\tten tubes\track\t" + c.sizeText +
                                     "\t10\n");
  LayoutAppFixture fixture;
  Vey_app* app = fixture.f.app;
  REQUIRE(app);
  // The column functions the tables read their cells with, as the program
  // has them.
  installPlatformScriptFunctions(&fixture.f.ev, fixture.f.platform);

  // The palette's entries of one show, by part number.
  auto entriesOf = [&](Vey_show* show) {
    U_array *generic = nullptr, *other = nullptr;
    REQUIRE(app->face().rackParts(show->instanceNumber(), &generic, nullptr, &other, nullptr) == Ok);
    Vey_rackTypesPanel panel;
    Vey_layoutPalette::layOutRackTypesPanel(&panel, 1000, 600, nullptr, other, true, {}, U::internSymbol(u"P1"));
    // Five racks of ten tubes at most 0.1016 m each fit the view unscaled.
    CHECK(panel.scaleFactor == 1);
    std::map<std::string, Vey_rackTypesPanel::Entry> out;
    for (const auto& e : panel.entries) out[nameOf(e.partNumber.toSymbol())] = e;
    return out;
  };
  auto checkEntries = [&](Vey_show* show) {
    const auto entries = entriesOf(show);
    for (const Case& c : cases) {
      INFO(c.partNumber << " typed as " << c.sizeText);
      auto found = entries.find(c.partNumber);
      REQUIRE(found != entries.end());
      const Vey_rackTypesPanel::Entry& e = found->second;
      CHECK(K_string::metersFromMicrons(e.size) == Approx(c.tube));
      CHECK(K_string::typedMicronsUnit(e.size) == c.unit);
      CHECK(e.layout.largestTubeSize == Approx(c.tube));
      // One row of ten tubes, each with its 0.05 m clearance, drawn at 28
      // pixels a metre under a label of 7 and a margin of 10.
      CHECK(e.layout.length == Approx(10 * (c.tube + 0.05)));
      CHECK(e.layout.width == Approx(c.tube + 0.05));
      CHECK(e.width == Approx(std::max(28 * (c.tube + 0.05) + 8, 14.0)));
      CHECK(e.height == Approx(28 * 10 * (c.tube + 0.05) + 7 + 10));
    }
  };

  U_val rows(false, K_file::newCsvFromText(text.c_str(), K_file::CsvTab, false));
  REQUIRE(rows.isArray());
  Vey_show* show = nullptr;
  REQUIRE(app->shows()->loadShowFile(u"", rows.getArrayZ(), &show, true, 0, false) == Ok);
  REQUIRE(show);
  checkEntries(show);

  // Written as the show saves its tables, each size keeps the unit it was
  // typed in, and the text read again gives the same palette.
  U_val written;
  REQUIRE(show->tables().showTablesCsv(&written, false, false, nullptr) == Ok);
  REQUIRE(written.isArray());
  const std::map<std::string, std::string> cells = sizeCells(written.getArrayZ());
  for (const Case& c : cases) {
    INFO(c.partNumber);
    auto found = cells.find(c.partNumber);
    REQUIRE(found != cells.end());
    CHECK(found->second == c.writtenBack);
  }
  Vey_show* again = nullptr;
  REQUIRE(app->shows()->loadShowFile(u"", written.getArrayZ(), &again, true, 0, false) == Ok);
  REQUIRE(again);
  REQUIRE(again != show);
  checkEntries(again);
}
