// The tooltip of the tube under the cursor, on the known show's rack 1 at P1.
#include <catch.hpp>

#include <string>
#include <vector>

#include "../views/known_show.h"
#include "app/layout/vey_layout_gui.h"
#include "app/show/vey_represented_views.h"
#include "layout_test_support.h"

using namespace layout_test;

namespace {

// The constructor leaves the cursor resting on the rack, so a test only has to choose the tube, or
// change one field of the state to see the tooltip vanish.
struct TooltipScene {
  KnownShow f;
  Vey_siteLayoutGui gui{1};
  Vey_siteLayoutViewState state;
  int32_t rackSid = -1;
  TooltipScene() {
    // A 100 mm shell the 75 mm rack refuses, and a row without a part.
    REQUIRE(f.addRowsNamingParts(Vey_tables::KindScript,
                                 u"[{[actionTime 5000] [position P1] [partNumber \"100G\"] [rack 1] [tube 2]}"
                                 u" {[actionTime 6000] [position P1] [rack 1] [tube 3]}]") == Ok);
    gui.setEditSession(f.app.session(Vey_tables::KindLayout));
    const std::vector<Vey_representedPlacedEquipment*>* items = nullptr;
    int count = 0;
    {
      // The items are reached through this view, so only the sid is carried out of the block.
      Vey_show::PlacedEquipmentView view(f.show.get(), &items, &count);
      REQUIRE(items);
      REQUIRE(items->size() == 1);
      rackSid = (*items)[0]->sid;
    }
    state.setViewSize(1000, 600);
    state.setPositionFilter(sym(u"P1"));
    state.scale_ = 0.8;
    state.centerX_ = 0;
    state.centerY_ = 0;
    state.hoveredSid_ = rackSid;
    // Kind 2 goes with a rack's sid here; with kind 1 the same sid and tube give no tooltip.
    state.hoveredKind_ = 2;
    state.hoveredPoint_ = {0.5, 0.5};
  }
  // The text of the tooltip and its text and fill colours; empty without one.
  std::vector<std::string> tooltip(int32_t tube) {
    state.hoveredTube_ = tube;
    U_val drawing;
    REQUIRE(gui.buildDomForShow(nullptr, &drawing, nullptr, f.show.get(), state, true) == 0);
    const U_val list = kvgOf(drawing);
    std::vector<std::string> out;
    // Colours are drawing commands of their own and hold for the texts after them, so the walk
    // remembers the latest of each until it meets the tooltip.
    int32_t textColour = -1, fillColour = -1;
    for (uint32_t i = 0; i < list.length(); ++i) {
      U_val c = list[U_val(int(i))];
      const std::string name = c[U_val(0)].toStdString();
      if (name == "textColor") c[U_val(1)].intPermissive(&textColour);
      if (name == "fillColor") c[U_val(1)].intPermissive(&fillColour);
      if (name != "textWithBackground" || textAt(c, 3).find("||") == 0) continue;
      const std::string t = textAt(c, 3);
      // The panel's other texts are told apart by their wording alone. A part whose name contains
      // "rails" or "pins" would be skipped here as well.
      if (t.find("rails") != std::string::npos || t.find("pins") != std::string::npos) continue;
      // The casts to unsigned matter: a fill such as 0xFFF0D060 is negative as int32_t and would
      // print with a minus sign.
      out = {t, std::to_string(uint32_t(textColour)), std::to_string(uint32_t(fillColour)),
             std::to_string(number(c, 1)), std::to_string(number(c, 2))};
    }
    return out;
  }
};

}  // namespace

TEST_CASE("The tube under the cursor names its effect", "[layout][racks]") {
  TooltipScene scene;
  // The view of 1000 x 600 pixels is centred on 0, so its left edge is at -1000 / 96 / 2, about
  // -5.21, and its top at -3.125. These figures must follow the size and scale set in the scene.
  const double ppm = 96, left = -1000 / ppm / 2, top = -600 / ppm / 2;
  SECTION("a fitting effect: black on yellow, beside the cursor") {
    auto t = scene.tooltip(0);
    REQUIRE(t.size() == 5);
    CHECK(t[0].find("75R 75mm red peony") != std::string::npos);
    CHECK(t[1] == std::to_string(0u));
    CHECK(t[2] == std::to_string(0xFFF0D060u));
    // That is 48 + 500 + 5 = 553 across, and below it 48 + 300 - 6 = 342 down.
    CHECK(std::stod(t[3]) == Approx((0.5 - left) * ppm + 5));
    CHECK(std::stod(t[4]) == Approx((0.5 - top) * ppm - 6));
  }
  SECTION("an effect the rack refuses: white on red") {
    // Building without a drawing to fill must succeed as well.
    REQUIRE(scene.gui.buildDomForShow(nullptr, nullptr, nullptr, scene.f.show.get(), scene.state, true) == 0);
    auto t = scene.tooltip(2);
    REQUIRE(t.size() == 5);
    CHECK(t[0].find("100G 100mm green peony") != std::string::npos);
    CHECK(t[1] == std::to_string(0xFFFFFFu));
    CHECK(t[2] == std::to_string(0xFFFF0000u));
  }
  SECTION("no tooltip for a row without part, an empty tube, a drag or another kind") {
    CHECK(scene.tooltip(3).empty());
    CHECK(scene.tooltip(5).empty());
    scene.state.dragKind_ = 1;
    CHECK(scene.tooltip(0).empty());
    // Ends the drag again, so that the last check depends on the kind alone.
    scene.state.dragKind_ = 0;
    scene.state.hoveredKind_ = 1;
    CHECK(scene.tooltip(0).empty());
  }
}
