// The racks table's window shows the site layout map above the table: the
// known show's rack 1 at P1 in its caliber colours, dragged right with the
// real pointer (xdotool) by 1 m at scale 0.8 (96 points, 128 pixels at 96
// dots per inch). Its layout row's x grows by 1.0 (within the snap), the
// screenshot shows the body moved, and one undo puts it back; a notch of
// the wheel zooms about the pointer. The screenshots are kept as
// test-output/site_layout_window.png and test-output/site_layout_drag.png
// in the build folder. A second case turns "Edit pins" on with a real click on
// the map's toggle: grey wires then run from the rack's tubes 0 and 1 down to
// pins 1 and 2 of rail 1 in the rail panel (test-output/site_layout_wires.png).
// A third stands the map's two scroll bars along its right and bottom edges
// (test-output/site_layout_scroll_bars.png): their arrows, the wheel over
// them and a dragged thumb move the view, and their thumbs follow a pan on
// the canvas and a zoom of the wheel.
#include <catch.hpp>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "app/layout/vey_layout_gui.h"
#include "app/layout/vey_layout_rails.h"
#include "app/layout/vey_layout_view_state.h"
#include "app/session/vey_edit_session.h"
#include "k/dom/k_dom_api.h"
#include "k/dom/k_dom_renderer_api.h"
#include "k/dom/k_scroll_bar.h"
#include "k/win32/display/display_test_support.h"
#include "k/win32/k_win32_gdi_window.h"
#include "session/real_show_fixture.h"
#include "u/array/u_array.h"
#include "u/value/u_symbols.h"

namespace fs = std::filesystem;

namespace {

// A show of real sessions whose layout session has the real map.
struct LayoutShow {
  U_evaluator evaluator;
  RealSessionsApp app;
  std::unique_ptr<Vey_show> show;
  explicit LayoutShow(K_platformApi* platform) {
    app.platformInUse = platform;
    app.makeLayoutGui = [this](int32_t id) -> Vey_layoutGui* { return new Vey_siteLayoutGui(id, &app); };
    app.makeLayoutViewState = []() -> Vey_layoutViewState* { return new Vey_siteLayoutViewState(); };
    installPlatformScriptFunctions(&evaluator, app.platform());
    app.evaluator_ = &evaluator;
    show = std::make_unique<Vey_show>(&app, 0, 0, nullptr);
  }
  ~LayoutShow() {
    show.reset();
    app.evaluator_ = nullptr;
  }
  Vey_editSession* session(int kind) { return static_cast<Vey_editSession*>(show->tables().session(kind)); }
  void add(int kind, const char16_t* rows) {
    U_val read = U::read(rows);
    REQUIRE(read.isArray());
    REQUIRE(session(kind)->addRows(read.getArrayZ(), false) == Ok);
    session(kind)->table()->rowStore()->unselectAllRows();
  }
  double rackX() {
    U_map* row = session(Vey_tables::KindLayout)->table()->rowStore()->rows()->mapAtIndexZ(0);
    double x = 0;
    row->valAtKey(S::coordinates.get())[U_val(0)].doublePermissive(&x);
    return x;
  }
};

// Pixels of about the colour in the box (screen pixels).
int countNear(const Screenshot& shot, uint32_t rgb, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) n += nearColour(shot.at(x, y), rgb, 2);
  return n;
}

}  // namespace

TEST_CASE("The racks window shows the layout map, and a rack is dragged on it", "[layout][display]") {
  requireDisplay();
  DisplayPlatform platform;
  LayoutShow f(&platform);
  f.add(Vey_tables::KindPositions, u"[{[position P1] [coordinates [0 0 0]] [size 3]}]");
  f.add(Vey_tables::KindParts,
        u"[{[partNumber RACK10] [description \"10-tube 75mm rack\"] [partType rack] [numTubes 10] [size 75000]}]");
  f.add(Vey_tables::KindLayout,
        u"[{[rack 1] [position P1] [partNumber RACK10] [coordinates [0.5 0 0.5]] [rackAngle [0 0 0]]}]");
  Vey_editSession* s = f.session(Vey_tables::KindLayout);
  REQUIRE(s->layoutGui() != nullptr);
  REQUIRE(s->setLayoutPositionFilter(U::internSymbol(u"P1")) == Ok);

  auto* window = dynamic_cast<K_win32GdiWindow*>(s->window());
  REQUIRE(window != nullptr);
  REQUIRE(window->setClientRect({1000, 800}) == 0);
  REQUIRE(window->setVisible(true) == Ok);
  window->invalidateWindow();
  REQUIRE(
      platform.waitFor([&] { return window->renderedCount() > 0 && s->layoutCanvas().layoutCanvasNode() != nullptr; }));
  window->invalidateWindow();
  const int32_t rendered = window->renderedCount();
  REQUIRE(platform.waitFor([&] { return window->renderedCount() > rendered; }));
  platform.settle();

  // Where the rack's body lies on the screen: the canvas's box, the view's
  // centre at its middle, 96 pixels a metre.
  glm::dvec2 boxAt(0, 0), boxSize(0, 0);
  REQUIRE(nodeBorderBoxRect(s->layoutCanvas().layoutCanvasNode(), &boxAt, &boxSize, 1) == Ok);
  auto* state = dynamic_cast<Vey_siteLayoutViewState*>(s->layoutViewState());
  REQUIRE(state != nullptr);
  CHECK(state->pixelsPerMetre() == Approx(96));
  const glm::dvec2 origin = static_cast<K_win32WindowApi*>(window)->clientToScreen({0, 0});
  // The document counts in points.
  K_domRendererApi* renderer = window;
  const double pixelsPerPoint = renderer->pixelsPerInch() / 72;
  auto screenOf = [&](double wx, double wy) {
    const Vey_siteLayoutGui::Point p = Vey_siteLayoutGui::canvasOf({wx, wy}, *state);
    return glm::dvec2(origin.x + (boxAt.x + p.x) * pixelsPerPoint, origin.y + (boxAt.y + p.y) * pixelsPerPoint);
  };
  fs::create_directories("test-output");
  Screenshot before = screenshot("site_layout_window");
  REQUIRE(before.width > 0);
  fs::copy_file(before.path, "test-output/site_layout_window.png", fs::copy_options::overwrite_existing);
  // The body's colour beside its first tube, where no tube is drawn.
  const glm::dvec2 corner = screenOf(0.5 - 0.055, 0.5 - 0.62);
  const long fill = before.at(int(corner.x), int(corner.y));
  const long ground = before.at(int(screenOf(1.5, 0).x), int(screenOf(1.5, 0).y));
  REQUIRE(fill >= 0);
  REQUIRE(fill != ground);
  // The body, 0.125 by 1.25 m about its centre.
  auto bodyPixels = [&](const Screenshot& shot, double cx) {
    const glm::dvec2 a = screenOf(cx - 0.06, 0.5 - 0.6), b = screenOf(cx + 0.06, 0.5 + 0.6);
    return countNear(shot, uint32_t(fill), int(a.x), int(a.y), int(b.x), int(b.y));
  };
  INFO("window at " << origin.x << "," << origin.y << "; canvas " << boxAt.x << "," << boxAt.y << " " << boxSize.x
                    << "x" << boxSize.y);
  CHECK(bodyPixels(before, 0.5) >= 40);
  CHECK(bodyPixels(before, 1.5) == 0);

  // The drag, grabbing the body beside its first tube.
  const glm::dvec2 grab = corner;
  const int metre = int(std::lround(96 * pixelsPerPoint));
  const int steps = s->table()->rowStore()->numUndoSteps();
  REQUIRE(moveOnScreen(int(grab.x), int(grab.y)) == 0);
  platform.settle();
  REQUIRE(command("xdotool mousedown 1") == 0);
  platform.settle();
  for (int dx : {4, metre / 4, metre / 2, 3 * metre / 4, metre}) {
    REQUIRE(moveOnScreen(int(grab.x) + dx, int(grab.y)) == 0);
    platform.settle();
  }
  REQUIRE(command("xdotool mouseup 1") == 0);
  platform.settle();
  window->invalidateWindow();
  const int32_t afterDrag = window->renderedCount();
  REQUIRE(platform.waitFor([&] { return window->renderedCount() > afterDrag; }));
  platform.settle();

  CHECK(f.rackX() == Approx(1.5).margin(0.06));
  CHECK(s->table()->rowStore()->numUndoSteps() == steps + 1);
  // Unselected again, the body shows its own colours.
  s->table()->rowStore()->unselectAllRows();
  s->redrawDocument();
  window->invalidateWindow();
  const int32_t unselected = window->renderedCount();
  REQUIRE(platform.waitFor([&] { return window->renderedCount() > unselected; }));
  platform.settle();
  Screenshot moved = screenshot("site_layout_drag");
  REQUIRE(moved.width > 0);
  fs::copy_file(moved.path, "test-output/site_layout_drag.png", fs::copy_options::overwrite_existing);
  CHECK(bodyPixels(moved, 1.5) >= 40);
  CHECK(bodyPixels(moved, 0.5) == 0);

  // One undo puts it back.
  REQUIRE(s->table()->undo() == Ok);
  CHECK(f.rackX() == Approx(0.5));

  // One notch of the wheel zooms by 1.1 about the pointer: the world point
  // under it stays.
  const glm::dvec2 at = screenOf(2, 1);
  REQUIRE(moveOnScreen(int(at.x), int(at.y)) == 0);
  platform.settle();
  auto worldUnderPointer = [&] {
    const double x = (at.x - origin.x) / pixelsPerPoint - boxAt.x, y = (at.y - origin.y) / pixelsPerPoint - boxAt.y;
    return Vey_siteLayoutGui::worldOf({x, y}, *state);
  };
  const Vey_siteLayoutGui::Point under = worldUnderPointer();
  const double scale = state->scale_;
  REQUIRE(command("xdotool click 4") == 0);
  platform.settle();
  REQUIRE(platform.waitFor([&] { return state->scale_ != scale; }));
  const double ratio = state->scale_ / scale;
  CHECK((ratio == Approx(1.1) || ratio == Approx(1 / 1.1)));
  CHECK(worldUnderPointer().x == Approx(under.x).margin(0.02));
  CHECK(worldUnderPointer().y == Approx(under.y).margin(0.02));
  REQUIRE(moveOnScreen(int(origin.x) + 5, int(origin.y) + 5) == 0);
  platform.settle();
}

TEST_CASE("Edit pins, turned on with a click in the racks window, wires the tubes to their pins", "[layout][display]") {
  requireDisplay();
  DisplayPlatform platform;
  LayoutShow f(&platform);
  f.add(Vey_tables::KindPerShowSettings,
        u"[{[settingName defaultModuleType] [settingValue cobra_18m_100ths]}"
        u" {[settingName customModuleRailAddressTemplate] [settingValue \"#99-#32\"]}]");
  f.add(Vey_tables::KindPositions, u"[{[position P1] [coordinates [0 0 0]] [size 3]}]");
  f.add(Vey_tables::KindParts,
        u"[{[partNumber RACK10] [description \"10-tube 75mm rack\"] [partType rack] [numTubes 10] [size 75000]}"
        u" {[partNumber R75] [description \"75mm red peony\"] [partType shell] [size 75000]}]");
  f.add(
      Vey_tables::KindScript,
      u"[{[actionTime 1000] [position P1] [partNumber R75] [railAddress \"1\"] [pinAddress \"1\"] [rack 1] [tube 0]}"
      u" {[actionTime 2000] [position P1] [partNumber R75] [railAddress \"1\"] [pinAddress \"2\"] [rack 1] [tube 1]}]");
  f.add(Vey_tables::KindLayout,
        u"[{[rack 1] [position P1] [partNumber RACK10] [coordinates [0.5 0 0.5]] [rackAngle [0 0 0]] "
        u"[tubeAddresses \"1:1,1:2\"]}]");
  Vey_editSession* s = f.session(Vey_tables::KindLayout);
  REQUIRE(s->layoutGui() != nullptr);
  REQUIRE(s->setLayoutPositionFilter(U::internSymbol(u"P1")) == Ok);
  auto* gui = dynamic_cast<Vey_siteLayoutGui*>(s->layoutGui());
  REQUIRE(gui != nullptr);

  auto* window = dynamic_cast<K_win32GdiWindow*>(s->window());
  REQUIRE(window != nullptr);
  REQUIRE(window->setClientRect({1000, 800}) == 0);
  REQUIRE(window->setVisible(true) == Ok);
  window->invalidateWindow();
  REQUIRE(
      platform.waitFor([&] { return window->renderedCount() > 0 && s->layoutCanvas().layoutCanvasNode() != nullptr; }));
  window->invalidateWindow();
  const int32_t rendered = window->renderedCount();
  REQUIRE(platform.waitFor([&] { return window->renderedCount() > rendered; }));
  platform.settle();

  glm::dvec2 boxAt(0, 0), boxSize(0, 0);
  REQUIRE(nodeBorderBoxRect(s->layoutCanvas().layoutCanvasNode(), &boxAt, &boxSize, 1) == Ok);
  auto* state = dynamic_cast<Vey_siteLayoutViewState*>(s->layoutViewState());
  REQUIRE(state != nullptr);
  REQUIRE_FALSE(state->editPinsMode_);
  const glm::dvec2 origin = static_cast<K_win32WindowApi*>(window)->clientToScreen({0, 0});
  K_domRendererApi* renderer = window;
  const double pixelsPerPoint = renderer->pixelsPerInch() / 72;
  // A point of the canvas (in points) on the screen.
  auto screenOfCanvas = [&](double x, double y) {
    return glm::dvec2(origin.x + (boxAt.x + x) * pixelsPerPoint, origin.y + (boxAt.y + y) * pixelsPerPoint);
  };
  auto screenOf = [&](double wx, double wy) {
    const Vey_siteLayoutGui::Point p = Vey_siteLayoutGui::canvasOf({wx, wy}, *state);
    return screenOfCanvas(p.x, p.y);
  };
  INFO("canvas " << boxAt.x << "," << boxAt.y << " " << boxSize.x << "x" << boxSize.y);

  // Grey pixels in a square about a screen point.
  auto greyAbout = [](const Screenshot& shot, glm::dvec2 at, int reach) {
    int n = 0;
    for (int y = int(at.y) - reach; y <= int(at.y) + reach; ++y)
      for (int x = int(at.x) - reach; x <= int(at.x) + reach; ++x) n += nearColour(shot.at(x, y), 0x808080, 24);
    return n;
  };
  // Half way from tubes 0 and 1 (the rack's first two, along its length at
  // 0.125 m steps from its centre at (0.5, 0.5)) to the cells of pins 1 and 2.
  auto halfWays = [&] {
    const Vey_railMetrics* rails = gui->railMetrics();
    REQUIRE(rails != nullptr);
    std::vector<glm::dvec2> points;
    int tube = 0;
    for (const char16_t* pin : {u"1", u"2"}) {
      double x = 0, y = 0;
      REQUIRE(rails->pinCentreForRow(boxSize.y, gui->railReading(), u"1", pin, &x, &y) == 0);
      const glm::dvec2 cell = screenOfCanvas(x, y), end = screenOf(0.5, 0.5 - 0.5625 + 0.125 * tube++);
      points.push_back((cell + end) * 0.5);
    }
    return points;
  };
  fs::create_directories("test-output");
  Screenshot before = screenshot("site_layout_no_wires");
  REQUIRE(before.width > 0);
  const std::vector<glm::dvec2> middles = halfWays();
  int greyBefore = 0;
  for (const glm::dvec2& m : middles) greyBefore += greyAbout(before, m, 6);

  // The "Edit pins" toggle sits in the map's bottom band, 60 points in.
  const glm::dvec2 toggle = screenOfCanvas(80, boxSize.y - 8);
  REQUIRE(moveOnScreen(int(toggle.x), int(toggle.y)) == 0);
  platform.settle();
  REQUIRE(command("xdotool click 1") == 0);
  REQUIRE(platform.waitFor([&] { return state->editPinsMode_; }));
  window->invalidateWindow();
  const int32_t afterClick = window->renderedCount();
  REQUIRE(platform.waitFor([&] { return window->renderedCount() > afterClick; }));
  // The pointer off the map, so no hover highlights a wire red.
  REQUIRE(moveOnScreen(int(origin.x) + 2, int(origin.y) + 2) == 0);
  platform.settle();
  window->invalidateWindow();
  const int32_t moved = window->renderedCount();
  REQUIRE(platform.waitFor([&] { return window->renderedCount() > moved; }));
  platform.settle();
  Screenshot wired = screenshot("site_layout_wires");
  REQUIRE(wired.width > 0);
  fs::copy_file(wired.path, "test-output/site_layout_wires.png", fs::copy_options::overwrite_existing);
  int greyAfter = 0;
  for (const glm::dvec2& m : halfWays()) {
    INFO("half way at " << m.x << ", " << m.y);
    const int grey = greyAbout(wired, m, 6);
    CHECK(grey >= 1);
    greyAfter += grey;
  }
  CHECK(greyAfter > greyBefore);
}

namespace {

// The box of a node on the screen (pixels), from its border box (points).
struct ScreenBox {
  glm::dvec2 at, size;
  glm::dvec2 centre() const { return at + size * 0.5; }
};

}  // namespace

TEST_CASE("The racks window's scroll bars move the layout map and follow its pans and zooms", "[layout][display]") {
  requireDisplay();
  DisplayPlatform platform;
  LayoutShow f(&platform);
  f.add(Vey_tables::KindPositions, u"[{[position P1] [coordinates [0 0 0]] [size 3]}]");
  f.add(Vey_tables::KindParts,
        u"[{[partNumber RACK10] [description \"10-tube 75mm rack\"] [partType rack] [numTubes 10] [size 75000]}]");
  f.add(Vey_tables::KindLayout,
        u"[{[rack 1] [position P1] [partNumber RACK10] [coordinates [0.5 0 0.5]] [rackAngle [0 0 0]]}]");
  Vey_editSession* s = f.session(Vey_tables::KindLayout);
  REQUIRE(s->setLayoutPositionFilter(U::internSymbol(u"P1")) == Ok);
  auto* window = dynamic_cast<K_win32GdiWindow*>(s->window());
  REQUIRE(window != nullptr);
  REQUIRE(window->setClientRect({1000, 800}) == 0);
  REQUIRE(window->setVisible(true) == Ok);
  window->invalidateWindow();
  REQUIRE(
      platform.waitFor([&] { return window->renderedCount() > 0 && s->layoutCanvas().layoutCanvasNode() != nullptr; }));
  auto rendered = [&] {
    window->invalidateWindow();
    const int32_t count = window->renderedCount();
    REQUIRE(platform.waitFor([&] { return window->renderedCount() > count; }));
    platform.settle();
  };
  rendered();
  auto* state = dynamic_cast<Vey_siteLayoutViewState*>(s->layoutViewState());
  REQUIRE(state != nullptr);
  const glm::dvec2 origin = static_cast<K_win32WindowApi*>(window)->clientToScreen({0, 0});
  K_domRendererApi* renderer = window;
  const double pixelsPerPoint = renderer->pixelsPerInch() / 72;
  auto screenBox = [&](U_map* node) {
    glm::dvec2 at(0, 0), size(0, 0);
    REQUIRE(node != nullptr);
    REQUIRE(nodeBorderBoxRect(node, &at, &size, 1) == Ok);
    return ScreenBox{origin + at * pixelsPerPoint, size * pixelsPerPoint};
  };
  auto partsOf = [&](bool vertical) {
    K_scrollBarParts parts;
    REQUIRE(scrollBarPartsOfPanel(s->layoutCanvas().layoutScrollBar(vertical), vertical, false, &parts) == Ok);
    return parts;
  };
  // What the thumb says of the view: its share of the track and where it
  // starts, against the visible window over the world.
  auto thumbAgrees = [&](bool vertical) {
    const K_scrollBarParts parts = partsOf(vertical);
    const double visible = vertical ? state->visibleHeight() : state->visibleWidth();
    const double world = vertical ? state->worldHeight() : state->worldWidth();
    const double leading = vertical ? state->top() : state->left();
    const double r = visible / world, share = std::max(r, parts.minimumThumbFraction);
    INFO((vertical ? "vertical" : "sideways") << ": visible " << visible << " of " << world << ", from " << leading);
    CHECK(parts.thumbLength / parts.trackLength == Approx(share).margin(0.01));
    CHECK(parts.offsetFraction == Approx((leading + world / 2) / world * (1 - share) / (1 - r)).margin(0.002));
  };

  // The bars stand along the canvas's right and bottom edges.
  const ScreenBox canvas = screenBox(s->layoutCanvas().layoutCanvasNode());
  const ScreenBox sideways = screenBox(s->layoutCanvas().layoutScrollBar(false)),
                  upright = screenBox(s->layoutCanvas().layoutScrollBar(true));
  INFO("canvas " << canvas.at.x << "," << canvas.at.y << " " << canvas.size.x << "x" << canvas.size.y << "; sideways "
                 << sideways.at.x << "," << sideways.at.y << " " << sideways.size.x << "x" << sideways.size.y
                 << "; upright " << upright.at.x << "," << upright.at.y << " " << upright.size.x << "x"
                 << upright.size.y);
  CHECK(sideways.at.y == Approx(canvas.at.y + canvas.size.y + 11 * pixelsPerPoint).margin(2));
  CHECK(sideways.size.y == Approx(14 * pixelsPerPoint).margin(1));
  CHECK(sideways.size.x == Approx(canvas.size.x).margin(2));
  CHECK(upright.at.x == Approx(canvas.at.x + canvas.size.x).margin(2));
  CHECK(upright.size.x == Approx(14 * pixelsPerPoint).margin(1));
  CHECK(upright.at.y < canvas.at.y);
  CHECK(upright.at.y + upright.size.y >= sideways.at.y + sideways.size.y - 1);
  fs::create_directories("test-output");
  Screenshot bars = screenshot("site_layout_scroll_bars");
  REQUIRE(bars.width > 0);
  fs::copy_file(bars.path, "test-output/site_layout_scroll_bars.png", fs::copy_options::overwrite_existing);
  thumbAgrees(false);
  thumbAgrees(true);

  SECTION("the arrows and the wheel over a bar step by a twentieth of the visible extent") {
    const double x0 = state->centerX_, y0 = state->centerY_, visibleX = state->visibleWidth();
    const glm::dvec2 right = screenBox(partsOf(false).forward).centre();
    REQUIRE(clickOnScreen(int(right.x), int(right.y)) == 0);
    REQUIRE(platform.waitFor([&] { return state->centerX_ != x0; }));
    CHECK(state->centerX_ == Approx(x0 + 0.05 * visibleX));
    CHECK(state->centerY_ == y0);
    rendered();
    thumbAgrees(false);
    const double visibleY = state->visibleHeight();
    const glm::dvec2 down = screenBox(partsOf(true).forward).centre();
    REQUIRE(clickOnScreen(int(down.x), int(down.y)) == 0);
    REQUIRE(platform.waitFor([&] { return state->centerY_ != y0; }));
    CHECK(state->centerY_ == Approx(y0 + 0.05 * visibleY));
    rendered();
    thumbAgrees(true);
    // The wheel turned away from the user over the sideways bar steps back.
    const double x1 = state->centerX_;
    const glm::dvec2 track = screenBox(partsOf(false).track).centre();
    REQUIRE(clickOnScreen(int(track.x) + 200, int(track.y), 4) == 0);
    REQUIRE(platform.waitFor([&] { return state->centerX_ != x1; }));
    CHECK(state->centerX_ == Approx(x1 - 0.05 * visibleX));
    CHECK(state->scale_ == Approx(0.8));
  }
  SECTION("dragging the thumb puts the view's edge where it stands in the world") {
    const double x0 = state->centerX_;
    const glm::dvec2 thumb = screenBox(partsOf(false).thumb).centre();
    REQUIRE(moveOnScreen(int(thumb.x), int(thumb.y)) == 0);
    platform.settle();
    REQUIRE(command("xdotool mousedown 1") == 0);
    platform.settle();
    for (int dx : {10, 30, 60}) {
      REQUIRE(moveOnScreen(int(thumb.x) + dx, int(thumb.y)) == 0);
      platform.settle();
    }
    REQUIRE(command("xdotool mouseup 1") == 0);
    platform.settle();
    // 60 pixels of the track's travel, in metres of the world.
    const K_scrollBarParts parts = partsOf(false);
    const double travel = (parts.trackLength - parts.thumbLength) * pixelsPerPoint;
    const double r = state->visibleWidth() / state->worldWidth();
    const double metres = 60 / travel * (1 - r) * state->worldWidth();
    CHECK(state->centerX_ == Approx(x0 + metres).margin(0.2));
    CHECK(state->centerX_ > x0 + 1);
    rendered();
    thumbAgrees(false);
    const ScreenBox moved = screenBox(partsOf(false).thumb);
    CHECK(moved.centre().x == Approx(thumb.x + 60).margin(3));
  }
  SECTION("a pan on the canvas and a zoom of the wheel move the thumbs with the view") {
    // Empty ground left of the rack dragged 1 m left and 1 m up.
    const Vey_siteLayoutGui::Point from = Vey_siteLayoutGui::canvasOf({-3, 1}, *state);
    const glm::dvec2 press = canvas.at + glm::dvec2(from.x, from.y) * pixelsPerPoint;
    const int metre = int(std::lround(96 * pixelsPerPoint));
    const double x0 = state->centerX_, y0 = state->centerY_;
    REQUIRE(moveOnScreen(int(press.x), int(press.y)) == 0);
    platform.settle();
    REQUIRE(command("xdotool mousedown 1") == 0);
    platform.settle();
    for (int d : {4, metre / 2, metre}) {
      REQUIRE(moveOnScreen(int(press.x) - d, int(press.y) - d) == 0);
      platform.settle();
    }
    REQUIRE(command("xdotool mouseup 1") == 0);
    platform.settle();
    CHECK(state->centerX_ == Approx(x0 + 1).margin(0.02));
    CHECK(state->centerY_ == Approx(y0 + 1).margin(0.02));
    rendered();
    thumbAgrees(false);
    thumbAgrees(true);
    // A notch of the wheel over the canvas: the thumbs take the new share.
    const double scale = state->scale_;
    REQUIRE(clickOnScreen(int(press.x), int(press.y), 5) == 0);
    REQUIRE(platform.waitFor([&] { return state->scale_ != scale; }));
    rendered();
    thumbAgrees(false);
    thumbAgrees(true);
  }
  REQUIRE(moveOnScreen(int(origin.x) + 5, int(origin.y) + 5) == 0);
  platform.settle();
}
