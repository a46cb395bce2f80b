// The table's own scroll bar under the application's sheet: the held arrows
// with their repeat on a hand-set clock, the thumb dragged, a press on the
// track, and the wheel over the bar zooming the document.
#include <catch.hpp>

#include <cmath>

#include "dom/dom_test_support.h"
#include "dom/layout_test_support.h"
#include "k/dom/k_scroll_bar.h"
#include "k/dom/k_style_rules.h"
#include "k/platform/k_null_timer.h"
#include "k/table/k_table.h"
#include "test_support.h"
#include "u/array/u_array.h"
#include "u/text/u_reader.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// Forty rows, five shown (the header included), beside a vertical bar 200
// points high.
struct ScrollWindow {
  // Declared first and so destroyed last: the destructor of this struct still has a living window
  // when it lets go of the nodes.
  LayoutWindow w;
  K_table* table = new K_table();
  U_map* panel = nullptr;
  U_map* bar = nullptr;

  ScrollWindow() {
    w.load(u"[kml [div [style {[width 200] [height 200]}]]]");
    U_val rules = applicationSheet(u"kml/k_scroll_bar_style.kss");
    REQUIRE(looksLikeStyleRules(rules));
    w.window->addStyleRules(rules.u_.array, false);
    // Hands out two nodes that this struct keeps and releases in its destructor, besides their
    // place in the document.
    w.window->newVerticalScrollBar(&panel, &bar, nullptr);
    U_map* box = w.window->findNodeWithTag(nullptr, S::n_div);
    REQUIRE(w.window->appendChild(box, panel) == Ok);
    REQUIRE(w.window->appendChild(box, bar) == Ok);
    U_val tmpl = U::read(u"{[tableColumns [{[name \"i\"] [propertyKey i]}]]}");
    table->setTableTemplate(tmpl.getMapZ());
    U_val rows = U_val::newArray();
    for (int i = 0; i < 40; ++i) rows.getArrayZ()->push(U_val::newMap(U::internSymbol(u"i"), U_val(i)));
    table->rowStore()->addRows(nullptr, rows.getArrayZ());
    // Five rows with the header leave four data rows in view, so the last position is 40 - 4 = 36.
    table->setTableRectY(5);
    table->updateScrollBars(w.window, bar);
    placeThumb();
  }
  ~ScrollWindow() {
    // Detaches the table from the window and the bar before the nodes go, so that it keeps no
    // pointer to either.
    table->updateScrollBars(nullptr, nullptr);
    K_domApi::releaseNode(&panel);
    K_domApi::releaseNode(&bar);
    table->release();
  }
  ScrollWindow(const ScrollWindow&) = delete;
  ScrollWindow& operator=(const ScrollWindow&) = delete;

  // The first render gives the parts their sizes, from which the thumb is placed; the second
  // applies that place, so that later measurements see it.
  void placeThumb() {
    REQUIRE(w.render() == Ok);
    table->setScrollBarPosition(w.window, bar, parts().minimumThumbFraction);
    REQUIRE(w.render() == Ok);
  }
  K_scrollBarParts parts() {
    K_scrollBarParts out;
    REQUIRE(scrollBarPartsOfPanel(bar, true, false, &out) == Ok);
    return out;
  }
  // Gives the point in the middle of a laid-out part. It holds for the last render, so measure
  // again after a scroll if the part is the thumb.
  glm::dvec2 middle(U_map* part) {
    glm::dvec2 position, size;
    REQUIRE(nodeBorderBoxRect(part, &position, &size, 1) == Ok);
    return position + size * 0.5;
  }
  // Sets an absolute time, not a step. The clock stands still between calls.
  void at(double seconds) { dynamic_cast<K_nullTimer*>(w.window->clock())->setElapsedSeconds(seconds); }
  void send(U_symbol* type, U_map* hit, glm::dvec2 point, int32_t third = 0) {
    U_val event = U_val::newMap();
    U_map* map = event.getMapZ();
    map->setAtKey(S::eventType.get(), U_val(type));
    map->setAtKey(S::eventData.get(), U_val(false, new U_array{U_val(point.x), U_val(point.y), U_val(third)}));
    map->setAtKey(S::modifiers.get(), U_val(0));
    map->setAtKey(S::deepestHandlerNode.get(), U_val(bar));
    // The path runs from the root down to the part that was hit. The handler node is the bar in
    // each case, so the path tells an arrow from the track or the thumb.
    map->setAtKey(S::fullNodePath.get(), U_val(false, new U_array{U_val(w.window->root()), U_val(bar), U_val(hit)}));
    {
      // Input reaches documents while the window is their renderer.
      K_nullWindow::RenderScope scope(w.window);
      CHECK(table->interfaces().handleDomEvent(map).isTruthy());
    }
    // The event may have scrolled the rows, so the thumb is put in its new place before the next
    // one is aimed.
    placeThumb();
  }
  void send(U_symbol* type, U_map* hit) { send(type, hit, middle(hit)); }
};

}  // namespace

TEST_CASE("table scroll bar: a held arrow steps at once, then after 0.33 s, then each 0.04 s", "[table]") {
  ScrollWindow s;
  K_scrollBarParts parts = s.parts();
  s.at(10);
  s.send(S::buttonDown.get(), parts.forward);
  // The first step comes with the press itself, with no time passed.
  CHECK(s.table->scrollPosY() == 1);
  CHECK(nodeHasClass(parts.forward, S::pressed.get()));
  CHECK(s.table->input().scrollBarDragMode() == 2);
  struct Step {
    double seconds;
    bool over;
    int32_t position;
  };
  // clang-format off
  const Step steps[] = {
      {10.2, true, 1},    // before 0.33 s
      {10.34, true, 2},   // the first repeat
      {10.36, true, 2},   // under 0.04 s since
      {10.40, true, 3},
      {10.45, false, 3},  // off the arrow: no step, not pressed
      {10.50, true, 4},   // back on it
  };
  // clang-format on
  for (const Step& step : steps) {
    INFO(step.seconds);
    s.at(step.seconds);
    // Steps are taken when a cursor event arrives and enough time has passed. At 10.34 the wait
    // since the press is 0.34 s, past 0.33. From 10.40 to 10.50 is 0.10 s, room for two repeats,
    // yet one step is made: missed repeats are not caught up.
    s.send(S::cursorPosition.get(), step.over ? parts.forward : parts.track);
    CHECK(s.table->scrollPosY() == step.position);
    CHECK(nodeHasClass(parts.forward, S::pressed.get()) == step.over);
  }
  s.send(S::buttonStateUp.get(), parts.forward);
  CHECK_FALSE(nodeHasClass(parts.forward, S::pressed.get()));
  CHECK(s.table->input().scrollBarDragMode() == -1);
  // The up arrow steps back, never above the first row.
  for (int i = 0; i < 6; ++i) {
    // From position 4 four presses reach the first row, and the last two must leave it at 0. Each
    // is a new press, so no waiting is needed.
    s.send(S::buttonDown.get(), parts.back);
    s.send(S::buttonStateUp.get(), parts.back);
  }
  CHECK(s.table->scrollPosY() == 0);
}

TEST_CASE("table scroll bar: the thumb drags the rows and a track press jumps to the cursor", "[table]") {
  ScrollWindow s;
  K_scrollBarParts parts = s.parts();
  const int32_t max = s.table->maxScrollPosY();
  REQUIRE(max == 36);
  SECTION("the thumb") {
    glm::dvec2 thumb = s.middle(parts.thumb);
    s.send(S::buttonDown.get(), parts.thumb, thumb);
    CHECK(s.table->input().scrollBarDragMode() == 0);
    // The thumb can travel the track's length less its own. Half of that should land near the
    // middle of the 36 positions, and the check allows 18 to 20.
    s.send(S::cursorPosition.get(), parts.thumb, thumb + glm::dvec2(0, (parts.trackLength - parts.thumbLength) / 2));
    CHECK(std::abs(s.table->scrollPosY() - 19) <= 1);
    s.send(S::cursorPosition.get(), parts.thumb, thumb + glm::dvec2(0, 1000));
    CHECK(s.table->scrollPosY() == max);
    // Still counted from the point where the thumb was pressed, although the thumb has moved
    // since.
    s.send(S::cursorPosition.get(), parts.thumb, thumb - glm::dvec2(0, 1000));
    CHECK(s.table->scrollPosY() == 0);
    s.send(S::buttonStateUp.get(), parts.thumb, thumb);
    CHECK(s.table->input().scrollBarDragMode() == -1);
  }
  SECTION("a press on the track below the thumb") {
    glm::dvec2 position, size;
    REQUIRE(nodeBorderBoxRect(parts.track, &position, &size, 1) == Ok);
    // One point above the lower end, so that the press still falls inside the track.
    glm::dvec2 low(position.x + size.x / 2, position.y + size.y - 1);
    s.send(S::buttonDown.get(), parts.track, low);
    // The jump waits for the next move or the release.
    CHECK(s.table->scrollPosY() == 0);
    s.send(S::buttonStateUp.get(), parts.track, low);
    CHECK(s.table->scrollPosY() == max);
  }
}

TEST_CASE("table scroll bar: the wheel over the bar zooms the document", "[table]") {
  ScrollWindow s;
  const double rem = s.w.window->emToPoints_;
  s.send(S::scrollWheelDelta.get(), s.parts().track, s.middle(s.parts().track), -2);
  // Two notches enlarge by a tenth each, one upon the other: 1.21 times the old size.
  CHECK(s.w.window->emToPoints_ == Approx(rem * 1.1 * 1.1));
  CHECK(s.table->scrollPosY() == 0);
}
