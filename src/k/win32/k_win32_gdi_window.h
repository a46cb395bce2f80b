// K_win32GdiWindow: the desktop window that shows a KML document, the one
// the platform's createWindow makes. It is the window, the document (its
// K_domApi face) and the document's renderer (its K_domRendererApi face)
// at once: boxes and texts are drawn into one of its two drawing contexts
// (front and back, swapped at each paint, the back one kept for copies of
// what did not change) and the front one is shown with XPutImage.
//
// The current-document scope: events, paints and activations run with the
// window's innermost document current and this renderer attached; scopes
// nest (the render depth counts them, the renderer's attach and detach
// too), and each one empties the font cache. Text measures and metrics are
// answered only inside a scope.
//
// Paint: swap the surfaces, make the front one fit the client size, mark
// it invalid when its size, its allocation or the document changed, render
// the document into it (grey 240 without a document or a surface), show it, let
// the caret paint, then hand on the input the document queued meanwhile.
// A document larger than a window that display made gets the scroll bars
// built from nodes (K_windowScrollBars), drawn over its right and bottom
// edges after it. Text is placed by its baseline (the render pass hands the
// baseline start). UI thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "k/dom/k_call_logger_api.h"
#include "k/dom/k_dom_api.h"
#include "k/dom/k_dom_renderer_api.h"
#include "k/dom/k_kml.h"
#include "k/dom/k_window_scroll_bars.h"
#include "k/win32/k_win32_box_painter.h"
#include "k/win32/k_win32_corner_drawer.h"
#include "k/win32/k_win32_gdi_image_drawer.h"
#include "k/win32/k_win32_window.h"

class K_canvasApi;
class K_win32GdiContext;

class K_win32GdiWindow : public K_win32WindowApi,
                         public K_domRendererApi,
                         public K_domApi,
                         public K_kmlApi,
                         public K_callLoggerApi,
                         private K_win32BoxTarget {
 public:
  // The window's surfaces are made when it first paints.
  K_win32GdiWindow(K_win32Platform* platform, K_linuxWindowHandle handle, uint32_t flags, K_windowApi* parent);
  ~K_win32GdiWindow() override;

  // ---- Window face ----------------------------------------------------------------------
  // Events reach the window's own handling inside the scope.
  int handleEvent(const K_platformEvent& event, bool* handled) override;
  K_domApi* dom() override { return this; }
  // On top of the desktop window's: domRendererApi, domApi, kmlApi,
  // win32GdiWindow.
  void* queryInterface(U_symbol* interfaceName, U_map* map, void* object) override;
  void paintClientArea(glm::ivec2 updatePosition, glm::ivec2 updateSize) override;
  // The base's cursor step with the document current.
  void chooseCursor() override;
  // A 2D canvas of the window (K_win32Canvas) of the size [width height]
  // the argument holds; null for another argument. The caller holds its
  // one reference.
  K_canvasApi* newCanvas(const U_val& argument) override;
  // The host (or null) to the canvas of every canvas element of the
  // document.
  void setCanvasesHost(K_windowApi* host) override;

  // ---- Renderer face (the window's em size, resolution and language serve
  // the window too) -----------------------------------------------------------------------
  K_windowApi* window() override;
  // The client area less the scroll bars shown.
  double pageWidth() override;
  double pageHeight() override;
  // The document moved up and left by the scroll positions.
  glm::dvec2 pageOrigin() override;
  double emToPoints() override;
  // A change asks for a repaint; the same value asks nothing.
  int setEmToPoints(double points) override;
  // The front surface's, 96 before there is one.
  double pixelsPerInch() override;
  U_symbol* language() override;
  int invalidate() override;
  int addBorderRenderOp(const K_borderRenderOp& op) override;
  int copyFromBackingBuffer(glm::ivec2 source, glm::ivec2 size, glm::ivec2 destination, glm::ivec2 clipPosition,
                            glm::ivec2 clipSize) override;
  // Transformations are only recorded in the call log; the window is the handle.
  void* addNewBegunTransformation(void* parent, glm::dvec2 position, double angle, double second, bool flag) override;
  int endTransformation(void* handle) override;
  int updateTransformation(void* handle, glm::dvec2 position, double angle, double second, bool flag) override;
  int releaseTransformation(void* handle) override;
  int fontMetrics(U_symbol* font, K_fontMetrics* out) override;
  int textMeasurements(U_symbol* font, const char16_t* text, int32_t count, K_textMeasure* out) override;
  int addContentRenderOp(const K_contentRenderOp& op) override;
  // The window for k_win32GdiWindow.
  void* backEndFor(U_symbol* kind) override;
  // The image canvas: a box whose canvas it is has a background image.
  K_canvasApi* temporaryCanvas() override;
  int releaseTemporaryCanvas(K_canvasApi** place) override;

  // ---- Document face ------------------------------------------------------------------------
  // Through the innermost child window, which must be a GDI window showing
  // this document; 1 otherwise.
  int attachRenderer() override;
  int detachRenderer() override;
  U_val kml() override;

  // ---- Scope and state ---------------------------------------------------------------------------
  void enterScope();
  void leaveScope();
  class Scope {
   public:
    explicit Scope(K_win32GdiWindow* window) : window_(window) { window_->enterScope(); }
    ~Scope() { window_->leaveScope(); }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    K_win32GdiWindow* window_;
  };
  int32_t renderDepth() const { return renderDepth_; }
  // The context drawn into now (the front surface's) and the backing one.
  K_win32GdiContext* drawContext() const { return surfaces_[front_].context; }
  K_win32GdiContext* backingContext() const { return surfaces_[1 - front_].context; }
  // Both surfaces drawn again from scratch at the next paint.
  void invalidateSurfaces();
  // Selects the font instance into the draw context unless it is selected.
  int selectFontKey(U_symbol* font);
  // Tests: draw into this context (not owned) instead of the surfaces.
  void setDrawContextForTests(K_win32GdiContext* context);
  // Paints since the window was made; how many of them rendered.
  int32_t paintCount() const { return paintCount_; }
  // Scrolling a document taller or wider than the window (points from its
  // top and left), in windows whose property vertScrollBar is true (those
  // display makes): kept within the document's extent as the last layout
  // measured it.
  double scrollPosition() const { return scroll_; }
  double sidewaysScrollPosition() const { return sideways_; }
  void scrollTo(double position);
  void scrollSidewaysTo(double position);
  // Takes the wheel (with Shift sideways), Page Up/Down, Home, End, the
  // arrows, and presses and drags on the bars while the document is larger
  // than the window; true when it took the event.
  bool takeScrollEvent(const K_platformEvent& event);

  // The thickness of a scroll bar (points), as the bars' sheet has it.
  static constexpr double kScrollBarPoints = K_windowScrollBars::kThickness;
  int32_t renderedCount() const { return renderedCount_; }

  static constexpr uint32_t kNoSurfaceColour = 0xF0F0F0;

 private:
  struct Surface {
    K_win32GdiContext* context = nullptr;
    int32_t revision = -1;
    int32_t pixelsPerInch = 0;
    glm::ivec2 clientSize{-1, -1};
    // The render count the surface shows (-1: invalid) and the document
    // serial it was drawn for.
    int32_t renderStamp = -1;
    uint32_t documentSerial = 0;
    // The language it was drawn in: another one draws it from scratch.
    U_symbol* language = nullptr;
    // The document's structure, style and layout change counts it was drawn
    // at: after a change, boxes may have shrunk or gone.
    int32_t changeCounts[3] = {-1, -1, -1};
  };

  // The box target, on the draw context.
  int boxClip(int32_t x, int32_t y, int32_t width, int32_t height) override;
  int boxUnclip() override;
  int boxFillColor(uint32_t argb) override;
  int boxFillGradient(uint32_t colour1, uint32_t colour2, glm::ivec2 position, glm::ivec2 size,
                      int32_t direction) override;
  int boxPen(uint32_t argb, int32_t width) override;
  int boxRectangle(int32_t x, int32_t y, int32_t width, int32_t height) override;
  int boxFillRect(int32_t x, int32_t y, int32_t width, int32_t height) override;
  int boxRoundedBox(int32_t x, int32_t y, int32_t width, int32_t height, int32_t radius, uint32_t colour1,
                    uint32_t colour2, int32_t direction, uint32_t borderColour, int32_t borderWidth) override;
  int boxBackgroundImage(glm::ivec2 position) override;
  int boxCanvas(K_canvasApi* canvas, glm::ivec2 position) override;

  // Makes the front surface fit; false when it cannot be had.
  bool prepareFrontSurface(glm::ivec2 clientSize);
  // The width and height of the laid-out document (points), 0 before a
  // layout; kept in extent_ after each render.
  glm::dvec2 measureExtent();
  // What the bars show of an axis: shown, position, view and the extent.
  K_windowScrollBars::Axis scrollAxis(bool vertical);
  // A press on a bar and what follows it, and the wheel over a bar; true
  // when the bars took the event.
  bool takeBarEvent(const K_platformEvent& event);
  // After a render: shows or hides the bar as the document needs it, keeps
  // the position inside the document, draws the bar; true when the layout
  // must run again (the page width changed).
  bool updateScrollBar(glm::ivec2 clientSize);
  K_win32GdiContext* context() const { return testContext_ ? testContext_ : drawContext(); }

  Surface surfaces_[2];
  int front_ = 0;
  K_win32GdiContext* testContext_ = nullptr;
  double emToPoints_ = 10.0;
  bool painting_ = false;
  int32_t renderDepth_ = 0;
  U_symbol* fontCacheNode_ = nullptr;
  K_canvasApi* imageCanvas_ = nullptr;
  // The current-document slot's holder while a scope is open.
  K_domApi* scopeHolder_ = nullptr;
  // The background image of the box being painted.
  K_win32ImageRequest boxImage_;
  int32_t paintCount_ = 0;
  int32_t renderedCount_ = 0;
  double scroll_ = 0;
  double sideways_ = 0;
  glm::dvec2 extent_{0, 0};
  bool scrollBarShown_ = false;
  bool sidewaysBarShown_ = false;
  // The bars, made when a document first needs one.
  std::unique_ptr<K_windowScrollBars> scrollBars_;
  uint32_t scrolledSerial_ = 0;
  uint32_t liveness_ = kAlive;
};
