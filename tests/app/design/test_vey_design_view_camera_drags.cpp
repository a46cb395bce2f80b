// The 3D view's camera drags on the known show: the record a press makes
// from the last frame's camera, the controller each move sets, the log line
// of a pivot near the horizon, and the settings the drag geometry reads.
#include <catch.hpp>

#include <cmath>
#include <memory>
#include <string>

#include "../views/known_show.h"
#include "app/design/vey_design_view.h"
#include "app/show/vey_show.h"
#include "k/platform/k_render_context_3d_api.h"
#include "u/base/u_log.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// Reports the same 800 by 600 at 72 pixels per inch as the fixture's canvas event, so that a drawn
// frame and the pointer's points share one scale.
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

struct DragFixture {
  KnownShow show;
  RecordingTimeline timeline{&show.app.log};
  std::unique_ptr<Vey_designView> view;
  const double canvas[2] = {800, 600};

  DragFixture() {
    view = std::make_unique<Vey_designView>(&show.app, show.show.get(), nullptr);
    view->setTimeline(&timeline);
    U_val data =
        U_val::newMap({S::rect.get(), U_val::newArray({U_val(800), U_val(600)}), S::pixelsPerInch.get(), U_val(72.0)});
    view->onCanvasChanged(U_val::newMap(S::eventData.get(), data));
  }
  // Removes the old row before adding the new one, so a setting has a single row. With tenYards as
  // the value the added text is "[{[settingName positionSnapToResolution] [settingValue
  // tenYards]}]".
  void setting(const char16_t* name, const char16_t* value) {
    show.removePerShowSetting(U::internSymbol(name));
    std::u16string row = std::u16string(u"[{[settingName ") + name + u"] [settingValue " + value + u"]}]";
    show.addRows(Vey_tables::KindPerShowSettings, row.c_str());
  }
  // Places the camera and draws a frame, so that the frame's eye is it.
  void cameraAt(double heading, double pitch, double distance, const U_dvec3& target) {
    // The setters change only the controller. The frame's eye and orientation, which a press
    // records, follow when renderFrame runs, so a drag must not begin before it.
    Vey_cameraController* c = view->camera();
    c->setHeading(heading);
    c->setPitch(pitch);
    c->setDistance(distance);
    c->setTarget(target);
    CanvasDouble canvasDouble;
    view->renderFrame(&canvasDouble);
  }
  // Presses at the middle of the canvas, with the same point given for both press arguments. Kind
  // 1 is an orbit, 2 a dolly and 3 a pan.
  void begin(int kind, bool onObject, const U_dvec3& pivot = {}) {
    const double press[2] = {400, 300};
    view->drags().beginViewDrag(pivot, press, press, canvas, kind, onObject);
  }
  // Reads the controller's present eye, not the last frame's, so the effect of a move shows
  // without drawing again.
  U_dvec3 eye() { return view->camera()->eyePosition(); }
};

}  // namespace

TEST_CASE("A camera drag's press records the camera of the last frame", "[design][drag]") {
  DragFixture f;
  // Heading, pitch and distance all differ, so a value recorded in the wrong field would fail its
  // check.
  f.cameraAt(30, 40, 120, {5, 0, 5});
  REQUIRE(f.view->dragState() == 0);
  f.begin(2, true, {0, 0, 0});
  CHECK(f.view->dragState() == 1);
  const Vey_viewDragRecord::Camera& r = f.view->drags().dragRecord().camera;
  CHECK(r.kind == 2);
  CHECK_FALSE(r.moved);
  CHECK(r.start.onObject);
  CHECK(r.start.startHeading == 30);
  CHECK(r.start.startPitch == 40);
  CHECK(r.start.startDistance == 120);
  CHECK((r.start.startTarget == U_dvec3{5, 0, 5}));
  // The recorded eye is compared with the drawn frame's, exactly and without a margin: it is
  // copied, not worked out again.
  const double* eye = f.view->frameEye();
  CHECK(r.start.startEye.x == eye[0]);
  CHECK(r.start.startEye.y == eye[1]);
  CHECK(r.start.startEye.z == eye[2]);
  // The frame's orientation is an array with w first, so index 0 belongs to w.
  CHECK(r.start.startOrientation.w == f.view->frameOrientation()[0]);
  CHECK(r.start.canvasSize.y == 600);
}

TEST_CASE("The dolly plane of a camera drag by how the pivot is seen", "[design][drag]") {
  DragFixture f;
  SECTION("from straight above: the ground plane") {
    f.cameraAt(0, 80, 100, {0, 0, 0});
    // The frame's eye looks at the pivot from 10 degrees off the vertical.
    f.begin(2, true, {0, 0, 0});
    CHECK((f.view->drags().dragRecord().camera.start.dollyPlaneNormal == U_dvec3{0, 1, 0}));
  }
  SECTION("80 degrees off the vertical: tilted towards the eye") {
    f.cameraAt(0, 10, 100, {0, 0, 0});
    const double* e = f.view->frameEye();
    const U_dvec3 eye{e[0], e[1], e[2]};
    // A pivot below the eye at 80 degrees off the vertical.
    const double off = 80 * 3.14159265358979 / 180;
    const U_dvec3 pivot = eye - U_dvec3{0, 50 * std::cos(off), 50 * std::sin(off)};
    f.begin(2, true, pivot);
    const U_dvec3 n = f.view->drags().dragRecord().camera.start.dollyPlaneNormal;
    // The pivot is 50 from the eye, 8.68 below and 49.24 behind it. Seen 80 degrees off the
    // vertical, the plane leans 10 degrees from the ground, so its normal's height is cos 10,
    // about 0.985.
    CHECK(n.y == Approx(std::cos(10 * 3.14159265358979 / 180)).epsilon(1e-4));
    CHECK(n.z > 0);
  }
  SECTION("an orbit keeps the ground plane whatever it is on") {
    f.cameraAt(0, 10, 100, {0, 0, 0});
    // The pivot is 2000 away and seen almost level, which would tilt a dolly's plane; kind 1
    // ignores it.
    f.begin(1, true, {0, 0, -2000});
    CHECK((f.view->drags().dragRecord().camera.start.dollyPlaneNormal == U_dvec3{0, 1, 0}));
  }
}

TEST_CASE("Camera drags set the view's camera from the press", "[design][drag]") {
  DragFixture f;
  SECTION("an orbit from pitch 70 stops at 80 and turns -216 a canvas height") {
    f.cameraAt(0, 70, 100, {0, 0, 0});
    f.begin(1, false);
    f.view->drags().orbitDrag(0, 0.25);
    CHECK(f.view->camera()->pitch() == 80);
    // The pitch returns to 70 here because each move is measured from the press and not from the
    // move before. A running sum would have started from 80.
    f.view->drags().orbitDrag(1, 0);
    CHECK(f.view->camera()->pitch() == Approx(70));
    CHECK(f.view->camera()->heading() == Approx(-216));
    // Back where the press was: the camera of the press again.
    f.view->drags().orbitDrag(0, 0);
    CHECK(f.view->camera()->heading() == Approx(0).margin(1e-9));
    CHECK(f.view->camera()->distance() == Approx(100).margin(1));
  }
  SECTION("an orbit about a pivot near the horizon logs it and turns about the target") {
    std::string logged;
    // The sink writes into a local string by reference, so it has to be taken out again below
    // before that string goes.
    U::setLogSink([&](const char* bytes, int count) { logged.append(bytes, size_t(count)); });
    f.cameraAt(0, 10, 100, {0, 0, 0});
    const double* e = f.view->frameEye();
    // The pivot is 5000 away and only 10 below the eye, about 0.11 degrees under the horizon.
    f.begin(1, true, {e[0], e[1] - 10, e[2] - 5000});
    f.view->drags().orbitDrag(0.05, 0);
    U::setLogSink(U_logSink());
    CHECK(logged.find("NEAR HORIZON!") != std::string::npos);
    // The turn is the usual one about the target: 0.05 of a canvas height times -216 is -10.8
    // degrees.
    CHECK(f.view->camera()->heading() == Approx(-10.8));
  }
  SECTION("a pan without a picked object moves the eye 100 a canvas height") {
    f.cameraAt(0, 30, 100, {0, 0, 0});
    const U_dvec3 before = f.eye();
    f.begin(3, false);
    const double local[2] = {400, 300};
    f.view->drags().panDrag(1, 0, local);
    CHECK((f.eye() - before).length() == Approx(100).epsilon(1e-6));
    // A sideways pan slides the eye level with the ground, so its height does not change.
    CHECK(f.eye().y == Approx(before.y));
  }
  SECTION("a dolly's plane hit 3000 from the pivot moves the target 1000") {
    f.cameraAt(0, 10, 100, {0, 0, 0});
    f.begin(2, true, {0, 0, 0});
    // Seen from 80 degrees off the vertical the dolly plane is tilted; the x
    // axis lies in it. The pointer over its point 3000 to the side.
    const Vey_viewDragRecord::Camera& r = f.view->drags().dragRecord().camera;
    // A normal without an x part means that the plane through the origin holds the whole x axis,
    // and so the point (3000, 0, 0).
    REQUIRE(r.start.dollyPlaneNormal.x == Approx(0).margin(1e-6));
    glm::dvec2 p;
    // The point is projected with the camera recorded at the press, since the drag turns the
    // pointer back into a ray with that same camera.
    REQUIRE(U_math::viewportPosFromPoint(p, r.start.fieldOfView, {800, 600}, r.start.startEye, r.start.startOrientation,
                                         {3000, 0, 0}) == 0);
    const double local[2] = {p.x, p.y};
    f.view->drags().dollyDrag(0, local);
    CHECK((f.view->camera()->target() - U_dvec3{0, 0, 0}).length() == Approx(1000).epsilon(1e-6));
    // The pointer is on the positive side and the target goes to the negative one; the 3000 is cut
    // to 1000.
    CHECK(f.view->camera()->target().x == Approx(-1000).epsilon(1e-6));
  }
}

TEST_CASE("The view's snapping step and surface clearance", "[design][drag]") {
  DragFixture f;
  CHECK(f.view->drags().positionSnapStep() == 0);
  f.setting(u"positionSnapToResolution", u"tenYards");
  // Ten yards of 0.9144 metres each.
  CHECK(f.view->drags().positionSnapStep() == 9.144);
  f.setting(u"positionSnapToResolution", u"rulerDistanceUnit");
  CHECK(f.view->drags().positionSnapStep() == 1);
  f.show.app.perUserSettings["useImperialDistancesByDefault"] = U_val(true);
  // The setting is still the ruler's unit; only the user's preference changed, and the step goes
  // from one metre to one foot.
  CHECK(f.view->drags().positionSnapStep() == 0.3048);
  // The known show's ground is flat at 0.
  CHECK(f.view->picking().isClearOfSurface(10, {0, 0.5, 0}, 2000));
  CHECK_FALSE(f.view->picking().isClearOfSurface(10, {0, 0.4, 0}, 2000));
  // With 3 as the first argument the answer is false even 10 above the ground, so height alone
  // does not decide.
  CHECK_FALSE(f.view->picking().isClearOfSurface(3, {0, 10, 0}, 2000));
}
