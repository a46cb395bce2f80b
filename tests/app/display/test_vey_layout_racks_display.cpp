// The known show's position P1 on the site layout map in a real window, at
// 96 pixels per metre: its rack of ten 75 mm tubes with the pins of rail 1,
// and the palette of the application's rack types in the top-right corner.
// The screenshot is kept as test-output/site_layout_p1.png in the build
// folder; its pixels are read relative to the element. A second picture,
// site_layout_p1_misfit.png, shows the red mark of a tube whose rack type
// refuses the effect moved into it.
#include <catch.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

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
#include "u/text/u_reader.h"
#include "u/value/u_symbols.h"

namespace {

// An application whose collections offer the show's own rack type.
struct PaletteApp : RecordingApp {
  U_val racks = U::read(u"[{[partNumber RACK10] [partType rack] [numTubes 10] [size 75000]}]");
  int rackParts(int32_t, U_array** outGeneric, int32_t* outGenericVersion, U_array** outOther,
                int32_t* outOtherVersion) override {
    *outGeneric = racks.getArrayZ();
    *outOther = nullptr;
    *outGenericVersion = 1;
    *outOtherVersion = 1;
    return 0;
  }
};

}  // namespace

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
  PaletteApp paletteApp;
  Vey_siteLayoutGui gui(1, &paletteApp);
  gui.setEditSession(show.app.session(Vey_tables::KindLayout));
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
  // The palette: its box of 140 by at least 20 pixels 14 from the top and
  // the right edge, and no box in the top-left corner.
  const uint32_t panel = 0xF4F6FA;
  CHECK(count(panel, 850, 16, 982, 32, 2) >= 1000);
  CHECK(count(panel, 0, 0, 150, 40, 2) == 0);
  // The rack type's miniature in its box, in its caliber's colours.
  uint32_t miniFill = 0, miniOutline = 0, miniLight = 0;
  REQUIRE(Vey_functions::caliberClassColors(0.075, &miniFill, &miniOutline, &miniLight) == 0);
  CHECK(count(miniFill & 0xFFFFFF, 850, 16, 982, 120, 6) + count(miniOutline & 0xFFFFFF, 850, 16, 982, 120, 6) >= 20);
  // Every effect fits its tube: no red mark on the rack.
  CHECK(count(0xFF0000, 500, 250, 600, 450, 30) == 0);
  // Its link, read back when an OCR program is at hand. The link's letters
  // stand five pixels high in a pale blue on the panel's near-white, along
  // the panel's bottom line (pixels 69 to 82 down, right of 900 across).
  // Only that line is read, inside the panel's frame: the frame and the grid
  // lines beside it otherwise read as letters or hide the line altogether.
  // Greyed and stretched to full contrast, enlarged five times (about the
  // letter size the OCR is made for) inside a white margin, it is read as
  // one line of text.
  if (command("command -v tesseract > /dev/null 2>&1") == 0) {
    std::string words =
        commandOutput("convert test-output/site_layout_p1.png -crop 86x14+" + std::to_string(ox + 900) + "+" +
                      std::to_string(oy + 69) +
                      " +repage -colorspace Gray -normalize -resize 500% -bordercolor white -border 20 png:- |"
                      " tesseract - - --psm 7 2>/dev/null");
    INFO("read: " << words);
    CHECK(words.find("Hide generic racks") != std::string::npos);
  } else {
    WARN("tesseract is not installed: the palette's link was not read back from the screenshot");
  }
  releaseWindows({shown.window});

  // Sid 1 moved onto the first tube of a second rack at P1, of five 50 mm
  // tubes, which refuses its 75 mm shell: that tube is marked red.
  REQUIRE(show.addRowsNamingParts(Vey_tables::KindParts,
                                  u"[{[partNumber \"RACK5\"] [description \"5-tube 50mm rack\"] [partType rack] "
                                  u"[numTubes 5] [size 50000]}]") == Ok);
  REQUIRE(show.addRowsNamingParts(Vey_tables::KindLayout,
                                  u"[{[rack 2] [position P1] [partNumber \"RACK5\"] [coordinates [-0.5 0 0.5]] "
                                  u"[rackAngle [0 0 0]]}]") == Ok);
  U_map* moved = nullptr;
  REQUIRE(show.store(Vey_tables::KindScript)->findRowWithSid(1, &moved) == Ok);
  U_val props = U::read(u"{[rack 2] [tube 0]}");
  // The count of rows changed.
  REQUIRE(show.store(Vey_tables::KindScript)->setRowProps(moved, props.getMapZ(), false) == 1);
  // The tube addresses the racked events now give, as above.
  {
    const std::vector<Vey_representedPlacedEquipment*>* items = nullptr;
    int itemsCount = 0;
    Vey_show::PlacedEquipmentView view(show.show.get(), &items, &itemsCount);
    REQUIRE(items);
    REQUIRE(items->size() == 2);
    for (Vey_representedPlacedEquipment* item : *items)
      item->tubeAddresses = U_val::newText(item->rack == 2 ? u"1:1" : u",1:2");
  }
  REQUIRE(gui.buildDomForShow(&size, &drawing, &generation, show.show.get(), state, true) == 0);
  CHECK(gui.tubeMisfits(2, 0));
  CHECK_FALSE(gui.tubeMisfits(1, 1));
  LayoutShot marked = shootLayoutDrawing(platform, drawing, "site_layout_p1_misfit");
  const int mx = marked.ox, my = marked.oy;
  auto red = [&](int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x)
        if (nearColour(marked.shot.at(mx + x, my + y), 0xFF0000, 30)) ++n;
    return n;
  };
  // Rack 2 stands about x = 452; rack 1, whose tubes all fit, has no mark.
  CHECK(red(400, 250, 500, 450) >= 20);
  CHECK(red(520, 250, 580, 450) == 0);
  releaseWindows({marked.window});
}
