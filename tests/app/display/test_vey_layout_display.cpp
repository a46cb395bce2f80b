// The known show's site layout map in a real window: a document whose
// element, 750 x 450 points (1000 x 600 pixels at 96 dpi), carries the map's
// drawing of every position as its background image, drawn by the raster
// image provider and shown on the display. The screenshot is kept as
// test-output/site_layout_all.png in the build folder; its pixels are read
// relative to the element.
#include <catch.hpp>

#include <cstdlib>
#include <filesystem>

#include "../views/known_show.h"
#include "app/layout/vey_layout_gui.h"
#include "k/win32/display/display_test_support.h"
#include "k/win32/k_win32_gdi_window.h"
#include "layout_display_support.h"
#include "u/value/u_symbols.h"

namespace {

bool near(long colour, int r, int g, int b, int tolerance) {
  if (colour < 0) return false;
  return std::abs(int((colour >> 16) & 0xFF) - r) <= tolerance &&
         std::abs(int((colour >> 8) & 0xFF) - g) <= tolerance && std::abs(int(colour & 0xFF) - b) <= tolerance;
}

}  // namespace

TEST_CASE("The known show's site layout drawn in a window", "[layout][display]") {
  requireDisplay();
  DisplayPlatform platform;
  KnownShow show;
  Vey_siteLayoutGui gui(1);
  Vey_siteLayoutViewState state;
  state.setPositionFilter(S::vey_allPositions.get());
  state.setViewSize(1000, 600);
  state.resetZoom();
  REQUIRE(state.scale_ == Approx(0.04));
  U_val size, drawing;
  int32_t generation = -1;
  REQUIRE(gui.buildDomForShow(&size, &drawing, &generation, show.show.get(), state, true) == 0);

  LayoutShot shown = shootLayoutDrawing(platform, drawing, "site_layout_all");
  const Screenshot& shot = shown.shot;
  const int ox = shown.ox, oy = shown.oy;
  auto at = [&](int x, int y) { return shot.at(ox + x, oy + y); };

  int background = 0;
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 1000; ++x)
      if (near(at(x, y), 248, 248, 248, 0)) ++background;
  CHECK(background >= 300000);
  // Above each centre, clear of its arrow.
  for (int k = 0; k < 3; ++k) {
    INFO("position " << k + 1);
    CHECK(near(at(500 + 96 * k, 295), 224, 224, 204, 0));
  }
  // The 20 m grid: a vertical line at 60 m and a horizontal one 20 m up.
  auto lineNear = [&](int x, int y, bool vertical) {
    for (int d = -1; d <= 1; ++d)
      if (near(vertical ? at(x + d, y) : at(x, y + d), 192, 192, 192, 16)) return true;
    return false;
  };
  CHECK(lineNear(788, 100, true));
  CHECK(lineNear(788, 500, true));
  CHECK(lineNear(300, 204, false));
  // The section box of P1 and P2 on all four sides.
  auto blueIn = [&](int x0, int y0, int x1, int y1) {
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x)
        if (near(at(x, y), 156, 189, 228, 24)) return true;
    return false;
  };
  CHECK(blueIn(478, 295, 484, 305));  // left of P1
  CHECK(blueIn(612, 295, 618, 305));  // right of P2
  CHECK(blueIn(540, 278, 560, 284));  // above
  CHECK(blueIn(540, 316, 560, 322));  // below
  CHECK_FALSE(blueIn(690, 295, 694, 305));
  releaseWindows({shown.window});
}
