// The 3D view's drags on the known show with real edit sessions: each drag
// state's moves and release as a press leaves them (the record filled as a
// press fills it). Edit drags keep one undo step, a copy folds into it, a
// script's undo ends the drag; the rectangle prefers effects; turning snaps
// by the ring; a press that never moved is a click; camera drags mark the
// camera as the user's.
#include <catch.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../views/known_show.h"
#include "app/design/vey_design_view.h"
#include "app/show/overlay/vey_rotation_widget.h"
#include "app/show/vey_show.h"
#include "k/platform/k_render_context_3d_api.h"
#include "k/table/k_row_store_api.h"
#include "k/table/k_table.h"
#include "render/proxy/k_render_proxy.h"
#include "u/math/u_math.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

using Vey_tables::KindPositions;
using Vey_tables::KindScript;

struct CanvasDouble : K_renderContext3dApi {
  int pixelSize(int32_t* w, int32_t* h) override {
    *w = 800;
    *h = 600;
    return Ok;
  }
  double pixelsPerInch() override { return 72; }
  int setDrawParams(const DrawParams&) override { return Ok; }
  int paint(uint64_t) override { return Ok; }
};

// A view on a show with real edit sessions, so undo steps can be counted and undone. The tests
// fill a drag record by hand or through beginViewDrag, then run the same move and release steps as
// the pointer would.
struct DragsFixture {
  KnownShow show{ShowFixture::RealSessions{}};
  RecordingTimeline timeline{&show.app.log};
  std::unique_ptr<Vey_designView> view;
  double canvas[2] = {800, 600};

  DragsFixture() {
    view = std::make_unique<Vey_designView>(&show.app, show.show.get(), nullptr);
    view->setTimeline(&timeline);
    U_val data =
        U_val::newMap({S::rect.get(), U_val::newArray({U_val(800), U_val(600)}), S::pixelsPerInch.get(), U_val(72.0)});
    view->onCanvasChanged(U_val::newMap(S::eventData.get(), data));
    // Looking down on the row of positions.
    cameraAt(0, 80, 120, {20, 0, 0});
  }
  // Drags and screenOf read the last frame's eye, so the camera is set and a frame drawn in one
  // go. Call it before taking any canvas point, because points taken earlier belong to the old
  // camera.
  void cameraAt(double heading, double pitch, double distance, const U_dvec3& target) {
    Vey_cameraController* c = view->camera();
    c->setHeading(heading);
    c->setPitch(pitch);
    c->setDistance(distance);
    c->setTarget(target);
    CanvasDouble canvasDouble;
    view->renderFrame(&canvasDouble);
  }
  K_rowStoreApi* store(int kind) { return show.store(kind); }
  K_table* table(int kind) { return show.show->tables().session(kind)->table(); }
  // The count is read from the positions' store but covers changes to the effects as well: an
  // effect drag that only renames events raises it by one.
  int undoSteps() { return store(KindPositions)->numUndoSteps(); }
  // Finds a row by its name with a plain search, and gives nullptr when there is none. Tests look
  // rows up again instead of keeping them, since copies, new positions and undo change the table.
  U_map* position(const char16_t* name) {
    U_array* rows = store(KindPositions)->rows();
    for (uint32_t i = 0; rows && i < rows->length(); ++i) {
      U_map* row = rows->mapAtIndexZ(i);
      U_val n = row->valAtKey(S::position.get());
      if (n.isSymbol() && std::u16string(n.getSymbolZ()->name_) == name) return row;
    }
    return nullptr;
  }
  // Gives -1 when the row is missing or its sid is not a number.
  int32_t sidOf(const char16_t* name) {
    U_map* row = position(name);
    int sid = -1;
    if (!row || row->valAtKey(S::sid.get()).intPermissive(&sid) != Ok) return -1;
    return sid;
  }
  U_dvec3 coordinates(const char16_t* name) {
    U_map* row = position(name);
    U_val c = row ? row->valAtKey(S::coordinates.get()) : U_val();
    U_array* a = c.isArray() ? c.getArrayZ() : nullptr;
    // A missing row or a short array gives NaN, which equals nothing, so a check for an expected
    // place fails instead of passing on zeros.
    if (!a || a->length() < 3) return {NAN, NAN, NAN};
    double x = 0, y = 0, z = 0;
    a->valAtIndex(0).doublePermissive(&x);
    a->valAtIndex(1).doublePermissive(&y);
    a->valAtIndex(2).doublePermissive(&z);
    return {x, y, z};
  }
  // The heading is the first entry of the angle array. A position without one counts as 0, so a
  // test that turns a position also checks that the result is not 0.
  double heading(const char16_t* name) {
    U_map* row = position(name);
    U_val angle = row ? row->valAtKey(S::angle.get()) : U_val();
    double h = 0;
    if (angle.isArray() && angle.getArrayZ()->length() > 0) angle.getArrayZ()->valAtIndex(0).doublePermissive(&h);
    return h;
  }
  // A failed lookup counts as not selected, so a made-up or removed sid gives false.
  bool selected(int kind, int32_t sid) {
    bool on = false;
    return store(kind)->isSidSelected(sid, &on) == Ok && on;
  }
  // The canvas point a world point is drawn at.
  glm::dvec2 screenOf(const U_dvec3& point) {
    // The point starts outside the canvas, and the projection's result is not looked at. The eye
    // and orientation are those of the last frame, the field of view the controller's.
    glm::dvec2 at(-1, -1);
    const float* o = view->frameOrientation();
    const double* e = view->frameEye();
    U_math::viewportPosFromPoint(at, view->camera()->fieldOfView(), {canvas[0], canvas[1]}, {e[0], e[1], e[2]},
                                 {o[0], o[1], o[2], o[3]}, point);
    return at;
  }
  // A press on the position as the press handling records it.
  void pressPosition(const char16_t* name, bool copyFirst = false, bool rotate = false) {
    // The state is entered first and the record then replaced whole, so nothing of an earlier
    // press remains when one test presses several times.
    view->drags().enterDragStateForTest(2);
    Vey_viewDragRecord::Position& r = view->drags().dragRecordForTest().position;
    r = Vey_viewDragRecord::Position();
    const U_dvec3 at = coordinates(name);
    const glm::dvec2 screen = screenOf(at);
    r.localPressPoint[0] = r.pressPoint[0] = screen.x;
    r.localPressPoint[1] = r.pressPoint[1] = screen.y;
    r.sid = sidOf(name);
    // Read from the store at the press. A test has to select its positions before it presses, as
    // the release of an unmoved press depends on this.
    r.wasSelected = selected(KindPositions, r.sid);
    r.copyFirst = copyFirst;
    r.rotate = rotate;
    // The three points agree, as if the pointer had met the position itself, so the position has
    // no offset to the pointer when it moves.
    r.positionPoint = at;
    r.pressSurfacePoint = at;
    r.surfacePoint = at;
    r.markerSize = 3;
    r.canvasSize[0] = canvas[0], r.canvasSize[1] = canvas[1];
    // Zero angles give the identity, so the turn starts from an unturned position.
    U_math::quaternionFromHprDegrees(r.positionOrientation, 0, 0, 0);
  }
  // Runs one move step with the point in canvas points. There is no pointer event behind it, so
  // hover and cursor do not change by themselves.
  void moveTo(double x, double y, int32_t modifiers = 0) {
    const double p[2] = {x, y};
    view->drags().dragMoveStep(p, canvas, modifiers);
  }
  // Runs only the release step. A test that goes on to draw or hover puts the drag state back to 0
  // itself.
  void release(double x, double y, int32_t modifiers = 0) {
    const double p[2] = {x, y};
    view->drags().dragReleaseStep(p, modifiers);
  }
  int sounds(const char* name) { return show.app.log.count(std::string("app playUiSound ") + name); }
};

}  // namespace

TEST_CASE("A position drag keeps one undo step and ends when the history moves", "[design][drag]") {
  DragsFixture f;
  // P2 is selected before the press, so the press records it as already selected.
  f.show.selectPositions({u"P2"});
  const U_dvec3 start = f.coordinates(u"P2");
  const int before = f.undoSteps();
  f.pressPosition(u"P2");
  const double x0 = f.view->drags().dragRecord().position.localPressPoint[0];
  const double y0 = f.view->drags().dragRecord().position.localPressPoint[1];

  SECTION("a move of 2 points moves nothing and leaves no step") {
    f.moveTo(x0 + 2, y0);
    // Two points are too few to count as a drag, so neither the row nor the history may change, at
    // the move or at the release.
    CHECK(f.undoSteps() == before);
    CHECK_FALSE(f.view->drags().dragRecord().position.moved);
    CHECK(f.coordinates(u"P2").x == start.x);
    f.release(x0 + 2, y0);
    CHECK(f.undoSteps() == before);
  }
  SECTION("twenty moves leave one step, and its undo restores the start") {
    // The pointer goes 100 points to the right in steps of 5. Each move replaces the step of the
    // one before, which is why twenty moves add only one.
    for (int i = 1; i <= 20; ++i) f.moveTo(x0 + 5 * i, y0);
    CHECK(f.view->dragState() == 2);
    CHECK(f.undoSteps() == before + 1);
    const U_dvec3 moved = f.coordinates(u"P2");
    CHECK(moved.x > start.x + 5);
    // At heading 0 a sideways pointer moves the position along x; z may differ by no more than
    // half a unit.
    CHECK(std::fabs(moved.z - start.z) < 0.5);
    f.release(x0 + 100, y0);
    CHECK(f.undoSteps() == before + 1);
    REQUIRE(f.table(KindPositions)->undo() == Ok);
    CHECK(f.coordinates(u"P2").x == start.x);
    CHECK(f.undoSteps() == before);
  }
  SECTION("an undo by a script between moves ends the drag at the next move") {
    f.moveTo(x0 + 40, y0);
    const U_dvec3 moved = f.coordinates(u"P2");
    // The drag must really have made a step, or the undo below would take back something older.
    REQUIRE(moved.x != start.x);
    // The script's undo takes the drag's step back: the drag must not undo
    // what came before it.
    REQUIRE(f.table(KindPositions)->undo() == Ok);
    // Holds noted so far are dropped, so the one entry checked below is the one made when the drag
    // ends.
    f.show.app.viewDragHolds.clear();
    f.moveTo(x0 + 60, y0);
    CHECK(f.view->dragState() == 0);
    CHECK(f.undoSteps() == before);
    CHECK(f.coordinates(u"P2").x == start.x);
    REQUIRE(f.show.app.viewDragHolds.size() == 1);
    // The drag ends by letting go of the table windows' redraws. Without it they would stay held
    // after a drag that gets no release of its own.
    CHECK_FALSE(f.show.app.viewDragHolds[0]);
  }
  SECTION("a pointer out of the canvas puts the positions back where they were") {
    f.moveTo(x0 + 40, y0);
    REQUIRE(f.coordinates(u"P2").x != start.x);
    // An x of -10 is left of the canvas. The position returns to its start, but the drag goes on
    // and still owns its one step.
    f.moveTo(-10, y0);
    CHECK(f.coordinates(u"P2").x == start.x);
    CHECK(f.undoSteps() == before + 1);
  }
}

TEST_CASE("A Control drag folds the copy into the move's undo step", "[design][drag]") {
  DragsFixture f;
  f.show.selectPositions({u"P2"});
  const uint32_t rowsBefore = f.store(KindPositions)->rows()->length();
  const int before = f.undoSteps();
  // The second argument marks the press as a copying one. The copy is made by the moves, not by
  // the press.
  f.pressPosition(u"P2", true);
  const double x0 = f.view->drags().dragRecord().position.localPressPoint[0];
  const double y0 = f.view->drags().dragRecord().position.localPressPoint[1];
  for (int i = 1; i <= 5; ++i) f.moveTo(x0 + 10 * i, y0);
  // Five moves make one copy with one sound, and the original P2 stays at x 20 while the copy is
  // carried.
  REQUIRE(f.store(KindPositions)->rows()->length() == rowsBefore + 1);
  CHECK(f.sounds("operation") == 1);
  CHECK(f.coordinates(u"P2").x == 20);

  SECTION("alone, the copy and the move are one step") {
    f.release(x0 + 50, y0);
    CHECK(f.undoSteps() == before + 1);
    REQUIRE(f.table(KindPositions)->undo() == Ok);
    CHECK(f.store(KindPositions)->rows()->length() == rowsBefore);
  }
  SECTION("a script's change in between keeps them apart") {
    // An unrelated change to P1's size, made as a script would make it, while the drag is still
    // open.
    U_val one = U_val::newArray({U_val(true, f.position(u"P1"))});
    U_val props = U_val::newArray({U_val::newMap(S::size.get(), U_val(5))});
    REQUIRE(f.store(KindPositions)->setRowsProps(one.getArrayZ(), props.getArrayZ(), false) == 1);
    f.release(x0 + 50, y0);
    // The copy, the move and the script's change count as three. Folding the first and last
    // together would have swallowed the change between them.
    CHECK(f.undoSteps() == before + 3);
  }
}

TEST_CASE("Turning a position snaps by the ring under the pointer", "[design][drag]") {
  DragsFixture f;
  f.show.selectPositions({u"P2"});
  REQUIRE(f.heading(u"P2") == 0);
  // Size 3: the main ring lies between 6.75 and 9.75 from the centre, the
  // outer ring beyond it up to 12.3.
  const U_dvec3 centre = f.coordinates(u"P2") + U_dvec3{0, 0.0625 * 3, 0};
  // Gives the canvas point of a place on the ring: an angle round it in degrees and a distance
  // from the centre.
  auto ringScreen = [&](double angle, double radius) {
    return f.screenOf(Vey_rotationWidget::ringPoint(centre, U_fori::identity(), 0, 0, 0, angle, radius));
  };
  struct Case {
    double radius, step;
  };
  // Radius 8 lies in the main ring, with steps of 22.5 degrees, and 11 in the outer ring, with
  // steps of 5.
  for (const Case& c : {Case{8, 22.5}, Case{11, 5}}) {
    INFO("ring radius " << c.radius);
    f.pressPosition(u"P2", false, true);
    const glm::dvec2 press = ringScreen(0, c.radius);
    Vey_viewDragRecord::Position& r = f.view->drags().dragRecordForTest().position;
    // The press point is moved from the centre to angle 0 of the ring, since the turn is the angle
    // between the press and the pointer.
    r.localPressPoint[0] = press.x, r.localPressPoint[1] = press.y;
    const glm::dvec2 to = ringScreen(33, c.radius);
    f.moveTo(to.x, to.y);
    const double h = f.heading(u"P2");
    CHECK(h != 0);
    const double steps = h / c.step;
    // The heading must be a whole number of steps and within half a step of 33. That leaves 22.5
    // on the main ring (33 / 22.5 is 1.47) and 35 on the outer one (33 / 5 is 6.6).
    CHECK(std::fabs(steps - std::round(steps)) < 1e-6);
    // The position turns the way the pointer went round the ring.
    CHECK(std::fabs(h - 33) <= c.step / 2);
    CHECK(f.view->drags().dragProgress().turnZone == (c.step == 5 ? 3 : 2));
    f.release(to.x, to.y);
    // Undone so that the next ring starts from heading 0 again.
    REQUIRE(f.table(KindPositions)->undo() == Ok);
    REQUIRE(f.heading(u"P2") == 0);
  }
}

TEST_CASE("A rectangle holding a burst point selects effects, not positions", "[design][drag][rectangle]") {
  DragsFixture f;
  const glm::dvec2 p1 = f.screenOf(f.coordinates(u"P1")), p2 = f.screenOf(f.coordinates(u"P2"));
  f.view->drags().enterDragStateForTest(7);
  Vey_viewDragRecord::Rectangle& r = f.view->drags().dragRecordForTest().rectangle;
  // The anchor is 20 points up and left of both positions; the moves below drag the opposite
  // corner.
  r.anchor[0] = r.corner[0] = std::min(p1.x, p2.x) - 20;
  r.anchor[1] = r.corner[1] = std::min(p1.y, p2.y) - 20;
  // Empty maps say that nothing was selected when the rectangle began, so whatever it lets go of
  // becomes unselected.
  r.positionsAtStart = U_val::newMap();
  r.eventsAtStart = U_val::newMap();
  const double x1 = std::max(p1.x, p2.x) + 20, y1 = std::max(p1.y, p2.y) + 20;

  SECTION("without a trajectory the positions inside are selected") {
    f.moveTo(x1, y1);
    CHECK(f.selected(KindPositions, f.sidOf(u"P1")));
    CHECK(f.selected(KindPositions, f.sidOf(u"P2")));
    CHECK_FALSE(f.selected(KindPositions, f.sidOf(u"P3")));
    // One sound for the move, although it took in two positions.
    CHECK(f.sounds("mouseDown") == 1);
    // Shrinking it past P2 lets P2 go again.
    const double xBetween = (std::min(p1.x, p2.x) + std::max(p1.x, p2.x)) / 2;
    f.moveTo(xBetween, y1);
    CHECK(f.selected(KindPositions, f.sidOf(u"P1")));
    CHECK_FALSE(f.selected(KindPositions, f.sidOf(u"P2")));
    // Letting a position go has its own sound, again once for the move.
    CHECK(f.sounds("altMouseDown") == 1);
  }
  SECTION("a burst point inside selects its effect and leaves the positions") {
    Vey_trajectoryPickRecord t;
    t.sid = 2;
    t.valid = 1;
    t.launchScreen[0] = p2.x, t.launchScreen[1] = p2.y;
    t.topScreen[0] = p2.x, t.topScreen[1] = p2.y - 5;
    t.burstShown = true;
    // The pick record is put in place by hand, as if the last frame had drawn event 2 with its
    // launch point on P2 and its burst 5 points above. Both positions are inside too, and still
    // stay unselected.
    f.view->trajectories().picks().assign(1, t);
    f.moveTo(x1, y1);
    CHECK(f.selected(KindScript, 2));
    CHECK_FALSE(f.selected(KindScript, 1));
    CHECK_FALSE(f.selected(KindPositions, f.sidOf(u"P1")));
    CHECK_FALSE(f.selected(KindPositions, f.sidOf(u"P2")));
  }
  SECTION("a burst point off the picture keeps no position out") {
    // Its record's top is still the launch point, inside the rectangle.
    Vey_trajectoryPickRecord t;
    t.sid = 2;
    t.valid = 1;
    t.launchScreen[0] = t.topScreen[0] = p2.x;
    t.launchScreen[1] = t.topScreen[1] = p2.y;
    f.view->trajectories().picks().assign(1, t);
    f.moveTo(x1, y1);
    CHECK(f.selected(KindPositions, f.sidOf(u"P1")));
    CHECK(f.selected(KindPositions, f.sidOf(u"P2")));
    CHECK_FALSE(f.selected(KindScript, 2));
  }
  SECTION("a drawn rectangle gives the widget back its target and the pointer tool") {
    f.view->buttons().setTool(0);
    // The number 77 belongs to no row the test uses. It only has to come back unchanged after the
    // release.
    r.startRotationWidgetSid = 77;
    f.moveTo(x1, y1);
    f.release(x1, y1);
    CHECK(f.view->rotationWidgetSid() == 77);
    // A drawn rectangle puts the tool back to -1, which stands for no tool.
    CHECK(f.view->buttons().tool() == -1);
  }
}

TEST_CASE("A press that did not move is a click", "[design][drag]") {
  DragsFixture f;

  SECTION("on one of three selected positions it selects it alone, as the widget's target") {
    f.show.selectPositions({u"P1", u"P2", u"P3"});
    f.pressPosition(u"P2");
    REQUIRE(f.view->drags().dragRecord().position.wasSelected);
    // This points into the live record, so the press point is read again for each of the calls
    // below.
    const double* p = f.view->drags().dragRecord().position.localPressPoint;
    // One point each way is too little to count as moved, so the release treats the press as a
    // click.
    f.moveTo(p[0] + 1, p[1] + 1);
    f.release(p[0] + 1, p[1] + 1);
    CHECK_FALSE(f.selected(KindPositions, f.sidOf(u"P1")));
    CHECK(f.selected(KindPositions, f.sidOf(u"P2")));
    CHECK_FALSE(f.selected(KindPositions, f.sidOf(u"P3")));
    CHECK(f.view->rotationWidgetSid() == f.sidOf(u"P2"));
  }
  SECTION("on empty ground it clears the effects first, then the positions") {
    f.show.selectPositions({u"P1", u"P2"});
    f.store(KindScript)->setSidSelected(1, true);
    // Two effects and two positions are selected, so the two clicks have something to clear in
    // each table.
    f.store(KindScript)->setSidSelected(2, true);
    const double press[2] = {700, 50};
    for (int click = 1; click <= 2; ++click) {
      f.view->drags().beginViewDrag({}, press, press, f.canvas, 3, false);
      f.release(press[0], press[1]);
      CHECK(f.view->dragState() == 0);
      CHECK(f.store(KindScript)->numSelectedRows() == 0);
      // The first click finds effects selected and clears only those, leaving 2 positions. The
      // second finds none and clears the positions.
      CHECK(f.store(KindPositions)->numSelectedRows() == (click == 1 ? 2 : 0));
      // A press of a pan that never moved does not make the camera the user's.
      CHECK(f.view->userCameraOverride() == 0);
    }
  }
}

TEST_CASE("A camera drag that moved is the user's camera", "[design][drag][camera]") {
  DragsFixture f;
  const double press[2] = {400, 300};

  SECTION("a pan sets the override, which a camera command clears") {
    f.view->drags().beginViewDrag({}, press, press, f.canvas, 3, false);
    // Two points down: the drag has not begun, so the record is not marked as moved. The 120
    // points of the next move are enough.
    f.moveTo(400, 302);
    CHECK_FALSE(f.view->drags().dragRecord().camera.moved);
    f.moveTo(400, 420);
    CHECK(f.view->drags().dragRecord().camera.moved);
    f.show.app.viewDragHolds.clear();
    f.release(400, 420);
    CHECK(f.view->userCameraOverride() == 1);
    CHECK(f.view->dragState() == 0);
    // The release sends exactly one hold, and it is the one that ends the holding.
    REQUIRE(f.show.app.viewDragHolds.size() == 1);
    CHECK_FALSE(f.show.app.viewDragHolds[0]);
    f.view->designCamera().cameraCommand(U::internSymbol(u":top"), nullptr);
    CHECK(f.view->userCameraOverride() == 0);
  }
  SECTION("an orbit moved by the pointer stops at pitch 80 and turns -216 a canvas height") {
    f.cameraAt(30, 70, 120, {20, 0, 0});
    f.view->drags().beginViewDrag({}, press, press, f.canvas, 1, false);
    // The pointer goes 600 across, one canvas height, and 150 down, a quarter of one. It ends at x
    // 1000, beyond the canvas, which does not stop a camera drag.
    f.moveTo(400 + 600, 300 + 150);
    CHECK(f.view->camera()->pitch() == Approx(80));
    // The recorded heading of 30 turned by -216 is -186.
    CHECK(f.view->camera()->heading() == Approx(30 - 216));
  }
  SECTION("a pan without a picked object moves the eye 100 a canvas height") {
    f.cameraAt(0, 30, 120, {20, 0, 0});
    const U_dvec3 eye = f.view->camera()->eyePosition();
    f.view->drags().beginViewDrag({}, press, press, f.canvas, 3, false);
    // The sideways move is also measured in canvas heights: 600 points are one height and move the
    // eye 100.
    f.moveTo(400 + 600, 300);
    CHECK((f.view->camera()->eyePosition() - eye).length() == Approx(100).epsilon(1e-6));
  }
}

namespace {

// The effect-angle drag of event 2 as a press on its burst point records
// it, on the ring (0 or 2) that shows widest from the camera.
struct AngleDrag {
  // The fixture is only referred to, so it must outlive this record of a drag.
  DragsFixture& f;
  Vey_representedEvent* event = nullptr;
  double height = 0;
  std::vector<glm::dvec2> ring;

  explicit AngleDrag(DragsFixture& fixture) : f(fixture) {
    int generation = 0;
    REQUIRE(f.show.show->representedEventBySid(2, &event, &generation) == Ok);
    // The burst height is the ring's radius and is needed before any sample is taken; a height of
    // 0 would put the whole ring on the launch point.
    height = f.view->trajectories().burstHeight(*event);
    REQUIRE(height > 0);
    f.view->drags().enterDragStateForTest(5);
    Vey_viewDragRecord::Effect& r = f.view->drags().dragRecordForTest().effect;
    r = Vey_viewDragRecord::Effect();
    r.sid = 2;
    r.wasSelected = true;
    // samples() reads the ring from the live record, so the launch point has to be there before
    // the two rings are tried below.
    r.ring.point = event->positionPoint;
    const std::vector<glm::dvec2> tiltRing = samplesOf(0), sideRing = samplesOf(2);
    // A ring seen edge-on covers few canvas points, and close samples would be hard to tell apart
    // with the pointer. The wider of the two is used.
    const bool side = spread(sideRing) > spread(tiltRing);
    // Trying the rings left the choice at the last one sampled, so the chosen one is written again
    // here.
    r.ring.choice = side ? 2 : 0;
    ring = side ? sideRing : tiltRing;
    // The burst point is straight above the launch point, which holds for an effect with no tilt.
    const glm::dvec2 burst = f.screenOf(event->positionPoint + U_dvec3{0, height, 0});
    r.localPressPoint[0] = r.pressPoint[0] = burst.x;
    r.localPressPoint[1] = r.pressPoint[1] = burst.y;
  }
  // Leaves its choice behind in the record; the caller must set the wanted one afterwards.
  std::vector<glm::dvec2> samplesOf(int32_t choice) {
    f.view->drags().dragRecordForTest().effect.ring.choice = choice;
    return samples();
  }
  // Measures only the width on the canvas, since that is enough to pick the ring seen more openly.
  static double spread(const std::vector<glm::dvec2>& points) {
    double lo = 1e9, hi = -1e9;
    for (const glm::dvec2& p : points) lo = std::min(lo, p.x), hi = std::max(hi, p.x);
    return hi - lo;
  }
  std::vector<glm::dvec2> samples() {
    std::vector<glm::dvec2> out;
    // The ring is cut into 72 parts of 5 degrees, so sample i lies 5 * i degrees round it, and
    // index 72 closes it.
    for (int i = 0; i <= 72; ++i) {
      U_dvec3 p;
      double pitch = 0;
      Vey_dragGeometry::effectRingPoint(p, pitch, i, 72, height, f.view->drags().dragRecord().effect.ring);
      out.push_back(f.screenOf(p));
    }
    return out;
  }
};

// Counts vertices, not dots. A vertex is 12 floats with its colour from the ninth on, and a dot is
// three vertices, so 72 dots give 216.
int coloured(const std::vector<float>& v, float r, float g, float b) {
  int n = 0;
  for (size_t i = 0; i + 12 <= v.size(); i += 12)
    if (std::fabs(v[i + 8] - r) < 1e-3 && std::fabs(v[i + 9] - g) < 1e-3 && std::fabs(v[i + 10] - b) < 1e-3) ++n;
  return n;
}

}  // namespace

TEST_CASE("An effect's angle follows the pointer round its ring in one undo step", "[design][drag][angle]") {
  DragsFixture f;
  f.cameraAt(30, 20, 160, {20, 40, 0});
  f.store(KindScript)->setSidSelected(2, true);
  AngleDrag a(f);
  // Taken after the press and before the first move, so the difference is the drag's own.
  const int before = f.store(KindScript)->numUndoSteps();
  // The row is looked up once and read again after the moves and the undo, so these checks count
  // on the store changing the row in place.
  U_map* row = nullptr;
  REQUIRE(f.store(KindScript)->findRowWithSid(2, &row) == Ok);
  auto tiltOf = [&] {
    double t = 0;
    // An effect without a tilt counts as 0, which is what the undo has to bring back.
    if (row->doubleAtKeyPermissive(S::tilt.get(), &t) != Ok) t = 0;
    return t;
  };
  REQUIRE(tiltOf() == 0);
  // Sample 6 of the ring lies 30 degrees round it, sample 12 at 60.
  f.moveTo(a.ring[6].x, a.ring[6].y);
  CHECK(tiltOf() == Approx(30));
  // The sound marks a change of the angle, not a move: half a point further it stays the same and
  // no sound comes, and the jump to 60 gives the second.
  CHECK(f.sounds("hoverOff") == 1);
  f.moveTo(a.ring[6].x + 0.5, a.ring[6].y);
  CHECK(f.sounds("hoverOff") == 1);
  f.moveTo(a.ring[12].x, a.ring[12].y);
  CHECK(tiltOf() == Approx(60));
  CHECK(f.sounds("hoverOff") == 2);
  CHECK(f.store(KindScript)->numUndoSteps() == before + 1);

  SECTION("the guide circle shows, the other selected effects shrink, and nothing is picked") {
    // Effect 3 joins the selection after the drag began, so there is a selected effect other than
    // the dragged one to compare.
    f.store(KindScript)->setSidSelected(3, true);
    CanvasDouble canvas;
    f.view->renderFrame(&canvas);
    // The vertices are copied, because the next frame builds the list again.
    const std::vector<float> during = f.view->trajectories().dots().vertices;
    CHECK(coloured(during, 96 / 255.0f, 160 / 255.0f, 1) == 72 * 3);
    // During the drag the frame leaves no pick records, so the pointer cannot find another effect
    // under it. They are back in the frame after it.
    CHECK(f.view->trajectories().picks().empty());
    f.release(a.ring[12].x, a.ring[12].y);
    f.view->drags().enterDragStateForTest(0);
    f.view->renderFrame(&canvas);
    const std::vector<float> after = f.view->trajectories().dots().vertices;
    CHECK(coloured(after, 96 / 255.0f, 160 / 255.0f, 1) == 0);
    CHECK_FALSE(f.view->trajectories().picks().empty());
    // The white dots of effect 2 come first, then effect 3's; one dot is
    // three vertices, its first edge its size.
    auto whiteEdge = [](const std::vector<float>& v, int dot) {
      int seen = 0;
      // The count of seen dots goes up only for white ones, because the colour tests come first in
      // the condition. The result is the length of the dot's first edge, or -1 when there are too
      // few white dots.
      for (size_t i = 0; i + 36 <= v.size(); i += 36)
        if (v[i + 8] == 1 && v[i + 9] == 1 && v[i + 10] == 1 && seen++ == dot)
          return double(std::hypot(v[i + 12] - v[i], v[i + 13] - v[i + 1], v[i + 14] - v[i + 2]));
      return -1.0;
    };
    CHECK(whiteEdge(during, 0) == Approx(whiteEdge(after, 0)));
    // Dot 29 belongs to effect 3. It is drawn at 0.6 of its usual size while the angle of effect 2
    // is being dragged.
    CHECK(whiteEdge(during, 29) == Approx(0.6 * whiteEdge(after, 29)));
  }
  SECTION("undone, the effect's angle is back") {
    f.release(a.ring[12].x, a.ring[12].y);
    REQUIRE(f.table(KindScript)->undo() == Ok);
    CHECK(tiltOf() == 0);
  }
}

TEST_CASE("The guide circle is the ring the angle drag follows, through the burst point", "[design][drag][angle]") {
  // Looking down on the effect from far enough for its whole ring: the
  // pan ring.
  DragsFixture f;
  // At a pitch of 85 the ring that lies flat round the launch point is seen open, which is what
  // makes the record choose ring 1.
  f.cameraAt(0, 85, 300, {20, 0, 0});
  f.store(KindScript)->setSidSelected(2, true);
  Vey_representedEvent* event = nullptr;
  int generation = 0;
  REQUIRE(f.show.show->representedEventBySid(2, &event, &generation) == Ok);
  const double height = f.view->trajectories().burstHeight(*event);
  const U_dvec3 launch = event->positionPoint;
  f.view->drags().enterDragStateForTest(5);
  Vey_viewDragRecord::Effect& r = f.view->drags().dragRecordForTest().effect;
  r = Vey_viewDragRecord::Effect();
  // The record is filled by the view's own loading here, unlike in AngleDrag, so the choice of
  // ring is tested too. The press point is written only afterwards.
  REQUIRE(f.view->drags().loadEffectDragRecord(2) == Ok);
  REQUIRE(r.ring.choice == 1);
  r.wasSelected = true;
  const glm::dvec2 burst = f.screenOf(launch + U_dvec3{0, height, 0});
  r.localPressPoint[0] = r.pressPoint[0] = burst.x;
  r.localPressPoint[1] = r.pressPoint[1] = burst.y;
  // The ring about the launch point, the burst height out: an upright
  // effect's pan ring is that of a 15-degree tilt.
  std::vector<U_dvec3> ring;
  for (int i = 0; i < 72; ++i) {
    U_dvec3 p;
    double pitch = 0;
    // The points are in the world and in order round the ring, 5 degrees apart. The drawn dots are
    // compared with them one by one below.
    REQUIRE(Vey_dragGeometry::effectRingPoint(p, pitch, i, 72, height, r.ring) == Ok);
    ring.push_back(p);
  }
  // The pointer on the ring's point a quarter round turns the effect there.
  const glm::dvec2 quarter = f.screenOf(ring[18]);
  // Point 18 is 18 * 5 = 90 degrees round, which is the pan expected below.
  f.moveTo(quarter.x, quarter.y);
  U_map* row = nullptr;
  REQUIRE(f.store(KindScript)->findRowWithSid(2, &row) == Ok);
  double pan = 0, tilt = 0;
  REQUIRE(row->doubleAtKeyPermissive(S::pan.get(), &pan) == Ok);
  REQUIRE(row->doubleAtKeyPermissive(S::tilt.get(), &tilt) == Ok);
  CHECK(pan == Approx(90));
  // The effect was upright and a pan alone would not have moved its burst point, so the drag also
  // gives it the ring's tilt of 15.
  CHECK(tilt == Approx(15));
  CanvasDouble canvas;
  f.view->renderFrame(&canvas);
  // Each blue dot's point, 0.3 of its two edges in from its first corner.
  std::vector<U_dvec3> dots;
  const std::vector<float>& v = f.view->trajectories().dots().vertices;
  for (size_t i = 0; i + 36 <= v.size(); i += 36) {
    // Other dots are passed over by their red and green parts; a guide dot has 96 and 160 of 255.
    if (std::fabs(v[i + 8] - 96 / 255.0f) > 1e-3 || std::fabs(v[i + 9] - 160 / 255.0f) > 1e-3) continue;
    // The three corners of a dot start 12 floats apart, each with its place in the first three.
    const U_dvec3 p0{v[i], v[i + 1], v[i + 2]}, p1{v[i + 12], v[i + 13], v[i + 14]},
        p2{v[i + 24], v[i + 25], v[i + 26]};
    dots.push_back(p0 + (p1 - p0) * 0.3 + (p2 - p0) * 0.3);
    // Path dots: the ring texture's parameters (0, 1), (1, 1), (0, 0).
    CHECK(v[i + 6] == 0);
    CHECK(v[i + 7] == 1);
  }
  REQUIRE(dots.size() == 72);
  for (int i = 0; i < 72; ++i) {
    CAPTURE(i);
    // Dot i lies on ring point i, within a thousandth of the burst height, so the circle has the
    // same start and direction as the drag.
    CHECK((dots[size_t(i)] - ring[size_t(i)]).length() < 1e-3 * height);
  }
  // The effect's burst point, turned, lies on the circle where the pointer
  // put it, and the circle is in the picture.
  U_dvec3 aim;
  // The angles written to the row are turned back into a direction. At the burst height from the
  // launch point it must give dot 18, where the pointer was.
  U_math::directionFromPanTiltDegrees(aim, pan, tilt);
  CHECK((dots[18] - (launch + aim * height)).length() < 1e-3 * height);
  for (const U_dvec3& dot : dots) {
    const glm::dvec2 at = f.screenOf(dot);
    CHECK(at.x >= 0);
    CHECK(at.x <= f.canvas[0]);
    CHECK(at.y >= 0);
    CHECK(at.y <= f.canvas[1]);
  }
}

namespace {

// The rotation widget's needle in the overlay's last build: the line in a
// needle colour (red above 2), its far end and its red.
struct NeedleLine {
  // Tests ask for exactly one line or none. With several, the end and the red are those of the
  // last one found.
  int lines = 0;
  U_dvec3 end;
  float red = 0;
};
// Reads the needle back from the drawn line geometry, since the overlay keeps it only as buffers.
// Without a geometry map or either buffer the result has 0 lines, the same as when no needle was
// drawn.
NeedleLine needleOf(const Vey_sceneOverlay* overlay) {
  NeedleLine n;
  const U_val& geometry = overlay->sceneRulerLines();
  std::shared_ptr<RenderBufferProxy> vertices, indices;
  if (!geometry.isMap() ||
      U_val::access(U_val(), geometry, U_val(S::vertexBuffer.get())).getSharedPtr(&vertices) != Ok ||
      U_val::access(U_val(), geometry, U_val(S::indexBuffer.get())).getSharedPtr(&indices) != Ok)
    return n;
  // The buffers hold bytes. They are copied into floats and 32-bit indices, four bytes each,
  // instead of being read through a cast pointer.
  std::vector<float> v(vertices->data_.size() / 4);
  std::memcpy(v.data(), vertices->data_.data(), vertices->data_.size());
  std::vector<uint32_t> idx(indices->data_.size() / 4);
  std::memcpy(idx.data(), indices->data_.data(), indices->data_.size());
  // Two indices make a line, and the second is its far end. A vertex is 8 floats with the colour
  // first and the place from the fifth on.
  for (size_t i = 0; i + 1 < idx.size(); i += 2) {
    const float* to = &v[idx[i + 1] * 8];
    if (to[0] <= 2) continue;
    ++n.lines;
    n.end = {to[4], to[5], to[6]};
    n.red = to[0];
  }
  return n;
}

}  // namespace

TEST_CASE("A turning position's widget shows the drag's angle", "[design][drag][widget]") {
  DragsFixture f;
  f.show.removePerShowSetting(S::hideAllPositionRulers.get());
  // The hiding setting is removed and added again as false, so the widget and its labels are drawn
  // whatever the known show had.
  f.show.addRows(Vey_tables::KindPerShowSettings, u"[{[settingName hideAllPositionRulers] [settingValue false]}]");
  f.show.selectPositions({u"P2"});
  // An angle label is told from the rulers' labels by the degree sign at its end.
  auto angleLabels = [&] {
    std::vector<std::u16string> out;
    for (const Vey_overlayLabel& l : f.view->overlayLabelRecords())
      if (!l.text.empty() && l.text.back() == u'\u00b0') out.push_back(l.text);
    return out;
  };
  CanvasDouble canvas;
  f.view->renderFrame(&canvas);
  CHECK(angleLabels().empty());
  const U_dvec3 centre = f.coordinates(u"P2") + U_dvec3{0, 0.0625 * 3, 0};
  // The widget a press on its handle finds.
  f.view->setRotationWidgetSid(f.sidOf(u"P2"));
  f.pressPosition(u"P2", false, true);
  const glm::dvec2 press = f.screenOf(Vey_rotationWidget::ringPoint(centre, U_fori::identity(), 0, 0, 0, 0, 11));
  Vey_viewDragRecord::Position& r = f.view->drags().dragRecordForTest().position;
  r.localPressPoint[0] = press.x, r.localPressPoint[1] = press.y;
  // The pointer goes from 0 to 60 degrees at radius 11, on the outer ring, where the turn snaps to
  // steps of 5.
  const glm::dvec2 to = f.screenOf(Vey_rotationWidget::ringPoint(centre, U_fori::identity(), 0, 0, 0, 60, 11));
  f.moveTo(to.x, to.y);
  const double heading = f.heading(u"P2");
  REQUIRE(std::fabs(heading - 60) < 2.5);
  f.view->renderFrame(&canvas);
  f.view->renderFrame(&canvas);
  const std::vector<std::u16string> labels = angleLabels();
  REQUIRE(labels.size() == 1);
  // The label without its degree sign is plain ASCII digits, so it can be narrowed and read as a
  // number.
  const std::string text(labels[0].begin(), labels[0].end() - 1);
  // The label shows the position's own heading, rounded to a whole degree, and not the raw angle
  // of the pointer.
  CHECK(std::stoi(text) == int(std::lround(heading)));

  SECTION("its needle reaches the pointer, lit while turned, and its own length again once let go") {
    // The move's cursor refresh lights the handle.
    const double at[2] = {to.x, to.y};
    f.view->hover().updateHover(at, f.canvas, false);
    // The lit colour checked below depends on this, so it is required first.
    REQUIRE(f.view->hover().handleHighlighted());
    f.view->renderFrame(&canvas);
    // Raised towards the eye by 0.025 size for the needle.
    const U_dvec3 needleCentre = centre + U_dvec3{0, 0.025 * 3, 0};
    NeedleLine needle = needleOf(f.show.show->sceneOverlay());
    REQUIRE(needle.lines == 1);
    CHECK(needle.red == Approx(6));
    // While turning, the needle ends at the pointer's distance from the centre, here 11, instead
    // of at its own length.
    CHECK((needle.end - needleCentre).length() == Approx(11).margin(0.05));
    // On the outer ring the turn snaps to 5 degrees: the needle points at
    // the pointer's 60.
    const U_dvec3 along = Vey_rotationWidget::ringPoint(needleCentre, U_fori::identity(), 0, 0, 0, 60, 11);
    CHECK((needle.end - along).length() < 0.1);
    // Let go (the release's step back to idle), the cursor refresh finds
    // the pointer off the idle widget.
    f.release(to.x, to.y);
    // The release step leaves the state to its caller, and hover treats the widget as idle only in
    // state 0.
    f.view->drags().enterDragStateForTest(0);
    f.view->hover().updateHover(at, f.canvas, false);
    REQUIRE_FALSE(f.view->hover().handleHighlighted());
    f.view->renderFrame(&canvas);
    f.view->renderFrame(&canvas);
    needle = needleOf(f.show.show->sceneOverlay());
    REQUIRE(needle.lines == 1);
    CHECK(needle.red == Approx(2.4));
    // Let go, the needle has its own length again: 4.5 * 1.5 = 6.75. Its red falls from 6 to 2.4,
    // still above the 2 by which needleOf finds it.
    CHECK((needle.end - needleCentre).length() == Approx(4.5 * 1.5).margin(1e-3));
  }
}

namespace {

// Every ray meets a model 10 along it; there is no terrain.
struct ModelAhead : Vey_viewPickSource {
  // The hit is 10 times the direction from the origin, which is a distance of 10 for a unit
  // direction.
  int pickModel(int* outSid, int* outPart, U_dvec3* outHit, U_dvec3* outNormal, const U_dvec3& origin,
                const U_dvec3& direction) override {
    *outSid = 99, *outPart = 0, *outHit = origin + direction * 10, *outNormal = U_dvec3::up();
    return Ok;
  }
  int pickOriginFigure(U_dvec3*, const U_dvec3&, const U_dvec3&) override { return 1; }
  // A result of 1 means no hit, so the model is the only thing a ray can meet. The height below
  // still answers 0 for the floor.
  int terrainHit(U_dvec3*, U_dvec3*, const U_dvec3&, const U_dvec3&) override { return 1; }
  int surfaceHeight(double* outHeight, double, double) override {
    *outHeight = 0;
    return Ok;
  }
};

}  // namespace

TEST_CASE("A rectangle being drawn hides the widget, not the rulers", "[design][drag][widget]") {
  DragsFixture f;
  f.show.removePerShowSetting(S::hideAllPositionRulers.get());
  f.show.addRows(Vey_tables::KindPerShowSettings, u"[{[settingName hideAllPositionRulers] [settingValue false]}]");
  f.show.selectPositions({u"P2", u"P3"});
  f.view->setRotationWidgetSid(f.sidOf(u"P2"));
  CanvasDouble canvas;
  auto frames = [&] {
    f.view->renderFrame(&canvas);
    f.view->renderFrame(&canvas);
  };
  // Ruler labels are those that end in m; a degree label does not count.
  auto rulerLabels = [&] {
    int n = 0;
    for (const Vey_overlayLabel& l : f.view->overlayLabelRecords())
      if (!l.text.empty() && l.text.back() == u'm') ++n;
    return n;
  };
  // Looking down, the selected target gets its idle widget.
  frames();
  REQUIRE(needleOf(f.show.show->sceneOverlay()).lines == 1);
  const int rulers = rulerLabels();
  // There must be some rulers, or comparing their number in the rows below would prove nothing.
  REQUIRE(rulers > 0);
  f.view->drags().enterDragStateForTest(7);
  Vey_viewDragRecord::Rectangle& r = f.view->drags().dragRecordForTest().rectangle;
  r.startRotationWidgetSid = f.sidOf(u"P2");
  struct Row {
    bool drawn;
    // The same drag state is tried with the rectangle not yet drawn, drawn, and not drawn again.
    // The needle goes only in the middle row, so it is the drawn flag that hides it and not the
    // state.
    int needles;
  } rows[] = {{false, 1}, {true, 0}, {false, 1}};
  for (const Row& row : rows) {
    CAPTURE(row.drawn);
    r.drawn = row.drawn;
    frames();
    CHECK(needleOf(f.show.show->sceneOverlay()).lines == row.needles);
    CHECK(rulerLabels() == rulers);
    // The target stays the widget's while it is hidden.
    CHECK(f.view->rotationWidgetSid() == f.sidOf(u"P2"));
  }
}

TEST_CASE("An orbit aims where the view's walk ray meets the world", "[design][drag][camera]") {
  DragsFixture f;
  f.cameraAt(0, 40, 100, {0, 0, 0});
  const double press[2] = {400, 300};
  f.view->drags().beginViewDrag({}, press, press, f.canvas, 1, false);
  // The floor lies far beyond the model 10 ahead: the walk's rule takes
  // the point 1.5 times the model's distance along the ray, where the
  // nearest hit would be the model itself.
  ModelAhead model;
  // Set only after the press, so the press saw the known show's world and the move sees the model.
  f.view->picking().setPickSource(&model);
  f.moveTo(460, 330);
  // The model is met at 10, and 1.5 times that is 15. The target is then placed so that the eye
  // really is that far from it.
  CHECK(f.view->camera()->distance() == Approx(15));
  const U_dvec3 t = f.view->camera()->target();
  CHECK((f.view->camera()->eyePosition() - t).length() == Approx(15));
  // The model is declared after the fixture and destroyed before it, so the view must let go of it
  // here.
  f.view->picking().setPickSource(nullptr);
}

TEST_CASE("A model drag moves or turns the selected models in one undo step", "[design][drag][model]") {
  DragsFixture f;
  REQUIRE(f.show.addRows(Vey_tables::KindModels, u"[{[coordinates [10 0 10]] [modelRef 1] [angle [0 0 0]]}]") == Ok);
  K_rowStoreApi* models = f.store(Vey_tables::KindModels);
  models->selectAllRows();
  U_map* row = models->rows()->mapAtIndexZ(0);
  // Reads one entry of an array value; a missing one gives NaN, which fails a comparison with
  // Approx.
  auto value = [&](U_symbol* key, uint32_t i) {
    U_val v = row->valAtKey(key);
    double d = NAN;
    if (v.isArray() && v.getArrayZ()->length() > i) v.getArrayZ()->valAtIndex(i).doublePermissive(&d);
    return d;
  };
  // Counted after the row was added, so adding the model is not taken for a step of the drag.
  const int before = models->numUndoSteps();
  f.view->drags().enterDragStateForTest(3);
  Vey_viewDragRecord::Model& r = f.view->drags().dragRecordForTest().model;
  const glm::dvec2 at = f.screenOf({10, 0, 10});
  r.localPressPoint[0] = r.pressPoint[0] = at.x;
  r.localPressPoint[1] = r.pressPoint[1] = at.y;
  // The model is grabbed exactly at its placement, so it ends where the pointer ends and not
  // beside it.
  r.grabPoint = r.modelPoint = {10, 0, 10};
  r.sid = row->valAtKey(S::sid.get()).getIntZ();

  SECTION("moved over the ground") {
    const glm::dvec2 to = f.screenOf({25, 0, 10});
    // Ten even moves to the canvas point of (25, 0, 10); they still leave one undo step.
    for (int i = 1; i <= 10; ++i) f.moveTo(at.x + (to.x - at.x) * i / 10, at.y + (to.y - at.y) * i / 10);
    CHECK(value(S::coordinates.get(), 0) == Approx(25).margin(0.05));
    CHECK(value(S::coordinates.get(), 2) == Approx(10).margin(0.05));
    CHECK(models->numUndoSteps() == before + 1);
  }
  SECTION("turned one degree a point to the left") {
    r.rotate = true;
    f.moveTo(at.x - 30, at.y);
    // Thirty points are 30 degrees. The sign is left out of the check.
    CHECK(std::fabs(value(S::angle.get(), 0)) == Approx(30).margin(0.01));
    CHECK(value(S::coordinates.get(), 0) == Approx(10));
    f.moveTo(at.x - 45, at.y);
    // The second move is 45 points from the press, not from the first move, and so gives 45 and
    // not 75.
    CHECK(std::fabs(value(S::angle.get(), 0)) == Approx(45).margin(0.01));
    CHECK(models->numUndoSteps() == before + 1);
  }
}

namespace {

// The effect position drag as a press on an event's flight line records
// it: the pointer carries the launch point, pressed right on it.
struct EffectMove {
  DragsFixture& f;
  glm::dvec2 press;

  // The event should be selected before this is made, since the record takes its selection from
  // the store. The control flag asks for copies to be moved in place of the events.
  EffectMove(DragsFixture& fixture, int32_t sid, bool control) : f(fixture) {
    Vey_representedEvent* event = nullptr;
    int generation = 0;
    REQUIRE(f.show.show->representedEventBySid(sid, &event, &generation) == Ok);
    // Pressing on the launch point itself leaves no offset between pointer and effect, so a glide
    // to a position's canvas point lands on that position.
    press = f.screenOf(event->positionPoint);
    f.view->drags().enterDragStateForTest(4);
    Vey_viewDragRecord::Effect& r = f.view->drags().dragRecordForTest().effect;
    r = Vey_viewDragRecord::Effect();
    r.sid = sid;
    r.control = control;
    r.wasSelected = f.selected(KindScript, sid);
    r.localPressPoint[0] = r.pressPoint[0] = press.x;
    r.localPressPoint[1] = r.pressPoint[1] = press.y;
  }
  // Ten even moves from where the pointer is to the point.
  glm::dvec2 at = {-1, -1};
  void glideTo(const glm::dvec2& to) {
    // A negative x means that nothing has moved yet, and the glide starts from the press. After a
    // glide to x -40 the next one therefore starts from the press again, not from outside.
    const glm::dvec2 from = at.x < 0 ? press : at;
    for (int i = 1; i <= 10; ++i) f.moveTo(from.x + (to.x - from.x) * i / 10, from.y + (to.y - from.y) * i / 10);
    at = to;
  }
};

// A position name as the checks print it (the names here are ASCII).
std::string nameOf(const U_val& name) {
  // A name that is not a symbol gets a text no position has, so a failed check shows what was
  // found.
  if (!name.isSymbol()) return "(none)";
  const std::u16string text = name.getSymbolZ()->name_;
  return std::string(text.begin(), text.end());
}

std::string positionOfEvent(DragsFixture& f, int32_t sid) {
  U_map* row = nullptr;
  if (f.store(KindScript)->findRowWithSid(sid, &row) != Ok || !row) return "(no row)";
  return nameOf(row->valAtKey(S::position.get()));
}

// The names come in the order of the rows, so a check compares the whole selection at once and
// also finds a position too many.
std::vector<std::string> selectedPositionNames(DragsFixture& f) {
  std::vector<std::string> out;
  U_array* rows = f.store(KindPositions)->rows();
  for (uint32_t i = 0; rows && i < rows->length(); ++i) {
    U_map* row = rows->mapAtIndexZ(i);
    if (K_rowStoreApi::isRowSelected(row)) out.push_back(nameOf(row->valAtKey(S::position.get())));
  }
  return out;
}

}  // namespace

TEST_CASE("Effects dragged onto a position or onto new ground", "[design][drag][effect]") {
  DragsFixture f;
  // Events 1 (at P1) and 2 (at P2) go; P1 is the selected position.
  f.store(KindScript)->setSidSelected(1, true);
  f.store(KindScript)->setSidSelected(2, true);
  f.show.selectPositions({u"P1"});
  const uint32_t positionsBefore = f.store(KindPositions)->rows()->length();
  const uint32_t eventsBefore = f.store(KindScript)->rows()->length();
  // The largest sid in use before the drag. Copies get larger ones, which is how they are told
  // from the originals later.
  int lastSidBefore = 0;
  for (uint32_t i = 0; i < eventsBefore; ++i)
    lastSidBefore =
        std::max(lastSidBefore, f.store(KindScript)->rows()->mapAtIndexZ(i)->valAtKey(S::sid.get()).getIntZ());
  const int before = f.undoSteps();
  const glm::dvec2 p3 = f.screenOf(f.coordinates(u"P3"));
  const U_dvec3 groundPoint{20, 0, 30};
  // Both goals are worked out once. The camera stays still in an effect drag, so they hold for the
  // whole test.
  const glm::dvec2 ground = f.screenOf(groundPoint);
  REQUIRE(ground.x > 0);
  REQUIRE(ground.y > 0);
  REQUIRE(ground.y < f.canvas[1]);

  SECTION("onto P3 both are renamed, and one undo gives them back") {
    // Event 2 is the one pressed; event 1 goes along because it is selected as well.
    EffectMove m(f, 2, false);
    m.glideTo(p3);
    CHECK(positionOfEvent(f, 1) == "P3");
    CHECK(positionOfEvent(f, 2) == "P3");
    CHECK(f.store(KindPositions)->rows()->length() == positionsBefore);
    CHECK(f.undoSteps() == before + 1);
    f.release(p3.x, p3.y);
    CHECK(f.undoSteps() == before + 1);
    // The effects now use P3, but the positions' own selection is still P1.
    CHECK(selectedPositionNames(f) == std::vector<std::string>{"P1"});
    REQUIRE(f.table(KindScript)->undo() == Ok);
    CHECK(positionOfEvent(f, 1) == "P1");
    CHECK(positionOfEvent(f, 2) == "P2");
    // The undo was asked of the effects' table, and the count read from the positions' store went
    // back with it.
    CHECK(f.undoSteps() == before);
  }
  SECTION("onto the ground one new position is made there, and one undo takes it and the move back") {
    EffectMove m(f, 2, false);
    m.glideTo(ground);
    REQUIRE(f.store(KindPositions)->rows()->length() == positionsBefore + 1);
    // The new position is appended, so its index is the old number of rows.
    U_map* made = f.store(KindPositions)->rows()->mapAtIndexZ(positionsBefore);
    const std::string name = nameOf(made->valAtKey(S::position.get()));
    CHECK(name == "Pos-01");
    const U_dvec3 at = f.coordinates(u"Pos-01");
    CHECK(at.x == Approx(groundPoint.x).margin(0.05));
    CHECK(at.z == Approx(groundPoint.z).margin(0.05));
    // The two events share the one new position, though they started from different ones.
    CHECK(positionOfEvent(f, 1) == name);
    CHECK(positionOfEvent(f, 2) == name);
    CHECK(f.sounds("hoverOn") == 1);
    // The two sounds form a pair: hoverOn when a position is made, hoverOff when it is taken away
    // again.
    CHECK(f.sounds("hoverOff") == 0);
    // The made position does not take the positions' selection.
    CHECK(selectedPositionNames(f) == std::vector<std::string>{"P1"});
    f.release(ground.x, ground.y);
    CHECK(f.store(KindPositions)->rows()->length() == positionsBefore + 1);
    CHECK(positionOfEvent(f, 1) == name);
    CHECK(f.undoSteps() == before + 1);
    CHECK(selectedPositionNames(f) == std::vector<std::string>{"P1"});
    // The new position and the renaming are one step, so this one undo must remove the row as well
    // as give back the names.
    REQUIRE(f.table(KindScript)->undo() == Ok);
    CHECK(f.store(KindPositions)->rows()->length() == positionsBefore);
    CHECK(positionOfEvent(f, 1) == "P1");
    CHECK(positionOfEvent(f, 2) == "P2");
    CHECK(f.undoSteps() == before);
  }
  SECTION("from the ground onto P3 no made position is left") {
    EffectMove m(f, 2, false);
    m.glideTo(ground);
    REQUIRE(f.store(KindPositions)->rows()->length() == positionsBefore + 1);
    CHECK(selectedPositionNames(f) == std::vector<std::string>{"P1"});
    // Moving over the ground keeps one made position, not one per move.
    m.glideTo(ground + glm::dvec2(30, 0));
    CHECK(f.store(KindPositions)->rows()->length() == positionsBefore + 1);
    CHECK(f.sounds("hoverOn") == 1);
    CHECK(selectedPositionNames(f) == std::vector<std::string>{"P1"});
    m.glideTo(p3);
    // The position made on the way is not needed once P3 is under the pointer. Leaving it would
    // put an unused row in the table.
    CHECK(f.store(KindPositions)->rows()->length() == positionsBefore);
    CHECK(f.position(u"Pos-01") == nullptr);
    CHECK(positionOfEvent(f, 1) == "P3");
    CHECK(positionOfEvent(f, 2) == "P3");
    CHECK(f.sounds("hoverOff") == 1);
    // The made position's going leaves the positions' selection as it was.
    CHECK(selectedPositionNames(f) == std::vector<std::string>{"P1"});
    f.release(p3.x, p3.y);
    CHECK(f.store(KindPositions)->rows()->length() == positionsBefore);
    CHECK(f.undoSteps() == before + 1);
    CHECK(selectedPositionNames(f) == std::vector<std::string>{"P1"});
  }
  SECTION("out of the view and back the made position goes and comes, the positions' selection stays") {
    EffectMove m(f, 2, false);
    m.glideTo(ground);
    REQUIRE(f.store(KindPositions)->rows()->length() == positionsBefore + 1);
    // Outside the canvas the events stay where they were: no made position.
    m.glideTo(glm::dvec2(-40, ground.y));
    CHECK(f.store(KindPositions)->rows()->length() == positionsBefore);
    CHECK(positionOfEvent(f, 1) == "P1");
    CHECK(positionOfEvent(f, 2) == "P2");
    CHECK(selectedPositionNames(f) == std::vector<std::string>{"P1"});
    m.glideTo(ground);
    CHECK(f.store(KindPositions)->rows()->length() == positionsBefore + 1);
    // Coming back to the ground makes the position again under the same name, since the earlier
    // one was gone.
    CHECK(positionOfEvent(f, 2) == "Pos-01");
    CHECK(selectedPositionNames(f) == std::vector<std::string>{"P1"});
    f.release(ground.x, ground.y);
    // Making, removing and making again still adds up to one step.
    CHECK(f.undoSteps() == before + 1);
    CHECK(selectedPositionNames(f) == std::vector<std::string>{"P1"});
  }
  SECTION("a Control drag moves copies of the events, the copy and the move one step") {
    EffectMove m(f, 2, true);
    m.glideTo(p3);
    // Two events are selected, so two copies are made, once and with one sound, although the glide
    // has ten moves.
    REQUIRE(f.store(KindScript)->rows()->length() == eventsBefore + 2);
    CHECK(f.sounds("operation") == 1);
    CHECK(positionOfEvent(f, 1) == "P1");
    CHECK(positionOfEvent(f, 2) == "P2");
    // The copies are the rows of new sids, wherever the table put them.
    U_array* events = f.store(KindScript)->rows();
    int copies = 0;
    for (uint32_t i = 0; i < events->length(); ++i) {
      U_map* row = events->mapAtIndexZ(i);
      // Rows up to the old largest sid are the originals, checked above; the rest must be copies.
      if (row->valAtKey(S::sid.get()).getIntZ() <= lastSidBefore) continue;
      ++copies;
      CHECK(nameOf(row->valAtKey(S::position.get())) == "P3");
    }
    // Without this count the loop would pass with no copies at all.
    CHECK(copies == 2);
    f.release(p3.x, p3.y);
    CHECK(f.undoSteps() == before + 1);
    REQUIRE(f.table(KindScript)->undo() == Ok);
    CHECK(f.store(KindScript)->rows()->length() == eventsBefore);
  }
  SECTION("a script's undo during the drag ends it, leaving what came before") {
    EffectMove m(f, 2, false);
    m.glideTo(ground);
    // The undo takes back both the made position and the renaming while the drag still thinks they
    // are there.
    REQUIRE(f.table(KindScript)->undo() == Ok);
    // The first of these ten moves notices that the history changed and ends the drag. The others
    // find state 0 and leave the tables alone.
    m.glideTo(p3);
    CHECK(f.view->dragState() == 0);
    CHECK(f.store(KindPositions)->rows()->length() == positionsBefore);
    CHECK(positionOfEvent(f, 2) == "P2");
    CHECK(f.undoSteps() == before);
  }
  SECTION("a press that never moved selects the pressed effect alone") {
    EffectMove m(f, 2, false);
    REQUIRE(f.view->drags().dragRecord().effect.wasSelected);
    f.moveTo(m.press.x + 1, m.press.y);
    f.release(m.press.x + 1, m.press.y);
    // Both effects were selected; the click keeps only the one pressed and adds no undo step, as
    // selecting is not an edit.
    CHECK_FALSE(f.selected(KindScript, 1));
    CHECK(f.selected(KindScript, 2));
    CHECK(f.undoSteps() == before);
  }
}

TEST_CASE("In the rotate-position mode a position on a model turns in the model's frame", "[design][drag][widget]") {
  DragsFixture f;
  REQUIRE(f.show.addRows(Vey_tables::KindModels, u"[{[coordinates [10 0 10]] [modelRef 1] [angle [0 0 0]]}]") == Ok);
  // P4's coordinates are relative to the model: (0, 2, 0) on a model at (10, 0, 10) is (10, 2, 10)
  // in the world.
  REQUIRE(f.show.addRows(KindPositions, u"[{[position P4] [coordinates [0 2 0]] [size 3] [modelRef 1]}]") == Ok);
  // Only P4 should be selected, so the new model is let go before the turn.
  f.store(Vey_tables::KindModels)->unselectAllRows();
  f.show.selectPositions({u"P4"});
  f.view->modes().setSpecialInteractionMode(8, 1);
  CanvasDouble canvas;
  // The mode is set before the frame, and the ring's canvas points are taken from this frame.
  f.view->renderFrame(&canvas);
  // P4 stands 2 above the model's placement.
  const U_dvec3 world{10, 2, 10};
  const U_dvec3 centre = world + U_dvec3{0, 0.0625 * 3, 0};
  auto ringScreen = [&](double angle) {
    return f.screenOf(Vey_rotationWidget::ringPoint(centre, U_fori::identity(), 0, 0, 1, angle, 8));
  };
  f.pressPosition(u"P4", false, true);
  Vey_viewDragRecord::Position& r = f.view->drags().dragRecordForTest().position;
  // pressPosition took P4's coordinates for a world point. They are relative to the model, so the
  // world place is written over them here, and the press point after it.
  r.positionPoint = r.pressSurfacePoint = r.surfacePoint = world;
  r.rotateAxis = 1;
  r.modelIndex = 0;
  const glm::dvec2 press = ringScreen(0), to = ringScreen(50);
  r.localPressPoint[0] = r.pressPoint[0] = press.x;
  r.localPressPoint[1] = r.pressPoint[1] = press.y;
  f.moveTo(to.x, to.y);
  // It turns about itself: its place on the model stays.
  const U_dvec3 on = f.coordinates(u"P4");
  CHECK(on.x == Approx(0).margin(1e-9));
  CHECK(on.y == Approx(2).margin(1e-9));
  CHECK(on.z == Approx(0).margin(1e-9));
  const double h = f.heading(u"P4");
  CHECK(h != 0);
  // Radius 8 is the main ring, so the heading must be a multiple of 22.5. Its sign and size are
  // left open; only a turn of 0 is ruled out.
  CHECK(std::fabs(h / 22.5 - std::round(h / 22.5)) < 1e-6);
  f.release(to.x, to.y);
  REQUIRE(f.table(KindPositions)->undo() == Ok);
  CHECK(f.heading(u"P4") == 0);
}

TEST_CASE("A click that selects rows gives the camera back to tracking", "[design][drag][camera]") {
  using Event = Vey_designView::PointerEvent;
  // A way of clicking, with a name for the failure message. Each gets a fixture of its own and
  // must leave the camera override cleared.
  struct Case {
    const char* what;
    std::function<void(DragsFixture&)> click;
  };
  auto event = [](DragsFixture& f, const glm::dvec2& at, int32_t modifiers) {
    Event e;
    e.at[0] = e.local[0] = at.x;
    e.at[1] = e.local[1] = at.y;
    e.canvas[0] = f.canvas[0], e.canvas[1] = f.canvas[1];
    e.modifiers = modifiers;
    return e;
  };
  // Goes through the view's real button handling, down and up at the same point, and not through
  // the step functions, so the press itself finds the position.
  auto clickPosition = [event](DragsFixture& f, const char16_t* name, int32_t modifiers) {
    const Event e = event(f, f.screenOf(f.coordinates(name)), modifiers);
    f.view->buttonDown(e);
    f.view->buttonStateUp(e);
  };
  // Some cases refer to clickPosition by reference, so the table must stay in the same scope as
  // that lambda.
  const Case cases[] = {
      {"a camera command",
       [](DragsFixture& f) { f.view->designCamera().cameraCommand(U::internSymbol(u":top"), nullptr); }},
      {"a click on a position", [&](DragsFixture& f) { clickPosition(f, u"P2", 0); }},
      {"a Shift-click on a position", [&](DragsFixture& f) { clickPosition(f, u"P2", 1); }},
      {"a click on a position locked in place",
       [&](DragsFixture& f) {
         // With no row for the setting the positions count as locked: the lock button's first
         // release on such a show makes it false, that is, unlocked.
         f.show.removePerShowSetting(S::positionsLockedInPlace.get());
         clickPosition(f, u"P2", 0);
       }},
      {"the release of a press on an effect's flight line",
       [](DragsFixture& f) {
         // The record is filled as for a press on event 2, and the release comes at the same point
         // with no move between.
         EffectMove m(f, 2, false);
         f.release(m.press.x, m.press.y);
       }},
      {"a click on empty ground",
       [](DragsFixture& f) {
         const double press[2] = {700, 50};
         f.view->drags().beginViewDrag({}, press, press, f.canvas, 3, false);
         f.release(press[0], press[1]);
       }},
      {"the release of a press on an effect's burst point",
       [](DragsFixture& f) {
         AngleDrag a(f);
         f.release(a.ring[0].x, a.ring[0].y);
       }},
  };
  // Enter, F2 and Escape clear it in the design window (its own tests).
  for (const Case& c : cases) {
    INFO(c.what);
    // A new show for each case, so that no selection or camera left by one click can decide the
    // next.
    DragsFixture f;
    // The override is set by hand first; reading 0 afterwards is then due to the click alone.
    f.view->setUserCameraOverride(true);
    c.click(f);
    CHECK(f.view->userCameraOverride() == 0);
  }
}
