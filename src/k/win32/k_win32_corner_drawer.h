// K_win32CornerDrawer: boxes with rounded corners for a GDI window, filled
// with a colour or a gradient and outlined by a border, drawn straight into
// the window's current drawing context with smoothed arcs. The radius is at
// most half the box's shorter side. One drawer per window, attached once.
#pragma once

#include <cstdint>

class K_win32GdiContext;

class K_win32CornerDrawer {
 public:
  K_win32CornerDrawer() = default;
  K_win32CornerDrawer(const K_win32CornerDrawer&) = delete;
  K_win32CornerDrawer& operator=(const K_win32CornerDrawer&) = delete;

  // The window's slot of its current drawing context (the window replaces
  // contexts as it resizes); 1 when a window is attached already.
  int attachWindow(K_win32GdiContext* const* drawContext);
  bool attached() const { return drawContext_ != nullptr; }
  // Into the attached window's current drawing context; 1 without one.
  int drawRoundedBox(int32_t x, int32_t y, int32_t width, int32_t height, int32_t radius, uint32_t colour1,
                     uint32_t colour2, int32_t fillType, uint32_t borderColour, int32_t borderWidth);
  // Into the given context. Fill type -1 the solid colour 1, 0 a horizontal
  // gradient over the width, any other a vertical one over the height; a
  // border of width 0 or less draws no outline.
  static int drawRoundedBoxOn(K_win32GdiContext* target, int32_t x, int32_t y, int32_t width, int32_t height,
                              int32_t radius, uint32_t colour1, uint32_t colour2, int32_t fillType,
                              uint32_t borderColour, int32_t borderWidth);

 private:
  K_win32GdiContext* const* drawContext_ = nullptr;
};
