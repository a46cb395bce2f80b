// The layout map's drags on a show of real edit sessions: a click or a pan
// on empty ground, moving racks (along one axis with Shift, snapped beside
// a neighbour without), turning them with the 45-degree snap, the copy drag
// and its one undo step, the selection band, and scrolling at the canvas's
// edge, which the next view size brings back inside the world.
#include <catch.hpp>

#include <cmath>

#include "k/table/k_row_store_api.h"
#include "layout_input_fixture.h"
#include "u/array/u_array.h"
#include "u/value/u_map.h"

using namespace layout_input;

namespace {

// The stored coordinates and heading of the layout row of the rack.
struct Placement {
  double x = 0, z = 0, heading = 0;
};

// Reads the stored row and not the map's own rack record, so a check sees what a drag really
// wrote. The result is a copy, which later edits or an undo do not change.
Placement placementOf(InputFixture& f, int32_t number) {
  U_array* rows = f.store(Vey_tables::KindLayout)->rows();
  for (uint32_t i = 0; rows && i < rows->length(); ++i) {
    U_map* row = rows->mapAtIndexZ(i);
    double rack = 0;
    // A conversion result other than 0 means the cell gave no number, and such a row is passed
    // over. The first row with the rack's number wins.
    if (row->valAtKey(S::rack.get()).doublePermissive(&rack) != 0 || int32_t(rack) != number) continue;
    Placement p;
    U_val c = row->valAtKey(S::coordinates.get()), a = row->valAtKey(S::rackAngle.get());
    // The map is seen from above: cells 0 and 2 of the coordinates are the ground axes, and cell
    // 1, the height, is not read.
    c[U_val(0)].doublePermissive(&p.x);
    c[U_val(2)].doublePermissive(&p.z);
    a[U_val(0)].doublePermissive(&p.heading);
    return p;
  }
  FAIL("no layout row of rack " << number);
  // FAIL has already ended the test by throwing; the return is there for the compiler.
  return {};
}

// The shift is in pixels when the point is a canvas point; at the 96 pixels per metre these tests
// divide by, 48 pixels are half a metre.
Point offset(Point p, double dx, double dy) { return {p.x + dx, p.y + dy}; }

}  // namespace

TEST_CASE("layout drags: clicks and pans on empty ground", "[layout][input]") {
  InputFixture f;
  // Rack 1 starts out selected so that each section can tell a click, which clears the selection,
  // from a pan, which keeps it.
  f.selectRack(1);
  const Point ground{200, 100};
  SECTION("a click clears the selection") {
    f.drag(ground, {});
    CHECK_FALSE(f.selected(1));
  }
  SECTION("moving 3 pixels left or up pans and keeps the selection") {
    for (Point to : {offset(ground, -3, 0), offset(ground, 0, -3)}) {
      const double x0 = f.state.centerX_, y0 = f.state.centerY_;
      f.drag(ground, {to});
      CHECK(f.selected(1));
      // The view's centre moves against the pointer: 3 pixels to the left add 3 / 96 = 0.03125 m
      // to centerX_.
      CHECK(f.state.centerX_ - x0 == Approx((ground.x - to.x) / 96).margin(1e-12));
      CHECK(f.state.centerY_ - y0 == Approx((ground.y - to.y) / 96).margin(1e-12));
    }
  }
  SECTION("a move under 2.5 pixels is still a click") {
    // Two pixels on both axes are about 2.83 in a straight line, yet this must count as a click:
    // the 2.5 pixels are meant for each axis, not for the distance.
    f.drag(ground, {offset(ground, 2, -2)});
    CHECK_FALSE(f.selected(1));
  }
}

TEST_CASE("layout drags: moving racks", "[layout][input]") {
  // Rack 2 stands 2 m right of rack 1, with the same heading.
  InputFixture f(u" {[rack 2] [position P1] [partNumber RACK10] [coordinates [2.5 0 0.5]] [rackAngle [0 0 0]]}");
  const Point body = f.bodyPixel(1);
  const double width = f.rack(1).layout.width;
  // Both racks are placed by their centres and are equally wide, so two half widths and the 0.05 m
  // gap lie between them. A width of 0.4 would give 2.05.
  const double beside = 2.5 - width - 0.05;  // rack 1's x when snapped to rack 2's left

  SECTION("a press on an unselected rack selects it alone, and a drag leaves one undo step") {
    // Rack 2 is selected first, so the press has a selection to replace. The undo steps are
    // counted after this, which keeps the setup out of the comparison.
    f.selectRack(2);
    const int steps = f.layoutUndoSteps();
    // The first move of 3 pixels gets past the click threshold. The last is 48 / 96 = 0.5 m from
    // the press, taking x from 0.5 to 1.0 in one undo step, however many moves there were.
    f.drag(body, {offset(body, 3, 0), offset(body, 20, 0), offset(body, 48, 0)});
    CHECK(f.selected(1));
    CHECK_FALSE(f.selected(2));
    CHECK(f.sounds("mouseDown") == 1);
    CHECK(placementOf(f, 1).x == Approx(1.0).margin(0.006));
    CHECK(f.layoutUndoSteps() == steps + 1);
    REQUIRE(f.undoLayout() == 0);
    CHECK(placementOf(f, 1).x == Approx(0.5));
  }
  SECTION("with Shift along one axis, without snapping") {
    // The target lies 0.02 m past the snapped place, close enough that a snap would show: x would
    // then equal beside and fail the 0.01 check below. The 12 pixels downwards must be dropped,
    // leaving z at 0.5.
    const double dx = (beside - 0.5 + 0.02) * 96;
    f.press(body);
    f.move(offset(body, 3, 0), kShift);
    f.move(offset(body, dx, 12), kShift);
    f.release(offset(body, dx, 12), kShift);
    const Placement p = placementOf(f, 1);
    CHECK(p.z == Approx(0.5));
    CHECK(p.x == Approx(0.5 + dx / 96).margin(0.006));
    CHECK(std::fabs(p.x - beside) > 0.01);
    CHECK(f.sounds("hoverOn") == 0);
  }
  SECTION("beside an unselected rack of the same heading it snaps 0.05 m away") {
    // 0.03 m past the snapped place and 5 pixels down, about 0.05 m: the snap has to correct both
    // axes, bringing z back to rack 2's 0.5.
    const double near = (beside - 0.5 + 0.03) * 96;
    f.press(body);
    f.move(offset(body, 3, 0));
    f.move(offset(body, 10, 0));
    CHECK(f.sounds("hoverOn") == 0);
    f.move(offset(body, near, 5));
    CHECK(placementOf(f, 1).x == Approx(beside).margin(0.006));
    CHECK(placementOf(f, 1).z == Approx(0.5).margin(0.006));
    CHECK(f.sounds("hoverOn") == 1);
    // Leaving the snap, the rack stands 20 / 96 m from where it was pressed. Moves count from the
    // press and not from the snapped place.
    f.move(offset(body, 20, 0));
    CHECK(f.sounds("hoverOff") == 1);
    f.release(offset(body, 20, 0));
    CHECK(placementOf(f, 1).x == Approx(0.5 + 20.0 / 96).margin(0.006));
  }
  SECTION("a plain click on one of several selected racks selects just it") {
    f.selectRack(1);
    f.selectRack(2);
    f.drag(body, {});
    CHECK(f.selected(1));
    CHECK_FALSE(f.selected(2));
  }
}

TEST_CASE("layout drags: turning racks", "[layout][input]") {
  InputFixture f;
  f.selectRack(1);
  const Vey_representedPlacedEquipment& rack = f.rack(1);
  // A Point's y holds the ground z here, as pixelOf expects.
  const Point centre{rack.groundX, rack.groundZ};
  // The grab point is 0.06 m outside the rack's right edge, level with its far edge at the smaller
  // z. The hit test below makes sure it meets the turning handle, kind 3, before any drag relies
  // on it.
  const Point grab{rack.groundX + rack.layout.width / 2 + 0.06, rack.groundZ - rack.layout.depth / 2};
  REQUIRE(f.gui.hitTestLayout(f.pixelOf(grab), f.size, f.state, true).kind == 3);
  // The cursor turned about the centre by the angle, as headings count.
  auto turnedBy = [&](double degrees) {
    const double r = std::hypot(grab.x - centre.x, grab.y - centre.y);
    // With x given first, atan2 measures from the +z axis towards +x; the sine for x and cosine
    // for y below reverse exactly that. Swapping either pair alone would put the cursor at the
    // wrong angle.
    const double a = std::atan2(grab.x - centre.x, grab.y - centre.y) + degrees * M_PI / 180;
    return f.pixelOf({centre.x + r * std::sin(a), centre.y + r * std::cos(a)});
  };
  struct Case {
    double angle;
    uint32_t modifiers;
    double heading;
  };
  // 40 and 52 degrees are 5 and 7 away from 45 and snap to it; 30 is 15 away and stays. Shift
  // turns the snap off, so 40 stays 40.
  for (const Case& c : {Case{40, 0, 45}, Case{52, 0, 45}, Case{30, 0, 30}, Case{40, kShift, 40}}) {
    INFO("angle " << c.angle << " modifiers " << c.modifiers);
    // A new fixture for each case starts the heading at 0 again. The grab point taken from f holds
    // for it because both are built alike.
    InputFixture g;
    g.selectRack(1);
    g.drag(g.pixelOf(grab), {offset(g.pixelOf(grab), 3, 0), turnedBy(c.angle)}, c.modifiers);
    // Adding 360 before the remainder makes headings that differ by a full turn compare equal:
    // -315 becomes 45.
    CHECK(std::fmod(placementOf(g, 1).heading + 360, 360) == Approx(c.heading).margin(0.6));
    // It turns about its own centre.
    CHECK(placementOf(g, 1).x == Approx(0.5).margin(0.006));
  }
}

TEST_CASE("layout drags: pitch and roll handles", "[layout][input]") {
  // 0.3 m of pointer at scale 0.8 is 7.2 degrees: 5 snapped, 7 exact.
  struct Case {
    bool pitch;
    uint32_t modifiers;
    double angle;
  };
  // The same pointer distance gives opposite signs: down the map raises the pitch, to the right
  // lowers the roll. With Shift the 7.2 degrees end at a whole 7, without it at the multiple of
  // five.
  for (const Case& c : {Case{true, 0, 5}, Case{true, kShift, 7}, Case{false, 0, -5}, Case{false, kShift, -7}}) {
    INFO((c.pitch ? "pitch" : "roll") << " modifiers " << c.modifiers);
    InputFixture f;
    f.selectRack(1);
    const Vey_representedPlacedEquipment rack = f.rack(1);
    const double w = rack.layout.width, d = rack.layout.depth;
    // Both handles lie outside the rack at its near edge, the larger z: pitch 0.05 m beyond the
    // left side, roll 0.07 m beyond the right. The hit kinds 4 and 5 confirm the choice.
    const Point handle = c.pitch ? f.pixelOf({rack.groundX - w / 2 - 0.05, rack.groundZ + d / 2})
                                 : f.pixelOf({rack.groundX + w / 2 + 0.07, rack.groundZ + d / 2});
    REQUIRE(f.gui.hitTestLayout(handle, f.size, f.state, true).kind == (c.pitch ? 4 : 5));
    // Pitch follows the rack's own y (down the map), roll its x.
    const Point to = c.pitch ? offset(handle, 0, 0.3 * 96) : offset(handle, 0.3 * 96, 0);
    f.drag(handle, {c.pitch ? offset(handle, 0, 3) : offset(handle, 3, 0), to}, c.modifiers);
    U_val angles = f.store(Vey_tables::KindLayout)->rows()->mapAtIndexZ(0)->valAtKey(S::rackAngle.get());
    double pitch = 0, roll = 0;
    // The angle cells are heading, pitch and roll, in that order.
    angles[U_val(1)].doublePermissive(&pitch);
    angles[U_val(2)].doublePermissive(&roll);
    CHECK((c.pitch ? pitch : roll) == Approx(c.angle));
    CHECK((c.pitch ? roll : pitch) == Approx(0));
  }
}

TEST_CASE("layout drags: a Control drag duplicates, one undo takes back both", "[layout][input]") {
  InputFixture f;
  const int steps = f.layoutUndoSteps();
  const Point body = f.bodyPixel(1);
  f.drag(body, {offset(body, 3, 0), offset(body, 96, 0)}, kControl);
  CHECK(f.count(Vey_tables::KindLayout) == 2);
  CHECK(f.sounds("operation") == 1);
  // The new row and its move share one step, so a single undo leaves one row, with rack 1 at its
  // old place.
  CHECK(f.layoutUndoSteps() == steps + 1);
  REQUIRE(f.undoLayout() == 0);
  CHECK(f.count(Vey_tables::KindLayout) == 1);
  CHECK(placementOf(f, 1).x == Approx(0.5));
}

TEST_CASE("layout drags: the selection band", "[layout][input]") {
  InputFixture f(u" {[rack 2] [position P1] [partNumber RACK10] [coordinates [2.5 0 0.5]] [rackAngle [0 0 0]]}");
  f.selectRack(1);
  const Point r2 = f.centreOf(2);
  SECTION("a band drawn with Shift adds to the rows selected before it") {
    // The band is 80 by 200 pixels around rack 2's centre, so its left edge is near x = 2.08, far
    // from rack 1's centre at 0.5. Rack 1 stays selected because of Shift, not because the band
    // meets it.
    f.drag(offset(r2, -40, -100), {offset(r2, -20, -50), offset(r2, 40, 100)}, kShift);
    CHECK(f.selected(1));
    CHECK(f.selected(2));
    CHECK(f.sounds("mouseDown") >= 1);
    CHECK_FALSE(f.state.bandActive_);
  }
  SECTION("a band that meets nothing keeps them") {
    f.drag({100, 80}, {{120, 100}, {150, 120}}, kShift);
    CHECK(f.selected(1));
    CHECK_FALSE(f.selected(2));
  }
  SECTION("the band's fields while it is drawn") {
    // Press, move and release are separate here because the release ends the band; its fields can
    // be checked only in between.
    f.press(offset(r2, -40, -100), kShift);
    f.move(offset(r2, 40, 100), kShift);
    CHECK(f.gui.dragMode() == 4);
    CHECK(f.state.bandActive_);
    CHECK(f.state.bandEnd_.x > f.state.bandStart_.x);
    f.release(offset(r2, 40, 100), kShift);
  }
  SECTION("itemMeetsRect takes the centre, corners and edge midpoints, half-open") {
    const Vey_representedPlacedEquipment& rack = f.rack(2);
    const double w = rack.layout.width, d = rack.layout.depth;
    struct Case {
      double x, y, width, height;
      bool meets;
    };
    // The box takes its low edges and leaves out its high ones. One starting exactly at the right
    // edge's midpoint meets the rack, and 1e-9 further right it does not. One ending exactly at
    // the top left corner misses, and 1e-9 larger it meets.
    for (const Case& c :
         {Case{2.4, 0.4, 0.2, 0.2, true}, Case{2.5 + w / 2, 0.5, 1, 1, true},
          Case{2.5 + w / 2 + 1e-9, 0.5, 1, 1, false}, Case{2.5 - w / 2 - 1, 0.5 - d / 2 - 1, 1, 1, false},
          Case{2.5 - w / 2 - 1, 0.5 - d / 2 - 1, 1 + 1e-9, 1 + 1e-9, true}}) {
      INFO("box " << c.x << " " << c.y << " " << c.width << " " << c.height);
      CHECK(Vey_siteLayoutGui::itemMeetsRect(rack, c.x, c.y, c.width, c.height) == c.meets);
    }
  }
}

TEST_CASE("layout drags: scrolling with the cursor outside the canvas", "[layout][input]") {
  InputFixture f;
  // Each move event outside the canvas scrolls by a hundredth of the visible width, so the
  // distance depends on the number of events.
  const double step = f.state.visibleWidth() / 100;
  f.press({200, 100}, kShift);
  f.move({150, 100}, kShift);
  double x = f.state.centerX_;
  for (int i = 0; i < 3; ++i) {
    f.move({-10, 100}, kShift);
    CHECK(x - f.state.centerX_ == Approx(step));
    x = f.state.centerX_;
  }
  // Held there long enough, the view would leave the world; the view size
  // the session sets before each build brings it back.
  for (int i = 0; i < 20000; ++i) f.move({-10, 100}, kShift);
  // The moves themselves do not hold the view in: even its centre is past the world's left edge
  // here. The clamp comes with setViewSize, which then puts the view's left edge back inside, to
  // within rounding.
  CHECK(f.state.centerX_ < -f.state.worldWidth() / 2);
  f.state.setViewSize(f.size.x, f.size.y);
  CHECK(f.state.left() >= -f.state.worldWidth() / 2 - 1e-9);
  f.release({-10, 100}, kShift);
}
