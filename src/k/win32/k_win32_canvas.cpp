// The desktop canvas: its GDI context, its slots and its paint.
#include "k/win32/k_win32_canvas.h"

#include <algorithm>
#include <string>

#include "k/dom/k_dom_renderer_api.h"
#include "k/text/k_time_text.h"
#include "k/win32/k_win32_gdi_context.h"
#include "k/win32/k_win32_gdi_window.h"
#include "k/win32/k_win32_gl_renderer.h"
#include "k/win32/k_win32_platform.h"
#include "u/value/u_symbols.h"

namespace {

int32_t rounded(double v) { return K_string::roundHalfUp(v); }

// The first count units of the text, or fewer where it ends before.
int32_t unitsUpTo(const char16_t* text, int32_t count) {
  // The count is tested before the unit, so text[count] is not read and a count of 0 reads
  // nothing. This lets callers pass text without a terminator if it holds at least count units.
  int32_t n = 0;
  while (n < count && text[n]) ++n;
  return n;
}

}  // namespace

K_win32Canvas::K_win32Canvas(K_win32Platform* platform) : platform_(platform) {}

K_win32Canvas::~K_win32Canvas() {
  // The host and the context go while the window is still held. Left to the member's own
  // destructor, the host would go only after this body, when the window's reference has already
  // been given up.
  glHost_.reset();
  delete context_;
  context_ = nullptr;
  if (window_) window_->K_windowApi::release();
  window_ = nullptr;
}

// ---- Window and context ---------------------------------------------------------------------

void K_win32Canvas::attachToGdiWindow(K_win32GdiWindow* window) {
  if (window == window_) return;
  // Taking the new reference comes before dropping the old one, and the early return above keeps a
  // repeated attach from counting twice. Null detaches the canvas, which then draws for its
  // owner's window. The qualified name calls the base's retain without virtual dispatch.
  if (window) window->K_windowApi::retain();
  if (window_) window_->K_windowApi::release();
  window_ = window;
}

K_win32GdiWindow* K_win32Canvas::drawingWindow() const {
  if (window_) return window_;
  if (!owner_) return nullptr;
  // The cast is unchecked: it relies on the owner answering this symbol with a GDI window or null.
  return static_cast<K_win32GdiWindow*>(owner_->backEndFor(S::k_win32GdiWindow.get()));
}

double K_win32Canvas::textPixelsPerInch() const {
  double ppi = 0;
  if (owner_) ppi = owner_->pixelsPerInch();
  else if (window_) ppi = window_->pixelsPerInch();
  // A zero or negative resolution also falls back to 72, where one pixel is one point, so
  // selectFont does not divide by zero.
  return ppi > 0 ? ppi : 72;
}

int K_win32Canvas::ensureGdiContext(bool forceLockable) {
  K_win32GdiWindow* window = drawingWindow();
  // A surface lent out is never replaced under its borrower.
  if (!window || locked_ || width_ <= 0 || height_ <= 0) return 1;
  const glm::ivec2 size(width_, height_);
  // A window's own canvas is always lockable; a document canvas becomes
  // lockable at its first lock and stays so.
  const bool lockable = forceLockable || window_ || (context_ && context_->kind() == 1);
  const int32_t kind = lockable ? 1 : 0;
  bool rebuilt = false;
  // setCanvasSize only stores numbers; this comparison is where a new size reaches the surface. A
  // document canvas's first lock asks for kind 1 while its context has kind 0, so it rebuilds even
  // at an unchanged size.
  if (!context_ || !context_->hasSurface() || context_->usedSize() != size || context_->kind() != kind) {
    const double scale = platform_ ? platform_->automaticPixelsPerInchScaleFactor() : 1.0;
    int32_t generation = 0, ppi = 0;
    auto rebuild = [&] {
      return K_win32GdiContext::reconfigure(false, &context_, &generation, &ppi, size, kind, true, scale);
    };
    int status = rebuild();
    if (status != Ok && hostsGl()) {
      // The host's GL resources may be what the surface lacks room for.
      glHost_.reset();
      status = rebuild();
    }
    if (status != Ok) return 1;
    // Canvas text is placed by its top left corner, on either kind.
    context_->setTextByBaseline(false);
    rebuilt = true;
  }
  U_symbol* language = window->language();
  // contextLanguage_ describes the context it was last handed to, so a rebuilt context needs the
  // language even when the symbol has not changed.
  if (rebuilt || language != contextLanguage_) {
    context_->setLanguage(language);
    contextLanguage_ = language;
  }
  return Ok;
}

K_win32GdiContext* K_win32Canvas::drawable() {
  // Every 2D drawing slot passes through here and answers 1 on null. The lock is tested first, so
  // nothing is drawn into pixels a borrower is writing.
  if (locked_ || hostsGl() || type_ == S::canvasType3d.get()) return nullptr;
  return ensureGdiContext(false) == Ok ? context_ : nullptr;
}

// ---- Slots ------------------------------------------------------------------------------------

int K_win32Canvas::canvasSize(int32_t* outWidth, int32_t* outHeight) {
  if (outWidth) *outWidth = width_;
  if (outHeight) *outHeight = height_;
  return Ok;
}

int K_win32Canvas::setRenderer(const U_val&) { return 1; }

int K_win32Canvas::lockPixels(K_pixmap* outView) {
  if (!outView || locked_ || ensureGdiContext(true) != Ok) return 1;
  if (context_->flush(outView) != Ok) return 1;
  // Set only once flush has filled the view: a failed lock leaves the canvas open to drawing and
  // to another try.
  locked_ = true;
  return Ok;
}

int K_win32Canvas::unlockPixels(K_pixmap* view) {
  if (!locked_) return 1;
  if (context_) context_->releasePixels(view);
  // The surface may be redrawn or replaced from now on, so the borrower's pointer is cleared to
  // stop further use of it.
  if (view) view->pixels_ = nullptr;
  locked_ = false;
  return Ok;
}

int K_win32Canvas::setFillColor(uint32_t argb) {
  K_win32GdiContext* c = drawable();
  return c ? c->setFillColor(argb) : 1;
}

int K_win32Canvas::fillRect(double x, double y, double width, double height) {
  K_win32GdiContext* c = drawable();
  if (!c) return 1;
  // The edges are rounded, not the size, so boxes that share an edge meet without a gap or
  // overlap. With x 0.4 and width 10.2 the right edge 10.6 becomes 11, giving left 0 and width 11;
  // a neighbour starting at 10.6 starts at 11.
  const int32_t left = rounded(x), top = rounded(y);
  return c->fillRect(left, top, rounded(x + width) - left, rounded(y + height) - top);
}

int K_win32Canvas::setTextColor(uint32_t argb) {
  K_win32GdiContext* c = drawable();
  return c ? c->setTextColor(argb) : 1;
}

int K_win32Canvas::selectFont(U_symbol* family, U_symbol* style, double sizePixels) {
  K_win32GdiContext* c = drawable();
  // Written as a negated comparison so that a NaN size is refused along with zero and negative
  // ones.
  if (!c || !family || !(sizePixels > 0)) return 1;
  // Pixels to points: 16 pixels at 96 per inch are 16 * 72 / 96 = 12 points.
  return c->selectFont(family, style == S::underline.get(), sizePixels * 72 / textPixelsPerInch());
}

int K_win32Canvas::drawText(double x, double y, const char16_t* text) {
  if (!text) return 1;
  return drawTextN(x, y, text, static_cast<int32_t>(std::char_traits<char16_t>::length(text)));
}

int K_win32Canvas::drawTextN(double x, double y, const char16_t* text, int32_t count) {
  K_win32GdiContext* c = drawable();
  if (!c || !text || count < 0) return 1;
  return c->drawText(rounded(x), rounded(y), text, unitsUpTo(text, count));
}

int K_win32Canvas::measureText(int32_t* outFirst, int32_t* outSecond, double* outThird, const char16_t* text,
                               int32_t count) {
  K_win32GdiContext* c = drawable();
  if (!c || !text) return 1;
  double first = 0, second = 0, third = 0;
  // A negative count measures the whole text.
  if (c->measureText(&first, &second, &third, text, count < 0 ? -1 : unitsUpTo(text, count)) != Ok) return 1;
  // The inverse of selectFont's conversion: at 96 per inch the factor is 4/3, so 30 points become
  // 40 pixels. Rounding follows the scaling, and on failure the outputs are left untouched.
  const double toPixels = textPixelsPerInch() / 72;
  if (outFirst) *outFirst = rounded(first * toPixels);
  if (outSecond) *outSecond = rounded(second * toPixels);
  if (outThird) *outThird = third * toPixels;
  return Ok;
}

int K_win32Canvas::setClipRect(double x, double y, double width, double height) {
  K_win32GdiContext* c = drawable();
  if (!c) return 1;
  const int32_t left = rounded(x), top = rounded(y);
  return c->setClipRect(left, top, rounded(x + width) - left, rounded(y + height) - top);
}

int K_win32Canvas::clearClip() {
  K_win32GdiContext* c = drawable();
  return c ? c->clearClip() : 1;
}

int K_win32Canvas::release() {
  if (referenceCount_ <= 0) return 1;
  // The object may be gone after this, so no member is touched before the return.
  if (--referenceCount_ == 0) delete this;
  return Ok;
}

int K_win32Canvas::releaseGlResources(const U_val&) {
  // The host object itself stays, so hostsGl still answers true and 2D drawing remains refused.
  if (glHost_) glHost_->releaseWindow();
  return Ok;
}

int K_win32Canvas::setCanvasType(U_symbol* type) {
  type_ = type;
  return Ok;
}

int K_win32Canvas::setCallbackHandler(int32_t id, K_callbackHandlerApi* handler) {
  handlerId_ = id;
  handler_ = handler;
  return Ok;
}

int K_win32Canvas::setCanvasSize(int32_t width, int32_t height) {
  width_ = width;
  height_ = height;
  return Ok;
}

int K_win32Canvas::setOwner(K_domRendererApi* owner) {
  // Borrowed, not counted here. drawingWindow and textPixelsPerInch call into it, so it must be
  // replaced or set to null before the renderer goes.
  owner_ = owner;
  return Ok;
}

// ---- Paint ------------------------------------------------------------------------------------

int K_win32Canvas::paintIntoGdi(K_win32GdiContext* target, int32_t x, int32_t y) {
  // A surface already made is copied whatever the type says; the 3D host is reached only without
  // one.
  if (context_ && context_->hasSurface()) return context_->blitTo(target, x, y);
  if (type_ == S::canvasType3d.get() && ensureGlHost() == Ok) {
    glHost_->setPosition(x, y);
    glHost_->update();
  }
  return 1;
}

int K_win32Canvas::ensureGlHost() {
  if (!glHost_) glHost_ = std::make_unique<K_win32GlRenderer>(platform_);
  // Nobody tells a document canvas its resolution: the host gets the one
  // its text would be measured with.
  glHost_->setPixelsPerInch(textPixelsPerInch());
  glHost_->setCallbackHandler(handlerId_, handler_);
  glHost_->setOwnerWindow(drawingWindow());
  int32_t width = 0, height = 0;
  glHost_->pixelSize(&width, &height);
  // The host is told a size only when it differs from its own, so repeated paints do not resize
  // it.
  if (width != width_ || height != height_) glHost_->setSize(width_, height_);
  return Ok;
}
