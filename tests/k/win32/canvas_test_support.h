// What the canvas tests share: a document renderer of a chosen resolution
// that draws for a window (or none), and every 2D drawing operation of a
// canvas as a table.
#pragma once

#include <functional>
#include <vector>

#include "k/dom/k_dom_renderer_api.h"
#include "k/platform/k_canvas_api.h"
#include "k/win32/k_win32_gdi_window.h"
#include "u/value/u_symbols.h"

// Answers with fixed values and accepts each operation without drawing, so a canvas can have an
// owner without a real document. Only the window and the resolution can be chosen.
class CanvasTestOwner : public K_domRendererApi {
 public:
  explicit CanvasTestOwner(K_win32GdiWindow* drawsFor = nullptr, double pixelsPerInch = 96)
      : window(drawsFor), ppi(pixelsPerInch) {}
  // Borrowed: nothing here releases it, so it has to outlive its use through backEndFor(). Null
  // stands for an owner without a window.
  K_win32GdiWindow* window;
  double ppi;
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
  // Kinds are compared by symbol address. For a kind other than the window's the answer is null,
  // the same as for an owner without a window.
  void* backEndFor(U_symbol* kind) override { return kind == S::k_win32GdiWindow.get() ? window : nullptr; }
};

struct CanvasDrawingOp {
  const char* name;
  std::function<int(K_canvasApi*)> call;
};

// Every 2D drawing operation of a canvas, with arguments it takes.
inline const std::vector<CanvasDrawingOp>& canvasDrawingOps() {
  // Built at the first call and kept, so the returned reference stays valid. In table order a font
  // is selected before the text operations, and clearClip follows the setClipRect it undoes.
  static const std::vector<CanvasDrawingOp> ops = {
      {"setFillColor", [](K_canvasApi* c) { return c->setFillColor(0xFF0000FF); }},
      {"fillRect", [](K_canvasApi* c) { return c->fillRect(1, 1, 5, 5); }},
      {"setTextColor", [](K_canvasApi* c) { return c->setTextColor(0xFF000000); }},
      {"selectFont", [](K_canvasApi* c) { return c->selectFont(S::Helvetica.get(), S::normal.get(), 12); }},
      {"drawText", [](K_canvasApi* c) { return c->drawText(0, 0, u"Hi"); }},
      {"drawTextN", [](K_canvasApi* c) { return c->drawTextN(0, 0, u"Hi", 1); }},
      {"measureText",
       [](K_canvasApi* c) {
         // The measures are written here and dropped; just the return code goes to the caller.
         int32_t a = 0, b = 0;
         double d = 0;
         return c->measureText(&a, &b, &d, u"Hi", 2);
       }},
      {"setClipRect", [](K_canvasApi* c) { return c->setClipRect(0, 0, 4, 4); }},
      {"clearClip", [](K_canvasApi* c) { return c->clearClip(); }},
  };
  return ops;
}
