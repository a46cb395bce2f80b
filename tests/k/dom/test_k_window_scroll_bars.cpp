// A window's own scroll bars: the node-built bars laid out along the client
// area's right and bottom edges under the application's sheet and drawn
// through the window's renderer (here a headless window at one point per
// pixel), their thumbs from the scroll position, and the presses, drags,
// releases and wheel steps they take and turn into scroll requests.
#include <catch.hpp>

#include <memory>

#include "dom_test_support.h"
#include "k/dom/k_null_window.h"
#include "k/dom/k_window_scroll_bars.h"
#include "u/value/u_symbols.h"

namespace {

using Pointer = K_windowScrollBars::Pointer;
using Axis = K_windowScrollBars::Axis;

struct Bars {
  K_platformHolder<FileReadingPlatform> platform{new FileReadingPlatform};
  K_nullWindow* target = nullptr;
  std::unique_ptr<K_windowScrollBars> bars;
  glm::dvec2 client{400, 300};
  Axis vertical{true, 0, 286, 1000};
  Axis sideways{true, 0, 386, 800};

  Bars() {
    std::string folder = sourceTreeFile("k_sig");
    REQUIRE(folder.size() > 6);
    folder.resize(folder.size() - 6);
    platform->appDirectory = std::u16string(folder.begin(), folder.end());
    target = new K_nullWindow(platform.get(), false);
    bars = std::make_unique<K_windowScrollBars>(platform.get(), target);
  }
  ~Bars() {
    bars.reset();
    delete target;
  }
  Bars(const Bars&) = delete;
  Bars& operator=(const Bars&) = delete;

  void paint() { REQUIRE(bars->paint(client, vertical, sideways) == Ok); }
  // The part of the vertical bar: 0 the up arrow, 1 the track, 2 the down arrow.
  U_map* part(bool isVertical, uint32_t index) { return nodeChildAt(bars->barNode(isVertical), index); }
  U_map* thumb(bool isVertical) { return nodeChildAt(part(isVertical, 1), 1); }
  glm::dvec2 middle(U_map* node) {
    glm::dvec2 position, size;
    REQUIRE(nodeBorderBoxRect(node, &position, &size, 1) == Ok);
    return position + size * 0.5;
  }
  glm::dvec2 size(U_map* node) {
    glm::dvec2 position, extent;
    REQUIRE(nodeBorderBoxRect(node, &position, &extent, 1) == Ok);
    return extent;
  }
  // Sends the event; the result's code, or -1 when the bars did not take it.
  int32_t send(Pointer kind, glm::dvec2 point, K_scrollResult* result = nullptr, bool* isVertical = nullptr,
               int32_t steps = 0) {
    K_scrollResult out;
    bool which = false;
    if (!bars->takePointer(kind, point, steps, vertical, sideways, &which, &out)) return -1;
    if (result) *result = out;
    if (isVertical) *isVertical = which;
    return out.code;
  }
};

}  // namespace

TEST_CASE("A window's bars lie along its right and bottom edges and meet in a corner neither takes", "[dom][scroll]") {
  Bars b;
  b.paint();
  glm::dvec2 position, size;
  REQUIRE(b.bars->barRect(true, &position, &size));
  CHECK(position == glm::dvec2(386, 0));
  CHECK(size == glm::dvec2(14, 286));
  REQUIRE(b.bars->barRect(false, &position, &size));
  CHECK(position == glm::dvec2(0, 286));
  CHECK(size == glm::dvec2(386, 14));
  // Drawn through the window's renderer: the boxes of both bars.
  CHECK(b.target->renderOpCount(u"addBorderRenderOp") >= 10);

  SECTION("The thumb shows the share in view, below the up arrow") {
    // 286 of 1000 points in view, on a track of 286 - 2 x 14.
    CHECK(b.size(b.thumb(true)).y == Approx(0.286 * 258).margin(0.01));
    CHECK(b.middle(b.thumb(true)).y == Approx(14 + 0.286 * 258 / 2).margin(0.01));
    b.vertical.position = 1000 - 286;
    b.paint();
    // At the end the thumb touches the down arrow.
    CHECK(b.middle(b.thumb(true)).y + b.size(b.thumb(true)).y / 2 == Approx(286 - 14).margin(0.01));
  }
  SECTION("A tiny share still gives a thumb of the smallest size") {
    b.vertical.total = 100000;
    b.paint();
    CHECK(b.size(b.thumb(true)).y == Approx(scrollThumbFraction(286, 14) * 258).margin(0.01));
  }
  SECTION("Without the other bar a bar runs the whole edge; a hidden bar is gone") {
    b.sideways.shown = false;
    b.paint();
    REQUIRE(b.bars->barRect(true, &position, &size));
    CHECK(size == glm::dvec2(14, 300));
    CHECK_FALSE(b.bars->barRect(false, &position, &size));
    CHECK(b.send(Pointer::Down, glm::dvec2(100, 293)) == -1);
  }
}

TEST_CASE("The bars' arrows step, their thumbs drag and the release lets go", "[dom][scroll]") {
  Bars b;
  b.paint();
  K_scrollResult result;
  bool vertical = false;

  SECTION("The arrows step back and forward, each press until its release") {
    struct Case {
      bool vertical;
      uint32_t part;
      int32_t step;
    };
    for (const Case& c : {Case{true, 0, -1}, Case{true, 2, 1}, Case{false, 0, -1}, Case{false, 2, 1}}) {
      INFO((c.vertical ? "vertical " : "sideways ") << c.part);
      CHECK(b.send(Pointer::Down, b.middle(b.part(c.vertical, c.part)), &result, &vertical) == K_scrollResult::Step);
      CHECK(vertical == c.vertical);
      CHECK(result.value.u_.i == c.step);
      CHECK(b.bars->held());
      CHECK(nodeHasClass(b.part(c.vertical, c.part), S::pressed.get()));
      CHECK(b.send(Pointer::Up, glm::dvec2(5, 5)) == K_scrollResult::Nothing);
      CHECK_FALSE(b.bars->held());
      CHECK_FALSE(nodeHasClass(b.part(c.vertical, c.part), S::pressed.get()));
    }
  }
  SECTION("A dragged thumb asks for the position it was dragged to, within the document") {
    const glm::dvec2 grab = b.middle(b.thumb(true));
    CHECK(b.send(Pointer::Down, grab, &result) == K_scrollResult::Grabbed);
    // Half the thumb's travel is half the range that can be scrolled.
    const double travel = 258 - b.size(b.thumb(true)).y;
    CHECK(b.send(Pointer::Move, grab + glm::dvec2(0, travel / 2), &result) == K_scrollResult::ScrollTo);
    CHECK(result.value.getDoubleZ() == Approx((1000 - 286) / 2.0));
    // Held, the drag follows the pointer anywhere, and stops at the end.
    CHECK(b.send(Pointer::Move, glm::dvec2(-50, 900), &result) == K_scrollResult::ScrollTo);
    CHECK(result.value.getDoubleZ() == Approx(1000 - 286));
    CHECK(b.send(Pointer::Up, glm::dvec2(-50, 900)) >= 0);
    CHECK(b.send(Pointer::Move, glm::dvec2(390, 100)) == -1);
  }
  SECTION("A press on the track moves the thumb there at the release") {
    const glm::dvec2 at(393, 250);
    CHECK(b.send(Pointer::Down, at) == K_scrollResult::Nothing);
    CHECK(b.send(Pointer::Up, at, &result) == K_scrollResult::ScrollTo);
    CHECK(result.value.getDoubleZ() > 600);
  }
  SECTION("Events away from the bars are the window's; the wheel over a bar moves along it") {
    CHECK(b.send(Pointer::Down, glm::dvec2(100, 100)) == -1);
    CHECK(b.send(Pointer::Move, glm::dvec2(393, 100)) == -1);
    CHECK(b.send(Pointer::Up, glm::dvec2(393, 100)) == -1);
    CHECK(b.send(Pointer::Wheel, glm::dvec2(100, 100), nullptr, nullptr, 2) == -1);
    CHECK(b.send(Pointer::Wheel, glm::dvec2(100, 293), &result, &vertical, 2) == K_scrollResult::Wheel);
    CHECK_FALSE(vertical);
    CHECK(result.value.u_.i == 2);
    CHECK_FALSE(b.bars->held());
  }
  SECTION("Letting go of the bars forgets a held arrow") {
    CHECK(b.send(Pointer::Down, b.middle(b.part(true, 2))) == K_scrollResult::Step);
    b.bars->release();
    CHECK_FALSE(b.bars->held());
    CHECK_FALSE(nodeHasClass(b.part(true, 2), S::pressed.get()));
  }
}
