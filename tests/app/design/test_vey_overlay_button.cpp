// The geometry of the 3D view's button bars: size steps, the two styles,
// the six placements with the column wrap, and the hit circle.
#include <catch.hpp>

#include <memory>

#include "app/design/vey_overlay_button.h"

namespace {

namespace B = Vey_overlayButtons;

// Builds a bar of n like buttons with ids from 0, and despite its name also serves the bottom-left
// and top-right placements. The bar owns the buttons through unique_ptr. The action is
// SelectPreset whatever the placement, so a test that needs another kind of button overwrites it
// before the layout.
Vey_buttonBar column(int32_t placement, int n) {
  Vey_buttonBar bar;
  for (int i = 0; i < n; ++i) {
    auto b = std::make_unique<Vey_overlayButton>();
    b->id = i;
    b->placement = placement;
    b->action = Vey_overlayButton::SelectPreset;
    b->icon = B::IconCamera;
    b->iconDown = B::IconCamera + 1;
    bar.push_back(std::move(b));
  }
  return bar;
}

}  // namespace

TEST_CASE("Icon size and style by canvas height", "[design][buttons]") {
  struct Row {
    double h;
    double size;
    bool large;
    double gap, margin, inset;
  };
  // The rows sit on both sides of the heights 150, 250, 700 and 1000. The icon size doubles at 250
  // and at 700, and within a size the taller canvases get the large style.
  const Row rows[] = {
      {149, 16, false, -2.4, 0, 0.135}, {150, 16, true, 1.92, 2.4, 0},    {249, 16, true, 1.92, 2.4, 0},
      {250, 32, false, -4.8, 0, 0.135}, {400, 32, true, 3.84, 4.8, 0},    {699, 32, true, 3.84, 4.8, 0},
      {700, 64, false, -9.6, 0, 0.135}, {999, 64, false, -9.6, 0, 0.135}, {1000, 64, true, 7.68, 9.6, 0},
  };
  for (const Row& r : rows) {
    INFO("height " << r.h);
    const B::Metrics m = B::metricsFor(r.h);
    CHECK(m.size == r.size);
    CHECK(m.large == r.large);
    CHECK(m.gap == Approx(r.gap));
    CHECK(m.margin == Approx(r.margin));
    CHECK(m.inset == Approx(r.inset));
    // The pitch can be less than the icon because a normal icon has a transparent border. At size
    // 64 the gap is -9.6 but two borders of 0.135 * 64 = 8.64 meet, so the images stay 17.28 - 9.6
    // = 7.68 apart, the same as the large style's gap.
    CHECK(m.pitch == Approx(r.size + r.gap));
  }
  CHECK(B::metricsFor(800).capacity == 10);
  // A tiny canvas still holds one button per column.
  CHECK(B::metricsFor(10).capacity == 1);
}

TEST_CASE("The control bar and the columns on a 1280 x 800 canvas", "[design][buttons]") {
  B::LitIndices lit;
  Vey_buttonBar control = B::controlBar();
  REQUIRE(control.size() == 6);
  B::layoutBar(control, 1280, 800, lit);
  struct Row {
    int id;
    double x, y, size;
    int icon;
  };
  // The pitch here is 64 - 9.6 = 54.4. The middle button of the first three is at 1280 / 2 - 32 =
  // 608 with its neighbours one pitch to either side. Button 3 is at 1280 - 54.4 = 1225.6, so 9.6
  // pixels of its square lie past the right edge.
  const Row rows[] = {
      {0, 553.6, 736, 64, 4},   {1, 608.0, 736, 64, 6}, {2, 662.4, 736, 64, 8},
      {3, 1225.6, 736, 64, 20}, {4, 0, 736, 64, 22},    {5, 60.8, 727.68, 64, 24},
  };
  for (const Row& r : rows) {
    INFO("button " << r.id);
    // The id serves as the index, so this relies on controlBar() returning its buttons in id
    // order.
    const Vey_overlayButton& b = *control[size_t(r.id)];
    CHECK(b.laidOut);
    CHECK(b.x == Approx(r.x));
    CHECK(b.y == Approx(r.y));
    CHECK(b.width == r.size);
    CHECK(b.height == r.size);
    CHECK(b.iconInUse == r.icon);
    CHECK(b.inset == Approx(0.135));
  }

  SECTION("the lit tool and a toggled button show their down icons") {
    lit.control = 1;
    control[5]->toggled = true;
    // The layout picks the icon in use, so a changed lit index or toggle shows only after another
    // layoutBar.
    B::layoutBar(control, 1280, 800, lit);
    CHECK(control[0]->iconInUse == 4);
    CHECK(control[1]->iconInUse == 7);
    CHECK(control[5]->iconInUse == 25);
  }
  SECTION("four preset buttons at the right edge") {
    Vey_buttonBar presets = column(Vey_overlayButton::RightColumn, 4);
    B::layoutBar(presets, 1280, 800, lit);  // preset 0 lit
    // Column pitch 68.52: the icons' 46.72 pixels between their insets and
    // a caption of 21.80.
    const double ys[] = {265.216, 333.7387, 402.2613, 470.784};
    // The column is centred on the canvas height: the first icon is at 400 - (3 * 68.5227 + 64) /
    // 2 = 265.216 and each next one is a column pitch lower.
    for (int i = 0; i < 4; ++i) {
      CHECK(presets[size_t(i)]->x == Approx(1216));
      CHECK(presets[size_t(i)]->y == Approx(ys[i]));
    }
    CHECK(presets[0]->iconInUse == 11);
    CHECK(presets[1]->iconInUse == 10);
  }
  SECTION("two group buttons at the left edge") {
    Vey_buttonBar groups = column(Vey_overlayButton::LeftColumn, 2);
    B::layoutBar(groups, 1280, 800, lit);
    CHECK(groups[0]->x == 0);
    CHECK(groups[0]->y == Approx(333.7387));
    CHECK(groups[1]->y == Approx(402.2613));
  }
}

TEST_CASE("The large style and the bottom-left size classes", "[design][buttons]") {
  B::LitIndices lit;
  Vey_buttonBar control = B::controlBar();
  // Height 1000: 64-pixel large icons, gap 7.68, margin 9.6.
  B::layoutBar(control, 1280, 1000, lit);
  CHECK(control[0]->iconInUse == 4 + 24);
  CHECK(control[0]->y == Approx(1000 - 64 - 9.6));
  CHECK(control[0]->inset == 0);
  // Rewind (class 1, large): z 64, offset starts at 0.15 z.
  CHECK(control[4]->x == Approx(9.6));
  CHECK(control[4]->y == Approx(1000 - 64 - 9.6));
  // Play (class 2, large): z 128, no edge flag, after rewind's z + 0.12 z.
  CHECK(control[5]->width == 128);
  // This comes to -24.32 + 9.6 + 71.68 = 56.96. The shifts scale with the button's own 128 pixels,
  // but the starting offset comes from rewind's 64.
  CHECK(control[5]->x == Approx(-0.19 * 128 + 9.6 + 64 * 1.12));
  CHECK(control[5]->y == Approx(1000 - 128 + 0.09 * 128));
  CHECK(control[5]->iconInUse == 24 + 24);

  SECTION("size class 0 takes the other look in each style") {
    Vey_buttonBar bar = column(Vey_overlayButton::BottomLeft, 1);
    bar[0]->sizeClass = 0;
    bar[0]->action = Vey_overlayButton::OneShot;
    bar[0]->icon = B::IconRewind;
    B::layoutBar(bar, 1280, 1000, lit);
    CHECK(bar[0]->iconInUse == B::IconRewind);
    CHECK(bar[0]->y == Approx(1000 - 64 - 0.66 * 64));
    // The same bar is laid out again for another height, so the layout must replace the size,
    // position and icon left by the first pass.
    B::layoutBar(bar, 1280, 800, lit);
    CHECK(bar[0]->width == 32);
    CHECK(bar[0]->iconInUse == B::IconRewind + 24);
    CHECK(bar[0]->x == Approx(0.35 * 32 + 0.15 * 32));
    CHECK(bar[0]->y == Approx(800 - 32 - 0.15 * 32 - 1.1 * 32));
  }
  SECTION("top-right row and an unknown placement") {
    Vey_buttonBar bar = column(Vey_overlayButton::TopRight, 2);
    bar.push_back(std::make_unique<Vey_overlayButton>());
    bar.back()->placement = 9;
    B::layoutBar(bar, 1280, 800, lit);
    // t is -3.2, so the row starts slightly outside the top right corner. The 8.64 pixel border
    // still leaves the image 5.44 pixels inside. The buttons step by their full 64 pixels, without
    // the negative gap.
    const double t = 6.4 - 9.6;
    CHECK(bar[0]->x == Approx(1280 - t - 64));
    CHECK(bar[1]->x == Approx(1280 - t - 128));
    CHECK(bar[0]->y == Approx(t));
    CHECK(bar[2]->iconInUse == -1);
  }
}

TEST_CASE("Columns wrap, and a lone last button joins the previous column", "[design][buttons]") {
  B::LitIndices lit;
  // 16-pixel normal icons, column pitch 11.68 + a caption of 5.45: height
  // 110 gives K = 4, 80 gives 3.
  REQUIRE(B::metricsFor(80).columnCapacity == 3);
  const double s = 16, p = 11.68 + 22.4 * 0.73 * 16 / 48, h = 80;
  REQUIRE(B::metricsFor(h).columnPitch == Approx(p));
  // The top of a centred column of three: 40 - (2 * 17.13 + 16) / 2 = 14.87.
  const double top3 = h / 2 - (2 * p + s) / 2;

  SECTION("four buttons with K = 3: the fourth is the first column's fourth row") {
    Vey_buttonBar bar = column(Vey_overlayButton::LeftColumn, 4);
    B::layoutBar(bar, 400, h, lit);
    for (int i = 0; i < 4; ++i) {
      INFO("button " << i);
      CHECK(bar[size_t(i)]->x == 0);
      // The column stays centred as if it held three, and the fourth is added below at 14.87 + 3 *
      // 17.13 = 66.26.
      CHECK(bar[size_t(i)]->y == Approx(top3 + i * p));
    }
  }
  SECTION("five buttons with K = 3 start a second column of two, not shifted") {
    Vey_buttonBar bar = column(Vey_overlayButton::RightColumn, 5);
    B::layoutBar(bar, 400, h, lit);
    CHECK(bar[3]->x == Approx(400 - s - 1.2 * s));
    // Two buttons centred beside three already fall between their rows, at 23.43 and 40.57 against
    // 14.87, 32 and 49.13, so no shift is needed.
    CHECK(bar[3]->y == Approx(h / 2 - (p + s) / 2));
    CHECK(bar[4]->y == Approx(h / 2 - (p + s) / 2 + p));
  }
  SECTION("seven buttons with K = 3: the lone seventh joins the second column") {
    Vey_buttonBar bar = column(Vey_overlayButton::RightColumn, 7);
    B::layoutBar(bar, 400, h, lit);
    CHECK(bar[6]->x == Approx(400 - s - 1.2 * s));
    // Measured from top3, this also shows that a full second column is not shifted, although its
    // count has the capacity's parity.
    CHECK(bar[6]->y == Approx(top3 + 3 * p));
  }
  SECTION("a short column whose count has the capacity's parity is shifted by half a pitch") {
    // K = 4 and six buttons: the second column holds two.
    Vey_buttonBar bar = column(Vey_overlayButton::RightColumn, 6);
    B::layoutBar(bar, 400, 110, lit);
    REQUIRE(B::metricsFor(110).columnCapacity == 4);
    // Without the shift the two would stand level with the middle rows of the first column, at
    // 38.43 and 55.57. Half a pitch more puts the first at 55 - 8 = 47.
    CHECK(bar[4]->y == Approx(110 / 2.0 + p / 2 - (p + s) / 2));
  }
}

TEST_CASE("No column caption runs under the next button, at any size step", "[design][buttons]") {
  B::LitIndices lit;
  for (double h : {149.0, 150.0, 260.0, 500.0, 800.0, 1000.0}) {
    INFO("height " << h);
    const B::Metrics m = B::metricsFor(h);
    for (int32_t placement : {int32_t(Vey_overlayButton::RightColumn), int32_t(Vey_overlayButton::LeftColumn)}) {
      // Exactly one full column, so nothing wraps and neighbours in the bar are neighbours on the
      // screen. The capacity must be at least 1, as front() and back() below need a button.
      Vey_buttonBar bar = column(placement, m.columnCapacity);
      B::layoutBar(bar, 1280, h, lit);
      for (size_t i = 0; i + 1 < bar.size(); ++i) {
        const Vey_overlayButton& b = *bar[i];
        const Vey_overlayButton& next = *bar[i + 1];
        // The caption as the view places it under the icon, and the next
        // icon's image below its transparent border.
        const double captionBottom = b.y + (1 - b.inset) * b.height + 32 * B::captionScale(b.height, b.inset);
        // Caption and image may touch, hence the Approx. At height 800 the caption ends 55.36 +
        // 21.80 = 77.16 below the icon's top, and the next image starts at 68.52 + 8.64 = 77.16.
        CHECK(captionBottom <= Approx(next.y + next.inset * next.height));
        CHECK(next.x == b.x);
      }
      // A full column stays inside the canvas.
      CHECK(bar.front()->y >= 0);
      CHECK(bar.back()->y + bar.back()->height <= h);
    }
  }
}

TEST_CASE("The hit circle of a button", "[design][buttons]") {
  Vey_overlayButton b;
  b.x = 100, b.y = 200, b.width = b.height = 64;
  // Not laid out: never hit.
  CHECK_FALSE(B::hit(b, 132, 232));
  b.laidOut = true;
  struct Row {
    double x, y;
    bool hit;
  };
  // The centre is (132, 232). The points 23.5 pixels from it hit and those at 24.5 miss, which
  // holds the radius near 24, well inside the square's half width of 32.
  const Row rows[] = {
      {132, 232, true},     // centre
      {101, 201, false},    // corner of the square
      {163, 263, false},    // far corner
      {108.5, 232, true},   // left edge of the circle
      {107.5, 232, false},  // inside the square's border
      {132, 255.5, true},   // bottom edge of the circle
      {132, 256.5, false},
  };
  for (const Row& r : rows) {
    INFO(r.x << ", " << r.y);
    CHECK(B::hit(b, r.x, r.y) == r.hit);
  }
  // The offset moves the hit area with the drawing.
  b.offsetX = -50;
  CHECK(B::hit(b, 82, 232));
  // This point is 20 pixels from the old centre and would hit if the offset were ignored, but it
  // is 70 from the moved one at x 82.
  CHECK_FALSE(B::hit(b, 132 + 20, 232));
}
