// The timeline's render pass into a canvas: when the canvas callback draws,
// the layers and the texts over them, the clock's place and when playback
// hides it, the hover-time label, a show whose descriptions all fail to
// parse, and the lists of events at a time with their caches.
#include <catch.hpp>

#include <memory>
#include <string>
#include <vector>

#include "../views/known_show.h"
#include "app/show/vey_represented_views.h"
#include "app/timeline/vey_timeline.h"
#include "app/timeline/vey_timeline_input.h"
#include "app/views/vey_view_images.h"
#include "k/pixmap/k_argb.h"
#include "k/pixmap/k_pixmap.h"
#include "k/platform/k_canvas_api.h"
#include "k/platform/k_platform_api.h"
#include "k/text/k_number_text.h"
#include "render/definitions/vey_parse_cache.h"
#include "test_support.h"
#include "u/array/u_array.h"
#include "u/text/u_reader.h"
#include "u/text/u_string.h"
#include "u/value/u_intern.h"

namespace {

std::shared_ptr<Vey_parseCache> parsesOf(const char16_t* answer) {
  return std::make_shared<Vey_parseCache>([answer](const U_val& description, const U_val&) {
    if (!description.isDefined() || !answer) return U_val();
    return U::read(answer);
  });
}

// A canvas with pixels of its own, whose texts are kept; each character is
// 10 pixels wide.
class RecordingCanvas : public K_canvasApi {
 public:
  ~RecordingCanvas() override { K_pixmap::freePixmap(&pixels); }
  int canvasSize(int32_t* w, int32_t* h) override {
    *w = width;
    *h = height;
    return Ok;
  }
  int lockPixels(K_pixmap* out) override {
    ++locks;
    if (lockFails) return 1;
    if (pixels.width_ != width || pixels.height_ != height) {
      K_pixmap::freePixmap(&pixels);
      pixels = K_pixmap::newPixmap(width, height);
    }
    *out = pixels;
    return Ok;
  }
  int unlockPixels(K_pixmap*) override { return Ok; }
  int setTextColor(uint32_t argb) override {
    colour = argb;
    return Ok;
  }
  int selectFont(U_symbol*, U_symbol*, double size) override {
    fontSize = size;
    return Ok;
  }
  int drawText(double x, double y, const char16_t* text) override {
    texts.push_back({x, y, fontSize, colour, u8(text)});
    return Ok;
  }
  int measureText(int32_t* first, int32_t* second, double* advance, const char16_t*, int32_t count) override {
    *first = 0;
    *second = 10 * count;
    *advance = 10.0 * count;
    return Ok;
  }
  int setClipRect(double, double, double, double) override { return Ok; }
  int clearClip() override { return Ok; }
  struct Text {
    double x, y, size;
    uint32_t colour;
    std::string text;
  };
  const Text* textAt(double x, double y) const {
    for (const Text& t : texts)
      if (t.x == x && t.y == y) return &t;
    return nullptr;
  }
  int width = 1000, height = 200;
  bool lockFails = false;
  int locks = 0;
  uint32_t colour = 0;
  double fontSize = 0;
  std::vector<Text> texts;
  K_pixmap pixels;
};

// Files as they are, under the application folder of the source tree.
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

uint32_t rgbAt(const K_pixmap& p, int x, int y) { return argbRgbPart(*K_pixmap::pixelAt(p, x, y)); }

std::vector<int> sids(const U_val& list) {
  std::vector<int> out;
  U_array* a = list.isArray() ? list.getArrayZ() : nullptr;
  for (uint32_t i = 0; a && i < a->length(); ++i) out.push_back(a->valAtIndex(i).getIntZ());
  return out;
}

struct RenderFixture : KnownShow {
  Vey_timeline timeline{&app, show.get(), app.designWindow()};
  RecordingCanvas canvas;
  TreePlatform tree;
  RenderFixture() {
    timeline.setParseCache(parsesOf(u"{[piece_info {[timelineDuration 2.0]}]}"));
    timeline.iconLoader().clear();
    timeline.iconLoader().init();
    Vey_viewImages::setUpLoader(&timeline.iconLoader(), &tree, Vey_viewImages::timelineIcons());
  }
  int update() {
    U_val out;
    return timeline.handleCallback(&out, 0, S::updateCanvas.get(), U_val(static_cast<void*>(&canvas)));
  }
  void setting(const char16_t* name, const U_val& value) {
    REQUIRE(show->settings().setPerShowSetting(U::internSymbol(name), value) == Ok);
  }
  int sidAt(size_t index) {
    const std::vector<Vey_representedEvent*>* events = nullptr;
    Vey_show::EventsView view(show.get(), &events, nullptr);
    REQUIRE(events);
    return (*events)[index]->sid;
  }
  // The show's hovered item, as the 3D view would report it.
  Vey_hoverResult hovered;
  void hover(int sid, int time, const char16_t* text) {
    hovered = Vey_hoverResult();
    hovered.sid = sid;
    hovered.timeMs = time;
    hovered.text = text;
    app.designWindow()->hovered = &hovered;
    REQUIRE(show->updateHoveredItem() == Ok);
  }
};

}  // namespace

TEST_CASE("timeline render: the canvas callback draws the image when due", "[timeline][canvas]") {
  RenderFixture f;
  Vey_timeline& t = f.timeline;
  REQUIRE(f.update() == Ok);
  CHECK(t.imageValid());
  const int locks = f.canvas.locks;
  CHECK(locks == 2);  // the pixels are let go while the canvas draws texts
  // The layers as the drawing tests know them.
  CHECK(rgbAt(f.canvas.pixels, 33, 100) == makeRgb(81, 87, 66));
  CHECK(rgbAt(f.canvas.pixels, 165, 10) == makeRgb(131, 140, 110));
  CHECK(rgbAt(f.canvas.pixels, 166, 10) == makeRgb(180, 180, 180));
  CHECK(t.buttons()[Vey_timeline::ButtonClose].placed);
  // Nothing changed: nothing drawn.
  REQUIRE(f.update() == Ok);
  CHECK(f.canvas.locks == locks);
  // A new size draws again.
  f.canvas.width = 800;
  REQUIRE(f.update() == Ok);
  CHECK(f.canvas.locks == locks + 2);
  // A canvas whose pixels cannot be had leaves the image invalid, drawing
  // nothing.
  t.setCurrentTime(9000, false, 0);
  REQUIRE_FALSE(t.imageValid());
  f.canvas.lockFails = true;
  f.canvas.texts.clear();
  REQUIRE(f.update() == Ok);
  CHECK_FALSE(t.imageValid());
  CHECK(f.canvas.texts.empty());
  // Any other subject answers error.
  U_val out;
  CHECK(t.handleCallback(&out, 0, S::timeline.get(), U_val(static_cast<void*>(&f.canvas))) == 1);
  CHECK(out.getSymbolZ() == S::error.get());
}

TEST_CASE("timeline render: the clock label's place and font", "[timeline][canvas]") {
  RenderFixture f;
  Vey_timeline& t = f.timeline;
  Vey_clockPlacement c;
  t.painter().clockLabelPlacement(1000, 200, 50, &c);
  CHECK(c.fontSize == 20);
  CHECK(c.textY == 4);
  CHECK(c.textX == 177);  // the line at 167, h = 7, 3 more
  CHECK(c.boxLeft == 164);
  CHECK(c.boxRight == 177 + 50 + 3);
  // From 80 % of the width on the label goes left of the line.
  t.setCurrentTime(24000, false, 0);
  t.painter().clockLabelPlacement(1000, 200, 50, &c);
  CHECK(c.textX == 800 - 50 - 10);
  CHECK(c.boxRight == 805);
  t.setCurrentTime(23960, false, 0);
  t.painter().clockLabelPlacement(1000, 200, 50, &c);
  CHECK(c.textX == 799 + 10);

  // The render pass draws the clock there, opaque, over its dark box.
  t.setCurrentTime(5000, false, 0);
  REQUIRE(f.update() == Ok);
  REQUIRE(t.painter().lastClockShown());
  const RecordingCanvas::Text* clock = f.canvas.textAt(177, 4);
  REQUIRE(clock);
  CHECK(clock->size == 20);
  CHECK(clock->colour == 0xFFF2CF94u);
  CHECK(clock->text == u8(t.timeText(5000)));
  CHECK(rgbAt(f.canvas.pixels, 180, 1) == 0x11180Cu);
}

TEST_CASE("timeline render: playback hides the clock and the toolbar unless the show hides its own",
          "[timeline][canvas]") {
  struct Case {
    bool playing;
    const char16_t* hideClock;  // null: not set
    bool clock, toolbar;        // the buttons are never placed while a show plays
  };
  for (Case c : {Case{false, nullptr, true, true}, Case{true, nullptr, false, false}, Case{true, u"true", true, false},
                 Case{true, u"1", false, false}}) {
    RenderFixture f;
    INFO("playing " << c.playing << " hideClock " << (c.hideClock ? u8(c.hideClock) : "unset"));
    if (c.hideClock) f.setting(u"hideClock", U::read(c.hideClock));
    f.app.playing = c.playing;
    REQUIRE(f.update() == Ok);
    CHECK(f.timeline.painter().lastClockShown() == c.clock);
    CHECK(f.timeline.buttons()[Vey_timeline::ButtonMinus].placed == c.toolbar);
    CHECK((f.canvas.textAt(177, 4) != nullptr) == c.clock);
  }
}

TEST_CASE("timeline render: the hover-time label", "[timeline][canvas]") {
  RenderFixture f;
  Vey_timeline& t = f.timeline;
  t.prepareImage(1000, 200, 96);
  Vey_hoverTimeLabel label;
  std::u16string clockText;
  // Nothing hovered: no label, and the clock shows the current time.
  REQUIRE(t.painter().clockLabel(1000, 200, 96, 0, &label, &clockText) == Ok);
  CHECK_FALSE(label.present);
  CHECK(clockText.empty());
  // A hovered event: its action time under it.
  f.hover(f.sidAt(0), -1, u"P1 75R");
  REQUIRE(t.painter().clockLabel(1000, 200, 96, 0, &label, &clockText) == Ok);
  REQUIRE(label.present);
  CHECK(label.x == 3 + 33);
  CHECK(u8(label.text) == u8(t.timeText(1000)));
  CHECK(label.fontSize == Approx(16));
  CHECK(label.textY == 200 - 21);
  // A range being selected: its length in seconds beside the tooltip.
  t.setRange(10000, 15004);
  t.input().setDragMode(Vey_timeline::DragRange);
  t.input().setDragMoved(true);
  f.hover(-1, 15004, u"15.004");
  REQUIRE(t.painter().clockLabel(1000, 200, 96, 0, &label, &clockText) == Ok);
  REQUIRE(label.present);
  CHECK(u8(label.text) == "15.004 (5.0s)");
  REQUIRE(t.painter().clockLabel(1000, 200, 96, 12.5, &label, &clockText) == Ok);
  CHECK(u8(label.text) == "15.004 (5.0s, $12.50)");
  t.input().setDragMode(Vey_timeline::DragNone);
  // The render pass draws it at the bottom.
  f.hover(f.sidAt(0), -1, u"P1 75R");
  REQUIRE(f.update() == Ok);
  const RecordingCanvas::Text* text = f.canvas.textAt(36, 179);
  REQUIRE(text);
  CHECK(text->colour == 0xFFF2CF94u);
}

TEST_CASE("timeline render: descriptions that fail to parse leave the other layers", "[timeline][canvas]") {
  RenderFixture f;
  f.timeline.setParseCache(parsesOf(nullptr));
  REQUIRE(f.update() == Ok);
  CHECK(f.timeline.imageValid());
  CHECK(rgbAt(f.canvas.pixels, 165, 10) == makeRgb(131, 140, 110));
  CHECK(rgbAt(f.canvas.pixels, 500, 36) == makeRgb(22, 31, 18));
  int events = 0;
  f.timeline.eventCounts(&events, nullptr, nullptr, nullptr);
  CHECK(events == 5);
}

TEST_CASE("timeline render: the events at a time and their caches", "[timeline][canvas]") {
  {
    RenderFixture f;
    Vey_timeline& t = f.timeline;
    const int s3 = f.sidAt(2), s4 = f.sidAt(3), s5 = f.sidAt(4);
    CHECK((sids(t.latestEventSidsAtOrBefore(3500, false)) == std::vector<int>{s3, s4}));
    CHECK((sids(t.latestEventSidsAtOrBefore(3000, false)) == std::vector<int>{s3, s4}));
    CHECK((sids(t.latestEventSidsAtOrBefore(4000, false)) == std::vector<int>{s5}));
    CHECK(sids(t.latestEventSidsAtOrBefore(999, false)).empty());
    CHECK((sids(t.cachedLatestEventSids(3500)) == std::vector<int>{s3, s4}));
    CHECK((sids(t.cachedGroupSidsAt(3000)) == std::vector<int>{s3, s4}));
    // Frozen, the caches answer as they are.
    t.freezeSidCaches(true);
    REQUIRE(f.addRows(Vey_tables::KindScript, u"[{[actionTime 3200] [position P2]}]") == Ok);
    CHECK((sids(t.cachedLatestEventSids(3500)) == std::vector<int>{s3, s4}));
    t.freezeSidCaches(false);
    CHECK(sids(t.cachedLatestEventSids(3500)).size() == 1);
  }
  {
    // A chain counts once when chains collapse.
    ShowFixture f;
    Vey_timeline t(&f.app, f.show.get(), f.app.designWindow());
    REQUIRE(f.addRows(Vey_tables::KindScript,
                      u"[{[actionTime 1000] [chainRef 7]} {[actionTime 1000] [chainRef 7]}"
                      u" {[actionTime 1000]} {[actionTime 2000]}]") == Ok);
    CHECK(sids(t.latestEventSidsAtOrBefore(1500, false)).size() == 3);
    CHECK(sids(t.latestEventSidsAtOrBefore(1500, true)).size() == 2);
    CHECK(sids(t.latestEventSidsAtOrBefore(2000, true)).size() == 1);
  }
  {
    // An empty show has none.
    ShowFixture f;
    Vey_timeline t(&f.app, f.show.get(), f.app.designWindow());
    CHECK(sids(t.cachedLatestEventSids(1500)).empty());
    CHECK(sids(t.cachedGroupSidsAt(1500)).empty());
  }
}

TEST_CASE("timeline hover: what lies under the pointer and its cursor", "[timeline][canvas]") {
  RenderFixture f;
  Vey_timeline& t = f.timeline;
  std::vector<uint8_t> waveform(6000, 100);
  REQUIRE(f.show->addSongAsset(u"tune.bin", 6000, waveform.data(), uint32_t(waveform.size())) == Ok);
  f.show->setSongArchivalName(U::internSymbol(u"Tune"), U::internSymbol(u"tune.bin"));
  REQUIRE(f.addRows(Vey_tables::KindSongs,
                    u"[{[songRef 1] [songName Tune] [startTime 6000] [fadeInDuration 1000] [fadeOutDuration 1000]}]") ==
          Ok);
  f.setting(u"songsLockedInPlace", U_val(false));
  REQUIRE(f.addRowsNamingParts(Vey_tables::KindScript,
                               u"[{[actionTime 20000] [position P1] [partNumber \"75R\"] [group [G1]]}]") == Ok);
  REQUIRE(f.update() == Ok);
  // Where the song line holds the fade-in handle.
  int fadeX = -1;
  for (int x = 200; x < 300 && fadeX < 0; ++x) {
    int songSid = 0, part = 0, side = 0, audio = 0, played = 0;
    t.hitTestSongs(&songSid, &part, &side, &audio, &played, {double(x), 12}, {0, 0}, {1000, 200});
    if (part == Vey_timeline::SongFade) fadeX = x;
  }
  REQUIRE(fadeX > 0);
  struct Case {
    double x, y;
    int cursor;  // 0: nothing of the timeline
    bool event;
    int time;
  };
  for (Case c : {Case{33, 36, 12, true, 1000}, Case{69, 10, 12, false, 2000}, Case{167, 5, 3, false, -1},
                 Case{970, 175, 3, false, -1}, Case{202, 12, 13, false, -1}, Case{double(fadeX), 12, 14, false, -1},
                 Case{600, 190, 13, false, -1}, Case{600, 120, 0, false, -1}}) {
    INFO("pointer " << c.x << ", " << c.y);
    REQUIRE(t.input().updateHover({c.x, c.y}, {0, 0}, {1000, 200}) == Ok);
    int sid = -2, chainRef = -2, time = -2, cursor = -2;
    U_symbol *position = nullptr, *group = nullptr;
    std::u16string text;
    const int status = t.input().hoveredItem(&sid, &position, &group, &chainRef, &time, &text, &cursor);
    CHECK(status == (c.cursor ? Ok : 1));
    if (c.cursor) CHECK(cursor == c.cursor);
    CHECK((sid >= 0) == c.event);
    CHECK(time == c.time);
    if (c.time >= 0) CHECK(u8(text) == u8(t.timeText(c.time)));
    // The show's face: nothing of the timeline leaves the answer as it is.
    Vey_hoverResult result;
    result.cursorCode = 77;
    t.hover(&result);
    CHECK(result.cursorCode == (c.cursor ? c.cursor : 77));
  }
  // An event of a group names its group in the tooltip.
  REQUIRE(t.input().updateHover({667, 86}, {0, 0}, {1000, 200}) == Ok);
  int sid = -1, chainRef = 0, time = -1, cursor = 0;
  U_symbol *position = nullptr, *group = nullptr;
  std::u16string text;
  REQUIRE(t.input().hoveredItem(&sid, &position, &group, &chainRef, &time, &text, &cursor) == Ok);
  CHECK(sid >= 0);
  REQUIRE(group);
  CHECK(u8(group->name_) == "G1");
  CHECK(u8(text).rfind(u8(t.timeText(20000)) + " (", 0) == 0);
  CHECK(u8(text).find("G1)") != std::string::npos);
  // While panning nothing is hovered and the hand is turned over.
  t.input().setDragMode(Vey_timeline::DragPan);
  REQUIRE(t.input().hoveredItem(&sid, &position, &group, &chainRef, &time, &text, &cursor) == Ok);
  CHECK(cursor == 9);
  CHECK(sid == -1);
}

TEST_CASE("timeline render: the hovered event's two label lines", "[timeline][canvas]") {
  RenderFixture f;
  Vey_timeline& t = f.timeline;
  REQUIRE(f.addRowsNamingParts(Vey_tables::KindScript,
                               u"[{[actionTime 20000] [position P3] [partNumber \"100G\"] [tilt 30]}"
                               u" {[actionTime 21000] [partNumber \"75R\"] [tilt -12.6]}]") == Ok);
  t.prepareImage(1000, 200, 96);
  // Line 2 holds the position and the angle -tilt in the show's format
  // (by default up is 0 and right is positive).
  struct Case {
    size_t index;
    const char* text;
    const char* note;
    int angleSign;
  };
  for (Case c : {Case{1, " 75mm red peony ", "  P2  ", 0}, Case{5, " 100mm green peony ", "  P3 (30\u00b0)  ", 1},
                 Case{6, " 75mm red peony ", "  (-13\u00b0)  ", -1}}) {
    INFO("event " << c.index);
    f.hover(f.sidAt(c.index), -1, u"x");
    Vey_eventLabel label;
    t.painter().hoveredEventLabel(&f.canvas, 200, &label);
    // Line 1: the part's size as it was typed, then its description.
    U_array* typed = K_string::newFormatTypedMicrons(c.index == 5 ? 100000 : 75000);
    REQUIRE(typed);
    CHECK(u8(label.text) == " " + u8(typed->stringBuffer()) + c.text);
    U_array::release(typed);
    CHECK(u8(label.note) == c.note);
    CHECK(label.angleSign == c.angleSign);
    CHECK(label.noteWidth == 10 * int(label.note.size()));
  }
}
