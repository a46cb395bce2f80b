// The 3D view's frames on the known show: the draw parameters a canvas
// keeps, the scene's camera planes, fog and settings, the position markers,
// what playback and scrubbing leave out, the selection rectangle, the
// developer's sliders and the clock's texts; and the camera commands, the
// preset buttons, the distance check and the automatic framing.
#include <catch.hpp>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "../views/known_show.h"
#include "app/core/vey_app_factories.h"
#include "app/design/vey_design_view.h"
#include "app/design/vey_design_window.h"
#include "app/show/vey_represented_rows.h"
#include "app/views/vey_text_hud.h"
#include "k/files/k_file_val_provider.h"
#include "k/platform/k_event_bus.h"
#include "k/platform/k_render_context_3d_api.h"
#include "k/platform/k_renderer_api.h"
#include "render/proxy/k_render_proxy.h"
#include "u/array/u_array.h"
#include "u/base/u_log.h"
#include "u/text/u_reader.h"
#include "u/text/u_string.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// A 3D canvas's host that keeps the draw parameters it is given.
struct CanvasDouble : K_renderContext3dApi {
  // Counts the frames handed over, so a case can tell a frame that was not drawn (0) from one
  // drawn once (1).
  int handed = 0;
  DrawParams params;
  // The same size the fixture reports by default. The odd width makes a downscale leave a
  // fraction, so the rounding shows: half of 1001 is 500.5.
  int pixelSize(int32_t* w, int32_t* h) override {
    *w = 1001;
    *h = 600;
    return Ok;
  }
  double pixelsPerInch() override { return 96; }
  int setDrawParams(const DrawParams& p) override {
    ++handed;
    // Copies the parameters, so they can be read after renderFrame has returned. The scene inside
    // is a handle: the first case below finds the view's own map in it.
    params = p;
    return Ok;
  }
  int paint(uint64_t) override { return Ok; }
};

// The show renderer: what the show itself would add, and the settings it
// was given.
struct RendererDouble : Vey_showRendererApi {
  int builds = 0;
  U_val settings;
  // Writes into the caller's map, as a U_val map is shared by its handles. The empty position list
  // and the 7 are placeholders: cases look at whether the view fills the list and whether it keeps
  // or drops the particle definition.
  int buildRenderSceneForShow(const U_val& scene, const U_val& renderSettings, Vey_show*) override {
    ++builds;
    settings = renderSettings;
    scene.setAtKey(S::triangle3ds.get(), U_val::newMap(S::position.get(), U_val::newArray()));
    scene.setAtKey(S::particle_definition.get(), U_val(int32_t(7)));
    return Ok;
  }
};

// Looks up one key. Cases rely on a missing key giving an undefined value, which they test with
// isDefined().
U_val at(const U_val& v, U_symbol* key) { return U_val::access(U_val(), v, U_val(key)); }
U_val at(const U_val& v, U_symbol* a, U_symbol* b) { return at(at(v, a), b); }
double num(const U_val& v, int i) { return v[i].doublePermissiveZ(); }

std::string textOf(const std::u16string& s) { return U_string::toUtf8String(s.c_str()); }

// The member order matters. The timeline takes the address of the show's log, so the show comes
// first. The view is last and is therefore destroyed first, while the show, timeline and renderer
// it was given still exist.
struct ViewFixture {
  KnownShow show;
  RecordingTimeline timeline{&show.app.log};
  RendererDouble renderer;
  std::unique_ptr<Vey_designView> view;

  // With knownSize false the view is left without any canvas event, as before the host has
  // reported a size.
  explicit ViewFixture(bool knownSize = true) {
    show.app.renderer = &renderer;
    view = std::make_unique<Vey_designView>(&show.app, show.show.get(), nullptr);
    view->setTimeline(&timeline);
    if (knownSize) canvasChanged(1001, 600, 96);
  }
  // Builds the event the view expects, {eventData {rect [w h] pixelsPerInch ppi}}, with the size
  // in pixels.
  void canvasChanged(int32_t w, int32_t h, double ppi) {
    U_val data =
        U_val::newMap({S::rect.get(), U_val::newArray({U_val(w), U_val(h)}), S::pixelsPerInch.get(), U_val(ppi)});
    view->onCanvasChanged(U_val::newMap(S::eventData.get(), data));
  }
  // Draws one frame into a fresh canvas and returns it, so its count covers this frame alone.
  CanvasDouble frame() {
    CanvasDouble canvas;
    view->renderFrame(&canvas);
    return canvas;
  }
  U_val scene() { return view->renderScene(); }
  // Sets one per-show setting. The old row of that name is removed first, so a case can set the
  // same name repeatedly and the new row is the one that counts. The value is placed in the row's
  // text unquoted and read as a value: "true" becomes a boolean, "1" a number and "downscale4x" a
  // symbol.
  int setting(const char* name, const char* valueText) {
    show.removePerShowSetting(U::internSymbol(U_string::fromUtf8String(name).c_str()));
    std::u16string row = u"[{[settingName " + U_string::fromUtf8String(name) + u"] [settingValue " +
                         U_string::fromUtf8String(valueText) + u"]}]";
    return show.addRows(Vey_tables::KindPerShowSettings, row.c_str());
  }
  // The triangle sets of the markers, in the show's order.
  U_val markers() { return at(scene(), S::triangle3ds.get(), S::position.get()); }
};

// A label ready to draw without any text being rendered. It needs a texture, since labels without
// one are skipped. The text width of 100 is separate from the 256 by 32 rectangle that is drawn,
// and anchoring uses the 100. The line matters for statistics labels, kind 3, and stays -1 for the
// others.
std::unique_ptr<Vey_designView::ToolTip> label(int kind, int line = -1) {
  auto l = std::make_unique<Vey_designView::ToolTip>();
  l->kind = kind;
  l->line = line;
  l->textureWidth = 100;
  l->renderTexture_ = newRenderTexture2dProxy(u"test label");
  return l;
}

// A button that already counts as laid out and has an icon, so a frame can draw it as it is.
// Placement 2 is the positions lock, which moves aside for the statistics box; placement 1 stays
// where it is.
std::unique_ptr<Vey_designView::OverlayButton> button(int placement) {
  auto b = std::make_unique<Vey_designView::OverlayButton>();
  b->placement = placement;
  b->laidOut = true;
  b->iconInUse = 4;
  b->x = 900, b->y = 10, b->width = 40, b->height = 40;
  return b;
}

// Captures the log lines while it lives.
struct LogTap {
  std::string text;
  LogTap() {
    // The sink gets a length with the text, so exactly n characters are appended and no terminator
    // is assumed.
    U::setLogSink([this](const char* b, int n) { text.append(b, size_t(n)); });
  }
  // The sink holds this object's address, so it has to be taken out before the object goes; a
  // later log line would otherwise write into a dead string.
  ~LogTap() { U::setLogSink(U_logSink()); }
};

}  // namespace

// Each case replaces the downscaleRender setting and draws one frame. The fraction of a pixel is
// dropped: 1001 / 2 = 500.5 gives 500 and 1001 / 8 = 125.125 gives 125.
TEST_CASE("A frame's draw parameters", "[design][frame]") {
  ViewFixture f;
  struct Case {
    const char* setting;
    int width, height;
  };
  // clang-format off
  const Case cases[] = {
    {"downscale4x", 250, 150},
    {"downscale2x", 500, 300},
    {"downscale8x", 125, 75},
    {"downscale3x", 1001, 600},   // any other symbol: full size
    {"4", 1001, 600},
  };
  // clang-format on
  f.timeline.currentTimeMs_ = 2500;
  for (const Case& c : cases) {
    INFO(c.setting);
    REQUIRE(f.setting("downscaleRender", c.setting) == Ok);
    CanvasDouble canvas = f.frame();
    REQUIRE(canvas.handed == 1);
    CHECK(canvas.params.resolution.x == c.width);
    CHECK(canvas.params.resolution.y == c.height);
    // The aspect comes from the full canvas, not from the reduced size: 1001 / 600 is 1.6683,
    // while 500 / 300 would be 1.6667, and Approx is tight enough to tell them apart.
    CHECK(canvas.params.aspect == Approx(1001.0 / 600.0));
    // The timeline counts in milliseconds and the canvas in seconds, so 2500 becomes 2.5.
    CHECK(canvas.params.time == Approx(2.5));
    // Compares the map pointers, not the contents: the canvas gets the view's own scene.
    CHECK(canvas.params.render_scene.getMapZ() == f.scene().getMapZ());
  }
  // The canvas in points, at its resolution.
  f.canvasChanged(1000, 600, 144);
  f.frame();
  REQUIRE(f.view->canvasSizePointsValid());
  // There are 72 points to an inch, so 1000 pixels at 144 per inch are 1000 * 72 / 144 = 500
  // points.
  CHECK(f.view->canvasSizePoints()[0] == Approx(500));
  CHECK(f.view->canvasSizePoints()[1] == Approx(300));
}

TEST_CASE("No frame before the canvas's size is known", "[design][frame]") {
  ViewFixture f(false);
  CanvasDouble canvas = f.frame();
  CHECK(canvas.handed == 0);
  // The view gives up before it asks the show for anything, so no scene is built for a frame that
  // cannot be drawn.
  CHECK(f.renderer.builds == 0);
  // The callback still answers ok.
  U_val out;
  // The canvas travels as a void pointer. It is cast to its interface first, because the receiver
  // can only turn the pointer back into the type it was made from; the address of the derived
  // object need not be the same.
  CHECK(f.view->handleCallback(&out, 1, S::updateCanvas.get(),
                               U_val(static_cast<void*>(static_cast<K_renderContext3dApi*>(&canvas)))) == Ok);
  CHECK(out.getSymbolZ() == S::ok.get());
  CHECK(canvas.handed == 0);
  // Once known, the callback draws.
  f.canvasChanged(640, 360, 96);
  CHECK(f.view->handleCallback(&out, 1, S::updateCanvas.get(),
                               U_val(static_cast<void*>(static_cast<K_renderContext3dApi*>(&canvas)))) == Ok);
  CHECK(canvas.handed == 1);
}

TEST_CASE("The view builds with the show renderer it took until it takes the application's new one",
          "[design][frame]") {
  ViewFixture f;
  auto first = std::make_shared<RendererDouble>();
  // Watches the renderer's lifetime without extending it, so expired() tells whether the view
  // still holds it.
  std::weak_ptr<RendererDouble> firstAlive = first;
  f.show.app.held = first;
  // The renderer is taken when the view is made, so the view has to be made again after held is
  // set. The new view knows neither the timeline nor the canvas size, and both are given again.
  f.view = std::make_unique<Vey_designView>(&f.show.app, f.show.show.get(), nullptr);
  f.view->setTimeline(&f.timeline);
  f.canvasChanged(1001, 600, 96);
  f.frame();
  CHECK(first->builds == 1);
  CHECK(f.renderer.builds == 0);
  // The application makes a new one and lets go of the first: the view
  // keeps building with the one it holds, which stays alive.
  auto second = std::make_shared<RendererDouble>();
  f.show.app.held = second;
  // The application already points to the second renderer, so this drops the last owner apart from
  // the view.
  first.reset();
  REQUIRE_FALSE(firstAlive.expired());
  f.frame();
  CHECK(firstAlive.lock()->builds == 2);
  CHECK(second->builds == 0);
  // Taken, the new one builds the frames and the first is gone.
  f.view->reacquireShowRenderer();
  // Taking the new renderer has to release the old one; a reference left behind would keep the
  // first alive here.
  CHECK(firstAlive.expired());
  f.frame();
  CHECK(second->builds == 1);
  // Without a held one the view asks the application each frame.
  f.show.app.held = nullptr;
  // Drops the held renderer. From here the view goes through the application, which gives the
  // fixture's plain renderer, and that one counts its first build.
  f.view->reacquireShowRenderer();
  f.frame();
  CHECK(f.renderer.builds == 1);
}

TEST_CASE("The frame's scene: planes, fog, camera and settings", "[design][frame]") {
  ViewFixture f;
  f.frame();
  U_val scene = f.scene();
  CHECK(at(scene, S::z_near.get()).doublePermissiveZ() == 2);
  CHECK(at(scene, S::z_far.get()).doublePermissiveZ() == 40000);
  U_val mouse = at(scene, S::debug_mouse.get());
  REQUIRE(mouse.isArray());
  CHECK(mouse.length() == 4);
  REQUIRE(at(scene, S::cameraPos.get()).length() == 3);
  REQUIRE(at(scene, S::cameraOri.get()).length() == 4);
  CHECK(at(scene, S::camera_fovy.get()).doublePermissiveZ() == 60);
  // The published camera is the controller's.
  const U_dvec3 eye = f.view->camera()->eyePosition();
  // The eye is compared with the controller's after the frame, so the published position and the
  // controller cannot drift apart unnoticed.
  CHECK(num(at(scene, S::cameraPos.get()), 1) == Approx(eye.y));
  CHECK(f.view->frameEye()[2] == Approx(eye.z));

  // Catch runs the whole case again from the top for each section, so every section starts with a
  // fresh fixture and the one frame drawn above.
  SECTION("fog") {
    struct Case {
      const char* drawFog;
      double distance, nearFog, farFog;
    };
    // Without fog both planes lie far beyond the scene's far plane of 40000, so nothing that is
    // drawn reaches the fog. With fog it starts at 1 and ends 1000 past the camera's distance: 120
    // gives 1120 and 5 gives 1005.
    const Case cases[] = {{"false", 120, 100000, 1000000}, {"true", 120, 1, 1120}, {"true", 5, 1, 1005}};
    for (const Case& c : cases) {
      INFO(c.drawFog << " at " << c.distance);
      REQUIRE(f.setting("drawFog", c.drawFog) == Ok);
      f.view->camera()->setDistance(c.distance);
      f.frame();
      CHECK(at(f.scene(), S::fog.get(), S::z_near.get()).doublePermissiveZ() == c.nearFog);
      CHECK(at(f.scene(), S::fog.get(), S::z_far.get()).doublePermissiveZ() == c.farFog);
    }
  }
  SECTION("the render settings carry the hovered model and the origin figure") {
    // -1 stands for no hovered model. It is still sent, as an integer, so the renderer does not
    // have to deal with a missing key.
    CHECK(at(f.renderer.settings, S::modelHoverSid.get()).intStrictZ() == -1);
    CHECK(at(f.renderer.settings, S::originManHoveredOver.get()).isBool());
    f.view->hover().setHoveredModel(12);
    f.view->hover().setOriginFigureHovered(true);
    f.frame();
    CHECK(at(f.renderer.settings, S::modelHoverSid.get()).intStrictZ() == 12);
    CHECK(at(f.renderer.settings, S::originManHoveredOver.get()).isTruthy());
  }
  SECTION("trajectories instead of effects drop the particle definition") {
    CHECK(at(f.scene(), S::particle_definition.get()).isDefined());
    f.show.app.trajectoriesInsteadOfEffects = true;
    f.frame();
    // The renderer double writes the definition again in every build, so its absence means the
    // view took it out after the show had built the scene, not before.
    CHECK_FALSE(at(f.scene(), S::particle_definition.get()).isDefined());
  }
  SECTION("without a show renderer the view's own drawing still goes in") {
    // With no renderer nobody puts a triangle map or a position list into the scene, so the view
    // has to make them itself before it can add its three markers.
    f.show.app.renderer = nullptr;
    f.frame();
    CHECK(f.markers().length() == 3);
  }
}

TEST_CASE("The position markers of the known show", "[design][frame]") {
  ViewFixture f;
  f.frame();
  // An intensity of 1 leaves the colours as they are, so they can be compared directly.
  const U_val settings = U::read(u"{[modelIntensity 1]}");
  // Turns a colour into text that is easy to compare. The digits are cut, not rounded: 0.8157
  // prints as 0.815700 and becomes 0.8157, and the alpha keeps one decimal.
  auto colourOf = [](const U_val& marker) {
    U_val c = at(marker, S::color.get());
    return std::to_string(num(c, 0)).substr(0, 6) + " " + std::to_string(num(c, 1)).substr(0, 6) + " " +
           std::to_string(num(c, 2)).substr(0, 6) + " " + std::to_string(num(c, 3)).substr(0, 3);
  };
  auto scaleOf = [](const U_val& marker) {
    return at(marker, S::modelTransform.get(), S::scale.get()).doublePermissiveZ();
  };
  auto flagsOf = [](const U_val& marker) { return at(marker, S::drawFlags.get()).intStrictZ(); };
  const std::string colour0 = "1.5000 1.5000 1.5000 1.0", colour2 = "0.8157 0.6902 0.3137 1.0",
                    colour3 = "0.9412 0.8157 0.3765 1.0";

  // The frame has already added the markers once. Calling this again must replace the list, not
  // add to it, or there would be six.
  f.view->overlays().addPositionMarkers(settings);
  U_val markers = f.markers();
  REQUIRE(markers.length() == 3);
  for (uint32_t i = 0; i < 3; ++i) {
    INFO("marker " << i);
    CHECK(scaleOf(markers[int(i)]) == Approx(3));
    CHECK(colourOf(markers[int(i)]) == colour2);
    CHECK(flagsOf(markers[int(i)]) == 0);
    // The shared mesh and the mark image.
    CHECK(at(markers[int(i)], S::vertexBuffer.get()).isDefined());
    CHECK(at(markers[int(i)], S::textureDiffuse.get()).isDefined());
  }
  // P1 at the origin, turned half about the vertical.
  U_val transform = at(markers[0], S::modelTransform.get());
  CHECK(num(at(transform, S::pos.get()), 0) == 0);
  U_val ori = at(transform, S::ori.get());
  // The orientation is a quaternion with the scalar part first. Half a turn about y has cos 90 = 0
  // there and sin 90 = 1 at index 2. The signs are dropped because q and -q are the same rotation,
  // and the margin is needed because a relative tolerance around zero leaves no room.
  CHECK(std::fabs(num(ori, 0)) == Approx(0).margin(1e-6));
  CHECK(std::fabs(num(ori, 2)) == Approx(1));
  // The renderer's positions: one point each, P2 at x 20.
  U_val points = at(f.scene(), S::representedPositions.get());
  REQUIRE(points.length() == 3);
  // The value holds a bare pointer to doubles, x first.
  CHECK(static_cast<const double*>(points[1].getPointerZ())[0] == 20);

  const std::vector<Vey_representedPosition*>* positions = nullptr;
  int generation = 0;
  REQUIRE(f.show.show->representedPositions(&positions, &generation) == Ok);
  // Hovering and dragging name a position by its sid, not by its index in the list.
  const int p1 = (*positions)[0]->sid;

  SECTION("selected, hovered, both") {
    // Selecting changes the colour and sets the 256 draw flag on that marker alone. Hovering
    // enlarges it by 1.2, from 3 to 3.6. When a marker is selected and hovered, the selection
    // decides the colour and the hover still decides the size.
    f.show.selectPositions({u"P1"});
    f.view->overlays().addPositionMarkers(settings);
    CHECK(colourOf(f.markers()[0]) == colour0);
    CHECK(flagsOf(f.markers()[0]) == 256);
    CHECK(flagsOf(f.markers()[1]) == 0);
    f.view->hover().setHoveredPosition(p1);
    f.view->overlays().addPositionMarkers(settings);
    CHECK(colourOf(f.markers()[0]) == colour0);  // colour 1 is colour 0's twin
    CHECK(scaleOf(f.markers()[0]) == Approx(3.6));
    f.show.selectPositions({});
    f.view->overlays().addPositionMarkers(settings);
    CHECK(colourOf(f.markers()[0]) == colour3);
    CHECK(scaleOf(f.markers()[0]) == Approx(3.6));
    CHECK(colourOf(f.markers()[1]) == colour2);
  }
  SECTION("the intensity scales the colours") {
    // The colour channels are halved, 0.8157 * 0.5 = 0.40785, while the alpha stays 1, so a dim
    // marker does not turn transparent.
    f.view->overlays().addPositionMarkers(U::read(u"{[modelIntensity 0.5]}"));
    CHECK(num(at(f.markers()[0], S::color.get()), 0) == Approx(0.40785));
    CHECK(num(at(f.markers()[0], S::color.get()), 3) == 1);
  }
  SECTION("sizes are held between 0.1 and 100") {
    REQUIRE(f.show.addRows(Vey_tables::KindPositions,
                           u"[{[position P4] [coordinates [60 0 0]] [size 0]}"
                           u" {[position P5] [coordinates [80 0 0]] [size 500]}]") == Ok);
    f.show.selectPositions({});
    f.view->overlays().addPositionMarkers(settings);
    REQUIRE(f.markers().length() == 5);
    CHECK(scaleOf(f.markers()[3]) == Approx(0.1));
    CHECK(scaleOf(f.markers()[4]) == Approx(100));
    REQUIRE(f.show.show->representedPositions(&positions, &generation) == Ok);
    f.view->hover().setHoveredPosition((*positions)[4]->sid);
    f.view->overlays().addPositionMarkers(settings);
    // The hover factor comes after the limit: 500 is held to 100 and then enlarged to 120.
    // Limiting last would give 100 and the hovered marker would not stand out.
    CHECK(scaleOf(f.markers()[4]) == Approx(120));
  }
  SECTION("a launch drag leaves its own position out") {
    // State 4 is the launch drag and the last argument is the dragged position's sid; the other
    // two markers remain.
    f.view->drags().setDrag(4, 0, 0, 0, 0, p1);
    f.view->overlays().addPositionMarkers(settings);
    CHECK(f.markers().length() == 2);
  }
}

TEST_CASE("What playback and scrubbing leave out", "[design][frame]") {
  ViewFixture f;
  f.view->overlays().setWidestStatisticsWidth(120);
  // The frames build the statistics again only when the counts change, and
  // keep flash labels until they expire: textured stand-ins for both.
  f.view->overlays().refreshStatistics();
  f.view->overlays().statisticsLabels().clear();
  f.view->overlays().statisticsLabels().push_back(label(3, 0));
  f.view->overlays().flashLabels().push_back(label(2));
  f.view->buttons().controlButtons().clear();
  f.view->buttons().controlButtons().push_back(button(1));
  f.view->buttons().controlButtons().push_back(button(2));
  // The two columns: Front, Top, Side, the show's presets and the add
  // button; All positions, the show's groups and the add button.
  const uint32_t presets = uint32_t(f.view->buttons().presetButtons().size() + f.view->buttons().groupButtons().size());
  // The least there can be: Front, Top, Side and an add button in one column, All positions and an
  // add button in the other.
  CHECK(presets >= 6);
  auto count = [&](U_symbol* list) { return at(f.scene(), S::rect2ds.get(), list).length(); };
  auto rectList = [&](U_symbol* list) { return at(f.scene(), S::rect2ds.get(), list); };

  SECTION("idle") {
    f.frame();
    // One flash label and one statistics line.
    CHECK(count(S::toolTip.get()) == 2);
    CHECK(count(S::overlayButton.get()) == 2 + presets);
    CHECK(rectList(S::selectionRect.get()).isArray());
    CHECK(f.markers().length() == 3);
    CHECK(f.view->clockMask() == Vey_designView::kClockPassIdle);
    // The lock sits left of the statistics box.
    CHECK(f.view->buttons().controlButtons()[1]->offsetX == -120);
    CHECK(f.view->buttons().controlButtons()[0]->offsetX == 0);
    CHECK(f.view->statisticsBoxValid());
  }
  SECTION("playing") {
    f.show.app.playing = true;
    f.frame();
    CHECK_FALSE(rectList(S::toolTip.get()).isDefined());
    CHECK_FALSE(rectList(S::overlayButton.get()).isDefined());
    CHECK_FALSE(rectList(S::selectionRect.get()).isDefined());
    // No markers (the renderer reads every list there as an array).
    REQUIRE(f.markers().isArray());
    // The marker list has to be present and empty, unlike the rectangle lists above, which are
    // left out altogether.
    CHECK(f.markers().length() == 0);
    CHECK(f.view->clockMask() == Vey_designView::kClockPassPlaying);
  }
  SECTION("the timeline's cursor dragged") {
    f.timeline.interactionMode_ = 1;
    f.frame();
    CHECK(count(S::toolTip.get()) == 1);                  // the statistics line left out
    CHECK(count(S::overlayButton.get()) == 1 + presets);  // and the positions lock
    CHECK(f.view->clockMask() == Vey_designView::kClockPassCursorDrag);
    // With hideClock both stay and the clock is not drawn.
    REQUIRE(f.setting("hideClock", "true") == Ok);
    f.frame();
    CHECK(count(S::toolTip.get()) == 2);
    CHECK(count(S::overlayButton.get()) == 2 + presets);
    CHECK(f.view->clockMask() == 0);
  }
  SECTION("hideClock draws the overlay with mask 0") {
    REQUIRE(f.setting("hideClock", "true") == Ok);
    f.frame();
    CHECK(f.view->clockMask() == 0);
    // Only the boolean true hides it.
    REQUIRE(f.setting("hideClock", "1") == Ok);
    f.frame();
    CHECK(f.view->clockMask() == Vey_designView::kClockPassIdle);
  }
  SECTION("labels without a texture are skipped; the rest reach the host in pixels") {
    f.view->overlays().flashLabels().push_back(label(2));
    // The scene now has two flash labels and a statistics line, but only two of the three have a
    // texture.
    f.view->overlays().flashLabels().back()->renderTexture_.reset();
    f.view->overlays().flashLabels()[0]->screenX = 100.1;
    f.view->overlays().flashLabels()[0]->screenY = 60;
    f.frame();
    REQUIRE(count(S::toolTip.get()) == 2);
    U_val rect = rectList(S::toolTip.get())[0];  // flash labels come before statistics
    // pos from the bottom left, the height turned over.
    CHECK(num(at(rect, S::pos.get()), 0) == Approx(100.1));
    // The label is 60 from the top of a canvas 600 high, so its top is 600 - 60 = 540 from the
    // bottom, and the height of 32 turns negative to run downwards. The x keeps its fraction, as
    // positions are not rounded to whole pixels.
    CHECK(num(at(rect, S::pos.get()), 1) == Approx(540));
    CHECK(num(at(rect, S::rect.get()), 0) == Approx(256));
    CHECK(num(at(rect, S::rect.get()), 1) == Approx(-32));
    CHECK(at(rect, S::drawFlags.get()).intStrictZ() == 2057);
    CHECK(at(rectList(S::overlayButton.get())[0], S::drawFlags.get()).intStrictZ() == 2073);
  }
}

TEST_CASE("Label rectangles by kind", "[design][frame]") {
  ViewFixture f;
  f.frame();
  struct Case {
    int kind, anchor;
    double x, left;
  };
  // clang-format off
  const Case cases[] = {
    {2, 1, 100, 100},   // left edge at x
    {2, 2, 100, 50},    // centred: x - half of 100
    {2, 3, 40, 8},      // centred, never left of 8
    {2, 4, 300, 200},   // right edge
    {4, 2, 500, 450},   // preset caption
    {5, 4, 500, 400},   // group caption
  };
  // clang-format on
  for (const Case& c : cases) {
    // The anchor places the 100 wide text, not the 256 wide rectangle: centred on 500 it starts at
    // 500 - 50 = 450. Centred on 40 it would start at -10, so it is held at 8.
    INFO("kind " << c.kind << " anchor " << c.anchor);
    Vey_designView::LabelList list;
    list.push_back(label(c.kind));
    list[0]->anchor = c.anchor;
    list[0]->screenX = c.x;
    list[0]->screenY = 30;
    U_val out = U_val::newArray();
    f.view->overlays().appendLabelRects(out, list);
    REQUIRE(out.length() == 1);
    // Here the positions are fractions of the canvas, measured from the top left. The change to
    // pixels from the bottom comes later, when the frame is put together.
    CHECK(num(at(out[0], S::pos.get()), 0) == Approx(c.left / 1001));
    CHECK(num(at(out[0], S::pos.get()), 1) == Approx(30.0 / 600));
    CHECK(num(at(out[0], S::rect.get()), 0) == Approx(256.0 / 1001));
    CHECK(num(at(out[0], S::rect.get()), 1) == Approx(32.0 / 600));
  }
  SECTION("statistics lines stack up from the bottom right") {
    f.view->overlays().setWidestStatisticsWidth(200);
    Vey_designView::LabelList list;
    for (int line = 0; line < 3; ++line) list.push_back(label(3, line));
    U_val out = U_val::newArray();
    f.view->overlays().appendLabelRects(out, list);
    REQUIRE(out.length() == 3);
    for (int line = 0; line < 3; ++line) {
      CHECK(num(at(out[line], S::pos.get()), 0) == Approx((1001.0 - 206) / 1001));
      CHECK(num(at(out[line], S::pos.get()), 1) == Approx((600 - (3 - line) * 27.6) / 600));
    }
    // The box's corner in points (96 per inch).
    REQUIRE(f.view->statisticsBoxValid());
    // A pixel at 96 per inch is 72 / 96 = 0.75 points. The corner is that of the top line, so the
    // box covers the whole stack.
    CHECK(f.view->statisticsBoxPosition()[0] == Approx(795 * 0.75));
    CHECK(f.view->statisticsBoxPosition()[1] == Approx((600 - 3 * 27.6) * 0.75));
  }
  SECTION("a world label at the camera's target is placed; one behind the camera is not") {
    Vey_designView::LabelList list;
    list.push_back(label(1));
    list.push_back(label(1));
    // The camera still aims at the origin, so twice the eye's position lies on the line from
    // target to eye, beyond the eye. The first label keeps its default position, the origin.
    const U_dvec3 eye = f.view->camera()->eyePosition();
    // Twice as far from the target as the eye, on the eye's side: behind it.
    list[1]->world[0] = 2 * eye.x, list[1]->world[1] = 2 * eye.y, list[1]->world[2] = 2 * eye.z;
    U_val out = U_val::newArray();
    f.view->overlays().appendLabelRects(out, list);
    REQUIRE(out.length() == 1);
    const double x = num(at(out[0], S::pos.get()), 0);
    // Wide limits are enough: the target is in the middle of the picture, and the label's own
    // width moves its left edge a little.
    CHECK(x > 0.3);
    CHECK(x < 0.7);
  }
}

TEST_CASE("The selection rectangle either way", "[design][frame]") {
  ViewFixture f;
  f.canvasChanged(1000, 600, 144);  // two pixels per point
  f.frame();
  auto rectangle = [&](double px, double py, double qx, double qy) {
    // State 7 is the rectangle drag. The corners are in points, as the pointer reports them, while
    // the result is in fractions of the canvas.
    f.view->drags().setDrag(7, px, py, qx, qy, -1);
    f.view->overlays().addSelectionRectangle();
    U_val rects = at(f.scene(), S::rect2ds.get(), S::selectionRect.get());
    REQUIRE(rects.length() == 1);
    U_val r = rects[0];
    CHECK(at(r, S::drawFlags.get()).intStrictZ() == 2057);
    return std::vector<double>{num(at(r, S::pos.get()), 0), num(at(r, S::pos.get()), 1), num(at(r, S::rect.get()), 0),
                               num(at(r, S::rect.get()), 1)};
  };
  const std::vector<double> down = rectangle(10, 20, 110, 70);
  const std::vector<double> up = rectangle(110, 70, 10, 20);
  // The same corners in reverse order have to give identical numbers, so a rectangle dragged up
  // and to the left never has a negative size. With two pixels per point, 10,20 to 110,70 becomes
  // pixel 20,40 with a size of 200 by 100.
  CHECK(down == up);
  CHECK(down[0] == Approx(20.0 / 1000));
  CHECK(down[1] == Approx(40.0 / 600));
  CHECK(down[2] == Approx(200.0 / 1000));
  CHECK(down[3] == Approx(100.0 / 600));
  // In any other state the list is empty.
  f.view->drags().setDrag(0, 10, 20, 110, 70, -1);
  f.view->overlays().addSelectionRectangle();
  CHECK(at(f.scene(), S::rect2ds.get(), S::selectionRect.get()).length() == 0);
}

TEST_CASE("The developer's slider panel survives a hostile map", "[design][frame]") {
  ViewFixture f;
  // Of the five entries just gamma can be drawn. 5 is not a symbol, alpha's range has no length
  // and would divide by zero, beta is not a range and delta runs backwards. Each still takes up
  // its row, which is why gamma sits in row 3, counted from 0.
  K_platformApi* platform = f.show.app.platform();
  K_fileProviders::setRenderConfigOverride(
      *platform, S::debug_mouse_sliders.get(),
      U::read(u"{[5 [0 1]] [alpha [5 5]] [beta 7] [gamma [0 10]] [delta [10 0]]}"));
  // The value of a slider is looked up under its own name. 2.5 in the range 0 to 10 is a quarter
  // of the way.
  K_fileProviders::setRenderConfigOverride(*platform, U::internSymbol(u"gamma"), U_val(2.5));
  f.view->setDebugSlidersShown(true);
  // Has to be in place before the frame, as the message about a bad entry is written while
  // drawing.
  LogTap tap;
  f.frame();
  U_val rects = at(f.scene(), S::rect2ds.get(), S::mouseSlider.get());
  // gamma's marker and the two corner boxes.
  REQUIRE(rects.length() == 3);
  // Row 3 of five (0.05 high; the host measures from the bottom), a
  // quarter along the track inside the margins.
  CHECK(num(at(rects[0], S::pos.get()), 1) == Approx(600 - 3 * 0.05 * 600));
  // The track is the canvas without a margin of 10 on either side: 10 + 981 * 0.25 = 255.25.
  CHECK(num(at(rects[0], S::pos.get()), 0) == Approx(10 + (1001 - 20) * 0.25));
  CHECK(num(at(rects[0], S::rect.get()), 0) == Approx(1));
  CHECK(tap.text.find("bad debug slider beta: 7") != std::string::npos);
  // An empty range is skipped without a message; beta, which has the wrong form, is reported.
  CHECK(tap.text.find("bad debug slider alpha") == std::string::npos);
  // A canvas with no room between its margins: only the corners.
  f.canvasChanged(20, 600, 96);
  f.frame();
  // At a width of 20 the two margins leave a track of 0, so even gamma has nowhere to go.
  CHECK(at(f.scene(), S::rect2ds.get(), S::mouseSlider.get()).length() == 2);
  // An undefined value takes an override away again, for the slider list and for gamma's value.
  K_fileProviders::setRenderConfigOverride(*platform, S::debug_mouse_sliders.get(), U_val());
  K_fileProviders::setRenderConfigOverride(*platform, U::internSymbol(u"gamma"), U_val());
}

TEST_CASE("The clock's texts", "[design][frame]") {
  ViewFixture f;
  f.timeline.currentTimeMs_ = 65250;
  // Draws first, because the text is set while a frame is drawn, then reads it from the box.
  auto clock = [&] {
    f.frame();
    const Vey_textHud::TextBoxRec* box = f.view->textHud()->box(f.view->clockBoxId());
    REQUIRE(box != nullptr);
    return textOf(box->text);
  };
  char16_t buffer[64] = {};
  // The expected text comes from the show's own formatter, so this checks which form the clock
  // picks, not how a time is written: the last argument is 2 at rest and 0 while playing.
  f.show.show->settings().formatTimeInShowFormat(buffer, 64, 65250, 2);
  CHECK(clock() == textOf(buffer));
  f.show.app.playing = true;
  f.show.show->settings().formatTimeInShowFormat(buffer, 64, 65250, 0);
  CHECK(clock() == textOf(buffer));
  // A timecode: the full form and a second line ending m33.
  REQUIRE(f.setting("timeFormat", "timeFormat30Fps") == Ok);
  f.show.app.playing = false;
  const std::string text = clock();
  const size_t line = text.find('\n');
  REQUIRE(line != std::string::npos);
  CHECK(text.substr(text.size() - 3) == "m33");
  f.show.show->settings().formatTimeInShowFormat(buffer, 64, 65250, 2);
  CHECK(text.substr(0, line) == textOf(buffer));
  f.show.show->settings().formatTimeInShowFormat(buffer, 64, 65250, 0);
  CHECK(text.substr(line + 1) == textOf(buffer) + "m33");
  // Hidden, the clock keeps its last text.
  REQUIRE(f.setting("hideClock", "true") == Ok);
  f.timeline.currentTimeMs_ = 1000;
  // The time moved from 65250 to 1000, but the text is not refreshed while the clock is hidden.
  CHECK(clock() == text);
}

TEST_CASE("Camera commands", "[design][camera]") {
  ViewFixture f;
  Vey_cameraController* camera = f.view->camera();
  // A camera position unlike the results of the views below, so a command that does nothing cannot
  // pass for one that works.
  auto moveAway = [&] {
    camera->setTarget(U_dvec3{10, 2, 30});
    camera->setDistance(250);
    camera->setPitch(40);
    camera->setHeading(33);
  };
  struct Case {
    const char* command;
    double x, y, z, distance, pitch, heading;
  };
  // clang-format off
  const Case cases[] = {
    {":front",   10, 2, 30, 250, 10, 0},   // keeps the target and the distance
    {":side",    0, 0, 0, 120, 10, 90},
    {":top",     0, 0, 0, 120, 80, 0},
    {":initial", 0, 0, 0, 120, 5, 0},
    {":zoomIn",  10, 2, 30, 250 - (0.25 + 0.01) * 120, 40, 33},
    {":zoomOut", 10, 2, 30, 250 + (0.25 + 0.01) * 120, 40, 33},
    {":centerViewOnPoint", 10, 2, 30, 250, 40, 33},   // no point: nothing moves
    {":noSuchView", 10, 2, 30, 250, 40, 33},
  };
  // clang-format on
  for (const Case& c : cases) {
    INFO(c.command);
    moveAway();
    // Set before every command, because even an unknown command or one without a point has to hand
    // the camera back from the user.
    f.view->setUserCameraOverride(true);
    CHECK(f.view->designCamera().cameraCommand(U::internSymbol(U_string::fromUtf8String(c.command).c_str()), nullptr) ==
          Ok);
    CHECK_FALSE(f.view->userCameraOverride());
    CHECK(camera->target().x == Approx(c.x));
    CHECK(camera->target().y == Approx(c.y));
    CHECK(camera->target().z == Approx(c.z));
    CHECK(camera->distance() == Approx(c.distance));
    CHECK(camera->pitch() == Approx(c.pitch));
    CHECK(camera->heading() == Approx(c.heading));
  }
  SECTION("zoom steps and their limits") {
    camera->setDistance(100);
    f.view->designCamera().cameraCommand(S::kw_zoomIn.get(), nullptr);
    // The zoom step grows with the distance: (distance / 1000 + 0.01) * 120. From 100 that is 0.11
    // * 120 = 13.2, and from 250 it is 0.26 * 120 = 31.2.
    CHECK(camera->distance() == Approx(86.8));
    camera->setDistance(5);
    f.view->designCamera().cameraCommand(S::kw_zoomIn.get(), nullptr);
    // The step would be 1.8 and lead to 3.2, so the lower limit of 5 holds.
    CHECK(camera->distance() == 5);
    camera->setDistance(1990);
    f.view->designCamera().cameraCommand(S::kw_zoomOut.get(), nullptr);
    // The step would be 240 and lead to 2230, so the upper limit of 2000 holds.
    CHECK(camera->distance() == 2000);
  }
  SECTION("views on a point") {
    moveAway();
    const double point[3] = {4, 5, 6};
    f.view->designCamera().cameraCommand(S::kw_viewUpClose.get(), point);
    CHECK(camera->target().x == 4);
    CHECK(camera->distance() == 20);
    CHECK(camera->pitch() == 5);
    // The heading is kept, so the viewer goes on looking from the same side; the close view sets
    // the target, the distance and the pitch.
    CHECK(camera->heading() == 33);
    f.view->designCamera().cameraCommand(S::kw_viewFromDistance.get(), point);
    CHECK(camera->distance() == 300);
    const double other[3] = {-1, 0, 2};
    f.view->designCamera().cameraCommand(S::kw_centerViewOnPoint.get(), other);
    CHECK(camera->target().x == -1);
    // Centring moves the target alone; the 300 is left from the view before it.
    CHECK(camera->distance() == 300);
  }
  SECTION("a point that is not finite moves nothing") {
    moveAway();
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    const double bad[2][3] = {{nan, 0, 0}, {0, 0, -inf}};
    for (const auto& point : bad) {
      // All three commands have to refuse the point as a whole. A NaN in the target would spread
      // to the eye and from there into the scene, and a view that still set its distance or pitch
      // would be half applied.
      for (U_symbol* command : {S::kw_centerViewOnPoint.get(), S::kw_viewUpClose.get(), S::kw_viewFromDistance.get()}) {
        f.view->designCamera().cameraCommand(command, point);
        CHECK(camera->target().x == 10);
        CHECK(std::isfinite(camera->eyePosition().x));
        CHECK(camera->distance() == 250);
        CHECK(camera->pitch() == 40);
      }
    }
  }
  SECTION("the preset column's first buttons") {
    moveAway();
    // The arguments are the button selected before and the one selected now. The work is done on a
    // change, so two equal indices do nothing.
    f.view->designCamera().selectViewButton(1, 0);
    CHECK(camera->pitch() == 5);  // initial, not front
    CHECK(camera->distance() == 120);
    f.view->designCamera().selectViewButton(0, 1);
    CHECK(camera->pitch() == 80);
    f.view->designCamera().selectViewButton(1, 2);
    CHECK(camera->heading() == 90);
    moveAway();
    f.view->designCamera().selectViewButton(2, 2);  // the same index: nothing
    CHECK(camera->pitch() == 40);
  }
  SECTION("a preset button aims at its preset in the column's order") {
    // Stored B then A; the column lists A (button 3) before B (button 4).
    REQUIRE(f.show.addRows(Vey_tables::KindCamera,
                           u"[{[type preset] [name B] [cameraCoordinates [0 10 -100]] [lookAtCoordinates [7 0 0]]}"
                           u" {[type preset] [name A] [cameraCoordinates [0 10 -100]] [lookAtCoordinates [3 0 0]]}]") ==
            Ok);
    // The rows alone do not change the buttons; the column has to be built again before indices 3
    // and 4 stand for the new presets.
    f.view->buttons().refreshPresetButtons();
    f.view->designCamera().selectViewButton(0, 3);
    CHECK(camera->target().x == 3);
    f.view->designCamera().selectViewButton(3, 4);
    CHECK(camera->target().x == 7);
    // The add button aims at nothing.
    f.view->designCamera().selectViewButton(4, 5);
    CHECK(camera->target().x == 7);
  }
  SECTION("the distance check after a model is added") {
    f.view->designCamera().ensureCameraDistance(1500);
    // Twice the extent would be 3000, so the limit of 2000 applies.
    CHECK(camera->distance() == 2000);
    camera->setDistance(120);
    f.view->designCamera().ensureCameraDistance(10);
    CHECK(camera->distance() == 120);
    f.view->designCamera().ensureCameraDistance(100);
    CHECK(camera->distance() == 200);
    // Twice the extent when nearer, at most 2000 m; a farther camera stays.
    struct DistanceCase {
      double distance, extent, expected;
    };
    // The limit applies to the distance asked for, not to the camera's present one: at 2500 with
    // an extent of 1200 the camera is not pulled in to 2000. An extent of 0 asks for 0 and changes
    // nothing.
    for (const DistanceCase& c :
         {DistanceCase{120, 1200, 2000}, DistanceCase{120, 1000, 2000}, DistanceCase{120, 300, 600},
          DistanceCase{120, 50, 120}, DistanceCase{2500, 1200, 2500}, DistanceCase{120, 0, 120}}) {
      INFO(c.distance << " " << c.extent);
      camera->setDistance(c.distance);
      f.view->designCamera().ensureCameraDistance(c.extent);
      CHECK(camera->distance() == Approx(c.expected));
    }
  }
}

TEST_CASE("Camera commands through the design window redraw", "[design][camera]") {
  KnownShow show;
  Vey_designWindowParams params;
  params.app = &show.app;
  params.show = show.show.get();
  params.appWindowType = S::design.get();
  auto window = std::make_unique<Vey_appDesignWindow>(params);
  // The view is fetched after the layout, which has to succeed before anything is asked of it.
  REQUIRE(window->layoutViews(window->document()) == Ok);
  Vey_designView* view = window->view();
  // The calls below go through the base class, so they also check that the window passes them on
  // to its view.
  Vey_designWindow* face = window.get();
  const int before = view->requestRedrawCount();
  CHECK(face->cameraCommand(U::internSymbol(u":noSuchView"), nullptr) == Ok);
  // Even a command that moves nothing asks for one redraw; the window does not check whether the
  // camera changed.
  CHECK(view->requestRedrawCount() == before + 1);
  CHECK(view->camera()->distance() == 120);
  face->ensureCameraDistance(1500);
  CHECK(view->camera()->distance() == 2000);
  CHECK(view->requestRedrawCount() == before + 2);
  // New effects start the framing.
  U_val sids = U::read(u"{[1 true]}");
  face->setNewEventSids(sids.getMapZ());
  CHECK(view->designCamera().autoFramePending());
}

TEST_CASE("Automatic framing", "[design][camera]") {
  ViewFixture f;
  KeysPlatform* platform = f.show.app.keysPlatform();
  // The test drives the clock by hand, so whether a step is due does not depend on the speed of
  // the machine.
  platform->clock = 100;
  Vey_cameraController* camera = f.view->camera();
  U_val sids = U::read(u"{[1 true] [2 true]}");
  f.view->designCamera().scheduleAutoFrame(sids.getMapZ());
  REQUIRE(f.view->designCamera().autoFramePending());
  bool keepTicking = false;
  auto tick = [&] {
    // Just long enough for the next step to be due.
    platform->clock += 0.031;
    // Cleared before the call, so a true afterwards was set by this step and not left over from
    // the last one.
    keepTicking = false;
    f.view->designCamera().autoFrameStep(&keepTicking);
  };
  // Not due yet: no step, but the ticks go on.
  f.view->designCamera().autoFrameStep(&keepTicking);
  CHECK(keepTicking);
  CHECK(f.view->designCamera().autoFrameCount() == 0);
  CHECK(camera->distance() == 120);

  SECTION("faster while an effect is cut off, slower once all are seen") {
    std::vector<double> steps;
    double last = camera->distance();
    for (int i = 0; i < 6; ++i) {
      f.view->designCamera().markAutoFrameEffect(1, true);
      tick();
      steps.push_back(f.view->designCamera().autoFrameStepSize());
      CHECK(camera->distance() > last);  // zooming out
      last = camera->distance();
    }
    // The step doubles while something is cut off, and stops at 0.1: after 0.08 it would be 0.16.
    const std::vector<double> expected = {0.02, 0.04, 0.08, 0.1, 0.1, 0.1};
    CHECK(steps == expected);
    f.view->designCamera().markAutoFrameEffect(1, false);
    tick();
    // With the effect back in the picture the step halves, 0.1 to 0.05, so the camera slows down
    // instead of stopping at once.
    CHECK(f.view->designCamera().autoFrameStepSize() == Approx(0.05));
    // Ten steps after the last cut-off one, the framing ends.
    for (int i = 0; i < 12 && f.view->designCamera().autoFramePending(); ++i) tick();
    CHECK_FALSE(f.view->designCamera().autoFramePending());
    // Six steps with the effect cut off, then eleven without.
    CHECK(f.view->designCamera().autoFrameCount() == 6 + 11);
    keepTicking = false;
    tick();
    // Once the framing is over, a step leaves the flag alone, and the caller can stop its ticks.
    CHECK_FALSE(keepTicking);
  }
  SECTION("new effects in the picture from the start leave the camera where it is") {
    // One framing after another, as when a designer adds effect after
    // effect that are all seen at once: the camera does not creep out.
    for (int framing = 0; framing < 10; ++framing) {
      INFO("framing " << framing);
      f.view->designCamera().scheduleAutoFrame(sids.getMapZ());
      int ticks = 0;
      // The limit of 100 ends the loop if the framing does not, so a mistake shows as a failed
      // check and not as a hang.
      while (f.view->designCamera().autoFramePending() && ticks < 100) {
        f.view->designCamera().markAutoFrameEffect(1, false);
        f.view->designCamera().markAutoFrameEffect(2, false);
        tick();
        ++ticks;
      }
      CHECK_FALSE(f.view->designCamera().autoFramePending());
      CHECK(ticks == 12);
      // Compared exactly: even a tiny move in each framing would add up over the ten.
      CHECK(camera->distance() == 120);
    }
  }
  SECTION("it stops after 200 steps even when an effect is never seen") {
    int ticks = 0;
    while (f.view->designCamera().autoFramePending() && ticks < 1000) {
      f.view->designCamera().markAutoFrameEffect(2, true);
      tick();
      ++ticks;
    }
    CHECK(f.view->designCamera().autoFrameCount() == 200);
    // One tick more than there are steps: the last finds the limit reached and ends the framing.
    CHECK(ticks == 201);
    // Zooming out for 200 steps still stays within the controller's upper limit.
    CHECK(camera->distance() <= 2000);
  }
  SECTION("none stops it") {
    // A null map cancels the framing that was scheduled above.
    f.view->designCamera().scheduleAutoFrame(nullptr);
    CHECK_FALSE(f.view->designCamera().autoFramePending());
  }
}

TEST_CASE("sameOrientation compares all four components", "[design][camera]") {
  // c differs from a by 1e-7 in the last component alone, so neither a tolerance nor a comparison
  // of three components would pass.
  const float a[4] = {1, 0, 0, 0}, b[4] = {1, 0, 0, 0}, c[4] = {1, 0, 0, 1e-7f};
  CHECK(Vey_designCamera::sameOrientation(a, b));
  CHECK_FALSE(Vey_designCamera::sameOrientation(a, c));
}
