// The 3D view's labels on the known show, drawn on a canvas double of the
// main window: cutting texts at a whole character, the statistics box
// from the timeline's counts, the textures and their colours, the
// captions under the column buttons, flash labels expiring on the view's
// tick, and which label lies under the pointer.
#include <catch.hpp>

#include <memory>
#include <string>
#include <vector>

#include "../views/known_show.h"
#include "app/design/vey_design_view.h"
#include "app/show/vey_represented_rows.h"
#include "k/pixmap/k_pixmap.h"
#include "k/platform/k_canvas_api.h"
#include "k/platform/k_render_context_3d_api.h"
#include "k/platform/k_renderer_api.h"
#include "k/table/k_row_store_api.h"
#include "k/window/k_window_api.h"
#include "render/proxy/k_render_proxy.h"
#include "u/array/u_array.h"
#include "u/text/u_string.h"
#include "u/value/u_intern.h"
#include "u/value/u_map.h"
#include "u/value/u_symbols.h"

namespace {

// A 256 x 32 drawing canvas whose text is a block of its colour, 10 pixels
// a unit wide, from the drawing point to 14 pixels below it.
class BlockCanvas : public K_canvasApi {
 public:
  // Both drawing methods index the pixels as row * 256 + column, so the pixmap has to stay 256
  // wide. Another width here would shear what they draw.
  BlockCanvas() : pixels(K_pixmap::newPixmap(256, 32)) {}
  ~BlockCanvas() override { K_pixmap::freePixmap(&pixels); }
  K_pixmap pixels;
  uint32_t fill = 0, text = 0;
  int setFillColor(uint32_t argb) override {
    fill = argb;
    return Ok;
  }
  int setTextColor(uint32_t argb) override {
    text = argb;
    return Ok;
  }
  // Clips at the right and bottom edges alone, so x and y must not be negative. The colour
  // replaces what was there without blending, so the fill's own alpha byte ends up in the pixmap.
  int fillRect(double x, double y, double w, double h) override {
    for (int32_t j = int32_t(y); j < int32_t(y + h) && j < pixels.height_; ++j)
      for (int32_t i = int32_t(x); i < int32_t(x + w) && i < pixels.width_; ++i) pixels.pixels_[j * 256 + i] = fill;
    return Ok;
  }
  // Remembers just the latest selection: fontOk turns false again when a later call asks for
  // another family or size.
  int selectFont(U_symbol* family, U_symbol*, double size) override {
    fontOk = family == S::Helvetica.get() && size == 18;
    return Ok;
  }
  // The block is 10 pixels for each UTF-16 unit, spaces included, and is clipped at the right edge
  // but not at the bottom: with 32 rows, y may be 18 at most.
  int drawText(double x, double y, const char16_t* t) override {
    const int32_t w = int32_t(std::u16string(t).size()) * 10;
    for (int32_t j = int32_t(y); j < int32_t(y) + 14; ++j)
      for (int32_t i = int32_t(x); i < int32_t(x) + w && i < 256; ++i) pixels.pixels_[j * 256 + i] = text;
    return Ok;
  }
  // Measures by the count alone and ignores the text. The 10 pixels a unit match drawText, so a
  // test can work out a label's width by hand: 8 units give 80.
  int measureText(int32_t* first, int32_t* second, double* third, const char16_t*, int32_t count) override {
    *first = 0, *second = 10 * count, *third = 10.0 * count;
    return Ok;
  }
  int lockPixels(K_pixmap* out) override {
    *out = pixels;
    return Ok;
  }
  int unlockPixels(K_pixmap*) override { return Ok; }
  // The canvas belongs to whoever asked for it and deletes itself here, as the interface's release
  // is the one way its user gives it back.
  int release() override {
    delete this;
    return Ok;
  }
  bool fontOk = false;
};

// The main window: makes block canvases and has a language the test sets.
struct CanvasWindow : K_windowApi {
  explicit CanvasWindow(K_platformApi* platform) : K_windowApi(platform, 0, nullptr) {}
  // The requested size is ignored, since the double has one fixed size. The count lets a test tell
  // a canvas that was used again from a new one.
  K_canvasApi* newCanvas(const U_val&) override {
    ++made;
    last = new BlockCanvas;
    return last;
  }
  U_symbol* language() override { return languageSymbol; }
  int made = 0;
  // Not owned: the pointer is good until the canvas is released, so a test may read it just while
  // the overlays still hold that canvas.
  BlockCanvas* last = nullptr;
  U_symbol* languageSymbol = U::internSymbol(u"english");
};

// The members stand in the order they depend on each other: the timeline logs to the show's app
// and the window uses its platform, so the show is built first and destroyed last.
struct LabelFixture {
  KnownShow show;
  RecordingTimeline timeline{&show.app.log};
  std::unique_ptr<CanvasWindow> window;
  std::unique_ptr<Vey_designView> view;

  LabelFixture() {
    window = std::make_unique<CanvasWindow>(show.app.platform());
    // The app gets a plain pointer while the fixture keeps the ownership, which is why the
    // destructor has to take it back.
    show.app.appWindow_ = window.get();
    view = std::make_unique<Vey_designView>(&show.app, show.show.get(), nullptr);
    view->setTimeline(&timeline);
    // The view learns its size from this event: 1280 x 800 at 72 pixels an inch, the same size the
    // caption tests pass in.
    U_val data =
        U_val::newMap({S::rect.get(), U_val::newArray({U_val(1280), U_val(800)}), S::pixelsPerInch.get(), U_val(72.0)});
    view->onCanvasChanged(U_val::newMap(S::eventData.get(), data));
    // Lays out the three button bars, because the captions take their places from the buttons'
    // rectangles.
    for (int kind : {0, 1, 2}) view->buttons().layoutButtons(false, view->buttons().bar(kind));
  }
  ~LabelFixture() {
    // The view goes first, while the app still has its window, and the app's pointer is cleared
    // before the window itself is destroyed with the members.
    view.reset();
    show.app.appWindow_ = nullptr;
  }
  void setClock(double seconds) { show.app.keysPlatform()->clock = seconds; }
  std::vector<std::string> statistics() {
    std::vector<std::string> out;
    for (const auto& l : view->overlays().statisticsLabels()) out.push_back(U_string::toUtf8String(l->text.c_str()));
    return out;
  }
};

// A braced list cannot stand as an operand of ==, so this passes it through a parameter and makes
// it a vector that CHECK can compare and print.
std::vector<std::string> lines(std::vector<std::string> v) { return v; }

struct Texel {
  uint32_t r, g, b, a;
};

// The bytes of a texel lie in the order blue, green, red, alpha, hence the swapped indices. Texel
// (86, 20) of a 256 wide texture starts at byte (20 * 256 + 86) * 4 = 20824. Nothing checks the
// range, so x and y must lie inside the texture.
Texel texel(const RenderTexture2dProxy& t, int32_t x, int32_t y) {
  const uint8_t* p = t.data_.data() + (size_t(y) * size_t(t.width_) + size_t(x)) * 4;
  return {p[2], p[1], p[0], p[3]};
}

}  // namespace

TEST_CASE("A label's text is cut at a whole character", "[design][labels]") {
  struct Case {
    const char* what;
    std::u16string text;
    // Counted in UTF-16 units, so a character outside the basic plane counts as two. With 126
    // letters before it, the pair takes units 127 and 128; a cut after 127 would leave half of it,
    // so 126 are kept.
    size_t kept;
  };
  const std::u16string a127(127, u'a');
  const Case cases[] = {
      {"127 units stay", a127, 127},
      {"128 units lose the last", a127 + u"b", 127},
      {"a pair across the cut goes whole", std::u16string(126, u'a') + u"\U0001F386", 126},
      {"a pair before the cut stays", std::u16string(125, u'a') + u"\U0001F386" + u"bc", 127},
      {"empty", u"", 0},
  };
  for (const Case& c : cases) {
    INFO(c.what);
    Vey_designView::ToolTip label;
    label.setText(c.text.c_str());
    CHECK(label.text == c.text.substr(0, c.kept));
  }
  Vey_designView::ToolTip a, b;
  a.setText(u"North");
  b.setText(u"South");
  // The hash must follow the text that setText stores, so two different texts are expected to
  // differ here.
  CHECK(a.textHash != b.textHash);
}

TEST_CASE("The statistics box follows the timeline's counts", "[design][labels]") {
  LabelFixture f;
  // The slots are told apart by the lines they feed: counts[0] is shown as Count, counts[1] as
  // Hidden and counts[2] as Selected.
  f.timeline.counts[0] = 5;
  f.view->overlays().refreshStatistics();
  CHECK(f.statistics() == lines({"Count: 5", "Selected: 0"}));
  // Kept for its address: a rebuild makes new label objects, so finding the same pointer later
  // shows that the lines were left alone.
  const Vey_designView::ToolTip* count = f.view->overlays().statisticsLabels()[0].get();
  CHECK(count->kind == 3);
  CHECK(count->style == 2);
  CHECK(count->line == 0);

  SECTION("nothing changed: the lines stay") {
    f.view->overlays().refreshStatistics();
    CHECK(f.view->overlays().statisticsLabels()[0].get() == count);
  }
  SECTION("a price adds its line, formatted as money") {
    f.timeline.priceSum = 0.4;
    f.view->overlays().refreshStatistics();
    CHECK(f.statistics() == lines({"Count: 5", "Selected: 0", "Price: $0.40"}));
    SECTION("the setting takes it away though the counts stand") {
      // Neither the counts nor the price change here, so the refresh has to compare this setting
      // as well, or the old price line would stay.
      f.show.app.priceIndicatorDisabled = true;
      f.view->overlays().refreshStatistics();
      CHECK(f.statistics() == lines({"Count: 5", "Selected: 0"}));
    }
    SECTION("a negative price") {
      // Rounded to two decimals, 3.456 becomes 3.46, and the sign goes before the currency mark.
      f.timeline.priceSum = -3.456;
      f.view->overlays().refreshStatistics();
      CHECK(f.statistics().back() == "Price: -$3.46");
    }
  }
  SECTION("hidden rows come last, after the price") {
    f.timeline.counts[1] = 2;
    f.timeline.counts[2] = 3;
    f.timeline.priceSum = 0.5;
    f.view->overlays().refreshStatistics();
    CHECK(f.statistics() == lines({"Count: 5", "Selected: 3", "Price: $0.50", "Hidden: 2"}));
    // A count that falls back to zero takes its line away again, unlike Selected, which is shown
    // even at 0.
    f.timeline.counts[1] = 0;
    f.view->overlays().refreshStatistics();
    CHECK(f.statistics() == lines({"Count: 5", "Selected: 3", "Price: $0.50"}));
  }
  SECTION("a new language builds the lines again") {
    // A changed translation alone does not rebuild the lines: they are compared by counts, setting
    // and language, so the old word stays until the language symbol differs.
    f.show.app.translations[u"||Count"] = u"Anzahl";
    f.view->overlays().refreshStatistics();
    CHECK(f.statistics()[0] == "Count: 5");
    f.window->languageSymbol = U::internSymbol(u"german");
    f.view->overlays().refreshStatistics();
    CHECK(f.statistics()[0] == "Anzahl: 5");
  }
  SECTION("a long translation is cut at a whole character") {
    // These are 98 + 2 = 100 units before the number is even added, so the cut also drops the
    // colon and the count.
    f.show.app.translations[u"||Count"] = std::u16string(98, u'x') + u"\U0001F386";
    f.window->languageSymbol = U::internSymbol(u"long");
    f.view->overlays().refreshStatistics();
    // The 99 units the line holds end inside the pair: it goes whole.
    CHECK(f.view->overlays().statisticsLabels()[0]->text == std::u16string(98, u'x'));
  }
}

TEST_CASE("Label textures on the label canvas", "[design][labels]") {
  LabelFixture f;
  f.timeline.counts[0] = 5;
  f.view->overlays().refreshStatistics();
  f.view->overlays().renderLabelTextures();
  // One canvas serves both statistics lines: it is kept and drawn over for the next label.
  REQUIRE(f.window->made == 1);
  CHECK(f.window->last->fontOk);
  const Vey_designView::ToolTip& count = *f.view->overlays().statisticsLabels()[0];
  REQUIRE(count.renderTexture_);
  const RenderTexture2dProxy& t = *count.renderTexture_;
  CHECK(t.width_ == 256);
  CHECK(t.height_ == 32);
  CHECK(t.minFilter_ == GL_LINEAR_MIPMAP_LINEAR);
  CHECK(t.wrapS_ == GL_CLAMP_TO_EDGE);
  CHECK(t.wrapT_ == GL_CLAMP_TO_EDGE);
  // "Count: 5" is 8 units: 80 pixels of text and 8 of margin.
  CHECK(count.textureWidth == 88);
  // The label uses the top 24 of the texture's 32 rows; the rest has to stay transparent, as
  // checked below.
  CHECK(count.textureHeight == 24);
  // Style 2: black with alpha 128 around text of (240, 208, 96), opaque.
  const Texel background = texel(t, 86, 20);
  // Texel (86, 20) is inside the 88 x 24 rectangle but clear of the text block, so it shows the
  // style's background and its alpha.
  CHECK((background.r == 0 && background.g == 0 && background.b == 0 && background.a == 128));
  const Texel text = texel(t, 10, 8);
  CHECK((text.r == 240 && text.g == 208 && text.b == 96 && text.a == 255));
  // Right of the text's rectangle and below its 24 rows nothing shows.
  CHECK(texel(t, 88, 8).a == 0);
  CHECK(texel(t, 10, 24).a == 0);
  // The widest statistics line ("Selected: 0") places the box and the
  // lock beside it.
  CHECK(f.view->overlays().widestStatisticsWidth() == 118);

  SECTION("each style's colours") {
    struct Case {
      int32_t style;
      // Both colours are 0xAARRGGBB. The background's translucency is kept apart in alpha, which
      // is why the background itself is listed as opaque even where alpha is 128 or 0.
      uint32_t background, text, alpha;
    };
    // Style 2 is left out because its colours were checked in the drawn texture above.
    const Case cases[] = {{1, 0xFF000000u, 0xFFFFFFFFu, 128}, {3, 0xFF000000u, 0xFF60F090u, 128},
                          {4, 0xFF000000u, 0xFF60D0F0u, 128}, {5, 0xFFF0D060u, 0xFF000000u, 255},
                          {6, 0xFFFFFFFFu, 0xFF000000u, 255}, {7, 0xFF5591BDu, 0xFFF5FFEBu, 0},
                          {8, 0xFF55BB77u, 0xFFFFFFFFu, 0}};
    for (const Case& c : cases) {
      Vey_designOverlays::LabelStyle s{};
      REQUIRE(Vey_designOverlays::labelStyle(c.style, &s));
      CHECK(s.background == c.background);
      CHECK(s.text == c.text);
      CHECK(s.alpha == c.alpha);
    }
    // An unknown style returns false and leaves the caller's struct untouched; the odd values make
    // an overwrite visible.
    Vey_designOverlays::LabelStyle kept{1, 2, 3};
    CHECK_FALSE(Vey_designOverlays::labelStyle(9, &kept));
    CHECK(kept.background == 1);
  }
  SECTION("a textured label is not drawn again; a new language makes a new canvas") {
    f.view->overlays().renderLabelTextures();
    CHECK(f.window->made == 1);
    // The statistics lines already have their textures, so a fresh label is needed to give the
    // renderer something to draw after the language changes.
    f.view->overlays().flashLabel(u"Locked", 100, 100);
    f.window->languageSymbol = U::internSymbol(u"german");
    f.view->overlays().renderLabelTextures();
    CHECK(f.window->made == 2);
    CHECK(f.view->overlays().flashLabels()[0]->renderTexture_);
  }
  SECTION("only statistics lines widen the box") {
    // 20 units make 20 * 10 + 8 = 208 pixels, well over the 118 of "Selected: 0" (11 * 10 + 8), so
    // a flash label that was counted by mistake would show.
    f.view->overlays().flashLabel(std::u16string(20, u'w').c_str(), 100, 100);
    f.view->overlays().renderLabelTextures();
    CHECK(f.view->overlays().widestStatisticsWidth() == 118);
  }
}

TEST_CASE("Without a main window labels stay untextured", "[design][labels]") {
  LabelFixture f;
  f.show.app.appWindow_ = nullptr;
  f.view->overlays().flashLabel(u"Locked", 100, 100);
  f.view->overlays().renderLabelTextures();
  CHECK_FALSE(f.view->overlays().flashLabels()[0]->renderTexture_);
}

TEST_CASE("Captions under the column buttons", "[design][labels]") {
  LabelFixture f;
  f.view->overlays().refreshPresetCaptions(1280, 800);
  f.view->overlays().refreshGroupCaptions(1280, 800);
  // Front, Top and Side; the add button has none.
  REQUIRE(f.view->overlays().presetLabels().size() == 3);
  REQUIRE(f.view->overlays().groupLabels().size() == 1);
  const Vey_overlayButton& front = *f.view->buttons().presetButtons()[0];
  const Vey_designView::ToolTip& caption = *f.view->overlays().presetLabels()[0];
  CHECK(U_string::toUtf8String(caption.text.c_str()) == "Front");
  CHECK(caption.kind == 4);
  CHECK(caption.anchor == 2);
  CHECK(caption.style == 2);
  CHECK(caption.selected == 1);
  CHECK(caption.screenX == Approx(front.x + front.width / 2));
  // The caption hangs from the lower edge of the button's inset picture, not from the button's own
  // edge.
  CHECK(caption.screenY == Approx(front.y + (1 - front.inset) * front.height));
  // The scale shrinks with the picture but never grows past 0.7. A button 48 high with an inset of
  // 0.25 has a picture of 24, so the scale is 0.7 * 24 / 48 = 0.35.
  CHECK(caption.scale == Approx(0.7 * std::min(1.0, (1 - 2 * front.inset) * front.height / 48)));
  const Vey_designView::ToolTip& all = *f.view->overlays().groupLabels()[0];
  CHECK(all.kind == 5);
  CHECK(all.anchor == 3);
  CHECK(all.notPickable);

  SECTION("unchanged inputs keep the captions") {
    const Vey_designView::ToolTip* before = f.view->overlays().presetLabels()[0].get();
    f.view->overlays().refreshPresetCaptions(1280, 800);
    CHECK(f.view->overlays().presetLabels()[0].get() == before);
    // The height alone differs from the last call, which is enough to make the captions again.
    f.view->overlays().refreshPresetCaptions(1280, 700);
    CHECK(f.view->overlays().presetLabels()[0].get() != before);
  }
  SECTION("the caption under the pointer is lit") {
    REQUIRE(f.show.addRows(Vey_tables::KindCamera, u"[{[type preset] [name Aerial]}]") == Ok);
    f.view->buttons().refreshPresetButtons();
    // The new preset's button needs a rectangle before its caption can be placed, so the buttons
    // are refreshed and laid out ahead of the captions.
    f.view->buttons().layoutButtons(false, f.view->buttons().presetButtons());
    const int32_t sid = f.view->buttons().presetButtons()[3]->presetSid;
    REQUIRE(sid != -1);
    f.view->overlays().refreshPresetCaptions(1280, 800);
    REQUIRE(f.view->overlays().presetLabels().size() == 4);
    CHECK(f.view->overlays().presetLabels()[3]->presetSid == sid);
    CHECK(f.view->overlays().presetLabels()[3]->style == 2);
    // Setting the hover does not restyle the caption at once; the next refresh sees the changed
    // sid and rebuilds, although the size is the same.
    f.view->overlays().setHoveredCaptions(sid, nullptr);
    f.view->overlays().refreshPresetCaptions(1280, 800);
    CHECK(f.view->overlays().presetLabels()[3]->style == 1);
    CHECK(f.view->overlays().presetLabels()[0]->style == 2);
  }
}

TEST_CASE("Flash labels expire on the view's tick", "[design][labels]") {
  LabelFixture f;
  f.setClock(10);
  f.view->overlays().flashLabel(u"Positions locked", 640, 700);
  REQUIRE(f.view->overlays().flashLabels().size() == 1);
  bool keep = false;
  f.setClock(10.5);
  f.view->tick(&keep);
  CHECK(keep);
  CHECK(f.view->overlays().flashLabels().size() == 1);

  SECTION("the same text again keeps one label with a new time") {
    f.view->overlays().flashLabel(u"Positions locked", 640, 700);
    CHECK(f.view->overlays().flashLabels().size() == 1);
    CHECK(f.view->overlays().flashLabels()[0]->created == 10.5);
    // The repeated flash restarted the time at 10.5, so the label is 0.7 s old here. At 11.25 it
    // is exactly 0.75 s old and goes.
    f.setClock(11.2);
    f.view->tick(&keep);
    CHECK(f.view->overlays().flashLabels().size() == 1);
    f.setClock(11.25);
    f.view->tick(&keep);
    CHECK(f.view->overlays().flashLabels().empty());
  }
  SECTION("gone at the first tick at t + 0.75 s") {
    f.setClock(10.7499);
    f.view->tick(&keep);
    CHECK(f.view->overlays().flashLabels().size() == 1);
    // 10, 10.75 and 0.75 are exact in binary, so this tests the limit itself: an age equal to 0.75
    // s already counts as expired.
    f.setClock(10.75);
    f.view->tick(&keep);
    CHECK(f.view->overlays().flashLabels().empty());
    // Without flash labels the tick asks for no more ticks.
    keep = false;
    f.view->tick(&keep);
    CHECK_FALSE(keep);
  }
}

TEST_CASE("The label under the pointer", "[design][labels]") {
  LabelFixture f;
  f.view->setRenderScene(U_val::newMap());
  f.view->publishCamera();
  const double* eye = f.view->frameEye();
  const U_dvec3 target = f.view->camera()->target();
  // Makes a label on the line from the eye to the camera's target: along 0 is the eye, 0.5 halfway
  // and 1 the target. With a fixed size, its rectangle is 100 x 24 pixels at any distance.
  auto worldLabel = [&](double along, int32_t selected) {
    auto label = std::make_unique<Vey_designView::ToolTip>();
    label->kind = 1;
    label->anchor = 2;
    label->fixedSize = true;
    label->textureWidth = 100;
    label->selected = selected;
    label->world[0] = eye[0] + along * (target.x - eye[0]);
    label->world[1] = eye[1] + along * (target.y - eye[1]);
    label->world[2] = eye[2] + along * (target.z - eye[2]);
    // The texture is never drawn here, but a label without one cannot be hit.
    label->renderTexture_ = newRenderTexture2dProxy(u"test");
    return label;
  };
  Vey_designView::LabelList& list = f.view->overlays().positionLabels();
  // The farther label goes in first, so a search that simply took the first match would return the
  // wrong one.
  list.push_back(worldLabel(1.0, 0));
  list.push_back(worldLabel(0.5, 0));
  double rect[4];
  REQUIRE(f.view->overlays().placeLabel(*list[0], rect) == Ok);
  // The two lie on one line from the eye: the same place on the screen.
  const double inside[2] = {rect[0] + 50, rect[1] + 12};
  Vey_designView::ToolTip* hit = nullptr;
  REQUIRE(f.view->overlays().labelAt(inside, list, &hit) == Ok);
  CHECK(hit == list[1].get());

  SECTION("outside the text rectangle nothing is hit") {
    const double right[2] = {rect[0] + 101, rect[1] + 12};
    // labelAt answers 1, not Ok, when no label is hit.
    CHECK(f.view->overlays().labelAt(right, list, &hit) == 1);
    // 24 rows below the top is the first row outside: the lower edge does not belong to the label.
    const double below[2] = {rect[0] + 50, rect[1] + 24};
    CHECK(f.view->overlays().labelAt(below, list, &hit) == 1);
  }
  SECTION("an untextured or unpickable label is passed over") {
    list[1]->notPickable = true;
    REQUIRE(f.view->overlays().labelAt(inside, list, &hit) == Ok);
    CHECK(hit == list[0].get());
    list[0]->renderTexture_.reset();
    CHECK(f.view->overlays().labelAt(inside, list, &hit) == 1);
  }
  SECTION("equally near: a later selected label wins") {
    // This label ties with list[1] in distance, so its selected flag decides. Growing the list
    // moves the owning pointers but not the labels they point to.
    list.push_back(worldLabel(0.5, 1));
    REQUIRE(f.view->overlays().labelAt(inside, list, &hit) == Ok);
    CHECK(hit == list[2].get());
  }
  SECTION("screen labels: the first in list order") {
    Vey_designView::LabelList captions;
    for (int i = 0; i < 2; ++i) {
      auto c = std::make_unique<Vey_designView::ToolTip>();
      c->kind = 4;
      c->anchor = 2;
      c->screenX = 300;
      c->screenY = 200;
      c->scale = 0.5;
      c->textureWidth = 80;
      c->renderTexture_ = newRenderTexture2dProxy(u"test");
      captions.push_back(std::move(c));
    }
    // Centred on x 300: 40 x 12 from (280, 200).
    const double at[2] = {280, 200}, pastRight[2] = {320, 205}, pastBottom[2] = {300, 212};
    // The left and top edges count as inside, while x 320 and y 212 below are already outside, so
    // labels that touch never share a point.
    REQUIRE(f.view->overlays().labelAt(at, captions, &hit) == Ok);
    CHECK(hit == captions[0].get());
    CHECK(f.view->overlays().labelAt(pastRight, captions, &hit) == 1);
    CHECK(f.view->overlays().labelAt(pastBottom, captions, &hit) == 1);
  }
}

TEST_CASE("Position labels follow the hovered position and the option", "[design][labels]") {
  LabelFixture f;
  const std::vector<Vey_representedPosition*>* positions = nullptr;
  int generation = 0;
  REQUIRE(f.show.show->representedPositions(&positions, &generation) == Ok);
  REQUIRE(positions->size() == 3);
  const int32_t p2 = (*positions)[1]->sid;
  auto texts = [&] {
    std::vector<std::string> out;
    for (const auto& l : f.view->overlays().positionLabels()) out.push_back(U_string::toUtf8String(l->text.c_str()));
    return out;
  };
  // With nothing hovered and the option off, no position gets a label.
  f.view->overlays().refreshPositionLabels();
  CHECK(f.view->overlays().positionLabels().empty());

  SECTION("the hovered position alone, highlighted") {
    f.view->hover().setHoveredPosition(p2);
    f.view->overlays().refreshPositionLabels();
    REQUIRE(texts() == lines({"P2"}));
    const Vey_designView::ToolTip& label = *f.view->overlays().positionLabels()[0];
    CHECK(label.kind == 1);
    CHECK(label.style == 5);
    CHECK(label.fixedSize);
    CHECK(label.sid == p2);
    CHECK(label.offsetY == Approx(-0.25));
    CHECK(label.world[0] == Approx(20));
    f.view->hover().setHoveredPosition(-1);
    f.view->overlays().refreshPositionLabels();
    CHECK(f.view->overlays().positionLabels().empty());
  }
  SECTION("every position with the option on") {
    f.show.app.allPositionTooltips = true;
    f.show.store(Vey_tables::KindPositions)->selectRow(f.show.store(Vey_tables::KindPositions)->rows()->mapAtIndexZ(0));
    f.view->hover().setHoveredPosition(p2);
    f.view->overlays().refreshPositionLabels();
    REQUIRE(texts() == lines({"P1", "P2", "P3"}));
    // Selected: style 1; hovered: 5; neither: 2.
    CHECK(f.view->overlays().positionLabels()[0]->style == 1);
    // P2 takes the hover style while P1 keeps its selected one, so the two states are told apart
    // within one list.
    CHECK(f.view->overlays().positionLabels()[1]->style == 5);
    CHECK(f.view->overlays().positionLabels()[2]->style == 2);
    // Nothing changed: the labels stay.
    const Vey_designView::ToolTip* first = f.view->overlays().positionLabels()[0].get();
    f.view->overlays().refreshPositionLabels();
    CHECK(f.view->overlays().positionLabels()[0].get() == first);
  }
}

TEST_CASE("The hover label is made again only when what it shows changed", "[design][labels]") {
  LabelFixture f;
  int made = 0;
  // The counter travels through the context pointer, so the maker needs no captures. It makes no
  // label, just counts how often it was asked for one.
  f.view->overlays().setHoverLabelMaker([](Vey_designView*, int32_t, void* context) { ++*static_cast<int*>(context); },
                                        &made);
  f.view->overlays().refreshHoverLabel();
  CHECK(made == 0);  // nothing hovered
  f.view->hover().setHoveredEvent(1);
  f.view->overlays().refreshHoverLabel();
  CHECK(made == 1);
  f.view->overlays().refreshHoverLabel();
  CHECK(made == 1);
  // A camera drag shows no hover label.
  f.view->drags().setDrag(1, 0, 0, 0, 0, -1);
  f.view->overlays().refreshHoverLabel();
  CHECK(made == 1);
  // An effect's launch drag does.
  f.view->drags().setDrag(4, 0, 0, 0, 0, -1);
  // The hovered event is still 1; the drag kind alone changed, and that is enough to ask for the
  // label again.
  f.view->overlays().refreshHoverLabel();
  CHECK(made == 2);
}

TEST_CASE("The rulers' texts become label textures", "[design][labels][rulers]") {
  LabelFixture f;
  // The old row is removed before one with the value false is added, so the setting has a single
  // row and the rulers are shown.
  f.show.removePerShowSetting(S::hideAllPositionRulers.get());
  f.show.addRows(Vey_tables::KindPerShowSettings, u"[{[settingName hideAllPositionRulers] [settingValue false]}]");
  f.show.store(Vey_tables::KindPositions)->selectAllRows();
  f.view->designCamera().cameraCommand(U::internSymbol(u":top"), nullptr);
  // The overlay sees the camera of the frame before.
  struct Canvas : K_renderContext3dApi {
    int pixelSize(int32_t* w, int32_t* h) override {
      *w = 1280;
      *h = 800;
      return Ok;
    }
    double pixelsPerInch() override { return 72; }
    int setDrawParams(const DrawParams&) override { return Ok; }
    int paint(uint64_t) override { return Ok; }
  } canvas;
  f.view->renderFrame(&canvas);
  // The first frame publishes the top camera and the second builds the rulers from it, so a single
  // frame would not be enough after a camera command.
  f.view->renderFrame(&canvas);
  // The row of three: two distances along its green ruler, style 3.
  const Vey_designView::LabelList& labels = f.view->overlays().overlayLabels();
  REQUIRE(labels.size() == 2);
  for (const auto& l : labels) {
    CHECK(U_string::toUtf8String(l->text.c_str()) == "20 m");
    CHECK(l->style == 3);
    CHECK(l->kind == 1);
    REQUIRE(l->renderTexture_);
    // "20 m" is 4 units: 40 pixels of text and 8 of margin.
    CHECK(l->textureWidth == 48);
    const Texel text = texel(*l->renderTexture_, 10, 8);
    // Style 3 writes in 0xFF60F090, which is red 96, green 240 and blue 144.
    CHECK((text.r == 96 && text.g == 240 && text.b == 144 && text.a == 255));
  }
  // Both are drawn over the picture.
  U_val rects = U_val::access(U_val(), f.view->renderScene(), U_val(S::rect2ds.get()), U_val(S::toolTip.get()));
  // Compares the shared texture pointers, not the pictures: both labels read "20 m" and would look
  // alike, so identity is what proves that each one is drawn.
  int drawn = 0;
  for (uint32_t i = 0; i < rects.length(); ++i)
    for (const auto& l : labels)
      if (U_val::access(U_val(), rects[int(i)], U_val(S::texture.get())).getSharedPtrZ<RenderTexture2dProxy>() ==
          l->renderTexture_)
        ++drawn;
  CHECK(drawn == 2);

  SECTION("a rebuild with the same texts keeps their textures") {
    const RenderTexture2dProxy* first = labels[0].get()->renderTexture_.get();
    const int made = f.window->made;
    // Zooming changes where the rulers lie but not the distances, so the rebuilt labels carry the
    // same texts.
    f.view->designCamera().cameraCommand(U::internSymbol(u":zoomOut"), nullptr);
    f.view->renderFrame(&canvas);
    f.view->renderFrame(&canvas);
    REQUIRE(f.view->overlays().overlayLabels().size() == 2);
    // Both labels have the same text, so the rebuild may hand the old texture to either of them.
    CHECK((f.view->overlays().overlayLabels()[0]->renderTexture_.get() == first ||
           f.view->overlays().overlayLabels()[1]->renderTexture_.get() == first));
    CHECK(f.window->made == made);
  }
  SECTION("a new distance gets a texture of its own text") {
    f.show.selectPositions({u"P1", u"P2"});
    // One frame is enough here, because the selection changed and the camera did not.
    f.view->renderFrame(&canvas);
    // P1 and P2 alone: one ruler between them with its one distance.
    bool twenty = false;
    for (const auto& l : f.view->overlays().overlayLabels()) {
      CHECK(l->renderTexture_);
      twenty = twenty || U_string::toUtf8String(l->text.c_str()) == "20 m";
    }
    CHECK(twenty);
  }
}
