// K_win32Canvas: the desktop platform's canvas (K_canvasApi), a drawing
// surface of a given size inside a window. Either a window's own canvas
// (the GDI window's newCanvas, bound to that window) or the canvas of a
// document's canvas element (the platform's createCanvas; the document's
// renderer is its owner while it paints).
//
// A 2D canvas draws into a GDI context of its own (K_win32GdiContext),
// made on the first drawing or lock and rebuilt when the canvas's size
// changes: a window's own canvas always on a lockable surface (kind 1); a
// document canvas on a plain one (kind 0) until its pixels are first locked,
// and on a lockable one from then on. Each rebuild, and each change of the
// window's language, hands the window's language to the context. The
// document's paint copies the surface into the window's context
// (paintIntoGdi).
//
// A canvas of type canvasType3d instead hosts the GL renderer's child window
// (K_win32GlRenderer), made at its first paint and placed where the element
// is; 2D drawing on it is refused.
//
// Sizes of text are given in pixels and converted to the context's points
// with the resolution of the owner, else of the window, else 72 per inch.
// Counted: made with one reference, destroyed when release drops the last.
// UI thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "k/platform/k_canvas_api.h"

class K_domRendererApi;
class K_win32GdiContext;
class K_win32GdiWindow;
class K_win32GlRenderer;
class K_win32Platform;

class K_win32Canvas : public K_canvasApi {
 public:
  explicit K_win32Canvas(K_win32Platform* platform);
  // Deletes the 3D host and the GDI context; lets the window go.
  ~K_win32Canvas() override;
  K_win32Canvas(const K_win32Canvas&) = delete;
  K_win32Canvas& operator=(const K_win32Canvas&) = delete;

  // ---- The canvas slots ------------------------------------------------------------
  int canvasSize(int32_t* outWidth, int32_t* outHeight) override;
  // The renderer attribute is not used here: 1.
  int setRenderer(const U_val& renderer) override;
  // A view into a lockable surface of the canvas's size; 1 when none can be
  // had or the pixels are locked already.
  int lockPixels(K_pixmap* outView) override;
  int unlockPixels(K_pixmap* view) override;
  int setFillColor(uint32_t argb) override;
  int fillRect(double x, double y, double width, double height) override;
  int setTextColor(uint32_t argb) override;
  // Text is placed by its top left corner. The style underline underlines.
  int selectFont(U_symbol* family, U_symbol* style, double sizePixels) override;
  int drawText(double x, double y, const char16_t* text) override;
  int drawTextN(double x, double y, const char16_t* text, int32_t count) override;
  // Pixels: 0, the width (both rounded half up) and the width as a real.
  int measureText(int32_t* outFirst, int32_t* outSecond, double* outThird, const char16_t* text,
                  int32_t count) override;
  int setClipRect(double x, double y, double width, double height) override;
  int clearClip() override;
  // 1 when no reference is left; destroys the canvas at the last one.
  int release() override;
  // Gives up the 3D host's child window and render task (the argument is
  // not used); the next paint makes them again.
  int releaseGlResources(const U_val& hostWindow) override;
  int setCanvasType(U_symbol* type) override;
  int setCallbackHandler(int32_t id, K_callbackHandlerApi* handler) override;
  int setCanvasSize(int32_t width, int32_t height) override;
  int setOwner(K_domRendererApi* owner) override;

  // ---- The desktop's own ---------------------------------------------------------------
  // Binds a window's own canvas to its window (held until the canvas goes).
  void attachToGdiWindow(K_win32GdiWindow* window);
  // The canvas drawn into the window's context with its top left at (x, y):
  // a 2D surface is copied (the copy's answer); a 3D canvas places and
  // updates its host (1); anything else 1.
  int paintIntoGdi(K_win32GdiContext* target, int32_t x, int32_t y);
  // Makes the 3D host on first use and tells it the resolution, the
  // callback handler, the owner's window and a changed size. Ok.
  int ensureGlHost();

  // ---- State ----------------------------------------------------------------------------
  K_win32GdiContext* gdiContext() const { return context_; }
  bool pixelsLocked() const { return locked_; }
  int32_t referenceCount() const { return referenceCount_; }
  U_symbol* canvasType() const { return type_; }
  K_domRendererApi* owner() const { return owner_; }
  K_win32GdiWindow* gdiWindow() const { return window_; }
  K_win32GlRenderer* glHost() const { return glHost_.get(); }
  bool hostsGl() const { return glHost_ != nullptr; }
  // The window the canvas draws for: its own window, else the owner's.
  K_win32GdiWindow* drawingWindow() const;
  // Pixels per inch that text sizes are converted with.
  double textPixelsPerInch() const;

 private:
  // Makes sure of a context of the canvas's size; forceLockable asks for a
  // kind 1 surface. 1 when none can be had.
  int ensureGdiContext(bool forceLockable);
  // The context to draw into now: null while locked, hosting 3D or without
  // one.
  K_win32GdiContext* drawable();

  K_win32Platform* platform_;
  int32_t width_ = 0;
  int32_t height_ = 0;
  K_domRendererApi* owner_ = nullptr;
  K_win32GdiWindow* window_ = nullptr;
  K_win32GdiContext* context_ = nullptr;
  U_symbol* contextLanguage_ = nullptr;
  U_symbol* type_ = nullptr;
  K_callbackHandlerApi* handler_ = nullptr;
  int32_t handlerId_ = 0;
  bool locked_ = false;
  int32_t referenceCount_ = 1;
  std::unique_ptr<K_win32GlRenderer> glHost_;
};
