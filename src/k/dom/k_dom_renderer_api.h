// K_domRendererApi: what draws a document (the GDI window, the headless
// window, the PDF renderer). The virtual operations keep their slot order on
// every back end; the class also carries the render pass (k_render_pass.cpp),
// which brings a document's layout nodes up to date and paints them, and the
// services every back end shares: text fitting (k_text_fit.cpp), font
// instances, device-pixel conversions and background image placement.
//
// Invariants: one document at a time; meeting another document's serial
// forgets everything seen. The dirty flags only clear when their pass ran.
// Lengths are points; the conversions round device pixels half up. UI thread
// only; a render never starts while another render of the renderer runs.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>

#include "k/dom/k_nob_style.h"
#include "u/value/u_val.h"

class K_canvasApi;
class K_domApi;
class K_nob;
class K_windowApi;
class U_evaluator;

// What fontMetrics answers, in points.
struct K_fontMetrics {
  double ascent = 0;
  double descent = 0;
  double maxCharWidth = 0;
  double internalLeading = 0;
};

// What textMeasurements answers, in points.
struct K_textMeasure {
  double inkStart = 0;
  double inkEnd = 0;
  double advance = 0;
};

// The answer of numCodePointsFittingInMeasure: counts of the part to draw,
// where the next piece starts, the raw fit, and the drawn part's measures.
struct K_textFit {
  int32_t codePoints = 0;
  int32_t unitsDrawn = 0;
  int32_t unitsConsumed = 0;
  int32_t rawFitUnits = 0;
  K_textMeasure measure;
};

// One box's border and background, in device pixels. Sides are top, right,
// bottom, left.
struct K_borderRenderOp {
  // The node's style (its background part) and its canvas, if any.
  const K_nobStyle* style = nullptr;
  K_canvasApi* canvas = nullptr;
  glm::ivec2 position{0, 0};
  glm::ivec2 size{0, 0};
  int32_t borderWidths[4] = {0, 0, 0, 0};
  uint32_t borderColors[4] = {0, 0, 0, 0};
  uint32_t cornerColor = 0;
  uint32_t borderStyles = 0;
  int32_t radius = 0;
  uint32_t backgroundColor = 0;
  uint32_t secondColor = 0;
  int32_t fillType = -1;
  int32_t innerBorderWidths[4] = {0, 0, 0, 0};
  uint32_t innerBorderColors[4] = {0, 0, 0, 0};
  glm::ivec2 clipPosition{0, 0};
  glm::ivec2 clipSize{0, 0};
};

// One run of text, in device pixels; position is the text box's corner,
// origin the baseline point it is drawn at.
struct K_contentRenderOp {
  const char16_t* text = nullptr;
  int32_t count = 0;
  U_symbol* font = nullptr;
  uint32_t color = 0;
  glm::ivec2 origin{0, 0};
  glm::ivec2 position{0, 0};
  glm::ivec2 size{0, 0};
  glm::ivec2 clipPosition{0, 0};
  glm::ivec2 clipSize{0, 0};
};

// The inputs of placeBackgroundImage (device pixels, except the style's
// explicit size and position, which are points).
struct K_backgroundPlacementInput {
  glm::dvec2 imageSize{0, 0};
  glm::ivec2 boxSize{0, 0};
  int32_t borders[4] = {0, 0, 0, 0};  // top, right, bottom, left
  double pixelsPerInch = 72;
  int32_t sizeMode = 1;
  glm::dvec2 size{0, 0};
  glm::dvec2 position{0, 0};
  uint32_t positionFlags = 0;
};

struct K_backgroundPlacement {
  glm::ivec2 position{0, 0};
  glm::ivec2 size{0, 0};
  // The image covers the inner area (the background colour may be left out).
  bool coversInterior = false;
  // Some border is not 0: the image is clipped to the inner area.
  bool needsClip = false;
};

class K_domRendererApi {
 public:
  K_domRendererApi();
  K_domRendererApi(const K_domRendererApi&) = delete;
  K_domRendererApi& operator=(const K_domRendererApi&) = delete;

  // ---- Slots (the base's answer where it has one; 1 = not supported) ---------
  /* 0 */ virtual K_windowApi* window();
  /* 1 */ virtual double pageWidth() = 0;
  /* 2 */ virtual double pageHeight() = 0;
  /* 3 */ virtual double emToPoints() = 0;
  /* 4 */ virtual int setEmToPoints(double points) = 0;
  /* 5 */ virtual double pixelsPerInch() = 0;
  /* 6 */ virtual U_symbol* language() = 0;
  /* 7 */ virtual int reservedSlot7();
  /* 8 */ virtual glm::dvec2 pageOrigin();
  /* 9 */ virtual int invalidate() = 0;
  /* 10 */ virtual int addBorderRenderOp(const K_borderRenderOp& op) = 0;
  /* 11 */ virtual int copyFromBackingBuffer(glm::ivec2 source, glm::ivec2 size, glm::ivec2 destination,
                                             glm::ivec2 clipPosition, glm::ivec2 clipSize);
  /* 12 */ virtual void* addNewBegunTransformation(void* parent, glm::dvec2 position, double angle, double second,
                                                   bool flag) = 0;
  /* 13 */ virtual int endTransformation(void* handle) = 0;
  /* 14 */ virtual int updateTransformation(void* handle, glm::dvec2 position, double angle, double second, bool flag);
  /* 15 */ virtual int releaseTransformation(void* handle);
  /* 16 */ virtual int fontMetrics(U_symbol* font, K_fontMetrics* out);
  // Fits text into a measure: W in points, the wrap flag, the font instance,
  // the text and the number of its code units to consider (-1 is refused).
  // 1 when the font's metrics or a measurement are refused (out untouched).
  /* 17 */ virtual int numCodePointsFittingInMeasure(double measure, bool wrap, U_symbol* font, const char16_t* text,
                                                     int32_t count, K_textFit* out);
  // count -1: up to the terminator.
  /* 18 */ virtual int textMeasurements(U_symbol* font, const char16_t* text, int32_t count, K_textMeasure* out);
  /* 19 */ virtual int addContentRenderOp(const K_contentRenderOp& op) = 0;
  /* 20 */ virtual void* backEndFor(U_symbol* kind);
  /* 21 */ virtual K_canvasApi* temporaryCanvas();
  /* 22 */ virtual int releaseTemporaryCanvas(K_canvasApi** place);
  // Empties the current-document slot when its document uses this renderer.
  /* 23 */ virtual ~K_domRendererApi();

  // ---- The render pass (k_render_pass.cpp) -------------------------------------
  // 1 without a root, else 0 and *outGeneration = the render generation.
  int renderDocument(K_domApi* dom, U_map* root, U_map* styleRules, U_map* ruleFunctionTags, int32_t* outGeneration,
                     int32_t backingGeneration, int32_t drawnGeneration, int32_t backingAllocation, bool logStatistics);
  // True when the last render was of this document with these counts and the
  // unit values, page size and origin are still what it saw.
  bool isLayoutCurrent(uint32_t serial, int32_t structureCount, int32_t styleCount, int32_t layoutCount);

  // ---- Font instances ----------------------------------------------------------
  // The interned instance symbol "key##size##axis##direction##flag".
  U_symbol* fontFor(U_symbol* fontKey, double size, uint8_t flag, int32_t axis, int32_t direction);
  // What the instance was made from; 1 for an instance never made here.
  int lookupFont(U_symbol* font, U_symbol** outKey, double* outSize, int32_t* outAxis, int32_t* outDirection,
                 uint8_t* outFlag) const;

  // textMeasurements of the code points [first, last); 1 when last < first or
  // the text is shorter.
  int measureCodePointRange(U_symbol* font, const char16_t* text, int32_t first, int32_t last, K_textMeasure* out);

  // ---- Device pixels (this renderer's pixelsPerInch, halves rounded up) ----------
  glm::ivec2 pointToPixels(glm::dvec2 point);
  int32_t lengthToPixels(double length);
  void lengthsToPixels(const double lengths[4], int32_t out[4]);
  // The origin rounded, the far edges from their own coordinate (plus a hair).
  void rectToPixels(glm::dvec2 position, glm::dvec2 size, glm::ivec2* outPosition, glm::ivec2* outSize);
  // Each side the difference of its rounded outer and inner edge; a side of
  // at least 0.000001 points is at least one pixel.
  void borderWidthsToPixels(glm::dvec2 position, glm::dvec2 size, const double widths[4], int32_t out[4]);

  static K_backgroundPlacement placeBackgroundImage(const K_backgroundPlacementInput& in);

  // ---- Layout, paint and hit test (k_layout_box.cpp, k_paint.cpp) ----------------
  // The layout statistics: every node laid out, every node or inline box
  // entry visited by paint, every node copied and every node drawn.
  void countFlowed() { ++statistics_.flowedNodes; }
  void countVisited() { ++statistics_.materializedBoxes; }
  void countCopied() { ++statistics_.blocksCopied; }
  void countDrawn() { ++statistics_.blocksRedrawn; }
  // The innermost open layer while a paint runs.
  void* currentTransformation() const { return currentTransformation_; }
  void setCurrentTransformation(void* layer) { currentTransformation_ = layer; }
  // The deepest node under the point (points, document coordinates) that
  // handles the event, or null; path receives every node map containing the
  // point from the root down. Uses the last layout as it is.
  U_map* hitTest(U_map* root, U_symbol* eventName, glm::dvec2 point, U_array* path);

  // ---- Input dispatch (k_dom_dispatch.cpp) -----------------------------------------
  // Dispatches one event map of the document: to the focused node, the
  // captured node or the deepest node under the pointer that handles its
  // type, evaluating that node's handler (or the document's default one) in
  // the evaluator. Pointer events wait (*outDeferred) for a current layout.
  // 1 without a root, and for a key without a focused node.
  int dispatchInputEvent(K_domApi* dom, U_map* event, U_evaluator* evaluator, U_map* root, bool secondPass,
                         bool* outDeferred, bool* outHandled);
  // Evaluates the node's handler for the type with the event bound to
  // event_. With convert the event's type becomes the handler type while the
  // handler runs, and the node's default handler stands in for a missing one.
  int dispatchToNode(K_domApi* dom, U_map* node, U_map* event, U_symbol* handlerType, U_array* path,
                     U_evaluator* evaluator, bool convert, bool* outHandled);

  // ---- The caret of the focused input (device pixels, k_text_input.cpp) --------------
  struct Caret {
    bool present = false;
    glm::ivec2 position{0, 0};
    glm::ivec2 size{0, 0};
  };
  const Caret& caret() const { return caret_; }
  void clearCaret() { caret_ = Caret(); }
  // The caret of the input when it has the focus and shows one, clipped to
  // the clip (device pixels).
  void placeCaret(K_nob* input, glm::ivec2 clipPosition, glm::ivec2 clipSize);

  // ---- State the tests and back ends read --------------------------------------
  struct Statistics {
    uint32_t flowedNodes = 0;
    uint32_t materializedBoxes = 0;
    uint32_t blocksCopied = 0;
    uint32_t blocksRedrawn = 0;
    int32_t renderGeneration = 0;
    int32_t backingGeneration = 0;
    int32_t backingAllocation = 0;
  };
  const Statistics& statistics() const { return statistics_; }
  // How many style and structure passes ran (for checks that a pass was spared).
  uint32_t stylePassCount() const { return stylePassCount_; }
  uint32_t structurePassCount() const { return structurePassCount_; }
  int32_t renderGeneration() const { return renderGeneration_; }
  U_map* capturedNode() const { return capturedNode_; }
  int32_t captureButtons() const { return captureButtons_; }
  uint32_t rendererNumber() const { return rendererNumber_; }
  const K_styleUnits& units() const { return units_; }

  static constexpr int kFontCacheSize = 4;

 private:
  struct FontCacheEntry {
    U_symbol* key = nullptr;
    double size = 0;
    int32_t axis = 0;
    int32_t direction = 0;
    uint8_t flag = 0;
    U_symbol* instance = nullptr;
  };

  // Evaluates the handler with the event bound to event_ and the node as its
  // deepestHandlerNode, then the node's notification handler (when the event
  // was not consumed) and the parked input action; answers the handler's value.
  static U_val runHandler(K_domApi* dom, U_evaluator* evaluator, const U_val& handler, U_map* node, U_map* event,
                          U_symbol* type, const U_val& path);
  void structurePass(U_map* root);
  void stylePass(K_domApi* dom, U_map* root);
  // Styles again only the subtrees of the nodes (whose classes or own style
  // changed) and, when nothing but colours changed, brings the text runs of
  // the last layout to the new colours; false when the change needs the whole
  // style pass and layout (it may have restyled some of the nodes by then).
  bool restyleChangedNodes(K_domApi* dom, U_map* root, const std::vector<U_map*>& nodes);
  // Layout of the whole tree from the root; paint answers whether something
  // was painted (the root was dirty).
  void layoutPass(K_nob* root);
  bool paintPass(K_nob* root, bool copyAllowed, int32_t drawnGeneration);

  K_styleUnits units_ = K_styleUnits::forDevice(100, 10);
  glm::dvec2 pageSize_{0, 0};
  glm::dvec2 pageOrigin_{0, 0};
  U_symbol* language_ = nullptr;
  U_map* capturedNode_ = nullptr;
  int32_t captureButtons_ = 0;
  void* currentTransformation_ = nullptr;
  FontCacheEntry fontCache_[kFontCacheSize];
  int fontCacheNext_ = 0;
  // Font instance symbol → [key size axis direction flag].
  U_val fontTable_;
  int32_t renderGeneration_ = 0;
  uint32_t serialSeen_ = 0;
  bool serialKnown_ = false;
  int32_t structureSeen_ = -1;
  int32_t styleSeen_ = -1;
  int32_t layoutSeen_ = -1;
  int32_t invalidationSeen_ = -1;
  U_map* styleRules_ = nullptr;
  U_map* ruleFunctionTags_ = nullptr;
  bool structureDirty_ = true;
  bool styleDirty_ = true;
  bool layoutDirty_ = true;
  bool repaintAll_ = true;
  Statistics statistics_;
  uint32_t stylePassCount_ = 0;
  uint32_t structurePassCount_ = 0;
  uint32_t rendererNumber_ = 0;
  Caret caret_;
};

// ---- The process-wide current-document slot ------------------------------------
// The slot points at the holder; the holder holds the document, whose renderer
// becomes this one. Paints, prints and test events are bracketed by the pair.
void setCurrentDom(K_domApi** holder, K_domApi* dom, K_domRendererApi* renderer);
// The held document's renderer goes (when the holder still holds one); the
// slot empties.
void clearCurrentDom(K_domApi** holder);
// The slot's holder, or null.
K_domApi** currentDomHolder();
