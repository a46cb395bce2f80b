// The context menu below a node of a laid-out document on the recording
// headless window: where it opens, the context it is given, an open menu
// closed first, and the redraw.
#include <catch.hpp>

#include <string>

#include "app/show/vey_context_menu.h"
#include "k/dom/layout_test_support.h"
#include "show/show_doubles.h"
#include "test_support.h"
#include "u/value/u_symbols.h"

using namespace Vey_functions;

namespace {

// Loads a one-div document into a headless window and opens the context menu below that div, with
// the app recording each call as text for the tests to compare. A test renders first, because the
// menu's place comes from the laid-out content box, then calls open() and reads menuCalls(). Box
// positions are in points and recorded positions in pixels, at 144 / 72 = 2 pixels a point.
struct MenuFixture {
  RecordingApp app;
  LayoutWindow w;
  U_map* div = nullptr;
  MenuFixture() {
    // The width and height are the margin box: the content box lies 10 + 2 + 3
    // = 15 in from the left and top, 100 by 20.
    w.load(u"[kml [div [style {[marginSize 10] [borderSize 2] [paddingSize 3] [width 130] [height 50]}]]]");
    w.window->pixelsPerInch_ = 144;  // two pixels a point
    w.window->emToPoints_ = 12;
    div = w.window->findNodeWithTag(nullptr, S::n_div);
    REQUIRE(div);
  }
  void open(U_symbol* contextType, bool rightAligned, double offset) {
    openContextMenuAtNode(&app, w.window, w.window, S::script.get(), div, contextType, rightAligned, offset);
  }
  // Keeps just the log entries that begin with "app ", so other entries cannot upset the exact
  // comparisons.
  std::vector<std::string> menuCalls() const { return app.log.withPrefix("app "); }
};

}  // namespace

TEST_CASE("the context menu opens below the node", "[addressing][contextMenu]") {
  MenuFixture f;
  // Lives to the end of the case, so the menus in all the sections open while it is in force.
  K_nullWindow::RenderScope scope(f.w.window);
  REQUIRE(f.w.window->render(nullptr, -1, -1, -1, false) == Ok);
  glm::dvec2 position, size;
  REQUIRE(nodeContentBoxRect(f.div, &position, &size, 0) == Ok);
  INFO(position.x << " " << position.y << " " << size.x << " " << size.y);
  // The pixel positions expected below are worked out from this box, so a wrong layout stops the
  // case here.
  REQUIRE(position == glm::dvec2(15, 15));
  REQUIRE(size == glm::dvec2(100, 20));

  SECTION("left-aligned: the bottom-left corner in pixels, one pixel down") {
    // Sets the flag beforehand; otherwise finding it clear after open() would prove nothing.
    f.w.window->requestContentUpdate();
    f.open(S::scriptView.get(), false, 0);
    // x is 15 * 2 = 30, and y is (15 + 20) * 2 + 1 = 71.
    CHECK(f.menuCalls() == std::vector<std::string>{"app openContextMenu {[contextType scriptView] [windowType script] "
                                                    "[emToPoints 12.0]} 30.0 71.0 0.0"});
    CHECK_FALSE(f.w.window->isContentUpdateRequested());  // redrawn
  }
  SECTION("left-aligned with a width: the same corner, the menu that wide") {
    f.open(S::addressing.get(), false, 320);
    CHECK(f.menuCalls() == std::vector<std::string>{"app openContextMenu {[contextType addressing] [windowType script] "
                                                    "[emToPoints 12.0]} 30.0 71.0 320.0"});
  }
  SECTION("right-aligned: the bottom-right corner less the width, one pixel left") {
    f.open(S::scriptView.get(), true, 10);
    // The right edge is (15 + 100) * 2 = 230; less the width, 10 * 2 = 20, and one pixel, that
    // leaves 209. The width itself is passed on unscaled, as 10.0.
    CHECK(f.menuCalls() == std::vector<std::string>{"app openContextMenu {[contextType scriptView] [windowType script] "
                                                    "[emToPoints 12.0]} 209.0 71.0 10.0"});
  }
  SECTION("an open menu of the same type, or any for no type, is closed first") {
    f.open(S::scriptView.get(), false, 0);
    f.open(S::position.get(), false, 0);  // another type: stays open
    f.open(S::position.get(), false, 0);
    f.open(nullptr, false, 0);
    std::vector<std::string> calls = f.menuCalls();
    // Four opens and two closes: the third open closes the menu of its own type, and the fourth,
    // with no type, closes whatever is open. Each close is recorded before the open that caused
    // it.
    REQUIRE(calls.size() == 6);
    CHECK(calls[1].rfind("app openContextMenu {[contextType position]", 0) == 0);
    CHECK(calls[2] == "app closeContextMenuOrChooser");
    CHECK(calls[4] == "app closeContextMenuOrChooser");
    CHECK(calls[5] == "app openContextMenu {[windowType script] [emToPoints 12.0]} 30.0 71.0 0.0");
  }
}

TEST_CASE("without a renderer the context menu opens at (100, 100)", "[addressing][contextMenu]") {
  MenuFixture f;
  {
    // The scope ends with this block, before open() is called, so the document has been laid out
    // but the renderer is gone.
    K_nullWindow::RenderScope scope(f.w.window);
    REQUIRE(f.w.window->render(nullptr, -1, -1, -1, false) == Ok);
  }
  f.open(S::scriptView.get(), false, 0);
  // The fixture's scale and em size play no part here: the position is a plain 100 by 100, and the
  // context has no emToPoints entry.
  CHECK(f.menuCalls() ==
        std::vector<std::string>{"app openContextMenu {[contextType scriptView] [windowType script]} 100.0 100.0 0.0"});
}
