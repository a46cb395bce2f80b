// The print fits as a session reaches them, through the view state's face:
// the layout map's own state answers them with its fits.
#include <catch.hpp>

#include <memory>
#include <vector>

#include "app/layout/vey_layout_view_state.h"
#include "app/show/vey_represented_rows.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

TEST_CASE("layout view state: the print fits through the session's face", "[layout]") {
  Vey_siteLayoutViewState record;
  Vey_layoutViewState* face = &record;
  face->init();
  Vey_representedPosition far;
  far.point = {99, 0, 0};  // right edge at 100 m
  far.size = 2;
  SECTION("every position") {
    REQUIRE(face->fitToAllPositions({&far}, 1000, 600) == 0);
    REQUIRE(face->setViewSize(1000, 600) == 0);
    CHECK(500 / record.pixelsPerMetre() == Approx(110));
  }
  SECTION("one position's equipment") {
    Vey_representedPlacedEquipment here, elsewhere;
    here.positionName = U::internSymbol(u"P1");
    here.groundX = 4.5;  // right edge at 5 m
    here.layout.width = 1;
    here.layout.depth = 0.5;
    elsewhere = here;
    elsewhere.positionName = U::internSymbol(u"P2");
    elsewhere.groundX = 50;
    face->setPositionFilter(U::internSymbol(u"P1"));
    REQUIRE(face->fitToPositionEquipment({&here, &elsewhere}, U::internSymbol(u"P1"), 1000, 600) == 0);
    REQUIRE(face->setViewSize(1000, 600) == 0);
    CHECK(500 / record.pixelsPerMetre() == Approx(5.5));
  }
}
