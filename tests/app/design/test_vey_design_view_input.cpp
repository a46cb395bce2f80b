// The 3D view's mouse on the known show, headless: presses, right clicks,
// releases, moves and the wheel as the view takes them, against a pick
// source that places hits exactly and a recording application that logs
// sounds, queued commands, context menus and the drag notices. Each case
// checks what the press did: the drag state it entered, the record it
// filled, the selections, sounds and commands.
#include <catch.hpp>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "../views/known_show.h"
#include "app/design/vey_design_view.h"
#include "app/design/vey_design_window.h"
#include "app/show/vey_represented_rows.h"
#include "app/show/vey_show.h"
#include "app/timeline/vey_timeline.h"
#include "k/dom/k_dom_api.h"
#include "k/dom/k_input_event.h"
#include "k/dom/k_null_window.h"
#include "k/files/k_file_val_provider.h"
#include "k/platform/k_platform_api.h"
#include "picked_view_fixture.h"
#include "render/proxy/k_render_proxy.h"
#include "u/array/u_array.h"
#include "u/text/u_reader.h"
#include "u/text/u_string.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

using Event = Vey_designView::PointerEvent;
// The two values are separate bits, so a press with both keys passes kControl | kShift, which is
// 3. They go unchanged into the event's modifiers and into wheelStep, and so must stay equal to
// the bits the view tests for.
constexpr uint32_t kShift = 1, kControl = 2;

// Extends the picked view with laid-out buttons, event builders and readers for the log and the
// selections. A test builds an event with at() or sky(), hands it to the view, then reads back the
// drag state, the drag record and the log. Catch runs a test case anew for each section, so a
// section starts from a fresh fixture.
struct InputFixture : PickedViewFixture {
  InputFixture() {
    view->buttons().refreshPresetButtons();
    view->buttons().refreshGroupButtons();
    // The overlay buttons get their boxes here, before the first press, because the tests aim at a
    // button through its x, offset and width. An unplaced button would give a meaningless centre.
    for (int kind : {0, 1, 2}) view->buttons().layoutButtons(false, view->buttons().bar(kind));
    // The setup above may itself log. Clearing last makes a count such as sounds("mouseDown") == 1
    // cover the test's own presses and nothing earlier.
    show.app.log.clear();
  }
  // The document point and the canvas point are set to the same values, as if the canvas sat at
  // the document's origin. A mix-up of the two therefore cannot show in tests built on this event;
  // the tests on WindowFixture, where the canvas has an origin of its own, cover that.
  Event at(double x, double y, uint32_t modifiers = 0, bool doubleClick = false) {
    Event e;
    e.at[0] = e.local[0] = x;
    e.at[1] = e.local[1] = y;
    e.canvas[0] = canvas[0], e.canvas[1] = canvas[1];
    e.modifiers = modifiers;
    e.doubleClick = doubleClick;
    return e;
  }
  // Looks through the positions the show currently represents, comparing names exactly and passing
  // over names that are not symbols. A row that is in the table but not represented is not found.
  // FAIL throws, so the -1 after it is never returned.
  int sidOf(const char16_t* name) {
    const std::vector<Vey_representedPosition*>* positions = nullptr;
    int generation = 0;
    show.show->representedPositions(&positions, &generation);
    for (const Vey_representedPosition* p : *positions)
      if (p->name.isSymbol() && std::u16string(p->name.getSymbolZ()->name_) == name) return p->sid;
    FAIL("no position");
    return -1;
  }
  // Projects the position's world point through the view's current camera. The result goes stale
  // as soon as the camera changes, so a test that sets the pitch must publish it first and ask for
  // the point afterwards.
  std::array<double, 2> screenOfPosition(const char16_t* name) {
    Vey_representedPosition* p = nullptr;
    int generation = 0;
    REQUIRE(show.show->representedPositionBySid(sidOf(name), &p, &generation) == Ok);
    return screenOf(p->point);
  }
  int sounds(const char* name) { return show.app.log.count(std::string("app playUiSound ") + name); }
  std::vector<std::string> logged(const char* prefix) { return show.app.log.withPrefix(prefix); }
  // The sids come out in the order of the table's rows, not in the order of the clicks. Expected
  // lists must be written that way: after selecting 2 and then the group of 4, the test expects
  // {1, 2, 4}. A store without rows gives an empty list.
  std::vector<int> selectedSids(int kind) {
    std::vector<int> out;
    U_array* rows = show.store(kind)->rows();
    for (uint32_t i = 0; rows && i < rows->length(); ++i) {
      U_map* row = rows->mapAtIndexZ(i);
      if (row->valAtKey(S::k_localSelected.get()).isTruthy()) out.push_back(row->valAtKey(S::sid.get()).getIntZ());
    }
    return out;
  }
  std::vector<int> selectedPositions() { return selectedSids(Vey_tables::KindPositions); }
  std::vector<int> selectedEvents() { return selectedSids(Vey_tables::KindScript); }
  // Builds a map from sid to true, the form applySelectionMap takes, and applies it straight to
  // the store. No press is involved, so this logs no selection click and leaves the drag record
  // alone.
  void selectEvents(std::vector<int> sids) {
    U_val selection = U_val::newMap();
    for (int s : sids) selection.getMapZ()->setAtKey(int32_t(s), U_val(true));
    show.store(Vey_tables::KindScript)->applySelectionMap(selection.getMapZ());
  }
  // A trajectory record of the event: its burst point at (x, y) and, with a
  // launch point elsewhere, the line from there.
  void trajectory(int sid, double topX, double topY, double launchX, double launchY) {
    Vey_trajectoryPickRecord r;
    r.topPoint[1] = 60;
    r.topScreen[0] = topX, r.topScreen[1] = topY;
    r.launchScreen[0] = launchX, r.launchScreen[1] = launchY;
    r.topDistance = 90;
    r.launchDistance = 100;
    r.sid = sid;
    r.valid = 1;
    r.burstShown = true;
    // The whole list of pick records is replaced by this one, so a second call removes the effect
    // placed by the first. Passing the same point for burst and launch leaves a line of no length,
    // and a press there can meet nothing but the burst point.
    view->trajectories().picks() = {r};
  }
  // Events 1 and 4 (both at P1) form the group Finale.
  void groupFinale() {
    // The group property is an array holding one symbol, set on the rows of sids 1 and 4 alone.
    // The other effects stay ungrouped, which lets the tests tell a selection widened by the group
    // from one that took in everything.
    U_array* rows = show.store(Vey_tables::KindScript)->rows();
    for (uint32_t i = 0; i < rows->length(); ++i) {
      U_map* row = rows->mapAtIndexZ(i);
      const int sid = row->valAtKey(S::sid.get()).getIntZ();
      if (sid != 1 && sid != 4) continue;
      U_val props = U_val::newMap(S::n_group.get(), U_val::newArray({U_val(U::internSymbol(u"Finale"))}));
      REQUIRE(show.store(Vey_tables::KindScript)->setRowProps(row, props.getMapZ(), false) == 1);
    }
  }
  // A sky point, well above the horizon: nothing lies under it.
  Event sky(uint32_t modifiers = 0, bool doubleClick = false) { return at(400, 20, modifiers, doubleClick); }
};

// Lets a braced list stand on the right of == inside CHECK. A bare braced list is not allowed as
// an operand there, and its commas would split the macro's arguments; the call's parentheses keep
// them together. lines() does the same for text.
std::vector<int> ints(std::vector<int> v) { return v; }
std::vector<std::string> lines(std::vector<std::string> v) { return v; }

}  // namespace

TEST_CASE("The wheel walks, zooms and dollies the camera", "[design][input]") {
  InputFixture f;
  Vey_cameraController& c = *f.view->camera();
  // At a distance of 100 a delta of 120 takes off 13.2, giving 86.8, and -120 adds the same 13.2,
  // giving 113.2. The huge deltas run into the limits: from 6 down to 5 and from 1990 up to 2000.
  // A delta of 0 must leave the distance exactly where it was.
  SECTION("with Control or Shift the distance follows the delta within 5 to 2000") {
    struct Case {
      double distance;
      int32_t delta;
      uint32_t modifiers;
      double expected;
    };
    for (Case k : {Case{100, 120, kControl, 86.8}, Case{100, -120, kShift, 113.2}, Case{6, 100000, kControl, 5},
                   Case{1990, -100000, kShift, 2000}, Case{100, 0, kControl, 100}}) {
      CAPTURE(k.distance);
      CAPTURE(k.delta);
      // The same controller serves all the cases, so the distance is set afresh; otherwise a case
      // would start from the result of the one before.
      c.setDistance(k.distance);
      const double p[2] = {400, 225};
      f.view->designCamera().wheelStep(p, f.canvas, k.modifiers, k.delta);
      CHECK(c.distance() == Approx(k.expected));
    }
  }
  // The two halves use the same pointer, the same ground and the same delta of 1200, and differ in
  // the playing flag alone. While the show plays the target must stay and the distance shrink;
  // once it is stopped the target itself moves.
  SECTION("without modifiers it walks over the picked ground, or zooms while the show plays") {
    const U_dvec3 target = c.target();
    const double distance = c.distance();
    f.show.app.playing = true;
    const double p[2] = {400, 300};
    f.picks.terrain = 80;
    f.view->designCamera().wheelStep(p, f.canvas, 0, 1200);
    CHECK(c.target() == target);
    CHECK(c.distance() < distance);
    f.show.app.playing = false;
    // The zoom above changed the distance. Putting it back gives the walk the same starting
    // camera, so the check on the target is about the walk and not about leftovers of the zoom.
    c.setDistance(distance);
    f.view->designCamera().wheelStep(p, f.canvas, 0, 1200);
    CHECK(c.target() != target);
  }
}

TEST_CASE("Right clicks open the context menu of what lies under the pointer", "[design][input]") {
  InputFixture f;
  // These come from the outer fixture but are used on the fresh fixtures in the loop below. That
  // works because both are set up in the same way, so P1 has the same sid and the same screen
  // point in either.
  const auto p1 = f.screenOfPosition(u"P1");
  const int p1Sid = f.sidOf(u"P1");
  SECTION("each kind of pick has its context map; nothing picked gives no menu") {
    struct Case {
      const char* name;
      std::string expected;  // "" for no menu
    };
    const std::string sid = std::to_string(p1Sid);
    for (int k = 0; k < 6; ++k) {
      // A new fixture for each kind keeps hits, menus and pauses from adding up. Without it the
      // check for exactly one pause and one menu would fail from the second round on.
      InputFixture g;
      // Trajectory records left from the setup could lie under the pointer and win over the thing
      // the case places. With the list emptied, what is picked at (600, 300) is what the switch
      // puts there.
      g.view->trajectories().picks().clear();
      Event e = g.at(600, 300);
      std::string expected;
      switch (k) {
        case 0:
          g.trajectory(2, 600, 300, 600, 300);
          expected = "{[contextType event] [sid 2]}";
          break;
        case 1:
          g.picks.model = 50;
          // The text stops where the numbers begin, since the comparison below looks at the start
          // of the logged line and nothing after it. The numbers themselves are checked in the
          // next section. 77 is the sid the pick source reports when a test sets no modelSid.
          expected = "{[contextType model] [sid 77] [coordinates ";
          break;
        case 2:
          e = g.at(p1[0], p1[1]);
          expected = "{[contextType position] [sid " + sid + "]}";
          break;
        case 3:
          g.picks.terrain = 300;
          expected = "{[contextType terrain] [coordinates ";
          break;
        case 4:
          g.picks.figure = 40;
          expected = "{[contextType originMan]}";
          break;
        default: break;
      }
      CAPTURE(k);
      g.view->rightButtonDown(e);
      const std::vector<std::string> menus = g.logged("app openContextMenu");
      if (expected.empty()) {
        CHECK(menus.empty());
      } else {
        REQUIRE(menus.size() == 1);
        // rfind with a start of 0 can match at the beginning of the line alone, so this is a
        // "starts with" test. An expectation that is complete, such as the one for the event, is
        // compared in the same way.
        CHECK(menus[0].rfind("app openContextMenu " + expected, 0) == 0);
      }
      // This stands outside the branch on purpose: the right click pauses the show once even when
      // nothing was picked and no menu opened.
      CHECK(g.show.app.pauses == 1);
    }
  }
  SECTION("the model's and the ground's coordinates are the hit point") {
    f.picks.terrain = 300;
    f.view->rightButtonDown(f.at(600, 300));
    const std::vector<std::string> menus = f.logged("app openContextMenu");
    REQUIRE(menus.size() == 1);
    U_dvec3 origin, direction;
    const double p[2] = {600, 300};
    // The ray is computed again from the same pointer and canvas as the click. The terrain value
    // of 300 is the distance along that ray, so origin + direction * 300 is the point the menu has
    // to name.
    REQUIRE(f.view->picking().pickRay(&origin, &direction, p, f.canvas) == Ok);
    const U_dvec3 hit = origin + direction * 300;
    // The logged menu is cut off its prefix and read back into a map, so the coordinates can be
    // compared as numbers with a tolerance. Comparing the text would tie the test to the way
    // doubles are printed.
    U_val menu = U::read(U_string::fromUtf8String(menus[0].substr(std::string("app openContextMenu ").size())).c_str());
    REQUIRE(menu.isMap());
    U_val coordinates = menu.getMapZ()->valAtKey(S::coordinates.get());
    REQUIRE(coordinates.isArray());
    CHECK(coordinates.getArrayZ()->valAtIndex(0).getDoubleZ() == Approx(hit.x));
    CHECK(coordinates.getArrayZ()->valAtIndex(2).getDoubleZ() == Approx(hit.z));
  }
  SECTION("with the rotate tool the first right click only returns to the pointer") {
    // Tools are plain numbers in these tests: -1 is the pointer, 0 the selection rectangle, 1 the
    // move tool and 2 the rotate tool. The first right click is used up by going from 2 to -1; the
    // second, at the same place, then finds P1 and opens its menu.
    f.view->buttons().setTool(2);
    f.view->rightButtonDown(f.at(p1[0], p1[1]));
    CHECK(f.view->buttons().tool() == -1);
    CHECK(f.logged("app openContextMenu").empty());
    f.view->rightButtonDown(f.at(p1[0], p1[1]));
    REQUIRE(f.logged("app openContextMenu").size() == 1);
    CHECK(f.logged("app openContextMenu")[0].rfind("app openContextMenu {[contextType position]", 0) == 0);
  }
  SECTION("a special interaction mode is only left") {
    // Mode 0 means no special mode. The click is over P1, which would open a menu otherwise, so
    // the empty log shows that leaving the mode used the click up.
    f.view->modes().setSpecialInteractionMode(3);
    f.view->rightButtonDown(f.at(p1[0], p1[1]));
    CHECK(f.view->modes().specialInteractionMode() == 0);
    CHECK(f.logged("app openContextMenu").empty());
  }
  SECTION("during a drag no menu opens") {
    // The rectangle is started directly on the drags object and not through a press. The state is
    // then certain, whatever a press on the sky would have done, and the right click over P1 meets
    // a drag already under way.
    f.view->drags().beginSelectionRectangle(f.sky().local, f.canvas, false);
    f.view->rightButtonDown(f.at(p1[0], p1[1]));
    CHECK(f.logged("app openContextMenu").empty());
  }
}

TEST_CASE("Right clicks on the preset and group buttons", "[design][input]") {
  InputFixture f;
  REQUIRE(f.show.addRows(Vey_tables::KindCamera, u"[{[type preset] [name Sunset] [cameraCoordinates [1 2 3]]}]") == Ok);
  // The new row does not reach the bar by itself here: the preset buttons are rebuilt from the
  // table and then laid out again. The order matters, since a layout done first would leave the
  // new button without its box.
  f.view->buttons().rebuildPresetButtons();
  f.view->buttons().layoutButtons(false, f.view->buttons().presetButtons());
  Vey_designView::ButtonBar& bar = f.view->buttons().presetButtons();
  // The sections address buttons by index: 1 is a fixed view, 3 the Sunset preset from the row
  // above and 4 the add button. A different number of buttons would shift these, so the size is
  // required before any click.
  REQUIRE(bar.size() == 5);
  // The offset is part of where a button is, so it is added to x and y before half the size. The
  // button is looked up at the moment of the call, which must come before a click that deletes a
  // preset.
  auto centre = [&](size_t i) {
    const Vey_overlayButton& b = *bar[i];
    return f.at(b.x + b.offsetX + b.width / 2, b.y + b.offsetY + b.height / 2);
  };
  // Counted after Sunset was added, so a deletion shows as exactly one row less and the other two
  // sections expect the same number.
  const size_t cameraRows = f.show.store(Vey_tables::KindCamera)->rows()->length();
  SECTION("a named preset is deleted with kerchunk") {
    f.view->rightButtonDown(centre(3));
    CHECK(f.show.store(Vey_tables::KindCamera)->rows()->length() == cameraRows - 1);
    CHECK(f.sounds("kerchunk") == 1);
    CHECK(f.logged("app openContextMenu").empty());
  }
  SECTION("the add button deletes nothing and opens the menu of what lies behind it") {
    f.picks.terrain = 300;
    f.view->rightButtonDown(centre(4));
    CHECK(f.show.store(Vey_tables::KindCamera)->rows()->length() == cameraRows);
    CHECK(f.sounds("kerchunk") == 0);
    REQUIRE(f.logged("app openContextMenu").size() == 1);
    CHECK(f.logged("app openContextMenu")[0].rfind("app openContextMenu {[contextType terrain]", 0) == 0);
  }
  SECTION("a fixed view cancels") {
    // Ground is placed behind the button to make the check meaningful. With nothing there, an
    // empty menu log would not tell a click the button took from one that fell through to nothing.
    f.picks.terrain = 300;
    f.view->rightButtonDown(centre(1));
    CHECK(f.sounds("cancel") == 1);
    CHECK(f.logged("app openContextMenu").empty());
    CHECK(f.show.store(Vey_tables::KindCamera)->rows()->length() == cameraRows);
  }
}

TEST_CASE("Presses on empty ground and sky start camera drags or a rectangle", "[design][input]") {
  // The states checked in these tests are 0 for none, 1 for the camera, 2 for a position, 3 for a
  // model, 4 for an effect's position, 5 for its angle, 6 for the terrain and 7 for the rectangle.
  // Camera kinds are 1 for orbit, 2 for dolly and 3 for pan. The kind of 0 in the rectangle rows
  // is a filler that is not compared.
  struct Case {
    const char* name;
    int32_t tool;
    uint32_t modifiers;
    bool doubleClick;
    int32_t state, kind;
  };
  // clang-format off
  const Case cases[] = {
      {"pointer: pan",                     -1, 0,        false, 1, 3},
      {"pointer with Control: orbit",      -1, kControl, false, 1, 1},
      {"double click: rectangle",          -1, 0,        true,  7, 0},
      {"Shift: rectangle",                 -1, kShift,   false, 7, 0},
      {"rectangle tool",                    0, 0,        false, 7, 0},
      {"move tool: dolly",                  1, 0,        false, 1, 2},
      {"move tool with Control: pan",       1, kControl, false, 1, 3},
      {"rotate tool: orbit",                2, 0,        false, 1, 1},
      {"rotate tool with Control: pan",     2, kControl, false, 1, 3},
  };
  // clang-format on
  for (const Case& c : cases) {
    // Each row runs twice, because the tool and the modifiers must decide the drag regardless of
    // what lies below. The hit changes one thing only: whether the camera's start is marked as
    // being on an object.
    for (bool ground : {false, true}) {
      INFO(c.name << (ground ? " on the ground" : " on the sky"));
      InputFixture f;
      f.view->buttons().setTool(c.tool);
      if (ground) f.picks.terrain = 300;
      f.view->buttonDown(ground ? f.at(600, 400, c.modifiers, c.doubleClick) : f.sky(c.modifiers, c.doubleClick));
      CHECK(f.view->dragState() == c.state);
      // The camera part of the record is read for camera drags alone. A rectangle press fills
      // another part, so its camera fields say nothing about the press.
      if (c.state == 1) {
        CHECK(f.view->drags().dragRecord().camera.kind == c.kind);
        CHECK(f.view->drags().dragRecord().camera.start.onObject == ground);
      }
      // The application hears that a pointer drag runs.
      CHECK(f.show.app.viewDragHolds == std::vector<bool>{true});
      // The release ends it, and says so.
      f.view->buttonStateUp(f.at(600, 400));
      CHECK(f.view->dragState() == 0);
      // The list holds the notices in order, so comparing all of it also rules out repeats: one
      // true from the press, one false from the release and nothing between.
      CHECK(f.show.app.viewDragHolds == (std::vector<bool>{true, false}));
    }
  }
}

TEST_CASE("The dolly plane of a press tilts towards an eye low over the pivot", "[design][input]") {
  // A pitch of 10 puts the eye low over the ground, where the plane has to be tilted. 89.9 looks
  // almost straight down, where it must stay level. The two reach different branches of the checks
  // below.
  for (double pitch : {10.0, 89.9}) {
    CAPTURE(pitch);
    InputFixture f;
    f.view->camera()->setPitch(pitch);
    // The changed pitch has to be published before anything is projected. The screen point of the
    // target and the press that uses it must come from the same camera, or the pivot would miss
    // the origin.
    f.view->publishCamera();
    f.view->buttons().setTool(1);
    // The ground right at the target: the pivot, seen 80 degrees off the
    // vertical at a pitch of 10, from straight above at 89.9.
    f.picks.terrain = 100;
    const auto target = f.screenOf({0, 0, 0});
    f.view->buttonDown(f.at(target[0], target[1]));
    REQUIRE(f.view->dragState() == 1);
    REQUIRE(f.view->drags().dragRecord().camera.kind == 2);
    CHECK((f.view->drags().dragRecord().camera.start.pivot - U_dvec3()).length() < 1e-3);
    // At the low pitch the line to the eye lies 80 degrees off the vertical, and 80 - 70 leaves
    // 10. The normal's upright part is then cos(10 degrees), about 0.985. At 89.9 the normal must
    // be the up vector itself, not merely close to it.
    const U_dvec3 n = f.view->drags().dragRecord().camera.start.dollyPlaneNormal;
    if (pitch > 89) {
      CHECK((n - U_dvec3::up()).length() < 1e-9);
    } else {
      // Turned 70 degrees up from the line to the eye: 10 off the vertical.
      CHECK(n.length() == Approx(1));
      CHECK(n.y == Approx(std::cos(10 * M_PI / 180)).epsilon(1e-4));
    }
  }
}

// The pointer is over P1, where a press otherwise selects and starts a position drag. The empty
// selection, the drag state of 0 and the silent log together show that pausing used up the whole
// press.
TEST_CASE("A press while the show plays only pauses", "[design][input]") {
  InputFixture f;
  f.show.app.playing = true;
  const auto p1 = f.screenOfPosition(u"P1");
  f.view->buttonDown(f.at(p1[0], p1[1]));
  CHECK(f.show.app.pauses == 1);
  CHECK(f.view->dragState() == 0);
  CHECK(f.selectedPositions().empty());
  CHECK(f.logged("app playUiSound").empty());
}

TEST_CASE("Presses on positions select them or start a position drag", "[design][input]") {
  InputFixture f;
  const auto p1 = f.screenOfPosition(u"P1");
  const int p1Sid = f.sidOf(u"P1"), p2Sid = f.sidOf(u"P2");
  SECTION("an unselected position becomes the only selection and a drag starts") {
    // P2 is selected beforehand so that the check can tell replacing from adding: a press that
    // merely added P1 would leave both selected.
    f.show.selectPositions({u"P2"});
    f.view->buttonDown(f.at(p1[0], p1[1]));
    CHECK(f.view->dragState() == 2);
    CHECK(f.selectedPositions() == ints({p1Sid}));
    CHECK(f.sounds("mouseDown") == 1);
    // This refers to the live record and is no copy, so it shows the values of the latest press.
    // The point of (0, 0, 0) is where P1 stands in the known show, and a model index of -1 means
    // it stands on no model.
    const Vey_designView::DragRecord::Position& r = f.view->drags().dragRecord().position;
    CHECK(r.sid == p1Sid);
    CHECK_FALSE(r.wasSelected);
    CHECK_FALSE(r.rotate);
    CHECK_FALSE(r.copyFirst);
    CHECK_FALSE(r.vertical);
    CHECK(r.markerSize == 3);
    CHECK(r.positionPoint == U_dvec3(0, 0, 0));
    CHECK(r.canvasPress[0] == Approx(p1[0]));
    CHECK(r.handleIndex == 1);
    CHECK(r.modelIndex == -1);
  }
  SECTION("Control copies first, Control with Shift moves vertically") {
    f.view->buttonDown(f.at(p1[0], p1[1], kControl));
    CHECK(f.view->drags().dragRecord().position.copyFirst);
    CHECK_FALSE(f.view->drags().dragRecord().position.vertical);
    // The first drag has to end before the second press, or that press would come in the middle of
    // a drag. The release leaves P1 selected, which is why the second press finds it selected and
    // makes no sound.
    f.view->buttonStateUp(f.at(p1[0], p1[1]));
    f.view->buttonDown(f.at(p1[0], p1[1], kControl | kShift));
    CHECK(f.view->dragState() == 2);
    // Control is held here too, but together with Shift it no longer means copying. The two flags
    // exclude each other: Control alone copies, and both keys move vertically.
    CHECK_FALSE(f.view->drags().dragRecord().position.copyFirst);
    CHECK(f.view->drags().dragRecord().position.vertical);
    // Already selected: no sound the second time.
    CHECK(f.view->drags().dragRecord().position.wasSelected);
    CHECK(f.sounds("mouseDown") == 1);
  }
  SECTION("the per-show setting moves every drag vertically") {
    f.show.show->settings().setPerShowSetting(S::positionsMoveVertically.get(), U_val(true));
    f.view->buttonDown(f.at(p1[0], p1[1]));
    CHECK(f.view->drags().dragRecord().position.vertical);
  }
  // Three Shift presses are traced: P1 on, P2 on, P1 off. The first two make the mouseDown sound
  // and the third altMouseDown, which is the sound for letting something go. No drag starts, so no
  // releases are needed between them.
  SECTION("Shift toggles the position and records the click order") {
    f.view->buttonDown(f.at(p1[0], p1[1], kShift));
    CHECK(f.view->dragState() == 0);
    CHECK(f.selectedPositions() == ints({p1Sid}));
    CHECK(f.view->rotationWidgetSid() == p1Sid);
    const auto p2 = f.screenOfPosition(u"P2");
    f.view->buttonDown(f.at(p2[0], p2[1], kShift));
    CHECK(f.selectedPositions() == ints({p1Sid, p2Sid}));
    f.view->buttonDown(f.at(p1[0], p1[1], kShift));
    CHECK(f.selectedPositions() == ints({p2Sid}));
    CHECK(f.sounds("mouseDown") == 2);
    CHECK(f.sounds("altMouseDown") == 1);
    U_map* data = f.show.show->tables().dataMap();
    U_val order = data->valAtKey(U::internSymbol(u"positionClickOrder"));
    REQUIRE(order.isMap());
    // The counter is read and then raised at each click, so the clicks are numbered 0, 1 and 2. P1
    // first got 0 and was overwritten with 2 by its second click, P2 got 1, and the counter stands
    // at 3. A click that deselects is recorded as well.
    CHECK(order.getMapZ()->valAtKey(int32_t(p1Sid)).getIntZ() == 2);
    CHECK(order.getMapZ()->valAtKey(int32_t(p2Sid)).getIntZ() == 1);
    CHECK(data->valAtKey(U::internSymbol(u"positionClickCounter")).getIntZ() == 3);
  }
  SECTION("locked positions are only selected") {
    f.show.show->settings().setPerShowSetting(S::positionsLockedInPlace.get(), U_val(true));
    f.view->buttonDown(f.at(p1[0], p1[1]));
    CHECK(f.view->dragState() == 0);
    CHECK(f.selectedPositions() == ints({p1Sid}));
    CHECK(f.sounds("mouseDown") == 1);
    // A selected one among others becomes the only one.
    f.show.selectPositions({u"P1", u"P2"});
    f.view->buttonDown(f.at(p1[0], p1[1]));
    CHECK(f.selectedPositions() == ints({p1Sid}));
    CHECK(f.sounds("altMouseDown") == 1);
    // Alone already: nothing more.
    f.view->buttonDown(f.at(p1[0], p1[1]));
    // The total is still the one mouseDown and the one altMouseDown from before. Counting all
    // sounds, and not one name, also catches a sound of another kind on the third press.
    CHECK(f.logged("app playUiSound").size() == 2);
    // Control with Shift on locked positions toggles.
    f.view->buttonDown(f.at(p1[0], p1[1], kShift | kControl));
    CHECK(f.selectedPositions().empty());
  }
  SECTION("a missing lock setting counts as locked") {
    // The setting is taken out altogether, which is a different case from false. The press must
    // select P1 and start no drag, just as with an explicit lock, so a show without the setting
    // cannot have its positions moved by accident.
    REQUIRE(f.show.removePerShowSetting(S::positionsLockedInPlace.get()) == Ok);
    f.view->buttonDown(f.at(p1[0], p1[1]));
    CHECK(f.view->dragState() == 0);
    CHECK(f.selectedPositions() == ints({p1Sid}));
  }
  SECTION("a press on a position leaves a terrain mode and does nothing else") {
    // P1 is under the pointer, and the selection stays empty after the press. Leaving the mode
    // therefore uses the press up; a second press would be needed to select the position.
    f.view->modes().setSpecialInteractionMode(2);
    f.view->buttonDown(f.at(p1[0], p1[1]));
    CHECK(f.view->modes().specialInteractionMode() == 0);
    CHECK(f.view->dragState() == 0);
    CHECK(f.selectedPositions().empty());
  }
  SECTION("the press clears the effects' selection") {
    f.selectEvents({2, 3});
    f.view->buttonDown(f.at(p1[0], p1[1]));
    CHECK(f.selectedEvents().empty());
  }
}

TEST_CASE("A position drag's record: the model the position stands on", "[design][input]") {
  InputFixture f;
  REQUIRE(f.show.addRows(Vey_tables::KindModels, u"[{[modelRef 3] [modelName barge] [coordinates [100 0 0]]}]") == Ok);
  // OnBarge refers to the model that was just added, while Lost refers to a modelRef of 7 that no
  // row here has. Both have coordinates of zero, so the reference is what sets them apart.
  REQUIRE(f.show.addRows(Vey_tables::KindPositions,
                         u"[{[position OnBarge] [modelRef 3] [coordinates [0 0 0]]}"
                         u" {[position Lost] [modelRef 7] [coordinates [0 0 0]]}]") == Ok);
  // The rows went into the tables directly, so the show's tables are refreshed before sidOf looks
  // among the represented positions. Without it the lookup could miss the new position and fail
  // the test.
  f.show.show->tables().refreshAllTables();
  const double press[2] = {400, 225};
  // The drag is begun directly, with one point serving as every press point, because this case is
  // about the record. Nothing has to lie under (400, 225) for it. The index of 0 is the barge's
  // place in the list of models, not its modelRef of 3.
  f.view->drags().beginPositionDrag(press, press, f.canvas, false, press, f.sidOf(u"OnBarge"), false, false, false, 0);
  CHECK(f.view->drags().dragRecord().position.modelIndex == 0);
  // A position on a model that is gone is not shown, and has no model.
  int lost = -1;
  // sidOf would fail the test here, since it searches represented positions and Lost is not among
  // them. Its sid is read from the table's rows instead, and -1 stays behind as the sign that the
  // row was not found.
  U_array* rows = f.show.store(Vey_tables::KindPositions)->rows();
  for (uint32_t i = 0; i < rows->length(); ++i)
    if (rows->mapAtIndexZ(i)->symbolAtKey(S::position.get()) == U::internSymbol(u"Lost"))
      lost = rows->mapAtIndexZ(i)->valAtKey(S::sid.get()).getIntZ();
  REQUIRE(lost != -1);
  f.view->drags().beginPositionDrag(press, press, f.canvas, false, press, lost, false, false, false, 0);
  CHECK(f.view->drags().dragRecord().position.modelIndex == -1);
  CHECK(f.view->drags().dragRecord().position.sid == lost);
}

TEST_CASE("The plain position move follows the pointer", "[design][input]") {
  InputFixture f;
  // Looking down at 45 degrees, the positions move over the ground.
  f.view->camera()->setPitch(45);
  f.view->publishCamera();
  const auto p1 = f.screenOfPosition(u"P1"), p2 = f.screenOfPosition(u"P2");
  f.view->buttonDown(f.at(p1[0], p1[1]));
  REQUIRE(f.view->dragState() == 2);
  // Taken after the press, which filled in the plane and the starting point the steps below pass
  // on. A step is measured from positionPoint, so the logged offset is the world point under the
  // pointer less P1's point at the origin.
  const Vey_designView::DragRecord::Position& r = f.view->drags().dragRecord().position;
  f.show.app.log.clear();
  // Takes the wanted world point, projects it to the screen and moves the pointer there. A test
  // can thus state its move in metres and expect the same numbers back. The -1 says that the
  // position stands on no model.
  auto step = [&](const U_dvec3& world, bool constrain) {
    const auto s = f.screenOf(world);
    const double pointer[2] = {s[0], s[1]};
    return f.view->drags().positionMoveStep(pointer, f.canvas, f.eye(), f.ori(), r.dragPlaneNormal, r.positionPoint, -1,
                                            constrain);
  };
  SECTION("from P1 to P2's point the offset is P2's") {
    const double pointer[2] = {p2[0], p2[1]};
    CHECK(f.view->drags().positionMoveStep(pointer, f.canvas, f.eye(), f.ori(), r.dragPlaneNormal, r.positionPoint, -1,
                                           false) == Ok);
    CHECK(f.logged("moveSelectedPositionsBy") == lines({"moveSelectedPositionsBy 20.00 0.00 0.00"}));
  }
  SECTION("with a snapping step the offset lands on the grid") {
    // With a grid of 10 metres the offset of 13 becomes 10 and the 2 becomes 0. Each axis is
    // snapped by itself.
    f.show.show->settings().setPerShowSetting(S::positionSnapToResolution.get(), U_val(S::tenMeters.get()));
    step({13, 0, 2}, false);
    CHECK(f.logged("moveSelectedPositionsBy") == lines({"moveSelectedPositionsBy 10.00 0.00 0.00"}));
  }
  SECTION("the constrain flag locks the move to its main axis") {
    // The axes are compared by size without their sign: 5 is more than 3, so z stays at -5 and x
    // becomes 0. The sign of the part that is kept survives.
    step({3, 0, -5}, true);
    CHECK(f.logged("moveSelectedPositionsBy") == lines({"moveSelectedPositionsBy 0.00 0.00 -5.00"}));
  }
  SECTION("a pointer outside the canvas moves by nothing") {
    // An x of -5 lies left of the canvas. The step still sends the move command, with an offset of
    // zero, so the positions are told to stay where they are and do not jump to a point worked out
    // from outside the picture.
    const double pointer[2] = {-5, 100};
    f.view->drags().positionMoveStep(pointer, f.canvas, f.eye(), f.ori(), r.dragPlaneNormal, r.positionPoint, -1,
                                     false);
    CHECK(f.logged("moveSelectedPositionsBy") == lines({"moveSelectedPositionsBy 0.00 0.00 0.00"}));
  }
  SECTION("over a model, with positions sticking to models, the positions land on it") {
    f.show.show->settings().setPerShowSetting(S::positionsMoveStickingToModels.get(), U_val(true));
    // A model hit together with the setting replaces the move by offset with a drop onto the
    // surface. The checks therefore require that one command is absent and the other came once,
    // and that the view remembers the model, sid 77, as hovered.
    f.picks.model = 60;
    const double pointer[2] = {p2[0], p2[1]};
    f.view->drags().positionMoveStep(pointer, f.canvas, f.eye(), f.ori(), r.dragPlaneNormal, r.positionPoint, -1,
                                     false);
    CHECK(f.logged("moveSelectedPositionsBy").empty());
    REQUIRE(f.logged("dropSelectedPositionsOnSurface").size() == 1);
    CHECK(f.view->hover().hoveredModel() == 77);
  }
}

TEST_CASE("The plain position move on the upright plane when the camera looks level", "[design][input]") {
  InputFixture f;
  // At the camera's pitch of 5 the view itself looks a little up.
  const auto p1 = f.screenOfPosition(u"P1");
  f.view->buttonDown(f.at(p1[0], p1[1]));
  const Vey_designView::DragRecord::Position& r = f.view->drags().dragRecord().position;
  f.show.app.log.clear();
  // The plain step runs first and the constrained one second, both towards (13, 4, 0), so the two
  // logged lines match the expected list in this order. The 4 metres of height in the first show
  // that the plane is upright, as a move over the ground could not rise. In the second, 13
  // outweighs 4 and the height is dropped.
  for (bool constrain : {false, true}) {
    const auto s = f.screenOf({13, 4, 0});
    const double pointer[2] = {s[0], s[1]};
    f.view->drags().positionMoveStep(pointer, f.canvas, f.eye(), f.ori(), r.dragPlaneNormal, r.positionPoint, -1,
                                     constrain);
  }
  // Constrained, only the larger of the upright and the level parts.
  CHECK(f.logged("moveSelectedPositionsBy") ==
        lines({"moveSelectedPositionsBy 13.00 4.00 0.00", "moveSelectedPositionsBy 13.00 0.00 0.00"}));
}

TEST_CASE("Presses on effects select them with their group or start an effect drag", "[design][input]") {
  InputFixture f;
  f.groupFinale();
  SECTION("the burst point starts the angle drag and selects the group") {
    // Effect 2 lies outside the group and is selected first. After the press on 1 it must be gone
    // while 4, which was not under the pointer, has joined through the group.
    f.selectEvents({2});
    f.trajectory(1, 600, 100, 600, 100);
    f.view->setUserCameraOverride(true);
    f.view->buttonDown(f.at(600, 100));
    CHECK(f.view->dragState() == 5);
    CHECK(f.selectedEvents() == ints({1, 4}));
    CHECK(f.sounds("mouseDown") == 1);
    // The override was switched on just before the press. Taking hold of an effect switches it off
    // again.
    CHECK_FALSE(f.view->userCameraOverride());
    const Vey_designView::DragRecord::Effect& r = f.view->drags().dragRecord().effect;
    CHECK(r.sid == 1);
    CHECK_FALSE(r.wasSelected);
    CHECK(r.pressPoint[0] == 600);
    CHECK(r.ring.point == U_dvec3(0, 0, 0));
  }
  SECTION("the flight line starts the position drag with the launch point's offset") {
    // The line runs down from the burst at (600, 100) to the launch at P1.
    const auto p1 = f.screenOfPosition(u"P1");
    f.trajectory(1, p1[0], 100, p1[0], p1[1]);
    // The press is 2 points right of the line and well below the burst, so it meets the line and
    // not the burst point. The offset leads from the press to the launch: -2 across and p1[1] -
    // 160 down. Keeping it lets the launch point move with the pointer without first jumping under
    // it.
    f.view->buttonDown(f.at(p1[0] + 2, 160, kControl));
    CHECK(f.view->dragState() == 4);
    CHECK(f.view->isEffectPositionDragActive());
    const Vey_designView::DragRecord::Effect& r = f.view->drags().dragRecord().effect;
    CHECK(r.control);
    CHECK(r.launchPoint == U_dvec3(0, 0, 0));
    CHECK(r.pressOffset[0] == Approx(-2));
    CHECK(r.pressOffset[1] == Approx(p1[1] - 160));
  }
  SECTION("an already selected effect keeps the rest of the selection") {
    // Effect 1 is already selected and 4 is not. The press keeps 2, which has nothing to do with
    // the group, and completes the group with 4. There is no sound because the pressed effect was
    // selected before.
    f.selectEvents({1, 2});
    f.trajectory(1, 600, 100, 600, 100);
    f.view->buttonDown(f.at(600, 100));
    CHECK(f.selectedEvents() == ints({1, 2, 4}));
    CHECK(f.view->drags().dragRecord().effect.wasSelected);
    CHECK(f.sounds("mouseDown") == 0);
  }
  SECTION("Shift toggles the effect with its group") {
    f.selectEvents({2});
    // The press meets 4, and 1 follows through the group in both directions: {2} becomes {1, 2, 4}
    // and then {2} again. Effect 2 is untouched throughout, which shows that Shift does not clear
    // the rest.
    f.trajectory(4, 600, 100, 600, 100);
    f.view->buttonDown(f.at(600, 100, kShift));
    CHECK(f.view->dragState() == 0);
    CHECK(f.selectedEvents() == ints({1, 2, 4}));
    CHECK(f.sounds("mouseDown") == 1);
    f.view->buttonDown(f.at(600, 100, kShift));
    CHECK(f.selectedEvents() == ints({2}));
    CHECK(f.sounds("altMouseDown") == 1);
  }
  SECTION("a release without a move shows the effect's row") {
    f.trajectory(3, 600, 100, 600, 100);
    f.view->buttonDown(f.at(600, 100));
    // The press may log scrolls and sounds of its own. Clearing between press and release ties the
    // scroll of the script table to the release at the unchanged point.
    f.show.app.log.clear();
    f.view->buttonStateUp(f.at(600, 100));
    CHECK(f.view->dragState() == 0);
    CHECK(f.logged("scroll script").size() == 1);
  }
}

TEST_CASE("The angle ring gives the angle under the pointer", "[design][input]") {
  InputFixture f;
  REQUIRE(f.view->drags().loadEffectDragRecord(1) == Ok);
  // An unknown sid answers 1. The ring used below is the one loaded for effect 1, so the refused
  // load must leave the record as it was.
  CHECK(f.view->drags().loadEffectDragRecord(999) == 1);
  const Vey_designView::DragRecord::Effect& r = f.view->drags().dragRecord().effect;
  // Seen from the side, the ring turns the tilt.
  REQUIRE(r.ring.choice != 1);
  Vey_representedEvent* event = nullptr;
  int generation = 0;
  REQUIRE(f.show.show->representedEventBySid(1, &event, &generation) == Ok);
  const double h = f.view->trajectories().burstHeight(*event);
  for (int32_t i : {2, 6, 10}) {
    CAPTURE(i);
    U_dvec3 point;
    double pitch = 0;
    // The ring has 72 points and so a step of 5 degrees: points 2, 6 and 10 lie at 10, 30 and 50.
    // The world point is projected to the screen and handed back as the pointer, and the angle
    // that comes out must be the one that went in.
    REQUIRE(Vey_dragGeometry::effectRingPoint(point, pitch, i, 72, h, r.ring) == Ok);
    const auto s = f.screenOf(point);
    const double pointer[2] = {s[0], s[1]};
    // Both entries start at 7, a value none of the cases expects, so an entry that angleFromRing
    // failed to write would be noticed.
    double change[2] = {7, 7};
    f.view->drags().angleFromRing(change, r.angles, pointer, f.canvas);
    // The ring of choice 2 lies a quarter turn round: the pan follows.
    CHECK(change[0] == Approx(r.ring.choice == 2 ? 90 : 0).margin(1e-9));
    CHECK(change[1] == Approx(i * 5.0));
  }
}

TEST_CASE("Presses on models select them or start a model drag", "[design][input]") {
  InputFixture f;
  REQUIRE(f.show.addRows(Vey_tables::KindModels,
                         u"[{[modelRef 1] [modelName barge] [coordinates [5 0 5]]} {[modelRef 2] [modelName tug]}]") ==
          Ok);
  // Clears whatever selection the models have after being added. The sections then select what
  // they need and can expect an empty list after a toggle.
  f.show.store(Vey_tables::KindModels)->unselectAllRows();
  const std::vector<Vey_representedModel*>* models = nullptr;
  int generation = 0;
  REQUIRE(f.show.show->representedModels(&models, &generation) == Ok);
  REQUIRE(models->size() == 2);
  // The sids are given by the table and not by the rows' text, so they are read back. This relies
  // on the models being listed in the order they were added, the barge first.
  const int barge = (*models)[0]->sid, tug = (*models)[1]->sid;
  f.picks.model = 60;
  // The hit is told to belong to the barge; without this the source would report sid 77, which is
  // neither of the two models here.
  f.picks.modelSid = barge;
  auto selectedModels = [&] { return f.selectedSids(Vey_tables::KindModels); };
  SECTION("an unselected model becomes the only selection") {
    U_val selection = U_val::newMap();
    selection.getMapZ()->setAtKey(int32_t(tug), U_val(true));
    f.show.store(Vey_tables::KindModels)->applySelectionMap(selection.getMapZ());
    f.selectEvents({2});
    f.view->buttonDown(f.at(600, 300));
    CHECK(f.view->dragState() == 3);
    CHECK(selectedModels() == ints({barge}));
    CHECK(f.selectedEvents().empty());
    CHECK(f.sounds("mouseDown") == 1);
    const Vey_designView::DragRecord::Model& r = f.view->drags().dragRecord().model;
    CHECK(r.sid == barge);
    CHECK(r.modelPoint == U_dvec3(5, 0, 5));
    CHECK_FALSE(r.copyFirst);
    CHECK_FALSE(r.rotate);
  }
  SECTION("a selected model keeps the selection") {
    U_val selection = U_val::newMap();
    selection.getMapZ()->setAtKey(int32_t(barge), U_val(true));
    selection.getMapZ()->setAtKey(int32_t(tug), U_val(true));
    f.show.store(Vey_tables::KindModels)->applySelectionMap(selection.getMapZ());
    f.view->buttonDown(f.at(600, 300));
    CHECK(f.view->dragState() == 3);
    CHECK(selectedModels() == ints({barge, tug}));
    CHECK(f.view->drags().dragRecord().model.wasSelected);
    CHECK(f.sounds("mouseDown") == 0);
  }
  // The steps build on one another. The first press selects the barge, the releases end the drags
  // and leave it selected, and so the last press with Shift alone finds it selected and lets it
  // go, with altMouseDown as its sound.
  SECTION("the flags: Control copies, Shift with Control turns, Shift alone toggles") {
    f.view->buttonDown(f.at(600, 300, kControl));
    CHECK(f.view->drags().dragRecord().model.copyFirst);
    f.view->buttonStateUp(f.at(600, 300));
    f.view->buttonDown(f.at(600, 300, kControl | kShift));
    CHECK(f.view->drags().dragRecord().model.rotate);
    CHECK_FALSE(f.view->drags().dragRecord().model.copyFirst);
    f.view->buttonStateUp(f.at(600, 300));
    f.view->buttonDown(f.at(600, 300, kShift));
    CHECK(f.view->dragState() == 0);
    CHECK(selectedModels().empty());
    CHECK(f.sounds("altMouseDown") == 1);
  }
  SECTION("locked models: the press is the ground's") {
    f.show.show->settings().setPerShowSetting(S::modelsLockedInPlace.get(), U_val(true));
    f.view->buttonDown(f.at(600, 300));
    CHECK(f.view->dragState() == 1);
    // No ground was placed, yet the camera's start counts as on an object. A locked model is thus
    // no longer something to select, but its surface still serves the camera drag as the point
    // that was hit.
    CHECK(f.view->drags().dragRecord().camera.start.onObject);
    CHECK(selectedModels().empty());
  }
}

TEST_CASE("A selection rectangle records the selection it started from", "[design][input]") {
  InputFixture f;
  f.selectEvents({1, 2});
  f.show.selectPositions({u"P3"});
  f.view->setRotationWidgetSid(f.sidOf(u"P2"));
  // Adding to the selection takes both Shift and the rectangle tool. The next section presses
  // Shift with the pointer tool, which also starts a rectangle but lets the effects go. Here the
  // two effects stay, so the count of those let go is 0 and both maps hold 2 entries.
  SECTION("Shift with the rectangle tool keeps the effects") {
    f.view->buttons().setTool(0);
    f.view->buttonDown(f.sky(kShift));
    REQUIRE(f.view->dragState() == 7);
    const Vey_designView::DragRecord::Rectangle& r = f.view->drags().dragRecord().rectangle;
    CHECK(r.addToSelection);
    CHECK(r.unselectedAtStart == 0);
    CHECK(f.selectedEvents() == ints({1, 2}));
    CHECK(r.eventsAtStart.getMapZ()->length() == 2);
    CHECK(r.eventsWorking.getMapZ()->length() == 2);
    CHECK(r.positionsAtStart.getMapZ()->valAtKey(int32_t(f.sidOf(u"P3"))).isTruthy());
    CHECK(r.anchor[0] == 400);
    CHECK(r.corner[1] == 20);
    CHECK(r.startRotationWidgetSid == f.sidOf(u"P2"));
  }
  SECTION("otherwise the effects let go and are counted") {
    f.view->buttonDown(f.sky(kShift));
    const Vey_designView::DragRecord::Rectangle& r = f.view->drags().dragRecord().rectangle;
    CHECK_FALSE(r.addToSelection);
    // Effects 1 and 2 were selected and have been let go by the press, which gives 2. The release
    // needs this number later to tell a click that already cleared something from one that did
    // not.
    CHECK(r.unselectedAtStart == 2);
    CHECK(f.selectedEvents().empty());
  }
  SECTION("a plain click on empty ground clears the positions and returns to the pointer") {
    f.selectEvents({});
    // No effect may be selected when the press comes, so that it has none to let go. That is what
    // makes the release clear the positions; the next section leaves the two effects selected and
    // keeps P3.
    f.show.store(Vey_tables::KindScript)->unselectAllRows();
    f.view->buttons().setTool(0);
    f.view->buttonDown(f.sky());
    f.view->buttonStateUp(f.sky());
    CHECK(f.selectedPositions().empty());
    CHECK(f.view->buttons().tool() == -1);
    // Silently.
    CHECK(f.sounds("hoverOn") == 0);
  }
  SECTION("a click that let effects go keeps the positions") {
    f.view->buttons().setTool(0);
    f.view->buttonDown(f.sky());
    f.view->buttonStateUp(f.sky());
    // The press cleared the two effects, and that is all this click does. Clearing the positions
    // as well takes another click, so a single click does not throw away both selections.
    CHECK(f.selectedPositions() == ints({f.sidOf(u"P3")}));
  }
}

TEST_CASE("Captions rename or delete their preset or group through the queue", "[design][input]") {
  InputFixture f;
  // Builds a caption by hand, 80 by 20 points at (100, 300), so the presses at (120, 310) fall
  // inside it. The kind is 4 for a preset and 5 for a group. The list takes over the label, and
  // the sid and the name are both filled in so that the command shows which of them is used.
  auto caption = [&](Vey_designView::LabelList& list, int32_t kind) {
    auto label = std::make_unique<Vey_designView::ToolTip>();
    label->kind = kind;
    label->screenX = 100, label->screenY = 300;
    label->textureWidth = 80, label->textureHeight = 20;
    label->renderTexture_ = newRenderTexture2dProxy(u"test");
    label->presetSid = 4;
    label->name = U::internSymbol(u"[North] side");
    list.push_back(std::move(label));
  };
  SECTION("a preset caption") {
    caption(f.view->overlays().presetLabels(), 4);
    f.view->buttonDown(f.at(120, 310));
    CHECK(f.logged("app enqueueCommand") == lines({"app enqueueCommand [safeRenameOrDeleteCameraPreset 4]"}));
    CHECK(f.view->hover().clickedPresetCaption() == 4);
    CHECK(f.sounds("operation") == 1);
    CHECK(f.view->dragState() == 0);
  }
  SECTION("a group caption, its name quoted") {
    caption(f.view->overlays().groupLabels(), 5);
    f.view->buttonDown(f.at(120, 310));
    const std::vector<std::string> queued = f.logged("app enqueueCommand");
    REQUIRE(queued.size() == 1);
    // The name has brackets and a space in it, so its printed form depends on how symbols are
    // escaped. Reading the command back avoids that, and also proves that the queued text can be
    // read again. Interned symbols are compared by their address.
    U_val command =
        U::read(U_string::fromUtf8String(queued[0].substr(std::string("app enqueueCommand ").size())).c_str());
    REQUIRE(command.isArray());
    CHECK(command.getArrayZ()->valAtIndex(0).getSymbolZ() == S::safeRenameOrDeletePositionGroupPreset.get());
    U_val name = command.getArrayZ()->valAtIndex(1);
    REQUIRE(name.isArray());
    CHECK(name.getArrayZ()->valAtIndex(0).getSymbolZ() == S::quote.get());
    CHECK(name.getArrayZ()->valAtIndex(1).getSymbolZ() == U::internSymbol(u"[North] side"));
    CHECK(f.view->hover().clickedGroupCaption() == U::internSymbol(u"[North] side"));
    CHECK(f.sounds("operation") == 1);
  }
}

TEST_CASE("A press on the ground in a terrain mode records the press", "[design][input]") {
  InputFixture f;
  f.view->modes().setSpecialInteractionMode(3);
  f.picks.terrain = 80;
  SECTION("without Control: the terrain press") {
    f.view->buttonDown(f.at(400, 300));
    REQUIRE(f.view->dragState() == 6);
    const Vey_designView::DragRecord::Terrain& t = f.view->drags().dragRecord().terrain;
    U_dvec3 origin, direction;
    const double p[2] = {400, 300};
    REQUIRE(f.view->picking().pickRay(&origin, &direction, p, f.canvas) == Ok);
    const U_dvec3 hit = origin + direction * 80;
    CHECK(t.groundHeight == Approx(hit.y));
    // This is an exact comparison, with no tolerance. It holds as long as the view takes its eye
    // and its hit point from the same values and the same arithmetic as the lines above.
    CHECK(t.toolDistance == Vey_designModes::mountainRadius(f.eye(), hit));
    CHECK(t.localPressPoint[1] == 300);
    CHECK(t.canvasSize[0] == 800);
    // The press point follows the pointer; the state stays.
    f.view->cursorPosition(f.at(420, 310));
    CHECK(f.view->dragState() == 6);
    // t refers to the live record, so it shows the move without being fetched again. The height
    // and the tool's distance belong to the press; what follows the pointer here is the press
    // point.
    CHECK(t.localPressPoint[0] == 420);
    CHECK(t.localPressPoint[1] == 310);
    f.view->buttonStateUp(f.at(420, 310));
    CHECK(f.view->dragState() == 0);
    // The release ends the stroke but not the mode, so the next press on the ground starts another
    // stroke.
    CHECK(f.view->modes().specialInteractionMode() == 3);
  }
  SECTION("with Control: a dolly") {
    // In a terrain mode Control hands the press to the camera, and as a dolly. With the plain
    // pointer tool and no mode the same key gives an orbit, so the mode changes what Control
    // means.
    f.view->buttonDown(f.at(400, 300, kControl));
    CHECK(f.view->dragState() == 1);
    CHECK(f.view->drags().dragRecord().camera.kind == 2);
  }
  SECTION("nothing picked: nothing happens") {
    // The ground set above is taken away again. A press on the sky usually starts a camera drag,
    // but in a terrain mode it is ignored and the mode stays on.
    f.picks.terrain.reset();
    f.view->buttonDown(f.sky());
    CHECK(f.view->dragState() == 0);
    CHECK(f.view->modes().specialInteractionMode() == 3);
  }
}

TEST_CASE("Releasing a part dragged from a parts list", "[design][input]") {
  InputFixture f;
  K_platformApi* platform = f.show.app.platform();
  const auto p1 = f.screenOfPosition(u"P1");
  const int p1Sid = f.sidOf(u"P1");
  // Data that would run as code if the queue evaluated it as it stands.
  const U_val data = U::read(u"[deleteAllRows corvel_ [positions script]]");
  REQUIRE(platform->setDragPayload(S::corvelPart.get(), data) == Ok);
  SECTION("over a position: one addEvent with the data quoted") {
    // The pointer is brought over P1 before the release, as it would be in a real drag, and the
    // hover is required to have found it. A failure further down then concerns the drop and not
    // the aim.
    f.view->hover().updateHover(p1.data(), f.canvas, false);
    REQUIRE(f.view->hover().hoveredPosition() == p1Sid);
    f.view->buttonStateUp(f.at(p1[0], p1[1]));
    // The data stands inside a quote form, so running the command passes the inner list on as
    // data. Without the quote, evaluating the argument would carry out deleteAllRows.
    CHECK(f.logged("app enqueueCommand") ==
          lines({"app enqueueCommand [addEvent [quote [deleteAllRows corvel_ [positions script]]] :position " +
                 std::to_string(p1Sid) + "]"}));
    CHECK(f.sounds("operation") == 1);
    U_symbol* type = nullptr;
    U_val left;
    // Two outcomes count as an emptied payload: the platform answers that there is none, or it
    // answers without a type. The doubled parentheses are needed because Catch cannot take ||
    // apart in a plain CHECK.
    CHECK((platform->dragPayload(&type, &left) != Ok || type == nullptr));
    CHECK(f.show.app.log.count("app nudgeCursor") == 1);
    // A second release has nothing left to drop.
    f.view->buttonStateUp(f.at(p1[0], p1[1]));
    CHECK(f.logged("app enqueueCommand").size() == 1);
  }
  SECTION("over an effect: the effect alone selected, its part replaced") {
    f.selectEvents({2, 3});
    f.trajectory(5, 600, 100, 600, 100);
    const double p[2] = {600, 100};
    f.view->hover().updateHover(p, f.canvas, false);
    f.view->buttonStateUp(f.at(600, 100));
    // The command carries the part but no sid of an effect. The selection is what says which
    // effect is meant, so 2 and 3 must be gone and 5 alone selected, as the next check requires.
    CHECK(f.logged("app enqueueCommand") ==
          lines({"app enqueueCommand [replacePart [quote [deleteAllRows corvel_ [positions script]]]]"}));
    CHECK(f.selectedEvents() == ints({5}));
    CHECK(f.sounds("operation") == 1);
  }
  SECTION("over nothing: cancel") {
    const double p[2] = {400, 20};
    f.view->hover().updateHover(p, f.canvas, false);
    f.view->buttonStateUp(f.at(400, 20));
    CHECK(f.logged("app enqueueCommand").empty());
    CHECK(f.sounds("cancel") == 1);
  }
}

TEST_CASE("setPointerMode selects the pointer tool by name", "[design][input]") {
  InputFixture f;
  struct Case {
    U_symbol* name;
    int status, tool;
  };
  // The rows share one view and run in order. The last name is a symbol but no tool, so it answers
  // 1 and the tool stays at the -1 set by the row before it.
  for (Case c : {Case{S::translate.get(), 0, 1}, Case{S::rotate.get(), 0, 2}, Case{S::selectionRectPointer.get(), 0, 0},
                 Case{S::pointer.get(), 0, -1}, Case{S::position.get(), 1, -1}}) {
    CAPTURE(U_string::toUtf8String(c.name->name_));
    CHECK(f.view->setPointerMode(c.name, false) == c.status);
    CHECK(f.view->buttons().tool() == c.tool);
  }
  // The same tool again changes nothing.
  f.show.app.log.clear();
  CHECK(f.view->setPointerMode(S::pointer.get(), false) == 0);
  CHECK(f.show.app.log.lines.empty());
  // hoverOn marks a change unless silent.
  InputFixture loud, silent;
  loud.view->setPointerMode(S::rotate.get(), false);
  silent.view->setPointerMode(S::rotate.get(), true);
  CHECK(silent.view->buttons().tool() == 2);
  // Two fresh fixtures make the same change, one of them silently. Comparing the counts isolates
  // the one sound that belongs to the silent flag, even if changing the tool should sound for
  // other reasons too.
  CHECK(loud.sounds("hoverOn") == silent.sounds("hoverOn") + 1);
  // Refused while a control button is held down.
  f.view->buttons().setPressedControl(1);
  CHECK(f.view->setPointerMode(S::rotate.get(), false) == 1);
  CHECK(f.view->buttons().tool() == -1);
}

TEST_CASE("Presses on the overlay buttons hold them until the release", "[design][input]") {
  InputFixture f;
  const Vey_overlayButton& b = *f.view->buttons().controlButtons()[1];
  const Event e = f.at(b.x + b.offsetX + b.width / 2, b.y + b.offsetY + b.height / 2);
  // The ground behind the button would start a camera drag if the press went through, so the drag
  // state of 0 below shows that the button kept it.
  f.picks.terrain = 300;
  f.view->buttonDown(e);
  CHECK(f.view->dragState() == 0);
  CHECK(f.view->buttons().pressedIndex(Vey_designButtons::BarControl) == 1);
  f.view->buttonStateUp(e);
  CHECK(f.view->buttons().pressedIndex(Vey_designButtons::BarControl) == -1);
  // The button acts on the release and not on the press: until then it is merely held, and
  // afterwards the move tool is on.
  CHECK(f.view->buttons().tool() == 1);
}

TEST_CASE("The developer's slider panel", "[design][input]") {
  InputFixture f;
  K_platformApi& platform = *f.show.app.platform();
  const U_val fog = U_val(U::internSymbol(u"fogDensity")), haze = U_val(U::internSymbol(u"hazeAmount"));
  // Three settings with their ranges stand in for a configuration file. Their order gives the rows
  // from the top: fogDensity from 0 to 22.5 points, the exposure to 45 and hazeAmount to 67.5.
  K_fileProviders::setRenderConfigOverride(
      platform, S::debug_mouse_sliders.get(),
      U::read(u"{[fogDensity [0 10]] [cameraExposureStops_edit [-2 2]] [hazeAmount [1 3]]}"));
  // Reads a setting with an undefined value as the fallback, so isDefined() tells whether the
  // panel has set anything. The exposure is read in another way below, because it is kept in the
  // show.
  auto setting = [&](const U_val& name) {
    U_val v;
    K_fileProviders::renderConfigSetting(platform, &v, S::base.get(), name.getSymbolZ(), U_val());
    return v;
  };
  f.view->setDebugSlidersShown(true);
  // Three rows of 0.05 x 450 = 22.5 points.
  SECTION("a press on a row sets its setting across the range") {
    // The track is the canvas's 800 points less a margin of 10 on either side, which is 780. A
    // quarter along it in the range 0 to 10 gives 2.5. The second press lies three quarters along
    // in the row from -2 to 2, and -2 + 0.75 * 4 is 1.
    f.view->buttonDown(f.at(10 + 0.25 * 780, 5));
    CHECK(setting(fog).getDoubleZ() == Approx(2.5));
    CHECK(f.view->dragState() == 0);
    f.view->buttonDown(f.at(10 + 0.75 * 780, 30));
    U_val exposure;
    f.show.show->settings().perShowSettingValue(S::cameraExposureStops_edit.get(), &exposure);
    CHECK(exposure.getDoubleZ() == Approx(1));
    // Past the rows, or in a margin: nothing.
    f.view->buttonDown(f.at(400, 80));
    f.view->buttonDown(f.at(5, 5));
    // The press at y = 80 is below the last row, which ends at 67.5, and x = 5 is inside the left
    // margin. Neither may change the fog set earlier or give the haze its first value.
    CHECK(setting(fog).getDoubleZ() == Approx(2.5));
    CHECK_FALSE(setting(haze).isDefined());
  }
  SECTION("the corner boxes draw every setting at random, then give them back") {
    // The clock is fixed because the drawn values depend on its second. That makes the draw
    // repeatable: another press at 12.5 gives the same numbers, and moving on to 13.5 gives
    // others.
    f.show.app.keysPlatform()->clock = 12.5;
    f.view->buttonDown(f.at(5, 445));
    const double a = setting(fog).getDoubleZ(), b = setting(haze).getDoubleZ();
    CHECK(a >= 0);
    CHECK(a <= 10);
    CHECK(b >= 1);
    CHECK(b <= 3);
    // The exposure stays the show's.
    U_val exposure;
    CHECK((f.show.show->settings().perShowSettingValue(S::cameraExposureStops_edit.get(), &exposure) != Ok ||
           !exposure.isDefined()));
    // The same second draws the same values; another second others.
    f.view->buttonDown(f.at(5, 445));
    CHECK(setting(fog).getDoubleZ() == a);
    f.show.app.keysPlatform()->clock = 13.5;
    f.view->buttonDown(f.at(5, 445));
    CHECK(setting(fog).getDoubleZ() != a);
    // A box further up the same margin, at y = 420, undoes the draw. Both settings become
    // undefined again and are not set to some middle value.
    f.view->buttonDown(f.at(5, 420));
    CHECK_FALSE(setting(fog).isDefined());
    CHECK_FALSE(setting(haze).isDefined());
  }
  SECTION("presses on a canvas 20 points wide or less are ignored") {
    // The margins alone take 20 points. At a width of 20 the track has no length and at 12 it
    // would be negative, so no fraction along it can be formed.
    for (double width : {20.0, 12.0}) {
      Event e = f.at(10, 5);
      e.canvas[0] = width;
      f.view->buttonDown(e);
      CHECK_FALSE(setting(fog).isDefined());
    }
  }
  SECTION("the Shift and Control probe") {
    f.view->setDebugSlidersShown(false);
    f.view->buttonDown(f.at(200, 90, kShift | kControl));
    // The probe stores the press as fractions of the canvas: 200 / 800 is 0.25. The height is
    // counted from the bottom, so 90 of 450 points from the top gives 1 - 0.2 = 0.8.
    CHECK(f.view->debugMouseClick()[0] == Approx(0.25));
    CHECK(f.view->debugMouseClick()[1] == Approx(0.8));
  }
  // The overrides are set through static functions and not through the fixture, so they are taken
  // back at the end, the slider list first and then the two values a section may have set. A later
  // test then does not start with the panel's settings.
  K_fileProviders::setRenderConfigOverride(platform, S::debug_mouse_sliders.get(), U_val());
  for (const U_val& name : {fog, haze}) K_fileProviders::setRenderConfigOverride(platform, name.getSymbolZ(), U_val());
}

namespace {

// The view inside a headless design window: its canvas node is laid out,
// so events reach it as the document hands them.
struct WindowFixture {
  KnownShow show;
  std::unique_ptr<Vey_appDesignWindow> window;
  FakePickSource picks;
  glm::dvec2 origin{0, 0}, size{0, 0};
  std::unique_ptr<K_nullWindow::RenderScope> scope;

  WindowFixture() {
    Vey_designWindowParams params;
    params.app = &show.app;
    params.show = show.show.get();
    params.appWindowType = S::design.get();
    params.byteArgument = 1;
    window = std::make_unique<Vey_appDesignWindow>(params);
    if (K_nullWindow* w = dynamic_cast<K_nullWindow*>(window->platformWindow())) {
      w->setClientSize({1000, 700});
      // At 72 pixels to the inch one pixel is one point, so sizes and event positions need no
      // conversion between the two.
      w->pixelsPerInch_ = 72;
    }
  }
  // The render scope was made from the window's platform window, so it has to go first. Left to
  // the members' order of destruction alone this would hold as well; the explicit resets keep it
  // so if the members are rearranged.
  ~WindowFixture() {
    scope.reset();
    window.reset();
  }
  Vey_designView& view() { return *window->view(); }
  // Answers false as soon as a step fails, so a test stops at its REQUIRE and does not go on with
  // an origin and a size of zero. The render must come before the box is read, and the camera is
  // set last, at the distance of 100 the tests count on.
  bool layOut() {
    K_nullWindow* w = dynamic_cast<K_nullWindow*>(window->platformWindow());
    if (!w || window->layoutViews(window->document()) != Ok) return false;
    // The boxes come from a render of the document.
    // The style sheet is the application folder's, which the headless
    // platform does not read: the canvas gets its size here.
    U_map* node = window->document()->findNodeWithTagAndClass(window->viewNode(), S::canvas.get(), S::designView.get());
    if (!node) return false;
    window->document()->setStyleProperty(node, S::width.get(), U_val(800.0), true);
    window->document()->setStyleProperty(node, S::height.get(), U_val(450.0), true);
    // Kept as a member so that it lasts beyond this call, until the fixture is destroyed. A local
    // one would end here, before the tests send their events.
    scope = std::make_unique<K_nullWindow::RenderScope>(w);
    if (w->render(nullptr, -1, -1, -1, false) != Ok) return false;
    U_map* canvas =
        window->document()->findNodeWithTagAndClass(window->viewNode(), S::canvas.get(), S::designView.get());
    if (!canvas || nodeBorderBoxRect(canvas, &origin, &size, 0) != Ok) return false;
    view().picking().setPickSource(&picks);
    view().camera()->setDistance(100);
    view().publishCamera();
    return true;
  }
  // Dispatches an event of the type at a canvas point (points), with more
  // data after the point.
  U_val send(U_symbol* type, double x, double y, uint32_t modifiers, std::vector<U_val> more = {}) {
    // The canvas's origin is added, so callers give canvas points while the event carries document
    // points. These take places 0 and 1 of the data, and what is passed in more starts at place 2.
    std::vector<U_val> data = {U_val(origin.x + x), U_val(origin.y + y)};
    data.insert(data.end(), more.begin(), more.end());
    U_val array = U_val::newArray();
    for (const U_val& v : data) array.getArrayZ()->push(v);
    U_map* event = new U_map;
    event->setAtKey(U_val(S::eventType.get()), U_val(type));
    event->setAtKey(U_val(S::modifiers.get()), U_val(int32_t(modifiers)));
    event->setAtKey(U_val(S::eventData.get()), array);
    U_val answer = view().handleDomEvent(event);
    // The map was made with new and is owned here, so it is released once the view has answered.
    // The array went into it as a value and needs no release of its own.
    U::releaseMap(&event);
    return answer;
  }
};

}  // namespace

TEST_CASE("handleDomEvent reads the event against the canvas's box", "[design][input]") {
  WindowFixture f;
  SECTION("before the canvas is laid out nothing happens, and the event counts as handled") {
    f.view().camera()->setDistance(100);
    CHECK(f.send(S::scrollWheelDelta.get(), 10, 10, kControl, {U_val(1), U_val(120)}).isTruthy());
    // The same wheel step would bring the distance to 86.8 on a canvas that has been laid out.
    // Without a box there is nothing to measure the point against, so the camera stays, yet the
    // answer is true.
    CHECK(f.view().camera()->distance() == 100);
  }
  REQUIRE(f.layOut());
  REQUIRE(f.size.x > 100);
  REQUIRE(f.size.y > 100);
  SECTION("the wheel's delta is the fourth element of the data") {
    // The 999 at place 2 is there to be ignored. 86.8 is what a delta of 120 gives from 100, so a
    // reader taking the wrong place would end at another distance.
    CHECK(f.send(S::scrollWheelDelta.get(), 50, 50, kControl, {U_val(999), U_val(120)}).isTruthy());
    CHECK(f.view().camera()->distance() == Approx(86.8));
  }
  SECTION("a press that closes a context menu is only that") {
    f.show.app.contextMenuOpen = true;
    f.picks.terrain = 300;
    CHECK(f.send(S::buttonDown.get(), 50, f.size.y - 50, 0, {U_val(false)}).isTruthy());
    CHECK(f.show.app.log.count("app closeContextMenuOrChooser") == 1);
    CHECK(f.view().dragState() == 0);
    // Closing the menu comes before anything else the press would do. Even the pause is left out,
    // though the ground under the pointer would otherwise start a drag.
    CHECK(f.show.app.pauses == 0);
  }
  SECTION("a press, a move and a release in the canvas's own points") {
    f.picks.terrain = 300;
    f.send(S::buttonDown.get(), 50, f.size.y - 50, 0, {U_val(false)});
    CHECK(f.view().dragState() == 1);
    // The camera's press point is kept in document points, so the canvas's origin is part of it. A
    // check against 50 alone would pass only for a canvas at the left edge.
    CHECK(f.view().drags().dragRecord().camera.start.pressPoint.x == Approx(f.origin.x + 50));
    f.send(S::cursorPosition.get(), 60, f.size.y - 40, 0, {U_val(1)});
    CHECK(f.view().dragState() == 1);
    f.send(S::buttonStateUp.get(), 60, f.size.y - 40, 0, {U_val(0)});
    CHECK(f.view().dragState() == 0);
  }
  SECTION("a double click is the data's third element") {
    f.send(S::buttonDown.get(), 50, 20, 0, {U_val(true)});
    CHECK(f.view().dragState() == 7);
  }
  SECTION("a right click's menu opens at the screen point of the press") {
    // P1, at the camera's target, below the picture's centre.
    glm::dvec2 p1;
    const float* o = f.view().frameOrientation();
    const double* e = f.view().frameEye();
    // The projection uses the size of the canvas as laid out and the eye and orientation of the
    // published frame. The result is in canvas points, as send() expects, which adds the origin
    // itself.
    REQUIRE(U_math::viewportPosFromPoint(p1, f.view().camera()->fieldOfView(), f.size, {e[0], e[1], e[2]},
                                         {o[0], o[1], o[2], o[3]}, {0, 0, 0}) == Ok);
    f.send(S::rightButtonDown.get(), p1.x, p1.y, 0);
    const std::vector<std::string> menus = f.show.app.log.withPrefix("app openContextMenu");
    REQUIRE(menus.size() == 1);
    CHECK(menus[0].rfind("app openContextMenu {[contextType position]", 0) == 0);
  }
}

TEST_CASE("An idle move over the view hovers there and reaches its design window", "[design][input]") {
  WindowFixture f;
  REQUIRE(f.layOut());
  glm::dvec2 p1;
  const float* o = f.view().frameOrientation();
  const double* e = f.view().frameEye();
  REQUIRE(U_math::viewportPosFromPoint(p1, f.view().camera()->fieldOfView(), f.size, {e[0], e[1], e[2]},
                                       {o[0], o[1], o[2], o[3]}, {0, 0, 0}) == Ok);
  Vey_timeline* timeline = f.window->timelineObject();
  REQUIRE(timeline);
  // The pointer left the timeline from its insert button, which still
  // shows as hovered.
  timeline->setButtonHovered(3, true);
  // Required before the move, since the later check that the button is no longer hovered would
  // otherwise hold from the start.
  REQUIRE(timeline->buttons()[3].hovered);

  f.send(S::cursorPosition.get(), p1.x, p1.y, 0, {U_val(0)});
  const int32_t hovered = f.view().hover().hoveredPosition();
  // -1 means that no position is hovered. This is required before the lookup by sid, which has
  // nothing to find for it.
  REQUIRE(hovered != -1);
  Vey_representedPosition* position = nullptr;
  int generation = 0;
  REQUIRE(f.show.show->representedPositionBySid(hovered, &position, &generation) == Ok);
  CHECK(position->name.isSymbol());
  CHECK(f.view().hover().statusEvent() == hovered);
  CHECK(f.show.app.log.count("app playUiSound hoverOn") == 1);
  // The window keeps the move's document point.
  CHECK(f.window->lastCursor()[0] == Approx(f.origin.x + p1.x));
  CHECK(f.window->lastCursor()[1] == Approx(f.origin.y + p1.y));

  // A move over the view's foot, in the lower half of the window's body,
  // reaches the timeline too, which lets go of its button.
  glm::dvec2 bodyAt, bodySize;
  REQUIRE(nodeMarginBoxRect(f.window->bodyNode(), &bodyAt, &bodySize, 1) == Ok);
  const double footY = f.size.y - 2;
  // The timeline part of this case depends on the point lying in the lower half of the window's
  // body. Requiring it makes a change in the layout show up here and not as a puzzling failure of
  // the hover check.
  REQUIRE(f.origin.y + footY > bodyAt.y + bodySize.y * 0.5);
  f.send(S::cursorPosition.get(), 20, footY, 0, {U_val(0)});
  CHECK(f.window->lastCursor()[1] == Approx(f.origin.y + footY));
  CHECK_FALSE(timeline->buttons()[3].hovered);
  // The same move that reaches the timeline also ends the hover over P1, so the view handled the
  // event itself and did not merely pass it on.
  CHECK(f.view().hover().hoveredPosition() == -1);
}

TEST_CASE("The navigation-mode command sets the 3D view's pointer tool", "[design][input]") {
  WindowFixture f;
  CHECK(f.window->setNavigationMode(S::translate.get()) == Ok);
  CHECK(f.view().buttons().tool() == 1);
  CHECK(f.show.app.log.count("app playUiSound hoverOn") >= 1);
  // model is a symbol but no pointer tool, so the command answers 1 and the move tool set above
  // stays on.
  CHECK(f.window->setNavigationMode(S::model.get()) == 1);
  CHECK(f.view().buttons().tool() == 1);
}

TEST_CASE("The play button follows playback through its design window's redraw", "[design][input]") {
  // Playback redraws the playing show's design window when it starts and
  // when it stops.
  WindowFixture f;
  // The button is found by its id, so its place in the bar does not matter. The pointer stays
  // valid because the bar owns the button and is not rebuilt in this test.
  Vey_overlayButton* play = nullptr;
  for (const auto& b : f.view().buttons().controlButtons())
    if (b->id == Vey_overlayButtons::Play) play = b.get();
  REQUIRE(play != nullptr);
  REQUIRE_FALSE(play->active);
  f.show.app.activeShow_ = f.show.show.get();
  f.show.app.playing = true;
  // The test does not refresh the button itself. Invalidating the window has to carry the playing
  // state through to the view, once for the start and once for the stop.
  f.window->invalidate();
  CHECK(play->active);
  f.show.app.playing = false;
  f.window->invalidate();
  CHECK_FALSE(play->active);
}

TEST_CASE("The play button follows the application's playback", "[design][input]") {
  InputFixture f;
  Vey_overlayButton* play = nullptr;
  for (const auto& b : f.view->buttons().controlButtons())
    if (b->id == Vey_overlayButtons::Play) play = b.get();
  REQUIRE(play != nullptr);
  REQUIRE_FALSE(play->active);
  // Another show playing leaves the button off.
  f.show.app.activeShow_ = nullptr;
  f.show.app.playing = true;
  // The refresh is called directly here, without a window. Playing alone is not enough: with no
  // active show the button stays off, and it goes on when the active show is this view's own.
  f.view->refreshPlayButton();
  CHECK_FALSE(play->active);
  f.show.app.activeShow_ = f.show.show.get();
  f.view->refreshPlayButton();
  CHECK(play->active);
  f.show.app.playing = false;
  f.view->refreshPlayButton();
  CHECK_FALSE(play->active);
}
