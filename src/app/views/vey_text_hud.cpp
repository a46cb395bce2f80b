// The text overlay: its boxes, their rendering into textures through the
// main window's canvas, and the rectangles handed to the renderer.
#include "app/views/vey_text_hud.h"

#include <cmath>

#include "k/pixmap/k_argb.h"
#include "k/pixmap/k_pixmap.h"
#include "k/platform/k_canvas_api.h"
#include "k/window/k_window_api.h"
#include "render/proxy/k_proxy_values.h"
#include "render/proxy/k_render_proxy.h"
#include "u/value/u_symbols.h"

namespace {

// Keeps text boxes, renders each into a texture of its own through one shared canvas, and lists
// them as rectangles in the render scene. update has to run before emit: it records the canvas
// size that emit places boxes by, and renders the boxes of the pass that are not ready, which emit
// would skip. A changed text or canvas size only clears textureReady, and the next update with a
// matching pass does the work.
struct StyleColours {
  uint32_t background;
  uint32_t text;
  uint32_t alpha;
};

// clang-format off
const StyleColours kStyles[] = {
    {0xFF5591BDu, 0xFFF5FFEBu, 0},    // (85, 145, 189) with (245, 255, 235)
    {0xFF000000u, 0xFFFFFFFFu, 128},
    {0xFF000000u, 0xFFF0D060u, 128},  // (240, 208, 96) on black
    {0xFFFFFFFFu, 0xFF000000u, 255},
    {0xFFF0D060u, 0xFF000000u, 255},
};
// clang-format on

bool isHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }

// Halves go up for negative values too: 2.5 gives 3, -2.5 gives -2.
int32_t halfUp(double v) { return int32_t(std::floor(v + 0.5)); }

}  // namespace

Vey_textHud::Vey_textHud(Vey_textHudOwner* owner)
    : owner_(owner), fontFamily_(S::Helvetica.get()), fontStyle_(S::normal.get()) {}

Vey_textHud::~Vey_textHud() {
  if (surface_) surface_->release();
  surface_ = nullptr;
}

// Null gives an empty text. A cut never splits a surrogate pair: with a capacity of 4, three
// letters and a pair (5 units) come out as the three letters alone.
std::u16string Vey_textHud::cutText(const char16_t* text, uint32_t capacity) {
  if (!text) return std::u16string();
  std::u16string whole(text);
  if (whole.size() <= capacity) return whole;
  size_t n = capacity;
  if (n > 0 && isHighSurrogate(whole[n - 1])) --n;
  return whole.substr(0, n);
}

int Vey_textHud::addTextBox(int32_t* outId, const char16_t* text, double heightFraction, int32_t style,
                            int32_t fixedPosition, const double position[2], int32_t passMask) {
  auto box = std::make_unique<TextBoxRec>();
  box->id = nextBoxId_++;
  box->hud = this;
  box->heightFraction = heightFraction;
  box->style = style;
  box->text = cutText(text);
  if (position) box->position[0] = position[0], box->position[1] = position[1];
  box->fixedPosition = fixedPosition;
  box->passMask = passMask;
  box->renderTexture_ = newRenderTexture2dProxy(u"Vey_textHud::TextBoxRec::renderTexture_");
  box->renderTexture_->minFilter_ = GL_LINEAR_MIPMAP_LINEAR;
  box->renderTexture_->wrapS_ = GL_CLAMP_TO_EDGE;
  box->renderTexture_->wrapT_ = GL_CLAMP_TO_EDGE;
  // The id has to be read before the move below, which leaves box null.
  if (outId) *outId = box->id;
  boxes_.push_back(std::move(box));
  return Ok;
}

Vey_textHud::TextBoxRec* Vey_textHud::findBox(int32_t id) {
  for (const std::unique_ptr<TextBoxRec>& box : boxes_)
    if (box->id == id) return box.get();
  return nullptr;
}

const Vey_textHud::TextBoxRec* Vey_textHud::box(int32_t id) const {
  return const_cast<Vey_textHud*>(this)->findBox(id);
}

int Vey_textHud::setText(int32_t id, const char16_t* text, const char16_t* measureText) {
  TextBoxRec* box = findBox(id);
  if (!box) return 1;
  std::u16string newText = cutText(text), newMeasure = cutText(measureText);
  // An unchanged text keeps its texture, so setting the same text on every frame costs no
  // rendering.
  if (newText == box->text && newMeasure == box->measureText) return Ok;
  box->text = newText;
  box->measureText = newMeasure;
  box->textureReady = 0;
  return Ok;
}

void Vey_textHud::invalidateAll() {
  for (const std::unique_ptr<TextBoxRec>& box : boxes_) box->textureReady = 0;
}

void Vey_textHud::update(K_canvasApi* canvas, int32_t pass) {
  int32_t w = 0, h = 0;
  // Without a measurable canvas the size counts as 0 x 0. Font heights then come to 0 and nothing
  // is rendered; a canvas that returns differs in size and makes all boxes render afresh.
  if (!canvas || canvas->canvasSize(&w, &h) != Ok) w = h = 0;
  if (w != canvasSize_[0] || h != canvasSize_[1]) {
    canvasSize_[0] = w, canvasSize_[1] = h;
    invalidateAll();
  }
  for (const std::unique_ptr<TextBoxRec>& box : boxes_)
    if (!box->textureReady && (box->passMask & pass)) renderBox(box.get());
}

bool Vey_textHud::ensureSurface() {
  K_windowApi* window = owner_ ? owner_->mainWindow() : nullptr;
  // Without a window an existing surface stays in use.
  if (!window) return surface_ != nullptr;
  U_symbol* language = window->language();
  // The surface belongs to one window language and is replaced when that changes. This is checked
  // only when a box is rendered, so boxes that are ready keep their textures.
  if (surface_ && language == surfaceLanguage_) return true;
  if (surface_) surface_->release();
  surface_ = window->newCanvas(U_val::newArray({double(kSurfaceWidth), double(kSurfaceHeight)}));
  if (!surface_) return false;
  ++surfacesMade_;
  surface_->setFillColor(0xFF000000u);
  surface_->setTextColor(0x00FFFFFFu);
  surfaceLanguage_ = language;
  return true;
}

void Vey_textHud::renderBox(TextBoxRec* box) {
  // A canvas too low for a font of one pixel shows no text: the box stays
  // not ready rather than asking for a font of size 0.
  const int32_t f = halfUp(canvasSize_[1] * box->heightFraction);
  if (f < 1 || !ensureSurface()) return;
  uint32_t alpha = 0;
  // A style outside the table draws with the colours background_ and textColour_ already hold, and
  // alpha 0.
  if (box->style >= 0 && box->style < int32_t(sizeof kStyles / sizeof kStyles[0])) {
    background_ = kStyles[box->style].background;
    textColour_ = kStyles[box->style].text;
    alpha = kStyles[box->style].alpha;
  }
  K_canvasApi* s = surface_;
  if (s->selectFont(fontFamily_, fontStyle_, f) != Ok) return;
  s->setFillColor(background_);
  s->fillRect(0, 0, kSurfaceWidth, kSurfaceHeight);
  s->setTextColor(textColour_);
  s->drawText(f / 4, f / 16, box->text.c_str());
  // A measure text sets the box's width in place of the shown text, so the box can keep its width
  // while the text changes.
  const std::u16string& measured = box->measureText.empty() ? box->text : box->measureText;
  int32_t first = 0, width = 0;
  double exact = 0;
  if (s->measureText(&first, &width, &exact, measured.c_str(), int32_t(measured.size())) != Ok) width = 0;
  // The padding matches the text's offset of f / 4 and f / 16, in whole pixels: f = 20 gives the
  // measured width + 10 and a height of 2 + 2 + 20 = 24.
  const int32_t boxWidth = width + 2 * (f / 4), boxHeight = f / 8 + 2 * (f / 16) + f;

  K_pixmap view;
  if (s->lockPixels(&view) != Ok) return;
  K_pixmap::setAlphaFromBrightness(K_pixmap::clippedView(view, 0, 0, boxWidth, boxHeight), alpha);
  // The whole surface is uploaded, not just the box's corner, which is why emit sizes its
  // rectangle by the surface.
  box->renderTexture_->setImageBgra8(view);
  s->unlockPixels(&view);
  box->boxWidth = boxWidth;
  box->boxHeight = boxHeight;
  box->fontPixels = f;
  // Set last: each early return above leaves the box not ready, so a later update tries again.
  box->textureReady = 1;
}

void Vey_textHud::emit(const U_val& renderScene, K_canvasApi* canvas, int32_t pass) {
  if (!renderScene.isMap()) return;
  int32_t vw = 0, vh = 0;
  // The fallback size keeps the divisions below from dividing by zero.
  if (!canvas || canvas->canvasSize(&vw, &vh) != Ok || vw <= 0 || vh <= 0) vw = vh = 100;
  const int32_t W = canvasSize_[0], H = canvasSize_[1];
  U_val rects = U_val::newArray();
  for (const std::unique_ptr<TextBoxRec>& box : boxes_) {
    if (!box->textureReady || !(box->passMask & pass)) continue;
    int32_t x = 100, y = 100;
    if (!box->fixedPosition) {
      // position holds the margins from the right and bottom edges, both as shares of the height.
      // On 800 x 600 a 200 x 24 box with (0.02, 0.02) has margins of 12 and lands at (588, 564).
      x = W - box->boxWidth - halfUp(H * box->position[0]);
      y = H - box->boxHeight - halfUp(H * box->position[1]);
    }
    rects.push(U_val::newMap({S::texture, valFromTexture2dProxy(box->renderTexture_), S::drawFlags, U_val(kDrawFlags),
                              S::pos, U_val::newArray({double(x) / vw, double(y) / vh}), S::rect,
                              U_val::newArray({double(kSurfaceWidth) / vw, double(kSurfaceHeight) / vh}),
                              S::rotationDegrees, U_val(0.0)}));
  }
  U_val rect2ds = renderScene.getOrSetAtKey(S::rect2ds, U_val::newMap());
  // The list replaces the previous one even when empty, so boxes no longer drawn leave the scene.
  if (rect2ds.isMap()) rect2ds.setAtKey(S::textHud, rects);
}
