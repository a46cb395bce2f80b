// Vey_textHud: short texts (a time code, a status line) over a 3D view. Each
// text box is rendered once into a 1024 x 256 texture by a 2D canvas of the
// application's main window, and handed to the renderer as a screen-space
// rectangle of the render scene (rect2ds.textHud) that it composites over
// the frame. A box renders again only when its text, the target canvas's
// size or an invalidation asks for it; the drawing surface is made again
// when the main window's language changes.
//
// Box styles (background, text, alpha added to the brightness):
//   0 (85, 145, 189) with (245, 255, 235), 0;  1 black with white, 128;
//   2 black with (240, 208, 96), 128;  3 white with black, 255;
//   4 (240, 208, 96) with black, 255; any other keeps the last colours, 0.
// Made as a shared object; UI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "u/value/u_val.h"

class K_canvasApi;
class K_windowApi;
class U_symbol;
struct RenderTexture2dProxy;

// What the overlay needs of the application: the main window, which makes
// the drawing surface (newCanvas) and gives the language.
class Vey_textHudOwner {
 public:
  virtual ~Vey_textHudOwner() = default;
  // Null when there is none (nothing renders then).
  virtual K_windowApi* mainWindow() = 0;
};

class Vey_textHud {
 public:
  static constexpr uint32_t kTextCapacity = 256;  // UTF-16 units of a box's texts
  static constexpr int32_t kSurfaceWidth = 1024;
  static constexpr int32_t kSurfaceHeight = 256;
  // How the renderer's 2D pass draws the rectangles.
  static constexpr int32_t kDrawFlags = 2057;

  struct TextBoxRec {
    int32_t id = 0;
    Vey_textHud* hud = nullptr;
    double heightFraction = 0;  // text height as a share of the canvas height
    int32_t style = 0;
    std::u16string text;          // at most kTextCapacity units
    std::u16string measureText;   // sizes the box instead of text when not empty
    double position[2] = {0, 0};  // right and bottom margins, shares of the canvas height
    int32_t fixedPosition = 0;    // placed at (100, 100) instead
    int32_t passMask = 0;         // the draw passes the box appears in
    uint8_t textureReady = 0;
    int32_t fontPixels = 0;
    int32_t boxWidth = 0;  // pixels at the top left of the texture
    int32_t boxHeight = 0;
    std::shared_ptr<RenderTexture2dProxy> renderTexture_;
  };

  explicit Vey_textHud(Vey_textHudOwner* owner);
  // Releases the surface; the boxes go with their textures.
  ~Vey_textHud();
  Vey_textHud(const Vey_textHud&) = delete;
  Vey_textHud& operator=(const Vey_textHud&) = delete;

  // A new box with the next id (from 1), not rendered yet. Ok.
  int addTextBox(int32_t* outId, const char16_t* text, double heightFraction, int32_t style, int32_t fixedPosition,
                 const double position[2], int32_t passMask);
  // 1 for an unknown id. Texts equal to the stored ones (null counting as
  // empty) change nothing; others are stored, cut to kTextCapacity units at
  // a whole character, and the box renders again.
  int setText(int32_t id, const char16_t* text, const char16_t* measureText);
  void invalidateAll();
  // Takes the canvas's size (every box renders again when it changed) and
  // renders the boxes of the pass that are not ready.
  void update(K_canvasApi* canvas, int32_t pass);
  // The rectangles of the ready boxes of the pass, as an array at
  // rect2ds.textHud of the render scene (a map).
  void emit(const U_val& renderScene, K_canvasApi* canvas, int32_t pass);

  const TextBoxRec* box(int32_t id) const;
  K_canvasApi* surface() const { return surface_; }
  U_symbol* surfaceLanguage() const { return surfaceLanguage_; }
  // Surfaces made so far (one more at each language change).
  int32_t surfacesMade() const { return surfacesMade_; }
  int32_t canvasWidth() const { return canvasSize_[0]; }
  int32_t canvasHeight() const { return canvasSize_[1]; }

  // The first capacity units of the text, one fewer when the cut would
  // split a surrogate pair.
  static std::u16string cutText(const char16_t* text, uint32_t capacity = kTextCapacity);

 private:
  TextBoxRec* findBox(int32_t id);
  // Makes the surface when there is none or the language changed; whether
  // one is there.
  bool ensureSurface();
  void renderBox(TextBoxRec* box);

  Vey_textHudOwner* owner_;
  int32_t nextBoxId_ = 1;
  K_canvasApi* surface_ = nullptr;
  U_symbol* surfaceLanguage_ = nullptr;
  int32_t surfacesMade_ = 0;
  // The font: family and style (its weight is normal).
  U_symbol* fontFamily_;
  U_symbol* fontStyle_;
  // The colours of the last style rendered, which unknown styles keep.
  uint32_t background_ = 0xFF000000u;
  uint32_t textColour_ = 0x00FFFFFFu;
  std::vector<std::unique_ptr<TextBoxRec>> boxes_;
  int32_t canvasSize_[2] = {0, 0};
};
