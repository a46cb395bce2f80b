// The desktop canvas without a display: what it keeps, what it refuses
// without a window to draw for, the resolution its text sizes use, and a 3D
// canvas, which hosts the renderer's window instead of drawing.
#include <catch.hpp>

#include "k/pixmap/k_pixmap.h"
#include "k/platform/k_callback_handler_api.h"
#include "k/win32/canvas_test_support.h"
#include "k/win32/k_win32_canvas.h"
#include "k/win32/k_win32_gl_renderer.h"
#include "k/win32/k_win32_self_test_support.h"
#include "u/value/u_symbols.h"

namespace {

class NullHandler : public K_callbackHandlerApi {
 public:
  int handleCallback(U_val*, int32_t, U_symbol*, const U_val&) override { return 1; }
};

}  // namespace

TEST_CASE("A desktop canvas keeps what it is told", "[canvas]") {
  K_win32ScratchApp app;
  REQUIRE(app.ok());
  auto* canvas = dynamic_cast<K_win32Canvas*>(app.platform->createCanvas());
  REQUIRE(canvas != nullptr);
  int32_t w = -1, h = -1;
  CHECK(canvas->canvasSize(&w, &h) == 0);
  CHECK(w == 0);
  CHECK(h == 0);
  CHECK(canvas->setCanvasSize(30, 20) == 0);
  CHECK(canvas->canvasSize(&w, &h) == 0);
  CHECK(w == 30);
  CHECK(h == 20);
  CHECK(canvas->setCanvasType(S::canvasType2d.get()) == 0);
  CHECK(canvas->canvasType() == S::canvasType2d.get());
  NullHandler handler;
  CHECK(canvas->setCallbackHandler(4, &handler) == 0);
  CanvasTestOwner owner;
  CHECK(canvas->setOwner(&owner) == 0);
  CHECK(canvas->owner() == &owner);
  CHECK(canvas->setOwner(nullptr) == 0);
  CHECK(canvas->owner() == nullptr);
  // What this canvas does not take.
  CHECK(canvas->setRenderer(U_val(S::a.get())) == 1);
  CHECK(canvas->reservedSlot6() == 1);
  CHECK(canvas->setPixelsPerInch(144) == 1);
  CHECK(canvas->textPixelsPerInch() == 72);
  // No host to give anything up.
  CHECK(canvas->releaseGlResources(U_val()) == 0);
  CHECK(canvas->referenceCount() == 1);
  CHECK(canvas->release() == 0);
}

TEST_CASE("A canvas without a window to draw for refuses to draw", "[canvas]") {
  K_win32ScratchApp app;
  REQUIRE(app.ok());
  K_win32Canvas canvas(app.platform.get());
  canvas.setCanvasSize(30, 20);
  CanvasTestOwner owner;
  // Alone, then with an owner that has no window behind it.
  for (K_domRendererApi* o : {static_cast<K_domRendererApi*>(nullptr), static_cast<K_domRendererApi*>(&owner)}) {
    canvas.setOwner(o);
    for (const CanvasDrawingOp& op : canvasDrawingOps()) {
      INFO(op.name << (o ? " with an owner" : " alone"));
      CHECK(op.call(&canvas) == 1);
    }
    K_pixmap view;
    CHECK(canvas.lockPixels(&view) == 1);
    CHECK(view.pixels_ == nullptr);
    CHECK_FALSE(canvas.pixelsLocked());
    CHECK(canvas.unlockPixels(&view) == 1);
    CHECK(canvas.gdiContext() == nullptr);
    CHECK(canvas.paintIntoGdi(nullptr, 0, 0) == 1);
  }
  canvas.setOwner(nullptr);
}

TEST_CASE("Text sizes use the owner's resolution, else 72 per inch", "[canvas]") {
  K_win32ScratchApp app;
  REQUIRE(app.ok());
  K_win32Canvas canvas(app.platform.get());
  CHECK(canvas.textPixelsPerInch() == 72);
  CanvasTestOwner owner;
  canvas.setOwner(&owner);
  for (double ppi : {96.0, 144.0, 300.0}) {
    owner.ppi = ppi;
    CHECK(canvas.textPixelsPerInch() == ppi);
  }
  // An owner without a resolution does not give a division by zero.
  owner.ppi = 0;
  CHECK(canvas.textPixelsPerInch() == 72);
  canvas.setOwner(nullptr);
}

TEST_CASE("A 3D canvas hosts the renderer's window and does not draw", "[canvas]") {
  K_win32ScratchApp app;
  REQUIRE(app.ok());
  K_win32Canvas canvas(app.platform.get());
  canvas.setCanvasSize(200, 150);
  canvas.setCanvasType(S::canvasType3d.get());
  CHECK_FALSE(canvas.hostsGl());
  // 2D drawing is refused even before the host exists.
  for (const CanvasDrawingOp& op : canvasDrawingOps()) {
    INFO(op.name);
    CHECK(op.call(&canvas) == 1);
  }
  // The paint makes the host (and answers 1: nothing was copied).
  CHECK(canvas.paintIntoGdi(nullptr, 50, 40) == 1);
  REQUIRE(canvas.hostsGl());
  K_win32GlRenderer* host = canvas.glHost();
  CHECK(canvas.ensureGlHost() == 0);
  CHECK(canvas.glHost() == host);
  for (const CanvasDrawingOp& op : canvasDrawingOps()) {
    INFO(op.name << " while hosting");
    CHECK(op.call(&canvas) == 1);
  }
  CHECK(canvas.releaseGlResources(U_val()) == 0);
  CHECK(canvas.hostsGl());
}
