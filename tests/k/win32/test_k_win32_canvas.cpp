// The desktop canvas without a display: what it keeps, what it refuses
// without a window to draw for, the resolution its text sizes use, and a 3D
// canvas, which hosts the renderer's window instead of drawing.
#include <catch.hpp>

#include <functional>
#include <string>
#include <vector>

#include "k/dom/k_dom_renderer_api.h"
#include "k/pixmap/k_pixmap.h"
#include "k/platform/k_callback_handler_api.h"
#include "k/win32/k_win32_canvas.h"
#include "k/win32/k_win32_gl_renderer.h"
#include "k/win32/k_win32_self_test_support.h"
#include "u/value/u_symbols.h"

namespace {

// A document renderer with a resolution and no window behind it.
class FakeOwner : public K_domRendererApi {
 public:
  double ppi = 96;
  double pageWidth() override { return 0; }
  double pageHeight() override { return 0; }
  double emToPoints() override { return 10; }
  int setEmToPoints(double) override { return Ok; }
  double pixelsPerInch() override { return ppi; }
  U_symbol* language() override { return nullptr; }
  int invalidate() override { return Ok; }
  int addBorderRenderOp(const K_borderRenderOp&) override { return Ok; }
  void* addNewBegunTransformation(void*, glm::dvec2, double, double, bool) override { return nullptr; }
  int endTransformation(void*) override { return Ok; }
  int addContentRenderOp(const K_contentRenderOp&) override { return Ok; }
};

class NullHandler : public K_callbackHandlerApi {
 public:
  int handleCallback(U_val*, int32_t, U_symbol*, const U_val&) override { return 1; }
};

struct DrawingOp {
  const char* name;
  std::function<int(K_canvasApi*)> call;
};

// Every 2D drawing operation of the canvas.
const std::vector<DrawingOp>& drawingOps() {
  static const std::vector<DrawingOp> ops = {
      {"setFillColor", [](K_canvasApi* c) { return c->setFillColor(0xFF0000FF); }},
      {"fillRect", [](K_canvasApi* c) { return c->fillRect(1, 1, 5, 5); }},
      {"setTextColor", [](K_canvasApi* c) { return c->setTextColor(0xFF000000); }},
      {"selectFont", [](K_canvasApi* c) { return c->selectFont(S::Helvetica.get(), S::normal.get(), 12); }},
      {"drawText", [](K_canvasApi* c) { return c->drawText(0, 0, u"Hi"); }},
      {"drawTextN", [](K_canvasApi* c) { return c->drawTextN(0, 0, u"Hi", 1); }},
      {"measureText",
       [](K_canvasApi* c) {
         int32_t a = 0, b = 0;
         double d = 0;
         return c->measureText(&a, &b, &d, u"Hi", 2);
       }},
      {"setClipRect", [](K_canvasApi* c) { return c->setClipRect(0, 0, 4, 4); }},
      {"clearClip", [](K_canvasApi* c) { return c->clearClip(); }},
  };
  return ops;
}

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
  FakeOwner owner;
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
  FakeOwner owner;
  // Alone, then with an owner that has no window behind it.
  for (K_domRendererApi* o : {static_cast<K_domRendererApi*>(nullptr), static_cast<K_domRendererApi*>(&owner)}) {
    canvas.setOwner(o);
    for (const DrawingOp& op : drawingOps()) {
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
  FakeOwner owner;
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
  for (const DrawingOp& op : drawingOps()) {
    INFO(op.name);
    CHECK(op.call(&canvas) == 1);
  }
  // The paint makes the host (and answers 1: nothing was copied).
  CHECK(canvas.paintIntoGdi(nullptr, 50, 40) == 1);
  REQUIRE(canvas.hostsGl());
  K_win32GlRenderer* host = canvas.glHost();
  CHECK(canvas.ensureGlHost() == 0);
  CHECK(canvas.glHost() == host);
  for (const DrawingOp& op : drawingOps()) {
    INFO(op.name << " while hosting");
    CHECK(op.call(&canvas) == 1);
  }
  CHECK(canvas.releaseGlResources(U_val()) == 0);
  CHECK(canvas.hostsGl());
}
