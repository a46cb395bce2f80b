// The timeline's model on the known show: show time and pixels, the layout
// metrics and the ruler, zoom, snapping, the current time and the visible
// range (with the boundary cases that must never wrap), the rows, the hit
// tests, the moments and the selections.
#include <catch.hpp>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>

#include "app/show/vey_represented_views.h"
#include "app/timeline/vey_timeline.h"
#include "app/timeline/vey_timeline_input.h"
#include "k/dom/k_dom_api.h"
#include "k/pixmap/k_pixmap.h"
#include "k/platform/k_canvas_api.h"
#include "known_show.h"
#include "render/definitions/vey_parse_cache.h"
#include "render/definitions/vey_particle_event.h"
#include "u/text/u_reader.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// Every description parses with a drawn length of two seconds.
std::shared_ptr<Vey_parseCache> twoSecondParses() {
  // An undefined description gets an undefined parse, so an event without a usable part has no
  // drawn length. The 2.0 is in seconds: an event at 2000 ms is drawn to 4000 ms.
  return std::make_shared<Vey_parseCache>([](const U_val& description, const U_val&) {
    if (!description.isDefined()) return U_val();
    return U::read(u"{[piece_info {[timelineDuration 2.0]}]}");
  });
}

// The known show with a timeline on it and an image prepared at 1000 by 200 pixels. At the first
// span of 30000 ms a pixel is 30 ms, the scale behind most pixel numbers below: 2000 ms lies at x
// 67 and 20000 ms at x 667.
struct TimelineFixture : KnownShow {
  // The base class is built before this member, so app and show exist when the timeline takes
  // them, and they outlive it on the way down.
  Vey_timeline timeline{&app, show.get(), app.designWindow()};
  TimelineFixture() {
    timeline.setParseCache(twoSecondParses());
    timeline.prepareImage(1000, 200, 96);
  }
  // The pointer at image pixel (x, y) of a node drawn 1:1 at the origin.
  int eventAt(double x, double y) {
    // The start value -2 differs from the -1 of a miss, so a hit test that wrote nothing would
    // show up.
    int sid = -2, time = -2;
    REQUIRE(timeline.hitTestEvents(&sid, nullptr, &time, nullptr, nullptr, nullptr, {x, y}, {0, 0}, {1000, 200}) == Ok);
    return sid;
  }
  // Gives the row of an event, or -1 when the timeline gave it none. The rows are brought up to
  // date first, since the map is read directly afterwards.
  int rowOf(int sid) {
    REQUIRE(timeline.ensureRows() == Ok);
    auto it = timeline.rowOfSid().find(sid);
    return it == timeline.rowOfSid().end() ? -1 : it->second;
  }
  bool selected(int sid) {
    // The view fills the pointer for this sid, and a sid the show doesn't have fails at the
    // REQUIRE below. The flag is read while the view is still in scope.
    Vey_representedEvent* e = nullptr;
    Vey_show::EventsView view(show.get(), sid, &e, nullptr);
    REQUIRE(e);
    return e->selected;
  }
  void setting(const char16_t* name, const U_val& value) {
    REQUIRE(show->settings().setPerShowSetting(U::internSymbol(name), value) == Ok);
  }
};

// A document whose render requests are counted (it has no renderer to
// attach, so each request asks once).
class CountingDocument : public K_domApi {
 public:
  explicit CountingDocument(K_platformApi* platform) : K_domApi(platform) {}
  int attachRenderer() override {
    ++renders;
    return 1;
  }
  int renders = 0;
};

// A canvas with a size the test can change and pixels of its own. The destructor frees the pixels,
// so whoever locks them must not.
class SizedCanvas : public K_canvasApi {
 public:
  ~SizedCanvas() override { K_pixmap::freePixmap(&pixels); }
  int canvasSize(int32_t* w, int32_t* h) override {
    *w = width;
    *h = height;
    // With sized off the call reports failure although both numbers have been written, so a caller
    // has to go by the status.
    return sized ? Ok : 1;
  }
  // The render pass draws into pixels of the canvas's size.
  int lockPixels(K_pixmap* out) override {
    // The pixels are made at the first lock and made again when the size has changed. The old ones
    // are freed before the new ones take their place.
    if (pixels.width_ != width || pixels.height_ != height) {
      K_pixmap::freePixmap(&pixels);
      pixels = K_pixmap::newPixmap(width, height);
    }
    *out = pixels;
    return Ok;
  }
  int unlockPixels(K_pixmap*) override { return Ok; }
  int width = 1000, height = 200;
  bool sized = true;
  K_pixmap pixels;
};

// The cursor's x in an image 1000 pixels wide.
int64_t cursorPixel(const Vey_timeline& t) { return t.pixelOfTime(t.currentTime(), 1000); }

}  // namespace

TEST_CASE("timeline: a new timeline, its metrics, buttons and interfaces", "[timeline]") {
  TimelineFixture f;
  Vey_timeline& t = f.timeline;
  // Positions of the view are coordinates: show time plus 3600000. Show time 0 thus has coordinate
  // 3600000, and a view can start up to an hour before the show without going below 0.
  CHECK(t.visibleStart() == 3600000);
  CHECK(t.visibleSpan() == 30000);
  CHECK(t.currentTime() == 5000);
  CHECK(t.pixelOfTime(0, 1000) == 0);
  CHECK(t.pixelOfTime(30000, 1000) == 1000);
  // 5000 * 1000 / 30000 = 166.7, rounded to 167.
  CHECK(cursorPixel(t) == 167);
  CHECK(t.timeOfPixel(500, 1000) == 15000);
  // A pixel left of the image gives the time 0, not a negative one.
  CHECK(t.timeOfPixel(-100, 1000) == 0);

  // The metrics belong to an image height of 200. The later test with a height of 100 gets half
  // the band, 18 in place of 36.
  const Vey_timelineMetrics& m = t.metrics();
  CHECK(m.bandHeight == 36);
  CHECK(m.gripHeight == 18);
  CHECK(m.flagWidth == 10);
  CHECK(m.zoomBarWidth == 54);
  CHECK(m.minorTickHeight == 20);
  CHECK(m.mediumTickHeight == 41);
  CHECK(m.majorTickHeight == 66);
  CHECK(m.labelHeight == 24);
  CHECK(m.songStripTop == 12);
  CHECK(m.songStripBottom == 20);
  CHECK_FALSE(m.smallIcons);
  CHECK(t.layoutValid());

  REQUIRE(t.buttons().size() == 6);
  for (int i = 0; i < 6; ++i) {
    // Each button has two neighbouring icons, the even number for the plain state and the odd one
    // for the other. Six buttons use 0 to 11 in the large size, and the small icons follow from
    // 12, which makes the 24 loaded ones.
    CHECK(t.buttons()[size_t(i)].index == i);
    CHECK(t.buttonIcon(i, false) == 2 * i);
    CHECK(t.buttonIcon(i, true) == 2 * i + 1);
    CHECK_FALSE(t.buttons()[size_t(i)].armed);
  }
  CHECK(t.iconLoader().count() == 24);
  // One pixel under 200 is enough to switch to the small icons.
  t.prepareImage(1000, 199, 96);
  CHECK(t.metrics().smallIcons);
  CHECK(t.buttonIcon(Vey_timeline::ButtonClose, false) == 12);

  // The cast matters: the interface is a base of the timeline, and its address may differ from
  // that of the whole object.
  CHECK(t.queryInterface(S::handleDomEventApi.get(), nullptr, nullptr) == static_cast<K_handleDomEventApi*>(&t));
  CHECK(t.queryInterface(S::timeline.get(), nullptr, nullptr) == nullptr);
  CHECK(t.scriptObjectMap() != nullptr);
  CHECK_FALSE(t.input().isEditDrag());
  // The modes split into those that change the show, 2 to 7, and the rest. Mode 8 is DragPan,
  // which moves the view alone.
  for (int mode : {0, 1, 8}) {
    t.input().setDragMode(mode);
    CHECK_FALSE(t.input().isEditDrag());
  }
  for (int mode : {2, 3, 4, 5, 6, 7}) {
    t.input().setDragMode(mode);
    CHECK(t.input().isEditDrag());
  }
  // The counts start at -1 to show that each is written. They come back 0 although the known show
  // has five events.
  int events = -1, unplaced = -1, selectedEvents = -1;
  double price = -1;
  t.eventCounts(&events, &unplaced, &selectedEvents, &price);
  CHECK((events == 0 && unplaced == 0 && selectedEvents == 0 && price == 0));
}

TEST_CASE("timeline: the canvas callback renders only when due", "[timeline]") {
  TimelineFixture f;
  Vey_timeline& t = f.timeline;
  SizedCanvas canvas;
  U_val out;
  // Any callback name but updateCanvas is tried here with timeline: status 1, the symbol error as
  // result, and no rendering. The image is still invalid at this point, as the fixture prepared
  // its metrics but rendered nothing.
  CHECK(t.handleCallback(&out, 0, S::timeline.get(), U_val(static_cast<void*>(&canvas))) == 1);
  CHECK(out.getSymbolZ() == S::error.get());
  CHECK_FALSE(t.imageValid());

  REQUIRE(t.handleCallback(&out, 0, S::updateCanvas.get(), U_val(static_cast<void*>(&canvas))) == Ok);
  CHECK(out.getSymbolZ() == S::ok.get());
  CHECK(t.imageValid());
  // A new size renders again with the metrics of its height.
  canvas.height = 100;
  t.handleCallback(&out, 0, S::updateCanvas.get(), U_val(static_cast<void*>(&canvas)));
  CHECK(t.metrics().bandHeight == 18);
  // The same size and a valid image: nothing to do, until the image is
  // invalid; a canvas that cannot say its size keeps the last one.
  t.setCurrentTime(9000, false, 0);
  // Moving the cursor makes the image invalid, which is what gives the next callback something to
  // do.
  REQUIRE_FALSE(t.imageValid());
  // From here canvasSize fails. The callback still renders, with the size it had before, so the
  // band stays at 18.
  canvas.sized = false;
  t.handleCallback(&out, 0, S::updateCanvas.get(), U_val(static_cast<void*>(&canvas)));
  CHECK(t.imageValid());
  CHECK(t.metrics().bandHeight == 18);
}

TEST_CASE("timeline: the ruler row of a span and its frame ticks", "[timeline]") {
  struct Row {
    uint32_t span;
    int row;
    int minor;
  };
  // Most spans come in pairs on both sides of a limit: 1499 is still in row 0 and 1500 in row 1.
  // The limits aren't all round numbers, as 11997 and 11998 show. Row 18 is the last and serves
  // every span from 24576000 to a full day.
  for (Row r : {Row{500, 0, 5}, Row{1499, 0, 5}, Row{1500, 1, 10}, Row{5999, 3, 50}, Row{6000, 4, 100},
                Row{11997, 4, 100}, Row{11998, 5, 100}, Row{20000, 6, 250}, Row{24575999, 17, 60000},
                Row{24576000, 18, 300000}, Row{86400000, 18, 300000}}) {
    INFO("span " << r.span);
    CHECK(Vey_timeline::rulerRowOfSpan(r.span) == uint32_t(r.row));
    CHECK(Vey_timeline::rulerTable()[r.row].minor == uint32_t(r.minor));
  }
  TimelineFixture f;
  Vey_timeline& t = f.timeline;
  t.setVisibleSpan(20000, 3600000, false, false);
  t.prepareImage(1000, 200, 96);
  // Row 6 has minor ticks of 250 ms. Twenty of them make a major tick every 5000 ms, and four a
  // medium tick every 1000 ms.
  CHECK(t.metrics().rulerRow == 6);
  CHECK(t.metrics().ticksPerMajor == 20);
  CHECK(t.metrics().ticksPerMedium == 4);
  CHECK(t.metrics().labelUnitsEvery == 3);

  struct Frames {
    const char16_t* format;  // null: the default
    uint32_t span;
    int num, den;
  };
  // A frame's length is kept as a fraction of milliseconds so that it stays exact: 1000/25 is 40
  // ms, and 1001/30 is the 33.37 ms of 29.97 fps. The pair -1, -1 means no frame ticks, either
  // because the span is 6000 ms or more or because the time format has no frames.
  for (Frames c :
       {Frames{u"timeFormat25Fps", 5999, 1000, 25}, Frames{u"timeFormat25Fps", 6000, -1, -1},
        Frames{u"timeFormat30Fps", 1000, 1000, 30}, Frames{u"timeFormat2997FpsSmpteDf", 1000, 1001, 30},
        Frames{u"timeFormat24Fps", 500, 1000, 24}, Frames{nullptr, 500, -1, -1}, Frames{nullptr, 5999, -1, -1}}) {
    TimelineFixture g;
    if (c.format) g.setting(u"timeFormat", U_val(U::internSymbol(c.format)));
    g.timeline.setVisibleSpan(c.span, 3600000, false, false);
    // Prepared once more, because the fixture's own call worked out the metrics before the format
    // and the span were set.
    g.timeline.prepareImage(1000, 200, 96);
    INFO("span " << c.span);
    CHECK(g.timeline.metrics().frameMsNum == c.num);
    CHECK(g.timeline.metrics().frameMsDen == c.den);
  }
}

TEST_CASE("timeline: zoom steps, the anchored start and the zoom-out limit", "[timeline]") {
  // A step is a factor of 1.1. Six steps give 1.771561, so 30000 becomes 53146.8, cut to 53146,
  // and six steps back give 30000 / 1.771561 = 16934.2, cut to 16934.
  CHECK(Vey_timeline::zoomedSpan(30000, 6) == 53146);
  CHECK(Vey_timeline::zoomedSpan(30000, -6) == 16934);
  CHECK(Vey_timeline::zoomedSpan(30000, 0) == 30000);

  TimelineFixture f;
  Vey_timeline& t = f.timeline;
  bool changed = true;
  REQUIRE(t.zoomBy(0, &changed) == Ok);
  CHECK_FALSE(changed);
  CHECK(t.visibleSpan() == 30000);
  t.zoomBy(-6, &changed);
  CHECK(changed);
  CHECK(t.visibleSpan() == 16934);

  // A 120000 ms show, the cursor at 5000, a 200000 ms view from the start:
  // widened, it would begin before the show and end after it.
  TimelineFixture g;
  g.setting(u"durationMs", U_val(120000));
  Vey_timeline& u = g.timeline;
  u.setVisibleSpan(200000, 3600000, false, false);
  // With margins of 0 the cursor's move doesn't scroll the view, which the two REQUIREs below
  // confirm.
  u.moveCurrentTime(5000, false, 0, 0);
  REQUIRE(u.visibleSpan() == 200000);
  REQUIRE(u.visibleStart() == 3600000);
  // The cursor keeps its share of the view. 5000 of 200000 is 0.025, which in the wider view is
  // 5500 ms, so the start moves to 3605000 - 5500 = 3599500.
  CHECK(Vey_timeline::anchoredVisibleStart(200000, 220000, 5000, 3600000) == 3599500);
  // The wider view would overhang the show at both ends, so the limit gives back the present span.
  // That is why the zoom step below reports no change.
  CHECK(u.limitZoomOutSpan(220000, 3599500, 5000) == 200000);
  u.zoomBy(1, &changed);
  CHECK(u.visibleSpan() == 200000);
  CHECK_FALSE(changed);
  // A cursor past the show's end: just the clamp.
  CHECK(u.limitZoomOutSpan(100, 3599500, 130000) == 500);
}

TEST_CASE("timeline: snapping at the snap rates", "[timeline]") {
  struct Case {
    double rate;
    uint32_t time;
    uint32_t nearest, up, down;
  };
  // At 25 fps a frame lasts 40 ms: 1019 is 25.475 frames and goes down to 1000, while 1020 is
  // exactly 25.5 and goes up to 1040. At 29.97 fps frame 30 lies at 1001 and frame 29 at 967.6,
  // rounded to 968. The rates 1000 and 50 leave the time as it is; a 20 ms grid would have turned
  // 1019 into 1020.
  for (Case c :
       {Case{25, 1019, 1000, 1040, 1000}, Case{25, 1020, 1040, 1040, 1000}, Case{29.97, 1000, 1001, 1001, 968},
        Case{100, 1015, 1020, 1020, 1010}, Case{10, 1050, 1100, 1100, 1000}, Case{30, 1020, 1033, 1033, 1000},
        Case{24, 1020, 1000, 1042, 1000}, Case{1000, 1019, 1019, 1019, 1019}, Case{50, 1019, 1019, 1019, 1019}}) {
    TimelineFixture f;
    f.setting(u"timelineSnapToFps", U_val(c.rate));
    INFO("rate " << c.rate << " time " << c.time);
    Vey_timeline& t = f.timeline;
    CHECK(t.snapTimeToFrame(c.time, Vey_timeline::SnapNearest) == c.nearest);
    CHECK(t.snapTimeToFrame(c.time, Vey_timeline::SnapUp) == c.up);
    CHECK(t.snapTimeToFrame(c.time, Vey_timeline::SnapDown) == c.down);
    // Mode 0 asks for no snapping.
    CHECK(t.snapTimeToFrame(c.time, 0) == c.time);
    // Frames are counted from show time 0, not from coordinate 0. At 29.97 fps the hour in front
    // of the show isn't a whole number of frames, so counting from coordinate 0 would give other
    // results.
    CHECK(t.snapCoordinateToFrame(c.time + 3600000, Vey_timeline::SnapNearest) == c.nearest + 3600000);
  }
  // Before the show start at 29.97: the signed rule, never below 0.
  TimelineFixture f;
  f.setting(u"timelineSnapToFps", U_val(29.97));
  // 1000 ms before the show the nearest frame is number -30, at -1001 ms.
  CHECK(f.timeline.snapCoordinateToFrame(3600000 - 1000, Vey_timeline::SnapNearest) == 3600000 - 1001);
  // Coordinate 0 is show time -3600000. The next frame down from it would lie near -3600030, some
  // 30 ms below the first coordinate, so the result has to be held at 0.
  CHECK(f.timeline.snapCoordinateToFrame(0, Vey_timeline::SnapDown) >= 0);
}

TEST_CASE("timeline: the current time stays in the show", "[timeline]") {
  TimelineFixture f;
  Vey_timeline& t = f.timeline;
  CHECK_FALSE(t.isAtStart());
  // The last time of the show is its duration less 1, 29999. The value 4000000000 doesn't fit a
  // signed 32-bit number and would turn negative if it were narrowed before the clamp.
  for (int64_t time : {int64_t(30000), int64_t(30001), int64_t(4000000000)}) {
    t.setCurrentTime(time, false, Vey_timeline::SnapNearest);
    CHECK(t.currentTime() == 29999);
    CHECK(t.isAtEnd());
  }
  t.setCurrentTime(-5, false, Vey_timeline::SnapNearest);
  CHECK(t.currentTime() == 0);
  CHECK(t.isAtStart());
  CHECK_FALSE(t.isAtEnd());
  // At 25 fps the last frame counts as the end.
  f.setting(u"timelineSnapToFps", U_val(25));
  // The last 40 ms frame starts at 29960. 29975 lies inside it and counts as the end, while 29959
  // still belongs to the frame before.
  t.setCurrentTime(29975, false, 0);
  CHECK(t.isAtEnd());
  t.setCurrentTime(29959, false, 0);
  CHECK_FALSE(t.isAtEnd());
  // The show hears of it.
  f.app.log.clear();
  t.setCurrentTime(1234, true, Vey_timeline::SnapDown);
  // 1234 lies in frame 30, which starts at 30 * 40 = 1200.
  CHECK(t.currentTime() == 1200);
}

TEST_CASE("timeline: the span and start clamps, scrolling and margins", "[timeline]") {
  TimelineFixture f;
  Vey_timeline& t = f.timeline;
  t.setVisibleSpan(100, 3600000, false, false);
  // The span is held between 500 ms and one day, 86400000 ms.
  CHECK(t.visibleSpan() == 500);
  t.setVisibleSpan(2 * 86400000LL, 3600000, false, false);
  CHECK(t.visibleSpan() == 86400000);

  t.setVisibleSpan(30000, 3600000, false, false);
  t.setCurrentTime(100, false, 0);
  // The view is already at the show's start, so the scroll changes neither the view nor the
  // cursor.
  t.scrollBy(-5000, false);
  CHECK(t.visibleStart() == 3600000);
  CHECK(t.currentTime() == 100);

  // The whole show in view, as the show puts it.
  t.setVisibleRange(30000, 0, true);
  CHECK(t.visibleStart() == 3600000);
  CHECK(t.visibleSpan() == 30000);
  double right = 0;
  t.rightMarginFraction(&right);
  // The share of the view to the right of the cursor: the cursor is at 100, which leaves 29900 of
  // 30000 ms.
  CHECK(right == Approx(29900.0 / 30000));

  // A scroll forward keeps the cursor inside: it moves to the left edge's
  // frame plus the margin.
  t.setVisibleSpan(10000, 3600000, false, false);
  // The cursor at 100 would fall outside a view that now begins at 5000, so the scroll takes it
  // along.
  t.scrollBy(5000, false);
  CHECK(t.visibleStart() == 3605000);
  CHECK(t.currentTime() >= 5000);
  t.scrollTo(0, false);
  CHECK(t.visibleStart() == 3600000);
  // Past the end only with the allowance.
  t.scrollTo(29000, false);
  CHECK(t.visibleStart() == 3600000 + 20000);
  t.scrollTo(29000, true);
  CHECK(t.visibleStart() == 3600000 + 29000);
}

TEST_CASE("timeline: zooming around the current time keeps its pixel", "[timeline]") {
  TimelineFixture f;
  f.setting(u"durationMs", U_val(86400000));
  Vey_timeline& t = f.timeline;
  // The show is made a day long so that even the widest span fits in it.
  t.setVisibleSpan(86400000, 3600000, true, true);
  t.setCurrentTime(40000000, false, 0);
  // The view is centred on the cursor, which puts it at pixel 500.
  t.setVisibleSpan(1000000, 3600000 + 40000000 - 500000, true, true);
  const int64_t before = cursorPixel(t);
  REQUIRE(before == 500);
  // Each zoom starts from the view the last one left, yet every result is compared with the first
  // pixel, so rounding errors that add up would be caught. In the widest view the start is
  // 43600000 - 43200000 = 400000, still above coordinate 0.
  for (int64_t span : {int64_t(500), int64_t(1000), int64_t(30000), int64_t(123457), int64_t(5000000),
                       int64_t(50000000), int64_t(86400000)}) {
    INFO("span " << span);
    bool changed = false;
    t.zoomAroundCurrentTime(span, &changed);
    CHECK(t.visibleSpan() == uint32_t(span));
    CHECK(std::llabs(cursorPixel(t) - before) <= 1);
  }
  // 1 is clamped to 500.
  t.zoomAroundCurrentTime(1, nullptr);
  CHECK(t.visibleSpan() == 500);
}

TEST_CASE("timeline: one change asks for one render", "[timeline]") {
  TimelineFixture f;
  Vey_timeline& t = f.timeline;
  CountingDocument document(f.app.platform());
  t.setDocument(&document);
  t.setVisibleSpan(10000, 3600000, false, false);
  // Counted from here, because setting the document and the span may have asked for renders of
  // their own.
  int before = t.renderRequests();
  document.renders = 0;
  // The time moves past the view, which scrolls with it.
  t.setCurrentTime(20000, false, 0);
  CHECK(t.visibleStart() > 3600000);
  CHECK(t.renderRequests() == before + 1);
  CHECK(document.renders == 1);
  before = t.renderRequests();
  // Setting the time it already has asks for nothing.
  t.setCurrentTime(20000, false, 0);
  CHECK(t.renderRequests() == before);
  // requestRedraw invalidates without counting (once the range it
  // re-applies is settled).
  t.requestRedraw();
  before = t.renderRequests();
  // Preparing again lets the next call be measured alone: the document is asked once, while the
  // timeline's own count stays put.
  t.prepareImage(1000, 200, 96);
  document.renders = 0;
  t.requestRedraw();
  CHECK_FALSE(t.imageValid());
  CHECK(t.renderRequests() == before);
  CHECK(document.renders == 1);
  // The document is declared after the fixture and is destroyed first, so the timeline has to let
  // go of it here.
  t.setDocument(nullptr);
}

TEST_CASE("timeline: boundary cases never wrap nor jump to the show's end", "[timeline]") {
  SECTION("moveCurrentTime when high equals the span") {
    TimelineFixture f;
    Vey_timeline& t = f.timeline;
    // A view from coordinate 0 as wide as high = 29999 + 3600000: the new
    // start would be one below 0.
    t.setVisibleSpan(3629999, 0, true, true);
    REQUIRE(t.visibleStart() == 0);
    t.moveCurrentTime(29999, true, 0, 0);
    CHECK(t.currentTime() == 29999);
    CHECK(t.visibleStart() == 0);
  }
  SECTION("a view that starts before show time 0") {
    TimelineFixture f;
    Vey_timeline& t = f.timeline;
    // With both flags set, a start 5 s before the show is kept as given.
    t.setVisibleSpan(10000, 3600000 - 5000, true, true);
    REQUIRE(t.visibleStart() == 3595000);
    double left = -1, right = -1;
    // The cursor (5000) on the right edge.
    t.cursorEdgeFractions(&left, &right);
    // An edge fraction is the cursor's distance from that edge as a share of the view, at most
    // 0.065. Here the whole view lies to the left, and the 1.0 is cut to 0.065.
    CHECK(left == Approx(0.065));
    CHECK(right == 0);
    // A left margin of 0.065 is 650 ms in this view. With the cursor at 0 the view may therefore
    // begin before the show, but not after its start.
    t.moveCurrentTime(0, true, 0.065, 0.065);
    CHECK(t.visibleStart() <= 3600000);
    t.rightMarginFraction(&right);
    CHECK(right >= 0);
    CHECK(right <= 1);
  }
  SECTION("scrolling at both ends") {
    TimelineFixture f;
    Vey_timeline& t = f.timeline;
    t.setVisibleSpan(10000, 3600000, false, false);
    // The distance is larger than the whole range of coordinates below the start, so a subtraction
    // in unsigned 32-bit numbers would wrap to a late time.
    t.scrollBy(-int64_t(4000000000), true);
    CHECK(t.visibleStart() == 3600000);
    t.scrollBy(int64_t(4000000000), false);
    CHECK(t.visibleStart() == 3600000 + 20000);
    // With the allowance the last start is the show's last millisecond, 29999, not the 20000 at
    // which the view just fits.
    t.scrollBy(int64_t(4000000000), true);
    CHECK(t.visibleStart() == 3600000 + 29999);
    CHECK(t.currentTime() <= 29999);
  }
  SECTION("pulling the show's ends under the pointer") {
    TimelineFixture f;
    Vey_timeline& t = f.timeline;
    t.setVisibleSpan(10000, 3600000 - 5000, true, true);
    // The pointer at the left edge: 5 s before the show.
    t.pullShowEndUnderPointer({0, 0}, {0, 0}, {1000, 200});
    CHECK(t.visibleStart() == 3600000);
    t.setVisibleSpan(10000, 3600000 + 25000, true, true);
    // The pointer 4 s past the end: the end comes under it.
    t.pullShowEndUnderPointer({900, 0}, {0, 0}, {1000, 200});
    CHECK(t.visibleStart() == 3600000 + 21000);
    // From the very start of the coordinates nothing wraps.
    t.setVisibleSpan(10000, 0, true, true);
    REQUIRE(t.visibleStart() == 0);
    // Here the pointer is a full hour before the show, and the view moves by 3600000 in one go.
    t.pullShowEndUnderPointer({0, 0}, {0, 0}, {1000, 200});
    CHECK(t.visibleStart() == 3600000);
  }
  SECTION("edge fractions with the current time before the view") {
    TimelineFixture f;
    Vey_timeline& t = f.timeline;
    t.setVisibleSpan(10000, 3600000 + 20000, true, true);
    t.moveCurrentTime(1000, false, 0, 0);
    double left = -1, right = -1;
    // The cursor at 1000 is left of a view that starts at 20000. A distance below 0 counts as 0 on
    // the left, and the right side has its full margin.
    t.cursorEdgeFractions(&left, &right);
    CHECK(left == 0);
    CHECK(right == Approx(0.065));
    t.moveCurrentTime(25000, false, 0, 0);
    t.cursorEdgeFractions(&left, &right);
    CHECK(left == Approx(0.065));
    CHECK(right == Approx(0.065));
    t.moveCurrentTime(20300, false, 0, 0);
    t.cursorEdgeFractions(&left, &right);
    // Below the limit the fraction is the plain distance: 300 of 10000 ms.
    CHECK(left == Approx(0.03));
  }
  SECTION("the scroll bar") {
    struct Bar {
      int64_t span, start;
      int64_t offset, total;
    };
    // In the show; starting 5 s before it; ending 5 s after it; both.
    for (Bar b : {Bar{10000, 3605000, 5000, 30000}, Bar{10000, 3595000, 0, 35000}, Bar{10000, 3625000, 25000, 35000},
                  Bar{40000, 3595000, 0, 40000}}) {
      TimelineFixture f;
      Vey_timeline& t = f.timeline;
      t.setVisibleSpan(b.span, b.start, true, true);
      REQUIRE(t.visibleStart() == uint32_t(b.start));
      int64_t offset = -1, total = -1;
      t.scrollBarMeasures(&offset, &total);
      INFO("start " << b.start);
      CHECK(offset == b.offset);
      CHECK(total == b.total);
      // Without a scroll bar to update the call reports 1.
      CHECK(t.updateScrollBar(nullptr, 0.1) == 1);
    }
  }
}

TEST_CASE("timeline: rows of the known show and of crowded times", "[timeline]") {
  TimelineFixture f;
  struct Row {
    int sid, row;
  };
  // Rows are positions on a scale of 32760 for the full height of the lanes, not line numbers. A
  // step of 2730 is a twelfth of it, which is 10 pixels in lanes of 120.
  for (Row r : {Row{1, 0}, Row{2, 2730}, Row{3, 5460}, Row{4, 8190}, Row{5, 10920}}) {
    INFO("sid " << r.sid);
    CHECK(f.rowOf(r.sid) == r.row);
  }

  TimelineFixture g;
  std::u16string rows = u"[";
  // Thirteen events at one time are one more than the usual twelve steps hold: at 2730 each, the
  // last would begin at 32760, the very end of the scale. The step shrinks to 2502, and the last
  // begins at 12 * 2502 = 30024.
  for (int i = 0; i < 13; ++i) rows += u" {[actionTime 10000] [partNumber \"75R\"]}";
  rows += u" {[actionTime 11000] [partNumber \"75R\"]}]";
  REQUIRE(g.addRowsNamingParts(Vey_tables::KindScript, rows.c_str()) == Ok);
  std::vector<int> crowded;
  REQUIRE(g.timeline.ensureRows() == Ok);
  {
    const std::vector<Vey_representedEvent*>* events = nullptr;
    Vey_show::EventsView view(g.show.get(), &events, nullptr);
    for (Vey_representedEvent* e : *events) {
      if (e->actionTime == 10000) crowded.push_back(g.timeline.rowOfSid().at(e->sid));
      // The event one second later starts again at row 0.
      if (e->actionTime == 11000) CHECK(g.timeline.rowOfSid().at(e->sid) == 0);
    }
  }
  REQUIRE(crowded.size() == 13);
  for (size_t i = 0; i < crowded.size(); ++i) CHECK(crowded[i] == int(i) * 2502);
}

TEST_CASE("timeline: a chain is one bar and one row unless drawn as rows", "[timeline]") {
  for (bool asRows : {false, true}) {
    TimelineFixture f;
    if (asRows) f.setting(u"drawChainsOnTimelineAsMultipleRows", U_val(true));
    REQUIRE(f.addRowsNamingParts(Vey_tables::KindScript,
                                 u"[{[actionTime 10000] [partNumber \"75R\"] [chainRef 7]}"
                                 u" {[actionTime 10500] [partNumber \"75R\"] [chainRef 7]}"
                                 u" {[actionTime 11000] [partNumber \"75R\"] [chainRef 7]}"
                                 u" {[actionTime 11500] [partNumber \"75R\"] [chainRef 7]}"
                                 u" {[actionTime 12000] [partNumber \"75R\"] [chainRef 7] [duration 500]}]") == Ok);
    REQUIRE(f.timeline.ensureRows() == Ok);
    // The rows are collected in a set, so its size tells how many different rows the five members
    // lie on.
    std::set<int> rows;
    std::vector<int> sids;
    {
      const std::vector<Vey_representedEvent*>* events = nullptr;
      Vey_show::EventsView view(f.show.get(), &events, nullptr);
      for (Vey_representedEvent* e : *events)
        if (e->chainRef == 7) {
          rows.insert(f.timeline.rowOfSid().at(e->sid));
          sids.push_back(e->sid);
        }
    }
    CHECK(rows.size() == (asRows ? 5u : 1u));
    Vey_linkKey chain;
    chain.chainRef = 7;
    // The spans are stored by link key, and a chain drawn as separate rows has no bar and so no
    // entry.
    auto span = f.timeline.spanOfKey().find(chain);
    if (asRows) {
      CHECK(span == f.timeline.spanOfKey().end());
    } else {
      REQUIRE(span != f.timeline.spanOfKey().end());
      CHECK(span->second.start == 10000);
      // The bar runs to the end of the last member: 12000 plus its duration of 500.
      CHECK(span->second.length == 12500 - 10000);
    }
  }
  // Without a duration the last member counts 3000 ms.
  TimelineFixture g;
  g.addRowsNamingParts(Vey_tables::KindScript,
                       u"[{[actionTime 10000] [partNumber \"75R\"] [chainRef 8]} {[actionTime 12000] [partNumber "
                       u"\"75R\"] [chainRef 8]}]");
  REQUIRE(g.timeline.ensureRows() == Ok);
  Vey_linkKey chain;
  chain.chainRef = 8;
  // 12000 + 3000 - 10000 = 5000.
  CHECK(g.timeline.spanOfKey().at(chain).length == 5000);
}

TEST_CASE("timeline: an event whose part number is no symbol has no row and no hit", "[timeline]") {
  TimelineFixture f;
  // The 42 is a number, not a text, so the helper doesn't turn it into a symbol.
  REQUIRE(f.addRowsNamingParts(Vey_tables::KindScript, u"[{[actionTime 20000] [partNumber 42]}]") == Ok);
  int sid = -1;
  {
    const std::vector<Vey_representedEvent*>* events = nullptr;
    Vey_show::EventsView view(f.show.get(), &events, nullptr);
    for (Vey_representedEvent* e : *events)
      if (e->actionTime == 20000) sid = e->sid;
  }
  REQUIRE(sid > 0);
  CHECK(f.rowOf(sid) == -1);
  // Its x is 667, its row 0 would be at y 36.
  CHECK(f.eventAt(667, 36) == -1);
  // The event of sid 1 (1000 ms, row 0) is hit.
  CHECK(f.eventAt(34, 37) == 1);
}

TEST_CASE("timeline: hit tests outside the node, before an image and of events", "[timeline]") {
  TimelineFixture f;
  Vey_timeline& t = f.timeline;
  int sid = 0, time = 0;
  U_symbol* position = nullptr;
  U_val description;
  // The node's right edge is outside, so x 1000 misses a node 1000 wide. The two calls below try a
  // pointer left of the node and a node of no width. All three return -1, unlike a miss inside the
  // node, which returns Ok with sid -1.
  CHECK(t.hitTestEvents(&sid, &position, &time, &description, nullptr, nullptr, {1000, 10}, {0, 0}, {1000, 200}) == -1);
  CHECK(t.hitTestEvents(&sid, &position, &time, &description, nullptr, nullptr, {5, 10}, {10, 0}, {1000, 200}) == -1);
  CHECK(t.hitTestEvents(&sid, &position, &time, &description, nullptr, nullptr, {5, 10}, {0, 0}, {0, 200}) == -1);
  // The node at an origin and twice the image's size.
  REQUIRE(t.hitTestEvents(&sid, &position, &time, &description, nullptr, nullptr, {100 + 2 * 67, 50 + 2 * 46},
                          {100, 50}, {2000, 400}) == Ok);
  // Sid 2 lies at 2000 ms (x 67), row 2730 (y = 2730 * 120 / 32760 + 36 = 46).
  CHECK(sid == 2);
  CHECK(time == 0 + 2000);
  CHECK(position == U::internSymbol(u"P2"));
  CHECK(description.isDefined());

  TimelineFixture g;
  // An image of width 0 offers nothing to test against. The status is then 1, not the -1 of a
  // pointer outside the node.
  g.timeline.prepareImage(0, 200, 96);
  CHECK(g.timeline.hitTestEvents(&sid, nullptr, &time, nullptr, nullptr, nullptr, {5, 10}, {0, 0}, {1000, 200}) == 1);
  CHECK(g.timeline.hitTestMomentFlags(&time, &sid, {5, 10}, {0, 0}, {1000, 200}) == 1);
}

TEST_CASE("timeline: moment flags and camera keys under the pointer", "[timeline]") {
  TimelineFixture f;
  Vey_timeline& t = f.timeline;
  int time = 0, sid = 0;
  // The flag of the moment at 3000 ms starts at x 100 and is 10 wide.
  REQUIRE(t.hitTestMomentFlags(&time, &sid, {105, 10}, {0, 0}, {1000, 200}) == Ok);
  CHECK(time == 3000);
  // The same x, but y 100 is below the band of 36 pixels that holds the flags. The call succeeds
  // and reports the time -1.
  REQUIRE(t.hitTestMomentFlags(&time, &sid, {105, 100}, {0, 0}, {1000, 200}) == Ok);
  CHECK(time == -1);
  // A flag extends to the right of its moment, so 5 pixels to the left of it is a miss.
  REQUIRE(t.hitTestMomentFlags(&time, &sid, {95, 10}, {0, 0}, {1000, 200}) == Ok);
  CHECK(time == -1);

  // Two keys 2 pixels (60 ms) apart, both inside the tolerance of 4 pixels.
  REQUIRE(f.addRows(Vey_tables::KindCamera,
                    u"[{[type keyFrame] [keyFrameTime 6000] [cameraCoordinates [1 2 3]] [lookAtCoordinates [0 0 0]]}"
                    u" {[type keyFrame] [keyFrameTime 6060] [cameraCoordinates [4 5 6]] "
                    u"[lookAtCoordinates [0 0 1]]}]") == Ok);
  struct Key {
    double x;
    int time;
  };
  // The keys lie at x 200 and 202, and the nearer one wins. At 201 both are 1 pixel away and the
  // earlier is taken. The tolerance excludes its limit: 197 is 3 pixels off and hits, 196 and 206
  // are 4 pixels off and miss.
  for (Key k :
       {Key{200, 6000}, Key{202, 6060}, Key{201, 6000}, Key{203, 6060}, Key{197, 6000}, Key{196, -1}, Key{206, -1}}) {
    INFO("x " << k.x);
    int keySid = 0, keyTime = 0;
    // Nines to begin with, so the zeros expected after a miss prove that the vectors were written.
    U_dvec3 eye{9, 9, 9}, lookAt{9, 9, 9};
    REQUIRE(t.hitTestCameraKeys(&keySid, &keyTime, &eye, &lookAt, {k.x, 150}, {0, 0}, {1000, 200}) == Ok);
    if (k.time < 0) {
      CHECK(keySid == -1);
      CHECK((eye == U_dvec3{0, 0, 0}));
    } else {
      CHECK(keyTime == k.time);
      CHECK((eye == (k.time == 6000 ? U_dvec3{1, 2, 3} : U_dvec3{4, 5, 6})));
    }
  }
}

TEST_CASE("timeline: the current-time grip and the buttons", "[timeline]") {
  TimelineFixture f;
  Vey_timeline& t = f.timeline;
  double dx = 0;
  struct Grip {
    double x, y;
    bool hit;
  };
  // The cursor stands at x 167. The grip has a part at the top, y 0 to 17, and one at the bottom,
  // y 182 to 199, each 18 high with nothing between them. Across, 162.5 still hits while 172, 5
  // pixels to the right, misses.
  for (Grip g :
       {Grip{167, 5, true}, Grip{170, 17, true}, Grip{167, 18, false}, Grip{167, 100, false}, Grip{167, 182, true},
        Grip{167, 199, true}, Grip{167, 200, false}, Grip{172, 5, false}, Grip{162.5, 5, true}, Grip{-1, 5, false}}) {
    INFO("x " << g.x << " y " << g.y);
    CHECK(t.hitCurrentTimeGrip(&dx, g.x, 0, 1000, g.y, 0, 200) == g.hit);
  }

  t.setButtonState(Vey_timeline::ButtonPlus, true, true);
  CHECK(t.buttons()[1].armed);
  CHECK(t.buttons()[1].pressed);
  CHECK(f.app.log.count("app playUiSound hoverOn") == 1);
  // The hover sound belongs to the change, not the state: setting the same state again adds no
  // second sound.
  t.setButtonState(Vey_timeline::ButtonPlus, true, true);
  CHECK(f.app.log.count("app playUiSound hoverOn") == 1);
  // Arming one button releases the one armed before, together with its pressed state.
  t.setButtonState(Vey_timeline::ButtonMinus, true, false);
  CHECK_FALSE(t.buttons()[1].armed);
  CHECK_FALSE(t.buttons()[1].pressed);
  CHECK(t.buttons()[2].armed);
  CHECK(f.app.log.count("app playUiSound hoverOn") == 2);
}

TEST_CASE("timeline: song extents and song hits", "[timeline]") {
  TimelineFixture f;
  Vey_timeline& t = f.timeline;
  int left = 0, right = 0, fadeInEnd = 0, fadeOutStart = 0;
  // The edges follow from the times: 3000 ms is x 100 and 9000 ms is x 300. The fade marks lie 9
  // pixels further inside than their times alone would put them: 133 + 9 = 142, and 250 - 9 = 241.
  t.songPixelExtents(3000, 6000, 1000, 1500, 1000.0 / 30000, &left, &right, &fadeInEnd, &fadeOutStart);
  CHECK(left == 100);
  CHECK(right == 300);
  CHECK(fadeInEnd == 142);
  CHECK(fadeOutStart == 241);

  std::vector<uint8_t> waveform(100, 1);
  REQUIRE(f.show->addSongAsset(u"tune.bin", 6000, waveform.data(), uint32_t(waveform.size())) == Ok);
  f.show->setSongArchivalName(U::internSymbol(u"Tune"), U::internSymbol(u"tune.bin"));
  // The name in the row leads to the audio through the archival name set above, so the asset and
  // the name go in first. The 6000 ms length comes from the asset.
  REQUIRE(f.addRows(Vey_tables::KindSongs,
                    u"[{[songRef 1] [songName Tune] [startTime 3000] [fadeInDuration 1000] [fadeOutDuration 1500]}]") ==
          Ok);
  struct Hit {
    double x;
    int part, side;
  };
  // Part 5 is an end of the song, 6 a fade mark, 4 the body and 0 nothing; side 0 is the left one
  // and 1 the right. The marks lie at 100, 142, 241 and 300, and each pointer that hits one is 2
  // or 3 pixels off it.
  for (Hit h : {Hit{298, 5, 1}, Hit{102, 5, 0}, Hit{145, 6, 0}, Hit{238, 6, 1}, Hit{200, 4, 0}, Hit{320, 0, 0}}) {
    INFO("x " << h.x);
    int sid = 0, part = -1, side = -1, audio = 0, played = 0;
    REQUIRE(t.hitTestSongs(&sid, &part, &side, &audio, &played, {h.x, 12}, {0, 0}, {1000, 200}) == Ok);
    CHECK(part == h.part);
    CHECK(side == h.side);
    if (h.part) {
      CHECK(sid > 0);
      CHECK(audio == 6000);
      CHECK(played == 6000);
    } else {
      CHECK(sid == -1);
    }
  }
  // Away from the song line nothing is hit.
  int sid = 0, part = 0, side = 0, audio = 0, played = 0;
  // The song strip covers y 12 to 20 here, so y 30 is clear of it.
  t.hitTestSongs(&sid, &part, &side, &audio, &played, {200, 30}, {0, 0}, {1000, 200});
  CHECK(sid == -1);

  // Two overlapping songs on the same line: the selected one is hit,
  // whichever comes first.
  REQUIRE(
      f.addRows(Vey_tables::KindSongs,
                u"[{[songRef 2] [songName Tune] [startTime 9000]} {[songRef 3] [songName Tune] [startTime 4000]}]") ==
      Ok);
  const std::vector<Vey_representedSong*>* songs = nullptr;
  REQUIRE(f.show->representedSongs(&songs, nullptr) == Ok);
  REQUIRE(songs->size() == 3);
  int first = (*songs)[0]->sid, third = (*songs)[2]->sid;
  K_rowStoreApi* store = f.store(Vey_tables::KindSongs);
  // Each of the two is selected in turn at the same pixel. A test that took the first or the last
  // song in the list would fail one of the rounds.
  for (int chosen : {first, third}) {
    store->unselectAllRows();
    store->setSidSelected(chosen, true);
    // 9000 ms: the end of the first and the start of the third, both on the
    // upper line (the second, at 4000, lies on the lower one).
    REQUIRE(t.hitTestSongs(&sid, &part, &side, &audio, &played, {301, 12}, {0, 0}, {1000, 200}) == Ok);
    CHECK(sid == chosen);
  }
}

TEST_CASE("timeline: snapping to a nearby event", "[timeline]") {
  TimelineFixture f;
  Vey_timeline& t = f.timeline;
  const double p = 1000.0 / 30000;  // 6 pixels are 180 ms
  int32_t snapped = 0;
  // 2170 is 170 ms from the event at 2000, inside the 180. At 2180 the distance equals the limit,
  // which is already too far.
  CHECK(t.snapToNearestEvent(2170, &snapped, p, false) == Ok);
  CHECK(snapped == 2000);
  CHECK(t.snapToNearestEvent(2180, &snapped, p, false) == 1);
  // A scale that is zero, negative, infinite or not a number can't turn 6 pixels into a time, so
  // the call refuses it.
  for (double bad : {0.0, -1.0, std::nan(""), double(INFINITY)})
    CHECK(t.snapToNearestEvent(2000, &snapped, bad, false) == 1);
  f.store(Vey_tables::KindScript)->setSidSelected(2, true);
  snapped = 0;
  // With the last argument true the selected events don't count as targets. Sid 2 is 100 ms away,
  // but it is selected, and no other event is near.
  CHECK(t.snapToNearestEvent(2100, &snapped, p, true) == 1);
  // A map in the setting disables snapping just as true does; false below turns it on again.
  for (U_val off : {U_val(true), U_val::newMap()}) {
    f.setting(u"disableSnapCuesAndEvents", off);
    CHECK(t.snapToNearestEvent(2000, &snapped, p, false) == 1);
  }
  f.setting(u"disableSnapCuesAndEvents", U_val(false));
  CHECK(t.snapToNearestEvent(2010, &snapped, p, false) == Ok);
}

TEST_CASE("timeline: stepping to moments", "[timeline]") {
  TimelineFixture f;
  Vey_timeline& t = f.timeline;
  int index = -1;
  int32_t time = -1;
  // The first argument is the direction, 0 forward and 1 backward. The two events at 3000 make one
  // moment, so the moments are 1000, 2000, 3000 and 4000, and 3000 has index 2.
  CHECK(t.findMoment(0, 2500, &index, &time) == Ok);
  CHECK((index == 2 && time == 3000));
  CHECK(t.findMoment(1, 2500, &index, &time) == Ok);
  CHECK((index == 1 && time == 2000));
  CHECK(t.findMoment(1, 500, &index, &time) == 1);
  CHECK(t.findMoment(0, 4001, &index, &time) == 1);

  t.setCurrentTime(3000, false, 0);
  // The cursor is at 3000 with nothing selected there, so the first step stays and selects that
  // moment's events. With them selected, the next step goes on to 4000.
  REQUIRE(t.stepToMoment(true) == Ok);
  CHECK(t.currentTime() == 3000);
  CHECK(f.selected(3));
  CHECK(f.selected(4));
  CHECK_FALSE(f.selected(1));
  REQUIRE(t.stepToMoment(true) == Ok);
  CHECK(t.currentTime() == 4000);
  CHECK(f.selected(5));
  CHECK_FALSE(f.selected(3));
  REQUIRE(t.stepToMoment(false) == Ok);
  CHECK(t.currentTime() == 3000);

  // Backward from 0 with no moment there changes nothing.
  t.setCurrentTime(0, false, 0);
  // A step that finds no moment leaves both the time and the selection of the last step alone.
  CHECK(t.stepToMoment(false) == 1);
  CHECK(t.currentTime() == 0);
  CHECK(f.selected(3));
}

TEST_CASE("timeline: selecting a moment with its groups and chains", "[timeline]") {
  TimelineFixture f;
  Vey_timeline& t = f.timeline;
  // Two events lie at 8000. One is chained to 9000 and the other grouped with 9500, so the moment
  // at 8000 has four events linked to it.
  REQUIRE(f.addRowsNamingParts(Vey_tables::KindScript,
                               u"[{[actionTime 8000] [partNumber \"75R\"] [chainRef 3]}"
                               u" {[actionTime 9000] [partNumber \"75R\"] [chainRef 3]}"
                               u" {[actionTime 8000] [partNumber \"75R\"] [group [A]]}"
                               u" {[actionTime 9500] [partNumber \"75R\"] [group [A]]}]") == Ok);
  std::vector<int> linked;
  {
    const std::vector<Vey_representedEvent*>* events = nullptr;
    Vey_show::EventsView view(f.show.get(), &events, nullptr);
    for (Vey_representedEvent* e : *events)
      if (e->actionTime >= 8000) linked.push_back(e->sid);
  }
  REQUIRE(linked.size() == 4);
  U_val moment = t.linkedSidsOfMomentAt(8000);
  CHECK(moment.getArrayZ()->length() == 4);

  bool all = true;
  // The flag tells whether the moment was all selected before the call. Nothing was, so it comes
  // back false and the events get selected.
  REQUIRE(t.input().selectEventsAtTime(8000, false, &all) == Ok);
  CHECK_FALSE(all);
  for (int sid : linked) CHECK(f.selected(sid));
  std::map<int32_t, bool> times, withPart;
  t.selectedMomentTimes(&times, &withPart);
  CHECK(times.count(8000) == 1);
  CHECK(withPart.count(8000) == 1);

  // With extend, a moment all selected is unselected with its links; the
  // rest stays.
  f.store(Vey_tables::KindScript)->setSidSelected(1, true);
  REQUIRE(t.input().selectEventsAtTime(8000, true, &all) == Ok);
  CHECK(all);
  for (int sid : linked) CHECK_FALSE(f.selected(sid));
  CHECK(f.selected(1));
  // Without extend the others go.
  REQUIRE(t.input().selectEventsAtTime(8000, false, &all) == Ok);
  CHECK_FALSE(f.selected(1));
  CHECK(f.selected(linked[1]));
}

TEST_CASE("timeline: the rubber band over a chain and over songs", "[timeline]") {
  TimelineFixture f;
  Vey_timeline& t = f.timeline;
  REQUIRE(f.addRowsNamingParts(Vey_tables::KindScript,
                               u"[{[actionTime 8000] [partNumber \"75R\"] [chainRef 3]}"
                               u" {[actionTime 9000] [partNumber \"75R\"] [chainRef 3]}"
                               u" {[actionTime 10000] [partNumber \"75R\"] [chainRef 3]}]") == Ok);
  std::vector<int> chain;
  {
    const std::vector<Vey_representedEvent*>* events = nullptr;
    Vey_show::EventsView view(f.show.get(), &events, nullptr);
    for (Vey_representedEvent* e : *events)
      if (e->chainRef == 3) chain.push_back(e->sid);
  }
  t.input().clearRangeSelection();
  // The range touches the first member alone, yet the whole chain is selected, including the
  // members at 9000 and 10000 that lie beyond it.
  t.setRange(7500, 8500);
  bool changed = false;
  f.app.log.clear();
  REQUIRE(t.input().selectEventsInRange(&changed) == Ok);
  CHECK(changed);
  for (int sid : chain) CHECK(f.selected(sid));
  CHECK_FALSE(f.selected(5));
  CHECK(f.app.log.count("app playUiSound mouseDown") == 1);

  // The band shrinks until it no longer reaches 8000. What it had selected is released, with a
  // sound of its own.
  t.setRange(7500, 7900);
  REQUIRE(t.input().selectEventsInRange(&changed) == Ok);
  CHECK(changed);
  for (int sid : chain) CHECK_FALSE(f.selected(sid));
  CHECK(f.app.log.count("app playUiSound altMouseDown") == 1);
  // Nothing moved: no sound.
  REQUIRE(t.input().selectEventsInRange(&changed) == Ok);
  CHECK_FALSE(changed);

  std::vector<uint8_t> waveform(10, 1);
  REQUIRE(f.show->addSongAsset(u"tune.bin", 2000, waveform.data(), uint32_t(waveform.size())) == Ok);
  f.show->setSongArchivalName(U::internSymbol(u"Tune"), U::internSymbol(u"tune.bin"));
  REQUIRE(f.addRows(Vey_tables::KindSongs, u"[{[songRef 1] [songName Tune] [startTime 3000]}]") == Ok);
  // Added rows come selected, which would hide whether the band selects the song.
  f.show->tables().unselectAllSongs();
  t.setRange(2000, 6000);
  REQUIRE(t.input().selectSongsInRange(&changed) == Ok);
  CHECK(changed);
  CHECK(f.show->anySongSelected());
  // The song runs from 3000 to 5000. The range up to 6000 held all of it; this one ends inside it,
  // which isn't enough for a song, though a chain is taken by a part.
  t.setRange(2000, 4000);
  REQUIRE(t.input().selectSongsInRange(&changed) == Ok);
  CHECK_FALSE(f.show->anySongSelected());
}

TEST_CASE("timeline: the show's face", "[timeline]") {
  TimelineFixture f;
  Vey_timelineApi* face = &f.timeline;
  // Through this interface the show gives plain show times: 0 is its start.
  face->setVisibleRange(20000, 0, true);
  CHECK(f.timeline.visibleSpan() == 20000);
  CHECK(face->currentTimeMs() == 5000);
  f.timeline.input().setDragMode(Vey_timeline::DragPan);
  CHECK(face->interactionMode() == 8);
  U_val atTime = face->eventSidsAtTime(3000);
  CHECK(atTime.getArrayZ()->length() == 2);
  // No event lies at 3500. The last moment before it is 3000, with two events.
  U_val last = face->lastTriggeredEventSids(3500);
  CHECK(last.getArrayZ()->length() == 2);
  Vey_hoverResult hover;
  // With no pointer over the timeline the sid is -1.
  face->hover(&hover);
  CHECK(hover.sid == -1);
}

TEST_CASE("timeline: the events under a song", "[timeline]") {
  TimelineFixture f;
  Vey_timeline& t = f.timeline;
  std::vector<uint8_t> waveform(10, 1);
  REQUIRE(f.show->addSongAsset(u"tune.bin", 2000, waveform.data(), uint32_t(waveform.size())) == Ok);
  f.show->setSongArchivalName(U::internSymbol(u"Tune"), U::internSymbol(u"tune.bin"));
  REQUIRE(f.addRows(Vey_tables::KindSongs, u"[{[songRef 1] [songName Tune] [startTime 1500]}]") == Ok);
  // A chain with one member under the song, at 3400, and one well after it, at 6000.
  REQUIRE(f.addRowsNamingParts(Vey_tables::KindScript,
                               u"[{[actionTime 3400] [partNumber \"75R\"] [chainRef 9]}"
                               u" {[actionTime 6000] [partNumber \"75R\"] [chainRef 9]}]") == Ok);
  const std::vector<Vey_representedSong*>* songs = nullptr;
  REQUIRE(f.show->representedSongs(&songs, nullptr) == Ok);
  const int song = songs->at(0)->sid;
  // Not without the setting.
  CHECK(t.input().selectEventsUnderSong(song) == 1);
  CHECK_FALSE(f.selected(2));
  f.setting(u"songsDragAlongEventsWhenMoved", U_val(true));
  REQUIRE(t.input().selectEventsUnderSong(song) == Ok);
  // [1500, 3500): sids 2, 3 and 4, and the chain that starts inside.
  for (int sid : {2, 3, 4}) CHECK(f.selected(sid));
  for (int sid : {1, 5}) CHECK_FALSE(f.selected(sid));
  std::vector<int> chain;
  {
    const std::vector<Vey_representedEvent*>* events = nullptr;
    Vey_show::EventsView view(f.show.get(), &events, nullptr);
    for (Vey_representedEvent* e : *events)
      if (e->chainRef == 9) chain.push_back(e->sid);
  }
  REQUIRE(chain.size() == 2);
  for (int sid : chain) CHECK(f.selected(sid));
  // The setting is on now, so the refusal comes from the sid, which belongs to no song.
  CHECK(t.input().selectEventsUnderSong(99999) == 1);
}

// Checks the show the tests above count on. Their sids, pixels and rows follow from these five
// events and the duration, so a change to the known rows should fail here as well.
TEST_CASE("timeline: the known show", "[timeline]") {
  KnownShow f;
  CHECK(f.show->settings().durationMs() == 30000);
  CHECK(f.show->settings().timelineSnapToFps() == 1000);
  CHECK_FALSE(f.show->settings().positionsLockedInPlace());
  const std::vector<Vey_representedEvent*>* events = nullptr;
  Vey_show::EventsView view(f.show.get(), &events, nullptr);
  REQUIRE(events->size() == 5);
  struct Event {
    int sid, time;
    const char16_t* part;
  };
  const Event expected[] = {
      {1, 1000, u"75R"}, {2, 2000, u"75R"}, {3, 3000, u"100G"}, {4, 3000, u"75R"}, {5, 4000, u"75R"}};
  // The sids follow the order in which the rows were added, and here that is also the order of the
  // times, with 3 before 4 at 3000 ms.
  for (size_t i = 0; i < 5; ++i) {
    CHECK((*events)[i]->sid == expected[i].sid);
    CHECK((*events)[i]->actionTime == expected[i].time);
    CHECK((*events)[i]->partNumber == U::internSymbol(expected[i].part));
    CHECK_FALSE((*events)[i]->selected);
  }
  CHECK(f.store(Vey_tables::KindPositions)->rows()->length() == 3);
  CHECK(f.store(Vey_tables::KindLayout)->rows()->length() == 1);
  CHECK(f.store(Vey_tables::KindParts)->rows()->length() == 3);
}

TEST_CASE("timeline: link keys and event geometry", "[timeline]") {
  Vey_representedEvent e;
  U_symbol* group = U::internSymbol(u"A");
  struct Key {
    U_symbol* group;
    int chain;
    bool asRows;
    U_symbol* keyGroup;
    int keyChain;
  };
  // A group goes before a chain: an event with both gets a key with the group and chain 0. Drawn
  // as rows, a chain gives no key at all, while a group still does.
  for (Key k : {Key{group, 4, false, group, 0}, Key{group, 4, true, group, 0}, Key{nullptr, 4, false, nullptr, 4},
                Key{nullptr, 4, true, nullptr, 0}, Key{nullptr, 0, false, nullptr, 0}}) {
    e.group = k.group;
    e.chainRef = k.chain;
    Vey_linkKey key = Vey_timeline::linkKey(e, k.asRows);
    CHECK(key.group == k.keyGroup);
    CHECK(key.chainRef == k.keyChain);
    CHECK(key.defined() == (k.keyGroup || k.keyChain));
  }

  TimelineFixture f;
  Vey_timeline& t = f.timeline;
  REQUIRE(t.ensureRows() == Ok);
  const int R = t.lanesPixels();
  CHECK(R == 120);
  const double p = 1000.0 / 30000;
  Vey_representedEvent* two = nullptr;
  Vey_show::EventsView view(f.show.get(), 2, &two, nullptr);
  REQUIRE(two);
  Vey_eventGeometry g;
  // A single event: from its launch (no delay: its action time) to the
  // parse's two seconds after it.
  REQUIRE(t.eventGeometry(*two, R, p, false, &g) == Ok);
  // 2000 / 30 = 66.7 gives x 67, and the end at 4000 ms gives x 133. The y is the row scaled to
  // the lanes plus the band: 2730 * 120 / 32760 + 36 = 46.
  CHECK(g.actionX == 67);
  CHECK(g.launchX == 67);
  CHECK(g.startX == 67);
  CHECK(g.endX == 133);
  CHECK(g.y == 46);
  // Out of view once the view starts after its end.
  t.setVisibleSpan(10000, 3600000 + 4001, true, true);
  CHECK(t.eventGeometry(*two, R, p, false, &g) == 1);
  t.setVisibleSpan(30000, 3600000, true, true);
  // Without a parse it is not drawn.
  t.setParseCache(std::make_shared<Vey_parseCache>([](const U_val&, const U_val&) { return U_val(); }));
  CHECK(t.eventGeometry(*two, R, p, false, &g) == 1);
  // A grouped event is drawn as its group's bar, which needs its span.
  two->group = group;
  CHECK(t.eventGeometry(*two, R, p, false, &g) == 1);
}

TEST_CASE("timeline: events hit as bars and as dots", "[timeline]") {
  // Sid 2 at 2000 ms: action x 67, drawn to x 133 (two seconds), y 46.
  struct Hit {
    bool dots;
    double x, y;
    int sid;
  };
  // A bar is hit from 2 pixels before x 67 to just under 2 pixels after x 133, and less than 7
  // pixels above or below its row: y 52 hits, 53 misses. As a dot the drawn length doesn't count,
  // so x 120 misses; 13 pixels to the left still hits and 14 doesn't.
  for (Hit h : {Hit{false, 120, 46, 2}, Hit{false, 134, 46, 2}, Hit{false, 136, 46, -1}, Hit{false, 65, 46, 2},
                Hit{false, 90, 52, 2}, Hit{false, 90, 53, -1}, Hit{true, 120, 46, -1}, Hit{true, 75, 46, 2},
                Hit{true, 54, 46, 2}, Hit{true, 53, 46, -1}}) {
    TimelineFixture f;
    if (h.dots) f.setting(u"drawEventsOnTimelineAsDots", U_val(true));
    INFO((h.dots ? "dots" : "bars") << " x " << h.x << " y " << h.y);
    CHECK(f.eventAt(h.x, h.y) == h.sid);
  }
  // Of two events at one time the nearer row wins: sid 3 (y 56) and sid 4
  // (y 66) at 3000 ms.
  TimelineFixture f;
  // y 58 is 2 pixels from sid 3 and 8 from sid 4.
  CHECK(f.eventAt(110, 58) == 3);
  CHECK(f.eventAt(110, 66) == 4);
}

TEST_CASE("timeline: hit tests through the draw index find what a walk of every event finds", "[timeline]") {
  // 300 more events over 29 s: every fifth in one of a few groups, every
  // seventh in one of a few chains, some without a part, many at one time.
  TimelineFixture f;
  Vey_timeline& t = f.timeline;
  std::u16string rows = u"[";
  for (int i = 0; i < 300; ++i) {
    // Three events share each time, and the last lie at 500 + 99 * 290 = 29210, inside the show.
    const int time = 500 + (i / 3) * 290;
    std::string row = "{[actionTime " + std::to_string(time) + "] [position P" + std::to_string(1 + i % 3) + "]";
    if (i % 11 != 10) row += i % 2 ? " [partNumber \"75R\"]" : " [partNumber \"100G\"]";
    if (i % 5 == 0) row += " [group G" + std::to_string(i / 50) + "]";
    else if (i % 7 == 0) row += " [chainRef " + std::to_string(1 + i / 70) + "]";
    row += "} ";
    // The rows are plain ASCII, so widening them character by character is correct.
    rows += std::u16string(row.begin(), row.end());
  }
  rows += u"]";
  REQUIRE(f.addRowsNamingParts(Vey_tables::KindScript, rows.c_str()) == Ok);
  REQUIRE(t.ensureRows() == Ok);
  {
    const std::vector<Vey_representedEvent*>* events = nullptr;
    Vey_show::EventsView view(f.show.get(), &events, nullptr);
    REQUIRE(events);
    REQUIRE(events->size() == 305);
  }
  // What the hit tests found before the index: every event walked.
  auto walkedEvent = [&](int64_t px, int64_t py) {
    const std::vector<Vey_representedEvent*>* events = nullptr;
    Vey_show::EventsView view(f.show.get(), &events, nullptr);
    const int R = t.lanesPixels();
    // The reach above and below a row: 120 / 24 = 5, plus 2, makes 7 pixels.
    const int V0 = int(std::floor(R / 24.0 + 0.5)) + 2;
    const double p = 1000.0 / t.visibleSpan();
    // Starting at the limit itself keeps out anything 7 or more pixels away: a distance equal to
    // it would need a horizontal distance below 0 to win.
    int64_t bestDv = V0, bestDh = 0;
    int best = -1;
    for (const Vey_representedEvent* e : *events) {
      Vey_eventGeometry g;
      if (!e->partNumber || t.eventGeometry(*e, R, p, t.rowsChainAsRows(), &g) != Ok) continue;
      // Distances up to 3 pixels from the row count as equal, so among rows that near the
      // horizontal distance to the action time decides. At a full tie the earlier event in the
      // list stays.
      const int64_t dv = std::max<int64_t>(V0 / 2, std::llabs(py - g.y)), dh = std::llabs(px - g.actionX);
      if (g.launchX - 2 <= px && px < g.endX + 2 && (dv < bestDv || (dv == bestDv && dh < bestDh)))
        best = e->sid, bestDv = dv, bestDh = dh;
    }
    return best;
  };
  // The same check for the flags. It takes no y, so the caller has to confine it to the band. Of
  // overlapping flags the one that starts nearest to the left of the pointer wins.
  auto walkedFlag = [&](int64_t px) {
    const std::vector<Vey_representedEvent*>* events = nullptr;
    Vey_show::EventsView view(f.show.get(), &events, nullptr);
    const double p = 1000.0 / t.visibleSpan();
    int64_t bestOffset = INT64_MAX;
    int time = -1;
    for (const Vey_representedEvent* e : Vey_timeline::leadingEvents(*events)) {
      Vey_eventGeometry g;
      if (t.eventGeometry(*e, t.lanesPixels(), p, t.rowsChainAsRows(), &g) != Ok) continue;
      const int64_t offset = px - g.actionX;
      if (offset >= 0 && offset < t.metrics().flagWidth && offset < bestOffset)
        bestOffset = offset, time = e->actionTime;
    }
    return time;
  };
  struct View {
    uint32_t span;
    int64_t start;
  };
  int eventsHit = 0, flagsHit = 0;
  for (const View v : {View{30000, 3600000}, View{5000, 3612000}, View{12000, 3618500}, View{3000, 3627000}}) {
    REQUIRE(t.setVisibleSpan(v.span, v.start, false, false) == Ok);
    // Steps of 3 and 4 pixels give 334 * 50 = 16700 points in each view.
    for (int64_t x = 0; x < 1000; x += 3)
      for (int64_t y = 0; y < 200; y += 4) {
        INFO("span " << v.span << " from " << v.start << ", pixel " << x << ", " << y);
        int sid = -2, time = -2, flagSid = -2;
        REQUIRE(t.hitTestEvents(&sid, nullptr, &time, nullptr, nullptr, nullptr, {double(x), double(y)}, {0, 0},
                                {1000, 200}) == Ok);
        CHECK(sid == walkedEvent(x, y));
        REQUIRE(t.hitTestMomentFlags(&time, &flagSid, {double(x), double(y)}, {0, 0}, {1000, 200}) == Ok);
        CHECK(time == (y < t.metrics().bandHeight ? walkedFlag(x) : -1));
        eventsHit += sid >= 0;
        flagsHit += time >= 0;
      }
  }
  // The views lie over events and flags, so the comparison means something.
  CHECK(eventsHit > 1000);
  CHECK(flagsHit > 500);
}
