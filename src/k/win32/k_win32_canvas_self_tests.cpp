// Built-in self-test of the desktop canvas (on a display only): a window's
// own canvas lends its pixels and refuses drawing meanwhile, and a document
// canvas filled through its locked pixels shows in the window.
#include "k/dom/k_dom_api.h"
#include "k/platform/k_callback_handler_api.h"
#include "k/win32/k_win32_canvas.h"
#include "k/win32/k_win32_gdi_window.h"
#include "k/win32/k_win32_platform.h"
#include "k/win32/k_win32_self_test_support.h"
#include "k/win32/linux/k_linux_display.h"
#include "k/win32/linux/k_linux_gdi_surface.h"
#include "u/base/u_unit_test.h"
#include "u/text/u_self_test_checks.h"
#include "u/value/u_symbols.h"

namespace {

constexpr uint32_t kYellow = 0xFFFFFF00;

// Fills the canvas's locked pixels with one colour at each updateCanvas.
class FillingHandler : public K_callbackHandlerApi {
 public:
  // Read after the loop has run, as proof that painting reached the handler.
  int calls = 0;
  int handleCallback(U_val* out, int32_t, U_symbol* subject, const U_val& argument) override {
    if (out) *out = U_val();
    if (subject != S::updateCanvas.get() || !argument.isPointer()) return 1;
    // Counted before the lock is tried, so it tells how often an update was asked for, not how
    // often the fill succeeded.
    ++calls;
    auto* canvas = static_cast<K_canvasApi*>(argument.getPointerZ());
    K_pixmap view;
    if (canvas->lockPixels(&view) != Ok) return Ok;
    // Rows lie stride_ pixels apart, which may be more than the width: with a stride of 64, pixel
    // (3, 2) is at 2 * 64 + 3 = 131.
    for (int32_t y = 0; y < view.height_; ++y)
      for (int32_t x = 0; x < view.width_; ++x) view.pixels_[y * view.stride_ + x] = kYellow;
    // Without this the canvas would stay locked and refuse both drawing and the next update's
    // lock.
    canvas->unlockPixels(&view);
    return Ok;
  }
};

int windowCanvasChecks(K_win32GdiWindow* window) {
  int failed = testCheck(window->newCanvas(U_val(3)) == nullptr, u"a size that is no pair makes no canvas");
  K_canvasApi* canvas = window->newCanvas(U_val::newArray({U_val(40), U_val(30)}));
  // testCheck answers non-zero for a failure; without a canvas the remaining checks have nothing
  // to call.
  if (testCheck(canvas != nullptr, u"the window makes a canvas")) return failed + 1;
  int32_t w = 0, h = 0;
  failed += testInt(canvas->canvasSize(&w, &h), Ok, u"canvasSize");
  // Both sides packed into one number: 40 * 1000 + 30 = 40030, while swapped sides would give
  // 30040.
  failed += testInt(w * 1000 + h, 40030, u"the canvas has the size asked for");
  K_pixmap view;
  failed += testInt(canvas->lockPixels(&view), Ok, u"lockPixels");
  failed += testInt(view.width_ * 1000 + view.height_, 40030, u"the view has the canvas's size");
  failed += testCheck(view.pixels_ != nullptr && view.stride_ >= 40, u"the view has pixels");
  // The refusal comes before the view is written, so it still holds the first lock's pixels for
  // the unlock below.
  failed += testInt(canvas->lockPixels(&view), 1, u"a second lock");
  failed += testInt(canvas->setFillColor(0xFF0000FF), 1, u"no fill colour while locked");
  failed += testInt(canvas->fillRect(0, 0, 4, 4), 1, u"no fill while locked");
  failed += testInt(canvas->drawText(0, 0, u"x"), 1, u"no text while locked");
  failed += testInt(canvas->unlockPixels(&view), Ok, u"unlockPixels");
  failed += testCheck(view.pixels_ == nullptr, u"the view lost its pixels");
  failed += testInt(canvas->unlockPixels(&view), 1, u"unlock without a lock");
  failed += testInt(canvas->setFillColor(0xFF0000FF), Ok, u"a fill colour after the lock");
  failed += testInt(canvas->fillRect(0, 0, 4, 4), Ok, u"a fill after the lock");
  // Drops the one reference the canvas was made with, so it must not be used after this.
  failed += testInt(canvas->release(), Ok, u"release");
  return failed;
}

}  // namespace

int K_win32Platform::testWin32CanvasBasics() {
  K_linuxDisplay* display = K_linuxDisplay::shared();
  // Without a display there is nothing to test, which counts as no failure.
  if (!display) return 0;
  K_win32ScratchApp app;
  if (testCheck(app.ok(), u"a platform on a scratch application folder")) return 1;
  K_win32Platform& platform = *app.platform;

  K_canvasApi* loose = platform.createCanvas();
  int failed = testCheck(dynamic_cast<K_win32Canvas*>(loose) != nullptr, u"createCanvas makes a desktop canvas");
  if (loose) {
    // A new canvas has neither window nor owner, so no context can be made and the colour is
    // refused.
    failed += testInt(loose->setFillColor(0xFF000000), 1, u"no drawing without a window");
    failed += testInt(loose->release(), Ok, u"the canvas goes");
  }

  K_windowApi* made = platform.createWindow(true, 0, nullptr);
  // The same object seen as its GDI type; made keeps the base pointer that K_releaseWindow needs
  // on both ways out.
  auto* window = dynamic_cast<K_win32GdiWindow*>(made);
  if (testCheck(window != nullptr, u"createWindow makes a GDI window")) {
    K_releaseWindow(&made);
    return failed + 1;
  }
  failed += windowCanvasChecks(window);

  failed += testInt(window->setClientRect({200, 120}), Ok, u"setClientRect");
  U_map* root = window->newNodeFromKmlText(
      u"[kml [body [style {[backgroundColor \"ffffff\"] [marginSize 0]}] "
      u"[canvas [canvasType canvasType2d] [style {[width 50] [height 40]}]]]]");
  // Lives on the stack and is handed over by address, so the window is released before this
  // function returns.
  FillingHandler handler;
  failed += testCheck(root != nullptr, u"the document builds");
  if (root) {
    failed += testInt(window->setDocument(root, true), Ok, u"setDocument");
    // Our own reference to the tree ends here; the canvas node is then found through the window.
    K_domApi::releaseNode(&root);
    failed += testInt(window->setNodeCallbackHandler(window->findNodeWithTag(nullptr, S::canvas), 1, &handler), Ok,
                      u"the canvas's handler");
  }
  window->invalidateWindow();
  display->sync();
  // A paint that does not come ends the wait after 30 seconds and fails the check below instead of
  // hanging the run.
  double deadline = U::nowSeconds() + 30;
  platform.runUntil(nullptr, [&] { return window->renderedCount() > 0 || U::nowSeconds() > deadline; });
  failed += testCheck(window->renderedCount() > 0 && handler.calls > 0, u"the canvas was asked to update");
  // X requests are asynchronous, so the window is read back only after a sync.
  display->sync();
  uint32_t inside = 0, outside = 0;
  // With no margin the canvas covers 50 by 40 pixels from the top left, so (25, 20) is its middle
  // and (150, 100) lies beside it, still inside the 200 by 120 client area.
  failed += testCheck(K_linuxGdiSurface::readWindowPixel(window->handle(), 25, 20, &inside) &&
                          K_linuxGdiSurface::readWindowPixel(window->handle(), 150, 100, &outside),
                      u"pixels shown");
  // The expected value is kYellow without its alpha byte.
  failed += testInt(inside, 0xFFFF00, u"the canvas's yellow in the window");
  failed += testInt(outside, 0xFFFFFF, u"the body's white beside it");
  K_releaseWindow(&made);
  failed += testInt(platform.numWin32Windows_, 0, u"no window left");
  return failed;
}

U_REGISTER_SELF_TEST(K_win32Platform, testWin32CanvasBasics);
