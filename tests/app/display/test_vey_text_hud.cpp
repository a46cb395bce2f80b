// The text overlay on a real canvas of a window on the display: the 3D
// view's clock box on a 1280 x 720 canvas (its font, box and texture
// pixels, the rectangle it hands the renderer), when boxes render again, a
// new surface at a language change, and a canvas too low for any font. The
// clock's surface is kept as test-output/text_overlay.png in the build
// folder for people to look at.
#include <catch.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/views/vey_text_hud.h"
#include "k/pixmap/k_pixmap.h"
#include "k/platform/k_canvas_api.h"
#include "k/win32/display/display_test_support.h"
#include "render/proxy/k_proxy_values.h"
#include "render/proxy/k_render_proxy.h"
#include "test_support.h"
#include "u/value/u_symbols.h"

namespace {

// The canvas the overlay draws over: only its size matters.
class SizedCanvas : public K_canvasApi {
 public:
  SizedCanvas(int32_t w, int32_t h) : width(w), height(h) {}
  int32_t width, height;
  int canvasSize(int32_t* outWidth, int32_t* outHeight) override {
    *outWidth = width;
    *outHeight = height;
    return Ok;
  }
};

// The application as the overlay sees it: a main window on the display.
class WindowOwner : public Vey_textHudOwner {
 public:
  explicit WindowOwner(K_windowApi* w) : window(w) {}
  K_windowApi* window;
  K_windowApi* mainWindow() override { return window; }
};

struct Texel {
  uint32_t r, g, b, a;
};

Texel texel(const RenderTexture2dProxy& t, int32_t x, int32_t y) {
  const uint8_t* p = t.data_.data() + (size_t(y) * size_t(t.width_) + size_t(x)) * 4;
  return {p[2], p[1], p[0], p[3]};
}

// The clock box of the 3D view: height 0.05, style 2, margins 0.005, passes
// 1 and 2.
int32_t addClockBox(Vey_textHud& hud, const char16_t* text = u"") {
  const double margins[2] = {0.005, 0.005};
  int32_t id = 0;
  REQUIRE(hud.addTextBox(&id, text, 0.05, 2, 0, margins, 3) == 0);
  return id;
}

struct DisplayFixture {
  DisplayPlatform platform;
  K_windowApi* window = nullptr;
  WindowOwner owner{nullptr};
  DisplayFixture() {
    requireDisplay();
    window = platform.createWindow(false, 0, nullptr);
    REQUIRE(window != nullptr);
    owner.window = window;
  }
  ~DisplayFixture() { K_releaseWindow(&window); }
};

}  // namespace

TEST_CASE("The clock box on a 1280 x 720 canvas", "[views][textHud][display]") {
  DisplayFixture fixture;
  SizedCanvas target(1280, 720);
  std::shared_ptr<RenderTexture2dProxy> texture;
  int32_t textWidth = 0;
  {
    Vey_textHud hud(&fixture.owner);
    int32_t id = addClockBox(hud);
    CHECK(id == 1);
    REQUIRE(hud.setText(id, u"12:34.567", nullptr) == 0);
    hud.update(&target, 2);
    const Vey_textHud::TextBoxRec* box = hud.box(id);
    REQUIRE(box != nullptr);
    REQUIRE(box->textureReady);
    texture = box->renderTexture_;
    CHECK(u8(texture->name_) == "Vey_textHud::TextBoxRec::renderTexture_");
    CHECK(texture->minFilter_ == GL_LINEAR_MIPMAP_LINEAR);
    CHECK(texture->wrapS_ == GL_CLAMP_TO_EDGE);
    CHECK(texture->wrapT_ == GL_CLAMP_TO_EDGE);
    REQUIRE(texture->width_ == 1024);
    REQUIRE(texture->height_ == 256);
    CHECK(texture->generation_ == 1);

    // A 36-pixel font; the box is the text's width and 18 more, 44 high.
    CHECK(box->fontPixels == 36);
    CHECK(box->boxHeight == 44);
    int32_t first = 0;
    double exact = 0;
    REQUIRE(hud.surface() != nullptr);
    REQUIRE(hud.surface()->measureText(&first, &textWidth, &exact, u"12:34.567", 9) == 0);
    CHECK(textWidth > 100);
    CHECK(box->boxWidth == textWidth + 18);

    // Inside the box: the black ground with alpha 128, the text in
    // (240, 208, 96) opaque, drawn from (9, 2).
    for (auto [x, y] : {std::pair{0, 0}, {2, 40}, {box->boxWidth - 1, box->boxHeight - 1}, {5, 20}}) {
      Texel t = texel(*texture, x, y);
      INFO(x << ", " << y);
      CHECK(t.r == 0);
      CHECK(t.a == 128);
    }
    int textPixels = 0, left = 1024, top = 256, right = -1, bottom = -1;
    for (int32_t y = 0; y < box->boxHeight; ++y)
      for (int32_t x = 0; x < box->boxWidth; ++x) {
        Texel t = texel(*texture, x, y);
        if (t.r == 240 && t.g == 208 && t.b == 96) {
          CHECK(t.a == 255);
          ++textPixels;
        }
        if (t.r > 120) {
          left = std::min(left, x), top = std::min(top, y);
          right = std::max(right, x), bottom = std::max(bottom, y);
        }
      }
    CHECK(textPixels > 200);
    CHECK(left >= 9);
    CHECK(left <= 9 + 6);
    CHECK(top >= 2);
    CHECK(right < 9 + textWidth + 2);
    CHECK(bottom < 2 + 36 + 2);
    CHECK(bottom - top > 20);  // the digits stand about 26 pixels high

    // For people to look at: the surface as the renderer gets it.
    K_pixmap shot = K_pixmap::newPixmap(1024, 256);
    std::copy_n(texture->data_.data(), texture->data_.size(), reinterpret_cast<uint8_t*>(shot.pixels_));
    uint8_t* png = nullptr;
    uint32_t length = 0;
    REQUIRE(K_pixmap::newPngFromPixmap(shot, &png, &length) == 0);
    std::filesystem::create_directories("test-output");
    std::ofstream("test-output/text_overlay.png", std::ios::binary).write(reinterpret_cast<char*>(png), length);
    delete[] png;
    K_pixmap::freePixmap(&shot);

    // The rectangle handed to the renderer: the whole texture, with the box
    // 4 pixels (0.005 x 720, rounded) from the right and bottom edges.
    U_val scene = U_val::newMap({S::rect2ds, U_val::newMap()});
    hud.emit(scene, &target, 2);
    U_val rects = scene.at(S::rect2ds).at(S::textHud);
    REQUIRE(rects.isArray());
    REQUIRE(rects.length() == 1);
    U_val rect = rects.at(U_val(0));
    std::string text = stringified(rect);
    INFO(text);
    size_t keys[5] = {text.find("[texture "), text.find("[drawFlags "), text.find("[pos "), text.find("[rect "),
                      text.find("[rotationDegrees ")};
    for (size_t k : keys) CHECK(k != std::string::npos);
    CHECK(std::is_sorted(std::begin(keys), std::end(keys)));
    CHECK(texture2dProxyFromVal(rect.at(S::texture)) == texture);
    int drawFlags = 0;
    REQUIRE(rect.at(S::drawFlags).intPermissive(&drawFlags) == 0);
    CHECK(drawFlags == 2057);
    double v = -1;
    REQUIRE(rect.at(S::pos).at(U_val(0)).doublePermissive(&v) == 0);
    CHECK(v == Approx((1258.0 - textWidth) / 1280));
    REQUIRE(rect.at(S::pos).at(U_val(1)).doublePermissive(&v) == 0);
    CHECK(v == Approx(672.0 / 720));
    REQUIRE(rect.at(S::rect).at(U_val(0)).doublePermissive(&v) == 0);
    CHECK(v == Approx(0.8));
    REQUIRE(rect.at(S::rect).at(U_val(1)).doublePermissive(&v) == 0);
    CHECK(v == Approx(256.0 / 720));
    REQUIRE(rect.at(S::rotationDegrees).doublePermissive(&v) == 0);
    CHECK(v == 0);

    // Not in pass 4: nothing rendered, nothing emitted.
    hud.emit(scene, &target, 4);
    CHECK(scene.at(S::rect2ds).at(S::textHud).length() == 0);
  }
  // The texture outlives the overlay for whoever still holds it.
  CHECK(texture->width_ == 1024);
}

TEST_CASE("A fixed box stands at (100, 100); a box of other passes is neither rendered nor emitted",
          "[views][textHud][display]") {
  DisplayFixture fixture;
  SizedCanvas target(1280, 720);
  Vey_textHud hud(&fixture.owner);
  const double margins[2] = {0.005, 0.005};
  int32_t fixed = 0, other = 0;
  REQUIRE(hud.addTextBox(&fixed, u"Fixed", 0.05, 1, 1, margins, 2) == 0);
  REQUIRE(hud.addTextBox(&other, u"Elsewhere", 0.05, 1, 0, margins, 1) == 0);
  CHECK(other == fixed + 1);
  hud.update(&target, 2);
  CHECK(hud.box(fixed)->textureReady);
  CHECK_FALSE(hud.box(other)->textureReady);
  CHECK(hud.box(other)->renderTexture_->generation_ == 0);
  U_val scene = U_val::newMap({S::rect2ds, U_val::newMap()});
  hud.emit(scene, &target, 2);
  U_val rects = scene.at(S::rect2ds).at(S::textHud);
  REQUIRE(rects.length() == 1);
  double x = 0, y = 0;
  rects.at(U_val(0)).at(S::pos).at(U_val(0)).doublePermissive(&x);
  rects.at(U_val(0)).at(S::pos).at(U_val(1)).doublePermissive(&y);
  CHECK(x == Approx(100.0 / 1280));
  CHECK(y == Approx(100.0 / 720));
  // A canvas that gives no size counts as 100 x 100.
  SizedCanvas sizeless(0, 0);
  hud.emit(scene, &sizeless, 2);
  scene.at(S::rect2ds).at(S::textHud).at(U_val(0)).at(S::pos).at(U_val(0)).doublePermissive(&x);
  CHECK(x == Approx(1.0));
}

TEST_CASE("Boxes render again only when their text, the canvas size or the language changes",
          "[views][textHud][display]") {
  DisplayFixture fixture;
  SizedCanvas target(1280, 720);
  Vey_textHud hud(&fixture.owner);
  int32_t clock = addClockBox(hud, u"0:00.000");
  int32_t second = addClockBox(hud, u"Second");
  const RenderTexture2dProxy& clockTexture = *hud.box(clock)->renderTexture_;
  const RenderTexture2dProxy& secondTexture = *hud.box(second)->renderTexture_;
  hud.update(&target, 1);
  CHECK(clockTexture.generation_ == 1);
  CHECK(secondTexture.generation_ == 1);
  CHECK(hud.surfacesMade() == 1);

  // The same text twice: one rendering.
  REQUIRE(hud.setText(clock, u"12:34.567", nullptr) == 0);
  hud.update(&target, 1);
  REQUIRE(hud.setText(clock, u"12:34.567", u"") == 0);
  hud.update(&target, 1);
  CHECK(clockTexture.generation_ == 2);
  CHECK(secondTexture.generation_ == 1);
  // A measure text sizes the box instead.
  REQUIRE(hud.setText(clock, u"1:00", u"88:88.888") == 0);
  hud.update(&target, 1);
  CHECK(clockTexture.generation_ == 3);
  int32_t first = 0, wide = 0;
  double exact = 0;
  hud.surface()->measureText(&first, &wide, &exact, u"88:88.888", 9);
  CHECK(hud.box(clock)->boxWidth == wide + 18);
  CHECK(hud.setText(99, u"x", nullptr) == 1);

  // A resize renders every box of the pass at the new height.
  target.height = 360;
  hud.update(&target, 1);
  CHECK(clockTexture.generation_ == 4);
  CHECK(secondTexture.generation_ == 2);
  CHECK(hud.box(clock)->fontPixels == 18);
  CHECK(hud.canvasHeight() == 360);
  hud.invalidateAll();
  hud.update(&target, 1);
  CHECK(clockTexture.generation_ == 5);

  // A new language: a new surface before the next box renders.
  U_symbol* before = hud.surfaceLanguage();
  fixture.window->setLanguage(S::ja.get());
  REQUIRE(hud.setText(clock, u"12:00.000", nullptr) == 0);
  hud.update(&target, 1);
  CHECK(hud.surfacesMade() == 2);
  CHECK(hud.surfaceLanguage() == S::ja.get());
  CHECK(hud.surfaceLanguage() != before);
  CHECK(clockTexture.generation_ == 6);
  REQUIRE(hud.setText(clock, u"12:00.001", nullptr) == 0);
  hud.update(&target, 1);
  CHECK(hud.surfacesMade() == 2);
}

TEST_CASE("A canvas too low for a one-pixel font renders nothing", "[views][textHud][display]") {
  DisplayFixture fixture;
  SizedCanvas target(1280, 9);  // 9 x 0.05 rounds to 0
  Vey_textHud hud(&fixture.owner);
  int32_t id = addClockBox(hud, u"12:34.567");
  hud.update(&target, 1);
  CHECK_FALSE(hud.box(id)->textureReady);
  CHECK(hud.box(id)->renderTexture_->generation_ == 0);
  CHECK(hud.surfacesMade() == 0);
  U_val scene = U_val::newMap({S::rect2ds, U_val::newMap()});
  hud.emit(scene, &target, 1);
  CHECK(scene.at(S::rect2ds).at(S::textHud).length() == 0);
  // Tall enough (10 x 0.05 rounds up to 1), it renders.
  target.height = 10;
  hud.update(&target, 1);
  CHECK(hud.box(id)->textureReady);
  CHECK(hud.box(id)->fontPixels == 1);
}
