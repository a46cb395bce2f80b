// The text overlay without a display: texts cut at a whole character, the
// box records, and nothing rendered without a main window.
#include <catch.hpp>

#include <string>

#include "app/views/vey_text_hud.h"
#include "k/platform/k_canvas_api.h"
#include "render/proxy/k_render_proxy.h"
#include "test_support.h"
#include "u/value/u_symbols.h"

namespace {

// Answers null for the main window, which leaves the overlay nowhere to render. The box records
// can then be checked without a display.
class NoWindowOwner : public Vey_textHudOwner {
 public:
  K_windowApi* mainWindow() override { return nullptr; }
};

class SizedCanvas : public K_canvasApi {
 public:
  int canvasSize(int32_t* outWidth, int32_t* outHeight) override {
    *outWidth = 1280;
    *outHeight = 720;
    return Ok;
  }
};

}  // namespace

TEST_CASE("Box texts are cut at 256 units, never inside a surrogate pair", "[views][textHud]") {
  // U+1F386 lies above U+FFFF, so UTF-16 stores it as a high and a low surrogate.
  const std::u16string pair = u"\U0001F386";  // two units
  struct Case {
    const char* name;
    std::u16string text;
    size_t length;
  };
  // Units are counted from 0. After 255 letters the pair takes units 255 and 256, so a cut at 256
  // would keep its first half, and the cut falls back to 255. After 254 letters it takes units 254
  // and 255 and stays whole.
  const Case cases[] = {
      {"short", u"12:34.567", 9},
      {"exactly full", std::u16string(256, u'a'), 256},
      {"too long", std::u16string(300, u'a'), 256},
      {"a pair across the end", std::u16string(255, u'a') + pair + u"b", 255},
      {"a pair ending at the end", std::u16string(254, u'a') + pair + u"b", 256},
      {"empty", u"", 0},
  };
  for (const Case& c : cases) {
    INFO(c.name);
    std::u16string cut = Vey_textHud::cutText(c.text.c_str());
    CHECK(cut.size() == c.length);
    CHECK(u8(cut) == u8(c.text.substr(0, c.length)));
  }
  CHECK(Vey_textHud::cutText(nullptr).empty());

  NoWindowOwner owner;
  Vey_textHud hud(&owner);
  int32_t id = 0;
  const double margins[2] = {0.005, 0.005};
  // The limit holds for stored texts as well: 255 letters and the pair make 257 units, kept as
  // 255.
  REQUIRE(hud.addTextBox(&id, (std::u16string(255, u'x') + pair).c_str(), 0.05, 2, 0, margins, 3) == 0);
  CHECK(hud.box(id)->text.size() == 255);
  // The shown text and the measuring text are cut separately, here to 256 and 255 units.
  REQUIRE(hud.setText(id, std::u16string(400, u'y').c_str(), (std::u16string(255, u'z') + pair).c_str()) == 0);
  CHECK(hud.box(id)->text.size() == 256);
  CHECK(hud.box(id)->measureText.size() == 255);
}

TEST_CASE("A new overlay's boxes: ids from 1, defaults kept, nothing rendered without a main window",
          "[views][textHud]") {
  NoWindowOwner owner;
  Vey_textHud hud(&owner);
  const double margins[2] = {0.01, 0.02};
  int32_t a = 0, b = 0;
  REQUIRE(hud.addTextBox(&a, u"A", 0.05, 2, 0, margins, 3) == 0);
  // A null text is accepted and stored as an empty one.
  REQUIRE(hud.addTextBox(&b, nullptr, 0.1, 4, 1, margins, 1) == 0);
  CHECK(a == 1);
  CHECK(b == 2);
  const Vey_textHud::TextBoxRec* box = hud.box(b);
  REQUIRE(box != nullptr);
  CHECK(box->hud == &hud);
  CHECK(box->text.empty());
  CHECK(box->style == 4);
  CHECK(box->fixedPosition == 1);
  CHECK(box->position[1] == 0.02);
  // Two boxes exist, so id 3 is unknown: the lookup gives null and setText reports 1.
  CHECK(hud.box(3) == nullptr);
  CHECK(hud.setText(3, u"x", nullptr) == 1);
  SizedCanvas canvas;
  // The canvas size is taken over even though no texture gets rendered.
  hud.update(&canvas, 1);
  CHECK(hud.canvasWidth() == 1280);
  CHECK_FALSE(hud.box(a)->textureReady);
  CHECK(hud.box(a)->renderTexture_->generation_ == 0);
  CHECK(hud.surface() == nullptr);
  // Nothing ready: an empty list, and a scene that is no map is left alone.
  U_val scene = U_val::newMap();
  hud.emit(scene, &canvas, 1);
  CHECK(scene.at(S::rect2ds).at(S::textHud).length() == 0);
  // An integer takes the place of the scene map, and emit must leave it an integer.
  U_val notAMap(3);
  hud.emit(notAMap, &canvas, 1);
  CHECK(notAMap.isInt());
}
