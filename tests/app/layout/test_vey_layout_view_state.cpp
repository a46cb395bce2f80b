// The layout map's view state: its minimum scale, clamps, zooms, print fits
// and comparison.
#include <catch.hpp>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "app/layout/vey_layout_view_state.h"
#include "app/show/vey_represented_rows.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

namespace {

// As the layout session makes it: every position, the zoom reset.
Vey_siteLayoutViewState sessionState(double width, double height) {
  // The order matters: the reset zoom depends on the filter (0.04 for every position, 0.8 for a
  // single one), and the clamps depend on the view size, so both are set before resetZoom().
  Vey_siteLayoutViewState s;
  s.init();
  s.setPositionFilter(S::vey_allPositions.get());
  s.setViewSize(width, height);
  s.resetZoom();
  return s;
}

U_symbol* sym(const char16_t* name) { return U::internSymbol(name); }

}  // namespace

TEST_CASE("layout view state: init, the minimum scale and the reset zoom", "[layout]") {
  Vey_siteLayoutViewState s;
  // These fields are made wrong first, so that the checks below show init() resetting them and not
  // just the constructor's values.
  s.scale_ = 3;
  s.dragKind_ = 4;
  s.hoveredPin_ = 7;
  s.init();
  CHECK(s.scale_ == 1.0);
  CHECK(s.positionFilter() == S::vey_allPositions.get());
  CHECK(s.viewWidth_ == 1.0);
  CHECK(s.viewHeight_ == 1.0);
  CHECK(s.dragKind_ == 0);
  CHECK(s.hoveredPin_ == -1);
  CHECK(s.pressedPaletteItem_ == -1);

  s.setPositionFilter(S::vey_allPositions.get());
  s.setViewSize(1000, 600);
  // The smallest scale is the one at which the world fills the view's width. At scale 1 a metre
  // takes 120 pixels, so 1000 px over 2000 m gives 1000 / 2000 / 120, about 0.0042.
  CHECK(s.minimumScale() == Approx(1000.0 / 2000 / 120));
  CHECK(s.worldWidth() == 2000);
  // The world has the view's proportions: 2000 m x 600 / 1000 = 1200 m. A change of the view size
  // therefore changes the world's height too.
  CHECK(s.worldHeight() == Approx(1200));
  s.resetZoom();
  CHECK(s.scale_ == Approx(0.04));
  s.setPositionFilter(sym(u"P1"));
  s.resetZoom();
  // A single position has a world of 200 m, a tenth of the width for all positions, and its own
  // reset scale.
  CHECK(s.scale_ == Approx(0.8));
  CHECK(s.worldWidth() == 200);
}

TEST_CASE("layout view state: the centre stays inside the world", "[layout]") {
  struct Case {
    bool all;
    double scale, visible, bound;
  };
  // The visible width is 1200 px / (scale x 120): 1200 / 4.8 = 250 m and 1200 / 96 = 12.5 m. The
  // centre may go as far as half of what the view leaves of the world: (2000 - 250) / 2 = 875 and
  // (200 - 12.5) / 2 = 93.75.
  const Case cases[] = {{true, 0.04, 250, 875}, {false, 0.8, 12.5, 93.75}};
  for (const Case& c : cases) {
    INFO("all positions " << c.all);
    Vey_siteLayoutViewState s = sessionState(1200, 600);
    if (!c.all) s.setPositionFilter(sym(u"P1"));
    s.setScale(c.scale);
    CHECK(s.visibleWidth() == Approx(c.visible));
    s.panX(1e7);
    CHECK(s.centerX_ == Approx(c.bound));
    s.panX(-1e8);
    CHECK(s.centerX_ == Approx(-c.bound));
    // The left edge is the centre less half the visible width, so placing the edge at 0 puts the
    // centre at half the visible width.
    s.setLeft(0);
    CHECK(s.left() == Approx(0));
    CHECK(s.centerX_ == Approx(c.visible / 2));
    s.setTop(-1e9);
    CHECK(s.top() == Approx(-s.worldHeight() / 2));
  }
}

TEST_CASE("layout view state: the scroll bars' face", "[layout]") {
  Vey_siteLayoutViewState s = sessionState(1200, 600);
  s.setPositionFilter(sym(u"P1"));
  s.setScale(0.8);
  // The scroll bars reach the state through this base type. Axis 0 is horizontal and 1 vertical; a
  // call returns 0 when done and 1 when refused.
  Vey_layoutViewState& face = s;
  double visible = 0, world = 0, leading = 0;
  REQUIRE(face.scrollAxis(0, &visible, &world, &leading) == 0);
  CHECK(visible == Approx(12.5));
  CHECK(world == 200);
  CHECK(leading == Approx(-6.25));
  REQUIRE(face.scrollAxis(1, &visible, &world, &leading) == 0);
  // At scale 0.8 a metre takes 96 px, so 600 px show 6.25 m. The world is 200 x 600 / 1200 = 100 m
  // high, and with the centre at 0 the leading edge lies at half the visible height above it.
  CHECK(visible == Approx(6.25));
  CHECK(world == Approx(100));
  CHECK(leading == Approx(-3.125));
  // A step pans, an edge is placed, and either stays inside the world.
  CHECK(face.panAlong(0, 0.625) == 0);
  CHECK(s.centerX_ == Approx(0.625));
  CHECK(face.panAlong(1, -1e6) == 0);
  CHECK(s.top() == Approx(-50));
  CHECK(face.setLeadingEdge(0, 90) == 0);
  // An edge at 90 would put the far side at 102.5 m, beyond the world's 100, so the left edge is
  // held at 100 - 12.5 = 87.5.
  CHECK(s.left() == Approx(100 - 12.5));
  CHECK(face.setLeadingEdge(1, -10) == 0);
  CHECK(s.top() == Approx(-10));
  // Every comparison with a NaN is false, so a plain clamp could let it through. The call still
  // returns 0, and the centre must stay a finite number.
  CHECK(face.setLeadingEdge(0, std::numeric_limits<double>::quiet_NaN()) == 0);
  CHECK(std::isfinite(s.centerX_));
  // There are two axes only.
  const Vey_siteLayoutViewState before = s;
  CHECK(face.scrollAxis(2, &visible, &world, &leading) == 1);
  CHECK(face.panAlong(-1, 1) == 1);
  CHECK(face.setLeadingEdge(2, 1) == 1);
  CHECK(s.equals(before));
}

TEST_CASE("layout view state: view sizes and scale limits", "[layout]") {
  Vey_siteLayoutViewState s = sessionState(1000, 600);
  SECTION("a size not above one pixel is one pixel") {
    s.setViewSize(0, 0);
    CHECK(s.viewWidth_ == 1);
    CHECK(s.viewHeight_ == 1);
    // A NaN is not above one either, so it takes the same path as 0 and -5.
    s.setViewSize(std::numeric_limits<double>::quiet_NaN(), -5);
    CHECK(s.viewWidth_ == 1);
    CHECK(s.viewHeight_ == 1);
  }
  SECTION("the scale lies between 0.001 and 10 unless the minimum is larger") {
    s.setPositionFilter(sym(u"P1"));
    struct Case {
      double width, asked, expected;
    };
    // A 200 m world: 1000 px give a minimum of 1/24; 3 000 000 px 125.
    const Case cases[] = {{1000, 20, 10}, {1000, 0, 1000.0 / 200 / 120}, {1, 0, 0.001}, {1, 20, 10}, {3e6, 20, 125},
                          {3e6, 0, 125},  {1, std::nan(""), 0.001}};
    for (const Case& c : cases) {
      INFO(c.width << " px asked " << c.asked);
      // The size comes before the scale because setScale() clamps against the minimum of the
      // current width.
      s.setViewSize(c.width, 600);
      s.setScale(c.asked);
      CHECK(s.scale_ == Approx(c.expected));
    }
  }
  SECTION("switching to every position keeps the scale above the new minimum") {
    s.setPositionFilter(sym(u"P1"));
    s.setScale(0.05);
    // The centre is written directly, without a clamp. At scale 0.05 the view shows about 167 m,
    // which would hold the centre within 17 m in the 200 m world; in the 2000 m world 90 is well
    // inside, so the switch must leave it.
    s.centerX_ = 90;
    s.setPositionFilter(S::vey_allPositions.get());
    CHECK(s.scale_ == Approx(0.05));
    CHECK(s.centerX_ == 90);
    s.setScale(0.001);
    CHECK(s.scale_ == Approx(s.minimumScale()));
  }
}

TEST_CASE("layout view state: zooming about the cursor", "[layout]") {
  Vey_siteLayoutViewState s = sessionState(1000, 600);
  s.centerX_ = 30;
  s.centerY_ = -20;
  SECTION("the cursor in the middle keeps the centre") {
    // The arguments are the scale, the box's corner, its size and the cursor. The cursor lies at
    // the corner plus half the size, 10 + 500 and 20 + 300, so no shift of the centre is needed.
    REQUIRE(s.zoomAtInBox(0.5, {10, 20}, {1000, 600}, {510, 320}) == 0);
    CHECK(s.scale_ == Approx(0.5));
    CHECK(s.centerX_ == Approx(30));
    CHECK(s.centerY_ == Approx(-20));
  }
  SECTION("the world point under the cursor stays there") {
    // At scale 0.04 a metre takes 4.8 px, so the cursor 400 px left of the middle points at 30 -
    // 83.3 = -53.3 m. At 0.2 it takes 24 px, and the centre has to move to about -36.7 to keep
    // that point under the cursor.
    const double before = (100 - 500) / s.pixelsPerMetre() + s.centerX_;
    REQUIRE(s.zoomAtInBox(0.2, {0, 0}, {1000, 600}, {100, 300}) == 0);
    CHECK((100 - 500) / s.pixelsPerMetre() + s.centerX_ == Approx(before));
  }
  SECTION("a node without a box is refused") {
    U_val node = U_val::newMap();
    CHECK(s.zoomAt(0.5, node.getMapZ(), {500, 300}) == 1);
    CHECK(s.zoomAt(0.5, nullptr, {500, 300}) == 1);
    CHECK(s.scale_ == Approx(0.04));
  }
}

TEST_CASE("layout view state: the print fits", "[layout]") {
  Vey_siteLayoutViewState s;
  s.setViewSize(1000, 600);
  std::vector<std::unique_ptr<Vey_representedPosition>> owned;
  std::vector<Vey_representedPosition*> positions;
  // The unique pointers own the positions and keep their addresses fixed while the vector grows;
  // the list handed to the fit only borrows them.
  auto position = [&](double x, double z, double size) {
    owned.push_back(std::make_unique<Vey_representedPosition>());
    owned.back()->point = {x, 0, z};
    owned.back()->size = size;
    positions.push_back(owned.back().get());
  };
  SECTION("no positions leave 0.04, raised to the minimum") {
    REQUIRE(s.zoomToFitAll(positions, 1000, 600) == 0);
    CHECK(s.scale_ == Approx(0.04));
    // At 100000 px even the 2000 m world needs 100000 / 2000 / 120, about 0.42, which is above
    // 0.04.
    s.setViewSize(100000, 600);
    s.zoomToFitAll(positions, 1000, 600);
    CHECK(s.scale_ == Approx(s.minimumScale()));
  }
  SECTION("the farthest edge lies inside the page with a tenth to spare") {
    position(99, 0, 2);  // right edge at 100 m
    s.zoomToFitAll(positions, 1000, 600);
    // Half the page is 500 px; at the fit 1.1 x 100 m take it.
    CHECK(500 / s.pixelsPerMetre() == Approx(110));
  }
  SECTION("a point that is no number takes no part") {
    // One point fails in x and the other in z. With both left out, the fit gives the same scale as
    // an empty list.
    position(std::nan(""), 0, 3);
    position(0, std::numeric_limits<double>::infinity(), 3);
    s.zoomToFitAll(positions, 1000, 600);
    CHECK(s.scale_ == Approx(0.04));
    CHECK(std::isfinite(s.centerX_));
  }
  SECTION("a group fits the items of its position only") {
    std::vector<std::unique_ptr<Vey_representedPlacedEquipment>> items;
    std::vector<Vey_representedPlacedEquipment*> list;
    auto item = [&](const char16_t* name, double x, double z) {
      items.push_back(std::make_unique<Vey_representedPlacedEquipment>());
      items.back()->positionName = sym(name);
      items.back()->groundX = x;
      items.back()->groundZ = z;
      items.back()->layout.width = 1;
      items.back()->layout.depth = 0.5;
      list.push_back(items.back().get());
    };
    item(u"P1", 4.5, 0);  // right edge at 5 m
    // If this item counted, its edge at 50.5 m would ask for 55.55 m in half the page instead of
    // 1.1 x 5 = 5.5.
    item(u"P2", 50, 0);
    s.setPositionFilter(sym(u"P1"));
    s.zoomToFitGroup(list, sym(u"P1"), 1000, 600);
    CHECK(500 / s.pixelsPerMetre() == Approx(5.5));
  }
}

TEST_CASE("layout view state: equality covers every field", "[layout]") {
  Vey_siteLayoutViewState a = sessionState(1000, 600);
  Vey_siteLayoutViewState b = a;
  CHECK(a.equals(b));
  b.hoveredPinPoint_.y = 1;
  CHECK_FALSE(a.equals(b));
  // The copy is renewed before each change, so exactly one field differs at a time and a field
  // missed by equals() shows up.
  b = a;
  b.hoveredTube_ = 3;
  CHECK_FALSE(a.equals(b));
  b = a;
  // The field is written directly because the setter may also clamp other fields, which would hide
  // a filter that is not compared.
  b.positionFilter_ = sym(u"P1");
  CHECK_FALSE(a.equals(b));
  b = a;
  b.bandEnd_.x = 0.5;
  CHECK_FALSE(a.equals(b));
}
