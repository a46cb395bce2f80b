// The known show's position P1 on the site layout map in a real window,
// editing pins: the rail panel along the bottom with rail 1's pins, the red
// cell of the unracked pin 3, and grey wires from tubes 0 and 1 to pins 1
// and 2. The screenshot is kept as test-output/site_layout_rails.png in the
// build folder; its pixels are read relative to the element.
#include <catch.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "../layout/layout_test_support.h"
#include "../views/known_show.h"
#include "app/addressing/vey_caliber_colors.h"
#include "app/layout/vey_layout_gui.h"
#include "app/layout/vey_layout_rails.h"
#include "app/show/vey_represented_rows.h"
#include "app/show/vey_represented_views.h"
#include "k/win32/display/display_test_support.h"
#include "k/win32/k_win32_gdi_window.h"
#include "layout_display_support.h"
#include "test_support.h"
#include "u/value/u_symbols.h"

TEST_CASE("The known show's P1 with its rail panel and wires drawn in a window", "[layout][display]") {
  requireDisplay();
  DisplayPlatform platform;
  KnownShow show;
  {
    const std::vector<Vey_representedPlacedEquipment*>* items = nullptr;
    int count = 0;
    Vey_show::PlacedEquipmentView view(show.show.get(), &items, &count);
    REQUIRE(items);
    REQUIRE(items->size() == 1);
    (*items)[0]->tubeAddresses = U_val::newText(u"1:1,1:2");
  }
  Vey_siteLayoutGui gui(1);
  gui.setEditSession(show.app.session(Vey_tables::KindLayout));
  Vey_siteLayoutViewState state;
  state.setPositionFilter(U::internSymbol(u"P1"));
  state.setViewSize(1000, 600);
  state.scale_ = 0.8;
  state.centerX_ = 0;
  state.centerY_ = 0;
  state.editPinsMode_ = true;
  U_val size, drawing;
  int32_t generation = -1;
  REQUIRE(gui.buildDomForShow(&size, &drawing, &generation, show.show.get(), state, true) == 0);
  const Vey_railMetrics* rails = gui.railMetrics();
  REQUIRE(rails);
  REQUIRE(rails->count_ == 1);

  LayoutShot shown = shootLayoutDrawing(platform, drawing, "site_layout_rails");
  const Screenshot& shot = shown.shot;
  const int ox = shown.ox, oy = shown.oy;

  auto count = [&](uint32_t rgb, int x0, int y0, int x1, int y1, int tolerance) {
    int n = 0;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x)
        if (nearColour(shot.at(ox + x, oy + y), rgb, tolerance)) ++n;
    return n;
  };
  const Vey_layoutRail& rail = rails->rails_[0];
  const double panelTop = 600 - 16 - rails->height_;
  const int pitch = int(rail.pitch_);
  INFO("panel " << rails->width_ << " x " << rails->height_ << ", pitch " << rail.pitch_);

  // The panel lies in the bottom 30 % of the picture, its box grey.
  CHECK(panelTop >= 600 * 0.7);
  CHECK(count(0xE0E0E0, 10, int(panelTop), int(10 + rails->width_), int(panelTop + rails->height_), 0) >= 100);

  // Pin 3 (the unracked sid 5) is a pure red cell about the centre the
  // panel gives; pins 1 and 2 are not red.
  auto centreOf = [&](const char16_t* pin) {
    double x = 0, y = 0;
    REQUIRE(rails->pinCentreForRow(600, gui.railReading(), u"1", pin, &x, &y) == 0);
    return std::make_pair(int(std::floor(x)), int(std::floor(y)));
  };
  const int reach = std::max(1, pitch / 2 - 2);
  for (const char16_t* pin : {u"1", u"2", u"3"}) {
    const auto c = centreOf(pin);
    INFO("pin " << u8(pin) << " at " << c.first << ", " << c.second);
    const int red = count(0xFF0000, c.first - reach, c.second - reach, c.first + reach, c.second + reach, 0);
    const int area = (2 * reach + 1) * (2 * reach + 1);
    if (pin[0] == u'3') CHECK(red >= area / 3);
    else CHECK(red == 0);
  }

  // The rail's label "1" under its box, in its label colour.
  uint32_t labelColour = 0;
  Vey_functions::colorForText(&labelColour, u"1");
  const int labelX = int(10 + rail.x_ + rail.width_ / 2), labelY = int(panelTop + rail.y_ + rail.height_);
  CHECK(count(labelColour, labelX - pitch, labelY, labelX + pitch, std::min(599, labelY + 2 * pitch), 40) >= 3);

  // Grey wires from tubes 0 and 1 (at about (548, 294) and (548, 306)) down
  // to pins 1 and 2: grey pixels half way along each.
  for (const char16_t* pin : {u"1", u"2"}) {
    const auto c = centreOf(pin);
    const int tubeY = pin[0] == u'1' ? 294 : 306;
    const int mx = (548 + c.first) / 2, my = (tubeY + c.second) / 2;
    INFO("wire to pin " << u8(pin) << " half way at " << mx << ", " << my);
    CHECK(count(0x808080, mx - 3, my - 3, mx + 3, my + 3, 24) >= 1);
  }
  releaseWindows({shown.window});
}
