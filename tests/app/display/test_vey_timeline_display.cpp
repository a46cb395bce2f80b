// The known show's timeline in a real window: a document whose canvas, 750 x
// 150 points (1000 x 200 pixels at 96 dpi), has the timeline as its callback
// handler, drawn through the desktop canvas and shown on the display. There
// is no design window: the timeline draws without a 3D view. The screenshot
// is kept as test-output/timeline.png in the build folder; its pixels are
// read relative to the canvas.
#include <catch.hpp>

#include <filesystem>
#include <memory>
#include <string>

#include "../views/known_show.h"
#include "app/timeline/vey_timeline.h"
#include "app/timeline/vey_timeline_input.h"
#include "app/views/vey_view_images.h"
#include "k/win32/display/display_test_support.h"
#include "k/win32/k_win32_gdi_window.h"
#include "render/definitions/vey_parse_cache.h"
#include "test_support.h"
#include "u/text/u_reader.h"
#include "u/text/u_string.h"
#include "u/value/u_symbols.h"

namespace fs = std::filesystem;

namespace {

class TreePlatform : public K_platformApi {
 public:
  TreePlatform() {
    std::string root = sourceTreeFile("");
    if (!root.empty() && root.back() == '/') root.pop_back();
    folder_ = U_string::fromUtf8String(root);
  }
  const char16_t* appDirectoryPath() override { return folder_.c_str(); }

 private:
  std::u16string folder_;
};

bool near(long colour, int r, int g, int b, int tolerance) {
  if (colour < 0) return false;
  return std::abs(int((colour >> 16) & 0xFF) - r) <= tolerance &&
         std::abs(int((colour >> 8) & 0xFF) - g) <= tolerance && std::abs(int(colour & 0xFF) - b) <= tolerance;
}

}  // namespace

TEST_CASE("The known show's timeline drawn in a window", "[timeline][display]") {
  requireDisplay();
  DisplayPlatform platform;
  KnownShow show;
  TreePlatform tree;
  // No design window: no 3D view to ask or to redraw.
  Vey_timeline timeline(&show.app, show.show.get(), nullptr);
  timeline.setParseCache(std::make_shared<Vey_parseCache>([](const U_val& description, const U_val&) {
    if (!description.isDefined()) return U_val();
    return U::read(u"{[piece_info {[timelineDuration 2.0]}]}");
  }));
  timeline.iconLoader().clear();
  timeline.iconLoader().init();
  REQUIRE(Vey_viewImages::setUpLoader(&timeline.iconLoader(), &tree, Vey_viewImages::timelineIcons()) == Ok);

  K_win32GdiWindow* window = documentWindow(platform,
                                            u"[kml [body [style {[marginSize 0] [backgroundColor \"000000\"]}] "
                                            u"[canvas [style {[width 750] [height 150] [marginSize 0]}]]]]",
                                            {1000, 200});
  U_map* node = window->findNodeWithTag(nullptr, S::canvas);
  REQUIRE(node != nullptr);
  REQUIRE(window->setNodeCallbackHandler(node, 1, &timeline) == 0);
  // The pointer's moves reach the timeline through the node.
  timeline.setDocument(window);
  timeline.setCanvasNode(node);
  REQUIRE(window->setAttribute(node, S::cursorPosition.get(),
                               U_val::newArray({U_val(S::handleDomEvent.get()), U_val(timeline.scriptObjectMap()),
                                                U_val(S::event_.get())})) == Ok);
  window->invalidateWindow();
  REQUIRE(platform.waitFor([&] { return window->renderedCount() > 0 && timeline.imageValid(); }));
  platform.settle();
  const glm::dvec2 origin = static_cast<K_win32WindowApi*>(window)->clientToScreen({0, 0});
  const int ox = int(origin.x), oy = int(origin.y);
  Screenshot shot = screenshot("timeline");
  REQUIRE(shot.width > 0);
  fs::create_directories("test-output");
  fs::copy_file(shot.path, "test-output/timeline.png", fs::copy_options::overwrite_existing);
  auto at = [&](int x, int y) { return shot.at(ox + x, oy + y); };

  CHECK(timeline.metrics().bandHeight == 36);  // a 200-pixel-high image
  CHECK(near(at(33, 100), 81, 87, 66, 0));     // the first moment's line
  CHECK(near(at(165, 10), 131, 140, 110, 0));  // the cursor's grip
  CHECK(near(at(166, 10), 180, 180, 180, 0));
  // The close button's key colour inside its 32-pixel square at (8, 3).
  uint32_t key = 0;
  REQUIRE(Vey_viewImages::keyColour(u"small_close_button.png", &key) == Ok);
  int keyed = 0;
  for (int y = 3; y < 35; ++y)
    for (int x = 8; x < 40; ++x)
      if (near(at(x, y), int((key >> 16) & 0xFF), int((key >> 8) & 0xFF), int(key & 0xFF), 8)) ++keyed;
  CHECK(keyed > 20);
  // The clock text beside the current time.
  int clock = 0;
  for (int y = 4; y <= 24; ++y)
    for (int x = 177; x <= 400; ++x)
      if (near(at(x, y), 242, 207, 148, 40)) ++clock;
  CHECK(clock >= 20);

  // The pointer onto the mark of sid 1 (x 33, row 36) hovers it with the up
  // arrow; moved off the mark, the hover clears.
  auto hovered = [&](int* outSid, int* outCursor) {
    int chainRef = 0, time = -1;
    U_symbol *position = nullptr, *group = nullptr;
    std::u16string text;
    return timeline.input().hoveredItem(outSid, &position, &group, &chainRef, &time, &text, outCursor);
  };
  REQUIRE(moveOnScreen(ox + 33, oy + 36) == 0);
  int sid = -1, cursor = 0;
  CHECK(platform.waitFor([&] { return hovered(&sid, &cursor) == Ok && sid == 1; }));
  CHECK(sid == 1);
  CHECK(cursor == 12);
  REQUIRE(moveOnScreen(ox + 500, oy + 120) == 0);
  CHECK(platform.waitFor([&] { return hovered(&sid, &cursor) != Ok; }));
  CHECK(timeline.input().hoveredSid() == -1);
  releaseWindows({window});
}
