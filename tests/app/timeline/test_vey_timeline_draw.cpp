// The timeline's layers drawn pixel for pixel on a 1000 x 200 image of the
// known show (a 30000 ms span from the show start, the current time at
// 5000 ms, the 32-pixel "small_" icons): the background and the range, the
// ruler's ticks and labels, frame ticks, the moment flags, the cursor, the
// buttons and the zoom track, the events as bars and dots with their
// counters, the songs with their waveforms and outlines, and the camera keys.
// The whole image is kept as test-output/timeline_layers.png.
#include <catch.hpp>

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "../views/known_show.h"
#include "app/show/vey_represented_views.h"
#include "app/show/vey_show_resources.h"
#include "app/timeline/vey_timeline.h"
#include "app/timeline/vey_timeline_input.h"
#include "app/views/vey_view_images.h"
#include "k/pixmap/k_argb.h"
#include "k/platform/k_canvas_api.h"
#include "k/platform/k_platform_api.h"
#include "k/util/k_fireworks_util.h"
#include "render/definitions/vey_parse_cache.h"
#include "test_support.h"
#include "u/text/u_reader.h"
#include "u/text/u_string.h"
#include "u/value/u_intern.h"

namespace fs = std::filesystem;

namespace {

// Files as they are, under the application folder of the source tree.
class TreePlatform : public K_platformApi {
 public:
  explicit TreePlatform(const std::string& folder) : folder_(U_string::fromUtf8String(folder)) {}
  const char16_t* appDirectoryPath() override { return folder_.c_str(); }

 private:
  std::u16string folder_;
};

std::string appFolder() {
  std::string root = sourceTreeFile("");
  if (!root.empty() && root.back() == '/') root.pop_back();
  return root;
}

std::shared_ptr<Vey_parseCache> twoSecondParses() {
  return std::make_shared<Vey_parseCache>([](const U_val& description, const U_val&) {
    if (!description.isDefined()) return U_val();
    return U::read(u"{[piece_info {[timelineDuration 2.0]}]}");
  });
}

uint32_t rgbAt(const K_pixmap& p, int x, int y) { return argbRgbPart(*K_pixmap::pixelAt(p, x, y)); }
uint32_t rgb(int r, int g, int b) { return makeRgb(r, g, b); }

bool near(uint32_t a, uint32_t b, int tolerance) {
  for (int shift : {16, 8, 0})
    if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance) return false;
  return true;
}

struct Image {
  K_pixmap p;
  Image(int w, int h) : p(K_pixmap::newPixmap(w, h)) {}
  ~Image() { K_pixmap::freePixmap(&p); }
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;
};

bool sameImages(const K_pixmap& a, const K_pixmap& b) {
  if (a.width_ != b.width_ || a.height_ != b.height_) return false;
  for (int y = 0; y < a.height_; ++y)
    for (int x = 0; x < a.width_; ++x)
      if (*K_pixmap::pixelAt(a, x, y) != *K_pixmap::pixelAt(b, x, y)) return false;
  return true;
}

std::vector<std::string> u8s(const std::vector<std::u16string>& texts) {
  std::vector<std::string> out;
  for (const std::u16string& t : texts) out.push_back(u8(t));
  return out;
}

// The columns of a row where two images differ.
std::vector<int> differingColumns(const K_pixmap& a, const K_pixmap& b, int y) {
  std::vector<int> out;
  for (int x = 0; x < a.width_; ++x)
    if (*K_pixmap::pixelAt(a, x, y) != *K_pixmap::pixelAt(b, x, y)) out.push_back(x);
  return out;
}

struct DrawFixture : KnownShow {
  TreePlatform tree{appFolder()};
  Vey_timeline timeline{&app, show.get(), app.designWindow()};
  DrawFixture() {
    timeline.setParseCache(twoSecondParses());
    useIcons(nullptr);
    timeline.prepareImage(1000, 200, 96);
  }
  // The icons from the tree's textures/, or from another folder.
  void useIcons(const char16_t* folder) {
    timeline.iconLoader().clear();
    timeline.iconLoader().init();
    REQUIRE(Vey_viewImages::setUpLoader(&timeline.iconLoader(), &tree, Vey_viewImages::timelineIcons(), folder) == Ok);
  }
  void setting(const char16_t* name, const U_val& value) {
    REQUIRE(show->settings().setPerShowSetting(U::internSymbol(name), value) == Ok);
  }
  // The layers in the render pass's order, without the canvas texts.
  void drawAll(const K_pixmap& p, const Vey_timelineHover& hover = {}, bool dots = false) {
    timeline.prepareImage(p.width_, p.height_, 96);
    timeline.painter().drawBackground(p);
    Vey_rulerLabel labels[Vey_timeline::kRulerLabelCapacity];
    int count = 0;
    timeline.painter().drawRulerTicks(p, labels, Vey_timeline::kRulerLabelCapacity, &count);
    timeline.painter().drawSongs(p, 0, 0);
    timeline.painter().drawCameraKeys(p);
    std::map<int32_t, Vey_drawnMoment> times;
    timeline.painter().drawMomentFlags(p, &times, -1, hover);
    timeline.painter().drawEvents(p, -1, hover, nullptr, dots);
    timeline.painter().drawUnplacedRows(p);
    timeline.painter().drawCurrentTimeCursor(p);
    timeline.painter().drawButtons(p);
  }
  std::vector<std::u16string> labelTexts(int width, uint32_t span, int* outCount = nullptr) {
    timeline.setVisibleSpan(span, 3600000, false, false);
    Image img(width, 200);
    timeline.prepareImage(width, 200, 96);
    Vey_rulerLabel labels[Vey_timeline::kRulerLabelCapacity];
    int count = -1;
    REQUIRE(timeline.painter().drawRulerTicks(img.p, labels, Vey_timeline::kRulerLabelCapacity, &count) == Ok);
    std::vector<std::u16string> out;
    for (int i = 0; i < count; ++i) {
      CHECK(labels[i].x < width);
      out.push_back(labels[i].text);
    }
    if (outCount) *outCount = count;
    return out;
  }
  int sidAt(size_t index) {
    const std::vector<Vey_representedEvent*>* events = nullptr;
    Vey_show::EventsView view(show.get(), &events, nullptr);
    REQUIRE(events);
    return (*events)[index]->sid;
  }
};

// A canvas that keeps what the texts asked of it.
class TextCanvas : public K_canvasApi {
 public:
  int setTextColor(uint32_t argb) override {
    colour = argb;
    return Ok;
  }
  int selectFont(U_symbol* family, U_symbol*, double size) override {
    fontFamily = family;
    fontSize = size;
    return Ok;
  }
  int drawText(double x, double y, const char16_t* text) override {
    texts.push_back({x, y, text});
    return Ok;
  }
  int setClipRect(double x, double y, double w, double h) override {
    clip = {x, y, w, h};
    return Ok;
  }
  int clearClip() override {
    ++clipsCleared;
    return Ok;
  }
  struct Text {
    double x, y;
    std::u16string text;
  };
  std::vector<Text> texts;
  uint32_t colour = 0;
  U_symbol* fontFamily = nullptr;
  double fontSize = 0;
  std::vector<double> clip;
  int clipsCleared = 0;
};

}  // namespace

TEST_CASE("timeline layers: the background, its range and the strip over the show", "[timeline][draw]") {
  DrawFixture f;
  Vey_timeline& t = f.timeline;
  Image img(1000, 200);
  t.painter().drawBackground(img.p);
  CHECK(rgbAt(img.p, 500, 36) == rgb(22, 31, 18));  // the upper fade's first row
  for (int y = 180; y <= 196; ++y) CHECK(rgbAt(img.p, 500, y) == rgb(29, 31, 19));
  CHECK(rgbAt(img.p, 500, 179) != rgb(29, 31, 19));
  CHECK(rgbAt(img.p, 500, 197) != rgb(29, 31, 19));

  // A range paints its columns in the lighter pair, and the strip goes.
  t.setRange(15000, 10000);
  Image ranged(1000, 200);
  t.painter().drawBackground(ranged.p);
  CHECK(rgbAt(ranged.p, 400, 36) == rgb(54, 59, 38));
  CHECK(rgbAt(ranged.p, 332, 36) == rgb(22, 31, 18));
  CHECK(rgbAt(ranged.p, 500, 36) == rgb(22, 31, 18));
  CHECK(rgbAt(ranged.p, 700, 185) != rgb(29, 31, 19));

  // Twice the show's length in view: the strip ends with the show.
  t.setRange(0, 0);
  t.setVisibleSpan(60000, 3600000, true, true);
  t.prepareImage(1000, 200, 96);
  Image wide(1000, 200);
  t.painter().drawBackground(wide.p);
  CHECK(rgbAt(wide.p, 499, 185) == rgb(29, 31, 19));
  CHECK(rgbAt(wide.p, 500, 185) != rgb(29, 31, 19));
}

TEST_CASE("timeline layers: ruler ticks and the labels of major ticks", "[timeline][draw]") {
  DrawFixture f;
  // 15000 ms on 750 pixels: minor ticks every 100 ms, 5 pixels apart, and
  // the unit on every fifth label.
  std::vector<std::u16string> labels = f.labelTexts(750, 15000);
  REQUIRE(labels.size() >= 6);
  CHECK((u8s(std::vector<std::u16string>(labels.begin(), labels.begin() + 6)) ==
         std::vector<std::string>{"0 sec", "1", "2", "3", "4", "5 sec"}));
  {
    Image img(750, 200);
    f.timeline.prepareImage(750, 200, 96);
    int count = 0;
    Vey_rulerLabel l[Vey_timeline::kRulerLabelCapacity];
    f.timeline.painter().drawRulerTicks(img.p, l, Vey_timeline::kRulerLabelCapacity, &count);
    const uint32_t tick = rgb(54, 58, 44);
    const int minorTop = 200 - f.timeline.metrics().minorTickHeight - 1;
    for (int x : {5, 10, 15, 20, 30}) CHECK(rgbAt(img.p, x, minorTop) == tick);
    for (int x : {3, 7, 12}) CHECK(rgbAt(img.p, x, 199 - 2) != tick);
  }
  // 20000 ms on 1000 pixels is the next row: labels every 5 s, units on
  // every third.
  // (The tick at 20 s lies at x 1000, where the walk ends.)
  CHECK((u8s(f.labelTexts(1000, 20000)) == std::vector<std::string>{"0 sec", "5", "10", "15 sec"}));
  // A slightly longer span reaches it.
  CHECK((u8s(f.labelTexts(1000, 21000)) == std::vector<std::string>{"0 sec", "5", "10", "15 sec", "20"}));

  // The capacity holds: no more labels than room for them.
  f.timeline.setVisibleSpan(30000, 3600000, false, false);
  f.timeline.prepareImage(1000, 200, 96);
  Image img(1000, 200);
  Vey_rulerLabel few[3];
  int count = 0;
  f.timeline.painter().drawRulerTicks(img.p, few, 3, &count);
  CHECK(count == 3);

  struct Case {
    int64_t ms;
    bool units;
    int64_t major;
    const char16_t* text;
  };
  for (Case c :
       {Case{0, true, 1000, u"0 sec"}, Case{3000, false, 1000, u"3"}, Case{90000, true, 5000, u"1:30"},
        Case{65000, true, 5000, u"1:05"}, Case{120000, true, 60000, u"2 min"}, Case{120000, false, 60000, u"2"},
        Case{3600000, true, 3600000, u"1 h"}, Case{3900000, true, 60000, u"1:05"},
        Case{3905000, true, 5000, u"1:05:05"}, Case{36610000, true, 5000, u"10:10:10"}}) {
    char16_t text[Vey_rulerLabel::kCapacity + 1];
    Vey_timelinePainter::rulerLabelText(text, c.ms, c.units, c.major);
    INFO(c.ms);
    CHECK(u8(text) == u8(c.text));
  }
}

TEST_CASE("timeline layers: frame ticks at 25 fps", "[timeline][draw]") {
  DrawFixture f;
  f.setting(u"timeFormat", U_val(U::internSymbol(u"timeFormat25Fps")));
  f.timeline.setVisibleSpan(5999, 3600000, false, false);
  f.timeline.prepareImage(1000, 200, 96);
  Image img(1000, 200);
  REQUIRE(f.timeline.painter().drawFrameTicks(img.p) == 0);
  const int y = 200 - f.timeline.metrics().minorTickHeight - 1;
  const uint32_t tick = rgb(54, 58, 44);
  std::vector<int> columns;
  for (int x = 0; x < 1000; ++x)
    if (rgbAt(img.p, x, y) == tick) columns.push_back(x);
  // Every 40 ms but the whole seconds: 150 frames less 6 seconds (0 to 5).
  CHECK(columns.size() == 144);
  CHECK(columns[0] == 7);
  CHECK(columns[1] == 13);
  CHECK(rgbAt(img.p, 167, y) != tick);  // frame 25 is the second 1
  // Through the ruler only major ticks stand beside them.
  Image ruled(1000, 200);
  Vey_rulerLabel labels[Vey_timeline::kRulerLabelCapacity];
  int count = 0;
  f.timeline.painter().drawRulerTicks(ruled.p, labels, Vey_timeline::kRulerLabelCapacity, &count);
  CHECK(rgbAt(ruled.p, 167, 200 - f.timeline.metrics().majorTickHeight - 1) == tick);
  CHECK(rgbAt(ruled.p, 4, y) != tick);  // the minor tick at 25 ms is not drawn

  // Below 3 pixels a frame nothing is drawn.
  Image narrow(400, 200);
  f.timeline.prepareImage(400, 200, 96);
  CHECK(f.timeline.painter().drawFrameTicks(narrow.p) == 0);
  Image blank(400, 200);
  CHECK(sameImages(narrow.p, blank.p));
  // Without a frame format there are none.
  f.setting(u"timeFormat", U_val(U::internSymbol(u"timeFormat")));
  f.timeline.prepareImage(1000, 200, 96);
  CHECK(f.timeline.painter().drawFrameTicks(img.p) == 1);
}

TEST_CASE("timeline layers: numbered moment flags and their lines", "[timeline][draw]") {
  DrawFixture f;
  Vey_timeline& t = f.timeline;
  auto flagMatches = [&](const K_pixmap& p, int x, int number, uint32_t flagColour, uint32_t digits) {
    // The flag rectangle as it should be: its colour and the turned digits.
    const Vey_timelineMetrics& m = t.metrics();
    Image want(m.flagWidth - 1, m.bandHeight - (m.flagWidth - 1));
    K_pixmap::fill(want.p, flagColour);
    K_pixmap::drawIntegerRotated(want.p, (m.flagWidth - 8) / 2, m.bandHeight / 8, number, digits);
    for (int yy = 0; yy < want.p.height_; ++yy)
      for (int xx = 0; xx < want.p.width_; ++xx)
        if (rgbAt(p, x + 1 + xx, yy) != argbRgbPart(*K_pixmap::pixelAt(want.p, xx, yy)))
          return "pixel " + std::to_string(xx) + "," + std::to_string(yy) + " is " +
                 std::to_string(rgbAt(p, x + 1 + xx, yy)) + " not " +
                 std::to_string(argbRgbPart(*K_pixmap::pixelAt(want.p, xx, yy)));
    return std::string();
  };
  Image img(1000, 200);
  f.drawAll(img.p);
  const int xs[] = {33, 67, 100, 133};
  for (int i = 0; i < 4; ++i) {
    INFO("moment " << i + 1);
    for (int y : {0, 120, 163}) CHECK(rgbAt(img.p, xs[i], y) == rgb(81, 87, 66));
    CHECK(rgbAt(img.p, xs[i], 164) != rgb(81, 87, 66));
    // The close button covers most of the first flag.
    if (i > 0) CHECK(flagMatches(img.p, xs[i], i + 1, rgb(85, 91, 70), makeArgb(223, 223, 223, 255)) == "");
  }
  for (int y = 0; y < 3; ++y) CHECK(rgbAt(img.p, 40, y) == rgb(85, 91, 70));
  CHECK(rgbAt(img.p, 33, 100) == rgb(81, 87, 66));

  // Two leading events at 3000 ms share one flag, drawn highlighted when
  // either is selected; the numbers stay.
  for (size_t selected : {2, 3}) {
    f.store(Vey_tables::KindScript)->unselectAllRows();
    f.store(Vey_tables::KindScript)->setSidSelected(f.sidAt(selected), true);
    Image hi(1000, 200);
    f.drawAll(hi.p);
    INFO("selected index " << selected);
    CHECK(rgbAt(hi.p, 100, 120) == rgb(169, 179, 147));
    CHECK(flagMatches(hi.p, 100, 3, rgb(181, 191, 159), makeArgb(84, 64, 12, 255)) == "");
    CHECK(rgbAt(hi.p, 67, 120) == rgb(81, 87, 66));
  }
  f.store(Vey_tables::KindScript)->unselectAllRows();

  // Flags left of the view still count: the last is number 4.
  t.setVisibleSpan(20000, 3602500, false, false);
  Image later(1000, 200);
  f.drawAll(later.p);
  CHECK(flagMatches(later.p, 75, 4, rgb(85, 91, 70), makeArgb(223, 223, 223, 255)) == "");

  // A flag that would start at the right edge is not drawn: its line is.
  t.setVisibleSpan(3003, 3600000, true, true);
  Image edge(1000, 200);
  f.drawAll(edge.p);
  CHECK(rgbAt(edge.p, 999, 100) == rgb(81, 87, 66));
  Image bare(1000, 200);
  t.painter().drawBackground(bare.p);
  CHECK(rgbAt(edge.p, 999, 10) != rgb(85, 91, 70));

  // The hovered time draws its line through the ruler band.
  Vey_timelineHover hover;
  hover.time = 2000;
  Image hovered(1000, 200);
  t.setVisibleSpan(30000, 3600000, false, false);
  f.drawAll(hovered.p, hover);
  CHECK(rgbAt(hovered.p, 67, 190) == rgb(255, 255, 255));
  CHECK(rgbAt(hovered.p, 100, 190) != rgb(255, 255, 255));
}

TEST_CASE("timeline layers: the current-time cursor and its grips", "[timeline][draw]") {
  DrawFixture f;
  Image img(1000, 200);
  f.drawAll(img.p);
  CHECK(rgbAt(img.p, 165, 10) == rgb(131, 140, 110));
  CHECK(rgbAt(img.p, 166, 10) == rgb(180, 180, 180));
  CHECK(rgbAt(img.p, 167, 10) == rgb(131, 140, 110));
  CHECK(rgbAt(img.p, 167, 190) == rgb(131, 140, 110));
  CHECK(rgbAt(img.p, 167, 100) != rgb(131, 140, 110));

  f.timeline.input().setGripHovered(true);
  Image hovered(1000, 200);
  f.drawAll(hovered.p);
  CHECK(rgbAt(hovered.p, 165, 10) == rgb(186, 199, 156));
  CHECK(rgbAt(hovered.p, 166, 10) == rgb(255, 255, 255));
  CHECK(rgbAt(hovered.p, 167, 100) == rgb(186, 199, 156));  // the column across the lanes
}

TEST_CASE("timeline layers: the toolbar buttons and the zoom track", "[timeline][draw]") {
  DrawFixture f;
  Vey_timeline& t = f.timeline;
  Image img(1000, 200);
  f.drawAll(img.p);
  struct Place {
    int x, y;
  };
  const Place places[6] = {{8, 3}, {868, 164}, {960, 164}, {896, 3}, {928, 3}, {960, 3}};
  for (int i = 0; i < 6; ++i) {
    const Vey_timelineButton& b = t.buttons()[size_t(i)];
    INFO("button " << i);
    CHECK(b.placed);
    CHECK(b.x == places[i].x);
    CHECK(b.y == places[i].y);
    CHECK(b.width == 32);
    CHECK(b.height == 32);
  }
  // The close button's key colour lies inside its square.
  uint32_t key = 0;
  REQUIRE(Vey_viewImages::keyColour(u"small_close_button.png", &key) == Ok);
  int keyed = 0;
  for (int y = 3; y < 35; ++y)
    for (int x = 8; x < 40; ++x)
      if (near(rgbAt(img.p, x, y), key, 6)) ++keyed;
  CHECK(keyed > 20);
  const uint32_t dark = rgb(48, 41, 29), light = rgb(181, 155, 111);
  CHECK(rgbAt(img.p, 903, 179) == dark);
  CHECK(rgbAt(img.p, 903, 180) == dark);
  CHECK(rgbAt(img.p, 904, 180) == light);
  CHECK(rgbAt(img.p, 940, 180) == light);
  CHECK(rgbAt(img.p, 940, 181) == dark);
  CHECK(rgbAt(img.p, 902, 180) != dark);

  // During playback nothing is placed and the track is not drawn.
  f.app.playing = true;
  Image playing(1000, 200);
  f.drawAll(playing.p);
  for (const Vey_timelineButton& b : t.buttons()) CHECK_FALSE(b.placed);
  CHECK(rgbAt(playing.p, 904, 180) != light);
  f.app.playing = false;

  // A button whose icon file is missing is not placed; the rest are.
  const fs::path folder = fs::path(std::getenv("CORVEL3D_USER_DIR") ? std::getenv("CORVEL3D_USER_DIR") : "/tmp") /
                          "timeline_icons_without_insert";
  fs::remove_all(folder);
  fs::create_directories(folder);
  for (const Vey_viewImage& image : Vey_viewImages::timelineIcons())
    if (image.file != u"small_insert_button.png")
      fs::copy_file(fs::path(appFolder()) / "textures" / u8(image.file), folder / u8(image.file));
  const std::u16string folderText = U_string::fromUtf8String(folder.string());
  f.useIcons(folderText.c_str());
  Image missing(1000, 200);
  f.drawAll(missing.p);
  CHECK_FALSE(t.buttons()[Vey_timeline::ButtonInsert].placed);
  CHECK(t.buttons()[Vey_timeline::ButtonClose].placed);
  CHECK(t.buttons()[Vey_timeline::ButtonTabLeft].placed);
  fs::remove_all(folder);
}

TEST_CASE("timeline layers: events as bars and dots, the dot cache and the counters", "[timeline][draw]") {
  DrawFixture f;
  Vey_timeline& t = f.timeline;
  const int redrawsBefore = f.app.log.count("designView redraw");
  Image img(1000, 200);
  f.drawAll(img.p);
  // The counters: five events, nothing unplaced or selected, their prices.
  int events = -1, unplaced = -1, selected = -1;
  double price = -1, expected = 0;
  t.eventCounts(&events, &unplaced, &selected, &price);
  {
    const std::vector<Vey_representedEvent*>* list = nullptr;
    Vey_show::EventsView view(f.show.get(), &list, nullptr);
    for (const Vey_representedEvent* e : *list) expected += e->price;
  }
  CHECK(events == 5);
  CHECK(unplaced == 0);
  CHECK(selected == 0);
  CHECK(price == expected);
  CHECK(f.app.log.count("designView redraw") == redrawsBefore + 1);
  // Nothing changed: no more redraws of the 3D view.
  Image again(1000, 200);
  f.drawAll(again.p);
  CHECK(f.app.log.count("designView redraw") == redrawsBefore + 1);
  CHECK(sameImages(img.p, again.p));
  f.store(Vey_tables::KindScript)->setSidSelected(f.sidAt(0), true);
  f.drawAll(again.p);
  t.eventCounts(nullptr, nullptr, &selected, nullptr);
  CHECK(selected == 1);
  CHECK(f.app.log.count("designView redraw") == redrawsBefore + 2);
  f.store(Vey_tables::KindScript)->unselectAllRows();

  // The first event's bar runs from 1000 ms to its end at 3000 ms on row 36.
  const uint32_t background = rgb(22, 31, 18);
  Image bare(1000, 200);
  t.painter().drawBackground(bare.p);
  CHECK(rgbAt(img.p, 60, 36) != background);
  CHECK(rgbAt(img.p, 60, 37) == rgbAt(bare.p, 60, 37));  // a plain bar is one row
  // In dots mode only the hovered bar is painted; every dot stays.
  Image dots(1000, 200);
  f.drawAll(dots.p, {}, true);
  CHECK(rgbAt(dots.p, 60, 36) == background);
  for (int x : {33, 67}) CHECK(rgbAt(dots.p, x, 37) == rgbAt(img.p, x, 37));
  Vey_timelineHover hover;
  hover.sid = f.sidAt(0);
  Image hovered(1000, 200);
  f.drawAll(hovered.p, hover, true);
  CHECK(rgbAt(hovered.p, 60, 36) != background);
  CHECK(rgbAt(hovered.p, 60, 37) != rgbAt(bare.p, 60, 37));  // the hovered band is three rows

  // The dot cache: 40 slots made for one image height.
  Vey_shapePainter painter;
  REQUIRE(t.painter().makeDotImage(0, &painter, 200, 0, 0) == Ok);
  REQUIRE(t.painter().makeDotImage(39, &painter, 200, 3, 9) == Ok);
  CHECK(t.painter().dotImage(0).width_ == 5);
  CHECK(t.painter().dotImage(39).width_ == 28);
  CHECK(t.painter().dotValid(0));
  CHECK(t.painter().dotCacheHeight() == 200);
  Image low(1000, 150);
  t.prepareImage(1000, 150, 96);
  t.painter().drawEvents(low.p, -1, {}, nullptr, false);
  CHECK(t.painter().dotCacheHeight() == 150);
  CHECK_FALSE(t.painter().dotValid(39));
  t.prepareImage(1000, 200, 96);
  // The marks for a band of 36.
  t.painter().makeMarkImages();
  CHECK(t.painter().marksBandHeight() == 36);
  CHECK(t.painter().capImage().width_ == 18);
  CHECK(t.painter().rowMarkImage(false).width_ == 10);
  CHECK(t.painter().rowMarkImage(true).width_ == 10);
}

TEST_CASE("timeline layers: the hovered bar's label rectangle and note box", "[timeline][draw]") {
  DrawFixture f;
  Vey_timeline& t = f.timeline;
  Image img(1000, 200);
  t.prepareImage(1000, 200, 96);
  Vey_eventLabel label;
  label.width = 20;
  label.offset = 6;
  label.height = 13;
  label.note = u"(5\u00b0)";
  label.noteWidth = 30;
  label.angleSign = 1;
  Vey_timelineHover hover;
  hover.sid = f.sidAt(0);
  t.painter().drawEvents(img.p, -1, hover, &label, false);
  REQUIRE(label.present);
  CHECK(label.memberCount == -1);
  CHECK(label.x == 33);
  CHECK(label.y == 30);
  CHECK(label.w == 100 - 33);
  CHECK(label.h == 13);
  CHECK(label.noteX == 100);
  CHECK(rgbAt(img.p, 110, 35) == rgb(16, 144, 16));
  int counted = 0;
  t.eventCounts(&counted, nullptr, nullptr, nullptr);
  CHECK(counted == 5);

  // The canvas draws it clipped to its rectangle, then the note.
  TextCanvas canvas;
  label.fontSize = 10;
  label.memberCount = 3;
  t.painter().drawHoverLabel(&canvas, label);
  REQUIRE(canvas.texts.size() == 2);
  CHECK(u8(canvas.texts[0].text) == "[3] ");
  CHECK(u8(canvas.texts[1].text) == u8(label.note));
  CHECK((canvas.clip == std::vector<double>{33, 30, 67, 13}));
  CHECK(canvas.clipsCleared == 1);
  CHECK(canvas.fontFamily == t.painter().labelFont());

  // A long label is cut at a whole character: never half a surrogate pair.
  label.memberCount = -1;
  label.text = std::u16string(98, u'a') + u"\U0001F386";
  canvas.texts.clear();
  t.painter().drawHoverLabel(&canvas, label);
  CHECK(u8(canvas.texts[0].text) == std::string(98, 'a'));
  // Absent: nothing.
  label.present = false;
  canvas.texts.clear();
  t.painter().drawHoverLabel(&canvas, label);
  CHECK(canvas.texts.empty());
}

TEST_CASE("timeline layers: ruler labels and the edit group through the canvas", "[timeline][draw]") {
  DrawFixture f;
  Vey_timeline& t = f.timeline;
  Vey_rulerLabel labels[2];
  labels[0].x = 0;
  labels[1].x = 167;
  std::char_traits<char16_t>::copy(labels[0].text, u"0 sec", 6);
  std::char_traits<char16_t>::copy(labels[1].text, u"5", 2);
  TextCanvas canvas;
  t.painter().drawRulerLabels(&canvas, labels, 2, 200);
  REQUIRE(canvas.texts.size() == 2);
  CHECK(canvas.colour == opaqueArgb(rgb(178, 191, 148)));
  CHECK(canvas.fontSize == 10);
  CHECK(canvas.texts[1].x == 167 + 6);
  CHECK(canvas.texts[1].y == 200 - 36);
  // Without an edit group the group label draws nothing.
  canvas.texts.clear();
  t.painter().drawEditGroupLabel(&canvas, 200);
  CHECK(canvas.texts.empty());
}

TEST_CASE("timeline layers: songs, their waveforms, fades and outlines", "[timeline][draw]") {
  // A song of the fixture: six seconds of one sample value, at a start time.
  auto addSong = [](DrawFixture& f, uint8_t sample, const char16_t* rows) {
    std::vector<uint8_t> waveform(6000, sample);
    REQUIRE(f.show->addSongAsset(u"tune.bin", 6000, waveform.data(), uint32_t(waveform.size())) == Ok);
    f.show->setSongArchivalName(U::internSymbol(u"Tune"), U::internSymbol(u"tune.bin"));
    REQUIRE(f.addRows(Vey_tables::KindSongs, rows) == Ok);
    f.store(Vey_tables::KindSongs)->unselectAllRows();
  };
  {
    DrawFixture f;
    Image without(1000, 200);
    f.drawAll(without.p);
    addSong(f, 255, u"[{[songRef 1] [songName Tune] [startTime 3000]}]");
    Image img(1000, 200);
    f.drawAll(img.p);
    // Columns from row 15 to 185 between the clip's pixels 100 and 300.
    const uint32_t column = rgbAt(img.p, 250, 100);
    CHECK(column != rgbAt(without.p, 250, 100));
    for (int y : {15, 60, 185}) CHECK(rgbAt(img.p, 250, y) == column);
    CHECK(rgbAt(img.p, 250, 14) != column);
    CHECK(rgbAt(img.p, 250, 186) != column);
    CHECK(rgbAt(img.p, 99, 60) == rgbAt(without.p, 99, 60));
    CHECK(rgbAt(img.p, 299, 60) == column);
    CHECK(rgbAt(img.p, 300, 60) == rgbAt(without.p, 300, 60));
  }
  {
    // Silent songs draw only their outlines: the first (even) on row 12,
    // the second (odd) on row 20.
    DrawFixture f;
    Image without(1000, 200);
    f.drawAll(without.p);
    addSong(f, 0, u"[{[songRef 1] [songName Tune] [startTime 3000]}]");
    Image img(1000, 200);
    f.drawAll(img.p);
    const std::vector<int> upper = differingColumns(img.p, without.p, 12);
    REQUIRE_FALSE(upper.empty());
    CHECK(upper.front() >= 100);
    CHECK(upper.back() < 300);
    CHECK(differingColumns(img.p, without.p, 20).empty());
    CHECK(differingColumns(img.p, without.p, 100).empty());
    REQUIRE(f.addRows(Vey_tables::KindSongs, u"[{[songRef 2] [songName Tune] [startTime 20000]}]") == Ok);
    f.store(Vey_tables::KindSongs)->unselectAllRows();
    Image two(1000, 200);
    f.drawAll(two.p);
    const std::vector<int> lower = differingColumns(two.p, img.p, 20);
    REQUIRE_FALSE(lower.empty());
    CHECK(lower.front() >= 666);
    CHECK(differingColumns(two.p, img.p, 12).empty());
  }
  {
    // With fades the columns ramp up from the clip's start and down to its
    // end; during a fade drag the dragged fade is shaded.
    DrawFixture f;
    addSong(f, 255, u"[{[songRef 1] [songName Tune] [startTime 3000] [fadeInDuration 3000] [fadeOutDuration 1500]}]");
    Image faded(1000, 200);
    f.drawAll(faded.p);
    auto halfHeight = [&](int x) {
      int h = 0;
      const uint32_t c = rgbAt(faded.p, x, 100);
      while (100 - h - 1 >= 0 && rgbAt(faded.p, x, 100 - h - 1) == c) ++h;
      return h;
    };
    CHECK(halfHeight(130) < halfHeight(160));
    CHECK(halfHeight(160) < halfHeight(210));
    CHECK(halfHeight(295) < halfHeight(260));
    const std::vector<Vey_representedSong*>* songs = nullptr;
    REQUIRE(f.show->representedSongs(&songs, nullptr) == Ok);
    f.store(Vey_tables::KindSongs)->setSidSelected((*songs)[0]->sid, true);
    Image selectedSong(1000, 200);
    f.drawAll(selectedSong.p);
    f.timeline.input().setDragMode(Vey_timeline::DragSongFade);
    Image dragging(1000, 200);
    f.drawAll(dragging.p);
    f.timeline.input().setDragMode(Vey_timeline::DragNone);
    const std::vector<int> shaded = differingColumns(dragging.p, selectedSong.p, 40);
    REQUIRE_FALSE(shaded.empty());
    CHECK(shaded.front() >= 100);
    CHECK(shaded.back() < 200);
  }
}

TEST_CASE("timeline layers: a long song's peaks are made for the columns in view", "[timeline][draw]") {
  DrawFixture f;
  Vey_timeline& t = f.timeline;
  // Three hours of audio at the narrowest span on a 1920-pixel image: 3840
  // pixels a second, 41 MB of peaks for the whole song.
  const int32_t ms = 3 * 3600 * 1000;
  std::vector<uint8_t> waveform(size_t(ms), 200);
  REQUIRE(f.show->addSongAsset(u"long.bin", ms, waveform.data(), uint32_t(waveform.size())) == Ok);
  f.show->setSongArchivalName(U::internSymbol(u"Long"), U::internSymbol(u"long.bin"));
  REQUIRE(f.addRows(Vey_tables::KindSongs, u"[{[songRef 1] [songName Long] [startTime 0]}]") == Ok);
  t.setVisibleSpan(500, 3600000 + 10000, false, false);
  t.prepareImage(1920, 173, 96);
  Image img(1920, 173);
  t.painter().drawSongs(img.p, 0, 0);
  Vey_loadedAudioResource* audio = f.show->songAudioResource(U::internSymbol(u"Long"));
  REQUIRE(audio);
  CHECK(audio->peaksBinsPerSecond == 3840);
  CHECK(audio->extra.size() <= 1920);
  CHECK(audio->extra.size() > 1000);
  CHECK(audio->peaksFirstBin == 10000 * 3840 / 1000);
  CHECK(rgbAt(img.p, 960, 86) != 0);

  // Windowed peaks are the whole song's peaks over the window.
  std::vector<uint8_t> varied(10000);
  for (size_t i = 0; i < varied.size(); ++i) varied[i] = uint8_t((i * 37 + i / 7) % 251);
  REQUIRE(f.show->addSongAsset(u"varied.bin", 10000, varied.data(), uint32_t(varied.size())) == Ok);
  f.show->setSongArchivalName(U::internSymbol(u"Varied"), U::internSymbol(u"varied.bin"));
  Vey_loadedAudioResource* v = f.show->songAudioResource(U::internSymbol(u"Varied"));
  REQUIRE(v);
  const std::vector<uint8_t> whole = f.app.waveformPeaks(varied, 100);
  REQUIRE(v->updateWaveformPeaksInWindow(100, 20, 30) == Ok);
  CHECK(v->extra == std::vector<uint8_t>(whole.begin() + 20, whole.begin() + 50));
  // The whole song again: all of it.
  REQUIRE(v->updateWaveformPeaks(100) == Ok);
  CHECK(v->extra == whole);
}

TEST_CASE("timeline layers: camera keys, shown or hidden", "[timeline][draw]") {
  DrawFixture f;
  Image without(1000, 200);
  f.drawAll(without.p);
  REQUIRE(f.addRows(Vey_tables::KindCamera,
                    u"[{[type keyFrame] [keyFrameTime 15000] [cameraCoordinates [1 2 3]] "
                    u"[lookAtCoordinates [0 0 0]]}]") == Ok);
  f.store(Vey_tables::KindCamera)->unselectAllRows();
  Image shown(1000, 200);
  f.drawAll(shown.p);
  CHECK((differingColumns(shown.p, without.p, 100) == std::vector<int>{499, 500, 501}));
  f.app.cameraKeysVisible = false;
  Image hidden(1000, 200);
  f.drawAll(hidden.p);
  CHECK(sameImages(hidden.p, without.p));
}

TEST_CASE("timeline layers: the known show's image is kept for people to look at", "[timeline][draw]") {
  DrawFixture f;
  Image img(1000, 200);
  f.drawAll(img.p);
  // The PNG writer takes RGBA rows from the bottom up.
  std::vector<uint8_t> rgba(size_t(1000) * 200 * 4);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 1000; ++x) {
      const uint32_t c = *K_pixmap::pixelAt(img.p, x, y);
      uint8_t* o = &rgba[(size_t(199 - y) * 1000 + size_t(x)) * 4];
      o[0] = uint8_t(argbRed(c)), o[1] = uint8_t(argbGreen(c)), o[2] = uint8_t(argbBlue(c)), o[3] = 255;
    }
  fs::create_directories("test-output");
  const std::u16string path = U_string::fromUtf8String(fs::absolute("test-output/timeline_layers.png").string());
  CHECK(writePngFile(path.c_str(), 1000, 200, rgba.data(), true) == Ok);
  CHECK(fs::file_size("test-output/timeline_layers.png") > 1000);
}

TEST_CASE("timeline layers: a view far into a long bar, and the index after a selection", "[timeline][draw]") {
  DrawFixture f;
  Vey_timeline& t = f.timeline;
  // Every line lasts 20 s: the event at 3000 ms reaches past 20000 ms.
  t.setParseCache(std::make_shared<Vey_parseCache>([](const U_val& description, const U_val&) {
    if (!description.isDefined()) return U_val();
    return U::read(u"{[piece_info {[timelineDuration 20.0]}]}");
  }));
  Image whole(1000, 200);
  f.drawAll(whole.p);
  t.setVisibleSpan(5000, 3615000, false, false);
  Image late(1000, 200), bare(1000, 200);
  f.drawAll(late.p);
  t.painter().drawBackground(bare.p);
  const std::vector<Vey_representedEvent*>* events = nullptr;
  Vey_eventGeometry g;
  {
    Vey_show::EventsView view(f.show.get(), &events, nullptr);
    REQUIRE(events);
    REQUIRE(t.eventGeometry(*(*events)[2], t.lanesPixels(), 1000.0 / 5000, t.rowsChainAsRows(), &g) == Ok);
  }
  CHECK(g.startX == 0);
  CHECK(g.endX > 1000);
  for (int x : {10, 300, 600, 990}) {
    INFO("column " << x);
    CHECK(rgbAt(late.p, x, g.y) != rgbAt(bare.p, x, g.y));
  }
  int counted = -1, selected = -1;
  t.eventCounts(&counted, nullptr, &selected, nullptr);
  CHECK(counted == 5);
  CHECK(selected == 0);
  // Selecting it moves the events' generation: the redraw highlights it
  // and counts it.
  f.store(Vey_tables::KindScript)->setSidSelected(f.sidAt(2), true);
  Image chosen(1000, 200);
  f.drawAll(chosen.p);
  t.eventCounts(&counted, nullptr, &selected, nullptr);
  CHECK(selected == 1);
  CHECK(rgbAt(chosen.p, 600, g.y) != rgbAt(late.p, 600, g.y));
  // Back to the whole span: the same events and flags between the bands
  // as before the scroll (the strip and ticks in the bands are not theirs).
  f.store(Vey_tables::KindScript)->unselectAllRows();
  t.setVisibleSpan(30000, 3600000, false, false);
  Image again(1000, 200);
  f.drawAll(again.p);
  const Vey_timelineMetrics& m = t.metrics();
  for (int y = m.bandHeight; y < 200 - m.bandHeight; ++y) {
    INFO("row " << y);
    CHECK(differingColumns(again.p, whole.p, y).empty());
  }
}

namespace {

// The moment flags as drawn before the layer knew which flags lie under
// later ones: every event walked from the show start, every flag drawn
// whole.
void walkedMomentFlags(Vey_timeline& t, Vey_show* show, const K_pixmap& img, const Vey_timelineHover& hover) {
  const int W = img.width_, H = img.height_;
  REQUIRE(t.ensureRows() == Ok);
  const std::vector<Vey_representedEvent*>* events = nullptr;
  Vey_show::EventsView view(show, &events, nullptr);
  REQUIRE(events);
  std::map<int32_t, Vey_drawnMoment> drawn;
  const Vey_timelineMetrics& m = t.metrics();
  const int R = (H - 2 * m.bandHeight) / 12 * 12;
  const double p = double(W) / t.visibleSpan();
  const uint32_t bright = makeRgb(226, 239, 196);
  auto fill = [&](int64_t x, int64_t y, int64_t w, int64_t h, uint32_t colour) {
    K_pixmap::fillWithMode(K_pixmap::clippedView(img, int32_t(x), int32_t(y), int32_t(w), int32_t(h)), colour, 3);
  };
  std::set<U_symbol*> groups;
  std::set<int> chains;
  int number = 0;
  bool stopped = false;
  for (const Vey_representedEvent* e : *events) {
    const bool follower = (e->group && groups.count(e->group)) || (e->chainRef != 0 && chains.count(e->chainRef));
    if (e->group) groups.insert(e->group);
    if (e->chainRef != 0) chains.insert(e->chainRef);
    Vey_eventGeometry g;
    if (follower) {
      if (hover.sid >= 0 && e->sid == hover.sid && t.eventGeometry(*e, R, p, t.rowsChainAsRows(), &g) == Ok)
        fill(g.actionX, H - m.bandHeight, 1, m.bandHeight, bright);
      continue;
    }
    const bool atHoveredTime = hover.time != -1 && e->actionTime == hover.time;
    const bool flagged = (hover.sid >= 0 && e->sid == hover.sid) || (hover.group && e->group == hover.group) ||
                         e->selected || atHoveredTime;
    auto it = drawn.find(e->actionTime);
    if (it != drawn.end()) {
      if (!(flagged && !it->second.flagged)) continue;
      it->second = {e->sid, flagged};
    } else {
      drawn[e->actionTime] = {e->sid, flagged};
      ++number;
    }
    if (stopped) continue;
    if (t.eventGeometry(*e, R, p, t.rowsChainAsRows(), &g) != Ok) continue;
    if (g.actionX + m.flagWidth < 0) continue;
    if (g.actionX + 1 >= W) stopped = true;
    uint32_t D, C;
    if (atHoveredTime) {
      D = flagged ? makeRgb(255, 255, 255) : bright;
      C = flagged ? makeRgb(255, 255, 255) : makeRgb(242, 255, 212);
    } else {
      D = flagged ? makeRgb(169, 179, 147) : makeRgb(81, 87, 66);
      C = flagged ? makeRgb(181, 191, 159) : makeRgb(85, 91, 70);
    }
    const int columnHeight = atHoveredTime ? H : H - m.bandHeight;
    fill(g.actionX, 0, 1, columnHeight, D);
    if (!e->partNumber && columnHeight < H) fill(g.actionX, columnHeight + 2, 2, 2, bright);
    const int side = m.flagWidth - 1;
    const int flagHeight = m.bandHeight - side;
    K_pixmap flag = K_pixmap::clippedView(img, g.actionX + 1, 0, side, flagHeight);
    K_pixmap::fillWithMode(flag, C, 3);
    K_pixmap::fillTriangleWideTop(K_pixmap::clippedView(img, g.actionX + 1, flagHeight, side, side), C, 3, 2);
    if (flag.width_ == side && g.actionX + 1 >= 0)
      K_pixmap::drawIntegerRotated(flag, (m.flagWidth - 8) / 2, m.bandHeight / 8, number,
                                   flagged || atHoveredTime ? makeArgb(84, 64, 12, 255) : makeArgb(223, 223, 223, 255));
  }
}

}  // namespace

TEST_CASE("timeline layers: crowded moment flags draw what every flag drawn whole draws", "[timeline][draw]") {
  // 600 events over 29 s, many moments a pixel or less apart at the wider
  // spans, some at one time, some without a part, in groups and chains, one
  // selected; views from the start, in the middle and at the image's
  // right edge, with and without a hovered time and event.
  DrawFixture f;
  Vey_timeline& t = f.timeline;
  std::u16string rows = u"[";
  for (int i = 0; i < 600; ++i) {
    const int time = 500 + i * 47 - (i % 4 == 3 ? 47 : 0);
    std::string row = "{[actionTime " + std::to_string(time) + "] [position P" + std::to_string(1 + i % 3) + "]";
    if (i % 13 != 12) row += i % 2 ? " [partNumber \"75R\"]" : " [partNumber \"100G\"]";
    if (i % 9 == 0) row += " [group G" + std::to_string(i / 90) + "]";
    else if (i % 7 == 0) row += " [chainRef " + std::to_string(1 + i / 70) + "]";
    row += "} ";
    rows += std::u16string(row.begin(), row.end());
  }
  rows += u"]";
  REQUIRE(f.addRowsNamingParts(Vey_tables::KindScript, rows.c_str()) == Ok);
  f.store(Vey_tables::KindScript)->setSidSelected(f.sidAt(40), true);
  struct View {
    uint32_t span;
    int64_t start;
  };
  for (const View v : {View{30000, 3600000}, View{20000, 3605000}, View{4000, 3611000}, View{12000, 3618030}}) {
    for (int hovered = 0; hovered < 3; ++hovered) {
      REQUIRE(t.setVisibleSpan(v.span, v.start, false, false) == Ok);
      Vey_timelineHover hover;
      if (hovered == 1) hover.time = 500 + 100 * 47;
      if (hovered == 2) hover.sid = f.sidAt(99), hover.time = 500 + 99 * 47;
      for (int width : {1000, 997}) {
        INFO("span " << v.span << " from " << v.start << ", hover " << hovered << ", width " << width);
        Image drawn(width, 200), walked(width, 200), bare(width, 200);
        t.prepareImage(width, 200, 96);
        t.painter().drawBackground(drawn.p);
        t.painter().drawBackground(walked.p);
        t.painter().drawBackground(bare.p);
        REQUIRE(t.painter().drawMomentFlags(drawn.p, nullptr, -1, hover) == Ok);
        walkedMomentFlags(t, f.show.get(), walked.p, hover);
        for (int y = 0; y < 200; ++y) {
          INFO("row " << y);
          CHECK(differingColumns(drawn.p, walked.p, y).empty());
        }
        // Flags crowd the band: the comparison is of many of them.
        CHECK(differingColumns(drawn.p, bare.p, 1).size() > 500);
      }
    }
  }
}
