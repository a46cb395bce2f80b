// The timeline's mouse input on the known show with real edit sessions:
// pointer scripts (presses, moves, releases, the wheel, drops) and what each
// leaves: the selection, the current time, the queued command, the context
// map, the sounds and the undo history.
#include <catch.hpp>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "../session/real_show_fixture.h"
#include "app/timeline/vey_timeline.h"
#include "app/timeline/vey_timeline_input.h"
#include "app/views/vey_view_images.h"
#include "k/pixmap/k_pixmap.h"
#include "k/platform/k_canvas_api.h"
#include "k/platform/k_platform_api.h"
#include "render/definitions/vey_parse_cache.h"
#include "test_support.h"
#include "u/array/u_array.h"
#include "u/text/u_reader.h"
#include "u/text/u_string.h"
#include "u/value/u_intern.h"
#include "u/value/u_symbols.h"

namespace {

// A canvas with pixels of its own; texts are measured 10 pixels a character.
class PlainCanvas : public K_canvasApi {
 public:
  // The canvas owns the one pixmap. The struct copies handed out by lockPixels share its pixels,
  // so they must not be freed by whoever locked it or used once the canvas is gone.
  ~PlainCanvas() override { K_pixmap::freePixmap(&pixels_); }
  int canvasSize(int32_t* w, int32_t* h) override {
    *w = 1000;
    *h = 200;
    return Ok;
  }
  int lockPixels(K_pixmap* out) override {
    // Allocated on the first lock and kept, so later renders draw over the same pixels. The size
    // has to match what canvasSize reports.
    if (!pixels_.pixels_) pixels_ = K_pixmap::newPixmap(1000, 200);
    *out = pixels_;
    return Ok;
  }
  int unlockPixels(K_pixmap*) override { return Ok; }
  int setTextColor(uint32_t) override { return Ok; }
  int selectFont(U_symbol*, U_symbol*, double) override { return Ok; }
  int drawText(double, double, const char16_t*) override { return Ok; }
  // Width depends on the character count alone, so layout does not vary with installed fonts: a
  // five-character text spans 0 to 50 with an advance of 50.
  int measureText(int32_t* first, int32_t* second, double* advance, const char16_t*, int32_t count) override {
    *first = 0;
    *second = 10 * count;
    *advance = 10.0 * count;
    return Ok;
  }
  int setClipRect(double, double, double, double) override { return Ok; }
  int clearClip() override { return Ok; }

 private:
  K_pixmap pixels_;
};

// Serves only as the folder lookup for the icon loader. The drag payload calls in the drop test go
// to the app's own platform instead.
class TreePlatform : public K_platformApi {
 public:
  TreePlatform() {
    std::string root = sourceTreeFile("");
    // sourceTreeFile("") may end in a slash; it is dropped so that the folder is held without one.
    if (!root.empty() && root.back() == '/') root.pop_back();
    folder_ = U_string::fromUtf8String(root);
  }
  // The pointer refers into folder_, so it is good only while this object lives.
  const char16_t* appDirectoryPath() override { return folder_.c_str(); }

 private:
  std::u16string folder_;
};

// The design window's services, recorded.
class RecordingHost : public Vey_timelineHost {
 public:
  void pausePlayback() override { ++pauses; }
  void clearDesignViewCameraOverride() override { ++cameraOverrideClears; }
  void addEventApi(const U_val& arguments) override { added.push_back(stringified(arguments)); }
  void holdTableRedraws(bool hold) override { holds.push_back(hold); }
  int pauses = 0;
  int cameraOverrideClears = 0;
  std::vector<std::string> added;
  std::vector<bool> holds;
};

// Part numbers written as texts become symbols ("75R" reads as no symbol).
U_val rowsNamingParts(const char16_t* text) {
  // The maps are changed in place through pointers into rows, so returning rows hands back the
  // edited list. If the text does not read as an array, list is null and the loop is skipped.
  U_val rows = U::read(text);
  U_array* list = rows.getArrayZ();
  for (uint32_t i = 0; list && i < list->length(); ++i) {
    U_map* row = list->mapAtIndexZ(i);
    U_val part = row ? row->valAtKey(S::partNumber.get()) : U_val();
    // A part number that is already a symbol gives null here and is left as it was.
    const char16_t* name = part.isSymbol() ? nullptr : part.getWcsPermissive();
    if (name) row->setAtKey(S::partNumber.get(), U_val(U::internSymbol(name)));
  }
  return rows;
}

// The image is 1000 x 200 pixels; the node 750 x 150 points at the origin.
constexpr double kPoints = 0.75;

// Builds a fresh timeline over the real show for each run of a test case and drives it in image
// pixels. At the default 30 s span one pixel is 30 ms, which is where the numbers in the tests
// come from: pixel 500 is 15000 ms. Script rows get sids 1 to 5 in order, while selections name
// rows from 0, so sid 2 is row 1.
struct InputFixture : RealShow {
  Vey_timeline timeline{&app, show.get(), nullptr};
  RecordingHost host;
  PlainCanvas canvas;
  TreePlatform tree;
  InputFixture() {
    // Adds rows whose part numbers must be symbols, then clears the selection, so that no freshly
    // added row counts as selected when a test begins.
    auto addNamed = [&](int kind, const char16_t* text) {
      U_val rows = rowsNamingParts(text);
      REQUIRE(session(kind)->addRows(rows.getArrayZ(), false) == Ok);
      store(kind)->unselectAllRows();
    };
    // Sids 1 to 5 lie at 1000, 2000, 3000, 3000 and 4000 ms. Sid 2 is the one most tests handle:
    // it is alone at its time, with neighbours 1000 ms, or about 33 pixels, to either side.
    addNamed(Vey_tables::KindScript,
             u"[{[actionTime 1000] [position P1] [partNumber \"75R\"]} {[actionTime 2000] [position P2] "
             u"[partNumber \"75R\"]} {[actionTime 3000] [position P3] [partNumber \"100G\"]} {[actionTime 3000] "
             u"[position P1] [partNumber \"75R\"]} {[actionTime 4000] [position P1] [partNumber \"75R\"]}]");
    // The 30000 ms duration gives the 30 ms pixel. At 1000 frames a second a frame is 1 ms, so
    // frame snapping leaves whole-millisecond results as they are.
    add(Vey_tables::KindPerShowSettings,
        u"[{[settingName durationMs] [settingValue 30000]} {[settingName timelineSnapToFps] [settingValue 1000]}]");
    add(Vey_tables::KindPositions,
        u"[{[position P1] [coordinates [0 0 0]] [size 3]} {[position P2] [coordinates [20 0 0]] [size 3]}"
        u" {[position P3] [coordinates [40 0 0]] [size 3]}]");
    addNamed(Vey_tables::KindParts,
             u"[{[partNumber \"75R\"] [description \"75mm red peony\"] [partType shell] [size 75000]}"
             u" {[partNumber \"100G\"] [description \"100mm green peony\"] [partType shell] [size 100000]}]");
    for (int kind = 1; kind <= Vey_tables::kNumKinds; ++kind) store(kind)->unselectAllRows();
    timeline.setHost(&host);
    // Stands in for real parsing: a defined description yields the same 2.0 duration whatever it
    // says, and an undefined one yields nothing.
    timeline.setParseCache(std::make_shared<Vey_parseCache>([](const U_val& description, const U_val&) {
      if (!description.isDefined()) return U_val();
      return U::read(u"{[piece_info {[timelineDuration 2.0]}]}");
    }));
    timeline.iconLoader().clear();
    timeline.iconLoader().init();
    Vey_viewImages::setUpLoader(&timeline.iconLoader(), &tree, Vey_viewImages::timelineIcons());
    // Hit tests and button positions depend on a drawn timeline, so one render comes before any
    // pointer event. The log is emptied afterwards, so the tests count only what their own input
    // caused.
    render();
    app.log.clear();
  }
  void render() {
    // The canvas travels as a raw pointer inside the value, so it must outlive the callback; as a
    // member of the fixture it does.
    U_val out;
    REQUIRE(timeline.handleCallback(&out, 0, S::updateCanvas.get(), U_val(static_cast<void*>(&canvas))) == Ok);
  }
  // A pointer event at image pixels (x, y).
  U_val send(U_symbol* type, double x, double y, uint32_t modifiers = 0, int notches = 0) {
    // The input handler takes points, with the node's size beside them: pixel 500 of 1000 becomes
    // 375 of 750. This calls the handler directly, without going through handleDomEvent.
    Vey_timelineInput::Pointer p;
    p.at = {x * kPoints, y * kPoints};
    p.size = {1000 * kPoints, 200 * kPoints};
    return timeline.input().handlePointer(type, modifiers, p, notches);
  }
  void press(double x, double y, uint32_t modifiers = 0) { send(S::buttonDown.get(), x, y, modifiers); }
  void move(double x, double y, uint32_t modifiers = 0) { send(S::cursorPosition.get(), x, y, modifiers); }
  // Releases carry no modifiers, even after a Shift or Control press. Tests of such drags
  // therefore also show that the gesture was settled before the button went up.
  void releaseAt(double x, double y) { send(S::buttonStateUp.get(), x, y); }
  // Where the event of the sid is drawn (its mark's pixel).
  glm::dvec2 pointOfEvent(int sid) {
    // Marks are searched for in the single pixel column of the event's time, so only y has to be
    // found.
    const int x = int(xOfTime(actionTimeOf(sid)));
    // The first row from the top that hits the sid wins. The result is the mark's upper edge in
    // that column, in image pixels, ready to be passed to press.
    for (int y = 36; y < 164; ++y) {
      int hit = -1, time = 0, chainRef = 0;
      U_symbol *position = nullptr, *group = nullptr;
      U_val description;
      timeline.hitTestEvents(&hit, &position, &time, &description, &group, &chainRef, {x * kPoints, y * kPoints},
                             {0, 0}, {1000 * kPoints, 200 * kPoints});
      if (hit == sid) return {x, y};
    }
    // FAIL throws, so the return after it is not reached; it only satisfies the compiler.
    FAIL("no mark of sid " << sid);
    return {0, 0};
  }
  // Row indices from 0, separated by spaces and empty for no selection: sids 1 and 2 read as "0
  // 1".
  std::string selection() { return selected(Vey_tables::KindScript); }
  std::vector<std::string> sounds() {
    std::vector<std::string> out;
    // withPrefix gives whole log lines, and 16 is the length of "app playUiSound ". The two must
    // change together.
    for (const std::string& line : app.log.withPrefix("app playUiSound ")) out.push_back(line.substr(16));
    return out;
  }
  std::vector<std::string> queued() {
    std::vector<std::string> out;
    // 19 is the length of "app enqueueCommand ", so what remains is the command's text.
    for (const std::string& line : app.log.withPrefix("app enqueueCommand ")) out.push_back(line.substr(19));
    return out;
  }
  int32_t actionTimeOf(int sid) {
    // Gives -1 for a sid without a row, which no expected time in these tests equals.
    U_val row = store(Vey_tables::KindScript)->rowWithSid(sid);
    return row.isMap() ? row.getMapZ()->valAtKey(S::actionTime.get()).getIntZ() : -1;
  }
  double xOfTime(int64_t t) { return double(timeline.pixelOfTime(t, 1000)); }
};

// Matches one whole line anywhere in the list, so other sounds may have played too. Tests that
// allow no other sound compare the full list instead.
bool contains(const std::vector<std::string>& lines, const std::string& line) {
  for (const std::string& l : lines)
    if (l == line) return true;
  return false;
}

}  // namespace

// Catch runs the body again for each section, so each one starts from a new fixture and nothing
// one section selects or moves reaches the next.
TEST_CASE("timeline input: presses and clicks", "[timeline][input]") {
  InputFixture f;
  Vey_timeline& t = f.timeline;
  const glm::dvec2 two = f.pointOfEvent(2);

  SECTION("a left press while a context menu is open only closes it") {
    f.app.contextMenuOpen = true;
    // Sent through handleDomEvent as a flat list of keys and values, since this check concerns the
    // event's whole way in. The press aims at sid 2, so the empty selection afterwards shows that
    // it was not also taken as a click.
    U_val event = U_val::newMap({U_val(S::eventType.get()), U_val(S::buttonDown.get()), U_val(S::modifiers.get()),
                                 U_val(0), U_val(S::eventData.get()), U_val::newArray({U_val(two.x), U_val(two.y)})});
    CHECK_FALSE(t.handleDomEvent(event.getMapZ()).isDefined());
    CHECK(f.app.log.count("app closeContextMenuOrChooser") == 1);
    CHECK(f.selection() == "");
    CHECK(t.interactionMode() == Vey_timeline::DragNone);
  }
  SECTION("a click on the background moves the time there and clears the selection") {
    f.select(Vey_tables::KindScript, {0});
    f.press(500, 120);
    CHECK(t.interactionMode() == Vey_timeline::DragPan);
    CHECK(f.host.pauses == 1);
    // Three pixels of movement still count as a click. The time follows the last position, not the
    // press: 503 pixels is 15090 ms.
    f.move(503, 120);
    f.releaseAt(503, 120);
    CHECK(t.interactionMode() == Vey_timeline::DragNone);
    CHECK(t.currentTime() == uint32_t(t.timeOfPixel(503 * kPoints, 1000 * kPoints)));
    CHECK(f.selection() == "");
  }
  SECTION("a drag on the background pans, the current time moving with the view") {
    // The distance of the current time from the view's left edge. visibleStart is unsigned and
    // counts from kOffsetMs, which stands for show time 0, so both sides are widened to signed
    // before subtracting; the view is about to start before the show.
    const int64_t before = int64_t(t.currentTime()) - (int64_t(t.visibleStart()) - Vey_timeline::kOffsetMs);
    f.press(500, 120);
    f.move(550, 120);
    f.move(600, 120);
    f.releaseAt(600, 120);
    CHECK(t.visibleStart() == Vey_timeline::kOffsetMs - 3000);  // 100 pixels of 30 ms
    CHECK(int64_t(t.currentTime()) - (int64_t(t.visibleStart()) - Vey_timeline::kOffsetMs) == before);
    // The time began 5000 ms into the view and the view moved back 3000 ms, leaving 5000 - 3000 =
    // 2000.
    CHECK(t.currentTime() == 2000);
  }
  SECTION("a Shift press in the bottom strip keeps the selection; without Shift it is cleared") {
    f.select(Vey_tables::KindScript, {0});
    // Modifier 1 is Shift and 2 is Control throughout these tests.
    f.press(500, 190, 1);
    CHECK(t.interactionMode() == Vey_timeline::DragRange);
    CHECK(f.selection() == "0");
    f.releaseAt(500, 190);
    // The release above ended a click on the strip, which clears the selection, so the row is
    // selected again before the press without Shift.
    f.select(Vey_tables::KindScript, {0});
    f.press(700, 190, 0);  // clear of the current time's grip, now at 500
    CHECK(t.interactionMode() == Vey_timeline::DragRange);
    CHECK(f.selection() == "");
    f.releaseAt(700, 190);
  }
  SECTION("a click on the range strip unselects the script rows and moves the time to the pointer") {
    f.select(Vey_tables::KindScript, {0, 1});
    // Shift keeps the two rows through the press, and it is the release that unselects them. Four
    // pixels are still a click, so no range is left and the time goes to 404 pixels, or 12120 ms.
    f.press(400, 190, 1);
    f.move(404, 190, 1);
    f.releaseAt(404, 190);
    CHECK(f.selection() == "");
    CHECK(t.currentTime() == uint32_t(t.timeOfPixel(404 * kPoints, 1000 * kPoints)));
    CHECK(t.rangeStart() == 0);
    CHECK(t.rangeEnd() == 0);
  }
  SECTION("a Shift drag across marks selects the events in the range") {
    const glm::dvec2 one = f.pointOfEvent(1);
    // The drag starts about 10 pixels left of sid 1 and ends 10 pixels right of sid 2, near 2300
    // ms. That takes in 1000 and 2000 ms but stops short of the two events at 3000.
    f.press(one.x - 10, 120, 1);
    f.move(one.x + 5, 120, 1);
    f.move(two.x + 10, 120, 1);
    // Checked with the button still down: the selection follows the range during the drag and the
    // release leaves it alone.
    CHECK(f.selection() == "0 1");
    f.releaseAt(two.x + 10, 120);
    CHECK(f.selection() == "0 1");
  }
  SECTION("a press on an event selects it alone and plays mouseDown; Shift toggles it") {
    // Another row is selected first, so that "1" proves the press replaced the selection and did
    // not add to it.
    f.select(Vey_tables::KindScript, {4});
    f.press(two.x, two.y);
    CHECK(f.selection() == "1");
    CHECK(t.interactionMode() == Vey_timeline::DragEvents);
    f.releaseAt(two.x, two.y);
    // The list is compared whole and after the release, so a click on an event that was not
    // selected beforehand plays nothing beyond mouseDown.
    CHECK(f.sounds() == std::vector<std::string>{"mouseDown"});
    f.app.log.clear();
    f.press(two.x, two.y, 1);
    CHECK(f.selection() == "");
    CHECK(f.sounds() == std::vector<std::string>{"altMouseDown"});
    f.releaseAt(two.x, two.y);
  }
}

TEST_CASE("timeline input: context maps of the right press", "[timeline][input]") {
  InputFixture f;
  const glm::dvec2 two = f.pointOfEvent(2);
  struct Case {
    const char* what;
    double x, y;
    std::string context;
  };
  for (const Case& c : {Case{"background", 500, 120, "{[contextType timeline] [timeMs 15000]}"},
                        Case{"sid 2", two.x, two.y, "{[contextType event] [sid 2]}"}}) {
    INFO(c.what);
    f.app.log.clear();
    f.app.contextMenuOpen = false;
    f.send(S::rightButtonDown.get(), c.x, c.y);
    const std::vector<std::string> menus = f.app.log.withPrefix("app openContextMenu ");
    REQUIRE(menus.size() == 1);
    // rfind from position 0 works as a starts-with test, leaving the arguments after the context
    // unchecked.
    CHECK(menus[0].rfind("app openContextMenu " + c.context + " ", 0) == 0);
  }
  // Before the show start the time is never below 0.
  f.timeline.setVisibleStart(Vey_timeline::kOffsetMs - 10000, false, 0, 0, true, true);
  f.app.log.clear();
  f.app.contextMenuOpen = false;
  // Pixel 10 lies at -10000 + 10 * 30 = -9700 ms, which the menu must report as 0.
  f.send(S::rightButtonDown.get(), 10, 120);
  const std::vector<std::string> menus = f.app.log.withPrefix("app openContextMenu ");
  REQUIRE(menus.size() == 1);
  CHECK(menus[0].rfind("app openContextMenu {[contextType timeline] [timeMs 0]} ", 0) == 0);
}

TEST_CASE("timeline input: the wheel", "[timeline][input]") {
  InputFixture f;
  Vey_timeline& t = f.timeline;
  SECTION("a notch up over the hour before the show brings its start under the pointer, then zooms in") {
    t.setVisibleStart(Vey_timeline::kOffsetMs - 10000, false, 0, 0, true, true);
    f.send(S::scrollWheelDelta.get(), 100, 120, 0, 1);
    // One notch divides the span by 1.1: 30000 / 1.1 = 27272.7, with the fraction dropped.
    CHECK(t.visibleSpan() == 27272);
    CHECK(t.currentTime() == 0);
    // The pointer was at pixel 100, which showed -7000 ms before the notch. One pixel of slack
    // allows for rounding in the new span.
    CHECK(std::abs(f.xOfTime(0) - 100) <= 1);
  }
  SECTION("a notch down zooms out") {
    t.setVisibleSpan(10000, Vey_timeline::kOffsetMs, false, false);
    f.send(S::scrollWheelDelta.get(), 100, 120, 0, -1);
    // The same factor the other way: 10000 * 1.1 = 11000.
    CHECK(t.visibleSpan() == 11000);
  }
  SECTION("Control steps the time by units and the view start by as much, the notches after the pointer") {
    const uint32_t start = t.visibleStart(), time = t.currentTime();
    U_val event =
        U_val::newMap({U_val(S::eventType.get()), U_val(S::scrollWheelDelta.get()), U_val(S::modifiers.get()), U_val(2),
                       U_val(S::eventData.get()), U_val::newArray({U_val(10), U_val(10), U_val(1), U_val(120)})});
    // No node to measure: the Control wheel still acts.
    CHECK(t.handleDomEvent(event.getMapZ()).isTruthy());
    CHECK(t.currentTime() == time + 250);  // the tick unit of a 30 s span
    CHECK(t.visibleStart() == start + 250);
  }
}

TEST_CASE("timeline input: parts dropped from a parts list", "[timeline][input]") {
  InputFixture f;
  const glm::dvec2 two = f.pointOfEvent(2);
  K_platformApi* platform = f.app.platform();
  // The description is bracketed as a command is. The expected commands carry the part inside
  // quote, so it arrives as data and is not evaluated.
  const U_val part = U::read(u"{[partNumber X9] [description [injected]]}");
  struct Case {
    const char* what;
    double x, y;
    std::string command;  // empty: nothing queued
    std::string selection;
    std::string sound;
  };
  for (const Case& c :
       {Case{"on sid 2", two.x, two.y, "[replacePart [quote {[partNumber X9] [description [injected]]}]]", "1",
             "operation"},
        Case{"on empty timeline", 500, 120,
             "[addEvent [quote {[partNumber X9] [description [injected]]}] :timeMs 15000]", "", "operation"},
        Case{"outside the node", -20, 120, "", "", "cancel"}}) {
    INFO(c.what);
    // The first case leaves the replaced event's row selected, and the next one expects no
    // selection, so each case starts clean.
    f.store(Vey_tables::KindScript)->unselectAllRows();
    f.app.log.clear();
    REQUIRE(platform->setDragPayload(S::corvelPart.get(), part) == Ok);
    // While it is dragged over an event the cursor says it can drop.
    if (c.sound == "operation" && c.selection == "1") {
      f.move(two.x, two.y);
      Vey_hoverResult r;
      f.timeline.hover(&r);
      CHECK(r.cursorCode == 17);
    }
    // The release alone is the drop. No press comes before it, because the drag began in another
    // view and is known here only through the payload.
    f.releaseAt(c.x, c.y);
    const std::vector<std::string> commands = f.queued();
    if (c.command.empty()) CHECK(commands.empty());
    else CHECK(commands == std::vector<std::string>{c.command});
    CHECK(f.selection() == c.selection);
    CHECK(contains(f.sounds(), c.sound));
    // The payload must be gone and the cursor nudged once in each case, including the cancelled
    // drop outside the node; otherwise a later release could drop the same part again.
    U_symbol* type = nullptr;
    U_val data;
    CHECK(platform->dragPayload(&type, &data) == 1);  // cleared
    CHECK(f.app.log.count("app nudgeCursor") == 1);
  }
}

TEST_CASE("timeline input: the toolbar buttons", "[timeline][input]") {
  InputFixture f;
  Vey_timeline& t = f.timeline;
  auto click = [&](int index) {
    // Button positions are set by drawing, hence the check on placed. They are in image pixels,
    // and the buttons are treated as square, so half the width serves for y as well.
    const Vey_timelineButton& b = t.buttons()[size_t(index)];
    REQUIRE(b.placed);
    const double x = b.x + b.width / 2, y = b.y + b.width / 2;
    f.press(x, y);
    f.move(x, y);
    f.releaseAt(x, y);
  };
  SECTION("insert adds an event ignoring positions") {
    click(Vey_timeline::ButtonInsert);
    CHECK(f.host.added == std::vector<std::string>{"[1 :ignorePositions]"});
    CHECK(contains(f.sounds(), "operation"));
  }
  SECTION("the tabs step to the previous and next moment") {
    t.setCurrentTime(2500, false, 1);
    click(Vey_timeline::ButtonTabRight);
    CHECK(t.currentTime() == 3000);
    // The first click left the time at 3000. Going back to 2500 puts it between moments again, so
    // the left tab has to find 2000.
    t.setCurrentTime(2500, false, 1);
    click(Vey_timeline::ButtonTabLeft);
    CHECK(t.currentTime() == 2000);
  }
  SECTION("plus and minus zoom by six steps") {
    click(Vey_timeline::ButtonPlus);
    // Negative steps zoom in. The expected span comes from the timeline's own zoomedSpan, so this
    // pins the number and direction of steps; the wheel tests pin the factor.
    CHECK(t.visibleSpan() == uint32_t(Vey_timeline::zoomedSpan(30000, -6)));
  }
  SECTION("the close button without an edit group to leave is not armed") {
    REQUIRE(t.buttons()[Vey_timeline::ButtonClose].disabled);
    click(Vey_timeline::ButtonClose);
    CHECK_FALSE(t.buttons()[Vey_timeline::ButtonClose].armed);
    CHECK_FALSE(contains(f.sounds(), "hoverOn"));
    CHECK(t.interactionMode() == Vey_timeline::DragNone);
  }
  SECTION("the close button leaves the edit group") {
    f.session(Vey_tables::KindScript)->tableEditor().setTablePhrase(u"// editgroup( a )", false);
    // The windows redraw on a new phrase.
    t.requestRedraw();
    // The button's disabled flag is brought up to date by drawing, so a new phrase shows in it
    // only after the redraw and render. The same pair is needed again after leaving the group.
    f.render();
    REQUIRE_FALSE(t.buttons()[Vey_timeline::ButtonClose].disabled);
    click(Vey_timeline::ButtonClose);
    CHECK(contains(f.sounds(), "collapse"));
    CHECK(std::u16string(f.session(Vey_tables::KindScript)->tableEditor().tablePhraseText()).find(u"editgroup") ==
          std::u16string::npos);
    t.requestRedraw();
    f.render();
    CHECK(t.buttons()[Vey_timeline::ButtonClose].disabled);
  }
  SECTION("a press that leaves the button before the release does nothing") {
    const Vey_timelineButton& b = t.buttons()[Vey_timeline::ButtonInsert];
    f.press(b.x + b.width / 2, b.y + b.width / 2);
    // Leaving the button before the release cancels the click, so nothing reaches the host.
    f.move(500, 120);
    f.releaseAt(500, 120);
    CHECK(f.host.added.empty());
  }
}

TEST_CASE("timeline input: event drags are one undo step each", "[timeline][input]") {
  InputFixture f;
  Vey_timeline& t = f.timeline;
  const glm::dvec2 two = f.pointOfEvent(2);
  // Pixels per millisecond at the default span: 500 ms is about 16.7 pixels.
  const double perMs = 1000.0 / 30000;
  // Presses on sid 2 and moves in equal parts so that the last move lies exactly at toMs. It does
  // not release, so a test can look at the state in mid-drag and must end the drag itself.
  auto dragTwo = [&](double toMs, uint32_t modifiers, int moves) {
    f.press(two.x, two.y, modifiers);
    for (int i = 1; i <= moves; ++i) f.move(two.x + (toMs - 2000) * perMs * i / moves, two.y, modifiers);
  };
  // Building the fixture may leave undo steps of its own, so the tests compare with this count and
  // not with zero.
  const int steps = f.undoSteps();

  SECTION("sid 2 by +500 ms over twenty moves, and one undo") {
    dragTwo(2500, 0, 20);
    f.releaseAt(two.x + 500 * perMs, two.y);
    CHECK(f.actionTimeOf(2) == 2500);
    CHECK(f.undoSteps() == steps + 1);
    // Table redraws are held from the start of the drag and let go by its end. A drag that left
    // the last entry true would leave the tables frozen.
    CHECK(f.host.holds.front() == true);
    CHECK(f.host.holds.back() == false);
    REQUIRE(f.undo() == Ok);
    CHECK(f.actionTimeOf(2) == 2000);
  }
  SECTION("a Control drag copies and moves in one step, the copies in their sources' rows") {
    const int row = t.rowOfSid().at(2);
    dragTwo(2500, 2, 20);
    CHECK(f.count(Vey_tables::KindScript) == 6);
    int copy = -1;
    for (const auto& [sid, r] : t.rowOfSid()) {
      // The fixture's own rows have sids 1 to 5, so anything above is a copy made by this drag.
      // Its row is checked before the release, while the drag is still running.
      if (sid <= 5) continue;
      copy = sid;
      CHECK(r == row);
    }
    REQUIRE(copy > 0);
    f.releaseAt(two.x + 500 * perMs, two.y);
    // The source stays at 2000 and the copy takes the movement. One undo takes back both the
    // copying and the move, returning the count from 6 to 5.
    CHECK(f.actionTimeOf(2) == 2000);
    CHECK(f.actionTimeOf(copy) == 2500);
    CHECK(f.undoSteps() == steps + 1);
    REQUIRE(f.undo() == Ok);
    CHECK(f.count(Vey_tables::KindScript) == 5);
  }
  SECTION("dropping within 6 pixels of 3000 ms lands on it, unless snapping is off") {
    // 2900 is 100 ms short of the events at 3000, about 3.3 pixels and so inside the 6 pixel
    // reach, which is 180 ms at this span.
    dragTwo(2900, 0, 10);
    f.releaseAt(two.x + 900 * perMs, two.y);
    CHECK(f.actionTimeOf(2) == 3000);
    CHECK(contains(f.sounds(), "softHoverOn"));
    // The undo puts sid 2 back at 2000, so the point found at the start is on its mark again for
    // the second drag.
    REQUIRE(f.undo() == Ok);
    f.add(Vey_tables::KindPerShowSettings, u"[{[settingName disableSnapCuesAndEvents] [settingValue true]}]");
    dragTwo(2900, 0, 10);
    f.releaseAt(two.x + 900 * perMs, two.y);
    // Without snapping the drop stays where the pointer was, give or take one pixel of 30 ms.
    CHECK(std::abs(f.actionTimeOf(2) - 2900) <= 30);
    CHECK(f.actionTimeOf(2) != 3000);
  }
  SECTION("a part-less row where the moved event lands goes, in the same undo step") {
    // The part-less row sits at P2 and 2500 ms, the very position and time at which sid 2 lands.
    f.add(Vey_tables::KindScript, u"[{[actionTime 2500] [position P2]}]");
    f.store(Vey_tables::KindScript)->unselectAllRows();
    f.render();
    // A new baseline, since adding the row may itself have made an undo step.
    const int withEmpty = f.undoSteps();
    dragTwo(2500, 0, 20);
    f.releaseAt(two.x + 500 * perMs, two.y);
    CHECK(f.actionTimeOf(2) == 2500);
    CHECK(f.count(Vey_tables::KindScript) == 5);
    CHECK(contains(f.sounds(), "softKerchunk"));
    CHECK(f.undoSteps() == withEmpty + 1);
    REQUIRE(f.undo() == Ok);
    // One undo brings back the removed row and the old time together. If the removal were a step
    // of its own, only one of these two checks would hold.
    CHECK(f.count(Vey_tables::KindScript) == 6);
    CHECK(f.actionTimeOf(2) == 2000);
  }
  SECTION("an undo made by a script during the drag ends the drag at the next move") {
    dragTwo(2300, 0, 5);
    CHECK(t.interactionMode() == Vey_timeline::DragEvents);
    REQUIRE(f.undo() == Ok);  // the drag's own step, from outside
    // Were the drag still live, this move would put sid 2 at 2400. Instead it notices that its
    // undo step is gone and ends, and the release after it changes nothing.
    f.move(two.x + 400 * perMs, two.y);
    CHECK(t.interactionMode() == Vey_timeline::DragNone);
    f.releaseAt(two.x + 400 * perMs, two.y);
    CHECK(f.actionTimeOf(2) == 2000);
  }
  SECTION("a click on a selected event moves the current time to it") {
    // Selected before the press, unlike in the plain click test; that is what turns the click into
    // a jump of the current time. No row changes, so no undo step may appear.
    f.select(Vey_tables::KindScript, {1});
    f.press(two.x, two.y);
    f.releaseAt(two.x, two.y);
    CHECK(t.currentTime() == 2000);
    CHECK(contains(f.sounds(), "cursorMovement"));
    CHECK(f.undoSteps() == steps);
  }
}

TEST_CASE("timeline input: scrubbing past the left edge", "[timeline][input]") {
  for (uint32_t modifiers : {0u, 1u}) {
    InputFixture f;
    Vey_timeline& t = f.timeline;
    INFO("modifiers " << modifiers);
    // The view covers 15000 to 25000 ms with the time in the middle. That leaves 15000 ms of show
    // to the left, plenty for the five moves of at most 600 ms, so the steps are not cut short at
    // 0.
    t.setVisibleSpan(10000, Vey_timeline::kOffsetMs + 15000, false, false);
    t.setCurrentTime(20000, false, 1);
    REQUIRE(t.visibleStart() == Vey_timeline::kOffsetMs + 15000);
    f.render();
    const double grip = f.xOfTime(20000);
    f.press(grip, 5);
    REQUIRE(t.interactionMode() == Vey_timeline::DragCursor);
    // This first move carries the time from the grip to the edge, a jump of another size, so it is
    // not recorded. Only the repeats at the same spot are compared.
    f.move(-10, 5, modifiers);
    std::vector<int64_t> times;
    for (int i = 0; i < 4; ++i) {
      f.move(-10, 5, modifiers);
      times.push_back(t.currentTime());
    }
    // For the 10000 ms span that is 200 ms a move, or 600 with Shift. Shift is held only during
    // the moves, not at the press.
    const int64_t step = modifiers ? 600 : 200;  // 2 % of the span, three times with Shift
    for (size_t i = 1; i < times.size(); ++i) CHECK(times[i - 1] - times[i] == step);
    f.releaseAt(-10, 5);
    CHECK(t.interactionMode() == Vey_timeline::DragNone);
  }
}

TEST_CASE("timeline input: song and camera-key drags are one undo step each", "[timeline][input]") {
  InputFixture f;
  Vey_timeline& t = f.timeline;
  std::vector<uint8_t> waveform(6000, 100);
  // The audio is 6000 ms long, the same as the row's cropEnd, so the crop's end has no room to
  // move outwards.
  REQUIRE(f.show->addSongAsset(u"tune.bin", 6000, waveform.data(), uint32_t(waveform.size())) == Ok);
  // The song row refers to Tune; this ties that name to the stored asset.
  f.show->setSongArchivalName(U::internSymbol(u"Tune"), U::internSymbol(u"tune.bin"));
  f.add(Vey_tables::KindSongs,
        u"[{[songRef 1] [songName Tune] [startTime 6000] [cropStart 0] [cropEnd 6000] [fadeInDuration 1000]"
        u" [fadeOutDuration 1000]}]");
  f.add(Vey_tables::KindPerShowSettings, u"[{[settingName songsLockedInPlace] [settingValue false]}]");
  // The key at 15000 ms stands at pixel 500, so in this test a press at (500, 120) meets the key
  // and not the background.
  f.add(Vey_tables::KindCamera,
        u"[{[type keyFrame] [keyFrameTime 15000] [cameraCoordinates [1 2 3]] [lookAtCoordinates [0 0 0]]}]");
  for (int kind = 1; kind <= Vey_tables::kNumKinds; ++kind) f.store(kind)->unselectAllRows();
  f.render();
  const double perMs = 1000.0 / 30000;
  // Reads one field of a table that must hold exactly one row, as the songs and camera tables do
  // here; it would fail on the script table.
  auto valueOf = [&](int kind, const char* key) {
    U_array* rows = f.store(kind)->rows();
    REQUIRE(rows);
    REQUIRE(rows->length() == 1);
    return rows->mapAtIndexZ(0)->valAtKey(U::internSymbolFromChars(key)).getIntZ();
  };
  // A whole drag including the release, in contrast to dragTwo above.
  auto drag = [&](double x, double y, double byMs, int moves) {
    f.press(x, y);
    for (int i = 1; i <= moves; ++i) f.move(x + byMs * perMs * i / moves, y);
    f.releaseAt(x + byMs * perMs, y);
  };
  const int steps = f.undoSteps();

  SECTION("a song's start") {
    // 8000 ms is inside the song and between the two fades, away from the handles, so the press
    // takes hold of the song itself.
    drag(f.xOfTime(8000), 12, 1000, 10);
    CHECK(valueOf(Vey_tables::KindSongs, "startTime") == 7000);
    CHECK(f.undoSteps() == steps + 1);
    REQUIRE(f.undo() == Ok);
    CHECK(valueOf(Vey_tables::KindSongs, "startTime") == 6000);
  }
  SECTION("a song's crop and fade handles") {
    // The song plays from 6000 to 12000 ms, faded in up to 7000 and out
    // from 11000; on the song strip the crop handles lie at its ends, the
    // fade handles 9 to 18 pixels inside the fades' inner ends.
    struct Case {
      const char* name;
      double fromMs;
      int xNudge;
      double byMs;
      const char* key;
      int32_t expected;
      const char* otherKey;
      int32_t otherExpected;
    };
    // Each drag adds its milliseconds to the value at the start: the crop's end goes 6000 - 1200 =
    // 4800, and the fade-out grows to 1300 when pulled 300 to the left. Two rows run past a limit:
    // 6000 + 1200 is held at 6000, and 1000 - 1500 at 0. The other key shows whether the start
    // time or opposite fade moved.
    const Case cases[] = {
        {"the crop's start moves the start time with it", 6000, 0, 600, "cropStart", 600, "startTime", 6600},
        {"the crop's end", 12000, 0, -1200, "cropEnd", 4800, "startTime", 6000},
        {"the crop's end stops at the audio's end", 12000, 0, 1200, "cropEnd", 6000, "startTime", 6000},
        {"the fade-in", 7000, 12, 300, "fadeInDuration", 1300, "fadeOutDuration", 1000},
        {"the fade-in stops at nothing", 7000, 12, -1500, "fadeInDuration", 0, "fadeOutDuration", 1000},
        {"the fade-out", 11000, -12, -300, "fadeOutDuration", 1300, "fadeInDuration", 1000},
    };
    // Each drag is undone before the next, which starts from the same song.
    for (const Case& c : cases) {
      INFO(c.name);
      const int32_t before = valueOf(Vey_tables::KindSongs, c.key);
      drag(f.xOfTime(int64_t(c.fromMs)) + c.xNudge, 12, c.byMs, 10);
      CHECK(valueOf(Vey_tables::KindSongs, c.key) == c.expected);
      CHECK(valueOf(Vey_tables::KindSongs, c.otherKey) == c.otherExpected);
      CHECK(t.interactionMode() == Vey_timeline::DragNone);
      // This holds even for the crop's end dragged past the audio, whose final value is the one it
      // started with.
      CHECK(f.undoSteps() == steps + 1);
      REQUIRE(f.undo() == Ok);
      CHECK(valueOf(Vey_tables::KindSongs, c.key) == before);
      CHECK(f.undoSteps() == steps);
    }
  }
  SECTION("a camera key, even while the keys are hidden") {
    f.app.cameraKeysVisible = false;
    drag(500, 120, 1000, 10);
    // Had the hidden key been passed over, the press would have fallen to the background and left
    // the key at 15000.
    CHECK(valueOf(Vey_tables::KindCamera, "keyFrameTime") == 16000);
    CHECK(f.undoSteps() == steps + 1);
    REQUIRE(f.undo() == Ok);
    CHECK(valueOf(Vey_tables::KindCamera, "keyFrameTime") == 15000);
  }
  SECTION("a key clicked while selected moves the time to it") {
    f.select(Vey_tables::KindCamera, {0});
    f.press(500, 120);
    f.releaseAt(500, 120);
    CHECK(t.currentTime() == 15000);
    CHECK(contains(f.sounds(), "cursorMovement"));
    CHECK(f.undoSteps() == steps);
  }
}
