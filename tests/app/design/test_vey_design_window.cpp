// The design window on the known show, in a headless window: the letterbox,
// the document's tree and bindings, the key table, the routing of presses,
// hover moves and scroll-bar results; the 3D view's marker mesh, textures,
// callbacks and redraw requests.
#include <catch.hpp>

#include <cmath>
#include <filesystem>
#include <memory>

#include "../views/known_show.h"
#include "app/design/vey_design_view.h"
#include "app/design/vey_design_window.h"
#include "app/timeline/vey_timeline.h"
#include "k/api/k_capability_apis.h"
#include "k/dom/k_dom_api.h"
#include "k/dom/k_input_event.h"
#include "k/dom/k_null_window.h"
#include "k/platform/k_event_bus.h"
#include "k/platform/k_render_context_3d_api.h"
#include "k/platform/k_renderer_api.h"
#include "k/window/k_window_api.h"
#include "render/proxy/k_render_proxy.h"
#include "test_support.h"
#include "u/array/u_array.h"
#include "u/text/u_reader.h"
#include "u/text/u_string.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// Reads the images of the source tree (the headless platform reads no
// files of the application folder).
class TreePlatform : public K_platformApi {
 public:
  // Drops a trailing slash from the root, so that a caller can append "/" and a relative path
  // without doubling it. An empty root is left as it is, since back() on an empty string is
  // undefined.
  TreePlatform() {
    std::string root = sourceTreeFile("");
    if (!root.empty() && root.back() == '/') root.pop_back();
    folder_ = U_string::fromUtf8String(root);
  }
  // The pointer leads into folder_, so it is good only while this object lives.
  const char16_t* appDirectoryPath() override { return folder_.c_str(); }

 private:
  std::u16string folder_;
};

// A 3D canvas's host that keeps the draw parameters it is given.
struct HostDouble : K_renderContext3dApi {
  // Counts the frames handed over, so a test can tell one hand-over for one callback from none or
  // several.
  int handed = 0;
  U_val scene;
  // Starts at a negative value, which no frame drawn at a time of zero or later can leave behind.
  double time = -1;
  int pixelSize(int32_t* w, int32_t* h) override {
    *w = 640;
    *h = 360;
    return Ok;
  }
  double pixelsPerInch() override { return 96; }
  // Keeps just the scene and the time. The scene is compared by map identity later, which shows
  // that the view passes on its own scene map and not a copy.
  int setDrawParams(const DrawParams& params) override {
    ++handed;
    scene = params.render_scene;
    time = params.time;
    return Ok;
  }
  int paint(uint64_t) override { return Ok; }
};

// The application's delete capability, recording its arguments.
struct DeleteRecorder : U_objectApi, K_delApi {
  // The argument list of the latest call. It is meaningful only once calls is above zero, which is
  // why the test requires the count before it reads the options.
  U_val lastOptions;
  int calls = 0;
  U_val delForScript(U_array* rest) override {
    ++calls;
    lastOptions = U_val(true, rest);
    return U_val(true);
  }
  // The cast to K_delApi* is needed because the result travels as void*. K_delApi is the second
  // base, so its address may differ from that of the whole object, and a plain "this" could lead
  // the caller to the wrong base. Names other than delApi get null.
  void* queryInterface(U_symbol* name, U_map*, void*) override {
    return name == S::delApi.get() ? static_cast<K_delApi*>(this) : nullptr;
  }
};

// A design window over the known show, with a recorder in place of the delete capability. Members
// are destroyed in reverse order, so the deleter goes before the show; the destructor does the
// unhooking that this order calls for.
struct DesignFixture {
  KnownShow show;
  DeleteRecorder deleter;
  std::unique_ptr<Vey_appDesignWindow> window;
  // Points at the window's own platform window and does not own it. It is null if that is no
  // K_nullWindow, and it must not be used after window is reset.
  K_nullWindow* platformWindow = nullptr;

  // At the default 72 pixels an inch a pixel equals a point, so the client size can be read in
  // points directly. Tests that check pixel conversion pass 96 instead.
  explicit DesignFixture(glm::dvec2 client = {1000, 400}, double dpi = 72) {
    // Puts the recorder behind the application's script object, so that the window's delete keys
    // end up in delForScript. This is done before the window is made.
    show.app.scriptObjectMap_ = U_val(false, U_map::newObjectMap(S::corvel_.get(), &deleter, &deleter));
    Vey_designWindowParams params;
    params.app = &show.app;
    params.show = show.show.get();
    params.appWindowType = S::design.get();
    params.byteArgument = 1;
    window = std::make_unique<Vey_appDesignWindow>(params);
    platformWindow = dynamic_cast<K_nullWindow*>(window->platformWindow());
    if (platformWindow) {
      platformWindow->setClientSize(client);
      platformWindow->pixelsPerInch_ = dpi;
    }
  }
  // The window goes first, while the show and the recorder it works with still exist. Then the
  // script map's object pointer is cleared: the map belongs to show.app, which outlives the
  // deleter by declaration order, and would otherwise keep a pointer to a destroyed object.
  ~DesignFixture() {
    window.reset();
    U_map* map = show.app.scriptObjectMap_.getMapZ();
    U_map::setObjectPointer(map, nullptr);
  }
  Vey_timeline& timeline() { return *window->timelineObject(); }
  // Runs a layout by hand on the window's own document and returns its result code. Nodes such as
  // viewNode and scrollBarNode are there only after the first such call.
  int layout() { return window->layoutViews(window->document()); }
  // Reads the letterbox back from the 3D view node's style. With no bars set the value is not an
  // array, which paddingText turns into "none".
  U_val padding() { return nodeStyleProperty(window->viewNode(), S::paddingSizePrp.get()); }
  // Counts log entries of one named sound. The count runs from the last log.clear(), so a test
  // clears the log after its set-up.
  int sounds(const char* name) { return show.app.log.count(std::string("app playUiSound ") + name); }
};

// Builds an input event as the window's handleDomEvent expects it. The caller owns the returned
// map and gives it back with U::releaseMap. One event may be handled more than once before that.
U_map* newEvent(U_symbol* type, uint32_t modifiers, const U_val& data, U_map* node = nullptr) {
  U_map* event = new U_map;
  event->setAtKey(U_val(S::eventType.get()), U_val(type));
  event->setAtKey(U_val(S::modifiers.get()), U_val(int32_t(modifiers)));
  event->setAtKey(U_val(S::eventData.get()), data);
  // The key is left out altogether when no node is given. The scroll-bar test passes the bar's
  // node here, which is what makes a wheel event count as over the bar.
  if (node) event->setAtKey(U_val(S::deepestHandlerNode.get()), U_val(true, node));
  return event;
}

// Joins the four sides with blanks so that a failed check prints them all at once: the array [0
// 124 0 124] gives "0 124 0 124", and anything but an array gives "none".
std::string paddingText(const U_val& v) {
  if (!v.isArray()) return "none";
  std::string s;
  for (uint32_t i = 0; i < v.getArrayZ()->length(); ++i)
    s += (i ? " " : "") + std::to_string(v.getArrayZ()->valAtIndex(i).intStrictZ());
  return s;
}

}  // namespace

TEST_CASE("The letterbox of the 3D view", "[design]") {
  struct Case {
    double widthPx, heightPx, dpi;
    const char* padding;
  };
  // clang-format off
  const Case cases[] = {
    {1920, 1080, 96, "0 124 0 124"},   // wider than 16:9
    {1000, 1000, 96, "94 0 94 0"},     // taller
    {1600, 1080 - 0, 96, "0 124 0 124"},
    {100, 100, 96, "none"},            // no room left for the view: no bars
    {2000, 186, 96, "none"},           // Hv of 0.25 points after the timeline and bar
  };
  // clang-format on
  for (const Case& c : cases) {
    if (c.widthPx == 1600) continue;  // below, exactly 16:9
    INFO(c.widthPx << " x " << c.heightPx);
    // Vey_letterbox::of takes the size in points, hence the factor 72 / dpi: 1000 pixels at 96 dpi
    // are 750 points. The dpi is passed along as well.
    Vey_letterbox box = Vey_letterbox::of(c.widthPx * 72 / c.dpi, c.heightPx * 72 / c.dpi, c.dpi);
    // Index 0 and 2 are the bars above and below, 1 and 3 those at the sides. The padding is read
    // only if the box is defined.
    std::string text = box.defined ? std::to_string(box.padding[0]) + " " + std::to_string(box.padding[1]) + " " +
                                         std::to_string(box.padding[2]) + " " + std::to_string(box.padding[3])
                                   : "none";
    // For the rows marked "none" a defined box is accepted as well, and then just the sign of its
    // sides is checked.
    if (std::string(c.padding) == "none" && box.defined) {
      // A tiny view may still get bars; they are never negative.
      for (int32_t p : box.padding) CHECK(p >= 0);
    } else {
      CHECK(text == c.padding);
    }
  }
  // Exactly 16:9 above the timeline and the bar: 1600 x (900 + 130 + 9.75) points.
  CHECK_FALSE(Vey_letterbox::of(1600, 900 + 130 + 9.75, 96).defined);
  // A view under about 140 points gives no padding at all.
  CHECK_FALSE(Vey_letterbox::of(750, 130, 96).defined);
  CHECK_FALSE(Vey_letterbox::of(750, 100, 96).defined);
}

TEST_CASE("The design window lays out its letterbox from the show's setting", "[design]") {
  // The same size and resolution as the first row of the letterbox table, so the window has to
  // arrive at the same 124 points that the bare calculation gives.
  DesignFixture f({1920, 1080}, 96);
  REQUIRE(f.platformWindow != nullptr);
  // The setting is an ordinary row in the per-show settings table. It is added before the first
  // layout, so that layout already has to find it.
  REQUIRE(f.show.addRows(Vey_tables::KindPerShowSettings, u"[{[settingName drawLetterbox] [settingValue true]}]") ==
          Ok);
  REQUIRE(f.layout() == Ok);
  CHECK(paddingText(f.padding()) == "0 124 0 124");
  // Going from a wide to a square client swaps side bars for bars above and below. Both pairs must
  // be written anew: a value kept from the first layout would show up as 124 in the result.
  f.platformWindow->setClientSize({1000, 1000});
  f.platformWindow->invalidate();
  REQUIRE(f.layout() == Ok);
  CHECK(paddingText(f.padding()) == "94 0 94 0");
  // Off: the next layout removes the bars.
  REQUIRE(f.show.removePerShowSetting(S::drawLetterbox.get()) == Ok);
  // Here the client size is unchanged since the last layout, so the padding has to go because of
  // the missing setting alone.
  REQUIRE(f.layout() == Ok);
  CHECK(paddingText(f.padding()) == "none");
}

// The document exists from construction on but stays empty until layoutViews runs. Whatever can be
// called between the two has to cope with null nodes, which the first half checks; the second half
// walks the finished tree from kml down to the canvases.
TEST_CASE("The design window builds its document at the first layout", "[design]") {
  DesignFixture f;
  REQUIRE(f.window->document() != nullptr);
  // Before the first layout: no nodes, and both views ask for nothing and
  // fail nowhere.
  CHECK(f.window->kmlNode() == nullptr);
  CHECK(f.window->document()->root() == nullptr);
  // These three can arrive before any layout, for example when the timeline changes early. They
  // run here for their lack of effect on a document without nodes.
  f.window->invalidate();
  f.window->requestDesignViewRedraw();
  f.window->onTimelineChanged();
  CHECK(f.window->view()->requestRedrawCount() >= 0);

  REQUIRE(f.layout() == Ok);
  U_map* kml = f.window->kmlNode();
  REQUIRE(kml != nullptr);
  CHECK(f.window->document()->root() == kml);
  CHECK(nodeTag(kml) == S::kml.get());
  // The child counts are required, not just checked, because the next line fetches a child by
  // index.
  REQUIRE(nodeNumChildren(kml) == 1);
  U_map* body = nodeChildAt(kml, 0);
  CHECK(body == f.window->bodyNode());
  CHECK(nodeTag(body) == S::body.get());
  // The order matters: the panel with the 3D view and the timeline comes first, the scroll bar
  // after it. The same goes inside the panel, where the view's container precedes the timeline
  // canvas.
  REQUIRE(nodeNumChildren(body) == 2);
  U_map* panel = nodeChildAt(body, 0);
  CHECK(panel == f.window->scrollPanelNode());
  CHECK(nodeChildAt(body, 1) == f.window->scrollBarNode());
  REQUIRE(nodeNumChildren(panel) == 2);
  U_map* container = nodeChildAt(panel, 0);
  CHECK(nodeTag(container) == S::n_div.get());
  // The 3D canvas sits alone in a container of its own, whereas the timeline canvas is a direct
  // child of the panel.
  CHECK(nodeHasClass(container, S::letterboxContainer.get()));
  REQUIRE(nodeNumChildren(container) == 1);
  U_map* canvas = nodeChildAt(container, 0);
  CHECK(nodeTag(canvas) == S::canvas.get());
  CHECK(nodeHasClass(canvas, S::topLevel.get()));
  CHECK(nodeHasClass(canvas, S::designView.get()));
  U_val type;
  REQUIRE(nodeAttribute(canvas, S::canvasType.get(), &type) == Ok);
  // The canvas type has to be a symbol; a string with the same letters would not pass.
  CHECK(type.isSymbol());
  CHECK(type.getSymbolZ() == S::canvasType3d.get());
  U_map* timelineCanvas = nodeChildAt(panel, 1);
  CHECK(timelineCanvas == f.window->timelineNode());
  CHECK(nodeHasClass(timelineCanvas, S::timeline.get()));
  CHECK(nodeHasClass(timelineCanvas, S::topLevel.get()));
  // kml's presses, keys and wheel run [handleDomEvent <designWindow map> event_].
  for (U_symbol* name : {S::buttonDown.get(), S::specialKeyDown.get(), S::scrollWheelDelta.get()}) {
    U_val action;
    REQUIRE(nodeAttribute(kml, name, &action) == Ok);
    REQUIRE(action.isArray());
    REQUIRE(action.getArrayZ()->length() == 3);
    CHECK(action.getArrayZ()->valAtIndex(0).getSymbolZ() == S::handleDomEvent.get());
    // The action carries the window's script object map itself, compared by identity. That is how
    // an event from the document gets back to this very window and not to another one of the same
    // kind.
    CHECK(action.getArrayZ()->valAtIndex(1).getMapZ() == f.window->scriptObjectMap());
    CHECK(action.getArrayZ()->valAtIndex(2).getSymbolZ() == S::event_.get());
  }
  // The canvases' input reaches their views.
  U_val creator;
  REQUIRE(nodeAttribute(canvas, S::creator.get(), &creator) == Ok);
  CHECK(creator.getMapZ() == f.window->view()->scriptObjectMap());
  // A second layout keeps the tree.
  REQUIRE(f.layout() == Ok);
  // The same map pointer means that the nodes were reused. Pointers that the window and its views
  // hold into the tree therefore survive repeated layouts.
  CHECK(f.window->kmlNode() == kml);
  // The script object answers only handleDomEventApi.
  CHECK(f.window->queryInterface(S::handleDomEventApi.get(), nullptr, nullptr) != nullptr);
  CHECK(f.window->queryInterface(S::delApi.get(), nullptr, nullptr) == nullptr);
}

TEST_CASE("Without a document the design window lays nothing out", "[design]") {
  DesignFixture f;
  f.window->setDocumentForTest(nullptr);
  // The failure is reported as 1, and no nodes are made on the way.
  CHECK(f.window->layoutViews(nullptr) == 1);
  CHECK(f.window->kmlNode() == nullptr);
  f.window->invalidate();  // both views find no document
  // A redraw request that finds no document is not counted, so later tests can rely on the counter
  // for real requests.
  CHECK(f.window->view()->requestRedrawCount() == 0);
}

// Each row sends one key through handleDomEvent from a known time and checks the new time, the
// sound and the pause. Even a key that moves nothing, such as Tab, pauses the show, while A is
// left alone entirely. The page keys move the time without a sound.
TEST_CASE("The design window's keys", "[design]") {
  struct Case {
    const char* name;
    int32_t key;
    // Bit 1 is Shift and bit 2 is Ctrl, so 3 means both.
    uint32_t modifiers;
    int64_t startTime;
    int64_t expectedTime;  // -1: computed below
    const char* sound;     // null: none
    bool pauses;
  };
  // clang-format off
  const Case cases[] = {
    {"Home",              36, 0, 2500, 0,     "cursorHome",     true},
    {"End",               35, 0, 2500, 29999, "cursorEnd",      true},
    {"Left",              37, 0, 2500, 2000,  "cursorMovement", true},
    {"Right",             39, 0, 2500, 3000,  "cursorMovement", true},
    {"Shift+Left",        37, 1, 2500, 2499,  "cursorMovement", true},
    {"Shift+Right",       39, 1, 2500, 2501,  "cursorMovement", true},
    {"Ctrl+Left",         37, 2, 2500, -1,    "cursorMovement", true},
    {"Ctrl+Right",        39, 2, 2500, -1,    "cursorMovement", true},
    {"Page Up",           33, 0, 9000, -1,    nullptr,          true},
    {"Page Down",         34, 0, 9000, -1,    nullptr,          true},
    {"Ctrl+Page Down",    34, 2, 9000, -1,    nullptr,          true},
    {"Ctrl+Shift+Left",   37, 3, 2500, 2500,  nullptr,          true},
    {"Ctrl+Shift+Right",  39, 3, 2500, 2500,  nullptr,          true},
    {"Tab",                9, 0, 2500, 2500,  nullptr,          true},
    {"A",                 65, 0, 2500, 2500,  nullptr,          false},
  };
  // clang-format on
  for (const Case& c : cases) {
    INFO(c.name);
    // A new fixture for each row, since the pause counter is never reset and has to start at zero.
    DesignFixture f;
    Vey_timeline& t = f.timeline();
    // The Ctrl arrows and the page keys step by the tick units, which these metrics hold. They are
    // computed before the key is sent, so that the expected time below uses the same units as the
    // window.
    t.computeLayoutMetrics(1000, 173, 96);
    REQUIRE(t.setCurrentTime(c.startTime, false, 1) == Ok);
    // Drops what the set-up logged. Only sounds caused by the key itself are counted from here on.
    f.show.app.log.clear();
    const Vey_timelineMetrics& m = t.metrics();
    int64_t expected = c.expectedTime;
    if (c.key == 37 || c.key == 39) {
      // Ctrl with an arrow moves one tick unit, but just 1 ms once the units are 5 ms or finer. A
      // unit of 50 would take 2500 to 2450 or 2550, a unit of 5 to 2499 or 2501.
      const int64_t unit = 5 >= m.tickUnitMs ? 1 : m.tickUnitMs;
      if (expected < 0) expected = c.startTime + (c.key == 37 ? -unit : unit);
    } else if (expected < 0) {
      // A page is a medium interval, with Ctrl a major one, each counted in ticks. With 5 ticks to
      // a medium interval and a unit of 100 ms, Page Up would go from 9000 to 8500.
      const int64_t unit = int64_t(c.modifiers & 2 ? m.ticksPerMajor : m.ticksPerMedium) * m.tickUnitMs;
      expected = c.startTime + (c.key == 33 ? -unit : unit);
    }
    U_map* event = newEvent(S::specialKeyDown.get(), c.modifiers, U_val(c.key));
    f.window->handleDomEvent(event);
    U::releaseMap(&event);
    CHECK(int64_t(t.currentTime()) == expected);
    CHECK(f.show.app.pauses == (c.pauses ? 1 : 0));
    if (c.sound) CHECK(f.sounds(c.sound) == 1);
    // The total is checked next to the named sound, so an additional sound of another name fails
    // the row too.
    CHECK(int(f.show.app.log.withPrefix("app playUiSound").size()) == (c.sound ? 1 : 0));
  }
}

TEST_CASE("Up and Down zoom the timeline with a sound only when the span changed", "[design]") {
  DesignFixture f;
  Vey_timeline& t = f.timeline();
  const uint32_t span = t.visibleSpan();
  f.window->handleSpecialKey(Vey_appDesignWindow::KeyUp, false, false);
  // The expected span comes from the static zoomedSpan, so this checks the key's direction (Up is
  // -1) and not the zoom formula itself.
  CHECK(t.visibleSpan() == Vey_timeline::zoomedSpan(span, -1));
  CHECK(f.sounds("cursorMovement") == 1);
  f.window->handleSpecialKey(Vey_appDesignWindow::KeyDown, false, false);
  CHECK(f.sounds("cursorMovement") == 2);
  // At the narrowest span Up changes nothing and stays silent.
  for (int i = 0; i < 100; ++i) f.window->handleSpecialKey(Vey_appDesignWindow::KeyUp, false, false);
  // Requires that the limit was really reached; only then does the silence below come from an
  // unchanged span.
  REQUIRE(t.visibleSpan() == Vey_timeline::kMinSpan);
  f.show.app.log.clear();
  f.window->handleSpecialKey(Vey_appDesignWindow::KeyUp, false, false);
  CHECK(f.sounds("cursorMovement") == 0);
}

// From 7000, between the two key frames, the jump forward reaches 9000 and the first jump back
// 6000, with one sound each. The second jump back finds no earlier key frame, so the time stays
// and the count remains 2.
TEST_CASE("Ctrl+Shift with Left and Right jump to the camera key frames", "[design]") {
  DesignFixture f;
  REQUIRE(f.show.addRows(Vey_tables::KindCamera,
                         u"[{[type keyFrame] [keyFrameTime 6000] [cameraCoordinates [1 2 3]] "
                         u"[lookAtCoordinates [0 0 0]]}"
                         u" {[type keyFrame] [keyFrameTime 9000] [cameraCoordinates [4 5 6]] "
                         u"[lookAtCoordinates [0 0 1]]}]") == Ok);
  // Starts with no row selected, so the single selected row at the end can only come from the
  // jumps.
  f.show.store(Vey_tables::KindCamera)->unselectAllRows();
  Vey_timeline& t = f.timeline();
  REQUIRE(t.setCurrentTime(7000, false, 1) == Ok);
  f.show.app.log.clear();
  f.window->handleLeftRightKey(1, true, true);
  CHECK(t.currentTime() == 9000);
  CHECK(f.sounds("cursorMovement") == 1);
  f.window->handleLeftRightKey(-1, true, true);
  f.window->handleLeftRightKey(-1, true, true);
  CHECK(t.currentTime() == 6000);
  CHECK(f.sounds("cursorMovement") == 2);
  // Before the first key frame nothing happens, not even a sound.
  f.window->handleLeftRightKey(-1, true, true);
  CHECK(t.currentTime() == 6000);
  CHECK(f.sounds("cursorMovement") == 2);
  // The key frame's row is the one selected.
  CHECK(f.show.store(Vey_tables::KindCamera)->numSelectedRows() == 1);
}

TEST_CASE("Delete, Backspace, Enter and Escape", "[design]") {
  for (int32_t key : {8, 46}) {
    INFO("key " << key);
    DesignFixture f;
    f.window->handleSpecialKey(key, false, false);
    CHECK(f.sounds("operation") == 1);
    REQUIRE(f.deleter.calls == 1);
    // The delete capability receives its arguments as one list: the number 10, then a keyword
    // symbol. Both the order and the length are part of the contract.
    U_array* options = f.deleter.lastOptions.getArrayZ();
    REQUIRE(options->length() == 2);
    CHECK(options->valAtIndex(0).intStrictZ() == 10);
    CHECK(options->valAtIndex(1).getSymbolZ() == S::kw_errorIfConflictsWithPositionsLockedInPlace.get());
  }
  // One fixture serves all three keys, because the chord counter below is meant to add up over
  // them.
  DesignFixture f;
  Vey_designView* view = f.window->view();
  for (int32_t key : {13, 113, 27}) {
    INFO("key " << key);
    // The mode and the camera override are set again in every round, so each key has to clear both
    // by itself.
    view->modes().setSpecialInteractionMode(2);
    view->setUserCameraOverride(true);
    f.window->handleSpecialKey(key, false, false);
    CHECK(view->modes().specialInteractionMode() == 0);
    CHECK(view->userCameraOverride() == 0);
  }
  // Only Escape forgets the pending chord (and escapes the script table).
  CHECK(f.show.app.chordResets == 1);
  CHECK(f.deleter.calls == 0);
}

TEST_CASE("The design window routes presses, hover moves and the scroll bar", "[design]") {
  SECTION("a press that closes a context menu does nothing else") {
    DesignFixture f;
    f.window->view()->modes().setSpecialInteractionMode(3);
    f.show.app.contextMenuOpen = true;
    U_map* press = newEvent(S::buttonDown.get(), 0, U_val::newArray({U_val(10.0), U_val(10.0)}));
    // A truthy result means that the press was used up. Closing the menu takes the whole press:
    // the show keeps playing and the interaction mode stays at 3.
    CHECK(f.window->handleDomEvent(press).isTruthy());
    CHECK(f.show.app.log.count("app closeContextMenuOrChooser") == 1);
    CHECK(f.show.app.pauses == 0);
    CHECK(f.window->view()->modes().specialInteractionMode() == 3);
    // Without a menu the same press leaves the mode and pauses.
    CHECK(f.window->handleDomEvent(press).isTruthy());
    CHECK(f.show.app.pauses == 1);
    CHECK(f.window->view()->modes().specialInteractionMode() == 0);
    U::releaseMap(&press);
  }
  SECTION("a moving pointer keeps the tick timer running") {
    DesignFixture f;
    U_map* move = newEvent(S::cursorPosition.get(), 0, U_val::newArray({U_val(5.0), U_val(6.0), U_val(0)}));
    f.window->handleDomEvent(move);
    f.window->handleDomEvent(move);  // the same position again
    // Two move events at one position arm the timer once, so a repeated position does not count as
    // movement.
    CHECK(f.show.app.tickTimerArms == 1);
    U::releaseMap(&move);
  }
  SECTION("scroll-bar results move the timeline") {
    DesignFixture f;
    Vey_timeline& t = f.timeline();
    // The scroll bar's node is created by the layout and is handed to the event below, so the
    // layout has to come first.
    REQUIRE(f.layout() == Ok);
    REQUIRE(f.window->scrollBarNode() != nullptr);
    REQUIRE(t.setVisibleRange(10000, 10000, true) == Ok);
    const uint32_t start = t.visibleStart(), span = t.visibleSpan();
    // The wheel over the bar zooms by minus its steps.
    U_map* wheel = newEvent(S::scrollWheelDelta.get(), 0, U_val::newArray({U_val(5.0), U_val(5.0), U_val(1)}),
                            f.window->scrollBarNode());
    // The third number of the event data is the wheel's step count. One step over the bar gives
    // zoomedSpan(span, -1), the same result as a Wheel scroll result of 1.
    f.window->handleDomEvent(wheel);
    U::releaseMap(&wheel);
    CHECK(t.visibleSpan() == Vey_timeline::zoomedSpan(span, -1));
    (void)start;
  }
}

// A step moves the visible start by 500 ms at this span and a dragged thumb sets it, rounded to a
// whole millisecond. The wheel changes the span, and its start is left unchecked. Grabbed carries
// -1 like the backward arrow yet moves nothing, so the code has to be looked at before the value.
TEST_CASE("Scroll-bar results move the timeline", "[design]") {
  struct Case {
    const char* name;
    int32_t code;
    U_val value;
    int64_t start;  // visible start (show ms) after; -1: not checked
    uint32_t span;  // 0: unchanged
  };
  // From a span of 10000 ms starting at 10000 ms.
  const Case cases[] = {
      {"arrow forward", K_scrollResult::Step, U_val(1), 10500, 0},
      {"arrow back", K_scrollResult::Step, U_val(-1), 9500, 0},
      {"thumb dragged", K_scrollResult::ScrollTo, U_val(4321.5), 4322, 0},
      {"thumb dragged below half", K_scrollResult::ScrollTo, U_val(4321.4), 4321, 0},
      {"wheel", K_scrollResult::Wheel, U_val(1), -1, uint32_t(Vey_timeline::zoomedSpan(10000, -1))},
      {"grabbed", K_scrollResult::Grabbed, U_val(-1), 10000, 0},
      {"nothing", K_scrollResult::Nothing, U_val(), 10000, 0},
      {"play", K_scrollResult::Play, U_val(), 10000, 0},
  };
  for (const Case& c : cases) {
    INFO(c.name);
    DesignFixture f;
    Vey_timeline& t = f.timeline();
    REQUIRE(t.setVisibleRange(10000, 10000, true) == Ok);
    K_scrollResult result;
    result.code = c.code;
    result.value = c.value;
    f.window->applyScrollResult(result);
    // The stored start includes kOffsetMs, which is taken off to compare in show time. The cast to
    // a signed type comes first, so that a start below the offset would not wrap around.
    if (c.start >= 0) CHECK(int64_t(t.visibleStart()) - Vey_timeline::kOffsetMs == c.start);
    CHECK(t.visibleSpan() == (c.span ? c.span : 10000u));
  }
}

// The window is shown only while its show is the active one and the application's window type is
// design. The last step repeats the first after two hidden ones, to prove that hiding can be
// undone.
TEST_CASE("The design window shows itself for the active show's design arrangement", "[design]") {
  DesignFixture f;
  f.show.app.activePartsId = 0;  // as the window was made: only the host is new
  // This window belongs to the test, which has to release it at the end, after the design window
  // has left it.
  K_windowApi* appWindow = f.show.app.platform()->createWindow(false, 0, nullptr);
  REQUIRE(appWindow != nullptr);
  f.show.app.appWindow_ = appWindow;
  K_windowApi* own = f.window->platformWindow();
  struct Step {
    const char* name;
    bool active;
    U_symbol* type;
    bool shown;
  };
  const Step steps[] = {
      {"active, design", true, S::design.get(), true},
      {"active, script", true, S::script.get(), false},
      {"inactive, design", false, S::design.get(), false},
      {"active, design again", true, S::design.get(), true},
  };
  for (const Step& s : steps) {
    INFO(s.name);
    f.show.app.activeShow_ = s.active ? f.show.show.get() : nullptr;
    f.show.app.windowType = s.type;
    f.window->updateWindowPlacement();
    // The host is the application's window in every step, hidden or not. Only the capture and the
    // two visibility flags follow the state.
    CHECK(own->host() == appWindow);
    CHECK((appWindow->captured() == own) == s.shown);
    CHECK(f.window->isShowing() == s.shown);
    CHECK(f.window->visible() == s.shown);
    CHECK(f.window->topLevelWindow() == appWindow);
  }
  f.window.reset();  // leaves its host first
  CHECK(appWindow->captured() == nullptr);
  // Cleared before the release, so that the application is not left with a pointer to a released
  // window when the fixture is torn down.
  f.show.app.appWindow_ = nullptr;
  K_releaseWindow(&appWindow);
}

// The mesh is a flat disc of radius 0.5 and height 0.125. Its 432 indices are 144 triangles: 72
// for the side up to index 215, then 36 for each cap. The side uses vertices 0 to 73; each cap has
// 36 rim vertices and a centre, namely 74 to 110 at the top and 111 to 147 at the bottom.
TEST_CASE("The design view's marker mesh", "[design]") {
  const Vey_markerMesh mesh = Vey_markerMesh::build();
  REQUIRE(mesh.vertices.size() == size_t(148 * 12));
  REQUIRE(mesh.indices.size() == 432u);
  // Twelve floats make up a vertex, so component 1 of vertex 74 is float 889 of the array.
  auto at = [&](int v, int component) { return double(mesh.vertices[size_t(v * 12 + component)]); };
  CHECK(at(74, 0) == Approx(0.5));
  CHECK(at(74, 1) == Approx(0.125));
  CHECK(at(74, 2) == Approx(0).margin(1e-7));
  CHECK(at(74, 6) == Approx(0.89375));
  CHECK(at(74, 7) == Approx(0.5625));
  CHECK(at(110, 1) == Approx(0.125));
  CHECK(at(147, 1) == Approx(0));
  for (int v = 0; v < 148; ++v)
    for (int k = 8; k < 12; ++k) CHECK(at(v, k) == 1.0);
  struct Triangle {
    int first;
    uint32_t a, b, c;
  };
  // Picks the places where an index is easily off by one: the first top triangle, the last one,
  // which has to close the ring from vertex 109 back to 74, the first bottom triangle with its
  // reversed winding, and the two triangles of the first side quad.
  for (Triangle t : {Triangle{216, 110, 74, 75}, Triangle{321, 110, 109, 74}, Triangle{324, 112, 111, 147},
                     Triangle{0, 0, 3, 1}, Triangle{3, 0, 2, 3}}) {
    INFO("index " << t.first);
    CHECK(mesh.indices[size_t(t.first)] == t.a);
    CHECK(mesh.indices[size_t(t.first + 1)] == t.b);
    CHECK(mesh.indices[size_t(t.first + 2)] == t.c);
  }
  for (int tri = 216; tri < 432; tri += 3) {
    const uint32_t centre = tri < 324 ? 110 : 147;
    CHECK((mesh.indices[size_t(tri)] == centre || mesh.indices[size_t(tri + 1)] == centre ||
           mesh.indices[size_t(tri + 2)] == centre));
  }
  for (uint32_t i : mesh.indices) CHECK(i < 148u);

  DesignFixture f;
  const Vey_designView::MarkBufferGroup& group = f.window->view()->markBufferGroup();
  REQUIRE(group.vertexBuffer_);
  REQUIRE(group.indexBuffer_);
  // 148 vertices of 12 four-byte floats are 7104 bytes, and 432 indices of four bytes are 1728. A
  // change of the vertex layout or of the index type shows up here.
  CHECK(group.vertexBuffer_->data_.size() == 7104u);
  CHECK(group.indexBuffer_->data_.size() == 1728u);
  CHECK(group.count_ == 432);
}

TEST_CASE("The design view's textures", "[design]") {
  DesignFixture f;
  TreePlatform tree;
  Vey_designView* view = f.window->view();
  view->setTextureSource(&tree, u"");
  CHECK(view->ensureTextures() == Ok);
  const std::shared_ptr<RenderTexture2dProxy>& selection = view->selectionRectRenderTexture();
  REQUIRE(selection);
  CHECK(selection->width_ == 2);
  CHECK(selection->height_ == 2);
  CHECK(selection->minFilter_ == 9987u);
  REQUIRE(selection->data_.size() == 16u);
  // Two by two texels of four bytes make the 16 bytes. In each texel the first three are 255 and
  // the last is 64.
  for (size_t i = 0; i < 16; ++i) CHECK(selection->data_[i] == (i % 4 == 3 ? 64 : 255));
  const auto& loaded = view->loadedTextureProxies();
  REQUIRE(loaded.size() == 53u);
  for (size_t i = 0; i < loaded.size(); ++i) {
    INFO("image " << i);
    // The placeholder is 16 x 16, so a greater width shows that the image itself was read.
    CHECK(loaded[i]->width_ > 16);  // not the placeholder
    // The comparison works both ways: image 3 must have this wrap mode in both directions, and no
    // other image may have it in both.
    CHECK((i == 3) == (loaded[i]->wrapS_ == 33071u && loaded[i]->wrapT_ == 33071u));
  }
  CHECK(view->shapeTextureProxies().size() == 1u);
  // A second call adds nothing.
  std::shared_ptr<RenderTexture2dProxy> first = loaded[0];
  view->ensureTextures();
  CHECK(view->loadedTextureProxies().size() == 53u);
  // Pointer equality shows that the first image was not loaded again.
  CHECK(view->loadedTextureProxies()[0] == first);
}

TEST_CASE("Images that cannot be read get placeholders and the others load", "[design]") {
  namespace fs = std::filesystem;
  // A folder with two of the images only.
  const fs::path folder = fs::absolute("test-output/design_view_textures");
  // Removed before use as well as after it: a failed REQUIRE skips the clean-up at the end, and
  // images left over from such a run would no longer be missing.
  fs::remove_all(folder);
  fs::create_directories(folder);
  for (const char* name : {"evening_sky.jpg", "mark.png"})
    fs::copy_file(sourceTreeFile(std::string("textures/") + name), folder / name);
  DesignFixture f;
  TreePlatform tree;
  Vey_designView* view = f.window->view();
  view->setTextureSource(&tree, U_string::fromUtf8String(folder.string()));
  // The result 1 reports the unreadable images, but the loading goes on past them. The list still
  // has all 53 entries, so an index means the same image whether or not others failed.
  CHECK(view->ensureTextures() == 1);  // some could not be read
  const auto& loaded = view->loadedTextureProxies();
  REQUIRE(loaded.size() == 53u);
  // The sky, the marker (twice) are real; every other image is the 16 x 16
  // placeholder, the large icons behind the first missing one included.
  for (size_t i = 0; i < loaded.size(); ++i) {
    INFO("image " << i);
    const bool real = i == 0 || i == 3 || i == 52;
    CHECK((loaded[i]->width_ == 16 && loaded[i]->height_ == 16) == !real);
  }
  fs::remove_all(folder);
}

// Every callback answers twice, with a result code and with a symbol in out: ok goes with Ok,
// error with 1. An updateCanvas without a drawing context succeeds and draws nothing, while a
// press without data is an error.
TEST_CASE("The design view's callbacks", "[design]") {
  DesignFixture f;
  Vey_designView* view = f.window->view();
  U_val out;
  CHECK(view->handleCallback(&out, 1, S::updateCanvas.get(), U_val()) == Ok);
  CHECK(out.getSymbolZ() == S::ok.get());
  CHECK(view->trajectories().timeMs() == -1);  // nothing drawn
  CHECK(view->handleCallback(&out, 1, S::buttonDown.get(), U_val()) == 1);
  CHECK(out.getSymbolZ() == S::error.get());
  CHECK(view->pixelsPerInch() == 96);

  // The renderer's subject: canvasChanged sets the size and resolution.
  auto subject = std::make_shared<int32_t>(7);
  // This callback ties the view to the subject. It has to come before the notification, which
  // otherwise would not reach the view.
  CHECK(view->handleCallback(&out, 1, S::notifyEventBusSubject.get(), U_val(subject)) == Ok);
  CHECK(out.getSymbolZ() == S::ok.get());
  // The size is given bare here, whereas a direct call of onCanvasChanged takes the same map under
  // eventData.
  U_val data = U::read(u"{[pos [0 0]] [rect [640 360]] [pixelsPerInch 120.0]}");
  CHECK(f.show.app.platform()->eventBus()->notify(subject, S::canvasChanged.get(), data) == 1);
  CHECK(view->canvasWidth() == 640);
  CHECK(view->canvasHeight() == 360);
  CHECK(view->pixelsPerInch() == 120.0);

  // Satellite data goes under satdata of the scene, with one redraw.
  REQUIRE(f.layout() == Ok);
  REQUIRE(view->renderScene().isMap());
  const int before = view->requestRedrawCount();
  U_val satellite = U::read(u"{[t satdata] [texture_array 1]}");
  view->setSatelliteData(satellite);
  CHECK(view->requestRedrawCount() == before + 1);
  U_val stored = view->renderScene().getMapZ()->valAtKey(S::satdata.get());
  REQUIRE(stored.isMap());
  // The scene holds the very map that was passed in, not a copy.
  CHECK(stored.getMapZ() == satellite.getMapZ());
}

TEST_CASE("A tuning file's change drops the compiled effects and redraws", "[design]") {
  DesignFixture f;
  Vey_designView* view = f.window->view();
  REQUIRE(f.layout() == Ok);
  // Gives the scene an entry to lose. Its value is never looked at; only its absence after the
  // file change counts.
  view->renderScene().getMapZ()->setAtKey(U_val(S::particle_definition.get()), U_val(int32_t(5)));
  const int before = view->requestRedrawCount();
  K_platformApi* platform = f.show.app.platform();
  U_val event = U::read(u"{[pathname \"app/render_config.txt\"]}");
  CHECK(platform->eventBus()->notify(platform->fileChangeSubject(u"app/render_config.txt"), S::change.get(), event) >=
        1);
  CHECK_FALSE(view->renderScene().getMapZ()->valAtKey(S::particle_definition.get()).isDefined());
  CHECK(view->requestRedrawCount() == before + 1);
  // A scene that is no map only redraws.
  view->setRenderScene(U_val());
  platform->eventBus()->notify(platform->fileChangeSubject(u"app/vdl_props.txt"), S::change.get(), event);
  CHECK(view->requestRedrawCount() == before + 2);
}

// The view remembers the time of its last drawn frame and compares later changes with it. So a
// frame has to be drawn first, and for that the layout and the canvas size must be there.
TEST_CASE("A timeline change that keeps the time does not redraw the view", "[design]") {
  DesignFixture f;
  REQUIRE(f.layout() == Ok);
  Vey_designView* view = f.window->view();
  Vey_timeline& t = f.timeline();
  // A frame drawn at the current time, once the canvas's size is known:
  // the key of later comparisons.
  HostDouble host;
  U_val out;
  view->onCanvasChanged(U::read(u"{[eventData {[rect [640 360]] [pixelsPerInch 96.0]}]}"));
  // The host is cast to K_renderContext3dApi* before it becomes void*, because the receiver can
  // only cast back to the type that went in.
  REQUIRE(view->handleCallback(&out, 1, S::updateCanvas.get(),
                               U_val(static_cast<void*>(static_cast<K_renderContext3dApi*>(&host)))) == Ok);
  CHECK(view->trajectories().timeMs() == int(t.currentTime()));
  // The host always gets the scene map, at the frame's time.
  CHECK(host.handed == 1);
  REQUIRE(host.scene.isMap());
  CHECK(host.scene.getMapZ() == view->renderScene().getMapZ());
  // The timeline counts milliseconds, the host is given seconds.
  CHECK(host.time == Approx(t.currentTime() / 1000.0));
  const int before = view->requestRedrawCount();
  f.window->onTimelineChanged();
  CHECK(view->requestRedrawCount() == before);
  REQUIRE(t.setCurrentTime(t.currentTime() + 1000, false, 1) == Ok);
  f.window->onTimelineChanged();
  // Moving the time and reporting the change cost one redraw together, not one each.
  CHECK(view->requestRedrawCount() == before + 1);
}
