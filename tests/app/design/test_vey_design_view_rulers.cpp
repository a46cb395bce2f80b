// The 3D view's frames on the known show bring the show's rulers up to
// date: what the overlay builds for the selected positions seen from
// above, the labels the view gets, and the settings and states that hide
// them.
#include <catch.hpp>

#include <memory>
#include <string>

#include "../views/known_show.h"
#include "app/design/vey_design_view.h"
#include "app/show/vey_show.h"
#include "k/platform/k_render_context_3d_api.h"
#include "k/platform/k_renderer_api.h"
#include "u/text/u_string.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// Supplies a canvas size and resolution and accepts all drawing without doing any; the numbers
// match those the fixture reports to the view.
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

struct RulerFixture {
  KnownShow show;
  RecordingTimeline timeline{&show.app.log};
  std::unique_ptr<Vey_designView> view;

  // The canvas size is reported before any frame is drawn, and the camera is then turned to look
  // from above, the view the expected rulers are meant for.
  RulerFixture() {
    view = std::make_unique<Vey_designView>(&show.app, show.show.get(), nullptr);
    view->setTimeline(&timeline);
    U_val data =
        U_val::newMap({S::rect.get(), U_val::newArray({U_val(1001), U_val(600)}), S::pixelsPerInch.get(), U_val(96.0)});
    view->onCanvasChanged(U_val::newMap(S::eventData.get(), data));
    view->designCamera().cameraCommand(U::internSymbol(u":top"), nullptr);
  }
  // The old row is removed first, so setting a name twice does not leave two rows for it. Name and
  // value are pasted into the text as they are, so each must be a single word.
  void setting(const char16_t* name, const char16_t* value) {
    show.removePerShowSetting(U::internSymbol(name));
    std::u16string row = std::u16string(u"[{[settingName ") + name + u"] [settingValue " + value + u"]}]";
    show.addRows(Vey_tables::KindPerShowSettings, row.c_str());
  }
  // The overlay steps see the previous frame's camera: two frames.
  void frames() {
    CanvasDouble canvas;
    view->renderFrame(&canvas);
    view->renderFrame(&canvas);
  }
  // Reads the overlay's label records, not the label objects the view makes from them, and keeps
  // the texts of one style.
  std::vector<std::string> labels(int style) {
    std::vector<std::string> out;
    for (const Vey_overlayLabel& l : view->overlayLabelRecords())
      if (l.style == style) out.push_back(U_string::toUtf8String(l.text.c_str()));
    return out;
  }
  Vey_sceneOverlay* overlay() { return show.show->sceneOverlay(); }
};

}  // namespace

TEST_CASE("The view's frames build the rulers of the selected positions", "[design][rulers]") {
  RulerFixture f;
  REQUIRE(f.overlay() != nullptr);
  REQUIRE(f.overlay()->show() == f.show.show.get());
  // The rulers are built for selected positions, so without this the hidden and locked cases would
  // prove nothing.
  f.show.store(Vey_tables::KindPositions)->selectAllRows();

  SECTION("a show that never chose hides its rulers") {
    f.frames();
    // Undefined means no ruler lines at all; once rulers are shown, the value is a map.
    CHECK(f.overlay()->sceneRulerLines().isUndefined());
    CHECK(f.view->overlays().overlayLabels().empty());
  }
  SECTION("with the rulers shown, the row of three gets one ruler and two distances") {
    f.setting(u"hideAllPositionRulers", u"false");
    f.frames();
    CHECK(f.overlay()->sceneRulerLines().isMap());
    // Three positions in a row have two gaps, each of 20 m, hence two equal texts.
    CHECK((f.labels(3) == std::vector<std::string>{"20 m", "20 m"}));
    // The view's own labels: world-anchored, one per text.
    REQUIRE(f.view->overlays().overlayLabels().size() == 2);
    CHECK(f.view->overlays().overlayLabels()[0]->kind == 1);
    CHECK(f.view->overlays().overlayLabels()[0]->scale == Approx(0.8));
    // Taken after the first build, so the two further frames must leave it unchanged.
    const int builds = f.overlay()->buildCount();
    // Nothing changed: no build.
    f.frames();
    CHECK(f.overlay()->buildCount() == builds);
    SECTION("locked positions draw none") {
      // This nested section runs with the rulers already shown, so the lock alone must make the
      // lines and labels disappear.
      f.setting(u"positionsLockedInPlace", u"true");
      f.frames();
      CHECK(f.overlay()->sceneRulerLines().isUndefined());
      CHECK(f.view->overlays().overlayLabels().empty());
    }
  }
}
