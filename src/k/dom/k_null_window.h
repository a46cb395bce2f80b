// K_nullWindow: the headless platform's window in its document and renderer
// faces. It owns a document, draws it by recording every renderer call in its
// call log, and answers with fixed metrics (every character as wide as the
// font size; ascent 0.75, descent 0.25 of it), so that document tests compare
// recorded calls. Its window face (events, menus) and its printer and
// PDF-creator faces come with the window base.
//
// Invariants: measurement answers only inside a render scope, on a printer,
// or with measureOutsideRender_ set; logged texts are interned; on
// destruction the platform keeps a deep copy of the records. The window must
// go before its platform.
#pragma once

#include <cstdint>

#include <glm/vec2.hpp>

#include "k/dom/k_call_logger_api.h"
#include "k/dom/k_dom_api.h"
#include "k/dom/k_dom_renderer_api.h"

class K_canvasApi;
class K_nullPlatform;

class K_nullWindow : public K_domRendererApi, public K_domApi, public K_callLoggerApi {
 public:
  K_nullWindow(K_nullPlatform* platform, bool isPrinter);
  ~K_nullWindow() override;

  // ---- Renderer face ------------------------------------------------------------
  double pageWidth() override;
  double pageHeight() override;
  double emToPoints() override;
  int setEmToPoints(double points) override;
  double pixelsPerInch() override;
  U_symbol* language() override;
  // A window invalidation; the headless window has nothing to repaint.
  int invalidate() override;
  int addBorderRenderOp(const K_borderRenderOp& op) override;
  int copyFromBackingBuffer(glm::ivec2 source, glm::ivec2 size, glm::ivec2 destination, glm::ivec2 clipPosition,
                            glm::ivec2 clipSize) override;
  // The window itself is the handle.
  void* addNewBegunTransformation(void* parent, glm::dvec2 position, double angle, double second, bool flag) override;
  int endTransformation(void* handle) override;
  int updateTransformation(void* handle, glm::dvec2 position, double angle, double second, bool flag) override;
  int releaseTransformation(void* handle) override;
  int fontMetrics(U_symbol* font, K_fontMetrics* out) override;
  int textMeasurements(U_symbol* font, const char16_t* text, int32_t count, K_textMeasure* out) override;
  int addContentRenderOp(const K_contentRenderOp& op) override;
  K_canvasApi* temporaryCanvas() override;

  // ---- Window state ---------------------------------------------------------------
  // The window's own properties (verboseLogging, veryVerboseLogging).
  void setProperty(U_symbol* name, const U_val& value);
  U_val property(U_symbol* name) const;
  void setLanguage(U_symbol* language) { language_ = language; }
  void setClientSize(glm::dvec2 size) { size_ = size; }
  glm::dvec2 clientSize() const { return size_; }

  // Makes this window's document current with this renderer attached while it
  // lives; scopes nest.
  class RenderScope {
   public:
    explicit RenderScope(K_nullWindow* window);
    ~RenderScope();
    RenderScope(const RenderScope&) = delete;
    RenderScope& operator=(const RenderScope&) = delete;

   private:
    K_nullWindow* window_;
  };

  // Asks for a content update and renders the document inside a render scope:
  // mode 1 the whole window; mode 3 imitates a double-buffered window.
  int testAndUpdateContent();

  struct BackBuffer {
    double width = 0;
    double height = 0;
    int32_t generation = -1;
    int32_t lastRenderCount = -1;
  };

  // ---- Fields (tests set them directly) -----------------------------------------------
  int32_t renderDepth_ = 0;
  int32_t renderMode_ = 1;
  BackBuffer backBuffers_[2];
  int currentBuffer_ = 0;
  int otherBuffer_ = 1;
  K_canvasApi* canvas_ = nullptr;
  K_nullPlatform* nullPlatform_ = nullptr;
  bool isPrinter_ = false;
  glm::dvec2 position_{0, 0};
  glm::dvec2 size_{1000, 1000};
  double pixelsPerInch_ = 72.0;
  double emToPoints_ = 10.0;
  bool visible_ = false;
  bool measureOutsideRender_ = false;
  U_symbol* sizingState_ = nullptr;

 private:
  bool canMeasure() const { return renderDepth_ > 0 || measureOutsideRender_ || isPrinter_; }
  bool isPropertyTrue(U_symbol* name) const;

  U_symbol* language_ = nullptr;
  U_val properties_;
  // The holder of the current-document slot while a render scope is open.
  K_domApi* scopeHolder_ = nullptr;
};
