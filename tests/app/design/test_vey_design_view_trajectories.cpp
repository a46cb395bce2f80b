// The 3D view's flight paths on the known show: which effects get dots and
// in what colour, the dots' shape and size on the screen, the pick records
// of the paths on the screen, the burst heights the paths are drawn to,
// when a frame builds them again, the automatic framing's check, and the
// triangle set the scene gets.
#include <catch.hpp>

#include <cmath>
#include <map>
#include <memory>
#include <string>

#include "../views/known_show.h"
#include "app/design/vey_design_view.h"
#include "app/show/vey_represented_rows.h"
#include "app/show/vey_represented_views.h"
#include "app/show/vey_show.h"
#include "k/platform/k_platform_api.h"
#include "k/platform/k_platform_services.h"
#include "k/platform/k_render_context_3d_api.h"
#include "k/platform/k_renderer_api.h"
#include "render/definitions/vey_parse_cache.h"
#include "render/proxy/k_render_proxy.h"
#include "u/math/u_math.h"
#include "u/text/u_reader.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// Stride of the vertex array in floats. The tests read the position at 0 to 2, the dot parameters
// at 6 and 7 and the colour at 8 to 11, so the readers below must follow any change of the layout.
constexpr int kFloats = Vey_designTrajectories::kFloatsPerVertex;

// Reports the same 1001 by 600 pixels at 96 ppi that the tests send through onCanvasChanged. At
// 0.75 points per pixel that is 750.75 by 450 points, the range the screen checks use.
struct CanvasDouble : K_renderContext3dApi {
  int pixelSize(int32_t* w, int32_t* h) override {
    *w = 1001;
    *h = 600;
    return Ok;
  }
  double pixelsPerInch() override { return 96; }
  int setDrawParams(const DrawParams&) override { return Ok; }
  int paint(uint64_t) override { return Ok; }
};

// One dot as three vertices: its corners, dot parameters and colour.
struct Dot {
  // p[0] is the corner, p[1] lies from it along the camera's right and p[2] along its up; centre()
  // and across() depend on this order.
  U_dvec3 p[3];
  float uv[3][2];
  float colour[4];
  // The point the dot was made around (p0 + 0.3 e (right + up)).
  U_dvec3 centre() const {
    // The two edges already carry e times right and e times up, so the centre comes out without
    // knowing the camera or the dot's size.
    return {p[0].x + 0.3 * (p[1].x - p[0].x) + 0.3 * (p[2].x - p[0].x),
            p[0].y + 0.3 * (p[1].y - p[0].y) + 0.3 * (p[2].y - p[0].y),
            p[0].z + 0.3 * (p[1].z - p[0].z) + 0.3 * (p[2].z - p[0].z)};
  }
  // Length of the edge along the camera's right, in scene units. It becomes a size on the canvas
  // once multiplied by the points per unit at the dot's distance.
  double across() const { return (p[1] - p[0]).length(); }
};

// Cuts the flat vertex array into triangles, three strides at a time, and ignores a tail too short
// for a whole dot. The colour is read from the first of the three vertices.
std::vector<Dot> dotsOf(const std::vector<float>& v) {
  std::vector<Dot> out;
  for (size_t at = 0; at + 3 * kFloats <= v.size(); at += 3 * kFloats) {
    Dot d;
    for (int k = 0; k < 3; ++k) {
      const float* f = &v[at + size_t(k) * kFloats];
      d.p[k] = {f[0], f[1], f[2]};
      d.uv[k][0] = f[6], d.uv[k][1] = f[7];
      if (k == 0)
        for (int c = 0; c < 4; ++c) d.colour[c] = f[8 + c];
    }
    out.push_back(d);
  }
  return out;
}

// The show is declared first because the timeline takes the address of its log and the view is
// built on its app; members are destroyed in reverse order, so the show outlives both.
struct TrajectoryFixture {
  KnownShow show;
  RecordingTimeline timeline{&show.app.log};
  std::unique_ptr<Vey_designView> view;
  // What the platform's parse cache answers by effect description.
  std::map<std::u16string, std::u16string> parses = {{u"redPeony", u"{[piece_info {[height 50]}]}"},
                                                     {u"greenPeony", u"{[piece_info {[height 80]}]}"}};

  // The parse cache factory is set before the view is built, so the view gets this one whenever it
  // asks for its cache.
  TrajectoryFixture() {
    // The lambda holds the fixture and looks into parses at the time of the call, so a test can
    // replace an effect's height after construction, as long as it does so before the first frame.
    show.app.platform()->services().makeParseCache = [this](K_platformApi*) {
      return std::make_shared<Vey_parseCache>([this](const U_val& description, const U_val&) {
        // A description written as a parse map stands for that parse.
        const char16_t* text = description.getWcsPermissive();
        // Text that opens with a brace is read as the parse itself, which lets a test state a
        // parse in the description. Other text is looked up, and one that is not in the map, such
        // as "none", gives an undefined value, meaning no parse.
        if (text && text[0] == u'{') return U::read(text);
        auto it = parses.find(text ? text : u"");
        return it == parses.end() ? U_val() : U::read(it->second.c_str());
      });
    };
    view = std::make_unique<Vey_designView>(&show.app, show.show.get(), nullptr);
    view->setTimeline(&timeline);
    U_val data =
        U_val::newMap({S::rect.get(), U_val::newArray({U_val(1001), U_val(600)}), S::pixelsPerInch.get(), U_val(96.0)});
    // The view learns the canvas size from this event before any frame is drawn; the numbers must
    // agree with CanvasDouble.
    view->onCanvasChanged(U_val::newMap(S::eventData.get(), data));
    // Far from every event's flight.
    timeline.currentTimeMs_ = 20000;
  }
  void frame() {
    CanvasDouble canvas;
    view->renderFrame(&canvas);
  }
  // Replaces the selection instead of adding to it: select({2}) followed by select({3}) leaves sid
  // 3 alone selected.
  void select(std::initializer_list<int> sids) {
    show.store(Vey_tables::KindScript)->unselectAllRows();
    for (int sid : sids) show.store(Vey_tables::KindScript)->setSidSelected(sid, true);
  }
  // Drops an earlier row of the same name first, so that one row decides the value. The value goes
  // into the row's text unquoted, so true is read as a value and not as a string.
  void setting(const char16_t* name, const char16_t* value) {
    show.removePerShowSetting(U::internSymbol(name));
    std::u16string row = std::u16string(u"[{[settingName ") + name + u"] [settingValue " + value + u"]}]";
    show.addRows(Vey_tables::KindPerShowSettings, row.c_str());
  }
  // Decodes the vertices kept on the program's side, not the bytes of the render texture, so it
  // also works when no texture was made.
  std::vector<Dot> dots() { return dotsOf(view->trajectories().dots().vertices); }
  // Fetches the list anew on each call, since edits to the show can change it. FAIL ends the test,
  // so callers need not check for null; the return after it satisfies the compiler.
  const Vey_representedEvent* event(int sid) {
    const std::vector<Vey_representedEvent*>* events = nullptr;
    int generation = 0;
    REQUIRE(show.show->representedEvents(&events, &generation) == Ok);
    for (const Vey_representedEvent* e : *events)
      if (e->sid == sid) return e;
    FAIL("no event " << sid);
    return nullptr;
  }
  // Gives the place in the list of represented events, which is what the view's hover takes in
  // place of a sid; -1 when no event has the sid.
  int indexOf(int sid) {
    const std::vector<Vey_representedEvent*>* events = nullptr;
    int generation = 0;
    REQUIRE(show.show->representedEvents(&events, &generation) == Ok);
    for (size_t i = 0; i < events->size(); ++i)
      if ((*events)[i]->sid == sid) return int(i);
    return -1;
  }
};

// Compares each axis on its own, strictly below eps. The tolerance is needed because the dots'
// corners have been stored as floats.
bool near(const U_dvec3& a, const U_dvec3& b, double eps = 1e-3) {
  return std::fabs(a.x - b.x) < eps && std::fabs(a.y - b.y) < eps && std::fabs(a.z - b.z) < eps;
}

}  // namespace

// Catch runs the test case from the top for each innermost section, so every section starts with a
// fresh fixture and the changes of one never reach another.
TEST_CASE("Which effects get a flight path", "[design][trajectories]") {
  TrajectoryFixture f;

  SECTION("a show without events draws no path and keeps no pick record") {
    ShowFixture empty;
    empty.addRows(Vey_tables::KindPositions, u"[{[position P1] [coordinates [0 0 0]] [size 3]}]");
    RecordingTimeline timeline(&empty.app.log);
    Vey_designView view(&empty.app, empty.show.get(), nullptr);
    view.setTimeline(&timeline);
    U_val data =
        U_val::newMap({S::rect.get(), U_val::newArray({U_val(1001), U_val(600)}), S::pixelsPerInch.get(), U_val(96.0)});
    view.onCanvasChanged(U_val::newMap(S::eventData.get(), data));
    CanvasDouble canvas;
    view.renderFrame(&canvas);
    // The build counts even though it yields nothing, so a later frame with no change has a
    // finished state to compare with.
    CHECK(view.trajectories().buildCount() == 1);
    CHECK_FALSE(view.trajectories().dots().renderTexture_);
    CHECK(view.trajectories().dots().vertices.empty());
    CHECK(view.trajectories().picks().empty());
    CHECK(
        U_val::access(U_val(), view.renderScene(), U_val(S::triangle3ds.get()), U_val(S::trajectory.get())).length() ==
        0);
  }
  SECTION("nothing selected, hovered or flying: no path") {
    f.frame();
    CHECK_FALSE(f.view->trajectories().dots().renderTexture_);
    CHECK(f.view->trajectories().picks().empty());
  }
  SECTION("one selected effect far from the time shows its whole path in white") {
    f.select({2});
    f.frame();
    const std::vector<Dot> dots = f.dots();
    // Steps 0 to 27 give 28 path dots and step 29 gives the burst dot, 29 in all. Step 28, at
    // 48.28 m of the 50 m, is the one left out.
    REQUIRE(dots.size() == 29);
    REQUIRE(f.view->trajectories().dots().renderTexture_);
    // 29 dots of 3 vertices with 12 floats of 4 bytes each: 29 * 3 * 12 * 4 = 4176 bytes.
    CHECK(f.view->trajectories().dots().renderTexture_->data_.size() == 4176);
    CHECK(f.view->trajectories().dots().renderTexture_->name_ ==
          std::u16string(u"Vey_designView::Trajectories::renderTexture_"));
    for (const Dot& d : dots)
      for (float c : d.colour) CHECK(c == 1.0f);
    // From P2 up to the burst 50 m above it, in 29 steps with the one
    // below the top left out.
    CHECK(near(dots.front().centre(), {20, 0, 0}));
    CHECK(near(dots[27].centre(), {20, 50.0 * 27 / 29, 0}));
    CHECK(near(dots.back().centre(), {20, 50, 0}));
    // The burst dot (kind 2) is the disc, the others the ring.
    CHECK((dots.back().uv[0][0] == 1 && dots.back().uv[0][1] == 0));
    // Both kinds share the corners (1, 1) and (0, 0) and differ in the first one, so each takes
    // its own half of the texture square, cut along that diagonal. Swapping the first corner swaps
    // ring and disc.
    for (size_t i = 0; i + 1 < dots.size(); ++i) CHECK((dots[i].uv[0][0] == 0 && dots[i].uv[0][1] == 1));
    for (const Dot& d : dots) {
      CHECK((d.uv[1][0] == 1 && d.uv[1][1] == 1));
      CHECK((d.uv[2][0] == 0 && d.uv[2][1] == 0));
    }
    // The path's pick record: both ends on the screen.
    REQUIRE(f.view->trajectories().picks().size() == 1);
    const Vey_trajectoryPickRecord& r = f.view->trajectories().picks()[0];
    CHECK(r.sid == 2);
    CHECK(r.selected);
    CHECK(r.valid == 1);
    CHECK(near({r.launchPoint[0], r.launchPoint[1], r.launchPoint[2]}, {20, 0, 0}));
    CHECK(near({r.topPoint[0], r.topPoint[1], r.topPoint[2]}, {20, 50, 0}));
    // The distances are measured from the eye of the frame just drawn, so they hold for the
    // picture the records belong to.
    const U_dvec3 eye{f.view->frameEye()[0], f.view->frameEye()[1], f.view->frameEye()[2]};
    CHECK(r.launchDistance == Approx((eye - U_dvec3{20, 0, 0}).length()));
    CHECK(r.topDistance == Approx((eye - U_dvec3{20, 50, 0}).length()));
    // In points of the canvas (1001 x 600 pixels at 96 ppi).
    for (const double* s : {r.launchScreen, r.topScreen}) {
      CHECK(s[0] >= 0);
      CHECK(s[0] <= 1001 * 0.75);
      CHECK(s[1] >= 0);
      CHECK(s[1] <= 600 * 0.75);
    }
    // The top stands above the launch point in the picture.
    CHECK(r.topScreen[1] < r.launchScreen[1]);
    CHECK(f.view->trajectories().picks().capacity() >= 100);

    SECTION("the scene gets the dots as one triangle set") {
      U_val list =
          U_val::access(U_val(), f.view->renderScene(), U_val(S::triangle3ds.get()), U_val(S::trajectory.get()));
      REQUIRE(list.length() == 1);
      U_map* entry = list[0].getMapZ();
      // The scene must refer to the very texture the dots own, so the pointers are compared and
      // not the contents.
      CHECK(entry->valAtKey(S::vertexBuffer.get()).getSharedPtrZ<RenderBufferProxy>() ==
            f.view->trajectories().dots().renderTexture_);
      CHECK(entry->valAtKey(S::drawFlags.get()).getIntZ() == 2113);
      REQUIRE_FALSE(f.view->shapeTextureProxies().empty());
      CHECK(entry->valAtKey(S::textureDiffuse.get()).getSharedPtrZ<RenderTexture2dProxy>() ==
            f.view->shapeTextureProxies()[0]);
      // The set's own colour stays at ones; white or red is carried by the vertices.
      U_val colour = entry->valAtKey(S::color.get());
      for (int c = 0; c < 4; ++c) CHECK(colour[c].doublePermissiveZ() == 1.0);
    }
  }
  SECTION("unselected effects show only while in flight, in red") {
    // At 2.5 s the effects of 1 s and 2 s fly (3 s each without a
    // duration); the one of 3 s has not left yet.
    f.timeline.currentTimeMs_ = 2500;
    f.frame();
    const std::vector<Dot> dots = f.dots();
    // Two paths of 29 dots, one after the other in the order of the events, so dots[29] is where
    // the second path starts.
    REQUIRE(dots.size() == 2 * 29);
    for (const Dot& d : dots) {
      CHECK(d.colour[0] == 1.0f);
      CHECK(d.colour[1] == Approx(24 / 255.0));
      CHECK(d.colour[2] == Approx(24 / 255.0));
      CHECK(d.colour[3] == 1.0f);
    }
    CHECK(near(dots.front().centre(), {0, 0, 0}));
    CHECK(near(dots[29].centre(), {20, 0, 0}));
    REQUIRE(f.view->trajectories().picks().size() == 2);
    CHECK(f.view->trajectories().picks()[0].sid == 1);
    CHECK(f.view->trajectories().picks()[1].sid == 2);
    CHECK_FALSE(f.view->trajectories().picks()[0].selected);

    // The time is still 2.5 s from the enclosing section, so both effects are in flight and the
    // setting alone takes their dots away.
    SECTION("with hideTrajectoryDots they are not drawn, but still picked") {
      f.setting(u"hideTrajectoryDots", u"true");
      f.frame();
      CHECK(f.dots().empty());
      CHECK_FALSE(f.view->trajectories().dots().renderTexture_);
      CHECK(f.view->trajectories().picks().size() == 2);
    }
    SECTION("a selected one still shows with hideTrajectoryDots") {
      f.setting(u"hideTrajectoryDots", u"true");
      // sid 3 leaves at 3 s and is not flying yet at 2.5 s. Its 29 dots come from the selection,
      // while those of sids 1 and 2, which do fly, stay hidden.
      f.select({3});
      f.frame();
      CHECK(f.dots().size() == 29);
      CHECK(near(f.dots().front().centre(), {40, 0, 0}));
    }
  }
  SECTION("an effect after its flight is gone again") {
    // sid 1 flies from 1 s to 4 s: at 4 s still, at 4.001 s no more.
    f.timeline.currentTimeMs_ = 4000;
    f.frame();
    bool one = false;
    for (const Vey_trajectoryPickRecord& r : f.view->trajectories().picks()) one = one || r.sid == 1;
    // The end of the flight is included: 1000 + 3000 = 4000 ms still gives a record.
    CHECK(one);
    f.timeline.currentTimeMs_ = 5001;
    f.frame();
    // Effects that left later, such as sids 3 and 4 at 3 s, can still have records here, so the
    // test looks for sid 1 and does not expect an empty list.
    for (const Vey_trajectoryPickRecord& r : f.view->trajectories().picks()) CHECK(r.sid != 1);
  }
}

TEST_CASE("What hides every flight path", "[design][trajectories]") {
  TrajectoryFixture f;
  // Selected effects show their paths at any time, so an empty result in the sections below comes
  // from what the section does and not from the time.
  f.select({1, 2, 3});
  f.frame();
  REQUIRE(f.dots().size() == 3 * 29);

  SECTION("playing, unless the paths replace the effects") {
    f.show.app.playing = true;
    f.timeline.currentTimeMs_ = 20001;
    f.frame();
    CHECK(f.dots().empty());
    // The pick records go as well, unlike with hideTrajectoryDots, which keeps them.
    CHECK(f.view->trajectories().picks().empty());
    CHECK(U_val::access(U_val(), f.view->renderScene(), U_val(S::triangle3ds.get()), U_val(S::trajectory.get()))
              .length() == 0);
    // Playing stays on; this flag by itself brings the paths back.
    f.show.app.trajectoriesInsteadOfEffects = true;
    f.frame();
    CHECK(f.dots().size() == 3 * 29);
  }
  SECTION("the pointer over the statistics box, until it leaves") {
    f.view->setStatisticsBoxPosition(600, 400);
    f.view->setLastPointerPosition(700, 420);
    f.frame();
    CHECK(f.dots().empty());
    f.view->setLastPointerPosition(100, 100);
    f.frame();
    CHECK(f.dots().size() == 3 * 29);
  }
  SECTION("the timeline's cursor dragged") {
    f.timeline.interactionMode_ = 1;
    f.frame();
    CHECK(f.dots().empty());
    f.timeline.interactionMode_ = 0;
    f.frame();
    CHECK(f.dots().size() == 3 * 29);
  }
}

TEST_CASE("Hovered effects get larger dots", "[design][trajectories]") {
  TrajectoryFixture f;
  SECTION("the show's hovered event") {
    RecordingDesignWindow* window = f.show.app.designWindow();
    REQUIRE(window != nullptr);
    Vey_hoverResult hovered;
    hovered.sid = 3;
    // The hover is set on the design window's timeline, not on the fixture's. updateHoveredItem
    // follows each change of the pointer so that the show has the new hover before the frame is
    // drawn.
    window->timeline_.hovered = &hovered;
    REQUIRE(f.show.show->updateHoveredItem() == Ok);
    f.frame();
    const std::vector<Dot> dots = f.dots();
    REQUIRE(dots.size() == 29);
    CHECK(near(dots.front().centre(), {40, 0, 0}));
    // Red, 1.5 times the size an unselected path dot would have.
    CHECK(dots.front().colour[1] == Approx(24 / 255.0));
    window->timeline_.hovered = nullptr;
    REQUIRE(f.show.show->updateHoveredItem() == Ok);
    f.frame();
    CHECK(f.dots().empty());
  }
  SECTION("the hovered time makes every event at it hot") {
    RecordingDesignWindow* window = f.show.app.designWindow();
    Vey_hoverResult moment;
    // No sid is set this time, just the moment, so the events are matched by their time.
    moment.timeMs = 3000;
    window->timeline_.hovered = &moment;
    REQUIRE(f.show.show->updateHoveredItem() == Ok);
    f.frame();
    // sids 3 and 4 are at 3 s.
    CHECK(f.dots().size() == 2 * 29);
    REQUIRE(f.view->trajectories().picks().size() == 2);
    CHECK(f.view->trajectories().picks()[0].sid == 3);
    CHECK(f.view->trajectories().picks()[1].sid == 4);
  }
  SECTION("the view's own hovered event") {
    // An index into the list of events is passed, hence indexOf; the record that comes back is
    // checked by sid.
    f.view->hover().setHoveredEvent(f.indexOf(5));
    f.frame();
    REQUIRE(f.dots().size() == 29);
    REQUIRE(f.view->trajectories().picks().size() == 1);
    CHECK(f.view->trajectories().picks()[0].sid == 5);
  }
}

TEST_CASE("A flight path's dot is 3 to 12 points across", "[design][trajectories]") {
  // A camera at the origin looking down -z, 600 pixels high at 96 ppi:
  // 519.6 / D pixels per unit at distance D, so four units cover
  // 1558.8 / D points.
  Vey_designTrajectories::Camera camera;
  camera.eye = {0, 0, 0};
  camera.right = {1, 0, 0};
  camera.up = {0, 1, 0};
  camera.viewportHeight = 600;
  camera.pixelsPerInch = 96;
  camera.fieldOfView = 60;
  const float white[4] = {1, 1, 1, 1};
  const int path = Vey_designTrajectories::kPathDot, burst = Vey_designTrajectories::kBurstDot;
  struct Case {
    double distance;
    int kind;
    bool hot, selected;
    // Four units at 300 are 1558.8 / 300 = 5.196 points; at 100 they would be 15.6 and are held to
    // 12, at 1000 they would be 1.56 and are raised to 3. The factors come after these limits: a
    // burst dot at 300 is 5.196 * 2.5 = 12.99 points, more than 12.
    double points;  // across, on the canvas
  };
  // clang-format off
  const Case cases[] = {
      {100, path, false, true, 12},             // near: kept at 12
      {1000, path, false, true, 3},             // far: kept at 3
      {300, path, false, true, 5.196},          // between: four units
      {300, path, false, false, 5.196 * 0.6},   // the way there, unselected
      {300, burst, false, true, 5.196 * 2.5},
      {300, burst, false, false, 5.196 * 2.5},
      {300, path, true, true, 5.196 * 1.25},
      {300, path, true, false, 5.196 * 1.5 * 0.6},
      {300, burst, true, false, 5.196 * 1.25 * 2.5},
  };
  // clang-format on
  for (const Case& c : cases) {
    CAPTURE(c.distance);
    CAPTURE(c.kind);
    CAPTURE(c.hot);
    CAPTURE(c.selected);
    std::vector<float> vertices;
    const U_dvec3 point{0, 0, -c.distance};
    // addDot appends to the vector it is given, so each case starts with an empty one.
    Vey_designTrajectories::addDot(vertices, camera, point, white, 1, c.kind, c.hot, c.selected);
    const std::vector<Dot> dots = dotsOf(vertices);
    REQUIRE(dots.size() == 1);
    // The picture's 600 pixels cover 2 * distance * tan(30 degrees) units in height, and 72 / 96
    // turns pixels into points. At 300 this gives 1.299 points per unit.
    const double pointsPerUnit = 600 / (2 * c.distance * std::tan(M_PI / 6)) * 72 / 96;
    CHECK(dots[0].across() * pointsPerUnit == Approx(c.points).epsilon(1e-3));
    // The dot must lie around the point, not start at it; an offset that did not grow with the
    // dot's size would fail for some of the cases.
    CHECK(near(dots[0].centre(), point, 1e-4));
    // p1 along the camera's right, p2 along its up.
    CHECK(dots[0].p[1].y == Approx(dots[0].p[0].y));
    CHECK(dots[0].p[2].x == Approx(dots[0].p[0].x));
    CHECK(dots[0].p[2].y > dots[0].p[0].y);
    // The kind can be told from the first corner alone: (0, 1) for a path dot, (1, 0) for a burst
    // dot.
    const float u0 = c.kind == path ? 0 : 1, v0 = c.kind == path ? 1 : 0;
    CHECK((dots[0].uv[0][0] == u0 && dots[0].uv[0][1] == v0));
  }
  SECTION("behind the camera the dot has no size worth drawing") {
    std::vector<float> vertices;
    // The camera looks down -z, so z = 100 is behind it. The dot still adds its three vertices,
    // which keeps the array in whole triangles, but they nearly coincide and must hold no infinity
    // or NaN.
    Vey_designTrajectories::addDot(vertices, camera, {0, 0, 100}, white, 1, path, false, true);
    REQUIRE(dotsOf(vertices).size() == 1);
    CHECK(dotsOf(vertices)[0].across() < 1e-3);
    for (float v : vertices) CHECK(std::isfinite(v));
  }
}

TEST_CASE("An effect's burst height", "[design][trajectories]") {
  TrajectoryFixture f;
  // The category is decided before the height: "other" gives 0 in spite of its height of 40, and
  // the floor of 3 does not lift it. A height that is missing or not a number falls back to 100,
  // just as a missing parse does.
  struct Case {
    const char16_t* parse;  // the parse the description gives; "none": no parse
    double height;
  };
  // clang-format off
  const Case cases[] = {
      {u"{[piece_info {[height 50]}]}", 50},
      {u"{[piece_info {[height 2]}]}", 3},                                // never below 3
      {u"{[piece_info {[piece_category other] [height 40]}]}", 0},       // not flying
      {u"{[piece_info {[piece_category shell]}]}", 100},                 // no height given
      {u"{[piece_info {[piece_category cake] [height 12]}]}", 12},
      {u"{[piece_info {[height \"high\"]}]}", 100},
      {u"none", 100},
  };
  // clang-format on
  for (const Case& c : cases) {
    CAPTURE(c.height);
    // Works on a copy, so the new description does not change the show's own event.
    Vey_representedEvent e = *f.event(2);
    e.effectDescription = U::internSymbol(c.parse);
    CHECK(f.view->trajectories().burstHeight(e) == Approx(c.height));
  }
}

TEST_CASE("Flight paths are built again only when what they show changed", "[design][trajectories]") {
  TrajectoryFixture f;
  f.select({2});
  f.frame();
  // The count is taken after the first frame, and the next frame, with nothing changed, must leave
  // it alone. Each section then makes one change and expects exactly one more build.
  const int builds = f.view->trajectories().buildCount();
  f.frame();
  CHECK(f.view->trajectories().buildCount() == builds);
  REQUIRE(f.view->trajectories().picks().size() == 1);

  SECTION("a new time") {
    f.timeline.currentTimeMs_ = 2500;
    f.frame();
    CHECK(f.view->trajectories().buildCount() == builds + 1);
    CHECK(f.view->trajectories().timeMs() == 2500);
  }
  SECTION("a timeline drag that dropped them") {
    // Neither time, selection nor camera changes here, so the invalidation alone has to cause the
    // build.
    f.view->invalidateTimeOverlays();
    f.frame();
    CHECK(f.view->trajectories().buildCount() == builds + 1);
  }
  SECTION("a new selection, though the events stay as many") {
    // One effect is selected before and after, so comparing counts would miss the change; it has
    // to be noticed which effect is selected.
    f.select({3});
    f.frame();
    CHECK(f.view->trajectories().buildCount() == builds + 1);
    REQUIRE(f.view->trajectories().picks().size() == 1);
    CHECK(f.view->trajectories().picks()[0].sid == 3);
  }
  SECTION("the camera moved") {
    // The dots' size and direction and the records' screen positions all depend on the camera, so
    // old paths would no longer fit the picture.
    f.view->designCamera().cameraCommand(U::internSymbol(u":top"), nullptr);
    f.frame();
    CHECK(f.view->trajectories().buildCount() == builds + 1);
  }
  SECTION("hideTrajectoryDots set") {
    // sid 2 is selected and keeps its dots under this setting; the build is still due because the
    // setting is part of what the paths depend on.
    f.setting(u"hideTrajectoryDots", u"true");
    f.frame();
    CHECK(f.view->trajectories().buildCount() == builds + 1);
  }
}

TEST_CASE("Pick records only for paths that start on the screen", "[design][trajectories]") {
  TrajectoryFixture f;
  // P4 just right of the picture seen from above, its 80 m effect aimed
  // back over the site: the launch point is off the picture, the top in it.
  f.show.addRows(Vey_tables::KindPositions, u"[{[position P4] [coordinates [130 0 0]] [size 3]}]");
  f.show.addRowsNamingParts(Vey_tables::KindScript,
                            u"[{[actionTime 9000] [position P4] [partNumber \"100G\"] [pan -90] [tilt 80]}]");
  f.show.store(Vey_tables::KindPositions)->unselectAllRows();
  const std::vector<Vey_representedEvent*>* events = nullptr;
  int generation = 0;
  REQUIRE(f.show.show->representedEvents(&events, &generation) == Ok);
  // The new row's sid is not known in advance, so the event is found by its launch point at x =
  // 130. positionSid is tested first to pass over events without a position.
  int sid = -1;
  for (const Vey_representedEvent* e : *events)
    if (e->positionSid >= 0 && e->positionPoint.x == 130) sid = e->sid;
  REQUIRE(sid >= 0);
  f.select({2, sid});
  f.view->designCamera().cameraCommand(U::internSymbol(u":top"), nullptr);
  f.frame();
  f.frame();
  // Both paths are drawn.
  REQUIRE(f.dots().size() == 2 * 29);
  const std::vector<Dot> dots = f.dots();
  // The last dot is the burst of the last path. This relies on the new effect coming after sid 2
  // in the list of events.
  const U_dvec3 top = dots.back().centre();
  const U_dvec3 eye{f.view->frameEye()[0], f.view->frameEye()[1], f.view->frameEye()[2]};
  const U_fori ori{f.view->frameOrientation()[0], f.view->frameOrientation()[1], f.view->frameOrientation()[2],
                   f.view->frameOrientation()[3]};
  // Pick records are in points, so the viewport is given in points too: 750.75 by 450.
  const glm::dvec2 viewport(1001 * 0.75, 600 * 0.75);
  glm::dvec2 at;
  // The case holds: the launch point off the picture, the top in it.
  REQUIRE(U_math::viewportPosFromPoint(at, f.view->camera()->fieldOfView(), viewport, eye, ori, {130, 0, 0}) == Ok);
  REQUIRE(at.x > viewport.x);
  REQUIRE(U_math::viewportPosFromPoint(at, f.view->camera()->fieldOfView(), viewport, eye, ori, top) == Ok);
  REQUIRE((at.x >= 0 && at.x <= viewport.x && at.y >= 0 && at.y <= viewport.y));
  // Two paths are drawn but one record is kept: a top in the picture is not enough when the launch
  // point is outside it.
  REQUIRE(f.view->trajectories().picks().size() == 1);
  CHECK(f.view->trajectories().picks()[0].sid == 2);
}

TEST_CASE("The automatic framing learns which new tops are in the picture", "[design][trajectories]") {
  TrajectoryFixture f;
  f.select({2});
  // Maps each new sid to true while its top has yet to be seen; the check turns the entry to
  // false.
  U_val sids = U::read(u"{[2 true]}");
  SECTION("a top in the picture is seen") {
    f.view->designCamera().cameraCommand(U::internSymbol(u":top"), nullptr);
    f.frame();
    f.view->designCamera().scheduleAutoFrame(sids.getMapZ());
    // One millisecond more makes the next frame build the paths again, and the pending tops are
    // checked with that build.
    f.timeline.currentTimeMs_ = 20001;
    f.frame();
    REQUIRE(f.view->designCamera().autoFramePending());
    CHECK(f.view->designCamera().autoFramePendingSids().getMapZ()->valAtKey(U_val(2)).isFalseOrUndefined());
    // Together with the line above, this tells an entry set to false from one that was removed,
    // which would be undefined.
    CHECK(f.view->designCamera().autoFramePendingSids().getMapZ()->valAtKey(U_val(2)).isBool());
    CHECK(f.view->designCamera().autoFrameLimit() == 0);
    CHECK(f.show.app.tickTimerArms == 0);
  }
  SECTION("a top above the picture asks for more steps") {
    // From low down and near, 400 m up is far above the top edge.
    f.parses[u"redPeony"] = u"{[piece_info {[height 400]}]}";
    f.view->designCamera().cameraCommand(U::internSymbol(u":initial"), nullptr);
    f.frame();
    f.view->designCamera().scheduleAutoFrame(sids.getMapZ());
    f.timeline.currentTimeMs_ = 20001;
    f.frame();
    CHECK(f.view->designCamera().autoFramePendingSids().getMapZ()->valAtKey(U_val(2)).isTruthy());
    // The limit lies one above the steps already taken, so the framing may take another step; it
    // stays at 0 when the top was seen at once.
    CHECK(f.view->designCamera().autoFrameLimit() == f.view->designCamera().autoFrameCount() + 1);
    CHECK(f.show.app.tickTimerArms >= 1);
  }
}

TEST_CASE("Framing the same new tops again and again keeps the camera's distance", "[design][trajectories]") {
  TrajectoryFixture f;
  f.select({2});
  U_val sids = U::read(u"{[2 true]}");
  // The clock is set by hand, so the framing moves at the same pace in every run.
  KeysPlatform* platform = f.show.app.keysPlatform();
  platform->clock = 100;
  // One add: the new rows drawn in a frame of their own, then frames and
  // ticks, as the running program takes turns, until the framing ends.
  auto frameTheNewEffects = [&] {
    // The new time makes this frame build the paths before the framing is scheduled.
    ++f.timeline.currentTimeMs_;
    f.frame();
    f.view->designCamera().scheduleAutoFrame(sids.getMapZ());
    // Frames and steps alternate because a step can move the camera and the next frame then checks
    // the tops from there. The cap of 400 turns, 12.4 on the clock, ends a framing that never
    // settles, and the REQUIRE after the loop reports it.
    for (int ticks = 0; f.view->designCamera().autoFramePending() && ticks < 400; ++ticks) {
      f.frame();
      platform->clock += 0.031;
      bool keepTicking = false;
      f.view->designCamera().autoFrameStep(&keepTicking);
    }
    REQUIRE_FALSE(f.view->designCamera().autoFramePending());
    return f.view->camera()->distance();
  };
  SECTION("tops cut off at first: the first framing backs off, the next ones stay") {
    // From low down and near, 400 m up is far above the top edge.
    f.parses[u"redPeony"] = u"{[piece_info {[height 400]}]}";
    f.view->designCamera().cameraCommand(U::internSymbol(u":initial"), nullptr);
    const double first = frameTheNewEffects();
    CHECK(first > 120);
    for (int add = 2; add <= 10; ++add) {
      INFO("add " << add);
      const double distance = frameTheNewEffects();
      // Each distance is compared with the first one, not with the one before, so small drifts add
      // up and show: 5 percent per add passes at the second add and fails at the third, at 1.1025
      // times the first.
      CHECK(std::fabs(distance - first) <= 0.1 * first);
    }
  }
  SECTION("tops in the picture from the start: the camera does not move") {
    f.view->designCamera().cameraCommand(U::internSymbol(u":top"), nullptr);
    const double before = f.view->camera()->distance();
    // Exact equality is meant: with the tops already in view no step may touch the camera, not
    // even by a rounding error.
    for (int add = 1; add <= 10; ++add) CHECK(frameTheNewEffects() == before);
  }
}
