// K_domApi: the retained document behind every window, dialog, menu and
// printed page: a tree of KML node maps (each carrying its K_nob), the
// document's own script evaluator and script object, and four change
// counters that tell a renderer which of its passes must run again.
//
// Invariants: node operations answer Ok (0) or 1 (refused, nothing changed);
// a node is attached to at most one parent and never below itself; a parent
// and its child reference each other (childNodes, parentNode), so detached
// subtrees are freed by the cycle-collecting release of maps; the counters
// start at -1 and only grow; a new node comes back holding one reference that
// its caller gives back with releaseNode. UI thread only.
//
// Free functions below read nodes and convert units; the KML conversions are
// in k_kml.h.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "k/dom/k_nob_style.h"
#include "k/platform/k_event_handler_api.h"
#include "k/platform/k_handle_input_event_api.h"
#include "k/window/k_document_input_api.h"
#include "u/value/u_object_api.h"

class K_callbackHandlerApi;
class K_domRendererApi;
class K_platformApi;
class K_timerApi;
class U_evaluator;

class K_domApi : public K_documentInputApi {
 public:
  class K_objectHandler;
  class TimerEventHandler;

  explicit K_domApi(K_platformApi* platform);
  K_domApi(const K_domApi&) = delete;
  K_domApi& operator=(const K_domApi&) = delete;

  // ---- Renderer slots ------------------------------------------------------
  // The base has no renderer of its own to attach: 1.
  virtual int attachRenderer();
  virtual int detachRenderer();
  ~K_domApi() override;

  // ---- Ownership -------------------------------------------------------------
  // A copy of the value (a map is shared). Ok.
  int setOwner(const U_val& owner);
  // The handler of the dialog that owns the document (not owned; null: none)
  // and its kind: it sees each queued input event first, with the subject
  // eventFilter, and a truthy answer drops the event.
  int setDialogObject(int32_t kind, K_callbackHandlerApi* dialogHandler);
  // Takes a reference on the new evaluator (null: none), drops the old one.
  int setEventEvaluator(U_evaluator* evaluator);
  U_map* root() const { return root_; }
  // 1 when the root is neither null nor a node map; the old root's reference
  // goes, the document takes one on the new root; counts all four counters.
  int setDocument(U_map* root, bool notify);
  // 1 for a null node, a map without a K_nob, or one that has a handler.
  int setNodeCallbackHandler(U_map* node, int32_t id, K_callbackHandlerApi* handler);
  // The owner's uiSoundPlayerApi plays the sound; 1 when there is none.
  int playUiSound(U_symbol* sound, const U_val& argument);

  // ---- Building nodes (each with one reference for the caller) ----------------
  // Null for a symbol that is no element tag. A canvas element gets a canvas
  // of the platform.
  U_map* newElement(U_symbol* tag);
  U_map* newElementWithClass(U_symbol* tag, U_symbol* className);
  // Null for a value that is not a text; a text array is copied first.
  U_map* newTextNode(const U_val& text);

  // ---- The tree --------------------------------------------------------------
  // Appends the child. Refused for a null parent or child, a parent without a
  // K_nob, a child still attached elsewhere, and a child that is the parent
  // or one of its ancestors.
  int insertChild(U_map* parent, U_map* child, bool count, bool mark, bool notify);
  int appendChild(U_map* parent, U_map* child) { return insertChild(parent, child, true, true, true); }
  // Index from 0 to the number of children (which appends).
  int insertChildAt(U_map* parent, U_map* child, uint32_t index);
  // Detaches the child the variable holds and clears the variable; the
  // references its holders keep survive (they give them back themselves).
  int removeChild(U_map* parent, U_map** child);
  int removeChildAt(U_map* parent, uint32_t index);
  // The new child takes the old one's place (appended when it was the last).
  int replaceChild(U_map* parent, U_map** oldChild, U_map* newChild);
  // Gives back the reference the variable holds and clears it: a detached
  // subtree that nothing else holds is freed, K_nobs included.
  static int releaseNode(U_map** node);

  // ---- Attributes, classes and style -----------------------------------------
  // Only attributes of the node's element tag (k_kml.h). Notified: a
  // structure attribute counts the structure, any other the style.
  int setAttribute(U_map* node, U_symbol* name, const U_val& value) { return setAttribute(node, name, value, true); }
  int setAttribute(U_map* node, U_symbol* name, const U_val& value, bool notify);
  // Stores true. Notified: focus on an input counts the structure, any other
  // class the style.
  int setClass(U_map* node, U_symbol* className, bool notify);
  int addClass(U_map* node, U_symbol* className) { return setClass(node, className, true); }
  // Stores undefined (the key stays); Ok without a class map.
  int removeClass(U_map* node, U_symbol* className);
  // Always counts the style.
  int setStyleProperty(U_map* node, U_symbol* property, const U_val& value, bool notify);
  int invalidateAll(bool notify);

  // ---- Searching (pre-order from start, null start: the root) -----------------
  // Nodes found are borrowed; the arrays are new.
  U_map* findNodeWithClass(U_map* start, U_symbol* className) const;
  U_map* findNodeWithTag(U_map* start, U_symbol* tag) const;
  U_map* findNodeWithTagAndClass(U_map* start, U_symbol* tag, U_symbol* className) const;
  U_map* findNodeWithTagIn(U_map* start, const U_array* tags) const;
  // Present and neither undefined nor false.
  U_map* findNodeWithAttribute(U_map* start, U_symbol* name) const;
  U_map* findTextNode(U_map* start) const;
  U_map* findNodeWithId(U_symbol* id) const;
  U_map* focusedNode() const { return findNodeWithClass(nullptr, focusSymbol()); }
  U_array* findAllNodesWithClass(U_map* start, U_symbol* className) const;
  U_array* findAllNodesWithTagIn(U_map* start, const U_array* tags) const;

  // ---- Invalidation ------------------------------------------------------------
  // Asks the renderer for a repaint; 1 when none can be attached.
  int invalidate();
  // Marks the node's layout node dirty and counts it, then invalidate(); 1
  // for a node without a K_nob (the repaint is still asked for).
  int invalidateNode(U_map* node);
  void requestContentUpdate() { contentUpdateRequested_ = true; }
  bool isContentUpdateRequested() const { return contentUpdateRequested_; }

  // ---- Input queue and dispatch (k_dom_input_queue.cpp) --------------------------------
  // Takes one platform event record in: with a renderer attached, Control
  // with the plus, minus or arrow keys and Control with the wheel zoom the
  // document and are consumed, and the mouse timer's own records run its
  // tick; a press starts the mouse timer. Pointer moves, wheel steps and
  // timers are merged into what waits. 0, or 1 for a record of an unknown
  // type dropped behind others.
  int queueEvent(const K_platformEvent& event) override;
  // Works through the queue: records that become no event map come back in
  // *outRecord with *outPassToWindow set (the window offers them to its
  // handlers and calls again); *outStop says the queue is empty or its head
  // waits for the next layout. 1 without a renderer, or while another drain
  // of this document runs.
  int dispatchQueuedEvents(K_platformEvent* outRecord, bool* outPassToWindow, bool* outStop) override;
  // Drops every queued record.
  void clearPendingEvents() override;
  size_t pendingEventCount() const { return pendingEvents_.size(); }
  // The queued record at the index (0 the oldest), or null.
  const K_platformEvent* pendingEventAt(size_t index) const;
  // The platform was released before the document: nothing of it is reached
  // again (no timer is killed through it).
  void forgetPlatform();
  // One synthetic pointer move at the next mouse-timer tick. Ok.
  int requestCursorEvent();
  // Control with the wheel, the plus and minus keys and the arrows no longer zoom.
  void disableZoomInput() { zoomInputFlags_ = 7; }
  void setZoomInputFlags(uint32_t flags) { zoomInputFlags_ = flags; }
  uint32_t zoomInputFlags() const { return zoomInputFlags_; }
  // The mouse timer's tick (also reached through the timer's handler).
  void onMouseTimer();
  uint32_t mouseTimerId() const { return mouseTimerId_; }
  uint32_t asyncCommandTimerId() const { return asyncCommandTimerId_; }
  // The window's callbacks: setCursorImage shows cursorImage_ (undefined);
  // any other window callback answers undefined; other subjects 1.
  int windowCallback(U_val* out, int32_t id, U_symbol* subject, const U_val& value);
  // The platform shows cursorImage_. 1 without a platform.
  int applyCursorImage();
  int32_t cursorImage() const { return cursorImage_; }
  // Every canvas element's canvas releases its native surface. Ok.
  int releaseCanvasSurfaces(const U_val& value);
  const U_val& parkedInputAction() const { return parkedInputAction_; }
  // The asyncInputAction expressions waiting for the timer, oldest first.
  U_array* asyncCommands() const { return asyncCommands_; }
  // Points in the renderer's window pixels; the cursor in points; a client
  // point (halves rounded up) in screen pixels. 1 without a renderer or its
  // window (or, for the cursor, when the window cannot tell).
  int pointsToWindowPixels(glm::dvec2* out, glm::dvec2 points);
  int cursorPositionPoints(glm::dvec2* out);
  int clientToScreen(glm::dvec2* out, glm::dvec2 point);

  // ---- Default input handling and focus (k_dom_focus.cpp) ------------------------------
  // Gives the node the focus (null: nobody). A node that holds it already is
  // left alone (Ok); a node that cannot take it (not an input, button,
  // checkbox or focusbox) is refused (1). An input focused by the user has
  // its whole text selected with the caret at the start and a backup of its
  // value; otherwise its caret goes to the end. The input that loses the
  // focus loses its selection and scroll attributes.
  int setFocus(U_map* node, bool byUser);
  // The next (previous) node of the node's tab ring in document order:
  // inputs, and buttons, focusboxes and checkboxes that are not
  // focusDisabled, whose tabGroup equals the node's; wrapping when asked.
  U_map* nextFocusable(U_map* node, bool backwards, bool wrap) const;
  // The default key handling for the event's deepestHandlerNode; 1 when the
  // event has none or it has no layout node.
  int handleDefaultInputAction(U_map* event);
  // The default handling of the event when its node has one for its type
  // (*out the answer); else 1.
  int applyDefaultInputHandling(U_map* event, U_val* out);
  // What handleInputEventApi answers: false for losingFocus, else true.
  U_val handleInputEventDefault(U_map* event);
  // Chooses the node as a press on it does (a menu's Return on its
  // highlighted item too): marks it applied (unless applyDisabled) and takes
  // its input actions, which run once the handler of the event being
  // dispatched returns.
  void applyNode(U_map* node);

  // ---- Text inputs (k_text_input.cpp) -------------------------------------------------
  // Writes the four selection attributes (counted), then keeps the caret
  // visible. A word range below 0 is none. Ok; 1 for a node that is no input.
  int setTextSelection(U_map* node, int32_t from, int32_t to, bool extending, int32_t wordRange);
  // Mode 1 all with the caret at the end, 2 all with the caret at the start,
  // 4 the caret at the end, any other non-zero mode the caret at the start;
  // 0 is refused.
  int presetTextSelection(U_map* node, int32_t mode, bool extending, int32_t wordRange);
  int scrollCaretIntoView(U_map* node);
  // The first visible code point that keeps the caret in view; 1 when the
  // input has no layout or a measure fails.
  int scrollPositionForCaret(U_map* node, int32_t scroll, int32_t caret, int32_t* out);
  // The code point boundary nearest to x points from the content box's left
  // edge; 1 without a renderer, for a node that is no text input, or when a
  // measure fails.
  int inputCodePointAtX(U_map* node, double x, int32_t* out);
  // A character typed into the focused node; a key on it. Always handled.
  int handleCharacterDefault(U_map* event);
  int handleKeyDownDefault(U_map* event);

  // ---- Style rules (k_style_rules.cpp) --------------------------------------------
  // Files one rule (a macro definition goes to the macro table); 1 for a rule
  // of fewer than two elements, no properties map, or a malformed macro.
  // Counts nothing.
  int addStyleRule(U_array* rule);
  // Every array element filed; the style counted once. Ok.
  int addStyleRules(const U_array* rules, bool notify);
  // The styleRules of a kml root's head; 1 for a null node or another tag.
  int addStyleRulesFromKml(U_map* root, bool notify);
  int clearStyleRules(bool notify);
  U_map* styleRules() const { return styleRules_; }
  U_map* ruleFunctionTags() const { return ruleFunctionTags_; }
  // Every node (text nodes excepted) a rule with the selector would style, in
  // document order, in a new array; null when the text does not read as an
  // array beginning with an element tag, or there is no root.
  U_array* findNodesMatchingSelector(const char16_t* selector) const;
  // Rules from .kss files (application-relative texts) and rule arrays, in
  // order, then the head rules; the files are watched while the root holds
  // the registrations (data-applyHotReloadStyles). Ok.
  static int applyHotReloadStyles(K_domApi* dom, const U_val& sources);

  // ---- Rendering (k_dom_render.cpp) ---------------------------------------------------
  // The render pass with the attached renderer; 1 without a root or renderer.
  int render(int32_t* outGeneration, int32_t backingGeneration, int32_t drawnGeneration, int32_t backingAllocation,
             bool logStatistics);
  K_domRendererApi* renderer() const { return renderer_; }
  bool isRendering() const { return rendering_; }
  // Zoom: the renderer's rem size times 1.1 per step up to 40 points, over 1.1
  // per step down to 5; a step past a limit changes nothing. 1 without a
  // renderer.
  int stepRem(int32_t steps);
  // One step; 1 without a renderer or at the limit.
  int stepRemUp();
  int stepRemDown();

  // ---- Scroll bars (k_scroll_bar.cpp) -------------------------------------------------
  // The nodes of a bar, each part with its class and the extra class when
  // given; the caller owns the returned panel (empty) and bar. Always Ok.
  int newHorizontalScrollBar(U_map** outPanel, U_map** outBar, bool withPlay, U_symbol* extraClass);
  int newVerticalScrollBar(U_map** outPanel, U_map** outBar, U_symbol* extraClass);
  // Sets [handler owner event_] as the bar's buttonDown, cursorPosition,
  // buttonStateUp and (with the flag) scrollWheelDelta handler.
  int attachScrollBarHandler(U_symbol* handler, U_map* bar, U_map* owner, bool withWheel);
  // Sets the thumb's size and offset fractions from a scroll position; the
  // horizontal offset is capped at the room left beside the thumb, the
  // vertical one is not. 1 for a null bar or missing parts.
  int setHorizontalScrollBarPosition(U_map* bar, double minimumThumbFraction, double position, double view,
                                     double total);
  int setVerticalScrollBarPosition(U_map* bar, double minimumThumbFraction, double position, double view, double total);
  // The platform clock in seconds (auto-repeat of held buttons).
  double nowSeconds() const;
  K_timerApi* clock() const { return clock_; }

  // ---- Reading the document's state ------------------------------------------------
  K_platformApi* platform() const { return platform_; }
  const K_nobStyle& baseStyle() const { return baseStyle_; }
  U_evaluator* evaluator() const { return evaluator_; }
  U_evaluator* eventEvaluator() const { return eventEvaluator_; }
  U_map* domObject() const { return domObject_; }
  U_array* inputEventExpression() const { return inputEventExpression_; }
  const U_val& owner() const { return owner_; }
  K_callbackHandlerApi* dialogHandler() const { return dialogHandler_; }
  int32_t dialogKind() const { return dialogKind_; }
  uint32_t serial() const { return serial_; }
  int32_t structureChangeCount() const { return structureChangeCount_; }
  int32_t styleChangeCount() const { return styleChangeCount_; }
  int32_t layoutChangeCount() const { return layoutChangeCount_; }
  int32_t nodeInvalidationCount() const { return nodeInvalidationCount_; }
  // The nodes of the document whose classes or own style changed since the
  // list was last taken, when those changes are the only ones the style
  // count saw since styleSeen and the structure stayed at structureSeen;
  // false otherwise (the whole document must be styled). Starts a new list
  // either way. The nodes are borrowed: a node leaves the document only by a
  // structure change, which makes the list void.
  bool takeRestyledNodes(int32_t styleSeen, int32_t structureSeen, std::vector<U_map*>* out);
  bool isLive() const { return liveness_ == kLiveMark; }
  // Every destructor raises documentDestroyed (K_documentInputApi); input
  // dispatch clears and tests it.

  // ---- KML values (k_kml_build.cpp) ---------------------------------------------
  // A new tree for the KML value, or null (nothing of a partial tree
  // survives). With share the tree's style and class maps and attribute
  // values are the value's own, so later changes reach it.
  U_map* newNodeFromKml(const U_val& kml, bool share);
  // The first value of the text, built with share; null when it does not
  // read or does not build.
  U_map* newNodeFromKmlText(const char16_t* text);
  // A new KML value of the tree (values shared); undefined for a null node
  // or a node without a tag.
  static U_val newKmlFromNode(const U_map* node);

  // ---- Self-tests (k_dom_self_tests.cpp) -----------------------------------------
  static int testBasics();
  static int testRemoveChild();
  static int testReplaceChild();
  static int testNoLeaks();
  static int testRoundedToNearestPixel();
  static int testNewDefaultKml();
  static int testNumCodePointsFittingInMeasure();
  static int testStyleRuleBasics();
  static int testStyleRuleMacros();
  static int testStyleRuleScope();
  static int testStyleRuleFilterSequence();
  static int testStyleRuleFunctionTrOdd();
  static int testCompoundStyleRules();
  static int testLooksLikeStyleRules();
  // The platform's display and print functions (k_platform_display_self_tests.cpp).
  static int testPrinterApi();
  static int testPrintStringNullPrinter();
  static int testDisplay();
  static int testDisplayWithMultipleKssParameters();
  static int testPrintWithMultipleKssParameters();
  static int testDisplayTableBorders();
  // Layout and painting (k_layout_self_tests.cpp).
  static int testBoxSizingBorderBox();
  static int testBoxSizingContentBox();
  static int testHelloWorld();
  static int testNestedDivs();
  static int testCollapsingMargins();
  static int testCollapsingMarginsThrough();
  static int testBorderPreventingCollapsingMargins();
  static int testTelescopedCollapsingMargins();
  static int testNestedMargins();
  static int testDisplayInline();
  static int testBaselineAlignment();
  static int testLineWrapping();
  static int testFlowWhitespaceString();
  static int testFlowTextIntoNarrowBox();
  static int testFlowTextAfterWhitespaceIntoNarrowBox();
  static int testTextOverflow();
  static int testTextOverflowWithWhitespaceString();
  static int testTextOverflowWithNonWhitespace();
  static int testInlineBorders();
  static int testSnakingInlineBorders();
  static int testReferenceDocumentWidePage();
  static int testReferenceDocumentNarrowPage();
  static int testCanvasBasics();
  static int testInlineBlockVerticalAlignBottom();
  static int testInlineBlockWideBordersVerticalAlignBaseline();
  static int testInlineBlockThinBordersVerticalAlignBaseline();
  static int testNestedInlineBlockMarginBorderPaddingInFlowLinesVerticalAlignBaseline();
  static int testInlineBlockMarginBorderPaddingNoInFlowLinesVerticalAlignBaseline();
  static int testVerticalAlignMiddleSpans();
  static int testInlineBlockMultipleLinesVerticalAlignBaseline();
  static int testInlineBlockVerticalAlignTop();
  static int testInlineBlockVerticalAlignMiddle();
  static int testVerticalAlignmentOfTextChildrenOfDivs();
  static int testVerticalAlignmentWithUnevenlySplitLeading();
  static int testInlineBlockColumns();
  static int testInlineBlockFractionalColumns();
  static int testInlineBlockCalculatedHeight();
  static int testBackgroundImage();
  static int testBackgroundImageInlineKvg();
  static int testBorderSizeThin();
  static int testWordWrap();
  static int testLeadingWhitespace();
  static int testMarginBox();
  static int testTextAlignRight();
  static int testTextAlignCenter();
  static int testTextAlignRightMultipleSpans();
  static int testInlineBlockOverflow();
  static int testTripleBufferingBasics();
  static int testTripleBufferingCopyChildOfMovedParent();
  static int testTripleBufferingLeaveAsIs();
  // Tables (k_layout_self_tests.cpp).
  static int testTableZeroRowsSeparated();
  static int testTableOneCellSeparated();
  static int testTableTwoRowsSeparated();
  static int testTableTwoRowsSeparatedDifferentBorders();
  static int testTableOneCellCollapsed();
  static int testTableTwoRowsCollapsed();
  static int testTablePrpBorders();
  static int testTableBorderStyleDominance();
  static int testTableBorderSizeDominance();
  static int testTableBorderSizeFromDominantStyle();
  static int testTableKss();
  static int testInlineTable();
  // Input (k_input_self_tests.cpp).
  static int testButtonDownEvent();
  static int testSettingRem();
  static int testSettingRemWithScrollWheel();
  static int testInputElementBasics();
  static int testEventConsolidation();
  static int testInputElementEvents();
  static int testInputElementTabGroup();

  static constexpr uint32_t kLiveMark = 0x12345;
  static constexpr uint32_t kDeadMark = 0x77777;

 private:
  friend class K_domRendererApi;
  friend void setCurrentDom(K_domApi** holder, K_domApi* dom, K_domRendererApi* renderer);
  friend void clearCurrentDom(K_domApi** holder);

  static U_symbol* focusSymbol();
  // Reloads the rules of the sources (k_style_hot_reload.cpp).
  int reloadStyles(const U_val& sources, const U_val& event);
  void countAll();
  // Files the node after a counted change of its classes or own style (the
  // count raised first); uncounted, a change to a node of a tree voids the
  // list, since the renderer would not know to style it.
  void noteRestyled(U_map* node, bool counted);
  // Tells an attached renderer to repaint (nothing is attached before the
  // renderer lands, so changes are only counted).
  void invalidateRenderer();
  U_map* buildNode(const U_val& kml, bool share, uint32_t depth);

  // Input (k_dom_input_queue.cpp, k_dom_focus.cpp, k_text_input.cpp).
  void startMouseTimer();
  void stopMouseTimer();
  int32_t clockMilliseconds() const;
  void runAsyncCommands();
  // Parks the node's inputAction and queues its asyncInputAction.
  void takeInputActions(U_map* node);
  void toggleCheckbox(U_map* checkbox);
  bool capturedElsewhere(U_map* node) const;
  // While a press on the node is held, pressed follows the pointer (with the
  // hover sounds when asked).
  void pressedFollowsPointer(U_map* node, bool over, bool sounds);
  void handleButtonDownDefault(U_map* node, U_map* event);
  void handleButtonUpDefault(U_map* node, U_map* event, bool over);
  void handleCursorPositionDefault(U_map* node, U_map* event, bool over, int32_t buttons);
  void inputButtonDown(U_map* input, U_map* event);
  void inputCursorPosition(U_map* input, U_map* event);
  void inputButtonUp(U_map* input, U_map* event);
  // Moves the focus along the ring and plays cursorMovement.
  void moveFocus(U_map* from, bool backwards, bool wrap);
  void handleTextEditKey(U_map* input, int32_t key, bool shift, bool control);
  void pasteIntoEmptyInput(U_map* input);
  void typeCharacter(U_map* input, uint32_t codePoint);

  U_val owner_;
  K_objectHandler* objectHandler_ = nullptr;
  U_map* domObject_ = nullptr;
  U_array* inputEventExpression_ = nullptr;
  U_map* root_ = nullptr;
  int32_t structureChangeCount_ = -1;
  int32_t styleChangeCount_ = -1;
  int32_t layoutChangeCount_ = -1;
  int32_t nodeInvalidationCount_ = -1;
  // See takeRestyledNodes: the list, and the style and structure counts it
  // started at (kNoRestyledList: void until taken).
  static constexpr int32_t kNoRestyledList = INT32_MIN;
  static constexpr size_t kMaxRestyledNodes = 64;
  std::vector<U_map*> restyledNodes_;
  int32_t restyledStyleBase_ = kNoRestyledList;
  int32_t restyledStructureBase_ = 0;
  K_platformApi* platform_ = nullptr;
  uint32_t mouseTimerId_ = 0;
  K_timerApi* clock_ = nullptr;
  int32_t mouseTimerStopMs_ = 0;
  bool rendering_ = false;
  bool contentUpdateRequested_ = false;
  K_callbackHandlerApi* dialogHandler_ = nullptr;
  int32_t dialogKind_ = -1;
  K_nobStyle baseStyle_;
  U_map* styleRules_ = nullptr;
  U_map* styleMacros_ = nullptr;
  U_map* ruleFunctionTags_ = nullptr;
  struct QueuedEvent {
    K_platformEvent record;
    bool secondPass = false;
  };
  std::deque<QueuedEvent> pendingEvents_;
  U_evaluator* evaluator_ = nullptr;
  U_evaluator* eventEvaluator_ = nullptr;
  // The asynchronous-action timer and its queue of expressions.
  uint32_t asyncCommandTimerId_ = 0;
  U_array* asyncCommands_ = nullptr;
  K_domRendererApi* renderer_ = nullptr;
  U_val parkedInputAction_;
  int32_t cursorImage_ = 1;
  int32_t pendingCursorImage_ = 0;
  // The dispatch running now (input dispatch sets and clears them).
  U_symbol* dispatchEventType_ = nullptr;
  U_map* dispatchNode_ = nullptr;
  U_map* dispatchCapturedNode_ = nullptr;
  bool dispatching_ = false;
  std::unique_ptr<TimerEventHandler> mouseTimerHandler_;
  std::unique_ptr<TimerEventHandler> asyncCommandHandler_;
  uint32_t zoomInputFlags_ = 0;
  uint32_t liveness_ = kLiveMark;
  bool sendCursorEventOnNextTick_ = false;
  uint32_t serial_ = 0;
  // Points at this document until it is destroyed: listeners that outlive it
  // (a file watch registration kept by a script) find null.
  std::shared_ptr<K_domApi*> selfToken_;
};

// The native object behind the document's script object (type dom): it
// refuses copies and answers only handleInputEventApi.
class K_domApi::K_objectHandler : public U_objectApi, public K_handleInputEventApi {
 public:
  explicit K_objectHandler(K_domApi* dom) : dom_(dom) {}
  int copyObject(U_map* map, void* object, void** newObject, U_objectApi** newApi) override;
  int releaseObject(U_map* map, void* object) override;
  int objectAttached(U_map* map, void* object) override;
  void* queryInterface(U_symbol* interfaceName, U_map* map, void* object) override;
  // Until input handling dispatches to the document: true.
  U_val handleInputEvent(const U_val& event) override;

 private:
  K_domApi* dom_;
};

// A timer's platform events run one of the document's ticks: the mouse
// timer's, or the asynchronous input actions'.
class K_domApi::TimerEventHandler : public K_eventHandlerApi {
 public:
  TimerEventHandler(K_domApi* dom, void (K_domApi::*tick)()) : dom_(dom), tick_(tick) {}
  int handleEvent(const K_platformEvent& event, bool* handled) override {
    if (handled) *handled = true;
    if (event.type == K_platformEvent::TypeTimer) (dom_->*tick_)();
    return 0;
  }

 private:
  K_domApi* dom_;
  void (K_domApi::*tick_)();
};

// ---- Reading nodes (a missing key reads as null, 0 or undefined) --------------
U_symbol* nodeTag(const U_map* node);
U_map* nodeParent(const U_map* node);
U_map* nodeFirstChild(const U_map* node);
U_map* nodeChildAt(const U_map* node, uint32_t index);
uint32_t nodeNumChildren(const U_map* node);
// By identity among the parent's childNodes; -1 when not found.
int32_t nodeIndexInParent(const U_map* node);
// Ok and the value; 1 for a null node or name or a missing key.
int nodeAttribute(const U_map* node, U_symbol* name, U_val* out);
bool nodeHasClass(const U_map* node, U_symbol* className);
// Undefined when missing; the symbol error for a null node or property.
U_val nodeStyleProperty(const U_map* node, U_symbol* property);
// The node's box after the last layout, in points in the document's
// coordinates (k_dom_geometry.cpp). Refused (1) for a map without a layout
// node, a text node, an inline box, and, unless skipCheck is 1, when the
// document has no renderer or its layout is not current.
int nodeContentBoxRect(const U_map* node, glm::dvec2* outPosition, glm::dvec2* outSize, int skipCheck);
int nodePaddingBoxRect(const U_map* node, glm::dvec2* outPosition, glm::dvec2* outSize, int skipCheck);
int nodeBorderBoxRect(const U_map* node, glm::dvec2* outPosition, glm::dvec2* outSize, int skipCheck);
int nodeMarginBoxRect(const U_map* node, glm::dvec2* outPosition, glm::dvec2* outSize, int skipCheck);

// ---- Text inputs (k_text_input.cpp) -------------------------------------------------
// A new text of n bullets (U+2022), the form hideText shows.
std::u16string bulletText(int32_t n);
// 0 when the input's selection attributes (missing ends read 0), or its value
// text, equal the given ones; 1 otherwise.
int textSelectionDiffers(const U_map* input, int32_t from, int32_t to, bool extending);
int inputValueDiffers(const U_map* input, const char16_t* text);

// ---- Units ----------------------------------------------------------------------
// pair x dpi / 72. Ok.
int pointsToPixels(glm::dvec2* out, glm::dvec2 points, double dpi);
// pair x 72 / dpi; 1 for a resolution below 1e-6 (or NaN).
int pixelsToPoints(glm::dvec2* out, glm::dvec2 pixels, double dpi);
// The length moved to the nearest whole device pixel (halves up).
double roundedToNearestPixel(double length, double dpi);
