// Cursors: the cursor font's shapes and images through the X cursor library.
#include <X11/Xcursor/Xcursor.h>
#include <X11/cursorfont.h>

#include "k/win32/linux/k_linux_display_impl.h"

// Makes X cursors from the cursor font or from pixels, sets them on windows and frees them. Both
// makers answer 0 when they refuse their arguments, and the caller hands the ids they return to
// defineCursor and, in the end, to freeCursor. Numbers 1 to 8 pick a font shape, so 1 is the arrow
// at index 0.
uint64_t K_linuxDisplay::systemCursor(int number) {
  // clang-format off
  static const unsigned kShapes[] = {XC_left_ptr, XC_crosshair, XC_hand2, XC_xterm,
                                     XC_circle,  // the cursor font's "no" sign
                                     XC_sb_h_double_arrow, XC_sb_v_double_arrow, XC_fleur};
  // clang-format on
  if (number < 1 || number > 8) return 0;
  return XCreateFontCursor(impl_->display, kShapes[number - 1]);
}

uint64_t K_linuxDisplay::imageCursor(int32_t width, int32_t height, int32_t hotX, int32_t hotY,
                                     const uint32_t* pixels) {
  // Without pixels the result is a single transparent pixel, an invisible cursor; the sizes and
  // hot spot passed in are ignored.
  if (!pixels) width = height = 1, hotX = hotY = 0;
  if (width <= 0 || height <= 0 || hotX < 0 || hotY < 0 || hotX >= width || hotY >= height) return 0;
  XcursorImage* image = XcursorImageCreate(width, height);
  if (!image) return 0;
  image->xhot = static_cast<XcursorDim>(hotX);
  image->yhot = static_cast<XcursorDim>(hotY);
  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  for (size_t i = 0; i < count; ++i) image->pixels[i] = pixels ? pixels[i] : 0;
  Cursor cursor = XcursorImageLoadCursor(impl_->display, image);
  XcursorImageDestroy(image);
  return cursor;
}

void K_linuxDisplay::defineCursor(K_linuxWindowHandle window, uint64_t cursor) {
  if (window == 0) return;
  // Cursor 0 is X's None: the window then shows its parent's cursor.
  XDefineCursor(impl_->display, static_cast<Window>(window), static_cast<Cursor>(cursor));
  XFlush(impl_->display);
}

void K_linuxDisplay::freeCursor(uint64_t cursor) {
  if (cursor != 0) XFreeCursor(impl_->display, static_cast<Cursor>(cursor));
}
