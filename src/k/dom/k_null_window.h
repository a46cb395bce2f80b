// K_nullWindow: the headless platform's window. It is at once a window (the
// window base with the slots a display would need answered from fields), a
// printer, the renderer and PDF creator of its own document, and that
// document; it records every drawing, menu and PDF call in its call log and
// answers with fixed metrics (every character as wide as the font size;
// ascent 0.75, descent 0.25 of it), so that tests compare recorded calls.
//
// Invariants: measurement answers only inside a render scope, on a printer,
// or with measureOutsideRender_ set; logged texts are interned; on
// destruction the platform keeps a deep copy of the records. The window face
// and the printer face keep separate counts: either one reaching zero
// destroys the whole object (a printer is held through its printer face
// only). A platform released first leaves the window without one.
#pragma once

#include <cstdint>

#include <glm/vec2.hpp>

#include "k/dom/k_call_logger_api.h"
#include "k/dom/k_dom_api.h"
#include "k/dom/k_dom_pdf_creator_api.h"
#include "k/dom/k_dom_renderer_api.h"
#include "k/platform/k_null_platform.h"
#include "k/window/k_printer_api.h"
#include "k/window/k_window_api.h"

class K_canvasApi;

class K_nullWindow : public K_windowApi,
                     public K_printerApi,
                     public K_domRendererApi,
                     public K_domPdfCreatorApi,
                     public K_domApi,
                     public K_callLoggerApi,
                     public K_nullPlatformWindow {
 public:
  K_nullWindow(K_nullPlatform* platform, bool isPrinter, K_windowApi* parent = nullptr);
  ~K_nullWindow() override;

  // ---- Window face -------------------------------------------------------------------
  void setCanvasesHost(K_windowApi* host) override;
  // emToPoints, setEmToPoints, pixelsPerInch and language serve the window,
  // the printer and the renderer alike (below).
  int setVisible(bool visible) override;
  bool visible() override;
  bool hasFocus() override;
  int setSizingState(U_symbol* state) override;
  U_symbol* sizingState() override;
  int setFramePos(glm::dvec2 position) override;
  glm::dvec2 framePos() override;
  int setFrameRect(glm::dvec2 size) override;
  glm::dvec2 frameRect() override;
  // Menus are recorded; the menu number is 1234 and there is never a bar.
  int newMenu(int32_t* outMenu, U_symbol* menuSymbol) override;
  int releaseMenu(int32_t* menu) override;
  int setRootMenu(int32_t menu) override;
  int rootMenuSymbol(U_symbol** out) override;
  int appendSubMenu(U_symbol* parent, const char16_t* label, bool grayed, U_symbol* subMenu) override;
  int appendMenuItem(U_symbol* parent, const char16_t* label, bool grayed, bool checked, U_symbol* itemId,
                     U_array* shortcut, const char16_t* shiftWord, const char16_t* spaceWord) override;
  int appendMenuItemSeparator(U_symbol* parent) override;
  // The client area is the screen's rectangle from (0, 0) to the client size.
  bool containsScreenPoint(glm::dvec2 point) override;
  glm::dvec2 clientToScreen(glm::dvec2 point) override;
  glm::dvec2 screenToClient(glm::dvec2 point) override;
  int setClientPos(glm::dvec2 position) override;
  int setClientRect(glm::dvec2 size) override;
  glm::dvec2 clientRect() override;
  int platformKind(K_windowApi** outWindow, U_symbol** outKind) override;
  K_domApi* dom() override;
  K_documentInputApi* documentInput() override;
  // On top of the window's: domRendererApi, domApi, printerApi, nullWindow.
  void* queryInterface(U_symbol* interfaceName, U_map* map, void* object) override;

  // ---- Printer face ----------------------------------------------------------------------
  K_domPdfCreatorApi* pdfCreator() override;
  int layOut() override;
  int printToFile(uint8_t** outBytes, uint32_t* outLength, U_symbol* language, int32_t orientation,
                  int32_t paperKind) override;

  // ---- PDF-creator face --------------------------------------------------------------------
  // Records [beginPdfDocument] and renders the document through this window
  // until the document ends; pages record nothing; the bytes are empty.
  int beginPdfDocument(U_symbol* language) override;
  int beginPdfPage(int32_t orientation, int32_t pageType, double rotation, double widthMm, double heightMm) override;
  int newPdfDocumentBinary(uint8_t** outBytes, uint32_t* outLength) override;
  int endPdfDocument() override;
  double pdfDotsPerInch() override;

  // ---- Renderer face ------------------------------------------------------------
  K_windowApi* window() override;
  double pageWidth() override;
  double pageHeight() override;
  double emToPoints() override;
  int setEmToPoints(double points) override;
  double pixelsPerInch() override;
  U_symbol* language() override;
  // The window's invalidation rule (nothing to repaint, or the dirty mark
  // while updates are held).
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

  // ---- Document face -------------------------------------------------------------
  // The window attaches itself as the renderer of its innermost document
  // (a render scope) until the matching detach. Ok.
  int attachRenderer() override;
  int detachRenderer() override;

  // ---- Window state ---------------------------------------------------------------
  void setClientSize(glm::dvec2 size) { size_ = size; }
  glm::dvec2 clientSize() const { return size_; }
  // The platform went first; the window no longer reaches it.
  void forgetPlatform() override;

  // Makes the window's innermost document current with this renderer
  // attached while it lives; scopes nest.
  class RenderScope {
   public:
    explicit RenderScope(K_nullWindow* window);
    ~RenderScope();
    RenderScope(const RenderScope&) = delete;
    RenderScope& operator=(const RenderScope&) = delete;

   private:
    K_nullWindow* window_;
  };

  // Tells the callback handler (window id, window,
  // testAndUpdateWindowContent), asks for a content update and renders the
  // document inside a render scope: mode 1 the whole window; mode 3 imitates
  // a double-buffered window. Then the input that waited for the layout is
  // dispatched.
  int testAndUpdateContent();
  static int testAndUpdateContent(K_nullWindow* window) { return window->testAndUpdateContent(); }
  // Delivers a platform event through the window's event routing inside a
  // render scope.
  static int sendTestEvent(K_nullWindow* window, const K_platformEvent& event);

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
  bool isPropertyTrue(U_symbol* name);
  void enterRenderScope();
  void leaveRenderScope();

  // The holder of the current-document slot while a render scope is open.
  K_domApi* scopeHolder_ = nullptr;
  // A PDF document is open (its render scope with it).
  bool pdfOpen_ = false;
};

// Built-in self-test of the headless platform's printers
// (k_null_window_self_tests.cpp): a printer's document makes a table element.
namespace K_nullWindowSelfTests {
int testPrinterWindow();
}  // namespace K_nullWindowSelfTests
