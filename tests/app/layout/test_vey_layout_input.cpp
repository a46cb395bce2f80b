// The layout map's presses, hovering and hit tests: keys ignored, a press
// during an operation ignored, the toggles' pressed looks and switches, the
// palette's presses and the rack it adds, Shift-clicks on racks, the tube's
// reach and the rail panel's pins over racks.
#include <catch.hpp>

#include <cmath>
#include <string>
#include <vector>

#include "app/layout/vey_layout_palette.h"
#include "k/api/k_capability_apis.h"
#include "k/table/k_row_store_api.h"
#include "layout_input_fixture.h"
#include "u/array/u_array.h"
#include "u/text/u_reader.h"
#include "u/value/u_map.h"

using namespace layout_input;

TEST_CASE("layout input: keys leave the view state alone", "[layout][input]") {
  InputFixture f;
  // A copy of the whole state, so that equals below notices a change in any field it compares, not
  // just in those one would expect a key to touch.
  const Vey_siteLayoutViewState before = f.state;
  // Two key events and a buttonDown carrying a point go through the same checks: none of them
  // changes the state or starts an operation.
  for (const char16_t* text : {u"{[eventType character] [modifiers 0] [eventData 65]}",
                               u"{[eventType specialKeyDown] [modifiers 1] [eventData 46]}",
                               u"{[eventType buttonDown] [eventData [500 300]]}"}) {
    U_val event = U::read(text);
    REQUIRE(event.isMap());
    // The handler answers with a truthy value even where it does nothing, and accepts null for its
    // first two arguments.
    CHECK(f.gui.handleDomEvent(nullptr, nullptr, event.getMapZ(), &f.state).isTruthy());
    CHECK(f.state.equals(before));
    CHECK(f.gui.dragMode() == 0);
  }
}

TEST_CASE("layout input: a press while an operation runs is ignored", "[layout][input]") {
  InputFixture f;
  // A press on free ground starts operation 1, which runs until the release.
  f.press({200, 100});
  REQUIRE(f.gui.dragMode() == 1);
  // No release came in between, so this press must neither replace the running operation nor give
  // the toggle its pressed look. Otherwise the release below would end the wrong operation.
  f.press({30, 592});  // the rails toggle
  CHECK(f.gui.dragMode() == 1);
  CHECK_FALSE(f.state.pressedRailsToggle_);
  f.release({200, 100});
  CHECK(f.gui.dragMode() == 0);
}

TEST_CASE("layout input: the toggles", "[layout][input]") {
  InputFixture f;
  const Point rails{30, 592}, edit{80, 592}, away{400, 300};
  // The answers are 1 for the palette toggle, 3 for rails, 4 for edit and 0 for none. With the
  // third argument true the edit toggle is gone, and with the fourth true the palette toggle is
  // gone, just as when they are not drawn.
  CHECK(Vey_siteLayoutGui::hitTestToggles(rails, f.size, false, false) == 3);
  CHECK(Vey_siteLayoutGui::hitTestToggles(edit, f.size, false, false) == 4);
  CHECK(Vey_siteLayoutGui::hitTestToggles(edit, f.size, true, false) == 0);
  CHECK(Vey_siteLayoutGui::hitTestToggles({960, 6}, f.size, false, false) == 1);
  CHECK(Vey_siteLayoutGui::hitTestToggles({960, 6}, f.size, false, true) == 0);

  SECTION("moving off a pressed toggle and back; releasing outside changes nothing") {
    f.press(rails);
    // The press starts operation 7 and switches nothing yet. The pressed look follows the pointer
    // on and off the toggle while the operation goes on.
    CHECK(f.gui.dragMode() == 7);
    CHECK(f.state.pressedRailsToggle_);
    f.move(away);
    CHECK_FALSE(f.state.pressedRailsToggle_);
    f.move(rails);
    CHECK(f.state.pressedRailsToggle_);
    f.move(away);
    f.release(away);
    // The release decides: away from the toggle it ends the operation and leaves the rails as they
    // were.
    CHECK_FALSE(f.state.railsHidden_);
    CHECK(f.gui.dragMode() == 0);
    // With an empty list of moves the press is released where it began, which is a plain click and
    // does switch.
    f.drag(rails, {});
    CHECK(f.state.railsHidden_);
    CHECK_FALSE(f.state.pressedRailsToggle_);
  }
  SECTION("hiding the rails keeps pin editing; showing them turns it off") {
    // A rack is selected first, so that the check after the click on the edit toggle can see the
    // selection being cleared.
    f.selectRack(1);
    f.drag(edit, {});
    CHECK(f.state.editPinsMode_);
    CHECK_FALSE(f.selected(1));  // pin editing starts with nothing selected
    f.drag(rails, {});
    CHECK(f.state.railsHidden_);
    CHECK(f.state.editPinsMode_);
    // The second click on the same toggle does not simply undo the first: it shows the rails again
    // and also ends pin editing, which hiding them had left on.
    f.drag(rails, {});
    CHECK_FALSE(f.state.railsHidden_);
    CHECK_FALSE(f.state.editPinsMode_);
  }
  SECTION("the hover follows the toggles") {
    // No button is down here; moving alone sets the hover field, and leaving the toggle clears it.
    f.move(edit);
    CHECK(f.state.hoverEditToggle_);
    f.move(away);
    CHECK_FALSE(f.state.hoverEditToggle_);
  }
}

namespace {

// The palette of the fixture's view with RACK10 as its one entry.
struct PaletteFixture : InputFixture {
  // This member holds the list whose bare array pointer is given both to the map and to the layout
  // below.
  U_val parts = U::read(
      u"[{[partNumber RACK10] [description \"10-tube 75mm rack\"] [partType rack] "
      u"[numTubes 10] [size 75000]}]");
  // A second layout made from the same size, parts and rows as the map's own. The tests take the
  // pixels to press from it, so the two sets of arguments must stay in step.
  Vey_rackTypesPanel panel;
  PaletteFixture() {
    gui.setPaletteLists(nullptr, parts.getArrayZ());
    // The layout wants the table rows of the placed racks, not the records built from them.
    std::vector<U_val> rows;
    for (const Vey_representedPlacedEquipment* item : items()) rows.push_back(item->row);
    Vey_layoutPalette::layOutRackTypesPanel(&panel, size.x, size.y, nullptr, parts.getArrayZ(), false, rows,
                                            state.positionFilter_);
    REQUIRE(panel.entries.size() == 1);
  }
  Point entry() {
    // Entry boxes are relative to the panel, so its corner is added; the result is the middle of
    // the box.
    const Vey_rackTypesPanel::Entry& e = panel.entries[0];
    return {panel.x + e.x + e.width / 2, panel.y + e.y + e.height / 2};
  }
  // Inside the panel, on no entry and above the buttons' strip.
  Point emptySpace() {
    for (double y = panel.y + 0.5; y < panel.y + panel.height - 14 * panel.scaleFactor; y += 1)
      for (double x = panel.x + 0.5; x < panel.x + panel.width; x += 1) {
        // The map's own hit test judges each point, in steps of one pixel: status 0 is inside the
        // panel, entry -1 is no entry and button 0 is no button. The loop stops above the bottom
        // 14 scaled pixels, where the buttons are.
        Vey_layoutPaletteHit hit = gui.hitTestPalette({x, y}, size, state);
        if (hit.status == 0 && hit.entry < 0 && hit.button == 0) return {x, y};
      }
    FAIL("no empty palette space");
    // FAIL already ends the test, so this return just completes the function.
    return {};
  }
};

}  // namespace

TEST_CASE("layout input: the palette", "[layout][input]") {
  PaletteFixture f;
  CHECK(f.gui.hitTestPalette(f.entry(), f.size, f.state).entry == 0);
  // Status 1 means that the point lies outside the palette.
  CHECK(f.gui.hitTestPalette({10, 10}, f.size, f.state).status == 1);

  SECTION("releasing on the rack entry selects the shown position and asks the application's addRack") {
    f.press(f.entry());
    // The press starts operation 5 and remembers the index of the entry; nothing is added until
    // the release.
    CHECK(f.gui.dragMode() == 5);
    CHECK(f.state.pressedPaletteItem_ == 0);
    f.release(f.entry());
    REQUIRE(f.addRack.calls == 1);
    REQUIRE(f.addRack.rest.length() == 1);
    // The one further argument is a map that names the part to add. It carries the part number,
    // not the index, which has meaning just inside the palette.
    CHECK(nameOf(f.addRack.rest[U_val(0)][U_val(S::partNumber.get())].toSymbol()) == "RACK10");
    // The qualified call takes a table kind and returns the selected row indices as text; "0" is
    // the first position, P1. The plain selected(1) used elsewhere asks about a rack.
    CHECK(f.RealShow::selected(Vey_tables::KindPositions) == "0");
    CHECK(f.state.pressedPaletteItem_ == -1);
    // The rack went to P1, the position just selected.
    CHECK(f.addRack.status == 0);
    // The fixture starts with one rack, so two rows mean that exactly one was added.
    CHECK(f.count(Vey_tables::KindLayout) == 2);
    CHECK(f.column(Vey_tables::KindLayout, "position") == "P1 P1");
  }
  SECTION("an entry gone from the palette by the release adds nothing") {
    f.press(f.entry());
    // The list is replaced between press and release and handed over again. The remembered index 0
    // then points at no entry, so the release has to look the entry up anew before it uses it.
    f.parts = U::read(u"[]");
    f.gui.setPaletteLists(nullptr, f.parts.getArrayZ());
    f.release(f.entry());
    CHECK(f.addRack.calls == 0);
    CHECK(f.count(Vey_tables::KindLayout) == 1);
  }
  SECTION("a press on empty palette space starts a press of no entry, and adds nothing") {
    const Point empty = f.emptySpace();
    f.press(empty);
    // The operation is the same as for an entry, with -1 as its target; the release must check for
    // that before it takes an entry.
    CHECK(f.gui.dragMode() == 5);
    CHECK(f.gui.operation().pressedTarget == -1);
    f.release(empty);
    CHECK(f.addRack.calls == 0);
    CHECK(f.count(Vey_tables::KindLayout) == 1);
  }
  SECTION("moving off the entry releases nothing") {
    f.press(f.entry());
    f.move({200, 200});
    // Leaving the entry clears the pressed index, which is why the release out here has nothing to
    // add.
    CHECK(f.state.pressedPaletteItem_ == -1);
    f.release({200, 200});
    CHECK(f.addRack.calls == 0);
  }
  SECTION("the hide button hides the palette") {
    // Five pixels in from the left and three above the lower edge, inside the strip that
    // emptySpace keeps clear of.
    const Point hide{f.panel.x + 5, f.panel.y + f.panel.height - 3};
    REQUIRE(f.gui.hitTestPalette(hide, f.size, f.state).button == 1);
    f.drag(hide, {});
    CHECK(f.state.paletteHidden_);
    // The same point that hit entry 0 before now counts as outside, so a hidden palette does not
    // catch presses meant for the map.
    CHECK(f.gui.hitTestPalette(f.entry(), f.size, f.state).status == 1);
    // The show-palette toggle brings it back.
    f.drag({960, 6}, {});
    CHECK_FALSE(f.state.paletteHidden_);
  }
}

TEST_CASE("layout input: Shift-clicks on racks toggle their selection", "[layout][input]") {
  InputFixture f;
  const Point body = f.bodyPixel(1);
  // With Shift the selection changes on the press itself and no operation starts, so the release
  // after it has nothing to finish.
  f.press(body, kShift);
  CHECK(f.selected(1));
  CHECK(f.sounds("mouseDown") == 1);
  CHECK(f.gui.dragMode() == 0);
  f.release(body, kShift);
  f.press(body, kShift);
  CHECK_FALSE(f.selected(1));
  // Selecting and deselecting have different sounds; after both clicks each has been played once.
  CHECK(f.sounds("altMouseDown") == 1);
  CHECK(f.gui.dragMode() == 0);
}

TEST_CASE("layout input: hit tests of bodies, tubes and handles", "[layout][input]") {
  InputFixture f;
  const Vey_representedPlacedEquipment& rack = f.rack(1);
  const Point t0 = f.tubeCentre(1, 0);
  Vey_racks::RackLayout layout;
  // The layout is worked out again from the rack's own values to learn the tube size. A rack
  // without an effect description is laid out with an empty name.
  Vey_racks::rackLayoutFromDescription(&layout, rack.numTubes,
                                       rack.effectDescription ? rack.effectDescription->name_ : u"", rack.size);
  // For a 75 mm tube the reach is 0.0375 + 0.025 = 0.0625 m.
  const double reach = layout.row[0].tubeSize / 2 + 0.025;
  // Starts at -2, a value not expected from any hit, so that a -1 below must have been written by
  // itemHit.
  int32_t tube = -2;
  Point centre;
  SECTION("the tube reaches half its diameter and 0.025 m, not further") {
    // Towards the rack's corner, where no other tube lies.
    const double r = reach / std::sqrt(2.0);
    REQUIRE(Vey_siteLayoutGui::itemHit(rack, {t0.x - r * (1 - 1e-9), t0.y - r * (1 - 1e-9)}, &tube, &centre));
    CHECK(tube == 0);
    CHECK(centre.x == Approx(t0.x));
    CHECK(centre.y == Approx(t0.y));
    // Past the reach the point still lies on the rack, so the call succeeds with tube -1: a hit on
    // the body. A miss of the whole rack returns false, as at 5 m below.
    REQUIRE(Vey_siteLayoutGui::itemHit(rack, {t0.x - r * (1 + 1e-9), t0.y - r * (1 + 1e-9)}, &tube, &centre));
    CHECK(tube == -1);
    // Midway between tubes 0 and 1 lies within both reaches (the pitch is
    // the diameter and 0.05 m): the first tube wins.
    REQUIRE(Vey_siteLayoutGui::itemHit(rack, {t0.x, t0.y + reach * (1 - 1e-9)}, &tube, &centre));
    CHECK(tube == 0);
    CHECK_FALSE(Vey_siteLayoutGui::itemHit(rack, {rack.groundX + 5, rack.groundZ}, &tube, &centre));
  }
  SECTION("the layout hit test by kind") {
    const double x = rack.groundX;
    // The kinds met here are 0 for nothing, 1 for the body, 2 for a tube and 3 for the rotate
    // handle.
    CHECK(f.gui.hitTestLayout(f.pixelOf(t0), f.size, f.state, true).kind == 2);
    const Vey_layoutHit body = f.gui.hitTestLayout(f.bodyPixel(1), f.size, f.state, true);
    CHECK(body.kind == 1);
    CHECK(body.sid == rack.sid);
    CHECK(f.gui.hitTestLayout({20, 20}, f.size, f.state, true).kind == 0);
    // The rotate handle shows only on a selected rack.
    const Point rotate = f.pixelOf({rack.groundX + rack.layout.width / 2 + 0.06, rack.groundZ - rack.layout.depth / 2});
    CHECK(f.gui.hitTestLayout(rotate, f.size, f.state, true).kind == 0);
    f.selectRack(1);
    const Vey_layoutHit handle = f.gui.hitTestLayout(rotate, f.size, f.state, true);
    CHECK(handle.kind == 3);
    // For the handle the hit's point is at the rack's own x and not where the pointer is.
    CHECK(handle.point.x == Approx(x));
  }
  SECTION("a turned rack is hit in its own frame") {
    REQUIRE(f.store(Vey_tables::KindLayout)
                ->setRowProps(f.store(Vey_tables::KindLayout)->rows()->mapAtIndexZ(0),
                              U_val::newMap(S::rackAngle.get(), U::read(u"[90 0 0]")).getMapZ(), false) >= 0);
    // The rack is fetched again after its row changed, so that the new angle is in what is tested.
    const Vey_representedPlacedEquipment& turned = f.rack(1);
    // One centimetre inside half the depth. At 90 degrees that offset lies on the rack along x and
    // beyond its side along z; without the turn it would be the other way round.
    const double far = turned.layout.depth / 2 - 0.01;
    // Along its depth the rack now lies across the map.
    CHECK(Vey_siteLayoutGui::itemHit(turned, {turned.groundX + far, turned.groundZ}, &tube, &centre));
    CHECK_FALSE(Vey_siteLayoutGui::itemHit(turned, {turned.groundX, turned.groundZ + far}, &tube, &centre));
  }
}

TEST_CASE("layout input: the rail panel's pins lie over the racks", "[layout][input]") {
  InputFixture f;
  f.build();
  const Point pin = f.pinPixel(u"1", u"1");
  // Bring the rack under the pin's cell.
  f.state.centerY_ = f.rack(1).groundZ - (pin.y - f.size.y / 2) / f.state.pixelsPerMetre();
  f.state.centerX_ = f.rack(1).groundX - (pin.x - f.size.x / 2) / f.state.pixelsPerMetre();
  int32_t tube = -2;
  Point centre;
  // Confirms first that a rack really lies under the pin; without it the pin hit below would say
  // nothing about which of the two wins.
  REQUIRE(Vey_siteLayoutGui::itemHit(f.rack(1), Vey_siteLayoutGui::worldOf(pin, f.state), &tube, &centre));
  const Vey_layoutHit hit = f.gui.hitTestLayout(pin, f.size, f.state, true);
  CHECK(hit.kind == 6);
  CHECK(hit.rail == f.gui.railMetrics()->rails_[0].railNumber_);
  CHECK(hit.pinPoint.x == Approx(pin.x));
  CHECK(hit.pinPoint.y == Approx(pin.y));
  // Without rail and pin wanted, or with the rails hidden, the rack is hit.
  CHECK(f.gui.hitTestLayout(pin, f.size, f.state, false).kind != 6);
  f.state.railsHidden_ = true;
  CHECK(f.gui.hitTestLayout(pin, f.size, f.state, true).sid == f.rack(1).sid);
}

TEST_CASE("layout input: hovering fills the hover fields", "[layout][input]") {
  InputFixture f;
  // The hover stores kind, tube and rack together, so all three are checked for tube 2 of rack 1.
  f.move(f.pixelOf(f.tubeCentre(1, 2)));
  CHECK(f.state.hoveredKind_ == 2);
  CHECK(f.state.hoveredTube_ == 2);
  CHECK(f.state.hoveredSid_ == f.rack(1).sid);
  // A point left of the view counts as leaving it: the rack goes back to -1 and the kind to 0, so
  // that no rack stays highlighted.
  f.move({-5, 300});
  CHECK(f.state.hoveredSid_ == -1);
  CHECK(f.state.hoveredKind_ == 0);
}
