// The layout map's palette in the application itself: the application's own
// factory entries give the racks table its map, the palette offers the
// rack parts the application lists for the show, and a release on an entry
// adds a rack through the application's addRack, one undo step of the
// show's history.
#include <catch.hpp>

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
#include "show/show_doubles.h"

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
  REQUIRE(app->newShow(U::read(u"[]").getArrayZ()) != 0);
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
  REQUIRE(app->rackParts(show->instanceNumber(), &generic, nullptr, &other, nullptr) == Ok);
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
