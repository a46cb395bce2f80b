// The 3D view's special interaction modes and terrain tools on a show of
// real sessions: the mode-quit panel each mode opens (its texts, its place
// and its done action), the sounds and panels of mode changes, where a
// terrain click builds with each tool, and the terrain command's checks,
// undo record and settling of the positions and models on the new ground.
#include <catch.hpp>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "app/core/vey_app_factories.h"
#include "app/core/vey_terrain_tools.h"
#include "app/design/vey_design_view.h"
#include "app/design/vey_design_window.h"
#include "app/show/vey_show.h"
#include "app_windows_fixture.h"
#include "k/dialog/k_mode_quit_panel.h"
#include "k/dom/k_null_window.h"
#include "k/platform/k_render_context_3d_api.h"
#include "k/script/k_operation_slots.h"
#include "session/geometry_test_support.h"
#include "u/text/u_reader.h"
#include "u/text/u_writer.h"

namespace {

struct CanvasDouble : K_renderContext3dApi {
  int pixelSize(int32_t* w, int32_t* h) override {
    *w = 800;
    *h = 600;
    return Ok;
  }
  double pixelsPerInch() override { return 96; }
  int setDrawParams(const DrawParams&) override { return Ok; }
  int paint(uint64_t) override { return Ok; }
};

bool isOk(const U_val& v) { return v.isSymbol() && v.getSymbolZ() == S::ok.get(); }
bool isError(const U_val& v) { return v.isSymbol() && v.getSymbolZ() == S::error.get(); }

// Stands in for the dialogs' panel: each opening's arguments are kept, and
// the answer is a window of its own (so that closing it shows).
struct PanelRecorder {
  std::vector<U_val> openings;
  std::vector<K_windowApi*> windows;
  PanelRecorder() {
    K_operationSlots::fill(K_operationSlots::Slot::modeQuitPanel,
                           [this](K_platformApi*, U_evaluator* ev, U_array* args) {
                             openings.push_back(U_val(args));
                             K_windowApi* window = new K_nullWindow(nullptr, false);
                             windows.push_back(window);
                             ev->setValue(U_val::newObjectMap(S::window.get(), static_cast<void*>(window), window));
                           });
  }
  ~PanelRecorder() {
    K_operationSlots::fill(K_operationSlots::Slot::modeQuitPanel, {});
    for (K_windowApi* w : windows) w->release();
  }
  U_array* last() { return openings.back().getArrayZ(); }
  // The value after the option in the last opening (undefined without it).
  U_val option(const char16_t* name) {
    U_array* a = last();
    const int i = a->indexOf(U_val(U::internSymbol(name)));
    return i >= 0 ? a->valAtIndex(uint32_t(i) + 1) : U_val();
  }
};

// The show over flat ground (and one hill far off at x = 60), its 3D view
// on an 800 x 600 canvas at 96 ppi, and the main window of 1280 x 1000.
struct TerrainToolsFixture : TerrainShow {
  std::unique_ptr<Vey_designView> view;
  K_nullWindow* mainWindow = new K_nullWindow(nullptr, false);
  const double canvas[2] = {800, 600};

  TerrainToolsFixture() : TerrainShow(0) {
    app.scriptObjectMap_ = U_val::newMap();
    mainWindow->setClientSize({1280, 1000});
    app.appWindow_ = mainWindow;
    view = std::make_unique<Vey_designView>(&app, show.get(), nullptr);
    U_val data =
        U_val::newMap({S::rect.get(), U_val::newArray({U_val(800), U_val(600)}), S::pixelsPerInch.get(), U_val(96.0)});
    view->onCanvasChanged(U_val::newMap(S::eventData.get(), data));
  }
  ~TerrainToolsFixture() {
    view.reset();
    app.appWindow_ = nullptr;
    static_cast<K_windowApi*>(mainWindow)->release();
  }
  int sounds(const char* name) { return app.log.count(std::string("app playUiSound ") + name); }
  // Aims the camera and draws a frame, so that the picks use that camera.
  void cameraAt(double heading, double pitch, double distance, const U_dvec3& target) {
    Vey_cameraController* c = view->camera();
    c->setHeading(heading);
    c->setPitch(pitch);
    c->setDistance(distance);
    c->setTarget(target);
    CanvasDouble canvasDouble;
    view->renderFrame(&canvasDouble);
  }
  U_dvec3 eye() { return {view->frameEye()[0], view->frameEye()[1], view->frameEye()[2]}; }
  // A press of the tool on the canvas point over the world point (its
  // ground height taken as the press found it), with the tool distance a
  // press records for it unless one is given.
  void pressOver(const U_dvec3& world, int32_t toolDistance = -1) {
    glm::dvec2 at;
    REQUIRE(U_math::viewportPosFromPoint(at, view->camera()->fieldOfView(), glm::dvec2(800, 600), eye(),
                                         view->camera()->orientation(), world) == Ok);
    const double point[2] = {at.x, at.y};
    if (toolDistance < 0) toolDistance = Vey_designModes::mountainRadius(eye(), world);
    view->modes().recordTerrainPress(float(world.y), toolDistance, point, canvas);
    view->modes().applyTerrainTool();
  }
  const TerrainMesh& terrain() { return *show->terrain(); }
  size_t terrainSteps() { return terrain().undoHistory().operations.size(); }
  const TerrainOperation& lastOperation() { return terrain().undoHistory().operations.back(); }
  U_array* stack(U_symbol* key) { return show->tables().dataMap()->valAtKey(key).getArrayZ(); }
  uint32_t undoSteps() { return stack(S::undoStack.get())->length(); }
  uint32_t redoSteps() { return stack(S::redoStack.get())->length(); }
  U_val terrainCommand(const char16_t* args) {
    U_val a = U::read(args);
    REQUIRE(a.isArray());
    return view->modes().modifyTerrainForScript(a.getArrayZ());
  }
  K_table* history() { return show->tables().session(Vey_tables::KindScript)->table(); }
};

std::string text(const U_val& v) { return v.isDefined() ? stringified(v) : "undefined"; }

}  // namespace

TEST_CASE("Each special interaction mode opens its panel with its hint", "[design][terrain]") {
  TerrainToolsFixture f;
  PanelRecorder panels;
  struct Case {
    int mode;
    const char16_t* text;
    const char16_t* hint;  // null: a one-line panel
  };
  const char16_t* const terrainHint = u"||(Control-Z to undo. Control-shift-drag to move.)";
  const Case cases[] = {
      {1, u"||Click on ground to create a small hill.", terrainHint},
      {2, u"||Click on ground to create a steep hill.", terrainHint},
      {3, u"||Click on ground to create a mountain.", terrainHint},
      {4, u"||Click on ground to create a circle of water.", terrainHint},
      {5, u"||Click on ground to create a large body of water.", terrainHint},
      {6, u"||Click on ground to carve a valley in the mountains.", terrainHint},
      {7, u"||Click on ground in hilly area to flatten the area to the elevation of the click.", terrainHint},
      {9, u"||Click-and-drag on a model with left button to rotate (moving pointer horizontally).", nullptr},
      {10, u"||Click ground and drag to move view.",
       u"(Hint: Control-shift-drag also works any time, without requiring the menu item.)"},
  };
  for (const Case& c : cases) {
    INFO("mode " << c.mode);
    REQUIRE(f.view->modes().setSpecialInteractionMode(c.mode) == Ok);
    CHECK(f.view->modes().specialInteractionMode() == c.mode);
    CHECK(f.view->modes().modeQuitPanelShown());
    U_array* args = panels.last();
    CHECK(text(args->valAtIndex(0)) == text(U_val::newText(c.text)));
    CHECK(text(panels.option(u":hint")) == (c.hint ? text(U_val::newText(c.hint)) : "undefined"));
    // The done button leaves the mode through the application object.
    U_val done = args->valAtIndex(1);
    REQUIRE(done.isArray());
    CHECK(done.getArrayZ()->symbolAtIndexZ(0) == S::setSpecialInteractionMode.get());
    CHECK(done.getArrayZ()->mapAtIndexZ(1) == f.app.scriptObjectMap());
    CHECK(done.getArrayZ()->symbolAtIndexZ(2) == S::kw_specialInteractionModeNull.get());
    U_val parent = panels.option(u":parent");
    REQUIRE(parent.isMap());
    CHECK(U::apiFromObjectMap(parent.getMapZ(), S::windowApi.get()) == static_cast<K_windowApi*>(f.mainWindow));
  }
  CHECK(panels.openings.size() == std::size(cases));

  // Modes 0 and 8 have no panel.
  for (int mode : {8, 0}) {
    INFO("mode " << mode);
    f.view->modes().setSpecialInteractionMode(mode, 1);
    CHECK_FALSE(f.view->modes().modeQuitPanelShown());
  }
  CHECK(panels.openings.size() == std::size(cases));

  // Without a main window there is no place for a panel.
  f.app.appWindow_ = nullptr;
  f.view->modes().setSpecialInteractionMode(2);
  CHECK(f.view->modes().specialInteractionMode() == 2);
  CHECK_FALSE(f.view->modes().modeQuitPanelShown());
  CHECK(panels.openings.size() == std::size(cases));
}

TEST_CASE("The small hill's panel reads its hint in English", "[design][terrain]") {
  TerrainToolsFixture f;
  PanelRecorder panels;
  f.view->modes().setSpecialInteractionMode(1);
  REQUIRE(panels.openings.size() == 1);
  // The panel's own document, as the dialogs build it from these options.
  U_val kml = K_dialog::newModeQuitPanelKml(&f.evaluator, panels.last());
  const std::string document = text(kml);
  INFO(document);
  CHECK(document.find("\"Click on ground to create a small hill.\"") != std::string::npos);
  CHECK(document.find("||") == std::string::npos);
  CHECK(document.find("k_modeQuitBottomLine") != std::string::npos);
}

TEST_CASE("The mode-quit panel's place in the main window", "[design][terrain]") {
  SECTION("the panel's box for a window size, a resolution and an em") {
    struct Case {
      double width, height, ppi, em;
      double x, y, w, h;
    };
    const Case cases[] = {
        // P(5.5) = 7, P(10) = 13, the timeline 173.33 pixels, P(1) = 1.
        {1280, 1000, 96, 10, 7, 807, 1266, 38.6667 + 2},
        // At 72 ppi points are pixels: P(5.5) rounds up to 6.
        {1280, 1000, 72, 10, 6, 854, 1268, 29 + 2},
        {1024, 700, 144, 12, 11, 409, 1002, 69.6 + 4},
    };
    for (const Case& c : cases) {
      INFO(c.width << " x " << c.height << " at " << c.ppi << " ppi");
      const Vey_designModes::PanelBox box = Vey_designModes::modeQuitPanelBox(c.width, c.height, c.ppi, c.em);
      CHECK(box.x == c.x);
      CHECK(box.y == c.y);
      CHECK(box.width == c.w);
      CHECK(box.height == Approx(c.h).epsilon(1e-4));
    }
  }
  SECTION("the options of a panel for a 1280 x 1000 main window at 96 ppi") {
    PanelRecorder panels;
    TerrainToolsFixture f;
    f.view->modes().setSpecialInteractionMode(1);
    REQUIRE(panels.openings.size() == 1);
    CHECK(panels.option(u":x").getDoubleZ() == 7);
    CHECK(panels.option(u":width").getDoubleZ() == 1266);
    CHECK(panels.option(u":y").getDoubleZ() == 807);
    CHECK(panels.option(u":height").getDoubleZ() == Approx(40.67).epsilon(1e-3));
    // With emToPoints_ bound the panel is that many ems high.
    f.evaluator.setVariable(S::emToPoints_.get(), U_val(12.0), false);
    f.view->modes().setSpecialInteractionMode(2);
    CHECK(panels.option(u":height").getDoubleZ() == Approx(12 * 2.9 * 96 / 72 + 2));
  }
}

TEST_CASE("Changing the special interaction mode", "[design][terrain]") {
  TerrainToolsFixture f;
  PanelRecorder panels;
  REQUIRE(f.view->modes().setSpecialInteractionMode(3) == Ok);
  CHECK(f.sounds("shortWelcome") == 0);  // no mode was active
  CHECK(f.view->modes().modeQuitPanelOpenCount() == 1);

  // The current mode again: no panel, no sound.
  const int redraws = f.view->requestRedrawCount();
  f.view->modes().setSpecialInteractionMode(3);
  CHECK(f.view->modes().modeQuitPanelOpenCount() == 1);
  CHECK(f.sounds("shortWelcome") == 0);
  CHECK(f.view->requestRedrawCount() == redraws);
  CHECK_FALSE(panels.windows[0]->closed());

  // Mode 3 for mode 10: one sound, and the new panel replaces the old.
  f.view->modes().setSpecialInteractionMode(10);
  CHECK(f.sounds("shortWelcome") == 1);
  CHECK(f.view->modes().modeQuitPanelOpenCount() == 2);
  CHECK(panels.windows[0]->closed());
  CHECK_FALSE(panels.windows[1]->closed());
  CHECK(f.view->modes().modeQuitPanelShown());

  // Turning positions about an axis: no panel; the axis is mode 8's alone.
  f.view->modes().setSpecialInteractionMode(8, 2);
  CHECK(f.sounds("shortWelcome") == 2);
  CHECK(panels.windows[1]->closed());
  CHECK_FALSE(f.view->modes().modeQuitPanelShown());
  CHECK(f.view->modes().rotateAxis() == 2);
  f.view->modes().setSpecialInteractionMode(8, 3);  // the same mode, another axis
  CHECK(f.view->modes().rotateAxis() == 3);
  CHECK(f.sounds("shortWelcome") == 2);
  f.view->modes().setSpecialInteractionMode(9, 1);
  CHECK(f.view->modes().rotateAxis() == 0);
  CHECK(f.view->modes().modeQuitPanelOpenCount() == 3);

  // Leaving the modes; a view that goes closes its panel.
  f.view->modes().setSpecialInteractionMode(0);
  CHECK(f.sounds("shortWelcome") == 4);
  CHECK(panels.windows[2]->closed());
  f.view->modes().setSpecialInteractionMode(6);
  REQUIRE(panels.windows.size() == 4);
  f.view.reset();
  CHECK(panels.windows[3]->closed());
}

TEST_CASE("The terrain tools' modes and operations", "[design][terrain]") {
  struct Case {
    int32_t code, mode;
    U_symbol* operation;
  };
  const Case cases[] = {
      {0, 0, nullptr},
      {1, 1, S::kw_bump.get()},
      {2, 2, S::kw_bump.get()},
      {3, 3, S::kw_bump.get()},
      {4, 0, S::kw_bump.get()},
      {5, 6, S::kw_bump.get()},
      {6, 4, S::kw_water.get()},
      {7, 5, S::kw_water.get()},
      {8, 7, S::kw_flatten.get()},
      {9, 0, S::kw_flatten.get()},
      {10, 0, nullptr},
      {-1, 0, nullptr},
  };
  for (const Case& c : cases) {
    INFO("tool " << c.code);
    CHECK(Vey_designModes::terrainModeOf(c.code) == c.mode);
    CHECK(terrainOperationForTool(uint32_t(c.code)) == c.operation);
  }
}

TEST_CASE("A terrain click builds with the current tool where the press was", "[design][terrain]") {
  TerrainToolsFixture f;
  f.cameraAt(20, 60, 2000, {-400, 0, 300});
  // Each tool on flat ground of its own (a bump on a bump is evened out).
  struct Case {
    int32_t tool;
    int32_t kind, radius;
    double height;
    double groundHeight;
    double x, z;
  };
  const Case cases[] = {
      {1, kTerrainBump, 75, 5.625, 0, -310.4, 190.6}, {2, kTerrainBump, 100, 30, 0, -100, 380.7},
      {5, kTerrainBump, 75, -22.5, 0, -500.6, 0.49},  {6, kTerrainWater, 50, -20, 0, -330, 20},
      {7, kTerrainWater, 250, -20, 0, -600, 600},     {8, kTerrainFlatten, 75, 4.5, 4.5, -800, 200},
  };
  for (const Case& c : cases) {
    INFO("tool " << c.tool);
    f.app.terrainTool = c.tool;
    const size_t before = f.terrainSteps();
    const uint32_t undoBefore = f.undoSteps();
    f.pressOver({c.x, c.groundHeight, c.z});
    REQUIRE(f.terrainSteps() == before + 1);
    const TerrainOperation& op = f.lastOperation();
    CHECK(op.kind == c.kind);
    CHECK(op.x == int32_t(std::floor(c.x + 0.5)));
    CHECK(op.z == int32_t(std::floor(c.z + 0.5)));
    CHECK(op.radius == c.radius);
    CHECK(op.height == Approx(c.height));
    CHECK(f.undoSteps() == undoBefore + 1);
  }
  // Dips and large flattening are kept as tools but apply nothing.
  for (int32_t tool : {4, 9, 0}) {
    INFO("tool " << tool);
    f.app.terrainTool = tool;
    const size_t before = f.terrainSteps();
    f.pressOver({-310, 0, 190});
    CHECK(f.terrainSteps() == before);
  }
}

TEST_CASE("The mountain tool sizes the mountain by its distance", "[design][terrain]") {
  TerrainToolsFixture f;
  f.app.terrainTool = 3;
  SECTION("500 units away: radius 400, height 120") {
    f.cameraAt(0, 30, 500, {-300, 0, 200});
    f.pressOver({-300, 0, 200});
    CHECK(f.lastOperation().radius == 400);
    CHECK(f.lastOperation().height == Approx(120));
  }
  SECTION("10000 units away or more: radius 1500, height 450") {
    f.cameraAt(0, 60, 12000, {-300, 0, 200});
    f.pressOver({-300, 0, 200});
    CHECK(f.lastOperation().radius == 1500);
    CHECK(f.lastOperation().height == Approx(450));
  }
  SECTION("the smaller of the press's size and the centre's") {
    f.cameraAt(0, 60, 12000, {-300, 0, 200});
    f.pressOver({-300, 0, 200}, 600);
    CHECK(f.lastOperation().radius == 600);
    CHECK(f.lastOperation().height == Approx(180));
  }
}

TEST_CASE("A terrain click beyond the site builds at its edge, a miss builds nothing", "[design][terrain]") {
  TerrainToolsFixture f;
  f.app.terrainTool = 2;
  f.cameraAt(270, 3, 1000, {4000, 0, 0});  // looking along +x
  f.pressOver({25000, 0, 30});
  CHECK(f.lastOperation().x == 20000);
  CHECK(f.lastOperation().z == 30);

  // A press in the sky meets no ground.
  const size_t before = f.terrainSteps();
  const double sky[2] = {400, 2};
  f.view->modes().recordTerrainPress(0, 400, sky, f.canvas);
  f.view->modes().applyTerrainTool();
  CHECK(f.terrainSteps() == before);
}

TEST_CASE("The terrain command refuses what it cannot apply and changes nothing", "[design][terrain]") {
  TerrainToolsFixture f;
  const size_t steps = f.terrainSteps();
  const size_t vertices = f.terrain().vertices().size();
  const char16_t* const refused[] = {
      u"[:bump 0 0 30]",          // no radius
      u"[:bump 0 0 30 0]",        // a radius of 0
      u"[:bump 0 0 30 -5]",       //
      u"[:bump 0 0 30 40001]",    // past the whole site
      u"[:bump 20001 0 30 10]",   // off the site
      u"[:bump 0 -20001 30 10]",  //
      u"[:bump 0.5 0 30 10]",     // not whole metres
      u"[:bump 0 0 30 10.5]",     //
      u"[:bump 0 0 high 10]",     // no height
      u"[:volcano 0 0 30 10]",    // no such kind
      u"[bump 0 0 30 10]",        // not a keyword
      u"[]",                      //
  };
  for (const char16_t* args : refused) {
    INFO(text(U_val::newText(args)));
    CHECK(isError(f.terrainCommand(args)));
  }
  // Heights no single-precision number holds.
  for (double height : {std::numeric_limits<double>::infinity(), std::nan(""), 1e300}) {
    INFO(height);
    U_val args = U_val::newArray({U_val(S::kw_water.get()), U_val(0), U_val(0), U_val(height), U_val(10)});
    CHECK(isError(f.view->modes().modifyTerrainForScript(args.getArrayZ())));
  }
  CHECK(f.terrainSteps() == steps);
  CHECK(f.terrain().vertices().size() == vertices);
  CHECK(f.undoSteps() == 0);
  CHECK(f.redoSteps() == 0);

  // The edges of what is taken; a whole height is a height too.
  CHECK(isOk(f.terrainCommand(u"[:bump 20000 -20000 5 10]")));
  CHECK(isOk(f.terrainCommand(u"[:water -300 200 -20 1]")));
  CHECK(isOk(f.terrainCommand(u"[:flatten -300 200 3 40]")));
  CHECK(f.terrainSteps() == steps + 3);
  CHECK(f.undoSteps() == 3);
}

TEST_CASE("A terrain change is one undo step of the show", "[design][terrain]") {
  TerrainToolsFixture f;
  f.addRow(Vey_tables::KindPositions, {-300, 0, 200});
  f.addRow(Vey_tables::KindPositions, {-320, 0, 210});
  f.addRow(Vey_tables::KindPositions, {-290, 0, 185});
  f.addRow(Vey_tables::KindPositions, {-305, 0, 200}, "[modelRef 1]");  // on a model: stays
  f.addRow(Vey_tables::KindPositions, {-700, 0, 200});                  // out of reach
  f.addRow(Vey_tables::KindModels, {-310, 0, 205});
  const uint32_t stepsBefore = f.undoSteps();
  const std::string positionsBefore = f.rowsText(Vey_tables::KindPositions);

  REQUIRE(isOk(f.terrainCommand(u"[:bump -300 200 30 100]")));
  // The terrain's step, the positions' and the models' are one.
  CHECK(f.undoSteps() == stepsBefore + 1);
  U_val record = f.stack(S::undoStack.get())->valAtIndex(f.undoSteps() - 1);
  INFO(text(record));
  CHECK(text(record).find("modifyTerrain") != std::string::npos);
  const double top = f.terrainAt(-300, 200);
  CHECK(top > 20);
  CHECK(f.point(Vey_tables::KindPositions, 0).y == Approx(top));
  CHECK(f.point(Vey_tables::KindPositions, 1).y == Approx(f.terrainAt(-320, 210)));
  CHECK(f.point(Vey_tables::KindPositions, 2).y == Approx(f.terrainAt(-290, 185)));
  CHECK(f.point(Vey_tables::KindPositions, 1).y > 1);
  CHECK(f.point(Vey_tables::KindPositions, 3).y == 0);
  CHECK(f.point(Vey_tables::KindPositions, 4).y == 0);
  CHECK(f.point(Vey_tables::KindModels, 0).y == Approx(f.terrainAt(-310, 205)));
  CHECK(f.view->camera()->target().y >= 0);

  // One Control-Z lowers the ground and puts the positions back.
  REQUIRE(f.history()->undo() == Ok);
  CHECK(f.terrainAt(-300, 200) == Approx(0).margin(1e-6));
  CHECK(f.rowsText(Vey_tables::KindPositions) == positionsBefore);
  CHECK(f.point(Vey_tables::KindModels, 0).y == 0);
  CHECK(f.undoSteps() == stepsBefore);
  CHECK(f.redoSteps() == 1);

  // Redo raises both again.
  REQUIRE(f.history()->redo() == Ok);
  CHECK(f.terrainAt(-300, 200) == Approx(top));
  CHECK(f.point(Vey_tables::KindPositions, 0).y == Approx(top));
  CHECK(f.undoSteps() == stepsBefore + 1);
  CHECK(f.redoSteps() == 0);

  // A new change after an undo ends what could be redone, in both histories.
  REQUIRE(f.history()->undo() == Ok);
  REQUIRE(isOk(f.terrainCommand(u"[:water -700 -700 -20 50]")));
  CHECK(f.redoSteps() == 0);
  CHECK(f.terrain().redoHistory().operations.empty());
}

TEST_CASE("The camera's target follows the ground it stands on through a terrain step and its undo",
          "[design][terrain]") {
  TerrainToolsFixture f;
  Vey_cameraController* camera = f.view->camera();
  struct Case {
    const char* what;
    double targetY;  // the target's height over the flat ground
    bool stays;      // above the peak: the ground never reaches it
    double onTop;    // otherwise its height above the peak
    double undone;   // and its height once the mountain is undone
  };
  // clang-format off
  const Case cases[] = {
    {"on the ground",                  0,   false, 0,   0},
    {"a walk's 0.6 above the ground",  0.6, false, 0.6, 0.6},
    {"50 up, under the peak",          50,  false, 0,   0},  // raised onto the peak, then down with it
    {"200 up, above the peak",         200, true,  0,   200},
  };
  // clang-format on
  for (const Case& c : cases) {
    INFO(c.what);
    f.cameraAt(0, 5, 120, {-300, c.targetY, 200});
    f.view->buttons().setSelectedPreset(0);
    REQUIRE(isOk(f.terrainCommand(u"[:bump -300 200 120 400]")));
    const double peak = f.terrainAt(-300, 200);
    REQUIRE(peak > 100);
    REQUIRE(peak < 200);
    CHECK(camera->target().y == Approx(c.stays ? c.targetY : peak + c.onTop));
    // A target the ground moved lights no preset: a click on Front aims
    // the camera again.
    CHECK(f.view->buttons().selectedPreset() == (c.stays ? 0 : -1));
    f.view->buttons().setSelectedPreset(0);

    REQUIRE(f.history()->undo() == Ok);
    REQUIRE(f.terrainAt(-300, 200) == Approx(0).margin(1e-6));
    CHECK(camera->target().y == Approx(c.undone));
    CHECK(f.view->buttons().selectedPreset() == (c.stays ? 0 : -1));
    // The view is back over the ground, not 100 m up over it.
    CHECK(camera->eyePosition().y < c.undone + 120 * std::sin(5 * M_PI / 180) + 1);

    // Redo builds the mountain again, and the target rises with it.
    REQUIRE(f.history()->redo() == Ok);
    CHECK(camera->target().y == Approx(c.stays ? c.targetY : peak + c.undone));
    REQUIRE(f.history()->undo() == Ok);
  }
}

TEST_CASE("Erasing the ground is one undo step", "[design][terrain]") {
  TerrainToolsFixture f;
  f.addRow(Vey_tables::KindPositions, {-300, 0, 200});
  const uint32_t steps = f.undoSteps();
  REQUIRE(isOk(f.terrainCommand(u"[:bump -300 200 30 100]")));
  const double hill = f.terrainAt(-300, 200);
  const double farHill = f.terrainAt(60, 0);
  REQUIRE(farHill > 10);
  CHECK(isOk(f.terrainCommand(u"[:snapshot]")));
  CHECK(f.terrainAt(-300, 200) == Approx(0).margin(1e-6));
  CHECK(f.terrainAt(60, 0) == Approx(0).margin(1e-6));
  CHECK(f.point(Vey_tables::KindPositions, 0).y == Approx(0).margin(1e-6));
  CHECK(f.undoSteps() == steps + 2);
  REQUIRE(f.history()->undo() == Ok);
  CHECK(f.terrainAt(-300, 200) == Approx(hill));
  CHECK(f.terrainAt(60, 0) == Approx(farHill));
  CHECK(f.point(Vey_tables::KindPositions, 0).y == Approx(hill));
}

TEST_CASE("An undo or redo the terrain cannot follow leaves the step where it was", "[design][terrain]") {
  TerrainToolsFixture f;
  REQUIRE(isOk(f.terrainCommand(u"[:bump -300 200 30 100]")));
  TerrainMesh* terrain = f.show->terrain();
  SECTION("undo") {
    // The terrain's own history loses its changes behind the show's back
    // (the far hill's too, so nothing is left to undo).
    REQUIRE(terrain->undo() == Ok);
    REQUIRE(terrain->undo() == Ok);
    f.history()->undo();
    CHECK(f.undoSteps() == 1);
    CHECK(f.redoSteps() == 0);
    CHECK(terrain->redoHistory().operations.size() == 2);
    // Once the terrain has the change again, the step undoes it.
    REQUIRE(terrain->redo() == Ok);
    REQUIRE(terrain->redo() == Ok);
    REQUIRE(f.history()->undo() == Ok);
    CHECK(f.undoSteps() == 0);
    CHECK(f.redoSteps() == 1);
    CHECK(f.terrainAt(-300, 200) == Approx(0).margin(1e-6));
  }
  SECTION("redo") {
    REQUIRE(f.history()->undo() == Ok);
    REQUIRE(terrain->redo() == Ok);  // nothing is left to redo
    f.history()->redo();
    CHECK(f.undoSteps() == 0);
    CHECK(f.redoSteps() == 1);
    CHECK(terrain->undoHistory().operations.size() == 2);
  }
}

TEST_CASE("A terrain step outlives its view without harm", "[design][terrain]") {
  TerrainToolsFixture f;
  REQUIRE(isOk(f.terrainCommand(u"[:bump -300 200 30 100]")));
  const size_t steps = f.terrainSteps();
  f.view.reset();
  CHECK(f.history()->undo() == Ok);
  CHECK(f.terrainSteps() == steps);  // the view that knew the terrain step is gone
  CHECK(f.undoSteps() == 0);
}

TEST_CASE("The terrain draw mode command puts the 3D view into its tool's mode", "[design][terrain]") {
  struct RealDesignWindows {
    Vey_appFactories saved = Vey_appFactories::installed();
    RealDesignWindows() {
      Vey_appDesignWindow::install(Vey_appFactories::installed());
      Vey_appFactories::installed().terrainMesh = [](int size) { return new TerrainMesh(float(size)); };
    }
    ~RealDesignWindows() { Vey_appFactories::installed() = saved; }
  } windows;
  PanelRecorder panels;
  appWindowsTest::AppFixture f(false);
  REQUIRE(f.app);
  REQUIRE(f.app->shows()->newShow(U::read(u"[:addInitialLaunchPosition]").getArrayZ()) != 0);
  auto* design = dynamic_cast<Vey_appDesignWindow*>(f.app->activeShow()->designWindow());
  REQUIRE(design);
  Vey_designView* view = design->view();
  REQUIRE(view);
  auto* command = f.api<K_setTerrainDrawModeApi>(u"setTerrainDrawModeApi");
  REQUIRE(command);
  auto draw = [&](const char16_t* tool) {
    U_val args = U::read(tool);
    return command->setTerrainDrawModeForScript(args.getArrayZ());
  };
  CHECK(isOk(draw(u"[:hills]")));
  CHECK(view->modes().specialInteractionMode() == 2);
  CHECK(design->showsModeHint());
  CHECK(panels.openings.size() == 1);
  CHECK(isOk(draw(u"[:dips]")));
  CHECK(view->modes().specialInteractionMode() == 0);
  CHECK(f.app->face().terrainDrawMode() == 4);
  CHECK_FALSE(design->showsModeHint());
  CHECK(isOk(draw(u"[:flattenSmall]")));
  CHECK(view->modes().specialInteractionMode() == 7);
  CHECK(isError(draw(u"[:volcano]")));
  CHECK(view->modes().specialInteractionMode() == 7);

  // The terrain command reaches the active show's view.
  auto* terrainCommand = f.api<K_modifyTerrainApi>(u"modifyTerrainApi");
  REQUIRE(terrainCommand);
  REQUIRE(f.app->activeShow()->terrain());
  const size_t steps = f.app->activeShow()->terrain()->undoHistory().operations.size();
  U_val args = U::read(u"[:bump 10 10 5 20]");
  CHECK(isOk(terrainCommand->modifyTerrainForScript(args.getArrayZ())));
  CHECK(f.app->activeShow()->terrain()->undoHistory().operations.size() == steps + 1);
}
