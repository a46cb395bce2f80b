// The layout map's grid, positions, drag marks and cursor label.
#include <catch.hpp>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "app/layout/vey_layout_gui.h"
#include "layout_test_support.h"

using namespace layout_test;

namespace {

// Left, top, width and height are in metres, ppm in pixels per metre. The view's pixel size is
// derived from them so that the two always agree: 100 m at 10 gives 1000 pixels.
Vey_layoutFrame frame(double left, double top, double width, double height, double ppm, bool metric = true) {
  Vey_layoutFrame f;
  f.left = left;
  f.top = top;
  f.visibleWidth = width;
  f.visibleHeight = height;
  f.ppm = ppm;
  f.viewWidth = width * ppm;
  f.viewHeight = height * ppm;
  f.metric = metric;
  return f;
}

// drawGrid adds its commands to the list it is handed, so an empty list afterwards means that
// nothing was drawn.
U_val gridOf(const Vey_layoutFrame& f) {
  Vey_siteLayoutGui gui(1);
  U_val list = U_val::newArray();
  gui.drawGrid(f, list);
  return list;
}

}  // namespace

TEST_CASE("layout grid: the spacing for the visible width", "[layout]") {
  struct Case {
    double width;
    bool metric;
    // In metres for imperial grids too: 3.048 is 10 ft, 0.9144 is 3 ft and 390.144 is 1280 ft.
    double spacing;
  };
  // The pairs 19 and 20, and 6399 and 6400, stand on either side of a step and show that the
  // larger width already takes the wider spacing. 20000 and 1e6 show that the spacing stops
  // growing, at 640 m and 1280 ft.
  const Case cases[] = {{100, true, 10},    {19, true, 1},       {20, true, 5},
                        {20000, true, 640}, {6400, true, 640},   {6399, true, 320},
                        {30, false, 3.048}, {10, false, 0.9144}, {1e6, false, 390.144}};
  for (const Case& c : cases) {
    INFO(c.width << (c.metric ? " m" : " ft"));
    CHECK(Vey_siteLayoutGui::gridSpacing(c.width, c.metric) == Approx(c.spacing));
  }
}

TEST_CASE("layout grid: lines, axes and labels", "[layout]") {
  SECTION("a left edge on a grid line puts the first line at offset 0") {
    U_val list = gridOf(frame(-50, -30, 100, 60, 10));
    const std::vector<U_val> grid = commandsNamed(list, u"grid");
    REQUIRE(grid.size() == 1);
    CHECK(number(grid[0], 1) == 0);
    CHECK(number(grid[0], 2) == 0);
    CHECK(number(grid[0], 3) == 100);  // 10 m at 10 px per metre
    CHECK(number(grid[0], 5) == 11);
    CHECK(number(grid[0], 6) == 7);
    const std::vector<std::string> t = texts(list);
    REQUIRE(t.size() == 18);
    CHECK(t.front() == "-50 m");
    CHECK(t[5] == "0 m");
    CHECK(t[11] == "-30 m");
    const std::vector<U_val> axes = commandsNamed(list, u"lines");
    REQUIRE(axes.size() == 1);
    // The zero axes are 50 m and 30 m from the view's corner, at 10 pixels a metre.
    CHECK(number(axes[0], 1) == 500);
    CHECK(number(axes[0], 6) == 300);
  }
  SECTION("imperial labels") {
    U_val list = gridOf(frame(-7, -1, 30, 10, 10, false));
    const std::vector<std::string> t = texts(list);
    REQUIRE(t.size() >= 4);
    // Lines at -6.096, -3.048, 0 and 3.048 m.
    CHECK(t[0] == "-20 ft");
    CHECK(t[1] == "-10 ft");
    CHECK(t[2] == "0 ft");
    CHECK(t[3] == "10 ft");
    const std::vector<U_val> grid = commandsNamed(list, u"grid");
    // The first line inside the view is at -6.096 m, 0.904 m right of the left edge at -7, or
    // about 9 pixels.
    CHECK(number(grid[0], 1) == Approx((7 - 6.096) * 10));
  }
  SECTION("the labels hold at most 400 units, whole labels only") {
    // At 640 m spacing this view would need thousands of labels, so the limit must cut in. The
    // left edge is between two lines, as -1e6 / 640 is -1562.5; the first label is -1562 * 640 =
    // -999680.
    U_val list = gridOf(frame(-1e6, -1e5, 2e6, 2e5, 0.0001));
    const std::vector<std::string> t = texts(list);
    size_t used = 0;
    // Each label costs its length and one unit more. The lower bound shows that labels go on being
    // added until the next one no longer fits.
    for (const std::string& s : t) used += s.size() + 1;
    CHECK(used <= 400);
    CHECK(used > 400 - 12);
    CHECK(t.front() == "-999680 m");
  }
  SECTION("a frame that is no number draws no grid") {
    U_val list = gridOf(frame(std::nan(""), 0, 100, 60, 10));
    // Not even the axes or labels may appear.
    CHECK(list.length() == 0);
  }
}

TEST_CASE("layout positions: every position, names and rails", "[layout]") {
  Records r;
  r.position(u"P1", 0, 0);
  r.position(u"P2", 20, 0);
  r.position(u"PX", std::nan(""), 0);
  // The part before the dash is what gets shown: 3, 10 and 3 become "10,3", because as text "10"
  // sorts before "3". P2's blank address and its event without one must add no rail text.
  r.event(u"{[position P1] [railAddress \"3-1\"]}");
  r.event(u"{[position P1] [railAddress \"10-2\"]}");
  r.event(u"{[position P1] [railAddress \"3-7\"]}");
  r.event(u"{[position P2] [railAddress \" \t\"]}");
  r.event(u"{[position P2]}");
  Vey_siteLayoutGui gui(1);

  SECTION("rails under the name, sorted as texts, each once") {
    U_val list = U_val::newArray();
    gui.drawPositions(frame(-50, -30, 100, 60, 10), &r.positions, &r.events, S::vey_allPositions.get(), list);
    CHECK(texts(list) == (std::vector<std::string>{" 10,3", " P1", " P2"}));
    const std::vector<U_val> circles = commandsNamed(list, u"circle");
    REQUIRE(circles.size() == 2);  // the position that is no number is left out
    // P1 is 50 m from the left edge and P2 70 m, at 10 pixels a metre. A size of 3 is the full
    // width, so the radius is 15 pixels.
    CHECK(number(circles[0], 1) == 500);
    CHECK(number(circles[1], 1) == 700);
    CHECK(number(circles[0], 3) == 15);
    CHECK(commandsNamed(list, u"polygon").size() == 2);
    const U_val rails = commandsNamed(list, u"text")[0];
    // The rails start at the circle's right edge, 500 + 15, and 9 pixels below its centre.
    CHECK(number(rails, 1) == 515);
    CHECK(number(rails, 2) == 309);
  }
  SECTION("names at 1.9125 pixels per metre use font size 4.5") {
    U_val list = U_val::newArray();
    gui.drawPositions(frame(-50, -30, 100, 60, 1.9125), &r.positions, &r.events, S::vey_allPositions.get(), list);
    const std::vector<U_val> sizes = commandsNamed(list, u"fontSize");
    REQUIRE(sizes.size() == 1);
    CHECK(number(sizes[0], 1) == Approx(4.5));
  }
  SECTION("one position is drawn alone at the origin, without texts") {
    U_val list = U_val::newArray();
    // P2 is stored at x = 20, outside this view; filtered to it alone, it is drawn at the ground's
    // origin, pixel 500, 300.
    gui.drawPositions(frame(-5, -3, 10, 6, 100), &r.positions, &r.events, sym(u"P2"), list);
    CHECK(texts(list).empty());
    const std::vector<U_val> circles = commandsNamed(list, u"circle");
    REQUIRE(circles.size() == 1);
    CHECK(number(circles[0], 1) == 500);
    CHECK(number(circles[0], 2) == 300);
    const std::vector<U_val> fills = commandsNamed(list, u"fillColor");
    // The colour's top bit is set, so it is compared as an unsigned number.
    CHECK(uint32_t(fills[0][U_val(1)].getIntZ()) == 0xFFF0F0E6u);
  }
}

TEST_CASE("layout drag marks: rotation centre, pitch and roll bars", "[layout]") {
  Records r;
  Vey_representedPlacedEquipment* rack = r.item(u"P1", 1, 2, 0.4, 0.3);
  // Catch runs the whole case again for each section, so changes a section makes to the rack or
  // the view state do not reach the next.
  rack->selected = true;
  r.item(u"P1", 5, 5, 1, 1);  // not selected: no marks
  Vey_siteLayoutViewState s;
  s.setPositionFilter(sym(u"P1"));
  const Vey_layoutFrame f = frame(0, 0, 10, 6, 100);
  Vey_siteLayoutGui gui(1);
  // The marks are drawn when this is called, so a section sets its drag fields first.
  auto marks = [&] {
    U_val list = U_val::newArray();
    gui.drawDragMarks(s, &r.items, f, list);
    return list;
  };
  SECTION("no drag, no marks") { CHECK(marks().length() == 0); }
  SECTION("a rotation shows its centre") {
    s.dragKind_ = 2;
    s.dragCenter_ = {1, 2};
    const std::vector<U_val> c = commandsNamed(marks(), u"circle");
    REQUIRE(c.size() == 1);
    CHECK(number(c[0], 1) == 100);
    CHECK(number(c[0], 3) == 10);
  }
  SECTION("a roll of 190 degrees wraps to -170: the bar on the right") {
    s.dragKind_ = 4;
    rack->rackAngles[2] = 190;
    const std::vector<U_val> lines = commandsNamed(marks(), u"lines");
    REQUIRE(lines.size() == 1);
    // Half the rack's width is the 0.2 here, and half its depth the 0.15 below. An unturned rack's
    // marks are in canvas coordinates: x is 2.07 m, pixel 207.
    CHECK(number(lines[0], 1) == Approx((1 + 0.85 + 0.2 + 0.02) * 100));
    CHECK(number(lines[0], 2) == Approx((2 - 0.15) * 100));
  }
  SECTION("a level pitch shows two bars; a turned rack draws in its own group") {
    s.dragKind_ = 3;
    rack->rackAngles[0] = 30;
    U_val list = marks();
    REQUIRE(commandsNamed(list, u"transform").size() == 1);
    const std::vector<U_val> lines = commandsNamed(list, u"lines");
    REQUIRE(lines.size() == 1);
    // Inside the turned rack's group, coordinates count from its centre: -20 is half the 0.4 m
    // width at 100 pixels a metre, and -17 is 2 pixels beyond half the depth.
    CHECK(number(lines[0], 1) == Approx(-20));
    CHECK(number(lines[0], 2) == Approx(-17));
  }
}

TEST_CASE("layout cursor label", "[layout]") {
  U_val list = U_val::newArray();
  Vey_siteLayoutGui::drawCursorLabel(10, 20, list, u"3-7");
  const std::vector<U_val> label = commandsNamed(list, u"textWithBackground");
  REQUIRE(label.size() == 1);
  // The label stands 5 pixels right of and 6 above the given point, with its text in parentheses.
  CHECK(number(label[0], 1) == 15);
  CHECK(number(label[0], 2) == 14);
  CHECK(textAt(label[0], 3) == "(3-7)");
  SECTION("a long text is cut between characters, never inside one") {
    // The pair takes units 256 and 257. A cut after 256 would keep half a character, so the whole
    // pair has to go, leaving 255 letters.
    std::u16string longText(255, u'a');
    longText += u"\U0001F386";  // a pair across the cut
    U_val cut = U_val::newArray();
    Vey_siteLayoutGui::drawCursorLabel(0, 0, cut, longText.c_str());
    const std::string t = textAt(commandsNamed(cut, u"textWithBackground")[0], 3);
    CHECK(t == "(" + std::string(255, 'a') + ")");
  }
}
