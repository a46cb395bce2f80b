// The rack-types palette: the entries, their order, the boxes and the
// shrinking of the panel, and its drawing with the pressed entry last.
#include <catch.hpp>

#include <string>
#include <vector>

#include "../views/known_show.h"
#include "app/layout/vey_layout_gui.h"
#include "app/layout/vey_layout_palette.h"
#include "layout_test_support.h"
#include "u/array/u_array.h"
#include "u/text/u_reader.h"

using namespace layout_test;

namespace {

// n rack parts named prefix0, prefix1 ... of the tube count.
U_val rackParts(int n, const char* prefix, int tubes = 5) {
  std::string text = "[";
  for (int i = 0; i < n; ++i)
    text += "{[partNumber \"" + std::string(prefix) + std::to_string(100 + i) + "\"] [numTubes " +
            std::to_string(tubes) + "] [size 75000]} ";
  text += "]";
  // Widening character by character is right here because the text is plain ASCII.
  std::u16string units(text.begin(), text.end());
  return U::read(units.c_str());
}

// The part numbers in panel order, so a test can compare content and order together.
std::vector<std::string> numbers(const Vey_rackTypesPanel& panel) {
  std::vector<std::string> out;
  for (const auto& e : panel.entries) out.push_back(e.partNumber.toStdString());
  return out;
}

}  // namespace

TEST_CASE("The palette's entries and their order", "[layout][palette]") {
  Vey_rackTypesPanel panel;
  // Together 100 parts with equal tube count and size, so the limit of fifty has to cut and the
  // order falls to the part numbers.
  U_val generic = rackParts(40, "G"), other = rackParts(60, "R");
  SECTION("at most fifty, the generic racks first unless hidden") {
    // The view is 100000 wide so that fifty boxes fit without shrinking. The first list holds the
    // generic racks, the second the others, and the flag after them hides the generic ones.
    Vey_layoutPalette::layOutRackTypesPanel(&panel, 100000, 600, generic.getArrayZ(), other.getArrayZ(), false, {},
                                            sym(u"P1"));
    REQUIRE(panel.entries.size() == 50);
    std::vector<std::string> n = numbers(panel);
    CHECK(n.front() == "G100");
    CHECK(n[39] == "G139");
    // The 40 generic racks take places 0 to 39, which leaves 50 - 40 = 10 for the others, R100 to
    // R109. With the generic ones hidden, the others fill all fifty, up to R149.
    CHECK(n[40] == "R100");
    CHECK(n.back() == "R109");
    Vey_layoutPalette::layOutRackTypesPanel(&panel, 100000, 600, generic.getArrayZ(), other.getArrayZ(), true, {},
                                            sym(u"P1"));
    REQUIRE(panel.entries.size() == 50);
    CHECK(numbers(panel).front() == "R100");
    CHECK(numbers(panel).back() == "R149");
  }
  SECTION("by tube size and size, ties by part number; counts at the position") {
    // A and B are alike and are listed in reverse, so their part numbers must decide. BIG has
    // tubes of the same size but more of them and goes last. The fourth part has no part number
    // and gets no entry.
    U_val parts = U::read(
        u"[{[partNumber \"B\"] [numTubes 5] [size 75000]} {[partNumber \"BIG\"] [numTubes 20] [size 75000]}"
        u" {[partNumber \"A\"] [numTubes 5] [size 75000]} {[description x]}]");
    std::vector<U_val> rows{U::read(u"{[position P1] [partNumber \"A\"]}"),
                            U::read(u"{[position P1] [partNumber \"A\"]}"),
                            U::read(u"{[position P2] [partNumber \"B\"]}"), U::read(u"{[position P1]}")};
    Vey_layoutPalette::layOutRackTypesPanel(&panel, 1000, 600, nullptr, parts.getArrayZ(), false, rows, sym(u"P1"));
    CHECK(numbers(panel) == (std::vector<std::string>{"A", "B", "BIG"}));
    REQUIRE(panel.entries.size() == 3);
    // Both rows of A at P1 count. B is placed at P2, so its count here is 0, and the row without a
    // part number counts for no entry.
    CHECK(panel.entries[0].count == 2);
    CHECK(panel.entries[1].count == 0);
  }
}

TEST_CASE("The palette's boxes, scale and place", "[layout][palette]") {
  Vey_rackTypesPanel panel;
  U_val parts = rackParts(1, "R");
  SECTION("the miniature scale follows the view's height up to 28") {
    struct Case {
      // The scale is an eighth of the view's height, capped at 28: 200 / 8 = 25 and 223 / 8 =
      // 27.875, the cap is reached exactly at 224, and 600 would give 75 but stays at 28.
      double height, scale;
    } cases[] = {{200, 25}, {223, 27.875}, {224, 28}, {600, 28}};
    for (const Case& c : cases) {
      INFO(c.height);
      Vey_layoutPalette::layOutRackTypesPanel(&panel, 1000, c.height, nullptr, parts.getArrayZ(), false, {},
                                              sym(u"P1"));
      CHECK(panel.miniatureScale == Approx(c.scale));
      CHECK(panel.labelSize == Approx(c.scale * 0.25));
    }
  }
  SECTION("one box: the least panel in the top-right corner") {
    Vey_layoutPalette::layOutRackTypesPanel(&panel, 1000, 600, nullptr, parts.getArrayZ(), false, {}, sym(u"P1"));
    REQUIRE(panel.entries.size() == 1);
    const auto& e = panel.entries[0];
    CHECK(e.x == 4);
    CHECK(e.y == 4);
    // The box is the miniature with 4 pixels on each side, but never narrower than 14.
    CHECK(e.width == Approx(std::max(28 * e.layout.width + 8, 14.0)));
    // Above the miniature's length come 7 for the label, a quarter of the scale of 28, and 10 more
    // pixels.
    CHECK(e.height == Approx(28 * e.layout.length + 7 + 10));
    // One small box would need far less, so this is the least width; it puts the panel's left edge
    // at 1000 - 140 - 14 = 846.
    CHECK(panel.width == 140);
    // The 18 are the 4 above the box and the strip of 14 for the links below it.
    CHECK(panel.height == Approx(e.height + 18));
    CHECK(panel.x == 1000 - 140 - 14);
    CHECK(panel.y == 14);
    CHECK(panel.scaleFactor == 1);
  }
  SECTION("a view too small has an empty panel") {
    Vey_layoutPalette::layOutRackTypesPanel(&panel, 600, 40, nullptr, parts.getArrayZ(), false, {}, sym(u"P1"));
    // Besides having no entries, the panel has a size of 0 by 0. The label size is still set, to
    // 10, so code that draws with it finds a usable number.
    CHECK(panel.entries.empty());
    CHECK(panel.width == 0);
    CHECK(panel.height == 0);
    CHECK(panel.labelSize == 10);
  }
  SECTION("a panel wider than three quarters of the view shrinks") {
    U_val many = rackParts(50, "R");
    Vey_layoutPalette::layOutRackTypesPanel(&panel, 800, 600, nullptr, many.getArrayZ(), false, {}, sym(u"P1"));
    REQUIRE(panel.entries.size() == 50);
    // The stored boxes are already shrunk. Dividing by the factor and adding the right margin of 4
    // gives the width the panel would have had, which must exceed 0.75 * 800 = 600 for this case
    // to test anything.
    const double wide = panel.entries.back().x / panel.scaleFactor + panel.entries.back().width / panel.scaleFactor + 4;
    CHECK(wide > 600);
    CHECK(panel.scaleFactor == Approx(600 / wide));
    CHECK(panel.width == Approx(600));
    // The miniatures shrink by the same factor as the boxes, so they still fit inside them.
    CHECK(panel.miniatureScale == Approx(28 * panel.scaleFactor));
  }
}

TEST_CASE("The palette drawn on the map", "[layout][palette]") {
  KnownShow f;
  Vey_siteLayoutGui gui(1);
  gui.setEditSession(f.app.session(Vey_tables::KindLayout));
  U_val parts = rackParts(3, "R");
  Vey_siteLayoutViewState state;
  state.setViewSize(1000, 600);
  state.setPositionFilter(sym(u"P1"));
  state.railsHidden_ = true;
  Vey_layoutBuildInputs in;
  in.viewState = &state;
  // Index 1 is the list of the other racks; index 0, the generic ones, stays empty. The change
  // count goes with the list so that a build can notice a new one.
  in.paletteLists[1] = parts.getArrayZ();
  in.paletteChangeCounts[1] = 1;
  // Each call builds from the captured state, so a section changes the state first and then asks
  // for the drawing.
  auto drawing = [&] {
    U_val d;
    REQUIRE(gui.buildDom(nullptr, &d, nullptr, in) == 0);
    return kvgOf(d);
  };
  SECTION("the panel, three boxes and the two links") {
    const U_val list = drawing();
    std::vector<U_val> rects = commandsNamed(list, u"rect");
    // The panel's own rectangle comes first, then one for each of the three boxes.
    REQUIRE(rects.size() >= 4);
    CHECK(number(rects[0], 1) == Approx(1000 - 140 - 14));
    CHECK(number(rects[0], 3) == Approx(140));
    std::vector<std::string> all = texts(list);
    // The link is there even though no generic racks were supplied.
    CHECK(std::find(all.begin(), all.end(), "Hide generic racks") != all.end());
    CHECK(std::find(all.begin(), all.end(), "Hide palette") != all.end());
  }
  SECTION("the pressed entry comes last, a pixel down and right, white on blue") {
    Vey_rackTypesPanel panel;
    // The expected places come from a layout made apart from the map with the same size, list and
    // position.
    Vey_layoutPalette::layOutRackTypesPanel(&panel, 1000, 600, nullptr, parts.getArrayZ(), false, {}, sym(u"P1"));
    state.pressedPaletteItem_ = 0;
    const U_val list = drawing();
    std::vector<U_val> rects = commandsNamed(list, u"rect");
    REQUIRE(rects.size() >= 4);
    // With entry 0 pressed the boxes are drawn in the order 1, 2, 0, so index 3 is the pressed one
    // and index 1 is entry 1. Coming last, the shifted box is not painted over by its neighbours.
    CHECK(number(rects[3], 1) == Approx(panel.x + panel.entries[0].x + 1));
    CHECK(number(rects[3], 2) == Approx(panel.y + panel.entries[0].y + 1));
    CHECK(number(rects[1], 1) == Approx(panel.x + panel.entries[1].x));
    // The commands just before the pressed box.
    bool blue = false;
    // Looks for the blue fill directly followed by the pressed box's rectangle, since a fill
    // colour applies to what is drawn after it. The bound i + 1 keeps the look ahead inside the
    // list.
    for (uint32_t i = 0; i + 1 < list.length(); ++i) {
      U_val c = list[U_val(int(i))];
      int32_t v = 0;
      if (c[U_val(0)].toStdString() == "fillColor" && c[U_val(1)].intPermissive(&v) == 0 && uint32_t(v) == 0xFF2040C0)
        blue = blue || (list[U_val(int(i + 1))][U_val(0)].toStdString() == "rect" &&
                        number(list[U_val(int(i + 1))], 1) == Approx(panel.x + panel.entries[0].x + 1));
    }
    CHECK(blue);
  }
  SECTION("a view of 600 by 40 has no boxes, but the panel and its links") {
    state.setViewSize(600, 40);
    const U_val list = drawing();
    std::vector<U_val> rects = commandsNamed(list, u"rect");
    REQUIRE(!rects.empty());
    // The layout gives an empty panel here, yet its rectangle is still drawn with no size, and the
    // links stay so that the palette can be hidden.
    CHECK(number(rects[0], 3) == 0);
    CHECK(number(rects[0], 4) == 0);
    std::vector<std::string> all = texts(list);
    CHECK(std::find(all.begin(), all.end(), "Hide palette") != all.end());
  }
  SECTION("printing leaves the palette out unless the rails are hidden") {
    // The flags stay at 3 for both drawings; just the rails change, and with them whether the
    // palette is printed.
    gui.setPrintFlags(3);
    state.railsHidden_ = false;
    std::vector<std::string> all = texts(drawing());
    CHECK(std::find(all.begin(), all.end(), "Hide palette") == all.end());
    state.railsHidden_ = true;
    all = texts(drawing());
    CHECK(std::find(all.begin(), all.end(), "Hide palette") != all.end());
  }
}

TEST_CASE("The palette of a collection rack and a show rack, and of a deep rack", "[layout][palette]") {
  // Rows as the application hands them to the palette: a generic rack as its
  // collection reads it (rows in its description, the size typed in inches)
  // and the show's own rack (a size of 75mm, typed in millimetres).
  U_val collection =
      U::read(u"[{[partNumber GR01] [partType rack] [size 76200.1] [numTubes 10] [vdl \"( 10 x 3\\\" )\"]}]");
  U_val show = U::read(u"[{[partNumber RACK10] [partType rack] [size 75000.2] [numTubes 10]}]");
  Vey_rackTypesPanel panel;
  SECTION("each takes the box of its own rack, at 28 pixels a metre") {
    Vey_layoutPalette::layOutRackTypesPanel(&panel, 1000, 600, collection.getArrayZ(), show.getArrayZ(), false, {},
                                            sym(u"P1"));
    // The two lists are sorted together by tube size, so the show's 75 mm rack comes before the
    // generic one of 76.2 mm although its list is passed second.
    REQUIRE(numbers(panel) == (std::vector<std::string>{"RACK10", "GR01"}));
    struct Case {
      double tube, width, length;
    } cases[] = {{0.075, 0.125, 1.25}, {0.0762, 0.1262, 1.262}};
    for (size_t i = 0; i < 2; ++i) {
      INFO(numbers(panel)[i]);
      const auto& e = panel.entries[i];
      CHECK(e.layout.largestTubeSize == Approx(cases[i].tube));
      CHECK(e.layout.width == Approx(cases[i].width));
      CHECK(e.layout.length == Approx(cases[i].length));
      // 28 * 0.125 + 8 is 11.5, which the least box width raises to 14.
      CHECK(e.width == Approx(14));
      CHECK(e.height == Approx(28 * cases[i].length + 7 + 10));
    }
    CHECK(panel.scaleFactor == 1);
    // The longest rack sets the panel's height: 28 * 1.262 + 17 = 52.336 for its box, and 18 more
    // make about 70.3.
    CHECK(panel.height == Approx(28 * 1.262 + 17 + 18));
  }
  SECTION("a deep rack shrinks the panel to three quarters of the view's height, its links inside the view") {
    struct Case {
      const char16_t* rows;
      double viewHeight;
    } cases[] = {
        // One row of a hundred 3" tubes, 12.6 m long.
        {u"[{[partNumber LONG] [partType rack] [size 76200.1] [numTubes 100]}]", 300},
        // A size of 75000 read as millimetres: tubes 75 m wide.
        {u"[{[partNumber HUGE] [partType rack] [size 75000000.2] [numTubes 10]}]", 600},
    };
    for (const Case& c : cases) {
      INFO("view height " << c.viewHeight);
      U_val parts = U::read(c.rows);
      // The ordinary generic rack is passed along, so one very long entry also has to shrink a
      // normal one beside it.
      Vey_layoutPalette::layOutRackTypesPanel(&panel, 1000, c.viewHeight, collection.getArrayZ(), parts.getArrayZ(),
                                              false, {}, sym(u"P1"));
      REQUIRE(panel.entries.size() == 2);
      CHECK(panel.scaleFactor < 1);
      CHECK(panel.height == Approx(0.75 * c.viewHeight));
      // The panel starts 14 pixels down, so at a height of 300 it ends at 14 + 225 = 239 and its
      // links can still be clicked.
      CHECK(panel.y + panel.height <= c.viewHeight);
      CHECK(panel.x + panel.width <= 1000);
      CHECK(panel.miniatureScale == Approx(28 * panel.scaleFactor));
      // The boxes must shrink with the panel; if just the panel's height were cut, the long entry
      // would stick out below it.
      for (const auto& e : panel.entries) CHECK(e.y + e.height <= panel.height);
    }
  }
}
