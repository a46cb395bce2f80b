// K_kvgRendererApi: the vector renderer that small pictures of the user
// interface (icons, table symbols, markers) are drawn through, and the
// interpreter of their drawing commands (arrays such as [[fillColor "ff0000"]
// [rect 1 1 2 2]]). Coordinates, sizes and font sizes in the commands are in
// image units; the caller's scale turns them into device pixels. Back ends:
// the raster image provider (GDI drawing into bitmaps) and the PDF writer.
//
// The interpreter compares interned symbols only, never stops early (a
// command that does not parse is skipped) and keeps no state between calls
// but the remembered default font key. UI thread only.
#pragma once
#include <array>

#include <cstdint>
#include <glm/vec2.hpp>

#include "u/value/u_val.h"

// The interpreter's drawing state; groups work on a copy, so what a group
// sets of it ends with the group.
struct K_kvgState {
  U_symbol* font = nullptr;           // key in the renderer's font table
  U_symbol* verticalAlign = nullptr;  // top, middle or bottom
  U_symbol* textAlign = nullptr;      // left, center or right
  int32_t strokeWidth = 0;            // pixels; 0 draws no outline
  double fontSize = 0;                // points
  int32_t ascent = 0;                 // pixels
  int32_t leading = 0;                // pixels: the font's internal leading
  glm::ivec2 area{0, 0};              // the whole drawing, pixels
  U_val strokeColor;                  // hexadecimal text, an integer colour, or transparent
};

class K_kvgRendererApi {
 public:
  // ---- Operations, in the order every back end keeps them; 0 for success ----
  /* 0 */ virtual ~K_kvgRendererApi() = default;
  // Device resolution, to turn points into pixels.
  /* 1 */ virtual double pixelsPerInch() = 0;
  // 0xAARRGGBB; alpha 0 fills nothing.
  /* 2 */ virtual int setFillColor(uint32_t argb) = 0;
  // A 24-bit colour.
  /* 3 */ virtual int setTextColor(uint32_t rgb) = 0;
  // Extents of the first count units, in points.
  /* 4 */ virtual int measureText(double* outLeft, double* outRight, double* outAdvance, const char16_t* text,
                                  int32_t count) = 0;
  // The text with its top-left at x, y in pixels.
  /* 5 */ virtual int drawText(int32_t x, int32_t y, const char16_t* text, int32_t count) = 0;
  /* 6 */ virtual int selectFont(U_symbol* fontKey, int32_t variant, double sizePoints) = 0;
  // Ascent and internal leading of the current font, whole pixels.
  /* 7 */ virtual int fontMetrics(int32_t* outAscent, int32_t* outLeading) = 0;
  // Push and pop the current transformation.
  /* 8 */ virtual int saveState() = 0;
  /* 9 */ virtual int restoreState() = 0;
  // In pixels, in the current rotated frame.
  /* 10 */ virtual int translate(double dx, double dy) = 0;
  /* 11 */ virtual int rotate(double degrees) = 0;
  /* 12 */ virtual int scale(double factor) = 0;
  // Filled and outlined.
  /* 13 */ virtual int circle(int32_t cx, int32_t cy, int32_t radius) = 0;
  /* 14 */ virtual int rect(int32_t x, int32_t y, int32_t w, int32_t h) = 0;
  // columns and rows count grid lines; the lines run within origin and
  // extent; cellFlags, when given, holds (columns - 1) x (rows - 1) flags in
  // row-major order, a non-zero flag filling that cell.
  /* 15 */ virtual int grid(int32_t x0, int32_t y0, double dx, double dy, int32_t columns, int32_t rows,
                            glm::ivec2 origin, glm::ivec2 extent, const int32_t* cellFlags) = 0;
  /* 16 */ virtual int gridCell(int32_t x0, int32_t y0, double dx, double dy, int32_t column, int32_t row,
                                bool filled) = 0;
  // Filled, non-zero winding.
  /* 17 */ virtual int polygon(const glm::ivec2* points, int32_t count) = 0;
  // Separate segments, one per pair of points.
  /* 18 */ virtual int lines(const glm::ivec2* points, int32_t count) = 0;
  /* 19 */ virtual int noStroke() = 0;
  // A 24-bit colour and a width in pixels.
  /* 20 */ virtual int setStroke(uint32_t rgb, int32_t width) = 0;

  // ---- The interpreter (k_kvg_interpreter.cpp) -----------------------------------
  // Sets the starting state (black, or with white everything white; outline
  // width max(minStrokeWidth, scale rounded); Helvetica at 10 x scale
  // points) and interprets the image's commands. 1 without a renderer.
  static int drawKvg(K_kvgRendererApi* renderer, const U_val& image, bool white, double scale, int32_t minStrokeWidth,
                     glm::ivec2 area);
  // One command array with the given state; always 0.
  static int drawKvgCommands(K_kvgRendererApi* renderer, const U_val& commands, bool white, double scale,
                             const K_kvgState& state, int32_t minStrokeWidth);
  // noStroke for width 0 or the colour transparent, else setStroke; 1, the
  // renderer unchanged, for a stroke colour that cannot be read.
  static int applyStroke(K_kvgRendererApi* renderer, const K_kvgState& state, bool white);
};

// The key of the font of that style, weight and family in the renderer's
// font table (the twelve faces Helvetica, Courier and Times, each plain,
// bold, oblique or italic, and bold oblique or italic): Ok, or 1 for a font
// the table does not hold (a light weight, another family).
int lookupFontKey(U_symbol** outKey, U_symbol* style, U_symbol* weight, U_symbol* family);
// The key of the twelve that a family name not in a font table stands for,
// by the words in it (any letter case): "Courier" the Courier faces, else
// "Times" the Times faces, else Helvetica's; "bold" and "oblique" or
// "italic" choose the face. Null for no name.
U_symbol* fontKeyFromName(U_symbol* family);
// The twelve keys of the font table, in its order: each family plain, bold,
// oblique or italic, and both.
const std::array<U_symbol*, 12>& allFontKeys();
