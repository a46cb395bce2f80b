// The GDI drawing layer: an opaque Cairo image surface (24-bit colour in
// 32-bit words 0x00RRGGBB, the words of a pixmap without their alpha; rows
// padded to a multiple of 16 pixels) with the drawing state and the
// operations of a GDI device context, kept to GDI's conventions:
// - a rectangle from (left, top) to (right, bottom) covers the pixels from
//   left to right - 1 and top to bottom - 1; its pen (at least one pixel
//   wide) stays inside that frame and the brush fills what is left;
// - lines leave out their last pixel; text is placed by its baseline, or
//   by its top when the surface is set so;
// - the clip is one rectangle in device pixels, the world transform applies
//   to shapes and text, never to copies between surfaces.
// Rectangles and fills are drawn without anti-aliasing (their pixels are
// exact); ellipses, polygons, lines, rounded boxes and text are smoothed.
// Texts are UTF-8 here. UI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "k/win32/linux/k_linux_display.h"

class K_linuxFont;

class K_linuxGdiSurface {
 public:
  // Null when a side is 0 or less, too large, or the memory cannot be had.
  static K_linuxGdiSurface* create(int32_t width, int32_t height);
  ~K_linuxGdiSurface();
  K_linuxGdiSurface(const K_linuxGdiSurface&) = delete;
  K_linuxGdiSurface& operator=(const K_linuxGdiSurface&) = delete;

  int32_t width() const { return width_; }
  int32_t height() const { return height_; }
  // In pixels: the width rounded up to a multiple of 16.
  int32_t stride() const { return stride_; }
  // Finishes the drawing so far (GdiFlush); the pixels may then be read or
  // written until the next drawing operation.
  uint32_t* flushedPixels();
  // The pixels were written directly.
  void markDirty();

  // ---- Drawing state ------------------------------------------------------------------
  // Colours are 0xRRGGBB (a higher byte is ignored).
  void setPen(uint32_t rgb, int32_t width);
  void setNullPen();
  void setSolidBrush(uint32_t rgb);
  void setHollowBrush();
  // A brush of length colours (0xRRGGBB words) repeated along x, or along y
  // when vertical, its first colour at the origin.
  void setPatternBrush(const uint32_t* colours, int32_t length, bool vertical, int32_t origin);
  void setTextColor(uint32_t rgb);
  // Text placed by its baseline (true) or its top (false).
  void setTextByBaseline(bool baseline) { textByBaseline_ = baseline; }
  // Not owned; null selects nothing (text is not drawn).
  void selectFont(const K_linuxFont* font) { font_ = font; }
  // x' = m11 x + m21 y + dx, y' = m12 x + m22 y + dy.
  void setWorldTransform(double m11, double m12, double m21, double m22, double dx, double dy);
  void resetWorldTransform();
  void setClipRect(int32_t x, int32_t y, int32_t width, int32_t height);
  void clearClip();

  // ---- Shapes ----------------------------------------------------------------------------------
  void rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom);
  void fillRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
  void ellipse(int32_t left, int32_t top, int32_t right, int32_t bottom);
  // Separate segments, one per pair of points (x, y, x, y, ...).
  void segments(const int32_t* xy, int32_t pointCount);
  // Filled (non-zero winding) and outlined.
  void polygon(const int32_t* xy, int32_t pointCount);
  // A box with rounded corners of the radius, filled with the brush and
  // outlined with the pen inside its frame, smoothed.
  void roundedBox(double x, double y, double width, double height, double radius);
  void textOut(int32_t x, int32_t y, const std::string& utf8);

  // ---- Copies (device pixels, no transform, the destination's clip) ----------------------
  void copyTo(K_linuxGdiSurface* destination, int32_t x, int32_t y, int32_t width, int32_t height, int32_t sourceX,
              int32_t sourceY);
  // The source rectangle scaled into the destination rectangle; a negative
  // source width or height mirrors. Smooth: bilinear, else the nearest pixel.
  void stretchTo(K_linuxGdiSurface* destination, int32_t x, int32_t y, int32_t width, int32_t height, int32_t sourceX,
                 int32_t sourceY, int32_t sourceWidth, int32_t sourceHeight, bool smooth);
  // The rectangle shown in the window at (x, y) (XPutImage); false without
  // the display.
  bool showInWindow(K_linuxWindowHandle window, int32_t x, int32_t y, int32_t width, int32_t height, int32_t sourceX,
                    int32_t sourceY);
  // What the window shows at the point (0xRRGGBB); false without the display
  // or outside the window.
  static bool readWindowPixel(K_linuxWindowHandle window, int32_t x, int32_t y, uint32_t* out);

 private:
  K_linuxGdiSurface() = default;
  void fillWith(bool pen);
  void prepare();
  // Fills the rectangle (before the world transform) with the opaque colour
  // straight into the pixels, as Cairo would without antialiasing; false
  // when the transform is more than a move by whole pixels (Cairo draws it).
  bool fillPixels(int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t rgb);

  int32_t width_ = 0;
  int32_t height_ = 0;
  int32_t stride_ = 0;
  std::unique_ptr<uint32_t[]> pixels_;
  void* surface_ = nullptr;  // cairo_surface_t*
  void* cairo_ = nullptr;    // cairo_t*
  void* brushPattern_ = nullptr;
  bool penNull_ = false;
  uint32_t penRgb_ = 0;
  int32_t penWidth_ = 0;
  bool brushHollow_ = false;
  uint32_t brushRgb_ = 0;
  uint32_t textRgb_ = 0;
  bool textByBaseline_ = true;
  const K_linuxFont* font_ = nullptr;
  double transform_[6] = {1, 0, 0, 1, 0, 0};
  // The clip rectangle in pixels (x, y, width, height), when one is set.
  bool clipped_ = false;
  int32_t clip_[4] = {0, 0, 0, 0};
};
