// The known show's position P1 on the site layout map in a real window, at
// 96 pixels per metre: its rack of ten 75 mm tubes with the pins of rail 1.
// The screenshot is kept as test-output/site_layout_p1.png in the build
// folder; its pixels are read relative to the element.
#include <catch.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "../layout/layout_test_support.h"
#include "../views/known_show.h"
#include "app/addressing/vey_caliber_colors.h"
#include "app/layout/vey_layout_gui.h"
#include "app/show/vey_represented_rows.h"
#include "app/show/vey_represented_views.h"
#include "app/show/vey_show_functions.h"
#include "k/win32/display/display_test_support.h"
#include "k/win32/k_win32_gdi_window.h"
#include "layout_display_support.h"
#include "u/value/u_symbols.h"

TEST_CASE("The known show's position P1 with its rack drawn in a window", "[layout][display]") {
  requireDisplay();
  DisplayPlatform platform;
  KnownShow show;
  // The fixture's rows carry no derived tube addresses: rack 1's record
  // gets the ones its two racked events give.
  {
    const std::vector<Vey_representedPlacedEquipment*>* items = nullptr;
    int count = 0;
    Vey_show::PlacedEquipmentView view(show.show.get(), &items, &count);
    REQUIRE(items);
    REQUIRE(items->size() == 1);
    (*items)[0]->tubeAddresses = U_val::newText(u"1:1,1:2");
  }
  Vey_siteLayoutGui gui(1);
  Vey_siteLayoutViewState state;
  state.setPositionFilter(U::internSymbol(u"P1"));
  state.setViewSize(1000, 600);
  state.scale_ = 0.8;
  state.centerX_ = 0;
  state.centerY_ = 0;
  U_val size, drawing;
  int32_t generation = -1;
  REQUIRE(gui.buildDomForShow(&size, &drawing, &generation, show.show.get(), state, true) == 0);
  const std::vector<std::string> texts = layout_test::texts(layout_test::kvgOf(drawing));
  CHECK(std::find(texts.begin(), texts.end(), "1\n2\n") != texts.end());

  LayoutShot shown = shootLayoutDrawing(platform, drawing, "site_layout_p1");
  const Screenshot& shot = shown.shot;
  const int ox = shown.ox, oy = shown.oy;

  uint32_t fill = 0, outline = 0, light = 0, rail = 0;
  REQUIRE(Vey_functions::caliberClassColors(0.075, &fill, &outline, &light) == 0);
  fill = Vey_showFunctions::scaleArgbRgb(fill, 0.9) & 0xFFFFFF;
  light = Vey_showFunctions::scaleArgbRgb(light, 0.9) & 0xFFFFFF;
  Vey_functions::colorForText(&rail, u"1");
  // The rack, 0.125 by 1.25 m about (0.5, 0.5) m: pixels 542 to 554 across
  // and 288 to 408 down.
  auto count = [&](uint32_t rgb, int x0, int y0, int x1, int y1, int tolerance) {
    int n = 0;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x)
        if (nearColour(shot.at(ox + x, oy + y), rgb, tolerance)) ++n;
    return n;
  };
  INFO("fill " << std::hex << fill << " light " << light << " rail " << rail);
  CHECK(count(fill, 540, 286, 556, 410, 6) >= 40);
  CHECK(count(light, 540, 286, 556, 410, 6) >= 80);
  // The pins 1 and 2 in tubes 0 and 1, in rail 1's colour, and none further
  // down.
  CHECK(count(rail, 542, 288, 554, 312, 40) >= 3);
  CHECK(count(rail, 542, 314, 554, 406, 40) == 0);
  releaseWindows({shown.window});
}
