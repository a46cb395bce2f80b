// K_win32GdiContext: a drawing surface of the desktop platform with its GDI
// state: the current pen, brush (solid, hollow or a gradient pattern), text
// colour and font, one clip rectangle, and a stack of world transforms for
// vector drawings. Windows draw their documents into two of them (front and
// back) and show them; the raster image provider renders vector drawings
// into one; the image cache keeps scaled images in them. The drawing itself
// goes to the Cairo layer (linux/k_linux_gdi_surface.h).
//
// Surfaces: kind 0 places text by its baseline (a window's buffers), kind 1
// by its top (either until told otherwise: setTextByBaseline) and lends its
// pixels out (flush / releasePixels); both are
// opaque, 0xRRGGBB words in rows of a multiple of 16 pixels. Kind 2 (a GL
// diagnostic surface) is not made. A surface that is too small or of
// another kind is replaced by a new context object (reconfigure).
//
// Fonts: a per-language table of twelve keys (Helvetica, Courier and Times,
// each regular, bold, oblique or italic, bold oblique or bold italic), each
// the best face fontconfig offers for the language's character set (Liberation
// Sans, Mono and Serif counting as the faces they stand in for); other
// family symbols become aliases of one of them on first use. At most 10
// sizes per style are kept.
//
// Colours are 0xAARRGGBB; only red, green and blue are drawn (alpha 0
// selects a hollow brush). Coordinates are device pixels, text sizes and
// measures points. Every operation answers 0, or 1 when refused: without a
// surface, while the pixels are lent out, or as each says. UI thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "k/pixmap/k_pixmap.h"
#include "k/win32/linux/k_linux_display.h"
#include "k/win32/linux/k_linux_fonts.h"

class K_linuxFont;
class K_linuxGdiSurface;
struct U_symbol;

class K_win32GdiContext {
 public:
  static constexpr uint32_t kAlive = 0x12345678;
  static constexpr int32_t kTransformCount = 100;
  static constexpr size_t kMaxSizesPerStyle = 10;
  // The fill and pen colours while the context's own brush or pen is none.
  static constexpr uint32_t kNoFill = 0xFAFA00FA;
  static constexpr uint32_t kNoPen = 0x00DA80FA;
  // The logical resolution of the screen (the display's scale 1.0).
  static constexpr int32_t kScreenPixelsPerInch = 96;

  K_win32GdiContext();
  ~K_win32GdiContext();
  K_win32GdiContext(const K_win32GdiContext&) = delete;
  K_win32GdiContext& operator=(const K_win32GdiContext&) = delete;

  // ---- Surfaces -----------------------------------------------------------------------
  // Makes *context fit: reuses its surface when it is of the kind and large
  // enough (exactly the size with exactSize), else, unless refuseNew, a new
  // context (generation + 1) replaces it. The generation and the pixels per
  // inch (round(96 x displayScale)) come back. 1 on failure, the old context
  // kept.
  static int reconfigure(bool refuseNew, K_win32GdiContext** context, int32_t* outGeneration, int32_t* outPixelsPerInch,
                         glm::ivec2 size, int32_t kind, bool exactSize, double displayScale);
  bool hasSurface() const { return surface_ != nullptr; }
  int32_t kind() const { return kind_; }
  int32_t generation() const { return generation_; }
  int32_t pixelsPerInch() const { return pixelsPerInch_; }
  glm::ivec2 usedSize() const { return usedSize_; }
  glm::ivec2 allocatedSize() const { return allocatedSize_; }
  bool locked() const { return locked_; }
  uint32_t alive() const { return alive_; }
  int setAdvancedMode(bool advanced);
  // Where drawText's point is: the baseline's start, or the top left
  // corner. 1 without a surface.
  int setTextByBaseline(bool baseline);
  void setLanguage(U_symbol* language) { language_ = language; }
  U_symbol* language() const { return language_; }
  // Kind 1 only: the pixels (stride in pixels; alpha bytes undefined) until
  // releasePixels; every drawing is refused meanwhile.
  int flush(K_pixmap* outView);
  int releasePixels(K_pixmap* view);
  // Copies of the used size, of a region, or scaled (colourOnColour: the
  // nearest pixel, else smoothed); negative source sizes mirror.
  int blitTo(K_win32GdiContext* destination, int32_t x, int32_t y);
  int blitRegionTo(K_win32GdiContext* destination, int32_t x, int32_t y, int32_t width, int32_t height, int32_t sourceX,
                   int32_t sourceY);
  int stretchTo(K_win32GdiContext* destination, glm::ivec4 destinationRect, glm::ivec4 sourceRect, bool colourOnColour);
  // The region shown in the window at (x, y).
  int showInWindow(K_linuxWindowHandle window, int32_t x, int32_t y, int32_t width, int32_t height, int32_t sourceX,
                   int32_t sourceY);

  // ---- Pens, brushes, text colour --------------------------------------------------------
  int setFillColor(uint32_t argb);
  // Type 0 a horizontal gradient over the box's width from its x, 1 a
  // vertical one over its height from its y, -1 the solid colour 1; others 1.
  int setFillGradient(uint32_t colour1, uint32_t colour2, glm::ivec2 position, glm::ivec2 size, int32_t type);
  // The fillArgbGradient colours of length pixels as a repeating brush, its
  // start at origin; 1 for a length of 0 or less.
  int setGradientBrush(uint32_t colour1, uint32_t colour2, int32_t origin, int32_t length, bool vertical);
  int setPen(uint32_t argb, int32_t width);
  int clearPen();
  int setTextColor(uint32_t argb);
  uint32_t fillColor() const { return fillColor_; }
  uint32_t penColor() const { return penColor_; }
  int32_t penWidth() const { return penWidth_; }

  // ---- Shapes (non-positive sizes draw nothing) --------------------------------------------
  int drawRectangle(int32_t x, int32_t y, int32_t width, int32_t height);
  int fillRect(int32_t x, int32_t y, int32_t width, int32_t height);
  int drawEllipse(int32_t x, int32_t y, int32_t width, int32_t height);
  // Separate segments from pairs of points; an odd count is refused.
  int drawLines(const glm::ivec2* points, int32_t count);
  int drawPolygon(const glm::ivec2* points, int32_t count);
  // Cells whose flag at (columns - 1) x row + column is set, then the
  // vertical and horizontal lines within origin and size.
  int drawGrid(int32_t x0, int32_t y0, double columnWidth, double rowHeight, int32_t columns, int32_t rows,
               glm::ivec2 origin, glm::ivec2 size, const int32_t* cellFlags);
  int drawGridCell(int32_t x0, int32_t y0, double columnWidth, double rowHeight, int32_t column, int32_t row,
                   bool fill);
  // Filled with the brush and outlined with the pen, corners of the radius
  // (at most half the shorter side) smoothed.
  int drawRoundedBox(double x, double y, double width, double height, double radius);

  // ---- Text ---------------------------------------------------------------------------------
  // 1 when the table has no record for the family (nor a fallback key).
  int selectFont(U_symbol* family, bool underline, double sizePoints);
  // count units of the text; -1 is refused.
  int drawText(int32_t x, int32_t y, const char16_t* text, int32_t count);
  // Points: the advance of the text (max -1) or its first max units.
  int measureText(double* outInkStart, double* outInkEnd, double* outAdvance, const char16_t* text, int32_t max);
  // Points, of the selected font; 1 without one.
  int textMetrics(double* outAscent, double* outDescent, double* outMaxCharWidth, double* outInternalLeading);
  // The desktop system's character set of a language (0 for western ones).
  static int32_t charsetForLanguage(U_symbol* language);
  // The face name under the key in the current table (refreshed for the
  // language first); empty when the key has no record.
  std::string faceNameOf(U_symbol* key);
  // The fonts cached for the key's record (plain or underlined).
  size_t cachedFontCount(U_symbol* key, bool underline) const;
  U_symbol* selectedFamily() const { return selectedFamily_; }

  // ---- Clip and transforms ---------------------------------------------------------------------
  // One clip at a time: a second is refused.
  int setClipRect(int32_t x, int32_t y, int32_t width, int32_t height);
  int clearClip();
  bool hasClip() const { return clipSet_; }
  int pushTransform();
  int popTransform();
  int resetTransform();
  int resetTransforms();
  int translate(double dx, double dy);
  int rotate(double degrees);
  int scale(double factor);
  int32_t transformIndex() const { return transformIndex_; }
  // The current entry's device matrix: m11, m12, m21, m22, dx, dy.
  void transformMatrix(double out[6]) const;

 private:
  struct FontRecord {
    K_linuxFace face;
    std::map<int32_t, std::unique_ptr<K_linuxFont>> plain;
    std::map<int32_t, std::unique_ptr<K_linuxFont>> underlined;
    std::string faceName;
    bool bold = false;
    bool italic = false;
    double score = 0;
  };
  struct Transform {
    double x = 0;
    double y = 0;
    double angle = 0;
    double scale = 1;
  };

  int prepareSurface(bool refuseNew, int32_t* outGeneration, int32_t* outPixelsPerInch, glm::ivec2 size, int32_t kind,
                     bool exactSize, double displayScale);
  bool drawable() const { return surface_ && !locked_; }
  void initialDrawingState();
  void refreshFontTable();
  void buildFontTable();
  void applyTransform();
  bool transformsUsable() const { return advanced_ && drawable(); }

  uint32_t alive_ = kAlive;
  bool locked_ = false;
  int32_t kind_ = -1;
  bool advanced_ = false;
  glm::ivec2 allocatedSize_{0, 0};
  glm::ivec2 usedSize_{0, 0};
  int32_t generation_ = -1;
  std::unique_ptr<K_linuxGdiSurface> surface_;
  bool clipSet_ = false;
  uint32_t penColor_ = kNoPen;
  int32_t penWidth_ = -1;
  uint32_t fillColor_ = kNoFill;
  bool brushMade_ = false;
  bool gradientBrush_ = false;
  uint32_t textColor_ = 0;
  U_symbol* selectedFamily_ = nullptr;
  bool selectedUnderline_ = false;
  double selectedSize_ = 0;
  const K_linuxFont* selectedFont_ = nullptr;
  int32_t pixelsPerInch_ = 0;
  std::unordered_map<U_symbol*, std::shared_ptr<FontRecord>> fontTable_;
  int32_t fontTableGeneration_ = -1;
  U_symbol* fontTableLanguage_ = nullptr;
  bool fontTableBuilt_ = false;
  U_symbol* language_ = nullptr;
  Transform transforms_[kTransformCount];
  int32_t transformIndex_ = 0;
};
