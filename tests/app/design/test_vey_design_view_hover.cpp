// The 3D view's hover on the known show: the sounds, cursor kinds and
// status texts that follow the pointer, the part dragged from a parts list,
// the control buttons' tips and the flash labels; and walking, zooming and
// the ground points, against a pick source that places hits exactly.
#include <catch.hpp>

#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <string>

#include "../views/known_show.h"
#include "app/design/vey_design_view.h"
#include "app/show/vey_represented_rows.h"
#include "app/show/vey_show.h"
#include "fake_pick_source.h"
#include "u/text/u_string.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// A test places terrain and model hits by their distance in the pick source. Positions come from
// the known show instead: screenOfPosition() tells where a marker falls on the canvas, and hover()
// is given that point. Sounds are counted in the app's log, and the status is read through
// shownText().
struct HoverFixture {
  KnownShow show;
  RecordingTimeline timeline{&show.app.log};
  std::unique_ptr<Vey_designView> view;
  FakePickSource picks;
  const double canvas[2] = {800, 450};

  HoverFixture() {
    view = std::make_unique<Vey_designView>(&show.app, show.show.get(), nullptr);
    view->setTimeline(&timeline);
    // Two different numbers, so that a test can tell them apart: hoveredModel() gives the sid 41,
    // while the status text shows the part number 3.
    picks.modelSid = 41;
    picks.modelPart = 3;
    view->picking().setPickSource(&picks);
    // This rectangle has to agree with the canvas array, which the projection and the hover calls
    // use.
    U_val data =
        U_val::newMap({S::rect.get(), U_val::newArray({U_val(800), U_val(450)}), S::pixelsPerInch.get(), U_val(72.0)});
    view->onCanvasChanged(U_val::newMap(S::eventData.get(), data));
    view->camera()->setDistance(100);
    // eye() and screenOfPosition() read the frame's eye and orientation, not the camera's, so the
    // new distance is published before a test uses them.
    view->publishCamera();
  }
  U_dvec3 eye() { return {view->frameEye()[0], view->frameEye()[1], view->frameEye()[2]}; }
  // Projects the position's point through the frame's eye and orientation, so a test needs no
  // fixed screen coordinates for a marker.
  std::array<double, 2> screenOfPosition(const char16_t* name) {
    const std::vector<Vey_representedPosition*>* positions = nullptr;
    int generation = 0;
    show.show->representedPositions(&positions, &generation);
    for (const Vey_representedPosition* p : *positions)
      if (std::u16string(p->name.getSymbolZ()->name_) == name) {
        glm::dvec2 at;
        const float* o = view->frameOrientation();
        REQUIRE(U_math::viewportPosFromPoint(at, 60, glm::dvec2(canvas[0], canvas[1]), eye(), {o[0], o[1], o[2], o[3]},
                                             p->point) == Ok);
        return {at.x, at.y};
      }
    // FAIL throws, so the return after it is never reached; it only gives the function a value on
    // this path.
    FAIL("no position");
    return {0, 0};
  }
  // hoveredPosition() reports a sid, not an index into this list. An unknown name gives -1, the
  // same as no hover, so pass names the show has.
  int sidOf(const char16_t* name) {
    const std::vector<Vey_representedPosition*>* positions = nullptr;
    int generation = 0;
    show.show->representedPositions(&positions, &generation);
    for (const Vey_representedPosition* p : *positions)
      if (std::u16string(p->name.getSymbolZ()->name_) == name) return p->sid;
    return -1;
  }
  void hover(double x, double y) {
    const double p[2] = {x, y};
    view->hover().updateHover(p, canvas, false);
  }
  int sounds(const char* name) { return show.app.log.count(std::string("app playUiSound ") + name); }
  std::string shownText() {
    int32_t event = -2, chain = -1, cursor = 0;
    U_symbol* group = nullptr;
    // The size passed below is the length of this buffer in UTF-16 units; the two have to change
    // together.
    char16_t text[128] = {};
    if (view->hover().hoveredItemForShow(&event, &group, &chain, text, 128, &cursor) != Ok) return "(nothing)";
    return U_string::toUtf8String(text);
  }
  // A burst record of the event at an empty place of the sky.
  void effectAt(int sid, double x, double y) {
    Vey_trajectoryPickRecord r;
    // Launch and top share one world height and one screen point, so the effect is found at a
    // single spot.
    r.topPoint[1] = r.launchPoint[1] = 60;
    r.topScreen[0] = r.launchScreen[0] = x;
    r.topScreen[1] = r.launchScreen[1] = y;
    r.topDistance = 90;
    r.sid = sid;
    r.valid = 1;
    // The assignment replaces the whole list, so a second call leaves just the newer effect to be
    // picked.
    view->trajectories().picks() = {r};
  }
};

}  // namespace

TEST_CASE("cursorKindForTool maps each pointer tool to its cursor", "[design][hover]") {
  struct Case {
    int32_t tool, kind;
  };
  // -7 lies outside the run from -1 to 3 and gets the same kind 2 as tool 3.
  for (Case c : {Case{-1, 1}, Case{0, 13}, Case{1, 11}, Case{2, 10}, Case{3, 2}, Case{-7, 2}}) {
    CAPTURE(c.tool);
    CHECK(Vey_designHover::cursorKindForTool(c.tool) == c.kind);
  }
}

TEST_CASE("The hover follows the pointer from position to position and off", "[design][hover]") {
  HoverFixture f;
  const auto p1 = f.screenOfPosition(u"P1"), p2 = f.screenOfPosition(u"P2");
  f.hover(p1[0], p1[1]);
  CHECK(f.view->hover().hoveredPosition() == f.sidOf(u"P1"));
  CHECK(f.view->hover().cursorKind() == 3);
  CHECK(f.view->hover().statusEvent() == f.sidOf(u"P1"));
  CHECK(f.sounds("hoverOn") == 1);
  // The position's name label, highlighted.
  REQUIRE(f.view->overlays().positionLabels().size() == 1);
  CHECK(U_string::toUtf8String(f.view->overlays().positionLabels()[0]->text.c_str()) == "P1");
  CHECK(f.view->overlays().positionLabels()[0]->style == 5);
  // The same place again: no sound.
  f.hover(p1[0] + 0.5, p1[1]);
  CHECK(f.sounds("hoverOn") == 1);
  // Going straight from one marker to the next gives a second hoverOn but no hoverOff; that one
  // sounds when the pointer reaches a place with nothing to hover.
  f.hover(p2[0], p2[1]);
  CHECK(f.view->hover().hoveredPosition() == f.sidOf(u"P2"));
  CHECK(f.sounds("hoverOn") == 2);
  CHECK(f.sounds("hoverOff") == 0);
  // Onto the empty ground: hoverOff, the arrow, no label.
  f.picks.terrain = 300;
  f.hover(40, 440);
  CHECK(f.view->hover().hoveredPosition() == -1);
  CHECK(f.sounds("hoverOff") == 1);
  CHECK(f.view->hover().cursorKind() == 1);
  CHECK(f.view->overlays().positionLabels().empty());
  CHECK(f.shownText() == "(nothing)");
  // Leaving the canvas clears it all; a non-pointer tool shows its cursor.
  f.hover(p1[0], p1[1]);
  f.hover(-5, 10);
  CHECK(f.view->hover().hoveredPosition() == -1);
  CHECK(f.view->hover().cursorKind() == 1);
  // Tool 1 shows its cursor 11 even over P1, and the position is not picked.
  f.view->buttons().setTool(1);
  f.hover(p1[0], p1[1]);
  CHECK(f.view->hover().hoveredPosition() == -1);
  CHECK(f.view->hover().cursorKind() == 11);
}

TEST_CASE("A part dragged from a parts list lights the markers over empty ground", "[design][hover]") {
  HoverFixture f;
  // The payload's type decides what the hover accepts: a corvelPart gives cursor 16 over the
  // ground and 17 over a position.
  f.show.app.platform()->setDragPayload(S::corvelPart.get(), U_val(U::internSymbol(u"75R")));
  f.picks.terrain = 300;
  f.hover(40, 440);
  CHECK(f.view->hover().dropOnGround());
  CHECK(f.view->hover().cursorKind() == 16);
  const auto p1 = f.screenOfPosition(u"P1");
  f.hover(p1[0], p1[1]);
  CHECK_FALSE(f.view->hover().dropOnGround());
  CHECK(f.view->hover().cursorKind() == 17);
  CHECK(f.view->hover().hoveredPosition() == f.sidOf(u"P1"));
  // Another kind of payload picks nothing.
  f.show.app.platform()->setDragPayload(U::internSymbol(u"somethingElse"), U_val(1));
  f.hover(p1[0], p1[1]);
  CHECK(f.view->hover().hoveredPosition() == -1);
  CHECK_FALSE(f.view->hover().dropOnGround());
  CHECK(f.view->hover().cursorKind() == 1);
}

TEST_CASE("The status of a hovered model or effect", "[design][hover]") {
  HoverFixture f;
  SECTION("a model reports its number; locked models are not hovered") {
    f.picks.model = 50;
    f.hover(60, 400);
    CHECK(f.view->hover().hoveredModel() == 41);
    CHECK(f.view->hover().cursorKind() == 3);
    CHECK(f.shownText() == "Model #3");
    CHECK(f.sounds("hoverOn") == 1);
    // The model stays where it was, but once locked it is no longer picked, so the next hover
    // counts as leaving it and sounds hoverOff.
    f.show.addRows(Vey_tables::KindPerShowSettings, u"[{[settingName modelsLockedInPlace] [settingValue true]}]");
    f.hover(61, 400);
    CHECK(f.view->hover().hoveredModel() == -1);
    CHECK(f.sounds("hoverOff") == 1);
  }
  SECTION("an effect reports its part's description, or that it has none") {
    f.effectAt(3, 100, 60);
    // The pointer is one unit beside the recorded point, and the effect is still picked.
    f.hover(101, 60);
    CHECK(f.view->hover().statusEvent() == 3);
    CHECK(f.view->hover().hoveredEventPart() == 1);
    CHECK(f.view->hover().cursorKind() == 15);
    CHECK(f.shownText() == "100mm green peony");
    // The row names no part, so its event has no description to show and reads "Empty event".
    f.show.addRowsNamingParts(Vey_tables::KindScript, u"[{[actionTime 6000] [position P2]}]");
    const std::vector<Vey_representedEvent*>* events = nullptr;
    int generation = 0;
    f.show.show->representedEvents(&events, &generation);
    // The row gives no sid, so the event is found by its action time; -1 means not found, and the
    // REQUIRE below stops the test then.
    int bare = -1;
    for (const Vey_representedEvent* e : *events)
      if (e->actionTime == 6000) bare = e->sid;
    REQUIRE(bare > 0);
    f.effectAt(bare, 100, 60);
    f.hover(100, 60);
    CHECK(f.view->hover().statusEvent() == bare);
    CHECK(f.shownText() == "Empty event");
    // hoveredEvent() is an index into the represented events, while statusEvent() is a sid. The
    // index is checked first, since -1 cast to size_t would reach far outside the list.
    REQUIRE(f.view->hover().hoveredEvent() >= 0);
    CHECK((*events)[size_t(f.view->hover().hoveredEvent())]->sid == bare);
  }
  SECTION("a description longer than the status text is cut at a whole character") {
    // 126 units, then a pair that would straddle the 127-unit limit.
    std::u16string description(126, u'a');
    description += u"\U0001F386 tail";
    // The event gets its description through its part, so the long text goes into a parts row that
    // the script row then names.
    std::u16string row = u"[{[partNumber \"LONG\"] [description \"" + description + u"\"] [partType shell]}]";
    f.show.addRowsNamingParts(Vey_tables::KindParts, row.c_str());
    f.show.addRowsNamingParts(Vey_tables::KindScript, u"[{[actionTime 7000] [position P3] [partNumber \"LONG\"]}]");
    const std::vector<Vey_representedEvent*>* events = nullptr;
    int generation = 0;
    f.show.show->representedEvents(&events, &generation);
    int sid = -1;
    for (const Vey_representedEvent* e : *events)
      if (e->actionTime == 7000) sid = e->sid;
    REQUIRE(sid > 0);
    f.effectAt(sid, 100, 60);
    f.hover(100, 60);
    // U+1F386 takes two UTF-16 units, here the 127th and 128th. Keeping 127 units would leave half
    // of it, so the pair is dropped whole and 126 remain.
    CHECK(f.view->hover().statusText() == std::u16string(126, u'a'));
  }
}

TEST_CASE("Released control buttons flash their tips", "[design][hover]") {
  HoverFixture f;
  f.view->buttons().layoutButtons(false, f.view->buttons().controlButtons());
  // The lock is looked up by its id, so the test does not depend on the order of the buttons.
  int32_t lock = -1;
  for (size_t i = 0; i < f.view->buttons().controlButtons().size(); ++i)
    if (f.view->buttons().controlButtons()[i]->id == Vey_overlayButtons::PositionsLock) lock = int32_t(i);
  REQUIRE(lock >= 0);
  const Vey_overlayButton& b = *f.view->buttons().controlButtons()[size_t(lock)];
  // Without a layout the button's place means nothing, so the test stops here.
  REQUIRE(b.laidOut);
  // The centre counts the button's offset as well as its place.
  const double at[2] = {b.x + b.offsetX + b.width / 2, b.y + b.offsetY + b.height / 2};
  // Flash labels are stamped with this clock, so a test moves time by setting it.
  f.show.app.keysPlatform()->clock = 10;

  SECTION("the lock, while positions are locked, says they are about to be unlocked") {
    // An earlier row of the setting is removed first, so that it cannot compete with the added
    // one.
    f.show.removePerShowSetting(S::positionsLockedInPlace.get());
    f.show.addRows(Vey_tables::KindPerShowSettings, u"[{[settingName positionsLockedInPlace] [settingValue true]}]");
    f.view->buttons().setPressedControl(lock);
    REQUIRE(f.view->showControlTip(at, f.canvas) == Ok);
    REQUIRE(f.view->overlays().flashLabels().size() == 1);
    CHECK(U_string::toUtf8String(f.view->overlays().flashLabels()[0]->text.c_str()) == "Positions unlocked");
    CHECK(f.view->overlays().flashLabels()[0]->anchor == 4);
    CHECK(f.view->overlays().flashLabels()[0]->style == 5);
    CHECK(f.sounds("marimbaNote") == 1);
    // Unlocked, the other text.
    f.show.removePerShowSetting(S::positionsLockedInPlace.get());
    f.show.addRows(Vey_tables::KindPerShowSettings, u"[{[settingName positionsLockedInPlace] [settingValue false]}]");
    REQUIRE(f.view->showControlTip(at, f.canvas) == Ok);
    // The text differs from the first flash, so the new label is looked for at the end of the
    // list.
    CHECK(U_string::toUtf8String(f.view->overlays().flashLabels().back()->text.c_str()) == "Positions locked");
  }
  SECTION("no tip when the pointer left the button, or nothing was pressed") {
    // A tip needs both a pressed button and a pointer still on it; each check takes one of the two
    // away.
    const double away[2] = {1, 1};
    f.view->buttons().setPressedControl(lock);
    CHECK(f.view->showControlTip(away, f.canvas) == 1);
    f.view->buttons().setPressedControl(-1);
    CHECK(f.view->showControlTip(at, f.canvas) == 1);
    CHECK(f.view->overlays().flashLabels().empty());
  }
  SECTION("the same flash text within 0.75 s keeps one label and restarts its time") {
    const double point[2] = {100, 100};
    f.view->flashLabel(point, u"Positions unlocked", 1, 4, 5);
    f.show.app.keysPlatform()->clock = 10.5;
    f.view->flashLabel(point, u"Positions unlocked", 1, 4, 5);
    REQUIRE(f.view->overlays().flashLabels().size() == 1);
    // The repeated text adds no label but moves the time from 10 to 10.5, and it sounds again.
    CHECK(f.view->overlays().flashLabels()[0]->created == 10.5);
    CHECK(f.sounds("marimbaNote") == 2);
    // 0.75 s after the restart it is gone, not before.
    f.show.app.keysPlatform()->clock = 11.2;
    f.view->overlays().expireFlashLabels();
    CHECK(f.view->overlays().flashLabels().size() == 1);
    f.show.app.keysPlatform()->clock = 11.25;
    f.view->overlays().expireFlashLabels();
    CHECK(f.view->overlays().flashLabels().empty());
  }
}

TEST_CASE("Zoom steps grow with the distance and walk forward at the nearest", "[design][walk]") {
  HoverFixture f;
  Vey_cameraController& c = *f.view->camera();
  SECTION("at 5 each step in moves the target 20 forward") {
    c.setHeading(90);
    // 5 is the nearest distance, so two steps in cannot shorten it and move the target 2 x 20 = 40
    // instead, at the same height.
    f.view->designCamera().zoomStep(90, 5, {0, 0, 0}, 2);
    CHECK(c.distance() == 5);
    CHECK((c.target() - U_dvec3{0, 0, 0}).length() == Approx(40));
    CHECK(c.target().y == 0);
  }
  SECTION("one step out from 1990 stops at 2000") {
    // A negative count steps out. One step is longer than the 10 that are left, so the distance
    // stops at the limit.
    f.view->designCamera().zoomStep(0, 1990, {0, 0, 0}, -1);
    CHECK(c.distance() == 2000);
  }
}

TEST_CASE("walk: flat far from the grabbed point, over the ground near it", "[design][walk]") {
  HoverFixture f;
  Vey_cameraController& c = *f.view->camera();
  // The view falls 20 over a run of 100; the expected numbers of both walks below follow from this
  // slope.
  const U_dvec3 eye{0, 20, -100}, target{0, 0, 0};
  c.setTarget(target);
  SECTION("1000 away and 10 lower: the flat walk") {
    // The amount 0.1 walks 200 x 0.1 = 20 along the view. Its horizontal share is 100 / hypot(100,
    // 20), about 0.98, so the target moves about 19.6 in z. The distance stays the fixture's 100.
    REQUIRE(f.view->designCamera().walk(eye, {0, 10, 900}, target, 0.1, true) == Ok);
    // 200 a along the horizontal direction, the height kept.
    CHECK(c.target().y == 0);
    CHECK(c.target().z == Approx(20 * 100 / std::hypot(100.0, 20.0)));
    CHECK(c.distance() == 100);
  }
  SECTION("near the grabbed point the ground walk moves half way to it") {
    // Flat ground at 0 over a surface at -1, so that targets on it keep
    // clear; the amount 0.1 walks min(5 x 0.1, 1) of the way.
    f.picks.terrainHeight = 0;
    f.picks.surface = -1;
    // The factor 5 x 0.1 = 0.5 puts the eye half way from (0, 20, -100) to (0, 0, 10). The view
    // falls 1 in 5, so 10 down is 50 along, from z = -45 to 5, and the distance becomes hypot(10,
    // 50), about 51.
    REQUIRE(f.view->designCamera().walk(eye, {0, 0, 10}, target, 0.1, true) == Ok);
    // From (0, 10, -45) along the view the ground is met at (0, 0, 5).
    CHECK(c.target().z == Approx(5));
    CHECK(c.target().y == Approx(0).margin(1e-9));
    CHECK(c.distance() == Approx(std::hypot(10.0, 50.0)));
  }
  SECTION("a walk whose every placement comes too near the surface keeps the camera") {
    // Ground and surface now coincide, so a target on the ground has no clearance. The refused
    // walk has to leave the target exactly as it was, hence == and not Approx.
    f.picks.terrainHeight = 0;
    f.picks.surface = 0;
    CHECK(f.view->designCamera().walk(eye, {0, 0, 10}, target, 0.1, true) == 1);
    CHECK(c.target() == target);
  }
  // Eye and target are the same point, so there is no line to walk along.
  SECTION("no direction: nothing happens") { CHECK(f.view->designCamera().walk(eye, {0, 0, 0}, eye, 0.1, false) == 1); }
}

TEST_CASE("Ground points, plane points and the terrain tools' numbers", "[design][walk]") {
  HoverFixture f;
  U_dvec3 point;
  SECTION("a ray into the sky meets no walk ground; one down meets the floor") {
    CHECK(f.view->picking().walkGroundPoint(&point, {0, 10, 0}, {0, 1, 0}) == 1);
    // No terrain or model is placed yet, so the ray goes down to the floor at -0.5, which is 10.5
    // below its start.
    REQUIRE(f.view->picking().walkGroundPoint(&point, {0, 10, 0}, {0, -1, 0}) == Ok);
    CHECK(point.y == Approx(-0.5));
    // A model nearer than the terrain's limit gives way to the terrain
    // within max(4, 1.5 x its distance).
    f.picks.model = 4;
    f.picks.terrain = 5;
    REQUIRE(f.view->picking().walkGroundPoint(&point, {0, 10, 0}, {0, -1, 0}) == Ok);
    CHECK(point.y == Approx(5));
    // Terrain at 7 is past the limit of 6. The expected height 4 lies 6 down the ray, at the limit
    // itself, and is neither the terrain's 3 nor the model's 6.
    f.picks.terrain = 7;
    REQUIRE(f.view->picking().walkGroundPoint(&point, {0, 10, 0}, {0, -1, 0}) == Ok);
    CHECK(point.y == Approx(4));
  }
  SECTION("mountainRadius") {
    struct Case {
      double distance;
      int radius;
    };
    // The radius is 400 up to 800 and 1500 from 10000, with a straight line between: 5400 is half
    // way, and so is 950.
    for (Case c : {Case{500, 400}, Case{800, 400}, Case{5400, 950}, Case{10000, 1500}, Case{30000, 1500}}) {
      CAPTURE(c.distance);
      CHECK(Vey_designModes::mountainRadius({0, 0, 0}, {0, 0, c.distance}) == c.radius);
    }
  }
  SECTION("terrainModeOf") {
    // The index is the mode. Modes 5 to 8 do not keep their order, and 4, 9 and 10 give 0, as does
    // a negative mode.
    const int expected[11] = {0, 1, 2, 3, 0, 6, 4, 5, 7, 0, 0};
    for (int mode = 0; mode <= 10; ++mode) {
      CAPTURE(mode);
      CHECK(Vey_designModes::terrainModeOf(mode) == expected[mode]);
    }
    CHECK(Vey_designModes::terrainModeOf(-3) == 0);
  }
  SECTION("the pointer on a horizontal plane, the ground under it, the target above the surface") {
    // This point is below the middle of the 450 high canvas, and its ray meets the plane; the ray
    // near the top edge does not.
    const double centre[2] = {400, 400};
    REQUIRE(f.view->picking().pickHorizontalPlane(&point, 2, centre, f.canvas) == Ok);
    CHECK(point.y == Approx(2));
    const double sky[2] = {400, 5};
    CHECK(f.view->picking().pickHorizontalPlane(&point, 0, sky, f.canvas) == 1);
    f.picks.terrain = 50;
    U_dvec3 normal;
    REQUIRE(f.view->picking().pickGroundUnderCursor(&point, &normal, centre, f.canvas, false, true) == Ok);
    CHECK((point - f.eye()).length() == Approx(50));
    // With the last argument false the model at 20 wins over the terrain at 50. With true models
    // do not count, so once the terrain is gone nothing is found, though the model is still there.
    f.picks.model = 20;
    REQUIRE(f.view->picking().pickGroundUnderCursor(&point, &normal, centre, f.canvas, false, false) == Ok);
    CHECK((point - f.eye()).length() == Approx(20));
    f.picks.terrain.reset();
    CHECK(f.view->picking().pickGroundUnderCursor(&point, &normal, centre, f.canvas, false, true) == 1);
    f.picks.surface = 3;
    // The target is raised from 1 to the surface at 3, but not lowered again when the surface
    // drops to -1.
    f.view->camera()->setTarget({1, 1, 1});
    f.view->designCamera().keepTargetAboveSurface();
    CHECK(f.view->camera()->target().y == 3);
    f.picks.surface = -1;
    f.view->designCamera().keepTargetAboveSurface();
    CHECK(f.view->camera()->target().y == 3);
    // The surface is at -1, so -0.5 is 0.5 above it and within 0.6, while 0 is 1 above it.
    CHECK(f.view->picking().isNearSurface({0, -0.5, 0}, 0.6));
    CHECK_FALSE(f.view->picking().isNearSurface({0, 0, 0}, 0.6));
  }
}

TEST_CASE("The wheel walks, zooms while playing and dollies with a modifier", "[design][walk]") {
  HoverFixture f;
  Vey_cameraController& c = *f.view->camera();
  const double centre[2] = {400, 300};
  SECTION("Shift or Control: the distance by 0.001 D + 0.01 a unit, within 5 and 2000") {
    // At distance 100 a unit is 0.001 x 100 + 0.01 = 0.11, so 120 units bring the camera 13.2
    // nearer, to 86.8.
    f.view->designCamera().wheelStep(centre, f.canvas, 1, 120);
    CHECK(c.distance() == Approx(100 - 0.11 * 120));
    f.view->designCamera().wheelStep(centre, f.canvas, 2, -100000);
    CHECK(c.distance() == 2000);
    // A wheel event of 0 units changes nothing and must not ask for a redraw.
    const int redraws = f.view->requestRedrawCount();
    f.view->designCamera().wheelStep(centre, f.canvas, 2, 0);
    CHECK(f.view->requestRedrawCount() == redraws);
  }
  SECTION("while playing, a zoom step of 0.0002 a unit") {
    f.show.app.playing = true;
    f.view->designCamera().wheelStep(centre, f.canvas, 0, 120);
    // The length of a whole zoom step at distance 100, between 20 at 5 and 3000 at 2000; 120 units
    // are 120 x 0.0002 = 0.024 of it.
    const double rate = U_math::interp(5, 2000, 20, 3000, 100);
    CHECK(c.distance() == Approx(100 - rate * 0.024));
  }
  SECTION("otherwise a flat walk when nothing is under the pointer") {
    const U_dvec3 before = c.target();
    // The unit view direction has to be taken before the step, which moves the target.
    const U_dvec3 d = (before - c.eyePosition()) / (before - c.eyePosition()).length();
    f.view->designCamera().wheelStep(centre, f.canvas, 0, 120);
    CHECK(c.distance() == 100);
    CHECK(c.target().y == before.y);
    // The walk is 200 x 0.024 = 4.8 along the view. The height is kept, so only the horizontal
    // part of d counts.
    CHECK((c.target() - before).length() == Approx(200 * 0.024 * std::hypot(d.x, d.z)).epsilon(1e-6));
  }
}
